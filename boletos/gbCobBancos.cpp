// The bank classes whose rules fit a table row each; 237, 341/653, 104 and 021 have units of
// their own.
#include <QDate>

#include "boletos/gbCob.h"
#include "platform/core/Exceptions.h"

namespace boletos::gbcob {

namespace {

using T = const TgbTitulo&;
using S = QString&;

const TgbContaBancaria& conta(T t) { return t.Cedente.ContaBancaria; }
QString dv(T t) { return t.CalcularDigitoNossoNumero(); }
QString usoAparado(T t) { return conta(t).UsoBanco.trimmed(); }
QString uso7(T t, const QString& atual)
{
    return conta(t).UsoBanco.trimmed().isEmpty() ? atual : Z(conta(t).UsoBanco, 7);
}

// The rule of 707, 246, 212, 643, 224 and 604.
QString digitoAgenciaCarteira(T t)
{
    return DigitoModulo10(Z(conta(t).CodigoAgencia, 4) + Z(t.Carteira, 3) + Z(t.NossoNumero, 10));
}
QString livreAgenciaCarteiraConvenio(T t)
{
    return Z(conta(t).CodigoAgencia, 4) + Z(t.Carteira, 3) + Z(t.Cedente.CodigoConvenio, 7)
           + Z(t.NossoNumero, 10) + dv(t);
}

QString digitoReal(T t)
{
    return DigitoModulo10(Z(t.NossoNumero, 15) + Z(conta(t).CodigoAgencia, 4) + Z(conta(t).NumeroConta, 7));
}

QString codigoSicredi(T t)
{
    const QString c = Z(t.Cedente.CodigoCedente, 5);
    return c == QLatin1String("00000") ? Z(conta(t).NumeroConta, 5) : c;
}

QString digitoSicoob(T t)
{
    const QString x = Z(conta(t).CodigoAgencia, 4)
                      + Z(Z(t.Cedente.CodigoCedente, 9) + Z(t.Cedente.DigitoCodigoCedente, 1), 10)
                      + Z(t.NossoNumero, 7);
    static const int pesos[4] = {3, 1, 9, 7};
    int soma = 0;
    for (int i = 0; i < x.size(); ++i)
        soma += DigitoDe(x[i], x) * pesos[i % 4];
    const int r = soma % 11;
    return QString::number(r <= 1 ? 0 : 11 - r);
}

QString digitoRural(T t)
{
    const TgbContaBancaria& c = conta(t);
    const int r = DigitoModulo10Pesos1973(Z(c.CodigoAgencia, 4) + Z(c.TipoContrato, 2) + Z(c.NumeroContrato, 7)
                                          + Z(c.DigitoContrato, 1) + Z(t.NossoNumero, 7)).toInt();
    return QString::number(r == 0 ? 0 : 10 - r);
}

QString digitoUnibanco2(T t) { return DigitoModulo11(QLatin1Char('1') + Z(t.NossoNumero, 10) + dv(t)); }

// The CNAB operations of the banks that offer no CNAB files.
void semCnab(TgbClasseBanco& c, bool responde, const QString& textoRetorno = QStringLiteral("retorno"))
{
    if (responde) {
        c.GerarRemessa = [](TgbCobranca&, LinhasRemessa) { return false; };
        c.LerRetorno = [](TgbCobranca&, const LinhasCnab&) { return false; };
        return;
    }
    const QString codigo = c.Nome.right(3);
    const auto nome = c.GetNomeBanco;
    c.GerarRemessa = [codigo, nome](TgbCobranca&, LinhasRemessa) -> bool {
        throw core::Exception(QStringLiteral("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                                  .arg(codigo, nome()));
    };
    c.LerRetorno = [codigo, nome, textoRetorno](TgbCobranca&, const LinhasCnab&) -> bool {
        throw core::Exception(QStringLiteral("Processamento de arquivo %1 não está disponível para o banco %2 - %3")
                                  .arg(textoRetorno, codigo, nome()));
    };
}

TgbClasseBanco nova(const QString& codigo, const QString& nome)
{
    TgbClasseBanco c;
    c.Nome = QStringLiteral("TgbBanco") + codigo;
    c.GetNomeBanco = [nome] { return nome; };
    return c;
}

} // namespace

QString AnoCorrente() { return core::FormatDateTime(QStringLiteral("yy"), core::Date()); }

QString DigitoBradesco(const QString& x)
{
    const int r = DigitoModulo11Base(x, 7, true).toInt();
    if (r == 0)
        return QStringLiteral("0");
    if (r == 1)
        return QStringLiteral("P");
    return QString::number(11 - r);
}

QString CodigoCedente7(const QString& cc)
{
    return cc.size() > 7 ? cc : cc.rightJustified(7, QLatin1Char('0'));
}

TgbClasseBanco Classe(const QString& codigo)
{
    const int n = codigo.toInt();
    switch (n) {
    case 237: return Classe237();
    case 341: case 653: return Classe341ou653(codigo);
    case 104: return Classe104();
    case 21: return Classe021();
    default: break;
    }
    TgbClasseBanco c;
    switch (n) {
    case 707: case 246: case 212: case 643: case 224: case 604: {
        static const QMap<int, QString> nomes = {
            {707, QStringLiteral("DAYCOVAL")}, {246, QStringLiteral("ABC do Brasil")},
            {212, QStringLiteral(" Banco Original S/A")}, {643, QStringLiteral("Banco Pine S/A")},
            {224, QStringLiteral("BANCO FIBRA")}, {604, QStringLiteral("BANCO INDUSTRIAL DO BRASIL")}};
        c = nova(codigo, nomes.value(n));
        c.CalcularDigitoNossoNumero = digitoAgenciaCarteira;
        c.GetCampoLivreCodigoBarra = livreAgenciaCarteiraConvenio;
        c.FormatarBoleto = [n](T t, S ag, S nn, S cart, S esp, S uso) {
            const TgbContaBancaria& cb = conta(t);
            const QString a4 = Z(cb.CodigoAgencia, 4), cc = t.Cedente.CodigoCedente, dcc = t.Cedente.DigitoCodigoCedente;
            const QString n10 = Z(t.Carteira, 3) + QLatin1Char('/') + Z(t.NossoNumero, 10);
            esp = QStringLiteral("DM");
            cart = Z(t.Carteira, 3);
            switch (n) {
            case 707:
                ag = a4 + QLatin1Char('-') + cb.DigitoAgencia + QLatin1Char('/') + Z(cc, 7) + QLatin1Char('-') + dcc;
                nn = a4 + cb.DigitoAgencia + QLatin1Char('/') + n10 + QLatin1Char('-') + dv(t);
                uso = cb.UsoBanco;
                break;
            case 246: case 212:
                ag = Z(cb.CodigoAgencia, 5) + QLatin1Char('/') + Z(cc, 8) + dcc;
                nn = a4 + Z(cb.DigitoAgencia, 1) + QLatin1Char('/') + n10 + QLatin1Char('-') + dv(t);
                uso = usoAparado(t);
                break;
            case 643:
                ag = a4 + QLatin1Char('/') + Z(cc, 7);
                nn = a4 + QLatin1Char('/') + n10 + dv(t);
                uso = cb.UsoBanco;
                break;
            case 224:
                ag = a4 + QLatin1Char('/') + Z(cc, 9) + dcc;
                nn = a4 + QLatin1Char('/') + n10 + QLatin1Char('-') + dv(t);
                uso = cb.UsoBanco;
                break;
            default:   // 604
                ag = a4 + Z(cb.DigitoAgencia, 1) + QLatin1Char('/') + Z(cc, 8) + Z(dcc, 1);
                nn = a4 + Z(cb.DigitoAgencia, 1) + QLatin1Char('/') + n10 + QLatin1Char('-') + dv(t);
                uso = usoAparado(t);
                break;
            }
        };
        semCnab(c, n == 707 || n == 224, n == 604 ? QStringLiteral("remessa") : QStringLiteral("retorno"));
        return c;
    }
    case 1:
        c = nova(codigo, QStringLiteral("Banco do Brasil SA"));
        c.CalcularDigitoNossoNumero = [](T t) {
            return DigitoModulo11(Z(t.NossoNumero, t.Cedente.CodigoConvenio.size() == 7 ? 17 : 11));
        };
        c.GetCampoLivreCodigoBarra = [](T t) {
            if (t.Cedente.CodigoConvenio.size() == 7)
                return QStringLiteral("000000") + Z(t.NossoNumero, 17) + Z(t.Carteira, 2);
            return Z(t.NossoNumero, 11) + Z(conta(t).CodigoAgencia, 4) + Z(t.Cedente.CodigoCedente, 8) + Z(t.Carteira, 2);
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('-') + conta(t).DigitoAgencia + QLatin1Char('/')
                 + Z(t.Cedente.CodigoCedente, 8) + QLatin1Char('-') + t.Cedente.DigitoCodigoCedente;
            nn = Z(t.NossoNumero, t.Cedente.CodigoConvenio.size() == 7 ? 17 : 11);
            if (conta(t).ImprimirDigitoBoleto == 1)
                nn += QLatin1Char('-') + dv(t);
            cart = Z(t.Carteira, 2);
            esp = QStringLiteral("DM");
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 4:
        c = nova(codigo, QStringLiteral("BANCO DO NORDESTE"));
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Z(t.NossoNumero, 7)); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            return Z(conta(t).CodigoAgencia, 4) + Z(conta(t).NumeroConta, 7) + Z(conta(t).DigitoConta, 1)
                   + Z(t.NossoNumero, 7) + Z(dv(t), 1) + Z(t.Carteira, 2) + QStringLiteral("000");
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('-') + conta(t).DigitoAgencia + QLatin1Char('/')
                 + Z(t.Cedente.CodigoCedente, 7) + QLatin1Char('-') + t.Cedente.DigitoCodigoCedente;
            nn = Z(t.NossoNumero, 7) + QLatin1Char('-') + dv(t);
            cart = Z(t.Carteira, 2);
            esp = QStringLiteral("DM");
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 275: case 356:
        c = nova(codigo, n == 275 ? QStringLiteral("Banco Real S.A.") : QStringLiteral("Banco Real ABN AMRO"));
        c.CalcularDigitoNossoNumero = digitoReal;
        if (n == 275) {
            c.GetCampoLivreCodigoBarra = [](T t) {
                return Z(conta(t).CodigoAgencia, 4) + Z(conta(t).NumeroConta, 7) + Z(conta(t).DigitoConta, 1)
                       + Z(t.NossoNumero, 13);
            };
            c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
                ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + Z(conta(t).NumeroConta, 7) + QLatin1Char('-')
                     + conta(t).DigitoConta;
                nn = Z(t.NossoNumero, 15) + QLatin1Char('-') + dv(t);
                cart = Z(t.Carteira, 1);
                esp = QString();
                uso = usoAparado(t);
            };
        } else {
            c.GetCampoLivreCodigoBarra = [](T t) {
                const QString ag = Z(conta(t).CodigoAgencia, 4), ct = Z(conta(t).NumeroConta, 7);
                return ag + ct + DigitoModulo10(Z(t.NossoNumero, 13) + ag + ct) + Z(t.NossoNumero, 13);
            };
            c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
                const QString a4 = Z(conta(t).CodigoAgencia, 4), ct = Z(conta(t).NumeroConta, 7);
                ag = a4 + QLatin1Char('/') + ct + QLatin1Char('-') + DigitoModulo10(Z(t.NossoNumero, 7) + a4 + ct);
                nn = Z(t.NossoNumero, 7);
                cart = Z(t.Carteira, 2);
                esp = QStringLiteral("DM");
                uso = usoAparado(t);
            };
        }
        semCnab(c, false);
        return c;
    case 33:
        c = nova(codigo, QStringLiteral("Santander"));
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Z(t.NossoNumero, t.NossoNumero.size() > 7 ? 12 : 7)); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            const QString n = t.NossoNumero.size() > 7 ? Z(t.NossoNumero, 12) : QStringLiteral("00000") + Z(t.NossoNumero, 7);
            return QLatin1Char('9') + Z(t.Cedente.CodigoCedente, 7) + n + dv(t) + QLatin1Char('0') + Z(t.Carteira, 3);
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            const QString& cc = t.Cedente.CodigoCedente;
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + Z(cc, cc.size() > 7 ? 9 : 7);
            nn = Z(t.NossoNumero, t.NossoNumero.size() > 7 ? 12 : 7) + QLatin1Char('-') + dv(t);
            cart = Z(t.Carteira, 3);
            esp = QStringLiteral("DM");
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 453:
        c = nova(codigo, QStringLiteral("BANCO RURAL"));
        c.CalcularDigitoNossoNumero = digitoRural;
        c.GetCampoLivreCodigoBarra = [](T t) {
            const TgbContaBancaria& cb = conta(t);
            return QLatin1Char('0') + Z(cb.CodigoAgencia, 3) + Z(cb.TipoContrato, 2) + Z(cb.NumeroContrato, 7)
                   + Z(cb.DigitoContrato, 1) + Z(t.NossoNumero, 7) + Z(dv(t), 1) + QStringLiteral("000");
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            const TgbContaBancaria& cb = conta(t);
            ag = Z(cb.CodigoAgencia, 4) + QLatin1Char(' ') + Z(cb.TipoConta, 2) + QLatin1Char('.')
                 + Z(cb.NumeroConta, 7) + QLatin1Char('-') + cb.DigitoConta;
            nn = Z(t.NossoNumero, 7) + QLatin1Char('-') + dv(t);
            cart = QStringLiteral("CV");
            esp = QStringLiteral("DM");
            uso = Z(cb.UsoBanco, 10);
        };
        semCnab(c, false);
        return c;
    case 422:
        c = nova(codigo, QStringLiteral("Banco Safra"));
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11Alternativo(Z(t.NossoNumero, 8), 9, false); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            return QLatin1Char('7') + Z(conta(t).CodigoAgencia, 5) + Z(conta(t).NumeroConta, 8)
                   + Z(t.Cedente.DigitoCodigoCedente, 1) + Z(t.NossoNumero, 8) + Z(dv(t), 1) + QLatin1Char('2');
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 5) + QLatin1Char('/') + Z(t.Cedente.CodigoCedente, 8) + QLatin1Char('-')
                 + Z(t.Cedente.DigitoCodigoCedente, 1);
            nn = Z(t.NossoNumero, 8) + QLatin1Char('-') + dv(t);
            cart = Z(t.Carteira, 2);
            esp = QStringLiteral("DM");
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 399:
        c = nova(codigo, QStringLiteral("HSBC"));
        // Day of the year and the last digit of the year ("DDDY"), the Julian date the bank prints.
        c.DataJuliano = [](core::TDateTime d) {
            const QDate data = d.date();
            return data.dayOfYear() * 10 + data.year() % 10;
        };
        c.CalcularDigitoNossoNumero = [](T t) {
            return t.CobrancaRegistrada != 0 ? DigitoModulo11Base(Z(t.NossoNumero, 10), 7, false)
                                             : DigitoModulo11(t.NossoNumero);
        };
        c.GetCampoLivreCodigoBarra = [](T t) {
            const TgbContaBancaria& cb = conta(t);
            if (t.CobrancaRegistrada != 0) {
                const QString contaTexto = cb.BancoCorrespondente == QLatin1String("637") && cb.DigitoConta.size() == 1
                                               ? Z(cb.NumeroConta, 6) + cb.DigitoConta
                                               : Z(cb.NumeroConta, 5) + Z(cb.DigitoConta, 2);
                return Z(t.NossoNumero, 10) + DigitoModulo11Base(Z(t.NossoNumero, 10), 7, false)
                       + Z(cb.CodigoAgencia, 4) + contaTexto + QStringLiteral("001");
            }
            return Z(t.Cedente.CodigoCedente, 7) + Z(t.NossoNumero.left(std::max<int>(0, int(t.NossoNumero.size()) - 3)), 13)
                   + Z(t.DataJuliana, 4) + QLatin1Char('2');
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            esp = QString();
            if (t.CobrancaRegistrada != 1)
                return;
            const TgbContaBancaria& cb = conta(t);
            if (cb.BancoCorrespondente == QLatin1String("637") && cb.DigitoConta.size() == 1)
                ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('/') + Z(cb.NumeroConta, 6) + QLatin1Char('-') + cb.DigitoConta;
            else
                ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('/') + Z(cb.NumeroConta, 5) + QLatin1Char('-') + Z(cb.DigitoConta, 2);
            nn = Z(t.NossoNumero, 10) + QLatin1Char('-') + dv(t);
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 479:
        c = nova(codigo, QStringLiteral("Bank Boston"));
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Z(t.NossoNumero, 8)); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            return Z(t.Cedente.CodigoCedente, 9) + Z(t.NossoNumero, 14) + dv(t) + QLatin1Char('8');
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = conta(t).CodigoAgencia + QLatin1Char('/') + t.Cedente.CodigoCedente;
            nn = B(t.NossoNumero, 14) + QLatin1Char('-') + dv(t);
            cart = L(t.Carteira, 3);
            esp = QStringLiteral("DM");
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 409:
        c = nova(codigo, QStringLiteral("UNIBANCO"));
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Z(t.NossoNumero, 10)); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            return QStringLiteral("04") + core::FormatDateTime(QStringLiteral("yymmdd"), t.DataVencimento)
                   + Z(conta(t).CodigoAgencia, 4) + Z(conta(t).DigitoAgencia, 1) + Z(t.NossoNumero, 10) + dv(t)
                   + digitoUnibanco2(t);
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = B(conta(t).CodigoAgencia, 4) + QLatin1Char('-') + Z(conta(t).DigitoAgencia, 1) + QLatin1Char('/')
                 + Z(t.Cedente.CodigoCedente, 6) + QLatin1Char('-') + Z(t.Cedente.DigitoCodigoCedente, 1);
            nn = QStringLiteral("1/") + Z(t.NossoNumero, 10) + dv(t) + QLatin1Char('/') + digitoUnibanco2(t);
            cart = L(t.Carteira, 3);
            esp = QStringLiteral("DM");
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 347:
        c = nova(codigo, QStringLiteral("SUDAMERIS"));
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Z(t.Carteira, 2) + Z(t.NossoNumero, 6)); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            const QString ag = Z(conta(t).CodigoAgencia, 4), cc = Z(t.Cedente.CodigoCedente, 7);
            return ag + cc + DigitoModulo10(Z(t.NossoNumero, 13) + ag + cc) + Z(t.NossoNumero, 13);
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            const QString a4 = Z(conta(t).CodigoAgencia, 4), cc = Z(t.Cedente.CodigoCedente, 7);
            ag = a4 + QLatin1Char('.') + cc + QLatin1Char('.') + DigitoModulo10(Z(t.NossoNumero, 13) + a4 + cc);
            nn = Z(t.NossoNumero, 13);
            cart = L(t.Carteira, 2);
            switch (t.EspecieDocumento) {
            case edDuplicataMercantil: case edDuplicataMercantialIndicacao: esp = QStringLiteral("01"); break;
            case edDuplicataServico: case edDuplicataServicoIndicacao: esp = QStringLiteral("08"); break;
            case edNotaSeguro: esp = QStringLiteral("03"); break;
            case edRecibo: esp = QStringLiteral("05"); break;
            default: esp = QString(); break;
            }
            uso = usoAparado(t);
        };
        semCnab(c, false, QStringLiteral("remessa"));
        return c;
    case 745:
        c = nova(codigo, QStringLiteral("CITIBANK"));
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Z(t.NossoNumero, 11)); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            return QLatin1Char('3') + Z(t.Carteira, 3) + Z(t.Cedente.CodigoConvenio.trimmed(), 9) + Z(t.NossoNumero, 11)
                   + DigitoModulo11(Z(t.NossoNumero, 11));
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + Z(t.Cedente.CodigoConvenio.trimmed(), 9);
            nn = Z(t.NossoNumero, 10) + QLatin1Char('-') + dv(t);
            if (t.EspecieDocumento == edDuplicataMercantil)
                esp = QStringLiteral("DM");
            else if (t.EspecieDocumento == edDuplicataMercantialIndicacao)
                esp = QStringLiteral("DMI");
            uso = usoAparado(t);
        };
        semCnab(c, false);
        return c;
    case 748:
        c = nova(codigo, QStringLiteral("SICREDI"));
        c.CalcularDigitoNossoNumero = [](T t) {
            return DigitoModulo11(Z(conta(t).CodigoAgencia, 4) + Z(conta(t).PostoAgencia, 2) + codigoSicredi(t)
                                  + Z(t.NossoNumero, 8));
        };
        c.GetCampoLivreCodigoBarra = [](T t) {
            const QString campo = (t.CobrancaRegistrada == 1 ? QStringLiteral("1") : QStringLiteral("3"))
                                  + Z(t.Carteira, 1) + Z(t.NossoNumero + dv(t), 9) + Z(conta(t).CodigoAgencia, 4)
                                  + Z(conta(t).PostoAgencia, 2) + codigoSicredi(t) + QStringLiteral("10");
            return campo + DigitoModulo11(campo);
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('.') + conta(t).PostoAgencia + QLatin1Char('.')
                 + Z(t.Cedente.CodigoCedente, 5);
            nn = Z(t.NossoNumero.left(2), 2) + QLatin1Char('/') + Z(t.NossoNumero.mid(2, 6), 6) + QLatin1Char('-') + dv(t);
            cart = Z(t.Carteira, 3);
            esp = QStringLiteral("DM");
            uso = uso7(t, uso);
        };
        semCnab(c, true);
        return c;
    case 756:
        c = nova(codigo, QStringLiteral("SICOOB"));
        c.CalcularDigitoNossoNumero = digitoSicoob;
        c.GetCampoLivreCodigoBarra = [](T t) {
            return Z(t.Carteira, 1) + Z(conta(t).CodigoAgencia, 4) + Z(t.Carteira, 2)
                   + Z(RemoverZerosEsquerda(t.Cedente.CodigoCedente), 6) + Z(t.Cedente.DigitoCodigoCedente, 1)
                   + Z(t.NossoNumero, 7) + Z(dv(t), 1) + AjustarTexto(t.Parcela, 3, true, QLatin1Char('0'));
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + Z(RemoverZerosEsquerda(t.Cedente.CodigoCedente), 6)
                 + t.Cedente.DigitoCodigoCedente;
            nn = Z(t.NossoNumero, 7);
            if (conta(t).ImprimirDigitoBoleto == 1)
                nn += QLatin1Char('-') + dv(t);
            cart = Z(t.Carteira, 1);
            esp = QStringLiteral("DM");
            uso = usoAparado(t);
        };
        semCnab(c, true);
        return c;
    case 329: case 457: case 94: {
        c = nova(codigo, n == 329 ? QStringLiteral("QI SCD") : n == 457 ? QStringLiteral("UY3") : QStringLiteral("Banco FINAXIS"));
        c.CalcularDigitoNossoNumero = [n](T t) { return DigitoBradesco(Z(t.Carteira, 2) + Z(t.NossoNumero, n == 94 ? 10 : 11)); };
        if (n == 94)
            c.GetCampoLivreCodigoBarra = [](T t) {
                return Z(t.Cedente.CodigoCedente, 12) + Z(t.NossoNumero, 10) + Z(t.Carteira, 2) + QLatin1Char('3');
            };
        else
            c.GetCampoLivreCodigoBarra = [](T t) {
                return Z(conta(t).CodigoAgencia, 4) + Z(t.Carteira, 2) + Z(t.NossoNumero, 11) + Z(conta(t).NumeroConta, 7)
                       + QLatin1Char('0');
            };
        c.FormatarBoleto = [n](T t, S ag, S nn, S cart, S esp, S uso) {
            const TgbContaBancaria& cb = conta(t);
            const QString w7 = CodigoCedente7(t.Cedente.CodigoCedente), dcc = t.Cedente.DigitoCodigoCedente;
            esp = QStringLiteral("DM");
            if (n == 329) {
                ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('/') + w7 + QLatin1Char('-') + dcc;
                nn = Z(t.NossoNumero.left(11), 11) + QLatin1Char('-') + dv(t);
                cart = Z(t.Carteira, 3);
                uso = uso7(t, uso);
            } else if (n == 457) {
                ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('-') + cb.DigitoAgencia + QLatin1Char('/') + w7 + QLatin1Char('-') + dcc;
                nn = Z(t.Carteira, 2) + QLatin1Char('/') + Z(t.NossoNumero, 11) + QLatin1Char('-') + dv(t);
                cart = Z(t.Carteira, 2);
                uso = cb.UsoBanco;
            } else {
                ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('-') + cb.DigitoAgencia + QLatin1Char('/') + w7 + QLatin1Char('-') + dcc;
                nn = Z(t.NossoNumero.left(10), 10) + QLatin1Char('-') + dv(t);
                cart = Z(t.Carteira, 2);
                uso = uso7(t, uso);
            }
        };
        semCnab(c, true);
        return c;
    }
    default:
        throw core::Exception(QStringLiteral("Banco sem classe: ") + codigo);
    }
}

} // namespace boletos::gbcob
