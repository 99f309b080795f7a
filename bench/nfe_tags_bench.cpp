// The NF-e tag text (TX2) of 50-item invoices in databases of 100, 1,000 and 10,000 invoices: the
// time per invoice must not grow with the other invoices. Each run builds the text of the same
// 100 invoices spread over the database and reports the milliseconds per invoice; the share spent
// writing lines is "formatting_ms" (the rest is SQL: running and reading the tag queries).
//
// The two main tag queries are measured apart, through the engine's cursor reading every value
// (BM_TagQueriesEngine) against the very statements the engine runs, straight on SQLite with the
// same indexes, reading every value as text (BM_TagQueriesSqlite).
//   QT_QPA_PLATFORM=offscreen <build dir>/bench/bench_nfe_tags
#include "edoc/nfe/TagsNFe.h"
#include "platform/data/TDatabase.h"
#include "server/Engine.h"
#include "server/Session.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>

namespace {

constexpr int kItens = 50;
constexpr int kAmostra = 100;   // invoices built per run, spread over the database

struct Base {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};
    int notas = 0;

    explicit Base(int n) : notas(n)
    {
        auto& s = *session;
        s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CGC, INSCRICAO_ESTADUAL, ENDERECO, "
                  "NUMERO, BAIRRO, CEP, TELEFONE, CIDADE, CODIGO_MUNICIPIO) VALUES (1, 'Norix Demonstração Ltda', 'PR', "
                  "'12.345.678/0001-95', '90.123.456-78', 'Av. Brasil', '100', 'Centro', '87013-000', '(44) 3222-1111', "
                  "'MARINGÁ', '4115200')");
        s.execute("INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML, REGIME_TRIBUTARIO, "
                  "CNPJ_RESP_TECNICO) VALUES (1, 2, '4.00', 3, '11222333000181')");
        auto nota = s.prepare(
            "INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
            "SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, CHAVE_ACESSO, NATUREZA_OPERACAO, FINALIDADE, ID_DESTINO, "
            "CNPJ_CPF_DEST, NOME_DEST, LOGRADOURO_DEST, NUMERO_DEST, BAIRRO_DEST, CODIGO_MUNICIPIO_DEST, MUNICIPIO_DEST, "
            "UF_DEST, CEP_DEST, IE_DEST, INDICADOR_IE_DEST, BASE_ICMS, VALOR_ICMS, VALOR_PRODUTOS, VALOR_TOTAL, "
            "MODALIDADE_FRETE, INFORMACOES_COMPLEMENTARES) VALUES (:ID, 'D', 1, 1, 1, '1', :NUM, SYSDATE, :CHAVE, "
            "'Venda de mercadoria', 1, 2, '12345678000190', 'Metalúrgica Santa Rita Ltda', 'Rua das Indústrias', '1500', "
            "'Distrito Industrial', '3550308', 'SÃO PAULO', 'SP', '01001-000', '123456789110', 1, 5000, 600, 5000, 5000, "
            "9, 'Pedido ' || :NUM)");
        auto item = s.prepare(
            "INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, "
            "CFOP, UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CST_ICMS, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, "
            "CST_PIS, BASE_PIS, ALIQUOTA_PIS, VALOR_PIS, CST_COFINS, BASE_COFINS, ALIQUOTA_COFINS, VALOR_COFINS) "
            "VALUES (:ID, :NOTA, :N, :COD, :DESCR, '73181600', '6102', 'PC', 10, 10, 100, '000', 100, 12, 12, '01', 100, "
            "1.65, 1.65, '01', 100, 7.6, 7.6)");
        for (int n = 1; n <= notas; ++n) {
            nota->bind("ID", n);
            nota->bind("NUM", n);
            nota->bind("CHAVE", QStringLiteral("4126121234567800019555001%1100001000").arg(n, 9, 10, QChar('0'))
                                    + QString::number(n % 10));
            nota->execute();
            for (int i = 1; i <= kItens; ++i) {
                item->bind("ID", n * 100 + i);
                item->bind("NOTA", n);
                item->bind("N", i);
                item->bind("COD", QString::number(1000 + i));
                item->bind("DESCR", QStringLiteral("Produto %1 da nota %2").arg(i).arg(n));
                item->execute();
            }
        }
        s.commit();
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
    }

    // The invoices of a run: kAmostra of them, evenly spread.
    int amostra(int k) const { return 1 + int(qint64(k) * notas / kAmostra); }
};

// One database at a time: the largest holds half a million items. Released before main returns:
// at exit, the engine's and the data classes' own statics may already be gone.
std::unique_ptr<Base> atual;

Base& base(int notas)
{
    if (!atual || atual->notas != notas) {
        atual.reset();
        atual = std::make_unique<Base>(notas);
    }
    return *atual;
}

// Seconds of CPU per invoice ("5.3m" is 5.3 ms), and what each invoice gave.
void porNota(benchmark::State& state, const char* nome, double quantidade)
{
    state.counters["per_invoice"] = benchmark::Counter(double(state.iterations()) * kAmostra,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters[nome] = quantidade / double(state.iterations() * kAmostra);
}

void BM_TX2DasNotas(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    edoc::TagsNFe tags;
    const edoc::ContextoTagsNFe contexto{{}, QStringLiteral("Homologação"), {}};
    qint64 linhas = 0;
    for (auto _ : state)
        for (int k = 0; k < kAmostra; ++k)
            linhas += tags.montar(b.amostra(k), contexto).size();
    porNota(state, "lines", double(linhas));
    state.counters["formatting_ms"] = double(tags.tempoFormatacao.count()) / 1e6 / double(state.iterations() * kAmostra);
}

// The header query's and the item query's binds for invoice `n`.
std::vector<std::pair<QString, QVariant>> bindsNota(int n)
{
    return {{"ID_NOTA", n}, {"EXISTECST900", 0}, {"EXISTECSTMONOFASICA", 0}, {"IMPRESSORA_EDOC", QVariant()},
            {"AMBIENTE", QStringLiteral("H")}, {"MODELO_DOC", QStringLiteral("55")}, {"NAO_ENVIA_TRANSP", 0},
            {"HASHCSRT", QVariant()}};
}
std::vector<std::pair<QString, QVariant>> bindsItem(int n)
{
    return {{"ID_NOTA_FISCAL", n}, {"MODELO_DOC", QStringLiteral("55")}, {"AMBIENTE", QStringLiteral("H")}, {"EMPRESA", 1}};
}

void BM_TagQueriesEngine(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    auto nota = b.session->prepare(edoc::TagsNFe::sqlNota());
    auto item = b.session->prepare(edoc::TagsNFe::sqlItem());
    qint64 valores = 0;
    auto le = [&](server::Cursor& c, const std::vector<std::pair<QString, QVariant>>& binds) {
        for (const auto& [nome, valor] : binds)
            c.bind(nome, valor);
        c.execute();
        const int colunas = c.columnCount();
        while (c.next())
            for (int i = 0; i < colunas; ++i)
                valores += c.value(i).isValid();
    };
    for (auto _ : state)
        for (int k = 0; k < kAmostra; ++k) {
            le(*nota, bindsNota(b.amostra(k)));
            le(*item, bindsItem(b.amostra(k)));
        }
    porNota(state, "values", double(valores));
}

// The statement the engine runs for `oracleSql` with these binds, prepared straight on SQLite.
sqlite3_stmt* comoOMotorRoda(server::Session& s, const QString& oracleSql,
                             const std::vector<std::pair<QString, QVariant>>& binds)
{
    auto t = s.engine().statement(oracleSql).translation;
    server::sql::BindTypes tipos;
    for (const auto& [nome, valor] : binds)
        if (t->typedBinds.contains(nome) && valor.typeId() == QMetaType::Int)
            tipos.insert(nome, server::OracleType::Number);
    if (!tipos.isEmpty())
        t = s.engine().translator().translate(oracleSql, tipos);
    const QByteArray sql = t->sqlite.last().toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(s.handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
        != SQLITE_OK)
        qFatal("sqlite: %s", sqlite3_errmsg(s.handle()));
    return stmt;
}

void BM_TagQueriesSqlite(benchmark::State& state)
{
    Base& b = base(int(state.range(0)));
    sqlite3_stmt* nota = comoOMotorRoda(*b.session, edoc::TagsNFe::sqlNota(), bindsNota(1));
    sqlite3_stmt* item = comoOMotorRoda(*b.session, edoc::TagsNFe::sqlItem(), bindsItem(1));
    qint64 valores = 0;
    auto le = [&](sqlite3_stmt* stmt, const std::vector<std::pair<QString, QVariant>>& binds) {
        sqlite3_reset(stmt);
        for (const auto& [nome, valor] : binds) {
            const int i = sqlite3_bind_parameter_index(stmt, (':' + nome).toUtf8().constData());
            if (i == 0)
                continue;
            if (!valor.isValid())
                sqlite3_bind_null(stmt, i);
            else if (valor.typeId() == QMetaType::Int)
                sqlite3_bind_int(stmt, i, valor.toInt());
            else
                sqlite3_bind_text(stmt, i, valor.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        const int colunas = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < colunas; ++i)
                valores += sqlite3_column_text(stmt, i) != nullptr;
    };
    for (auto _ : state)
        for (int k = 0; k < kAmostra; ++k) {
            le(nota, bindsNota(b.amostra(k)));
            le(item, bindsItem(b.amostra(k)));
        }
    sqlite3_finalize(nota);
    sqlite3_finalize(item);
    porNota(state, "values", double(valores));
}

// Each size's benchmarks run together, so each database is built once.
BENCHMARK(BM_TX2DasNotas)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagQueriesEngine)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagQueriesSqlite)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TX2DasNotas)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagQueriesEngine)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagQueriesSqlite)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TX2DasNotas)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagQueriesEngine)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagQueriesSqlite)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    atual.reset();
    return 0;
}
