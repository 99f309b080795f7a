// Boletos: barcode and typed line of 10,000 titles across the 28 banks, their PDF, and a CNAB 400
// remittance of 100,000 titles, each beside a baseline that does the same work the plain way.
// Then the command-line tool on 100,000 titles, as a separate process whose processor time and
// peak memory the kernel counts ("cpu_us_per_title", "peak_MB"): JSON lines in and out (also of
// 10,000, the same peak) beside the library doing the same work in this process and, for bank
// 341, beside a JavaScript peer answering the same bytes; a remittance (CNAB 400 and 240) beside the
// library's own writer on the same titles, and a return of 100,000 lines beside the library's
// reader of the same file, and the boletos of 1,000 and 10,000 titles as a PDF.
//   QT_QPA_PLATFORM=offscreen <build dir>/bench/bench_boletos
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "bench/ProcessMemory.h"
#include "boletos/gbBoleto5.h"
#include "boletos/gbCobranca.h"
#include "boletos/gbTituloJson.h"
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
            benchmark::DoNotOptimize(barras.LinhaDigitavel());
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

// Baseline: the same 100,002 lines composed the plain way, each title's fields cut or padded
// straight into a 400-byte line (upper case, without accents, as the bank wants them), then written.
char semAcento(char16_t u)
{
    if (u < 0x80)
        return u == '?' ? ' ' : char(u >= 'a' && u <= 'z' ? u - 32 : u);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        u = char16_t(u - 0x20);
    static const char latin[] = "AAAAAAACEEEEIIIIDNOOOOO OUUUUY  ";   // 0xC0 to 0xDF
    return u >= 0xC0 && u <= 0xDF ? latin[u - 0xC0] : ' ';
}

void campo(char*& out, const QString& texto, int largura, bool esquerda, char preenchimento)
{
    const QStringView t = QStringView(texto).trimmed();
    const int n = int(t.size());
    if (esquerda) {
        const int usados = std::min(n, largura);
        for (int i = 0; i < usados; ++i)
            *out++ = semAcento(t[i].unicode());
        std::memset(out, preenchimento, size_t(largura - usados));
        out += largura - usados;
    } else {
        const int brancos = std::max(largura - n, 0);
        std::memset(out, preenchimento, size_t(brancos));
        out += brancos;
        for (int i = n - (largura - brancos); i < n; ++i)
            *out++ = semAcento(t[i].unicode());
    }
}

void literal(char*& out, const char* texto, int n) { std::memcpy(out, texto, size_t(n)); out += n; }
void brancos(char*& out, int n) { std::memset(out, ' ', size_t(n)); out += n; }
void data(char*& out, core::TDateTime d)
{
    const QDate q = d.date();
    out += std::snprintf(out, 7, "%02d%02d%02d", q.day(), q.month(), q.year() % 100);
}
void centavos(char*& out, Currency v) { out += std::snprintf(out, 14, "%013lld", (long long)v.Cents()); }

void BM_Remessa400_Baseline(benchmark::State& state)
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TgbTitulo>> titulos;
    for (int i = 0; i < state.range(0); ++i)
        titulos.push_back(titulo(QStringLiteral("341"), i));
    for (auto _ : state) {
        QByteArray dados(402 * qsizetype(titulos.size() + 2), ' ');
        char* out = dados.data();
        const TgbTitulo& p = *titulos.front();
        const TgbContaBancaria& cp = p.Cedente.ContaBancaria;
        literal(out, "01REMESSA01COBRANCA       ", 26);
        campo(out, cp.CodigoAgencia, 4, false, '0');
        literal(out, "00", 2);
        campo(out, cp.NumeroConta, 5, false, '0');
        campo(out, cp.DigitoConta, 1, true, ' ');
        brancos(out, 8);
        campo(out, p.Cedente.Nome, 30, true, ' ');
        literal(out, "341", 3);
        campo(out, cp.Banco.Nome(), 15, true, ' ');
        data(out, core::TDateTime::fromDate(2026, 3, 15));
        brancos(out, 294);
        literal(out, "000001\r\n", 8);
        int sequencia = 1;
        for (const auto& titulo : titulos) {
            const TgbTitulo& t = *titulo;
            const TgbContaBancaria& c = t.Cedente.ContaBancaria;
            const TgbEndereco& e = t.Sacado.Endereco;
            literal(out, t.Cedente.TipoInscricao == tiPessoaFisica ? "101" : "102", 3);
            campo(out, t.Cedente.NumeroCPFCGC, 14, false, '0');
            campo(out, c.CodigoAgencia, 4, false, '0');
            literal(out, "00", 2);
            campo(out, c.NumeroConta, 5, false, '0');
            campo(out, c.DigitoConta, 1, true, ' ');
            brancos(out, 8);
            campo(out, t.SeuNumero, 25, true, ' ');
            campo(out, t.NossoNumero, 8, false, '0');
            literal(out, "0000000000000", 13);
            campo(out, t.Carteira, 3, false, '0');
            brancos(out, 21);
            literal(out, "I01", 3);
            campo(out, t.NumeroDocumento, 10, true, ' ');
            data(out, t.DataVencimento);
            centavos(out, t.ValorDocumento);
            literal(out, "34100000", 8);
            literal(out, t.EspecieDocumento == edDuplicataMercantil ? "01" : t.EspecieDocumento == edRecibo ? "05" : "99", 2);
            *out++ = t.AceiteDocumento == adSim ? 'A' : 'N';
            data(out, t.DataDocumento);
            brancos(out, 4);
            centavos(out, t.ValorMoraJuros);
            if (t.DataDesconto.value == 0)
                literal(out, "000000", 6);
            else
                data(out, t.DataDesconto);
            centavos(out, t.ValorDesconto);
            centavos(out, t.ValorIOF);
            centavos(out, t.ValorAbatimento);
            literal(out, t.Sacado.TipoInscricao == tiPessoaFisica ? "01" : "02", 2);
            campo(out, t.Sacado.NumeroCPFCGC, 14, false, '0');
            campo(out, t.Sacado.Nome, 30, true, ' ');
            brancos(out, 10);
            campo(out, e.Rua + QLatin1Char(' ') + e.Numero + QLatin1Char(' ') + e.Complemento, 40, true, ' ');
            campo(out, e.Bairro, 12, true, ' ');
            campo(out, e.CEP, 8, true, '0');
            campo(out, e.Cidade, 15, true, ' ');
            campo(out, e.Estado, 2, false, ' ');
            brancos(out, 43);
            out += std::snprintf(out, 9, "%06d\r\n", ++sequencia);
        }
        *out++ = '9';
        brancos(out, 393);
        std::snprintf(out, 9, "%06d\r\n", ++sequencia);
        QFile f(dir.filePath(QStringLiteral("plano.rem")));
        f.open(QIODevice::WriteOnly);
        f.write(dados);
    }
    // The same bytes as the writer's, or the comparison means nothing.
    TgbCobranca cob;
    cob.NomeArquivo = dir.filePath(QStringLiteral("remessa.rem"));
    cob.DataArquivo = core::TDateTime::fromDate(2026, 3, 15);
    for (const auto& t : titulos)
        cob.Titulos.Add(*t);
    cob.GerarRemessa();
    QFile escrito(cob.NomeArquivo), plano(dir.filePath(QStringLiteral("plano.rem")));
    if (!escrito.open(QIODevice::ReadOnly) || !plano.open(QIODevice::ReadOnly) || escrito.readAll() != plano.readAll())
        state.SkipWithError("the plain lines differ from the writer's");
}
BENCHMARK(BM_Remessa400_Baseline)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- the command-line tool --------------------------------------------------------------------

constexpr int kTitulosFerramenta = 100000;

// Title `i` of `banco` as a JSON line of the tool, the same fields as titulo(banco, i), the
// narrower agency and assignor code of the banks whose barcode holds fewer digits included.
QByteArray linhaJson(const QString& banco, int i)
{
    static QHash<QString, std::pair<QString, QString>> porBanco;
    if (!porBanco.contains(banco)) {
        const auto t = boletotest::titulo(banco);
        porBanco.insert(banco, {t->Cedente.CodigoCedente, t->Cedente.ContaBancaria.CodigoAgencia});
    }
    const auto& [cedente, agencia] = porBanco[banco];
    return QStringLiteral(
               R"({"Cedente":{"Nome":"Comércio de Peças Ação Ltda","TipoInscricao":"tiPessoaJuridica","NumeroCPFCGC":"12345678000195",)"
               R"("CodigoCedente":"%6","DigitoCodigoCedente":"7","CodigoConvenio":"1234567","CodigoEmpresaBanco":"87654321",)"
               R"("ContaBancaria":{"Banco":"%1","CodigoAgencia":"%7","DigitoAgencia":"5","PostoAgencia":"02","NumeroConta":"12345",)"
               R"("DigitoConta":"6","TipoConta":"01","TipoContrato":"1","NumeroContrato":"1234567","DigitoContrato":"8"}},)"
               R"("Carteira":"09","NossoNumero":"%2","NumeroDocumento":"NF%3","SeuNumero":"%3","DataDocumento":"2026-03-10",)"
               R"("DataVencimento":"%4","ValorDocumento":"%5","Parcela":"1","DataJuliana":"1006",)"
               R"("Sacado":{"Nome":"José da Silva Conceição","TipoInscricao":"tiPessoaFisica","NumeroCPFCGC":"12345678909",)"
               R"("Endereco":{"Rua":"Avenida Paraná","Numero":"%3","Complemento":"Sala 3","Bairro":"Água Verde","Cidade":"Curitiba",)"
               R"("Estado":"PR","CEP":"80240000"}}})")
        .arg(banco)
        .arg(1000000 + i)
        .arg(i)
        .arg(core::TDateTime(boletotest::dia(10, 4, 2026).value + i % 90).date().toString(QStringLiteral("yyyy-MM-dd")))
        .arg(QStringLiteral("%1.%2").arg(100 + i * 37 / 100).arg(i * 37 % 100, 2, 10, QLatin1Char('0')))
        .arg(cedente, agencia)
        .toUtf8();
}

// The tool's input files, made once: every bank in turn, and all of 341 and of 104.
struct Entradas {
    QTemporaryDir dir;
    QString bancos = arquivo(QStringLiteral("bancos.jsonl"), {});
    QString bancos10000 = arquivo(QStringLiteral("bancos10000.jsonl"), {}, 10000);
    QString b341 = arquivo(QStringLiteral("341.jsonl"), QStringLiteral("341"));
    QString b104 = arquivo(QStringLiteral("104.jsonl"), QStringLiteral("104"));
    QString pdf1000 = arquivo(QStringLiteral("pdf1000.jsonl"), {}, 1000);
    QString pdf10000 = arquivo(QStringLiteral("pdf10000.jsonl"), {}, 10000);

    QString arquivo(const QString& nome, const QString& banco, int titulos = kTitulosFerramenta)
    {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        const QStringList& todos = CodigosBancos();
        for (int i = 0; i < titulos; ++i)
            f.write(linhaJson(banco.isEmpty() ? todos[i % todos.size()] : banco, i) + '\n');
        return f.fileName();
    }
};

Entradas& entradas()
{
    static Entradas e;
    return e;
}

// Processor time per title of the library doing the tool's work in this process.
void porTituloNaBiblioteca(benchmark::State& state)
{
    state.counters["cpu_us_per_title"] = benchmark::Counter(double(state.iterations()) * kTitulosFerramenta,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                            benchmark::Counter::kIs1000);
}

void contaProcesso(benchmark::State& state, const benchmem::ChildRun& r, double cpu, int titulos)
{
    if (r.exitCode != 0)
        state.SkipWithError("norix-boleto failed");
    state.counters["cpu_us_per_title"] = cpu / double(state.iterations()) / titulos * 1e6;
    state.counters["peak_MB"] = r.peakBytes / benchmem::MB;
}

// NORIX_BOLETO_PROGRAM names another build of the tool, to set two builds side by side.
std::string programa() { return qEnvironmentVariable("NORIX_BOLETO_PROGRAM", QStringLiteral(NORIX_BOLETO_PROGRAM)).toStdString(); }

void ferramenta(benchmark::State& state, const std::vector<std::string>& argumentos, const QString& entrada,
                int titulos = kTitulosFerramenta)
{
    benchmem::ChildRun r;
    double cpu = 0;
    for (auto _ : state) {
        std::vector<std::string> argv{programa()};
        argv.insert(argv.end(), argumentos.begin(), argumentos.end());
        r = benchmem::runChild(argv, entrada.toStdString());
        cpu += r.cpuSeconds;
    }
    contaProcesso(state, r, cpu, titulos);
}

void BM_FerramentaCodigos(benchmark::State& state)
{
    const int titulos = int(state.range(0));
    ferramenta(state, {}, titulos == 10000 ? entradas().bancos10000 : entradas().bancos, titulos);
}
BENCHMARK(BM_FerramentaCodigos)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The 100,000 titles of bank 341 through the tool and through the JavaScript peer, which reads
// each line with JSON.parse from Node's line reader and writes its answer with JSON.stringify:
// both answers must be the same bytes.
void BM_FerramentaCodigos341(benchmark::State& state) { ferramenta(state, {}, entradas().b341); }
BENCHMARK(BM_FerramentaCodigos341)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FerramentaCodigos341_PeerJavaScript(benchmark::State& state)
{
    if (benchmem::runChild({"/usr/bin/env", "node", "--version"}).exitCode != 0) {
        state.SkipWithError("node is not installed (scripts/setup installs it)");
        return;
    }
    const std::string entrada = entradas().b341.toStdString();
    const std::string doPeer = entradas().dir.filePath(QStringLiteral("peer.out")).toStdString();
    const std::string daFerramenta = entradas().dir.filePath(QStringLiteral("ferramenta.out")).toStdString();
    benchmem::ChildRun r;
    double cpu = 0;
    // Timed writing to /dev/null, as the tool's own runs are; the answers compared come from one
    // more run of each, untimed.
    for (auto _ : state) {
        r = benchmem::runChild({"/usr/bin/env", "node", NORIX_BOLETO_PEER}, entrada);
        cpu += r.cpuSeconds;
    }
    benchmem::runChild({"/usr/bin/env", "node", NORIX_BOLETO_PEER}, entrada, doPeer);
    benchmem::runChild({programa()}, entrada, daFerramenta);
    QFile a(QString::fromStdString(doPeer)), b(QString::fromStdString(daFerramenta));
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
        state.SkipWithError("the peer's answers differ from the tool's");
    contaProcesso(state, r, cpu, kTitulosFerramenta);
}
BENCHMARK(BM_FerramentaCodigos341_PeerJavaScript)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same lines read, coded and answered in this process through the calls the tool makes: one
// title read in place from line to line and each answer written into one buffer. The tool's work
// without its process, its file reads and its writes.
void BM_FerramentaCodigos_Biblioteca(benchmark::State& state)
{
    QFile f(entradas().bancos);
    f.open(QIODevice::ReadOnly);
    QByteArray texto = f.readAll();
    const qsizetype fimDoTexto = texto.size();
    texto.append(QByteArray(FolgaJson, ' '));   // what the reader may read past the last line
    std::vector<char> resposta(4096);
    qint64 bytes = 0;
    for (auto _ : state) {
        LeitorTitulos leitor;
        int numero = 0;
        for (qsizetype inicio = 0; inicio < fimDoTexto;) {
            qsizetype fim = texto.indexOf('\n', inicio);
            if (fim < 0)
                fim = fimDoTexto;
            const QByteArrayView linha(texto.constData() + inicio, fim - inicio);
            inicio = fim + 1;
            ++numero;
            if (linha.isEmpty())
                continue;
            QString erro;
            TgbTitulo* t = leitor.Ler(linha, std::size_t(texto.size() - fim), erro);
            if (!t) {
                state.SkipWithError(erro.toUtf8().constData());
                return;
            }
            const auto barras = t->CodigoBarra();
            char* out = resposta.data();
            const auto poe = [&](std::string_view s) {
                std::memcpy(out, s.data(), s.size());
                out += s.size();
            };
            poe("{\"Codigo\":");
            out = EscreveTextoJson(out, barras.Codigo);
            poe(",\"LinhaDigitavel\":");
            out = EscreveTextoJson(out, barras.LinhaDigitavel());
            poe(",\"NossoNumero\":");
            out = EscreveTextoJson(out, t->NossoNumero);
            poe(",\"linha\":");
            out = std::to_chars(out, out + 16, numero).ptr;
            poe("}\n");
            bytes += out - resposta.data();
        }
    }
    benchmark::DoNotOptimize(bytes);
    porTituloNaBiblioteca(state);
}
BENCHMARK(BM_FerramentaCodigos_Biblioteca)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FerramentaRemessa(benchmark::State& state)
{
    QTemporaryDir dir;
    const bool cnab240 = state.range(0) == 240;
    ferramenta(state,
               {"--remessa", dir.filePath(QStringLiteral("r.rem")).toStdString(), "--layout", cnab240 ? "240" : "400",
                "--data", "15/03/2026"},
               state.range(0) == 400 ? entradas().b341 : entradas().b104);
}
BENCHMARK(BM_FerramentaRemessa)->Arg(400)->Arg(240)->Iterations(3)->Unit(benchmark::kMillisecond);

// The library's own writer on the same titles, already in memory (of 341 for CNAB 400, of 104
// for CNAB 240), as BM_Remessa400 does.
void BM_FerramentaRemessa_Biblioteca(benchmark::State& state)
{
    QTemporaryDir dir;
    const bool cnab240 = state.range(0) == 240;
    TgbCobranca cob;
    cob.NomeArquivo = dir.filePath(QStringLiteral("remessa.rem"));
    cob.DataArquivo = core::TDateTime::fromDate(2026, 3, 15);
    cob.LayoutArquivo = cnab240 ? laCNAB240 : laCNAB400;
    QFile f(cnab240 ? entradas().b104 : entradas().b341);
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& linha : f.readAll().split('\n')) {
        TgbTitulo t;
        QString erro;
        if (!linha.isEmpty() && TituloDeJson(linha, t, erro))
            cob.Titulos.Add(t);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(cob.GerarRemessa());
    porTituloNaBiblioteca(state);
}
BENCHMARK(BM_FerramentaRemessa_Biblioteca)->Arg(400)->Arg(240)->Iterations(3)->Unit(benchmark::kMillisecond);

// A return file of 100,000 titles of 341: the bank's sample return, its titles repeated and its
// trailer counting them.
QString arquivoRetorno()
{
    static const QString caminho = [] {
        QFile amostra(QStringLiteral(NORIX_TESTS_DIR "/fuzz/retorno_cnab/corpus/retorno_341_400.ret"));
        amostra.open(QIODevice::ReadOnly);
        const QList<QByteArray> linhas = amostra.readAll().trimmed().split('\n');
        // Each record as the bank wrote it, its trailing blanks kept: only the line break is new.
        const auto registro = [](const QByteArray& l) { return (l.endsWith('\r') ? l.chopped(1) : l) + "\r\n"; };
        QFile f(entradas().dir.filePath(QStringLiteral("retorno.ret")));
        f.open(QIODevice::WriteOnly);
        f.write(registro(linhas.first()));
        for (int i = 0; i < kTitulosFerramenta; ++i)
            f.write(registro(linhas[1 + i % (linhas.size() - 2)]));
        f.write(registro(linhas.last()).replace(394, 6, QByteArray::number(kTitulosFerramenta + 2).rightJustified(6, '0')));
        return f.fileName();
    }();
    return caminho;
}

void BM_FerramentaRetorno(benchmark::State& state)
{
    ferramenta(state, {"--retorno", arquivoRetorno().toStdString()}, QString());
}
BENCHMARK(BM_FerramentaRetorno)->Iterations(3)->Unit(benchmark::kMillisecond);

// Baseline: the library's reader on the same file, read whole and its fields parsed, the titles
// kept in this process.
void BM_FerramentaRetorno_Biblioteca(benchmark::State& state)
{
    TgbCobranca cob;
    cob.NomeArquivo = arquivoRetorno();
    for (auto _ : state) {
        if (!cob.LerRetorno() || cob.Titulos.Count() != kTitulosFerramenta)
            state.SkipWithError("the return file was not read whole");
    }
    porTituloNaBiblioteca(state);
}
BENCHMARK(BM_FerramentaRetorno_Biblioteca)->Iterations(3)->Unit(benchmark::kMillisecond);

// The boletos of 1,000 and 10,000 titles drawn into a PDF by the tool: beside BM_PdfDeBoletos_Baseline
// (plain page drawing of 10,000 pages), and its peak memory at both sizes, which must not grow with
// the titles as they are drawn one at a time.
void BM_FerramentaPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    const int titulos = int(state.range(0));
    ferramenta(state, {"--pdf", dir.filePath(QStringLiteral("b.pdf")).toStdString()},
               titulos == 1000 ? entradas().pdf1000 : entradas().pdf10000, titulos);
}
BENCHMARK(BM_FerramentaPdf)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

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
