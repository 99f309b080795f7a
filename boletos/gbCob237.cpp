// Bank 237 with the correspondent-bank arrangements of its beneficiaries (320, 422, 229, 707).
#include "boletos/gbCob.h"

namespace boletos::gbcob {

namespace {

// Fills the function table of bank 237, whose number, check digit and free field change with the
// correspondent bank of the beneficiary's account. The check digit, the bar code and the printed
// fields each test BancoCorrespondente for themselves, so a new arrangement has to be considered
// in all three. For 422 the current year and an eight-digit number with its own digit replace the
// plain 11-digit number.
const TgbContaBancaria& conta(const TgbTitulo& t) { return t.Cedente.ContaBancaria; }

// Gives nine digits, the padded number and its own modulo 11 digit, for both the check digit and
// the bar code.
TextoCurto nossoNumero422(const TgbTitulo& t)
{
    const TextoCurto n8 = Juntar({Zp(t.NossoNumero, 8)});
    return Juntar({n8, DigitoModulo11Alternativo(n8, 9, false)});
}

} // namespace

TgbClasseBanco Classe237()
{
    TgbClasseBanco c;
    c.Nome = QStringLiteral("TgbBanco237");
    c.GetNomeBanco = [] { return QStringLiteral("BRADESCO S.A."); };
    c.CalcularDigitoNossoNumero = [](const TgbTitulo& t) {
        const QString& corresp = conta(t).BancoCorrespondente;
        // The two agency digits and the nine-digit number fill the same 11 places as the number in
        // the default case.
        if (corresp == QLatin1String("320"))
            return DigitoBradesco(Juntar({Zp(t.Carteira, 2), Zp(conta(t).CodigoAgenciaCorrespondente, 2), Zp(t.NossoNumero, 9)}));
        if (corresp == QLatin1String("422"))
            return DigitoBradesco(Juntar({Zp(t.Carteira, 2), [] { return AnoCorrente(); }, [&] { return nossoNumero422(t); }}));
        return DigitoBradesco(Juntar({Zp(t.Carteira, 2), Zp(t.NossoNumero, 11)}));
    };
    c.GetCampoLivreCodigoBarra = [](const TgbTitulo& t) -> TextoCurto {
        const TgbContaBancaria& cb = conta(t);
        const TextoCurto inicio = Juntar({Zp(cb.CodigoAgencia, 4), Zp(t.Carteira, 2)});
        // Here the beneficiary code takes the seven places that otherwise hold the account number.
        // The field is 4 + 2 + 11 + 7 + 1 = 25 digits either way.
        if (cb.BancoCorrespondente == QLatin1String("229") || cb.BancoCorrespondente == QLatin1String("707"))
            return Juntar({inicio, Zp(t.NossoNumero, 11), Zp(t.Cedente.CodigoCedente, 7), u"0"});
        if (cb.BancoCorrespondente == QLatin1String("422"))
            return Juntar({inicio, [] { return AnoCorrente(); }, [&] { return nossoNumero422(t); }, Zp(cb.NumeroConta, 7), u"0"});
        return Juntar({inicio, Zp(t.NossoNumero, 11), Zp(cb.NumeroConta, 7), u"0"});
    };
    c.FormatarBoleto = [](const TgbTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp, QString& uso) {
        const TgbContaBancaria& cb = conta(t);
        const QString& cc = t.Cedente.CodigoCedente;
        // The code is padded to at least seven digits but not cut: 123 becomes 0000123, and nine
        // digits stay nine.
        ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('-') + cb.DigitoAgencia + QLatin1Char('/')
             + cc.rightJustified(std::max<int>(7, int(cc.size())), QLatin1Char('0')) + QLatin1Char('-')
             + t.Cedente.DigitoCodigoCedente;
        const QString dv = t.CalcularDigitoNossoNumero();
        esp = QStringLiteral("DM");
        if (cb.BancoCorrespondente.isEmpty() && cb.NossoNumeroRegraPadrao == 1) {
            nn = Z(t.Carteira, 3) + QLatin1Char('/') + Z(t.NossoNumero.left(4), 4) + QLatin1Char('/')
                 + Z(t.NossoNumero, 7) + QLatin1Char('-') + dv;
            cart = Z(t.Carteira, 3);
            // With a blank UsoBanco, uso is not assigned and keeps what the caller passed in.
            if (!cb.UsoBanco.trimmed().isEmpty())
                uso = Z(cb.UsoBanco, 7);
        } else if (cb.BancoCorrespondente == QLatin1String("422")) {
            nn = Z(t.Carteira, 2) + QLatin1Char('/') + AnoCorrente() + Z(t.NossoNumero, 8)
                 + DigitoModulo11Alternativo(t.NossoNumero, 9, false) + QLatin1Char('-') + dv;
            cart = Z(t.Carteira, 2);
            // Only the 422 arrangement has a default text for this field.
            uso = cb.UsoBanco.trimmed().isEmpty() ? QStringLiteral("CIP130") : cb.UsoBanco.trimmed();
        } else {
            nn = Z(t.Carteira, 2) + QLatin1Char('/') + Z(t.NossoNumero, 11) + QLatin1Char('-') + dv;
            cart = Z(t.Carteira, 2);
            uso = cb.UsoBanco;
        }
    };
    // Both file operations report false and leave their arguments untouched, whereas bank 021
    // throws for the same calls.
    c.GerarRemessa = [](TgbCobranca&, LinhasRemessa) { return false; };
    c.LerRetorno = [](TgbCobranca&, const LinhasCnab&) { return false; };
    return c;
}

} // namespace boletos::gbcob
