// Field conversions shared by the CNAB layouts of the bank classes.
#include <QDate>

#include <algorithm>
#include <cstdio>

#include "boletos/gbCob.h"
#include "platform/core/Exceptions.h"

namespace boletos::gbcob {

namespace {
[[noreturn]] void naoNumerico(const QString& texto)
{
    throw core::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
}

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
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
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
        inicio = digitos(quint64(0) - quint64(cents), n - 1, fim);
        *--inicio = '-';
    } else {
        inicio = digitos(quint64(cents), n, fim);
    }
    s_ += QLatin1StringView(fim - std::min<qsizetype>(n, fim - inicio), fim);
    return *this;
}

LinhaCnab& LinhaCnab::Numero(qint64 numero, int n)
{
    char texto[32];
    char* const fim = texto + sizeof texto;
    const char* inicio = digitos(quint64(numero), n, fim);
    s_ += QLatin1StringView(fim - std::min<qsizetype>(n, fim - inicio), fim);
    return *this;
}

core::TDateTime LerDataCnab(const QString& texto)
{
    if (texto.size() != 6 && texto.size() != 8)
        naoNumerico(texto);
    const int dia = int(numero(texto.left(2))), mes = int(numero(texto.mid(2, 2)));
    int ano = int(numero(texto.mid(4)));
    if (dia == 0 && mes == 0 && ano == 0)
        return {};   // a date the bank left empty
    if (texto.size() == 6)
        ano += ano > 69 ? 1900 : 2000;
    if (!QDate::isValid(ano, mes, dia))
        throw core::EConvertError(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return core::TDateTime::fromDate(ano, mes, dia);
}

Currency LerCentavos(const QString& texto) { return Currency::FromCents(numero(texto)); }

int LerInteiro(const QString& texto)
{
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
    return L(e.Rua + QLatin1Char(' ') + e.Numero + QLatin1Char(' ') + e.Complemento, 40);
}

QString CepCnab(const QString& cep) { return AjustarTexto(cep, 8, true, QLatin1Char('0')); }

void LerValoresRetorno400(TgbTitulo& titulo, const QString& l)
{
    titulo.ValorDocumento = LerCentavos(l.mid(152, 13));
    titulo.ValorDespesaCobranca = LerCentavos(l.mid(175, 13));
    titulo.ValorIOF = LerCentavos(l.mid(214, 13));
    titulo.ValorAbatimento = LerCentavos(l.mid(227, 13));
    titulo.ValorDesconto = LerCentavos(l.mid(240, 13));
    titulo.ValorMoraJuros = LerCentavos(l.mid(266, 13));
    titulo.ValorOutrosCreditos = LerCentavos(l.mid(279, 13).trimmed());
}

} // namespace boletos::gbcob
