// The settlement tabs of the receivable title detail: "Histórico Recebimento" (every settlement of
// the title, bank, cheque, invoice, awaiting approval or its own settlement date, with the totals
// per currency below) and "Conversão" (the conversions the title took part in).
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/ui/db/DBGrids.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

using namespace U_NORIX;

namespace {

// The receiving currency of an invoice settlement: the configuration currency the title's index
// is, foreign 2, foreign 1, else the national one.
const QString CifraFatura = QStringLiteral(R"((SELECT I.CIFRA FROM NORIX_FIN.INDICE I, NORIX.CONFIG_NORIX K
          WHERE I.CODIGO_INDICE = DECODE(T.CODIGO_INDICE, K.MOEDA_ESTRANGEIRA2, K.MOEDA_ESTRANGEIRA2,
                                         K.MOEDA_ESTRANGEIRA1, K.MOEDA_ESTRANGEIRA1, K.MOEDA_NACIONAL)))");
// Complete subquery that can stand as a column in any of the selects, whereas CifraFatura also
// needs the title joined under the alias T.
const QString CifraNacional = QStringLiteral(
    "(SELECT I.CIFRA FROM NORIX_FIN.INDICE I, NORIX.CONFIG_NORIX K WHERE I.CODIGO_INDICE = K.MOEDA_NACIONAL)");

// Assembles one select from five sources joined by UNION ALL, which keeps two settlements that are
// equal in every column. The first select gives the names of the columns and the others follow by
// position, so a column added to one must be added at the same place in all. The one parameter
// :sequencial serves all its occurrences.
QString TextoHistorico()
{
    // The bank branch takes the credit date from the bank movement and falls back to the receipt
    // date when there is none. The last branch stands in for a title that has a settlement date
    // but no receipt of its own in the three receipt tables: with one invoice receipt, just the
    // FAT row appears and no BAI row. Additions and discounts treat null as 0, so 10 and null give
    // 10.
    return QStringLiteral(R"(SELECT /*PRG #4050*/ H.* FROM (
SELECT R.DATA, NVL(TRUNC(M.DATA), R.DATA) DATA_LIQUIDACAO, R.CODIGO_TIPO_BAIXA TIPO_BAIXA, B.DESCRICAO DESCRICAO_BAIXA,
       TO_CHAR(M.CODIGO_ESPECIE_MOVIMENTO) ESPECIE, NVL(M.DOCUMENTO, '0') DOCUMENTO, NVL(A.CODIGO_BANCO, 0) BANCO,
       NVL(A.CODIGO_AGENCIA, '0') AGENCIA, NVL(CC.NUMERO_CONTA, '0') CONTA, 'Aprovação' SITUACAO,
       NORIX_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(R.SEQUENCIAL_TITULO_RECEBER, B.TIPO) ID_TRANSACAO_LIQUIDACAO,
       )") + CifraNacional + QStringLiteral(R"( CIFRA, R.VALOR_BRUTO VALOR, NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0) ACRESCIMOS,
       NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0) DESCONTOS, R.VALOR_LIQUIDO, 1 VALOR_COTACAO, R.USUARIO, R.DATA DATA_CRIACAO,
       '' NUMERO_COMPROVANTE_RETENCAO, TO_DATE(NULL) DATA_PAGAMENTO, '' NUMERO_FATURA, '' OBSERVACAO,
       'Receber' DESCRICAO_ORIGEM_LANCAMENTO
  FROM NORIX_FIN.RECEBIMENTO_TITULO R
  LEFT JOIN NORIX_FIN.MOVIMENTO_BANCARIO M ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = R.SEQUENCIAL_MOVIMENTO_BANCARIO
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN NORIX_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  LEFT JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA
 WHERE R.SEQUENCIAL_TITULO_RECEBER = :sequencial
UNION ALL
SELECT R.DATA, TO_DATE(NULL), R.CODIGO_TIPO_BAIXA, B.DESCRICAO, 'PRE', C.NUMERO_CHEQUE, C.CODIGO_BANCO, C.CODIGO_AGENCIA,
       C.NUMERO_CONTA, 'Aprovação', NORIX_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(R.SEQUENCIAL_TITULO_RECEBER, 'C'),
       )") + CifraNacional + QStringLiteral(R"(, R.VALOR_BRUTO, NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0),
       NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0), R.VALOR_LIQUIDO, 1, R.USUARIO, R.DATA, '', TO_DATE(NULL), '', '', 'Receber'
  FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE R
  JOIN NORIX_FIN.LINK_RECEBIMENTO_CHEQUE L ON L.ID_RECEBIMENTO_TITULO_CHEQUE = R.ID_RECEBIMENTO_TITULO_CHEQUE
  JOIN NORIX_FIN.CHEQUE_PRE C ON C.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE
  LEFT JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = R.CODIGO_TIPO_BAIXA
 WHERE R.SEQUENCIAL_TITULO_RECEBER = :sequencial
UNION ALL
SELECT F.DATA, F.DATA, F.CODIGO_TIPO_BAIXA, B.DESCRICAO, 'FAT', T.NUMERO_TITULO, 0, '0', '0', 'Aprovação',
       NORIX_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(F.SEQUENCIAL_TITULO_RECEBER, B.TIPO), )") + CifraFatura + QStringLiteral(R"(,
       F.VALOR_BRUTO, NVL(F.ACRESCIMO1, 0) + NVL(F.ACRESCIMO2, 0), NVL(F.DESCONTO1, 0) + NVL(F.DESCONTO2, 0), F.VALOR_LIQUIDO,
       F.VALOR_COTACAO, F.USUARIO, F.DATA, F.NUMERO_COMPROVANTE_RETENCAO, F.DATA_PAGAMENTO, F.NUMERO_FATURA,
       SUBSTR(F.OBSERVACAO, 1, 240), DECODE(NVL(F.ORIGEM_LANCAMENTO, 'LTR'), 'LTR', 'Receber', 'Pagar')
  FROM NORIX_FIN.RECEBIMENTO_FATURA F
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = F.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA
 WHERE F.SEQUENCIAL_TITULO_RECEBER = :sequencial
UNION ALL
SELECT W.DATA, W.DATA, W.CODIGO_TIPO_BAIXA, B.DESCRICAO, 'FAT', T.NUMERO_TITULO, 0, '0', '0', 'Aguardando Aprovação',
       NORIX_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(W.SEQUENCIAL_TITULO_RECEBER, B.TIPO), )") + CifraFatura + QStringLiteral(R"(,
       W.VALOR_BRUTO, NVL(W.ACRESCIMO1, 0) + NVL(W.ACRESCIMO2, 0), NVL(W.DESCONTO1, 0) + NVL(W.DESCONTO2, 0), W.VALOR_LIQUIDO,
       1, W.USUARIO, W.DATA, '', TO_DATE(NULL), '', SUBSTR(W.OBSERVACAO, 1, 240), 'Receber'
  FROM NORIX_GER.RECEBIMENTO_FATURA_WF W
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = W.SEQUENCIAL_TITULO_RECEBER
  LEFT JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = W.CODIGO_TIPO_BAIXA
 WHERE W.SEQUENCIAL_TITULO_RECEBER = :sequencial AND W.SITUACAO = 'P'
UNION ALL
SELECT T.DATA_BAIXA, T.DATA_BAIXA, T.CODIGO_TIPO_BAIXA, B.DESCRICAO, 'BAI', T.NUMERO_TITULO, 0, '0', '0', 'Aprovação',
       NORIX_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(T.SEQUENCIAL_TITULO_RECEBER, B.TIPO), )") + CifraNacional + QStringLiteral(R"(,
       T.VALOR, 0, 0, T.VALOR_RECEBIDO, 1, T.USUARIO_BAIXA, T.DATA_BAIXA, '', TO_DATE(NULL), '', '', 'Receber'
  FROM NORIX_FIN.TITULO_RECEBER T
  LEFT JOIN NORIX_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = T.CODIGO_TIPO_BAIXA
 WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial AND T.DATA_BAIXA IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.RECEBIMENTO_FATURA X WHERE X.SEQUENCIAL_TITULO_RECEBER = :sequencial)
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.RECEBIMENTO_TITULO X WHERE X.SEQUENCIAL_TITULO_RECEBER = :sequencial)
   AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE X WHERE X.SEQUENCIAL_TITULO_RECEBER = :sequencial)
) H
 ORDER BY H.DATA, H.BANCO)");
}

} // namespace

// Builds both settlement tabs with their queries closed. AbreLiquidacao later opens the history,
// the totals and the list of conversions for the current title, and settles which currency panels
// and columns show.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbaLiquidacao()
{
    Q_Baixa = CriaQuery(this, QStringLiteral("Q_Baixa"), TextoHistorico());
    // Formats are set on the fields at each opening; FieldByName expects these names, so they must
    // stay as they are in the first select of TextoHistorico.
    Q_Baixa->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    DS_Baixa = CriaFonte(this, QStringLiteral("DS_Baixa"), Q_Baixa);
    // The settled amounts: every settlement counts in the national currency; a foreign title's
    // invoice settlements also in its own, at the quotation they were received at.
    Q_Resumo = CriaQuery(this, QStringLiteral("Q_Resumo"), QStringLiteral(R"(SELECT /*PRG #4050*/
       NVL(SUM(S.VALOR_LIQUIDO), 0) VALOR_LIQUIDO_N, 0 VALOR_LIQUIDO_E1, 0 VALOR_LIQUIDO_E2,
       NVL(SUM(CASE WHEN S.FATURA = 1 AND NVL(S.VALOR_COTACAO, 0) > 0
                     AND T.CODIGO_INDICE <> (SELECT K.MOEDA_NACIONAL FROM NORIX.CONFIG_NORIX K)
                    THEN ROUND(S.VALOR_LIQUIDO / S.VALOR_COTACAO, 2) ELSE 0 END), 0) VALOR_LIQUIDO_DOLAR
  FROM (SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, 0 FATURA, 1 VALOR_COTACAO FROM NORIX_FIN.RECEBIMENTO_TITULO
         WHERE SEQUENCIAL_TITULO_RECEBER = :sequencial
        UNION ALL
        SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, 0, 1 FROM NORIX_FIN.RECEBIMENTO_TITULO_CHEQUE
         WHERE SEQUENCIAL_TITULO_RECEBER = :sequencial
        UNION ALL
        SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, 1, VALOR_COTACAO FROM NORIX_FIN.RECEBIMENTO_FATURA
         WHERE SEQUENCIAL_TITULO_RECEBER = :sequencial) S
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = S.SEQUENCIAL_TITULO_RECEBER)"));
    // The sum has no grouping, so one row comes back even for a title without settlements, with
    // zeros through NVL. In VALOR_LIQUIDO_DOLAR an invoice receipt of 1000.00 at quotation 5.00
    // counts as 200.00; one with no quotation, or of a title in the national currency, counts as
    // 0. Receipts awaiting approval are listed in the history but do not enter these sums.
    Q_Resumo->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_LIQUIDO_N", "VALOR_LIQUIDO_E1", "VALOR_LIQUIDO_E2", "VALOR_LIQUIDO_DOLAR"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral(",0.00");
    };
    DS_Resumo = CriaFonte(this, QStringLiteral("DS_Resumo"), Q_Resumo);

    // The starting height fits the layout without the foreign columns; AbreLiquidacao changes it
    // when they show.
    Panel_Resumo = CriaPainel(this, TabSheet2, QStringLiteral("Panel_Resumo"), ui::alBottom, 74);
    db::TDataSource* titulo = lista_->DS_Titulo_Receber;
    // Makes one right-aligned figure bound to a field, 90 wide. It takes the source as a parameter
    // because the title's own values and the settled sums stand side by side in the same panel.
    // The control is returned so that those to be moved, hidden or narrowed later can be kept.
    const auto valor = [&](ui::TWinControl* painel, const char* nome, db::TDataSource* fonte, const char* campo, int x, int y) {
        auto* t = CriaComponente<ui::TDBText>(this, painel, QLatin1String(nome));
        t->SetBounds(x, y, 90, 16);
        t->SetAlignment(ui::taRightJustify);
        t->SetDataSource(fonte);
        t->SetDataField(QLatin1String(campo));
        return t;
    };
    Panel_Nacional = CriaComponente<ui::TPanel>(this, Panel_Resumo, QStringLiteral("Panel_Nacional"));
    // The three panels are placed by hand: this one ends at 185 + 409 = 594, before the quotation
    // panel at 602, which ends at 678, before the foreign one at 680.
    Panel_Nacional->SetBounds(185, 0, 409, 74);
    Lb_MoedaNacional = CriaLabel(this, Panel_Nacional, QStringLiteral("Lb_MoedaNacional"), QStringLiteral("Moeda Nacional"), 4, 2);
    // The captions start 96 apart (4, 100, 196, 292, 388), the same positions as the figures
    // below, which leaves 6 between figures 90 wide.
    for (const auto& [nome, legenda, x] : {std::tuple{"Lb_Original", "Original", 4}, std::tuple{"Lb_Atualizado", "Atualizado", 100},
                                           std::tuple{"Lb_Liquidado", "Liquidado", 196}, std::tuple{"Lb_LiquidadoE1", "Liquidado", 292},
                                           std::tuple{"Lb_LiquidadoE2", "Liquidado", 388}})
        CriaLabel(this, Panel_Nacional, QLatin1String(nome), QLatin1String(legenda), x, 20);
    // The loop does not keep its labels, so the two that change later are found by name in the
    // form that owns them. The names must match those in the list above, and the cast relies on
    // their being labels.
    Lb_LiquidadoE1 = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_LiquidadoE1")));
    Lb_LiquidadoE2 = static_cast<ui::TLabel*>(FindComponent(QStringLiteral("Lb_LiquidadoE2")));
    Lb_EmAberto = CriaLabel(this, Panel_Nacional, QStringLiteral("Lb_EmAberto"), QStringLiteral("Em Aberto"), 4, 58);
    valor(Panel_Nacional, "DBText_Original", titulo, "VALOR_CONVERTIDO", 4, 38);
    valor(Panel_Nacional, "DBText_Atualizado", titulo, "VALOR_ATUALIZADO", 100, 38);
    // The settled figures come from DS_Resumo, while original, updated and open values come from
    // the title itself, so the two groups refresh at different moments.
    DBText_LiquidadoN = valor(Panel_Nacional, "DBText_LiquidadoN", DS_Resumo, "VALOR_LIQUIDO_N", 196, 38);
    DBText_LiquidadoE1 = valor(Panel_Nacional, "DBText_LiquidadoE1", DS_Resumo, "VALOR_LIQUIDO_E1", 292, 38);
    DBText_LiquidadoE2 = valor(Panel_Nacional, "DBText_LiquidadoE2", DS_Resumo, "VALOR_LIQUIDO_E2", 388, 38);
    DBText_EmAberto = valor(Panel_Nacional, "DBText_EmAberto", titulo, "VALOR_ABERTO", 100, 58);

    Panel_CotacaoResumo = CriaComponente<ui::TPanel>(this, Panel_Resumo, QStringLiteral("Panel_CotacaoResumo"));
    Panel_CotacaoResumo->SetBounds(602, 0, 76, 74);
    CriaLabel(this, Panel_CotacaoResumo, QStringLiteral("Lb_CotacaoResumo"), QStringLiteral("Cotação"), 4, 2);
    // Narrowed from 90 to 72 to fit inside a panel 76 wide.
    valor(Panel_CotacaoResumo, "DBText_CotacaoHoje", titulo, "COTACAO_HOJE", 0, 20)->SetWidth(72);
    valor(Panel_CotacaoResumo, "DBText_ValorCambio", titulo, "VALOR_CAMBIO", 0, 38)->SetWidth(72);

    Panel_Estrangeira = CriaComponente<ui::TPanel>(this, Panel_Resumo, QStringLiteral("Panel_Estrangeira"));
    Panel_Estrangeira->SetBounds(680, 0, 200, 74);
    // Starts without text; AbreLiquidacao gives it the currency symbol of the title.
    Lb_MoedaEstrangeira = CriaLabel(this, Panel_Estrangeira, QStringLiteral("Lb_MoedaEstrangeira"), QString(), 4, 2);
    valor(Panel_Estrangeira, "DBText_OriginalDolar", titulo, "VALOR_TOTAL_CONVERTIDO", 4, 20);
    valor(Panel_Estrangeira, "DBText_AtualizadoDolar", titulo, "VALOR_ATUALIZADO_DOLAR", 100, 20);
    valor(Panel_Estrangeira, "DBText_LiquidadoDolar", DS_Resumo, "VALOR_LIQUIDO_DOLAR", 4, 38);
    DBText_AbertoDolar = valor(Panel_Estrangeira, "DBText_AbertoDolar", titulo, "VALOR_ABERTO_DOLAR", 100, 58);

    DBGrid_Baixa = CriaComponente<ui::TDBGrid>(this, TabSheet2, QStringLiteral("DBGrid_Baixa"));
    DBGrid_Baixa->SetAlign(ui::alClient);
    DBGrid_Baixa->SetReadOnly(true);
    DBGrid_Baixa->SetDataSource(DS_Baixa);
    // The field names are the column names of the first select in TextoHistorico; a name changed
    // there has to be changed here as well.
    const std::pair<const char*, const char*> colunas[] = {
        {"DATA", "Recebimento"}, {"DATA_LIQUIDACAO", "Crédito Conta"}, {"TIPO_BAIXA", "Tipo Baixa"},
        {"DESCRICAO_BAIXA", "Descrição"}, {"ESPECIE", "Espécie"}, {"DOCUMENTO", "Documento"}, {"BANCO", "Banco"},
        {"AGENCIA", "Agência"}, {"CONTA", "Conta"}, {"SITUACAO", "Situação"}, {"ID_TRANSACAO_LIQUIDACAO", "Código Transação"},
        {"CIFRA", "Moeda"}, {"VALOR", "Valor"}, {"ACRESCIMOS", "Acréscimos"}, {"DESCONTOS", "Descontos"},
        {"VALOR_LIQUIDO", "Valor Líquido"}, {"VALOR_COTACAO", "Cotação"}, {"USUARIO", "Usuário"},
        {"DATA_CRIACAO", "Data Criação"}, {"NUMERO_COMPROVANTE_RETENCAO", "Comprov. Retenção"},
        {"DATA_PAGAMENTO", "Data Pagto"}, {"NUMERO_FATURA", "Fatura"}, {"OBSERVACAO", "Observação"},
        {"DESCRICAO_ORIGEM_LANCAMENTO", "Origem"}};
    // Inside this loop titulo is the caption of the column and hides the data source of the same
    // name declared above.
    for (const auto& [campo, titulo] : colunas)
        CriaColuna(DBGrid_Baixa, QLatin1String(campo), QString::fromUtf8(titulo), 0);
    DBGrid_Baixa->OnTitleClick = [this](ui::TColumn* coluna) { OrdenaGridPorColuna(DBGrid_Baixa, coluna); };

    // "Conversão": the conversions of the title, their origin titles and the last one's new titles.
    Q_Conversao = CriaQuery(this, QStringLiteral("Q_Conversao"), QStringLiteral(R"(SELECT /*PRG #4050*/ SEQUENCIAL_CONVERSAO
  FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_TITULO_ORIGEM = :sequencial
UNION
SELECT SEQUENCIAL_CONVERSAO FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_TITULO_DESTINO = :sequencial)"));
    // One text for both grids: %1 is the item column that leads to the title, origin or
    // destination, and %2 the condition that chooses the conversions. Index and species are left
    // joined, so a title without them is still listed.
    const QString titulosConversao = QStringLiteral(R"(SELECT /*PRG #4050*/ T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER,
       I.DESCRICAO DESCRICAO_INDICE, E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR
  FROM NORIX_FIN.ITEM_CONVERSAO_RECEBER C
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = C.%1
  LEFT JOIN NORIX_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE
  LEFT JOIN NORIX_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE %2
 ORDER BY T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_RECEBER)");
    // The conversions come as a list, read from the CLAUSULA_IN rows with key 50; those rows must
    // hold the conversion numbers before this query is opened.
    Q_Origem = CriaQuery(this, QStringLiteral("Q_Origem"), titulosConversao.arg(
        QStringLiteral("SEQUENCIAL_TITULO_ORIGEM"),
        QStringLiteral("C.SEQUENCIAL_CONVERSAO IN (SELECT K.NUMERO FROM NORIX.CLAUSULA_IN K WHERE K.CHAVE = 50)")));
    // Takes a single conversion through its own parameter, which has to be set before opening.
    Q_Destino = CriaQuery(this, QStringLiteral("Q_Destino"), titulosConversao.arg(
        QStringLiteral("SEQUENCIAL_TITULO_DESTINO"), QStringLiteral("C.SEQUENCIAL_CONVERSAO = :conversao")));
    for (db::TQuery* q : {Q_Origem, Q_Destino})
        q->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("VALOR"))->DisplayFormat = QStringLiteral(",0.00"); };
    // Makes one grid of the conversion tab with the columns both share. A height is given just to
    // the one aligned at the top, because the other fills what is left. The data source takes its
    // name from the query, as in DS_Q_Origem, so the query must already have its name.
    const auto grade = [&](const char* nome, db::TQuery* q, ui::TAlign alinhamento, bool local) {
        auto* g = CriaComponente<ui::TDBGrid>(this, TabConversao, QLatin1String(nome));
        g->SetAlign(alinhamento);
        if (alinhamento == ui::alTop)
            g->SetHeight(160);
        g->SetReadOnly(true);
        g->SetDataSource(CriaFonte(this, QStringLiteral("DS_") + q->Name(), q));
        // The local company leads the columns of the new titles and is left out for the origin
        // titles.
        if (local)
            CriaColuna(g, QStringLiteral("CODIGO_EMPRESA_LOCAL"), QStringLiteral("Local"), 45);
        CriaColuna(g, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 55);
        CriaColuna(g, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 70);
        CriaColuna(g, QStringLiteral("DESCRICAO_INDICE"), QStringLiteral("Índice"), 90);
        CriaColuna(g, QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 55);
        CriaColuna(g, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Número Título"), 110);
        CriaColuna(g, QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
        CriaColuna(g, QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
        return g;
    };
    // The origin grid takes 160 at the top of the tab and the destination grid the rest, so both
    // stay in view.
    DBGrid_Origem = grade("DBGrid_Origem", Q_Origem, ui::alTop, false);
    DBGrid_Destino = grade("DBGrid_Destino", Q_Destino, ui::alClient, true);
}

// Shows or hides the quotation and foreign panels together; the national one stays in both cases.
void TF_Titulo_Receber_Novo_Detalhe::MostraPaineisMoeda(bool estrangeira)
{
    Panel_Nacional->SetVisible(true);
    Panel_CotacaoResumo->SetVisible(estrangeira);
    Panel_Estrangeira->SetVisible(estrangeira);
    Panel_Nacional->SetLeft(185);
    // With the other two panels hidden, the national one widens from 409 to 608 over the space
    // they leave.
    Panel_Nacional->SetWidth(estrangeira ? 409 : 608);
}

// Reloads the settlement tabs for the current title and adapts the captions and layout to its
// currency. The controls made by CriaAbaLiquidacao must exist, and the title's record must be the
// current one, since key, index and symbol are read from it.
void TF_Titulo_Receber_Novo_Detalhe::AbreLiquidacao()
{
    // Read once, so the three queries below are sure to speak of the same title.
    const QVariant chave = Campo("CHAVE")->Value();
    // Closed before the key changes so that opening runs the select again for the new title.
    Q_Baixa->Close();
    Q_Baixa->ParamByName(QStringLiteral("sequencial"))->SetValue(chave);
    Q_Baixa->Open();
    // The totals show once their formats are set.
    Q_Resumo->DisableControls();
    // Opening fires AfterOpen, which sets the formats while the controls are still held; releasing
    // them afterwards avoids a moment with unformatted figures.
    Q_Resumo->Close();
    Q_Resumo->ParamByName(QStringLiteral("sequencial"))->SetValue(chave);
    Q_Resumo->Open();
    Q_Resumo->EnableControls();
    // The UNION gives each conversion once, even if the title appears in several of its items or
    // as both origin and destination.
    Q_Conversao->Close();
    Q_Conversao->ParamByName(QStringLiteral("sequencial"))->SetValue(chave);
    Q_Conversao->Open();

    // Currency captions: the national symbol; the foreign panel takes the title's.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Cifras"), QStringLiteral(R"(SELECT /*PRG #4050*/
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I WHERE I.CODIGO_INDICE = K.MOEDA_NACIONAL) CIFRA_NACIONAL,
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I WHERE I.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA1) CIFRA_E1,
       (SELECT I.CIFRA FROM NORIX_FIN.INDICE I WHERE I.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA2) CIFRA_E2,
       K.MOEDA_NACIONAL, K.MOEDA_ESTRANGEIRA1, NVL(K.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL
  FROM NORIX.CONFIG_NORIX K)")));
    // The configuration and the three symbols come in one row. The subqueries leave a null symbol
    // for a currency that is not set or not found, without losing the row.
    q->Open();
    // Reads a field of the configuration row; the uses below first make sure the query is not
    // empty.
    const auto c = [&](const char* nome) { return q->FieldByName(QLatin1String(nome)); };
    // With the symbol R$ the caption reads "Moeda Nacional (R$) "; without a configuration row the
    // brackets stay empty.
    Lb_MoedaNacional->SetCaption(QStringLiteral("Moeda Nacional (") + (q->IsEmpty() ? QString() : c("CIFRA_NACIONAL")->AsString())
                                 + QStringLiteral(") "));
    Lb_MoedaEstrangeira->SetCaption(Campo("CIFRA")->AsString());
    // The title counts as foreign when it has an index other than the national currency: index 3
    // against national 1 shows the foreign panels, while 1, a null index or a missing
    // configuration row does not. The order matters, as the fields are compared after the tests
    // for empty and null.
    MostraPaineisMoeda(!q->IsEmpty() && !Campo("CODIGO_INDICE")->IsNull()
                       && Campo("CODIGO_INDICE")->AsFloat() != c("MOEDA_NACIONAL")->AsFloat());
    // The two further "Liquidado" columns: the foreign currencies' (this system receives in no
    // international currency of its own).
    int colunas = 0;
    // True without a configuration row, or when neither the first foreign currency nor the
    // international account is set. The test for empty comes first so that no field is read
    // without a row.
    const bool semEstrangeira = q->IsEmpty() || (c("MOEDA_ESTRANGEIRA1")->IsNull() && c("CONTA_MOEDA_INTERNACIONAL")->AsInteger() == 0);
    // The account value 1 also keeps the columns hidden. With a foreign currency set and account 0
    // they show; with the same currency and account 1 they do not; with no currency and account 0
    // the test above has already ruled them out.
    if (!semEstrangeira && c("CONTA_MOEDA_INTERNACIONAL")->AsInteger() != 1) {
        Lb_LiquidadoE1->SetCaption(QStringLiteral("Liquidado (") + c("CIFRA_E1")->AsString() + QStringLiteral(") "));
        Lb_LiquidadoE2->SetCaption(QStringLiteral("Liquidado (") + c("CIFRA_E2")->AsString() + QStringLiteral(") "));
        colunas = 2;
    }
    // Captions and figures change together, and are set in both directions so that the result does
    // not depend on what an earlier opening left visible.
    for (ui::TControl* e : std::initializer_list<ui::TControl*>{Lb_LiquidadoE1, Lb_LiquidadoE2, DBText_LiquidadoE1, DBText_LiquidadoE2})
        e->SetVisible(colunas == 2);
    // The "Em Aberto" row goes below the rows shown, and the panel follows.
    const auto [topo, altura] = colunas == 2 ? std::pair{78, 93} : std::pair{58, 74};
    // With the columns shown the caption goes to 76 and its figures to 78; otherwise both stay at
    // 58, where a figure 16 high ends exactly at the panel's 74.
    Lb_EmAberto->SetTop(colunas == 2 ? 76 : topo);
    DBText_EmAberto->SetTop(topo);
    // The foreign open value moves with the national one, so both stay on the same line across the
    // panels.
    DBText_AbertoDolar->SetTop(topo);
    Panel_Resumo->SetHeight(altura);
    // The inner panels were given fixed bounds and no alignment, so they do not follow
    // Panel_Resumo and have to be resized one by one; left at 74, they would cut off a row placed
    // at 78.
    for (ui::TPanel* p : {Panel_Nacional, Panel_CotacaoResumo, Panel_Estrangeira})
        p->SetHeight(altura);
}
