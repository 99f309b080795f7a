// The MDF-e tag text (TX2) of 50 manifests of 500 documents each from the embedded database. The
// counters give the time per manifest and the share of it spent writing lines (the rest is SQL:
// running and reading the tag queries). The baseline runs the same queries straight on the
// engine's cursor and writes the same lines, without the data classes. A run with 100 documents a
// manifest shows how the time grows with the documents.
#include "bench/Fixture.h"
#include "edoc/mdfe/TagsMDFe.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks walk the ids 1 to this number and divide their totals by it, so the seeding and
// the per-manifest counters must keep using the same constant.
constexpr int kManifestos = 50;
constexpr int kCidades = 5;   // unloading cities of each manifest, its documents spread over them

// The session is declared before the database, so it is destroyed after it, and the database
// object never outlives the session set as its handle.
struct Fixture {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};

    explicit Fixture(int documentos)
    {
        auto& s = *session;
        s.execute("INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, CNPJ_RESP_TECNICO, NOME_RESP_TECNICO) "
                  "VALUES (1, '11222333000181', 'Suporte Norix')");
        for (int c = 1; c <= kCidades; ++c)
            s.execute("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (:1, :2, 'PR', :3)",
                      {c, QStringLiteral("CIDADE %1").arg(c), 4115200 + c});
        // One statement is prepared and bound again for each manifest. :ID fills both ID_MDFE and
        // NUMERO_MDFE from a single bind.
        auto mdfe = s.prepare(
            "INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, SITUACAO_FECHAMENTO, "
            "FORMA_EMISSAO, TIPO_EMITENTE, MODELO_CODIGO_DOCUMENTO, CHAVE_ACESSO, EMITENTE_CNPJ, DATA_EMISSAO, "
            "TOTAL_VALOR_MERCADORIA_TRANSP, TIPO_AMBIENTE, TIPO_TRANSPORTADOR, MODALIDADE_TRANSPORTE, "
            "EMITENTE_UF_CODIGO_IBGE, EMITENTE_RAZAO_SOCIAL, EMITENTE_MUNICIPIO_CODIGO, EMITENTE_CEP, "
            "TOTAL_PESO_BRUTO_CARGA, TOTAL_QUANTIDADE_NFE, RNTRC, VEICULO1_CODIGO, VEICULO1_PLACA, VEICULO1_TARA, "
            "VEICULO2_CODIGO, VEICULO2_PLACA) VALUES (:ID, 1, :ID, '1', 'D', 'F', 1, 2, '58', :CHAVE, '12345678000195', "
            "SYSDATE, 43210.5, 2, 'ETC', 1, 41, 'Norix Demonstração Ltda', 4115200, '87013-000', 12500.5, :DOCS, "
            "'1234567', 'T1', 'ABC1D23', 9500, 'R1', 'BCD2E34')");
        auto documento = s.prepare(
            "INSERT INTO NORIX_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, MUNICIPIO_DESCARREGAMENTO_ID, "
            "CHAVE_ACESSO) VALUES (:ID, :MDFE, 3, :CIDADE, :CHAVE)");
        for (int m = 1; m <= kManifestos; ++m) {
            mdfe->bind("ID", m);
            mdfe->bind("CHAVE", QStringLiteral("412612123456780001955800100%1100000000").arg(m, 8, 10, QChar('0')));
            mdfe->bind("DOCS", documentos);
            mdfe->execute();
            for (int d = 1; d <= documentos; ++d) {
                // The manifest's number times 10,000 keeps document ids apart between manifests:
                // document 7 of manifest 3 gets 30007. Counts above 10,000 documents a manifest
                // would make ids collide.
                documento->bind("ID", m * 10000 + d);
                documento->bind("MDFE", m);
                // Neighbouring documents go to different cities: d = 4 gives city 5, d = 5 gives
                // city 1, d = 6 gives city 2. With 500 documents each city gets 100, with 100 it
                // gets 20.
                documento->bind("CIDADE", 1 + d % kCidades);
                documento->bind("CHAVE", QStringLiteral("4126121234567800019555001%1100001000").arg(d, 9, 10, QChar('0'))
                                             + QString::number(d % 10));
                documento->execute();
            }
            s.execute("INSERT INTO NORIX_FIS.MDFE_UF_PERCURSO (ID_MDFE_UF_PERCURSO, ID_MDFE, UF) VALUES (:1, :2, 'SP')",
                      {m, m});
            s.execute("INSERT INTO NORIX_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, NOME, CPF) "
                      "VALUES (:1, :2, 'João da Silva', '12345678909')",
                      {m, m});
            s.execute("INSERT INTO NORIX_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO, NUMERO_APOLICE) "
                      "VALUES (:1, :2, 1, 'AP-1')",
                      {m, m});
            // The second value is the insurance's id, which the insert above set to the manifest's
            // own number, so each manifest has one insurance with one endorsement.
            s.execute("INSERT INTO NORIX_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, "
                      "NUMERO_AVERBACAO) VALUES (:1, :2, 'AV-1')",
                      {m, m});
        }
        s.commit();
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
    }
};

// One fixture at a time: the data classes reach the session through the alias "Data_Base".
bench::Fixture<Fixture> atual;

Fixture& fixture(int documentos)
{
    return atual.get([&] { return std::make_unique<Fixture>(documentos); }, documentos);
}

void BM_TX2DosManifestos(benchmark::State& state)
{
    // Called for its effect only: the session must stand behind the alias before the builder runs,
    // and seeding it here keeps that work off the clock.
    fixture(int(state.range(0)));
    // One builder serves the whole run. Its tempoFormatacao is read once after the loop and
    // divided by all manifests, so it has to add up across calls.
    edoc::TagsMDFe tags;
    qint64 linhas = 0;
    for (auto _ : state) {
        for (int m = 1; m <= kManifestos; ++m) {
            // A new object for each manifest, so that the size added below counts the lines of
            // that manifest alone.
            TMDFe mdfe;
            mdfe.id_mdfe = m;
            tags.gerarTagsMDFe(mdfe, 1, {1, 1, 1});
            linhas += mdfe.MDFe.size();
        }
    }
    // Two iterations of 50 manifests make 100. If they take 4 s, "mdfe" shows 25 per second and
    // "s_per_mdfe", the same rate inverted, 0.04 s.
    const double total = double(state.iterations()) * kManifestos;
    state.counters["mdfe"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["s_per_mdfe"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["lines"] = double(linhas) / state.iterations();
    state.counters["formatting_ns_per_mdfe"] = double(tags.tempoFormatacao.count()) / total;
}
BENCHMARK(BM_TX2DosManifestos)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);

// The plain way: the same queries on the engine's cursor, the lines written directly.
void BM_TX2CursorDireto(benchmark::State& state)
{
    auto& s = *fixture(int(state.range(0))).session;
    auto prepara = [&](const QString& sql) { return s.prepare(sql); };
    auto cabecalho = prepara(edoc::TagsMDFe::sqlCabecalho());
    std::vector<std::unique_ptr<server::Cursor>> partes;
    // The cursors keep the order of partes(), because the code below uses one index for both the
    // cursor and its opening and closing tags, and picks out parts 2, 3 to 6 and 14 by position.
    for (const edoc::TagsMDFe::Parte& p : edoc::TagsMDFe::partes())
        partes.push_back(prepara(p.sql));
    auto averbacao = prepara(edoc::TagsMDFe::sqlAverbacao());
    // The technical responsible's token and the key, read before the header as the builder does.
    auto chave = prepara(QStringLiteral("SELECT M.CHAVE_ACESSO, P.TOKEN_CSRT_RESP_TECNICO, NVL(P.ENVIA_HASH_RESP_TECNICO, 0) "
                                        "FROM NORIX_FIS.MDFE M, NORIX_NFE.PARAMETROS P "
                                        "WHERE P.CODIGO_EMPRESA(+) = M.CODIGO_EMPRESA AND M.ID_MDFE = :ID_MDFE"));
    qint64 linhas = 0;
    // Writes NAME=value for each column but the last, which is left out of the text; for parts 2
    // and 14 it carries the key their nested queries need. Null and empty values leave no line.
    auto escreve = [](server::Cursor& c, QStringList& lista) {
        const int n = c.columnCount() - 1;
        for (int i = 0; i < n; ++i) {
            const QVariant v = c.value(i);
            if (v.isValid() && !v.toString().isEmpty())
                lista << c.column(i).name + u'=' + v.toString().trimmed();
        }
    };
    // The parts take different parameters, so each cursor is asked for its own names and only
    // those are bound. The municipality is null for parts run outside a city.
    auto liga = [](server::Cursor& c, int m, const QVariant& municipio) {
        for (const QString& nome : c.parameterNames()) {
            if (nome == u"ID_MDFE")
                c.bind(nome, m);
            else if (nome == u"CODIGO_MUNICIPIO_IBGE")
                c.bind(nome, municipio);
            else
                c.bind(nome, 1);   // the technical notes
        }
    };
    // The parts in the order of the text; the unloading cities (2) hold the four document parts.
    std::function<void(std::size_t, int, const QVariant&, QStringList&)> parte =
        [&](std::size_t i, int m, const QVariant& municipio, QStringList& lista) {
            // Each part has its own cursor, so running parts 3 to 6 does not disturb the city
            // cursor still being read. The recursion goes one level deep, since only part 2 calls
            // further parts.
            server::Cursor& c = *partes[i];
            const edoc::TagsMDFe::Parte& p = edoc::TagsMDFe::partes()[i];
            liga(c, m, municipio);
            c.execute();
            while (c.next()) {
                lista << QString::fromUtf8(p.inclui);
                escreve(c, lista);
                // The city row's last column becomes the municipality of the document parts. They
                // run between the city's opening and closing tags, so five city rows mean twenty
                // nested queries a manifest.
                if (i == 2)
                    for (std::size_t d = 3; d <= 6; ++d)
                        parte(d, m, c.value(c.columnCount() - 1), lista);
                // Here the last column is the insurance's id. Its endorsements are written before
                // the closing tag below, which keeps them inside the insurance's block.
                if (i == 14) {
                    averbacao->bind(QStringLiteral("ID_MDFE_SEGURO"), c.value(c.columnCount() - 1));
                    averbacao->execute();
                    while (averbacao->next()) {
                        lista << QStringLiteral("INCLUIRNAVER");
                        escreve(*averbacao, lista);
                        lista << QStringLiteral("SALVARNAVER");
                    }
                }
                lista << QString::fromUtf8(p.salva);
            }
        };
    for (auto _ : state) {
        for (int m = 1; m <= kManifestos; ++m) {
            chave->bind(QStringLiteral("ID_MDFE"), m);
            chave->execute();
            // The rows are fetched and dropped: only the cost of the read counts here.
            while (chave->next()) {
            }
            QStringList lista{QStringLiteral("incluirenviMDFe"), QStringLiteral("idLote=1"), QStringLiteral("versao=3.00")};
            cabecalho->bind(QStringLiteral("ID_MDFE"), m);
            // The seeded PARAMETROS row is given no token, so there is no hash to pass and the
            // parameter is bound as null.
            cabecalho->bind(QStringLiteral("HASHCSRT"), QVariant());
            cabecalho->execute();
            while (cabecalho->next())
                escreve(*cabecalho, lista);
            lista << QStringLiteral("salvarenviMDFe");
            // Parts 3 to 6 are skipped because part 2 already runs them for each city; run here as
            // well, they would execute again with a null municipality.
            for (std::size_t i = 0; i < partes.size(); ++i)
                if (i < 3 || i > 6)
                    parte(i, m, {}, lista);
            linhas += lista.size();
        }
    }
    const double total = double(state.iterations()) * kManifestos;
    state.counters["mdfe"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["s_per_mdfe"] = benchmark::Counter(total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Lines per pass over all the manifests, computed as in the builder's benchmark. For the same
    // argument the two figures should agree, otherwise the timings compare different work.
    state.counters["lines"] = double(linhas) / state.iterations();
}
// The arguments and the fixed two iterations match the builder's benchmark, so the results can be
// set side by side.
BENCHMARK(BM_TX2CursorDireto)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    return bench::run(argc, argv);
}
