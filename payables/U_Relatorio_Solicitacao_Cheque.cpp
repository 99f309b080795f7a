/*
 * Lays out a cheque request as a printed list of titles with a total. The constructor does all the
 * work: it prepares the query, builds the header, detail and summary bands, and hangs on two
 * callbacks, one formatting the amounts once the query is open and one filling in the total before
 * printing. The caller has to put the title keys in the key list before the query opens.
 */
#include "payables/U_Relatorio_Solicitacao_Cheque.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/FormatFloat.h"
#include "platform/data/TField.h"
#include "platform/report/ReportBuilder.h"

TF_Relatorio_Solicitacao_Cheque::TF_Relatorio_Solicitacao_Cheque(core::TComponent* owner) : rpt::TReport(owner)
{
    SetName(QStringLiteral("F_Relatorio_Solicitacao_Cheque"));
    Title = QStringLiteral("Solicitação de Cheque");
    // With no titles under the key nothing is printed, not even an empty page.
    PrintIfEmpty = false;
    // Late interest only for the days a title is overdue.
    Q_Relatorio = CriaQuery(this, QStringLiteral("Q_Relatorio"), QStringLiteral(R"(SELECT /*PRG #4043*/ V.*,
       NVL(V.MORA_DIARIA, 0) * GREATEST(TRUNC(SYSDATE) - TRUNC(V.DATA_VENCIMENTO), 0) VALOR_MORA,
       V.VALOR * NVL(V.DESCONTO, 0) / 100 VALOR_DESCONTO
  FROM NORIX_FIN.V_TITULO_PAGAR V
 WHERE V.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = :CHAVE)
 ORDER BY V.RAZAO_SOCIAL_FORNECEDOR, V.DATA_VENCIMENTO, V.NUMERO_TITULO)"));
    // The query compares whole days and stops at 0: 0.50 a day and 10 days overdue give 5.00, a
    // title not yet due gives 0. DESCONTO is a percentage, so 200.00 at 5 gives 10.00.
    Q_Relatorio->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(Chave);
    // Done on opening because the fields are looked up in the open dataset.
    Q_Relatorio->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR", "VALOR_MORA", "VALOR_DESCONTO"})
            d.FieldByName(QLatin1String(c))->DisplayFormat = QStringLiteral("#,0.00;-#,0.00");
    };
    SetDataSet(Q_Relatorio);

    auto* cabecalho = new rpt::TBand(this, rpt::rbPageHeader);
    cabecalho->Height = 70;
    rpt::TBandBuilder c(this, cabecalho);
    c.Label(QStringLiteral("qrlTitulo"), QStringLiteral("Solicitação de Cheque"), 0, 0, 14, true);
    c.Label(QStringLiteral("qrlUsuario"), QStringLiteral("Solicitante: ") + U_NORIX::UsuarioBanco(), 0, 26, 8);
    struct Coluna {
        const char* titulo;
        const char* campo;
        double left, width;
        bool valor;
    };
    // Each left is the previous left plus its width plus a gap of 2, as in 124 + 230 + 2 = 356;
    // changing a width means moving all columns after it.
    static const Coluna colunas[] = {{"Emp.", "CODIGO_EMPRESA", 0, 30, false},
                                     {"Número", "NUMERO_TITULO", 32, 90, false},
                                     {"Favorecido", "RAZAO_SOCIAL_FORNECEDOR", 124, 230, false},
                                     {"Vencimento", "DATA_VENCIMENTO", 356, 70, false},
                                     {"Valor", "VALOR", 428, 86, true},
                                     {"Mora", "VALOR_MORA", 516, 86, true},
                                     {"Desconto", "VALOR_DESCONTO", 604, 86, true}};
    auto* detalhe = new rpt::TBand(this, rpt::rbDetail);
    detalhe->Height = 15;
    rpt::TBandBuilder d(this, detalhe);
    for (const Coluna& col : colunas) {
        c.Label(QStringLiteral("qrlColuna") + QLatin1String(col.campo), QString::fromUtf8(col.titulo), col.left, 52, 8, true);
        d.DBText(QStringLiteral("qrdb") + QLatin1String(col.campo), QLatin1String(col.campo), col.left, 0, col.width, 15, 8,
                 false, col.valor ? rpt::taRightJustify : rpt::taLeftJustify);
    }
    auto* sumario = new rpt::TBand(this, rpt::rbSummary);
    sumario->Height = 24;
    rpt::TBandBuilder s(this, sumario);
    s.BandLine(QStringLiteral("qrsLinha"), 0, 2);
    s.Label(QStringLiteral("qrlTotal"), QStringLiteral("Total"), 356, 6, 8, true);
    rpt::TLabel* total = s.Label(QStringLiteral("qrlTotalValor"), QString(), 428, 6, 8, true);
    // A fixed width of 86 at 428 right-aligns the total under the "Valor" column.
    total->AutoSize = false;
    total->Width = 86;
    total->Alignment = rpt::taRightJustify;
    // The total adds VALOR alone; late interest and discount stay out of it.
    BeforePrint = [this, total](rpt::TReport&) {
        double soma = 0;
        ForEachRecord([&] { soma += Q_Relatorio->FieldByName(QStringLiteral("VALOR"))->AsFloat(); });
        total->SetCaption(core::FormatFloat(QStringLiteral("#,0.00;-#,0.00"), soma));
    };
}
