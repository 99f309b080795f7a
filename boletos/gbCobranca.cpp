/*
 * Looks up a bank's operations by its code and runs them over titles to compute check digits and
 * barcodes, write CNAB remittance files, read return files and print a text report. One registry,
 * built on first use, holds the banks; titles and files reach it through the code in the title's
 * account or the file's header, and an operation a bank lacks raises an exception naming the bank.
 * Remittance titles come from the list or one by one from ProximoTitulo, forward only, and lines
 * go out through LinhasRemessa. Return files come in through LinhasCnab, which keeps a few lines
 * in memory, so bank readers must move mostly forward. Titles read are copied into Titulos, unless
 * Entregar is set to take them.
 */
#include "boletos/gbCobranca.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "boletos/gbCob.h"
#include "core/Exceptions.h"

namespace boletos {

namespace {

// Works on a copy of the message because replace edits in place; each "%s" in it becomes the code.
[[noreturn]] void falha(const QString& mensagem, const QString& codigo)
{
    throw core::Exception(QString(mensagem).replace(QLatin1String("%s"), codigo));
}

// Fills with zeros on the left, so "1" becomes "001" and an empty code becomes "000", which
// SetCodigo then treats as no bank.
QString tresDigitos(const QString& codigo) { return AjustarTexto(codigo, 3, false, QLatin1Char('0')); }

// Finds the class that serves a title's bank and the operation asked for, or raises the contract's
// messages. The class is stateless, so nothing is left to release when an operation raises.
template <class Op>
const Op& operacao(const QString& codigo, Op TgbClasseBanco::*membro, const char* semClasse, const char* semOperacao)
{
    // The two failures are told apart: no class means the bank is not served at all, an empty
    // member means it is served but lacks this operation. Both messages name the bank that would
    // do the work, so a title of 229 is reported as 237.
    const TgbClasseBanco* classe = ClasseDoCodigo(codigo);
    if (!classe)
        falha(QString::fromUtf8(semClasse), CodigoAtendido(codigo));
    // A reference into the registry's own entry, which lives until the program ends, so callers
    // may keep it without copying the function.
    const Op& op = classe->*membro;
    if (!op)
        falha(QString::fromUtf8(semOperacao), CodigoAtendido(codigo));
    return op;
}

// The bank's number when its code is three digits once trimmed and cut or zero-filled to three
// (as tresDigitos makes it), else -1.
int numeroDoBanco(const QString& codigo)
{
    // The code as SetCodigo keeps it: three digits.
    if (codigo.size() == 3) {
        // The fast path for a code already in its kept form. A character below '0' gives a
        // negative difference that turns into a huge unsigned number, so the one test against 9
        // catches both sides. "237" gives 2*100 + 3*10 + 7 = 237.
        const QChar* d = codigo.constData();
        const unsigned a = d[0].unicode() - u'0', b = d[1].unicode() - u'0', c = d[2].unicode() - u'0';
        if (a <= 9 && b <= 9 && c <= 9)
            return int(a * 100 + b * 10 + c);
    }
    // Any other form is trimmed and its last three characters taken: " 1 " gives 1 and "0237"
    // gives 237. An empty code skips the loop and gives 0, the same number as "000". No more than
    // three digits are read, so the result stays within 0 to 999, as the table in ClasseDoCodigo
    // needs.
    const QStringView c = QStringView(codigo).trimmed();
    const QStringView tres = c.size() > 3 ? c.right(3) : c;
    int n = 0;
    for (const QChar d : tres) {
        if (d < QLatin1Char('0') || d > QLatin1Char('9'))
            return -1;
        n = n * 10 + (d.unicode() - '0');
    }
    return n;
}

// ClasseBanco and ClasseDoCodigo hand out pointers into this vector. They stay good because it is
// const once built and is never resized afterwards.
const std::vector<TgbClasseBanco>& classes()
{
    // Built once, on first use: every class of the 28 banks.
    static const std::vector<TgbClasseBanco> todas = [] {
        std::vector<TgbClasseBanco> v;
        // CodigosBancos decides which banks exist here; a bank missing from that list has no
        // class, whatever gbcob::Classe could build for it.
        for (const QString& codigo : CodigosBancos())
            v.push_back(gbcob::Classe(codigo));
        return v;
    }();
    return todas;
}

} // namespace

// ---- the registry -----------------------------------------------------------------------------

const QStringList& CodigosBancos()
{
    // The order of this list is the order of the registry, and so the order in which ClasseBanco
    // searches. Bank 229 is left out on purpose of the lookup: it is served through 237 by
    // CodigoAtendido and the number table.
    static const QStringList codigos = {
        QStringLiteral("707"), QStringLiteral("237"), QStringLiteral("001"), QStringLiteral("004"),
        QStringLiteral("275"), QStringLiteral("356"), QStringLiteral("033"), QStringLiteral("341"),
        QStringLiteral("453"), QStringLiteral("422"), QStringLiteral("399"), QStringLiteral("479"),
        QStringLiteral("409"), QStringLiteral("347"), QStringLiteral("653"), QStringLiteral("745"),
        QStringLiteral("748"), QStringLiteral("756"), QStringLiteral("104"), QStringLiteral("246"),
        QStringLiteral("212"), QStringLiteral("643"), QStringLiteral("224"), QStringLiteral("021"),
        QStringLiteral("604"), QStringLiteral("329"), QStringLiteral("457"), QStringLiteral("094")};
    return codigos;
}

// Searches by the class name, ignoring case, and gives null when no bank carries it. The name is
// used as given: unlike ClasseDoCodigo, nothing here turns 229 into 237.
const TgbClasseBanco* ClasseBanco(const QString& nomeClasse)
{
    for (const TgbClasseBanco& c : classes())
        if (c.Nome.compare(nomeClasse, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Gives the code of the bank whose class does the work, in three digits: "1" gives "001" and "229"
// gives "237".
QString CodigoAtendido(const QString& codigo)
{
    const QString c = tresDigitos(codigo);
    // Bank 229 has no class of its own: its titles are collected through 237.
    return c == QLatin1String("229") ? QStringLiteral("237") : c;
}

// Gives null for a bank without a class, so callers must test the result; operacao does so for the
// operations in this file. The pointer belongs to the registry and must not be released.
const TgbClasseBanco* ClasseDoCodigo(const QString& codigo)
{
    // Every title asks for its class, several times over: a table by bank number.
    static const std::array<const TgbClasseBanco*, 1000> porNumero = [] {
        // Value-initialised, so each number without a bank stays null and reads as not served.
        std::array<const TgbClasseBanco*, 1000> t{};
        // The number is taken from the last three characters of the class name, so a name must end
        // in its bank's three digits; "TgbBanco033" fills place 33.
        for (const TgbClasseBanco& c : classes())
            t[std::size_t(c.Nome.right(3).toInt())] = &c;
        // Must follow the loop: before it, the place of 237 would still be null and 229 would be
        // left without a class.
        t[229] = t[237];
        return t;
    }();
    // A code with something other than digits gives -1 and cannot index the table, so it falls
    // back to the search by name.
    const int n = numeroDoBanco(codigo);
    if (n < 0)
        return ClasseBanco(QStringLiteral("TgbBanco") + CodigoAtendido(codigo));
    return porNumero[std::size_t(n)];
}

// ---- the model --------------------------------------------------------------------------------

void TgbBanco::SetCodigo(const QString& codigo)
{
    // Leaves the code either empty or filled to three characters. Empty, "0" and "000" all come to
    // "000" and are kept as empty, so that an empty code is the single sign of no bank;
    // linhasPessoa and Digito rely on it.
    const QString c = tresDigitos(codigo);
    codigo_ = c == QLatin1String("000") ? QString() : c;
}

// Worked out from the code at each call rather than stored, so it cannot fall out of step with
// SetCodigo. Without a bank there is no digit, and the text is empty.
QString TgbBanco::Digito() const
{
    return codigo_.isEmpty() ? QString() : DigitoModulo11Base(codigo_, 9, false);
}

// Raises when the bank has no class, which includes an empty code: that reads as number 0, which
// has no entry. Callers that may hold an account without a bank must test the code first, as
// linhasPessoa does.
QString TgbBanco::Nome() const
{
    const auto& op = operacao(codigo_, &TgbClasseBanco::GetNomeBanco, "O banco %s não está disponível",
                              "O nome do banco %s não está disponível");
    return op();
}

// The parts are joined before trimming, so an address of nothing but spaces counts as empty, while
// one filled part is enough to make it count.
bool TgbEndereco::Vazio() const
{
    return (Rua + Numero + Complemento + Bairro + Cidade + Estado + CEP).trimmed().isEmpty();
}

// Copies by value, the bank through its own Assign, so that the two accounts share nothing
// afterwards.
void TgbContaBancaria::Assign(const TgbContaBancaria& s)
{
    Banco.Assign(s.Banco);
    CodigoAgencia = s.CodigoAgencia;
    DigitoAgencia = s.DigitoAgencia;
    PostoAgencia = s.PostoAgencia;
    NumeroConta = s.NumeroConta;
    DigitoConta = s.DigitoConta;
    NomeCliente = s.NomeCliente;
    TipoConta = s.TipoConta;
    UsoBanco = s.UsoBanco;
    TipoContrato = s.TipoContrato;
    NumeroContrato = s.NumeroContrato;
    DigitoContrato = s.DigitoContrato;
}

// The address and the account are objects held by the person, so each copies through its own
// Assign. TgbTitulo::Assign uses this directly for Sacado and SacadoAvalista.
void TgbPessoa::Assign(const TgbPessoa& s)
{
    TipoInscricao = s.TipoInscricao;
    NumeroCPFCGC = s.NumeroCPFCGC;
    Nome = s.Nome;
    EnderecoCedente = s.EnderecoCedente;
    RazaoSocial = s.RazaoSocial;
    Endereco.Assign(s.Endereco);
    ContaBancaria.Assign(s.ContaBancaria);
}

void TgbCedente::Assign(const TgbCedente& s)
{
    // The part held as a person goes first through the base class, and then the fields only a
    // Cedente has. The qualified name is needed, since a plain Assign would call this same method
    // again.
    TgbPessoa::Assign(s);
    CodigoConvenio = s.CodigoConvenio;
    CodigoCedente = s.CodigoCedente;
    DigitoCodigoCedente = s.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = s.LinhaDigitavelRecibPagador;
    Cedente7posicoes = s.Cedente7posicoes;
}

TgbTitulo::TgbTitulo(core::TComponent* owner) : core::TComponent(owner) {}

// Makes the copies used by TgbTituloList::Add and by the trials in recusaCamposCortados. It sets
// data only: the owner given to the constructor stays, so a copy built without an owner remains
// without one. A field reaches a copy only through a line here or in the Assign of the nested
// objects.
void TgbTitulo::Assign(const TgbTitulo& s)
{
    OcorrenciaOriginal = s.OcorrenciaOriginal;
    TipoOcorrencia = s.TipoOcorrencia;
    MotivoRejeicaoComando = s.MotivoRejeicaoComando;
    Cedente.Assign(s.Cedente);
    Sacado.Assign(s.Sacado);
    SacadoAvalista.Assign(s.SacadoAvalista);
    LocalPagamento = s.LocalPagamento;
    SeuNumero = s.SeuNumero;
    NossoNumero = s.NossoNumero;
    NumeroDocumento = s.NumeroDocumento;
    Carteira = s.Carteira;
    AceiteDocumento = s.AceiteDocumento;
    ImprimeComprovanteEntrega = s.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = s.ImprimeFichaRegistro;
    EspecieDocumento = s.EspecieDocumento;
    DataProcessamento = s.DataProcessamento;
    DataDocumento = s.DataDocumento;
    DataVencimento = s.DataVencimento;
    DataOcorrencia = s.DataOcorrencia;
    DataCredito = s.DataCredito;
    DataAbatimento = s.DataAbatimento;
    DataDesconto = s.DataDesconto;
    DataMoraJuros = s.DataMoraJuros;
    DataProtesto = s.DataProtesto;
    DataBaixa = s.DataBaixa;
    ValorDocumento = s.ValorDocumento;
    ValorDespesaCobranca = s.ValorDespesaCobranca;
    ValorAbatimento = s.ValorAbatimento;
    ValorDesconto = s.ValorDesconto;
    ValorMoraJuros = s.ValorMoraJuros;
    ValorIOF = s.ValorIOF;
    ValorOutrasDespesas = s.ValorOutrasDespesas;
    ValorOutrosCreditos = s.ValorOutrosCreditos;
    Instrucoes = s.Instrucoes;
    EmissaoBoleto = s.EmissaoBoleto;
    DescontoAbatimento = s.DescontoAbatimento;
    ValorCobrado = s.ValorCobrado;
    Parcela = s.Parcela;
    TipoIdentificadorBoleto = s.TipoIdentificadorBoleto;
    CobrancaRegistrada = s.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = s.GeraObsevacaoPadraoVariaveis;
}

// The rule for the digit belongs to the bank, so this only finds the operation and passes the
// title on. It raises when the bank or its rule is missing, so callers get a digit or an
// exception.
QString TgbTitulo::CalcularDigitoNossoNumero() const
{
    const auto& op = operacao(Cedente.ContaBancaria.Banco.Codigo(), &TgbClasseBanco::CalcularDigitoNossoNumero,
                              "Os boletos para o banco %s não estão disponíveis",
                              "O cálculo do dígito do nosso número para o banco %s não está disponível");
    return op(*this);
}

namespace {

// Puts the field's name before the reason, as in "ValorDocumento: ...", so that whoever gets the
// message knows which input to correct. The checks of the title and of the cut fields both end
// here.
[[noreturn]] void recusaCodigoBarra(const char* campo, const QString& motivo)
{
    throw core::Exception(QString::fromLatin1(campo) + QStringLiteral(": ") + motivo);
}

// What the barcode's fixed places can carry: an amount of ten digits of cents, a due date the
// four-digit factor names, and a nosso número to tell the title by.
void exigeTituloCobravel(const TgbTitulo& t, const QString& banco)
{
    constexpr std::int64_t maiorValor = 9'999'999'999;   // cents: 99.999.999,99
    // Compared as whole cents, so no rounding enters at the limit. Zero passes: only a negative
    // amount or one of more than ten digits is refused.
    const std::int64_t centavos = t.ValorDocumento.Cents();
    if (centavos < 0)
        recusaCodigoBarra("ValorDocumento", QStringLiteral("%1 é negativo; o código de barras leva de 0,00 a %2")
                                                .arg(FormatarValor(t.ValorDocumento), FormatarValor(Currency::FromCents(maiorValor))));
    if (centavos > maiorValor)
        recusaCodigoBarra("ValorDocumento", QStringLiteral("%1 passa do limite do código de barras (%2)")
                                                .arg(FormatarValor(t.ValorDocumento), FormatarValor(Currency::FromCents(maiorValor))));
    // The range comes from the code that knows the factor, so this check and the message follow it
    // without dates written here.
    const auto [primeira, ultima] = IntervaloFatorVencimento();
    // The time of day is dropped, so a due date at 18:00 on the last day still counts as that day
    // and is not past the range.
    const double dia = std::trunc(t.DataVencimento.value);
    // A date of exactly 0 means no due date and is let through; any other date must fall within
    // the range, both ends included.
    if (t.DataVencimento.value != 0 && (dia < primeira.value || dia > ultima.value))
        recusaCodigoBarra("DataVencimento", QStringLiteral("%1 fora do intervalo do fator de vencimento (%2 a %3)")
                                                .arg(DataTexto(t.DataVencimento), DataTexto(primeira), DataTexto(ultima)));
    // An empty number, one of spaces and one of zeros are all refused: after trimming, all_of is
    // true for an empty text as well as for "000". "0001" passes, as one other digit is enough.
    QStringView nosso = t.NossoNumero;
    if (!nosso.isEmpty() && (nosso.front().isSpace() || nosso.back().isSpace()))
        nosso = nosso.trimmed();
    if (std::all_of(nosso.begin(), nosso.end(), [](QChar c) { return c == QLatin1Char('0'); }))
        recusaCodigoBarra("NossoNumero", QStringLiteral("não informado; sem ele o banco %1 não identifica o título").arg(banco));
}

// The fields of a title a bank may lay into its free field, as the JSON input names them.
struct CampoTitulo {
    // The text put before the message when this field is found to be the one cut.
    const char* nome;
    // Gives a reference that can be written to, so the same entry serves to read the field from
    // the title and to clear it in a trial copy.
    QString& (*de)(TgbTitulo&);
};
// Ties the name shown to the member it reads. The lambda captures nothing, which is what lets it
// convert to the plain function pointer in the struct.
#define NORIX_CAMPO(nome, membro) CampoTitulo{nome, [](TgbTitulo& t) -> QString& { return t.membro; }}
// The order matters a little: among suspects of equal length the sort in recusaCamposCortados
// keeps this order, so the earlier entry is tried first.
const CampoTitulo camposDoCampoLivre[] = {
    NORIX_CAMPO("NossoNumero", NossoNumero), NORIX_CAMPO("Carteira", Carteira), NORIX_CAMPO("Parcela", Parcela),
    NORIX_CAMPO("Cedente.CodigoCedente", Cedente.CodigoCedente),
    NORIX_CAMPO("Cedente.DigitoCodigoCedente", Cedente.DigitoCodigoCedente),
    NORIX_CAMPO("Cedente.CodigoConvenio", Cedente.CodigoConvenio),
    NORIX_CAMPO("Cedente.CodigoEmpresaBanco", Cedente.CodigoEmpresaBanco),
    NORIX_CAMPO("Cedente.IdentificacaoEmpresa", Cedente.IdentificacaoEmpresa),
    NORIX_CAMPO("Cedente.ContaBancaria.CodigoAgencia", Cedente.ContaBancaria.CodigoAgencia),
    NORIX_CAMPO("Cedente.ContaBancaria.DigitoAgencia", Cedente.ContaBancaria.DigitoAgencia),
    NORIX_CAMPO("Cedente.ContaBancaria.PostoAgencia", Cedente.ContaBancaria.PostoAgencia),
    NORIX_CAMPO("Cedente.ContaBancaria.NumeroConta", Cedente.ContaBancaria.NumeroConta),
    NORIX_CAMPO("Cedente.ContaBancaria.DigitoConta", Cedente.ContaBancaria.DigitoConta),
    NORIX_CAMPO("Cedente.ContaBancaria.TipoConta", Cedente.ContaBancaria.TipoConta),
    NORIX_CAMPO("Cedente.ContaBancaria.TipoContrato", Cedente.ContaBancaria.TipoContrato),
    NORIX_CAMPO("Cedente.ContaBancaria.NumeroContrato", Cedente.ContaBancaria.NumeroContrato),
    NORIX_CAMPO("Cedente.ContaBancaria.DigitoContrato", Cedente.ContaBancaria.DigitoContrato),
};
#undef NORIX_CAMPO

// Refuses the free field when the bank had to cut one of the title's fields to lay it in. The
// field is the one whose text was cut (or began the cut text, a check digit joined after it);
// where several hold that text, the one without which the bank's free field no longer cuts it.
void recusaCamposCortados(TgbTitulo& t, const QString& banco, const std::function<TextoCurto(const TgbTitulo&)>& livre,
                          const std::vector<TextosCortados::Corte>& cortes)
{
    // No cut means that the free field holds the title's fields whole; this is the usual way out,
    // and no trial copy is made.
    if (cortes.empty())
        return;
    // Only the first cut is reported. It is copied, so the trials below compare against a value of
    // their own.
    const TextosCortados::Corte corte = cortes.front();
    const QString cortado = corte.texto.trimmed();
    std::vector<const CampoTitulo*> suspeitos;
    for (const CampoTitulo& campo : camposDoCampoLivre) {
        // A field is a suspect when the cut text begins with it: an account "123456" matches a cut
        // "1234567" whose last digit was joined after it. Empty fields are left out, as every text
        // begins with an empty one.
        const QString valor = campo.de(t).trimmed();
        if (!valor.isEmpty() && cortado.startsWith(valor))
            suspeitos.push_back(&campo);
    }
    // Longest first, since the field that covers more of the cut text explains it better than a
    // short one that happens to match its start.
    std::stable_sort(suspeitos.begin(), suspeitos.end(), [&](const CampoTitulo* a, const CampoTitulo* b) {
        return a->de(t).trimmed().size() > b->de(t).trimmed().size();
    });
    // A single suspect needs no trial. With several, each is cleared in turn below until a cause
    // is found; with none, the loop does not run and the message names no field.
    const CampoTitulo* culpado = suspeitos.size() == 1 ? suspeitos.front() : nullptr;
    for (const CampoTitulo* suspeito : suspeitos) {
        if (culpado)
            break;
        // The trial works on a copy, so the caller's title is never changed while looking for the
        // cause.
        TgbTitulo sem(nullptr);
        sem.Assign(t);
        suspeito->de(sem).clear();
        // Not passed to the call but read after it, so it has to exist before the bank's function
        // runs; a new one for each suspect keeps the trials apart.
        TextosCortados outros;
        try {
            livre(sem);
        } catch (const core::Exception&) {
            // Without the field the bank may not build its free field at all: no answer here.
        }
        // The same cut is known by its text and its width together. If it no longer occurs once
        // this field is empty, the field was its source.
        if (std::none_of(outros.Cortes().begin(), outros.Cortes().end(), [&](const TextosCortados::Corte& c) {
                return c.texto == corte.texto && c.largura == corte.largura;
            }))
            culpado = suspeito;
    }
    // When no field could be singled out, the message falls back to "Campo livre" and quotes the
    // cut text itself instead of a field's value.
    recusaCodigoBarra(culpado ? culpado->nome : "Campo livre",
                      QStringLiteral("\"%1\" tem mais caracteres que os %2 que o banco %3 usa no código de barras")
                          .arg(culpado ? culpado->de(t).trimmed() : cortado)
                          .arg(corte.largura)
                          .arg(banco));
}

} // namespace

// Runs in a fixed order: find the bank's operation, check the title, let the bank build its free
// field, refuse cut fields, lay out the code and last compute its digit. A title that fails a step
// raises, and no partial code is returned. It is not const because it also sets ChaveASBACE.
TgbCobCodBar TgbTitulo::CodigoBarra()
{
    const QString& banco = Cedente.ContaBancaria.Banco.Codigo();
    const auto& op = operacao(banco, &TgbClasseBanco::GetCampoLivreCodigoBarra,
                              "Os boletos para o banco %s não estão disponíveis",
                              "A geração de código de barras para títulos do banco %s não está disponível");
    // Is -1 when the code is not made of digits; the comparisons with 229 and 21 below are then
    // simply false.
    const int numero = numeroDoBanco(banco);
    // The code as SetCodigo keeps it (three digits) is its own three-digit form.
    QString feito;
    // Binds to the title's own text when that is already in three digits, and otherwise to feito,
    // which is declared outside so that the reference does not outlive its text.
    const QString& tres = banco.size() == 3 && numero >= 0 ? banco : (feito = tresDigitos(banco));
    // Done before the bank's function is called, so that one sees only titles whose amount, due
    // date and number have passed.
    exigeTituloCobravel(*this, tres);
    TextoCurto livre;
    {
        // Declared before the call so that cuts made while the bank lays out the field can be read
        // afterwards. The inner block ends its life before the rest of the code is put together.
        TextosCortados cortes;
        livre = op(*this);
        recusaCamposCortados(*this, tres, op, cortes.Cortes());
    }
    // A title of 229 carries 237 in its barcode, in line with the class that served it.
    const QStringView codigo = numero == 229 && tres == QLatin1String("229") ? QStringView(u"237") : QStringView(tres);   // CodigoAtendido(banco)
    // Kept for bank 21 alone. For the others it is cleared, so that a title moved from 21 to
    // another bank does not keep the key of its former barcode.
    if (numero == 21)
        ChaveASBACE = livre;
    else
        ChaveASBACE.clear();
    // Bank, currency 9, the check digit's place, due-date factor, amount and the free field: in
    // the usual case straight into 44 characters, else as texts of any width.
    char16_t b[44];
    // The places are 0-2 bank, 3 currency, 4 check digit, 5-18 factor and amount, 19-43 free
    // field: 3 + 1 + 1 + 14 + 25 = 44. If any part does not have its width, or the factor and
    // amount cannot be written, the text path below is taken and b is not used.
    bool fixo = codigo.size() == 3 && livre.size() == 25 && EscreverFatorEValor(b + 5, DataVencimento, ValorDocumento);
    QString c;
    if (fixo) {
        std::copy_n(codigo.utf16(), 3, b);
        b[3] = u'9';
        b[4] = u'0';
        std::copy_n(livre.Vista().utf16(), 25, b + 19);
    } else {
        // The same order of parts without fixed places. Position 4 still holds the check digit,
        // because the bank has three characters and "90" adds the currency and a 0 in the digit's
        // place.
        c.reserve(44 + livre.size());
        c += codigo;
        c += QLatin1String("90");
        AcrescentarFatorVencimento(c, DataVencimento);
        AcrescentarCentavos(c, ValorDocumento, 10);
        c += livre.Vista();
    }
    // The code's digit: modulo 11 of its other digits, weighed 2 to 9 from the right. A code of 44
    // digits, as every free field of 25 makes it, in one pass (its digit's place holds a 0).
    static constexpr std::array<int, 44> pesos = [] {
        std::array<int, 44> p{};
        // Position 43 weighs 2 and 36 weighs 9, then 35 starts again at 2. Position 4 is passed
        // over without using up a weight: 5 weighs 8 and 3 weighs 9. Its own weight stays 0, so
        // what stands there never counts.
        for (int i = 43, peso = 2; i >= 0; --i) {
            if (i == 4)
                continue;
            p[std::size_t(i)] = peso;
            peso = peso >= 9 ? 2 : peso + 1;
        }
        return p;
    }();
    int soma = 0;
    // First says whether the pass over 44 places applies, and after it whether all the characters
    // were digits. If either fails, the sum is made again below, one character at a time.
    bool digitos = fixo || c.size() == 44;
    if (digitos) {
        const char16_t* d = fixo ? b : reinterpret_cast<const char16_t*>(c.constData());
#if defined(__SSE2__)
        // Eight digits at a time: each less '0' (a character past '9' or before '0' stays above 9
        // unsigned) times its weight, the products summed in pairs.
        alignas(16) static constexpr std::array<std::int16_t, 48> pesos16 = [] {
            // Filled to 48 with zeros so that the last group of eight can be loaded whole; the
            // alignment is required by _mm_load_si128.
            std::array<std::int16_t, 48> p{};
            for (std::size_t i = 0; i < 44; ++i)
                p[i] = std::int16_t(pesos[i]);
            return p;
        }();
        const __m128i zero = _mm_set1_epi16(u'0'), nove = _mm_set1_epi16(9);
        __m128i somas = _mm_setzero_si128(), fora = _mm_setzero_si128();
        const auto junta = [&](__m128i v, std::size_t i) {
            v = _mm_sub_epi16(v, zero);
            // The subtraction stops at 0, so digits 0 to 9 leave 0 and anything else leaves a bit
            // set. The groups are joined with OR, which lets one test at the end cover the whole
            // code.
            fora = _mm_or_si128(fora, _mm_subs_epu16(v, nove));
            // For digits, a pair adds at most 9*9 + 9*9 = 162, so the 32-bit lanes cannot
            // overflow. With other characters the sum is meaningless, but it is thrown away, as
            // digitos then becomes false.
            somas = _mm_add_epi32(somas, _mm_madd_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(pesos16.data() + i))));
        };
        // Five groups cover places 0 to 39. A sixth full load would read past the 44 characters,
        // which is why the last four are loaded separately.
        for (std::size_t i = 0; i < 40; i += 8)
            junta(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), i);
        // The last four, the upper half filled with '0' so that it adds nothing.
        junta(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 40)), zero), 40);
        // Folds the four partial sums into one: first the upper half onto the lower, then the
        // second lane onto the first, whose value is taken out.
        somas = _mm_add_epi32(somas, _mm_shuffle_epi32(somas, _MM_SHUFFLE(1, 0, 3, 2)));
        somas = _mm_add_epi32(somas, _mm_shuffle_epi32(somas, _MM_SHUFFLE(2, 3, 0, 1)));
        soma = _mm_cvtsi128_si32(somas);
        // The mask has all 16 bits set only when every lane of fora is zero, that is, when no
        // character fell outside '0' to '9'.
        digitos = _mm_movemask_epi8(_mm_cmpeq_epi16(fora, _mm_setzero_si128())) == 0xFFFF;
#else
        // The same sum and the same test for digits without SSE2; both branches must leave the
        // same soma and digitos for the code that follows.
        unsigned fora = 0;
        for (std::size_t i = 0; i < 44; ++i) {
            const unsigned v = unsigned(d[i]) - u'0';
            fora |= v > 9 ? 1u : 0u;
            soma += int(v) * pesos[i];
        }
        digitos = fora == 0;
#endif
    }
    if (!digitos) {
        // The fixed form is turned into text so that the loop and the error message have a single
        // form to deal with.
        if (fixo)
            c = QString(reinterpret_cast<const QChar*>(b), 44);
        // From here on c holds the code, so the digit must be written there and not into b.
        fixo = false;
        // Starts again from nothing, since the fast pass may have added values of characters that
        // are not digits.
        soma = 0;
        int peso = 2;
        // Applies the weights as the table does, counted from the right end, so it works for a
        // code of any length.
        for (qsizetype i = c.size() - 1; i >= 0; --i) {
            if (i == 4)
                continue;
            const QChar d = c[i];
            if (d < QLatin1Char('0') || d > QLatin1Char('9'))
                DigitoDe(d, QString(c).remove(4, 1));   // raises, naming the code without its digit
            soma += (d.unicode() - '0') * peso;
            peso = peso >= 9 ? 2 : peso + 1;
        }
    }
    // Remainders 0 and 1 give 1, as 11 - r would be 11 or 10 and not fit one place. The others
    // give 11 - r: a sum of 500 leaves 5 and gives 6. The digit is therefore between 1 and 9,
    // never 0.
    const int r = soma % 11;
    const char16_t digito = char16_t(u'0' + (r <= 1 ? 1 : 11 - r));
    TgbCobCodBar barras;
    if (fixo) {
        // Overwrites the 0 held in the digit's place; the sum stays right, since that place had no
        // part in it.
        b[4] = digito;
        barras.Codigo = QString(reinterpret_cast<const QChar*>(b), 44);
    } else {
        c[4] = QChar(digito);
        barras.Codigo = std::move(c);
    }
    return barras;
}

// Gives the plain sum of the three values as text, with no remainder taken: 10, 20 and 5 make 35.
// The sum is a double, exact for whole numbers up to 2^53.
QString TgbTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const
{
    double soma = 0;
    for (const QString& v : {Valor1, Valor2, Valor3})
        soma += core::StrToFloat(v);
    return core::FloatToStr(soma);
}

// ---- the list of titles -----------------------------------------------------------------------

int TgbTituloList::Add(const TgbTitulo& titulo)
{
    // With Entregar set, the title is handed over at once and not stored, so a long file need not
    // be held in memory. Count does not grow, and -1 tells the caller that there is no index.
    if (Entregar) {
        Entregar(titulo);
        return -1;
    }
    // The list stores its own copy, so the caller may reuse or destroy the title it passed in.
    auto copia = std::make_unique<TgbTitulo>(nullptr);
    copia->Assign(titulo);
    items_.push_back(std::move(copia));
    return Count() - 1;
}

// Takes ownership of the pointer, unlike Add, which copies. An index equal to Count appends. A bad
// index raises before ownership passes, so the title is then still the caller's.
void TgbTituloList::Insert(int index, TgbTitulo* titulo)
{
    if (index < 0 || index > Count())
        throw core::Exception(QStringLiteral("Índice da lista fora dos limites (%1)").arg(index));
    items_.insert(items_.begin() + index, std::unique_ptr<TgbTitulo>(titulo));
}

void TgbTituloList::SetItem(int index, TgbTitulo* titulo)
{
    // Called only for its range check, which raises before anything is replaced. The reset then
    // destroys the title that stood there and takes ownership of the new one.
    GetItem(index);
    items_[std::size_t(index)].reset(titulo);
}

// Erasing the entry destroys the title, so the pointer passed in must not be used afterwards.
// Returns the place it had, or -1 when it was not in the list and nothing changed.
int TgbTituloList::Remove(TgbTitulo* titulo)
{
    const int i = IndexOf(titulo);
    if (i >= 0)
        items_.erase(items_.begin() + i);
    return i;
}

// Compares addresses and not contents: a title equal in every field but held elsewhere is not
// found.
int TgbTituloList::IndexOf(const TgbTitulo* titulo) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[std::size_t(i)].get() == titulo)
            return i;
    return -1;
}

// With exato the title must be of that very class; otherwise a derived class matches too. A
// negative start counts as 0 and one past the end finds nothing, so a search can go on from the
// last result plus one.
int TgbTituloList::FindInstanceOf(const core::ClassInfo* classe, bool exato, int inicio) const
{
    for (int i = std::max(0, inicio); i < Count(); ++i) {
        const TgbTitulo& t = *items_[std::size_t(i)];
        if (exato ? t.ClassType() == classe : t.InheritsFrom(classe))
            return i;
    }
    return -1;
}

// The list keeps ownership; the reference is good until that entry is replaced or removed.
TgbTitulo& TgbTituloList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw core::Exception(QStringLiteral("Índice da lista fora dos limites (%1)").arg(index));
    return *items_[std::size_t(index)];
}

// ---- the CNAB file ----------------------------------------------------------------------------

TgbCobranca::TgbCobranca(core::TComponent* owner) : core::TComponent(owner) {}

// Serves titles from two sources. Without ProximoTitulo it indexes the list and gives null outside
// it. With it, titles are pulled in order and only the latest is kept, so the caller must ask for
// rising indexes. Asking for the current index again is allowed and pulls nothing.
const TgbTitulo* TgbCobranca::TituloRemessa(int i)
{
    if (!ProximoTitulo)
        return i >= 0 && i < Titulos.Count() ? &Titulos[i] : nullptr;
    // Pulls as many titles as needed: with title 0 current, asking for 2 calls ProximoTitulo twice
    // and title 1 is passed over. A null from it ends the remittance.
    while (indiceAtual_ < i) {
        tituloAtual_ = ProximoTitulo();
        if (!tituloAtual_)
            return nullptr;
        ++indiceAtual_;
    }
    // The title asked for lies behind the current one and cannot be brought back. The message
    // counts from 1.
    if (i != indiceAtual_)
        throw core::Exception(QStringLiteral("O título %1 da remessa já foi lido").arg(i + 1));
    return tituloAtual_;
}

// For a header that needs data from the first title. When titles are pulled from ProximoTitulo, it
// must be called before the second one is asked for, or TituloRemessa raises.
const TgbTitulo& TgbCobranca::PrimeiroTituloRemessa()
{
    if (const TgbTitulo* t = TituloRemessa(0))
        return *t;
    return Titulos[0];
}

// Bank code writes lines the same way whether they are gathered in a list or go straight to a
// writer. In the second case they are counted, which is what clear needs to know.
LinhasRemessa& LinhasRemessa::operator<<(const QString& linha)
{
    if (lista_)
        *lista_ << linha;
    else {
        escreve_(linha);
        ++escritas_;
    }
    return *this;
}

// A list can be emptied at any time, but lines given to the writer cannot be taken back, so this
// raises once one has gone out. Before the first line it does nothing and is allowed.
void LinhasRemessa::clear()
{
    if (lista_)
        lista_->clear();
    else if (escritas_ > 0)
        throw core::Exception(QStringLiteral("Linhas da remessa já gravadas"));
}

bool TgbCobranca::GerarRemessa()
{
    // Looks at the first title to learn the bank. In the pulled form it stays current, so the
    // bank's function can still ask for index 0.
    const TgbTitulo* primeiro = TituloRemessa(0);
    if (!primeiro)
        throw core::Exception(QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
    // A test remittance stays a test; any other kind, such as one left by LerRetorno, becomes a
    // normal remittance.
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste)
        TipoMovimento = tmRemessa;
    // The first title's bank decides for the whole file; the banks of the titles after it are not
    // compared here.
    const QString codigo = tresDigitos(primeiro->Cedente.ContaBancaria.Banco.Codigo());
    // Found before the file is opened, so a bank without remittance raises with nothing written to
    // disk.
    const auto& op = operacao(codigo, &TgbClasseBanco::GerarRemessa,
                              "Processamento de arquivos remessa / retorno para o banco %s não está disponível",
                              "A geração de arquivo remessa para o banco %s não está disponível");
    // Lines go to the file as they are made, Latin-1 as toLatin1() would give them, through one
    // buffer of a few hundred lines; the file takes its name only once the last line is in.
    QSaveFile arquivo(NomeArquivo);
    const auto naoGravou = [&] { throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + NomeArquivo); };
    if (!arquivo.open(QIODevice::WriteOnly))
        naoGravou();
    QByteArray dados;
    const auto grava = [&] {
        // A short write counts as a failure too, not only an error return, so a full disk cannot
        // pass for success.
        if (arquivo.write(dados) != dados.size())
            naoGravou();
        // Resizing to 0 keeps the reserved memory for the next lines, where clear() would give it
        // back.
        dados.resize(0);
    };
    constexpr qsizetype tamanhoBuffer = 128 * 1024;
    dados.reserve(tamanhoBuffer);
    LinhasRemessa linhas([&](const QString& l) {
        const qsizetype n = l.size();
        // Writes out what is held when the new line and its two end bytes would not fit. The test
        // for an empty buffer lets a line larger than the buffer through, the array growing to
        // take it.
        if (dados.size() + n + 2 > tamanhoBuffer && !dados.isEmpty())
            grava();
        const qsizetype inicio = dados.size();
        dados.resize(inicio + n + 2);
        char* out = dados.data() + inicio;
        const ushort* u = l.utf16();
        for (qsizetype k = 0; k < n; ++k)   // a loop the compiler vectorises
            out[k] = u[k] < 0x100 ? char(u[k]) : '?';
        out[n] = '\r';
        out[n + 1] = '\n';
    });
    // Returning here, or leaving by an exception, destroys the QSaveFile without a commit, so a
    // file already there under that name is left as it was.
    if (!op(*this, linhas))
        return false;
    // Writes the last, partly filled buffer; without it the lines since the last full one would be
    // missing. It has to come before commit.
    grava();
    if (!arquivo.commit())
        naoGravou();
    return true;
}

// ---- the lines of a CNAB file ----------------------------------------------------------------

namespace {

// Takes the index from 0 and reports the line counted from 1.
[[noreturn]] void recusaLinhaLonga(qsizetype indice)
{
    throw core::Exception(QStringLiteral("Linha %1: registro com mais de %2 bytes").arg(indice + 1).arg(LinhasCnab::MaiorRegistro));
}

} // namespace

struct LinhasCnab::Arquivo {
    static constexpr qsizetype Janela = 8;   // lines held behind the last one read
    struct Linha {
        QString texto;
        bool longa = false;   // longer than any record: only that is kept of it
    };
    QFile arquivo;
    qsizetype total = 0;
    // Held apart from the window so that headers and the trailer can be asked for at any moment,
    // however far the reading has gone.
    Linha primeiras[2], ultima;
    // Used as a ring: line i sits in place i % Janela, so each new line replaces the one eight
    // before it.
    Linha janela[Janela];
    qsizetype proxima = 0;   // the next line the file gives
    std::array<char, 64 * 1024> bloco;   // one buffer for every pass over the file

    // The line that begins where the file stands. No more than a record and its line end is
    // taken in; the rest of a longer line is stepped over, a block at a time.
    Linha le()
    {
        char bytes[MaiorRegistro + 3];   // the record, CR LF, and the NUL readLine ends with
        const qint64 n = arquivo.readLine(bytes, sizeof bytes);
        Linha l;
        // At the end of the file or on a read error, the line comes back empty and not marked as
        // long.
        if (n <= 0)
            return l;
        // No line break and more to come means that the buffer filled up before the line ended, so
        // it is longer than a record. The rest must be skipped, or the next call would take it for
        // a line of its own.
        if (bytes[n - 1] != '\n' && !arquivo.atEnd()) {
            l.longa = true;
            pulaAteOFimDaLinha();
            return l;
        }
        qint64 fim = n;
        if (bytes[fim - 1] == '\n')
            --fim;
        // Only one CR before the break is dropped, so files with CR LF and with LF alone give the
        // same text.
        if (fim > 0 && bytes[fim - 1] == '\r')
            --fim;
        // Needed even when the break was found: the buffer leaves room for CR LF, so a line ending
        // in LF alone can come in one character too long.
        l.longa = fim > MaiorRegistro;
        if (!l.longa)
            l.texto = QString::fromLatin1(bytes, fim);
        return l;
    }

    void pulaAteOFimDaLinha()
    {
        for (;;) {
            // The block read usually runs past the break, so the file is set back to just after
            // it: a block from 1000 with the break at offset 40 leaves the file at 1041. With no
            // break left, it stops at the end of the file.
            const qint64 inicio = arquivo.pos();
            const qint64 n = arquivo.read(bloco.data(), qint64(bloco.size()));
            if (n <= 0)
                return;
            if (const void* quebra = std::memchr(bloco.data(), '\n', std::size_t(n))) {
                arquivo.seek(inicio + (static_cast<const char*>(quebra) - bloco.data()) + 1);
                return;
            }
        }
    }

    // A line too long raises only when someone asks for it, so reading ahead past it does not stop
    // the work.
    static const QString& texto(const Linha& l, qsizetype indice)
    {
        if (l.longa)
            recusaLinhaLonga(indice);
        return l.texto;
    }
};

// Keeps only a pointer, so the list must outlive this object and its copies.
LinhasCnab::LinhasCnab(const QStringList& linhas) : lista_(&linhas) {}

LinhasCnab LinhasCnab::DoArquivo(const QString& caminho)
{
    LinhasCnab l;
    // Shared, so copies of the returned object use one file, one window and one reading position:
    // moving on through one copy moves the others too.
    l.arquivo_ = std::make_shared<Arquivo>();
    Arquivo& a = *l.arquivo_;
    a.arquivo.setFileName(caminho);
    if (!a.arquivo.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(caminho));
    // One pass to count the lines and find where the last begins, as LinhasDoArquivo splits them.
    qint64 posicao = 0, inicioUltima = 0, inicioPenultima = 0;
    // Starts as a break so that an empty file counts as having no unfinished last line, and so as
    // 0 lines.
    char anterior = '\n';
    for (qint64 n; (n = a.arquivo.read(a.bloco.data(), qint64(a.bloco.size()))) > 0;) {
        for (const char* p = a.bloco.data(), *fim = p + n; p != fim;) {
            const char* quebra = static_cast<const char*>(std::memchr(p, '\n', std::size_t(fim - p)));
            if (!quebra) {
                posicao += fim - p;
                break;
            }
            // Counts positions over the whole file and not within the block, so a line may run
            // across blocks.
            posicao += quebra - p + 1;
            ++a.total;
            // For "A", LF, "BB", LF the first break sets the two starts to 0 and 2, the second to
            // 2 and 5. The file ends in a break, so the last line starts at the older one, 2.
            inicioPenultima = inicioUltima;
            inicioUltima = posicao;
            p = quebra + 1;
        }
        anterior = a.bloco[std::size_t(n - 1)];
    }
    const bool quebraNoFim = anterior == '\n';
    if (!quebraNoFim)
        ++a.total;   // a last line without its line break
    if (a.total > 0) {
        a.arquivo.seek(quebraNoFim ? inicioPenultima : inicioUltima);
        a.ultima = a.le();
        a.arquivo.seek(0);
        for (; a.proxima < 2 && a.proxima < a.total; ++a.proxima)
            a.primeiras[a.proxima] = a.le();
    }
    return l;
}

// Both pointers are null in an object made without a source; its size is then 0.
qsizetype LinhasCnab::size() const { return lista_ ? lista_->size() : arquivo_ ? arquivo_->total : 0; }

const QString& LinhasCnab::operator[](qsizetype i) const
{
    if (lista_) {
        const QString& linha = (*lista_)[i];
        // The same limit as for files, so a bank reader meets no overlong record from either
        // source.
        if (linha.size() > MaiorRegistro)
            recusaLinhaLonga(i);
        return linha;
    }
    if (!arquivo_ || i < 0 || i >= arquivo_->total)
        throw core::Exception(QStringLiteral("Índice da lista fora dos limites (%1)").arg(i));
    Arquivo& a = *arquivo_;
    if (i < 2)
        return Arquivo::texto(a.primeiras[i], i);
    if (i == a.total - 1)
        return Arquivo::texto(a.ultima, i);
    // Reads up to the line asked for, keeping each one passed over. The last line never gets here,
    // as it was answered above.
    while (a.proxima <= i)
        a.janela[a.proxima++ % Arquivo::Janela] = a.le();
    if (i < a.proxima - Arquivo::Janela)
        throw core::Exception(QStringLiteral("A linha %1 do arquivo já foi lida").arg(i + 1));
    return Arquivo::texto(a.janela[i % Arquivo::Janela], i);
}

QStringList LinhasDoArquivo(const QByteArray& dados)
{
    // A break at the very end leaves one empty piece, which is dropped, so a file's final line
    // break adds no line; blank lines before it are kept. Empty data gives an empty list.
    QStringList linhas = QString::fromLatin1(dados).split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (QString& l : linhas)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return linhas;
}

bool TgbCobranca::LerRetorno()
{
    // Cleared before the file is even looked for, so a failed read leaves no titles or warnings
    // from the file before.
    Titulos.Clear();
    Avisos.clear();
    QFile arquivo(NomeArquivo);
    if (NomeArquivo.isEmpty() || !arquivo.exists())
        throw core::Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(NomeArquivo));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(NomeArquivo));
    // Opened here only to see that it can be read; DoArquivo opens it again for its own use.
    arquivo.close();
    return LerRetorno(LinhasCnab::DoArquivo(NomeArquivo));
}

bool TgbCobranca::LerRetorno(const LinhasCnab& linhas)
{
    // Repeated here because this form can also be called directly with lines already in hand.
    Titulos.Clear();
    if (linhas.size() <= 2) {
        // Too short to read, but not when a line is longer than any record (taking a line
        // refuses it): that is a damaged file, a whole file on one line among them.
        for (qsizetype i = 0; i < linhas.size(); ++i)
            (void)linhas[i];
        return false;
    }
    const QString& primeira = linhas[0];
    QString codigo;
    // The length of the first line chooses the layout. With 240 characters, the one at index 142
    // must be "2" for a return file, and the bank is in the first three.
    if (primeira.size() == 240) {
        LayoutArquivo = laCNAB240;
        if (primeira.mid(142, 1) != QLatin1String("2"))
            throw core::Exception(NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
        codigo = primeira.left(3);
    } else if (primeira.size() == 400) {
        // With 400 characters, the opening text marks the return file and the bank is at indexes
        // 76 to 78.
        LayoutArquivo = laCNAB400;
        if (!primeira.startsWith(QLatin1String("02RETORNO01COBRANCA")))
            throw core::Exception(NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
        codigo = primeira.mid(76, 3);
    } else {
        LayoutArquivo = laOutro;
        throw core::Exception(NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"));
    }
    TipoMovimento = tmRetorno;
    // Searched by the code exactly as the file gives it, without the step from 229 to 237 that
    // titles go through.
    const TgbClasseBanco* classe = ClasseBanco(QStringLiteral("TgbBanco") + codigo);
    if (!classe)
        falha(QStringLiteral("Processamento de arquivos remessa / retorno para o banco %s não está disponível"), codigo);
    if (!classe->LerRetorno)
        falha(QStringLiteral("O processamento de arquivo retorno do banco %s não está disponível"), codigo);
    // The bank's own answer is passed on: a reader that could not read the file is no success.
    // A damaged file is refused whole: none of the titles read before the fault is kept.
    try {
        return classe->LerRetorno(*this, linhas);
    } catch (...) {
        Titulos.Clear();
        throw;
    }
}

// Text for the report. Values without a case of their own get the last text, so a new kind of
// occurrence prints as unidentified until it is given a line here.
QString TextoOcorrencia(TTipoOcorrencia tipo)
{
    switch (tipo) {
    case toRemessaRegistrar: return QStringLiteral("Registrar o título no banco");
    case toRemessaBaixar: return QStringLiteral("Baixar o título no banco");
    case toRemessaDebitarEmConta: return QStringLiteral("Debitar em conta");
    case toRemessaConcederAbatimento: return QStringLiteral("Conceder abatimento");
    case toRemessaCancelarAbatimento: return QStringLiteral("Cancelar abatimento");
    case toRemessaConcederDesconto: return QStringLiteral("Conceder desconto");
    case toRemessaCancelarDesconto: return QStringLiteral("Cancelar desconto");
    case toRemessaAlterarVencimento: return QStringLiteral("Alterar vencimento");
    case toRemessaProtestar: return QStringLiteral("Protestar o título");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("Cancelar instrução de protesto");
    case toRemessaDispensarJuros: return QStringLiteral("Dispensar juros");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("Alterar nome e endereço do sacado");
    case toRemessaOutrasOcorrencias: return QStringLiteral("Outras ocorrências de remessa");
    case toRetornoRegistroConfirmado: return QStringLiteral("Registro do título foi confirmado");
    case toRetornoRegistroRecusado: return QStringLiteral("Registro do título foi recusado");
    case toRetornoComandoRecusado: return QStringLiteral("Comando recusado");
    case toRetornoLiquidado: return QStringLiteral("O título foi liquidado");
    case toRetornoBaixado: return QStringLiteral("O título foi baixado");
    case toRetornoRecebimentoInstrucaoBaixar: return QStringLiteral("Recebimento de instrução para baixar título");
    case toRetornoBaixaOuLiquidacaoEstornada: return QStringLiteral("Baixa / liquidação estornada");
    case toRetornoTituloEmSer: return QStringLiteral("Título em ser");
    case toRetornoRecebimentoInstrucaoConcederAbatimento: return QStringLiteral("Recebimento de instrução para conceder abatimento");
    case toRetornoAbatimentoConcedido: return QStringLiteral("Abatimento concedido");
    case toRetornoRecebimentoInstrucaoCancelarAbatimento: return QStringLiteral("Recebimento de instrução para cancelar abatimento");
    case toRetornoAbatimentoCancelado: return QStringLiteral("Abatimento cancelado");
    case toRetornoRecebimentoInstrucaoConcederDesconto: return QStringLiteral("Recebimento de instrução para conceder desconto");
    case toRetornoDescontoConcedido: return QStringLiteral("Desconto concedido");
    case toRetornoRecebimentoInstrucaoCancelarDesconto: return QStringLiteral("Recebimento de instrução para cancelar desconto");
    case toRetornoDescontoCancelado: return QStringLiteral("Desconto cancelado");
    case toRetornoRecebimentoInstrucaoAlterarDados: return QStringLiteral("Recebimento de instrução para alterar dados");
    case toRetornoDadosAlterados: return QStringLiteral("Dados alterados");
    case toRetornoRecebimentoInstrucaoAlterarVencimento: return QStringLiteral("Recebimento de instrução para alterar vencimento");
    case toRetornoVencimentoAlterado: return QStringLiteral("Vencimento alterado");
    case toRetornoRecebimentoInstrucaoProtestar: return QStringLiteral("Recebimento de instrução para protestar título");
    case toRetornoProtestado: return QStringLiteral("Título protestado");
    case toRetornoRecebimentoInstrucaoSustarProtesto: return QStringLiteral("Recebimento de instrução para sustar protesto");
    case toRetornoProtestoSustado: return QStringLiteral("Protesto sustado");
    case toRetornoDebitoEmConta: return QStringLiteral("Debitado em conta");
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado: return QStringLiteral("Recebimento de instrução para alterar nome do sacado");
    case toRetornoNomeSacadoAlterado: return QStringLiteral("Nome do sacado alterado");
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado: return QStringLiteral("Recebimento instrução para alterar endereço do sacado");
    case toRetornoEnderecoSacadoAlterado: return QStringLiteral("Endereço do sacado alterado");
    case toRetornoEncaminhadoACartorio: return QStringLiteral("Título encaminhado para cartório");
    case toRetornoRetiradoDeCartorio: return QStringLiteral("Título retirado do cartório");
    case toRetornoRecebimentoInstrucaoDispensarJuros: return QStringLiteral("Recebimento de instrucão para dispensar juros");
    case toRetornoJurosDispensados: return QStringLiteral("Juros dispensados");
    case toRetornoManutencaoTituloVencido: return QStringLiteral("Manutenção de título vencido");
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca: return QStringLiteral("Recebimento de instrução para alterar tipo de cobrança");
    case toRetornoTipoCobrancaAlterado: return QStringLiteral("Tipo de cobrança alterado");
    case toRetornoDespesasProtesto: return QStringLiteral("Despesas com protesto");
    case toRetornoDespesasSustacaoProtesto: return QStringLiteral("Despesas com sustação de protesto");
    case toRetornoProtestoOuSustacaoEstornado: return QStringLiteral("Protesto ou sustação estornado");
    case toRetornoDebitoTarifas: return QStringLiteral("Débito de tarifas");
    case toRetornoOutrasOcorrencias: return QStringLiteral("Outra ocorrência de retorno");
    default: return QStringLiteral("Outra ocorrência não identificada");
    }
}

namespace {

// Adds up to three lines for a person: name and registration, address, and bank account. The last
// two are left out when empty, so a Sacado without an account gets no bank line.
void linhasPessoa(const TgbPessoa& p, QStringList& out)
{
    // The kind of registration picks the label and the mask; with tiOutro the number is printed as
    // it stands.
    switch (p.TipoInscricao) {
    case tiPessoaFisica:
        out << QStringLiteral(" Nome / CPF      : ") + p.Nome + QStringLiteral(" / ")
                   + AplicarMascara(QStringLiteral("!###\\.###\\.###\\.###\\-##;0; "), p.NumeroCPFCGC);
        break;
    case tiPessoaJuridica:
        out << QStringLiteral(" Nome / CNPJ     : ") + p.Nome + QStringLiteral(" / ")
                   + AplicarMascara(QStringLiteral("!##\\.###\\.###\\/####\\-##;0; "), p.NumeroCPFCGC);
        break;
    case tiOutro:
        out << QStringLiteral(" Nome / Inscrição: ") + p.Nome + QStringLiteral(" / ") + p.NumeroCPFCGC;
        break;
    }
    const TgbEndereco& e = p.Endereco;
    if (!e.Vazio())
        out << QStringLiteral(" Endereço        : ") + e.Rua + QLatin1Char(' ') + e.Numero + QLatin1Char(' ')
                   + e.Complemento + QStringLiteral(" - ") + e.Bairro + QStringLiteral(" - ") + e.Cidade
                   + QStringLiteral(" - ") + e.Estado + QStringLiteral(" - ")
                   + AplicarMascara(QStringLiteral("#####\\-##;0; "), e.CEP);
    const TgbContaBancaria& c = p.ContaBancaria;
    // The test comes first because Nome raises for an empty code. A code that is filled in but has
    // no class still raises, and ends the report.
    if (!c.Banco.Codigo().trimmed().isEmpty())
        out << QStringLiteral(" Banco/Ag./Conta : ") + c.Banco.Codigo() + QLatin1Char('-') + c.Banco.Digito()
                   + QStringLiteral(" - ") + c.Banco.Nome().trimmed() + QStringLiteral(" / ")
                   + c.CodigoAgencia.trimmed() + QStringLiteral(" / ") + c.NumeroConta.trimmed()
                   + QLatin1Char('-') + c.DigitoConta.trimmed();
}

} // namespace

// Builds the whole report in memory and changes nothing in the object. Exceptions from the bank's
// name or the number's digit pass through to the caller, and then no report is returned.
QStringList TgbCobranca::GerarRelatorio() const
{
    QStringList r;
    const QString igual(80, QLatin1Char('=')), traco(80, QLatin1Char('-'));
    r << igual << QString();
    r << QStringLiteral("Nome do arquivo  : ") + NomeArquivo;
    r << QStringLiteral("Número do arquivo: ") + QString::number(NumeroArquivo);
    r << QStringLiteral("Data do arquivo  : ") + core::DateTimeToStr(DataArquivo);
    // Indexed by the enum's value, so the texts must stay in the order of the layout constants;
    // the same holds for the movement names below.
    static const char* const layouts[] = {"CNAB240", "CNAB400", "Outro"};
    r << QStringLiteral("Layout do arquivo: ") + QLatin1String(layouts[LayoutArquivo]);
    static const char* const movimentos[] = {"Remessa", "Retorno", "Remessa - Teste", "Retorno - Teste", "Outro"};
    r << QStringLiteral("Tipo de movimento: ") + QLatin1String(movimentos[TipoMovimento]);
    r << QString() << igual;
    // A date of 0 means not given, and its line is left out.
    const auto data = [&](const char* rotulo, core::TDateTime d) {
        if (d.value != 0)
            r << QString::fromUtf8(rotulo) + core::DateToStr(d);
    };
    // Only amounts above zero get a line, so zero and negative ones are left out. The document's
    // own value does not go through here and is printed even when zero.
    const auto valor = [&](const char* rotulo, Currency v) {
        if (v > Currency())
            r << QString::fromUtf8(rotulo) + FormatarValor(v);
    };
    for (int i = 0; i < Titulos.Count(); ++i) {
        const TgbTitulo& t = Titulos[i];
        r << QString() << QStringLiteral("Tipo ocorrência  : ") + TextoOcorrencia(t.TipoOcorrencia);
        if (!t.MotivoRejeicaoComando.trimmed().isEmpty())
            r << QStringLiteral("Motivo rejeição  : ") + t.MotivoRejeicaoComando;
        if (!t.SeuNumero.trimmed().isEmpty())
            r << QStringLiteral("Seu número       : ") + t.SeuNumero;
        if (!t.NossoNumero.trimmed().isEmpty())
            r << QStringLiteral("Nosso número     : ") + t.NossoNumero
                     + (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1
                            ? QLatin1Char('-') + t.CalcularDigitoNossoNumero() : QString());
        if (!t.Carteira.trimmed().isEmpty())
            r << QStringLiteral("Carteira         : ") + t.Carteira;
        if (!t.NumeroDocumento.trimmed().isEmpty())
            r << QStringLiteral("Número documento : ") + t.NumeroDocumento;
        data("Data documento   : ", t.DataDocumento);
        data("Data vencimento  : ", t.DataVencimento);
        data("Data ocorrência  : ", t.DataOcorrencia);
        data("Data crédito     : ", t.DataCredito);
        r << QStringLiteral("Valor documento  : ") + FormatarValor(t.ValorDocumento);
        valor("Despesa cobrança : ", t.ValorDespesaCobranca);
        data("Abatimento até   : ", t.DataAbatimento);
        valor("Valor abatimento : ", t.ValorAbatimento);
        if (t.ValorDesconto > Currency()) {
            // A discount with a date is labelled as an amount per day and shown with that date;
            // without one it is a single amount. Late interest follows the same pattern below.
            if (t.DataDesconto.value != 0) {
                data("Desconto até     : ", t.DataDesconto);
                valor("Vr. desconto/dia : ", t.ValorDesconto);
            } else {
                valor("Valor desconto   : ", t.ValorDesconto);
            }
        }
        if (t.ValorMoraJuros > Currency()) {
            if (t.DataMoraJuros.value != 0) {
                data("Juros a partir de: ", t.DataMoraJuros);
                valor("Valor juros/dia  : ", t.ValorMoraJuros);
            } else {
                valor("Valor mora/juros : ", t.ValorMoraJuros);
            }
        }
        valor("Outros acréscimos: ", t.ValorOutrosCreditos);
        valor("Valor IOF        : ", t.ValorIOF);
        // Worked out only when there is a credit date. For 100,00 with a charge of 2,00, a
        // discount of 5,00 and interest of 1,50, it gives 100 - 2 - 5 + 1,50 = 94,50. The IOF
        // printed above takes no part in it.
        if (t.DataCredito.value != 0)
            r << QStringLiteral("Valor do crédito : ")
                     + FormatarValor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto
                                     + t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas);
        data("Protestar em     : ", t.DataProtesto);
        data("Baixar em        : ", t.DataBaixa);
        r << QStringLiteral("CEDENTE");
        linhasPessoa(t.Cedente, r);
        // Code and digit are joined for the test, so the line appears when either of them is
        // filled in.
        if (!(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente).trimmed().isEmpty())
            r << QStringLiteral(" Código cedente  : ") + t.Cedente.CodigoCedente.trimmed() + QLatin1Char('-')
                     + t.Cedente.DigitoCodigoCedente.trimmed();
        r << QStringLiteral("SACADO");
        linhasPessoa(t.Sacado, r);
        if (!t.Instrucoes.Text().trimmed().isEmpty())
            r << QStringLiteral("<INSTRUÇÕES>     :") << t.Instrucoes.Text();
        r << QString() << traco;
    }
    return r;
}

} // namespace boletos
