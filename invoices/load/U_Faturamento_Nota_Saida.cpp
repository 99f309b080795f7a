/*
 * Shows and edits one invoice of the load invoice list, working directly on that list's query, so
 * the list's current row is the record being edited. The constructor builds the header and four
 * tabs; FormShow locks the sensitive controls, loads the items and titles, and unlocks the form
 * only for certain loads. Typing a code and picking one from a search both end in the same exit
 * handlers, which fill the dependent fields. Grava stores and logs the invoice, and FormClose
 * finishes a pending discount and refreshes the list's total.
 */
#include "invoices/load/U_Faturamento_Nota_Saida.h"

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "invoices/load/U_Faturamento_Nota_Saida_Item.h"
#include "invoices/load/U_nota_faturada.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"

using namespace U_NORIX;

namespace {

// Tells whether a lookup or search brought nothing back. Unset, null and blank values all count,
// so a text of two spaces is empty, while the number 0 is not, because its text is "0".
bool SemValor(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

} // namespace

// The list is kept as a plain pointer and its data source is bound to the controls here, so it
// must exist before this form and outlive it.
TF_Faturamento_Nota_Saida::TF_Faturamento_Nota_Saida(core::TComponent* owner, TF_Nota_Faturada* lista)
    : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Faturamento_Nota_Saida"));
    SetCaption(QStringLiteral("Detalhes Nota Fiscal"));
    SetClientWidth(760);
    SetClientHeight(620);
    db::TDataSource* ds = lista->DS_Nota_Fiscal;
    using Self = TF_Faturamento_Nota_Saida;

    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 132);
    DBEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit1"), QStringLiteral("Número"), ds,
                                             QStringLiteral("NOTA_SAIDA"), 8, 22, 80);
    DBEdit2 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit2"), QStringLiteral("Espécie"), ds,
                                             QStringLiteral("ESPECIE"), 96, 22, 50);
    DBEdit3 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit3"), QStringLiteral("Série"), ds,
                                             QStringLiteral("SERIE"), 154, 22, 40);
    AdrockDBDateTimeEdit1 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("AdrockDBDateTimeEdit1"),
                                                           QStringLiteral("Emissão"), ds, QStringLiteral("DATA_EMISSAO"),
                                                           202, 22, 90);
    AdrockDBDateTimeEdit2 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("AdrockDBDateTimeEdit2"),
                                                           QStringLiteral("Saída"), ds, QStringLiteral("DATA_SAIDA"),
                                                           300, 22, 90);
    // The stamp controls are created for every company and FormShow decides whether they are
    // visible. Both labels are kept in members because they have to be hidden together with their
    // edits.
    Label35 = CriaLabel(this, Panel1, QStringLiteral("Label35"), QStringLiteral("Selo Fiscal"), 400, 6);
    DBEdit15 = CriaDBEdit(this, Panel1, QStringLiteral("DBEdit15"), ds, QStringLiteral("SELO_FISCAL_NUMERO"), 400, 22, 80);
    DBEdit16 = CriaDBEdit(this, Panel1, QStringLiteral("DBEdit16"), ds, QStringLiteral("SELO_FISCAL_DIGITO"), 484, 22, 30);
    Label36 = CriaLabel(this, Panel1, QStringLiteral("Label36"), QStringLiteral("Série"), 520, 6);
    DBEdit17 = CriaDBEdit(this, Panel1, QStringLiteral("DBEdit17"), ds, QStringLiteral("SELO_FISCAL_SERIE"), 520, 22, 50);
    for (ui::TDBEdit* e : {DBEdit15, DBEdit16, DBEdit17})
        e->SetCharCase(ui::ecUpperCase);
    DBEdit4 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit4"), QStringLiteral("Pedido"), ds,
                                             QStringLiteral("NUMERO_PEDIDO"), 8, 62, 80);
    b_pedido = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_pedido"), 90, 62);
    DBEdit5 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit5"), QStringLiteral("Cliente"), ds,
                                             QStringLiteral("CODIGO_CLIENTE"), 120, 62, 70);
    b_cliente = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_cliente"), 192, 62);
    // The customer's name comes from a field of the list's query. It does not follow the code by
    // itself: DBEdit5Exit writes the new name into RAZAO_SOCIAL after the code changes.
    DBText2 = CriaComponente<ui::TDBText>(this, Panel1, QStringLiteral("DBText2"));
    DBText2->SetBounds(220, 65, 330, 16);
    DBText2->SetDataSource(ds);
    DBText2->SetDataField(QStringLiteral("RAZAO_SOCIAL"));
    DBEdit11 = CriaCampoRotulado<ui::TDBEdit>(this, Panel1, QStringLiteral("DBEdit11"), QStringLiteral("Categoria Nota"),
                                              ds, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), 8, 102, 80);
    b_categoria = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_categoria"), 90, 102);
    DBText9 = CriaComponente<ui::TDBText>(this, Panel1, QStringLiteral("DBText9"));
    DBText9->SetBounds(120, 105, 330, 16);
    DBText9->SetDataSource(ds);
    DBText9->SetDataField(QStringLiteral("DESCRICAO_CATEGORIA"));

    // The letters after & are the tabs' keyboard shortcuts and differ from one another: I, P, V
    // and U. A further tab needs a letter of its own.
    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabItens = CriaAba(this, PageControl1, QStringLiteral("TabItens"), QStringLiteral("&Itens"));
    TabTransporte = CriaAba(this, PageControl1, QStringLiteral("TabTransporte"), QStringLiteral("Trans&porte"));
    TabValores = CriaAba(this, PageControl1, QStringLiteral("TabValores"), QStringLiteral("&Valores"));
    TabTitulos = CriaAba(this, PageControl1, QStringLiteral("TabTitulos"), QStringLiteral("Tít&ulos"));

    CriaLabel(this, TabItens, QStringLiteral("Label10"), QStringLiteral("&Características dos Volumes"), 8, 8);
    // Two edits carry the caption "Espécie": the header's is bound to ESPECIE, this one to
    // ESPECIE_VOLUMES, which describes the volumes.
    DBEdit6 = CriaCampoRotulado<ui::TDBEdit>(this, TabItens, QStringLiteral("DBEdit6"), QStringLiteral("Espécie"), ds,
                                             QStringLiteral("ESPECIE_VOLUMES"), 8, 44, 130);
    DBEdit7 = CriaCampoRotulado<ui::TDBEdit>(this, TabItens, QStringLiteral("DBEdit7"), QStringLiteral("Quantidade"), ds,
                                             QStringLiteral("QUANTIDADE_VOLUMES"), 146, 44, 80);
    DBEdit8 = CriaCampoRotulado<ui::TDBEdit>(this, TabItens, QStringLiteral("DBEdit8"), QStringLiteral("Marca"), ds,
                                             QStringLiteral("MARCA"), 234, 44, 100);
    DBEdit9 = CriaCampoRotulado<ui::TDBEdit>(this, TabItens, QStringLiteral("DBEdit9"), QStringLiteral("Peso Líquido"), ds,
                                             QStringLiteral("PESO_LIQUIDO"), 342, 44, 90);
    DBEdit10 = CriaCampoRotulado<ui::TDBEdit>(this, TabItens, QStringLiteral("DBEdit10"), QStringLiteral("Peso Bruto"), ds,
                                              QStringLiteral("PESO_BRUTO"), 440, 44, 90);
    CriaLabel(this, TabItens, QStringLiteral("Label11"), QStringLiteral("Total Produtos"), 540, 28);
    // Bound to the same TOTAL_PRODUTOS field as DBText5 on the values tab, so the two show the
    // same figure.
    DBText1 = CriaComponente<ui::TDBText>(this, TabItens, QStringLiteral("DBText1"));
    DBText1->SetBounds(540, 47, 100, 16);
    DBText1->SetDataSource(ds);
    DBText1->SetDataField(QStringLiteral("TOTAL_PRODUTOS"));
    CriaLabel(this, TabItens, QStringLiteral("Label12"), QStringLiteral("&Observação Corpo"), 8, 76);
    // This memo edits OBSERVACOES_CORPO, the column that TF_AtualizaObservacaoNota updates for
    // several invoices at once. DBMemo1 on the values tab is bound to the separate OBSERVACOES
    // field.
    DBMemo2 = CriaComponente<ui::TDBMemo>(this, TabItens, QStringLiteral("DBMemo2"));
    DBMemo2->SetBounds(8, 94, 720, 90);
    DBMemo2->SetDataSource(ds);
    DBMemo2->SetDataField(QStringLiteral("OBSERVACOES_CORPO"));

    DBEdit12 = CriaCampoRotulado<ui::TDBEdit>(this, TabTransporte, QStringLiteral("DBEdit12"),
                                              QStringLiteral("Transportadora"), ds,
                                              QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), 8, 26, 80);
    b_transportadora = CriaBotaoPesquisa(this, TabTransporte, QStringLiteral("b_transportadora"), 90, 26);
    DBText4 = CriaComponente<ui::TDBText>(this, TabTransporte, QStringLiteral("DBText4"));
    DBText4->SetBounds(120, 29, 330, 16);
    DBText4->SetDataSource(ds);
    DBText4->SetDataField(QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"));
    DBEdit13 = CriaCampoRotulado<ui::TDBEdit>(this, TabTransporte, QStringLiteral("DBEdit13"), QStringLiteral("Valor Frete"),
                                              ds, QStringLiteral("FRETE"), 8, 72, 90);
    DBEdit14 = CriaCampoRotulado<ui::TDBEdit>(this, TabTransporte, QStringLiteral("DBEdit14"),
                                              QStringLiteral("Alíquota Frete"), ds, QStringLiteral("ALIQUOTA_FRETE"), 106, 72, 70);
    CriaLabel(this, TabTransporte, QStringLiteral("Label13"), QStringLiteral("%"), 180, 75);
    AdrockDBRadioGroup1 = CriaComponente<ui::TDBRadioGroup>(this, TabTransporte, QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->SetBounds(200, 56, 160, 40);
    AdrockDBRadioGroup1->SetCaption(QStringLiteral("Tipo Frete"));
    // Captions and stored values are paired by position: a stored 'C' selects CIF and 'F' selects
    // FOB. Reordering one list without the other would store the wrong letter.
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("CIF"));
    AdrockDBRadioGroup1->Items()->Add(QStringLiteral("FOB"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("C"));
    AdrockDBRadioGroup1->Values()->Add(QStringLiteral("F"));
    AdrockDBRadioGroup1->SetColumns(2);
    AdrockDBRadioGroup1->SetDataSource(ds);
    AdrockDBRadioGroup1->SetDataField(QStringLiteral("TIPO_FRETE"));

    CriaLabel(this, TabValores, QStringLiteral("Label14"), QStringLiteral("Totais Nota"), 8, 8);
    CriaLabel(this, TabValores, QStringLiteral("Label15"), QStringLiteral("Produtos"), 8, 28);
    DBText5 = CriaComponente<ui::TDBText>(this, TabValores, QStringLiteral("DBText5"));
    DBText5->SetBounds(90, 28, 100, 16);
    DBText5->SetDataSource(ds);
    DBText5->SetDataField(QStringLiteral("TOTAL_PRODUTOS"));
    CriaLabel(this, TabValores, QStringLiteral("Label16"), QStringLiteral("Descontos"), 8, 48);
    // A plain label in spite of its name: it is bound to no field and stays at "0,00" until code
    // sets its caption.
    DBText6 = CriaLabel(this, TabValores, QStringLiteral("DBText6"), QStringLiteral("0,00"), 90, 48);
    CriaLabel(this, TabValores, QStringLiteral("Label17"), QStringLiteral("Total"), 8, 68);
    DBText7 = CriaComponente<ui::TDBText>(this, TabValores, QStringLiteral("DBText7"));
    DBText7->SetBounds(90, 68, 100, 16);
    DBText7->SetDataSource(ds);
    DBText7->SetDataField(QStringLiteral("VALOR_TOTAL"));
    CriaLabel(this, TabValores, QStringLiteral("Label18"), QStringLiteral("Natureza Operação"), 220, 28);
    DBText8 = CriaComponente<ui::TDBText>(this, TabValores, QStringLiteral("DBText8"));
    DBText8->SetBounds(340, 28, 80, 16);
    DBText8->SetDataSource(ds);
    DBText8->SetDataField(QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
    DBText3 = CriaComponente<ui::TDBText>(this, TabValores, QStringLiteral("DBText3"));
    DBText3->SetBounds(430, 28, 250, 16);
    DBText3->SetDataSource(ds);
    DBText3->SetDataField(QStringLiteral("DESCRICAO_NATUREZA_OPERACAO"));
    CriaLabel(this, TabValores, QStringLiteral("Label19"), QStringLiteral("&Observações"), 8, 96);
    DBMemo1 = CriaComponente<ui::TDBMemo>(this, TabValores, QStringLiteral("DBMemo1"));
    DBMemo1->SetBounds(8, 114, 720, 100);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACOES"));

    CriaLabel(this, TabTitulos, QStringLiteral("Label20"), QStringLiteral("Espécie Cobrança"), 8, 8);
    // The edits on this tab are not bound to the data source, so typing in them does not by itself
    // change the invoice.
    Edit1 = CriaComponente<ui::TEdit>(this, TabTitulos, QStringLiteral("Edit1"));
    Edit1->SetBounds(8, 24, 60, 21);
    Label24 = CriaLabel(this, TabTitulos, QStringLiteral("Label24"), QString(), 74, 27);
    CriaLabel(this, TabTitulos, QStringLiteral("Label21"), QStringLiteral("Agente Venda"), 250, 8);
    Edit2 = CriaComponente<ui::TEdit>(this, TabTitulos, QStringLiteral("Edit2"));
    Edit2->SetBounds(250, 24, 60, 21);
    Label25 = CriaLabel(this, TabTitulos, QStringLiteral("Label25"), QString(), 316, 27);
    CriaLabel(this, TabTitulos, QStringLiteral("Label22"), QStringLiteral("Condição Pagamento"), 500, 8);
    Edit3 = CriaComponente<ui::TEdit>(this, TabTitulos, QStringLiteral("Edit3"));
    Edit3->SetBounds(500, 24, 60, 21);
    // "0" stands for no payment condition: FormShow writes it when the invoice has none, and
    // Edit3Exit looks nothing up for it.
    Edit3->SetText(QStringLiteral("0"));
    Label27 = CriaLabel(this, TabTitulos, QStringLiteral("Label27"), QString(), 566, 27);

    CriaItens();
    CriaTitulos();
    F_Faturamento_Nota_Saida_Item = core::Create<TF_Faturamento_Nota_Saida_Item>(this, this, lista);

    DBEdit4->OnExit = ui::Method(this, &Self::DBEdit4Exit);
    DBEdit5->OnExit = ui::Method(this, &Self::DBEdit5Exit);
    DBEdit11->OnExit = ui::Method(this, &Self::DBEdit11Exit);
    DBEdit12->OnExit = ui::Method(this, &Self::DBEdit12Exit);
    Edit3->OnExit = ui::Method(this, &Self::Edit3Exit);
    b_pedido->OnClick = ui::Method(this, &Self::b_pedidoClick);
    b_cliente->OnClick = ui::Method(this, &Self::b_clienteClick);
    b_categoria->OnClick = ui::Method(this, &Self::b_categoriaClick);
    b_transportadora->OnClick = ui::Method(this, &Self::b_transportadoraClick);
    // F3 in a lookup edit clicks its search button.
    const std::pair<ui::TDBEdit*, ui::TSpeedButton*> pesquisas[] = {
        {DBEdit4, b_pedido}, {DBEdit5, b_cliente}, {DBEdit11, b_categoria}, {DBEdit12, b_transportadora}};
    // 114 is the key code of F3. The handler captures the button pointer by value because the
    // array and the loop variables no longer exist when a key arrives. A disabled button is
    // skipped, so F3 cannot get round the locking done in FormShow.
    for (auto [edit, botao] : pesquisas)
        edit->OnKeyDown = [botao](core::TObject*, int& Key, ui::TShiftState) {
            if (Key == 114 && botao->Enabled())
                botao->Click();
        };
}

// The dataset belongs to the list, so its position, state and field values are shared with it;
// moving or closing it there changes what this form edits.
db::TDataSet* TF_Faturamento_Nota_Saida::Nota() const
{
    return lista_->Q_Nota_Fiscal;
}

// The company is taken from the invoice and not from the load context, so the answer follows the
// current row. Either of the two activity codes gives true.
bool TF_Faturamento_Nota_Saida::Frigorifico() const
{
    const QString ramo = RamoAtividadeEmpresa(Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
    return ramo == QLatin1String("FRIG") || ramo == QLatin1String("SOAP");
}

// Needed before code writes to a field, since a dataset accepts values only while editing or
// inserting. The check leaves an edit or insertion in progress as it is.
void TF_Faturamento_Nota_Saida::Edita()
{
    if (Nota()->State() != db::dsEdit && Nota()->State() != db::dsInsert)
        Nota()->Edit();
}

void TF_Faturamento_Nota_Saida::DesabilitaAlteracoes()
{
    for (ui::TControl* c : Bloqueados())
        c->SetEnabled(false);
}

// The one list behind both locking and unlocking: DesabilitaAlteracoes disables these controls and
// FormShow enables the same ones again, so a control added here takes part in both. DBEdit2 and
// DBEdit3 are left out because FormShow handles them by the company's activity.
std::vector<ui::TControl*> TF_Faturamento_Nota_Saida::Bloqueados()
{
    return {DBEdit13, DBEdit14, Panel4, B_Adiciona, B_Modifica, B_Exclui, DBEdit1, AdrockDBDateTimeEdit1,
            AdrockDBDateTimeEdit2, DBEdit4, b_pedido, DBEdit5, b_cliente, DBEdit11, b_categoria, Panel5,
            b_adiciona_desconto, b_modifica_desconto, b_exclui_desconto};
}

// Locks first and unlocks late: everything starts disabled, the details and the payment condition
// are loaded, and only then does the state of the load decide whether the invoice may be changed.
void TF_Faturamento_Nota_Saida::FormShow(core::TObject* Sender)
{
    FirstTabField = DBEdit1;
    DesabilitaAlteracoes();
    TF_DetailGrid2::FormShow(Sender);
    // Columns count from zero, so this is the sixth column of DBGrid4; moving columns in that grid
    // means changing the index here too. A setting that is absent or not numeric converts to 0 and
    // gives "Empenho".
    DBGrid4->Columns()->Items(5)->Title()->SetCaption(
        LeConfiguracao(QStringLiteral("plano_contas_unificado")).toInt() == 1 ? QStringLiteral("Conta Contábil")
                                                                              : QStringLiteral("Empenho"));
    AbreItens();
    ReabreTitulos();
    DBGrid3->SetReadOnly(true);
    // Kept in a variable because the unlocking further down enables the whole form and has to
    // apply this restriction a second time.
    const bool frigorifico = Frigorifico();
    if (frigorifico) {
        DBEdit2->SetEnabled(false);
        DBEdit3->SetEnabled(false);
    }
    // The invoice stores the condition's internal id, while the user sees its code. The id is
    // first turned into the code for Edit3, and Edit3Exit then turns the code into the description
    // in Label27. It is called directly because setting the text does not raise the exit event.
    const QVariant condicao = Nota()->FieldByName(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"))->Value();
    if (SemValor(condicao)) {
        Edit3->SetText(QStringLiteral("0"));
        Label27->SetCaption(QString());
    } else {
        Edit3->SetText(BuscaValorCampo(QStringLiteral("NORIX_VEN.CONDICAO_PAGAMENTO"),
                                       QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"),
                                       QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), QString(), condicao)
                           .toString());
        Edit3Exit(Edit3);
    }
    // Records the order number the invoice was opened with; DBEdit4Exit compares the typed number
    // against it.
    numero_pedido = Nota()->FieldByName(QStringLiteral("NUMERO_PEDIDO"))->AsString();
    PageControl1->SetActivePage(TabItens);
    // The list may have no context, hence the null test first. For a load that fails this
    // condition the method unlocks nothing, so the controls stay as DesabilitaAlteracoes left
    // them.
    if (lista_->Contexto() && lista_->Contexto()->MarchantOuDistribuido()) {
        // The query is closed before its parameter changes, because opening a dataset that is
        // already open would not run it again for this load.
        lista_->Q_Distribuido->Close();
        lista_->Q_Distribuido->ParamByName(QStringLiteral("romaneio"))->SetValue(lista_->Contexto()->SequencialRomaneio());
        lista_->Q_Distribuido->Open();
        // A QUANTIDADE of 0 opens the invoice for changes. With 1 it stays locked, and only B_Sair
        // is enabled so that the user can leave.
        if (lista_->Q_Distribuido->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat() <= 0) {
            // The edits locked above are disabled, which the read-only switch alone would leave so.
            HabilitaControles(*this, true);
            for (ui::TControl* c : Bloqueados())
                c->SetEnabled(true);
            // The enabling just above covers the whole form, so species and series have to be
            // disabled again for these companies.
            if (frigorifico) {
                DBEdit2->SetEnabled(false);
                DBEdit3->SetEnabled(false);
            }
        } else {
            B_Sair->SetEnabled(true);
        }
    }
    // The setting belongs to the invoice's company. Only the value 1 shows the stamp; a missing or
    // empty value converts to 0 and hides it.
    const bool selo = BuscaValorCampo(QStringLiteral("NORIX_VEN.PARAMETROS"), QStringLiteral("UTILIZA_SELO_FISCAL"),
                                      QStringLiteral("CODIGO_EMPRESA"), QString(),
                                      Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value())
                          .toInt() == 1;
    // The element type is spelled out because edits and labels are different classes, and a bare
    // brace list would give the compiler no common type.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit15, DBEdit16, DBEdit17, Label35, Label36})
        c->SetVisible(selo);
    // The stamp edits sit beside the dates; without them the header keeps its rows.
    Panel1->SetHeight(132);
}

// Reads from the inside out: the latest date, the greatest id on that date, then that row's type.
// With id 7 on day 2 of type 'B' and id 9 on day 1 of another type, day 2 wins, so row 7 decides
// and the customer is blocked. A customer without history yields null, whose text is not 'B', and
// so is not blocked.
bool TF_Faturamento_Nota_Saida::ClienteBloqueado()
{
    // The latest history row decides; rows of one date are told apart by the greater id.
    const QVariant tipo = BuscaValorCampo(
        QStringLiteral("NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H"), QStringLiteral("MAX(H.TIPO)"), QStringLiteral("H.CODIGO_CLIENTE"),
        QStringLiteral("H.ID_HISTORICO_BLOQUEIO_CLIENTE = (SELECT MAX(H2.ID_HISTORICO_BLOQUEIO_CLIENTE) "
                       "FROM NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H2 WHERE H2.CODIGO_CLIENTE = H.CODIGO_CLIENTE "
                       "AND H2.DATA = (SELECT MAX(H3.DATA) FROM NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H3 "
                       "WHERE H3.CODIGO_CLIENTE = H.CODIGO_CLIENTE))"),
        Nota()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
    return tipo.toString() == QLatin1String("B");
}

// Validates the typed order number and derives the category and its description from the order. An
// order that is found dictates the category, so the category edit is disabled; one that is not
// found sets both ids to 0 and leaves the category open for typing. Outside edit or insert state
// it returns at once, because the fields could not be written.
void TF_Faturamento_Nota_Saida::DBEdit4Exit(core::TObject* Sender)
{
    db::TDataSet* n = Nota();
    if (n->State() != db::dsEdit && n->State() != db::dsInsert)
        return;
    const QString numero = n->FieldByName(QStringLiteral("NUMERO_PEDIDO"))->AsString().trimmed();
    // Without an order there is nothing to dictate the category, so it is cleared and its edit and
    // search button are opened for a manual choice.
    if (numero.isEmpty()) {
        n->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->SetValue(0);
        n->FieldByName(QStringLiteral("DESCRICAO_CATEGORIA"))->SetValue(QString());
        DBEdit11->SetEnabled(true);
        b_categoria->SetEnabled(true);
        return;
    }
    const QVariant romaneio = lista_->Contexto()->SequencialRomaneio();
    // For these companies the order must be part of the load being invoiced, so a count of 0
    // rejects it. The order of the operands means that other companies do not run the count at
    // all.
    if (Frigorifico()
        && BuscaValorCampo(QStringLiteral("NORIX_VEN.PEDIDO P, NORIX_VEN.ROMANEIO R"), QStringLiteral("COUNT(1)"),
                           QStringLiteral("P.NUMERO_PEDIDO"),
                           QStringLiteral("R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND R.SEQUENCIAL_ROMANEIO = ")
                               + QString::number(qint64(romaneio.toDouble())),
                           numero)
                   .toInt() == 0) {
        ui::MessageDlg(QStringLiteral("O Pedido digitado não consta no Romaneio a ser Faturado !!!"), ui::mtInformation,
                       {ui::mbOK});
        // The focus goes back before Abort, since nothing after Abort runs; the fields below are
        // therefore not touched for a rejected order.
        if (DBEdit4->CanFocus())
            DBEdit4->SetFocus();
        core::Abort();
    }
    if (numero == numero_pedido)
        return;
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Pedido"), QStringLiteral(
        R"(SELECT /*PRG#4492*/ P.SEQUENCIAL_PEDIDO, P.SEQUENCIAL_CATEGORIA_PEDIDO, C.DESCRICAO
  FROM NORIX_VEN.PEDIDO P JOIN NORIX_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO
 WHERE P.NUMERO_PEDIDO = :numero AND P.CODIGO_EMPRESA = :empresa)")));
    q->ParamByName(QStringLiteral("numero"))->SetAsString(numero);
    // The number is searched within the load's company, so an equal order number in another
    // company is not picked up.
    q->ParamByName(QStringLiteral("empresa"))->SetValue(lista_->Contexto()->CodigoEmpresa());
    q->Open();
    const bool achou = !q->IsEmpty();
    // Fields 0, 1 and 2 follow the column order of the SELECT above: order id, category id,
    // description. Changing that order means changing these indexes.
    n->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetValue(achou ? q->Fields(0)->Value() : QVariant(0));
    n->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->SetValue(achou ? q->Fields(1)->Value() : QVariant(0));
    n->FieldByName(QStringLiteral("DESCRICAO_CATEGORIA"))->SetValue(achou ? q->Fields(2)->Value() : QVariant(QString()));
    DBEdit11->SetEnabled(!achou);
    b_categoria->SetEnabled(!achou);
}

// The block test comes before the name lookup, so the customer's name is refreshed only when the
// customer is accepted. It repeats the search window's filter because a code can also be typed
// directly.
void TF_Faturamento_Nota_Saida::DBEdit5Exit(core::TObject* Sender)
{
    db::TDataSet* n = Nota();
    if (n->State() != db::dsEdit && n->State() != db::dsInsert)
        return;
    if (ClienteBloqueado()) {
        ui::MessageDlg(QStringLiteral("Não é possível realizar esta operação com um cliente bloqueado !"), ui::mtError,
                       {ui::mbOK});
        if (DBEdit5->CanFocus())
            DBEdit5->SetFocus();
        return;
    }
    Descreve("RAZAO_SOCIAL", "NORIX_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE");
}

// Copies a description from a lookup table into the invoice. chave serves twice, as the key column
// of tabela and as the invoice field holding the code, so both must share that name. For the
// carrier, SEQUENCIAL_TRANSPORTADORA finds RAZAO_SOCIAL, which goes into
// RAZAO_SOCIAL_TRANSPORTADORA. A lookup that brings back no value writes an empty text over the
// old description.
void TF_Faturamento_Nota_Saida::Descreve(const char* campo, const char* tabela, const char* coluna, const char* chave)
{
    db::TDataSet* n = Nota();
    if (n->State() != db::dsEdit && n->State() != db::dsInsert)
        return;
    n->FieldByName(QLatin1String(campo))
        ->SetValue(BuscaValorCampo(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave), QString(),
                                   n->FieldByName(QLatin1String(chave))->Value())
                       .toString());
}

void TF_Faturamento_Nota_Saida::DBEdit11Exit(core::TObject* Sender)
{
    Descreve("DESCRICAO_CATEGORIA", "NORIX_VEN.CATEGORIA_PEDIDO", "DESCRICAO", "SEQUENCIAL_CATEGORIA_PEDIDO");
}

void TF_Faturamento_Nota_Saida::DBEdit12Exit(core::TObject* Sender)
{
    Descreve("RAZAO_SOCIAL_TRANSPORTADORA", "NORIX_VEN.TRANSPORTADORA", "RAZAO_SOCIAL", "SEQUENCIAL_TRANSPORTADORA");
}

// Only the caption changes here; nothing is written to the invoice. A code that brings back no
// description empties the caption, while "0" leaves it alone, which is why FormShow clears it
// itself in that case.
void TF_Faturamento_Nota_Saida::Edit3Exit(core::TObject* Sender)
{
    if (Edit3->Text() == QLatin1String("0"))
        return;
    Label27->SetCaption(BuscaValorCampo(QStringLiteral("NORIX_VEN.CONDICAO_PAGAMENTO"), QStringLiteral("DESCRICAO"),
                                        QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"), QString(), Edit3->Text())
                            .toString());
}

// Offers only the orders of this load. Edita has to come before the exit handler, which does
// nothing unless the record is being edited, and the handler is called by hand so that a picked
// number passes the same checks as a typed one.
void TF_Faturamento_Nota_Saida::b_pedidoClick(core::TObject* Sender)
{
    // The cast to an integer below keeps every digit of the load number: formatted as a double,
    // 12345678 would come out as 1.23457e+07.
    const QVariant romaneio = lista_->Contexto()->SequencialRomaneio();
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT P.NUMERO_PEDIDO \"Número\", P.DATA_EMISSAO \"Data Emissão\", P.CODIGO_CLIENTE \"Cliente\", "
                       "C.RAZAO_SOCIAL \"Razão Social\" FROM NORIX_VEN.PEDIDO P, NORIX_FIN.CLIENTE C "
                       "WHERE C.CODIGO_CLIENTE = P.CODIGO_CLIENTE AND P.SEQUENCIAL_ROMANEIO = ")
            + QString::number(qint64(romaneio.toDouble())),
        1, 3, 1, pgWordSearch);
    if (SemValor(escolhido))
        return;
    Edita();
    Nota()->FieldByName(QStringLiteral("NUMERO_PEDIDO"))->SetValue(escolhido.toString());
    DBEdit4Exit(DBEdit4);
}

// Leaves out customers whose deciding history row is of type 'B', using the same date-then-id rule
// as ClienteBloqueado, so the two must be changed together. Customers with no history remain in
// the list, because NOT EXISTS holds for them.
void TF_Faturamento_Nota_Saida::b_clienteClick(core::TObject* Sender)
{
    const QVariant escolhido = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT C.NOME_FANTAZIA \"Fantasia\", C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\" "
                       "FROM NORIX_FIN.CLIENTE C WHERE NOT EXISTS (SELECT 1 FROM NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H "
                       "WHERE H.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND H.TIPO = 'B' AND H.ID_HISTORICO_BLOQUEIO_CLIENTE = "
                       "(SELECT MAX(H2.ID_HISTORICO_BLOQUEIO_CLIENTE) FROM NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H2 "
                       "WHERE H2.CODIGO_CLIENTE = C.CODIGO_CLIENTE AND H2.DATA = (SELECT MAX(H3.DATA) FROM "
                       "NORIX_FIN.HISTORICO_BLOQUEIO_CLIENTE H3 WHERE H3.CODIGO_CLIENTE = C.CODIGO_CLIENTE)))"),
        3, 1, 1, pgWordSearch);
    if (SemValor(escolhido))
        return;
    Edita();
    Nota()->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(escolhido);
    DBEdit5Exit(DBEdit5);
}

// The description is refreshed only after a choice; a cancelled search leaves both the category
// and its text as they were.
void TF_Faturamento_Nota_Saida::b_categoriaClick(core::TObject* Sender)
{
    if (PesquisaCodigo(QStringLiteral(
                           "SELECT DESCRICAO \"Descrição\", SEQUENCIAL_CATEGORIA_PEDIDO \"Código\" FROM NORIX_VEN.CATEGORIA_PEDIDO "
                           "WHERE UPPER(DESCRICAO) LIKE UPPER(:WordSearch) ORDER BY DESCRICAO"),
                       "SEQUENCIAL_CATEGORIA_PEDIDO"))
        DBEdit11Exit(DBEdit11);
}

void TF_Faturamento_Nota_Saida::b_transportadoraClick(core::TObject* Sender)
{
    if (PesquisaCodigo(QStringLiteral(
                           "SELECT RAZAO_SOCIAL \"Razão Social\", SEQUENCIAL_TRANSPORTADORA \"Código\" FROM NORIX_VEN.TRANSPORTADORA "
                           "WHERE UPPER(RAZAO_SOCIAL) LIKE UPPER(:WordSearch) ORDER BY RAZAO_SOCIAL"),
                       "SEQUENCIAL_TRANSPORTADORA"))
        DBEdit12Exit(DBEdit12);
}

// Common search for the category and the carrier. The caller's SQL must return the code as its
// second column, which ResultField selects, and filter on :WordSearch. It returns false with the
// record untouched when nothing was chosen, and true once the code is in campo; the caller then
// fills in the description.
bool TF_Faturamento_Nota_Saida::PesquisaCodigo(const QString& sql, const char* campo)
{
    // The search window is a shared global, so its SQL, result column and mode are set before each
    // Open and do not depend on the previous search.
    F_PesquisaGlobal->Query->SQL.SetText(sql);
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant escolhido = F_PesquisaGlobal->Open();
    if (SemValor(escolhido))
        return false;
    Edita();
    Nota()->FieldByName(QLatin1String(campo))->SetValue(escolhido);
    return true;
}

// Saves through the base class first, then sets Gravou and writes the audit entry, so an exception
// while saving leaves neither behind.
void TF_Faturamento_Nota_Saida::Grava()
{
    db::TDataSet* n = Nota();
    // A new invoice without a number is not kept (it would never be listed again).
    if (n->State() == db::dsInsert && n->FieldByName(QStringLiteral("NOTA_SAIDA"))->IsNull()) {
        // Cancelling drops the inserted row, and the early return skips the audit entry, as
        // nothing was stored.
        n->Cancel();
        return;
    }
    TF_DetailGrid2::Grava();
    Gravou = true;
    // The fields are read after the base class has saved, so the entry carries the number and
    // total that the record holds at that point.
    GravaLogAuditoria(QStringLiteral("(Gravação) -  Nota Saída: ") + n->FieldByName(QStringLiteral("NOTA_SAIDA"))->AsString()
                          + QStringLiteral(" - Valor Total: ") + n->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsString()
                          + QStringLiteral(" - Usuário: ") + UsuarioBanco() + QStringLiteral(" - Data: ")
                          + core::DateToStr(DataHoraServidor().dateOnly()),
                      QStringLiteral("update"), QStringLiteral("F_Nota_Faturada"));
}

// The base class decides first whether the form may close. caNone means it stays open, so the
// list's state and total must not be touched yet.
void TF_Faturamento_Nota_Saida::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    TF_DetailGrid2::FormClose(Sender, Action);
    if (Action == ui::caNone)
        return;
    // A discount row still being edited is posted before the invoice, and the invoice is put into
    // edit state if necessary so that Grava works on an open edit.
    if (Q_Desconto_Nota->State() == db::dsEdit || Q_Desconto_Nota->State() == db::dsInsert) {
        Q_Desconto_Nota->Post();
        if (!EmEdicao())
            Nota()->Edit();
        Grava();
    }
    // Reset ahead of the context test, so it happens even when the list has no load.
    lista_->novo_registro = 0;
    if (!lista_->Contexto())
        return;
    // Saving may have changed the load's sum, so the query is run again and the list's label
    // rewritten. The mask forces a units digit and two decimals: with Brazilian separators 1234.5
    // shows as 1.234,50 and zero as 0,00.
    lista_->Q_Total->Close();
    lista_->Q_Total->ParamByName(QStringLiteral("romaneio"))->SetValue(lista_->Contexto()->SequencialRomaneio());
    lista_->Q_Total->Open();
    lista_->Label4->SetCaption(core::FormatFloat(QStringLiteral("###,###,##0.00"),
                                                 lista_->Q_Total->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()));
}
