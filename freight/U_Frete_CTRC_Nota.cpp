/*
 * Edits one invoice carried under a freight bill, in a window whose fields depend on the invoice's
 * species. The record belongs to the detail form's query; this form attaches its insert and post
 * handlers to that query and binds its controls to the same data source. AjustaLayout decides
 * which panels show, and the species, the own-invoice box and FormShow all lead to it. For an own
 * invoice, the chosen or typed number leads to the access key, which is stored in the record and
 * shown beside the box.
 */
#include "freight/U_Frete_CTRC_Nota.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Fretes_CTRC.h"
#include "freight/U_Fretes_CTRC_Detalhe.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"

using namespace U_NORIX;

TF_Frete_CTRC_Nota::TF_Frete_CTRC_Nota(core::TComponent* owner, TF_Fretes_CTRC_Detalhe* detalhe)
    : TF_DetailGrid2(owner), detalhe_(detalhe)
{
    SetName(QStringLiteral("F_Frete_CTRC_Nota"));
    SetCaption(QStringLiteral("Frete CTRC - Notas Fiscais Transportadas"));
    SetClientWidth(560);
    SetClientHeight(221);
    db::TDataSource* ds = detalhe_->DS_FreteCTRCNota;
    db::TQuery* q = detalhe_->Q_FreteCTRCNota;
    // Both handlers capture this form although the query belongs to the detail form, so the form
    // has to live for as long as the query can insert or post.
    q->AfterInsert = [this](db::TDataSet& d) { Q_NotaAfterInsert(d); };
    q->BeforePost = [this](db::TDataSet& d) { Q_NotaBeforePost(d); };

    cxRadioEspecie = CriaComponente<ui::TDBRadioGroup>(this, this, QStringLiteral("cxRadioEspecie"));
    cxRadioEspecie->SetCaption(QStringLiteral("  Espécie  "));
    cxRadioEspecie->SetBounds(8, 40, 250, 36);
    cxRadioEspecie->SetColumns(2);
    cxRadioEspecie->Items()->Add(QStringLiteral("NFe"));
    cxRadioEspecie->Items()->Add(QStringLiteral("NF Modelo 1A"));
    // Values run parallel to the items above: "NFe" stores 55 and "NF Modelo 1A" stores 1A. The
    // same codes are tested in AjustaLayout and in Q_NotaBeforePost, so they must change together.
    cxRadioEspecie->Values()->Add(QStringLiteral("55"));
    cxRadioEspecie->Values()->Add(QStringLiteral("1A"));
    cxRadioEspecie->SetDataSource(ds);
    cxRadioEspecie->SetDataField(QStringLiteral("MODELO_NF"));

    Panel_NFe = CriaPainel(this, this, QStringLiteral("Panel_NFe"), ui::alNone);
    // Starts at the same height as Panel_1A, since just one of the two is visible at a time.
    // Inside it, Panel_Propria and Panel_Chave share one place in the same way.
    Panel_NFe->SetBounds(0, 78, 560, 140);
    checkNotaPropria = CriaComponente<ui::TDBCheckBox>(this, Panel_NFe, QStringLiteral("checkNotaPropria"));
    checkNotaPropria->SetCaption(QStringLiteral("Nota Fiscal Própria"));
    checkNotaPropria->SetBounds(8, 4, 160, 17);
    checkNotaPropria->SetDataSource(ds);
    checkNotaPropria->SetDataField(QStringLiteral("NOTA_FISCAL_PROPRIA"));
    checkNotaPropria->SetValueChecked(QStringLiteral("1"));
    checkNotaPropria->SetValueUnchecked(QStringLiteral("0"));
    Panel_Propria = CriaPainel(this, Panel_NFe, QStringLiteral("Panel_Propria"), ui::alNone);
    Panel_Propria->SetBounds(0, 25, 560, 60);
    DBEditNotaSaida = CriaCampoRotulado<ui::TDBEdit>(this, Panel_Propria, QStringLiteral("DBEditNotaSaida"),
                                                     QStringLiteral("Nota Saída"), ds, QStringLiteral("NUMERO_DOCUMENTO"), 8, 20, 90);
    b_nota_saida = CriaBotaoPesquisa(this, Panel_Propria, QStringLiteral("b_nota_saida"), 100, 20);
    LabelChave = CriaLabel(this, Panel_Propria, QStringLiteral("LabelChave"), QString(), 130, 22);
    Panel_Chave = CriaPainel(this, Panel_NFe, QStringLiteral("Panel_Chave"), ui::alNone);
    Panel_Chave->SetBounds(0, 25, 560, 60);
    // A key typed here goes to CHAVE_ACESSO_NFE. The key looked up for an own invoice goes to
    // CHAVE_ACESSO, a different field.
    DBEditChave = CriaCampoRotulado<ui::TDBEdit>(this, Panel_Chave, QStringLiteral("DBEditChave"),
                                                 QStringLiteral("Chave Acesso NFe"), ds, QStringLiteral("CHAVE_ACESSO_NFE"), 8, 20, 360);

    Panel_1A = CriaPainel(this, this, QStringLiteral("Panel_1A"), ui::alNone);
    Panel_1A->SetBounds(0, 78, 560, 240);
    // CFOP and series are short, so the row's four edits sit side by side.
    const std::tuple<const char*, const char*, const char*, int, int, int> campos[] = {
        {"DBEditEmissao1A", "Data Emissão", "DATA_EMISSAO", 8, 20, 100},
        {"DBEditCFOP1A", "CFOP", "CODIGO_NATUREZA_OPERACAO", 120, 20, 84},
        {"DBEditSerie1A", "Série", "SERIE", 210, 20, 64},
        {"DBEditDocumento1A", "Documento", "NUMERO_DOCUMENTO", 280, 20, 100},
        {"DBEditBase1A", "BC Cálculo ICMS", "BASE_CALCULO_ICMS", 8, 64, 100},
        {"DBEditICMS1A", "ICMS", "VALOR_ICMS", 120, 64, 100},
        {"DBEditBaseST1A", "BC Cálculo ICMS ST", "BASE_CALCULO_ICMS_ST", 232, 64, 100},
        {"DBEditICMSST1A", "ICMS ST", "VALOR_ICMS_ST", 344, 64, 100},
        {"DBEditProdutos1A", "Total Produtos", "VALOR_PRODUTOS", 8, 108, 100},
        {"DBEditTotal1A", "Total NF", "VALOR_TOTAL_NF", 120, 108, 100}};
    // Each tuple holds the component name, label, field, left, top and width. NUMERO_DOCUMENTO is
    // also bound to DBEditNotaSaida, so both boxes edit the same field.
    for (const auto& [nome, rotulo, campo, x, y, largura] : campos)
        CriaCampoRotulado<ui::TDBEdit>(this, Panel_1A, QString::fromLatin1(nome), QString::fromUtf8(rotulo), ds,
                                       QString::fromLatin1(campo), x, y, largura);

    // The event methods work through MainTable, so it is set before they are attached.
    MainTable = q;
    FirstTabField = cxRadioEspecie;
    cxRadioEspecie->OnChange = ui::Method(this, &TF_Frete_CTRC_Nota::EspecieChange);
    checkNotaPropria->OnClick = ui::Method(this, &TF_Frete_CTRC_Nota::NotaPropriaClick);
    b_nota_saida->OnClick = ui::Method(this, &TF_Frete_CTRC_Nota::b_nota_saidaClick);
    DBEditNotaSaida->OnExit = ui::Method(this, &TF_Frete_CTRC_Nota::NotaSaidaExit);
    // F3 in the number box does the same as the search button.
    DBEditNotaSaida->OnKeyDown = ui::ClickOnF3(b_nota_saida, true);
}

void TF_Frete_CTRC_Nota::FormShow(core::TObject* Sender)
{
    // While this is true, EspecieChange returns at once. Otherwise a change event raised as the
    // radio group takes on the record's species could wipe the invoice fields of a record being
    // edited.
    mostrando_ = true;
    TF_DetailGrid2::FormShow(Sender);
    AjustaLayout();
    LabelChave->SetCaption(MainTable->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString());
    mostrando_ = false;
}

// Chooses the window height and the visible panels; it changes no data, so it can be called at any
// time the record is available.
void TF_Frete_CTRC_Nota::AjustaLayout()
{
    const QString escolhido = cxRadioEspecie->Value();
    // The radio group's value comes first because it may be ahead of the field during a change.
    // The field is used when nothing is selected.
    const bool modelo1A = (escolhido.isEmpty() ? MainTable->FieldByName(QStringLiteral("MODELO_NF"))->AsString() : escolhido) == u"1A";
    // Below the tool bar: the heights of the two species' layouts.
    SetClientHeight(modelo1A ? 321 : 221);
    // For 1A only Panel_1A shows, ending at 78 + 240 = 318 within a height of 321. For NFe the
    // window is 221 high and Panel_NFe ends at 218, with the number box for an own invoice or the
    // key box for another's.
    Panel_1A->SetVisible(modelo1A);
    Panel_NFe->SetVisible(!modelo1A);
    const bool propria = MainTable->FieldByName(QStringLiteral("NOTA_FISCAL_PROPRIA"))->AsInteger() == 1;
    Panel_Propria->SetVisible(!modelo1A && propria);
    Panel_Chave->SetVisible(!modelo1A && !propria);
}

void TF_Frete_CTRC_Nota::EspecieChange(core::TObject* Sender)
{
    // Only a change made by the user in a record open for insert or edit may pass, because the
    // code below clears fields.
    if (mostrando_ || !MainTable->Active() || (MainTable->State() != db::dsInsert && MainTable->State() != db::dsEdit))
        return;
    MainTable->FieldByName(QStringLiteral("MODELO_NF"))->SetAsString(cxRadioEspecie->Value());
    AjustaLayout();
    // Empties what belonged to the previous species, so that no number, value or key from it is
    // saved under the new one. The record's identifiers and the own-invoice flag are not in the
    // list and keep their values.
    for (const char* c : {"DATA_EMISSAO", "CODIGO_NATUREZA_OPERACAO", "SEQUENCIAL_NOTA_SAIDA", "CHAVE_ACESSO_NFE", "SERIE",
                          "NUMERO_DOCUMENTO", "BASE_CALCULO_ICMS", "VALOR_ICMS", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST",
                          "VALOR_PRODUTOS", "VALOR_TOTAL_NF", "CHAVE_ACESSO"})
        MainTable->FieldByName(QString::fromLatin1(c))->Clear();
    LabelChave->SetCaption(QString());
}

void TF_Frete_CTRC_Nota::NotaPropriaClick(core::TObject* Sender)
{
    AjustaLayout();
}

void TF_Frete_CTRC_Nota::b_nota_saidaClick(core::TObject* Sender)
{
    // The value returned is stored as SEQUENCIAL_NOTA_SAIDA, so the search must hand back that
    // column of the select.
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral(R"(SELECT NF.NUMERO_DOCUMENTO "Nota Saida", NF.SERIE "Série", NF.DATA_EMISSAO "Data Emissão",
       NF.CHAVE_ACESSO "Chave de Acesso", N.SEQUENCIAL_NOTA_SAIDA "Sequencial"
  FROM NORIX_NFE.NOTA_FISCAL NF, NORIX_MAT.NOTA_SAIDA N
 WHERE N.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL AND (NF.SITUACAO = 'A' OR NF.FORMA_EMISSAO = 2))"),
        5, 2, 1, pgWordSearch);
    // Nothing was chosen, so the record is left as it was and is not put into edit.
    if (escolhido.isNull() || !escolhido.isValid())
        return;
    if (MainTable->State() != db::dsInsert && MainTable->State() != db::dsEdit)
        MainTable->Edit();
    // Must be set before NotaSaidaExit is called, which uses it to find the key of exactly this
    // invoice.
    MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(escolhido);
    MainTable->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))
        ->SetValue(BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA"), QStringLiteral("NOTA_SAIDA"),
                                   QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QString(), escolhido));
    // Called directly because filling the field from code does not make the box lose focus, and
    // the key would not be looked up.
    NotaSaidaExit(DBEditNotaSaida);
}

// Checks the number and finds the invoice's access key. The check comes first, so a bad number
// raises before the record is changed.
void TF_Frete_CTRC_Nota::NotaSaidaExit(core::TObject* Sender)
{
    const QString texto = MainTable->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString().trimmed();
    bool ok = false;
    // Only the success flag matters here. " 123 " passes once trimmed, while "12a" and an empty
    // box both raise the exception.
    texto.toLongLong(&ok);
    if (!ok)
        throw core::Exception(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    // The key of the invoice chosen, not of whichever NF-e shares its number.
    QVariant chave;
    const QVariant sequencial = MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
    // Two lookups, the inner one first: the sequential gives ID_NOTA_FISCAL, and that gives the
    // key. Without a sequential the number was typed rather than picked, so the search goes by the
    // number alone.
    if (!sequencial.isNull() && sequencial.isValid())
        chave = BuscaValorCampo(QStringLiteral("NORIX_NFE.NOTA_FISCAL"), QStringLiteral("CHAVE_ACESSO"),
                                QStringLiteral("ID_NOTA_FISCAL"), QString(),
                                BuscaValorCampo(QStringLiteral("NORIX_MAT.NOTA_SAIDA"), QStringLiteral("ID_NOTA_FISCAL"),
                                                QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QString(), sequencial));
    else
        chave = BuscaValorCampo(QStringLiteral("NORIX_NFE.NOTA_FISCAL"), QStringLiteral("CHAVE_ACESSO"),
                                QStringLiteral("NUMERO_DOCUMENTO"), QString(), texto);
    // Setting a field needs the record in insert or edit, and leaving the box can happen while it
    // is only being viewed.
    if (MainTable->State() != db::dsInsert && MainTable->State() != db::dsEdit)
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("CHAVE_ACESSO"))->SetValue(chave);
    LabelChave->SetCaption(chave.toString());
}

// A new invoice starts as an own NFe. Its identifier is drawn from the sequence at once, so a
// cancelled insert leaves that number unused. The link to the freight bill is copied from the
// record current in the detail form, which must be the bill being edited.
void TF_Frete_CTRC_Nota::Q_NotaAfterInsert(db::TDataSet& DataSet)
{
    DataSet.FieldByName(QStringLiteral("MODELO_NF"))->SetAsString(QStringLiteral("55"));
    DataSet.FieldByName(QStringLiteral("NOTA_FISCAL_PROPRIA"))->SetAsInteger(1);
    DataSet.FieldByName(QStringLiteral("ID_FRETE_CTRC_NOTA"))->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_PEC.SQ_FRETE_CTRC_NOTA")));
    DataSet.FieldByName(QStringLiteral("ID_FRETE_CTRC"))
        ->SetValue(detalhe_->MainTable->FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
}

// Keeps all invoices of a freight bill in one species and stops the post otherwise.
void TF_Frete_CTRC_Nota::Q_NotaBeforePost(db::TDataSet& DataSet)
{
    // The own-invoice box is hidden for model 1A, and new records start with the flag at 1, so it
    // is put back to 0 here.
    if (DataSet.FieldByName(QStringLiteral("MODELO_NF"))->AsString() == u"1A")
        DataSet.FieldByName(QStringLiteral("NOTA_FISCAL_PROPRIA"))->SetAsInteger(0);
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Especie"), QStringLiteral(
        R"(SELECT MODELO_NF, DECODE(MODELO_NF, '55', 'NFe', 'NF Modelo 1A') MODELO_DESCRICAO
  FROM NORIX_PEC.FRETE_CTRC_NOTA WHERE ID_FRETE_CTRC = :id ORDER BY ID_FRETE_CTRC_NOTA)")));
    q->ParamByName(QStringLiteral("id"))->SetValue(DataSet.FieldByName(QStringLiteral("ID_FRETE_CTRC"))->Value());
    q->Open();
    // Comparing with the first stored invoice is enough, since each post passes this same check.
    // With none stored, either species is accepted; with a stored 55, posting a 1A is refused.
    if (!q->IsEmpty()
        && q->FieldByName(QStringLiteral("MODELO_NF"))->AsString() != DataSet.FieldByName(QStringLiteral("MODELO_NF"))->AsString()) {
        ui::MessageDlg(QStringLiteral("Não é possível inserir a nota com a espécie informada, pois já existe(m) nota(s) cadastras "
                                      "com a espécie ")
                           + q->FieldByName(QStringLiteral("MODELO_DESCRICAO"))->AsString() + QStringLiteral("!\r")
                           + QStringLiteral("Somente é possível inserir notas com a mesma espécie."),
                       ui::mtError, {ui::mbOK});
        // The message alone would not stop the post. Abort ends it without showing a second error,
        // and the user can correct the record.
        core::Abort();
    }
}
