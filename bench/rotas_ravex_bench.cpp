// The import of 100 routes of 20 orders each planned at Ravex (goal: under 5 s): the routes and each
// route's orders asked of a local https peer, each route made a load with its import row, its
// orders checked and linked and a log row per order, one transaction per route. The statements
// the import runs are counted at the connection.
// Baseline in the same run: the same 101 requests sent straight through the HTTP client and the
// same rows written by plain statements on the engine's session, one commit per route.
#include "bench/Fixture.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "freight/monitoring/RoteirizadorRavex.h"
#include "core/TDateTime.h"
#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <benchmark/benchmark.h>

namespace {

// Order keys are built as route * 100 + position, so PedidosPorRota must stay below 100: route 1
// ends at 120 and route 2 starts at 201. A larger count would make two routes share a key.
constexpr int Rotas = 100, PedidosPorRota = 20;

// Counts the statements prepared on the connection it wraps.
class Contador : public db::Connection {
public:
    explicit Contador(std::unique_ptr<db::Connection> c) : c_(std::move(c)) {}
    std::unique_ptr<server::Cursor> prepare(const QString& sql) override
    {
        // Counted when a cursor is prepared, not when it is executed, so a cursor run twice still
        // adds one.
        ++instrucoes;
        return c_->prepare(sql);
    }
    std::optional<db::RoutineSignature> describeRoutine(const QString& n) override { return c_->describeRoutine(n); }
    QString callStatement(const QString& n, const QStringList& a, const QString& r) const override
    {
        return c_->callStatement(n, a, r);
    }
    void commit() override { c_->commit(); }
    void rollback() override { c_->rollback(); }
    bool inTransaction() const override { return c_->inTransaction(); }
    void savepoint(const QString& n) override { c_->savepoint(n); }
    void rollbackToSavepoint(const QString& n) override { c_->rollbackToSavepoint(n); }
    void releaseSavepoint(const QString& n) override { c_->releaseSavepoint(n); }
    // The sibling comes back unwrapped: what is prepared on it does not reach this counter. The
    // same holds for statements run directly on embeddedSession().
    std::unique_ptr<db::Connection> openSibling(const QString& u, const QString& p) const override
    {
        return c_->openSibling(u, p);
    }
    server::Session* embeddedSession() const override { return c_->embeddedSession(); }
    std::atomic<long> instrucoes{0};

private:
    std::unique_ptr<db::Connection> c_;
};

// Holds the peer with its planned routes, shared by both benchmarks, while base() makes a new
// database for each pass. The order keys planned here and those inserted by base() come from the
// same formula and must be changed together, or the import would be given orders the database
// lacks.
struct Cenario {
    support::MonitoramentoPeer peer;

    Cenario()
    {
        // The peer member is already constructed when this body runs, and the variable is set
        // before a benchmark can reach the peer through cenario(). The direct benchmark does not
        // lean on it, as it adds the certificates to its own client.
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
        for (int r = 1; r <= Rotas; ++r) {
            support::MonitoramentoPeer::RotaPlanejada rota{QStringLiteral("R%1").arg(r), QStringLiteral("ABC1D23"),
                                                           QStringLiteral("12500"), {}};
            for (int p = 1; p <= PedidosPorRota; ++p)
                rota.pedidos << qMakePair(qint64(r * 100 + p), p);
            peer.planeja(rota);
        }
    }

    // Builds the rows the import starts from. The ids tie together: API 5 is named by its
    // resources and by the parameters of company 1, and the plate ABC1D23 is the one each planned
    // route carries.
    std::unique_ptr<server::Session> base()
    {
        auto s = server::Session::openMemory(QStringLiteral("NORIX_DEMO"));
        s->execute("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) "
                   "VALUES (5, 'Ravex', :1, 'u', 's', 'tok')",
                   {peer.url().toString() + "ravex/"});
        const char* recursos[][2] = {{"Authenticate", "token"}, {"obterRotas", "rotas?"}, {"obterItensRota", "rotas/:id_rota/itens"}};
        // Incremented before use, so the resources get 61, 62 and 63. The last, obterItensRota, is
        // the 63 that the direct benchmark writes into its log rows; reordering the list would
        // break that match.
        int id = 60;
        for (const auto& r : recursos)
            s->execute("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
                       "STORED_PROCEDURE, PONTEIRO_INTEGRACAO) VALUES (:1, 5, :2, :3, :4)",
                       {++id, r[0], r[1], core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Now())});
        s->execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (1)");
        s->execute("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX) VALUES (1, 'X', 5)");
        s->execute("INSERT INTO NORIX_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, ATIVO_INATIVO) VALUES (9, 'ABC1D23', 'A')");
        s->execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (10, 'Cliente')");
        // SEQUENCIAL_ROMANEIO is left out and so starts null. The check after the import relies on
        // this, since it counts the orders where the column has been filled.
        for (int r = 1; r <= Rotas; ++r)
            for (int p = 1; p <= PedidosPorRota; ++p)
                s->execute("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO) "
                           "VALUES (:1, 1, 10, 'A')",
                           {r * 100 + p});
        // Ends the setup transaction, so a later rollback cannot take the seeded rows away and the
        // first route's commit does not carry them.
        s->commit();
        return s;
    }
};

bench::Fixture<Cenario> atual;

Cenario& cenario()
{
    return atual.get();
}

void BM_ImportaRotas(benchmark::State& state)
{
    // Kept outside the loop because the counter object dies with each pass, while the figure is
    // reported after the last one.
    long instrucoes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The session is declared before the connection and the database that use it, so it is
        // destroyed after them.
        auto s = cenario().base();
        auto contador = std::make_shared<Contador>(db::embeddedConnection(*s));
        core::Owned<db::TDatabase> database(new db::TDatabase());
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(contador);
        state.ResumeTiming();
        freight::TMonitoramentoViagens m;
        // The company is set before the parameters are loaded, and vIdApi is read only after that.
        // Signing in comes before the routes are asked for.
        m.vCodigoEmpresa = 1;
        m.CarregaParametros();
        m.IniciaOperacao("Processa Retorno");
        m.Autenticacao(m.vIdApi, "Authenticate");
        freight::RoteirizacaoRavex r;
        // Reset here so the count covers obterRotas alone. The measured time is wider: it also
        // takes in loading the parameters and signing in.
        contador->instrucoes = 0;
        freight::obterRotas(m, r, m.vIdApi, "obterRotas");
        // Copied before the check below, whose own SELECT goes through the same counter.
        instrucoes = contador->instrucoes;
        state.PauseTiming();
        // 100 routes of 20 orders must leave 2000 linked orders. Without this check an import that
        // skipped orders would simply look faster.
        if (db::selectValue(*contador, "SELECT COUNT(*) FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL").toInt()
            != Rotas * PedidosPorRota)
            state.SkipWithError("the import did not link every order");
        state.ResumeTiming();
    }
    state.counters["statements_per_route"] = double(instrucoes) / Rotas;
}
BENCHMARK(BM_ImportaRotas)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportaRotasDireto(benchmark::State& state)
{
    // One client serves all the requests and is built outside the measured loop, so its setup is
    // not in the time.
    net::HttpClient http;
    http.addCaCertificates(support::testCaCertificates());
    // Fetches a path and returns the "data" array of the reply. The leading slash is cut because
    // the peer's URL already ends in one: "/ravex/rotas" is appended as "ravex/rotas".
    const auto get = [&](const QString& caminho) {
        net::HttpRequest r;
        r.method = "GET";
        r.url = QUrl(cenario().peer.url().toString() + caminho.mid(1));
        r.headers << net::Header("Authorization", "Bearer tok");
        return QJsonDocument::fromJson(http.perform(r).body).object().value("data").toArray();
    };
    for (auto _ : state) {
        state.PauseTiming();
        auto s = cenario().base();
        state.ResumeTiming();
        // Keys are counted in local variables, with no query to obtain them; the first load is
        // 1001. They start again on each pass, which works because base() hands out a new
        // database.
        double romaneio = 1000, retorno = 0, log = 0;
        for (const QJsonValue& rota : get("/ravex/rotas?pDataInicial=x")) {
            const QString id = rota.toObject().value("id").toString();
            const QJsonArray itens = get("/ravex/rotas/" + id + "/itens");
            s->execute("INSERT INTO NORIX_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO) "
                       "VALUES (:1, 1, SYSDATE)",
                       {++retorno});
            s->execute("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, ID_INTEGRACAO_RAVEX, KM_FINAL, "
                       "CODIGO_VEICULO) VALUES (:1, 1, :2, 12.5, 9)",
                       {++romaneio, id});
            for (const QJsonValue& item : itens) {
                const QJsonObject p = item.toObject().value("pedido").toObject();
                const double pedido = p.value("numero").toDouble();
                // Run for its cost only: it stands for the import's check of the order, and its
                // result is not read.
                s->execute("SELECT CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO FROM NORIX_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :1",
                           {pedido});
                // Raises log before use, and the INTEGRACAO_LOG insert below reuses that same
                // value, so this statement has to come first. The number runs on across routes,
                // ending at 2000.
                s->execute("INSERT INTO NORIX_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
                           "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO) VALUES (:1, :2, 1, :3, :4)",
                           {++log, retorno, p.value("ordemCarregamento").toDouble(), pedido});
                s->execute("UPDATE NORIX_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :1 WHERE SEQUENCIAL_PEDIDO = :2", {romaneio, pedido});
                s->execute("INSERT INTO NORIX_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, IDENTIFICADOR, CHAVE) "
                           "VALUES (:1, 63, 'Atualização de Ítens Rotas Concluído', :2)",
                           {log, pedido});
            }
            s->commit();
        }
    }
    // Worked out, not counted: two inserts per route plus four statements per order, 2 + 4 * 20 =
    // 82. Adding or removing a statement above means changing this by hand.
    state.counters["statements_per_route"] = 2 + 4 * PedidosPorRota;
}
BENCHMARK(BM_ImportaRotasDireto)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
