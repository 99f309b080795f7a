// The frame of the invoice detail window: its components, how it opens, which controls are free in
// which state, the header save, the tab changes and the close.
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"

// Edits one stand-alone invoice, the current row of the dataset behind the data source it is
// given, together with child queries keyed by SEQUENCIAL_NOTA_SAIDA. The constructor builds
// queries, then panels and tabs bound to them, then the event links; FormShow reads rights,
// parameters and category and decides what may be changed. Changing tab saves a pending edit
// before the new tab loads its rows, and closing reopens the list on the same invoice. The flag
// consulta_ and the title rule vObrigatorioTituloReceber, both set in FormShow, steer the later
// steps, so FormShow has to run before them.
TF_Nota_Avulsa_Detalhe* F_Nota_Avulsa_Detalhe = nullptr;

using namespace U_NORIX;

namespace {

// Callers pass the same top as the edit beside the text, and the text is dropped 3 pixels within
// it: an edit at top 22 gets its description at 25, with a height of 17.
ui::TDBText* CriaTexto(core::TComponent* owner, ui::TWinControl* parent, const QString& name, db::TDataSource* source,
                       const QString& field, int left, int top, int width)
{
    auto* t = CriaComponente<ui::TDBText>(owner, parent, name);
    t->SetBounds(left, top + 3, width, 17);
    t->SetDataSource(source);
    t->SetDataField(field);
    return t;
}

// Suits fields whose caption needs no handling of its own. Where FormShow later hides, moves or
// greys the caption, as with LabelPedido, Label24, Label25 and lblDESCONTO_VALOR, label and edit
// are created separately so that the label has a member to reach it by.
ui::TDBEdit* CriaEdit(core::TComponent* owner, ui::TWinControl* parent, const QString& name, const QString& caption,
                      db::TDataSource* source, const QString& field, int left, int top, int width)
{
    return CriaCampoRotulado<ui::TDBEdit>(owner, parent, name, caption, source, field, left, top, width);
}

// Each pair is a field name and its heading, and the columns appear in the order of the list.
// Headings are decoded as UTF-8 because they carry accents such as "Descrição"; field names are
// plain Latin-1.
ui::TDBGrid* CriaGrade(core::TComponent* owner, ui::TWinControl* parent, const QString& name, db::TDataSource* source,
                       std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* g = CriaComponente<ui::TDBGrid>(owner, parent, name);
    g->SetAlign(ui::alClient);
    g->SetDataSource(source);
    g->SetReadOnly(true);
    // Editing is taken out of the current options and whole-row selection added, so the grid's
    // other default options stay as they were.
    g->SetOptions((g->Options() & ~ui::dgEditing) | ui::dgRowSelect);
    for (auto [campo, titulo] : colunas) {
        CriaColuna(g, QLatin1String(campo), QString::fromUtf8(titulo));
    }
    return g;
}

// Situations in which FormShow opens the invoice locked, one letter each: 'G' being issued, 'I'
// issued, 'C' cancelled, 'R' denied, as ExigeSituacaoComoLida words them. It is searched with
// contains(), which is true for an empty string, so a caller must test for a blank situation first
// or an open invoice would count as protected.
const QString SituacoesProtegidas = QStringLiteral("GICR");

} // namespace

// The data source and the list window are kept as given and used throughout the window's life: the
// first supplies the invoice row, the second the next number and the query that FormClose reopens.
// Nothing is opened or read from the invoice here; that waits for FormShow.
TF_Nota_Avulsa_Detalhe::TF_Nota_Avulsa_Detalhe(core::TComponent* owner, db::TDataSource* nota, TF_Nota_Avulsa* lista)
    : TF_DetailGrid2(owner), nota_(nota), lista_(lista)
{
    SetName(QStringLiteral("F_Nota_Avulsa_Detalhe"));
    SetCaption(QStringLiteral("Detalhes da Nota Fiscal de Saída Manual"));
    SetClientWidth(900);
    SetClientHeight(660);

    ToolButton1 = CriaSeparador(this, ToolBar1, QStringLiteral("ToolButton1"));
    b_conferir_nota = CriaBotao(this, ToolBar1, QStringLiteral("b_conferir_nota"), QStringLiteral("Fec&har"),
                                QStringLiteral("Efetua o Fechamento da Nota Fiscal"), 67, 26);
    B_Cancela = CriaBotao(this, ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("Cance&la"),
                          QStringLiteral("Efetua o Cancelamento da Nota Fiscal"), 67, 26);
    // Hidden until FormShow finds an invoice in situation 'I' that was transmitted outside the
    // system, in a window that may write.
    B_Cancela->SetVisible(false);
    Fechar1 = CriaItemMenu(this, PopupMenu1, QStringLiteral("Fechar1"), QStringLiteral("Fecha&r"), QStringLiteral("Ctrl+R"));
    b_conferir_nota->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::b_conferir_notaClick);
    Fechar1->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::Fechar1Click);
    B_Cancela->OnClick = ui::Method(this, &TF_Nota_Avulsa_Detalhe::B_CancelaClick);

    // Has to come before the pages: CriaTransporte hands DS_ModalidadeFrete to the freight combo
    // and CriaAbas hands DS_Divergencias to its grid, so both sources must exist by then. The tabs
    // in turn must exist before CriaCorpo, CriaTransporte and CriaAbas, which use them as parents.
    CriaConsultas();
    CriaCabecalho(nota);
    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Corpo da Nota"));
    TabSheetTrans = CriaAba(this, PageControl1, QStringLiteral("TabSheetTrans"), QStringLiteral("Transportador/Volumes"));
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Itens"));
    TabTitulos = CriaAba(this, PageControl1, QStringLiteral("TabTitulos"), QStringLiteral("Títulos"));
    TabSheet4 = CriaAba(this, PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("Tributação"));
    TabSheet5 = CriaAba(this, PageControl1, QStringLiteral("TabSheet5"), QStringLiteral("Divergências"));
    TabDocumentosReferenciados = CriaAba(this, PageControl1, QStringLiteral("TabDocumentosReferenciados"),
                                         QStringLiteral("Documentos Referenciados"));
    tbsContainer = CriaAba(this, PageControl1, QStringLiteral("tbsContainer"), QStringLiteral("Container"));
    PageControl1->OnChange = ui::Method(this, &TF_Nota_Avulsa_Detalhe::PageControl1Change);
    CriaCorpo(nota);
    CriaTransporte(nota);
    CriaAbas();
    LigaPesquisas();
    LigaCupom();
    LigaReferencia();
}

// The queries created here are only given their text. Parameters are set and the queries opened
// when their data is wanted: the parameters and freight types in FormShow, the divergences when
// their tab is chosen.
void TF_Nota_Avulsa_Detalhe::CriaConsultas()
{
    CriaItens();
    CriaTitulos();
    CriaDocumentos();
    CriaContainers();
    CriaCupom();
    Q_Gera_Tributacao = CriaQuery(this, QStringLiteral("Q_Gera_Tributacao"), QStringLiteral(
        "BEGIN NORIX_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_NOTA_AVULSA(:SEQUENCIAL_NOTA_SAIDA); END;"));
    // A null XML version is read as '3.10', so the freight query, which looks at the first digit
    // of the version, has a number to compare.
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        R"(SELECT /*PRG #4486*/ IMPRIME_FRETE_NOTA, UTILIZA_SELO_FISCAL, PERCENTUAL_BASE, SERIE, ESPECIE,
       CONTROLA_NUMERACAO_NOTA, SERIE_NFE_SAI_PRODUTOR_RURAL, ESPECIE_NFE_SAI_PRODUTOR_RURAL,
       NVL(VERSAO_XML_NFE, '3.10') VERSAO_XML_NFE
  FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    Q_Divergencias = CriaQuery(this, QStringLiteral("Q_Divergencias"), QStringLiteral(
        R"(SELECT /*PRG# 4488*/ D.* FROM NORIX_MAT.NOTA_SAIDA_DIVERGENCIA D
 WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA
 ORDER BY D.ID_NOTA_SAIDA_DIVERGENCIA)"));
    DS_Divergencias = CriaFonte(this, QStringLiteral("DS_Divergencias"), Q_Divergencias);
    // CODIGO is the value stored in the invoice's TIPO_FRETE: type 0 becomes 'C', type 1 becomes
    // 'F', and the others keep their own number as text. The version decides how many types are
    // listed: '3.10' gives 3, which is not above 3, so only the six named codes appear, while
    // '4.00' gives 4 and lets the whole table through.
    Q_ModalidadeFrete = CriaQuery(this, QStringLiteral("Q_ModalidadeFrete"), QStringLiteral(R"(SELECT /*PRG #4486*/ M.CODIGO_MODALIDADE_FRETE,
       SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO,
       CASE M.CODIGO_MODALIDADE_FRETE WHEN 0 THEN 'C' WHEN 1 THEN 'F' ELSE TO_CHAR(M.CODIGO_MODALIDADE_FRETE) END CODIGO
  FROM NORIX_FIS.MODALIDADE_FRETE_NFE M
 WHERE M.CODIGO_MODALIDADE_FRETE IN (0, 1, 2, 3, 4, 9)
    OR TO_NUMBER(SUBSTR(:VERSAO_XML_NFE, 1, 1)) > 3
 ORDER BY M.CODIGO_MODALIDADE_FRETE)"));
    DS_ModalidadeFrete = CriaFonte(this, QStringLiteral("DS_ModalidadeFrete"), Q_ModalidadeFrete);
}

// Lays out three rows of fields with edits at tops 22, 64 and 106, each lookup button just right
// of its edit and the description after it. The edits and descriptions are bound straight to the
// invoice row, so a lookup that fills the row's fields shows up here without further code.
void TF_Nota_Avulsa_Detalhe::CriaCabecalho(db::TDataSource* nota)
{
    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 150);
    DBEdit2 = CriaEdit(this, Panel1, QStringLiteral("DBEdit2"), QStringLiteral("Número"), nota, QStringLiteral("NOTA_SAIDA"),
                       8, 22, 84);
    DBEdit4 = CriaEdit(this, Panel1, QStringLiteral("DBEdit4"), QStringLiteral("Espécie"), nota, QStringLiteral("ESPECIE"),
                       100, 22, 52);
    DBEdit5 = CriaEdit(this, Panel1, QStringLiteral("DBEdit5"), QStringLiteral("Série"), nota, QStringLiteral("SERIE"),
                       160, 22, 40);
    DBEdit_ChaveAcessoNFe = CriaEdit(this, Panel1, QStringLiteral("DBEdit_ChaveAcessoNFe"),
                                     QStringLiteral("Chave de Acesso NF-e"), nota, QStringLiteral("CHAVE_ACESSO_NFE"),
                                     208, 22, 300);
    DBEdit17 = CriaEdit(this, Panel1, QStringLiteral("DBEdit17"), QStringLiteral("Categoria"), nota,
                        QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), 516, 22, 60);
    b_categoria = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_categoria"), 578, 22);
    DBText1 = CriaTexto(this, Panel1, QStringLiteral("DBText1"), nota, QStringLiteral("DESCRICAO_CATEGORIA"), 606, 22, 285);

    DBEdit1 = CriaEdit(this, Panel1, QStringLiteral("DBEdit1"), QStringLiteral("Cliente"), nota,
                       QStringLiteral("CODIGO_CLIENTE"), 8, 64, 84);
    b_cliente = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_cliente"), 94, 64);
    DBText6 = CriaTexto(this, Panel1, QStringLiteral("DBText6"), nota, QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 122, 64, 300);
    Label14 = CriaLabel(this, Panel1, QStringLiteral("Label14"), QStringLiteral("Propriedade Rural"), 430, 48);
    DBEdit13 = CriaDBEdit(this, Panel1, QStringLiteral("DBEdit13"), nota, QStringLiteral("ID_PROPRIEDADE_RURAL"), 430, 64, 70);
    DBEdit13->SetEnabled(false);
    SpeedButton1 = CriaBotaoPesquisa(this, Panel1, QStringLiteral("SpeedButton1"), 502, 64);
    SpeedButton1->SetEnabled(false);
    DBText2 = CriaTexto(this, Panel1, QStringLiteral("DBText2"), nota, QStringLiteral("DESCRICAO"), 530, 64, 360);

    DBEdit16 = CriaEdit(this, Panel1, QStringLiteral("DBEdit16"), QStringLiteral("Cond. Pagamento"), nota,
                        QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"), 8, 106, 60);
    b_condicao = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_condicao"), 70, 106);
    DBText3 = CriaTexto(this, Panel1, QStringLiteral("DBText3"), nota, QStringLiteral("DESCRICAO_CONDICAO_PAGAMENTO"),
                        98, 106, 170);
    DBEdit20 = CriaEdit(this, Panel1, QStringLiteral("DBEdit20"), QStringLiteral("Espécie Cobrança"), nota,
                        QStringLiteral("ID_ESPECIE_COBRANCA"), 276, 106, 60);
    b_especie = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_especie"), 338, 106);
    DBText15 = CriaTexto(this, Panel1, QStringLiteral("DBText15"), nota, QStringLiteral("DESCRICAO_ESPECIE_COBRANCA"),
                         366, 106, 150);
    DBEdit22 = CriaEdit(this, Panel1, QStringLiteral("DBEdit22"), QStringLiteral("Moeda"), nota,
                        QStringLiteral("CODIGO_INDICE"), 524, 106, 50);
    b_moeda = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_moeda"), 576, 106);
    DBText4 = CriaTexto(this, Panel1, QStringLiteral("DBText4"), nota, QStringLiteral("DESCRICAO_INDICE"), 604, 106, 110);
    LabelPedido = CriaLabel(this, Panel1, QStringLiteral("LabelPedido"), QStringLiteral("Pedido"), 722, 90);
    DBEditPedido = CriaDBEdit(this, Panel1, QStringLiteral("DBEditPedido"), nota, QStringLiteral("NUMERO_PEDIDO"), 722, 106, 70);
    b_pedido = CriaBotaoPesquisa(this, Panel1, QStringLiteral("b_pedido"), 794, 106);
    DBTextPedido = CriaTexto(this, Panel1, QStringLiteral("DBTextPedido"), nota, QStringLiteral("EMISSAO_PEDIDO"), 822, 106, 70);

    pnlAtividadeServico = CriaPainel(this, Panel1, QStringLiteral("pnlAtividadeServico"), ui::alNone);
    // The service activity panel ends at 132 + 46 = 178, beyond the 150 pixels given to Panel1, so
    // Panel1 has to be taller for this row to be seen in full.
    pnlAtividadeServico->SetBounds(4, 132, 600, 46);
    pnlAtividadeServico->SetBevelOuter(ui::bvNone);
    pnlAtividadeServico->SetVisible(false);
    DBCodigoAtividade = CriaEdit(this, pnlAtividadeServico, QStringLiteral("DBCodigoAtividade"),
                                 QStringLiteral("Código Atividade"), nota, QStringLiteral("CODIGO_ATIVIDADE_SERVICO"), 4, 20, 90);
    B_pesqCodigoAtividade = CriaBotaoPesquisa(this, pnlAtividadeServico, QStringLiteral("B_pesqCodigoAtividade"), 96, 20);
    DBDescAtividade = CriaTexto(this, pnlAtividadeServico, QStringLiteral("DBDescAtividade"), nota,
                                QStringLiteral("DESCRICAO_COD_ATIVIDADE"), 124, 20, 460);
}

// Fills the first tab with three panels stacked from the top: totals, dates and remarks, then the
// referenced note, then the referenced fiscal coupon. The last two start hidden. IPI and ICMS
// substitution start disabled, unlike the other amounts.
void TF_Nota_Avulsa_Detalhe::CriaCorpo(db::TDataSource* nota)
{
    Panel3 = CriaPainel(this, TabSheet1, QStringLiteral("Panel3"), ui::alTop, 196);
    txtValorProdutos = CriaEdit(this, Panel3, QStringLiteral("txtValorProdutos"), QStringLiteral("Valor Produtos"), nota,
                                QStringLiteral("TOTAL_PRODUTOS"), 8, 22, 100);
    DBEdit14 = CriaEdit(this, Panel3, QStringLiteral("DBEdit14"), QStringLiteral("Valor Frete"), nota,
                        QStringLiteral("FRETE"), 116, 22, 90);
    DBEdit18 = CriaEdit(this, Panel3, QStringLiteral("DBEdit18"), QStringLiteral("Alíquota Frete"), nota,
                        QStringLiteral("ALIQUOTA_FRETE"), 214, 22, 80);
    DBEdit24 = CriaEdit(this, Panel3, QStringLiteral("DBEdit24"), QStringLiteral("Despesas Acessórias"), nota,
                        QStringLiteral("DESPESAS_ACESSORIAS"), 302, 22, 110);
    lblDESCONTO_VALOR = CriaLabel(this, Panel3, QStringLiteral("lblDESCONTO_VALOR"), QStringLiteral("Descontos"), 420, 6);
    edtDESCONTO_VALOR = CriaDBEdit(this, Panel3, QStringLiteral("edtDESCONTO_VALOR"), nota, QStringLiteral("DESCONTO_VALOR"),
                                   420, 22, 90);
    DBEdit15 = CriaEdit(this, Panel3, QStringLiteral("DBEdit15"), QStringLiteral("Valor IPI"), nota,
                        QStringLiteral("VALOR_IPI"), 518, 22, 90);
    DBEdit15->SetEnabled(false);
    txtICMSST = CriaEdit(this, Panel3, QStringLiteral("txtICMSST"), QStringLiteral("Subst. ICMS"), nota,
                         QStringLiteral("VALOR_ICMS_ST"), 616, 22, 90);
    txtICMSST->SetEnabled(false);
    DBEdit8 = CriaEdit(this, Panel3, QStringLiteral("DBEdit8"), QStringLiteral("Valor Total"), nota,
                       QStringLiteral("VALOR_TOTAL"), 714, 22, 110);

    // The date editors take their source and field through DataBinding(), not through the
    // labelled-field helper, which is why the helper gets a null source and an empty field name
    // and the binding follows on the next lines.
    cxDBDataSaida = CriaCampoRotulado<ui::TcxDBDateEdit>(this, Panel3, QStringLiteral("cxDBDataSaida"),
                                                          QStringLiteral("Saída"), nullptr, QString(), 8, 64, 100);
    cxDBDataSaida->DataBinding()->SetDataSource(nota);
    cxDBDataSaida->DataBinding()->SetDataField(QStringLiteral("DATA_SAIDA"));
    cxDBDataEmissao = CriaCampoRotulado<ui::TcxDBDateEdit>(this, Panel3, QStringLiteral("cxDBDataEmissao"),
                                                            QStringLiteral("Emissão"), nullptr, QString(), 112, 64, 100);
    cxDBDataEmissao->DataBinding()->SetDataSource(nota);
    cxDBDataEmissao->DataBinding()->SetDataField(QStringLiteral("DATA_EMISSAO"));
    Label25 = CriaLabel(this, Panel3, QStringLiteral("Label25"), QStringLiteral("Nº Complemento"), 375, 48);
    DBEdit21 = CriaDBEdit(this, Panel3, QStringLiteral("DBEdit21"), nota, QStringLiteral("NUMERO_COMPLEMENTO"), 384, 64, 90);
    DBCheckBox1 = CriaComponente<ui::TDBCheckBox>(this, Panel3, QStringLiteral("DBCheckBox1"));
    DBCheckBox1->SetCaption(QStringLiteral("Nota Impressa Manualmente"));
    DBCheckBox1->SetBounds(230, 66, 190, 17);
    // NOTA_MANUAL holds these two texts, so ticking the box writes 1 and clearing it writes 0.
    DBCheckBox1->SetValueChecked(QStringLiteral("1"));
    DBCheckBox1->SetValueUnchecked(QStringLiteral("0"));
    DBCheckBox1->SetDataSource(nota);
    DBCheckBox1->SetDataField(QStringLiteral("NOTA_MANUAL"));
    Label24 = CriaLabel(this, Panel3, QStringLiteral("Label24"), QStringLiteral("Selo Fiscal"), 714, 48);
    DBEdit19 = CriaDBEdit(this, Panel3, QStringLiteral("DBEdit19"), nota, QStringLiteral("SELO_FISCAL"), 714, 64, 110);
    DBEdit19->SetMaxLength(8);

    DBMemo1 = CriaCampoRotulado<ui::TDBMemo>(this, Panel3, QStringLiteral("DBMemo1"), QStringLiteral("Observações"), nota,
                                             QStringLiteral("OBSERVACOES_CORPO"), 8, 106, 430);
    DBMemo1->SetHeight(80);
    DBMemo2 = CriaCampoRotulado<ui::TDBMemo>(this, Panel3, QStringLiteral("DBMemo2"),
                                             QStringLiteral("Observações Adicionais"), nota,
                                             QStringLiteral("OBSERVACOES_ADICIONAIS"), 446, 106, 430);
    DBMemo2->SetHeight(80);

    PainelNotaReferencia = CriaPainel(this, TabSheet1, QStringLiteral("PainelNotaReferencia"), ui::alTop, 64);
    // Panels aligned to the top stack in the order of their Top values. Panel3 is 196 high, so 200
    // places this one below it.
    PainelNotaReferencia->SetTop(200);
    PainelNotaReferencia->SetVisible(false);
    GroupBox2 = CriaComponente<ui::TGroupBox>(this, PainelNotaReferencia, QStringLiteral("GroupBox2"));
    GroupBox2->SetCaption(QStringLiteral("Nota Referenciada"));
    GroupBox2->SetAlign(ui::alClient);
    // The referenced note is searched or typed by number, species and series; its date is shown.
    DBEdtNotaRef = CriaEdit(this, GroupBox2, QStringLiteral("DBEdtNotaRef"), QStringLiteral("Número"), nota,
                            QStringLiteral("NUMERO_NOTA_REFERENCIADA"), 8, 34, 90);
    B_Nota_Referencia = CriaBotaoPesquisa(this, GroupBox2, QStringLiteral("B_Nota_Referencia"), 100, 34);
    DBEdtEspecieRef = CriaEdit(this, GroupBox2, QStringLiteral("DBEdtEspecieRef"), QStringLiteral("Espécie"), nota,
                               QStringLiteral("ESPECIE_REFERENCIADA"), 134, 34, 60);
    DBEdtSerieRef = CriaEdit(this, GroupBox2, QStringLiteral("DBEdtSerieRef"), QStringLiteral("Série"), nota,
                             QStringLiteral("SERIE_REFERENCIADA"), 202, 34, 50);
    DBEdtDataRef = CriaEdit(this, GroupBox2, QStringLiteral("DBEdtDataRef"), QStringLiteral("Emissão"), nota,
                            QStringLiteral("DATA_EMISSAO_REFERENCIADA"), 260, 34, 90);
    DBEdtDataRef->SetReadOnly(true);
    DBEdtDataRef->SetColor(ui::clBtnFace);

    PainelCupomFiscal = CriaPainel(this, TabSheet1, QStringLiteral("PainelCupomFiscal"), ui::alTop, 50);
    // Follows the referenced note panel, which spans 200 to 264; 270 keeps the coupon panel last
    // in the stack.
    PainelCupomFiscal->SetTop(270);
    PainelCupomFiscal->SetVisible(false);
    CriaLabel(this, PainelCupomFiscal, QStringLiteral("LbCupomFiscal"), QStringLiteral("Cupom Fiscal Referenciado"), 8, 2);
    DBEdit26 = CriaEdit(this, PainelCupomFiscal, QStringLiteral("DBEdit26"), QStringLiteral("Equipamento ECF"), nota,
                        QStringLiteral("CODIGO_PDV"), 180, 20, 70);
    b_ecf = CriaBotaoPesquisa(this, PainelCupomFiscal, QStringLiteral("b_ecf"), 252, 20);
    DBText7 = CriaTexto(this, PainelCupomFiscal, QStringLiteral("DBText7"), nota, QStringLiteral("NOME_PDV"), 280, 20, 174);
    DBEdit25 = CriaEdit(this, PainelCupomFiscal, QStringLiteral("DBEdit25"), QStringLiteral("Nº Cupom"), nota,
                        QStringLiteral("NUMERO_CUPOM_FISCAL"), 462, 20, 90);
    btnPesquisaCupom = CriaBotaoPesquisa(this, PainelCupomFiscal, QStringLiteral("btnPesquisaCupom"), 554, 20);
    cxDBDateEdit1 = CriaCampoRotulado<ui::TcxDBDateEdit>(this, PainelCupomFiscal, QStringLiteral("cxDBDateEdit1"),
                                                          QStringLiteral("Data Emissão"), nullptr, QString(), 584, 20, 100);
    cxDBDateEdit1->DataBinding()->SetDataSource(nota);
    cxDBDateEdit1->DataBinding()->SetDataField(QStringLiteral("DATA_EMISSAO_CUPOM_FISCAL"));
}

// Builds the carrier, freight, vehicle and volume fields straight on the tab sheet, without a
// panel of their own. AtivaDesativaTela therefore reaches them through PageControl1, and
// habilita_campos_transportadora frees part of them again for stock transfers.
void TF_Nota_Avulsa_Detalhe::CriaTransporte(db::TDataSource* nota)
{
    ui::TTabSheet* t = TabSheetTrans;
    DBEdit11 = CriaEdit(this, t, QStringLiteral("DBEdit11"), QStringLiteral("Transportadora"), nota,
                        QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), 8, 22, 70);
    b_transportadora = CriaBotaoPesquisa(this, t, QStringLiteral("b_transportadora"), 80, 22);
    DBText11 = CriaTexto(this, t, QStringLiteral("DBText11"), nota, QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"), 108, 22, 310);
    CriaLabel(this, t, QStringLiteral("LbModalidadeFrete"), QStringLiteral("Modalidade Frete"), 430, 6);
    // Shows DESCRICAO but stores CODIGO in TIPO_FRETE: choosing the line that begins with "0 - "
    // writes 'C'. The list stays empty until FormShow sets the XML version and opens
    // Q_ModalidadeFrete.
    DBLookupComboBox2 = CriaLookupCombo(this, t, QStringLiteral("DBLookupComboBox2"), 430, 22, 330, nota,
                                        QStringLiteral("TIPO_FRETE"), DS_ModalidadeFrete, QStringLiteral("CODIGO"),
                                        QStringLiteral("DESCRICAO"));

    edtPesagem = CriaEdit(this, t, QStringLiteral("edtPesagem"), QStringLiteral("Pesagem"), nota, QStringLiteral("ID_PESAGEM"),
                          8, 64, 70);
    btnPesagem = CriaBotaoPesquisa(this, t, QStringLiteral("btnPesagem"), 80, 64);
    DBEdit12 = CriaEdit(this, t, QStringLiteral("DBEdit12"), QStringLiteral("Placa"), nota, QStringLiteral("PLACA_VEICULO"),
                        116, 64, 80);
    DBEdit23 = CriaEdit(this, t, QStringLiteral("DBEdit23"), QStringLiteral("UF"), nota, QStringLiteral("UF_PLACA"),
                        204, 64, 36);
    DBEdit3 = CriaEdit(this, t, QStringLiteral("DBEdit3"), QStringLiteral("Espécie Volumes"), nota,
                       QStringLiteral("ESPECIE_VOLUMES"), 248, 64, 110);
    DBEdit7 = CriaEdit(this, t, QStringLiteral("DBEdit7"), QStringLiteral("Qtd. Volumes"), nota,
                       QStringLiteral("QUANTIDADE_VOLUMES"), 366, 64, 80);
    DBEdit9 = CriaEdit(this, t, QStringLiteral("DBEdit9"), QStringLiteral("Peso Líquido"), nota,
                       QStringLiteral("PESO_LIQUIDO"), 454, 64, 90);
    DBEdit10 = CriaEdit(this, t, QStringLiteral("DBEdit10"), QStringLiteral("Peso Bruto"), nota,
                        QStringLiteral("PESO_BRUTO"), 552, 64, 90);

    // The port of shipment concerns exports only: FormShow shows this panel when the category's
    // SUB_OPERACAO is "EXP" and hides it otherwise.
    pnlEmbarque = CriaPainel(this, t, QStringLiteral("pnlEmbarque"), ui::alNone);
    pnlEmbarque->SetBounds(4, 96, 600, 48);
    pnlEmbarque->SetBevelOuter(ui::bvNone);
    pnlEmbarque->SetVisible(false);
    DBEditporto = CriaEdit(this, pnlEmbarque, QStringLiteral("DBEditporto"), QStringLiteral("Porto Embarque"), nota,
                           QStringLiteral("SEQUENCIAL_PORTO"), 4, 20, 70);
    btnportoEmbarque = CriaBotaoPesquisa(this, pnlEmbarque, QStringLiteral("btnportoEmbarque"), 76, 20);
    DBTextEmbarque = CriaTexto(this, pnlEmbarque, QStringLiteral("DBTextEmbarque"), nota, QStringLiteral("DESC_PORTO"),
                               104, 20, 400);
}

void TF_Nota_Avulsa_Detalhe::CriaAbas()
{
    CriaAbaItens();
    CriaAbaTitulos();
    CriaAbaDocumentos();
    CriaAbaContainer();
    cxGrid1 = CriaGrade(this, TabSheet5, QStringLiteral("cxGrid1"), DS_Divergencias,
                        {{"DESCRICAO", "Descrição"}, {"VALOR_A", "Valor A"}, {"VALOR_B", "Valor B"}});
    // The width goes to the column by position, so DESCRICAO must stay first in the list above.
    cxGrid1->Columns()->Items(0)->SetWidth(520);
}

void TF_Nota_Avulsa_Detalhe::FormCreate(core::TObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
}

// True while the invoice row is being changed or inserted. A missing dataset counts as not
// editing, so callers may ask before an invoice is there.
bool TF_Nota_Avulsa_Detalhe::EmEdicao() const
{
    db::TDataSet* n = Nota();
    return n && (n->State() == db::dsEdit || n->State() == db::dsInsert);
}

// Leaves a row that is already in edit or insert state untouched, so a new invoice stays an
// insert. Unlike EmEdicao it needs the dataset to exist.
void TF_Nota_Avulsa_Detalhe::EditaNota()
{
    if (!EmEdicao())
        Nota()->Edit();
}

// Reads the key from whichever row is current at that moment. Code that closes or moves the
// dataset must take the key beforehand and keep it, as FormClose does.
QVariant TF_Nota_Avulsa_Detalhe::Chave() const
{
    return Nota()->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
}

// Guards a save against another user's change: it locks the invoice row, compares the stored
// situation with the one this window read, and aborts on a difference. An invoice read as open and
// since issued comes back as 'I', so the user is told it is "Emitida" and nothing is written. Call
// it inside the transaction that does the saving, since the FOR UPDATE lock lasts only as long as
// that transaction.
void TF_Nota_Avulsa_Detalhe::ExigeSituacaoComoLida()
{
    // A null situation is returned as one blank, and both sides are trimmed before comparing, so
    // null, blank and empty all count as the same open situation.
    auto q = Comando(QStringLiteral("SELECT /*PRG #4486*/ NVL(SITUACAO, ' ') FROM NORIX_MAT.NOTA_SAIDA\n"
                                    " WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA FOR UPDATE"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
    q->Open();
    db::TField* situacao = Nota()->FieldByName(QStringLiteral("SITUACAO"));
    // The old value is used because the window itself may already have put a new situation in the
    // row; the current value would then look like someone else's change. An inserted row has no
    // earlier situation and is compared as empty.
    const QString lida = Nota()->State() == db::dsInsert ? QString() : situacao->OldValue().toString();
    // No row is normal for an invoice not yet stored, and the save may go on. For an existing
    // invoice it means the record was deleted meanwhile.
    if (q->IsEmpty()) {
        if (Nota()->State() == db::dsInsert)
            return;
        ui::MessageDlg(QStringLiteral("A nota foi excluída por outro usuário! Nada foi gravado."), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    const QString agora = q->Fields(0)->AsString().trimmed();
    if (agora == lida.trimmed())
        return;
    // Situations other than these four letters, blank included, are described as open.
    const QString descricao = agora == u"G"   ? QStringLiteral("Em Emissão")
                              : agora == u"I" ? QStringLiteral("Emitida")
                              : agora == u"C" ? QStringLiteral("Cancelada")
                              : agora == u"R" ? QStringLiteral("Denegada")
                                              : QStringLiteral("Aberta");
    ui::MessageDlg(QStringLiteral("A nota foi alterada por outro usuário e agora está \"%1\"! Nada foi gravado; saia da "
                                  "nota e abra-a novamente.")
                       .arg(descricao),
                   ui::mtError, {ui::mbOK});
    // Abort raises EAbort, which unwinds the save without a second message; B_GravaClick passes it
    // on unchanged.
    core::Abort();
}

// Binds the query to the current invoice and reads it afresh. Closing first is needed because the
// new parameter value takes effect only on the next open. The query must have a parameter named
// SEQUENCIAL_NOTA_SAIDA.
void TF_Nota_Avulsa_Detalhe::ReabrePelaNota(db::TQuery* q)
{
    q->Close();
    q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
    q->Open();
}

// Runs at each showing and settles everything that depends on the invoice, so nothing from an
// earlier showing may be relied on. The order matters: rights before consulta_, parameters before
// the freight types, and the general locking by AtivaDesativaTela before the single controls that
// must differ from it.
void TF_Nota_Avulsa_Detalhe::FormShow(core::TObject* Sender)
{
    FirstTabField = DBEdit4;
    TF_DetailGrid2::FormShow(Sender);
    // The rights as they are now: the list may show this window without the base reading them.
    LeDireitos();
    // Taken after the rights have been read again. Either a window opened for viewing or a missing
    // update right sets it, and from then on the tab change and the close skip their writes.
    consulta_ = SomenteConsulta || NO_Update;
    db::TDataSet* n = Nota();
    const auto campo = [&](const char* c) { return n->FieldByName(QLatin1String(c)); };

    {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ParametrosNFe"), QStringLiteral(
            R"(SELECT /*PRG#4492*/ UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)")));
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(EmpresaAtual());
        q->Open();
        // A company without a parameter row is treated as not using NF-e, with both values 0.
        utiliza_nfe = q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
        tipo_ambiente = q->IsEmpty() ? 0 : q->Fields(1)->AsInteger();
    }

    MainTable = Lista()->Q_Nota_Saida;
    // Species, series and number as they were on opening. SugereNumeroNota compares with them and
    // gives the number back if the user returns to the same pair.
    serie_inicial = campo("SERIE")->AsString();
    especie_inicial = campo("ESPECIE")->AsString();
    nota_inicial = campo("NOTA_SAIDA")->AsFloat();

    const auto categoria = BuscaRegistroCampos(
        QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"),
        QStringLiteral("NFE_TRANSMITIDA_FORA_SISTEMA, SUB_OPERACAO, OBRIGATORIO_TITULO_RECEBER, NOTA_TRANSFERENCIA_ICMS"),
        QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value());
    // Without a category the result is an invalid variant, which converts to 0 or an empty text.
    // The title rule then becomes 0, and since only 2 suppresses titles, such an invoice still has
    // them generated.
    const auto valorCategoria = [&](const char* c) {
        return categoria ? categoria->ParamByName(QLatin1String(c))->Value() : QVariant();
    };
    // Only switches the button on. For a window that may not write, AtivaDesativaTela switches it
    // off again further down.
    if (valorCategoria("NFE_TRANSMITIDA_FORA_SISTEMA").toInt() == 1)
        b_conferir_nota->SetEnabled(true);
    Fechar1->SetEnabled(true);
    pnlEmbarque->SetVisible(valorCategoria("SUB_OPERACAO").toString() == QLatin1String("EXP"));
    vObrigatorioTituloReceber = valorCategoria("OBRIGATORIO_TITULO_RECEBER").toInt();
    NFE_transferencia_icms = valorCategoria("NOTA_TRANSFERENCIA_ICMS").toDouble();

    PageControl1->SetActivePage(TabSheet1);
    ReabrePelaNota(Q_Item_Servico);
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(campo("CODIGO_EMPRESA")->Value());
    Q_Parametros->Open();
    Q_ModalidadeFrete->Close();
    // The version must be set before the freight query is opened, and it comes from Q_Parametros,
    // which is therefore opened first. A company without parameters falls back to 3.10, the same
    // default the parameter query uses for a null version.
    Q_ModalidadeFrete->ParamByName(QStringLiteral("VERSAO_XML_NFE"))->SetValue(
        Q_Parametros->IsEmpty() ? QStringLiteral("3.10") : Q_Parametros->FieldByName(QStringLiteral("VERSAO_XML_NFE"))->AsString());
    Q_ModalidadeFrete->Open();

    const bool transmitidaFora = NFeTrasmitidaForaSistema();
    B_Cancela->SetEnabled(campo("SITUACAO_NOTA")->AsString() != QLatin1String("C") && !consulta_);
    // Three conditions must hold together: transmitted outside the system, situation 'I', and a
    // window that may write. An issued invoice the system transmitted itself does not show the
    // button.
    B_Cancela->SetVisible(transmitidaFora && campo("SITUACAO")->AsString() == QLatin1String("I") && !consulta_);

    const bool numeracaoControlada = Q_Parametros->FieldByName(QStringLiteral("CONTROLA_NUMERACAO_NOTA"))->AsInteger() == 1;
    // The identifying fields are closed when the system controls the numbering, or when NF-e use
    // and environment are both 1. With numbering uncontrolled, NF-e in use and environment 2, the
    // second branch runs and number, species and series are enabled.
    if (numeracaoControlada || (utiliza_nfe == 1 && tipo_ambiente == 1)) {
        for (ui::TDBEdit* e : {DBEdit2, DBEdit4, DBEdit5, DBEdit_ChaveAcessoNFe})
            e->SetEnabled(false);
        DBEdit_ChaveAcessoNFe->SetColor(ui::clBtnFace);
        // The species edit, named as first field at the start of this method, has just been
        // disabled, so the focus goes to the category if it can take it.
        if (DBEdit17->Enabled() && DBEdit17->CanFocus())
            DBEdit17->SetFocus();
    } else {
        for (ui::TDBEdit* e : {DBEdit2, DBEdit4, DBEdit5})
            e->SetEnabled(true);
    }

    const bool selo = Q_Parametros->FieldByName(QStringLiteral("UTILIZA_SELO_FISCAL"))->AsInteger() == 1;
    DBEdit19->SetVisible(selo);
    DBEdit19->SetEnabled(selo);
    Label24->SetVisible(selo);
    if (selo)
        campo("SELO_FISCAL")->EditMask = QStringLiteral("0000000 0");

    const bool complemento = LeConfiguracao(QStringLiteral("VISUALIZA_NUMERO_COMPLEMENTO")).toInt() == 1;
    Label25->SetVisible(complemento);
    DBEdit21->SetVisible(complemento);
    // With the complement shown, its edit spans 225 to 315, so the check box moves from 230 to 322
    // to clear it. Without it the check box returns to 230.
    Label25->SetLeft(complemento ? 216 : 375);
    DBEdit21->SetLeft(complemento ? 225 : 384);
    DBCheckBox1->SetLeft(complemento ? 322 : 230);

    ReabrePelaNota(Q_Tributacao);
    // The second part of the mask, 0, keeps the blank out of the stored value: ABC1D23 is shown as
    // "ABC 1D23" and saved without the space. The letter-or-digit position after the first number
    // admits both plate styles, ABC1234 and ABC1D23.
    campo("PLACA_VEICULO")->EditMask = QStringLiteral("aaa 9a99;0;_");

    const QString calculo = LeConfiguracao(QStringLiteral("calculo_faturamento")).toString();
    DBCheckBox1->SetVisible(calculo == QLatin1String("METODO_A"));

    // Only an explicit 0 or 1 changes the order controls; null or another value leaves them as
    // they are. Null is tested first because it would convert to 0 and hide them.
    const QVariant pedido = BuscaValorCampo(QStringLiteral("NORIX_VEN.PARAMETROS"), QStringLiteral("exibir_pedido_nota_avulsa"),
                                            QStringLiteral("CODIGO_EMPRESA"), QString(), EmpresaAtual());
    if (!pedido.isNull() && (pedido.toInt() == 0 || pedido.toInt() == 1))
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{LabelPedido, DBEditPedido, DBTextPedido, b_pedido})
            c->SetVisible(pedido.toInt() == 1);

    // Limited to new invoices, so opening an existing one does not overwrite the remarks already
    // saved.
    if (calculo == QLatin1String("METODO_E") && n->State() == db::dsInsert)
        campo("OBSERVACOES_ADICIONAIS")->SetValue(
            QStringLiteral("ICMS DIFERIDO NOS TERMOS DO ARTIGO 364 DO RICMS / 00 - DECRETO 45.490/00."));

    ConfiguraPaineisCategoria();

    // The coupon reference is frozen once the electronic invoice is in situation 'A'. A new
    // invoice is skipped, and the panel's visibility is tested after the panels have been set up
    // for the category.
    if (PainelCupomFiscal->Visible() && n->State() == db::dsEdit) {
        const bool autorizada = BuscaValorCampo(QStringLiteral("NORIX_NFE.NOTA_FISCAL"), QStringLiteral("SITUACAO"),
                                                QStringLiteral("ID_NOTA_FISCAL"), QString(), campo("ID_NOTA_FISCAL")->Value())
                                    .toString() == QLatin1String("A");
        b_ecf->SetEnabled(!autorizada);
        btnPesquisaCupom->SetEnabled(!autorizada);
        for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{DBEdit26, DBEdit25, cxDBDateEdit1}) {
            c->SetEnabled(!autorizada);
            // The date editor takes its colour through its Style, the two plain edits directly,
            // hence the branch inside the loop.
            if (c == cxDBDateEdit1)
                cxDBDateEdit1->Style()->SetColor(autorizada ? ui::clMenu : ui::clWindow);
            else
                c->SetColor(autorizada ? ui::clMenu : ui::clWindow);
        }
    }

    const QString situacao = campo("SITUACAO")->AsString();
    // A blank situation is checked first because contains() would find it in the protected
    // letters. Blank therefore opens the invoice for editing, while 'I' gives false, locks the
    // fields and turns the button into "Reabrir".
    AtivaDesativaTela(situacao.isEmpty() || !SituacoesProtegidas.contains(situacao));
    RecarregaTitulos();

    valida_cfop = campo("VALIDA_CFOP")->AsInteger();
    // Placed after AtivaDesativaTela, which works on everything in PageControl1, this edit and its
    // label included; set earlier, the state could be overwritten there.
    edtDESCONTO_VALOR->SetEnabled(false);
    lblDESCONTO_VALOR->SetEnabled(false);

    tbsContainer->SetTabVisible(CategoriaInformaOS(campo("SEQUENCIAL_CATEGORIA_PEDIDO")->AsFloat()));
    ReabrePelaNota(Q_Container);
}

// Status tells whether the invoice is open, not whether the user may edit. The captions follow
// Status alone: true offers to close the invoice, false to reopen it. The fields also require that
// the window may write, so an open invoice shown for viewing reads "Fechar" with its fields
// locked.
void TF_Nota_Avulsa_Detalhe::AtivaDesativaTela(bool Status)
{
    b_conferir_nota->SetCaption(Status ? QStringLiteral("Fec&har") : QStringLiteral("&Reabrir"));
    b_conferir_nota->SetHint(Status ? QStringLiteral("Efetua o Fechamento da Nota Fiscal") : QStringLiteral("Reabri a Nota Fiscal"));
    Fechar1->SetCaption(Status ? QStringLiteral("Fecha&r") : QStringLiteral("&Reabrir"));
    // Opened to be looked at, the window frees nothing, whatever the invoice's situation.
    const bool edita = Status && !consulta_;
    // Everything is locked for a stock transfer as well; the block below then releases the few
    // parts that may still change, so it has to come afterwards.
    HabilitaControles(*Panel1, edita && !Transferencia);
    HabilitaControles(*PageControl1, edita && !Transferencia);
    if (edita && Transferencia) {
        // A stock transfer keeps what the transfer wrote: only its number, remarks and transport.
        DBEdit2->SetReadOnly(false);
        DBMemo1->SetEnabled(true);
        DBMemo2->SetEnabled(true);
        habilita_campos_transportadora();
    }
    // Comes after the captions and overrides the enabling done in FormShow, where an invoice
    // transmitted outside the system switches the button on regardless of rights.
    if (consulta_) {
        b_conferir_nota->SetEnabled(false);
        Fechar1->SetEnabled(false);
    }
    HabilitaBotoesItens();
    // FormShow calls this method before it reloads the titles and opens the containers, so on a
    // first showing those queries may still be closed. Each refresh is skipped until its query is
    // active.
    if (Q_Titulo_Receber->Active())
        HabilitaBotoesTitulos();
    if (Q_Tributacao->Active())
        Q_TributacaoAfterScroll(*Q_Tributacao);
    if (Q_Container->Active())
        Q_ContainerAfterOpen(*Q_Container);
}

// Frees the carrier with its lookup, the volume species and quantity, the two weights, and the
// plate with its state. The freight type and the weighing are not among them and keep the lock set
// by AtivaDesativaTela.
void TF_Nota_Avulsa_Detalhe::habilita_campos_transportadora()
{
    DBEdit11->SetReadOnly(false);
    b_transportadora->SetEnabled(true);
    for (ui::TDBEdit* e : {DBEdit3, DBEdit7, DBEdit9, DBEdit10, DBEdit12, DBEdit23})
        e->SetReadOnly(false);
}

// Runs only while the row is being edited and the company's numbering is controlled. Opened as
// series 1 with number 100, a change to series 2 asks the list for the next number of that species
// and series; going back to series 1 restores 100 without asking for another.
void TF_Nota_Avulsa_Detalhe::SugereNumeroNota()
{
    if (!EmEdicao() || Q_Parametros->FieldByName(QStringLiteral("CONTROLA_NUMERACAO_NOTA"))->AsInteger() != 1)
        return;
    db::TDataSet* n = Nota();
    const QString serie = n->FieldByName(QStringLiteral("SERIE"))->AsString();
    const QString especie = n->FieldByName(QStringLiteral("ESPECIE"))->AsString();
    if (serie == serie_inicial && especie == especie_inicial) {
        n->FieldByName(QStringLiteral("NOTA_SAIDA"))->SetValue(nota_inicial);
        return;
    }
    n->FieldByName(QStringLiteral("NOTA_SAIDA"))->SetValue(Lista()->ProximoNumero(
        n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value(), especie, serie));
}

void TF_Nota_Avulsa_Detalhe::DBEdit4Exit(core::TObject* Sender)
{
    SugereNumeroNota();
}

void TF_Nota_Avulsa_Detalhe::DBEdit5Exit(core::TObject* Sender)
{
    SugereNumeroNota();
}

// The page has already changed when this event arrives, so refusing it means switching back to the
// first tab. Otherwise a pending edit is saved first, so that the queries of the new tab find a
// stored invoice, and then only the chosen tab's data is read.
void TF_Nota_Avulsa_Detalhe::PageControl1Change(core::TObject* Sender)
{
    if (DBEdit1->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Cliente não informado, não é permitido mudar de aba antes de informar o cliente!"),
                       ui::mtInformation, {ui::mbOK});
        PageControl1->SetActivePage(TabSheet1);
        return;
    }
    db::TDataSet* n = Nota();
    if (EmEdicao() && !consulta_) {
        // Saving ends the edit, so it is resumed at once to let the user go on typing. The saved
        // species, series and number become the new starting point for SugereNumeroNota. A check
        // that fails in Grava leaves by exception, and the tab's data is then not loaded.
        Grava();
        EditaNota();
        serie_inicial = n->FieldByName(QStringLiteral("SERIE"))->AsString();
        especie_inicial = n->FieldByName(QStringLiteral("ESPECIE"))->AsString();
        nota_inicial = n->FieldByName(QStringLiteral("NOTA_SAIDA"))->AsFloat();
    }
    ui::TTabSheet* aba = PageControl1->ActivePage();
    if (aba == TabTitulos) {
        ReabrePelaNota(Q_Titulo_Receber);
        // Generating titles writes: never from a window opened to look.
        if (!consulta_ && vObrigatorioTituloReceber != 2 && Q_Titulo_Receber->IsEmpty()) {
            // Reached only when the invoice has no titles and the rule is not 2. The generation
            // runs in its own transaction, and the query is reopened afterwards because the rows
            // it had read were none.
            Q_Gera_Titulo->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(Chave());
            Q_Gera_Titulo->Database()->RunInTransaction([&] { Q_Gera_Titulo->ExecSQL(); });
            ReabrePelaNota(Q_Titulo_Receber);
        }
    } else if (aba == TabSheet4) {
        // Reprocessing the taxes is offered for Brazilian companies only; the country is looked up
        // from the invoice's company each time the tab is chosen.
        b_ReprocessaTributacao->SetVisible(nota_avulsa::PaisEmpresa(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value())
                                           == QLatin1String("55"));
    } else if (aba == TabSheet5) {
        ReabrePelaNota(Q_Divergencias);
    } else if (aba == TabDocumentosReferenciados) {
        ReabrePelaNota(Q_NotaSaidaDocumentos);
    }
}

// The window closes only if the save went through, since an exception leaves before Close(). The
// EAbort handler stands before the general one so that a silent abort is not turned into an error
// with a message; other failures are raised again as a plain core::Exception carrying their text.
void TF_Nota_Avulsa_Detalhe::B_GravaClick(core::TObject* Sender)
{
    try {
        Grava();
    } catch (const core::EAbort&) {
        throw;   // a refused check has shown its message already
    } catch (const core::Exception& e) {
        throw core::Exception(e.message());
    } catch (const std::exception& e) {
        throw core::Exception(QString::fromUtf8(e.what()));
    }
    Close();
}

void TF_Nota_Avulsa_Detalhe::B_NovoClick(core::TObject* Sender)
{
    TF_DetailGrid2::B_NovoClick(Sender);
    DBEdit1->SetEnabled(true);
}

// The base runs first because it may set the action to caNone, in which case nothing here may
// touch the data. Then missing titles are offered, and last the list is read again.
void TF_Nota_Avulsa_Detalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    TF_DetailGrid2::FormClose(Sender, Action);
    // The user kept the window open: no question, and the typed values stay.
    if (Action == ui::caNone)
        return;
    db::TDataSet* n = Nota();
    if (!n || !n->Active() || n->IsEmpty())
        return;
    // Read now because the list query is closed below and the key is needed to find the invoice
    // afterwards.
    const QVariant chave = Chave();
    // The conditions run from cheap to costly: flags and fields first, then the count in the
    // database, and the question last. The user is thus asked only when the window may write, the
    // rule is not 2, payment condition and collection species are both filled, and the count is 0.
    if (!consulta_ && vObrigatorioTituloReceber != 2 && !n->FieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"))->IsNull()
        && !n->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->IsNull()
        && BuscaValorCampo(QStringLiteral("NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER"), QStringLiteral("COUNT(1)"),
                           QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QString(), chave)
                   .toInt() == 0
        && ui::MessageDlg(QStringLiteral("Não existe título gerado para esta nota! Deseja gerar um título neste momento?"),
                          ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        Q_Gera_Titulo->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->SetValue(chave);
        Q_Gera_Titulo->Database()->RunInTransaction([&] { Q_Gera_Titulo->ExecSQL(); });
    }
    db::TQuery* lista = Lista()->Q_Nota_Saida;
    // Closing and reopening fetches what was saved here and by others, but loses the position, so
    // the invoice is located again by its key.
    lista->Close();
    lista->Open();
    lista->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), chave);
}

void TF_Nota_Avulsa_Detalhe::DBGrid1TitleClick(ui::TColumn* Column)
{
    OrdenaColuna(DBGrid1, Column);
}

void TF_Nota_Avulsa_Detalhe::DBGrid2TitleClick(ui::TColumn* Column)
{
    OrdenaColuna(DBGrid2, Column);
}

void TF_Nota_Avulsa_Detalhe::DBGrid3TitleClick(ui::TColumn* Column)
{
    OrdenaColuna(DBGrid3, Column);
}
