// The bank classes whose rules fit a table row each; 237, 341/653, 104 and 021 have units of
// their own.
#include <QDate>
#include <QVarLengthArray>

#include "boletos/gbCob.h"
#include "core/Exceptions.h"

namespace boletos::gbcob {

namespace {

using T = const TgbTitulo&;
using S = QString&;

const TgbContaBancaria& conta(T t) { return t.Cedente.ContaBancaria; }
QString dv(T t) { return t.CalcularDigitoNossoNumero(); }
// "yymmdd", counted from the day number: a formatted local date-time would consult the time zone.
QString aammdd(core::TDateTime data)
{
    const QDate d = data.date();
    // Each part is split into tens and units, which supplies the leading zeros: 5 March 2024 gives
    // 24, 3, 5 and so "240305".
    const int partes[3] = {d.year() % 100, d.month(), d.day()};
    QChar texto[6];
    for (int i = 0; i < 3; ++i) {
        texto[2 * i] = QChar(u'0' + partes[i] / 10);
        texto[2 * i + 1] = QChar(u'0' + partes[i] % 10);
    }
    return QString(texto, 6);
}
QString usoAparado(T t) { return conta(t).UsoBanco.trimmed(); }
QString uso7(T t, const QString& atual)
{
    // With no text for the bank's use, the value passed in comes back unchanged. Callers write uso
    // = uso7(t, uso) to keep what was already there.
    return conta(t).UsoBanco.trimmed().isEmpty() ? atual : Z(conta(t).UsoBanco, 7);
}

// The rule of 707, 246, 212, 643, 224 and 604.
QString digitoAgenciaCarteira(T t)
{
    // Runs over 17 digits: 4 + 3 + 10.
    return DigitoModulo10(Juntar({Zp(conta(t).CodigoAgencia, 4), Zp(t.Carteira, 3), Zp(t.NossoNumero, 10)}));
}
TextoCurto livreAgenciaCarteiraConvenio(T t)
{
    // 4 + 3 + 7 + 10 and one check digit make the 25 places. The convênio stands in the field but
    // takes no part in the digit, which covers the other three.
    return Juntar({Zp(conta(t).CodigoAgencia, 4), Zp(t.Carteira, 3), Zp(t.Cedente.CodigoConvenio, 7), Zp(t.NossoNumero, 10),
                   Peca::Digito(t)});
}

QString digitoReal(T t)
{
    // Nosso número is fitted to 15 here, although the free fields of 275 and 356 carry it 13 wide.
    return DigitoModulo10(Juntar({Zp(t.NossoNumero, 15), Zp(conta(t).CodigoAgencia, 4), Zp(conta(t).NumeroConta, 7)}));
}

TextoCurto codigoSicredi(T t)
{
    TextoCurto c = Juntar({Zp(t.Cedente.CodigoCedente, 5)});
    // A code that comes out as all zeros counts as not filled in, and the account number takes its
    // place. The nosso número digit and the free field of 748 both call this, so they agree on
    // which of the two is used.
    return c.Vista() == u"00000" ? Juntar({Zp(conta(t).NumeroConta, 5)}) : c;
}

QString digitoSicoob(T t)
{
    // Builds 21 digits: agência(4), the cedente's code and its digit joined and fitted to 10,
    // nosso número(7). It needs a name of its own because x below is only a view into it.
    const TextoCurto numero = Juntar(
        {Zp(conta(t).CodigoAgencia, 4),
         Zp([&] { return Juntar({Zp(t.Cedente.CodigoCedente, 9), Zp(t.Cedente.DigitoCodigoCedente, 1)}); }, 10),
         Zp(t.NossoNumero, 7)});
    const QStringView x = numero;
    // The weights repeat from the left, so the fixed widths above matter: a field one place longer
    // would shift the weight of every digit after it.
    static const int pesos[4] = {3, 1, 9, 7};
    int soma = 0;
    for (int i = 0; i < x.size(); ++i)
        soma += DigitoDe(x[i], x) * pesos[i % 4];
    // For agência 0001, a zero cedente and nosso número 0000001, the ones fall on weights 7 and 3.
    // The sum is 10, the remainder 10 and the digit 1. Remainders 0 and 1 would give 11 and 10,
    // which are not single digits, so both become 0.
    const int r = soma % 11;
    return DigitoTexto(r <= 1 ? 0 : 11 - r);
}

QString digitoRural(T t)
{
    const TgbContaBancaria& c = conta(t);
    // The function returns its result as text, here used as a remainder over 21 digits:
    // agência(4), contract type(2), number(7), digit(1) and nosso número(7).
    const int r = DigitoModulo10Pesos1973(Juntar({Zp(c.CodigoAgencia, 4), Zp(c.TipoContrato, 2), Zp(c.NumeroContrato, 7),
                                                  Zp(c.DigitoContrato, 1), Zp(t.NossoNumero, 7)}))
                      .toInt();
    // A remainder of 4 gives 6. Zero is kept apart because 10 - 0 would need two places.
    return DigitoTexto(r == 0 ? 0 : 10 - r);
}

// The second digit covers the first: "1", nosso número(10) and then the ordinary check digit, in
// that order.
QString digitoUnibanco2(T t) { return DigitoModulo11(Juntar({u"1", Zp(t.NossoNumero, 10), Peca::Digito(t)})); }

// agência(4), a code(7), the modulo 10 of nosso número(13) agência code, nosso número(13): banks
// 356 and 347.
TextoCurto livreDigitoNoMeio(const QString& agencia, const QString& codigo, const QString& nossoNumero)
{
    // Both texts are fitted once and used twice, in the field and in the digit. The digit takes
    // nosso número first, while the field puts it last.
    const TextoCurto ag = Juntar({Zp(agencia, 4)}), cc = Juntar({Zp(codigo, 7)});
    return Juntar({ag, cc, [&] { return DigitoModulo10(Juntar({Zp(nossoNumero, 13), ag, cc})); }, Zp(nossoNumero, 13)});
}

// The CNAB operations of the banks that offer no CNAB files.
void semCnab(TgbClasseBanco& c, bool responde, const QString& textoRetorno = QStringLiteral("retorno"))
{
    // Chooses how the absence shows: with responde the operations quietly return false, otherwise
    // they throw a message that names the bank.
    if (responde) {
        c.GerarRemessa = [](TgbCobranca&, LinhasRemessa) { return false; };
        c.LerRetorno = [](TgbCobranca&, const LinhasCnab&) { return false; };
        return;
    }
    // Needs Nome already set and ending in the three-digit code: "TgbBanco001" gives "001".
    // GetNomeBanco must be set by now too, so call this after nova.
    const QString codigo = c.Nome.right(3);
    const auto nome = c.GetNomeBanco;
    // The code and the name function are captured as copies. A reference to c would dangle, as the
    // class is returned by value after this call.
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
    // Sets just the two members that semCnab relies on. The rules are left for the caller to fill
    // in.
    TgbClasseBanco c;
    c.Nome = QStringLiteral("TgbBanco") + codigo;
    c.GetNomeBanco = [nome] { return nome; };
    return c;
}

} // namespace

Peca Peca::Digito(const TgbTitulo& t)
{
    Peca p(QStringView{});
    // Keeps the title's address and puts off the calculation until the piece is written, so the
    // title must outlive the Juntar call that uses the piece.
    p.objeto_ = &t;
    p.calcula_ = [](const void* titulo, TextoCurto& saida) { saida << static_cast<const TgbTitulo*>(titulo)->CalcularDigitoNossoNumero(); };
    return p;
}

// A text written from its end towards its start: the pieces of Juntar, worked out last first,
// each laid where it goes with no second pass to put them in order.
class TextoAoContrario {
public:
    // Opens room for k characters just before those already written and returns its start. The
    // caller must fill all k of them, and the pointer holds only until the next call, which may
    // move the text to a larger block.
    QChar* Antes(qsizetype k)
    {
        if (k > inicio_)
            cresce(k);
        inicio_ -= k;
        return reinterpret_cast<QChar*>(base_ + inicio_);
    }
    // The text runs from inicio_ to the end of the buffer. What lies before inicio_ is unused room
    // and was never set.
    TextoCurto Texto() const { return TextoCurto(QStringView(base_ + inicio_, capacidade_ - inicio_)); }

private:
    void cresce(qsizetype k)
    {
        // Twice what is needed, so that repeated growth stays rare. With 90 characters in the
        // first 96 and 10 more wanted, the new block has 200 places and the text starts at 110,
        // then at 100 once Antes has taken its share.
        const qsizetype usados = capacidade_ - inicio_, nova = 2 * (usados + k);
        QString maior(nova, Qt::Uninitialized);
        char16_t* b = reinterpret_cast<char16_t*>(maior.data());
        // The old text goes to the far end, which leaves all the free room in front. It has to be
        // copied before longo_ is replaced, since base_ may point into the old longo_.
        std::copy_n(base_ + inicio_, usados, b + nova - usados);
        longo_ = std::move(maior);
        // b was taken from maior before the move. Moving a QString hands over its heap block, so
        // the pointer remains good while longo_ owns it.
        base_ = b;
        capacidade_ = nova;
        inicio_ = nova - usados;
    }
    static constexpr qsizetype Curto = 96;
    char16_t curto_[Curto];
    QString longo_;
    // Points into the object itself until the text outgrows curto_. A plain copy of the object
    // would therefore point into the buffer of the original.
    char16_t* base_ = curto_;
    // inicio_ equal to capacidade_ means that nothing has been written yet.
    qsizetype capacidade_ = Curto, inicio_ = Curto;
};

void Peca::EscreverAntes(TextoAoContrario& saida) const
{
    // A negative width means the text goes in whole, at its own length. Otherwise it takes exactly
    // largura_ places, fitted by the piece's side and filler.
    const auto lavra = [&](QStringView texto) {
        if (largura_ < 0)
            std::copy_n(texto.data(), texto.size(), saida.Antes(texto.size()));
        else
            EscreverAjustado(saida.Antes(largura_), texto, largura_, esquerda_, preenchimento_);
    };
    if (!calcula_) {
        lavra(texto_);
        return;
    }
    // The value is worked out in full before room is asked for, because an unfitted piece needs
    // its length first. It also leaves the shared buffer untouched while the calculation runs its
    // own Juntar.
    TextoCurto calculado;
    calcula_(objeto_, calculado);
    lavra(calculado);
}

TextoCurto Juntar(std::initializer_list<Peca> pecas)
{
    TextoAoContrario texto;
    // The step back happens inside the body, so the first piece is included and an empty list
    // writes nothing. As pieces are worked out from the last to the first, with several bad fields
    // it is the rightmost one that is reported.
    for (const Peca* p = pecas.end(); p != pecas.begin();)
        (--p)->EscreverAntes(texto);
    return texto.Texto();
}

QString AnoCorrente()
{
    // Counted from the day number: a formatted local date-time would consult the time zone.
    const int ano = core::Date().date().year() % 100;
    // The two digits are laid out one by one to keep the leading zero: 2007 gives 7 and then "07".
    const QChar digitos[2] = {QChar(u'0' + ano / 10), QChar(u'0' + ano % 10)};
    return QString(digitos, 2);
}

QString DigitoBradesco(QStringView x)
{
    // The result is used as a remainder, from which the digit is derived below: 2 gives 9 and 10
    // gives 1.
    const int r = DigitoModulo11Base(x, 7, true).toInt();
    if (r == 0)
        return QStringLiteral("0");
    // A remainder of 1 would give 10, which has no single digit, so a letter stands for it.
    // Callers must therefore treat the result as text, not as a number.
    if (r == 1)
        return QStringLiteral("P");
    return DigitoTexto(11 - r);
}

QString CodigoCedente7(const QString& cc)
{
    // Short codes get zeros in front, so "123" becomes "0000123". Longer ones are kept whole and
    // not cut.
    return cc.size() > 7 ? cc : cc.rightJustified(7, QLatin1Char('0'));
}

TgbClasseBanco Classe(const QString& codigo)
{
    // Text that is not a number gives 0, which matches no case and ends in the exception at the
    // bottom. The number only selects the case, while the text as passed goes into the class name.
    const int n = codigo.toInt();
    // These banks build their whole class elsewhere, so they return before the table below begins.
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
        // n is captured because the six banks share their digit and free field but not the printed
        // layout. The parts common to them are set first and the switch fills in the rest.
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
                // Agência is printed five wide here, but stays four wide within nosso número, as
                // in the digit's own calculation.
                ag = Z(cb.CodigoAgencia, 5) + QLatin1Char('/') + Z(cc, 8) + dcc;
                nn = a4 + Z(cb.DigitoAgencia, 1) + QLatin1Char('/') + n10 + QLatin1Char('-') + dv(t);
                uso = usoAparado(t);
                break;
            case 643:
                ag = a4 + QLatin1Char('/') + Z(cc, 7);
                // The digit follows nosso número directly, without the hyphen the other five put
                // before it.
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
        // 707 and 224 answer the CNAB operations with false, while the other four throw.
        semCnab(c, n == 707 || n == 224, n == 604 ? QStringLiteral("remessa") : QStringLiteral("retorno"));
        return c;
    }
    case 1:
        c = nova(codigo, QStringLiteral("Banco do Brasil SA"));
        c.CalcularDigitoNossoNumero = [](T t) {
            // A convênio of seven characters means a nosso número of 17 places, any other length
            // one of 11. The free field and the printed text test the same length, and all three
            // must agree.
            return DigitoModulo11(Juntar({Zp(t.NossoNumero, t.Cedente.CodigoConvenio.size() == 7 ? 17 : 11)}));
        };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // Both layouts fill 25 places: 6 + 17 + 2 with the long nosso número, 11 + 4 + 8 + 2
            // with the short one. The long form has no room for agência and cedente.
            if (t.Cedente.CodigoConvenio.size() == 7)
                return Juntar({u"000000", Zp(t.NossoNumero, 17), Zp(t.Carteira, 2)});
            return Juntar({Zp(t.NossoNumero, 11), Zp(conta(t).CodigoAgencia, 4), Zp(t.Cedente.CodigoCedente, 8), Zp(t.Carteira, 2)});
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('-') + conta(t).DigitoAgencia + QLatin1Char('/')
                 + Z(t.Cedente.CodigoCedente, 8) + QLatin1Char('-') + t.Cedente.DigitoCodigoCedente;
            nn = Z(t.NossoNumero, t.Cedente.CodigoConvenio.size() == 7 ? 17 : 11);
            // The check digit is printed only when the account asks for it. The free field of this
            // bank never holds it.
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
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Juntar({Zp(t.NossoNumero, 7)})); };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // 4 + 7 + 1 + 7 + 1 + 2 + 3 make the 25 places.
            return Juntar({Zp(conta(t).CodigoAgencia, 4), Zp(conta(t).NumeroConta, 7), Zp(conta(t).DigitoConta, 1),
                           Zp(t.NossoNumero, 7), Zp(Peca::Digito(t), 1), Zp(t.Carteira, 2), u"000"});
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
        // Both banks print or offer this digit, but neither free field uses it: 275 has none, and
        // 356 works out one of its own in livreDigitoNoMeio.
        c.CalcularDigitoNossoNumero = digitoReal;
        if (n == 275) {
            c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
                // 4 + 7 + 1 + 13 make the 25 places.
                return Juntar({Zp(conta(t).CodigoAgencia, 4), Zp(conta(t).NumeroConta, 7), Zp(conta(t).DigitoConta, 1),
                               Zp(t.NossoNumero, 13)});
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
                return livreDigitoNoMeio(conta(t).CodigoAgencia, conta(t).NumeroConta, t.NossoNumero);
            };
            c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
                const QString a4 = Z(conta(t).CodigoAgencia, 4), ct = Z(conta(t).NumeroConta, 7);
                // The digit covers nosso número, agência and conta, the same order as in the free
                // field, and is printed after the account rather than after nosso número.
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
        c.CalcularDigitoNossoNumero = [](T t) {
            // The length of nosso número decides the form: more than 7 characters are fitted to
            // 12, the rest to 7. The digit, the free field and the printed text repeat the same
            // test.
            return DigitoModulo11(Juntar({Zp(t.NossoNumero, t.NossoNumero.size() > 7 ? 12 : 7)}));
        };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // The free field always has 12 places for nosso número, so the short form gets five
            // zeros in front: "1234567" becomes "000001234567". Then 1 + 7 + 12 + 1 + 1 + 3 make
            // 25.
            const TextoCurto n = t.NossoNumero.size() > 7 ? Juntar({Zp(t.NossoNumero, 12)}) : Juntar({u"00000", Zp(t.NossoNumero, 7)});
            return Juntar({u"9", Zp(t.Cedente.CodigoCedente, 7), n, Peca::Digito(t), u"0", Zp(t.Carteira, 3)});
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
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            const TgbContaBancaria& cb = conta(t);
            // Agência takes three places here, after the fixed zero, but four in digitoRural. The
            // whole is 1 + 3 + 2 + 7 + 1 + 7 + 1 + 3 = 25.
            return Juntar({u"0", Zp(cb.CodigoAgencia, 3), Zp(cb.TipoContrato, 2), Zp(cb.NumeroContrato, 7),
                           Zp(cb.DigitoContrato, 1), Zp(t.NossoNumero, 7), Zp(Peca::Digito(t), 1), u"000"});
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
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11Alternativo(Juntar({Zp(t.NossoNumero, 8)}), 9, false); };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // 1 + 5 + 8 + 1 + 8 + 1 + 1 make the 25 places. The digit after the account is that of
            // the cedente's code.
            return Juntar({u"7", Zp(conta(t).CodigoAgencia, 5), Zp(conta(t).NumeroConta, 8), Zp(t.Cedente.DigitoCodigoCedente, 1),
                           Zp(t.NossoNumero, 8), Zp(Peca::Digito(t), 1), u"2"});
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
            // Multiplying by ten makes room for the year's digit: 1 February 2024 is day 32 and
            // gives 324, which fills four places as 0324.
            return data.dayOfYear() * 10 + data.year() % 10;
        };
        c.CalcularDigitoNossoNumero = [](T t) {
            // Registered titles use nosso número fitted to 10 and weights of base 7. The others
            // use the plain modulo 11 over nosso número as it comes, with no fitting.
            return t.CobrancaRegistrada != 0 ? DigitoModulo11Base(Juntar({Zp(t.NossoNumero, 10)}), 7, false)
                                             : DigitoModulo11(t.NossoNumero);
        };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            const TgbContaBancaria& cb = conta(t);
            if (t.CobrancaRegistrada != 0) {
                // Either form takes seven places: number(6) and one digit for correspondent 637,
                // number(5) and digit(2) otherwise. A digit of another length falls back to the
                // second form even for 637.
                const TextoCurto contaTexto = cb.BancoCorrespondente == QLatin1String("637") && cb.DigitoConta.size() == 1
                                                  ? Juntar({Zp(cb.NumeroConta, 6), cb.DigitoConta})
                                                  : Juntar({Zp(cb.NumeroConta, 5), Zp(cb.DigitoConta, 2)});
                // 10 + 1 + 4 + 7 + 3 make the 25 places.
                return Juntar({Zp(t.NossoNumero, 10),
                               [&] { return DigitoModulo11Base(Juntar({Zp(t.NossoNumero, 10)}), 7, false); },
                               Zp(cb.CodigoAgencia, 4), contaTexto, u"001"});
            }
            // The last three characters of nosso número are left out and the rest fitted to 13, so
            // "1234567890123" goes in as "0001234567890". The max keeps the length from going
            // negative when there are fewer than three. In all, 7 + 13 + 4 + 1 = 25.
            return Juntar({Zp(t.Cedente.CodigoCedente, 7),
                           Zp(QStringView(t.NossoNumero).first(std::max<qsizetype>(0, t.NossoNumero.size() - 3)), 13),
                           Zp(t.DataJuliana, 4), u"2"});
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            esp = QString();
            // For any value but 1 only esp is cleared, and the other texts keep what the caller
            // had in them. cart is not set in either case.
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
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Juntar({Zp(t.NossoNumero, 8)})); };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // 9 + 14 + 1 + 1 make the 25 places. Nosso número is 14 wide here but 8 wide in the
            // digit's calculation.
            return Juntar({Zp(t.Cedente.CodigoCedente, 9), Zp(t.NossoNumero, 14), Peca::Digito(t), u"8"});
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            // Agência and code are printed as they come, with no fitting.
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
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Juntar({Zp(t.NossoNumero, 10)})); };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // The due date is part of this free field, so a changed due date changes the barcode
            // beyond its own date. 2 + 6 + 4 + 1 + 10 + 1 + 1 make the 25 places, the last two
            // being both check digits.
            return Juntar({u"04", [&] { return aammdd(t.DataVencimento); },
                           Zp(conta(t).CodigoAgencia, 4), Zp(conta(t).DigitoAgencia, 1), Zp(t.NossoNumero, 10), Peca::Digito(t),
                           [&] { return digitoUnibanco2(t); }});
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
        // This digit covers carteira and a six-place nosso número. The free field does not use it
        // and takes its own modulo 10 over 13 places.
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Juntar({Zp(t.Carteira, 2), Zp(t.NossoNumero, 6)})); };
        c.GetCampoLivreCodigoBarra = [](T t) {
            return livreDigitoNoMeio(conta(t).CodigoAgencia, t.Cedente.CodigoCedente, t.NossoNumero);
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            const QString a4 = Z(conta(t).CodigoAgencia, 4), cc = Z(t.Cedente.CodigoCedente, 7);
            // Repeats the calculation of livreDigitoNoMeio, with the same widths and order, so the
            // printed digit matches the one in the barcode. A change to one has to be made in the
            // other.
            ag = a4 + QLatin1Char('.') + cc + QLatin1Char('.') + DigitoModulo10(Z(t.NossoNumero, 13) + a4 + cc);
            nn = Z(t.NossoNumero, 13);
            cart = L(t.Carteira, 2);
            // This bank prints the numeric code of the kind instead of "DM". A kind not listed
            // leaves the text empty.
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
        c.CalcularDigitoNossoNumero = [](T t) { return DigitoModulo11(Juntar({Zp(t.NossoNumero, 11)})); };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // The convênio is trimmed before it is fitted, so that surrounding blanks take none of
            // its nine places. 1 + 3 + 9 + 11 + 1 make 25.
            return Juntar({u"3", Zp(t.Carteira, 3), Zp(QStringView(t.Cedente.CodigoConvenio).trimmed(), 9), Zp(t.NossoNumero, 11),
                           [&] { return DigitoModulo11(Juntar({Zp(t.NossoNumero, 11)})); }});
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('/') + Z(t.Cedente.CodigoConvenio.trimmed(), 9);
            nn = Z(t.NossoNumero, 10) + QLatin1Char('-') + dv(t);
            // Only these two kinds set esp. For any other it keeps the caller's text, and cart is
            // left alone throughout.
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
            // Runs over 19 digits: agência(4), posto(2), the code or account from codigoSicredi(5)
            // and nosso número(8).
            return DigitoModulo11(Juntar({Zp(conta(t).CodigoAgencia, 4), Zp(conta(t).PostoAgencia, 2),
                                          [&] { return codigoSicredi(t); }, Zp(t.NossoNumero, 8)}));
        };
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // The first 24 places are joined on their own because the last one is a modulo 11 over
            // all of them: 1 + 1 + 9 + 4 + 2 + 5 + 2, then the digit. The nine hold nosso número
            // with its own check digit, so one digit is nested in the other.
            const TextoCurto campo = Juntar({t.CobrancaRegistrada == 1 ? u"1" : u"3", Zp(t.Carteira, 1),
                                             Zp([&] { return Juntar({t.NossoNumero, Peca::Digito(t)}); }, 9),
                                             Zp(conta(t).CodigoAgencia, 4), Zp(conta(t).PostoAgencia, 2),
                                             [&] { return codigoSicredi(t); }, u"10"});
            return Juntar({campo, DigitoModulo11(campo)});
        };
        c.FormatarBoleto = [](T t, S ag, S nn, S cart, S esp, S uso) {
            ag = Z(conta(t).CodigoAgencia, 4) + QLatin1Char('.') + conta(t).PostoAgencia + QLatin1Char('.')
                 + Z(t.Cedente.CodigoCedente, 5);
            // Splits nosso número as two, six and the digit: "24200001" is printed as "24/200001-"
            // followed by the digit.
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
        c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
            // Leading zeros are removed from the cedente's code before it is fitted to six, so
            // "000123456" goes in as "123456". Carteira appears twice, one and two wide. In all, 1
            // + 4 + 2 + 6 + 1 + 7 + 1 + 3 = 25.
            return Juntar({Zp(t.Carteira, 1), Zp(conta(t).CodigoAgencia, 4), Zp(t.Carteira, 2),
                           Zp([&] { return RemoverZerosEsquerda(t.Cedente.CodigoCedente); }, 6), Zp(t.Cedente.DigitoCodigoCedente, 1),
                           Zp(t.NossoNumero, 7), Zp(Peca::Digito(t), 1), Peca(t.Parcela).Ajustada(3, true, QLatin1Char('0'))});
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
        c.CalcularDigitoNossoNumero = [n](T t) {
            // Nosso número is 10 wide for bank 94 and 11 for the other two, as in the free fields
            // below. The result may be "P", which is printed but never enters those fields.
            return DigitoBradesco(Juntar({Zp(t.Carteira, 2), Zp(t.NossoNumero, n == 94 ? 10 : 11)}));
        };
        if (n == 94)
            c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
                // 12 + 10 + 2 + 1 make the 25 places, with no agência or account. The other two
                // banks use 4 + 2 + 11 + 7 + 1.
                return Juntar({Zp(t.Cedente.CodigoCedente, 12), Zp(t.NossoNumero, 10), Zp(t.Carteira, 2), u"3"});
            };
        else
            c.GetCampoLivreCodigoBarra = [](T t) -> TextoCurto {
                return Juntar({Zp(conta(t).CodigoAgencia, 4), Zp(t.Carteira, 2), Zp(t.NossoNumero, 11), Zp(conta(t).NumeroConta, 7), u"0"});
            };
        c.FormatarBoleto = [n](T t, S ag, S nn, S cart, S esp, S uso) {
            const TgbContaBancaria& cb = conta(t);
            const QString w7 = CodigoCedente7(t.Cedente.CodigoCedente), dcc = t.Cedente.DigitoCodigoCedente;
            esp = QStringLiteral("DM");
            if (n == 329) {
                ag = Z(cb.CodigoAgencia, 4) + QLatin1Char('/') + w7 + QLatin1Char('-') + dcc;
                // Only the first 11 characters are printed. 94 does the same with 10, whereas 457
                // fits the whole number and puts carteira before it.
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
        // Reached by unknown codes and by text that is not a number. The code is shown as it was
        // passed.
        throw core::Exception(QStringLiteral("Banco sem classe: ") + codigo);
    }
}

} // namespace boletos::gbcob
