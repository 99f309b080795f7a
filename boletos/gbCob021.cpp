// Bank 021 and its ASBACE key: the free field closed by two check digits.
#include "boletos/gbCob.h"
#include "core/Exceptions.h"

namespace boletos::gbcob {

// Fills the function table of bank 021 and computes the two check digits that close its free
// field. Classe021 joins the title number, the account and a fixed suffix into a key, and
// CalcularDigitosASBACE takes a modulo 10 digit of it, then a modulo 11 digit of the key plus that
// first digit. The second step may change the first digit, so the two are valid only as a pair.
QString CalcularPrimeiroDigitoASBACE(const QString& k)
{
    int soma = 0, peso = 2;
    for (int i = int(k.size()) - 1; i >= 0; --i) {
        int produto = DigitoDe(k[i], k) * peso;
        // Taking 9 off a two-digit product equals adding its digits. For the key 4029 the sum is 9
        // + 2 + 0 + 4 = 15, so the check digit is 10 - 5 = 5.
        if (produto > 9)
            produto -= 9;
        soma += produto;
        peso = peso == 2 ? 1 : 2;
    }
    return DigitoTexto(soma % 10 == 0 ? 0 : 10 - soma % 10);
}

// Raises the first digit while the remainder is 1 (at most ten tries cover every first digit).
QString CalcularSegundoDigitoASBACE(const QString& k, QString& d1)
{
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
        const int r = DigitoModulo11Base(k + d1, 7, true).toInt();
        if (r == 0)
            return QStringLiteral("0");
        if (r != 1)
            return DigitoTexto(11 - r);
        d1 = DigitoTexto((d1.toInt() + 1) % 10);
    }
    return QStringLiteral("0");
}

QString CalcularDigitosASBACE(const QString& k)
{
    QString d1 = CalcularPrimeiroDigitoASBACE(k);
    // d1 goes in by reference and may come back raised, so this must finish before the digits are
    // joined.
    const QString d2 = CalcularSegundoDigitoASBACE(k, d1);
    return d1 + d2;
}

TgbClasseBanco Classe021()
{
    TgbClasseBanco c;
    c.Nome = QStringLiteral("TgbBanco021");
    c.GetNomeBanco = [] { return QStringLiteral("BANESTES"); };
    c.CalcularDigitoNossoNumero = [](const TgbTitulo& t) {
        const TextoCurto n8 = Juntar({Zp(t.NossoNumero, 8)});
        const QString d1 = DigitoModulo11(n8);
        return d1 + DigitoModulo11Base(Juntar({n8, d1}), 10, false);
    };
    c.GetCampoLivreCodigoBarra = [](const TgbTitulo& t) {
        const TgbContaBancaria& cb = t.Cedente.ContaBancaria;
        // The key is 8 + 11 + 4 = 23 digits; the two check digits bring the field to 25.
        const QString k = Juntar({Zp(t.NossoNumero, 8), Zp([&] { return (cb.NumeroConta + cb.DigitoConta).left(11); }, 11), u"4021"});
        return TextoCurto(k + CalcularDigitosASBACE(k));
    };
    c.FormatarBoleto = [](const TgbTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp, QString& uso) {
        ag = Z(t.Cedente.ContaBancaria.CodigoAgencia, 4) + QLatin1Char('/') + Z(t.Cedente.CodigoCedente, 11)
             + QLatin1Char('-') + t.Cedente.DigitoCodigoCedente;
        nn = Z(t.NossoNumero, 8) + QLatin1Char('-') + t.CalcularDigitoNossoNumero();
        cart = Z(t.Carteira, 2);
        esp = QStringLiteral("DM");
        uso = t.Cedente.ContaBancaria.UsoBanco.trimmed();
    };
    const auto nome = c.GetNomeBanco;
    // The explicit bool is needed because a body that only throws would deduce void.
    c.GerarRemessa = [nome](TgbCobranca&, LinhasRemessa) -> bool {
        throw core::Exception(QStringLiteral("Geração de arquivo remessa não está disponível para o banco 021 - ") + nome());
    };
    c.LerRetorno = [nome](TgbCobranca&, const LinhasCnab&) -> bool {
        throw core::Exception(QStringLiteral("Processamento de arquivo retorno não está disponível para o banco 021 - ") + nome());
    };
    return c;
}

} // namespace boletos::gbcob
