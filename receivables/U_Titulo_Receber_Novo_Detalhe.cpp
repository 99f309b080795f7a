/*
 * Runs the detail window of one receivable title. The window keeps no copy of the record: its
 * controls are bound to the list's query, so reading, editing, posting and reloading all act on
 * the list's current row. The constructor builds controls and handlers, the show step then opens
 * or locks them for the title at hand, and tab changes decide part of that again. Saving keeps the
 * observation lines in step with the title. Approval and boleto actions check the stored state
 * first and then store or open other windows. One flag tells whether a boleto is asked for here or
 * by the list's run over marked titles, which turns messages into recorded problems.
 */
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "core/FormatFloat.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "framework/U_Notify.h"
#include "receivables/U_GerarParcelasContasReceber.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"
#include "receivables/U_Titulo_Receber_Novo.h"

TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;

using namespace U_NORIX;

namespace {

// Packs a colour with red in the lowest byte, then green, then blue. Rgb(0, 158, 15) gives 0 + 158
// * 256 + 15 * 65536 = 1023488, that is 0x0F9E00. Each part has to lie in 0 to 255, since a larger
// one would spill into the next byte.
constexpr ui::TColor Rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

} // namespace

// The list is held as a plain pointer and its data source is taken at once, so DS_Titulo_Receber
// has to exist before this window is created, and the list has to outlive it. Containers are
// created before what they hold, because each helper is given its parent. Editing rights are not
// settled here: they depend on the title and are set at every show.
TF_Titulo_Receber_Novo_Detalhe::TF_Titulo_Receber_Novo_Detalhe(core::TComponent* owner, TF_Titulo_Receber_Novo* lista)
    : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"));
    SetCaption(QStringLiteral("Detalhes do Título a Receber"));
    // The fixed positions below count on this width: the widest header row ends at 665 + 200 =
    // 865, within 900. The header panel's 178 pixels likewise hold the origin group, which ends at
    // 128 + 44 = 172.
    SetClientWidth(900);
    SetClientHeight(600);
    db::TDataSource* fonte = lista->DS_Titulo_Receber;

    b_parcela = CriaBotao(this, ToolBar1, QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"),
                          QStringLiteral("Gera as parcelas do Título"), 100, 26);
    b_parcela->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::b_parcelaClick);
    // One instalment window is made here and used again at each click. b_parcelaClick reaches it
    // through this global pointer, so it has to be set before the button can be pressed.
    F_GerarParcelasContasReceber = new TF_GerarParcelasContasReceber(this, this);
    B_EnviarAprovacao = CriaBotao(this, ToolBar1, QStringLiteral("B_EnviarAprovacao"), QStringLiteral("Enviar Aprovação"),
                                  QStringLiteral("Enviar Título para Aprovação"), 120, 26);
    B_EnviarAprovacao->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::B_EnviarAprovacaoClick);
    // Stays hidden until AjustaBotaoAprovacao finds a title that needs approval.
    B_EnviarAprovacao->SetVisible(false);

    Panel_Cabecalho = CriaPainel(this, this, QStringLiteral("Panel_Cabecalho"), ui::alTop, 178);
    ui::TWinControl* cab = Panel_Cabecalho;
    // Makes a bound edit with its caption label. Captions go through fromUtf8 because they carry
    // accents, while component and column names are plain ASCII. The label can be found later
    // under "Lb_" plus the edit's name, which the code below uses to change or hide some captions.
    const auto edit = [&](ui::TWinControl* pai, const char* nome, const char* coluna, const char* legenda, int left,
                          int top, int width) {
        return CriaCampoRotulado<ui::TDBEdit>(this, pai, QLatin1String(nome), QString::fromUtf8(legenda), fonte,
                                              QLatin1String(coluna), left, top, width);
    };
    // Makes the grey, read-only box for a description that belongs to a code or is worked out
    // elsewhere. It is left out of the tab order, so the keyboard goes from one code to the next.
    // It has no caption of its own; where one is needed a label is added by hand.
    const auto nome = [&](ui::TWinControl* pai, const char* n, const char* coluna, int left, int top, int width) {
        ui::TDBEdit* e = CriaDBEdit(this, pai, QLatin1String(n), fonte, QLatin1String(coluna), left, top, width);
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(ui::clBtnFace);
        return e;
    };
    // Places the search button between a code and its description. For the local company the edit
    // ends at 8 + 45 = 53, the button stands at 55 and the name begins at 78; the other coded
    // fields follow the same spacing.
    const auto botao = [&](ui::TWinControl* pai, const char* n, int left, int top) {
        return CriaBotaoPesquisa(this, pai, QLatin1String(n), left, top);
    };
    const auto data = [&](ui::TWinControl* pai, const char* n, const char* coluna, const char* legenda, int left,
                          int top) {
        return CriaCampoRotulado<ui::TDBDateEdit>(this, pai, QLatin1String(n), QString::fromUtf8(legenda), fonte,
                                                  QLatin1String(coluna), left, top, 105);
    };
    DBEdit_EmpresaLocal = edit(cab, "DBEdit_EmpresaLocal", "CODIGO_EMPRESA_LOCAL", "Local", 8, 22, 45);
    b_EmpresaLocal = botao(cab, "b_EmpresaLocal", 55, 22);
    DBEdit_NomeEmpresaLocal = nome(cab, "DBEdit_NomeEmpresaLocal", "RAZAO_SOCIAL_EMPRESA_ORIGEM", 78, 22, 200);
    DBEdit_Empresa = edit(cab, "DBEdit_Empresa", "CODIGO_EMPRESA", "Empresa", 290, 22, 45);
    b_Empresa = botao(cab, "b_Empresa", 337, 22);
    DBEdit_NomeEmpresa = nome(cab, "DBEdit_NomeEmpresa", "RAZAO_SOCIAL_EMPRESA", 360, 22, 200);
    DBEdit_Chave = edit(cab, "DBEdit_Chave", "CHAVE", "Chave", 572, 22, 80);
    // The key needs a caption, which the nome helper does not give, so it is made with edit and
    // then closed to typing by hand.
    DBEdit_Chave->SetReadOnly(true);
    DBEdit_Chave->SetTabStop(false);
    DBEdit_Chave->SetColor(ui::clBtnFace);
    DBEdit_Especie = edit(cab, "DBEdit_Especie", "CODIGO_ESPECIE", "Espécie", 8, 62, 45);
    b_Especie = botao(cab, "b_Especie", 55, 62);
    DBEdit_Numero = edit(cab, "DBEdit_Numero", "NUMERO_TITULO", "Número", 78, 62, 120);
    DBEdit_Cliente = edit(cab, "DBEdit_Cliente", "CODIGO_CLIENTE", "Cliente", 210, 62, 60);
    b_cliente = botao(cab, "b_cliente", 272, 62);
    DBEdit_RazaoSocial = nome(cab, "DBEdit_RazaoSocial", "RAZAO_SOCIAL_CLIENTE", 295, 62, 250);
    // This label is not bound to a field. FormShow fills it from the customer's record and
    // B_NovoClick empties it, so code that changes the customer has to refresh it as well.
    Lb_CGC = CriaLabel(this, cab, QStringLiteral("Lb_CGC"), QString(), 552, 66);
    edtCedente = edit(cab, "edtCedente", "CODIGO_CEDENTE", "Cedente", 8, 102, 60);
    DBEdit_NomeCedente = nome(cab, "DBEdit_NomeCedente", "RAZAO_SOCIAL_CEDENTE", 70, 102, 200);
    DBEdit_Emitente = edit(cab, "DBEdit_Emitente", "CODIGO_CLIENTE_EMITENTE", "Emitente", 282, 102, 60);
    b_Emitente = botao(cab, "b_Emitente", 344, 102);
    DBEdit_NomeEmitente = nome(cab, "DBEdit_NomeEmitente", "EMITENTE", 367, 102, 200);
    DBEdit_Agente = edit(cab, "DBEdit_Agente", "CODIGO_REPRESENTANTE", "Agente", 580, 102, 60);
    b_Agente = botao(cab, "b_Agente", 642, 102);
    DBEdit_NomeAgente = nome(cab, "DBEdit_NomeAgente", "RAZAO_SOCIAL_REPRESENTANTE", 665, 102, 200);
    AdrockDBRadioGroup1 = CriaComponente<ui::TDBRadioGroup>(this, cab, QStringLiteral("AdrockDBRadioGroup1"));
    AdrockDBRadioGroup1->SetCaption(QStringLiteral("Origem"));
    AdrockDBRadioGroup1->SetBounds(8, 128, 600, 44);
    AdrockDBRadioGroup1->SetDataSource(fonte);
    AdrockDBRadioGroup1->SetDataField(QStringLiteral("ORIGEM"));
    AdrockDBRadioGroup1->OnChange = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::AdrockDBRadioGroup1Change);
    {
        // Tuition titles ("Mensalidades") exist where the academic module is used.
        const bool academico = LeConfiguracao(QStringLiteral("UTILIZA_ACADEMICO")).toInt() == 1;
        // Each pair is a caption and the letter stored in ORIGEM. The order matters: FormShow lets
        // the user choose between the first two buttons on a new manual title, so "Diversos" and
        // "Previsões" have to stay in front.
        QList<std::pair<const char*, const char*>> origens = {
            {"Diversos", "D"}, {"Previsões", "P"}, {"Faturamento", "F"}, {"Contrato", "T"}, {"Adiantamento", "A"}};
        if (academico)
            origens.append(std::pair{"Mensalidades", "M"});
        origens.append(std::pair{"Conversão", "O"});
        // Items and Values are filled side by side, because the caption at one position belongs to
        // the letter at the same position. Adding to one list without the other would store the
        // wrong letter.
        for (const auto& [legenda, valor] : origens) {
            AdrockDBRadioGroup1->Items()->Add(QString::fromUtf8(legenda));
            AdrockDBRadioGroup1->Values()->Add(QLatin1String(valor));
        }
        // One column for each origin keeps them all on a single row, which the group's height of
        // 44 needs: six columns, or seven with the tuition titles.
        AdrockDBRadioGroup1->SetColumns(int(origens.size()));
    }
    Panel_Situacao = CriaComponente<ui::TPanel>(this, cab, QStringLiteral("Panel_Situacao"));
    Panel_Situacao->SetBounds(620, 136, 250, 32);
    // Shown and hidden together with the approval button by AjustaBotaoAprovacao; the colour comes
    // from PintaSituacaoAprovacao.
    Panel_Situacao->SetVisible(false);
    DBText_Situacao = CriaComponente<ui::TDBText>(this, Panel_Situacao, QStringLiteral("DBText_Situacao"));
    DBText_Situacao->SetBounds(8, 8, 236, 18);
    DBText_Situacao->SetDataSource(fonte);
    DBText_Situacao->SetDataField(QStringLiteral("DESCRICAO_SITUACAO_APROVACAO"));

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    // The numbers in the sheets' names do not follow the order of creation: TabSheet5 comes second
    // and TabSheet4 fourth. PageControl1Change compares the sheets themselves and not their
    // positions, so moving a page does not upset it.
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Documento"));
    TabSheet5 = CriaAba(this, PageControl1, QStringLiteral("TabSheet5"), QStringLiteral("Instruções"));
    TabBoleto = CriaAba(this, PageControl1, QStringLiteral("TabBoleto"), QStringLiteral("Boleto"));
    TabSheet4 = CriaAba(this, PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("Negociação"));
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Histórico Recebimento"));
    TabConversao = CriaAba(this, PageControl1, QStringLiteral("TabConversao"), QStringLiteral("Conversão"));
    TabSerasa = CriaAba(this, PageControl1, QStringLiteral("TabSerasa"), QStringLiteral("Serasa/PEFIN"));
    TabSheet7 = CriaAba(this, PageControl1, QStringLiteral("TabSheet7"), QStringLiteral("Lucros e Perdas"));
    TabSheet3 = CriaAba(this, PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("Observações"));
    TabSheet6 = CriaAba(this, PageControl1, QStringLiteral("TabSheet6"), QStringLiteral("Comentários"));
    TabSheet8 = CriaAba(this, PageControl1, QStringLiteral("TabSheet8"), QStringLiteral("Comissão"));
    TabSheet9 = CriaAba(this, PageControl1, QStringLiteral("TabSheet9"), QStringLiteral("Hist. Cancelamento Baixa"));
    PageControl1->OnChange = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::PageControl1Change);
    CriaAbaInstrucoes();
    CriaAbaSerasa();
    CriaAbaComentarios();
    CriaAbaLiquidacao();
    CriaAbasInformacoes();
    // Lists the title's stored boletos, the newest first, with the key as tie-break for two made
    // at the same moment. DECODE turns 'A' into "Faturamento" and whatever else, null included,
    // into "Manual". Besides feeding the grid, an empty result is how the boleto actions learn
    // that nothing has been generated yet.
    qryTituloReceberBoleto = CriaQuery(this, QStringLiteral("qryTituloReceberBoleto"), QStringLiteral(R"(SELECT /*PRG# 4050*/ B.ID_TITULO_RECEBER_BOLETO, B.SEQUENCIAL_TITULO_RECEBER, B.BOLETO_IMPRESSO, B.NOME_ARQUIVO,
       B.USUARIO_CRIACAO, B.DATA_CRIACAO, B.ORIGEM, B.VALOR_BOLETO, B.JUSTIFICATIVA,
       DECODE(B.ORIGEM, 'A', 'Faturamento', 'Manual') DESCRICAO_ORIGEM
  FROM NORIX_FIN.TITULO_RECEBER_BOLETO B
 WHERE B.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
 ORDER BY B.DATA_CRIACAO DESC, B.ID_TITULO_RECEBER_BOLETO DESC)"));
    dsTituloReceberBoleto = CriaFonte(this, QStringLiteral("dsTituloReceberBoleto"), qryTituloReceberBoleto);
    pnlBotoesBoleto = CriaPainel(this, TabBoleto, QStringLiteral("pnlBotoesBoleto"), ui::alTop, 34);
    btnVisualizaBoleto = CriaSpeedButton(this, pnlBotoesBoleto, QStringLiteral("btnVisualizaBoleto"), QStringLiteral("Visualiza"),
                                         4, 4, 90, 26);
    btnVisualizaBoleto->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoClick);
    btnNovoBoleto = CriaSpeedButton(this, pnlBotoesBoleto, QStringLiteral("btnNovoBoleto"), QStringLiteral("Atualizar"),
                                    98, 4, 90, 26);
    btnNovoBoleto->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::btnNovoBoletoClick);
    btnEnvia = CriaSpeedButton(this, pnlBotoesBoleto, QStringLiteral("btnEnvia"), QStringLiteral("Envia"), 192, 4, 90, 26);
    btnEnvia->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::btnEnviaClick);
    btnComplementar = CriaSpeedButton(this, pnlBotoesBoleto, QStringLiteral("btnComplementar"), QStringLiteral("Complementar"),
                                      286, 4, 90, 26);
    btnComplementar->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::btnComplementarClick);
    btnSubstituirBoleto = CriaSpeedButton(this, pnlBotoesBoleto, QStringLiteral("btnSubstituirBoleto"),
                                          QStringLiteral("Substituir"), 380, 4, 90, 26);
    btnSubstituirBoleto->OnClick = ui::Method(this, &TF_Titulo_Receber_Novo_Detalhe::btnSubstituirBoletoClick);
    grdBoletos = CriaComponente<ui::TDBGrid>(this, TabBoleto, QStringLiteral("grdBoletos"));
    grdBoletos->SetAlign(ui::alClient);
    grdBoletos->SetReadOnly(true);
    grdBoletos->SetDataSource(dsTituloReceberBoleto);
    CriaColuna(grdBoletos, QStringLiteral("DESCRICAO_ORIGEM"), QStringLiteral("Origem"), 90);
    CriaColuna(grdBoletos, QStringLiteral("DATA_CRIACAO"), QStringLiteral("Criação"), 120);
    CriaColuna(grdBoletos, QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário"), 100);
    CriaColuna(grdBoletos, QStringLiteral("VALOR_BOLETO"), QStringLiteral("Valor Boleto"), 90);
    CriaColuna(grdBoletos, QStringLiteral("JUSTIFICATIVA"), QStringLiteral("Justificativa"), 260);
    // The format is set after opening because the field is there to be found only then, and it is
    // set again at every reopening by AbreBoletos. An amount such as 1234.5 is shown with a
    // thousands separator and two decimals.
    qryTituloReceberBoleto->AfterOpen = [](db::TDataSet& d) {
        if (db::TField* f = d.FindField(QStringLiteral("VALOR_BOLETO")))
            f->DisplayFormat = QStringLiteral(",0.00");
    };

    ui::TWinControl* doc = TabSheet1;
    DBEdit_Empenho = edit(doc, "DBEdit_Empenho", "CODIGO_EMPENHO", "Empenho", 8, 22, 90);
    // Found by name because edit returns the field and not its label. The cast is unchecked, so
    // renaming DBEdit_Empenho means changing this name too. FormShow rewrites this caption
    // according to the chart of accounts in use.
    Lb_Empenho = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_DBEdit_Empenho")));
    b_Empenho = botao(doc, "b_Empenho", 100, 22);
    DBEdit_NomeEmpenho = nome(doc, "DBEdit_NomeEmpenho", "DESCRICAO_EMPENHO", 123, 22, 230);
    DBEdit_ObjetoCusto = edit(doc, "DBEdit_ObjetoCusto", "CODIGO_OBJETO_CUSTO", "Objeto Custo", 365, 22, 60);
    Lb_ObjetoCusto = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_DBEdit_ObjetoCusto")));
    b_ObjetoCusto = botao(doc, "b_ObjetoCusto", 427, 22);
    DBEdit_NomeObjetoCusto = nome(doc, "DBEdit_NomeObjetoCusto", "DESCRICAO_OBJETO_CUSTO", 450, 22, 200);
    // The cost object's edit, label, button and description form one set and start hidden
    // together.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit_ObjetoCusto, Lb_ObjetoCusto, b_ObjetoCusto,
                                                                DBEdit_NomeObjetoCusto})
        c->SetVisible(false);
    DBEdit_EspecieCobranca = edit(doc, "DBEdit_EspecieCobranca", "ID_ESPECIE_COBRANCA", "Espécie Cobrança", 8, 62, 60);
    b_EspecieCobranca = botao(doc, "b_EspecieCobranca", 70, 62);
    DBEdit_NomeEspecieCobranca = nome(doc, "DBEdit_NomeEspecieCobranca", "DESCRICAO_ESPECIE_COBRANCA", 93, 62, 180);
    DBEdit_Banco = edit(doc, "DBEdit_Banco", "CODIGO_BANCO", "Banco", 285, 62, 50);
    b_Banco = botao(doc, "b_Banco", 337, 62);
    DBEdit_NomeBanco = nome(doc, "DBEdit_NomeBanco", "NOME_BANCO", 360, 62, 150);
    DBEdit_Conta = edit(doc, "DBEdit_Conta", "NUMERO_CONTA", "Conta Corrente", 522, 62, 80);
    Lb_Conta = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_DBEdit_Conta")));
    b_Conta = botao(doc, "b_Conta", 604, 62);
    DBEdit_NomeConta = nome(doc, "DBEdit_NomeConta", "NOME_CONTA_CORRENTE", 627, 62, 200);
    // The two correspondent fields sit on a panel of their own so that FormShow can show or hide
    // them with one call, depending on whether the title has a correspondent account. Their
    // positions are relative to this panel.
    Panel8 = CriaComponente<ui::TPanel>(this, doc, QStringLiteral("Panel8"));
    Panel8->SetBounds(8, 88, 600, 44);
    Panel8->SetBevelOuter(ui::bvNone);
    Panel8->SetVisible(false);
    DBEdit_BancoCorrespondente = edit(Panel8, "DBEdit_BancoCorrespondente", "BANCO_CORRESPONDENTE", "Banco Correspondente",
                                      0, 20, 60);
    DBEdit_BancoCorrespondente->SetReadOnly(true);
    DBEdit_ContaCorrespondente = edit(Panel8, "DBEdit_ContaCorrespondente", "NUMERO_CONTA_CORRES", "Conta Correspondente",
                                      140, 20, 100);
    DBEdit_ContaCorrespondente->SetReadOnly(true);
    DBEdit_NumeroBanco = edit(doc, "DBEdit_NumeroBanco", "NUMERO_TITULO_BANCO", "Número Banco", 620, 108, 120);
    // HabilitaCamposTitulo and the lambdas of FormShow leave this edit out of their lists, so it
    // stays disabled whatever the editing mode.
    DBEdit_NumeroBanco->SetEnabled(false);
    DBDate_Emissao = data(doc, "DBDate_Emissao", "DATA_EMISSAO", "Emissão", 8, 152);
    Lb_Emissao = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_DBDate_Emissao")));
    DBDate_VencimentoOriginal = data(doc, "DBDate_VencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", "Vencimento Original",
                                     120, 152);
    DBDate_Vencimento = data(doc, "DBDate_Vencimento", "DATA_VENCIMENTO", "Vencimento", 232, 152);
    DBEdit_Indice = edit(doc, "DBEdit_Indice", "CODIGO_INDICE", "Moeda", 344, 152, 40);
    b_Indice = botao(doc, "b_Indice", 386, 152);
    DBEdit_NomeIndice = nome(doc, "DBEdit_NomeIndice", "DESCRICAO_INDICE", 409, 152, 140);
    // Holds the day's quotation and its label. FormShow shows the panel when the title has a
    // currency other than the national one.
    Panel_Cotacao = CriaComponente<ui::TPanel>(this, doc, QStringLiteral("Panel_Cotacao"));
    Panel_Cotacao->SetBounds(560, 132, 250, 44);
    Panel_Cotacao->SetBevelOuter(ui::bvNone);
    Panel_Cotacao->SetVisible(false);
    nome(Panel_Cotacao, "DBEdit_CotacaoDia", "COTACAO_DIA", 0, 20, 200);
    CriaLabel(this, Panel_Cotacao, QStringLiteral("Lb_CotacaoDia"), QStringLiteral("Cotação Dia"), 0, 4);
    DBEdit_Valor = edit(doc, "DBEdit_Valor", "VALOR", "Valor", 8, 196, 100);
    DBEdit_Multa = edit(doc, "DBEdit_Multa", "MULTA", "Multa", 116, 196, 80);
    DBEdit_Mora = edit(doc, "DBEdit_Mora", "MORA_DIARIA", "Mora Diária", 204, 196, 80);
    DBEdit_Desconto = edit(doc, "DBEdit_Desconto", "DESCONTO", "Desconto", 292, 196, 80);
    DBDate_Desconto = data(doc, "DBDate_Desconto", "DATA_DESCONTO", "%  até", 380, 196);
    DBEdit_Despesas = edit(doc, "DBEdit_Despesas", "DESPESAS", "Despesas", 492, 196, 80);
    DBEdit_ValorAtualizado = nome(doc, "DBEdit_ValorAtualizado", "VALOR_ATUALIZADO", 580, 196, 100);
    CriaLabel(this, doc, QStringLiteral("Lb_ValorAtualizado"), QStringLiteral("Valor Atualizado"), 580, 180);
    DBEdit_NotaSaida = nome(doc, "DBEdit_NotaSaida", "NOTA_SAIDA", 8, 240, 80);
    CriaLabel(this, doc, QStringLiteral("Lb_NotaSaida"), QStringLiteral("Nota Saída"), 8, 224);
    DBEdit_EspecieNota = nome(doc, "DBEdit_EspecieNota", "ESPECIE_NOTA", 92, 240, 50);
    DBEdit_SerieNota = nome(doc, "DBEdit_SerieNota", "SERIE_NOTA", 146, 240, 40);
    Lb_Documento = CriaLabel(this, doc, QStringLiteral("Lb_Documento"), QStringLiteral("Documento Origem"), 200, 224);
    // The origin document comes from a view through its own query and source, apart from the
    // title's row. Moving the list's query does not refresh it, so FormShow reopens it with the
    // title's key.
    Q_Documento = CriaQuery(this, QStringLiteral("Q_Documento"), QStringLiteral(
        "SELECT /*PRG #4050*/ NUMERO_DOCUMENTO FROM NORIX_FIN.V_RELACIONAMENTO_TITULO_RECEB "
        "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
    DS_Documento = CriaFonte(this, QStringLiteral("DS_Documento"), Q_Documento);
    DBText_Documento = CriaComponente<ui::TDBText>(this, doc, QStringLiteral("DBText_Documento"));
    DBText_Documento->SetBounds(200, 242, 200, 18);
    DBText_Documento->SetDataSource(DS_Documento);
    DBText_Documento->SetDataField(QStringLiteral("NUMERO_DOCUMENTO"));
    DBMemo_Observacao = CriaComponente<ui::TDBMemo>(this, doc, QStringLiteral("DBMemo_Observacao"));
    CriaLabel(this, doc, QStringLiteral("Lb_Observacao"), QStringLiteral("Observação"), 8, 268);
    DBMemo_Observacao->SetBounds(8, 284, 450, 60);
    DBMemo_Observacao->SetDataSource(fonte);
    DBMemo_Observacao->SetDataField(QStringLiteral("OBSERVACAO"));
    CriaLabel(this, doc, QStringLiteral("Lb_Usuarios"), QStringLiteral("Usuários"), 470, 268);
    CriaLabel(this, doc, QStringLiteral("Lb_Criacao"), QStringLiteral("Criação"), 470, 288);
    DBEdit_UsuarioCriacao = nome(doc, "DBEdit_UsuarioCriacao", "USUARIO_CRIACAO", 540, 286, 120);
    DBEdit_DataCriacao = nome(doc, "DBEdit_DataCriacao", "DATA_CRIACAO", 664, 286, 130);
    // Kept in a member because PintaSituacaoAprovacao changes the caption to "Reprovação" for a
    // rejected title.
    Lb_Aprovacao = CriaLabel(this, doc, QStringLiteral("Lb_Aprovacao"), QStringLiteral("Aprovação"), 470, 314);
    DBEdit_UsuarioAprova = nome(doc, "DBEdit_UsuarioAprova", "USUARIO_APROVA", 540, 312, 120);
    DBEdit_DataAprova = nome(doc, "DBEdit_DataAprova", "DATA_APROVA", 664, 312, 130);

    // The company's settings used by the editing rules. FormShow opens it for the title's company;
    // HabilitaCamposTitulo and AjustaBotaoAprovacao test that it is open and has a row, because a
    // company may have no parameters.
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(
        "SELECT /*PRG #4050*/ CODIGO_ESPECIE_COBRANCA, JUROS_MORA, OBRIG_APROV_RECEBER_MANUAIS "
        "FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    // Differs from the query above by one letter in its name and selects the whole parameter row.
    // FormShow, HabilitaCamposTitulo and AjustaBotaoAprovacao use the other one.
    Q_Parametro = CriaQuery(this, QStringLiteral("Q_Parametro"), QStringLiteral(
        "SELECT /*PRG #4050*/ * FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    // Finds the account whose number equals the given code, in the title's company or in a company
    // that has it as a branch. POSSUI_OBJETO_CUSTO counts the cost objects tied to the account.
    // CODIGO_OBJETO_CUSTO and DESCRICAO are filled when there is exactly one: with object 10 alone
    // the count is 1 and the code is 10, while with 10 and 20 the count is 2 and HAVING leaves
    // both columns null.
    Q_ContaContabil = CriaQuery(this, QStringLiteral("Q_ContaContabil"), QStringLiteral(R"(SELECT /*PRG #4050*/ E.CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, CC.CODIGO_CONTA_CONTABIL, CC.CONTA,
       (SELECT COUNT(*) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO O
         WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,
       (SELECT MIN(O.CODIGO_OBJETO_CUSTO) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO O
         WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL
        HAVING COUNT(*) = 1) CODIGO_OBJETO_CUSTO,
       (SELECT OC.DESCRICAO FROM NORIX_GER.OBJETO_CUSTO OC WHERE OC.CODIGO_OBJETO_CUSTO =
          (SELECT MIN(O.CODIGO_OBJETO_CUSTO) FROM NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO O
            WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL HAVING COUNT(*) = 1)) DESCRICAO
  FROM NORIX_GER.EMPENHO E
  JOIN NORIX_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO
 WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO
   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA
        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM NORIX_FIS.FILIAL F
                                  WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))"));

    // Entry of the fields (U_Titulo_Receber_Novo_Detalhe_Campos.cpp).
    using D = TF_Titulo_Receber_Novo_Detalhe;
    // These exit handlers are not tied to the focus alone: B_GravaClick runs them through
    // ExecutaOnExit before saving, and FormShow calls some directly. They therefore have to work
    // when the user has not touched the field, and when nothing is being edited.
    DBEdit_Cliente->OnExit = ui::Method(this, &D::DBEdit_ClienteExit);
    edtCedente->OnExit = ui::Method(this, &D::edtCedenteExit);
    DBEdit_Emitente->OnExit = ui::Method(this, &D::DBEdit_EmitenteExit);
    DBEdit_Agente->OnExit = ui::Method(this, &D::DBEdit_AgenteExit);
    DBEdit_Empresa->OnExit = ui::Method(this, &D::DBEdit_EmpresaExit);
    DBEdit_EmpresaLocal->OnExit = ui::Method(this, &D::DBEdit_EmpresaLocalExit);
    DBEdit_Especie->OnExit = ui::Method(this, &D::DBEdit_EspecieExit);
    DBEdit_Empenho->OnExit = ui::Method(this, &D::DBEdit_EmpenhoExit);
    DBEdit_ObjetoCusto->OnExit = ui::Method(this, &D::DBEdit_ObjetoCustoExit);
    DBEdit_EspecieCobranca->OnExit = ui::Method(this, &D::DBEdit_EspecieCobrancaExit);
    DBEdit_Banco->OnEnter = ui::Method(this, &D::DBEdit_BancoEnter);
    DBEdit_Banco->OnExit = ui::Method(this, &D::DBEdit_BancoExit);
    DBEdit_Conta->OnChange = ui::Method(this, &D::DBEdit_ContaChange);
    DBEdit_Conta->OnExit = ui::Method(this, &D::DBEdit_ContaExit);
    DBEdit_Indice->OnExit = ui::Method(this, &D::DBEdit_IndiceExit);
    DBEdit_Valor->OnExit = ui::Method(this, &D::DBEdit_ValorExit);
    DBEdit_Desconto->OnEnter = ui::Method(this, &D::DBEdit_DescontoEnter);
    DBEdit_Desconto->OnExit = ui::Method(this, &D::DBEdit_DescontoExit);
    DBDate_VencimentoOriginal->OnExit = ui::Method(this, &D::DBDate_VencimentoOriginalExit);
    DBDate_Vencimento->OnExit = ui::Method(this, &D::DBDate_VencimentoExit);
    b_cliente->OnClick = ui::Method(this, &D::b_clienteClick);
    b_Empresa->OnClick = ui::Method(this, &D::b_EmpresaClick);
    b_EmpresaLocal->OnClick = ui::Method(this, &D::b_EmpresaLocalClick);
    b_Especie->OnClick = ui::Method(this, &D::b_EspecieClick);
    b_Empenho->OnClick = ui::Method(this, &D::b_EmpenhoClick);
    b_EspecieCobranca->OnClick = ui::Method(this, &D::b_EspecieCobrancaClick);
    b_Banco->OnClick = ui::Method(this, &D::b_BancoClick);
    b_Agente->OnClick = ui::Method(this, &D::b_AgenteClick);
    b_Indice->OnClick = ui::Method(this, &D::b_IndiceClick);
    b_Emitente->OnClick = ui::Method(this, &D::b_EmitenteClick);
    b_ObjetoCusto->OnClick = ui::Method(this, &D::b_ObjetoCustoClick);
    b_Conta->OnClick = ui::Method(this, &D::b_ContaClick);
    // F3 opens the search of the coded field that has the focus.
    OnKeyDown = [this](core::TObject*, int& key, ui::TShiftState) {
        if (key != ui::VK_F3)
            return;
        const std::pair<ui::TWinControl*, ui::TSpeedButton*> pares[] = {
            {DBEdit_Cliente, b_cliente}, {DBEdit_Empresa, b_Empresa}, {DBEdit_EmpresaLocal, b_EmpresaLocal},
            {DBEdit_Especie, b_Especie}, {DBEdit_Empenho, b_Empenho}, {DBEdit_EspecieCobranca, b_EspecieCobranca},
            {DBEdit_Banco, b_Banco}, {DBEdit_Agente, b_Agente}, {DBEdit_Indice, b_Indice},
            {DBEdit_Emitente, b_Emitente}, {DBEdit_ObjetoCusto, b_ObjetoCusto}, {DBEdit_Conta, b_Conta}};
        // The search opens through the button's own click, and only if that button is enabled and
        // visible, so F3 cannot get round a lock put on the field by the editing rules. If no
        // coded field has the focus the key is left as it came.
        for (const auto& [campo, botao] : pares)
            if (campo->Focused() && botao->Enabled() && botao->Visible()) {
                // Consumes the key before the search opens, so that it is not handled a second
                // time.
                key = 0;
                botao->Click();
                return;
            }
    };
    FirstTabField = DBEdit_EmpresaLocal;
}

// Gives the field of the list's current row, so what is read or written through it is the row the
// list itself shows. The methods here fetch the field again at each use and do not keep the
// pointer, because the query is closed and reopened by actions such as the instalments.
db::TField* TF_Titulo_Receber_Novo_Detalhe::Campo(const char* nome) const
{
    return lista_->Q_Titulo_Receber->FieldByName(QLatin1String(nome));
}

// True while the row is being changed or inserted, false when it is just shown or the query is
// closed. Code that writes fields on its own initiative, as AjustaDataDesconto does, asks this
// first, since a field cannot be written in browse state.
bool TF_Titulo_Receber_Novo_Detalhe::Editando() const
{
    const db::TDataSetState s = lista_->Q_Titulo_Receber->State();
    return s == db::dsEdit || s == db::dsInsert;
}

// Gives the origin letter, one of the values set up for the radio group in the constructor. The
// editing rules and the boleto checks branch on it.
QString TF_Titulo_Receber_Novo_Detalhe::Origem() const
{
    return Campo("ORIGEM")->AsString();
}

void TF_Titulo_Receber_Novo_Detalhe::FormCreate(core::TObject* Sender)
{
    // The base class prepares itself first; the commit hook is set afterwards and so is the one
    // that stays.
    TF_DetailGrid2::FormCreate(Sender);
    // The observation lines are kept in the title's own transaction.
    OnCommit = [this](bool exclusao) {
        // When the title is being deleted the lines are not sent. ApplyUpdates just writes them;
        // they go on counting as pending until Grava calls CommitUpdates, so a save that fails in
        // between can be repeated.
        if (!exclusao && Q_Observacao->Active())
            Q_Observacao->ApplyUpdates();
    };
}

// Prepares the window for the current title: queries for its key and company, optional tabs, then
// the editing rights in layers, where a later rule overrides an earlier one. The order of these
// layers is therefore part of the logic. AbreBoletoComplementar calls this method again on an open
// window, so each step has to stand being repeated.
void TF_Titulo_Receber_Novo_Detalhe::FormShow(core::TObject* Sender)
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // The window is created once and shown for many titles, so the values belonging to a single
    // title start afresh here.
    PesquisarConta = false;
    mora = multa = 0;
    plano_contas_unificado = LeConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    nUtilizaEmpresaLocal = LeConfiguracao(QStringLiteral("UTILIZA_EMPRESA_LOCAL")).toInt();
    Lb_Empenho->SetCaption(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    // Closed first because a new parameter value takes effect at the next opening, and the query
    // may still be open for the title shown before.
    Q_Documento->Close();
    Q_Documento->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetValue(Campo("CHAVE")->Value());
    Q_Documento->Open();
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Campo("CODIGO_EMPRESA")->Value());
    Q_Parametros->Open();
    if (!Q_Parametros->IsEmpty() && Q_Parametros->FieldByName(QStringLiteral("CODIGO_ESPECIE_COBRANCA"))->AsFloat() == 0)
        Lb_Emissao->SetCaption(QStringLiteral("Movimento"));
    TF_DetailGrid2::FormShow(Sender);
    MainTable = t;

    // The tabs that show only for some titles or configurations.
    AbreBordero();
    AbreObservacoes();
    TabSheet3->SetTabVisible(LeConfiguracao(QStringLiteral("CODIGO_COOPERATIVA")).toDouble() > 0);
    TabSheet7->SetTabVisible(LeConfiguracao(QStringLiteral("CONTROLA_LUCRO_PERDA")).toInt() == 1);
    // The index list does not depend on the title: it is opened the first time the tab is visible
    // and then stays open for later shows.
    if (TabSheet7->TabVisible() && !Q_IndiceLucroPerda->Active())
        Q_IndiceLucroPerda->Open();
    RecolheComissaoTransferida();
    AbreComissao();

    // Prefills the title when three things hold: the window works for a goods return, the row is a
    // new one, and a customer was handed over. An existing title keeps its own values.
    const bool entregue = titulo_devolucao && t->State() == db::dsInsert && v_ClienteDevolucao != 0;
    if (entregue) {
        Campo("CODIGO_EMPRESA")->SetAsFloat(v_EmpresaDevolucao);
        Campo("CODIGO_EMPRESA_LOCAL")->SetAsFloat(v_EmpresaDevolucao);
        Campo("CODIGO_CLIENTE")->SetAsFloat(v_ClienteDevolucao);
        // The name is looked up by hand because setting the code from here does not run the
        // customer field's exit handler.
        Campo("RAZAO_SOCIAL_CLIENTE")->SetValue(BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"),
                                                                QStringLiteral("CODIGO_CLIENTE"), QString(), v_ClienteDevolucao));
        Campo("VALOR")->SetAsFloat(v_ValorDevolucao);
    }
    // A return's title leaves the method here, so none of the rules for origin, user,
    // instructions, load or approval below are applied to it. If no customer was handed over, the
    // customer field stays open for the user to choose one.
    if (titulo_devolucao) {
        // The returned order's client is the title's; instalments are not the return's business.
        DBEdit_Cliente->SetReadOnly(entregue);
        b_cliente->SetEnabled(!entregue);
        b_parcela->SetEnabled(false);
        return;
    }

    if (t->State() != db::dsInsert && plano_contas_unificado == 1)
        verifica_conta_contabil(Campo("CODIGO_EMPENHO")->Value());
    Panel8->SetVisible(!Campo("SEQ_CONTA_CORRESPONDENTE")->IsNull());
    const QVariant cgc = BuscaValorCampo(QStringLiteral("NORIX_FIN.CLIENTE"), QStringLiteral("CGC"),
                                         QStringLiteral("CODIGO_CLIENTE"), QString(), Campo("CODIGO_CLIENTE")->Value());
    Lb_CGC->SetCaption(cgc.toString());
    AbreBoletos();
    AbreLiquidacao();
    PageControl1->SetActivePage(TabSheet1);
    if (!Campo("CODIGO_EMPENHO")->IsNull())
        DBEdit_EmpenhoExit(DBEdit_Empenho);
    // Run as a pair, in the order a user entering and leaving the field would cause, so that the
    // state that depends on the bank is worked out without any typing. The company's exit handler
    // is called for the same reason.
    DBEdit_BancoEnter(DBEdit_Banco);
    DBEdit_BancoExit(DBEdit_Banco);
    DBEdit_EmpresaExit(DBEdit_Empresa);
    // An instruction that changes field "T" governs the discount, so the user may not type one.
    // AjustaDataDesconto has to come second, because it reads whether the discount was left
    // enabled.
    HabilitaDesconto(!PossuiInstrucaoCampo(QStringLiteral("T")));
    AjustaDataDesconto();

    // Editing modes: a new title is editable; otherwise the origin and the user decide.
    const bool consulta = lista_->consulta;
    const QString origem = Origem();
    const bool replicacao = LeConfiguracao(QStringLiteral("UTILIZA_REPLICACAO_DADOS")).toInt() == 1;
    // Where data replication is in use the company of an existing title may not be changed,
    // whoever the user is.
    const auto empresaPorReplicacao = [&] {
        ProtegeControle(*DBEdit_Empresa, !replicacao);
        b_Empresa->SetEnabled(!replicacao);
    };
    // Opens or closes the fields that classify and value a title, with their search buttons.
    // Customer and company are left out because they follow rules of their own.
    const auto classificacao = [&](bool editavel) {
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{
                 DBEdit_Especie, DBEdit_Numero, DBEdit_Agente, DBEdit_Empenho, DBEdit_ObjetoCusto, DBEdit_Indice,
                 DBEdit_Valor, DBEdit_Mora, DBEdit_EspecieCobranca, DBDate_Emissao, DBDate_VencimentoOriginal,
                 DBDate_Vencimento})
            ProtegeControle(*c, editavel);
        for (ui::TSpeedButton* b : {b_Especie, b_EspecieCobranca, b_Agente, b_Empenho, b_Indice, b_ObjetoCusto})
            b->SetEnabled(editavel);
    };
    const auto cliente = [&](bool editavel) {
        ProtegeControle(*DBEdit_Cliente, editavel);
        b_cliente->SetEnabled(editavel);
    };
    // A new title is opened completely, and one that is merely consulted is left alone. Otherwise
    // origins F and M lock the title's main fields, and P opens the classification but not the
    // customer. For the remaining origins the user's ALTERAR_TITULO decides: with "1" everything
    // opens, while any other value, or no employee record, closes both classification and
    // customer.
    if (t->State() == db::dsInsert) {
        HabilitaCamposTitulo(true);
    } else if (!consulta) {
        if (origem == QLatin1String("F") || origem == QLatin1String("M")) {
            HabilitaCamposTitulo(false);
        } else if (origem == QLatin1String("P")) {
            classificacao(true);
            cliente(false);
            empresaPorReplicacao();
        } else {
            const QString alterar = BuscaValorCampo(QStringLiteral("NORIX_RH.FUNCIONARIO"), QStringLiteral("ALTERAR_TITULO"),
                                                    QStringLiteral("USERNAME"), QString(), UsuarioBanco())
                                        .toString();
            const bool pleno = alterar == QLatin1String("1");
            classificacao(pleno);
            cliente(pleno);
            empresaPorReplicacao();
        }
    }
    // A bank collection of a manual title keeps the species' bank.
    if (origem == QLatin1String("D") && !Campo("ID_ESPECIE_COBRANCA")->IsNull()) {
        // Looks up the species' type: the bank is locked for type "CO" as long as the title has no
        // correspondent bank.
        const QString tipo = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("TIPO"),
                                             QStringLiteral("ID_ESPECIE_COBRANCA"), QString(),
                                             Campo("ID_ESPECIE_COBRANCA")->Value())
                                 .toString();
        const bool travado = tipo == QLatin1String("CO") && Campo("BANCO_CORRESPONDENTE")->IsNull();
        // Locking also applies to a consulted title, while unlocking is left out there; otherwise
        // this step would reopen a bank field that consultation is meant to keep closed.
        if (travado || !consulta) {
            ProtegeControle(*DBEdit_Banco, !travado);
            b_Banco->SetEnabled(!travado);
        }
    }
    // FormClose reads these marks to decide whether the list has to be searched again, so they
    // start clear for each title.
    gerou_parcela = gerou_abatimento_integral = 0;
    // Under the invoicing method C a title brought by the integration may get its number typed.
    if (lista_->CALCULO_FATURAMENTO == QLatin1String("METODO_C") && !consulta && t->State() != db::dsInsert) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Integracao"), QStringLiteral(R"(SELECT NUMERO_RECNO_DATAFLEX, DATA_INTEGRACAO, ORIGEM
  FROM NORIX_FIN.TITULO_RECEBER
 WHERE SEQUENCIAL_TITULO_RECEBER = :CHAVE)")));
        q->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(Campo("CHAVE")->AsFloat());
        q->Open();
        // The number opens if the stored title has a non-blank record number, or if it has an
        // integration date and origin F. The step can open the field but does not close it, and it
        // has to follow the mode rules above, which may just have locked the number.
        if (!q->IsEmpty()
            && (!q->FieldByName(QStringLiteral("NUMERO_RECNO_DATAFLEX"))->AsString().trimmed().isEmpty()
                || (!q->FieldByName(QStringLiteral("DATA_INTEGRACAO"))->IsNull()
                    && q->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("F"))))
            ProtegeControle(*DBEdit_Numero, true);
    }
    if (origem == QLatin1String("D")) {
        const bool emitente = LeConfiguracao(QStringLiteral("UTILIZA_EMITENTE_TITULO")).toInt() != 0;
        // With issuers not in use the field is closed even in consultation; with them in use it is
        // opened outside consultation only.
        if (!emitente || !consulta) {
            ProtegeControle(*DBEdit_Emitente, emitente);
            b_Emitente->SetEnabled(emitente);
        }
    }
    const bool conta = LeConfiguracao(QStringLiteral("CONTA_CORRENTE_TITULO_RECEBER")).toInt() == 1;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit_Conta, b_Conta, DBEdit_NomeConta, Lb_Conta})
        c->SetVisible(conta);
    const QVariant nacional = LeConfiguracao(QStringLiteral("MOEDA_NACIONAL"));
    // A title without a currency, or in the national one, needs no quotation.
    Panel_Cotacao->SetVisible(!Campo("CODIGO_INDICE")->IsNull() && Campo("CODIGO_INDICE")->AsFloat() != nacional.toDouble());
    // A supplier advance's reimbursement keeps its customer.
    if (t->State() == db::dsEdit
        && BuscaValorCampo(QStringLiteral("NORIX_FIN.ADIANTAMENTO_RESARCIMENTO"), QStringLiteral("ID_ADIANTAMENTO_FORNECEDOR"),
                           QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), Campo("CHAVE")->Value())
               .isValid())
        cliente(false);
    // Remembers the bank and account the title has once the opening steps are through. They are
    // read after the exit handlers called above, so whatever those changed is part of the starting
    // point.
    old_banco = Campo("CODIGO_BANCO")->AsFloat();
    old_conta = Campo("SEQUENCIAL_CONTA_CORRENTE")->AsFloat();
    const bool novoManual = t->State() == db::dsInsert && origem != QLatin1String("F");
    // A new title entered by hand may be of the first two origins, "Diversos" or "Previsões";
    // "Faturamento", at index 2, and those after it are disabled. On a stored title every button
    // is disabled.
    for (int i = 0; i < AdrockDBRadioGroup1->Items()->Count(); ++i)
        AdrockDBRadioGroup1->Buttons(i)->SetEnabled(novoManual && i < 2);
    HabilitaEmpresaLocal(!PossuiInstrucaoCampo(QStringLiteral("L")));
    // A title of a load keeps its origin, customer and companies.
    if (Campo("SEQUENCIAL_ROMANEIO")->AsFloat() != 0) {
        // These locks come after the general rules and after HabilitaEmpresaLocal, each of which
        // could have opened the same fields again.
        AdrockDBRadioGroup1->SetEnabled(false);
        cliente(false);
        HabilitaEmpresaLocal(false);
        ProtegeControle(*DBEdit_Empresa, false);
        b_Empresa->SetEnabled(false);
    }
    // The mode rules above set the issue date along with the other fields; the list's own rule for
    // it is applied afterwards so that it prevails.
    AjustaDataEmissao();
    AjustaBotaoAprovacao();
    // The last layer: a manual title of origin D that was sent, approved or rejected is locked,
    // whatever the user's rights opened before. Moving this up would let an earlier rule reopen a
    // title that is in approval.
    if (Campo("MANUAL")->AsInteger() == 1 && origem == QLatin1String("D")
        && Campo("SITUACAO_APROVACAO")->AsString() != QLatin1String("P")) {
        HabilitaCamposTitulo(false);
    } else if (lista_->ConsultaParametrosCobranca) {
        // Closes the whole window for a pure consultation; the exit button is what stays usable.
        DesabilitaTodosControles();
        HabilitaEmpresaLocal(false);
        B_Sair->SetEnabled(true);
    }
}

// The two directions do not mirror each other. Opening enables all the listed fields. Closing
// leaves the bank open, lets the replication setting decide the company, and does not touch the
// species, fine, discount or expenses. Calling it with false after true therefore does not bring
// back the earlier state.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaCamposTitulo(bool habilitar)
{
    const bool replicacao = LeConfiguracao(QStringLiteral("UTILIZA_REPLICACAO_DADOS")).toInt() == 1;
    if (habilitar) {
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{
                 DBEdit_EspecieCobranca, DBEdit_Banco, DBEdit_Multa, DBEdit_Mora, DBEdit_Desconto, DBEdit_Despesas,
                 DBEdit_Empresa, DBEdit_Especie, DBEdit_Numero, DBEdit_Agente, DBEdit_Empenho, DBEdit_ObjetoCusto,
                 DBEdit_Valor, DBEdit_Indice, DBDate_Emissao, DBDate_VencimentoOriginal, DBDate_Vencimento})
            ProtegeControle(*c, true);
        for (ui::TSpeedButton* b : {b_Banco, b_EspecieCobranca, b_Empresa, b_Especie, b_Agente, b_Empenho, b_Indice,
                                    b_ObjetoCusto})
            b->SetEnabled(true);
        // The customer of a title that belongs to a supplier advance is fixed, so it stays closed
        // even on a new title.
        const bool adiantamento = lista_->AdiantamentoFornecedorDetalhe;
        ProtegeControle(*DBEdit_Cliente, !adiantamento);
        b_cliente->SetEnabled(!adiantamento);
        return;
    }
    ProtegeControle(*DBEdit_Banco, true);
    ProtegeControle(*DBEdit_Empresa, !replicacao);
    b_Empresa->SetEnabled(!replicacao);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             DBEdit_Numero, DBEdit_Agente, DBEdit_Cliente, DBEdit_Empenho, DBEdit_ObjetoCusto, DBEdit_Indice,
             DBDate_Emissao, DBDate_VencimentoOriginal, DBDate_Vencimento})
        ProtegeControle(*c, false);
    ProtegeControle(*DBEdit_Valor, false);
    for (ui::TSpeedButton* b : {b_Agente, b_cliente, b_Empenho, b_Indice, b_ObjetoCusto})
        b->SetEnabled(false);
    // Applies when the company's parameters name no default collection species. Mora and
    // collection species are then open or closed according to where the title came from; with a
    // default species this step leaves them as they were.
    if (Q_Parametros->Active() && !Q_Parametros->IsEmpty()
        && Q_Parametros->FieldByName(QStringLiteral("CODIGO_ESPECIE_COBRANCA"))->AsFloat() == 0) {
        // A billed title brought by the integration keeps its collection open.
        const bool integrado = Origem() == QLatin1String("F") && !Campo("DATA_INTEGRACAO")->IsNull()
                               && !Campo("NUMERO_RECNO_DATAFLEX")->AsString().isEmpty();
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit_Mora, DBEdit_EspecieCobranca})
            ProtegeControle(*c, integrado);
        // Reopens the customer and the agent, which were closed a few lines above, so it has to
        // come after that loop.
        if (integrado) {
            ProtegeControle(*DBEdit_Cliente, true);
            ProtegeControle(*DBEdit_Agente, true);
            for (ui::TSpeedButton* b : {b_cliente, b_Agente, b_EspecieCobranca})
                b->SetEnabled(true);
        }
    }
}

void TF_Titulo_Receber_Novo_Detalhe::DesabilitaTodosControles()
{
    HabilitaControles(*this, false);
    // Enabled again because the call above switches off every control of the window, and the user
    // still needs a way out.
    B_Sair->SetEnabled(true);
}

// Counts the title's instructions whose type changes the given field. FormShow asks for "T", which
// governs the discount, and "L", which governs the local company. COUNT returns a row even when
// nothing matches, so the result needs no test for empty. It asks the database each time, so
// instructions stored since the window was shown are seen.
bool TF_Titulo_Receber_Novo_Detalhe::PossuiInstrucaoCampo(const QString& campo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Instrucao"), QStringLiteral(
        "SELECT /*PRG #4050*/ COUNT(1) QTDE FROM NORIX_FIN.INSTRUCAO_TITULO IT JOIN NORIX_FIN.INSTRUCAO_COBRANCA IC "
        "ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA "
        "WHERE IC.CAMPO_MODIFICACAO = :CAMPO AND IT.SEQUENCIAL_TITULO_RECEBER = :CHAVE")));
    q->ParamByName(QStringLiteral("CAMPO"))->SetAsString(campo.toUpper());
    q->ParamByName(QStringLiteral("CHAVE"))->SetValue(Campo("CHAVE")->Value());
    q->Open();
    return q->FieldByName(QStringLiteral("QTDE"))->AsInteger() > 0;
}

// Protection and Enabled are both set on purpose: AjustaDataDesconto reads Enabled to learn
// whether the discount is open, and would misjudge it if the edit were merely protected.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaDesconto(bool habilitar)
{
    ProtegeControle(*DBEdit_Desconto, habilitar);
    ProtegeControle(*DBDate_Desconto, habilitar);
    DBEdit_Desconto->SetEnabled(habilitar);
    DBDate_Desconto->SetEnabled(habilitar);
}

// Callers pass the negated result of PossuiInstrucaoCampo("L"), because an instruction that
// changes the local company takes it out of the user's hands. Edit and search button change
// together.
void TF_Titulo_Receber_Novo_Detalhe::HabilitaEmpresaLocal(bool habilitar)
{
    ProtegeControle(*DBEdit_EmpresaLocal, habilitar);
    DBEdit_EmpresaLocal->SetEnabled(habilitar);
    b_EmpresaLocal->SetEnabled(habilitar);
}

// The discount date makes sense only beside a discount. With an open discount of 5 the method
// returns and leaves the date as it is; with 0 or null the date is cleared, if the row is being
// edited, and then locked. It does not unlock the date, so HabilitaDesconto has to run before it.
void TF_Titulo_Receber_Novo_Detalhe::AjustaDataDesconto()
{
    const bool semDesconto = Campo("DESCONTO")->IsNull() || Campo("DESCONTO")->AsFloat() == 0;
    if (DBEdit_Desconto->Enabled() && semDesconto && Editando())
        Campo("DATA_DESCONTO")->Clear();
    if (DBEdit_Desconto->Enabled() && !semDesconto)
        return;
    ProtegeControle(*DBDate_Desconto, false);
}

void TF_Titulo_Receber_Novo_Detalhe::AjustaDataEmissao()
{
    // The list holds the rule because it serves other windows that edit titles too; here the
    // answer is applied to the control.
    ProtegeControle(*DBDate_Emissao, lista_->habilitarDataEmissao(*lista_->Q_Titulo_Receber));
}

// Approval concerns manual titles of origin D in companies whose parameters demand it. For other
// titles both button and panel disappear. Nothing is done while the window is not showing.
void TF_Titulo_Receber_Novo_Detalhe::AjustaBotaoAprovacao()
{
    if (!Showing())
        return;
    const bool obrigatoria = Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                             && Q_Parametros->FieldByName(QStringLiteral("OBRIG_APROV_RECEBER_MANUAIS"))->AsInteger() == 1;
    const bool visivel = obrigatoria && Campo("MANUAL")->AsInteger() == 1 && Origem() == QLatin1String("D");
    B_EnviarAprovacao->SetVisible(visivel);
    Panel_Situacao->SetVisible(visivel);
    if (!visivel)
        return;
    PintaSituacaoAprovacao();
    const bool pendente = Campo("SITUACAO_APROVACAO")->AsString() == QLatin1String("P");
    // The caption is more than text: B_EnviarAprovacaoClick compares it with "Enviar Aprovação" to
    // know whether to send or to take back. Changing the wording here without changing it there
    // would reverse the action.
    B_EnviarAprovacao->SetCaption(pendente ? QStringLiteral("Enviar Aprovação") : QStringLiteral("Retornar Edição"));
    B_EnviarAprovacao->SetHint(pendente ? QStringLiteral("Enviar Título para Aprovação")
                                        : QStringLiteral("Retornar Enviar Título Edição"));
}

// Caption and font colour are set to their usual values first, since each case below changes just
// what differs and the previous title may have left others. An empty status is painted as pending.
// N gives black on yellow, A green, R red with the caption "Reprovação", and the rest the blue of
// pending.
void TF_Titulo_Receber_Novo_Detalhe::PintaSituacaoAprovacao()
{
    Lb_Aprovacao->SetCaption(QStringLiteral("Aprovação"));
    DBText_Situacao->Font()->SetColor(ui::clWhite);
    QString situacao = Campo("SITUACAO_APROVACAO")->AsString();
    if (situacao.isEmpty())
        situacao = QStringLiteral("P");
    if (situacao == QLatin1String("N")) {
        DBText_Situacao->Font()->SetColor(ui::clBlack);
        Panel_Situacao->SetColor(ui::clYellow);
    } else if (situacao == QLatin1String("A")) {
        Panel_Situacao->SetColor(Rgb(0, 158, 15));
    } else if (situacao == QLatin1String("R")) {
        Panel_Situacao->SetColor(ui::clRed);
        Lb_Aprovacao->SetCaption(QStringLiteral("Reprovação"));
    } else {
        Panel_Situacao->SetColor(Rgb(43, 120, 228));
    }
}

// The account's key goes together with the number and name shown for it, so the screen cannot show
// an account the title no longer has. The row has to be in edit or insert state.
void TF_Titulo_Receber_Novo_Detalhe::LimpaContaCorrente()
{
    for (const char* c : {"SEQUENCIAL_CONTA_CORRENTE", "NUMERO_CONTA", "NOME_CONTA_CORRENTE"})
        Campo(c)->Clear();
}

// Gives today's value of the index from the database function. Where there is no quotation it
// gives 1, the neutral factor: 100 multiplied or divided by it stays 100.
double TF_Titulo_Receber_Novo_Detalhe::CotacaoIndiceHoje(double indice)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Cotacao"), QStringLiteral(
        "SELECT /*PRG #4050*/ NORIX_FIN.VALOR_INDICE(:INDICE, :DATA) VALOR FROM DUAL")));
    q->ParamByName(QStringLiteral("INDICE"))->SetAsFloat(indice);
    // The date comes from the server and without its time, so a wrong clock on the workstation
    // does not change which quotation is used.
    q->ParamByName(QStringLiteral("DATA"))->SetAsDateTime(DataHoraServidor().dateOnly());
    q->Open();
    const QVariant v = q->FieldByName(QStringLiteral("VALOR"))->Value();
    return v.isValid() ? v.toDouble() : 1;
}

// Gives the currency sign of the index, or an empty text where the lookup finds none.
QString TF_Titulo_Receber_Novo_Detalhe::CifraIndice(double indice)
{
    return BuscaValorCampo(QStringLiteral("NORIX_FIN.INDICE"), QStringLiteral("CIFRA"), QStringLiteral("CODIGO_INDICE"),
                           QString(), indice)
        .toString();
}

// The base method starts the new row; what follows resets the things that are not bound to it. The
// customer's registration label would otherwise still show the previous title's, and the company
// might still be locked by that title's rules.
void TF_Titulo_Receber_Novo_Detalhe::B_NovoClick(core::TObject* Sender)
{
    TF_DetailGrid2::B_NovoClick(Sender);
    Lb_CGC->SetCaption(QString());
    mora = multa = 0;
    ProtegeControle(*DBEdit_Empresa, true);
    b_Empresa->SetEnabled(true);
    // An advance set for an earlier title must not be carried over to this one.
    lista_->id_adiantamento_fornecedor = 0;
}

// Used both when the field is left and by B_GravaClick before saving. Abort is a silent exception,
// so after the message it ends the caller too and the save does not go on. When nothing is being
// edited an empty date passes.
void TF_Titulo_Receber_Novo_Detalhe::DBDate_VencimentoExit(core::TObject* Sender)
{
    if (Editando() && Campo("DATA_VENCIMENTO")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, {ui::mbOK});
        DBDate_Vencimento->SetFocus();
        core::Abort();
    }
}

void TF_Titulo_Receber_Novo_Detalhe::FormClose(core::TObject* Sender, ui::TCloseAction& Action)
{
    if (titulo_devolucao)
        return;   // the goods return decides; leaving drops what was not saved
    TF_DetailGrid2::FormClose(Sender, Action);
    // If the base refuses to close, the marks and the advance are kept for the next attempt.
    if (Action == ui::caNone)
        return;
    if (gerou_abatimento_integral == 1)
        lista_->B_Pesquisa->Click();
    if (gerou_parcela == 1) {
        // The list comes back to the open titles of every company, the instalments among them.
        TF_Titulo_Receber_Novo& l = *lista_;
        // The query is closed before parameters and filters change. Each control is set to its
        // widest or neutral value first, and the search button is clicked last, so that one search
        // takes them all in.
        l.Q_Titulo_Receber->Close();
        l.Q_Titulo_Receber->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(0);
        l.Combo_Empresa->SetKeyValue(0);
        l.CheckBox1->SetChecked(true);
        l.CheckBox2->SetChecked(false);
        l.CheckBox3->SetChecked(false);
        l.ComboBox1->SetItemIndex(0);
        // Setting the index from code is followed by an explicit call of the change handler, so
        // the controls that depend on the search field are in order before the operator and the
        // search text are set.
        l.ComboBox1Change(l.ComboBox1);
        l.ComboBox2->SetItemIndex(0);
        l.Word_Search->SetText(QString());
        l.B_Pesquisa->Click();
    }
    // Reached after a completed close, so an advance handed to this title does not leak into the
    // next one opened.
    lista_->id_adiantamento_fornecedor = 0;
}

void TF_Titulo_Receber_Novo_Detalhe::b_parcelaClick(core::TObject*)
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // Both the field and the edit's text are tested: the user may have emptied the edit while the
    // field still holds the old value.
    if (Campo("VALOR")->IsNull() || DBEdit_Valor->Text().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Valor deve ser digitado !"), ui::mtError, {ui::mbOK});
        if (DBEdit_Valor->CanFocus())
            DBEdit_Valor->SetFocus();
        return;
    }
    // The title is stored before the instalments are worked out, so that the instalment window
    // starts from a saved record and a final key.
    if (t->State() == db::dsEdit || t->State() == db::dsInsert)
        Grava();
    TF_GerarParcelasContasReceber& p = *F_GerarParcelasContasReceber;
    // Hands the title's original due date and value to the window for display, and resets the
    // inputs, because the same window instance serves every call and would otherwise show the
    // previous title's choices.
    p.Lb_Vencimento->SetCaption(core::DateToStr(Campo("DATA_VENCIMENTO_ORIGINAL")->AsDateTime()));
    p.Lb_Valor->SetCaption(core::FormatFloat(QStringLiteral("##,###,##0.00"), Campo("VALOR")->AsFloat()));
    p.Edit1->SetText(QStringLiteral("1"));
    p.RadioGroup1->SetItemIndex(1);
    p.ShowModal();
    // Takes the key the instalment window reports, or the present title's if it reports 0. With 0
    // reported and the title at 500, the list reopens on 500. It has to be read before the query
    // is closed, because Campo needs the current row.
    const double chave = p.v_new_sequencial != 0 ? p.v_new_sequencial : Campo("CHAVE")->AsFloat();
    t->Close();
    t->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(0);
    t->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(chave);
    // All three status filters are switched on so that the title is found whatever its state,
    // since the key alone should decide.
    for (const char* status : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        t->ParamByName(QLatin1String(status))->SetAsString(QStringLiteral("S"));
    t->Open();
    t->Edit();
    PageControl1->SetActivePage(TabSheet1);
    if (DBDate_VencimentoOriginal->CanFocus())
        DBDate_VencimentoOriginal->SetFocus();
    // Makes FormClose search the list again with cleared filters, because the query is now
    // narrowed to a single key.
    gerou_parcela = 1;
}

void TF_Titulo_Receber_Novo_Detalhe::B_SairClick(core::TObject* Sender)
{
    TF_DetailGrid2::B_SairClick(Sender);
}

void TF_Titulo_Receber_Novo_Detalhe::B_GravaClick(core::TObject* Sender)
{
    // What is typed counts, also in the field that still has the focus.
    ExecutaOnExit();
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // Moves what the controls hold into the fields, so the number tested below is what the user
    // sees. Without it an edit that still has the focus could be judged by its old content.
    if (Editando())
        t->UpdateRecord();
    if (Campo("NUMERO_TITULO")->AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    // A due date never typed is refused as leaving it empty is.
    DBDate_VencimentoExit(DBDate_Vencimento);
    // The observation line being typed counts too (an incomplete one goes away).
    if (Q_Observacao->State() == db::dsEdit || Q_Observacao->State() == db::dsInsert)
        Q_Observacao->Post();
    // An ordinary title goes through the base class, and afterwards the discount and the local
    // company are opened or closed again from the stored instructions. A return's title takes the
    // shorter path below, because its window closes as soon as it is saved.
    if (!titulo_devolucao) {
        TF_DetailGrid2::B_GravaClick(Sender);
        HabilitaDesconto(!PossuiInstrucaoCampo(QStringLiteral("T")));
        HabilitaEmpresaLocal(!PossuiInstrucaoCampo(QStringLiteral("L")));
        return;
    }
    if (Editando())
        t->Post();
    if (Q_Observacao->Active())
        Q_Observacao->ApplyUpdates();
    // Lines and title are both written before either change cache is cleared. If one of the writes
    // raises an exception, the changes of both are still pending and the save can be tried again.
    t->ApplyUpdates();
    t->CommitUpdates();
    if (Q_Observacao->Active())
        Q_Observacao->CommitUpdates();
    // For a return's title FormClose leaves at its first test, so the list is not searched again.
    Close();
}

// The base method stores the title and, through the OnCommit hook, the observation lines. Should
// it raise an exception, the cache below is not cleared and the lines stay pending.
void TF_Titulo_Receber_Novo_Detalhe::Grava()
{
    TF_DetailGrid2::Grava();
    // Stored with the title: the lines are no longer pending.
    if (Q_Observacao->Active())
        Q_Observacao->CommitUpdates();
}

// The approval of a manual title: sent (N) it waits for the approvers, who approve (A) or reject
// (R) it elsewhere; taken back (P) it can be edited again. Taking an approval back is for
// approvers only.
void TF_Titulo_Receber_Novo_Detalhe::B_EnviarAprovacaoClick(core::TObject* Sender)
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // Typed changes are stored before the status changes, so that what goes to approval is what
    // the user sees. Saving may leave the row in browse state, hence the return to edit.
    if (Editando()) {
        if (!titulo_devolucao && DataSetAlterado(t))
            Grava();
        if (t->State() == db::dsBrowse)
            t->Edit();
    }
    if (!Campo("DATA_BAIXA")->IsNull()) {
        ui::MessageDlg(QStringLiteral("Operação não permitida! O Título já foi baixado."), ui::mtError, {ui::mbOK});
        return;
    }
    const QString situacao = Campo("SITUACAO_APROVACAO")->AsString();
    // A waiting title can be neither sent again nor taken back here, not even by an approver: the
    // decision has to come first.
    if (situacao == QLatin1String("N")) {
        ui::MessageDlg(QStringLiteral("Existem Solicitações Pendentes de Aprovação para este Título! Aguarde passar pelo "
                                      "processo de Aprovação para Reabrir e realizar novas alterações!."),
                       ui::mtError, {ui::mbOK});
        return;
    }
    // The direction is read from the caption set by AjustaBotaoAprovacao or by the previous click.
    const bool envia = B_EnviarAprovacao->Caption() == QStringLiteral("Enviar Aprovação");
    // Approved: anything but pending (or none yet), awaiting and rejected.
    const bool aprovado = !situacao.isEmpty() && situacao != QLatin1String("P") && situacao != QLatin1String("R");
    const QString pergunta = aprovado ? QStringLiteral("Título a Receber já Aprovado! Deseja Deseja remover a aprovação?")
                                      : QStringLiteral("Deseja ") + (envia ? QStringLiteral("Enviar para Aprovação")
                                                                           : QStringLiteral("Retornar para Edição"))
                                            + QStringLiteral(" o Título à Receber?");
    if (ui::MessageDlg(pergunta, ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // Taking back a rejected title is open to every user; taking back an approved one needs
    // APROVAR_TITULO_RECEBER. With status A and the caption "Retornar Edição", aprovado is true
    // and envia false, so the right is checked.
    if (aprovado && !envia
        && BuscaValorCampo(QStringLiteral("NORIX_RH.FUNCIONARIO"), QStringLiteral("APROVAR_TITULO_RECEBER"),
                           QStringLiteral("USERNAME"), QString(), UsuarioBanco())
                   .toString()
               != QLatin1String("1")) {
        ui::MessageDlg(QStringLiteral("Somente um aprovador pode remover a aprovação do Título à Receber."), ui::mtError,
                       {ui::mbOK});
        return;
    }
    const QString nova = envia ? QStringLiteral("N") : QStringLiteral("P");
    try {
        // The WHERE clause repeats the rule on the server, because the status on screen may be out
        // of date. If the title was shown as rejected but has been approved since, a user who is
        // not an approver changes 0 rows and gets the error below. Date and user of an earlier
        // decision are cleared in the same statement.
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Aprovacao"), QStringLiteral(R"(UPDATE /*PRG #4050*/ NORIX_FIN.TITULO_RECEBER
   SET SITUACAO_APROVACAO = :SITUACAO, DATA_APROVACAO = NULL, USUARIO_APROVACAO = NULL
 WHERE SEQUENCIAL_TITULO_RECEBER = :CHAVE
   AND (NVL(SITUACAO_APROVACAO, 'P') IN ('P', 'R')
        OR EXISTS (SELECT 1 FROM NORIX_RH.FUNCIONARIO F
                    WHERE F.USERNAME = TRIM(USER) AND F.APROVAR_TITULO_RECEBER = 1)))")));
        q->ParamByName(QStringLiteral("SITUACAO"))->SetAsString(nova);
        q->ParamByName(QStringLiteral("CHAVE"))->SetValue(Campo("CHAVE")->Value());
        // The row count is tested inside the transaction, so the exception leaves it before it is
        // committed.
        q->Database()->RunInTransaction([&] {
            q->ExecSQL();
            if (q->RowsAffected() != 1)
                throw core::Exception(QStringLiteral("o título não pôde ser alterado."));
        });
        // The report is made after the status is stored, so none is produced for a sending that
        // failed.
        if (envia)
            lista_->GeraRelatorio(Campo("CHAVE")->AsFloat(), core::TDateTime(DataHoraServidor().dateOnly()), 1);
        // Changed only after success, because the next click takes its direction from this text.
        B_EnviarAprovacao->SetCaption(envia ? QStringLiteral("Retornar Edição") : QStringLiteral("Enviar Aprovação"));
        B_EnviarAprovacao->SetHint(envia ? QStringLiteral("Retornar Enviar Título Edição")
                                         : QStringLiteral("Enviar Título para Aprovação"));
        // The row shows what was stored, without a pending change of its own.
        if (t->State() == db::dsBrowse)
            t->Edit();
        Campo("SITUACAO_APROVACAO")->SetAsString(nova);
        Campo("DESCRICAO_SITUACAO_APROVACAO")->SetAsString(envia ? QStringLiteral("Aguardando Aprovação")
                                                                 : QStringLiteral("Pendente"));
        Campo("USUARIO_APROVA")->Clear();
        Campo("DATA_APROVA")->Clear();
        Campo("SITUACAO_APROVA")->SetAsString(nova);
        PintaSituacaoAprovacao();
        // A title that was sent is locked at once, and one taken back opens for editing, without
        // waiting for the window to be shown again.
        HabilitaCamposTitulo(!envia);
    } catch (const core::EAbort&) {
        // A silent abort is passed on before the general handler, which would otherwise show it as
        // a failure.
        throw;
    } catch (const std::exception& e) {
        // The framework's exceptions carry their text as a QString; others give bytes, which are
        // read as UTF-8.
        auto* ours = dynamic_cast<const core::Exception*>(&e);
        ui::MessageDlg(QStringLiteral("Falha ao enviar o Título à Receber para Aprovação. Erro: ")
                           + (ours ? ours->message() : QString::fromUtf8(e.what())),
                       ui::mtError, {ui::mbOK});
    }
}

void TF_Titulo_Receber_Novo_Detalhe::AtualizaTituloReceber()
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // Reads the stored title with the names that belong to its codes. The aliases matter: the loop
    // below copies by column name, so a description is refreshed only if its alias equals the
    // column name in the list's query.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_AtualizaTitulo"), QStringLiteral(R"(SELECT /*PRG #4050*/ T.*, B.NOME NOME_BANCO, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE,
       BR.NOME NOME_BANCO_CORRESPONDENTE, CCR.NUMERO_CONTA NUMERO_CONTA_CORRES, CCR.NOME NOME_CONTA_CORRES,
       EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,
       NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, TRUNC(SYSDATE)) VALOR_ATUALIZADO
  FROM NORIX_FIN.TITULO_RECEBER T
  LEFT JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.BANCO BR ON BR.CODIGO_BANCO = T.BANCO_CORRESPONDENTE
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CCR ON CCR.SEQUENCIAL_CONTA_CORRENTE = T.SEQ_CONTA_CORRESPONDENTE
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :CHAVE)")));
    q->ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(Campo("CHAVE")->AsFloat());
    q->Open();
    // If the title no longer exists on the server, the row on screen is left as it is.
    if (q->IsEmpty())
        return;
    // Empties group 43 before the placeholder statement writes its row there, so that earlier
    // refreshes leave nothing behind.
    LimpaClausulaIn(43);
    // The row takes what the server holds; the update it then applies must not write the title
    // back, so a harmless placeholder stands in for the title's UPDATE meanwhile.
    db::TUpdateSQL* upd = lista_->Upd_Titulo_Receber;
    // The real statement is kept here and put back by restaura, which both the normal end and the
    // failure path call.
    const QString modifica = upd->ModifySQL.Text();
    const auto restaura = [&] {
        upd->ModifySQL.SetText(modifica);
        lista_->vSelecao = false;
    };
    try {
        lista_->vSelecao = true;
        if (t->State() == db::dsBrowse)
            t->Edit();
        upd->ModifySQL.SetText(QStringLiteral("INSERT INTO norix.clausula_in(chave, numero) VALUES (43,1)"));
        // Copies every column the two queries share and skips those missing from the list's query
        // as well as read-only ones.
        for (int i = 0; i < q->FieldCount(); ++i)
            if (db::TField* f = t->FindField(q->Fields(i)->FieldName()); f && !f->ReadOnly)
                f->SetValue(q->Fields(i)->Value());
        // Sends the pending change, which now runs the placeholder, and then clears the cache, so
        // the refreshed values become the row's unchanged state and are not written to the title
        // later.
        t->ApplyUpdates();
        t->CommitUpdates();
        lista_->vSelecao = true;
        // The row goes back to edit state, as the window expects, with the save rules still kept
        // out by the mark.
        t->Edit();
    } catch (...) {
        // Without this a failure would leave the placeholder in force, and later edits of any
        // title in the list would seem saved without reaching the table.
        restaura();
        throw;
    }
    restaura();
}

// Lets the boleto go on if the title has no invoice or if the invoice has status "A". Otherwise it
// does not return. In the list's run it throws an exception whose text GeraBoletosDaLista records
// against the title; for a single title it shows the message and aborts the action.
void TF_Titulo_Receber_Novo_Detalhe::VerificaSituacaoNota(double p_sequencial_titulo_receber)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_SituacaoNota"), QStringLiteral(R"(SELECT /*PRG #4050*/ NF.SITUACAO, NF.NUMERO_DOCUMENTO
  FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
  JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA
  JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL
 WHERE RT.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER)")));
    q->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(p_sequencial_titulo_receber);
    q->Open();
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("A"))
        return;
    const QString mensagem = QStringLiteral("Só é possível visualizar o boleto se a Nota Fiscal ")
                             + q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString() + QStringLiteral(" estiver Autorizada!");
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw core::Exception(mensagem);
    ui::MessageDlg(mensagem + QStringLiteral(" Por favor, verifique!"), ui::mtError, {ui::mbOK});
    core::Abort();
}

// Reads the stored boletos again for the current title. Callers use it when the query is not open
// yet and after a new boleto was made, because the grid does not follow the title by itself.
void TF_Titulo_Receber_Novo_Detalhe::AbreBoletos()
{
    qryTituloReceberBoleto->Close();
    qryTituloReceberBoleto->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->SetAsFloat(Campo("CHAVE")->AsFloat());
    qryTituloReceberBoleto->Open();
}

// The boleto buttons: a collection species with no invoice under invoicing method A, or a bank
// collection ("CO"), or a billed title.
void TF_Titulo_Receber_Novo_Detalhe::PageControl1Change(core::TObject*)
{
    RecolheComissaoTransferida();
    if (PageControl1->ActivePage() == TabSheet8)
        MostraComissaoTransferida();
    // The check box is not bound to the field, so it is set each time its page is shown.
    if (PageControl1->ActivePage() == TabSheet4)
        CB_RetornadoCarteira->SetChecked(Campo("RETORNADO_CARTEIRA_COBRANC")->AsInteger() == 1);
    if (PageControl1->ActivePage() == TabSheet5)
        AbreInstrucoes();
    if (PageControl1->ActivePage() == TabSerasa)
        AbreBoletoSerasa();
    if (PageControl1->ActivePage() == TabSheet6)
        AbreComentarios();
    if (PageControl1->ActivePage() == TabConversao) {
        // Closed and reopened so that conversions made since the last visit are seen.
        Q_Conversao->Close();
        Q_Conversao->Open();
        LimpaClausulaIn(50);
        QVariant ultima;
        // Collects the conversion keys in group 50 and remembers the last one. With rows 7 and 9,
        // both go into the group and ultima ends as 9, which Q_Destino then receives. With no rows
        // ultima stays invalid and the parameter has no value.
        for (Q_Conversao->First(); !Q_Conversao->Eof(); Q_Conversao->Next()) {
            ultima = Q_Conversao->Fields(0)->Value();
            InsereClausulaIn(50, ultima);
        }
        // Opened after the group is filled and not before, so that it is read with the present
        // keys in place.
        Q_Origem->Close();
        Q_Origem->Open();
        Q_Destino->Close();
        Q_Destino->ParamByName(QStringLiteral("conversao"))->SetValue(ultima);
        Q_Destino->Open();
    }
    // A title settled in full shows no quotation for today.
    if (Editando() && Campo("VALOR_ABERTO")->AsFloat() == 0 && Q_Resumo->Active()
        && (Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDO_N"))->AsFloat() > 0
            || Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDO_E1"))->AsFloat() > 0
            || Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDO_E2"))->AsFloat() > 0))
        Campo("COTACAO_HOJE")->SetAsFloat(0);
    if (PageControl1->ActivePage() == TabBoleto) {
        const QVariant especie = Campo("ID_ESPECIE_COBRANCA")->Value();
        bool habilita = false;
        // With a species set, no invoice and METODO_A the buttons open whatever the species' type.
        // In the other cases the type has to be "CO" or the origin F: a manual title with a
        // species of another type keeps them closed under any other method.
        if (!Campo("ID_ESPECIE_COBRANCA")->IsNull() && Campo("SEQUENCIAL_NOTA_SAIDA")->IsNull()
            && lista_->CALCULO_FATURAMENTO == QLatin1String("METODO_A"))
            habilita = true;
        else
            habilita = BuscaValorCampo(QStringLiteral("NORIX_FIN.ESPECIE_COBRANCA"), QStringLiteral("TIPO"),
                                       QStringLiteral("ID_ESPECIE_COBRANCA"), QString(), especie)
                               .toString()
                           == QLatin1String("CO")
                       || Origem() == QLatin1String("F");
        // The click handlers test Enabled themselves, so this state also stops a click made from
        // code and not just one by the user.
        for (ui::TSpeedButton* b : {btnVisualizaBoleto, btnNovoBoleto, btnEnvia, btnComplementar, btnSubstituirBoleto})
            b->SetEnabled(habilita);
    }
    // Instructions given meanwhile decide the discount and the local company again; a title only
    // consulted, or one of a load, keeps them closed.
    const bool consultado = lista_->ConsultaParametrosCobranca;
    // Decided at every tab change, since instructions are edited on a page of this same window and
    // may have changed since the last one.
    HabilitaDesconto(!consultado && !PossuiInstrucaoCampo(QStringLiteral("T")));
    HabilitaEmpresaLocal(!consultado && Campo("SEQUENCIAL_ROMANEIO")->AsFloat() == 0
                         && !PossuiInstrucaoCampo(QStringLiteral("L")));
    if (consultado) {
        // A consulted title may at most have its boleto viewed: the view button is missing from
        // this list and keeps the state decided above.
        for (ui::TSpeedButton* b : {btnNovoBoleto, btnEnvia, btnComplementar, btnSubstituirBoleto})
            b->SetEnabled(false);
    }
    else
        RestringeBoletoFornecedor();
}

// For a title with a supplier authorisation code the stored boleto may be viewed and sent, but not
// made again, complemented or replaced. The whole panel is switched off first, so a button added
// to it later is closed for these titles by default.
void TF_Titulo_Receber_Novo_Detalhe::RestringeBoletoFornecedor()
{
    if (Campo("SUPPLIER_CODIGO_AUTORIZACAO")->IsNull())
        return;
    HabilitaControles(*pnlBotoesBoleto, false);
    btnVisualizaBoleto->SetEnabled(true);
    btnEnvia->SetEnabled(true);
}

// Without a stored boleto the user is offered to make one; the action asked for does not go on.
bool TF_Titulo_Receber_Novo_Detalhe::PossuiBoletoOuOfereceGerar()
{
    // The query may not be open yet: FormShow returns before opening it when the title belongs to
    // a goods return.
    if (!qryTituloReceberBoleto->Active())
        AbreBoletos();
    if (qryTituloReceberBoleto->IsEmpty()) {
        if (ui::MessageDlg(QStringLiteral("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?"), ui::mtWarning,
                           {ui::mbYes, ui::mbNo})
            == ui::mrYes)
            btnNovoBoleto->Click();
        return false;
    }
    return true;
}

void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoClick(core::TObject*)
{
    // A click here concerns one title, so the mark left by a run of the list is cleared first;
    // VerificaSituacaoNota then answers with a message instead of an exception meant to be
    // recorded.
    ImpressaoBoletoPelaTelaTituloReceber = false;
    if (!btnVisualizaBoleto->Enabled())
        return;
    if (!PossuiBoletoOuOfereceGerar())
        return;
    // Does not return when the invoice is not authorised, so the print engine is not created in
    // that case.
    VerificaSituacaoNota(Campo("CHAVE")->AsFloat());
    core::Owned<TF_eDocImpressaoBoleto> emissao(core::Create<TF_eDocImpressaoBoleto>(this));
    emissao->ImpressaoBoletoPelaTelaTituloReceber = false;
    emissao->Empresa = Campo("CODIGO_EMPRESA")->AsFloat();
    emissao->ImprimeBoletoGerado(Campo("CHAVE")->AsFloat(), true);
}

// A user's "Atualizar": the title saved, then its checks, then the boleto print window.
void TF_Titulo_Receber_Novo_Detalhe::btnNovoBoletoClick(core::TObject*)
{
    db::TQuery* t = lista_->Q_Titulo_Receber;
    // The boleto is made from the stored title, so pending changes are saved first; the row then
    // goes back to edit state for the user.
    if (t->State() == db::dsEdit || t->State() == db::dsInsert) {
        Grava();
        if (t->State() == db::dsBrowse)
            t->Edit();
    }
    // The list's run leaves before the Enabled test, because the button's state speaks of the one
    // title last shown here and not of the marked ones.
    if (ImpressaoBoletoPelaTelaTituloReceber) {
        GeraBoletosDaLista();
        return;
    }
    if (!btnNovoBoleto->Enabled())
        return;
    const double chave = Campo("CHAVE")->AsFloat();
    VerificaSituacaoNota(chave);
    if (const QString impedimento = ImpedimentoBoleto(chave); !impedimento.isEmpty()) {
        ui::MessageDlg(impedimento, ui::mtInformation, {ui::mbOK});
        return;
    }
    // The boleto is issued on the correspondent account if the title has one, otherwise on its
    // own. With own account 12 and correspondent 30 the check below is made for 30.
    const double contaBoleto = Campo("SEQ_CONTA_CORRESPONDENTE")->IsNull() ? Campo("SEQUENCIAL_CONTA_CORRENTE")->AsFloat()
                                                                           : Campo("SEQ_CONTA_CORRESPONDENTE")->AsFloat();
    // Stops if boletos for this account and species are not approved for printing. The second
    // argument is true here and false in the list's run, which words and records its own message.
    if (!BoletoHomologado(Campo("NUMERO_CONTA")->AsString(), true, double(Campo("ID_ESPECIE_COBRANCA")->AsInteger()),
                          double(qint64(contaBoleto))))
        return;
    // The company's sales parameter decides whether the print window offers the choice of the
    // document value.
    const int descontoAbatimento = BuscaValorCampo(QStringLiteral("NORIX_VEN.PARAMETROS"), QStringLiteral("DESCONTO_ABATIMENTO_BOLETO"),
                                                   QStringLiteral("CODIGO_EMPRESA"), QString(), Campo("CODIGO_EMPRESA")->Value())
                                       .toInt();
    core::Owned<TF_Titulo_Receber_Novo_Detalhe_Boleto> janela(core::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(this));
    janela->setSequencialTitulo(chave);
    janela->habilitaOpcaoValorDocumento(descontoAbatimento == 1);
    janela->ShowModal();
    // The grid is read again only if a boleto was really made; closing the window without making
    // one changes nothing.
    if (janela->getNovoBoletoGerado())
        AbreBoletos();
}

// Returns the reason a new boleto may not be made, or an empty text if there is none. It shows
// nothing itself, so a single click can display the reason while the list's run records it.
// Receipts are tested first and point the user to the complementary boleto.
QString TF_Titulo_Receber_Novo_Detalhe::ImpedimentoBoleto(double chave)
{
    // Runs a counting statement for the title. The statement has to name its parameter TITULO and
    // give the count in its first column.
    const auto conta = [&](const QString& sql) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_VerificaBoleto"), sql));
        q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(chave);
        q->Open();
        return q->Fields(0)->AsInteger();
    };
    if (PossuiHistoricoRecebimento(chave))
        return QStringLiteral("Operação não permitida porque o título já possui histórico de recebimento. Por favor utilize a "
                              "opção Complementar!");
    // Looks for instructions that changed the title's own value, and counts them only if a boleto
    // is already stored. Without a stored boleto the first one can still be made at the new value.
    if (conta(QStringLiteral(R"(SELECT COUNT(*) FROM NORIX_FIN.INSTRUCAO_TITULO IT
  JOIN NORIX_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
 WHERE IT.SEQUENCIAL_TITULO_RECEBER = :TITULO AND IC.CAMPO_MODIFICACAO = 'V' AND IC.TIPO_COMPLEMENTO = 'N'
   AND NVL(IC.ATUALIZA_TITULO, 0) = 1
   AND EXISTS (SELECT 1 FROM NORIX_FIN.TITULO_RECEBER_BOLETO B WHERE B.SEQUENCIAL_TITULO_RECEBER = IT.SEQUENCIAL_TITULO_RECEBER))"))
        > 0)
        return QStringLiteral("Operação não permitida porque o valor original do título já foi modificado. Por favor utilize a "
                              "opção Substituir ou Complementar!");
    return {};
}

// Removes what earlier runs recorded against the title, in a transaction of its own. The list's
// run calls it before checking a title again, so a problem solved meanwhile does not linger.
void TF_Titulo_Receber_Novo_Detalhe::LimpaInconsistencias(double sequencial_titulo_receber)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_LimpaInconsistencias"), QStringLiteral(
        "DELETE FROM NORIX_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(sequencial_titulo_receber);
    q->Database()->RunInTransaction([&] { q->ExecSQL(); });
}

// Each marked title without a boleto: its checks, then the print window, shown for the first and
// driven with the same choices for the others. A title that fails a check is recorded and the run
// goes on, a settlement history or a changed value included.
void TF_Titulo_Receber_Novo_Detalhe::GeraBoletosDaLista()
{
    db::TQuery& t = *lista_->Q_Titulo_Receber;
    const auto texto = [&](const char* nome) { return t.FieldByName(QLatin1String(nome))->AsString(); };
    // The loop moves the query from title to title; without this the bound controls would follow
    // each step. Both ways out of the method switch them on again.
    t.DisableControls();
    // Declared outside the loop so that one print window serves the whole run.
    core::Owned<TF_Titulo_Receber_Novo_Detalhe_Boleto> janela;
    try {
        for (db::TBookmark marca : lista_->TitulosMarcados()) {
            t.GotoBookmark(marca);
            // A title that already has a boleto is passed over before its recorded problems are
            // cleared, so these stay as they were.
            if (t.FieldByName(QStringLiteral("QTDE_BOLETOS"))->AsInteger() != 0)
                continue;
            const double chave = t.FieldByName(QStringLiteral("CHAVE"))->AsFloat();
            LimpaInconsistencias(chave);
            QString problema;
            // The checks go from what the row already tells to what needs the database, and the
            // first problem found is the one recorded.
            if (texto("TIPO_COBRANCA") != QLatin1String("CO")) {
                problema = QStringLiteral("Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!");
            } else if (!t.FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull()) {
                problema = QStringLiteral("Não é permitido gerar boleto de títulos liquidados!");
            } else {
                try {
                    VerificaSituacaoNota(chave);
                    problema = ImpedimentoBoleto(chave);
                } catch (const core::Exception& e) {
                    // An invoice that is not authorised arrives as an exception because the list's
                    // mark is set; its text becomes this title's problem and the run goes on.
                    problema = e.message();
                }
                const double propria = t.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->AsFloat();
                // The account to be checked may be the correspondent one, but the title still
                // needs an account of its own: with own account 0 and correspondent 30 the title
                // is refused below.
                const double contaBoleto = t.FieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))->IsNull()
                                               ? propria
                                               : t.FieldByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))->AsFloat();
                const double especie = double(t.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->AsInteger());
                // Empty on purpose: a problem already found is kept, and the account checks are
                // skipped.
                if (!problema.isEmpty()) {
                } else if (!(propria > 0)) {
                    problema = QStringLiteral("Não foi informado a Conta Corrente no Título a Receber!");
                    // Tells the two account problems apart: false for a missing account, true just
                    // below for one that is not approved for printing. In the message the species
                    // is padded to five digits, so 7 reads 00007.
                    vErroHomologacao = false;
                } else if (!BoletoHomologado(texto("NUMERO_CONTA"), false, especie, double(qint64(contaBoleto)))) {
                    vErroHomologacao = true;
                    problema = QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta \" ")
                               + BuscaValorCampo(QStringLiteral("NORIX_FIN.CONTA_CORRENTE"), QStringLiteral("NUMERO_CONTA"),
                                                 QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), QString(), propria)
                                     .toString()
                               + QStringLiteral(" \", espécie de cobrança ") + core::FormatFloat(QStringLiteral("00000"), especie)
                               + QStringLiteral(" e não será possível a emissão do boleto, por favor, contacte o administrador do "
                                                "sistema!");
                }
            }
            if (!problema.isEmpty()) {
                lista_->InsereInconsistencia(chave, problema);
                continue;
            }
            try {
                if (!janela)
                    janela.reset(core::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(this));
                janela->ImpressaoBoletoPelaTelaTituloReceber = true;
                janela->setSequencialTitulo(chave);
                // Once the window has been shown, the following titles get the date, justification
                // and value option kept in the list, and the matching button is pressed in their
                // place: "V" means view, any other value print.
                if (vMostrouTelaImpressaoBoleto) {
                    janela->edtDataBase->SetDate(lista_->ImpressaoBoletoDataBase);
                    janela->mmJustificativa->Lines()->SetText(lista_->ImpressaoBoletoJustificativa);
                    janela->rdgValorDocumento->SetItemIndex(lista_->ImpressaoBoletoValorDocumento);
                    (lista_->ImprimeVisualiza == QLatin1String("V") ? janela->B_Visualiza : janela->B_Imprime)->Click();
                    janela->B_Sair->Click();
                } else {
                    // Set before the window opens, so even if this title fails the next one uses
                    // the stored choices and does not ask again. This method does not reset it.
                    vMostrouTelaImpressaoBoleto = true;
                    janela->HabilitaDesabilitaComponentes(lista_->BoletosNovos > 0);
                    janela->ShowModal();
                }
            } catch (const std::exception& e) {
                auto* nosso = dynamic_cast<const core::Exception*>(&e);
                lista_->InsereInconsistencia(chave, nosso ? nosso->message() : QString::fromUtf8(e.what()));
                // A window that failed may be left half filled, so it is dropped and the next
                // title gets a new one.
                janela.reset();
            }
        }
    } catch (...) {
        // Switches the controls back on before passing the exception up; otherwise the list would
        // stay frozen on screen.
        t.EnableControls();
        throw;
    }
    t.EnableControls();
}

void TF_Titulo_Receber_Novo_Detalhe::btnEnviaClick(core::TObject*)
{
    if (!btnEnvia->Enabled())
        return;
    if (!PossuiBoletoOuOfereceGerar())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja Gerar Notificação para o Título Selecionado?"), ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo})
        != ui::mrYes)
        return;
    const double chave = Campo("CHAVE")->AsFloat();
    // The newest boleto goes to a file of the engine's own folder, under a name made safe; the
    // folder lives as long as the engine, past the notification window.
    core::Owned<TF_eDocImpressaoBoleto> emissao(core::Create<TF_eDocImpressaoBoleto>(this));
    // Writes the stored boleto to a file and gives its path; an empty path means it could not be
    // read, and then nothing is offered for sending.
    const QString caminho = emissao->carregarBoleto(chave);
    if (caminho.isEmpty())
        throw core::Exception(QStringLiteral("Não foi possível ler o boleto armazenado do título."));
    const QString arquivo = QFileInfo(caminho).fileName();
    // Lives on the stack and is handed to the notification window by address, so it has to exist
    // until ShowModal returns, which it does in this method.
    TEntidade entidade;
    entidade.idEntidade = Campo("ID_ENTIDADE")->Value();
    const auto texto = [&](const char* nome) { return Campo(nome)->AsString(); };
    for (const auto& [tag, coluna] : std::initializer_list<std::pair<const char*, const char*>>{
             {"<EMPRESA_CNPJ>", "EMPRESA_CNPJ"}, {"<EMPRESA_RAZAO_SOCIAL>", "EMPRESA_RAZAO_SOCIAL"},
             {"<EMPRESA_ENDERECO>", "EMPRESA_ENDERECO"}, {"<EMPRESA_CEP>", "EMPRESA_CEP"}, {"<EMPRESA_UF>", "EMPRESA_UF"},
             {"<EMPRESA_CIDADE>", "EMPRESA_CIDADE"}})
        entidade.adicionarTag(QString::fromLatin1(tag), texto(coluna));
    entidade.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), arquivo);
    for (const auto& [tag, coluna] : std::initializer_list<std::pair<const char*, const char*>>{
             {"<CLIENTE_CNPJ>", "CLIENTE_CNPJ"}, {"<CLIENTE_RAZAO_SOCIAL>", "RAZAO_SOCIAL_CLIENTE"},
             {"<RAZAO_SOCIAL_REPRESENTANTE>", "RAZAO_SOCIAL_REPRESENTANTE"}, {"<TITULO_NUMERO_NOTA>", "NOTA_SAIDA"},
             {"<TITULO_DATA_VENCIMENTO>", "DATA_VENCIMENTO"}})
        entidade.adicionarTag(QString::fromLatin1(tag), texto(coluna));
    // These tags belong to notices about several titles or a remittance. No value is worked out
    // for them here, so they are registered with an empty text.
    for (const char* vazia : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                              "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                              "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>", "<DATA_REMESSA>",
                              "<CONTA_REMESSA>", "<AGENCIA_REMESSA>", "<CLIENTE_TITULOS_VENCIMENTO_DIA>"})
        entidade.adicionarTag(QString::fromLatin1(vazia), QString());
    core::Owned<TF_Notify> notificacao(core::Create<TF_Notify>(this));
    notificacao->gerenciarNotificacoes(1, QStringLiteral("NORIX_VEN.ENTIDADE"), {&entidade}, Campo("CODIGO_EMPRESA")->AsFloat(),
                                       true);
    TAnexo anexo;
    anexo.caminhoArquivo = caminho;
    anexo.nomeArquivo = arquivo;
    anexo.tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(caminho);
    notificacao->adicionarAnexo(anexo, 0);
    core::Owned<db::TQuery> autoTexto(CriaQuery(nullptr, QStringLiteral("Q_TextoBoleto"), QStringLiteral(R"(SELECT P.ENVIAR_EMAIL_BOLETO, A.ASSUNTO, A.MENSAGEM
  FROM NORIX_FIN.PARAMETROS P
  LEFT JOIN NORIX.AUTO_TEXTO A ON A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO AND A.ID_PROCESSO_NOTIFICACAO = 1
 WHERE P.CODIGO_EMPRESA = :EMPRESA)")));
    autoTexto->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(Campo("CODIGO_EMPRESA")->AsFloat());
    autoTexto->Open();
    // Subject and message are preset only for companies that have ENVIAR_EMAIL_BOLETO set to 1.
    // The outer join keeps the parameter row even without a standard text, in which case both come
    // out empty. The subject is replaced, while the message is added as a further line.
    if (!autoTexto->IsEmpty() && autoTexto->FieldByName(QStringLiteral("ENVIAR_EMAIL_BOLETO"))->AsInteger() == 1) {
        notificacao->edtAssunto->SetText(autoTexto->FieldByName(QStringLiteral("ASSUNTO"))->AsString());
        notificacao->meMensagens->Lines()->Add(autoTexto->FieldByName(QStringLiteral("MENSAGEM"))->AsString());
    }
    notificacao->ShowModal();
}

// Any settlement row counts as receipt history. The answer splits the boleto actions: with history
// the complementary boleto applies, without it the substitute, and each handler refuses the
// other's case.
bool TF_Titulo_Receber_Novo_Detalhe::PossuiHistoricoRecebimento(double chave)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_HistoricoRecebimento"), QStringLiteral(
        "SELECT COUNT(*) FROM NORIX_FIN.V_LIQUIDACAO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(chave);
    q->Open();
    return q->Fields(0)->AsInteger() > 0;
}

// A stored boleto, the invoice authorised, and a title not itself made by a substitute or
// complementary boleto.
bool TF_Titulo_Receber_Novo_Detalhe::PodeSubstituirBoleto(const QString& tipo)
{
    // There are three outcomes: false after a message when no boleto is stored, an abort when the
    // invoice or the title's descent forbids it, and true otherwise. The tipo parameter serves the
    // wording of the message and no check.
    if (!qryTituloReceberBoleto->Active())
        AbreBoletos();
    if (qryTituloReceberBoleto->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não é permitido gerar um complemento se não foi gerado boleto! Por favor, verifique!"),
                       ui::mtInformation, {ui::mbOK});
        return false;
    }
    const double chave = Campo("CHAVE")->AsFloat();
    VerificaSituacaoNota(chave);
    // Asks whether this title is itself the result of a conversion of origin 'B'. That keeps a
    // title made by a substitute or complementary boleto from being converted in the same way
    // again.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_VerficaConversao"), QStringLiteral(R"(SELECT SEQUENCIAL_ITEM_CONVERSAO
  FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER
 WHERE SEQUENCIAL_TITULO_DESTINO = :sequencial_titulo_receber
   AND ORIGEM = 'B')")));
    q->ParamByName(QStringLiteral("sequencial_titulo_receber"))->SetAsFloat(chave);
    q->Open();
    if (!q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não é permitido gerar um Boleto ") + tipo
                           + QStringLiteral(" de um Título que foi originado de um Boleto Substituto ou Complementar! "),
                       ui::mtError, {ui::mbOK});
        core::Abort();
    }
    return true;
}

void TF_Titulo_Receber_Novo_Detalhe::AbreBoletoComplementar(const QString& origem)
{
    // The server settled the title in the new one's favour (or opened it again): the row is read
    // back whole, its open value with it, rather than patched.
    const auto atualiza = [&] {
        // Refreshing the values is not enough: which fields and buttons are open depends on them,
        // so the show step is run again afterwards.
        AtualizaTituloReceber();
        FormShow(this);
    };
    core::Owned<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar> janela(
        core::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar>(this));
    // Tells the window which process it serves, "S" for substitute and "C" for complementary, and
    // has to be set before it is shown.
    janela->v_origem_processo = origem;
    if (origem == QLatin1String("S"))
        janela->SetCaption(QStringLiteral("Título a Receber Detalhe - Boleto Substituto"));
    try {
        janela->ShowModal();
    } catch (...) {
        // The window is destroyed before the title is read back, as at the normal end. The refresh
        // happens after an exception too, because the server may already have changed the title by
        // then.
        janela.reset();
        atualiza();
        throw;
    }
    janela.reset();
    atualiza();
}

void TF_Titulo_Receber_Novo_Detalhe::btnComplementarClick(core::TObject*)
{
    // The button's state is tested first, so a disabled button causes neither a message nor a
    // query.
    if (!btnComplementar->Enabled() || !PodeSubstituirBoleto(QStringLiteral("Complementar")))
        return;
    const double chave = Campo("CHAVE")->AsFloat();
    if (!PossuiHistoricoRecebimento(chave)) {
        ui::MessageDlg(QStringLiteral("Operação não permitida porque o título não possui histórico de recebimento! Por favor "
                                      "utilize a opção Substituir!"),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    // Two conditions remain: the bank withdrawal has to be there, and something has to be left to
    // collect. With an updated value of 150.00 and a withdrawal result of 1 the window opens; with
    // a value of 0 or another result the message covers both reasons.
    if (RetiradaBanco(chave) == 1 && Campo("VALOR_ATUALIZADO")->AsFloat() > 0) {
        AbreBoletoComplementar(QStringLiteral("C"));
        return;
    }
    ui::MessageDlg(QStringLiteral("Operação não permitida! O título não possui a instrução (") + InstrucaoCancelamento()
                       + QStringLiteral(") de retirada do banco, ou já está baixado. Por favor verifique!"),
                   ui::mtInformation, {ui::mbOK});
}

void TF_Titulo_Receber_Novo_Detalhe::btnSubstituirBoletoClick(core::TObject*)
{
    // Passes "Substituto", which fills the gap in the refusal message of PodeSubstituirBoleto.
    if (!btnSubstituirBoleto->Enabled() || !PodeSubstituirBoleto(QStringLiteral("Substituto")))
        return;
    const double chave = Campo("CHAVE")->AsFloat();
    if (PossuiHistoricoRecebimento(chave)) {
        ui::MessageDlg(QStringLiteral("Operação não permitida porque o título já possui histórico de recebimento. Por favor "
                                      "utilize a opção Complementar!"),
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    const int retirada = RetiradaBanco(chave);
    const double atualizado = Campo("VALOR_ATUALIZADO")->AsFloat();
    // Opens the window when the withdrawal result is 1 and the updated value is above zero, just
    // as for the complementary boleto.
    if (retirada == 1 && atualizado > 0) {
        AbreBoletoComplementar(QStringLiteral("S"));
        return;
    }
    // Separates the reasons for refusal. A result of 1 with value 0 means the title is settled,
    // and that is what the user reads; a result of 0 falls through to the message about the
    // missing instruction, even if the value is 0 as well.
    if (retirada != 0) {
        if (atualizado == 0)
            ui::MessageDlg(QStringLiteral("Operação não permitida porque o título já foi baixado. Por favor verifique!"),
                           ui::mtInformation, {ui::mbOK});
        return;
    }
    ui::MessageDlg(QStringLiteral("Operação não permitida! O título não possui a instrução (") + InstrucaoCancelamento()
                       + QStringLiteral(") de retirada do banco. Por favor verifique!"),
                   ui::mtInformation, {ui::mbOK});
}

// Leaves the decision to the database package, asked through DUAL, which gives exactly one row.
// Callers treat 1 as withdrawn and 0 as no withdrawal instruction.
int TF_Titulo_Receber_Novo_Detalhe::RetiradaBanco(double chave)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_RetiradaBanco"), QStringLiteral(
        "SELECT norix_fin.pkg_titulo_receber.possui_retirada_banco(:sequencial_titulo_receber) possui_retirada_banco FROM DUAL")));
    q->ParamByName(QStringLiteral("sequencial_titulo_receber"))->SetAsFloat(chave);
    q->Open();
    return q->Fields(0)->AsInteger();
}

// Gives the company's cancellation instruction code, used in the messages to tell the user which
// instruction is missing. If none is set up the text is empty and the message shows empty
// brackets.
QString TF_Titulo_Receber_Novo_Detalhe::InstrucaoCancelamento()
{
    return BuscaValorCampo(QStringLiteral("NORIX_VEN.PARAMETROS"), QStringLiteral("CODIGO_INSTRUCAO_CANCELAMENTO"),
                           QStringLiteral("CODIGO_EMPRESA"), QString(), Campo("CODIGO_EMPRESA")->Value())
        .toString();
}
