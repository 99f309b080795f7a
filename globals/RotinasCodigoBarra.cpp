#include "globals/RotinasCodigoBarra.h"

#include "globals/RotinasDigitos.h"
#include "platform/core/TDateTime.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Rotinas {

namespace {

QChar Digito(int d) { return QChar(u'0' + d); }

} // namespace

bool SoDigitos(const QString& texto)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.constData());
    const char16_t* const fim = p + texto.size();
#if defined(__SSE2__)
    // Eight characters at a time: less '0', anything but a digit stays above 9 unsigned.
    const __m128i zero = _mm_set1_epi16(u'0'), nove = _mm_set1_epi16(9);
    for (; fim - p >= 8; p += 8) {
        const __m128i v = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, nove), _mm_setzero_si128())) != 0xFFFF)
            return false;
    }
#endif
    return std::all_of(p, fim, [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

QString LinhaDigitavelParaCodigoBarra(const QString& linha)
{
    if (linha.size() != 47 || !SoDigitos(linha))
        return {};
    QString codigo;
    codigo.reserve(44);
    codigo += QStringView(linha).mid(0, 4);
    codigo += linha.at(32);
    codigo += QStringView(linha).mid(33, 14);
    codigo += QStringView(linha).mid(4, 5);
    codigo += QStringView(linha).mid(10, 10);
    codigo += QStringView(linha).mid(21, 10);
    return codigo;
}

namespace {

// The boleto's typed line written from its 44-digit barcode, in one pass: three fields of the code,
// each with its modulo-10 digit, then the code's own digit, its factor and its amount; with
// `separadores` in the form a boleto prints it ("AAAAA.AAAAa BBBBB.BBBBBb CCCCC.CCCCCc K FFFF...").
QString EscreveLinhaDigitavel(const QString& c, bool separadores)
{
    if (c.size() != 44 || !SoDigitos(c))
        return {};
    const char16_t* code = reinterpret_cast<const char16_t*>(c.constData());
    // The digit doubled with the digits of the product summed (7 * 2 = 14: 5), looked up.
    static constexpr int dobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
    const auto digito = [code](std::initializer_list<std::pair<int, int>> trechos) {
        int soma = 0;
        bool dobra = true;
        for (auto t = std::rbegin(trechos); t != std::rend(trechos); ++t)
            for (int i = t->first + t->second - 1; i >= t->first; --i) {
                const int d = code[i] - u'0';
                soma += dobra ? dobro[d] : d;
                dobra = !dobra;
            }
        const int d = 10 - soma % 10;
        return char16_t(u'0' + (d == 10 ? 0 : d));
    };
    char16_t l[54];
    int n = 0;
    const auto copia = [&](int de, int quantos) {
        std::copy_n(code + de, quantos, l + n);
        n += quantos;
    };
    const auto separa = [&](char16_t s) {
        if (separadores)
            l[n++] = s;
    };
    copia(0, 4);
    l[n++] = code[19];
    separa(u'.');
    copia(20, 4);
    l[n++] = digito({{0, 4}, {19, 5}});
    separa(u' ');
    copia(24, 5);
    separa(u'.');
    copia(29, 5);
    l[n++] = digito({{24, 10}});
    separa(u' ');
    copia(34, 5);
    separa(u'.');
    copia(39, 5);
    l[n++] = digito({{34, 10}});
    separa(u' ');
    l[n++] = code[4];
    separa(u' ');
    copia(5, 14);
    return QString(reinterpret_cast<const QChar*>(l), n);
}

} // namespace

QString CodigoBarraParaLinhaDigitavel(const QString& codigo)
{
    return EscreveLinhaDigitavel(codigo, false);
}

QString LinhaDigitavelImpressa(const QString& codigo)
{
    return EscreveLinhaDigitavel(codigo, true);
}

bool CodigoBarraBoletoConfere(const QString& codigo)
{
    return codigo.size() == 44 && SoDigitos(codigo) && ValidaCodigoBarrasBoleto(codigo);
}

bool LinhaDigitavelConfere(const QString& linha)
{
    if (linha.size() != 47 || !SoDigitos(linha) || !ValidaLinhaDigitavel(linha))
        return false;
    return ValidaCodigoBarrasBoleto(LinhaDigitavelParaCodigoBarra(linha));
}

int ModuloArrecadacao(const QString& codigo)
{
    const QChar identificador = codigo.size() >= 3 ? codigo.at(2) : QChar();
    return identificador == u'6' || identificador == u'7' ? 10 : 11;
}

bool CodigoBarraArrecadacaoConfere(const QString& codigo)
{
    if (codigo.size() != 44 || !SoDigitos(codigo))
        return false;
    const QString semDigito = codigo.left(3) + codigo.mid(4);
    return DigitoVerificador(semDigito, ModuloArrecadacao(codigo)) == codigo.at(3).unicode() - u'0';
}

QString CodigoBarraArrecadacaoParaLinhaDigitavel(const QString& codigo)
{
    if (codigo.size() != 44 || !SoDigitos(codigo))
        return {};
    const int modulo = ModuloArrecadacao(codigo);
    QString linha;
    linha.reserve(48);
    for (int bloco = 0; bloco < 4; ++bloco) {
        const QString parte = codigo.mid(bloco * 11, 11);
        linha += parte;
        linha += Digito(DigitoVerificador(parte, modulo));
    }
    return linha;
}

QString LinhaDigitavelArrecadacaoParaCodigoBarra(const QString& linha)
{
    if (linha.size() != 48 || !SoDigitos(linha))
        return {};
    QString codigo;
    codigo.reserve(44);
    for (int bloco = 0; bloco < 4; ++bloco)
        codigo += QStringView(linha).mid(bloco * 12, 11);
    return codigo;
}

bool BlocoArrecadacaoConfere(const QString& bloco, int modulo)
{
    return bloco.size() == 12 && SoDigitos(bloco)
           && DigitoVerificador(bloco.left(11), modulo) == bloco.at(11).unicode() - u'0';
}

bool LinhaDigitavelArrecadacaoConfere(const QString& linha)
{
    if (linha.size() != 48 || !SoDigitos(linha))
        return false;
    const int modulo = ModuloArrecadacao(linha);
    for (int bloco = 0; bloco < 4; ++bloco)
        if (!BlocoArrecadacaoConfere(linha.mid(bloco * 12, 12), modulo))
            return false;
    return CodigoBarraArrecadacaoConfere(LinhaDigitavelArrecadacaoParaCodigoBarra(linha));
}

double ValorArrecadacao(const QString& codigo)
{
    const QString centavos = codigo.mid(4, 11);
    if (centavos.size() != 11 || !SoDigitos(centavos))
        return 0;
    return centavos.toLongLong() / 100.0;
}

QString VencimentoArrecadacao(const QString& codigo)
{
    const int inicio = codigo.size() >= 2 && codigo.at(1) == u'6' ? 23 : 19;
    return codigo.mid(inicio, 8);
}

TDivisaoCodigo DivideCodigoPorLayout(const QString& codigo, const QList<TSegmentoLayout>& layout)
{
    TDivisaoCodigo divisao;
    for (const TSegmentoLayout& s : layout)
        divisao.PosicaoMaxima = std::max(divisao.PosicaoMaxima, s.Posicao + s.Tamanho - 1);
    if (layout.isEmpty())
        return divisao;
    if (codigo.size() < divisao.PosicaoMaxima) {
        divisao.Cabe = false;
        return divisao;
    }
    for (const TSegmentoLayout& s : layout) {
        const QString segmento = codigo.mid(std::max(0, s.Posicao - 1), std::max(0, s.Tamanho));
        auto campo = std::find_if(divisao.Campos.begin(), divisao.Campos.end(),
                                  [&](const TCampoCodigo& c) { return c.NomeCampo == s.NomeCampo; });
        if (campo != divisao.Campos.end()) {
            campo->Valor += segmento;
            continue;
        }
        if (s.NomeCampo == QLatin1String("VALOR_DOCUMENTO")) {
            // The amount in cents: checked here, before any column is written.
            if (segmento.isEmpty() || !SoDigitos(segmento)) {
                divisao.Cabe = false;
                divisao.Campos.clear();
                return divisao;
            }
            divisao.Campos.append({s.NomeCampo, core::FloatToStr(segmento.toLongLong() / 100.0)});
            continue;
        }
        divisao.Campos.append({s.NomeCampo, segmento});
    }
    return divisao;
}

} // namespace Rotinas
