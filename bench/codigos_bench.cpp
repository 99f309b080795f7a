// Boleto and collection codes of mixed banks, 100,000 of them: each checked, converted to its typed
// line and back, the line checked, and a boleto cut by a six-row layout; per code (goal: under 5
// microseconds). The baseline does the same arithmetic on plain byte strings, without Qt's text.
#include "globals/RotinasCodigoBarra.h"
#include "globals/RotinasDigitos.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Times the code and typed-line conversions of Rotinas against the same arithmetic written out on
// std::string. Codigos() builds a repeatable set from a fixed seed, three boletos to each
// collection document, and keeps every code both as QString and as bytes; both benchmarks build it
// before their timed loop. Each pass counts the codes that survive the whole round trip, and
// Confere marks the run as failed if that count differs from kCodigos.
constexpr int kCodigos = 100000;

struct Codigo {
    bool arrecadacao;
    QString texto;
    std::string plano;
};

QChar D(int d) { return QChar(u'0' + d); }

std::vector<Codigo> Codigos()
{
    std::mt19937 gerador(48);
    std::uniform_int_distribution<int> digito(0, 9);
    const int bancos[] = {1, 33, 41, 237, 341, 356, 399, 409, 422, 637, 745, 756};
    std::vector<Codigo> out;
    out.reserve(kCodigos);
    for (int i = 0; i < kCodigos; ++i) {
        QString c;
        if (i % 4 == 3) {
            // A collection document: segment, identifier 6 (modulo 10) or 8 (modulo 11).
            c = QStringLiteral("8") + D(1 + digito(gerador) % 8) + (i % 8 == 3 ? u'6' : u'8');
            QString resto;
            for (int k = 0; k < 40; ++k)
                resto += D(digito(gerador));
            // The check digit sits fourth but covers the other 43 digits, so it is worked out on
            // the code without it and then placed between the first three and the remaining 40.
            const QString sem = c + resto;
            c += D(Rotinas::DigitoVerificador(sem, Rotinas::ModuloArrecadacao(sem)));
            c += resto;
        } else {
            c = QStringLiteral("%1").arg(bancos[i % 12], 3, 10, QLatin1Char('0')) + u'9' + u'0';
            for (int k = 0; k < 39; ++k)
                c += D(digito(gerador));
            // Finds the fifth digit by trial, testing the code before each new digit is written. A
            // 9 is written on the last turn with no test after it, which leaves that case to the
            // count in Confere.
            for (int d = 0; d <= 9 && !Rotinas::ValidaCodigoBarrasBoleto(c); ++d)
                c[4] = D(d);
        }
        out.push_back({i % 4 == 3, c, c.toStdString()});
    }
    return out;
}

// The rows cover the code without gaps, counting from 1: 1 + 3 = 4, 4 + 1 = 5, up to 20 + 25 = 45,
// one past the 44 digits. Plano repeats them and both sides compare the field count with 6, so a
// change here has to be made there too.
const QList<Rotinas::TSegmentoLayout> kLayout = {
    {"CODIGO_BANCO", 1, 3}, {"MOEDA", 4, 1}, {"DIGITO_CODIGO_BARRA", 5, 1},
    {"FATOR_VENCIMENTO", 6, 4}, {"VALOR_DOCUMENTO", 10, 10}, {"CAMPO_LIVRE", 20, 25},
};

// Every generated code must check, or the run measured something else.
void Confere(benchmark::State& state, int validos)
{
    if (validos != kCodigos)
        state.SkipWithError("a generated code did not check");
    benchmark::DoNotOptimize(validos);
}

// The time per code, shown in microseconds.
void PorCodigo(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kCodigos);
    // The inverted rate is in seconds per code: a pass of 0.2 s over 100,000 codes gives 0.000002,
    // which the console prints with a micro suffix.
    state.counters["us_per_code"] = benchmark::Counter(double(state.iterations()) * kCodigos,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Rotinas_(benchmark::State& state)
{
    const std::vector<Codigo> codigos = Codigos();
    for (auto _ : state) {
        int validos = 0;
        for (const Codigo& c : codigos) {
            if (c.arrecadacao) {
                const QString linha = Rotinas::CodigoBarraArrecadacaoParaLinhaDigitavel(c.texto);
                validos += Rotinas::CodigoBarraArrecadacaoConfere(c.texto) && Rotinas::LinhaDigitavelArrecadacaoConfere(linha)
                           && Rotinas::LinhaDigitavelArrecadacaoParaCodigoBarra(linha) == c.texto;
            } else {
                const QString linha = Rotinas::CodigoBarraParaLinhaDigitavel(c.texto);
                validos += Rotinas::CodigoBarraBoletoConfere(c.texto) && Rotinas::LinhaDigitavelConfere(linha)
                           && Rotinas::LinhaDigitavelParaCodigoBarra(linha) == c.texto
                           && Rotinas::DivideCodigoPorLayout(c.texto, kLayout).Campos.size() == 6;
            }
        }
        Confere(state, validos);
    }
    PorCodigo(state);
}

// The plain way: the same rules on byte strings.
int Mod10(const std::string& s)
{
    // Weights alternate 2, 1, 2 from the right, and a two-digit product counts as the sum of its
    // digits. For 18, 8 * 2 = 16 gives 7 and 1 * 1 gives 1; the sum 8 leaves check digit 2.
    int soma = 0, peso = 2;
    for (auto i = s.rbegin(); i != s.rend(); ++i) {
        const int p = (*i - '0') * peso;
        soma += p / 10 + p % 10;
        peso = 3 - peso;
    }
    return soma % 10 == 0 ? 0 : 10 - soma % 10;
}
int Mod11(const std::string& s, bool boleto)
{
    // Weights climb from 2 to 9 from the right, then start again at 2. For the single digit 6 the
    // sum is 12 and the remainder 1, which gives 1 for a boleto and 0 for a collection document.
    int soma = 0, peso = 2;
    for (auto i = s.rbegin(); i != s.rend(); ++i) {
        soma += (*i - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    if (boleto)
        return r <= 1 || r == 10 ? 1 : 11 - r;   // 11 - r is 1 for r == 10
    return r <= 1 ? 0 : 11 - r;
}

void Plano(benchmark::State& state)
{
    const std::vector<Codigo> codigos = Codigos();
    for (auto _ : state) {
        int validos = 0;
        for (const Codigo& c : codigos) {
            const std::string& s = c.plano;
            if (c.arrecadacao) {
                // The third digit picks the modulus for the general check digit and the four block
                // digits alike.
                const bool dez = s[2] == '6' || s[2] == '7';
                const auto dv = [&](const std::string& t) { return dez ? Mod10(t) : Mod11(t, false); };
                std::string linha;
                for (int b = 0; b < 4; ++b) {
                    const std::string bloco = s.substr(b * 11, 11);
                    linha += bloco;
                    linha += char('0' + dv(bloco));
                }
                bool ok = dv(s.substr(0, 3) + s.substr(4)) == s[3] - '0';
                std::string volta;
                for (int b = 0; b < 4; ++b) {
                    ok = ok && dv(linha.substr(b * 12, 11)) == linha[b * 12 + 11] - '0';
                    volta += linha.substr(b * 12, 11);
                }
                validos += ok && volta == s;
            } else {
                const std::string f1 = s.substr(0, 4) + s.substr(19, 5), f2 = s.substr(24, 10), f3 = s.substr(34, 10);
                // Indexes 9, 20 and 31 hold the check digits of the three fields, 32 the code's
                // own check digit and 33 to 46 the fourteen digits after it, 47 characters in all.
                // The way back and the checks below rely on these places.
                const std::string linha = f1 + char('0' + Mod10(f1)) + f2 + char('0' + Mod10(f2)) + f3
                                          + char('0' + Mod10(f3)) + s.substr(4, 15);
                const std::string volta = linha.substr(0, 4) + linha[32] + linha.substr(33, 14) + linha.substr(4, 5)
                                          + linha.substr(10, 10) + linha.substr(21, 10);
                bool ok = Mod11(s.substr(0, 4) + s.substr(5), true) == s[4] - '0' && volta == s
                          && Mod10(linha.substr(0, 9)) == linha[9] - '0' && Mod10(linha.substr(10, 10)) == linha[20] - '0'
                          && Mod10(linha.substr(21, 10)) == linha[31] - '0';
                std::vector<std::pair<std::string, std::string>> campos;
                for (const auto& [nome, posicao, tamanho] :
                     {std::tuple{"CODIGO_BANCO", 1, 3}, {"MOEDA", 4, 1}, {"DIGITO_CODIGO_BARRA", 5, 1},
                      {"FATOR_VENCIMENTO", 6, 4}, {"VALOR_DOCUMENTO", 10, 10}, {"CAMPO_LIVRE", 20, 25}})
                    campos.emplace_back(nome, s.substr(posicao - 1, tamanho));
                // The amount is in cents: 0000012345 becomes 123.45, written as 123.450000. Ten
                // digits can exceed 32 bits, hence stoll.
                campos[4].second = std::to_string(std::stoll(campos[4].second) / 100.0);
                validos += ok && campos.size() == 6;
            }
        }
        Confere(state, validos);
    }
    PorCodigo(state);
}

} // namespace

BENCHMARK(Rotinas_)->Name("CodigosRotinas")->Unit(benchmark::kMillisecond);
BENCHMARK(Plano)->Name("CodigosPlano")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
