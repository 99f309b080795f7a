// The return's header: its controls on the top panel, the "Nota Saída" tab and the bottom panels,
// the search of each looked-up code, the check when its edit is left, the lists behind the option
// boxes and the return type switch.
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "returns/U_Devolucao_Nota_Entrada.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe.h"
#include "returns/U_Devolucao_Nota_Entrada_Detalhe_Componentes.h"

using namespace devolucao_detalhe;
using namespace U_NORIX;

namespace {

const QString Titulo = QStringLiteral("Devolução Nota Entrada");

// The rule for a category a return may use: active, and either operation 'D', or operation 'O'
// flagged as a storage shipment, where a null flag counts as 0. The outer parentheses hold the OR
// together when further conditions are joined to it. b_categoriaClick spells out the same rule in
// its own SELECT, so a change here must be made there too, or the search would offer codes that
// DBEdit7Exit then refuses.
const QString CondicaoCategoriaDevolucao = QStringLiteral(
    "ativa = 1 and ((operacao = 'D') or ((operacao = 'O') and (nvl(remessa_armazenagem,0) = 1))) ");

// Tells whether a field or search value counts as not filled in: invalid, null, or text of blanks
// only. A numeric 0 is a value here, so callers for which 0 means "none", such as
// DBETransportadoraExit, test it themselves.
bool Vazio(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// Tolerates a null control and one that cannot take the focus at the moment, for example on a
// hidden tab. The exit checks call it just before core::Abort, so it must not fail on its own and
// hide the refusal.
void Foca(ui::TWinControl* c)
{
    if (c && c->CanFocus())
        c->SetFocus();
}

} // namespace

// True while the header row is being edited or inserted. A missing header dataset gives false, so
// callers may ask before the list has handed over its data.
bool TF_Devolucao_Nota_Entrada_Detalhe::EmEdicao() const
{
    db::TDataSet* c = Cabecalho();
    return c && (c->State() == db::dsEdit || c->State() == db::dsInsert);
}

// Builds the header's controls, binds them to the row behind `devolucao`, and wires the events at
// the end, once the controls they name exist. It must run before CriaConsultasCabecalho, which
// sets the list sources of the three lookup combos created here.
void TF_Devolucao_Nota_Entrada_Detalhe::CriaCabecalho(db::TDataSource* devolucao)
{
    Panel1 = CriaPainel(this, this, QStringLiteral("Panel1"), ui::alTop, 58);
    DBEData = CriaEdit(this, Panel1, devolucao, QStringLiteral("DBEData"), QStringLiteral("DATA"),
                       QStringLiteral("Data"), 8, 6, 90);
    // The return's date is shown but cannot be typed.
    DBEData->SetEnabled(false);
    DBEdit1 = CriaEdit(this, Panel1, devolucao, QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_FORNECEDOR"),
                       QStringLiteral("Fornecedor"), 106, 6, 70);
    b_fornecedor = CriaBotaoPesquisaDoCampo(this, Panel1, QStringLiteral("b_fornecedor"), 178, 6);
    // The name shown beside the code is itself a column of the header row, not a live lookup:
    // DBEdit1Exit writes it. The other description boxes built with CriaDescricao work the same
    // way, each filled by the exit check of its own code.
    DBERazaoSocial = CriaDescricao(this, Panel1, devolucao, QStringLiteral("DBERazaoSocial"),
                                   QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), 204, 6, 380);
    GroupTipoDevolucao = new ui::TDBRadioGroup(this);
    GroupTipoDevolucao->SetName(QStringLiteral("GroupTipoDevolucao"));
    GroupTipoDevolucao->SetParent(Panel1);
    GroupTipoDevolucao->SetCaption(QStringLiteral("Tipo Devolução"));
    GroupTipoDevolucao->SetBounds(600, 4, 290, 48);
    GroupTipoDevolucao->SetColumns(2);
    GroupTipoDevolucao->Items()->Add(QStringLiteral("Suprimentos"));
    GroupTipoDevolucao->Items()->Add(QStringLiteral("Matéria-Prima (Gado)"));
    // The values pair with the captions by position: index 0 is "S" (supplies), index 1 is "M"
    // (livestock). GroupTipoDevolucaoClick tests for index 1, so reordering either list would swap
    // the two kinds of return.
    GroupTipoDevolucao->Values()->Add(QStringLiteral("S"));
    GroupTipoDevolucao->Values()->Add(QStringLiteral("M"));
    GroupTipoDevolucao->SetDataSource(devolucao);
    GroupTipoDevolucao->SetDataField(QStringLiteral("TIPO_DEVOLUCAO"));
    // The group starts hidden and disabled, so the user cannot switch the type until other code
    // enables it. Its value still follows TIPO_DEVOLUCAO through the data source.
    GroupTipoDevolucao->SetVisible(false);
    GroupTipoDevolucao->SetEnabled(false);

    Panel8 = CriaPainel(this, this, QStringLiteral("Panel8"), ui::alBottom, 46);
    DBEPropriedadeRural = CriaEdit(this, Panel8, devolucao, QStringLiteral("DBEPropriedadeRural"),
                                   QStringLiteral("ID_PROPRIEDADE_RURAL"), QStringLiteral("Propriedade Rural"), 8, 2, 70);
    b_propriedade_rural = CriaBotaoPesquisaDoCampo(this, Panel8, QStringLiteral("b_propriedade_rural"), 80, 2,
                                            QStringLiteral("Consulta Propriedade Rural"));
    DBEDescPropriedadeRural = CriaDescricao(this, Panel8, devolucao, QStringLiteral("DBEDescPropriedadeRural"),
                                            QStringLiteral("DESC_PROPRIEDADE_RURAL"), 106, 2, 380);
    Panel7 = CriaPainel(this, this, QStringLiteral("Panel7"), ui::alBottom, 46);
    DBEMotivo = CriaEdit(this, Panel7, devolucao, QStringLiteral("DBEMotivo"),
                         QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_COMPRA"), QStringLiteral("Motivo"), 8, 2, 70);
    b_motivo = CriaBotaoPesquisaDoCampo(this, Panel7, QStringLiteral("b_motivo"), 80, 2);
    DBEDescMotivo = CriaDescricao(this, Panel7, devolucao, QStringLiteral("DBEDescMotivo"),
                                  QStringLiteral("DESCRICAO_MOTIVO_DEVOLUCAO"), 106, 2, 380);

    PageControl1 = new ui::TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetParent(this);
    PageControl1->SetAlign(ui::alClient);
    // The tabs' fields come right after the top panel's; the bottom panels close the round.
    PageControl1->SetTabOrder(Panel1->TabOrder() + 1);
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Nota Saída"));
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Notas Devolvidas"));
    // TabSheet3 and TabSheet4 carry nearly the same caption because the user sees one or the
    // other: GroupTipoDevolucaoClick shows the materials tab for supplies and the livestock tab
    // for type "M".
    TabSheet3 = CriaAba(this, PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("Itens "));
    TabSheet4 = CriaAba(this, PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("Itens"));
    TabSheet5 = CriaAba(this, PageControl1, QStringLiteral("TabSheet5"), QStringLiteral("Impostos"));

    Panel10 = CriaPainel(this, TabSheet1, QStringLiteral("Panel10"), ui::alTop, 96);
    DBEdit3 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit3"), QStringLiteral("ESPECIE"),
                       QStringLiteral("Espécie"), 8, 4, 50);
    DBEdit4 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit4"), QStringLiteral("SERIE"),
                       QStringLiteral("Série"), 66, 4, 40);
    DBEdit2 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit2"), QStringLiteral("NUMERO_NOTA_SAIDA"),
                       QStringLiteral("Número"), 114, 4, 90);
    DBESaida = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBESaida"), QStringLiteral("DATA_SAIDA"),
                        QStringLiteral("Saída"), 212, 4, 86);
    DBEEmissao = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEEmissao"), QStringLiteral("DATA_EMISSAO"),
                          QStringLiteral("Emissão"), 306, 4, 86);
    DBEdit7 = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEdit7"),
                       QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QStringLiteral("Categoria"), 400, 4, 60);
    b_categoria = CriaBotaoPesquisaDoCampo(this, Panel10, QStringLiteral("b_categoria"), 462, 4);
    DBEDescCategoria = CriaDescricao(this, Panel10, devolucao, QStringLiteral("DBEDescCategoria"),
                                     QStringLiteral("DESC_CATEGORIA"), 488, 4, 220);
    PnlControleTimbrado = CriaPainel(this, Panel10, QStringLiteral("PnlControleTimbrado"), ui::alNone, 0);
    // The panel is created unaligned with no height, so these bounds are what give it a size. The
    // stamp's edit, label and expiry text inside it are placed relative to this panel, not to
    // Panel10.
    PnlControleTimbrado->SetBounds(716, 2, 170, 44);
    PnlControleTimbrado->SetBevelOuter(ui::bvNone);
    DBETimbrado = CriaEdit(this, PnlControleTimbrado, devolucao, QStringLiteral("DBETimbrado"),
                           QStringLiteral("NUMERO_TIMBRADO"), QStringLiteral("Nº Timbrado"), 2, 2, 80);
    // The caption above the stamp edit is not returned by CriaEdit, so it is fetched by its
    // component name, "Lb" plus the edit's name. Renaming DBETimbrado without changing this string
    // would leave LbTimbrado null.
    LbTimbrado = dynamic_cast<ui::TLabel*>(FindComponent(QStringLiteral("LbDBETimbrado")));
    LbValidade = CriaLabel(this, PnlControleTimbrado, QStringLiteral("LbValidade"), QStringLiteral("Validade"), 90, 2);
    DBTextValidade = new ui::TDBText(this);
    DBTextValidade->SetName(QStringLiteral("DBTextValidade"));
    DBTextValidade->SetParent(PnlControleTimbrado);
    DBTextValidade->SetBounds(90, 21, 76, 17);
    // The expiry date is read from the header column that DBETimbradoExit copies from the
    // registered stamp; it is never typed here.
    DBTextValidade->SetDataSource(devolucao);
    DBTextValidade->SetDataField(QStringLiteral("DATA_VALIDADE"));

    DBEObjetoCusto = CriaEdit(this, Panel10, devolucao, QStringLiteral("DBEObjetoCusto"),
                              QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 8, 48, 60);
    b_objeto_custo = CriaBotaoPesquisaDoCampo(this, Panel10, QStringLiteral("b_objeto_custo"), 70, 48);
    DBEDescObjetoCusto = CriaDescricao(this, Panel10, devolucao, QStringLiteral("DBEDescObjetoCusto"),
                                       QStringLiteral("DESCRICAO_OBJETO_CUSTO"), 96, 48, 250);
    CriaLabel(this, Panel10, QStringLiteral("LbFinanceiro"), QStringLiteral("Financeiro"), 356, 48);
    cmbDevolucaoFinanceiraDefault = CriaLookupCombo(this, Panel10, QStringLiteral("cmbDevolucaoFinanceiraDefault"), 356, 64,
                                                    200, devolucao, QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"));
    pnlEspecieCobranca = CriaPainel(this, Panel10, QStringLiteral("pnlEspecieCobranca"), ui::alNone, 0);
    pnlEspecieCobranca->SetBounds(566, 46, 320, 44);
    pnlEspecieCobranca->SetBevelOuter(ui::bvNone);
    CriaLabel(this, pnlEspecieCobranca, QStringLiteral("LbEspecieCobranca"), QStringLiteral("Espécie de Cobrança"), 2, 2);
    // Unlike the financial combo, this one gets no data source or column. ExibeEspecieCobranca
    // loads its key from the header and cmbEspecieCobrancaCloseUp writes the choice back, so code
    // that changes ID_ESPECIE_COBRANCA must also set the combo's key, as SelecionaEspecieDefault
    // does.
    cmbEspecieCobranca = CriaLookupCombo(this, pnlEspecieCobranca, QStringLiteral("cmbEspecieCobranca"), 2, 18, 310);

    PageControl2 = new ui::TPageControl(this);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetParent(TabSheet1);
    PageControl2->SetAlign(ui::alClient);
    TabDadosTransporte = CriaAba(this, PageControl2, QStringLiteral("TabDadosTransporte"), QStringLiteral("Dados Transporte"));
    TabObservacoes = CriaAba(this, PageControl2, QStringLiteral("TabObservacoes"), QStringLiteral("Observações"));
    TabValores = CriaAba(this, PageControl2, QStringLiteral("TabValores"), QStringLiteral("Valores"));

    ui::TTabSheet* t = TabDadosTransporte;
    DBETransportadora = CriaEdit(this, t, devolucao, QStringLiteral("DBETransportadora"),
                                 QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QStringLiteral("Transportadora"), 8, 6, 60);
    b_transportadora = CriaBotaoPesquisaDoCampo(this, t, QStringLiteral("b_transportadora"), 70, 6);
    DBERazaoTransportadora = CriaDescricao(this, t, devolucao, QStringLiteral("DBERazaoTransportadora"),
                                           QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"), 96, 6, 260);
    DBEEspecieVolume = CriaEdit(this, t, devolucao, QStringLiteral("DBEEspecieVolume"), QStringLiteral("ESPECIE_VOLUME"),
                                QStringLiteral("Espécie Volume"), 366, 6, 110);
    DBEQuantidadeVolume = CriaEdit(this, t, devolucao, QStringLiteral("DBEQuantidadeVolume"),
                                   QStringLiteral("QUANTIDADE_VOLUME"), QStringLiteral("Quantidade Volume"), 484, 6, 104);
    // A row of its own: the modalities' texts are long.
    CriaLabel(this, t, QStringLiteral("LbModalidadeFrete"), QStringLiteral("Modalidade Frete"), 8, 98);
    // Bound to TIPO_FRETE here; its list source and key column come later, in
    // CriaConsultasCabecalho.
    DBLookupComboBox2 = CriaLookupCombo(this, t, QStringLiteral("DBLookupComboBox2"), 8, 114, 420, devolucao,
                                        QStringLiteral("TIPO_FRETE"));
    DBEPesoLiquido = CriaEdit(this, t, devolucao, QStringLiteral("DBEPesoLiquido"), QStringLiteral("PESO_LIQUIDO"),
                              QStringLiteral("Peso Líquido"), 8, 52, 100);
    DBEPesoBruto = CriaEdit(this, t, devolucao, QStringLiteral("DBEPesoBruto"), QStringLiteral("PESO_BRUTO"),
                            QStringLiteral("Peso Bruto "), 116, 52, 100);
    DBEPlaca = CriaEdit(this, t, devolucao, QStringLiteral("DBEPlaca"), QStringLiteral("PLACA_VEICULO"),
                        QStringLiteral("Placa Veículo / UF"), 224, 52, 80);
    // Three letters, a space, a digit, a letter or digit, then two digits. The loose fifth
    // character lets both plate styles in: "ABC 1234" and "ABC 1D23".
    DBEPlaca->SetEditMask(QStringLiteral("LLL 0A00"));
    // The plate edit's caption, "Placa Veículo / UF", serves this edit as well.
    DBEUFPlaca = CriaEdit(this, t, devolucao, QStringLiteral("DBEUFPlaca"), QStringLiteral("UF_PLACA"), QString(),
                          308, 52, 32);
    DBEValorFrete = CriaEdit(this, t, devolucao, QStringLiteral("DBEValorFrete"), QStringLiteral("VALOR_FRETE"),
                             QStringLiteral("Valor do Frete"), 350, 52, 100);
    // The freight amount is display only, both disabled and read-only; the freight rate beside it
    // stays open for typing.
    DBEValorFrete->SetEnabled(false);
    DBEValorFrete->SetReadOnly(true);
    DBEAliquotaFrete = CriaEdit(this, t, devolucao, QStringLiteral("DBEAliquotaFrete"), QStringLiteral("ALIQUOTA_FRETE"),
                                QStringLiteral("Alíquota Frete"), 458, 52, 90);
    DBESeloFiscal = CriaEdit(this, t, devolucao, QStringLiteral("DBESeloFiscal"), QStringLiteral("SELO_FISCAL"),
                             QStringLiteral("Selo Fiscal"), 556, 52, 150);

    lblObservacao = CriaLabel(this, TabObservacoes, QStringLiteral("lblObservacao"),
                              QStringLiteral("Observações do Corpo"), 8, 6);
    DBMemoObservacao = new ui::TDBMemo(this);
    DBMemoObservacao->SetName(QStringLiteral("DBMemoObservacao"));
    DBMemoObservacao->SetParent(TabObservacoes);
    DBMemoObservacao->SetBounds(8, 22, 430, 120);
    DBMemoObservacao->SetDataSource(devolucao);
    DBMemoObservacao->SetDataField(QStringLiteral("OBSERVACAO"));
    lblObservacaoAdicional = CriaLabel(this, TabObservacoes, QStringLiteral("lblObservacaoAdicional"),
                                       QStringLiteral("Observações Adicionais"), 446, 6);
    DBMemoObservacaoAdicional = new ui::TDBMemo(this);
    DBMemoObservacaoAdicional->SetName(QStringLiteral("DBMemoObservacaoAdicional"));
    DBMemoObservacaoAdicional->SetParent(TabObservacoes);
    DBMemoObservacaoAdicional->SetBounds(446, 22, 430, 120);
    DBMemoObservacaoAdicional->SetDataSource(devolucao);
    DBMemoObservacaoAdicional->SetDataField(QStringLiteral("OBSERVACAO_ADICIONAL"));

    using Self = TF_Devolucao_Nota_Entrada_Detalhe;
    // One row per looked-up code: its edit, its search button, the search, the check on leaving
    // the edit, and the flag handed to ClickOnF3. A new looked-up code needs a row here, otherwise
    // its button does nothing and its description is not refreshed.
    const struct {
        ui::TDBEdit* edit;
        ui::TSpeedButton* botao;
        void (Self::*pesquisa)(core::TObject*);
        void (Self::*saida)(core::TObject*);
        bool soHabilitado;
    } codigos[] = {
        {DBEdit1, b_fornecedor, &Self::b_fornecedorClick, &Self::DBEdit1Exit, true},
        {DBEdit7, b_categoria, &Self::b_categoriaClick, &Self::DBEdit7Exit, true},
        {DBEObjetoCusto, b_objeto_custo, &Self::b_objeto_custoClick, &Self::DBEObjetoCustoExit, false},
        {DBETransportadora, b_transportadora, &Self::b_transportadoraClick, &Self::DBETransportadoraExit, false},
        {DBEMotivo, b_motivo, &Self::b_motivoClick, &Self::DBEMotivoExit, true},
        {DBEPropriedadeRural, b_propriedade_rural, &Self::b_propriedade_ruralClick, &Self::DBEPropriedadeRuralExit, false},
    };
    for (const auto& c : codigos) {
        c.botao->OnClick = ui::Method(this, c.pesquisa);
        c.edit->OnExit = ui::Method(this, c.saida);
        // F3 is tied to the button rather than to the search method, so the key and the mouse take
        // the same path: search, store the code, run the exit check.
        c.edit->OnKeyDown = ui::ClickOnF3(c.botao, c.soHabilitado);
    }
    DBETimbrado->OnExit = ui::Method(this, &Self::DBETimbradoExit);
    cmbDevolucaoFinanceiraDefault->OnCloseUp = ui::Method(this, &Self::cmbDevolucaoFinanceiraDefaultCloseUp);
    cmbEspecieCobranca->OnCloseUp = ui::Method(this, &Self::cmbEspecieCobrancaCloseUp);
    GroupTipoDevolucao->OnClick = ui::Method(this, &Self::GroupTipoDevolucaoClick);
}

// Creates the parameter queries and the lists behind the option boxes, and attaches the lists to
// their combos. Nothing is opened here: each query waits for its parameters, which
// ReabreDevolucaoFinanceira and ExibeEspecieCobranca, for example, bind before opening.
void TF_Devolucao_Nota_Entrada_Detalhe::CriaConsultasCabecalho()
{
    // The left joins keep the parameters row even when the company or its country is not found.
    // UF_EMPRESA and CODIGO_PAIS are then null, and a null country fails the test in
    // GroupTipoDevolucaoClick. VERSAO_XML_NFE_PARAM is the layout version with '3.10' in place of
    // null, while P.* still brings the raw column.
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"), QStringLiteral(R"(SELECT /*PRG# 1612*/ P.*, E.UF UF_EMPRESA, PA.CODIGO_PAIS,
       NVL(P.VERSAO_XML_NFE, '3.10') VERSAO_XML_NFE_PARAM
  FROM NORIX_VEN.PARAMETROS P
  LEFT JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  LEFT JOIN NORIX_FIS.PAIS PA ON PA.ID_PAIS = E.ID_PAIS
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));

    // Modes past 4 (other than 9) came with the NF-e layout 4.00.
    Q_ModalidadeFrete = CriaQuery(this, QStringLiteral("Q_ModalidadeFrete"), QStringLiteral(R"(SELECT M.CODIGO_MODALIDADE_FRETE,
       SUBSTR(M.CODIGO_MODALIDADE_FRETE || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO,
       DECODE(M.CODIGO_MODALIDADE_FRETE, 0, 'C', 1, 'F', TO_CHAR(M.CODIGO_MODALIDADE_FRETE)) CODIGO
  FROM NORIX_FIS.MODALIDADE_FRETE_NFE M
 WHERE (M.CODIGO_MODALIDADE_FRETE IN (0, 1, 2, 3, 4, 9)
        OR TO_NUMBER(SUBSTR(:VERSAO_XML_NFE, 1, 1)) > 3)
 ORDER BY M.CODIGO_MODALIDADE_FRETE)"));
    DS_ModalidadeFrete = CriaFonte(this, QStringLiteral("DS_ModalidadeFrete"), Q_ModalidadeFrete);
    DBLookupComboBox2->SetListSource(DS_ModalidadeFrete);
    // The key is the translated CODIGO, not the mode's number: mode 0 is stored in TIPO_FRETE as
    // 'C', mode 1 as 'F', and the others as their own digit, so mode 9 is '9'. The list depends on
    // the first digit of the version parameter: '4.00' gives 4 and lists every mode, '3.10' gives
    // 3 and keeps only 0 to 4 and 9.
    DBLookupComboBox2->SetKeyField(QStringLiteral("CODIGO"));
    DBLookupComboBox2->SetListField(QStringLiteral("DESCRICAO"));

    // The return's own option stays listed even when the company no longer enables it.
    Q_DevolucaoFinanceiraDefault = CriaQuery(this, QStringLiteral("Q_DevolucaoFinanceiraDefault"), QStringLiteral(R"(SELECT V.CODIGO, V.DESCRICAO
  FROM NORIX_MAT.V_DEVOLUCAO_FINANCEIRA_DEFAULT V
 WHERE V.CODIGO = 'SD'
    OR V.CODIGO = :CODIGO
    OR EXISTS (SELECT 1 FROM NORIX_MAT.PARAMETRO_MATERIAIS P
                WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
                  AND ((V.CODIGO = 'AB' AND NVL(P.ABATIMENTO_TITULO_DEVOLUCAO, 0) = 1)
                    OR (V.CODIGO = 'AD' AND NVL(P.GERA_ADIANTAMENTO_DEVOLUCAO, 0) = 1)
                    OR (V.CODIGO = 'TR' AND NVL(P.GERAR_TITULO_RECEBER, 0) = 1)
                    OR (V.CODIGO = 'OC' AND NVL(P.GERAR_OCORRENCIA, 0) = 1)))
 ORDER BY V.DESCRICAO)"));
    // Moving to another option has the same effect as closing the combo, so the charge kind panel
    // keeps up when the list is scrolled or reopened by code. This can fire while the header is
    // still closed, which is why the handler checks for that first.
    Q_DevolucaoFinanceiraDefault->AfterScroll = [this](db::TDataSet&) { cmbDevolucaoFinanceiraDefaultCloseUp(this); };
    DS_DevolucaoFinanceiraDefault = CriaFonte(this, QStringLiteral("DS_DevolucaoFinanceiraDefault"),
                                              Q_DevolucaoFinanceiraDefault);
    cmbDevolucaoFinanceiraDefault->SetListSource(DS_DevolucaoFinanceiraDefault);
    // The stored option is the two-letter code. 'SD' is listed for each company; 'AB', 'AD', 'TR'
    // and 'OC' each depend on their own flag in the materials parameters, with a null flag read as
    // off.
    cmbDevolucaoFinanceiraDefault->SetKeyField(QStringLiteral("CODIGO"));
    cmbDevolucaoFinanceiraDefault->SetListField(QStringLiteral("DESCRICAO"));

    // The first SELECT adds a row with no id and no description, and ORDEM keeps it on top of the
    // alphabetical list. Choosing it is how the user removes a charge kind, since
    // cmbEspecieCobrancaCloseUp then stores null in the header.
    Q_EspecieCobranca = CriaQuery(this, QStringLiteral("Q_EspecieCobranca"), QStringLiteral(R"(SELECT * FROM (
SELECT 1 ORDEM, NULL ID_ESPECIE_COBRANCA, NULL DESCRICAO FROM DUAL
UNION ALL
SELECT 2 ORDEM, E.ID_ESPECIE_COBRANCA, E.DESCRICAO FROM NORIX_FIN.ESPECIE_COBRANCA E
) ORDER BY ORDEM, DESCRICAO)"));
    DS_EspecieCobranca = CriaFonte(this, QStringLiteral("DS_EspecieCobranca"), Q_EspecieCobranca);
    cmbEspecieCobranca->SetListSource(DS_EspecieCobranca);
    cmbEspecieCobranca->SetKeyField(QStringLiteral("ID_ESPECIE_COBRANCA"));
    cmbEspecieCobranca->SetListField(QStringLiteral("DESCRICAO;ID_ESPECIE_COBRANCA"));

    // The company's default charge kind and the switch that allows the charge kind panel, a null
    // switch being off. ExibeEspecieCobranca opens this query and leaves it open, because
    // SelecionaEspecieDefault reads the default from it right afterwards.
    Q_ParametroMateriais = CriaQuery(this, QStringLiteral("Q_ParametroMateriais"), QStringLiteral(R"(SELECT P.ID_ESPECIE_COBRANCA_TIT, E.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,
       NVL(P.DEVOLUCAO_ENTRADA_BOLETO, 0) DEVOLUCAO_ENTRADA_BOLETO
  FROM NORIX_MAT.PARAMETRO_MATERIAIS P
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA_TIT
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
}

namespace {

// Writes a header column, putting the row in edit mode only when the value really changes, so a
// lookup that finds what the row already holds leaves a browsed row untouched.
void Atribui(db::TDataSet* c, const QString& campo, const QVariant& valor)
{
    db::TField* f = c->FieldByName(campo);
    const bool vazio = Vazio(valor);
    // Two cases count as unchanged: nothing to write into a null column, and a value equal to the
    // one the column already holds. A column holding 12 that is given 12 leaves a browsed row in
    // browse state; given 15, or nothing, it goes on to the edit below.
    if (vazio ? f->IsNull() : (!f->IsNull() && f->Value() == valor))
        return;
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        c->Edit();
    // An empty value, blank text included, is stored as null rather than as blanks, so a later
    // IsNull test recognises it.
    if (vazio)
        f->Clear();
    else
        f->SetValue(valor);
}

// Runs a one-value query and returns the first column of its first row, or an invalid QVariant
// when there is no row; Vazio treats that as empty and toInt as 0. The values are bound by
// position, so their order must follow the order in which the parameters appear in the SQL.
QVariant Valor(const QString& sql, const QVariantList& parametros)
{
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(sql);
    for (int i = 0; i < parametros.size(); ++i)
        q->Params().Items(i)->SetValue(parametros[i]);
    q->Open();
    return q->IsEmpty() ? QVariant() : q->Fields(0)->Value();
}

} // namespace

// The common end of the header's searches. It stores the chosen code and then runs the edit's own
// exit check, so a picked code is completed and verified exactly like a typed one, including a
// refusal by core::Abort. The header dataset must exist.
void TF_Devolucao_Nota_Entrada_Detalhe::Escolhe(const char* campo, ui::TDBEdit* edit,
                                                void (TF_Devolucao_Nota_Entrada_Detalhe::*saida)(core::TObject*),
                                                const QVariant& escolhido)
{
    // A search that brings nothing back leaves the header as it was and does not start an edit.
    if (Vazio(escolhido))
        return;
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        c->Edit();
    // The code has to be in the column before the exit check runs, because the checks read it from
    // the header row, not from the search.
    c->FieldByName(QLatin1String(campo))->SetValue(escolhido);
    (this->*saida)(edit);
}

// Offers active suppliers only, the same restriction DBEdit1Exit puts on its name lookup. The 2 is
// the position of the code among the selected columns and must move with it if the SELECT is
// rearranged; the other searches pass the code's position in the same way.
void TF_Devolucao_Nota_Entrada_Detalhe::b_fornecedorClick(core::TObject*)
{
    Escolhe("CODIGO_FORNECEDOR", DBEdit1, &TF_Devolucao_Nota_Entrada_Detalhe::DBEdit1Exit,
            F_PesquisaGlobal2->Open(QStringLiteral("SELECT F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", "
                                                   "F.CGC \"CNPJ\", F.NOME_FANTASIA \"Fantasia\" "
                                                   "FROM NORIX_MAT.FORNECEDOR F WHERE F.SITUACAO = 'A'"),
                                    2, 1, 1, pgWordSearch));
}

// Refreshes the supplier's name and then, for a company in the "FRIG" line of business, may
// replace the return's category. The category step goes ahead only if the supplier is linked to
// entity type 5 and the sales parameters name a return category.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEdit1Exit(core::TObject*)
{
    db::TDataSet* c = Cabecalho();
    const QVariant fornecedor = c->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
    // Just passing through the field of a browsed row does not rewrite the name. During an edit, a
    // code without an active supplier clears it, so no earlier supplier's name stays beside the
    // new code.
    if (EmEdicao())
        Atribui(c, QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"),
                BuscaValorCampo(QStringLiteral("NORIX_MAT.FORNECEDOR"), QStringLiteral("Razao_Social"),
                                QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral(" SITUACAO = 'A' "), fornecedor));
    const double empresa = c->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat();
    // An empty supplier or another line of business ends the check here, before the two queries
    // below are run.
    if (Vazio(fornecedor) || RamoAtividadeEmpresa(empresa) != QLatin1String("FRIG"))
        return;
    // A slaughterhouse's livestock supplier (entity type 5) returns under the sales parameters' category.
    const int relacionamentos = Valor(QStringLiteral(
        "SELECT COUNT(*) FROM NORIX_VEN.RELACIONAMENTO_ENTIDADE R, NORIX_VEN.TIPO_ENTIDADE T, NORIX_MAT.FORNECEDOR F "
        "WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND R.ID_ENTIDADE = F.ID_ENTIDADE "
        "AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 5"), {fornecedor}).toInt();
    if (relacionamentos == 0)
        return;
    const QVariant categoria = Valor(QStringLiteral("SELECT CATEGORIA_DEVOLUCAO FROM NORIX_VEN.PARAMETROS "
                                                    "WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"), {empresa});
    // With no return category in the parameters, the category already in the header stays.
    if (Vazio(categoria))
        return;
    Atribui(c, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), categoria);
    // The name is looked up with no extra condition, as the category comes from the parameters and
    // not from the user. Code and description are written together so that the screen does not
    // pair the new code with the old text.
    Atribui(c, QStringLiteral("DESC_CATEGORIA"),
            BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("DESCRICAO"),
                            QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), categoria));
}

// The WHERE repeats CondicaoCategoriaDevolucao and has to stay in step with it. The final true
// goes with the :WordSearch parameter in the SQL; b_motivoClick, whose SELECT has no such
// parameter, passes false.
void TF_Devolucao_Nota_Entrada_Detalhe::b_categoriaClick(core::TObject*)
{
    Escolhe("SEQUENCIAL_CATEGORIA_PEDIDO", DBEdit7, &TF_Devolucao_Nota_Entrada_Detalhe::DBEdit7Exit,
            PesquisaGlobal(QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", DESCRICAO \"Descrição\" "
                                          "FROM NORIX_VEN.CATEGORIA_PEDIDO "
                                          "WHERE ATIVA = 1 AND ((OPERACAO = 'D') OR ((OPERACAO = 'O') "
                                          "AND (NVL(REMESSA_ARMAZENAGEM, 0) = 1))) "
                                          "AND UPPER(DESCRICAO) LIKE :WordSearch ORDER BY DESCRICAO"),
                           1, true));
}

// Accepts a category only if it meets CondicaoCategoriaDevolucao, then copies what depends on it:
// the description and the GERA_ESTORNO_DEB_IND_DEVOLUCAO flag into the header, and the ICMS
// transfer flag into the list form.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEdit7Exit(core::TObject*)
{
    db::TDataSet* c = Cabecalho();
    const QVariant categoria = c->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value();
    const QVariant descricao = BuscaValorCampo(QStringLiteral("norix_ven.categoria_pedido"), QStringLiteral("descricao"),
                                               QStringLiteral("sequencial_categoria_pedido"),
                                               CondicaoCategoriaDevolucao, categoria);
    // A missing description alone is not an error: an emptied edit also gives none and passes,
    // which clears the description further down. Only text in the edit with no matching category
    // is refused, for example the code of an active category whose operation is neither 'D' nor
    // 'O'.
    if (Vazio(descricao) && !DBEdit7->Text().trimmed().isEmpty()) {
        // Cleared before the message, so that the refused code is not shown next to the previous
        // category's name.
        Atribui(c, QStringLiteral("DESC_CATEGORIA"), QVariant());
        ui::Application->MessageBox(QStringLiteral("A categoria informada não é uma categoria de devolução!"), Titulo,
                                    ui::MB_OK | ui::MB_ICONERROR);
        // The focus goes back first because core::Abort leaves the method at once; nothing after
        // it runs, so the two flags below keep their previous values for a refused code.
        Foca(DBEdit7);
        core::Abort();
    }
    Atribui(c, QStringLiteral("DESC_CATEGORIA"), descricao);
    // The list form may be absent, in which case only the header is updated. A category with no
    // value for the flag sets it to 0, so the flag of a category chosen earlier does not linger.
    if (TF_Devolucao_Nota_Entrada* lista = lista_)
        lista->vnotaTransferenciaICMS =
            BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("NOTA_TRANSFERENCIA_ICMS"),
                            QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), categoria).toDouble();
    // The conversion turns a missing flag into 0, and Atribui counts 0 as a value. The column
    // therefore ends up as 0 rather than null.
    Atribui(c, QStringLiteral("GERA_ESTORNO_DEB_IND_DEVOLUCAO"),
            BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"),
                            QStringLiteral("GERA_ESTORNO_DEB_IND_DEVOLUCAO"),
                            QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), categoria).toDouble());
}

void TF_Devolucao_Nota_Entrada_Detalhe::b_objeto_custoClick(core::TObject*)
{
    Escolhe("CODIGO_OBJETO_CUSTO", DBEObjetoCusto, &TF_Devolucao_Nota_Entrada_Detalhe::DBEObjetoCustoExit,
            PesquisaGlobal(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_OBJETO_CUSTO \"Código\" "
                                          "FROM NORIX_GER.OBJETO_CUSTO WHERE Ativo = 1 "
                                          "AND UPPER(DESCRICAO) LIKE :WordSearch ORDER BY DESCRICAO"),
                           2, true));
}

// Looks the cost object up twice. The first lookup, limited to active ones, supplies the
// description; the second, without that limit, tells an inactive code from an unknown one, since
// both leave the description empty.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEObjetoCustoExit(core::TObject*)
{
    db::TDataSet* c = Cabecalho();
    const QVariant objeto = c->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value();
    Atribui(c, QStringLiteral("DESCRICAO_OBJETO_CUSTO"),
            BuscaValorCampo(QStringLiteral("NORIX_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                            QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Ativo = 1"), objeto));
    const QVariant ativo = BuscaValorCampo(QStringLiteral("NORIX_GER.OBJETO_CUSTO"), QStringLiteral("ATIVO"),
                                           QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(), objeto);
    // The emptiness test comes first because a missing value also converts to 0: without it an
    // unknown code would be reported as inactive. As it stands, ATIVO = 0 is refused, while an
    // empty or unknown code passes with no description.
    if (!Vazio(ativo) && ativo.toDouble() == 0) {
        ui::MessageDlg(QStringLiteral("Objeto de Custo não esta Ativo!!"), ui::mtWarning, {ui::mbOK});
        Foca(DBEObjetoCusto);
        core::Abort();
    }
}

void TF_Devolucao_Nota_Entrada_Detalhe::b_transportadoraClick(core::TObject*)
{
    Escolhe("SEQUENCIAL_TRANSPORTADORA", DBETransportadora, &TF_Devolucao_Nota_Entrada_Detalhe::DBETransportadoraExit,
            PesquisaGlobal(QStringLiteral("SELECT RAZAO_SOCIAL \"Razão Social\", SEQUENCIAL_TRANSPORTADORA \"Código\" "
                                          "FROM NORIX_VEN.TRANSPORTADORA "
                                          "WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch ORDER BY RAZAO_SOCIAL"),
                           2, true));
}

// Zero, a negative code and an empty one all mean "no carrier": the name is cleared without asking
// the database. A code that is not found clears it too.
void TF_Devolucao_Nota_Entrada_Detalhe::DBETransportadoraExit(core::TObject*)
{
    db::TDataSet* c = Cabecalho();
    const QVariant transportadora = c->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->Value();
    Atribui(c, QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA"),
            Vazio(transportadora) || transportadora.toDouble() <= 0
                ? QVariant()
                : BuscaValorCampo(QStringLiteral("NORIX_VEN.TRANSPORTADORA"), QStringLiteral("RAZAO_SOCIAL"),
                                  QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), QString(), transportadora));
}

// The reasons are listed in full, ordered by description, with no word filter, hence the false at
// the end.
void TF_Devolucao_Nota_Entrada_Detalhe::b_motivoClick(core::TObject*)
{
    Escolhe("CODIGO_MOTIVO_DEVOLUCAO_COMPRA", DBEMotivo, &TF_Devolucao_Nota_Entrada_Detalhe::DBEMotivoExit,
            PesquisaGlobal(QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_MOTIVO_DEVOLUCAO_COMPRA \"Código\" "
                                          "FROM NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA ORDER BY DESCRICAO"),
                           2, false));
}

// The reason's description is looked up without any condition. An empty or unknown code leaves it
// null and is not refused here.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEMotivoExit(core::TObject*)
{
    db::TDataSet* c = Cabecalho();
    Atribui(c, QStringLiteral("DESCRICAO_MOTIVO_DEVOLUCAO"),
            BuscaValorCampo(QStringLiteral("NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA"), QStringLiteral("descricao"),
                            QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_COMPRA"), QString(),
                            c->FieldByName(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_COMPRA"))->Value()));
}

// Lists only the rural properties that belong to the supplier's entity, so the supplier has to be
// chosen first: with a null supplier code the comparison matches no row and the search comes up
// empty.
void TF_Devolucao_Nota_Entrada_Detalhe::b_propriedade_ruralClick(core::TObject*)
{
    const QVariant fornecedor = Cabecalho()->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
    Escolhe("ID_PROPRIEDADE_RURAL", DBEPropriedadeRural, &TF_Devolucao_Nota_Entrada_Detalhe::DBEPropriedadeRuralExit,
            PesquisaGlobal(QStringLiteral("SELECT P.ID_PROPRIEDADE_RURAL \"Propriedade Rural\", P.DESCRICAO \"Descrição\", "
                                          "P.INSCRICAO_ESTADUAL \"Inscrição\", P.CEP \"Cep\", "
                                          "P.ENDERECO || ' ' || P.NUMERO \"Endereço\", P.TELEFONE \"Telefone\" "
                                          "FROM NORIX_PEC.PROPRIEDADE_RURAL P, NORIX_MAT.FORNECEDOR F "
                                          "WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR "
                                          "AND P.ID_ENTIDADE = F.ID_ENTIDADE ORDER BY P.DESCRICAO"),
                           1, false, [&](db::TQuery& q) {
                               // Binds the supplier on the search's own query, through the
                               // callback PesquisaGlobal takes for SQL with parameters besides the
                               // search word.
                               q.ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(fornecedor);
                           }));
}

// Keeps the property's description in step with its id. Both an empty id and 0 stand for "no
// property" and clear the text without a lookup.
void TF_Devolucao_Nota_Entrada_Detalhe::DBEPropriedadeRuralExit(core::TObject*)
{
    db::TDataSet* c = Cabecalho();
    const QVariant propriedade = c->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))->Value();
    Atribui(c, QStringLiteral("DESC_PROPRIEDADE_RURAL"),
            Vazio(propriedade) || propriedade.toDouble() == 0
                ? QVariant()
                : BuscaValorCampo(QStringLiteral("NORIX_PEC.PROPRIEDADE_RURAL"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("ID_PROPRIEDADE_RURAL"), QString(), propriedade));
}

// Checks the stamp number against those registered for the supplier and, when found, stores the
// registration's id and expiry date in the header. A row that is only being browsed is left alone.
void TF_Devolucao_Nota_Entrada_Detalhe::DBETimbradoExit(core::TObject*)
{
    if (!EmEdicao())
        return;
    db::TDataSet* c = Cabecalho();
    const QString numero = c->FieldByName(QStringLiteral("NUMERO_TIMBRADO"))->AsString().trimmed();
    // Removing the number also removes what was derived from it, so the header does not keep the
    // id and expiry date of a stamp it no longer names.
    if (numero.isEmpty()) {
        Atribui(c, QStringLiteral("ID_CONTROLE_TIMBRADO"), QVariant());
        Atribui(c, QStringLiteral("DATA_VALIDADE"), QVariant());
        return;
    }
    const QVariant fornecedor = c->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
    // FindField is used because the header's query may have no client column; the parameter is
    // then bound as null. The client matters only when the supplier is empty: the SQL identifies
    // the entity by the supplier if there is one, and by the client code otherwise.
    db::TField* cliente = c->FindField(QStringLiteral("CODIGO_CLIENTE"));
    // An entity of kind "E" issues no stamped documents: any number goes.
    const int isenta = Valor(QStringLiteral(
        "SELECT COUNT(*) FROM NORIX_VEN.ENTIDADE E WHERE E.TIPO_ENTIDADE = 'E' AND ("
        " (:CODIGO_FORNECEDOR IS NOT NULL AND E.ID_ENTIDADE IN (SELECT F.ID_ENTIDADE FROM NORIX_MAT.FORNECEDOR F"
        "                                                      WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR))"
        " OR (:CODIGO_FORNECEDOR IS NULL AND E.CODIGO_ENTIDADE = :CODIGO_CLIENTE))"),
        {Vazio(fornecedor) ? QVariant() : fornecedor, cliente ? cliente->Value() : QVariant()}).toInt();
    if (isenta > 0)
        return;
    // A query of its own instead of Valor, because two columns of the same row are needed.
    core::Owned<db::TQuery> q(new db::TQuery(nullptr));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL.SetText(QStringLiteral("SELECT ID_CONTROLE_TIMBRADO, DATA_VALIDADE FROM NORIX_FIS.CONTROLE_TIMBRADO "
                                  "WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND NUMERO_TIMBRADO = :NUMERO_TIMBRADO"));
    q->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(fornecedor);
    q->ParamByName(QStringLiteral("NUMERO_TIMBRADO"))->SetValue(numero);
    q->Open();
    // The number must be registered for this very supplier; the same number under another one is
    // not found. The link to the registration is dropped before the focus returns to the edit, so
    // a refused number does not stay tied to an earlier stamp.
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"),
                       ui::mtError, {ui::mbOK});
        Atribui(c, QStringLiteral("ID_CONTROLE_TIMBRADO"), QVariant());
        Foca(DBETimbrado);
        core::Abort();
    }
    Atribui(c, QStringLiteral("ID_CONTROLE_TIMBRADO"), q->FieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO"))->Value());
    Atribui(c, QStringLiteral("DATA_VALIDADE"), q->FieldByName(QStringLiteral("DATA_VALIDADE"))->Value());
}

// Reloads the financial options for the header's company. `codigo` is the option the return
// already has; passing it keeps that option in the list even if the company's flags would leave it
// out.
void TF_Devolucao_Nota_Entrada_Detalhe::ReabreDevolucaoFinanceira(const QVariant& codigo)
{
    Q_DevolucaoFinanceiraDefault->Close();
    Q_DevolucaoFinanceiraDefault->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(
        Cabecalho()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    // An empty option is bound as 'SD', which the query lists anyway, so the result is then just
    // 'SD' plus whatever the company's flags enable.
    Q_DevolucaoFinanceiraDefault->ParamByName(QStringLiteral("CODIGO"))->SetValue(
        Vazio(codigo) ? QVariant(QStringLiteral("SD")) : codigo);
    Q_DevolucaoFinanceiraDefault->Open();
}

// Decides whether the charge kind panel is shown. It takes both the company's
// DEVOLUCAO_ENTRADA_BOLETO switch at 1 and the option 'TR' in the header: with the switch on and
// 'AB' chosen the panel stays hidden, and so it does with 'TR' and the switch off. A company
// without a parameters row hides it as well.
void TF_Devolucao_Nota_Entrada_Detalhe::ExibeEspecieCobranca()
{
    db::TDataSet* c = Cabecalho();
    Q_ParametroMateriais->Close();
    Q_ParametroMateriais->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(
        c->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    Q_ParametroMateriais->Open();
    const bool exibe = !Q_ParametroMateriais->IsEmpty()
                       && Q_ParametroMateriais->FieldByName(QStringLiteral("DEVOLUCAO_ENTRADA_BOLETO"))->AsFloat() == 1
                       && c->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->AsString() == QLatin1String("TR");
    // The list is reopened before the key is set, so that the combo can find the header's charge
    // kind among current rows. A hidden panel skips both steps.
    if (exibe) {
        Q_EspecieCobranca->Close();
        Q_EspecieCobranca->Open();
        cmbEspecieCobranca->SetKeyValue(c->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->Value());
    }
    pnlEspecieCobranca->SetVisible(exibe);
}

// Puts the company's default charge kind into the header and the combo, replacing what they hold.
// It relies on ExibeEspecieCobranca having just run: a visible panel means that the parameters row
// exists and the charge kind list is open.
void TF_Devolucao_Nota_Entrada_Detalhe::SelecionaEspecieDefault()
{
    if (!pnlEspecieCobranca->Visible() || !EmEdicao())
        return;
    const QVariant padrao = Q_ParametroMateriais->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA_TIT"))->Value();
    // With no default, or with one that is not in the list, the header keeps its current charge
    // kind.
    if (Vazio(padrao) || !Q_EspecieCobranca->Locate(QStringLiteral("ID_ESPECIE_COBRANCA"), padrao))
        return;
    Cabecalho()->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->SetValue(padrao);
    cmbEspecieCobranca->SetKeyValue(padrao);
}

// The order matters: ExibeEspecieCobranca first settles the panel's visibility and opens the
// queries, then SelecionaEspecieDefault tests that visibility and reads from them. Outside an edit
// only the display changes.
void TF_Devolucao_Nota_Entrada_Detalhe::cmbDevolucaoFinanceiraDefaultCloseUp(core::TObject*)
{
    if (!Cabecalho() || !Cabecalho()->Active())
        return;
    ExibeEspecieCobranca();
    SelecionaEspecieDefault();
}

// Carries the choice from the unbound combo to the header, starting an edit if the row is only
// being browsed. The blank first row of the list brings a null key, which empties the column.
void TF_Devolucao_Nota_Entrada_Detalhe::cmbEspecieCobrancaCloseUp(core::TObject*)
{
    db::TDataSet* c = Cabecalho();
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        c->Edit();
    c->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->SetValue(cmbEspecieCobranca->KeyValue());
}

// Linked invoices fix the financial option: their payables were checked against it.
void TF_Devolucao_Nota_Entrada_Detalhe::HabilitaFinanceiro()
{
    // A closed Q_Entrada counts as having no linked invoices and leaves the options open, so call
    // this after the query has been reopened for the current return.
    const bool vinculadas = Q_Entrada->Active() && !Q_Entrada->IsEmpty();
    cmbDevolucaoFinanceiraDefault->SetReadOnly(vinculadas);
    // The financial combo is made read-only rather than disabled, so the grey background is what
    // shows the user that it is locked.
    cmbDevolucaoFinanceiraDefault->SetColor(vinculadas ? ui::clBtnFace : ui::clWindow);
    cmbEspecieCobranca->SetEnabled(!vinculadas);
}

// Shows the tabs and the rural property panel that suit the type and, when the type really
// changes, stores it together with its own series, species and, where it applies, the next number.
void TF_Devolucao_Nota_Entrada_Detalhe::GroupTipoDevolucaoClick(core::TObject*)
{
    const bool gado = GroupTipoDevolucao->ItemIndex() == 1;
    // The visibility is set before the checks below, so the tabs match the group even when there
    // is no open header or when the row already has this type.
    TabSheet4->SetTabVisible(gado);
    Panel8->SetVisible(gado);
    TabSheet3->SetTabVisible(!gado);
    TF_Devolucao_Nota_Entrada* lista = lista_;
    db::TDataSet* c = Cabecalho();
    if (!lista || !c || !c->Active())
        return;
    // The group follows the row as it is shown: only a change of type brings the type's numbering.
    if (c->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->AsString() == GroupTipoDevolucao->Value())
        return;
    if (c->State() != db::dsEdit && c->State() != db::dsInsert)
        c->Edit();
    c->FieldByName(QStringLiteral("TIPO_DEVOLUCAO"))->SetAsString(GroupTipoDevolucao->Value());
    const auto parametro = [&](const char* campo) {
        return lista->Q_Parametros->FieldByName(QLatin1String(campo))->Value();
    };
    // Series and species come from the Q_Parametros of the list form, not from this form's query
    // of the same name; that one is used further down for the country.
    c->FieldByName(QStringLiteral("SERIE"))->SetValue(parametro(gado ? "SERIE_DEV_MATERIA_PRIMA" : "SERIE_DEVOLUCAO_ENTRADA"));
    c->FieldByName(QStringLiteral("ESPECIE"))->SetValue(
        parametro(gado ? "ESPECIE_DEV_MATERIA_PRIMA" : "ESPECIE_DEVOLUCAO_ENTRADA"));
    db::TQuery* numero = lista->Q_NumeroNFe;
    // The type is set on the list's shared query even if the checks below end the method, so a
    // number fetched later from that query already uses 'DEM' for livestock or 'DE' for supplies.
    numero->ParamByName(QStringLiteral("TIPO"))->SetValue(gado ? QStringLiteral("DEM") : QStringLiteral("DE"));
    // A number is proposed only when utiliza_nfe is 1 and the company's country code is 55.
    // Otherwise the header keeps its number, although series and species have already changed. The
    // Active and IsEmpty tests must come before the field is read.
    if (utiliza_nfe != 1 || !Q_Parametros->Active() || Q_Parametros->IsEmpty()
        || Q_Parametros->FieldByName(QStringLiteral("CODIGO_PAIS"))->AsFloat() != 55)
        return;
    TFechaAoSair fecha(numero);
    // Closed before the company is bound, so that Open runs again and does not hand back a number
    // read for another company or type.
    numero->Close();
    numero->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(c->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    numero->Open();
    c->FieldByName(QStringLiteral("NUMERO_NOTA_SAIDA"))->SetValue(numero->FieldByName(QStringLiteral("NUMERO_NOTA"))->Value());
}
