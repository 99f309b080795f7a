/*
 * Edits one cargo manifest directly on the list's query, to whose data source the fields are
 * bound. A bill number, typed or picked in the search, goes through FreteExit, which resolves it
 * to the bill's key and leaves the bill's invoice numbers in notas. GeraNotas saves the manifest,
 * repeats that lookup and inserts the matching invoices as lines; AbreItens then reloads the grid.
 * A new manifest gets a proposed number on show, which NumeraNaGravacao replaces with a fresh one
 * during the save.
 */
#include "freight/U_ManifestoCargaDetalhe.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_ManifestoCarga.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

using namespace U_NORIX;

// lista is used here, in FreteExit and on close, so it must already have its query and data source
// and must outlive this form.
TF_ManifestoCargaDetalhe::TF_ManifestoCargaDetalhe(core::TComponent* owner, TF_ManifestoCarga* lista)
    : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_ManifestoCargaDetalhe"));
    SetCaption(QStringLiteral("Manifesto Carga Detalhe"));
    SetClientWidth(640);
    SetClientHeight(420);
    SetKeyPreview(true);
    db::TDataSource* ds = lista_->DS_Manifesto;
    auto* corpo = CriaPainel(this, this, QStringLiteral("Panel_Corpo"), ui::alClient);
    DBEditNumero = CriaCampoRotulado<ui::TDBEdit>(this, corpo, QStringLiteral("DBEditNumero"), QStringLiteral("Número Manifesto"),
                                                  ds, QStringLiteral("NUMERO_MANIFESTO"), 8, 24, 100);
    DBEditEmissao = CriaCampoRotulado<ui::TDBEdit>(this, corpo, QStringLiteral("DBEditEmissao"), QStringLiteral("Data Emissão"),
                                                   ds, QStringLiteral("DATA_EMISSAO"), 118, 24, 100);
    DBEditFrete = CriaCampoRotulado<ui::TDBEdit>(this, corpo, QStringLiteral("DBEditFrete"), QStringLiteral("Frete CTRC"), ds,
                                                 QStringLiteral("NUMERO_CTRC"), 228, 24, 90);
    b_frete = CriaBotaoPesquisa(this, corpo, QStringLiteral("b_frete"), 320, 24);
    b_gera = CriaSpeedButton(this, corpo, QStringLiteral("b_gera"), QStringLiteral("Gera Notas (F8)"), 346, 22, 110);
    DBEditObservacao = CriaCampoRotulado<ui::TDBEdit>(this, corpo, QStringLiteral("DBEditObservacao"), QStringLiteral("Observação"),
                                                      ds, QStringLiteral("OBSERVACAO"), 8, 68, 620);
    DBEditObservacao->SetCharCase(ui::ecUpperCase);
    Q_Itens = CriaQuery(this, QStringLiteral("Q_Itens"), QStringLiteral(
        R"(SELECT I.ID_ITEM_MANIFESTO_CARGA, I.SEQUENCIAL_NOTA_SAIDA, I.VALOR_NOTA, I.ID_MANIFESTO_CARGA, N.NOTA_SAIDA,
       N.VALOR_TOTAL, C.RAZAO_SOCIAL
  FROM NORIX_PEC.ITEM_MANIFESTO_CARGA I
  JOIN NORIX_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
 WHERE I.ID_MANIFESTO_CARGA = :ID_MANIFESTO_CARGA
 ORDER BY N.NOTA_SAIDA)"));
    Q_Itens->CachedUpdates = true;
    upd_Itens = new db::TUpdateSQL(this);
    upd_Itens->SetName(QStringLiteral("upd_Itens"));
    upd_Itens->DeleteSQL.SetText(QStringLiteral(
        "DELETE FROM NORIX_PEC.ITEM_MANIFESTO_CARGA WHERE ID_ITEM_MANIFESTO_CARGA = :OLD_ID_ITEM_MANIFESTO_CARGA"));
    Q_Itens->SetUpdateObject(upd_Itens);
    DS_Itens = CriaFonte(this, QStringLiteral("DS_Itens"), Q_Itens);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, corpo, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 100, 540, 300);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DS_Itens);
    CriaColuna(DBGrid1, QStringLiteral("NOTA_SAIDA"), QStringLiteral("Nota Fiscal"), 90);
    CriaColuna(DBGrid1, QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 100);
    CriaColuna(DBGrid1, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Cliente"), 320);
    B_ExcluiNota = CriaSpeedButton(this, corpo, QStringLiteral("B_ExcluiNota"), QStringLiteral("&Exclui"), 556, 100, 72);

    MainTable = lista_->Q_Manifesto;
    FirstTabField = DBEditNumero;
    DBEditFrete->OnExit = ui::Method(this, &TF_ManifestoCargaDetalhe::FreteExit);
    DBEditFrete->OnKeyDown = ui::ClickOnF3(b_frete, true);
    b_frete->OnClick = ui::Method(this, &TF_ManifestoCargaDetalhe::b_freteClick);
    b_gera->OnClick = [this](core::TObject*) { GeraNotas(); };
    B_ExcluiNota->OnClick = ui::Method(this, &TF_ManifestoCargaDetalhe::B_ExcluiNotaClick);
    OnKeyDown = ui::Method(this, &TF_ManifestoCargaDetalhe::FormKeyDown);
}

void TF_ManifestoCargaDetalhe::FormShow(core::TObject* Sender)
{
    TF_DetailGrid2::FormShow(Sender);
    // Cleared on each show, so a number proposed for an earlier manifest cannot make
    // NumeraNaGravacao renumber an existing one.
    numeroProposto_ = QVariant();
    if (MainTable->State() == db::dsInsert) {
        numeroProposto_ = TF_ManifestoCarga::ProximoNumero();
        MainTable->FieldByName(QStringLiteral("NUMERO_MANIFESTO"))->SetValue(numeroProposto_);
    }
    if (MainTable->FieldByName(QStringLiteral("DATA_EMISSAO"))->IsNull())
        MainTable->FieldByName(QStringLiteral("DATA_EMISSAO"))->SetAsDateTime(core::Date());
    AbreItens();
}

void TF_ManifestoCargaDetalhe::FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    TF_DetailGrid2::FormKeyDown(Sender, Key, Shift);
    // 119 is F8, the key named on the b_gera button. Key is zeroed first so that no later handler
    // acts on the same press.
    if (Key == 119) {
        Key = 0;
        GeraNotas();
    }
}

void TF_ManifestoCargaDetalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    TF_DetailGrid2::FormClose(Sender, Action);
    // The list is reloaded on every close, since GeraNotas may have saved the manifest even if the
    // user then gives up.
    lista_->Atualiza();
}

// Must run inside the save's transaction, because the lock lasts until its commit or rollback.
// With 56 the highest number, two stations both propose 57; the first to lock saves 57, and the
// second waits, reads the table again and saves 58.
void TF_ManifestoCargaDetalhe::NumeraNaGravacao()
{
    // No proposal means the form was not opened on a new record, and a different number means the
    // user typed one. Both numbers are kept, without taking the lock.
    if (numeroProposto_.isNull()
        || MainTable->FieldByName(QStringLiteral("NUMERO_MANIFESTO"))->AsFloat() != numeroProposto_.toDouble())
        return;
    // Two stations saving a new manifest at once get two numbers.
    core::Owned<db::TQuery> trava(CriaQuery(nullptr, QStringLiteral("Q_Trava"),
                                            QStringLiteral("LOCK TABLE NORIX_PEC.MANIFESTO_CARGA IN EXCLUSIVE MODE")));
    trava->ExecSQL();
    // The fresh number also becomes the proposal, so if this save fails and is tried again, the
    // comparison above still recognises it as automatic.
    numeroProposto_ = TF_ManifestoCarga::ProximoNumero();
    MainTable->FieldByName(QStringLiteral("NUMERO_MANIFESTO"))->SetValue(numeroProposto_);
}

// The id is bound again before each open, so one query serves whichever manifest is current. A
// null id matches no row and leaves the grid empty.
void TF_ManifestoCargaDetalhe::AbreItens()
{
    Q_Itens->Close();
    Q_Itens->ParamByName(QStringLiteral("ID_MANIFESTO_CARGA"))->SetValue(MainTable->FieldByName(QStringLiteral("ID_MANIFESTO_CARGA"))->Value());
    Q_Itens->Open();
}

// Looks the bill up by number within the company chosen in the list. An unknown or empty number is
// no error here: the key becomes 0 and notas empty, which GeraNotas later reports as no invoice
// found.
void TF_ManifestoCargaDetalhe::FreteExit(core::TObject* Sender)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Frete"), QStringLiteral(
        "SELECT ID_FRETE_CTRC, NOTAS_MANIFESTO FROM NORIX_PEC.FRETE_CTRC WHERE NUMERO_CTRC = :numero AND CODIGO_EMPRESA = :empresa")));
    q->ParamByName(QStringLiteral("numero"))->SetValue(MainTable->FieldByName(QStringLiteral("NUMERO_CTRC"))->Value());
    q->ParamByName(QStringLiteral("empresa"))->SetValue(lista_->EmpresaEscolhida());
    q->Open();
    if (MainTable->State() != db::dsInsert && MainTable->State() != db::dsEdit)
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->SetValue(q->IsEmpty() ? QVariant(0) : q->Fields(0)->Value());
    notas = q->IsEmpty() ? QString() : q->Fields(1)->AsString().trimmed();
}

void TF_ManifestoCargaDetalhe::b_freteClick(core::TObject* Sender)
{
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral(R"(SELECT F.ID_FRETE_CTRC "Chave", F.NUMERO_CTRC "Número", F.DATA_EMISSAO "Data Emissão",
       R.NOME "Remetente", D.NOME "Destinatário", F.PESO_FRETE "Peso Frete", F.VALOR_TOTAL "Valor Total",
       DECODE(F.QUEMPAGA, 0, 'Pago', 'A Pagar') "Situção"
  FROM NORIX_PEC.FRETE_CTRC F
  LEFT JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = F.ID_ENTIDADE_REMETENTE
  LEFT JOIN NORIX_VEN.ENTIDADE D ON D.ID_ENTIDADE = F.ID_ENTIDADE_DESTINATARIO
 ORDER BY F.DATA_EMISSAO DESC, F.NUMERO_CTRC DESC)"),
        2, 2, 3, pgWordSearch);
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    if (MainTable->State() != db::dsInsert && MainTable->State() != db::dsEdit)
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("NUMERO_CTRC"))->SetValue(escolhido);
    // Setting the field by code does not leave the control, so the exit handler is called by hand
    // and a picked bill takes the same path as a typed number.
    FreteExit(DBEditFrete);
}

void TF_ManifestoCargaDetalhe::GeraNotas()
{
    ExecutaOnExit();
    // The save comes first because the lines are inserted directly with the manifest's id. The
    // lookup runs again because notas lives only in memory and is not filled when the form opens.
    Grava();
    Altera();
    FreteExit(DBEditFrete);
    if (notas.isEmpty()) {
        ui::MessageDlg(QStringLiteral("Nenhuma Nota Fiscal Encontrada para o Frete Informado!"), ui::mtInformation, {ui::mbOK});
        return;
    }
    if (MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() == u"G") {
        // The bill's list is read as numbers and bound; invoices of the bill's company (and of its
        // transported series, when it names one) already on the manifest are not added again.
        const QVariant manifesto = MainTable->FieldByName(QStringLiteral("ID_MANIFESTO_CARGA"))->Value();
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NotasFrete"), QStringLiteral(
            R"(SELECT N.SEQUENCIAL_NOTA_SAIDA, N.VALOR_TOTAL
  FROM NORIX_MAT.NOTA_SAIDA N, NORIX_PEC.FRETE_CTRC F
 WHERE F.ID_FRETE_CTRC = :frete AND N.CODIGO_EMPRESA = F.CODIGO_EMPRESA
   AND (F.SERIE_NF_TRANSPORTADA IS NULL OR N.SERIE = F.SERIE_NF_TRANSPORTADA)
   AND N.NOTA_SAIDA IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 2)
   AND NOT EXISTS (SELECT 1 FROM NORIX_PEC.ITEM_MANIFESTO_CARGA I
                    WHERE I.ID_MANIFESTO_CARGA = :manifesto AND I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA)
 ORDER BY N.NOTA_SAIDA)")));
        core::Owned<db::TQuery> insere(CriaQuery(nullptr, QStringLiteral("Q_InsereItem"), QStringLiteral(
            R"(INSERT INTO NORIX_PEC.ITEM_MANIFESTO_CARGA (ID_ITEM_MANIFESTO_CARGA, SEQUENCIAL_NOTA_SAIDA, VALOR_NOTA, ID_MANIFESTO_CARGA)
VALUES (:id, :nota, :valor, :manifesto))")));
        MainTable->Database()->RunInTransaction([&] {
            // Numbers left under key 2 must go first, or the query would also match invoices of a
            // bill read earlier. Filling, reading and inserting share one transaction, so a
            // failure halfway leaves no partial set of lines.
            LimpaClausulaIn(2);
            for (const QString& parte : notas.split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                // For "101, 102,,A7" the empty part is skipped, 101 and 102 are inserted, and A7
                // fails the conversion and is passed over without a message.
                const qlonglong numero = parte.trimmed().toLongLong(&ok);
                if (ok)
                    InsereClausulaIn(2, double(numero));
            }
            q->ParamByName(QStringLiteral("frete"))->SetValue(MainTable->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
            q->ParamByName(QStringLiteral("manifesto"))->SetValue(manifesto);
            q->Open();
            // Oracle reads an open query as of its start, so the lines inserted in this loop do
            // not affect its NOT EXISTS test.
            for (q->First(); !q->Eof(); q->Next()) {
                insere->ParamByName(QStringLiteral("id"))->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_PEC.SQ_ITEM_MANIFESTO_CARGA")));
                insere->ParamByName(QStringLiteral("nota"))->SetValue(q->Fields(0)->Value());
                // The invoice total is copied into the line, while the grid's VALOR_TOTAL column
                // is read from the invoice itself.
                insere->ParamByName(QStringLiteral("valor"))->SetValue(q->Fields(1)->Value());
                insere->ParamByName(QStringLiteral("manifesto"))->SetValue(manifesto);
                insere->ExecSQL();
            }
        });
    }
    AbreItens();
}

void TF_ManifestoCargaDetalhe::B_ExcluiNotaClick(core::TObject* Sender)
{
    if (Q_Itens->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ExcluiItem"), QStringLiteral(
        "DELETE FROM NORIX_PEC.ITEM_MANIFESTO_CARGA WHERE ID_ITEM_MANIFESTO_CARGA = :id")));
    q->ParamByName(QStringLiteral("id"))->SetValue(Q_Itens->FieldByName(QStringLiteral("ID_ITEM_MANIFESTO_CARGA"))->Value());
    // The delete has its own transaction, so cancelling the manifest's edit afterwards does not
    // bring the line back.
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
    AbreItens();
}
