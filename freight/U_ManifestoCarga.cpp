#include "freight/U_ManifestoCarga.h"

#include "framework/Componentes.h"
#include "freight/ImpressaoManifesto.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_ManifestoCargaDetalhe.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

using namespace U_NORIX;

// The freight list is optional: Q_ManifestoAfterInsert tests the pointer before it copies from it.
// When given, it must live as long as this window.
TF_ManifestoCarga::TF_ManifestoCarga(core::TComponent* owner, TF_Fretes_CTRC* fretes) : TF_EntryGrid2(owner), fretes_(fretes)
{
    SetName(QStringLiteral("F_ManifestoCarga"));
    SetCaption(QStringLiteral("Emissão de Manifesto Carga "));
    SetClientWidth(820);
    SetClientHeight(460);
    // A null parameter inside IN matches nothing, which is how an unticked box removes its
    // situation. The outer joins keep a manifest in the list even if its freight bill, sender or
    // recipient isn't found.
    Q_Manifesto = CriaQuery(this, QStringLiteral("Q_Manifesto"), QStringLiteral(
        R"(SELECT M.ID_MANIFESTO_CARGA, M.NUMERO_MANIFESTO, M.DATA_EMISSAO, M.SITUACAO, M.USUARIO_EMISSAO,
       M.USUARIO_CANCELAMENTO, M.DATA_CANCELAMENTO, M.MOTIVO_CANCELAMENTO, M.USUARIO_REEMISSAO, M.OBSERVACAO,
       M.ID_FRETE_CTRC, M.CODIGO_EMPRESA, F.NUMERO_CTRC, F.VALOR_TOTAL, R.NOME REMETENTE, D.NOME DESTINATARIO
  FROM NORIX_PEC.MANIFESTO_CARGA M
  LEFT JOIN NORIX_PEC.FRETE_CTRC F ON F.ID_FRETE_CTRC = M.ID_FRETE_CTRC
  LEFT JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = F.ID_ENTIDADE_REMETENTE
  LEFT JOIN NORIX_VEN.ENTIDADE D ON D.ID_ENTIDADE = F.ID_ENTIDADE_DESTINATARIO
 WHERE M.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND M.SITUACAO IN (:Geradas, :Impressos, :Cancelados)
 ORDER BY M.NUMERO_MANIFESTO)"));
    // Changes stay in the dataset until they are applied. The query joins several tables, so
    // UpdateSQL1 supplies the statements for writing the manifest table.
    Q_Manifesto->CachedUpdates = true;
    UpdateSQL1 = new db::TUpdateSQL(this);
    UpdateSQL1->SetName(QStringLiteral("UpdateSQL1"));
    // Names just the manifest's own columns; those joined from the freight bill and the entities
    // are for display. The emission date loses its time and the observation is stored in capitals,
    // here and in the update.
    UpdateSQL1->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_PEC.MANIFESTO_CARGA (ID_MANIFESTO_CARGA, NUMERO_MANIFESTO, DATA_EMISSAO, SITUACAO, USUARIO_EMISSAO,
  USUARIO_CANCELAMENTO, DATA_CANCELAMENTO, MOTIVO_CANCELAMENTO, USUARIO_REEMISSAO, OBSERVACAO, ID_FRETE_CTRC, CODIGO_EMPRESA)
VALUES (:ID_MANIFESTO_CARGA, :NUMERO_MANIFESTO, TRUNC(:DATA_EMISSAO), :SITUACAO, :USUARIO_EMISSAO, :USUARIO_CANCELAMENTO,
  :DATA_CANCELAMENTO, :MOTIVO_CANCELAMENTO, :USUARIO_REEMISSAO, UPPER(:OBSERVACAO), :ID_FRETE_CTRC, :CODIGO_EMPRESA))"));
    // The OLD_ prefix refers to the value the row had when it was read, so the right row is found
    // even if the key field was edited.
    UpdateSQL1->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_PEC.MANIFESTO_CARGA SET NUMERO_MANIFESTO = :NUMERO_MANIFESTO, DATA_EMISSAO = TRUNC(:DATA_EMISSAO),
  SITUACAO = :SITUACAO, USUARIO_EMISSAO = :USUARIO_EMISSAO, USUARIO_CANCELAMENTO = :USUARIO_CANCELAMENTO,
  DATA_CANCELAMENTO = :DATA_CANCELAMENTO, MOTIVO_CANCELAMENTO = :MOTIVO_CANCELAMENTO,
  USUARIO_REEMISSAO = :USUARIO_REEMISSAO, OBSERVACAO = UPPER(:OBSERVACAO), ID_FRETE_CTRC = :ID_FRETE_CTRC,
  CODIGO_EMPRESA = :CODIGO_EMPRESA
 WHERE ID_MANIFESTO_CARGA = :OLD_ID_MANIFESTO_CARGA)"));
    UpdateSQL1->DeleteSQL.SetText(QStringLiteral(
        "DELETE FROM NORIX_PEC.MANIFESTO_CARGA WHERE ID_MANIFESTO_CARGA = :OLD_ID_MANIFESTO_CARGA"));
    Q_Manifesto->SetUpdateObject(UpdateSQL1);
    Q_Manifesto->AfterInsert = [this](db::TDataSet& d) { Q_ManifestoAfterInsert(d); };
    Q_Manifesto->BeforePost = [this](db::TDataSet& d) { Q_ManifestoBeforePost(d); };
    Q_Manifesto->AfterScroll = [this](db::TDataSet& d) { Q_ManifestoAfterScroll(d); };
    // The format is set after each open, when the fields exist. The scroll handler is called as
    // well, so the buttons also match a result without rows.
    Q_Manifesto->AfterOpen = [this](db::TDataSet& d) {
        d.FieldByName(QStringLiteral("VALOR_TOTAL"))->DisplayFormat = QStringLiteral(",0.00");
        Q_ManifestoAfterScroll(d);
    };
    DS_Manifesto = CriaFonte(this, QStringLiteral("DS_Manifesto"), Q_Manifesto);
    // Offers the companies the user has permission for. The code is put before the name with two
    // digits, so company 1 reads "(01) ..." and sorting by this text follows the code.
    Q_Empresa = CriaQuery(this, QStringLiteral("Q_Empresa"), QStringLiteral(
        R"(SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, 'FM00') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL, CIDADE
  FROM NORIX_FIS.EMPRESA WHERE NORIX.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY 2)"));
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);

    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("Cancelar"), QString(), 70, 30);
    B_Libera = CriaBotao(this, ToolBar1, QStringLiteral("B_Libera"), QStringLiteral("Liberar"), QString(), 70, 30);
    auto* filtro = CriaPainel(this, this, QStringLiteral("Panel_Filtro"), ui::alTop, 50);
    CriaLabel(this, filtro, QStringLiteral("Label1"), QStringLiteral("Empresa"), 8, 4);
    DBLookupComboBox1 = CriaLookupCombo(this, filtro, QStringLiteral("DBLookupComboBox1"), 8, 20, 300, nullptr, {}, DS_Empresa,
                                        QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"));
    cbGeradas = CriaCheckBox(this, filtro, QStringLiteral("cbGeradas"), QStringLiteral("Geradas"), 330, 6, 90, true);
    cbGeradas->Font()->SetColor(ui::clBlue);
    cbImpressos = CriaCheckBox(this, filtro, QStringLiteral("cbImpressos"), QStringLiteral("Impressos"), 330, 26, 90);
    cbCancelados = CriaCheckBox(this, filtro, QStringLiteral("cbCancelados"), QStringLiteral("Cancelados"), 430, 6, 90);
    cbCancelados->Font()->SetColor(ui::clRed);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, this, QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(ui::alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Manifesto);
    DBGrid1->SetPopupMenu(PopupMenu1);
    CriaColuna(DBGrid1, QStringLiteral("NUMERO_MANIFESTO"), QStringLiteral("Manifesto"), 80);
    CriaColuna(DBGrid1, QStringLiteral("NUMERO_CTRC"), QStringLiteral("Número Frete"), 90);
    CriaColuna(DBGrid1, QStringLiteral("DATA_EMISSAO"), QStringLiteral("Data Emissão"), 90);
    CriaColuna(DBGrid1, QStringLiteral("REMETENTE"), QStringLiteral("Remetente"), 200);
    CriaColuna(DBGrid1, QStringLiteral("DESTINATARIO"), QStringLiteral("Destinatário"), 200);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 90);
    // The colours follow those of the check boxes: blue for G, black for I, red for the rest. A
    // selected row is written in white so that it stays readable on the highlight.
    DBGrid1->OnDrawColumnCell = [this](core::TObject*, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        const QString situacao = Q_Manifesto->FieldByName(QStringLiteral("SITUACAO"))->AsString();
        DBGrid1->Canvas()->Font()->SetColor((st & ui::gdSelected) != 0 ? ui::clWhite
                                            : situacao == u"G"          ? ui::clBlue
                                            : situacao == u"I"          ? ui::clBlack
                                                                        : ui::clRed);
        DBGrid1->DefaultDrawColumnCell(r, dc, c, st);
    };
    // A double click acts as the change button and obeys its state, so it can't open a manifest
    // that the scroll handler has closed to changes.
    DBGrid1->OnDblClick = [this](core::TObject* s) {
        if (B_Altera->Enabled())
            B_AlteraClick(s);
    };
    RDprint = new rpt::TRDprint(this);
    RDprint->SetName(QStringLiteral("RDprint"));
    // At 20 characters per inch, 170 columns take 8.5 inches. The three settings belong together,
    // and the layout printed by ImprimeManifestoCarga has to fit them.
    RDprint->TamanhoQteColunas = 170;
    RDprint->TamanhoQteLinhas = 51;
    RDprint->FonteTamanhoPadrao = rpt::S20cpp;

    B_Novo->OnClick = ui::Method(this, &TF_ManifestoCarga::B_NovoClick);
    B_Cancela->OnClick = ui::Method(this, &TF_ManifestoCarga::B_CancelaClick);
    B_Libera->OnClick = ui::Method(this, &TF_ManifestoCarga::B_LiberaClick);
    DBLookupComboBox1->OnCloseUp = [this](core::TObject*) { Atualiza(); };
    for (ui::TCheckBox* c : {cbGeradas, cbImpressos, cbCancelados})
        c->OnClick = [this](core::TObject*) { Atualiza(); };
}

// Gives the query harmless starting values. As null situations match no row, opening it before
// Atualiza has set the real filter would return an empty list.
void TF_ManifestoCarga::FormCreate(core::TObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    MainTable = Q_Manifesto;
    Q_Manifesto->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(0);
    for (const char* p : {"Geradas", "Impressos", "Cancelados"})
        Q_Manifesto->ParamByName(QString::fromLatin1(p))->SetValue(QVariant());
}

void TF_ManifestoCarga::FormShow(core::TObject* Sender)
{
    TF_EntryGrid2::FormShow(Sender);
    Q_Empresa->Close();
    // The companies must be loaded before the key is set, so that the combo can find its row, and
    // the key must be set before Atualiza reads the chosen company.
    Q_Empresa->Open();
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    Atualiza();
    // Cleared at every showing. Whoever wants new manifests tied to the current freight bill has
    // to set the flag after the window is shown.
    frete = false;
}

// Rebuilds the list from the filter. With Geradas and Cancelados ticked the condition becomes IN
// ('G', NULL, 'C'); with no box ticked the list is empty. The query is reopened, so the selected
// row isn't kept.
void TF_ManifestoCarga::Atualiza()
{
    Q_Manifesto->Close();
    const auto estado = [](ui::TCheckBox* c, const char* s) { return c->Checked() ? QVariant(QString::fromLatin1(s)) : QVariant(); };
    Q_Manifesto->ParamByName(QStringLiteral("Geradas"))->SetValue(estado(cbGeradas, "G"));
    Q_Manifesto->ParamByName(QStringLiteral("Impressos"))->SetValue(estado(cbImpressos, "I"));
    Q_Manifesto->ParamByName(QStringLiteral("Cancelados"))->SetValue(estado(cbCancelados, "C"));
    Q_Manifesto->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaEscolhida());
    Q_Manifesto->Open();
}

void TF_ManifestoCarga::Q_ManifestoAfterScroll(db::TDataSet& DataSet)
{
    const QString situacao = DataSet.IsEmpty() ? QString() : DataSet.FieldByName(QStringLiteral("SITUACAO"))->AsString();
    const bool gerado = situacao == u"G";
    B_Altera->SetEnabled(gerado && !NO_Update);
    B_Exclui->SetEnabled(gerado && !NO_Delete);
    B_Print->SetEnabled(gerado);
    B_Libera->SetEnabled(!DataSet.IsEmpty() && !gerado);
    B_Cancela->SetEnabled(!DataSet.IsEmpty() && situacao != u"C");
}

// One more than the highest number in the whole table, counted across companies: after 41 comes
// 42, and an empty table gives 1.
QVariant TF_ManifestoCarga::ProximoNumero()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NumeroManifesto"), QStringLiteral(
        "SELECT NVL(MAX(NUMERO_MANIFESTO), 0) + 1 NUMERO FROM NORIX_PEC.MANIFESTO_CARGA")));
    q->Open();
    return q->Fields(0)->Value();
}

void TF_ManifestoCarga::Q_ManifestoAfterInsert(db::TDataSet& DataSet)
{
    // The key is taken from the sequence as soon as the row is created, since
    // Q_ManifestoBeforePost fills in nothing while the key is null.
    DataSet.FieldByName(QStringLiteral("ID_MANIFESTO_CARGA"))->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_PEC.SQ_MANIFESTO_CARGA")));
    // Ties the new manifest to the freight bill selected in the freight list. ID_FRETE_CTRC is the
    // link that gets stored; NUMERO_CTRC is copied so that it shows at once and is not written by
    // UpdateSQL1.
    if (frete && fretes_) {
        DataSet.FieldByName(QStringLiteral("NUMERO_CTRC"))->SetValue(fretes_->Q_Fretes->FieldByName(QStringLiteral("NUMERO_CTRC"))->Value());
        DataSet.FieldByName(QStringLiteral("ID_FRETE_CTRC"))->SetValue(fretes_->Q_Fretes->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
    }
}

void TF_ManifestoCarga::Q_ManifestoBeforePost(db::TDataSet& DataSet)
{
    // Posting a change to an existing manifest ends here, so its situation, company and issuing
    // user are kept.
    if (DataSet.State() != db::dsInsert || DataSet.FieldByName(QStringLiteral("ID_MANIFESTO_CARGA"))->IsNull())
        return;
    DataSet.FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("G"));
    DataSet.FieldByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaEscolhida());
    DataSet.FieldByName(QStringLiteral("USUARIO_EMISSAO"))->SetAsString(UsuarioBanco());
    // The editor is a local object in AbreEditor, so it is found by its component name, which must
    // stay the same. If no editor is open, the numbering step is skipped.
    if (auto* d = Find<TF_ManifestoCargaDetalhe>(QStringLiteral("F_ManifestoCargaDetalhe")))
        d->NumeraNaGravacao();
}

// Mode 0 creates, 1 changes and any other value deletes. The editor works on this window's dataset
// and is destroyed when the method returns.
void TF_ManifestoCarga::AbreEditor(int modo)
{
    core::Owned<TF_ManifestoCargaDetalhe> d(core::Create<TF_ManifestoCargaDetalhe>(this, this));
    if (modo == 0)
        d->NovoRegistro(Q_Manifesto);
    else if (modo == 1)
        d->AlteraRegistro(Q_Manifesto);
    else
        d->ExcluiRegistro(Q_Manifesto);
}

void TF_ManifestoCarga::B_NovoClick(core::TObject* Sender)
{
    AbreEditor(0);
}

void TF_ManifestoCarga::B_AlteraClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_AlteraClick(Sender);
    // The base class's own handling comes first. On an empty list there is no row to edit, so no
    // editor is opened.
    if (!Q_Manifesto->IsEmpty())
        AbreEditor(1);
}

void TF_ManifestoCarga::B_ExcluiClick(core::TObject* Sender)
{
    TF_EntryGrid2::B_ExcluiClick(Sender);
    if (!Q_Manifesto->IsEmpty())
        AbreEditor(2);
}

// Sets the row to C with date and user after a confirmation. The list is reloaded even if the user
// answers no.
void TF_ManifestoCarga::B_CancelaClick(core::TObject* Sender)
{
    if (Q_Manifesto->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja Realmente Cancelar o MANIFESTO ??"), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Cancela"), QStringLiteral(
            R"(UPDATE NORIX_PEC.MANIFESTO_CARGA SET SITUACAO = 'C', DATA_CANCELAMENTO = :data, USUARIO_CANCELAMENTO = :usuario
 WHERE ID_MANIFESTO_CARGA = :id)")));
        q->ParamByName(QStringLiteral("data"))->SetAsDateTime(DataHoraServidor());
        q->ParamByName(QStringLiteral("usuario"))->SetAsString(UsuarioBanco());
        q->ParamByName(QStringLiteral("id"))->SetValue(Q_Manifesto->FieldByName(QStringLiteral("ID_MANIFESTO_CARGA"))->Value());
        // The statement goes around the cached dataset, so the grid shows the old situation until
        // Atualiza reads the table again.
        q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    }
    Atualiza();
}

// Brings a printed or cancelled manifest back to G, which allows changes and printing again. Just
// the situation is written, so the user and date of an earlier cancellation remain in the row.
void TF_ManifestoCarga::B_LiberaClick(core::TObject* Sender)
{
    if (Q_Manifesto->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja Voltar o MANIFESTO para a Situação Gerada ??"), ui::mtConfirmation, ui::mbYesNo)
        == ui::mrYes) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Libera"), QStringLiteral(
            "UPDATE NORIX_PEC.MANIFESTO_CARGA SET SITUACAO = 'G' WHERE ID_MANIFESTO_CARGA = :id")));
        q->ParamByName(QStringLiteral("id"))->SetValue(Q_Manifesto->FieldByName(QStringLiteral("ID_MANIFESTO_CARGA"))->Value());
        q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    }
    Atualiza();
}

void TF_ManifestoCarga::B_PrintClick(core::TObject* Sender)
{
    // Repeats the rule behind the print button, so a call that doesn't come from the button can't
    // print a manifest outside G either.
    if (Q_Manifesto->IsEmpty() || Q_Manifesto->FieldByName(QStringLiteral("SITUACAO"))->AsString() != u"G")
        return;
    // This local is the freight bill's key and hides the flag of the same name used in
    // Q_ManifestoAfterInsert.
    const QVariant frete = Q_Manifesto->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value();
    const QString cidade = Q_Empresa->IsEmpty() ? QString() : Q_Empresa->FieldByName(QStringLiteral("CIDADE"))->AsString();
    RDprint->Abrir();
    int impressas = 0;
    try {
        impressas = ImprimeManifestoCarga(*RDprint, frete, cidade);
    } catch (...) {
        // If printing fails, the pages are dropped and the error passes on after the reload. The
        // manifest is still in G and can be printed again.
        RDprint->Descartar();
        Atualiza();
        throw;
    }
    RDprint->Fechar();
    // Marked printed once the pages went out: a manifest with no line printed nothing.
    if (impressas > 0) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Impresso"), QStringLiteral(
            "UPDATE NORIX_PEC.MANIFESTO_CARGA SET SITUACAO = 'I' WHERE ID_MANIFESTO_CARGA = :id")));
        // The key comes from the current row, so this update must run before Atualiza, which
        // reopens the query and loses the position.
        q->ParamByName(QStringLiteral("id"))->SetValue(Q_Manifesto->FieldByName(QStringLiteral("ID_MANIFESTO_CARGA"))->Value());
        q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    }
    Atualiza();
}
