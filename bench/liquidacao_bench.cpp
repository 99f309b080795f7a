// The pending titles of the settlement window over a company's 2,000 open titles, alone and with
// 100,000 more titles outside the window's criteria (five years of settled titles): the time from
// "Executa" on a due period that takes every open title to the first page of the grid (30 rows,
// every column read, the fine, interest and updated value computed by the server functions at the
// base date, read as the grid reads them, the current record left on the first), with the pending
// grid attached and without it. The window's cost must not grow with the rows it does not show
// (goal: at most 1.2x from the smaller database to the larger). Baseline
// in the same run: the statement the window sent, through the engine's own cursor without the data
// layer, reading the same first page (goal: the window within 1.5x).
#include "bench/DemoRoad.h"
#include "bench/Fixture.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dispatch.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Pagina = 30;
constexpr int Abertos = 2000;

struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
};

// Open titles of one company due from a year ago to a year ahead (the past ones with fine and
// interest), of 500 customers; one in ten partly received by a direct settlement. `fora` more
// titles settled on their due dates over the five years before.
void preenche(server::Session& s, int fora)
{
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (1, 'Comercial', 1)");
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'Duplicata')");
    s.execute("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME) VALUES (1, 'NORIX_DEMO')");
    for (int c = 1; c <= 500; ++c)
        s.execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (:1, :2)",
                  {c, QStringLiteral("Cliente %1 Ltda").arg(c)});
    auto titulo = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, DATA_VENCIMENTO, DATA_BAIXA, VALOR, VALOR_RECEBIDO, "
        "MULTA, MORA_DIARIA) "
        "VALUES (:K, 1, 1, :C, 1, :N, TRUNC(SYSDATE) - :D, DECODE(:B, 1, TRUNC(SYSDATE) - :D, NULL), :V, "
        "DECODE(:B, 1, :V, 0), 2, 0.5)"));
    auto recebido = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO, "
        "VALOR_LIQUIDO) VALUES (:K, :K, TRUNC(SYSDATE) - 1, 10, 10)"));
    const auto insere = [&](int k, int dias, bool baixado) {
        titulo->bind(QStringLiteral("K"), k);
        titulo->bind(QStringLiteral("C"), 1 + k % 500);
        titulo->bind(QStringLiteral("N"), QStringLiteral("NF-%1/1").arg(k));
        titulo->bind(QStringLiteral("D"), dias);
        titulo->bind(QStringLiteral("B"), baixado ? 1 : 0);
        titulo->bind(QStringLiteral("V"), 100.0 + k % 1000);
        titulo->execute();
    };
    for (int k = 1; k <= Abertos; ++k) {
        insere(k, (k * 7919) % 730 - 365, false);
        if (k % 10 == 0) {
            recebido->bind(QStringLiteral("K"), k);
            recebido->execute();
        }
    }
    for (int k = 0; k < fora; ++k)
        insere(1000000 + k, 1825 - 1825 * k / fora, true);
    s.commit();
}

bench::Fixture<Base> atual;

Base& base(int fora)
{
    return atual.get(
        [&] {
            auto b = std::make_unique<Base>();
            b->session = server::Session::openMemory();
            preenche(*b->session, fora);
            b->session->execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
            b->database.reset(new db::TDatabase());
            b->database->SetDatabaseName(QStringLiteral("Data_Base"));
            b->database->SetHandle(b->session.get());
            return b;
        },
        fora);
}

// The window as the user leaves it: company 1, every company, the period over every due date.
void prepara(TF_Recebimento_Titulo& j)
{
    j.Q_Empresa->Open();
    j.Q_Local->Open();
    j.DBLookupComboBox1->SetKeyValue(1);
    j.DBLookupComboBox3->SetKeyValue(0);
    j.ComboBox1->SetItemIndex(3);
    j.ComboBox1Change(j.ComboBox1);
    j.DateEdit1->SetDate(core::TDateTime(core::Date().value - 400));
    j.DateEdit2->SetDate(core::TDateTime(core::Date().value + 400));
}

void BM_PendentesPrimeiraPagina(benchmark::State& state)
{
    base(int(state.range(0)));
    core::Owned<TF_Recebimento_Titulo> janela(core::Create<TF_Recebimento_Titulo>(nullptr));
    prepara(*janela);
    // The grid reads the rows it shows while "Executa" is handled, before the window waits for the
    // user and lets go of the database. Without the grid the same page is read at that moment, as
    // the grid would: read after the window let go, the statement would run a second time.
    const bool grade = state.range(1) != 0;
    if (!grade)
        janela->DBGrid3->SetDataSource(nullptr);
    int linhas = 0;
    for (auto _ : state) {
        if (grade) {
            janela->b_executa->Click();
            linhas = bench::readFirstPage(Pagina, *janela->Q_Titulo_Aberto);
        } else {
            ui::Dispatch([&] {
                janela->b_executa->Click();
                linhas = bench::readFirstPage(Pagina, *janela->Q_Titulo_Aberto);
            });
        }
    }
    state.SetLabel(QStringLiteral("%1 rows, %2").arg(linhas).arg(grade ? "grid" : "no grid").toStdString());
}

// Baseline: the statement the window last sent, through the engine's cursor.
void BM_CursorPrimeiraPagina(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    core::Owned<TF_Recebimento_Titulo> janela(core::Create<TF_Recebimento_Titulo>(nullptr));
    prepara(*janela);
    janela->b_executa->Click();
    db::TQuery& q = *janela->Q_Titulo_Aberto;
    const QString texto = q.Text();
    for (auto _ : state) {
        bench::readFirstPageOnCursor(*b.session, texto, q, Pagina);
    }
}

// Each database's window and then its baseline, the smaller database first.
void registra()
{
    for (int fora : {0, 100000}) {
        for (int grade : {1, 0})
            benchmark::RegisterBenchmark("BM_PendentesPrimeiraPagina", BM_PendentesPrimeiraPagina)
                ->Args({fora, grade})->ArgNames({"outside", "grid"})->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_CursorPrimeiraPagina", BM_CursorPrimeiraPagina)
            ->Args({fora})->ArgNames({"outside"})->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registra();
    return bench::run(argc, argv);
}
