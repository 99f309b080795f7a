// Boletos: barcode and typed line of 10,000 titles across the 28 banks, their PDF, and a CNAB 400
// remittance of 100,000 titles, each beside a baseline that does the same work the plain way.
//   QT_QPA_PLATFORM=offscreen <build dir>/bench/bench_boletos
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstring>

#include "boletos/gbBoleto5.h"
#include "boletos/gbCobranca.h"
#include "tests/boletos/boleto_fixture.h"

using namespace boletos;

namespace {

// The tests' title, numbered: each its own nosso número, due date and amount.
std::unique_ptr<TgbTitulo> titulo(const QString& banco, int i)
{
    auto t = boletotest::titulo(banco);
    t->NossoNumero = QString::number(1000000 + i);
    t->NumeroDocumento = QStringLiteral("NF%1").arg(i);
    t->SeuNumero = QString::number(i);
    t->DataVencimento = core::TDateTime(boletotest::dia(10, 4, 2026).value + i % 90);
    t->ValorDocumento = Currency::FromCents(10000 + i * 37);
    t->Sacado.Endereco.Numero = QString::number(i);
    return t;
}

std::vector<std::unique_ptr<TgbTitulo>> titulosDosBancos(int n)
{
    std::vector<std::unique_ptr<TgbTitulo>> v;
    const QStringList& bancos = CodigosBancos();
    for (int i = 0; i < n; ++i)
        v.push_back(titulo(bancos[i % bancos.size()], i));
    return v;
}

void BM_CodigoBarraELinhaDigitavel(benchmark::State& state)
{
    const auto titulos = titulosDosBancos(10000);
    for (auto _ : state) {
        for (const auto& t : titulos) {
            const auto barras = t->CodigoBarra();
            benchmark::DoNotOptimize(barras->LinhaDigitavel());
        }
    }
    state.counters["us_por_titulo"] = benchmark::Counter(double(titulos.size()) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                         benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CodigoBarraELinhaDigitavel)->Unit(benchmark::kMillisecond);

// The same 10,000 barcodes and typed lines of one bank (341) with plain char arrays.
int m10(const char* s, int n)
{
    int soma = 0, peso = 2;
    for (int i = n - 1; i >= 0; --i) {
        const int p = (s[i] - '0') * peso;
        soma += p / 10 + p % 10;
        peso = 3 - peso;
    }
    return (10 - soma % 10) % 10;
}
void BM_CodigoBarraELinhaDigitavel_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            char livre[26], barra[45], linha[55], tmp[32];
            const int nn = 1000000 + i;
            std::snprintf(tmp, sizeof tmp, "1234123450090%08d", nn);
            const int dac = m10(tmp, 20);
            std::snprintf(livre, sizeof livre, "009%08d%d123412345%d000", nn, dac, m10("123412345", 9));
            std::snprintf(barra, sizeof barra, "3419%04d%010d%s", 1412 + i % 90, 10000 + i * 37, livre);
            int soma = 0, peso = 2;
            for (int k = 43; k >= 0; --k) {
                soma += (barra[k] - '0') * peso;
                peso = peso == 9 ? 2 : peso + 1;
            }
            const int r = soma % 11;
            const int dv = (r <= 1) ? 1 : 11 - r;
            std::memmove(barra + 5, barra + 4, 39);
            barra[4] = char('0' + dv);
            barra[44] = 0;
            char c1[11], c2[12], c3[12];
            std::memcpy(c1, barra, 4);
            std::memcpy(c1 + 4, barra + 19, 5);
            c1[9] = char('0' + m10(c1, 9));
            std::memcpy(c2, barra + 24, 10);
            c2[10] = char('0' + m10(c2, 10));
            std::memcpy(c3, barra + 34, 10);
            c3[10] = char('0' + m10(c3, 10));
            std::snprintf(linha, sizeof linha, "%.5s.%.5s %.5s.%.6s %.5s.%.6s %c %.14s", c1, c1 + 5, c2, c2 + 5, c3, c3 + 5, barra[4], barra + 5);
            benchmark::DoNotOptimize(linha);
        }
    }
}
BENCHMARK(BM_CodigoBarraELinhaDigitavel_Baseline)->Unit(benchmark::kMillisecond);

void BM_PdfDeBoletos(benchmark::State& state)
{
    const auto titulos = titulosDosBancos(int(state.range(0)));
    std::vector<TgbTitulo*> lista;
    for (const auto& t : titulos)
        lista.push_back(t.get());
    QTemporaryDir dir;
    for (auto _ : state)
        GerarPDFTitulos(lista, dir.filePath(QStringLiteral("boletos.pdf")));
    state.counters["ms_por_boleto"] = benchmark::Counter(double(titulos.size()) * double(state.iterations()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PdfDeBoletos)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

// The same number of pages drawn straight into a PDF: as many texts and lines as a boleto page.
void BM_PdfDeBoletos_Baseline(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("plano.pdf")));
        writer.setResolution(300);
        QPainter p(&writer);
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(30);
        p.setFont(f);
        for (int pagina = 0; pagina < state.range(0); ++pagina) {
            if (pagina > 0)
                writer.newPage();
            for (int k = 0; k < 150; ++k)
                p.drawText(QRectF(40 + (k % 5) * 400, 40 + (k / 5) * 100, 380, 60), Qt::AlignLeft, QStringLiteral("Texto %1 %2").arg(pagina).arg(k));
            for (int k = 0; k < 60; ++k)
                p.drawLine(QPointF(40, 40 + k * 50), QPointF(2400, 40 + k * 50));
        }
    }
}
BENCHMARK(BM_PdfDeBoletos_Baseline)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Remessa400(benchmark::State& state)
{
    QTemporaryDir dir;
    TgbCobranca cob;
    cob.NomeArquivo = dir.filePath(QStringLiteral("remessa.rem"));
    cob.DataArquivo = core::TDateTime::fromDate(2026, 3, 15);
    for (int i = 0; i < state.range(0); ++i)
        cob.Titulos.Add(*titulo(QStringLiteral("341"), i));
    for (auto _ : state)
        benchmark::DoNotOptimize(cob.GerarRemessa());
}
BENCHMARK(BM_Remessa400)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same 100,002 lines of 400 characters, already composed, written to a file.
void BM_Remessa400_Baseline(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray linha = QByteArray(400, 'X') + "\r\n";
    for (auto _ : state) {
        QFile f(dir.filePath(QStringLiteral("plano.rem")));
        f.open(QIODevice::WriteOnly);
        QByteArray dados;
        dados.reserve(linha.size() * (state.range(0) + 2));
        for (int i = 0; i < state.range(0) + 2; ++i)
            dados += linha;
        f.write(dados);
    }
}
BENCHMARK(BM_Remessa400_Baseline)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
