// A Ravex send of a load of 50 deliveries, 200 NF-e and 4,000 items to a local https peer (goal:
// under 5 s), the items' products among a catalogue of 10,000 and the NF-e's CT-es among 20,000 of
// earlier loads: every call read from the database, sent, its id written back and its log row
// written; on a database in memory and on a database file, whose commits reach the disk.
// Baseline in the same run: the 4,302 requests a send makes, the same bytes recorded from a send
// before the clock starts, sent again straight through the HTTP client to the same peer, with no
// database at all: what the send costs beyond the wire.
// The CPU column is the main thread's, on both sides; the client's network thread works for both
// alike. Beside it, "cpu_no_peer_ms" is the whole process's processor time but the peer's thread
// (the service's side of the wire), and "peer_ms" that thread's.
#include "bench/Fixture.h"
#include "freight/monitoring/MonitoramentoViagens.h"
#include "freight/monitoring/ViagemRavex.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"
#include "tests/support/net/HttpPeer.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

namespace {

constexpr int Entregas = 50, NotasPorEntrega = 4, ItensPorNota = 20, Produtos = 10000, OutrosCtes = 20000;

double segundos(clockid_t relogio)
{
    timespec t{};
    clock_gettime(relogio, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Cenario {
    QTemporaryDir dir;
    support::HttpPeer peer{support::testTlsIdentity()};
    std::atomic<int> proximo{0};
    // The processor clock of the peer's thread, which answers every request.
    std::atomic<bool> relogioConhecido{false};
    clockid_t relogioDoPar{};

    Cenario()
    {
        QFile ca(dir.filePath("ca.pem"));
        ca.open(QIODevice::WriteOnly);
        for (const QSslCertificate& c : support::testCaCertificates())
            ca.write(c.toPem());
        ca.close();
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(ca.fileName()));
        // As a service does, the peer keeps a connection open for the client's next request.
        peer.setKeepAlive(true);
        peer.setHandler([this](const support::PeerRequest& r) {
            if (!relogioConhecido.load(std::memory_order_acquire)) {
                pthread_getcpuclockid(pthread_self(), &relogioDoPar);
                relogioConhecido.store(true, std::memory_order_release);
            }
            if (r.path.contains("/identificador/"))
                return support::PeerAnswer::text("{\"success\":\"false\"}", 200, "application/json");
            return support::PeerAnswer::text("{\"success\":\"true\",\"data\":\"ID" + QByteArray::number(++proximo) + "\"}", 200,
                                             "application/json");
        });
        // One request before any case, so that the peer's thread is known when the first starts.
        net::HttpClient http;
        http.addCaCertificates(support::testCaCertificates());
        net::HttpRequest r;
        r.url = peer.url(QStringLiteral("/r/viagens/identificador/0"));
        http.perform(r);
        peer.clearRequests();
    }

    // In memory, or in a database file as a workstation keeps it, where each commit reaches the disk.
    std::unique_ptr<server::Session> base(bool arquivo = false)
    {
        std::unique_ptr<server::Session> s;
        if (arquivo) {
            const QString caminho = dir.filePath(QStringLiteral("envio.db"));
            QFile::remove(caminho);
            s = server::Session::openFile(caminho, QStringLiteral("NORIX_DEMO"));
        } else {
            s = server::Session::openMemory(QStringLiteral("NORIX_DEMO"));
        }
        s->execute("INSERT INTO NORIX_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) "
                   "VALUES (5, 'Ravex', :1, 'u', 's', 'tok')",
                   {peer.url("/r/").toString()});
        const char* recursos[][2] = {
            {"Authenticate", "token"},
            {"localizarViagemFaturadaIdentificador", "viagens/identificador/"},
            {"enviarViagemFaturada", "viagens"},
            {"enviarEntregas", "viagens/:id_viagem_monitoramento/entregas"},
            {"enviarNotasFiscais", "viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas"},
            {"enviarItensNotasFiscais",
             "viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas/:id_integracao_monitoramento_nota/itens"},
            {"localizarEntrega", "viagens/:id_viagem_monitoramento/entregas/pontoReferencia/:id_integracao_ravex_pedido"},
        };
        int id = 60;
        for (const auto& r : recursos)
            s->execute("INSERT INTO NORIX_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
                       "STORED_PROCEDURE, PONTEIRO_INTEGRACAO) VALUES (:1, 5, :2, :3, :4)",
                       {++id, r[0], r[1], core::FormatDateTime("dd/mm/yyyy hh:nn:ss", core::Now())});
        s->execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (1)");
        s->execute("INSERT INTO NORIX_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX) VALUES (1, 'X', 5)");
        s->execute("INSERT INTO NORIX_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (700, 1)");
        s->execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CIDADE) VALUES (10, 'Cliente', 'SP', 'Campinas')");
        s->execute("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PESO_BRUTO) VALUES (1, 'P1', 2.5)");
        // The rest of a company's catalogue, which the items look their product up among.
        for (int p = 2; p <= Produtos; ++p)
            s->execute("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PESO_BRUTO) VALUES (:1, :2, 1)",
                       {p, QStringLiteral("X%1").arg(p)});
        // The CT-es of the company's earlier loads, among which each NF-e's own is looked up.
        for (int c = 1; c <= OutrosCtes; ++c) {
            s->execute("INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA) "
                       "VALUES (:1, 1, :2)",
                       {c, 100000 + c});
            s->execute("INSERT INTO NORIX_FIS.CTE (ID_CTE, SITUACAO, ID_CTE_VIAGEM_PEDIDO, NUMERO_DOCUMENTO) VALUES (:1, 'A', :1, :1)",
                       {c});
        }
        int item = 0;
        for (int e = 1; e <= Entregas; ++e) {
            s->execute("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE, "
                       "ORDEM_CARREGAMENTO) VALUES (:1, 1, 700, 10, :1)",
                       {e});
            for (int n = 1; n <= NotasPorEntrega; ++n) {
                const int nf = e * 10 + n;
                s->execute("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO, "
                           "SEQUENCIAL_ROMANEIO, PESO_BRUTO, VALOR_TOTAL) VALUES (:1, 1, :1, :2, 700, 10.5, 100.25)",
                           {nf, e});
                s->execute("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, NUMERO_DOCUMENTO, SERIE, PESO_BRUTO, VALOR_TOTAL) "
                           "VALUES (:1, 'A', :1, '1', 10.5, 100.25)",
                           {nf});
                for (int i = 0; i < ItensPorNota; ++i)
                    s->execute("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, "
                               "UNIDADE, QUANTIDADE, VALOR_UNITARIO) VALUES (:1, :2, :3, 'P1', 'Produto', 'KG', 3, 1.5)",
                               {++item, nf, i + 1});
            }
        }
        s->commit();
        return s;
    }
};

// The send of load 700 on `s`, as the monitoring window starts it.
bool enviaViagem(server::Session& s)
{
    core::Owned<db::TDatabase> database(new db::TDatabase());
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(&s);
    freight::TMonitoramentoViagens m;
    m.vCodigoEmpresa = 1;
    m.vSequencialRomaneio = 700;
    m.CarregaParametros();
    m.IniciaOperacao("Envia");
    m.Autenticacao(m.vIdApi, "Authenticate");
    return freight::EnviaViagemRavex(m);
}

bench::Fixture<Cenario> atual;

Cenario& cenario()
{
    return atual.get();
}

// The process's processor time but the peer's thread, and the peer's, from its start to `fim`.
class TempoSemOPar {
public:
    TempoSemOPar() : par_(segundos(cenario().relogioDoPar)), processo_(segundos(CLOCK_PROCESS_CPUTIME_ID)) {}
    void fim(benchmark::State& state) const
    {
        const double par = segundos(cenario().relogioDoPar) - par_;
        state.counters["cpu_no_peer_ms"] = (segundos(CLOCK_PROCESS_CPUTIME_ID) - processo_ - par) * 1e3;
        state.counters["peer_ms"] = par * 1e3;
    }

private:
    double par_, processo_;
};

void BM_EnvioRavex(benchmark::State& state)
{
    int chamadas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = cenario().base(state.range(0) == 1);
        cenario().peer.clearRequests();
        state.ResumeTiming();
        const TempoSemOPar tempo;
        if (!enviaViagem(*s))
            state.SkipWithError("the send failed");
        tempo.fim(state);
        chamadas = cenario().peer.requestCount();
    }
    state.counters["requests"] = chamadas;
}
// 0: a database in memory; 1: a database file.
BENCHMARK(BM_EnvioRavex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SoOsPedidos(benchmark::State& state)
{
    // The requests of a send on a database in memory, as the peer received them.
    QList<net::HttpRequest> pedidos;
    QList<QByteArray> enviados;
    {
        auto s = cenario().base();
        cenario().peer.clearRequests();
        if (!enviaViagem(*s)) {
            state.SkipWithError("the send failed");
            return;
        }
        for (const support::PeerRequest& recebido : cenario().peer.requests()) {
            net::HttpRequest r;
            r.method = recebido.method;
            r.url = QUrl(cenario().peer.url().toString(QUrl::RemovePath) + QString::fromLatin1(recebido.target), QUrl::StrictMode);
            r.body = recebido.body;
            for (const char* nome : {"Content-Type", "Authorization"})
                r.headers << net::Header(nome, recebido.header(nome));
            pedidos << r;
            enviados << recebido.raw;
        }
        cenario().peer.clearRequests();
    }
    net::HttpClient http;
    http.addCaCertificates(support::testCaCertificates());
    for (auto _ : state) {
        const TempoSemOPar tempo;
        for (const net::HttpRequest& r : pedidos)
            benchmark::DoNotOptimize(http.perform(r));
        tempo.fim(state);
    }
    QList<QByteArray> reenviados;
    for (const support::PeerRequest& recebido : cenario().peer.requests())
        reenviados << recebido.raw;
    if (reenviados != enviados)
        state.SkipWithError("the requests sent again differ from the send's");
    state.counters["requests"] = int(pedidos.size());
}
BENCHMARK(BM_SoOsPedidos)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
