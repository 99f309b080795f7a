// Field conversions shared by the CNAB layouts of the bank classes.
#include <QDate>

#include <algorithm>
#include <cstdio>

#include "boletos/gbCob.h"
#include "core/Exceptions.h"

namespace boletos::gbcob {

namespace {
// Raises EConvertError in particular: RegistroRetorno::campo catches that type alone and adds the
// line, the positions and the field name to its message.
[[noreturn]] void naoNumerico(const QString& texto)
{
    throw core::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

// Strict reading of digits: a sign, a blank, a separator or an empty text is refused, never taken
// as zero. Callers whose field may be blank must test or trim it first. Eighteen digits at most
// keep the result below 10^18, so the multiplication below cannot overflow a qint64.
qint64 numero(const QString& texto)
{
    if (texto.isEmpty() || texto.size() > 18)
        naoNumerico(texto);
    qint64 v = 0;
    for (QChar c : texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            naoNumerico(texto);
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}
} // namespace

namespace {
// Writes day, month and year without separators and returns the length, which the callers need to
// take the text from the buffer: 5 March 2024 gives "05032024" (8) or "050324" (6).
int dataCnab(core::TDateTime data, bool quatroDigitosAno, char (&texto)[16])
{
    const QDate d = data.date();
    return quatroDigitosAno ? std::snprintf(texto, sizeof texto, "%02d%02d%04d", d.day(), d.month(), d.year())
                            : std::snprintf(texto, sizeof texto, "%02d%02d%02d", d.day(), d.month(), d.year() % 100);
}

// The digits of `v`, zero-padded to at least `largura`, written right to left so that they end
// at `fim`; returns where they start.
char* digitos(quint64 v, int largura, char* fim)
{
    char* p = fim;
    // The test comes after the first digit so that zero still writes one "0".
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    // Only pads, never cuts: 1234 at width 6 gives "001234", while 1234567 at width 6 keeps its
    // seven digits and the caller trims them. The caller's buffer must have room for the wider of
    // the two, the number or `largura`.
    while (fim - p < largura)
        *--p = '0';
    return p;
}
} // namespace

QString DataCnab(core::TDateTime data, bool quatroDigitosAno)
{
    char texto[16];
    const int n = dataCnab(data, quatroDigitosAno, texto);
    return QString::fromLatin1(texto, n);
}

LinhaCnab& LinhaCnab::Data(core::TDateTime data, bool quatroDigitosAno)
{
    char texto[16];
    const int n = dataCnab(data, quatroDigitosAno, texto);
    s_ += QLatin1StringView(texto, n);
    return *this;
}

LinhaCnab& LinhaCnab::Centavos(Currency valor, int n)
{
    const std::int64_t cents = valor.Cents();
    char texto[32];
    char* const fim = texto + sizeof texto;
    char* inicio;
    if (cents < 0) {
        // The sign takes one of the `n` places, so the digits are padded to n - 1: -5.00 in 8
        // places gives "-0000500". Negating as unsigned keeps the lowest int64 value, which has no
        // positive counterpart, from overflowing.
        inicio = digitos(quint64(0) - quint64(cents), n - 1, fim);
        *--inicio = '-';
    } else {
        inicio = digitos(quint64(cents), n, fim);
    }
    // Keeps the rightmost `n` characters, so the record's width holds even for an amount too
    // large: 1234567 cents in 5 places leaves "34567".
    s_ += QLatin1StringView(fim - std::min<qsizetype>(n, fim - inicio), fim);
    return *this;
}

LinhaCnab& LinhaCnab::Numero(qint64 numero, int n)
{
    char texto[32];
    char* const fim = texto + sizeof texto;
    // The cast is why `numero` must not be negative: -1 would become a twenty-digit number with no
    // sign.
    const char* inicio = digitos(quint64(numero), n, fim);
    s_ += QLatin1StringView(fim - std::min<qsizetype>(n, fim - inicio), fim);
    return *this;
}

core::TDateTime LerDataCnab(const QString& texto)
{
    if (texto.size() != 6 && texto.size() != 8)
        naoNumerico(texto);
    // Must come before the digits are read, since numero refuses blanks. The length was checked
    // first, so a blank text of another width is still an error.
    if (texto.trimmed().isEmpty())
        return {};   // banks leave a date blank where there is none (the credit of a write-off)
    const int dia = int(numero(texto.left(2))), mes = int(numero(texto.mid(2, 2)));
    int ano = int(numero(texto.mid(4)));
    // Tested before the century is added, which would turn year 00 into 2000. Only all three at
    // zero mean no date; a zero day with a real month goes on and is refused as invalid.
    if (dia == 0 && mes == 0 && ano == 0)
        return {};   // a date the bank left empty
    // Two-digit years turn at 70: "69" is 2069, "70" is 1970. Eight-character dates keep their
    // year as read.
    if (texto.size() == 6)
        ano += ano > 69 ? 1900 : 2000;
    if (!QDate::isValid(ano, mes, dia))
        throw core::EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return core::TDateTime::fromDate(ano, mes, dia);
}

// The digits are whole cents, with no decimal mark: "0000000012345" is 123.45.
Currency LerCentavos(const QString& texto) { return Currency::FromCents(numero(texto)); }

int LerInteiro(const QString& texto)
{
    // Read wide and then narrowed, so that "2147483648" is refused instead of wrapping. No lower
    // bound is needed, as numero never gives a negative.
    const qint64 v = numero(texto);
    if (v > std::numeric_limits<int>::max())
        naoNumerico(texto);
    return int(v);
}

QString CodigoInscricao400(TTipoInscricao tipo)
{
    return tipo == tiPessoaFisica ? QStringLiteral("01") : tipo == tiPessoaJuridica ? QStringLiteral("02") : QStringLiteral("03");
}

QString EnderecoCnab(const TgbEndereco& e)
{
    // An empty Complemento leaves a trailing blank that merges with the padding on the right.
    return L(e.Rua + QLatin1Char(' ') + e.Numero + QLatin1Char(' ') + e.Complemento, 40);
}

// Zeros go on the right, unlike Z: "01310" becomes "01310000".
QString CepCnab(const QString& cep) { return AjustarTexto(cep, 8, true, QLatin1Char('0')); }

void LerValoresRetorno400(TgbTitulo& titulo, const RegistroRetorno& r)
{
    titulo.ValorDocumento = r.Centavos(153, 165, "valor do título");
    titulo.ValorDespesaCobranca = r.Centavos(176, 188, "despesas de cobrança");
    titulo.ValorIOF = r.Centavos(215, 227, "IOF");
    titulo.ValorAbatimento = r.Centavos(228, 240, "abatimento");
    titulo.ValorDesconto = r.Centavos(241, 253, "desconto");
    titulo.ValorMoraJuros = r.Centavos(267, 279, "juros de mora");
    // The one amount here read trimmed, so blanks around its digits are accepted. A field of
    // blanks alone is still refused, because it trims to an empty text.
    titulo.ValorOutrosCreditos = r.Centavos(280, 292, "outros créditos", true);
}

RegistroRetorno::RegistroRetorno(const QString& linha, int numero, int tamanho) : linha_(linha), numero_(numero)
{
    // With the length settled here, Tipo and Texto can index any position of the layout without
    // checking it again.
    if (linha.size() != tamanho)
        throw core::Exception(QStringLiteral("Linha %1: tamanho de registro diferente de %2 bytes. Tamanho = %3 bytes")
                                  .arg(numero).arg(tamanho).arg(linha.size()));
}

template <class Leitura> auto RegistroRetorno::campo(int de, int ate, const char* nome, Leitura ler) const
{
    try {
        return ler(Texto(de, ate));
    } catch (const core::EConvertError& e) {
        // The last two texts go in a single arg call, which replaces them in one pass: a "%"
        // sequence in the quoted field text is not taken for a placeholder.
        throw core::EConvertError(QStringLiteral("Linha %1, posições %2 a %3 (%4): %5")
                                      .arg(numero_).arg(de).arg(ate).arg(QString::fromUtf8(nome), e.message()));
    }
}

core::TDateTime RegistroRetorno::Data(int de, int ate, const char* nome) const
{
    return campo(de, ate, nome, [](const QString& t) { return LerDataCnab(t); });
}

Currency RegistroRetorno::Centavos(int de, int ate, const char* nome, bool aparado) const
{
    return campo(de, ate, nome, [&](const QString& t) { return LerCentavos(aparado ? t.trimmed() : t); });
}

int RegistroRetorno::Inteiro(int de, int ate, const char* nome, bool aparado) const
{
    return campo(de, ate, nome, [&](const QString& t) { return LerInteiro(aparado ? t.trimmed() : t); });
}

void RegistroRetorno::ExigirTrailer(int posicao, QLatin1Char tipo, const char* registro) const
{
    if (!Tipo(posicao, tipo))
        throw core::Exception(QStringLiteral("Linha %1: o arquivo termina sem o %2 (\"%3\" na posição %4): "
                                             "o arquivo está incompleto")
                                  .arg(numero_).arg(QString::fromUtf8(registro), QChar(tipo)).arg(posicao));
}

} // namespace boletos::gbcob

namespace boletos::gbcob {

namespace {

// Refuses the file when the count a trailer carries at `de`-`ate` is not what was read.
void exigeContagem(const RegistroRetorno& trailer, int de, int ate, const char* campo, const char* oTrailer,
                   const char* oQue, const char* onde, qsizetype lidos)
{
    const int conta = trailer.Inteiro(de, ate, campo);
    if (conta != lidos)
        throw core::Exception(QStringLiteral("Linha %1: o %2 conta %3 %4, o %5 tem %6")
                                  .arg(trailer.Numero())
                                  .arg(QString::fromUtf8(oTrailer))
                                  .arg(conta)
                                  .arg(QString::fromUtf8(oQue), QString::fromUtf8(onde))
                                  .arg(lidos));
}

} // namespace

// Needs at least one line. `detalhe` runs as the walk goes, so titles may already have been handed
// over when a later record or the trailer's count raises; the caller must not keep them as a
// complete file.
void LerRegistrosRetorno400(const LinhasCnab& retorno, const std::function<void(const RegistroRetorno&)>& detalhe)
{
    // Index 0 is the header, stepped over; messages count lines from 1, hence i + 1.
    for (int i = 1; i < retorno.size(); ++i) {
        const RegistroRetorno registro(retorno[i], i + 1, 400);
        if (registro.Tipo(1, QLatin1Char('9'))) {
            if (i + 1 < retorno.size())
                throw core::Exception(QStringLiteral("Linha %1: registro depois do trailer (linha %2)").arg(i + 2).arg(i + 1));
            // The trailer's record number is the count of the file's records: a detail lost or
            // doubled on the way shows there.
            exigeContagem(registro, 395, 400, "número do registro", "trailer", "registros", "arquivo", retorno.size());
            return;
        }
        if (registro.Tipo(1, QLatin1Char('1')))
            detalhe(registro);
    }
    // Reached only when the loop met no trailer. A file holding just its header comes straight
    // here and is judged as its own last line.
    RegistroRetorno(retorno.last(), int(retorno.size()), 400).ExigirTrailer(1, QLatin1Char('9'), "registro trailer");
}

void LerRegistrosRetorno240(const LinhasCnab& retorno, QStringList& avisos,
                            const std::function<void(const RegistroRetorno& t, const RegistroRetorno& u)>& titulo)
{
    const int total = int(retorno.size());
    const RegistroRetorno trailer(retorno.last(), total, 240);
    trailer.ExigirTrailer(8, QLatin1Char('9'), "registro trailer de arquivo");
    // One lote, from its header (the second line) to its trailer, just before the file's.
    const int registrosDoLote = total - 2;
    const int linhaDoTrailerDeLote = total - 1;
    // Checked on demand, not up front, so that a fault among the details is reported before one in
    // the lote trailer.
    const auto trailerDeLote = [&] {
        RegistroRetorno lote(retorno[linhaDoTrailerDeLote - 1], linhaDoTrailerDeLote, 240);
        lote.ExigirTrailer(8, QLatin1Char('5'), "registro trailer de lote");
        return lote;
    };
    // A record of the lote's details, refused when it is a trailer: records lost or moved.
    const auto detalhe = [&](int linha) {
        RegistroRetorno r(retorno[linha - 1], linha, 240);
        if (r.Tipo(8, QLatin1Char('5')) || r.Tipo(8, QLatin1Char('9')))
            throw core::Exception(QStringLiteral("Linha %1: registro %2 antes do fim do arquivo")
                                      .arg(linha)
                                      .arg(r.Tipo(8, QLatin1Char('5')) ? QStringLiteral("trailer de lote") : QStringLiteral("trailer de arquivo")));
        return r;
    };
    const auto semU = [](int linha) {
        return core::Exception(QStringLiteral("Linha %1: segmento T sem o segmento U que o segue").arg(linha));
    };
    for (int linha = 3; linha < linhaDoTrailerDeLote; ++linha) {
        const RegistroRetorno t = detalhe(linha);
        const QString segmento = t.Texto(14, 14);
        if (segmento == QLatin1String("U"))
            throw core::Exception(QStringLiteral("Linha %1: segmento U sem o segmento T que o precede").arg(linha));
        if (segmento != QLatin1String("T")) {
            // Segments other than T and U carry nothing the readers keep: step past, say so.
            avisos << QStringLiteral("Linha %1: segmento \"%2\" ignorado").arg(linha).arg(segmento);
            continue;
        }
        // A T and the U just after it are one title: the U holds its credit and its amounts.
        if (linha + 1 == linhaDoTrailerDeLote) {
            // A T in the last detail place may mean the lote trailer is missing; that is raised
            // first if so, and otherwise the missing U is.
            trailerDeLote();
            throw semU(linha);
        }
        // Advances the loop's own counter, so the U is not visited again as a detail; the T is
        // then at linha - 1, the line the message names.
        const RegistroRetorno u = detalhe(++linha);
        if (!u.Tipo(14, QLatin1Char('U')))
            throw semU(linha - 1);
        titulo(t, u);
    }
    // The counts the trailers carry, against the records read.
    exigeContagem(trailerDeLote(), 18, 23, "quantidade de registros do lote", "trailer de lote", "registros", "lote",
                  registrosDoLote);
    // Exactly one lote is accepted. The counts are checked after the walk, when `titulo` has
    // already received the titles, so a mismatch must void them all.
    exigeContagem(trailer, 18, 23, "quantidade de lotes", "trailer", "lotes", "arquivo", 1);
    exigeContagem(trailer, 24, 29, "quantidade de registros do arquivo", "trailer", "registros", "arquivo", total);
}

} // namespace boletos::gbcob
