// "Comprovantes": the delivery receipts of the ticked invoices, 13 item lines to a page with the
// totals and titles on a note's last page, then its traceability page or, where the company prints
// it, the payment-on-delivery receipt; and the list of their receipt stubs.
#include "edoc/U_eDoc.h"

#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"
#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/report/ReportBuilder.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>

using U_NORIX::InsereClausulaIn;
using U_NORIX::LimpaClausulaIn;

namespace {

// Lines of a receipt page.
constexpr int LinhasComprovante = 13;

// An item's weight: its quantity when sold by the kilo, else its product's net weight per unit.
#define PESO_ITEM "DECODE(I.UNIDADE, 'KG', I.QUANTIDADE, I.QUANTIDADE * NVL(PR.PESO_LIQUIDO, 0))"

// Shared AfterOpen hook of the item, total, title, traceability and stub queries. Each has only
// some of these columns, so FindField is used and a missing one is skipped. A new money or
// quantity column needs its name or alias added here. Only the display changes, not the values.
void formata(db::TDataSet& ds)
{
    for (const char* c : {"VALOR_UNITARIO", "VALOR_ICMS_ST", "VALOR_TOTAL", "TOTAL_VALOR", "VALOR", "VALOR_NOTA"})
        if (db::TField* f = ds.FindField(QLatin1String(c)))
            f->DisplayFormat = QStringLiteral("#,0.00");
    for (const char* c : {"QUANTIDADE", "PESO", "TOTAL_VOLUMES", "TOTAL_PESO"})
        if (db::TField* f = ds.FindField(QLatin1String(c)))
            f->DisplayFormat = QStringLiteral("#,0.###");
}

// The preview form belongs to this call and is destroyed on return, while the report stays with
// its owner. The report's datasets must remain open until this returns, because its bands read
// them while printing.
void mostra(core::TComponent* dono, rpt::TReport* relatorio, bool visualiza)
{
    if (visualiza) {
        core::Owned<TF_Preview> preview(new TF_Preview(dono));
        preview->Execute(relatorio);
    } else {
        relatorio->PrintTo(QString());
    }
}

} // namespace

// Builds the queries and both reports once; the print methods only bind parameters, open the
// master query and run the report. It has to run before either button is clicked, since those
// methods use the members created here without testing them.
void TF_eDoc::criarControlesComprovantes()
{
    // Both buttons share one handler: whether the result is previewed or printed is chosen in the
    // dialog, not by the button.
    btnComprovante->OnClick = ui::Method(this, &TF_eDoc::btnComprovanteClick);
    btnComprovanteImpressao->OnClick = ui::Method(this, &TF_eDoc::btnComprovanteClick);

    // Drives the receipt with one row per page, not per note. With 30 items and 13 lines, items 1
    // to 30 fall on QUEBRA 1, 2 and 3, and QUEBRA_FINAL is 3; page 2 selects from 2 * 13 - 12 = 14
    // to 26. The pages come from the items, so a note without items prints nothing. The left joins
    // keep a note that has no order or load.
    Q_ComprovanteQuebra = CriaQuery(this, QStringLiteral("Q_ComprovanteQuebra"), QStringLiteral(R"(/*PRG# 2101*/
SELECT Q.ID_NOTA_FISCAL, Q.QUEBRA, Q.QUEBRA_FINAL, Q.QUEBRA * :linhas - (:linhas - 1) INICIO_SELECAO,
       Q.QUEBRA * :linhas FIM_SELECAO, N.NUMERO_DOCUMENTO || ' / ' || N.SERIE DOCUMENTO, E.RAZAO_SOCIAL EMITENTE,
       E.CGC CNPJ_EMITENTE, N.ID_DESTINATARIO || ' - ' || N.NOME_DESTINATARIO CLIENTE, N.CNPJ_CPF_DEST CNPJ_CLIENTE,
       N.LOGRADOURO_DEST || ', ' || N.NUMERO_DEST || ' - ' || N.BAIRRO_DEST ENDERECO_CLIENTE,
       N.MUNICIPIO_DEST || ' - ' || N.UF_DEST || '  CEP ' || N.CEP_DEST CIDADE_CLIENTE, N.TELEFONE_DEST TELEFONE,
       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') EMISSAO, P.NUMERO_PEDIDO PEDIDO, C.DESCRICAO CATEGORIA,
       R.RAZAO_SOCIAL AGENTE, P.ORDEM_CARREGAMENTO ORDEM_EMBARQUE, RO.MOTORISTA, RV.NOME REGIAO,
       P.SEQUENCIAL_ROMANEIO ROMANEIO, NVL(N.PLACA_VEICULO, RO.PLACA_VEICULO) PLACA,
       EC.DESCRICAO ESPECIE_COBRANCA, CP.DESCRICAO CONDICAO_PAGAMENTO
  FROM (SELECT DISTINCT X.ID_NOTA_FISCAL, CEIL(X.LINHA / :linhas) QUEBRA, CEIL(X.ITENS / 13) QUEBRA_FINAL
          FROM (SELECT I.ID_NOTA_FISCAL, ROW_NUMBER() OVER (PARTITION BY I.ID_NOTA_FISCAL ORDER BY I.NUMERO_ITEM) LINHA,
                       COUNT(*) OVER (PARTITION BY I.ID_NOTA_FISCAL) ITENS
                  FROM NORIX_NFE.ITEM_NOTA I
                 WHERE I.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1)) X) Q
  JOIN NORIX_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = Q.ID_NOTA_FISCAL
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  LEFT JOIN NORIX_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = NVL(S.SEQUENCIAL_CATEGORIA_PEDIDO, P.SEQUENCIAL_CATEGORIA_PEDIDO)
  LEFT JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
  LEFT JOIN NORIX_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
  LEFT JOIN NORIX_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = NVL(P.SEQUENCIAL_REGIAO_VENDA, RO.SEQUENCIAL_REGIAO_VENDA)
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = NVL(P.ID_ESPECIE_COBRANCA, S.ID_ESPECIE_COBRANCA)
  LEFT JOIN NORIX_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO
 ORDER BY N.NUMERO_DOCUMENTO, Q.ID_NOTA_FISCAL, Q.QUEBRA)"));
    // Numbers the items by NUMERO_ITEM just as the page query does, so INICIO_SELECAO and
    // FIM_SELECAO pick the same lines here; changing one order without the other would repeat or
    // lose items. For a line of 10 units at 5.50 with 2.00 of ICMS ST, VALOR_TOTAL is 57.00.
    // PESO_ITEM is spliced in between two raw strings by literal concatenation.
    Q_Comprovante = CriaQuery(this, QStringLiteral("Q_Comprovante"), QStringLiteral(R"(/*PRG# 2101*/
SELECT X.CODIGO_PRODUTO, X.DESCRICAO, X.QUANTIDADE, X.PESO, X.UNIDADE, X.VALOR_UNITARIO, X.VALOR_ICMS_ST,
       ROUND(DECODE(X.UNIDADE, 'KG', X.PESO, X.QUANTIDADE) * X.VALOR_UNITARIO + X.VALOR_ICMS_ST, 2) VALOR_TOTAL
  FROM (SELECT I.CODIGO_PRODUTO, I.DESCRICAO, I.QUANTIDADE, )" PESO_ITEM R"( PESO, I.UNIDADE,
               I.VALOR_UNITARIO, NVL(I.VALOR_ICMS_ST, 0) VALOR_ICMS_ST,
               ROW_NUMBER() OVER (ORDER BY I.NUMERO_ITEM) LINHA
          FROM NORIX_NFE.ITEM_NOTA I
          LEFT JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) X
 WHERE X.LINHA BETWEEN :inicio AND :fim
 ORDER BY X.LINHA)"));
    Q_Comprovante->AfterOpen = formata;
    // Each line is rounded before the sum, so the total agrees with the lines printed: three lines
    // of 0.335 give 3 * 0.34 = 1.02, where rounding the sum would give 1.01. TRANSLATE swaps comma
    // and point, turning 1,234.50 into 1.234,50. In the source, the parenthesis right before a
    // quote closes the raw string, not the SQL; the SUM is closed at the start of the next piece.
    Q_ComprovanteTotal = CriaQuery(this, QStringLiteral("Q_ComprovanteTotal"), QStringLiteral(R"(/*PRG# 2101*/
SELECT T.ITENS, T.TOTAL_VOLUMES, T.TOTAL_PESO, T.TOTAL_VALOR,
       'Recebemos de ' || N.NOME_DESTINATARIO || ' (' || N.CNPJ_CPF_DEST || ') a importância de R$ '
       || TRANSLATE(TRIM(TO_CHAR(T.TOTAL_VALOR, '999,999,999,990.00')), ',.', '.,') TEXTO_RECIBO
  FROM (SELECT COUNT(*) ITENS, SUM(I.QUANTIDADE) TOTAL_VOLUMES, SUM()" PESO_ITEM R"() TOTAL_PESO,
               SUM(ROUND(DECODE(I.UNIDADE, 'KG', )" PESO_ITEM R"(, I.QUANTIDADE) * I.VALOR_UNITARIO
                         + NVL(I.VALOR_ICMS_ST, 0), 2)) TOTAL_VALOR
          FROM NORIX_NFE.ITEM_NOTA I
          LEFT JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL) T, NORIX_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)"));
    Q_ComprovanteTotal->AfterOpen = formata;
    // Reaches the titles through the outgoing note's relation rows, ordered by due date. A note
    // without titles simply leaves this query empty; the closing band is still printed.
    Q_ComprovanteTitulos = CriaQuery(this, QStringLiteral("Q_ComprovanteTitulos"), QStringLiteral(R"(/*PRG# 2101*/
SELECT T.NUMERO_TITULO, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') VENCIMENTO, T.VALOR
  FROM NORIX_FIN.TITULO_RECEBER T, NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORIX_MAT.NOTA_SAIDA S
 WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
   AND R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
   AND S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO)"));
    Q_ComprovanteTitulos->AfterOpen = formata;
    // Besides feeding the traceability table, this query decides the end of the receipt: if it has
    // a row, the last page is followed by the traceability page and the payment receipt is left
    // out.
    Q_ComprovanteRastreabilidade = CriaQuery(this, QStringLiteral("Q_ComprovanteRastreabilidade"), QStringLiteral(R"(/*PRG# 2101*/
SELECT R.ESPECIE_ABATE, R.SEQUENCIA_ABATE, TO_CHAR(R.DATA_ABATE, 'DD/MM/YYYY') DATA_ABATE, R.QUANTIDADE, R.CODIGO_PRODUTO,
       R.DESCRICAO, R.PESO, R.VALOR_UNITARIO, N.ID_DESTINATARIO || ' - ' || N.NOME_DESTINATARIO CLIENTE,
       N.CNPJ_CPF_DEST CNPJ_CLIENTE, ROUND(R.PESO * R.VALOR_UNITARIO, 2) VALOR_TOTAL
  FROM NORIX_NFE.NOTA_FISCAL_RASTREABILIDADE R, NORIX_NFE.NOTA_FISCAL N
 WHERE R.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND N.ID_NOTA_FISCAL = R.ID_NOTA_FISCAL
 ORDER BY R.ESPECIE_ABATE, R.SEQUENCIA_ABATE, R.CODIGO_PRODUTO)"));
    Q_ComprovanteRastreabilidade->AfterOpen = formata;
    // MAX without GROUP BY returns one row even when nothing matches, and NVL makes it 0, so
    // IMPRIME can be read without testing for an empty result; a company with no parameters prints
    // no receipt.
    Q_ReciboPagamentoEntrega = CriaQuery(this, QStringLiteral("Q_ReciboPagamentoEntrega"), QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(MAX(P.IMPRIME_RECIBO_PGTO_ENTREGA), 0) IMPRIME
  FROM NORIX_VEN.PARAMETROS P, NORIX_NFE.NOTA_FISCAL N
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND P.CODIGO_EMPRESA = N.CODIGO_EMPRESA)"));

    ppComprovante = new rpt::TReport(this);
    ppComprovante->SetName(QStringLiteral("ppComprovante"));
    ppComprovante->Title = QStringLiteral("Comprovante de Entrega");
    // Every detail band below is gone through once per row of this dataset, that is, once per
    // page. The bands depend on being printed in the order they are created here, because the
    // first one opens the queries that the others read.
    ppComprovante->SetDataSet(Q_ComprovanteQuebra);
    ppComprovante->PrintIfEmpty = false;
    ppComprovante->BeforePrint = [this](rpt::TReport&) { vViasComprovante = 0; };

    auto* cabecalho = new rpt::TBand(ppComprovante, rpt::rbDetail);
    cabecalho->SetName(QStringLiteral("ppDetailBand10"));
    cabecalho->Height = 150;
    cabecalho->NewPageEachRecord = true;
    // One builder serves all the bands of this report. SetBand has to be called before the
    // elements of a new band are added, or they would land in the previous one.
    rpt::TBandBuilder b(ppComprovante, cabecalho);
    int n = 0;
    // The running number keeps the label names distinct. It also counts the page and copy labels,
    // which are renamed afterwards, so inserting a label shifts the names of those after it.
    const auto rotulo = [&](const QString& texto, double left, double top, double tamanho = 8, bool negrito = false) {
        return b.Label(QStringLiteral("ppLabelComprovante%1").arg(++n), texto, left, top, tamanho, negrito);
    };
    // No DataSet is assigned, so the field must be a column of Q_ComprovanteQuebra; fields from
    // other queries set their DataSet explicitly. The column also forms the element's name, so
    // placing the same one twice would repeat that name.
    const auto dado = [&](const QString& campo, double left, double top, double width, double tamanho = 8) {
        return b.DBText(QStringLiteral("ppDBComprovante") + campo, campo, left, top, width, 14, tamanho, false);
    };
    rotulo(QStringLiteral("Comprovante de Entrega"), 0, 0, 14, true)->Height = 24;
    auto* pagina = rotulo(QString(), 560, 2, 9, true);
    pagina->SetName(QStringLiteral("ppLabelPagina"));
    auto* via = rotulo(QString(), 660, 2, 9, true);
    via->SetName(QStringLiteral("ppLabelVia"));
    // The value starts recuo to the right of its title: Emitente has its title at 200 and its
    // value at 266. ORDEM_EMBARQUE overrides the 66 with 116 because its title is longer.
    struct Campo { const char* titulo; const char* campo; double left, top, width, recuo = 66; };
    for (const Campo& c : {Campo{"Documento", "DOCUMENTO", 0, 26, 120}, Campo{"Emitente:", "EMITENTE", 200, 26, 300},
                           Campo{"CNPJ:", "CNPJ_EMITENTE", 560, 26, 160}, Campo{"Cliente:", "CLIENTE", 0, 46, 420},
                           Campo{"CNPJ:", "CNPJ_CLIENTE", 560, 46, 160}, Campo{"", "ENDERECO_CLIENTE", 0, 62, 420},
                           Campo{"", "CIDADE_CLIENTE", 0, 78, 420}, Campo{"Fone:", "TELEFONE", 560, 62, 160},
                           Campo{"Emissão:", "EMISSAO", 0, 98, 100}, Campo{"Pedido:", "PEDIDO", 160, 98, 100},
                           Campo{"Categoria:", "CATEGORIA", 320, 98, 150}, Campo{"Agente:", "AGENTE", 520, 98, 200},
                           Campo{"Ordem Embarque/Entrega:", "ORDEM_EMBARQUE", 0, 116, 60, 116},
                           Campo{"Motorista:", "MOTORISTA", 200, 116, 250}, Campo{"Região:", "REGIAO", 520, 116, 200},
                           Campo{"Romaneio:", "ROMANEIO", 0, 132, 100}, Campo{"Placa:", "PLACA", 200, 132, 100}}) {
        const QString titulo = QString::fromUtf8(c.titulo);
        // The address and city lines have no title and start at the left edge of their position,
        // with no gap kept for one.
        const double recuo = titulo.isEmpty() ? 0 : c.recuo;
        if (!titulo.isEmpty())
            rotulo(titulo, c.left, c.top, 8, true);
        dado(QString::fromLatin1(c.campo), c.left + recuo, c.top, c.width);
    }
    // Loads everything the page needs before its other bands are reached: the item range of this
    // page, then the note's totals, titles, traceability and receipt setting. The bands below rely
    // on this and don't open anything themselves. The print flag is left alone, so the heading
    // goes on every page.
    cabecalho->BeforePrint = [this, pagina, via](rpt::TBand&, bool&) {
        const QVariant nota = Q_ComprovanteQuebra->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value();
        Q_Comprovante->Close();
        Q_Comprovante->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(nota);
        // Both bounds are inclusive. The last page's upper bound may exceed the item count: page 3
        // of 30 items asks for 27 to 39 and gets 4 lines.
        Q_Comprovante->ParamByName(QStringLiteral("inicio"))->SetValue(Q_ComprovanteQuebra->FieldByName(QStringLiteral("INICIO_SELECAO"))->Value());
        Q_Comprovante->ParamByName(QStringLiteral("fim"))->SetValue(Q_ComprovanteQuebra->FieldByName(QStringLiteral("FIM_SELECAO"))->Value());
        Q_Comprovante->Open();
        // These four depend only on the note, yet are reopened on every page, since the next row
        // may belong to another note and the closing bands must not see the previous note's data.
        for (db::TQuery* q : {Q_ComprovanteTotal, Q_ComprovanteTitulos, Q_ComprovanteRastreabilidade, Q_ReciboPagamentoEntrega}) {
            q->Close();
            q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(nota);
            q->Open();
        }
        // Gives, for example, "Pag. 2/3"; the count is per note, not for the whole print run.
        pagina->SetCaption(QStringLiteral("Pag. ") + Q_ComprovanteQuebra->FieldByName(QStringLiteral("QUEBRA"))->AsString() + u'/'
                           + Q_ComprovanteQuebra->FieldByName(QStringLiteral("QUEBRA_FINAL"))->AsString());
        via->SetCaption(vViasComprovante++ == 0 ? QStringLiteral("1a. Via") : QStringLiteral("2a. Via"));
    };

    auto* itens = new rpt::TBand(ppComprovante, rpt::rbDetail);
    itens->SetName(QStringLiteral("ppDetailBandItens"));
    itens->Height = 4;
    b.SetBand(itens);
    b.Table(QStringLiteral("ppSubReportItens"), Q_Comprovante, 0, 0,
            {{QStringLiteral("Produto"), QStringLiteral("CODIGO_PRODUTO"), 70},
             {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 250},
             {QStringLiteral("Qtde"), QStringLiteral("QUANTIDADE"), 60},
             {QStringLiteral("Peso"), QStringLiteral("PESO"), 60},
             {QStringLiteral("Und."), QStringLiteral("UNIDADE"), 40},
             {QStringLiteral("Unitário"), QStringLiteral("VALOR_UNITARIO"), 80},
             {QStringLiteral("ICMS ST"), QStringLiteral("VALOR_ICMS_ST"), 60},
             {QStringLiteral("Total"), QStringLiteral("VALOR_TOTAL"), 80}});

    // Below the items, the height of the rows the page lacks of its thirteen: every page of a
    // receipt closes at the same height.
    auto* espaco = new rpt::TBand(ppComprovante, rpt::rbDetail);
    espaco->SetName(QStringLiteral("ppFooterBandEspaco"));
    // With 4 items on the page the band takes the height of 9 rows; with 13 it shrinks to zero.
    // The max keeps the height from going negative should a page ever hold more lines than the
    // constant. Q_Comprovante must already be open for this page.
    espaco->BeforePrint = [this](rpt::TBand& band, bool&) {
        band.Height = rpt::TBandBuilder::TableRowHeight * std::max(0, LinhasComprovante - Q_Comprovante->RecordCount());
    };

    // A note's last page closes it: totals, titles, terms, signatures and the receipt text;
    // the other pages say that it goes on.
    auto* continua = new rpt::TBand(ppComprovante, rpt::rbDetail);
    // This band and the closing one are opposites: their BeforePrint handlers use the same test,
    // so each page gets exactly one of them.
    continua->SetName(QStringLiteral("ppDetailBandContinua"));
    continua->Height = 20;
    b.SetBand(continua);
    rotulo(QStringLiteral("..............................................................  continua na próxima página"), 0, 4, 8)
        ->SetName(QStringLiteral("ppLabelContinua"));
    auto* fecho = new rpt::TBand(ppComprovante, rpt::rbDetail);
    fecho->SetName(QStringLiteral("ppGroupFooterBand4"));
    fecho->Height = 150;
    b.SetBand(fecho);
    rotulo(QStringLiteral("Itens"), 0, 6, 8, true);
    // The totals come from another query than the report's own, hence the explicit DataSet here
    // and on the three fields that follow.
    b.DBText(QStringLiteral("ppDBTotalItens"), QStringLiteral("ITENS"), 40, 6, 40, 14, 8, false)->DataSet = Q_ComprovanteTotal;
    rotulo(QStringLiteral("Volumes"), 120, 6, 8, true);
    b.DBText(QStringLiteral("ppDBTotalVolumes"), QStringLiteral("TOTAL_VOLUMES"), 170, 6, 70, 14, 8, false)->DataSet = Q_ComprovanteTotal;
    rotulo(QStringLiteral("Peso"), 260, 6, 8, true);
    b.DBText(QStringLiteral("ppDBTotalPeso"), QStringLiteral("TOTAL_PESO"), 290, 6, 70, 14, 8, false)->DataSet = Q_ComprovanteTotal;
    rotulo(QStringLiteral("Total"), 560, 6, 8, true);
    b.DBText(QStringLiteral("ppDBTotalValor"), QStringLiteral("TOTAL_VALOR"), 600, 6, 100, 14, 9, true)->DataSet = Q_ComprovanteTotal;
    rotulo(QStringLiteral("Condições Comerciais"), 0, 28, 8, true);
    rotulo(QStringLiteral("Espécie de Cobrança:"), 0, 44);
    // These two conditions are columns of the page query, so they need no DataSet of their own,
    // unlike the totals above them.
    dado(QStringLiteral("ESPECIE_COBRANCA"), 110, 44, 200);
    rotulo(QStringLiteral("Condição Pagto:"), 0, 60);
    dado(QStringLiteral("CONDICAO_PAGAMENTO"), 110, 60, 200);
    rotulo(QStringLiteral("Vencimentos"), 360, 28, 8, true);
    b.Table(QStringLiteral("ppSubReportTitulos"), Q_ComprovanteTitulos, 360, 42,
            {{QStringLiteral("Número"), QStringLiteral("NUMERO_TITULO"), 100},
             {QStringLiteral("Vencimento"), QStringLiteral("VENCIMENTO"), 80},
             {QStringLiteral("R$"), QStringLiteral("VALOR"), 80}});
    rotulo(QStringLiteral("Transportadora/Entregador ____________________   Cliente ____________________   Data ___/___/_____"),
           0, 100, 8);
    // The payment-on-delivery receipt, where the company prints it and the note has no
    // traceability page.
    auto* recibo = new rpt::TBand(ppComprovante, rpt::rbDetail);
    recibo->SetName(QStringLiteral("ppFooterBandRecibo"));
    recibo->Height = 24;
    b.SetBand(recibo);
    rotulo(QStringLiteral("RECIBO"), 0, 4, 9, true);
    // The whole sentence, payer and amount included, is composed in the SQL of Q_ComprovanteTotal,
    // so its wording and number format are changed there.
    b.DBText(QStringLiteral("ppDBTextoRecibo"), QStringLiteral("TEXTO_RECIBO"), 60, 4, 660, 14, 8, false)->DataSet =
        Q_ComprovanteTotal;
    // The note's traceability on a page of its own: the slaughters its goods came from.
    auto* rastreio = new rpt::TBand(ppComprovante, rpt::rbDetail);
    rastreio->SetName(QStringLiteral("ppSummaryBand5"));
    rastreio->Height = 120;
    rastreio->NewPageEachRecord = true;
    b.SetBand(rastreio);
    // Created without a picture; the logo is fetched only when a traceability page is first
    // printed.
    auto* logoRastreio = b.Add<rpt::TImage>(QStringLiteral("ppLogoRastreabilidade"), 0, 0, 80, 40);
    rotulo(QStringLiteral("Comprovante de entrega de mercadorias"), 90, 4, 12, true);
    rotulo(QStringLiteral("Cliente:"), 90, 26, 8, true);
    // The customer is read from the traceability query, which repeats it on each row, so one row
    // is enough for the heading.
    b.DBText(QStringLiteral("ppDBRastreioCliente"), QStringLiteral("CLIENTE"), 140, 26, 400, 14, 8, false)->DataSet =
        Q_ComprovanteRastreabilidade;
    b.Table(QStringLiteral("ppSubReportRastreabilidade"), Q_ComprovanteRastreabilidade, 0, 48,
            {{QStringLiteral("Espécie"), QStringLiteral("ESPECIE_ABATE"), 90},
             {QStringLiteral("Cab."), QStringLiteral("QUANTIDADE"), 40, rpt::taRightJustify},
             {QStringLiteral("Abate"), QStringLiteral("DATA_ABATE"), 70},
             {QStringLiteral("Produto"), QStringLiteral("DESCRICAO"), 200},
             {QStringLiteral("Peso"), QStringLiteral("PESO"), 70, rpt::taRightJustify},
             {QStringLiteral("Valor"), QStringLiteral("VALOR_UNITARIO"), 70, rpt::taRightJustify},
             {QStringLiteral("Total"), QStringLiteral("VALOR_TOTAL"), 80, rpt::taRightJustify}});
    rotulo(QStringLiteral("Recebi (emos) a Mercadoria em Perfeito Estado"), 0, 84, 8, true);
    rotulo(QStringLiteral("Transportadora ____________________   Cliente Assinatura e Carimbo ____________________   "
                          "Data ___/___/_____"),
           0, 102, 8);
    // The band handlers outlive this method, so this test and the next are copied into them and
    // capture only the form. The building helpers above capture locals by reference and must not
    // be kept in a handler. Page 1 of 3 gives false, page 3 of 3 true.
    const auto ultima = [this] {
        return Q_ComprovanteQuebra->FieldByName(QStringLiteral("QUEBRA"))->AsInteger()
               >= Q_ComprovanteQuebra->FieldByName(QStringLiteral("QUEBRA_FINAL"))->AsInteger();
    };
    const auto rastreavel = [this] { return Q_ComprovanteRastreabilidade->Active() && !Q_ComprovanteRastreabilidade->IsEmpty(); };
    continua->BeforePrint = [ultima](rpt::TBand&, bool& imprime) { imprime = !ultima(); };
    fecho->BeforePrint = [ultima](rpt::TBand&, bool& imprime) { imprime = ultima(); };
    // The setting is read last, after the page and traceability tests have passed. A note with
    // traceability rows gets no payment receipt even if its company prints one.
    recibo->BeforePrint = [this, ultima, rastreavel](rpt::TBand&, bool& imprime) {
        imprime = ultima() && !rastreavel() && Q_ReciboPagamentoEntrega->FieldByName(QStringLiteral("IMPRIME"))->AsInteger() == 1;
    };
    rastreio->BeforePrint = [ultima, rastreavel, logoRastreio](rpt::TBand&, bool& imprime) {
        imprime = ultima() && rastreavel();
        // The Tag serves as a "already looked up" mark. It is set before the lookup, so a company
        // without a logo isn't asked for it again, and it stays set across later prints because
        // the report lives as long as the form.
        if (imprime && logoRastreio->Tag() == 0) {
            logoRastreio->SetTag(1);
            if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa())
                logoRastreio->Picture = *imagem;
        }
    };

    // Takes its notes from key 13, apart from the key 1 used by the receipts, so filling or
    // clearing the list doesn't disturb that selection. Only notes of the species NFE are kept, in
    // any letter case, so the list can be empty although notes were ticked.
    Q_Canhotos = CriaQuery(this, QStringLiteral("Q_Canhotos"), QStringLiteral(R"(/*PRG# 2101*/
SELECT N.NOME_DESTINATARIO CLIENTE, N.NUMERO_DOCUMENTO NUMERO, N.SERIE, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') EMISSAO,
       N.VALOR_TOTAL VALOR_NOTA, N.PLACA_VEICULO PLACA, P.SEQUENCIAL_ROMANEIO ROMANEIO,
       SUBSTR(NORIX_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO, N.CHAVE_ACESSO, E.RAZAO_SOCIAL EMPRESA,
       R.RAZAO_SOCIAL AGENTE, P.NUMERO_PEDIDO PEDIDO, EC.DESCRICAO ESPECIE_COBRANCA,
       'SÉRIE : ' || N.SERIE TEXTO_SERIE, 'No. ' || N.NUMERO_DOCUMENTO TEXTO_NUMERO
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN NORIX_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN NORIX_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  LEFT JOIN NORIX_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE
  LEFT JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = NVL(P.ID_ESPECIE_COBRANCA, S.ID_ESPECIE_COBRANCA)
 WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 13)
   AND UPPER(N.ESPECIE) = 'NFE'
 ORDER BY N.NUMERO_DOCUMENTO)"));
    Q_Canhotos->AfterOpen = formata;
    ppCanhotos = new rpt::TReport(this);
    ppCanhotos->SetName(QStringLiteral("ppCanhotos"));
    ppCanhotos->Title = QStringLiteral("Relação de Canhotos");
    // Here a row is a note, so the single detail band prints one stub block for each row.
    ppCanhotos->SetDataSet(Q_Canhotos);
    ppCanhotos->PrintIfEmpty = false;
    {
        auto* topo = new rpt::TBand(ppCanhotos, rpt::rbPageHeader);
        topo->SetName(QStringLiteral("ppHeaderBandCanhotos"));
        topo->Height = 24;
        rpt::TBandBuilder h(ppCanhotos, topo);
        h.Label(QStringLiteral("ppLabelCanhotosTitulo"), QStringLiteral("RELAÇÃO DE CANHOTOS"), 0, 0, 12, true);
        auto* canhoto = new rpt::TBand(ppCanhotos, rpt::rbDetail);
        canhoto->SetName(QStringLiteral("ppDetailBandCanhotos"));
        canhoto->Height = 96;
        rpt::TBandBuilder d(ppCanhotos, canhoto);
        int k = 0;
        // Numbers the elements in order of the calls, so the names don't depend on the columns;
        // adding a field in the middle renames those after it.
        const auto campo = [&](const char* nome, double left, double top, double width, double tamanho = 8, bool negrito = false) {
            d.DBText(QStringLiteral("ppDBCanhoto%1").arg(++k), QString::fromLatin1(nome), left, top, width, 14, tamanho, negrito);
        };
        campo("EMPRESA", 0, 0, 360, 8, true);
        campo("TEXTO_NUMERO", 560, 0, 160, 10, true);
        campo("TEXTO_SERIE", 560, 16, 160, 9);
        campo("CLIENTE", 0, 16, 360);
        campo("EMISSAO", 380, 16, 80);
        campo("VALOR_NOTA", 460, 16, 90);
        campo("PEDIDO", 0, 32, 100);
        campo("AGENTE", 110, 32, 200);
        campo("ESPECIE_COBRANCA", 320, 32, 140);
        campo("PLACA", 470, 32, 80);
        campo("ROMANEIO", 560, 32, 80);
        campo("SITUACAO", 640, 32, 80);
        // The access key appears twice: as a Code 128 bar code and, to its right, as plain text
        // that can be read or typed by hand.
        auto* chave = d.Add<rpt::TDBBarCode>(QStringLiteral("ppDBBarCodeCanhoto"), 0, 50, 420, 30);
        chave->BarCodeType = rpt::bcCode128;
        chave->DataField = QStringLiteral("CHAVE_ACESSO");
        campo("CHAVE_ACESSO", 430, 60, 290, 7);
    }
}

// Checks the whole selection first, then asks what to print, then prints. The checks come before
// the dialog so that the user isn't asked to choose for a selection that will be refused.
void TF_eDoc::btnComprovanteClick(core::TObject*)
{
    try {
        db::TQuery* selecao = selecionarNFe();
        if (!selecao->Active() || selecao->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Nenhum Documento Selecionado para Impressão do Comprovante!"), ui::mtWarning,
                           {ui::mbOK});
            return;
        }
        QStringList recusadas;
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString situacao = selecao->FieldByName(QStringLiteral("SITUACAO"))->AsString();
            // A note is refused only if all three tests hold: its situation is neither 'A' nor
            // 'C', its FORMA_EMISSAO is 1, and its category doesn't issue documents without fiscal
            // validity. The category test runs a query per note, so it stands last and is reached
            // only when the others hold.
            if (situacao != u"A" && situacao != u"C" && selecao->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() == 1
                && !categoriaSemValidadeFiscal(selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat()))
                recusadas << selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString();
        }
        if (!recusadas.isEmpty()) {
            // Nothing is printed then: the message says so, for every note.
            ui::MessageDlg(QStringLiteral("Nenhum comprovante foi impresso: a(s) nota(s) ") + recusadas.join(QStringLiteral(", "))
                               + QStringLiteral(" não está(ão) Autorizada(s), Cancelada(s) ou Denegada(s)."),
                           ui::mtWarning, {ui::mbOK});
            return;
        }
        LimpaClausulaIn(13);
        core::Owned<TF_eDoc_Impressao_Comprovantes> escolha(core::Create<TF_eDoc_Impressao_Comprovantes>(this));
        // Leaving the dialog in any other way than OK prints nothing; key 13 has already been
        // emptied by then.
        if (escolha->ShowModal() != ui::mrOk)
            return;
        // One choice of preview or print applies to both reports. The two boxes are independent,
        // so both may be ticked, and the receipts then come before the stub list.
        const bool visualiza = escolha->vVisualiza;
        if (escolha->cbxComprovanteEntrega->Checked())
            imprimeComprovante(LinhasComprovante, visualiza);
        // The check above left the dataset at its end; imprimeCanhotos goes back to the first row
        // itself.
        if (escolha->cbxRelacaoCanhotos->Checked())
            imprimeCanhotos(selecao, visualiza);
    } catch (const core::EAbort&) {
    }
}

// Looks at the category recorded on the outgoing note. When there is no such row or no category,
// MAX and NVL give 0 and the answer is false, so the note stays subject to the situation check.
bool TF_eDoc::categoriaSemValidadeFiscal(double id_nota_fiscal)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CategoriaSemValidade"), QStringLiteral(R"(/*PRG# 2101*/
SELECT NVL(MAX(C.GERA_DOC_SEM_VALIDADE_FISCAL), 0) SEM_VALIDADE
  FROM NORIX_MAT.NOTA_SAIDA S, NORIX_VEN.CATEGORIA_PEDIDO C
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO)")));
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(id_nota_fiscal);
    q->Open();
    return q->FieldByName(QStringLiteral("SEM_VALIDADE"))->AsInteger() == 1;
}

// The notes must already be in CLAUSULA_IN under key 1. Only the page query is opened here; the
// heading band opens the others while the report runs.
void TF_eDoc::imprimeComprovante(int linhas, bool Visualiza)
{
    Q_ComprovanteQuebra->Close();
    Q_ComprovanteQuebra->ParamByName(QStringLiteral("linhas"))->SetAsInteger(linhas);
    Q_ComprovanteQuebra->Open();
    if (!Q_ComprovanteQuebra->IsEmpty())
        mostra(this, ppComprovante, Visualiza);
    // Closed only after the preview or print has returned, as the bands read from them until then.
    // If printing throws, they stay open, which the next run tolerates because each query is
    // closed again before it is opened.
    for (db::TQuery* q : {Q_ComprovanteQuebra, Q_Comprovante, Q_ComprovanteTotal, Q_ComprovanteTitulos,
                          Q_ComprovanteRastreabilidade, Q_ReciboPagamentoEntrega})
        q->Close();
}

// Walks the whole selection, so the caller's dataset is left at its end.
void TF_eDoc::imprimeCanhotos(db::TQuery* selecao, bool Visualiza)
{
    // Cleared before filling as well as after use: rows left by a run that was interrupted by an
    // exception would otherwise appear in this list.
    LimpaClausulaIn(13);
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        InsereClausulaIn(13, selecao->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsInteger());
    Q_Canhotos->Close();
    Q_Canhotos->Open();
    // Needed even though the selection has rows, since the query drops the notes of other species.
    if (!Q_Canhotos->IsEmpty())
        mostra(this, ppCanhotos, Visualiza);
    Q_Canhotos->Close();
    LimpaClausulaIn(13);
}
