/*
 * Edits one freight bill directly on the list window's query, so field rules here write into the
 * list's current record. The constructor builds three pages and wires the fields to rules that
 * look up codes, copy names and addresses, and work out price, tax and total. Opening the window
 * either fills in a new bill or replays several of those rules on the stored one; the codes held
 * at opening are remembered so that the replay keeps addresses corrected by hand. Carried invoices
 * sit in a second query keyed by the bill, so the bill is saved before one is added.
 */
#include "freight/U_Fretes_CTRC_Detalhe.h"

#include <cmath>

#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "freight/U_Frete_CTRC_Nota.h"
#include "freight/U_Fretes_CTRC.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

using namespace U_NORIX;

namespace {

// Treats an invalid, null or blank value as nothing given. A zero counts as a value, since its
// text is "0"; where zero also means no code, as in PrecoFreteExit and the rules replayed by
// FormShow, the number itself is compared.
bool SemValor(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// The key is the fourth column, which is why the farm searches ask for result 4 while searching on
// column 1; moving a column here means changing those numbers too. The outer joins keep a farm in
// the list when its postal code or city is not found.
const QString SqlPropriedades = QStringLiteral(
    R"(SELECT P.DESCRICAO "Propriedade", C.NOME "Cidade", C.UF "UF", P.ID_PROPRIEDADE_RURAL "Chave"
  FROM NORIX_PEC.PROPRIEDADE_RURAL P
  LEFT JOIN NORIX_FIN.CEP CEP ON CEP.CEP = P.CEP
  LEFT JOIN NORIX_FIN.CIDADE C ON C.CODIGO_CIDADE = CEP.CODIGO_CIDADE
 WHERE P.ID_ENTIDADE = :ENTIDADE
 ORDER BY 1, 2)");
// Code first and name second, matching the result 1 and search column 2 that the city searches
// pass.
const QString SqlCidades = QStringLiteral(
    R"(SELECT CODIGO_CIDADE "Código", NOME "Cidade", UF "UF" FROM NORIX_FIN.CIDADE ORDER BY 2)");

// Name, address (street and number), city, state and registrations of an entity; empty when none.
QVariantMap Entidade(const QVariant& id)
{
    // The query is created without an owner component, so its lifetime rests on the Owned wrapper.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Entidade"), QStringLiteral(
        R"(SELECT E.NOME, TRIM(E.ENDERECO || ' ' || E.NUMERO) ENDERECO, C.NOME CIDADE, C.UF, E.CPF_CNPJ, E.RG_INSCRICAO,
       E.TIPO_ENTIDADE
  FROM NORIX_VEN.ENTIDADE E LEFT JOIN NORIX_FIN.CIDADE C ON C.CODIGO_CIDADE = E.CODIGO_CIDADE
 WHERE E.ID_ENTIDADE = :id)")));
    // A missing id is looked up as 0 instead of null, so callers need no test of their own before
    // asking.
    q->ParamByName(QStringLiteral("id"))->SetValue(SemValor(id) ? QVariant(0) : id);
    q->Open();
    QVariantMap m;
    // The map is keyed by the column aliases of the query. With no row it stays empty and value()
    // gives an invalid variant whose text is empty, which is how the exit rules blank their labels
    // for an unknown code.
    if (!q->IsEmpty())
        for (int i = 0; i < q->FieldCount(); ++i)
            m.insert(q->Fields(i)->FieldName(), q->Fields(i)->Value());
    return m;
}

} // namespace

// The pointer to the list window is kept and used for the query, the company parameters and the
// chosen company. It must be valid here, as DS_Fretes is read from it at once, and it must outlive
// this window.
TF_Fretes_CTRC_Detalhe::TF_Fretes_CTRC_Detalhe(core::TComponent* owner, TF_Fretes_CTRC* lista)
    : TF_DetailGrid2(owner), lista_(lista)
{
    SetName(QStringLiteral("F_Fretes_CTRC_Detalhe"));
    SetCaption(QStringLiteral("Detalhes Fretes"));
    SetClientWidth(940);
    SetClientHeight(640);
    SetKeyPreview(true);
    db::TDataSource* ds = lista_->DS_Fretes;

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("&CTRC"));
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Dados Adicionais"));
    TabSheet3 = CriaAba(this, PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("&Nota Fiscal Transportada"));
    // The builders capture by reference because they run only while the constructor does; the
    // handlers further down run after it has returned and so capture by value. Names and fields
    // are plain ASCII and go through Latin-1, while captions carry accents and need UTF-8.
    const auto edit = [&](ui::TWinControl* pai, const char* nome, const char* rotulo, const char* campo, int x, int y, int w) {
        return CriaCampoRotulado<ui::TDBEdit>(this, pai, QString::fromLatin1(nome), QString::fromUtf8(rotulo), ds,
                                              QString::fromLatin1(campo), x, y, w);
    };
    // Made without a caption: the text comes from the exit rules, or from FormShow for a stored
    // bill.
    const auto rotulo = [&](ui::TWinControl* pai, const char* nome, int x, int y) {
        return CriaLabel(this, pai, QString::fromLatin1(nome), QString(), x, y);
    };

    // Page 0: the bill, its parties, vehicle and freight.
    const auto escolha = [&](ui::TWinControl* pai, const char* nome, const char* titulo, const char* campo, int x, int y,
                             int w, int h, int colunas, std::initializer_list<std::pair<const char*, const char*>> itens) {
        auto* r = CriaComponente<ui::TDBRadioGroup>(this, pai, QString::fromLatin1(nome));
        r->SetCaption(QString::fromUtf8(titulo));
        r->SetBounds(x, y, w, h);
        r->SetColumns(colunas);
        // Captions and stored values are added in step, so the same index must mean the same
        // choice in both lists. In RGQuemPaga, for example, "Outros" is the third button but
        // stores 3, not its index 2.
        for (auto [c, v] : itens) {
            r->Items()->Add(QString::fromUtf8(c));
            r->Values()->Add(QString::fromLatin1(v));
        }
        r->SetDataSource(ds);
        r->SetDataField(QString::fromLatin1(campo));
        return r;
    };
    const auto rural = [&](const char* nome, const char* campo, int x, int y) {
        auto* c = CriaComponente<ui::TDBCheckBox>(this, TabSheet1, QString::fromLatin1(nome));
        c->SetCaption(QStringLiteral("Pr. Rural"));
        c->SetBounds(x, y, 72, 21);
        // The flag is stored as 1 or 0; FormShow compares it with 1 to decide whether a stored
        // bill's farm data must be shown.
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(QString::fromLatin1(campo));
        return c;
    };
    const auto texto = [&](const char* nome, const char* campo, int x, int y, int w) {
        auto* t = CriaComponente<ui::TDBText>(this, TabSheet1, QString::fromLatin1(nome));
        t->SetBounds(x, y, w, 17);
        t->SetDataSource(ds);
        t->SetDataField(QString::fromLatin1(campo));
        return t;
    };
    auto* chave = CriaComponente<ui::TDBText>(this, TabSheet1, QStringLiteral("DBTextChave"));
    CriaLabel(this, TabSheet1, QStringLiteral("Lb_Chave"), QStringLiteral("Chave"), 8, 4);
    chave->SetBounds(8, 20, 70, 17);
    chave->SetDataSource(ds);
    chave->SetDataField(QStringLiteral("ID_FRETE_CTRC"));
    DBEditNumero = edit(TabSheet1, "DBEditNumero", "N.° do CTRC", "NUMERO_CTRC", 90, 20, 80);
    DBEditNumero->SetCharCase(ui::ecUpperCase);
    DBEditEmissao = edit(TabSheet1, "DBEditEmissao", "Data de Emissão", "DATA_EMISSAO", 180, 20, 90);
    DBEditRetorno = edit(TabSheet1, "DBEditRetorno", "Data de Retorno", "DATA_RETORNO", 280, 20, 90);
    DBEditPrevisao = edit(TabSheet1, "DBEditPrevisao", "Data Previsão Entrega", "DATA_PREVISAO_ENTREGA", 380, 20, 120);
    DBEditSerie = edit(TabSheet1, "DBEditSerie", "Série", "SERIE", 510, 20, 40);
    RGQuemPaga = escolha(TabSheet1, "RGQuemPaga", "Frete", "QUEMPAGA", 560, 2, 220, 40, 3,
                         {{"Pago", "0"}, {"A Pagar", "1"}, {"Outros", "3"}});
    RGTipoPreco = escolha(TabSheet1, "RGTipoPreco", "Tipo de Frete ", "TIPO_PRECO", 8, 46, 240, 40, 3,
                          {{"Carne", "1"}, {"Farinha", "2"}, {"Sebo", "3"}});
    RGTipoViagem = escolha(TabSheet1, "RGTipoViagem", "Tipo Viagem", "TIPO_VIAGEM", 258, 46, 150, 40, 2,
                           {{"Ida", "I"}, {"Volta", "V"}});
    RGTipoServico = escolha(TabSheet1, "RGTipoServico", "Tipo Serviço", "TIPO_SERVICO", 418, 46, 270, 40, 2,
                            {{"Normal", "0"}, {"Subcontratação", "1"}});

    DBEditRemetente = edit(TabSheet1, "DBEditRemetente", " Remetente ", "ID_ENTIDADE_REMETENTE", 8, 108, 70);
    b_remetente = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_remetente"), 80, 108);
    CBRuralRemetente = rural("CBRuralRemetente", "PROPRIEDADE_RURAL_REMETENTE", 106, 108);
    DBEditPropRemetente = CriaDBEdit(this, TabSheet1, QStringLiteral("DBEditPropRemetente"), ds,
                                     QStringLiteral("ID_PROPRIEDADE_REMETENTE"), 180, 108, 60);
    b_prop_remetente = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_prop_remetente"), 242, 108);
    LabelNomeRemetente = rotulo(TabSheet1, "LabelNomeRemetente", 268, 110);
    LabelEndRemetente = rotulo(TabSheet1, "LabelEndRemetente", 8, 132);
    LabelCidRemetente = rotulo(TabSheet1, "LabelCidRemetente", 300, 132);
    LabelUFRemetente = rotulo(TabSheet1, "LabelUFRemetente", 460, 132);
    // A dash means no known state. RemetenteExit and PropriedadeExit put it back when the lookup
    // brings none, and Frete_Natureza_Operacao, which reads the sender's state from this caption,
    // refuses it.
    LabelUFRemetente->SetCaption(QStringLiteral("-"));
    LabelCNPJRemetente = rotulo(TabSheet1, "LabelCNPJRemetente", 500, 132);
    DBEditDestinatario = edit(TabSheet1, "DBEditDestinatario", " Destinatário ", "ID_ENTIDADE_DESTINATARIO", 8, 168, 70);
    b_destinatario = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_destinatario"), 80, 168);
    CBRuralDestinatario = rural("CBRuralDestinatario", "PROPRIEDADE_RURAL_DESTINATARIO", 106, 168);
    DBEditPropDestinatario = CriaDBEdit(this, TabSheet1, QStringLiteral("DBEditPropDestinatario"), ds,
                                        QStringLiteral("ID_PROPRIEDADE_DESTINATARIO"), 180, 168, 60);
    b_prop_destinatario = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_prop_destinatario"), 242, 168);
    LabelNomeDestinatario = rotulo(TabSheet1, "LabelNomeDestinatario", 268, 170);
    LabelCNPJDestinatario = rotulo(TabSheet1, "LabelCNPJDestinatario", 268, 190);
    DBEditEndDestinatario = edit(TabSheet1, "DBEditEndDestinatario", "Endereço", "ENDERECO_DESTINATARIO", 490, 168, 200);
    DBEditCidDestinatario = edit(TabSheet1, "DBEditCidDestinatario", "Cidade", "CIDADE_DESTINATARIO", 700, 168, 170);
    DBEditUFDestinatario = edit(TabSheet1, "DBEditUFDestinatario", "UF", "UF_DESTINATARIO", 880, 168, 40);
    DBEditConsignatario = edit(TabSheet1, "DBEditConsignatario", "Consignatário", "ID_ENTIDADE_CONSIGNATARIO", 8, 228, 70);
    b_consignatario = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_consignatario"), 80, 228);
    LabelNomeConsignatario = rotulo(TabSheet1, "LabelNomeConsignatario", 106, 230);
    DBTextCNPJConsignatario = texto("DBTextCNPJConsignatario", "CPF_CNPJ_CONSIGNATARIO", 106, 250, 140);
    DBTextRGConsignatario = texto("DBTextRGConsignatario", "RG_INSC_CONSIGNATARIO", 250, 250, 140);
    DBEditEndConsignatario = edit(TabSheet1, "DBEditEndConsignatario", "Endereço", "ENDERECO_CONSIGNATARIO", 490, 228, 200);
    DBEditCidConsignatario = edit(TabSheet1, "DBEditCidConsignatario", "Cidade", "CIDADE_CONSIGNATARIO", 700, 228, 170);
    DBEditUFConsignatario = edit(TabSheet1, "DBEditUFConsignatario", "UF", "UF_CONSIGNATARIO", 880, 228, 40);

    // " Veículo ": a vehicle of the fleet fills brand and plates; without one they are typed.
    DBEditVeiculo = edit(TabSheet1, "DBEditVeiculo", "Cód. Veículo", "CODIGO_VEICULO", 8, 288, 70);
    b_veiculo = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_veiculo"), 80, 288);
    LabelVeiculo = rotulo(TabSheet1, "LabelVeiculo", 106, 290);
    DBEditMarca = edit(TabSheet1, "DBEditMarca", "Marca", "MARCA_VEICULO", 330, 288, 110);
    DBEditPlaca = edit(TabSheet1, "DBEditPlaca", "Placa", "PLACA", 450, 288, 80);
    DBEditUFPlaca = edit(TabSheet1, "DBEditUFPlaca", "UF", "UF_PLACA_V", 540, 288, 36);
    b_uf_placa = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_uf_placa"), 578, 288);
    DBEditCidadePlaca = edit(TabSheet1, "DBEditCidadePlaca", "Cidade", "ID_CIDADE_PLACA", 606, 288, 70);
    b_cidade_placa = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_cidade_placa"), 678, 288);
    LabelCidadePlaca = rotulo(TabSheet1, "LabelCidadePlaca", 606, 312);
    DBEditPlacaCarreta = edit(TabSheet1, "DBEditPlacaCarreta", "Placa Carreta", "PLACA_CARRETA", 840, 288, 80);
    for (ui::TDBEdit* e : {DBEditMarca, DBEditPlaca, DBEditUFPlaca, DBEditPlacaCarreta})
        e->SetCharCase(ui::ecUpperCase);
    DBEditTransportadora = edit(TabSheet1, "DBEditTransportadora", "Transportadora", "TRANSPORTADORA", 8, 348, 70);
    b_transportadora = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_transportadora"), 80, 348);
    DBTextTransportadora = texto("DBTextTransportadora", "RAZAO_SOCIAL_TRANSPORTADORA", 106, 350, 210);
    DBEditMotorista = edit(TabSheet1, "DBEditMotorista", "Motorista", "CODIGO_MOTORISTA", 330, 348, 70);
    b_motorista = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_motorista"), 402, 348);
    DBTextMotorista = texto("DBTextMotorista", "NOME_MOTORISTA", 428, 350, 200);
    DBEditViagem = edit(TabSheet1, "DBEditViagem", "Viagem", "ID_VIAGEM_TRANSPORTADORA", 640, 348, 70);
    b_viagem = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_viagem"), 712, 348);

    // " Composição do Frete ", the ICMS and the total.
    DBEditPeso = edit(TabSheet1, "DBEditPeso", "Frete Peso/Vol", "PESO_FRETE", 8, 408, 90);
    DBEditPrecoFrete = edit(TabSheet1, "DBEditPrecoFrete", "Preço Frete", "ID_PRECO_FRETE", 108, 408, 60);
    b_preco = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_preco"), 170, 408);
    LabelPrecoFrete = rotulo(TabSheet1, "LabelPrecoFrete", 196, 410);
    LabelValorTonelada = rotulo(TabSheet1, "LabelValorTonelada", 196, 392);
    DBEditValorFrete = edit(TabSheet1, "DBEditValorFrete", "Valor do Frete", "VALOR_SUBTOTAL", 420, 408, 90);
    DBEditSecCat = edit(TabSheet1, "DBEditSecCat", "Sec/Cat", "VALOR_SEC_CAT", 520, 408, 80);
    DBEditDespesas = edit(TabSheet1, "DBEditDespesas", "Despesas", "VALOR_DESPESAS", 610, 408, 80);
    DBEditPedagio = edit(TabSheet1, "DBEditPedagio", "Pedágio", "VALOR_PEDAGIO", 700, 408, 80);
    DBEditOutros = edit(TabSheet1, "DBEditOutros", "Outros", "VALOR_OUTROS", 790, 408, 80);
    DBEditBase = edit(TabSheet1, "DBEditBase", "Base de Cálculo", "BASE_CALCULO", 8, 452, 90);
    DBEditAliquota = edit(TabSheet1, "DBEditAliquota", "Alíquota", "ALIQUOTA", 108, 452, 60);
    DBEditICMS = edit(TabSheet1, "DBEditICMS", "Valor do ICMS", "VALOR_ICMS", 178, 452, 90);
    DBEditSitTrib = edit(TabSheet1, "DBEditSitTrib", "Sit. Trib. ICMS", "SITUACAO_TRIBUTACAO_ICMS", 278, 452, 70);
    b_sit_trib = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_sit_trib"), 350, 452);
    DBEditAliqReducao = edit(TabSheet1, "DBEditAliqReducao", "Aliquota Red", "ALIQUOTA_REDUCAO", 380, 452, 70);
    DBEditTotal = edit(TabSheet1, "DBEditTotal", "Total Prestação", "VALOR_TOTAL", 460, 452, 90);
    DBEditCFOP = edit(TabSheet1, "DBEditCFOP", "CFOP", "CODIGO_NATUREZA_OPERACAO", 560, 452, 70);
    b_cfop = CriaBotaoPesquisa(this, TabSheet1, QStringLiteral("b_cfop"), 632, 452);

    // Page 1: where, observation, insurance.
    DBEditEntrega = edit(TabSheet2, "DBEditEntrega", "Local da Entrega", "ID_CIDADE_ENTREGA", 8, 24, 70);
    b_entrega = CriaBotaoPesquisa(this, TabSheet2, QStringLiteral("b_entrega"), 80, 24);
    LabelEntrega = rotulo(TabSheet2, "LabelEntrega", 104, 26);
    DBEditColeta = edit(TabSheet2, "DBEditColeta", "Local de Coleta", "ID_CIDADE_COLETA", 400, 24, 70);
    b_coleta = CriaBotaoPesquisa(this, TabSheet2, QStringLiteral("b_coleta"), 472, 24);
    LabelColeta = rotulo(TabSheet2, "LabelColeta", 496, 26);
    CriaLabel(this, TabSheet2, QStringLiteral("Lb_Observacao"), QStringLiteral("Observações"), 8, 56);
    DBMemoObservacao = CriaComponente<ui::TDBMemo>(this, TabSheet2, QStringLiteral("DBMemoObservacao"));
    DBMemoObservacao->SetBounds(8, 72, 600, 90);
    DBMemoObservacao->SetDataSource(ds);
    DBMemoObservacao->SetDataField(QStringLiteral("OBSERVACAO"));
    DBMemoObservacao->SetMaxLength(200);
    b_observacao = CriaSpeedButton(this, TabSheet2, QStringLiteral("b_observacao"), QStringLiteral("Padrão"), 616, 72, 80);
    b_observacao->SetHint(QStringLiteral("Insere Observação Padrão (F8)"));
    b_condicoes = CriaSpeedButton(this, TabSheet2, QStringLiteral("b_condicoes"), QStringLiteral("Condições"), 616, 102, 80);
    b_condicoes->SetHint(QStringLiteral("Condições Especiais de Transpoortes"));
    DBEditRNTRC = edit(TabSheet2, "DBEditRNTRC", "Nr. RNTRC", "NUMERO_RNTRC", 8, 190, 100);
    DBEditSeguradora = edit(TabSheet2, "DBEditSeguradora", "Seguradora", "SEGURADORA", 118, 190, 160);
    DBEditApolice = edit(TabSheet2, "DBEditApolice", "Nr. Apólice", "NUMERO_APOLICE", 288, 190, 100);
    DBEditAverbacao = edit(TabSheet2, "DBEditAverbacao", "Averbação", "AVERBACAO", 398, 190, 100);
    RGResponsavelSeguro = escolha(TabSheet2, "RGResponsavelSeguro", "Responsável Seguro", "RESPONSAVEL_SEGURO", 8, 222, 600, 60, 3,
                                  {{"Remetente", "0"}, {"Expedidor", "1"}, {"Recebedor", "2"}, {"Destinatário", "3"},
                                   {"Emitente CTe", "4"}, {"Tomador de Serviços", "5"}});

    // Page 2: the goods and the invoices carried; the nature's description has the row to itself.
    DBEditNatureza = edit(TabSheet3, "DBEditNatureza", "Natureza da Carga", "ID_NATUREZA_CARGA", 8, 24, 70);
    b_natureza = CriaBotaoPesquisa(this, TabSheet3, QStringLiteral("b_natureza"), 80, 24);
    LabelNatureza = rotulo(TabSheet3, "LabelNatureza", 106, 26);
    DBEditVolumes = edit(TabSheet3, "DBEditVolumes", "Quantidade", "QTDE_VOLUMES", 8, 76, 70);
    DBEditEspecie = edit(TabSheet3, "DBEditEspecie", "Espécie", "ESPECIE", 88, 76, 100);
    DBEditEspecie->SetCharCase(ui::ecUpperCase);
    DBEditPesoFatura = edit(TabSheet3, "DBEditPesoFatura", "Peso (Kg)", "PESO_FATURA", 198, 76, 90);
    DBEditM3 = edit(TabSheet3, "DBEditM3", "M³ / L", "M3_LITROS", 298, 76, 80);
    DBEditTotalFatura = edit(TabSheet3, "DBEditTotalFatura", "Valor da Mercadoria", "TOTAL_FATURA", 388, 76, 110);
    RGUnidadeMedida = escolha(TabSheet3, "RGUnidadeMedida", "Unidade Medida", "UNIDADE_MEDIDA", 508, 54, 412, 44, 5,
                              {{"M3", "0"}, {"KG", "1"}, {"TON", "2"}, {"UNIDADE", "3"}, {"LITROS", "4"}});
    Panel_Notas = CriaPainel(this, TabSheet3, QStringLiteral("Panel_Notas"), ui::alBottom, 380);
    Panel_Notas->SetCaption(QString());
    B_Adiciona = CriaSpeedButton(this, Panel_Notas, QStringLiteral("B_Adiciona"), QStringLiteral("Inclui"), 8, 4, 70);
    B_Adiciona->SetHint(QStringLiteral("Inclui Itens Pedido"));
    B_AlteraNota = CriaSpeedButton(this, Panel_Notas, QStringLiteral("B_AlteraNota"), QStringLiteral("Altera"), 84, 4, 70);
    B_AlteraNota->SetHint(QStringLiteral("Altera Itens Pedido"));
    B_ExcluiNota = CriaSpeedButton(this, Panel_Notas, QStringLiteral("B_ExcluiNota"), QStringLiteral("Exclui"), 160, 4, 70);
    B_ExcluiNota->SetHint(QStringLiteral("Exclui Itens Pedido"));

    // The joins to the outgoing invoice are outer because a third party's invoice need not have
    // one of ours behind it; it must still be listed. Any value of NOTA_FISCAL_PROPRIA other than
    // 1, null included, is shown as TERCEIROS.
    Q_FreteCTRCNota = CriaQuery(this, QStringLiteral("Q_FreteCTRCNota"), QStringLiteral(
        R"(SELECT N.ID_FRETE_CTRC_NOTA, N.ID_FRETE_CTRC, N.MODELO_NF, N.NOTA_FISCAL_PROPRIA, N.SEQUENCIAL_NOTA_SAIDA,
       N.NUMERO_DOCUMENTO, N.CHAVE_ACESSO_NFE, N.SERIE, N.DATA_EMISSAO, N.CODIGO_NATUREZA_OPERACAO,
       N.BASE_CALCULO_ICMS, N.VALOR_ICMS, N.BASE_CALCULO_ICMS_ST, N.VALOR_ICMS_ST, N.VALOR_PRODUTOS, N.VALOR_TOTAL_NF,
       DECODE(N.NOTA_FISCAL_PROPRIA, 1, 'PRÓPRIA', 'TERCEIROS') NF_PROPRIA_DESCRICAO,
       DECODE(N.MODELO_NF, '55', 'NFe', 'NF Modelo 1A') MODELO_DESCRICAO,
       NF.CHAVE_ACESSO
  FROM NORIX_PEC.FRETE_CTRC_NOTA N
  LEFT JOIN NORIX_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL
 WHERE N.ID_FRETE_CTRC = :ID_FRETE_CTRC
 ORDER BY N.ID_FRETE_CTRC_NOTA)"));
    // Edits are held in the cache and written by the update object's statements, because the query
    // joins three tables and has computed columns while just FRETE_CTRC_NOTA is to be written. A
    // column added to that table has to go into the select, the insert and the update alike.
    Q_FreteCTRCNota->CachedUpdates = true;
    upd_FreteCTRCNota = new db::TUpdateSQL(this);
    upd_FreteCTRCNota->SetName(QStringLiteral("upd_FreteCTRCNota"));
    upd_FreteCTRCNota->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_PEC.FRETE_CTRC_NOTA (ID_FRETE_CTRC_NOTA, ID_FRETE_CTRC, MODELO_NF, NOTA_FISCAL_PROPRIA,
  SEQUENCIAL_NOTA_SAIDA, NUMERO_DOCUMENTO, CHAVE_ACESSO_NFE, SERIE, DATA_EMISSAO, CODIGO_NATUREZA_OPERACAO,
  BASE_CALCULO_ICMS, VALOR_ICMS, BASE_CALCULO_ICMS_ST, VALOR_ICMS_ST, VALOR_PRODUTOS, VALOR_TOTAL_NF)
VALUES (:ID_FRETE_CTRC_NOTA, :ID_FRETE_CTRC, :MODELO_NF, :NOTA_FISCAL_PROPRIA, :SEQUENCIAL_NOTA_SAIDA,
  :NUMERO_DOCUMENTO, :CHAVE_ACESSO_NFE, :SERIE, :DATA_EMISSAO, :CODIGO_NATUREZA_OPERACAO, :BASE_CALCULO_ICMS,
  :VALOR_ICMS, :BASE_CALCULO_ICMS_ST, :VALOR_ICMS_ST, :VALOR_PRODUTOS, :VALOR_TOTAL_NF))"));
    // The row is found by the OLD_ value of the key, the one it had before the edit, because the
    // SET list assigns the key as well.
    upd_FreteCTRCNota->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_PEC.FRETE_CTRC_NOTA SET ID_FRETE_CTRC_NOTA = :ID_FRETE_CTRC_NOTA, ID_FRETE_CTRC = :ID_FRETE_CTRC,
  MODELO_NF = :MODELO_NF, NOTA_FISCAL_PROPRIA = :NOTA_FISCAL_PROPRIA, SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA,
  NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO, CHAVE_ACESSO_NFE = :CHAVE_ACESSO_NFE, SERIE = :SERIE,
  DATA_EMISSAO = :DATA_EMISSAO, CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,
  BASE_CALCULO_ICMS = :BASE_CALCULO_ICMS, VALOR_ICMS = :VALOR_ICMS, BASE_CALCULO_ICMS_ST = :BASE_CALCULO_ICMS_ST,
  VALOR_ICMS_ST = :VALOR_ICMS_ST, VALOR_PRODUTOS = :VALOR_PRODUTOS, VALOR_TOTAL_NF = :VALOR_TOTAL_NF
 WHERE ID_FRETE_CTRC_NOTA = :OLD_ID_FRETE_CTRC_NOTA)"));
    upd_FreteCTRCNota->DeleteSQL.SetText(QStringLiteral(
        "DELETE FROM NORIX_PEC.FRETE_CTRC_NOTA WHERE ID_FRETE_CTRC_NOTA = :OLD_ID_FRETE_CTRC_NOTA"));
    Q_FreteCTRCNota->SetUpdateObject(upd_FreteCTRCNota);
    // The formats are set on opening, when the query's fields are there to receive them, and so
    // are applied again each time AbreNotas reopens it.
    Q_FreteCTRCNota->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"BASE_CALCULO_ICMS", "VALOR_ICMS", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_PRODUTOS",
                              "VALOR_TOTAL_NF"})
            d.FieldByName(QString::fromLatin1(c))->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_FreteCTRCNota = CriaFonte(this, QStringLiteral("DS_FreteCTRCNota"), Q_FreteCTRCNota);
    DBGridNotas = CriaComponente<ui::TDBGrid>(this, Panel_Notas, QStringLiteral("DBGridNotas"));
    DBGridNotas->SetBounds(8, 34, 910, 330);
    // The grid just shows the invoices; changes go through F_Frete_CTRC_Nota, after which the
    // query is read again.
    DBGridNotas->SetReadOnly(true);
    DBGridNotas->SetDataSource(DS_FreteCTRCNota);
    CriaColuna(DBGridNotas, QStringLiteral("NF_PROPRIA_DESCRICAO"), QStringLiteral("Tipo Nota"), 80);
    CriaColuna(DBGridNotas, QStringLiteral("CHAVE_ACESSO_NFE"), QStringLiteral("Chave de Acesso"), 180);
    CriaColuna(DBGridNotas, QStringLiteral("SERIE"), QStringLiteral("Série"), 40);
    CriaColuna(DBGridNotas, QStringLiteral("MODELO_DESCRICAO"), QStringLiteral("Espécie"), 90);
    CriaColuna(DBGridNotas, QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"), 70);
    CriaColuna(DBGridNotas, QStringLiteral("DATA_EMISSAO"), QStringLiteral("Data Emissão"), 80);
    CriaColuna(DBGridNotas, QStringLiteral("VALOR_PRODUTOS"), QStringLiteral("Total Produtos"), 80);
    CriaColuna(DBGridNotas, QStringLiteral("VALOR_TOTAL_NF"), QStringLiteral("Total Nota"), 80);
    CriaColuna(DBGridNotas, QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("CFOP"), 50);

    F_Frete_CTRC_Nota = core::Create<TF_Frete_CTRC_Nota>(this, this);

    // The detail form works on the list's own dataset, not on a copy, so the record on which the
    // list stands is the bill being edited.
    MainTable = lista_->Q_Fretes;
    FirstTabField = DBEditNumero;
    // These handlers are also called outside a real focus change: Guarda runs the edit's OnExit
    // after a search, and FormShow calls several of them for a stored bill. They must therefore
    // read the fields and not depend on where the focus is.
    DBEditRemetente->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::RemetenteExit);
    DBEditDestinatario->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::DestinatarioExit);
    DBEditConsignatario->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::ConsignatarioExit);
    CBRuralRemetente->OnClick = [this](core::TObject*) { RuralClick(true); };
    CBRuralDestinatario->OnClick = [this](core::TObject*) { RuralClick(false); };
    DBEditPropRemetente->OnExit = [this](core::TObject*) { PropriedadeExit(true); };
    DBEditPropDestinatario->OnExit = [this](core::TObject*) { PropriedadeExit(false); };
    DBEditNatureza->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::NaturezaExit);
    // Remembers the price held before the user touches the field; PrecoFreteExit compares against
    // it to tell a new price from a mere pass through the field.
    DBEditPrecoFrete->OnEnter = [this](core::TObject*) { v_old_id_preco_frete = Campo("ID_PRECO_FRETE")->Value(); };
    DBEditPrecoFrete->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::PrecoFreteExit);
    DBEditVeiculo->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::VeiculoExit);
    DBEditUFPlaca->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::UFPlacaExit);
    DBEditCidadePlaca->OnExit = [this](core::TObject*) { CidadeExit(DBEditCidadePlaca, LabelCidadePlaca); };
    DBEditTransportadora->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::TransportadoraExit);
    DBEditMotorista->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::MotoristaExit);
    DBEditSitTrib->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::SitTribExit);
    DBEditAliquota->OnExit = ui::Method(this, &TF_Fretes_CTRC_Detalhe::AliquotaExit);
    // A missing return date takes the issue date as a starting value; one already given is left
    // alone.
    DBEditEmissao->OnExit = [this](core::TObject*) {
        if (Campo("DATA_RETORNO")->IsNull() && !Campo("DATA_EMISSAO")->IsNull())
            Campo("DATA_RETORNO")->SetValue(Campo("DATA_EMISSAO")->Value());
    };
    DBEditEntrega->OnExit = [this](core::TObject*) { CidadeExit(DBEditEntrega, LabelEntrega); };
    DBEditColeta->OnExit = [this](core::TObject*) { CidadeExit(DBEditColeta, LabelColeta); };
    // Entering the field works the freight out again from weight and price, so a weight changed
    // since then is taken into account before the user sees the value.
    DBEditValorFrete->OnEnter = [this](core::TObject*) { CalculaValorFrete(); };
    for (ui::TDBEdit* e : {DBEditValorFrete, DBEditSecCat, DBEditDespesas, DBEditPedagio, DBEditOutros})
        e->OnExit = [this](core::TObject*) { Calcula_Total(); };
    // Base and total are refreshed on entering them. For the total this matters after the rate was
    // changed: AliquotaExit stores the tax but does not add it to the total.
    for (ui::TDBEdit* e : {DBEditBase, DBEditTotal})
        e->OnEnter = [this](core::TObject*) { Calcula_Total(); };
    b_observacao->OnClick = [this](core::TObject*) { InsereObservacaoPadrao(); };
    b_condicoes->OnClick = [this](core::TObject*) { CondicoesEspeciais(); };
    // Key 114 is F3. In the memo it inserts the standard observation, whereas in the code fields
    // F3 opens a search; F8 is handled for the whole form in FormKeyDown.
    DBMemoObservacao->OnKeyDown = [this](core::TObject*, int& Key, ui::TShiftState) {
        if (Key == 114)
            InsereObservacaoPadrao();
    };

    // The searches: "Contendo" (1) on the column given unless told.
    const auto entidades = [this](ui::TDBEdit* e) {
        return [this, e](core::TObject*) { Pesquisa(e, SqlEntidadesDoUsuario(QStringLiteral("Código")), 1, 2, 1); };
    };
    b_remetente->OnClick = entidades(DBEditRemetente);
    b_destinatario->OnClick = entidades(DBEditDestinatario);
    b_consignatario->OnClick = entidades(DBEditConsignatario);
    // The edit and the name of the entity field are captured by value since the click comes after
    // the constructor has returned. The entity itself is read from the bill when the search opens,
    // so the farms offered are those of the sender or recipient entered at that moment.
    const auto propriedades = [this](ui::TDBEdit* e, const char* entidade) {
        return [this, e, entidade](core::TObject*) {
            Pesquisa(e, SqlPropriedades, 4, 1, 1, Regra::Roda, [this, entidade](db::TQuery& q) {
                q.ParamByName(QStringLiteral("ENTIDADE"))->SetValue(Campo(entidade)->Value());
            });
        };
    };
    b_prop_remetente->OnClick = propriedades(DBEditPropRemetente, "ID_ENTIDADE_REMETENTE");
    b_prop_destinatario->OnClick = propriedades(DBEditPropDestinatario, "ID_ENTIDADE_DESTINATARIO");
    const auto cidades = [this](ui::TDBEdit* e) { return [this, e](core::TObject*) { Pesquisa(e, SqlCidades, 1, 2, 1); }; };
    b_entrega->OnClick = cidades(DBEditEntrega);
    b_coleta->OnClick = cidades(DBEditColeta);
    b_cidade_placa->OnClick = cidades(DBEditCidadePlaca);
    // The focus goes to the field before the search opens, so the chosen state is checked by
    // UFPlacaExit when the user leaves it. The first column, the state code, is what is stored,
    // though the search goes by the state's name.
    b_uf_placa->OnClick = [this](core::TObject*) {
        if (DBEditUFPlaca->CanFocus())
            DBEditUFPlaca->SetFocus();
        Guarda(DBEditUFPlaca, PesquisaGlobal(QStringLiteral(R"(SELECT UF "UF", NOME "Estado" FROM NORIX_MAT.ESTADO
 WHERE UPPER(NOME) LIKE :WordSearch ORDER BY 2)"), 1, true), Regra::AoSair);
    };
    // Result 2 is the code. The rule runs at once, so TransportadoraExit copies the company name
    // to the bill without the user having to pass through the field.
    b_transportadora->OnClick = [this](core::TObject*) {
        Guarda(DBEditTransportadora, PesquisaGlobal(QStringLiteral(R"(SELECT RAZAO_SOCIAL "Razão Social", SEQUENCIAL_TRANSPORTADORA "Código"
  FROM NORIX_VEN.TRANSPORTADORA WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch ORDER BY 1)"), 2, true), Regra::Roda);
    };
    b_motorista->OnClick = [this](core::TObject*) {
        Pesquisa(DBEditMotorista, QStringLiteral(R"(SELECT CODIGO_FUNCIONARIO "Código", NOME "Motorista"
  FROM NORIX_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO IS NOT NULL ORDER BY 2)"), 1, 2, 1);
    };
    b_viagem->OnClick = [this](core::TObject*) {
        Pesquisa(DBEditViagem, QStringLiteral(R"(SELECT V.ID_VIAGEM_TRANSPORTADORA "Código", V.CODIGO_EMPRESA "Empresa", V.DATA "Data",
       V.PLACA_VEICULO "Placa Veículo", M.NOME "Motorista"
  FROM NORIX_VEN.VIAGEM_TRANSPORTADORA V LEFT JOIN NORIX_RH.FUNCIONARIO M ON M.CODIGO_FUNCIONARIO = V.CODIGO_MOTORISTA
 ORDER BY 1)"), 1, 1, 1, Regra::AoSair);
    };
    // Stores the second column, the equipment code, while searching on the third, the plate.
    // VeiculoExit then fills in brand and plates.
    b_veiculo->OnClick = [this](core::TObject*) {
        Pesquisa(DBEditVeiculo, QStringLiteral(R"(SELECT DISTINCT SUBSTR(NORIX_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) "Descrição",
       E.CODIGO_EQUIPAMENTO "Código", E.NUMERO_PLACA "Placa"
  FROM NORIX_FRO.EQUIPAMENTO E ORDER BY 2)"), 2, 3, 1);
    };
    b_sit_trib->OnClick = [this](core::TObject*) {
        Pesquisa(DBEditSitTrib, QStringLiteral(R"(SELECT DESCRICAO "descrição", CODIGO_SITUACAO_TRIBUTARIA "Código"
  FROM NORIX_FIS.SITUACAO_TRIBUTARIA ORDER BY 1)"), 2, 1, 1, Regra::AoSair);
        // Whether or not one was chosen: the reduction rate follows what the field holds now.
        SitTribExit(DBEditSitTrib);
    };
    // NVL is needed because a comparison with a null status is not true in SQL: without it,
    // natures with no status would vanish from the list. A blank is used as the substitute since
    // Oracle treats an empty string as null.
    b_natureza->OnClick = [this](core::TObject*) {
        Pesquisa(DBEditNatureza, QStringLiteral(R"(SELECT ID_NATUREZA_CARGA "Código", DESCRICAO "Descrição"
  FROM NORIX_PEC.NATUREZA_CARGA WHERE NVL(SITUACAO, ' ') <> 'I' ORDER BY 1)"), 1, 2, 1);
    };
    // Offers the prices of the chosen company, the same restriction PrecoFreteExit applies when it
    // looks the price up, so a price picked here is not refused there for belonging to another
    // company.
    b_preco->OnClick = [this](core::TObject*) {
        Pesquisa(DBEditPrecoFrete, QStringLiteral(R"(SELECT ID_PRECO_FRETE "Código", COMPLEMENTO_CIDADE "Descrição",
       DECODE(TIPO_FRETE, 1, 'CARNE', 2, 'FARINHA', 3, 'SEBO') "Tipo Frete"
  FROM NORIX_PEC.PRECO_FRETE WHERE CODIGO_EMPRESA = :EMPRESA ORDER BY 2, 3)"), 1, 2, 1, Regra::Roda,
                 [this](db::TQuery& q) { q.ParamByName(QStringLiteral("EMPRESA"))->SetValue(lista_->EmpresaEscolhida()); });
    };
    b_cfop->OnClick = [this](core::TObject*) {
        Pesquisa(DBEditCFOP, QStringLiteral(R"(SELECT DESCRICAO "Nome", CODIGO_NATUREZA_OPERACAO "Código"
  FROM NORIX_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'S' ORDER BY 1)"), 2, 1, 1, Regra::AoSair);
    };
    // Pairs a code field with its search button, so that the keyboard and the mouse lead to the
    // same handler. A new searchable field needs an entry here to answer to F3.
    const std::pair<ui::TDBEdit*, ui::TSpeedButton*> pesquisas[] = {
        {DBEditRemetente, b_remetente},          {DBEditDestinatario, b_destinatario},
        {DBEditConsignatario, b_consignatario},  {DBEditPropRemetente, b_prop_remetente},
        {DBEditPropDestinatario, b_prop_destinatario}, {DBEditEntrega, b_entrega},
        {DBEditColeta, b_coleta},                {DBEditCidadePlaca, b_cidade_placa},
        {DBEditUFPlaca, b_uf_placa},             {DBEditTransportadora, b_transportadora},
        {DBEditMotorista, b_motorista},          {DBEditViagem, b_viagem},
        {DBEditVeiculo, b_veiculo},              {DBEditSitTrib, b_sit_trib},
        {DBEditNatureza, b_natureza},            {DBEditPrecoFrete, b_preco},
        {DBEditCFOP, b_cfop}};
    for (auto [e, b] : pesquisas)
        e->OnKeyDown = ui::ClickOnF3(b, true);
    B_Adiciona->OnClick = ui::Method(this, &TF_Fretes_CTRC_Detalhe::B_AdicionaClick);
    B_AlteraNota->OnClick = ui::Method(this, &TF_Fretes_CTRC_Detalhe::B_AlteraNotaClick);
    B_ExcluiNota->OnClick = ui::Method(this, &TF_Fretes_CTRC_Detalhe::B_ExcluiNotaClick);
    OnKeyDown = ui::Method(this, &TF_Fretes_CTRC_Detalhe::FormKeyDown);
}

// Gives a field of the list's current bill by name. The pointer belongs to the dataset and is
// meant for immediate use.
db::TField* TF_Fretes_CTRC_Detalhe::Campo(const char* nome) const
{
    return lista_->Q_Fretes->FieldByName(QString::fromLatin1(nome));
}

// Opens the search window and hands the choice to Guarda. `resultado` and `coluna` count the
// columns of the select from 1: which one is returned and which one is searched. `parametros`
// receives the query so that the caller can fill in its parameters.
void TF_Fretes_CTRC_Detalhe::Pesquisa(ui::TDBEdit* edit, const QString& sql, int resultado, int coluna, int operador,
                                      Regra regra, const std::function<void(db::TQuery&)>& parametros)
{
    // With AoSair the rule waits for the user to leave the field, so the focus has to be in it;
    // with Roda, Guarda runs the rule itself and the focus may stay where it is.
    if (regra == Regra::AoSair && edit->CanFocus())
        edit->SetFocus();
    Guarda(edit, F_PesquisaGlobal2->Open(sql, resultado, coluna, operador, pgWordSearch, parametros), regra);
}

// Stores what a search returned. An empty choice leaves the bill as it was, and the rule is not
// run.
void TF_Fretes_CTRC_Detalhe::Guarda(ui::TDBEdit* edit, const QVariant& escolhido, Regra regra)
{
    if (SemValor(escolhido))
        return;
    Altera();
    edit->Field()->SetValue(escolhido);
    // Setting the field from code does not fire the edit's exit event, so the rule is called by
    // hand. Without it, names, labels and derived values would still describe the previous code.
    if (regra == Regra::Roda && edit->OnExit)
        edit->OnExit(edit);
}

// Finds the control bound to a field, so that a refused save can show the user where the problem
// lies. Edits, radio groups and memos are covered, compared without regard to case; a field with
// no such control leaves the window as it is.
void TF_Fretes_CTRC_Detalhe::MostraCampo(const QString& campo)
{
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* e = dynamic_cast<ui::TDBEdit*>(Components(i));
        // Starts out as the edit, if it is one, and is replaced below when the match is a radio
        // group or a memo.
        ui::TWinControl* c = e;
        if (!e || e->DataField().compare(campo, Qt::CaseInsensitive) != 0) {
            auto* r = dynamic_cast<ui::TDBRadioGroup*>(Components(i));
            auto* m = dynamic_cast<ui::TDBMemo*>(Components(i));
            if (r && r->DataField().compare(campo, Qt::CaseInsensitive) == 0)
                c = r;
            else if (m && m->DataField().compare(campo, Qt::CaseInsensitive) == 0)
                c = m;
            else
                continue;
        }
        // The page is opened before the focus is set, because a control on a hidden page cannot
        // take it. All parents are climbed, since the control may sit in a panel within the page.
        for (ui::TTabSheet* aba : {TabSheet1, TabSheet2, TabSheet3})
            for (ui::TWinControl* p = c->Parent(); p; p = p->Parent())
                if (p == aba)
                    PageControl1->SetActivePage(aba);
        if (c->CanFocus())
            c->SetFocus();
        // The first match wins; several controls may show the same field.
        return;
    }
}

// Proposes the next bill number from the company's parameters. Environment 2 is tested first and
// counts up from the bills on file; environment 1 with CT-e in use asks the database function; any
// other setting gives 1. FormShow uses it to show a number, NumeraNaGravacao to settle it.
QVariant TF_Fretes_CTRC_Detalhe::ProximoNumero()
{
    const int controla = lista_->Parametro(QStringLiteral("CONTROLA_CTRC_EMPRESA")).toInt();
    const int cte = lista_->Parametro(QStringLiteral("UTILIZA_CTE")).toInt();
    const int ambiente = lista_->Parametro(QStringLiteral("IDENTIFICACAO_AMBIENTE_CTE")).toInt();
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NumeroCTRC"), {}));
    if (ambiente == 2) {
        // With CONTROLA 1 the highest number is sought among the chosen company's bills; otherwise
        // among the bills of all companies that do not keep a numbering of their own. If the
        // highest is 1204 the result is 1205, and with no bills NVL turns the null maximum into 0,
        // giving 1.
        q->SQL.SetText(QStringLiteral(R"(SELECT NVL(MAX(F.NUMERO_CTRC), 0) + 1 NUMERO
  FROM NORIX_PEC.FRETE_CTRC F, NORIX_VEN.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = F.CODIGO_EMPRESA
   AND ((:CONTROLA = 1 AND F.CODIGO_EMPRESA = :EMPRESA) OR (:CONTROLA <> 1 AND NVL(P.CONTROLA_CTRC_EMPRESA, 0) = 0)))"));
        q->ParamByName(QStringLiteral("CONTROLA"))->SetAsInteger(controla);
    } else if (cte == 1 && ambiente == 1) {
        q->SQL.SetText(QStringLiteral("SELECT NORIX_MAT.GERAR_NUMERO_CTE(:EMPRESA) NUMERO FROM DUAL"));
    } else {
        return 1;
    }
    // Both statements name this parameter, while CONTROLA exists in the first alone and is set
    // there.
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(lista_->EmpresaEscolhida());
    q->Open();
    return q->IsEmpty() || q->Fields(0)->IsNull() ? QVariant(1) : q->Fields(0)->Value();
}

// Settles the number of a new bill at the time of saving, since another station may have used the
// proposed one in the meantime. It has to run within the transaction that saves the bill, because
// the lock taken here lasts just as long as that transaction.
void TF_Fretes_CTRC_Detalhe::NumeraNaGravacao()
{
    // A stored bill keeps its number, and without a proposal there is nothing to replace.
    if (lista_->Q_Fretes->State() != db::dsInsert || numeroProposto_.isNull())
        return;
    // A number that differs from the proposal was typed by the user and is respected. If 1205 was
    // proposed and still stands, it is worked out again; if the user made it 1300, it stays 1300.
    if (Campo("NUMERO_CTRC")->AsFloat() != numeroProposto_.toDouble())
        return;
    // Inside the save's transaction: two stations saving at once get two numbers.
    core::Owned<db::TQuery> trava(CriaQuery(nullptr, QStringLiteral("Q_Trava"),
                                            QStringLiteral("LOCK TABLE NORIX_PEC.FRETE_CTRC IN EXCLUSIVE MODE")));
    // The lock must come before the number is read: two sessions reading the same maximum first
    // would both arrive at the same next number. Other sessions can still query the table while it
    // is held.
    trava->ExecSQL();
    // The proposal is updated along with the field, so that if the save fails and is tried again
    // the number is still recognised as proposed and worked out anew.
    numeroProposto_ = ProximoNumero();
    Campo("NUMERO_CTRC")->SetValue(numeroProposto_);
}

// Prepares the window for the current bill. The parameters are opened and the comparison values
// remembered before any rule runs, as the rules depend on both; then a new bill gets its defaults
// or a stored one has its labels filled, and last the controls are enabled to suit.
void TF_Fretes_CTRC_Detalhe::FormShow(core::TObject* Sender)
{
    FirstTabField = DBEditNumero;
    TF_DetailGrid2::FormShow(Sender);
    // Comes before the numbering, the series and the totals, all of which read company parameters.
    lista_->AbreParametros();
    for (const char* c : {"VALOR_SUBTOTAL", "VALOR_SEC_CAT", "VALOR_DESPESAS", "VALOR_PEDAGIO", "VALOR_OUTROS", "BASE_CALCULO",
                          "VALOR_ICMS", "VALOR_TOTAL", "TOTAL_FATURA"})
        Campo(c)->DisplayFormat = QStringLiteral(",0.00");
    AbreNotas();
    // Marks the first price rule after opening, so that replaying it for a stored bill does not
    // replace the toll saved on it. PrecoFreteExit clears the mark.
    InicForm = true;
    // Being equal to the field, it keeps the replayed NaturezaExit from looking up the CFOP again
    // and overwriting the stored one.
    v_old_natureza_carga = Campo("ID_NATUREZA_CARGA")->Value();
    PageControl1->SetActivePage(TabSheet1);
    // The three codes as they stood on opening. While they are unchanged, the replayed rules leave
    // the stored addresses of an existing bill alone, including any the user had corrected.
    destinatarioAntes_ = Campo("ID_ENTIDADE_DESTINATARIO")->Value();
    consignatarioAntes_ = Campo("ID_ENTIDADE_CONSIGNATARIO")->Value();
    propriedadeDestinatarioAntes_ = Campo("ID_PROPRIEDADE_DESTINATARIO")->Value();
    // Clears the proposal of an earlier opening; a null here tells NumeraNaGravacao that there is
    // no number to renew.
    numeroProposto_ = QVariant();
    db::TQuery* q = lista_->Q_Fretes;
    if (q->State() == db::dsInsert) {
        // The key is drawn now and not on saving, so that it is known before the carried invoices,
        // which refer to it, are added.
        Campo("ID_FRETE_CTRC")->SetAsFloat(ProximaSequencia(QStringLiteral("NORIX_PEC.SQ_FRETE_CTRC")));
        numeroProposto_ = ProximoNumero();
        Campo("NUMERO_CTRC")->SetValue(numeroProposto_);
        QVariant serie;
        // The CT-e series applies when the company uses CT-e in environment 1; in other cases the
        // series is that of the category set for outgoing freight. If the lookup yields a blank,
        // "U" is stored.
        if (lista_->Parametro(QStringLiteral("UTILIZA_CTE")).toInt() == 1
            && lista_->Parametro(QStringLiteral("IDENTIFICACAO_AMBIENTE_CTE")).toInt() == 1)
            serie = lista_->Parametro(QStringLiteral("SERIE_CTE"));
        else
            serie = BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("SERIE"),
                                    QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(),
                                    lista_->Parametro(QStringLiteral("CATEGORIA_FRETE_SAIDA")));
        Campo("SERIE")->SetValue(SemValor(serie) ? QVariant(QStringLiteral("U")) : serie);
        Campo("DATA_EMISSAO")->SetAsDateTime(core::Date());
        // Three letters, a space, a digit, a letter or digit, and two digits: both ABC 1234 and
        // ABC 1D23 fit.
        DBEditPlaca->SetEditMask(QStringLiteral("lll 9a99"));
        // A new bill starts as "Pago" and with the type "Sebo", the choices stored as 0 and 3. The
        // type gives way to that of the freight price once one is chosen.
        Campo("QUEMPAGA")->SetAsInteger(0);
        Campo("TIPO_PRECO")->SetAsInteger(3);
    } else {
        // Replays the exit rules so that the labels not stored on the bill are filled. A rule is
        // skipped when its code is zero or null; this is essential for the cargo nature, whose
        // rule refuses an empty code and would abort the opening of the window.
        const std::pair<const char*, std::function<void()>> regras[] = {
            {"ID_ENTIDADE_REMETENTE", [this] { RemetenteExit(DBEditRemetente); }},
            {"ID_ENTIDADE_DESTINATARIO", [this] { DestinatarioExit(DBEditDestinatario); }},
            {"ID_NATUREZA_CARGA", [this] { NaturezaExit(DBEditNatureza); }},
            {"ID_PRECO_FRETE", [this] { PrecoFreteExit(DBEditPrecoFrete); }},
            {"ID_CIDADE_COLETA", [this] { CidadeExit(DBEditColeta, LabelColeta); }},
            {"ID_CIDADE_ENTREGA", [this] { CidadeExit(DBEditEntrega, LabelEntrega); }},
            {"ID_CIDADE_PLACA", [this] { CidadeExit(DBEditCidadePlaca, LabelCidadePlaca); }}};
        for (const auto& [nome, regra] : regras)
            if (Campo(nome)->AsFloat() != 0)
                regra();
        // Has to follow the entity rules above: a farm's address and registrations replace those
        // of the entity in the labels, and in the reverse order the entity's would win.
        for (bool remetente : {true, false}) {
            const char* marcado = remetente ? "PROPRIEDADE_RURAL_REMETENTE" : "PROPRIEDADE_RURAL_DESTINATARIO";
            const char* propriedade = remetente ? "ID_PROPRIEDADE_REMETENTE" : "ID_PROPRIEDADE_DESTINATARIO";
            if (Campo(marcado)->AsInteger() == 1 && Campo(propriedade)->AsFloat() != 0)
                PropriedadeExit(remetente);
        }
        // Consignee and vehicle are shown from what the bill itself stores. Running their exit
        // rules here would copy the current registration data over the saved values.
        if (!Campo("ID_ENTIDADE_CONSIGNATARIO")->IsNull())
            LabelNomeConsignatario->SetCaption(Campo("NOME_CONSIGNATARIO")->AsString());
        if (!Campo("CODIGO_VEICULO")->IsNull())
            LabelVeiculo->SetCaption(Campo("DESCRICAO_VEICULO")->AsString());
    }
    // Now that the flags are loaded, shows or hides the farm fields of both parties.
    RuralClick(true);
    RuralClick(false);
    // A bill with a fleet vehicle keeps its brand and plates locked. The fleet record is not read
    // again, so the plates stay as they were when the bill was saved.
    VeiculoManual(Campo("CODIGO_VEICULO")->IsNull());
    SitTribExit(DBEditSitTrib);
    // A released bill can be looked at but not changed. The first two pages are disabled whole,
    // the third control by control, so that its invoice grid can still be scrolled. The state is
    // set both ways, so a bill that is not released gets its controls back.
    const bool liberado = Campo("LIBERADO")->AsInteger() == 1;
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{TabSheet1, TabSheet2, DBEditNatureza, DBEditVolumes,
                                                                       DBEditEspecie, DBEditPesoFatura, DBEditM3,
                                                                       DBEditTotalFatura, RGUnidadeMedida})
        c->SetEnabled(!liberado);
    for (ui::TSpeedButton* b : {B_Adiciona, B_AlteraNota, B_ExcluiNota, b_natureza})
        b->SetEnabled(!liberado);
}

// The inherited handling comes first. Key 119 is F8, which inserts the standard observation from
// any field of the window; setting the key to 0 marks it as used.
void TF_Fretes_CTRC_Detalhe::FormKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift)
{
    TF_DetailGrid2::FormKeyDown(Sender, Key, Shift);
    if (Key == 119) {
        InsereObservacaoPadrao();
        Key = 0;
    }
}

// Reads the carried invoices of the current bill again. A parameter change does not affect a query
// already open, hence the closing first.
void TF_Fretes_CTRC_Detalhe::AbreNotas()
{
    Q_FreteCTRCNota->Close();
    Q_FreteCTRCNota->ParamByName(QStringLiteral("ID_FRETE_CTRC"))->SetValue(Campo("ID_FRETE_CTRC")->Value());
    Q_FreteCTRCNota->Open();
}

// Fills the sender's labels from its registration. Nothing is written to the bill, so it can run
// on opening without starting an edit. An unknown code blanks the labels and puts the dash back as
// the state, which later stops the CFOP lookup.
void TF_Fretes_CTRC_Detalhe::RemetenteExit(core::TObject* Sender)
{
    const QVariant id = Campo("ID_ENTIDADE_REMETENTE")->Value();
    const QVariantMap entidade = Entidade(id);
    const auto valor = [&](const char* coluna) { return entidade.value(QString::fromLatin1(coluna)).toString(); };
    LabelNomeRemetente->SetCaption(valor("NOME"));
    LabelEndRemetente->SetCaption(valor("ENDERECO"));
    LabelCidRemetente->SetCaption(valor("CIDADE"));
    const QString uf = valor("UF");
    LabelUFRemetente->SetCaption(uf.isEmpty() ? QStringLiteral("-") : uf);
    LabelCNPJRemetente->SetCaption(valor("CPF_CNPJ") + QStringLiteral("  ") + valor("RG_INSCRICAO"));
}

// Shows the recipient and, unlike the sender's rule, copies its address into the bill, where it
// can then differ from the registration.
void TF_Fretes_CTRC_Detalhe::DestinatarioExit(core::TObject* Sender)
{
    const QVariant id = Campo("ID_ENTIDADE_DESTINATARIO")->Value();
    const QVariantMap entidade = Entidade(id);
    const auto valor = [&](const char* coluna) { return entidade.value(QString::fromLatin1(coluna)).toString(); };
    LabelNomeDestinatario->SetCaption(valor("NOME"));
    const bool novo = lista_->Q_Fretes->State() == db::dsInsert;
    // On a new bill each exit copies the address anew; on a stored one it is copied just when the
    // recipient changed. Passing through the field of an old bill thus leaves its address as
    // saved.
    if (novo || id != destinatarioAntes_) {
        Altera();
        Campo("ENDERECO_DESTINATARIO")->SetAsString(valor("ENDERECO"));
        Campo("CIDADE_DESTINATARIO")->SetAsString(valor("CIDADE"));
        Campo("UF_DESTINATARIO")->SetAsString(valor("UF"));
        destinatarioAntes_ = id;
    }
    LabelCNPJDestinatario->SetCaption(valor("CPF_CNPJ") + QStringLiteral("  ") + valor("RG_INSCRICAO"));
    // The address may be typed over just for entities of type E; for the others, and when no
    // entity is found, the three fields are read-only.
    const bool editavel = valor("TIPO_ENTIDADE") == u"E";
    for (ui::TDBEdit* e : {DBEditEndDestinatario, DBEditCidDestinatario, DBEditUFDestinatario})
        e->SetReadOnly(!editavel);
}

// Copies the consignee's data to the bill. Name and registrations follow the entity on each exit,
// while the address follows the same rule as the recipient's: refreshed on a new bill or when the
// code changed. An empty code ends the rule at once, as the consignee is optional.
void TF_Fretes_CTRC_Detalhe::ConsignatarioExit(core::TObject* Sender)
{
    const QVariant id = Campo("ID_ENTIDADE_CONSIGNATARIO")->Value();
    if (SemValor(id))
        return;
    const QVariantMap entidade = Entidade(id);
    const auto valor = [&](const char* coluna) { return entidade.value(QString::fromLatin1(coluna)).toString(); };
    Altera();
    Campo("NOME_CONSIGNATARIO")->SetAsString(valor("NOME"));
    LabelNomeConsignatario->SetCaption(Campo("NOME_CONSIGNATARIO")->AsString());
    if (lista_->Q_Fretes->State() == db::dsInsert || id != consignatarioAntes_) {
        Campo("ENDERECO_CONSIGNATARIO")->SetAsString(valor("ENDERECO"));
        Campo("CIDADE_CONSIGNATARIO")->SetAsString(valor("CIDADE"));
        Campo("UF_CONSIGNATARIO")->SetAsString(valor("UF"));
        consignatarioAntes_ = id;
    }
    Campo("CPF_CNPJ_CONSIGNATARIO")->SetAsString(valor("CPF_CNPJ"));
    Campo("RG_INSC_CONSIGNATARIO")->SetAsString(valor("RG_INSCRICAO"));
}

// Shared by the delivery, collection and plate cities: reads the code from the edit given and
// writes the label beside it, for example "Campinas - SP". An unknown code leaves the label blank
// without a refusal.
void TF_Fretes_CTRC_Detalhe::CidadeExit(ui::TDBEdit* edit, ui::TLabel* rotulo)
{
    const QVariant id = edit->Field()->Value();
    const QString nome = BuscaValorCampo(QStringLiteral("NORIX_FIN.CIDADE"), QStringLiteral("NOME"),
                                         QStringLiteral("CODIGO_CIDADE"), QString(), id).toString();
    const QString uf = BuscaValorCampo(QStringLiteral("NORIX_FIN.CIDADE"), QStringLiteral("UF"),
                                       QStringLiteral("CODIGO_CIDADE"), QString(), id).toString();
    rotulo->SetCaption(nome.isEmpty() ? QString() : nome + QStringLiteral(" - ") + uf);
}

// The nature of the cargo is required, so an empty field is refused and the user kept in it. A
// changed nature also brings the CFOP of the route up to date.
void TF_Fretes_CTRC_Detalhe::NaturezaExit(core::TObject* Sender)
{
    v_new_natureza_carga = Campo("ID_NATUREZA_CARGA")->Value();
    if (SemValor(v_new_natureza_carga)) {
        ui::MessageDlg(QStringLiteral("A Natureza da Carga é de preenchimento Obrigatório!"), ui::mtInformation, {ui::mbOK});
        if (DBEditNatureza->CanFocus())
            DBEditNatureza->SetFocus();
        core::Abort();
    }
    LabelNatureza->SetCaption(BuscaValorCampo(QStringLiteral("NORIX_PEC.NATUREZA_CARGA"), QStringLiteral("DESCRICAO"),
                                              QStringLiteral("ID_NATUREZA_CARGA"), QString(), v_new_natureza_carga)
                                  .toString());
    // The old value moves on after the lookup has succeeded. If Frete_Natureza_Operacao refuses,
    // say because the recipient has no state yet, the change still counts as pending and the next
    // exit tries again.
    if (v_new_natureza_carga.toDouble() != v_old_natureza_carga.toDouble()) {
        Frete_Natureza_Operacao();
        v_old_natureza_carga = v_new_natureza_carga;
    }
}

// Finds the CFOP for the route from sender's state to recipient's state. The first is read from
// the label, which PropriedadeExit may have set to the farm's state, and the second from the bill,
// so both parties must have been filled in before.
void TF_Fretes_CTRC_Detalhe::Frete_Natureza_Operacao()
{
    const QString ufRemetente = LabelUFRemetente->Caption().trimmed();
    const QString ufDestinatario = Campo("UF_DESTINATARIO")->AsString().trimmed();
    const auto recusa = [](const QString& m) {
        ui::ShowMessage(m);
        core::Abort();
    };
    if (ufRemetente.isEmpty() || ufRemetente == u"-")
        recusa(QStringLiteral("U.F. do Remetente inexistente ou não Informado!"));
    if (ufDestinatario.isEmpty() || ufDestinatario == u"-")
        recusa(QStringLiteral("U.F. do Destinatário inexistente ou não Informado!"));
    // Null is tested apart from the range, since AsInteger would turn it into 0, which is a valid
    // choice.
    const db::TField* quem = Campo("QUEMPAGA");
    if (quem->IsNull() || quem->AsInteger() < 0 || quem->AsInteger() > 3)
        recusa(QStringLiteral("Tipo de Frete(Pago/A Pagar) não Informado!"));
    // The bill's own company's row: another company's CFOP would be wrong for it.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NaturezaOperacaoFrete"), QStringLiteral(
        R"(SELECT N.CODIGO_NATUREZA_OPERACAO
  FROM NORIX_VEN.NATUREZA_OPERACAO_FRETE N
 WHERE N.UF_REMETENTE = :uf_remetente AND N.UF_DESTINATARIO = :uf_destinatario AND N.CODIGO_EMPRESA = :empresa)")));
    q->ParamByName(QStringLiteral("uf_remetente"))->SetAsString(ufRemetente);
    q->ParamByName(QStringLiteral("uf_destinatario"))->SetAsString(ufDestinatario);
    q->ParamByName(QStringLiteral("empresa"))->SetValue(lista_->EmpresaEscolhida());
    q->Open();
    // A route with no row in the table leaves the CFOP on the bill untouched, for the user to
    // enter.
    if (!q->IsEmpty()) {
        Altera();
        Campo("CODIGO_NATUREZA_OPERACAO")->SetValue(q->Fields(0)->AsString());
    }
}

// Takes over the chosen price: its value per tonne, description, type and, when the price really
// changed, its toll; then freight and total are worked out again from them.
void TF_Fretes_CTRC_Detalhe::PrecoFreteExit(core::TObject* Sender)
{
    // The mark must be cleared however the rule ends, be it by the early return or by Abort. A
    // destructor covers both, since Abort leaves by an exception.
    struct Fim {
        bool& inic;
        ~Fim() { inic = false; }
    } fim{InicForm};
    const QVariant preco = Campo("ID_PRECO_FRETE")->Value();
    // No price, whether null or 0. With Valor_Frete at 0 CalculaValorFrete does nothing, so the
    // freight value already on the bill stays and may be typed by hand.
    if (preco.toDouble() == 0) {
        Valor_Frete = 0;
        LabelPrecoFrete->SetCaption(QString());
        LabelValorTonelada->SetCaption(QString());
        return;
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_PrecoFrete"), QStringLiteral(
        R"(SELECT VALOR_FRETE, NVL(VALOR_PEDAGIO, 0) VALOR_PEDAGIO, COMPLEMENTO_CIDADE, TIPO_FRETE
  FROM NORIX_PEC.PRECO_FRETE WHERE ID_PRECO_FRETE = :preco AND CODIGO_EMPRESA = :empresa)")));
    q->ParamByName(QStringLiteral("preco"))->SetValue(preco);
    q->ParamByName(QStringLiteral("empresa"))->SetValue(lista_->EmpresaEscolhida());
    q->Open();
    // The wrong code is removed from the bill before the abort, so leaving the field again counts
    // as having no price and is allowed.
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Código preço frete inválido"), ui::mtError, {ui::mbOK});
        Altera();
        Campo("ID_PRECO_FRETE")->Clear();
        if (DBEditPrecoFrete->CanFocus())
            DBEditPrecoFrete->SetFocus();
        core::Abort();
    }
    Valor_Frete = q->FieldByName(QStringLiteral("VALOR_FRETE"))->AsFloat();
    LabelPrecoFrete->SetCaption(q->FieldByName(QStringLiteral("COMPLEMENTO_CIDADE"))->AsString());
    Altera();
    Campo("TIPO_PRECO")->SetValue(q->FieldByName(QStringLiteral("TIPO_FRETE"))->Value());
    // The toll may have been adjusted by hand, so it is replaced just when the price differs from
    // the one held on entering the field, and not in the first run after the window opened.
    if (!InicForm && preco.toDouble() != v_old_id_preco_frete.toDouble())
        Campo("VALOR_PEDAGIO")->SetValue(q->FieldByName(QStringLiteral("VALOR_PEDAGIO"))->Value());
    LabelValorTonelada->SetCaption(QStringLiteral("Valor / Tonelada ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(Valor_Frete, 'f', 2));
    // The order matters: the total sums the freight value and the toll, so both must be in place
    // before it is taken.
    CalculaValorFrete();
    Calcula_Total();
}

// Works out the freight from weight and price per tonne. Without a price or a weight it leaves the
// field alone, which is what allows a freight typed by hand; with both, a typed value is
// overwritten the next time this runs.
void TF_Fretes_CTRC_Detalhe::CalculaValorFrete()
{
    const double peso = Campo("PESO_FRETE")->AsFloat();
    if (Valor_Frete > 0 && peso > 0) {
        Altera();
        // The weight is in kilograms and the price per tonne, hence the division by 1000: 27500 kg
        // at 84.00 give 27.5 × 84.00 = 2310.00. The result is rounded to three places first and
        // then to the two that are stored.
        const double v = Rotinas::ArredondaDecimais(3, peso / 1000 * Valor_Frete);
        Campo("VALOR_SUBTOTAL")->SetAsFloat(Rotinas::ArredondaDecimais(2, v));
    }
}

// Sums the five parts of the freight into the tax base and the total. It overwrites both fields,
// so a base typed by hand lasts until the next run, and it reads the ICMS without working it out,
// which is left to AliquotaExit.
void TF_Fretes_CTRC_Detalhe::Calcula_Total()
{
    Altera();
    double soma = 0;
    for (const char* c : {"VALOR_SEC_CAT", "VALOR_SUBTOTAL", "VALOR_DESPESAS", "VALOR_PEDAGIO", "VALOR_OUTROS"})
        soma += Campo(c)->AsFloat();
    soma = Rotinas::ArredondaDecimais(2, soma);
    Campo("BASE_CALCULO")->SetAsFloat(soma);
    // With this parameter set the tax is added on top. Parts of 2310.00 and 50.00 plus a toll of
    // 40.00 make a base of 2400.00; with an ICMS of 288.00 the total is 2688.00, and without the
    // parameter it stays 2400.00.
    const bool tomador = lista_->Parametro(QStringLiteral("ICMS_PAGO_TOMADOR")).toInt() != 0;
    Campo("VALOR_TOTAL")->SetAsFloat(Rotinas::ArredondaDecimais(2, soma + (tomador ? Campo("VALOR_ICMS")->AsFloat() : 0)));
}

// Derives the tax from base and rate: 2400.00 at 12 give 288.00. With either at zero the ICMS on
// the bill is kept, so a value entered by hand is not wiped out.
void TF_Fretes_CTRC_Detalhe::AliquotaExit(core::TObject* Sender)
{
    const double base = Campo("BASE_CALCULO")->AsFloat();
    const double aliquota = Campo("ALIQUOTA")->AsFloat();
    if (base == 0 || aliquota == 0)
        return;
    Altera();
    Campo("VALOR_ICMS")->SetAsFloat(Rotinas::ArredondaDecimais(2, base * (aliquota / 100)));
}

// Opens brand and plates for typing when there is no fleet vehicle, and locks them, greyed, when
// the fleet record supplies them.
void TF_Fretes_CTRC_Detalhe::VeiculoManual(bool manual)
{
    for (ui::TDBEdit* e : {DBEditMarca, DBEditPlaca, DBEditUFPlaca, DBEditPlacaCarreta}) {
        e->SetEnabled(manual);
        e->SetColor(manual ? ui::clWindow : ui::clBtnFace);
    }
    b_uf_placa->SetEnabled(manual);
    // The city is opened here but not locked in the other case: the fleet query brings no city for
    // the plate, so it is still for the user to give.
    if (manual) {
        DBEditCidadePlaca->SetEnabled(true);
        DBEditCidadePlaca->SetColor(ui::clWindow);
        b_cidade_placa->SetEnabled(true);
    }
}

// Takes brand and plates from the fleet. An empty code means a vehicle from outside: the fields
// open for typing and keep what they hold.
void TF_Fretes_CTRC_Detalhe::VeiculoExit(core::TObject* Sender)
{
    const QVariant codigo = Campo("CODIGO_VEICULO")->Value();
    if (SemValor(codigo)) {
        VeiculoManual(true);
        LabelVeiculo->SetCaption(QString());
        return;
    }
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Veiculo"), QStringLiteral(
        R"(SELECT SUBSTR(NORIX_FRO.DESCRICAO_EQUIPAMENTO(E.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO,
       SUBSTR(M.DESCRICAO, 1, 15) MARCA, E.NUMERO_PLACA, E.UF_PLACA, E.PLACA_CARRETA
  FROM NORIX_FRO.EQUIPAMENTO E LEFT JOIN NORIX_FRO.MARCA M ON M.CODIGO_MARCA = E.CODIGO_MARCA
 WHERE E.CODIGO_EQUIPAMENTO = :codigo)")));
    q->ParamByName(QStringLiteral("codigo"))->SetValue(codigo);
    q->Open();
    if (q->IsEmpty()) {
        // A vehicle that does not exist is not saved on the bill: the user stays in the field.
        ui::MessageDlg(QStringLiteral("O veículo informado não existe cadastrado no módulo patrimonial!"), ui::mtError, {ui::mbOK});
        VeiculoManual(true);
        if (DBEditVeiculo->CanFocus())
            DBEditVeiculo->SetFocus();
        core::Abort();
    }
    // The data is copied to the bill, so later changes to the fleet record do not alter bills
    // already made.
    Altera();
    LabelVeiculo->SetCaption(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
    Campo("DESCRICAO_VEICULO")->SetValue(q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    Campo("MARCA_VEICULO")->SetValue(q->FieldByName(QStringLiteral("MARCA"))->Value());
    Campo("PLACA")->SetValue(q->FieldByName(QStringLiteral("NUMERO_PLACA"))->Value());
    Campo("UF_PLACA_V")->SetValue(q->FieldByName(QStringLiteral("UF_PLACA"))->Value());
    Campo("PLACA_CARRETA")->SetValue(q->FieldByName(QStringLiteral("PLACA_CARRETA"))->Value());
    VeiculoManual(false);
    // The plate's city is what the fleet record leaves open, so the user is taken there next.
    if (DBEditCidadePlaca->CanFocus())
        DBEditCidadePlaca->SetFocus();
}

// Looks up the name that belongs to a code on the bill and stores it beside the code. Table,
// column and key tell where to look; `codigo` and `nome` are the bill's fields.
void TF_Fretes_CTRC_Detalhe::CopiaNome(const char* tabela, const char* coluna, const char* chave, const char* codigo,
                                       const char* nome)
{
    const QVariant achado = BuscaValorCampo(QString::fromLatin1(tabela), QString::fromLatin1(coluna),
                                            QString::fromLatin1(chave), QString(), Campo(codigo)->Value());
    // Leaves before Altera() when the name is already right, so that just passing through the
    // field does not start an edit. An empty result differs from a stored name and so clears it.
    if (achado.toString() == Campo(nome)->AsString())
        return;
    Altera();
    Campo(nome)->SetValue(achado);
}

void TF_Fretes_CTRC_Detalhe::TransportadoraExit(core::TObject* Sender)
{
    CopiaNome("NORIX_VEN.TRANSPORTADORA", "RAZAO_SOCIAL", "SEQUENCIAL_TRANSPORTADORA", "TRANSPORTADORA",
              "RAZAO_SOCIAL_TRANSPORTADORA");
}

void TF_Fretes_CTRC_Detalhe::MotoristaExit(core::TObject* Sender)
{
    CopiaNome("NORIX_RH.FUNCIONARIO", "NOME", "CODIGO_FUNCIONARIO", "CODIGO_MOTORISTA", "NOME_MOTORISTA");
}

// Opens the reduction rate for tax situations that have a reduction type. An unknown or empty
// situation converts to 0 and locks it. The rate itself is not changed here.
void TF_Fretes_CTRC_Detalhe::SitTribExit(core::TObject* Sender)
{
    const int reducao = BuscaValorCampo(QStringLiteral("NORIX_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("CODIGO_TIPO_REDUCAO"),
                                        QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), QString(),
                                        Campo("SITUACAO_TRIBUTACAO_ICMS")->AsString().trimmed())
                            .toInt();
    DBEditAliqReducao->SetEnabled(reducao != 0);
    DBEditAliqReducao->SetColor(reducao != 0 ? ui::clWindow : ui::clBtnFace);
}

// Shows or hides the farm of one party as its box is ticked. It runs on a click and from FormShow,
// where it brings the window into line with the bill just loaded.
void TF_Fretes_CTRC_Detalhe::RuralClick(bool remetente)
{
    ui::TDBCheckBox* caixa = remetente ? CBRuralRemetente : CBRuralDestinatario;
    ui::TDBEdit* edit = remetente ? DBEditPropRemetente : DBEditPropDestinatario;
    const bool marcado = caixa->Checked();
    edit->SetVisible(marcado);
    (remetente ? b_prop_remetente : b_prop_destinatario)->SetVisible(marcado);
    // Unticking the box drops the farm from the bill, which would otherwise be saved with a hidden
    // farm. The null test avoids starting an edit when there is nothing to clear.
    if (!marcado && !edit->Field()->IsNull()) {
        Altera();
        edit->Field()->Clear();
    }
}

// Replaces the party's address and registrations with those of the farm. For the sender just the
// labels change; for the recipient the address is written to the bill too.
void TF_Fretes_CTRC_Detalhe::PropriedadeExit(bool remetente)
{
    ui::TDBEdit* edit = remetente ? DBEditPropRemetente : DBEditPropDestinatario;
    const QVariant id = edit->Field()->Value();
    // This query belongs to the list window and is shared by both parties, so its row must be used
    // before the next call reopens it.
    db::TQuery* q = lista_->Q_PropriedadeRural;
    q->Close();
    q->ParamByName(QStringLiteral("Propriedade"))->SetValue(SemValor(id) ? QVariant(0) : id);
    q->Open();
    // Without a farm, the entity's data set by the party's own exit rule stays on show.
    if (q->IsEmpty())
        return;
    const auto valor = [q](const char* coluna) { return q->FieldByName(QString::fromLatin1(coluna))->AsString(); };
    const QString registros = valor("CPF") + QStringLiteral("  ") + valor("Inscricao");
    if (remetente) {
        LabelEndRemetente->SetCaption(valor("Propriedade"));
        LabelCidRemetente->SetCaption(valor("Cidade"));
        // Besides being shown, this caption is the sender's state in the CFOP lookup, so the
        // farm's state prevails over the entity's there.
        LabelUFRemetente->SetCaption(valor("UF").isEmpty() ? QStringLiteral("-") : valor("UF"));
        LabelCNPJRemetente->SetCaption(registros);
        return;
    }
    // As with the entity, a stored bill keeps its address unless another farm was chosen.
    if (lista_->Q_Fretes->State() == db::dsInsert || id != propriedadeDestinatarioAntes_) {
        Altera();
        Campo("ENDERECO_DESTINATARIO")->SetAsString(valor("Propriedade"));
        Campo("CIDADE_DESTINATARIO")->SetAsString(valor("Cidade"));
        Campo("UF_DESTINATARIO")->SetAsString(valor("UF"));
        propriedadeDestinatarioAntes_ = id;
    }
    LabelCNPJDestinatario->SetCaption(registros);
}

// The plate's state may be left empty, but one that is given must exist in the state table;
// otherwise the user is kept in the field.
void TF_Fretes_CTRC_Detalhe::UFPlacaExit(core::TObject* Sender)
{
    const QString uf = Campo("UF_PLACA_V")->AsString().trimmed();
    if (uf.isEmpty())
        return;
    if (SemValor(BuscaValorCampo(QStringLiteral("NORIX_MAT.ESTADO"), QStringLiteral("UF"), QStringLiteral("UF"), QString(), uf))) {
        ui::MessageDlg(QStringLiteral("Unidade de Federação não localizada! Verifique se foi informada corretamente."),
                       ui::mtInformation, {ui::mbOK});
        if (DBEditUFPlaca->CanFocus())
            DBEditUFPlaca->SetFocus();
        core::Abort();
    }
}

// Adds the company's standard observation after what is already written. Reached by the button, by
// F3 in the memo and by F8 in the window.
void TF_Fretes_CTRC_Detalhe::InsereObservacaoPadrao()
{
    const QString atual = Campo("OBSERVACAO")->AsString();
    // Up to 92 characters already present are accepted, 93 or more are refused with the text left
    // as it is.
    if (atual.size() > 92) {
        ui::ShowMessage(QStringLiteral("Não há espaço suficiente para colar a Observação padrão!!!"));
        return;
    }
    Altera();
    const QString padrao = lista_->Parametro(QStringLiteral("OBSERVACAO_CTRC")).toString();
    // The line break separates the two texts, so it is left out when there is no earlier one.
    Campo("OBSERVACAO")->SetAsString(atual.isEmpty() ? padrao : atual + QStringLiteral("\r\n") + padrao);
}

void TF_Fretes_CTRC_Detalhe::CondicoesEspeciais()
{
    // The carried invoice is the bill's own when it names one, else the one of its number.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_ProdutosTransportados"), QStringLiteral(
        R"(SELECT DISTINCT TRIM(P.TIPO_CONSERVACAO) TIPO_CONSERVACAO
  FROM NORIX_MAT.NOTA_SAIDA N, NORIX_VEN.ITEM_SAIDA_PRODUTO I, NORIX_VEN.PRODUTO P
 WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
   AND N.NOTA_SAIDA = :nota AND TRIM(P.TIPO_CONSERVACAO) IN ('RESFRIADO', 'CONGELADO')
 ORDER BY 1)")));
    // The invoice is found by the number on the bill, and the query gives the distinct
    // conservation types among its products, limited to the two that have a text below.
    q->ParamByName(QStringLiteral("nota"))->SetValue(Campo("NOTA_SAIDA_TRANSPORTADA")->Value());
    q->Open();
    QString texto;
    // The row read is the first in alphabetical order, so an invoice with both chilled and frozen
    // goods gets the text for CONGELADO. The text is chosen just when the carried invoice is
    // marked as the company's own.
    if (!q->IsEmpty() && Campo("NOTA_PROPRIA")->AsInteger() == 1) {
        const QString tipo = q->Fields(0)->AsString();
        if (tipo == u"CONGELADO")
            texto = QStringLiteral("MANTER CONGELADO DE -25C A -15C ");
        else if (tipo == u"RESFRIADO")
            texto = QStringLiteral("MANTER RESFRIADO DE 0C A 5C ");
    }
    Altera();
    const QString atual = Campo("OBSERVACAO")->AsString();
    Campo("OBSERVACAO")->SetAsString(atual.isEmpty() ? texto : atual + QStringLiteral("\r\n") + texto);
}

// An invoice row carries the key of its bill, so a bill still being entered or changed is saved
// first. Altera() then takes the bill up again so that the user can go on editing once the invoice
// is in.
void TF_Fretes_CTRC_Detalhe::B_AdicionaClick(core::TObject* Sender)
{
    if (lista_->Q_Fretes->State() == db::dsInsert || lista_->Q_Fretes->State() == db::dsEdit) {
        Grava();
        Altera();
    }
    F_Frete_CTRC_Nota->NovoRegistro(Q_FreteCTRCNota);
    AbreNotas();
}

// With no invoice listed there is no row to edit. Afterwards the query is read again, which also
// refreshes the columns that come from the joined tables.
void TF_Fretes_CTRC_Detalhe::B_AlteraNotaClick(core::TObject* Sender)
{
    if (Q_FreteCTRCNota->IsEmpty())
        return;
    F_Frete_CTRC_Nota->AlteraRegistro(Q_FreteCTRCNota);
    AbreNotas();
}

// An empty list has nothing to delete. Reading the list again afterwards makes the grid show what
// the database now holds.
void TF_Fretes_CTRC_Detalhe::B_ExcluiNotaClick(core::TObject* Sender)
{
    if (Q_FreteCTRCNota->IsEmpty())
        return;
    F_Frete_CTRC_Nota->ExcluiRegistro(Q_FreteCTRCNota);
    AbreNotas();
}
