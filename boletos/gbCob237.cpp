// Bank 237 with the correspondent-bank arrangements of its beneficiaries (320, 422, 229, 707).
#include "boletos/gbCob.h"

namespace boletos::gbcob {

namespace {

const TgbContaBancaria& conta(const TgbTitulo& t) { return t.Cedente.ContaBancaria; }

QString nossoNumero422(const TgbTitulo& t)
{
    const QString n8 = Z(t.NossoNumero, 8);
    return n8 + DigitoModulo11Alternativo(n8, 9, false);
}

} // namespace

TgbClasseBanco Classe237()
{
    TgbClasseBanco c;
    c.Nome = QStringLiteral("TgbBanco237");
    c.GetNomeBanco = [] { return QStringLiteral("BRADESCO S.A."); };
    c.CalcularDigitoNossoNumero = [](const TgbTitulo& t) {
        const QString& corresp = conta(t).BancoCorrespondente;
        if (corresp == QLatin1String("320"))
            return DigitoBradesco(Z(t.Carteira, 2) + Z(conta(t).CodigoAgenciaCorrespondente, 2) + Z(t.NossoNumero, 9));
        if (corresp == QLatin1String("422"))
            return DigitoBradesco(Z(t.Carteira, 2) + AnoCorrente() + nossoNumero422(t));
        return DigitoBradesco(Z(t.Carteira, 2) + Z(t.NossoNumero, 11));
    };
    c.GetCampoLivreCodigoBarra = [](const TgbTitulo& t) {
        const TgbContaBancaria& cb = conta(t);
        const QString inicio = Z(cb.CodigoAgencia, 4) + Z(t.Carteira, 2);
        if (cb.BancoCorrespondente == QLatin1String("229") || cb.BancoCorrespondente == QLatin1String("707"))
            return inicio + Z(t.NossoNumero, 11) + Z(t.Cedente.CodigoCedente, 7) + QLatin1Char('0');
        if (cb.BancoCorrespondente == QLatin1String("422"))
            return inicio + AnoCorrente() + nossoNumero422(t) + Z(cb.NumeroConta, 7) + QLatin1Char('0');
        return inicio + Z(t.NossoNumero, 11) + Z(cb.NumeroConta, 7) + QLatin1Char('0');
    };
    c.FormatarBoleto = [](const TgbTitulo& t, QString& ag, QString& nn, QString& cart, QString& esp, QString& uso) {
        const TgbContaBancaria& cb = conta(t);
        const QString& cc = t.Cedente.CodigoCedente;
        ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('-') + cb.DigitoAgencia + QLatin1Char('/')
             + cc.rightJustified(std::max<int>(7, int(cc.size())), QLatin1Char('0')) + QLatin1Char('-')
             + t.Cedente.DigitoCodigoCedente;
        const QString dv = t.CalcularDigitoNossoNumero();
        esp = QStringLiteral("DM");
        if (cb.BancoCorrespondente.isEmpty() && cb.NossoNumeroRegraPadrao == 1) {
            nn = Z(t.Carteira, 3) + QLatin1Char('/') + Z(t.NossoNumero.left(4), 4) + QLatin1Char('/')
                 + Z(t.NossoNumero, 7) + QLatin1Char('-') + dv;
            cart = Z(t.Carteira, 3);
            if (!cb.UsoBanco.trimmed().isEmpty())
                uso = Z(cb.UsoBanco, 7);
        } else if (cb.BancoCorrespondente == QLatin1String("422")) {
            nn = Z(t.Carteira, 2) + QLatin1Char('/') + AnoCorrente() + Z(t.NossoNumero, 8)
                 + DigitoModulo11Alternativo(t.NossoNumero, 9, false) + QLatin1Char('-') + dv;
            cart = Z(t.Carteira, 2);
            uso = cb.UsoBanco.trimmed().isEmpty() ? QStringLiteral("CIP130") : cb.UsoBanco.trimmed();
        } else {
            nn = Z(t.Carteira, 2) + QLatin1Char('/') + Z(t.NossoNumero, 11) + QLatin1Char('-') + dv;
            cart = Z(t.Carteira, 2);
            uso = cb.UsoBanco;
        }
    };
    c.GerarRemessa = [](TgbCobranca&, LinhasRemessa) { return false; };
    c.LerRetorno = [](TgbCobranca&, const LinhasCnab&) { return false; };
    return c;
}

} // namespace boletos::gbcob
