// The pending titles of the settlement window over 100,000 open titles: the time from "Executa" on a
// due period that takes them all to the first page of the grid (30 rows, every column read, the
// fine, interest and updated value computed by the server functions at the base date), with the
// pending grid attached and without it. Baseline in the same run: the same statement through the
// engine's own cursor, without the data layer.
#include "platform/data/TDatabase.h"
#include "receivables/U_Recebimento_Titulo.h"
#include "server/Session.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Pagina = 30;
constexpr int Titulos = 100000;

struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
};

// Open titles of one company due from a year ago to a year ahead (the past ones with fine and
// interest), of 500 customers; one in ten partly received by a direct settlement.
void preenche(server::Session& s)
{
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CODIGO_INDICE) VALUES (1, 'Comercial', 1)");
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (1, 'DUP', 'Duplicata')");
    s.execute("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME) VALUES (1, 'NORIX_DEMO')");
    for (int c = 1; c <= 500; ++c)
        s.execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (:1, :2)",
                  {c, QStringLiteral("Cliente %1 Ltda").arg(c)});
    auto titulo = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA) "
        "VALUES (:K, 1, 1, :C, 1, :N, TRUNC(SYSDATE) - :D, :V, 2, 0.5)"));
    auto recebido = s.prepare(QStringLiteral(
        "INSERT INTO NORIX_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, DATA, VALOR_BRUTO, "
        "VALOR_LIQUIDO) VALUES (:K, :K, TRUNC(SYSDATE) - 1, 10, 10)"));
    for (int k = 1; k <= Titulos; ++k) {
        titulo->bind(QStringLiteral("K"), k);
        titulo->bind(QStringLiteral("C"), 1 + k % 500);
        titulo->bind(QStringLiteral("N"), QStringLiteral("NF-%1/1").arg(k));
        titulo->bind(QStringLiteral("D"), (k * 7919) % 730 - 365);
        titulo->bind(QStringLiteral("V"), 100.0 + k % 1000);
        titulo->execute();
        if (k % 10 == 0) {
            recebido->bind(QStringLiteral("K"), k);
            recebido->execute();
        }
    }
    s.commit();
}

std::unique_ptr<Base> atual;

Base& base()
{
    if (atual)
        return *atual;
    atual = std::make_unique<Base>();
    atual->session = server::Session::openMemory();
    preenche(*atual->session);
    atual->session->execute("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
    atual->database.reset(new db::TDatabase());
    atual->database->SetDatabaseName(QStringLiteral("Data_Base"));
    atual->database->SetHandle(atual->session.get());
    return *atual;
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

int primeiraPagina(db::TDataSet& q)
{
    int linhas = 0;
    for (q.First(); !q.Eof() && linhas < Pagina; q.Next(), ++linhas)
        for (int f = 0; f < q.FieldCount(); ++f)
            benchmark::DoNotOptimize(q.Fields(f)->Value());
    return linhas;
}

void BM_PendentesPrimeiraPagina(benchmark::State& state)
{
    base();
    core::Owned<TF_Recebimento_Titulo> janela(core::Create<TF_Recebimento_Titulo>(nullptr));
    prepara(*janela);
    // Without its grid the window reads only the rows shown; the grid reads its first batch of rows.
    const bool grade = state.range(0) != 0;
    if (!grade)
        janela->DBGrid3->SetDataSource(nullptr);
    int linhas = 0;
    for (auto _ : state) {
        janela->b_executa->Click();
        linhas = primeiraPagina(*janela->Q_Titulo_Aberto);
    }
    state.SetLabel(QStringLiteral("%1 rows, %2; goal < 500 ms").arg(linhas).arg(grade ? "grid" : "no grid").toStdString());
}
BENCHMARK(BM_PendentesPrimeiraPagina)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Baseline: the statement the window last sent, through the engine's cursor.
void BM_CursorPrimeiraPagina(benchmark::State& state)
{
    Base& b = base();
    core::Owned<TF_Recebimento_Titulo> janela(core::Create<TF_Recebimento_Titulo>(nullptr));
    prepara(*janela);
    janela->b_executa->Click();
    db::TQuery& q = *janela->Q_Titulo_Aberto;
    const QString texto = q.Text();
    for (auto _ : state) {
        auto cursor = b.session->prepare(texto);
        for (int i = 0; i < q.ParamCount(); ++i)
            cursor->bind(q.Params().Items(i)->Name, q.Params().Items(i)->Value());
        cursor->execute();
        for (int linha = 0; linha < Pagina && cursor->next(); ++linha)
            for (int c = 0; c < cursor->columnCount(); ++c)
                benchmark::DoNotOptimize(cursor->value(c));
    }
}
BENCHMARK(BM_CursorPrimeiraPagina)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    atual.reset();
    return 0;
}
