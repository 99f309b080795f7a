/*
 * Builds the form that edits one item row of a purchase return and reacts as the user moves
 * through its fields. The item controls are bound through DS_Item to the editor's Q_Item, so the
 * row holds the data and the form keeps before and after copies of the values it watches. Entering
 * a field records the old value; leaving it compares the new one, and a difference can lead to a
 * question, a recalculation or a restored value. FormShow seeds those copies, so it has to run for
 * each row before the exit handlers are used. A search writes the chosen code and then runs the
 * exit handler of its field.
 */
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Item.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "core/TDateTime.h"
#include "platform/ui/Dialogs.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"

using namespace U_NORIX;

// Starts null, and the constructor below does not assign it, so creating a form is not enough to
// make this pointer usable.
TF_Devolucao_Nota_Entrada_Detalhe_Item* F_Devolucao_Nota_Entrada_Detalhe_Item = nullptr;

namespace {

// Shows the old and new numbers in the confirmation questions with two decimals. The handlers
// compare the full values, so this format affects the text alone.
const QString FormatoQuestao = QStringLiteral("###,###,##0.00");

// The first column of the first row of `sql` with `chave` bound to :CHAVE; null without a row.
QVariant Valor(const QString& sql, const QVariant& chave)
{
    // The query has no component owner, so the Owned wrapper is what holds it for the length of
    // this call.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Valor"), sql));
    // The statement passed in must name its parameter CHAVE, whatever column it filters on.
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
    q->Open();
    // A null result has two meanings: no row was found, or the row's first column is null. A
    // caller that must tell them apart has to select a column that is filled in each row, as
    // DBEdtCfopExit does with its second lookup.
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

// A missing field, a null value and a real zero all come back as 0.0, so calculations need no null
// tests but cannot tell the three apart.
double NumeroDe(const db::TField* f)
{
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Puts the caption at `top` and the edit 16 px lower. A search button beside the edit is placed by
// hand at the same height: with top 2 the edit sits at 18, which is the top given to b_Unidade and
// b_cfop; with top 4 it is 20.
ui::TDBEdit* Edit(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const QString& nome,
                  const char* campo, const QString& titulo, int left, int top, int width = 100)
{
    // The label's name is derived from the edit's, so a distinct `nome` for each control also
    // keeps the labels distinct.
    CriaLabel(owner, parent, QStringLiteral("Lbl") + nome, titulo, left, top);
    return CriaDBEdit(owner, parent, nome, fonte, QLatin1String(campo), left, top + 16, width);
}

// Shows a field as plain text, in the same layout as Edit. The 16 px offset stays when there is no
// caption, so a description lines up with the code edit to its left.
ui::TDBText* CriaTexto(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* fonte, const QString& nome,
                   const char* campo, const QString& titulo, int left, int top, int width = 100)
{
    if (!titulo.isEmpty())
        CriaLabel(owner, parent, QStringLiteral("Lbl") + nome, titulo, left, top);
    auto* t = CriaComponente<ui::TDBText>(owner, parent, nome);
    t->SetBounds(left, top + 16, width, 21);
    t->SetDataSource(fonte);
    t->SetDataField(QLatin1String(campo));
    return t;
}

// Changes the enabled state and the background together, so a closed field also looks closed.
// Opening it again restores the window colour.
void Habilita(ui::TDBEdit* e, bool habilitado, ui::TColor desabilitado = ui::clMenu)
{
    e->SetEnabled(habilitado);
    e->SetColor(habilitado ? ui::clWindow : desabilitado);
}

} // namespace

// Creates the form's controls in code and connects their handlers. The editor and its Q_Item must
// already exist, because the data source is made from that query, and no row values are read here:
// that is left to FormShow.
TF_Devolucao_Nota_Entrada_Detalhe_Item::TF_Devolucao_Nota_Entrada_Detalhe_Item(core::TComponent* owner,
                                                                               TF_Devolucao_Nota_Entrada_Detalhe* editor)
    : TF_DetailGrid2(owner), editor_(editor)
{
    using Self = TF_Devolucao_Nota_Entrada_Detalhe_Item;
    SetName(QStringLiteral("F_Devolucao_Nota_Entrada_Detalhe_Item"));
    SetCaption(QStringLiteral("Detalhes Item Devolução"));
    SetClientWidth(820);
    SetClientHeight(660);

    // Comes before the controls because the calls below pass this pointer on; a control built
    // earlier would be given no valid source.
    DS_Item = CriaFonte(this, QStringLiteral("DS_Item"), Editor()->Q_Item);

    // Each of these strips holds one line of fields: top 2, plus 16 for the caption, plus a text
    // 21 high ends at 39, inside the 44 of the panel.
    pnlDadosItens01 = CriaPainel(this, this, QStringLiteral("pnlDadosItens01"), ui::alTop, 44);
    DBEdtCodMaterial = Edit(this, pnlDadosItens01, DS_Item, QStringLiteral("DBEdtCodMaterial"), "CODIGO_MATERIAL",
                            QStringLiteral("Material"), 8, 2, 70);
    // The material can be read but not typed over; the unit, price and percentage queries take
    // CODIGO_MATERIAL from this same row.
    DBEdtCodMaterial->SetReadOnly(true);
    DBTextNomeMaterial = CriaTexto(this, pnlDadosItens01, DS_Item, QStringLiteral("DBTextNomeMaterial"), "NOME_MATERIAL",
                               QString(), 84, 2, 360);
    DBTextAlmoxarifado = CriaTexto(this, pnlDadosItens01, DS_Item, QStringLiteral("DBTextAlmoxarifado"),
                               "NOME_ALMOXARIFADO", QStringLiteral("Almoxarifado"), 450, 2, 200);
    // Box quantities have panels of their own, this one and pnlDadosItens04, so that FormShow can
    // show or hide them without touching the other fields.
    pnlDadosItens02 = CriaPainel(this, this, QStringLiteral("pnlDadosItens02"), ui::alTop, 44);
    DBEDTQUANTIDADE_CAIXA = Edit(this, pnlDadosItens02, DS_Item, QStringLiteral("DBEDTQUANTIDADE_CAIXA"),
                                 "QUANTIDADE_CAIXA_DIGITADA", QStringLiteral("Quantidade Caixa"), 8, 2);
    pnlDadosItens03 = CriaPainel(this, this, QStringLiteral("pnlDadosItens03"), ui::alTop, 44);
    // QUANTIDADE_DIGITADA is the amount in the unit the user chose. QUANTIDADE, shown further down
    // as the main quantity, is the converted amount that ValidaUnidadeMedida writes.
    DBEdtQtdMaterial = Edit(this, pnlDadosItens03, DS_Item, QStringLiteral("DBEdtQtdMaterial"), "QUANTIDADE_DIGITADA",
                            QStringLiteral("Quantidade"), 8, 2);
    DBEdtUnMaterial = Edit(this, pnlDadosItens03, DS_Item, QStringLiteral("DBEdtUnMaterial"),
                           "CODIGO_UNIDADE_DIGITADA", QStringLiteral("Unidade"), 116, 2, 50);
    b_Unidade = CriaBotaoPesquisa(this, pnlDadosItens03, QStringLiteral("b_Unidade"), 168, 18);
    DBTextDescricaoUnidade = CriaTexto(this, pnlDadosItens03, DS_Item, QStringLiteral("DBTextDescricaoUnidade"),
                                   "DESCRICAO_UNIDADE_DIGITADA", QString(), 196, 2, 200);
    pnlDadosItens04 = CriaPainel(this, this, QStringLiteral("pnlDadosItens04"), ui::alTop, 44);
    DBTextQuantidadeCaixa = CriaTexto(this, pnlDadosItens04, DS_Item, QStringLiteral("DBTextQuantidadeCaixa"),
                                  "QUANTIDADE_CAIXA", QStringLiteral("Qtde Caixa Principal"), 8, 2);

    // Twice as high as the other strips because it has two lines of fields, at tops 2 and 46.
    Panel2 = CriaPainel(this, this, QStringLiteral("Panel2"), ui::alTop, 96);
    DBTextQuantidade = CriaTexto(this, Panel2, DS_Item, QStringLiteral("DBTextQuantidade"), "QUANTIDADE",
                             QStringLiteral("Quantidade Principal"), 8, 2);
    DBTextUnidade = CriaTexto(this, Panel2, DS_Item, QStringLiteral("DBTextUnidade"), "CODIGO_UNIDADE_MEDIDA",
                          QStringLiteral("Unidade"), 140, 2, 50);
    DBEdtValorUnMaterial = Edit(this, Panel2, DS_Item, QStringLiteral("DBEdtValorUnMaterial"), "VALOR_UNITARIO",
                                QStringLiteral("Valor Unitário"), 200, 2);
    DBTextValorTotal = CriaTexto(this, Panel2, DS_Item, QStringLiteral("DBTextValorTotal"), "VALOR_TOTAL",
                             QStringLiteral("Total Produtos"), 316, 2);
    DBTextValorDesconto = CriaTexto(this, Panel2, DS_Item, QStringLiteral("DBTextValorDesconto"), "VALOR_DESCONTO",
                                QStringLiteral("Valor Desconto"), 432, 2);
    DBTextDespesas = CriaTexto(this, Panel2, DS_Item, QStringLiteral("DBTextDespesas"), "DESPESAS_ACESSORIAS",
                           QStringLiteral("Despesas Acessórias"), 548, 2);
    DBTextValorTotalItem = CriaTexto(this, Panel2, DS_Item, QStringLiteral("DBTextValorTotalItem"), "VALOR_TOTAL_ITEM",
                                 QStringLiteral("Valor Total"), 680, 2);
    DBEDTVALOR_IPI = Edit(this, Panel2, DS_Item, QStringLiteral("DBEDTVALOR_IPI"), "VALOR_IPI",
                          QStringLiteral("Valor IPI"), 8, 46);
    DBEdit1 = Edit(this, Panel2, DS_Item, QStringLiteral("DBEdit1"), "PERC_MERCADORIA_DEVOLVIDA",
                   QStringLiteral("Perc. Mercadoria Devolvida"), 124, 46);
    // The percentage is not typed: CalculaPercentualDevolvido works it out and
    // Edt_ValorIPIDevolvidoExit clears it.
    DBEdit1->SetEnabled(false);
    // The sign stands 4 px right of the percentage edit, 124 + 100 + 4 = 228, and 4 px below its
    // top, 46 + 16 + 4 = 66.
    CriaLabel(this, Panel2, QStringLiteral("LblPercentual"), QStringLiteral("%"), 228, 66);
    Edt_ValorIPIDevolvido = Edit(this, Panel2, DS_Item, QStringLiteral("Edt_ValorIPIDevolvido"), "VALOR_IPI_DEVOLVIDO",
                                 QStringLiteral("Valor IPI Devolvido"), 292, 46);
    DBEdtFrete = Edit(this, Panel2, DS_Item, QStringLiteral("DBEdtFrete"), "VALOR_FRETE", QStringLiteral("Frete"),
                      408, 46);

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabTributacao = CriaAba(this, PageControl1, QStringLiteral("TabTributacao"), QStringLiteral("Tributação"));
    TabPatrimonio = CriaAba(this, PageControl1, QStringLiteral("TabPatrimonio"), QStringLiteral("Patrimônio"));
    PNLCFOP = CriaPainel(this, TabTributacao, QStringLiteral("PNLCFOP"), ui::alTop, 44);
    DBEdtCfop = Edit(this, PNLCFOP, DS_Item, QStringLiteral("DBEdtCfop"), "CODIGO_NATUREZA_OPERACAO",
                     QStringLiteral("CFOP"), 8, 2, 70);
    b_cfop = CriaBotaoPesquisa(this, PNLCFOP, QStringLiteral("b_cfop"), 80, 18);
    DBTextDescricaoCfop = CriaTexto(this, PNLCFOP, DS_Item, QStringLiteral("DBTextDescricaoCfop"),
                                "DESCRICAO_NATUREZA_OPERACAO", QString(), 108, 2, 300);
    CkB_GeraEstornoDebito = CriaComponente<ui::TDBCheckBox>(this, PNLCFOP, QStringLiteral("CkB_GeraEstornoDebito"));
    CkB_GeraEstornoDebito->SetCaption(QStringLiteral("Gera Estorno de Débito Indevido na Apuração"));
    CkB_GeraEstornoDebito->SetBounds(420, 20, 300, 17);
    CkB_GeraEstornoDebito->SetDataSource(DS_Item);
    CkB_GeraEstornoDebito->SetDataField(QStringLiteral("GERA_ESTORNO_DEBITO_INDEVIDO"));
    // The box stores 1 or 0 in the row. FormShow reads the same column as a number, so other marks
    // here would break its test for a value above zero.
    CkB_GeraEstornoDebito->SetValueChecked(QStringLiteral("1"));
    CkB_GeraEstornoDebito->SetValueUnchecked(QStringLiteral("0"));

    PageControl4 = CriaPaginas(this, TabTributacao, QStringLiteral("PageControl4"));
    TabIcms = CriaAba(this, PageControl4, QStringLiteral("TabIcms"), QStringLiteral("ICMS"));
    TabIcmsSt = CriaAba(this, PageControl4, QStringLiteral("TabIcmsSt"), QStringLiteral("ICMS ST"));
    TabIPI = CriaAba(this, PageControl4, QStringLiteral("TabIPI"), QStringLiteral("IPI"));
    TabPisCofins = CriaAba(this, PageControl4, QStringLiteral("TabPisCofins"), QStringLiteral("PIS/COFINS"));
    tbDifal = CriaAba(this, PageControl4, QStringLiteral("tbDifal"), QStringLiteral("DIFAL"));
    // Follows the creation of tbDifal. Whether that page is visible is decided later, by
    // HabilitaAbaDifal.
    CriaAbaDifal();

    DBEdit20 = Edit(this, TabIcms, DS_Item, QStringLiteral("DBEdit20"), "SITUACAO_TRIBUTARIA_ICMS",
                    QStringLiteral("Situação Tributária"), 8, 4, 50);
    b_STributaria = CriaBotaoPesquisa(this, TabIcms, QStringLiteral("b_STributaria"), 60, 20);
    DBTextDescricaoIcms = CriaTexto(this, TabIcms, DS_Item, QStringLiteral("DBTextDescricaoIcms"),
                                "DESCRICAO_SITUACAO_ICMS", QString(), 88, 4, 400);
    DBEdit4 = Edit(this, TabIcms, DS_Item, QStringLiteral("DBEdit4"), "ALIQUOTA_ICMS_NFE", QStringLiteral("Aliquota"),
                   8, 48);
    DBEdit16 = Edit(this, TabIcms, DS_Item, QStringLiteral("DBEdit16"), "REDUCAO_BASE_ICMS",
                    QStringLiteral("Aliquota Redução"), 116, 48);
    DBEdit43 = Edit(this, TabIcms, DS_Item, QStringLiteral("DBEdit43"), "BASE_CALCULO_ICMS",
                    QStringLiteral("Base Cálculo"), 224, 48);
    DBEdit44 = Edit(this, TabIcms, DS_Item, QStringLiteral("DBEdit44"), "VALOR_ICMS_NFE",
                    QStringLiteral("Valor Imposto"), 332, 48);
    edtIcmsDiferido = Edit(this, TabIcms, DS_Item, QStringLiteral("edtIcmsDiferido"), "ICMS_DIFERIDO",
                           QStringLiteral("ICMS Diferido"), 440, 48);
    Edt_ValorIcmsDestacadoNfe = Edit(this, TabIcms, DS_Item, QStringLiteral("Edt_ValorIcmsDestacadoNfe"),
                                     "VALOR_ICMS_DESTACADO_NFE", QStringLiteral("ICMS Destacado Nota"), 548, 48);

    DBEdit39 = Edit(this, TabIcmsSt, DS_Item, QStringLiteral("DBEdit39"), "BASE_CALCULO_ICMS_ST",
                    QStringLiteral("Base Cálculo"), 8, 4);
    DBEdit40 = Edit(this, TabIcmsSt, DS_Item, QStringLiteral("DBEdit40"), "ALIQUOTA_ICMS_ST", QStringLiteral("Aliquota"),
                    116, 4);
    DBEdit41 = Edit(this, TabIcmsSt, DS_Item, QStringLiteral("DBEdit41"), "ALIQUOTA_REDUCAO_ICMS_ST",
                    QStringLiteral("Aliquota Redução"), 224, 4);
    DBEdit42 = Edit(this, TabIcmsSt, DS_Item, QStringLiteral("DBEdit42"), "VALOR_ICMS_ST", QStringLiteral("Valor"),
                    332, 4);
    // The ICMS ST figures are shown but not typed. When the quantity changes,
    // ProporcionalizaIcmsSt scales the base and the value.
    for (ui::TDBEdit* e : {DBEdit39, DBEdit40, DBEdit41, DBEdit42})
        e->SetEnabled(false);

    DBEdit38 = Edit(this, TabIPI, DS_Item, QStringLiteral("DBEdit38"), "SITUACAO_TRIBUTARIA_IPI",
                    QStringLiteral("Situação Tributária"), 8, 4, 50);
    SpeedButton11 = CriaBotaoPesquisa(this, TabIPI, QStringLiteral("SpeedButton11"), 60, 20);
    DBTextDescricaoIpi = CriaTexto(this, TabIPI, DS_Item, QStringLiteral("DBTextDescricaoIpi"), "DESCRICAO_SITUACAO_IPI",
                               QString(), 88, 4, 400);
    DBEdit5 = Edit(this, TabIPI, DS_Item, QStringLiteral("DBEdit5"), "ALIQUOTA_IPI_NFE", QStringLiteral("Aliquota"),
                   8, 48);
    DBEdit47 = Edit(this, TabIPI, DS_Item, QStringLiteral("DBEdit47"), "BASE_CALCULO_IPI",
                    QStringLiteral("Base Cálculo"), 116, 48);
    DBEdit48 = Edit(this, TabIPI, DS_Item, QStringLiteral("DBEdit48"), "VALOR_IPI_NFE",
                    QStringLiteral("Valor Imposto"), 224, 48);

    DBEdit51 = Edit(this, TabPisCofins, DS_Item, QStringLiteral("DBEdit51"), "SITUACAO_TRIBUTARIA_PIS",
                    QStringLiteral("Situação Tributária"), 8, 4, 50);
    DBEdit51->SetReadOnly(true);
    b_sit_pis_cofins = CriaBotaoPesquisa(this, TabPisCofins, QStringLiteral("b_sit_pis_cofins"), 60, 20);
    // The edit is read-only and its button disabled, yet the click, key, enter and exit handlers
    // are connected below, so opening the two controls again needs no further wiring.
    b_sit_pis_cofins->SetEnabled(false);
    DBTextDescricaoPisCofins = CriaTexto(this, TabPisCofins, DS_Item, QStringLiteral("DBTextDescricaoPisCofins"),
                                     "DESCRICAO_SITUACAO_PIS_COFINS", QString(), 88, 4, 400);
    DBEdit52 = Edit(this, TabPisCofins, DS_Item, QStringLiteral("DBEdit52"), "BASE_CALCULO_PIS",
                    QStringLiteral("Base Cálculo Pis"), 8, 48);
    DBEdit53 = Edit(this, TabPisCofins, DS_Item, QStringLiteral("DBEdit53"), "ALIQUOTA_PERCENTUAL_PIS",
                    QStringLiteral("Alíquota PIS"), 116, 48);
    DBEdit54 = Edit(this, TabPisCofins, DS_Item, QStringLiteral("DBEdit54"), "ALIQUOTA_PERCENTUAL_COFINS",
                    QStringLiteral("Alíquota COFINS"), 224, 48);
    DBEdit56 = Edit(this, TabPisCofins, DS_Item, QStringLiteral("DBEdit56"), "VALOR_PIS_NFE",
                    QStringLiteral("Valor PIS"), 332, 48);
    DBEdit57 = Edit(this, TabPisCofins, DS_Item, QStringLiteral("DBEdit57"), "VALOR_COFINS_NFE",
                    QStringLiteral("Valor COFINS"), 440, 48);
    // A read-only edit can still be entered and left, so the handlers connected by LigaValor run
    // for these fields too. They report no change unless something else altered the field in
    // between.
    for (ui::TDBEdit* e : {DBEdit52, DBEdit53, DBEdit54, DBEdit56, DBEdit57})
        e->SetReadOnly(true);
    Edt_BaseCalculoCofins = Edit(this, TabPisCofins, DS_Item, QStringLiteral("Edt_BaseCalculoCofins"),
                                 "BASE_CALCULO_COFINS", QStringLiteral("Base Cálculo COFINS"), 548, 48);

    // Lists the assets of one entry item whose DATA_BAIXA is filled. The left joins keep an asset
    // that has no category, brand or model, and the window count repeats the number of rows on
    // each row: three assets give 3 three times. The parameter is bound in FormShow, so the query
    // stays closed until then.
    Q_Bem = CriaQuery(this, QStringLiteral("Q_Bem"), QStringLiteral(R"(SELECT /*PRG# 8824*/ B.ID_BEM, B.CODIGO_BEM, B.DESCRICAO,
       C.DESCRICAO DESC_CATEGORIA, MB.DESCRICAO DESC_MARCA, MO.DESCRICAO DESC_MODELO,
       B.NUMERO_SERIE, B.NUMERO_PLACA_REGISTRO,
       COUNT(*) OVER () QUANTIDADE_BENS
  FROM NORIX_FIS.BEM B
  LEFT JOIN NORIX_FIS.CATEGORIA C ON C.ID_CATEGORIA = B.ID_CATEGORIA
  LEFT JOIN NORIX_FIS.MARCA_BEM MB ON MB.ID_MARCA_BEM = B.ID_MARCA_BEM
  LEFT JOIN NORIX_FIS.MODELO_BEM MO ON MO.ID_MODELO_BEM = B.ID_MODELO_BEM
 WHERE B.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA
   AND B.DATA_BAIXA IS NOT NULL
 ORDER BY B.CODIGO_BEM)"));
    DS_Bem = CriaFonte(this, QStringLiteral("DS_Bem"), Q_Bem);
    b_exclui_item = CriaSpeedButton(this, TabPatrimonio, QStringLiteral("b_exclui_item"), QStringLiteral("E&xclui"), 8, 4, 80, 26);
    DBGrid1 = CriaComponente<ui::TDBGrid>(this, TabPatrimonio, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 34, 780, 200);
    DBGrid1->SetDataSource(DS_Bem);
    // Rows are not edited in the grid; the one action offered on an asset goes through
    // b_exclui_itemClick.
    DBGrid1->SetReadOnly(true);
    // The titles hold accented letters and must be decoded as UTF-8, while the column names are
    // plain ASCII and can be read as Latin-1.
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODIGO_BEM", "Bem"}, {"DESCRICAO", "Descrição"}, {"DESC_CATEGORIA", "Categoria"},
             {"DESC_MARCA", "Marca"}, {"DESC_MODELO", "Modelo"}, {"NUMERO_SERIE", "Número Série"},
             {"NUMERO_PLACA_REGISTRO", "Nº Placa (Registro)"}})
        CriaColuna(DBGrid1, QLatin1String(campo), QString::fromUtf8(titulo));
    PopupMenu3 = CriaComponente<ui::TPopupMenu>(this, nullptr, QStringLiteral("PopupMenu3"));
    Exclui2 = CriaComponente<ui::TMenuItem>(this, nullptr, QStringLiteral("Exclui2"));
    Exclui2->SetCaption(QStringLiteral("Exclui"));
    PopupMenu3->Items()->Add(Exclui2);
    DBGrid1->SetPopupMenu(PopupMenu3);
    b_exclui_item->OnClick = ui::Method(this, &Self::b_exclui_itemClick);
    b_cfop->OnClick = ui::Method(this, &Self::b_cfopClick);
    b_Unidade->OnClick = ui::Method(this, &Self::b_UnidadeClick);
    b_STributaria->OnClick = ui::Method(this, &Self::b_STributariaClick);
    SpeedButton11->OnClick = ui::Method(this, &Self::SpeedButton11Click);
    b_sit_pis_cofins->OnClick = ui::Method(this, &Self::b_sit_pis_cofinsClick);
    // F3 inside a code edit acts as a click on the search button beside it, so both ways lead to
    // the same handler.
    DBEdtCfop->OnKeyDown = ui::ClickOnF3(b_cfop);
    DBEdtUnMaterial->OnKeyDown = ui::ClickOnF3(b_Unidade);
    DBEdit20->OnKeyDown = ui::ClickOnF3(b_STributaria);
    DBEdit38->OnKeyDown = ui::ClickOnF3(SpeedButton11);
    DBEdit51->OnKeyDown = ui::ClickOnF3(b_sit_pis_cofins, true);
    // Copies the handler of the button, so it must stay after the line that assigns
    // b_exclui_item->OnClick; copied earlier, the menu entry would do nothing.
    Exclui2->OnClick = b_exclui_item->OnClick;

    DBEdtCfop->OnExit = ui::Method(this, &Self::DBEdtCfopExit);
    DBEdtUnMaterial->OnExit = ui::Method(this, &Self::DBEdtUnMaterialExit);
    DBEdtQtdMaterial->OnEnter = ui::Method(this, &Self::DBEdtQtdMaterialEnter);
    DBEdtQtdMaterial->OnExit = ui::Method(this, &Self::DBEdtQtdMaterialExit);
    // The box edit shares the handlers of the quantity edit and is connected after them for that
    // reason. Both handlers read QUANTIDADE_DIGITADA, whichever of the two edits was left.
    DBEDTQUANTIDADE_CAIXA->OnEnter = DBEdtQtdMaterial->OnEnter;
    DBEDTQUANTIDADE_CAIXA->OnExit = DBEdtQtdMaterial->OnExit;
    DBEdtValorUnMaterial->OnEnter = ui::Method(this, &Self::DBEdtValorUnMaterialEnter);
    DBEdtValorUnMaterial->OnExit = ui::Method(this, &Self::DBEdtValorUnMaterialExit);
    DBEDTVALOR_IPI->OnEnter = ui::Method(this, &Self::DBEDTVALOR_IPIEnter);
    DBEDTVALOR_IPI->OnExit = ui::Method(this, &Self::DBEDTVALOR_IPIExit);
    Edt_ValorIPIDevolvido->OnExit = ui::Method(this, &Self::Edt_ValorIPIDevolvidoExit);
    DBEdit20->OnEnter = ui::Method(this, &Self::DBEdit20Enter);
    DBEdit20->OnExit = ui::Method(this, &Self::DBEdit20Exit);
    DBEdit38->OnExit = ui::Method(this, &Self::DBEdit38Exit);
    DBEdit51->OnEnter = ui::Method(this, &Self::DBEdit51Enter);
    DBEdit51->OnExit = ui::Method(this, &Self::DBEdit51Exit);
    edtIcmsDiferido->OnExit = ui::Method(this, &Self::edtIcmsDiferidoExit);
    // The fields from here on follow one pattern, so LigaValor writes their enter and exit
    // handlers. Each needs its own old and new pair; sharing a pair would mix the values of two
    // fields.
    LigaValor(DBEdtFrete, "VALOR_FRETE", valor_frete_Old, valor_frete_New, &Self::FreteSaiu);
    LigaValor(DBEdit4, "ALIQUOTA_ICMS_NFE", aliq_Old, aliq_New, &Self::AliquotaIcmsSaiu);
    LigaValor(DBEdit16, "REDUCAO_BASE_ICMS", aliq_red_Old, aliq_red_New, &Self::ReducaoSaiu);
    LigaValor(DBEdit43, "BASE_CALCULO_ICMS", base_Old, base_New, &Self::BaseIcmsSaiu);
    LigaValor(DBEdit44, "VALOR_ICMS_NFE", valor_icms_Old, valor_icms_new, &Self::ValorIcmsSaiu);
    LigaValor(DBEdit47, "BASE_CALCULO_IPI", base_IPI_Old, base_IPI_new, &Self::BaseIpiSaiu);
    LigaValor(DBEdit5, "ALIQUOTA_IPI_NFE", aliq_ipi_old, aliq_ipi_new, &Self::AliquotaIpiSaiu);
    // One method serves four PIS and COFINS fields. It is told whether the field just left has
    // changed, while the new values stay in the separate members.
    LigaValor(DBEdit52, "BASE_CALCULO_PIS", base_pis_cofins_old, base_pis_cofins_new, &Self::PisCofinsSaiu);
    LigaValor(DBEdit53, "ALIQUOTA_PERCENTUAL_PIS", aliq_pis_old, aliq_pis_new, &Self::PisCofinsSaiu);
    LigaValor(DBEdit54, "ALIQUOTA_PERCENTUAL_COFINS", aliq_cofins_old, aliq_cofins_new, &Self::PisCofinsSaiu);
    LigaValor(Edt_BaseCalculoCofins, "BASE_CALCULO_COFINS", Base_Calculo_Cofins_old, Base_Calculo_Cofins_new,
              &Self::PisCofinsSaiu);
    LigaValor(Edt_ValorIcmsDestacadoNfe, "VALOR_ICMS_DESTACADO_NFE", Valor_Icms_Destacado_Nfe_Old,
              Valor_Icms_Destacado_Nfe_New, &Self::IcmsDestacadoSaiu);

    // The menu entries for adding and modifying are turned off here, as the New button is in
    // FormShow, so this form stays with the row it was opened on.
    Adiciona1->SetEnabled(false);
    Modifica1->SetEnabled(false);
}

// --- item row access. A column the row does not carry reads as empty.

db::TField* TF_Devolucao_Nota_Entrada_Detalhe_Item::Campo(const char* nome) const
{
    // Returns null for a column the query lacks. Numero and Texto absorb that null, but code that
    // calls Value() on the result directly relies on the column being there.
    return Editor()->Q_Item->FindField(QLatin1String(nome));
}

double TF_Devolucao_Nota_Entrada_Detalhe_Item::Numero(const char* nome) const
{
    return NumeroDe(Campo(nome));
}

QString TF_Devolucao_Nota_Entrada_Detalhe_Item::Texto(const char* nome) const
{
    db::TField* f = Campo(nome);
    return f ? f->AsString() : QString();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::Atribui(const char* nome, const QVariant& valor)
{
    // Looks the column up by FieldByName, unlike the readers above. For a column that may be
    // absent, callers test Campo first, as is done with the description fields.
    Editor()->Q_Item->FieldByName(QLatin1String(nome))->SetValue(valor);
}

// A new row counts as being edited as much as an existing one does; a row that is only being
// browsed does not.
bool TF_Devolucao_Nota_Entrada_Detalhe_Item::ItemEmEdicao() const
{
    const auto s = Editor()->Q_Item->State();
    return s == db::dsEdit || s == db::dsInsert;
}

// Connects one numeric edit to its before and after members. If the user enters ALIQUOTA_ICMS_NFE
// at 18 and leaves it at 12, `old` becomes 18, `novo` becomes 12 and aoSair receives true; if it
// is left at 18, aoSair still runs, with false. The assignments replace handlers set earlier on
// the same edit.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::LigaValor(ui::TDBEdit* edit, const char* campo, double& old,
                                                       double& novo,
                                                       void (TF_Devolucao_Nota_Entrada_Detalhe_Item::*aoSair)(bool))
{
    // The members are captured by reference and the column name as a bare pointer, so pass members
    // of this form and string literals. A local variable would be gone by the time the event
    // fires.
    edit->OnEnter = [this, campo, &old](core::TObject*) { old = Numero(campo); };
    edit->OnExit = [this, campo, &old, &novo, aoSair](core::TObject*) {
        novo = Numero(campo);
        (this->*aoSair)(old != novo);
    };
}

// Lets the database round, so the result follows the same ROUND that the SQL in this form uses.
// Each call costs one query. Redonda(33.3333, 2) gives 33.33.
double TF_Devolucao_Nota_Entrada_Detalhe_Item::Redonda(double VR, int casasDecimais)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Redonda"),
                                        QStringLiteral("SELECT /*PRG #1757*/ ROUND(:VR, :CASAS) VALOR FROM DUAL")));
    q->ParamByName(QStringLiteral("VR"))->SetValue(VR);
    q->ParamByName(QStringLiteral("CASAS"))->SetValue(casasDecimais);
    q->Open();
    return NumeroDe(q->FieldByName(QStringLiteral("VALOR")));
}

// --- show

void TF_Devolucao_Nota_Entrada_Detalhe_Item::FormShow(core::TObject* Sender)
{
    // Assigned ahead of the base FormShow, so that the value is already in place while that method
    // runs.
    FirstTabField = DBEdtQtdMaterial;
    TF_DetailGrid2::FormShow(Sender);
    // The height and the hidden New button come after the base call, so that nothing done there
    // can undo them. The 700 replaces the 660 set in the constructor.
    SetClientHeight(700);
    B_Novo->SetVisible(false);
    B_Novo->SetEnabled(false);

    // Old and new start equal, so a field left untouched is not taken for a change, and values of
    // a row shown earlier do not linger. The quantity's old value matters most: leaving the unit
    // edit runs the quantity exit handler without its enter handler having run first.
    quantidade_Old = quantidade_new = Numero("QUANTIDADE_DIGITADA");
    valor_unitario_Old = valor_unitario_new = Numero("VALOR_UNITARIO");
    valor_frete_Old = valor_frete_New = Numero("VALOR_FRETE");
    valor_ipi_old = valor_ipi_new = Numero("VALOR_IPI");
    aliq_Old = aliq_New = Numero("ALIQUOTA_ICMS_NFE");
    base_Old = base_New = Numero("BASE_CALCULO_ICMS");
    aliq_red_Old = aliq_red_New = Numero("REDUCAO_BASE_ICMS");
    valor_icms_Old = valor_icms_new = Numero("VALOR_ICMS_NFE");
    base_IPI_Old = base_IPI_new = Numero("BASE_CALCULO_IPI");
    aliq_ipi_old = aliq_ipi_new = Numero("ALIQUOTA_IPI_NFE");
    sit_trib_Old = sit_trib_New = Texto("SITUACAO_TRIBUTARIA_ICMS");
    // These two are the reference from which ProporcionalizaIcmsSt scales; they must match the
    // quantity the row holds now.
    v_base_calculo_icms_st = Numero("BASE_CALCULO_ICMS_ST");
    v_valor_icms_st = Numero("VALOR_ICMS_ST");

    // A row without an ICMS situation gets -1. Reading the type alone would give 0 for a missing
    // value, which could not be told from a type whose code is 0.
    V_CodigoTipoTributacao = Texto("SITUACAO_TRIBUTARIA_ICMS").trimmed().isEmpty()
                                 ? -1
                                 : int(Numero("CODIGO_TIPO_TRIBUTACAO_ICMS"));
    HabilitaIcmsDestacado(V_CodigoTipoTributacao);

    // The unit of a lot-controlled item cannot change: its lots are counted in it.
    Habilita(DBEdtUnMaterial, Texto("UTILIZA_LOTE_VALIDADE") != QLatin1String("S"));
    // The price opens only when the return reason allows it. CalculaValorUnitario asks the same
    // question, so a closed price is also one that gets replaced by the converted entry price.
    Habilita(DBEdtValorUnMaterial, PermiteAlterarPreco());

    PageControl4->SetActivePage(TabIcms);
    // Recalculates on opening for a row already in edit state; a row being browsed or inserted is
    // left as it is.
    if (Editor()->Q_Item->State() == db::dsEdit)
        RecalculaPC();
    PageControl1->SetActivePage(TabTributacao);

    Q_Bem->Close();
    // A row without this column binds null. An SQL comparison with null matches nothing, so the
    // list comes back empty and the assets page stays hidden.
    Q_Bem->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(
        Campo("SEQUENCIAL_ITEM_ENTRADA") ? Campo("SEQUENCIAL_ITEM_ENTRADA")->Value() : QVariant());
    Q_Bem->Open();
    const QString operacao = Texto("OPERACAO_CONTROLE_PATRIMONIAL");
    // Three conditions must hold together: there are assets to list, the row's
    // CONTROLE_PATRIMONIAL is 1, and the operation is A or T. A missing column reads as 0 or as
    // empty text and therefore hides the page.
    TabPatrimonio->SetTabVisible(!Q_Bem->IsEmpty() && Numero("CONTROLE_PATRIMONIAL") == 1
                                 && (operacao == QLatin1String("A") || operacao == QLatin1String("T")));

    // Both box panels follow this one switch of the editor, so the typed box quantity and the main
    // one appear or vanish together.
    const bool caixa = Editor()->utilizaQuantidadeCaixa == 1;
    pnlDadosItens02->SetVisible(caixa);
    pnlDadosItens04->SetVisible(caixa);

    HabilitaAbaDifal();

    // Hidden first and shown again if either source is above zero. A row already marked thus keeps
    // its box visible even when Gera_Estorno_Debito_Indevido_Devolucao is 0.
    CkB_GeraEstornoDebito->SetVisible(false);
    if (Gera_Estorno_Debito_Indevido_Devolucao > 0 || Numero("GERA_ESTORNO_DEBITO_INDEVIDO") > 0)
        CkB_GeraEstornoDebito->SetVisible(true);
}

// A CFOP that begins with 6 is an outgoing operation to another state, and DIFAL concerns only
// those. 6202 shows the page, while 5202 or an empty code hides it. Runs on opening and after each
// CFOP change, so the page follows the code in the row.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::HabilitaAbaDifal()
{
    const bool interestadual = Texto("CODIGO_NATUREZA_OPERACAO").startsWith(QLatin1Char('6'));
    tbDifal->SetEnabled(interestadual);
    tbDifal->SetTabVisible(interestadual);
}

// The return reason decides whether the user may type the unit price.
bool TF_Devolucao_Nota_Entrada_Detalhe_Item::PermiteAlterarPreco()
{
    // A return with no reason yet, a reason not found and a reason with a null flag all end as 0,
    // which means the price may not be changed. The table is read on each call, so a change of
    // reason in the header takes effect at once.
    const QVariant motivo = Editor()->MainTable->FieldByName(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_COMPRA"))->Value();
    return Valor(QStringLiteral("SELECT /*PRG# 1612*/ NVL(permitir_alterar_preco, 0) FROM NORIX_MAT.motivo_devolucao_compra "
                                "WHERE codigo_motivo_devolucao_compra = :CHAVE"),
                 motivo)
               .toDouble()
           == 1;
}

// --- CFOP

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtCfopExit(core::TObject*)
{
    // The supplier, the rural property and the company's state come from the header of the return;
    // the item supplies only the CFOP.
    db::TDataSet* c = Editor()->MainTable;
    const QVariant cfop = Campo("CODIGO_NATUREZA_OPERACAO")->Value();
    // Whatever the check says, the name and the DIFAL tab follow the CFOP typed.
    const auto atualiza = [&] {
        // The description column is optional in the row, and writing to an absent one would go
        // through FieldByName, so it is tested first.
        if (Campo("DESCRICAO_NATUREZA_OPERACAO"))
            Atribui("DESCRICAO_NATUREZA_OPERACAO",
                    BuscaValorCampo(QStringLiteral("NORIX_MAT.NATUREZA_OPERACAO"), QStringLiteral("NOME"),
                                    QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("OPERACAO = 'S'"), cfop));
        HabilitaAbaDifal();
    };
    const QVariant tipoNatureza = Valor(QStringLiteral("SELECT /*PRG# 4488*/ TIPO_NATUREZA FROM NORIX_MAT.NATUREZA_OPERACAO "
                                                       "WHERE CODIGO_NATUREZA_OPERACAO = :CHAVE AND OPERACAO = 'S'"),
                                        cfop);
    // Asks again with the key column, because TIPO_NATUREZA may be null on a CFOP that exists and
    // Valor would then answer as if there were no row. The key is filled in each row found, so
    // null here means the code is unknown.
    const bool existe = !Valor(QStringLiteral("SELECT /*PRG# 4488*/ CODIGO_NATUREZA_OPERACAO FROM NORIX_MAT.NATUREZA_OPERACAO "
                                              "WHERE CODIGO_NATUREZA_OPERACAO = :CHAVE AND OPERACAO = 'S'"),
                               cfop)
                             .isNull();
    const QString tipo = tipoNatureza.toString();
    db::TQuery* uf = Editor()->Q_UF;
    // Closed and opened again so that the supplier's state is read for the supplier and property
    // the header holds now.
    uf->Close();
    uf->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(c->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
    uf->ParamByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->SetValue(c->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->Value());
    uf->Open();
    const QString ufFornecedor = uf->IsEmpty() ? QString() : uf->FieldByName(QStringLiteral("UF_FORNECEDOR"))->AsString();
    // Refuses a known CFOP whose type is not DE when company and supplier are in the same state.
    // With both in SP such a code is refused; with the supplier in MG this test does not apply.
    if (existe && c->FieldByName(QStringLiteral("UF_EMPRESA"))->AsString() == ufFornecedor
        && tipo != QLatin1String("DE")) {
        atualiza();
        ui::MessageDlg(QStringLiteral("Não pode utilizar este CFOP, pois não é de Dentro do Estado!"), ui::mtError,
                       {ui::mbOK});
        // Focus goes back to the edit before Abort, since nothing after that call runs. Abort ends
        // the handler by an exception that shows no message, which is why the dialog comes first.
        if (DBEdtCfop->CanFocus())
            DBEdtCfop->SetFocus();
        core::Abort();
    }
    atualiza();
}

// --- unit and quantity

void TF_Devolucao_Nota_Entrada_Detalhe_Item::ValidaUnidadeMedida()
{
    // Gathers the units valid for the material, each with the typed quantity converted: its own
    // unit unchanged, the product's unit through quantidade_caixa, and the conversion table
    // through its factor. For a quantity of 12 and 6 per box, method E gives 12 / 6 = 2 and other
    // methods 12 * 6 = 72; a factor of 2.5 gives 30, and a null factor leaves 12. The outer filter
    // keeps the unit typed.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Unidade"), QStringLiteral(R"(SELECT /*PRG# 8824*/ DISTINCT v.codigo_unidade_medida, v.quantidade_convertida, u.descricao
  FROM (SELECT m.codigo_unidade_medida, :quantidade quantidade_convertida
          FROM norix_mat.material m
         WHERE m.codigo_material = :codigo_material
        UNION
        SELECT pr.codigo_unidade_medida,
               ROUND(decode(pr.metodo_conversao_unidade, 'E', (:quantidade / pr.quantidade_caixa), (:quantidade * pr.quantidade_caixa)) ,5) quantidade_convertida
          FROM norix_ven.produto pr
         WHERE pr.codigo_material = :codigo_material
        UNION
        SELECT c.unidade_medida_conversao, :quantidade * nvl(c.fator_conversao, 1) quantidade_convertida
          FROM norix_mat.conversao_unidade c
         WHERE c.codigo_material = :codigo_material) v
  LEFT JOIN norix_mat.unidade_medida u ON u.codigo_unidade_medida = v.codigo_unidade_medida
 WHERE v.codigo_unidade_medida = :codigo_unidade_digitada)")));
    q->ParamByName(QStringLiteral("quantidade"))->SetValue(Numero("QUANTIDADE_DIGITADA"));
    q->ParamByName(QStringLiteral("codigo_material"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
    q->ParamByName(QStringLiteral("codigo_unidade_digitada"))->SetValue(Texto("CODIGO_UNIDADE_DIGITADA"));
    q->Open();
    // No row means the unit belongs to none of the three sources. Abort also stops
    // DBEdtUnMaterialExit, so no price is worked out for a unit that does not fit.
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Unidade medida inválida para o material informado !"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // The converted amount goes into the main quantity; the quantity the user typed stays as it
    // is.
    Atribui("QUANTIDADE", q->FieldByName(QStringLiteral("QUANTIDADE_CONVERTIDA"))->Value());
    if (Campo("DESCRICAO_UNIDADE_DIGITADA"))
        Atribui("DESCRICAO_UNIDADE_DIGITADA", q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtUnMaterialExit(core::TObject* Sender)
{
    // The unit is checked first because the quantity handler converts the price into it. That
    // handler then refreshes price and total even when the quantity is the same as before.
    ValidaUnidadeMedida();
    DBEdtQtdMaterialExit(Sender);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::CalculaValorUnitario()
{
    // Divides the entry price by the purchase unit's factor and has the package function express
    // the result in the typed unit. An entry price of 120 with a factor of 12 passes 10 to that
    // function.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ValorUnitario"), QStringLiteral(
        "select norix_mat.pkg_conta_corrente_estoque.valor_unitario_convertido(:codigo_material, "
        ":valor_unitario_entrada / NORIX_MAT.F_FATOR_CONVERSAO_COMPRA(:codigo_material,:codigo_unidade_compra), "
        ":codigo_unidade_digitada) VALOR_UNITARIO_CONVERTIDO from dual")));
    q->ParamByName(QStringLiteral("codigo_material"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
    q->ParamByName(QStringLiteral("valor_unitario_entrada"))->SetValue(Numero("VALOR_UNITARIO_ENTRADA"));
    q->ParamByName(QStringLiteral("codigo_unidade_compra"))->SetValue(Texto("CODIGO_UNIDADE_ENTRADA"));
    q->ParamByName(QStringLiteral("codigo_unidade_digitada"))->SetValue(Texto("CODIGO_UNIDADE_DIGITADA"));
    q->Open();
    if (q->IsEmpty())
        return;
    const double convertido = NumeroDe(q->FieldByName(QStringLiteral("VALOR_UNITARIO_CONVERTIDO")));
    // The converted price replaces the one in the row when the user may not change prices, or when
    // the row has none yet. A price typed with permission is kept, and a conversion of zero or
    // less never overwrites anything.
    if ((!PermiteAlterarPreco() || Numero("VALOR_UNITARIO") == 0) && convertido > 0)
        Atribui("VALOR_UNITARIO", convertido);
    // Recalculated whether or not the price was replaced, and from the typed quantity, because the
    // unit price is expressed in the typed unit: 3.50 by 10 gives 35.
    Atribui("VALOR_TOTAL", Numero("VALOR_UNITARIO") * Numero("QUANTIDADE_DIGITADA"));
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtQtdMaterialEnter(core::TObject*)
{
    quantidade_Old = Numero("QUANTIDADE_DIGITADA");
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtQtdMaterialExit(core::TObject*)
{
    TF_Devolucao_Nota_Entrada_Detalhe* editor = Editor();
    quantidade_new = Numero("QUANTIDADE_DIGITADA");
    // Done before the comparison, since the unit may have changed while the quantity did not.
    CalculaValorUnitario();
    if (quantidade_Old == quantidade_new) {
        RecalculaPC();
        return;
    }
    // Kept apart because a confirmed change overwrites quantidade_Old, and the discount check
    // further down may still need the earlier quantity.
    const double quantidadeAnterior = quantidade_Old;
    Atribui("TRIBUTACAO_ALTERADA_MANUAL", 1);
    // Holds the earlier quantity once the user accepts the change, and stays 0 on a refusal. Going
    // from 10 to 4 and accepting gives 10 here against a new quantity of 4, so the tax figures are
    // scaled from 10 to 4.
    double lembrada = 0;
    const QString pergunta = QStringLiteral("O campo Quantidade foi alterado de ") + core::FormatFloat(FormatoQuestao, quantidade_Old)
                             + QStringLiteral(" para ") + core::FormatFloat(FormatoQuestao, quantidade_new)
                             + QStringLiteral(" e este processo irá implicar no recalculo das Bases de Cálculo e Valor "
                                              "dos Impostos do item! Deseja continuar?");
    if (ui::MessageDlg(pergunta, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) {
        lembrada = quantidade_Old;
        editor->QuantidadeValorUnitarioAlterado = 1;
        // The accepted quantity becomes the new starting point, so leaving the edit again without
        // a change does not repeat the question.
        quantidade_Old = quantidade_new;
    } else {
        // A refusal puts the earlier quantity back into both the row and the member, so the
        // recalculation that follows works with it.
        Atribui("QUANTIDADE_DIGITADA", quantidade_Old);
        quantidade_new = quantidade_Old;
    }
    RecalculaTudo();
    // Runs the price handler as if its edit had been left. A unit price replaced by
    // CalculaValorUnitario then goes through the same comparison, and possibly the same question,
    // as a typed one.
    DBEdtValorUnMaterialExit(DBEdtValorUnMaterial);
    if (lembrada != quantidade_new)
        CalculaPercentualDevolvido();
    // The discount is checked against the new total, so this has to follow the recalculation. If
    // it does not pass, the first quantity returns and the same two steps run again to bring the
    // other values back in line with it.
    if (!editor->validaDescontoItemSuprimentos(Numero("VALOR_DESCONTO"), Numero("VALOR_TOTAL"))) {
        Atribui("QUANTIDADE_DIGITADA", quantidadeAnterior);
        quantidade_Old = quantidade_new = quantidadeAnterior;
        RecalculaTudo();
        DBEdtValorUnMaterialExit(DBEdtValorUnMaterial);
    }
    // After a failed discount check in the change from 10 to 4, both numbers are 10 and the ICMS
    // ST is left alone. After a refusal the method receives 0 and its own test makes it do
    // nothing.
    if (lembrada != quantidade_new)
        ProporcionalizaIcmsSt(lembrada);
}

// Scales base and value of ICMS ST by the ratio of the new quantity to the earlier one. From 10 to
// 4, a base of 500 becomes 4 * 500 / 10 = 200 and a value of 90 becomes 36. The test for values
// above zero also prevents a division by zero.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::ProporcionalizaIcmsSt(double quantidade)
{
    if (quantidade > 0 && v_base_calculo_icms_st > 0 && v_valor_icms_st > 0) {
        const double digitada = Numero("QUANTIDADE_DIGITADA");
        Atribui("BASE_CALCULO_ICMS_ST", digitada * v_base_calculo_icms_st / quantidade);
        Atribui("VALOR_ICMS_ST", digitada * v_valor_icms_st / quantidade);
        // The scaled figures become the next reference. Going on from 4 to 6 then gives 6 * 200 /
        // 4 = 300; with the reference still at 500, the result would be wrong.
        v_base_calculo_icms_st = Numero("BASE_CALCULO_ICMS_ST");
        v_valor_icms_st = Numero("VALOR_ICMS_ST");
    }
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtValorUnMaterialEnter(core::TObject*)
{
    valor_unitario_Old = Numero("VALOR_UNITARIO");
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtValorUnMaterialExit(core::TObject*)
{
    // Read before CalculaValorUnitario, which may replace the price, so the comparison is about
    // the price found on leaving the edit.
    valor_unitario_new = Numero("VALOR_UNITARIO");
    CalculaValorUnitario();
    if (valor_unitario_Old == valor_unitario_new) {
        RecalculaPC();
        return;
    }
    Atribui("TRIBUTACAO_ALTERADA_MANUAL", 1);
    // The question appears only for an item with accessory expenses. Without them, a changed price
    // goes straight to the recalculation.
    if (Numero("DESPESAS_ACESSORIAS") > 0) {
        const QString pergunta =
            QStringLiteral("O campo Valor Unitário foi alterado de ") + core::FormatFloat(FormatoQuestao, valor_unitario_Old)
            + QStringLiteral(" para ") + core::FormatFloat(FormatoQuestao, valor_unitario_new)
            + QStringLiteral(" e este processo irá implicar no recalculo das bases de calculo e valor de ICMS de todos "
                             "os itens. Deseja Continuar?");
        if (ui::MessageDlg(pergunta, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) {
            Editor()->QuantidadeValorUnitarioAlterado = 1;
        } else {
            // The earlier price returns to the row, and the recalculation below still runs so that
            // the other values agree with it.
            Atribui("VALOR_UNITARIO", valor_unitario_Old);
            valor_unitario_new = valor_unitario_Old;
        }
    }
    RecalculaTudo();
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEDTVALOR_IPIEnter(core::TObject*)
{
    valor_ipi_old = Numero("VALOR_IPI");
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEDTVALOR_IPIExit(core::TObject*)
{
    valor_ipi_new = Numero("VALOR_IPI");
    CalculaValorUnitario();
    // A changed IPI matters here only when the material includes IPI in the ICMS base. In the
    // other cases the row gets the shorter recalculation and no question is asked.
    if (valor_ipi_old != valor_ipi_new && Numero("DESTACA_IPI_BC_ICMS_ENTRADA") == 1) {
        Atribui("TRIBUTACAO_ALTERADA_MANUAL", 1);
        const QString pergunta =
            QStringLiteral("O campo Valor IPI foi alterado de ") + core::FormatFloat(FormatoQuestao, valor_ipi_old)
            + QStringLiteral(" para ") + core::FormatFloat(FormatoQuestao, valor_ipi_new)
            + QStringLiteral(", este material esta parametrizado como \"Destaca IPI Base de Cálculo Imposto\" (no "
                             "Cadastro de Materiais na aba Geral), portanto este processo irá implicar no recalculo "
                             "das bases de calculo e valor de ICMS de todos os itens. Deseja Continuar?");
        if (ui::MessageDlg(pergunta, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) {
            Editor()->QuantidadeValorUnitarioAlterado = 1;
        } else {
            Atribui("VALOR_IPI", valor_ipi_old);
            valor_ipi_new = valor_ipi_old;
        }
        // Runs for either answer, since a refusal has already put the earlier IPI back into the
        // row.
        RecalculaTudo();
        DBEdtValorUnMaterialExit(DBEdtValorUnMaterial);
        // Needs the total just recalculated. valor_ipi_old is not overwritten in this handler, so
        // it still holds the value to return to, and no separate copy is needed as with the
        // quantity.
        if (!Editor()->validaDescontoItemSuprimentos(Numero("VALOR_DESCONTO"), Numero("VALOR_TOTAL"))) {
            Atribui("VALOR_IPI", valor_ipi_old);
            valor_ipi_new = valor_ipi_old;
            RecalculaTudo();
            DBEdtValorUnMaterialExit(DBEdtValorUnMaterial);
        }
    } else {
        RecalculaPC();
    }
    // IPI on the item takes the place of returned IPI. After the zero is written, the other exit
    // handler is called to clear the percentage as well; it sees 0 and so does not touch VALOR_IPI
    // in return.
    if (Numero("VALOR_IPI") > 0 && Numero("VALOR_IPI_DEVOLVIDO") > 0) {
        Atribui("VALOR_IPI_DEVOLVIDO", 0);
        Edt_ValorIPIDevolvidoExit(Edt_ValorIPIDevolvido);
    }
}

// An item carries IPI or returned IPI, never both.
void TF_Devolucao_Nota_Entrada_Detalhe_Item::Edt_ValorIPIDevolvidoExit(core::TObject*)
{
    // Without returned IPI there is no percentage either, so it goes back to 0. With returned IPI,
    // the percentage is worked out only if it is still 0, and one already present is kept.
    const double devolvido = Numero("VALOR_IPI_DEVOLVIDO");
    if (devolvido <= 0) {
        if (Numero("PERC_MERCADORIA_DEVOLVIDA") > 0)
            Atribui("PERC_MERCADORIA_DEVOLVIDA", 0);
    } else if (Numero("PERC_MERCADORIA_DEVOLVIDA") == 0) {
        CalculaPercentualDevolvido();
    }
    // The field left last wins: returned IPI entered here clears VALOR_IPI, and DBEDTVALOR_IPIExit
    // does the reverse.
    if (devolvido > 0 && Numero("VALOR_IPI") > 0)
        Atribui("VALOR_IPI", 0);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::CalculaPercentualDevolvido()
{
    // Finds how much of the material came in, by going from the return's link record to the entry
    // note and then to that note's item.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_QuantidadeEntrada"), QStringLiteral(R"(SELECT /*PRG# 8824*/ NVL(IE.QUANTIDADE,0) QUANTIDADE
  FROM NORIX_MAT.ITEM_ENTRADA IE, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO EN
 WHERE EN.ID_ENTRADA_NOTA_DEVOLUCAO = :ID_ENTRADA_NOTA_DEVOLUCAO
   AND IE.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA
   AND IE.CODIGO_MATERIAL = :CODIGO_MATERIAL)")));
    q->ParamByName(QStringLiteral("ID_ENTRADA_NOTA_DEVOLUCAO"))->SetValue(Campo("ID_ENTRADA_NOTA_DEVOLUCAO")->Value());
    q->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
    q->Open();
    const double entrada = q->IsEmpty() ? 0 : NumeroDe(q->FieldByName(QStringLiteral("QUANTIDADE")));
    const double digitada = Numero("QUANTIDADE_DIGITADA");
    // Returning 3 of 9 gives 33.33. The percentage is left untouched when either quantity or the
    // returned IPI is zero; testing the entry quantity also keeps the division valid.
    if (entrada > 0 && digitada > 0 && Numero("VALOR_IPI_DEVOLVIDO") > 0)
        Atribui("PERC_MERCADORIA_DEVOLVIDA", Redonda(digitada / entrada * 100, 2));
}

// --- searches

void TF_Devolucao_Nota_Entrada_Detalhe_Item::Escolhe(const QVariant& escolhido, std::initializer_list<const char*> campos,
                                                     ui::TDBEdit* edit,
                                                     void (TF_Devolucao_Nota_Entrada_Detalhe_Item::*saida)(core::TObject*))
{
    // An invalid, null or empty answer counts as nothing chosen: the row is not put into edit
    // state and the exit handler does not run.
    if (!escolhido.isValid() || escolhido.isNull() || escolhido.toString().isEmpty())
        return;
    db::TQuery* item = Editor()->Q_Item;
    // A search may be opened while the row is only being browsed, so it is put into edit state
    // before the code is written.
    if (item->State() != db::dsEdit && item->State() != db::dsInsert)
        item->Edit();
    // The code reaches every listed column before the exit handler runs, because that handler
    // reads the row and not the search result.
    for (const char* campo : campos)
        Atribui(campo, escolhido);
    (this->*saida)(edit);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::b_cfopClick(core::TObject*)
{
    if (DBEdtCfop->CanFocus())
        DBEdtCfop->SetFocus();
    // The filter on OPERACAO is the one DBEdtCfopExit uses, so the codes offered are codes it can
    // find. In these searches the first number after the SQL matches the position of the code
    // column: 1 here, 2 where the description comes first.
    Escolhe(F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG# 8824*/ CODIGO_NATUREZA_OPERACAO \"CFOP\", "
                                                   "TIPO_NATUREZA \"Tipo Natureza\", NOME \"Nome\" "
                                                   "FROM NORIX_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'S'"),
                                    1, 3, 1, pgWordSearch),
            {"CODIGO_NATUREZA_OPERACAO"}, DBEdtCfop, &TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtCfopExit);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::b_UnidadeClick(core::TObject*)
{
    db::TQuery* q = F_PesquisaGlobal->Query;
    // The search form's query is shared, so the statement left by an earlier search is closed and
    // cleared before the new one is added.
    q->Close();
    q->SQL.Clear();
    // Takes units from the same three sources as ValidaUnidadeMedida. A source added to one must
    // be added to the other, or the list will offer units that the check refuses, or leave out
    // units it accepts.
    q->SQL.Add(QStringLiteral(R"(SELECT /*PRG# 8824*/ DISTINCT u.descricao "Descrição", u.codigo_unidade_medida "Código"
  FROM (SELECT m.codigo_unidade_medida FROM norix_mat.material m WHERE m.codigo_material = :codigo_material
        UNION
        SELECT p.codigo_unidade_medida FROM norix_ven.produto p WHERE p.codigo_material = :codigo_material
        UNION
        SELECT c.unidade_medida_conversao FROM NORIX_MAT.Conversao_Unidade c
         WHERE c.codigo_material = :codigo_material) v,
       norix_mat.unidade_medida u
 WHERE u.codigo_unidade_medida = v.codigo_unidade_medida)"));
    q->ParamByName(QStringLiteral("codigo_material"))->SetValue(Campo("CODIGO_MATERIAL")->Value());
    // Points at the code, which is the second column of the select above; a change in the column
    // order has to be followed here.
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = false;
    Escolhe(F_PesquisaGlobal->Open(), {"CODIGO_UNIDADE_DIGITADA"}, DBEdtUnMaterial,
            &TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdtUnMaterialExit);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::b_STributariaClick(core::TObject*)
{
    if (DBEdit20->CanFocus())
        DBEdit20->SetFocus();
    Escolhe(F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG# 8824*/ DESCRICAO \"Descrição\", "
                                                   "CODIGO_SITUACAO_TRIBUTARIA \"Código\" "
                                                   "FROM NORIX_FIS.Situacao_Tributaria ORDER BY DESCRICAO"),
                                    2, 1, 1, pgWordSearch),
            {"SITUACAO_TRIBUTARIA_ICMS"}, DBEdit20, &TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit20Exit);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::SpeedButton11Click(core::TObject*)
{
    if (DBEdit38->CanFocus())
        DBEdit38->SetFocus();
    Escolhe(F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG# 8824*/ DESCRICAO \"Descrição\", "
                                                   "CODIGO_SITUACAO_IPI \"Código\" "
                                                   "FROM NORIX_FIS.Situacao_Tributaria_ipi ORDER BY DESCRICAO"),
                                    2, 1, 1, pgWordSearch),
            {"SITUACAO_TRIBUTARIA_IPI"}, DBEdit38, &TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit38Exit);
}

void TF_Devolucao_Nota_Entrada_Detalhe_Item::b_sit_pis_cofinsClick(core::TObject*)
{
    if (DBEdit51->CanFocus())
        DBEdit51->SetFocus();
    // One choice fills both the PIS and the COFINS situation, so the two columns receive the same
    // code.
    Escolhe(F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG# 8824*/ CODIGO_SITUACAO_PIS_COFINS \"Código\", "
                                                   "DESCRICAO \"Descrição\" FROM norix_fis.situacao_tributaria_pis_cofins "
                                                   "WHERE operacao = 'E' ORDER BY CODIGO_SITUACAO_PIS_COFINS"),
                                    1, 2, 1, pgWordSearch),
            {"SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS"}, DBEdit51,
            &TF_Devolucao_Nota_Entrada_Detalhe_Item::DBEdit51Exit);
}

// --- fixed assets

void TF_Devolucao_Nota_Entrada_Detalhe_Item::b_exclui_itemClick(core::TObject*)
{
    if (Q_Bem->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    // The block commits on its own, so the cancellation stands even if the user then abandons the
    // item. The commit also covers other work pending in the same database session.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CancelaBaixa"),
                                        QStringLiteral("BEGIN norix_fis.pkg_bem.CancelarBaixaBem(:p_id_bem); COMMIT; END;")));
    q->ParamByName(QStringLiteral("p_id_bem"))->SetValue(Q_Bem->FieldByName(QStringLiteral("ID_BEM"))->Value());
    q->ExecSQL();
    // Reopening runs the select again with the parameter bound in FormShow, so the grid shows the
    // assets as they are after the call.
    Q_Bem->Close();
    Q_Bem->Open();
}

// --- save

void TF_Devolucao_Nota_Entrada_Detalhe_Item::B_GravaClick(core::TObject* Sender)
{
    // A text still being typed reaches its field as the field reads it (the workstation's
    // separators), never by stripping characters out of it.
    for (ui::TDBEdit* e : {DBEdtQtdMaterial, DBEdtValorUnMaterial}) {
        // The converted number is not used; the call is there for the error it raises. Both edits
        // are checked before the base class saves, so a bad quantity or price leaves the save
        // undone.
        core::StrToFloat(e->Text());   // a text that is no number stops the save with its error
        // Saving can start while the cursor is still in the edit, with text not yet passed to the
        // field. Only an edit with pending changes is written, so an untouched field is not
        // rewritten from its displayed text.
        if (e->DataLink()->IsModified())
            e->DataLink()->UpdateRecord();
    }
    // Comes last, so that the base class saves a row that already holds the pending text.
    TF_DetailGrid2::B_GravaClick(Sender);
}
