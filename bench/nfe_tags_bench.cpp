// The NF-e tag text (TX2) of 1,000 invoices of 50 items each from the embedded database. The
// counters give the time per invoice and the share of it spent writing lines (the rest is SQL:
// running and reading the tag queries). The baseline runs the same two main tag queries straight
// on the engine's cursor and writes the same lines, without the data classes.
#include "edoc/nfe/TagsNFe.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotas = 1000;
constexpr int kItens = 50;

struct Fixture {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};

    Fixture()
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
        for (int n = 1; n <= kNotas; ++n) {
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
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_TX2DasNotas(benchmark::State& state)
{
    fixture();
    edoc::TagsNFe tags;
    const edoc::ContextoTagsNFe contexto{{}, QStringLiteral("Homologação"), {}};
    qint64 linhas = 0;
    for (auto _ : state) {
        for (int n = 1; n <= kNotas; ++n)
            linhas += tags.montar(n, contexto).size();
    }
    const double total = state.iterations() * kNotas;
    state.counters["invoices"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["lines"] = double(linhas) / state.iterations();
    state.counters["formatting_ns"] = double(tags.tempoFormatacao.count()) / state.iterations();
}
BENCHMARK(BM_TX2DasNotas)->Unit(benchmark::kMillisecond)->Iterations(2);

// The plain way: the header and item queries on the engine's cursor, the lines written directly.
void BM_TX2CursorDireto(benchmark::State& state)
{
    auto& s = *fixture().session;
    auto nota = s.prepare(edoc::TagsNFe::sqlNota());
    auto item = s.prepare(edoc::TagsNFe::sqlItem());
    qint64 linhas = 0;
    auto escreve = [&](server::Cursor& c, QStringList& lista) {
        const int n = c.columnCount() - 1;
        for (int i = 0; i < n; ++i) {
            const QVariant v = c.value(i);
            if (v.isValid() && !v.toString().isEmpty())
                lista << c.column(i).name + u'=' + v.toString().trimmed();
        }
    };
    for (auto _ : state) {
        for (int n = 1; n <= kNotas; ++n) {
            QStringList lista{QStringLiteral("INCLUIR")};
            for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
                     {"ID_NOTA", n}, {"EXISTECST900", 0}, {"EXISTECSTMONOFASICA", 0}, {"IMPRESSORA_EDOC", QVariant()},
                     {"AMBIENTE", QStringLiteral("H")}, {"MODELO_DOC", QStringLiteral("55")}, {"NAO_ENVIA_TRANSP", 0},
                     {"HASHCSRT", QVariant()}})
                nota->bind(QLatin1String(nome), valor);
            nota->execute();
            while (nota->next())
                escreve(*nota, lista);
            for (const auto& [nome, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
                     {"ID_NOTA_FISCAL", n}, {"MODELO_DOC", QStringLiteral("55")}, {"AMBIENTE", QStringLiteral("H")},
                     {"EMPRESA", 1}})
                item->bind(QLatin1String(nome), valor);
            item->execute();
            while (item->next()) {
                lista << QStringLiteral("INCLUIRITEM");
                escreve(*item, lista);
                lista << QStringLiteral("SALVARITEM");
            }
            lista << QStringLiteral("SALVAR");
            linhas += lista.size();
        }
    }
    state.counters["invoices"] = benchmark::Counter(double(state.iterations()) * kNotas, benchmark::Counter::kIsRate);
    state.counters["lines"] = double(linhas) / state.iterations();
}
BENCHMARK(BM_TX2CursorDireto)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
