// The CT-e tag text (TX2) of 100 and of 1,000 CT-e of 20 transported documents and 4 vehicles each, from
// the embedded database, on layout 3.00. The counters give the time per CT-e and the share of it spent
// writing lines (the rest is SQL: running and reading the header and block queries). The baseline
// runs the same queries straight on the engine's cursor and writes the same lines, without the
// data classes.
#include "bench/Fixture.h"
#include "edoc/cte/TagsCTe.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <benchmark/benchmark.h>

namespace {

// Fills an in-memory database with a given number of CT-e and their dependent rows, then times two
// ways of turning them into tag lines. One lets edoc::TagsCTe do the work; the other takes the SQL
// and block markers from that same class but reads the engine's cursors itself. Both go through
// the CT-e by number from 1, so the fixture has to number them without gaps, and both divide by
// iterations times CT-e, which makes their counters comparable.
constexpr int kDocumentos = 20;
constexpr int kVeiculos = 4;

struct Fixture {
    // Declared before the database so that it is destroyed after it: the database is handed only a
    // raw pointer to this session.
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};

    explicit Fixture(int ctes)
    {
        auto& s = *session;
        s.execute("INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, CNPJ_RESP_TECNICO, NOME_RESP_TECNICO) "
                  "VALUES (1, '11222333000181', 'Suporte Norix')");
        s.execute("INSERT INTO NORIX_MAT.ESTADO (UF, NOME, FUSO_HORARIO) VALUES ('PR', 'Paraná', '-03:00')");
        s.execute("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (7001, 'Frete peso')");
        // Prepared once and bound again for each CT-e. The name :ID stands in three places, the
        // key, the document number and CCT, and one bind by name serves them all.
        auto cte = s.prepare(
            "INSERT INTO NORIX_FIS.CTE (ID_CTE, CODIGO_EMPRESA, MODELO, SERIE, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, "
            "CHAVE_ACESSO, VERSAO_MODAL, CCT, CFOP, NATUREZA_OPERACAO, DATA_EMISSAO, TIPO_AMBIENTE, TIPO_CTE, TIPO_SERVICO, "
            "MODAL, CIDADE_INI_CMUN, CIDADE_INI_XMUN, CIDADE_INI_UF, CIDADE_FIM_CMUN, CIDADE_FIM_XMUN, CIDADE_FIM_UF, "
            "TOMADOR_PAPEL, EMITENTE_CNPJ, EMITENTE_RAZAO_SOCIAL, EMITENTE_UF, EMITENTE_CIDADE, REMETENTE_CNPJ, "
            "REMETENTE_RAZAO_SOCIAL, REMETENTE_INSCRICAO_ESTADUAL, DESTINATARIO_CNPJ, DESTINATARIO_RAZAO_SOCIAL, "
            "VALOR_TOTAL_CARGA, VALOR_PRESTACAO_SERVICO_TOTAL, VALOR_PRESTACAO_SERV_RECEBER, ICMS_CST, "
            "ICMS_BASE_CALCULO, ICMS_ALIQUOTA, ICMS_VALOR, PRODUTO_PREDOMINANTE, MRODO_RNTRC) "
            "VALUES (:ID, 1, '57', '1', :ID, 'D', 1, :CHAVE, '3.00', :ID, 5353, 'Transporte', SYSDATE, 2, 0, 0, '01', "
            "4115200, 'MARINGÁ', 'PR', 3550308, 'SÃO PAULO', 'SP', 0, '12345678000195', 'Norix Transportes', 'PR', "
            "'MARINGÁ', '12345678000190', 'Metalúrgica Santa Rita', '9087654321', '98765432000110', 'Comercial Paulista', "
            "15000.5, 1250.75, 1250.75, '00', 1250.75, 12, 150.09, 'Peças', '12345678')");
        auto documento = s.prepare("INSERT INTO NORIX_FIS.CTE_DOCUMENTO (ID_CTE_DOCUMENTO, ID_CTE, MODELO, CHAVE_ACESSO_NFE) "
                                   "VALUES (:ID, :CTE, '55', :CHAVE)");
        auto veiculo = s.prepare("INSERT INTO NORIX_FIS.CTE_VEICULO (ID_CTE_VEICULO, ID_CTE, PLACA, UF, TIPO_RODADO) "
                                 "VALUES (:ID, :CTE, :PLACA, 'PR', :RODADO)");
        for (int c = 1; c <= ctes; ++c) {
            cte->bind("ID", c);
            cte->bind("CHAVE", QStringLiteral("412612123456780001955700100%1100000000").arg(c, 8, 10, QChar('0')));
            cte->execute();
            for (int d = 1; d <= kDocumentos; ++d) {
                // Keys are built from the CT-e number: document 7 of CT-e 3 is 307, and below,
                // vehicle 3 of CT-e 12 is 123. They stay unique only while kDocumentos is under
                // 100 and kVeiculos under 10.
                documento->bind("ID", c * 100 + d);
                documento->bind("CTE", c);
                documento->bind("CHAVE", QStringLiteral("4126121234567800019055001%1100001000").arg(d, 9, 10, QChar('0'))
                                             + QString::number(d % 10));
                documento->execute();
            }
            for (int v = 1; v <= kVeiculos; ++v) {
                veiculo->bind("ID", c * 10 + v);
                veiculo->bind("CTE", c);
                veiculo->bind("PLACA", QStringLiteral("ABC%1D%2").arg(v).arg(c % 100, 2, 10, QChar('0')));
                veiculo->bind("RODADO", v == 1 ? "03" : "00");
                veiculo->execute();
            }
            s.execute("INSERT INTO NORIX_FIS.CTE_SERVICO_COMPONENTE (ID_CTE_SERVICO_COMPONENTE, ID_CTE, CODIGO_MATERIAL, "
                      "VALOR) VALUES (:1, :2, 7001, 1250.75)",
                      {c, c});
            s.execute("INSERT INTO NORIX_FIS.CTE_CARGA (ID_CTE_CARGA, ID_CTE, UNIDADE, QUANTIDADE) VALUES (:1, :2, '01', 12500)",
                      {c, c});
            s.execute("INSERT INTO NORIX_FIS.CTE_MOTORISTA (ID_CTE_MOTORISTA, ID_CTE, NOME, CPF) "
                      "VALUES (:1, :2, 'João da Silva', '12345678909')",
                      {c, c});
        }
        s.commit();
        // No session is passed to edoc::TagsCTe in the benchmark, so the connection is set up
        // under a name, the same one the queries of bench/data_bench.cpp use to choose their
        // database.
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
    }
};

bench::Fixture<Fixture> atual;

// A database of `cte` CT-e, each of them read per iteration.
Fixture& fixture(int cte)
{
    // The count is passed beside the lambda because get cannot see what the lambda has captured.
    return atual.get([&] { return std::make_unique<Fixture>(cte); }, cte);
}

void BM_TX2DosCTe(benchmark::State& state)
{
    const int ctes = int(state.range(0));
    // Called for its effect: the rows must be in place before the loop, and building them stays
    // out of the timing.
    fixture(ctes);
    edoc::TagsCTe tags;
    qint64 linhas = 0;
    for (auto _ : state) {
        for (int c = 1; c <= ctes; ++c) {
            // A new object for each CT-e, so the line count below takes in the lines of one CT-e
            // alone.
            TCTe cte;
            cte.id_cte = c;
            tags.gerarTX2CTe(cte);
            linhas += cte.CTe.size();
        }
    }
    const double total = double(state.iterations()) * ctes;
    state.counters["cte"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["s_per_cte"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lines"] = double(linhas) / state.iterations();
    // Divided by the same total as s_per_cte, so the two give the share: 20,000 ns of formatting
    // in 0.0001 s per CT-e, which is 100,000 ns, is 20 percent.
    state.counters["formatting_ns_per_cte"] = double(tags.tempoFormatacao.count()) / total;
}
// The fixed count replaces the library's own calibration: two passes, so 200 or 2,000 CT-e in
// total.
BENCHMARK(BM_TX2DosCTe)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The plain way: the same queries on the engine's cursor, the lines written directly.
void BM_TX2CursorDireto(benchmark::State& state)
{
    const int ctes = int(state.range(0));
    auto& s = *fixture(ctes).session;
    auto cabecalho = s.prepare(edoc::TagsCTe::sqlCabecalho());
    // Kept in the order of TagsCTe::blocos(), because the loop below uses one index for both the
    // cursor and its markers.
    std::vector<std::unique_ptr<server::Cursor>> blocos;
    for (const edoc::TagsCTe::Bloco& b : edoc::TagsCTe::blocos())
        blocos.push_back(s.prepare(b.sql));
    // Run and read to the end for its cost alone; its values are not used. The outer join keeps
    // the row of a CT-e whose company has no parameters.
    auto chave = s.prepare(QStringLiteral("SELECT C.CHAVE_ACESSO, P.TOKEN_CSRT_RESP_TECNICO, NVL(P.ENVIA_HASH_RESP_TECNICO, 0) "
                                          "FROM NORIX_FIS.CTE C, NORIX_NFE.PARAMETROS P "
                                          "WHERE P.CODIGO_EMPRESA(+) = C.CODIGO_EMPRESA AND C.ID_CTE = :ID_CTE"));
    // Writes one name=value line per column, skipping null and empty values. The last column of
    // each query is left out, so a query has to keep a column there that does not belong in the
    // text.
    auto escreve = [](server::Cursor& c, QStringList& lista) {
        const int n = c.columnCount() - 1;
        for (int i = 0; i < n; ++i) {
            const QVariant v = c.value(i);
            if (v.isValid() && !v.toString().isEmpty())
                lista << c.column(i).name + u'=' + v.toString().trimmed();
        }
    };
    qint64 linhas = 0;
    for (auto _ : state) {
        for (int c = 1; c <= ctes; ++c) {
            chave->bind(QStringLiteral("ID_CTE"), c);
            chave->execute();
            while (chave->next()) {
            }
            QStringList lista{QStringLiteral("incluirCTe")};
            cabecalho->bind(QStringLiteral("ID_CTE"), c);
            // The fixture inserts no token for the hash, so the header query gets a null here; the
            // name still has to be bound.
            cabecalho->bind(QStringLiteral("HASHCSRT"), QVariant());
            cabecalho->execute();
            while (cabecalho->next())
                escreve(*cabecalho, lista);
            lista << QStringLiteral("salvarCTe");
            for (std::size_t i = 0; i < blocos.size(); ++i) {
                server::Cursor& q = *blocos[i];
                q.bind(QStringLiteral("ID_CTE"), c);
                q.execute();
                // The markers the row's own columns choose: a paper note, an observation.
                int obs = -1, papel = -1;
                // An index left at -1 means that this block's query has no such column, and the
                // row test below then passes over it.
                for (int k = 0; k < q.columnCount(); ++k) {
                    if (q.column(k).name == u"xCampo_89")
                        obs = k;
                    else if (q.column(k).name == u"mod_605")
                        papel = k;
                }
                while (q.next()) {
                    QString inclui = QString::fromUtf8(edoc::TagsCTe::blocos()[i].inclui);
                    QString salva = QString::fromUtf8(edoc::TagsCTe::blocos()[i].salva);
                    // Decided row by row, with the observation first: a filled xCampo_89 wins over
                    // mod_605, and a row with neither keeps the block's own markers. That is why
                    // both strings are set afresh for each row.
                    if (obs >= 0 && q.value(obs).isValid() && !q.value(obs).isNull()) {
                        inclui = QStringLiteral("incluirObsCont");
                        salva = QStringLiteral("salvarObsCont");
                    } else if (papel >= 0 && !q.value(papel).isNull()) {
                        inclui = QStringLiteral("incluirInfNF");
                        salva = QStringLiteral("salvarInfNF");
                    }
                    // The pair of markers is written even when the row adds no line between them.
                    lista << inclui;
                    escreve(q, lista);
                    lista << salva;
                }
            }
            linhas += lista.size();
        }
    }
    const double total = double(state.iterations()) * ctes;
    state.counters["cte"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["s_per_cte"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Comparable with the same counter of BM_TX2DosCTe: if the two differ for the same number of
    // CT-e, the baseline is no longer writing the same text.
    state.counters["lines"] = double(linhas) / state.iterations();
}
BENCHMARK(BM_TX2CursorDireto)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::run(argc, argv);
}
