// The NFC-e tag text (TX2) of 1,000 coupons of 30 items each: milliseconds per coupon, and of
// them the share spent writing lines ("formatting_ms"; the rest is SQL). The baseline runs the
// same tag queries of each coupon through the engine's cursor, reading every value, and writes
// nothing: what the SQL alone costs.
//   QT_QPA_PLATFORM=offscreen <build dir>/bench/bench_nfce_tags
#include "edoc/pos/TagsNFCe.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks share one in-memory database, filled on the first call to base() and kept in a
// global until main releases it. One hands coupon numbers to the tag builder and counts the lines
// it returns; the other prepares the builder's own SQL and steps through the rows itself. The
// builder is passed no session, so base() has to run before it. Both report through porCupom,
// which divides by passes and coupons so the two results compare directly.
constexpr int kCupons = 1000;
constexpr int kItens = 30;

// The order of the members matters: they are destroyed in reverse, so the database object goes
// while the session whose handle it was given still exists.
struct Base {
    std::unique_ptr<server::Session> session = server::Session::openMemory();
    core::Owned<db::TDatabase> database{new db::TDatabase()};

    Base()
    {
        auto& s = *session;
        s.execute("INSERT INTO NORIX_PDV.EMPRESA (CODIGO_EMPRESA, CGC, RAZAO_SOCIAL, NOME_FANTASIA, ENDERECO, NUMERO, "
                  "BAIRRO, CEP, CIDADE, UF, TELEFONE, INSCRICAO_ESTADUAL, REGIME_TRIBUTARIO) VALUES (1, "
                  "'12.345.678/0001-95', 'Norix Demonstração Ltda', 'Norix', 'Av. Brasil', '100', 'Centro', '87013-000', "
                  "'MARINGÁ', 'PR', '(44) 3222-1111', '90.123.456-78', 3)");
        s.execute("INSERT INTO NORIX_PDV.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFCE, VERSAO_XML_NFCE, "
                  "VERSAO_XML) VALUES (1, 1, '4.00', '4.00')");
        s.execute("INSERT INTO NORIX_PDV.CIDADE (ID_CIDADE, NOME, UF, CEP, CODIGO_MUNICIPIO_IBGE) "
                  "VALUES (1, 'MARINGÁ', 'PR', '87013-000', '4115200')");
        s.execute("INSERT INTO NORIX_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ) "
                  "VALUES (1, 'Dinheiro', '01')");
        auto cupom = s.prepare(
            "INSERT INTO NORIX_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, TIPO_CUPOM, SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, "
            "SERIE, DATA_EMISSAO, TIPO_EMISSAO_NFCE, CPF, VALOR_TROCO) VALUES (:ID, 1, 'NFCE', 'D', :CHAVE, :ID, '1', "
            "SYSDATE, 1, '00000000000', 1.5)");
        // The fixed amounts agree with one another: 2 units at 5 make 10, 18% of that is 1.8, 7.6%
        // is 0.76, and 1.65% is 0.165, stored as 0.17.
        auto item = s.prepare(
            "INSERT INTO NORIX_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, CODIGO_PRODUTO, "
            "DESCRICAO_PRODUTO, CODIGO_BARRA, NCM, CODIGO_NATUREZA_OPERACAO, UNIDADE_MEDIDA, QUANTIDADE, "
            "VALOR_UNITARIO, VALOR_BRUTO, ORIGEM, ICMS_CST, ICMS_MODALIDADE, ICMS_BASE, ICMS_ALIQUOTA, ICMS_VALOR, "
            "PIS_CST, PIS_BASE, PIS_ALIQUOTA, PIS_VALOR, COFINS_CST, COFINS_BASE, COFINS_ALIQUOTA, COFINS_VALOR, "
            "VALOR_APROXIMADO_TRIBUTOS) VALUES (:ID, :CUPOM, :N, :COD, :DESCR, '7891234567895', '2202.10.00', 5102, "
            "'UN', 2, 5, 10, 0, '000', 3, 10, 18, 1.8, '01', 10, 1.65, 0.17, '01', 10, 7.6, 0.76, 3.1)");
        auto receb = s.prepare("INSERT INTO NORIX_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, "
                               "ID_FORMA_PAGAMENTO, VALOR, ORIGEM) VALUES (:ID, :ID, 1, 298.5, 'M')");
        for (int c = 1; c <= kCupons; ++c) {
            cupom->bind("ID", c);
            cupom->bind("CHAVE", QStringLiteral("41261212345678000195650010%1100000000").arg(c, 8, 10, QChar('0')));
            cupom->execute();
            for (int i = 1; i <= kItens; ++i) {
                // Leaves 100 ids per coupon, so kItens must stay below 100 for ids to be unique:
                // coupon 7 ends at 730 and coupon 8 starts at 801.
                item->bind("ID", c * 100 + i);
                item->bind("CUPOM", c);
                item->bind("N", i);
                item->bind("COD", QString::number(1000 + i));
                item->bind("DESCR", QStringLiteral("Produto %1 do cupom %2").arg(i).arg(c));
                item->execute();
            }
            receb->bind("ID", c);
            receb->execute();
        }
        s.commit();
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->SetHandle(session.get());
    }
};

// Reset by main instead of being left to static destruction, whose order across source files is
// not fixed.
std::unique_ptr<Base> atual;
Base& base()
{
    // Filled on first use. Both benchmarks call this ahead of their timed loop, so the inserts are
    // not measured.
    if (!atual)
        atual = std::make_unique<Base>();
    return *atual;
}

// The rate flag divides the coupon count by the elapsed CPU seconds and the invert flag turns the
// result over, giving seconds per coupon: one pass of 2 s gives 2 / 1000 = 0.002. `quantidade`
// must be the total over all passes, since it is averaged here.
void porCupom(benchmark::State& state, const char* nome, double quantidade)
{
    state.counters["per_coupon"] = benchmark::Counter(double(state.iterations()) * kCupons,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters[nome] = quantidade / double(state.iterations() * kCupons);
}

const edoc::ContextoTagsNFCe kContexto{{"4.00", "4.00", "P", ""}, QStringLiteral("Produção"), {}};

void BM_TX2DosCupons(benchmark::State& state)
{
    // Called for its effect alone: the database must be filled and have its handle before the
    // first coupon is built.
    base();
    edoc::TagsNFCe tags;
    qint64 linhas = 0;
    for (auto _ : state)
        for (int c = 1; c <= kCupons; ++c) {
            // A new object for each coupon, so lines of the one before cannot enter the count.
            TNFCe nfce;
            nfce.id_NFCe = c;
            tags.gerarTagsNFCe(nfce, kContexto);
            linhas += nfce.NFCe.size();
        }
    porCupom(state, "lines", double(linhas));
    // Dividing by 1e6 takes the count as nanoseconds and gives milliseconds: 250,000,000 over
    // 1,000 coupons is 0.25. This counter is already in milliseconds, while per_coupon is in
    // seconds.
    state.counters["formatting_ms"] = double(tags.tempoFormatacao.count()) / 1e6 / double(state.iterations() * kCupons);
}

// The header, totals, items and payments of each coupon, read value by value and written nowhere.
void BM_ConsultasDosCupons(benchmark::State& state)
{
    Base& b = base();
    // Prepared once, outside the loop, so the timing covers binding, running and reading only.
    auto cabecalho = b.session->prepare(edoc::TagsNFCe::sqlCabecalho());
    auto totais = b.session->prepare(edoc::TagsNFCe::sqlTotais());
    auto itens = b.session->prepare(edoc::TagsNFCe::sqlItens());
    auto pagamentos = b.session->prepare(edoc::TagsNFCe::sqlPagamentos());
    qint64 valores = 0;
    // One bind list serves four queries with different parameters, so names a query lacks are
    // skipped. Adding up the valid values gives the "values" counter and makes use of each value
    // read.
    auto le = [&](server::Cursor& q, const std::vector<std::pair<QString, QVariant>>& binds) {
        for (const auto& [nome, valor] : binds)
            if (q.parameterNames().contains(nome))
                q.bind(nome, valor);
        q.execute();
        const int colunas = q.columnCount();
        while (q.next())
            for (int i = 0; i < colunas; ++i)
                valores += q.value(i).isValid();
    };
    for (auto _ : state)
        for (int c = 1; c <= kCupons; ++c) {
            // The versions and the environment repeat those in kContexto; change them together, or
            // the baseline will no longer run the queries with the same inputs.
            const std::vector<std::pair<QString, QVariant>> binds{
                {"P_ID_CUPOM", c}, {"PVERSAO_XML", "4.00"}, {"PVERSAO_XML_NFE", "4.00"}, {"PTIPO_ENVIO", "NFCE"},
                {"EMPRESA", 1}, {"MODELO_DOC", "65"}, {"AMBIENTE", "P"}, {"PEXISTECST900", 0},
                {"ENVIOU_B25C", "0"}, {"CNPJ_INTERMED", QVariant()}};
            le(*cabecalho, binds);
            le(*totais, binds);
            le(*itens, binds);
            le(*pagamentos, binds);
        }
    porCupom(state, "values", double(valores));
}

// One pass already covers 1,000 coupons, so the count is fixed at one instead of letting the
// library choose how often to repeat.
BENCHMARK(BM_TX2DosCupons)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConsultasDosCupons)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    atual.reset();
    benchmark::Shutdown();
    return 0;
}
