// The boleto run of the issue window over 500 and 1,000 titles of four banks (the laser print of an
// invoice's boletos runs it too): the time per title (nosso número, fill, PDF and stored row) and
// the merge of the 500 files into one. Baseline in the same
// run: the same 500 boletos drawn by the library into one PDF from titles already in memory (no
// database, no storage, no merge).
#include "bench/Smoke.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "boletos/gbBoleto5.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Titulos = 500;   // the merge and the baseline
// Title i takes Bancos[i % 4], so title 1 goes to 341 and title 4 to 237. The 4 is written out
// wherever a bank is chosen: if this list changes length, change it there too, or the index skips
// a bank or runs past the end.
const int Bancos[] = {237, 341, 1, 104};

// Members are destroyed in reverse order, so the database goes before the session whose raw
// pointer it holds. Keep the session declared first.
struct Base {
    std::unique_ptr<server::Session> session;
    core::Owned<db::TDatabase> database;
};

// Builds an in-memory database with one company, one customer and an agency and account for each
// bank, then adds the titles and puts their keys in list 10. GerarBoleto is passed no title keys,
// so that list has to be filled before it is called.
std::unique_ptr<Base> base(int quantos = Titulos)
{
    auto b = std::make_unique<Base>();
    b->session = server::Session::openMemory();
    server::Session& s = *b->session;
    s.execute("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, CIDADE, UF) VALUES (1, 'Comércio Exemplo Ltda', "
              "'12345678000195', 'Curitiba', 'PR')");
    s.execute("INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, TIPO_PESSOA, ENDERECO, NUMERO, BAIRRO, CEP) VALUES "
              "(10, 'Mercado Boa Vista Ltda', '98765432000110', 'J', 'Avenida Higienópolis', '55', 'Centro', '86010000')");
    s.execute("INSERT INTO NORIX_FIN.CARTEIRA (CODIGO_CARTEIRA, CARTEIRA_IMPRESSAO, ESPECIE_BOLETO) VALUES (9, '09', 'DM')");
    s.execute("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, CODIGO_CARTEIRA, MULTA) "
              "VALUES (1, 'Boleto', 'CO', 9, 2)");
    for (int banco : Bancos) {
        // The bank code is also the key of the agency and account rows: bank 237 points at account
        // 237, which points at agency 237. One value is passed for :B however often the statement
        // names it.
        s.execute("INSERT INTO NORIX_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO, "
                  "CODIGO_EMPRESA_BANCO, DIGITO_EMPRESA_BANCO, OBSERVACAO_BOLETO) VALUES (:B, 'Banco', :B, 'B', 0, '1234567', '7', "
                  "'Após o vencimento cobrar R$ <valor multa> de multa. Não receber após 30 dias.')",
                  {banco});
        s.execute("INSERT INTO NORIX_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA) "
                  "VALUES (:B, :B, '1234', '5')",
                  {banco});
        s.execute("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, DIGITO, NOME, SEQUENCIAL_AGENCIA, "
                  "CODIGO_CEDENTE, DIGITO_CEDENTE, ID_TIPO_CONTA) VALUES (:B, '12345', '6', 'Cobrança', :B, '1234567', '7', '01')",
                  {banco});
    }
    // Title 5, for example, gets bank 341 (5 % 4 = 1), number 5/1 and value 105. The keys run from
    // 1 without gaps, which the loop filling list 10 relies on.
    for (int i = 1; i <= quantos; ++i)
        s.execute("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                  "ID_ESPECIE_COBRANCA, CODIGO_BANCO, NUMERO_TITULO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, DATA_EMISSAO, "
                  "DATA_VENCIMENTO, VALOR, MORA_DIARIA) VALUES (:T, 1, 1, 1, :B, :N, 10, 3, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, "
                  ":V, 0.5)",
                  {i, Bancos[i % 4], QString::number(i) + "/1", 100 + i});
    s.commit();
    b->database.reset(new db::TDatabase());
    b->database->SetDatabaseName(QStringLiteral("Data_Base"));
    b->database->SetHandle(b->session.get());
    // List 10 lives outside Base and outlasts it. If it were not emptied, keys 501 to 1000 of the
    // larger issue run would still be there when the merge asks for 500 titles.
    U_NORIX::LimpaClausulaIn(10);
    for (int i = 1; i <= quantos; ++i)
        U_NORIX::InsereClausulaIn(10, double(i));
    return b;
}

// The database is built before the timed loop, while creating and destroying the window counts in
// the time. Issuing stores rows in that database, so a second pass would not start from the same
// state; hence the single iteration.
void EmissaoDeTitulos(benchmark::State& state)
{
    const int quantos = int(state.range(0));
    auto b = base(quantos);
    for (auto _ : state) {
        core::Owned<TF_eDocImpressaoBoleto> janela(core::Create<TF_eDocImpressaoBoleto>(nullptr));
        janela->Faturamento = 1;   // the merge is measured on its own below
        benchmark::DoNotOptimize(janela->GerarBoleto("M", "I", 0, core::Date(), QString(), true, false, false));
    }
    // Seconds per title.
    state.counters["per_title"] =
        benchmark::Counter(double(quantos) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The test run's smoke pass issues a few titles: 500 take seconds.
BENCHMARK(EmissaoDeTitulos)->Arg(bench::smokeRun() ? 8 : 500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Issues the boletos once, untimed, and then times only the joining of their files, which can be
// repeated because the list of inputs stays the same.
void UniaoDe500Boletos(benchmark::State& state)
{
    auto b = base();
    core::Owned<TF_eDocImpressaoBoleto> janela(core::Create<TF_eDocImpressaoBoleto>(nullptr));
    janela->Faturamento = 1;
    janela->GerarBoleto("M", "I", 0, core::Date(), QString(), true, false, false);
    QStringList arquivos;
    // entryList gives bare names, so the folder is put back in front. The Tit* pattern keeps
    // Merge.pdf, written to the same folder, out of its own input.
    for (const QString& f : QDir(janela->PastaArquivos()).entryList({"Tit*.pdf"}, QDir::Files, QDir::Name))
        arquivos << QDir(janela->PastaArquivos()).filePath(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(U_NORIX::UneArquivosPDF(arquivos, QDir(janela->PastaArquivos()).filePath("Merge.pdf")));
    state.counters["files"] = double(arquivos.size());
}
BENCHMARK(UniaoDe500Boletos)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the same boletos straight from titles in memory into one PDF.
void BibliotecaDe500Boletos(benchmark::State& state)
{
    std::vector<std::unique_ptr<boletos::TgbTitulo>> titulos;
    for (int i = 1; i <= Titulos; ++i) {
        auto t = std::make_unique<boletos::TgbTitulo>(nullptr);
        t->Cedente.ContaBancaria.Banco.SetCodigo(QString::number(Bancos[i % 4]));
        t->Cedente.Nome = QStringLiteral("Comércio Exemplo Ltda");
        // Bank 104 carries a code of six digits in its barcode.
        t->Cedente.CodigoCedente = Bancos[i % 4] == 104 ? QStringLiteral("123456") : QStringLiteral("001234567");
        t->Cedente.DigitoCodigoCedente = QStringLiteral("7");
        t->Cedente.CodigoConvenio = QStringLiteral("1234567");
        t->Cedente.ContaBancaria.CodigoAgencia = QStringLiteral("1234");
        t->Cedente.ContaBancaria.DigitoAgencia = QStringLiteral("5");
        t->Cedente.ContaBancaria.NumeroConta = QStringLiteral("12345");
        t->Cedente.ContaBancaria.DigitoConta = QStringLiteral("6");
        t->Carteira = QStringLiteral("09");
        t->NossoNumero = QString::number(i);
        t->NumeroDocumento = QString::number(i) + "-1";
        t->DataDocumento = core::Date();
        t->DataVencimento = core::TDateTime(core::Date().value + 30);
        // In cents: title 5 gives 10000 + 500 = 10500, or 105.00, the value base() stores for it.
        t->ValorDocumento = boletos::Currency::FromCents(10000 + 100 * i);
        t->Sacado.Nome = QStringLiteral("Mercado Boa Vista Ltda");
        t->Instrucoes.Add(QStringLiteral("Após o vencimento cobrar R$ 2,00 de multa."));
        titulos.push_back(std::move(t));
    }
    // Borrowed pointers: titulos keeps the ownership and has to outlive the drawing.
    std::vector<boletos::TgbTitulo*> lista;
    for (auto& t : titulos)
        lista.push_back(t.get());
    QTemporaryDir pasta;
    for (auto _ : state)
        boletos::GerarPDFTitulos(lista, pasta.filePath("todos.pdf"));
    // The title count is divided by the measured time and then inverted: 500 titles in 2 seconds
    // are 250 a second, shown as 0.004 seconds a title.
    state.counters["per_title"] =
        benchmark::Counter(double(Titulos) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BibliotecaDe500Boletos)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The windows need a live QApplication, so it comes before the benchmarks run. The
    // registrations, and bench::smokeRun() with them, were already evaluated during static
    // initialization.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
