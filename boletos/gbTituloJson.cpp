#include "boletos/gbTituloJson.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace boletos {

namespace {

const QStringList nomesOcorrencia = {
    "toRemessaRegistrar", "toRemessaBaixar", "toRemessaDebitarEmConta", "toRemessaConcederAbatimento",
    "toRemessaCancelarAbatimento", "toRemessaConcederDesconto", "toRemessaCancelarDesconto",
    "toRemessaAlterarVencimento", "toRemessaProtestar", "toRemessaCancelarInstrucaoProtesto",
    "toRemessaDispensarJuros", "toRemessaAlterarNomeEnderecoSacado", "toRemessaAlterarNumeroControle",
    "toRemessaOutrasOcorrencias", "toRetornoRegistroConfirmado", "toRetornoRegistroRecusado",
    "toRetornoComandoRecusado", "toRetornoLiquidado", "toRetornoLiquidadoEmCartorio",
    "toRetornoLiquidadoParcialmente", "toRetornoLiquidadoSaldoRestante", "toRetornoLiquidadoSemRegistro",
    "toRetornoLiquidadoPorConta", "toRetornoBaixaSolicitada", "toRetornoBaixado", "toRetornoBaixadoPorDevolucao",
    "toRetornoBaixadoFrancoPagamento", "toRetornoBaixaPorProtesto", "toRetornoRecebimentoInstrucaoBaixar",
    "toRetornoBaixaOuLiquidacaoEstornada", "toRetornoTituloEmSer",
    "toRetornoRecebimentoInstrucaoConcederAbatimento", "toRetornoAbatimentoConcedido",
    "toRetornoRecebimentoInstrucaoCancelarAbatimento", "toRetornoAbatimentoCancelado",
    "toRetornoRecebimentoInstrucaoConcederDesconto", "toRetornoDescontoConcedido",
    "toRetornoRecebimentoInstrucaoCancelarDesconto", "toRetornoDescontoCancelado",
    "toRetornoRecebimentoInstrucaoAlterarDados", "toRetornoDadosAlterados",
    "toRetornoRecebimentoInstrucaoAlterarVencimento", "toRetornoVencimentoAlterado",
    "toRetornoAlteracaoDadosNovaEntrada", "toRetornoAlteracaoDadosBaixa", "toRetornoRecebimentoInstrucaoProtestar",
    "toRetornoProtestado", "toRetornoRecebimentoInstrucaoSustarProtesto", "toRetornoProtestoSustado",
    "toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente", "toRetornoDebitoEmConta",
    "toRetornoRecebimentoInstrucaoAlterarNomeSacado", "toRetornoNomeSacadoAlterado",
    "toRetornoRecebimentoInstrucaoAlterarEnderecoSacado", "toRetornoEnderecoSacadoAlterado",
    "toRetornoEncaminhadoACartorio", "toRetornoRetiradoDeCartorio", "toRetornoRecebimentoInstrucaoDispensarJuros",
    "toRetornoJurosDispensados", "toRetornoManutencaoTituloVencido", "toRetornoRecebimentoInstrucaoAlterarTipoCobranca",
    "toRetornoTipoCobrancaAlterado", "toRetornoDespesasProtesto", "toRetornoDespesasSustacaoProtesto",
    "toRetornoDebitoCustasAntecipadas", "toRetornoCustasCartorioDistribuidor", "toRetornoCustasEdital",
    "toRetornoProtestoOuSustacaoEstornado", "toRetornoDebitoTarifas", "toRetornoAcertoDepositaria",
    "toRetornoOutrasOcorrencias"};

const QStringList nomesEspecie = {
    "edAluguel", "edApoliceSeguro", "edCheque", "edContrato", "edContribuicaoConfederativa", "edCosseguros",
    "edDividaAtivaEstado", "edDividaAtivaMunicipio", "edDividaAtivaUniao", "edDuplicataMercantil",
    "edDuplicataMercantialIndicacao", "edDuplicataRural", "edDuplicataServico", "edDuplicataServicoIndicacao",
    "edFatura", "edLetraCambio", "edMensalidadeEscolar", "edNotaCreditoComercial", "edNotaCreditoExportacao",
    "edNotaCreditoIndustrial", "edNotaCreditoRural", "edNotaDebito", "edNotaPromissoria", "edNotaPromissoriaRural",
    "edNotaSeguro", "edOutros", "edParcelaConsorcio", "edRecibo", "edTriplicataMercantil", "edTriplicataServico",
    "edWarrant"};
const QStringList nomesInscricao = {"tiPessoaFisica", "tiPessoaJuridica", "tiOutro"};
const QStringList nomesAceite = {"adSim", "adNao"};
const QStringList nomesComprovante = {"aSim", "aNao"};
const QStringList nomesFicha = {"tSim", "tNao"};
const QStringList nomesEmissao = {"ebBancoEmite", "ebClienteEmite", "ebBancoReemite", "ebBancoNaoReemite"};

struct Erro {
    QString texto;
};

[[noreturn]] void falhaCampo(const QString& campo, const QString& motivo) { throw Erro{campo + QStringLiteral(": ") + motivo}; }

// ---- a line read without building a JSON document -------------------------------------------------
//
// The line's objects as the field rules below read them, in the shape of QJsonObject and QJsonValue
// (contains, value, isString, toString ...), so that one set of rules serves both readers. It reads
// the usual line only: anything else (an error, an escape it does not decode, a long number, a key
// given twice, bytes that are no UTF-8) sends the line to the document reader, whose answer and
// messages are then the tool's.
struct NaoLeve {};

// A text at `p` (its opening quote) of printable characters and well-formed UTF-8, without
// escapes: its bytes between the quotes, `p` past the closing one. Anything else is left to a
// reader that decodes it.
[[gnu::always_inline]] inline QByteArrayView textoSimples(const char*& p, const char* fim, bool* ascii = nullptr)
{
    static constexpr auto simples = [] {
        std::array<bool, 256> t{};
        for (int i = 0x20; i < 0x80; ++i)
            t[std::size_t(i)] = i != '"' && i != '\\';
        return t;
    }();
    ++p;
    const char* inicio = p;
    for (;;) {
#if defined(__SSE2__)
        // Sixteen bytes at a time past the plain ones: a quote, a backslash, a control character or
        // a byte of a longer UTF-8 sequence (negative as a signed byte) stops the run.
        const __m128i aspas = _mm_set1_epi8('"'), barra = _mm_set1_epi8('\\'), espaco = _mm_set1_epi8(0x20);
        while (fim - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int parada = _mm_movemask_epi8(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, aspas), _mm_cmpeq_epi8(v, barra)), _mm_cmplt_epi8(v, espaco)));
            if (parada != 0) {
                p += std::countr_zero(unsigned(parada));
                break;
            }
            p += 16;
        }
#endif
        while (p != fim && simples[static_cast<unsigned char>(*p)])
            ++p;
        if (p == fim || *p == '"')
            break;
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80)
            throw NaoLeve{};   // a control character or an escape
        if (ascii)
            *ascii = false;
        const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (n == 0 || c > 0xF4 || fim - p < n)
            throw NaoLeve{};
        for (int k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
                throw NaoLeve{};
        const auto c1 = static_cast<unsigned char>(p[1]);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
            throw NaoLeve{};   // overlong, a surrogate or past U+10FFFF
        p += n;
    }
    if (p == fim)
        throw NaoLeve{};
    return QByteArrayView(inicio, p++ - inicio);
}

class LeitorLeve;

class ValorLeve {
public:
    enum class Tipo { Nulo, Falso, Verdadeiro, Numero, Texto, Objeto, Lista };
    Tipo tipo = Tipo::Nulo;
    QByteArrayView bruto;   // a text's bytes between its quotes
    double numero = 0;
    int indice = -1;        // of an object or a list in the reader
    const LeitorLeve* leitor = nullptr;

    bool isString() const { return tipo == Tipo::Texto; }
    bool isDouble() const { return tipo == Tipo::Numero; }
    bool isNull() const { return tipo == Tipo::Nulo; }
    bool isObject() const { return tipo == Tipo::Objeto; }
    bool isArray() const { return tipo == Tipo::Lista; }
    QString toString() const { return isString() ? QString::fromUtf8(bruto) : QString(); }
    double toDouble() const { return isDouble() ? numero : 0; }
    bool toBool() const { return tipo == Tipo::Verdadeiro; }
    int toInt(int padrao) const
    {
        if (isDouble() && numero == double(int(numero)) && numero >= INT_MIN && numero <= INT_MAX)
            return int(numero);
        return padrao;
    }
    class ObjetoLeve toObject() const;
    std::vector<ValorLeve> toArray() const;
};

class ObjetoLeve {
public:
    const LeitorLeve* leitor = nullptr;
    int indice = -1;   // none: an empty object

    bool contains(QLatin1StringView nome) const { return acha(nome) != nullptr; }
    ValorLeve value(QLatin1StringView nome) const
    {
        const ValorLeve* v = acha(nome);
        return v ? *v : ValorLeve{};
    }
    const ValorLeve* acha(QLatin1StringView nome) const;
};

class LeitorLeve {
public:
    explicit LeitorLeve(QByteArrayView texto) : p_(texto.data()), fim_(texto.data() + texto.size())
    {
        membros.clear();
        itens.clear();
        membrosAbertos_.clear();
        itensAbertos_.clear();
        espacos();
        const ValorLeve raiz = valor(0);
        espacos();
        if (p_ != fim_ || !raiz.isObject())
            throw NaoLeve{};
        raiz_ = raiz.indice;
    }
    ObjetoLeve raiz() const { return {this, raiz_}; }

    struct Membro {
        QByteArrayView chave;
        ValorLeve valor;
    };
    struct Trecho {
        std::size_t inicio = 0, fim = 0;
        std::uint64_t chaves = 0;   // an object's keys, a bit each by marca(): most absent keys miss at once
    };
    static std::uint64_t marca(const char* chave, qsizetype n)
    {
        return n == 0 ? 1 : std::uint64_t(1) << ((std::size_t(n) * 7 + static_cast<unsigned char>(chave[0])
                                                   + static_cast<unsigned char>(chave[n - 1])) & 63);
    }
    // Each object's members and each list's items, one after another: an object or a list is a
    // stretch of them. The storage is kept from line to line.
    std::vector<Membro>& membros = armazem().membros;
    std::vector<ValorLeve>& itens = armazem().itens;
    std::vector<Trecho> objetos, listas;

private:
    const char* p_;
    const char* fim_;
    int raiz_ = -1;
    // Members and items being read, the enclosing objects' first: a finished object's move to
    // the end of `membros`.
    std::vector<Membro>& membrosAbertos_ = armazem().membrosAbertos;
    std::vector<ValorLeve>& itensAbertos_ = armazem().itensAbertos;

    struct Armazem {
        std::vector<Membro> membros, membrosAbertos;
        std::vector<ValorLeve> itens, itensAbertos;
    };
    static Armazem& armazem()
    {
        thread_local Armazem a;
        return a;
    }

    // The entries read since `desde`, moved from the open ones to the end of `fechados`.
    template <class T>
    static Trecho fecha(std::vector<T>& abertos, std::size_t desde, std::vector<T>& fechados)
    {
        const Trecho t{fechados.size(), fechados.size() + abertos.size() - desde};
        fechados.insert(fechados.end(), abertos.begin() + std::ptrdiff_t(desde), abertos.end());
        abertos.resize(desde);
        return t;
    }

    void espacos()
    {
        while (p_ != fim_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }
    void espera(char c)
    {
        espacos();
        if (p_ == fim_ || *p_ != c)
            throw NaoLeve{};
        ++p_;
    }
    bool aceita(char c)
    {
        espacos();
        if (p_ != fim_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool palavra(const char* w)
    {
        const std::size_t n = std::strlen(w);
        if (std::size_t(fim_ - p_) < n || std::memcmp(p_, w, n) != 0)
            return false;
        p_ += n;
        return true;
    }

    QByteArrayView texto() { return textoSimples(p_, fim_); }

    // An integer of at most 15 digits, or a plain decimal: exactly the double a document holds.
    double numero()
    {
        const char* inicio = p_;
        if (p_ != fim_ && *p_ == '-')
            ++p_;
        const char* digitos = p_;
        while (p_ != fim_ && *p_ >= '0' && *p_ <= '9')
            ++p_;
        const auto inteiros = p_ - digitos;
        if (inteiros == 0 || (inteiros > 1 && *digitos == '0'))
            throw NaoLeve{};
        bool fracao = false;
        if (p_ != fim_ && *p_ == '.') {
            fracao = true;
            ++p_;
            const char* casas = p_;
            while (p_ != fim_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == casas)
                throw NaoLeve{};
        }
        if ((p_ != fim_ && (*p_ == 'e' || *p_ == 'E')) || (!fracao && inteiros > 15))
            throw NaoLeve{};
        double v = 0;
        const auto [fim, erro] = std::from_chars(inicio, p_, v);
        if (erro != std::errc() || fim != p_)
            throw NaoLeve{};
        return v;
    }

    ValorLeve valor(int profundidade)
    {
        if (profundidade > 8)
            throw NaoLeve{};
        espacos();
        if (p_ == fim_)
            throw NaoLeve{};
        ValorLeve v;
        v.leitor = this;
        switch (*p_) {
        case '"':
            v.tipo = ValorLeve::Tipo::Texto;
            v.bruto = texto();
            return v;
        case '{': {
            ++p_;
            v.tipo = ValorLeve::Tipo::Objeto;
            v.indice = int(objetos.size());
            objetos.emplace_back();
            const std::size_t abertos = membrosAbertos_.size();
            std::uint64_t chaves = 0;
            if (!aceita('}')) {
                do {
                    espacos();
                    if (p_ == fim_ || *p_ != '"')
                        throw NaoLeve{};
                    const QByteArrayView chave = texto();
                    chaves |= marca(chave.data(), chave.size());
                    for (std::size_t m = abertos; m < membrosAbertos_.size(); ++m)
                        if (membrosAbertos_[m].chave == chave)
                            throw NaoLeve{};   // which of the two counts is the document's rule
                    espera(':');
                    const ValorLeve membro = valor(profundidade + 1);
                    membrosAbertos_.push_back({chave, membro});
                } while (aceita(','));
                espera('}');
            }
            objetos[std::size_t(v.indice)] = fecha(membrosAbertos_, abertos, membros);
            objetos[std::size_t(v.indice)].chaves = chaves;
            return v;
        }
        case '[': {
            ++p_;
            v.tipo = ValorLeve::Tipo::Lista;
            v.indice = int(listas.size());
            listas.emplace_back();
            const std::size_t abertos = itensAbertos_.size();
            if (!aceita(']')) {
                do {
                    const ValorLeve item = valor(profundidade + 1);
                    itensAbertos_.push_back(item);
                } while (aceita(','));
                espera(']');
            }
            listas[std::size_t(v.indice)] = fecha(itensAbertos_, abertos, itens);
            return v;
        }
        default:
            if (palavra("null"))
                return v;
            if (palavra("true")) {
                v.tipo = ValorLeve::Tipo::Verdadeiro;
                return v;
            }
            if (palavra("false")) {
                v.tipo = ValorLeve::Tipo::Falso;
                return v;
            }
            v.tipo = ValorLeve::Tipo::Numero;
            v.numero = numero();
            return v;
        }
    }
};

ObjetoLeve ValorLeve::toObject() const { return isObject() ? ObjetoLeve{leitor, indice} : ObjetoLeve{}; }

std::vector<ValorLeve> ValorLeve::toArray() const
{
    if (!isArray())
        return {};
    const LeitorLeve::Trecho t = leitor->listas[std::size_t(indice)];
    return {leitor->itens.begin() + std::ptrdiff_t(t.inicio), leitor->itens.begin() + std::ptrdiff_t(t.fim)};
}

const ValorLeve* ObjetoLeve::acha(QLatin1StringView nome) const
{
    if (indice < 0)
        return nullptr;
    const LeitorLeve::Trecho t = leitor->objetos[std::size_t(indice)];
    const qsizetype n = nome.size();
    const char* const texto = nome.data();
    if (!(t.chaves & LeitorLeve::marca(texto, n)))
        return nullptr;
    for (std::size_t i = t.inicio; i < t.fim; ++i) {
        const LeitorLeve::Membro& m = leitor->membros[i];
        if (m.chave.size() == n && n > 0 && m.chave[0] == texto[0] && std::memcmp(m.chave.data(), texto, std::size_t(n)) == 0)
            return &m.valor;
    }
    return nullptr;
}

// ---- the field rules, for either reader ------------------------------------------------------------

// Where a field sits ("Sacado.Endereco."), put into words only for a field at fault.
struct Caminho {
    const char* pessoa = "";
    const char* parte = "";
    Caminho dentro(const char* p) const { return {pessoa, p}; }
};
QString operator+(Caminho c, QLatin1StringView nome)
{
    return QLatin1StringView(c.pessoa) + QLatin1StringView(c.parte) + nome;
}

// The member `nome` of `o`, if it has one: found once, where contains() and value() look twice.
std::optional<QJsonValue> membro(const QJsonObject& o, QLatin1StringView nome)
{
    const auto i = o.constFind(nome);
    if (i == o.constEnd())
        return std::nullopt;
    return i.value();
}

std::optional<ValorLeve> membro(const ObjetoLeve& o, QLatin1StringView nome)
{
    if (const ValorLeve* v = o.acha(nome))
        return *v;
    return std::nullopt;
}

template <class Objeto>
QString texto(const Objeto& o, QLatin1StringView nome, Caminho caminho, const QString& atual)
{
    const auto m = membro(o, nome);
    if (!m)
        return atual;
    const auto& v = *m;
    if (v.isString())
        return v.toString();
    if (v.isDouble() && v.toDouble() == double(qint64(v.toDouble())) && std::abs(v.toDouble()) < 1e15)
        return QString::number(qint64(v.toDouble()));
    if (v.isNull())
        return QString();
    falhaCampo(caminho + nome, QStringLiteral("esperado um texto"));
}

template <class Objeto>
int inteiro(const Objeto& o, QLatin1StringView nome, Caminho caminho, int atual)
{
    const auto m = membro(o, nome);
    if (!m)
        return atual;
    const auto& v = *m;
    bool ok = false;
    const int n = v.isString() ? v.toString().toInt(&ok) : v.toInt(INT_MIN);
    if (v.isDouble() && n != INT_MIN && double(n) == v.toDouble())
        return n;
    if (ok)
        return n;
    falhaCampo(caminho + nome, QStringLiteral("esperado um número inteiro"));
}

template <class E, class Objeto>
E enumeracao(const Objeto& o, QLatin1StringView nome, Caminho caminho, const QStringList& nomes, E atual)
{
    const auto m = membro(o, nome);
    if (!m)
        return atual;
    const QString v = m->toString();
    const int i = nomes.indexOf(v);
    if (i < 0)
        falhaCampo(caminho + nome, QStringLiteral("valor desconhecido \"%1\"").arg(v));
    return E(i);
}

// "aaaa-mm-dd" or "dd/mm/aaaa" with every digit, read digit by digit (QDate's own reader costs
// more than the rest of a line).
QDate dataDoTexto(QStringView v)
{
    auto numero = [&](qsizetype inicio, qsizetype n) {
        int r = 0;
        for (qsizetype i = inicio; i < inicio + n; ++i) {
            if (v[i] < u'0' || v[i] > u'9')
                return -1;
            r = r * 10 + (v[i].unicode() - '0');
        }
        return r;
    };
    if (v.size() == 10 && v[4] == u'-' && v[7] == u'-') {
        const int a = numero(0, 4), m = numero(5, 2), d = numero(8, 2);
        if (a >= 0 && m >= 0 && d >= 0 && QDate::isValid(a, m, d))
            return QDate(a, m, d);
    }
    if (v.size() == 10 && v[2] == u'/' && v[5] == u'/') {
        const int d = numero(0, 2), m = numero(3, 2), a = numero(6, 4);
        if (a >= 0 && m >= 0 && d >= 0 && QDate::isValid(a, m, d))
            return QDate(a, m, d);
    }
    return {};
}

template <class Objeto>
core::TDateTime data(const Objeto& o, QLatin1StringView nome, Caminho caminho, core::TDateTime atual)
{
    const auto m = membro(o, nome);
    if (!m)
        return atual;
    const QString v = m->toString().trimmed();
    if (v.isEmpty())
        return {};
    QDate d = dataDoTexto(v);
    if (!d.isValid())   // the forms QDate also reads (one-digit months ...)
        d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(v, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        falhaCampo(caminho + nome, QStringLiteral("data inválida \"%1\" (use aaaa-mm-dd ou dd/mm/aaaa)").arg(v));
    return core::TDateTime::fromDate(d.year(), d.month(), d.day());
}

QString jsonDoValor(const QJsonValue& v)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

template <class Objeto>
Currency valor(const Objeto& o, QLatin1StringView nome, Caminho caminho, Currency atual)
{
    const auto m = membro(o, nome);
    if (!m)
        return atual;
    const auto& v = *m;
    Currency c;
    // Amounts come as decimal texts so that no binary fraction ever touches them.
    if (!v.isString() || !Currency::TryParse(v.toString(), c)) {
        if constexpr (std::is_same_v<Objeto, QJsonObject>)
            falhaCampo(caminho + nome, QStringLiteral("valor inválido %1 (use um texto como \"1520.37\")").arg(jsonDoValor(v)));
        else
            throw NaoLeve{};   // the document reader names the value as it reads it
    }
    return c;
}

template <class Objeto>
Objeto objeto(const Objeto& o, QLatin1StringView nome, Caminho caminho)
{
    const auto m = membro(o, nome);
    if (!m)
        return {};
    if (!m->isObject())
        falhaCampo(caminho + nome, QStringLiteral("esperado um objeto"));
    return m->toObject();
}

template <class Objeto>
void lerEndereco(const Objeto& o, Caminho c, TgbEndereco& e)
{
    for (auto [nome, campo] : std::initializer_list<std::pair<const char*, QString TgbEndereco::*>>{
             {"Rua", &TgbEndereco::Rua}, {"Numero", &TgbEndereco::Numero}, {"Complemento", &TgbEndereco::Complemento},
             {"Bairro", &TgbEndereco::Bairro}, {"Cidade", &TgbEndereco::Cidade}, {"Estado", &TgbEndereco::Estado},
             {"CEP", &TgbEndereco::CEP}, {"EMail", &TgbEndereco::EMail}})
        e.*campo = texto(o, QLatin1StringView(nome), c, e.*campo);
}

const std::initializer_list<std::pair<const char*, QString TgbContaBancaria::*>> camposConta = {
    {"CodigoAgencia", &TgbContaBancaria::CodigoAgencia}, {"DigitoAgencia", &TgbContaBancaria::DigitoAgencia},
    {"PostoAgencia", &TgbContaBancaria::PostoAgencia}, {"NumeroConta", &TgbContaBancaria::NumeroConta},
    {"DigitoConta", &TgbContaBancaria::DigitoConta}, {"BancoCorrespondente", &TgbContaBancaria::BancoCorrespondente},
    {"CodigoAgenciaCorrespondente", &TgbContaBancaria::CodigoAgenciaCorrespondente},
    {"DigitoAgenciaCorrespondente", &TgbContaBancaria::DigitoAgenciaCorrespondente},
    {"NumeroContaCorrespondente", &TgbContaBancaria::NumeroContaCorrespondente},
    {"DigitoContaCorrespondente", &TgbContaBancaria::DigitoContaCorrespondente}, {"CIP", &TgbContaBancaria::CIP},
    {"NomeCliente", &TgbContaBancaria::NomeCliente}, {"TipoConta", &TgbContaBancaria::TipoConta},
    {"UsoBanco", &TgbContaBancaria::UsoBanco}, {"TipoContrato", &TgbContaBancaria::TipoContrato},
    {"NumeroContrato", &TgbContaBancaria::NumeroContrato}, {"DigitoContrato", &TgbContaBancaria::DigitoContrato},
    {"BoletoResponsabilidade", &TgbContaBancaria::BoletoResponsabilidade}};

template <class Objeto>
void lerConta(const Objeto& o, Caminho c, TgbContaBancaria& conta)
{
    if (o.contains(QLatin1StringView("Banco")))
        conta.Banco.SetCodigo(texto(o, QLatin1StringView("Banco"), c, QString()));
    for (auto [nome, campo] : camposConta)
        conta.*campo = texto(o, QLatin1StringView(nome), c, conta.*campo);
    conta.ImprimirDigitoBoleto = inteiro(o, QLatin1StringView("ImprimirDigitoBoleto"), c, conta.ImprimirDigitoBoleto);
    conta.NossoNumeroRegraPadrao = inteiro(o, QLatin1StringView("NossoNumeroRegraPadrao"), c, conta.NossoNumeroRegraPadrao);
}

template <class Objeto>
void lerPessoa(const Objeto& o, Caminho c, TgbPessoa& p)
{
    p.TipoInscricao = enumeracao(o, QLatin1StringView("TipoInscricao"), c, nomesInscricao, p.TipoInscricao);
    p.NumeroCPFCGC = texto(o, QLatin1StringView("NumeroCPFCGC"), c, p.NumeroCPFCGC);
    p.Nome = texto(o, QLatin1StringView("Nome"), c, p.Nome);
    p.EnderecoCedente = texto(o, QLatin1StringView("EnderecoCedente"), c, p.EnderecoCedente);
    p.RazaoSocial = texto(o, QLatin1StringView("RazaoSocial"), c, p.RazaoSocial);
    lerEndereco(objeto(o, QLatin1StringView("Endereco"), c), c.dentro("Endereco."), p.Endereco);
    lerConta(objeto(o, QLatin1StringView("ContaBancaria"), c), c.dentro("ContaBancaria."), p.ContaBancaria);
}

const std::initializer_list<std::pair<const char*, QString TgbCedente::*>> camposCedente = {
    {"CodigoConvenio", &TgbCedente::CodigoConvenio}, {"IdentificacaoEmpresa", &TgbCedente::IdentificacaoEmpresa},
    {"CodigoEmpresaBanco", &TgbCedente::CodigoEmpresaBanco}, {"CodigoCedente", &TgbCedente::CodigoCedente},
    {"DigitoCodigoCedente", &TgbCedente::DigitoCodigoCedente},
    {"LinhaDigitavelRecibPagador", &TgbCedente::LinhaDigitavelRecibPagador}};

const std::initializer_list<std::pair<const char*, QString TgbTitulo::*>> camposTexto = {
    {"OcorrenciaOriginal", &TgbTitulo::OcorrenciaOriginal}, {"MotivoRejeicaoComando", &TgbTitulo::MotivoRejeicaoComando},
    {"LocalPagamento", &TgbTitulo::LocalPagamento}, {"SeuNumero", &TgbTitulo::SeuNumero},
    {"NossoNumero", &TgbTitulo::NossoNumero}, {"NumeroDocumento", &TgbTitulo::NumeroDocumento},
    {"Carteira", &TgbTitulo::Carteira}, {"Parcela", &TgbTitulo::Parcela}, {"DataJuliana", &TgbTitulo::DataJuliana}};

const std::initializer_list<std::pair<const char*, core::TDateTime TgbTitulo::*>> camposData = {
    {"DataProcessamento", &TgbTitulo::DataProcessamento}, {"DataDocumento", &TgbTitulo::DataDocumento},
    {"DataVencimento", &TgbTitulo::DataVencimento}, {"DataOcorrencia", &TgbTitulo::DataOcorrencia},
    {"DataCredito", &TgbTitulo::DataCredito}, {"DataAbatimento", &TgbTitulo::DataAbatimento},
    {"DataDesconto", &TgbTitulo::DataDesconto}, {"DataMoraJuros", &TgbTitulo::DataMoraJuros},
    {"DataProtesto", &TgbTitulo::DataProtesto}, {"DataBaixa", &TgbTitulo::DataBaixa}};

const std::initializer_list<std::pair<const char*, Currency TgbTitulo::*>> camposValor = {
    {"ValorDocumento", &TgbTitulo::ValorDocumento}, {"ValorDespesaCobranca", &TgbTitulo::ValorDespesaCobranca},
    {"ValorAbatimento", &TgbTitulo::ValorAbatimento}, {"ValorDesconto", &TgbTitulo::ValorDesconto},
    {"ValorMoraJuros", &TgbTitulo::ValorMoraJuros}, {"ValorIOF", &TgbTitulo::ValorIOF},
    {"ValorOutrasDespesas", &TgbTitulo::ValorOutrasDespesas}, {"ValorOutrosCreditos", &TgbTitulo::ValorOutrosCreditos},
    {"DescontoAbatimento", &TgbTitulo::DescontoAbatimento}, {"ValorCobrado", &TgbTitulo::ValorCobrado}};

// The title's fields from the line's top object, field by field in one fixed order, so that the
// first field at fault is the one named.
template <class Objeto>
void lerTitulo(const Objeto& o, TgbTitulo& t)
{
    t.TipoOcorrencia = enumeracao(o, QLatin1StringView("TipoOcorrencia"), Caminho{}, nomesOcorrencia, t.TipoOcorrencia);
    for (auto [nome, campo] : camposTexto)
        t.*campo = texto(o, QLatin1StringView(nome), Caminho{}, t.*campo);
    const Objeto ced = objeto(o, QLatin1StringView("Cedente"), Caminho{});
    lerPessoa(ced, Caminho{"Cedente."}, t.Cedente);
    for (auto [nome, campo] : camposCedente)
        t.Cedente.*campo = texto(ced, QLatin1StringView(nome), Caminho{"Cedente."}, t.Cedente.*campo);
    if (ced.contains(QLatin1StringView("Cedente7posicoes")))
        t.Cedente.Cedente7posicoes = ced.value(QLatin1StringView("Cedente7posicoes")).toBool();
    lerPessoa(objeto(o, QLatin1StringView("Sacado"), Caminho{}), Caminho{"Sacado."}, t.Sacado);
    lerPessoa(objeto(o, QLatin1StringView("SacadoAvalista"), Caminho{}), Caminho{"SacadoAvalista."}, t.SacadoAvalista);
    t.AceiteDocumento = enumeracao(o, QLatin1StringView("AceiteDocumento"), Caminho{}, nomesAceite, t.AceiteDocumento);
    t.ImprimeComprovanteEntrega = enumeracao(o, QLatin1StringView("ImprimeComprovanteEntrega"), Caminho{}, nomesComprovante,
                                             t.ImprimeComprovanteEntrega);
    t.ImprimeFichaRegistro = enumeracao(o, QLatin1StringView("ImprimeFichaRegistro"), Caminho{}, nomesFicha, t.ImprimeFichaRegistro);
    t.EspecieDocumento = enumeracao(o, QLatin1StringView("EspecieDocumento"), Caminho{}, nomesEspecie, t.EspecieDocumento);
    t.EmissaoBoleto = enumeracao(o, QLatin1StringView("EmissaoBoleto"), Caminho{}, nomesEmissao, t.EmissaoBoleto);
    for (auto [nome, campo] : camposData)
        t.*campo = data(o, QLatin1StringView(nome), Caminho{}, t.*campo);
    for (auto [nome, campo] : camposValor)
        t.*campo = valor(o, QLatin1StringView(nome), Caminho{}, t.*campo);
    if (o.contains(QLatin1StringView("Instrucoes"))) {
        if (!o.value(QLatin1StringView("Instrucoes")).isArray())
            falhaCampo(QStringLiteral("Instrucoes"), QStringLiteral("esperada uma lista de linhas"));
        t.Instrucoes.Clear();
        for (const auto& l : o.value(QLatin1StringView("Instrucoes")).toArray())
            t.Instrucoes.Add(l.toString());
    }
    t.TipoIdentificadorBoleto = inteiro(o, QLatin1StringView("TipoIdentificadorBoleto"), Caminho{}, t.TipoIdentificadorBoleto);
    t.CobrancaRegistrada = inteiro(o, QLatin1StringView("CobrancaRegistrada"), Caminho{}, t.CobrancaRegistrada);
    t.GeraObsevacaoPadraoVariaveis =
        inteiro(o, QLatin1StringView("GeraObsevacaoPadraoVariaveis"), Caminho{}, t.GeraObsevacaoPadraoVariaveis);
}

bool bancoInformado(const TgbTitulo& t, QString& erro)
{
    if (t.Cedente.ContaBancaria.Banco.Codigo().isEmpty()) {
        erro = QStringLiteral("Cedente.ContaBancaria.Banco: informe o código do banco");
        return false;
    }
    return true;
}

// "2026-04-10", as QDate::toString("yyyy-MM-dd") writes it, digit by digit for the usual years.
QString dataJson(core::TDateTime d)
{
    if (d.value == 0)
        return QString();
    const QDate q = d.date();
    int ano = 0, mes = 0, dia = 0;
    q.getDate(&ano, &mes, &dia);
    if (ano < 1 || ano > 9999)
        return q.toString(QStringLiteral("yyyy-MM-dd"));
    char16_t texto[10];
    const auto dois = [](char16_t* p, int v) {
        p[0] = char16_t(u'0' + v / 10);
        p[1] = char16_t(u'0' + v % 10);
    };
    dois(texto, ano / 100);
    dois(texto + 2, ano % 100);
    texto[4] = u'-';
    dois(texto + 5, mes);
    texto[7] = u'-';
    dois(texto + 8, dia);
    return QString(reinterpret_cast<const QChar*>(texto), 10);
}

// "1520.37", "-0.5", "10.125": at least two decimals, no trailing zero past them.
QString valorJson(Currency c)
{
    const std::int64_t raw = c.Raw();
    std::uint64_t abs = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    char16_t texto[32];
    char16_t* fim = texto + std::size(texto);
    char16_t* p = fim;
    int casas = 4;
    std::uint64_t frac = abs % 10000;
    while (casas > 2 && frac % 10 == 0) {
        frac /= 10;
        --casas;
    }
    for (int i = 0; i < casas; ++i, frac /= 10)
        *--p = char16_t(u'0' + frac % 10);
    *--p = u'.';
    abs /= 10000;
    do {
        *--p = char16_t(u'0' + abs % 10);
        abs /= 10;
    } while (abs != 0);
    if (raw < 0)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), fim - p);
}

} // namespace

QString NomeTipoOcorrencia(TTipoOcorrencia tipo) { return nomesOcorrencia.value(tipo); }

bool TituloDeJsonDocumento(const QByteArray& linha, TgbTitulo& t, QString& erro)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(linha, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        erro = pe.error != QJsonParseError::NoError
                   ? QStringLiteral("JSON inválido na posição %1: %2").arg(pe.offset).arg(pe.errorString())
                   : QStringLiteral("esperado um objeto JSON por linha");
        return false;
    }
    try {
        lerTitulo(doc.object(), t);
    } catch (const Erro& e) {
        erro = e.texto;
        return false;
    }
    return bancoInformado(t, erro);
}

bool TituloDeJson(const QByteArray& linha, TgbTitulo& t, QString& erro)
{
    try {
        const LeitorLeve leitor(linha);
        // A field at fault leaves the title half read, as the document reader does: its
        // message comes from that reader, whose rules and order are the same.
        lerTitulo(leitor.raiz(), t);
        return bancoInformado(t, erro);
    } catch (const NaoLeve&) {
    } catch (const Erro&) {
    }
    return TituloDeJsonDocumento(linha, t, erro);
}

char* EscreveTextoJson(char* out, QStringView texto)
{
    *out++ = '"';
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.data());
    const char16_t* const fim = p + texto.size();
#if defined(__SSE2__)
    // Eight printable ASCII characters at a time, none to escape, written as their bytes.
    const __m128i espaco = _mm_set1_epi16(0x20), til = _mm_set1_epi16(0x7E), aspas = _mm_set1_epi16('"'),
                  barra = _mm_set1_epi16('\\');
    const auto simples = [&](__m128i v) {
        const __m128i fora = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, espaco), _mm_cmpgt_epi16(v, til)),
                                          _mm_or_si128(_mm_cmpeq_epi16(v, aspas), _mm_cmpeq_epi16(v, barra)));
        return _mm_movemask_epi8(fora) == 0;
    };
    const char16_t* const inicio = p;
    while (fim - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (!simples(v))
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
        out += 8;
        p += 8;
    }
    // The last few after whole blocks of eight: the eight that end the text, those before them
    // written again as the same bytes.
    if (p != inicio && p != fim && fim - p < 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fim - 8));
        if (simples(v)) {
            out += fim - p;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out - 8), _mm_packus_epi16(v, v));
            p = fim;
        }
    }
#endif
    for (; p != fim; ++p) {
        const char16_t u = *p;
        if (u >= 0x20 && u < 0x7F) {
            if (u == '"' || u == '\\')
                *out++ = '\\';
            *out++ = char(u);
        } else if (u >= 0xA0 && (u < 0xD800 || u > 0xDFFF)) {
            // UTF-8 of a character of the Basic Multilingual Plane, as the document writes it.
            if (u < 0x800) {
                *out++ = char(0xC0 | (u >> 6));
            } else {
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
            }
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            return nullptr;   // controls and surrogates: the document's own escapes
        }
    }
    *out++ = '"';
    return out;
}

bool EscreveTextoJson(QByteArray& saida, QStringView texto)
{
    const qsizetype inicio = saida.size();
    saida.resize(inicio + 3 * texto.size() + 2);   // room for the longest form of each character
    const char* fim = EscreveTextoJson(saida.data() + inicio, texto);
    saida.truncate(fim ? fim - saida.constData() : inicio);
    return fim != nullptr;
}


// ---- title after title into one title ------------------------------------------------------------
//
// The usual line read straight into the fields of a title kept from line to line: each key looked
// up in its object's table, its value written over the field in place (a text into the buffer it
// already has), and the fields that the previous line gave and this one does not put back to a new
// title's values. A line laid out as the one before it (the same bytes between its values, as the
// lines of one file are) is read value by value after that one. Whatever this does not read
// exactly as the rules above would (an unknown key, a number where a text goes, a date or an
// amount in another form, a field at fault) goes to TituloDeJson on a new title, whose answer and
// messages are then the reader's.
namespace {
enum Parte { ParteTitulo = 0, ParteCedente = 1, ParteSacado = 4, ParteAvalista = 7, Partes = 10 };
} // namespace

namespace {
// Whether the `n` bytes at `a` and at `b` are the same: keys and short values, compared in
// words rather than through a call.
[[gnu::always_inline]] inline bool mesmosBytes(const char* a, const char* b, std::size_t n)
{
    const auto palavra8 = [](const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    const auto palavra4 = [](const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8)
            if (palavra8(a + i) != palavra8(b + i))
                return false;
        return palavra8(a + n - 8) == palavra8(b + n - 8);
    }
    if (n >= 4)
        return palavra4(a) == palavra4(b) && palavra4(a + n - 4) == palavra4(b + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

// Where each object of a title keeps which of its fields the line gave: the title, then for each
// of Cedente, Sacado and SacadoAvalista the person, its Endereco and its ContaBancaria.
struct LeituraRapida {
    const char* p;
    const char* fim;
    std::array<std::uint64_t, Partes> vistos{}, anteriores{};
    // For each object, the table index of the key that followed each key on the line before (the
    // last place: the object's first key): lines of one file give their keys in one order.
    std::array<std::array<std::uint8_t, 65>, Partes> seguinte{};
    bool ascii = true;                          // the text read last was all ASCII
    // For each text field, the line's bytes it was last written from and the text so written,
    // kept shared with the field: while the field still holds that very text (any change to it
    // would have copied it first) and the line gives the same bytes, nothing is to be written.
    struct Escrito {
        QByteArray bytes;
        QString texto;
    };
    std::unique_ptr<std::array<std::array<Escrito, 64>, Partes>> escritos =
        std::make_unique<std::array<std::array<Escrito, 64>, Partes>>();
    // The last line read key by key, the model of the next: for each field it gave, in its order,
    // where the bytes before its value (from the end of the value before) and the value lie in
    // it, and what the value made of the field. A line with the same bytes between its values is
    // read value by value, and a value with the model's bytes is taken as the model's.
    struct Passo {
        std::uint32_t inicio, valor, fim;
        void* objeto;
        const void* campo;
        int parte, indice;
        bool relido;                                  // read again each time (a list)
        QString* campoTexto;                          // a text field's, its value taken here
        void (*aplica)(const Passo&);                 // the model's value into the field
        void (*le)(LeituraRapida&, const Passo&);     // the line's value read into the field
        QString texto;
        TgbBanco banco;
        core::TDateTime data;
        Currency quantia;
        int numero;
    };
    std::vector<Passo> passos;
    QByteArray modelo;
    std::array<std::uint64_t, Partes> vistosModelo{};
    bool temModelo = false;
    const char* inicioLinha = nullptr;   // of the line read key by key
    std::uint32_t fimUltimo = 0;         // the end of the value read last, in that line

    void espacos()
    {
        // Most calls meet a byte past the blanks at once: one comparison tells.
        while (p != fim && static_cast<unsigned char>(*p) <= ' ' && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
    void espera(char c)
    {
        espacos();
        if (p == fim || *p != c)
            throw NaoLeve{};
        ++p;
    }
    bool aceita(char c)
    {
        espacos();
        if (p != fim && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    bool palavra(std::string_view w)
    {
        if (std::size_t(fim - p) < w.size() || std::memcmp(p, w.data(), w.size()) != 0)
            return false;
        p += w.size();
        return true;
    }
    QByteArrayView texto()
    {
        if (p == fim || *p != '"')
            throw NaoLeve{};
        ascii = true;
        return textoSimples(p, fim, &ascii);
    }
};

namespace {
using Leitura = LeituraRapida;

enum class TipoCampo : std::uint8_t { Texto, Banco, Enumeracao, Data, Valor, Inteiro, Booleano, Instrucoes, Objeto };

template <class C>
struct CampoRapido {
    QByteArrayView nome;
    TipoCampo tipo;
    QString C::*texto = nullptr;
    core::TDateTime C::*data = nullptr;
    Currency C::*valor = nullptr;
    int C::*inteiro = nullptr;
    bool C::*booleano = nullptr;
    const QStringList* nomes = nullptr;
    void (*poe)(C&, int) = nullptr;                 // an enumeration's value
    int (*valorEnumeracao)(const C&) = nullptr;
    void (*repoe)(C&, const C&) = nullptr;          // a bank, an enumeration, the instructions
    void (*ler)(Leitura&, C&, int) = nullptr;       // an object, into its part
    void (*repoeObjeto)(Leitura&, C&, const C&, int) = nullptr;
    int parte = 0;                                  // an object's, from its owner's
};

template <class C>
struct CamposRapidos {
    std::vector<CampoRapido<C>> campos;
    std::vector<int> objetos;
    CamposRapidos& operator<<(CampoRapido<C> c)
    {
        if (c.tipo == TipoCampo::Objeto)
            objetos.push_back(int(campos.size()));
        campos.push_back(c);
        return *this;
    }
    // The field whose key is at the reader (its opening quote), the reader past it: the one
    // `seguinte` names looked for straight in the line, then any.
    int acha(LeituraRapida& l, std::uint8_t& seguinte) const
    {
        if (seguinte < campos.size()) {
            const QByteArrayView nome = campos[seguinte].nome;
            const qsizetype n = nome.size();
            if (l.fim - l.p >= n + 2 && l.p[0] == '"' && l.p[n + 1] == '"' && mesmosBytes(l.p + 1, nome.data(), std::size_t(n))) {
                l.p += n + 2;
                return seguinte;
            }
        }
        const QByteArrayView chave = l.texto();
        for (std::size_t i = 0; i < campos.size(); ++i) {
            const QByteArrayView nome = campos[i].nome;
            if (nome.size() == chave.size() && mesmosBytes(nome.data(), chave.data(), std::size_t(nome.size()))) {
                seguinte = std::uint8_t(i);
                return int(i);
            }
        }
        throw NaoLeve{};
    }
};

template <class C, auto M>
void poeEnumeracao(C& o, int v)
{
    auto& f = o.*M;
    f = std::remove_reference_t<decltype(f)>(v);
}
template <class C, auto M>
int valorEnumeracao(const C& o)
{
    return int(o.*M);
}
template <class C, auto M>
void repoeMembro(C& o, const C& padrao)
{
    o.*M = padrao.*M;
}
template <class C, auto M>
CampoRapido<C> enumeracaoRapida(const char* nome, const QStringList& nomes)
{
    CampoRapido<C> c{QByteArrayView(nome), TipoCampo::Enumeracao};
    c.nomes = &nomes;
    c.poe = &poeEnumeracao<C, M>;
    c.valorEnumeracao = &valorEnumeracao<C, M>;
    c.repoe = &repoeMembro<C, M>;
    return c;
}
template <class C>
CampoRapido<C> textoRapido(const char* nome, QString C::*m)
{
    CampoRapido<C> c{QByteArrayView(nome), TipoCampo::Texto};
    c.texto = m;
    return c;
}

template <class C>
void lerObjetoRapido(Leitura& l, C& o, int parte, const CamposRapidos<C>& tabela);
template <class C>
void repoeRapido(Leitura& l, C& o, const C& padrao, int parte, const CamposRapidos<C>& tabela);

template <class C>
const CamposRapidos<C>& camposRapidos();

template <class C, auto M>
CampoRapido<C> objetoRapido(const char* nome, int parte)
{
    using F = std::remove_reference_t<decltype(std::declval<C&>().*M)>;
    CampoRapido<C> c{QByteArrayView(nome), TipoCampo::Objeto};
    c.parte = parte;
    c.ler = [](Leitura& l, C& o, int p) { lerObjetoRapido<F>(l, o.*M, p, camposRapidos<F>()); };
    c.repoeObjeto = [](Leitura& l, C& o, const C& padrao, int p) { repoeRapido<F>(l, o.*M, padrao.*M, p, camposRapidos<F>()); };
    return c;
}

template <>
const CamposRapidos<TgbEndereco>& camposRapidos()
{
    static const CamposRapidos<TgbEndereco> t = [] {
        CamposRapidos<TgbEndereco> r;
        for (auto [nome, campo] : std::initializer_list<std::pair<const char*, QString TgbEndereco::*>>{
                 {"Rua", &TgbEndereco::Rua}, {"Numero", &TgbEndereco::Numero}, {"Complemento", &TgbEndereco::Complemento},
                 {"Bairro", &TgbEndereco::Bairro}, {"Cidade", &TgbEndereco::Cidade}, {"Estado", &TgbEndereco::Estado},
                 {"CEP", &TgbEndereco::CEP}, {"EMail", &TgbEndereco::EMail}})
            r << textoRapido(nome, campo);
        return r;
    }();
    return t;
}

template <>
const CamposRapidos<TgbContaBancaria>& camposRapidos()
{
    static const CamposRapidos<TgbContaBancaria> t = [] {
        CamposRapidos<TgbContaBancaria> r;
        CampoRapido<TgbContaBancaria> banco{QByteArrayView("Banco"), TipoCampo::Banco};
        banco.repoe = &repoeMembro<TgbContaBancaria, &TgbContaBancaria::Banco>;
        r << banco;
        for (auto [nome, campo] : camposConta)
            r << textoRapido(nome, campo);
        for (auto [nome, campo] : {std::pair{"ImprimirDigitoBoleto", &TgbContaBancaria::ImprimirDigitoBoleto},
                                   std::pair{"NossoNumeroRegraPadrao", &TgbContaBancaria::NossoNumeroRegraPadrao}}) {
            CampoRapido<TgbContaBancaria> c{QByteArrayView(nome), TipoCampo::Inteiro};
            c.inteiro = campo;
            r << c;
        }
        return r;
    }();
    return t;
}

template <class P>
void pessoaRapida(CamposRapidos<P>& r)
{
    r << enumeracaoRapida<P, &P::TipoInscricao>("TipoInscricao", nomesInscricao);
    for (auto [nome, campo] : {std::pair{"NumeroCPFCGC", &TgbPessoa::NumeroCPFCGC}, std::pair{"Nome", &TgbPessoa::Nome},
                               std::pair{"EnderecoCedente", &TgbPessoa::EnderecoCedente},
                               std::pair{"RazaoSocial", &TgbPessoa::RazaoSocial}})
        r << textoRapido<P>(nome, campo);
    r << objetoRapido<P, &P::Endereco>("Endereco", 1) << objetoRapido<P, &P::ContaBancaria>("ContaBancaria", 2);
}

template <>
const CamposRapidos<TgbPessoa>& camposRapidos()
{
    static const CamposRapidos<TgbPessoa> t = [] {
        CamposRapidos<TgbPessoa> r;
        pessoaRapida(r);
        return r;
    }();
    return t;
}

template <>
const CamposRapidos<TgbCedente>& camposRapidos()
{
    static const CamposRapidos<TgbCedente> t = [] {
        CamposRapidos<TgbCedente> r;
        pessoaRapida(r);
        for (auto [nome, campo] : camposCedente)
            r << textoRapido<TgbCedente>(nome, campo);
        CampoRapido<TgbCedente> sete{QByteArrayView("Cedente7posicoes"), TipoCampo::Booleano};
        sete.booleano = &TgbCedente::Cedente7posicoes;
        r << sete;
        return r;
    }();
    return t;
}

template <>
const CamposRapidos<TgbTitulo>& camposRapidos()
{
    static const CamposRapidos<TgbTitulo> t = [] {
        using T = TgbTitulo;
        CamposRapidos<T> r;
        r << enumeracaoRapida<T, &T::TipoOcorrencia>("TipoOcorrencia", nomesOcorrencia);
        for (auto [nome, campo] : camposTexto)
            r << textoRapido(nome, campo);
        r << objetoRapido<T, &T::Cedente>("Cedente", ParteCedente) << objetoRapido<T, &T::Sacado>("Sacado", ParteSacado)
          << objetoRapido<T, &T::SacadoAvalista>("SacadoAvalista", ParteAvalista)
          << enumeracaoRapida<T, &T::AceiteDocumento>("AceiteDocumento", nomesAceite)
          << enumeracaoRapida<T, &T::ImprimeComprovanteEntrega>("ImprimeComprovanteEntrega", nomesComprovante)
          << enumeracaoRapida<T, &T::ImprimeFichaRegistro>("ImprimeFichaRegistro", nomesFicha)
          << enumeracaoRapida<T, &T::EspecieDocumento>("EspecieDocumento", nomesEspecie)
          << enumeracaoRapida<T, &T::EmissaoBoleto>("EmissaoBoleto", nomesEmissao);
        for (auto [nome, campo] : camposData) {
            CampoRapido<T> c{QByteArrayView(nome), TipoCampo::Data};
            c.data = campo;
            r << c;
        }
        for (auto [nome, campo] : camposValor) {
            CampoRapido<T> c{QByteArrayView(nome), TipoCampo::Valor};
            c.valor = campo;
            r << c;
        }
        CampoRapido<T> instrucoes{QByteArrayView("Instrucoes"), TipoCampo::Instrucoes};
        instrucoes.repoe = &repoeMembro<T, &T::Instrucoes>;
        r << instrucoes;
        for (auto [nome, campo] : {std::pair{"TipoIdentificadorBoleto", &T::TipoIdentificadorBoleto},
                                   std::pair{"CobrancaRegistrada", &T::CobrancaRegistrada},
                                   std::pair{"GeraObsevacaoPadraoVariaveis", &T::GeraObsevacaoPadraoVariaveis}}) {
            CampoRapido<T> c{QByteArrayView(nome), TipoCampo::Inteiro};
            c.inteiro = campo;
            r << c;
        }
        return r;
    }();
    return t;
}

// `destino` = the text of validated UTF-8 `u` (`ascii` when it is plain ASCII), in the buffer it
// has when that is large enough; untouched when it already holds it.
void atribuiTexto(QString& destino, QByteArrayView u, bool ascii)
{
    if (u.isEmpty()) {
        destino = QString::fromUtf8(u);   // as the other readers make it
        return;
    }
    if (ascii) {
        if (QStringView(destino) != QLatin1StringView(u.data(), u.size())) {
            destino.resize(u.size());
            std::copy(u.begin(), u.end(), reinterpret_cast<char16_t*>(destino.data()));
        }
        return;
    }
    qsizetype n = 0;
    for (const char c : u) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0) != 0x80;
        n += b >= 0xF0;   // a pair of surrogates
    }
    const auto decodifica = [&](auto&& poe) {
        const auto* b = reinterpret_cast<const unsigned char*>(u.data());
        const auto* f = b + u.size();
        qsizetype i = 0;
        while (b != f) {
            char32_t c = *b++;
            if (c >= 0x80) {
                const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
                c &= 0x3F >> extra;
                for (int k = 0; k < extra; ++k)
                    c = (c << 6) | (*b++ & 0x3F);
            }
            if (c >= 0x10000) {
                if (!poe(i++, char16_t(0xD800 + ((c - 0x10000) >> 10))) || !poe(i++, char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))))
                    return false;
            } else if (!poe(i++, char16_t(c))) {
                return false;
            }
        }
        return true;
    };
    if (destino.size() == n) {
        const QChar* atual = destino.constData();
        if (decodifica([&](qsizetype i, char16_t c) { return atual[i].unicode() == c; }))
            return;
    }
    destino.resize(n);
    char16_t* out = reinterpret_cast<char16_t*>(destino.data());
    decodifica([&](qsizetype i, char16_t c) {
        out[i] = c;
        return true;
    });
}

bool igualAscii(const QString& s, QByteArrayView u)
{
    if (s.size() != u.size())
        return false;
    for (qsizetype i = 0; i < u.size(); ++i)
        if (s[i].unicode() != static_cast<unsigned char>(u[i]) || static_cast<unsigned char>(u[i]) >= 0x80)
            return false;
    return true;
}

// The day of a valid date of years 1 to 9999 as TDateTime counts it (days since 30/12/1899),
// worked out from its parts: the civil calendar's day count, without QDate's general one.
core::TDateTime diaDaData(int ano, int mes, int dia)
{
    const int a = ano - (mes <= 2 ? 1 : 0);
    const int era = a / 400;
    const int anoDaEra = a - era * 400;
    const int diaDoAno = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const int diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    const int desde1970 = era * 146097 + diaDaEra - 719468;
    return core::TDateTime(double(desde1970 + 25569));
}

[[gnu::always_inline]] inline int digitos(QByteArrayView u, qsizetype inicio, qsizetype n)
{
    int r = 0;
    for (qsizetype i = inicio; i < inicio + n; ++i) {
        if (u[i] < '0' || u[i] > '9')
            throw NaoLeve{};
        r = r * 10 + (u[i] - '0');
    }
    return r;
}

// The value at the reader of field `i` (`c`) of `o`, the reader past it.
template <class C>
void lerCampo(Leitura& l, C& o, int parte, const CampoRapido<C>& c, int i)
{
    switch (c.tipo) {
    case TipoCampo::Texto:
        if (l.p != l.fim && *l.p == 'n' && l.palavra("null")) {
            o.*c.texto = QString();
        } else {
            const QByteArrayView v = l.texto();
            QString& campo = o.*c.texto;
            LeituraRapida::Escrito& escrito = (*l.escritos)[std::size_t(parte)][std::size_t(i)];
            if (!v.isEmpty() && campo.constData() == escrito.texto.constData() && campo.size() == escrito.texto.size()
                && escrito.bytes.size() == v.size() && mesmosBytes(escrito.bytes.constData(), v.data(), std::size_t(v.size())))
                break;
            escrito.texto = QString();   // the field's text alone again, to be written in place
            atribuiTexto(campo, v, l.ascii);
            escrito.bytes.resize(v.size());
            std::memcpy(escrito.bytes.data(), v.data(), std::size_t(v.size()));
            escrito.texto = campo;
        }
        break;
    case TipoCampo::Banco:
        if constexpr (std::is_same_v<C, TgbContaBancaria>) {
            if (l.palavra("null")) {
                o.Banco.SetCodigo(QString());
                break;
            }
            const QByteArrayView v = l.texto();
            if (o.Banco.Codigo().isEmpty() || !igualAscii(o.Banco.Codigo(), v))   // a code kept is already three wide
                o.Banco.SetCodigo(QString::fromUtf8(v));
        }
        break;
    case TipoCampo::Enumeracao: {
        const QByteArrayView v = l.texto();
        qsizetype k = 0;
        while (k < c.nomes->size() && !igualAscii((*c.nomes)[k], v))
            ++k;
        if (k == c.nomes->size())
            throw NaoLeve{};
        c.poe(o, int(k));
        break;
    }
    case TipoCampo::Data: {
        // "aaaa-mm-dd" or "dd/mm/aaaa", or nothing
        const QByteArrayView v = l.texto();
        int a = 0, m = 0, d = 0;
        if (v.isEmpty()) {
            o.*c.data = {};
            break;
        }
        if (v.size() == 10 && v[4] == '-' && v[7] == '-') {
            a = digitos(v, 0, 4), m = digitos(v, 5, 2), d = digitos(v, 8, 2);
        } else if (v.size() == 10 && v[2] == '/' && v[5] == '/') {
            d = digitos(v, 0, 2), m = digitos(v, 3, 2), a = digitos(v, 6, 4);
        }
        if (!QDate::isValid(a, m, d))
            throw NaoLeve{};
        o.*c.data = diaDaData(a, m, d);   // four digits and no year 0: 1 to 9999
        break;
    }
    case TipoCampo::Valor: {
        // "1520.37": up to 14 digits, a point and up to 4 decimals
        const QByteArrayView v = l.texto();
        const bool negativo = !v.isEmpty() && v[0] == '-';
        const qsizetype ponto = v.indexOf('.');
        const qsizetype inicio = negativo ? 1 : 0, fimInteira = ponto < 0 ? v.size() : ponto;
        const qsizetype casas = ponto < 0 ? 0 : v.size() - ponto - 1;
        if (fimInteira == inicio || fimInteira - inicio > 14 || casas > 4 || (ponto >= 0 && casas == 0))
            throw NaoLeve{};
        std::int64_t raw = 0;
        for (qsizetype k = inicio; k < fimInteira; ++k)
            raw = raw * 10 + digitos(v, k, 1);
        for (qsizetype k = 0; k < 4; ++k)
            raw = raw * 10 + (k < casas ? digitos(v, ponto + 1 + k, 1) : 0);
        o.*c.valor = Currency::FromRaw(negativo ? -raw : raw);
        break;
    }
    case TipoCampo::Inteiro: {
        const char* inicio = l.p;
        if (l.p != l.fim && *l.p == '-')
            ++l.p;
        const char* algarismos = l.p;
        while (l.p != l.fim && *l.p >= '0' && *l.p <= '9')
            ++l.p;
        const auto n = l.p - algarismos;
        if (n == 0 || n > 9 || (n > 1 && *algarismos == '0')
            || (l.p != l.fim && (*l.p == '.' || *l.p == 'e' || *l.p == 'E')))
            throw NaoLeve{};
        int v = 0;
        std::from_chars(inicio, l.p, v);
        o.*c.inteiro = v;
        break;
    }
    case TipoCampo::Booleano:
        if (l.palavra("true"))
            o.*c.booleano = true;
        else if (l.palavra("false"))
            o.*c.booleano = false;
        else
            throw NaoLeve{};
        break;
    case TipoCampo::Instrucoes: {
        l.espera('[');
        QStringList linhas;
        if (!l.aceita(']')) {
            do {
                l.espacos();
                linhas << QString::fromUtf8(l.texto());
            } while (l.aceita(','));
            l.espera(']');
        }
        if constexpr (std::is_same_v<C, TgbTitulo>) {
            o.Instrucoes.Clear();
            for (const QString& linha : linhas)
                o.Instrucoes.Add(linha);
        }
        break;
    }
    case TipoCampo::Objeto:
        break;
    }
}

template <class C>
void lerPasso(Leitura& l, const LeituraRapida::Passo& s)
{
    lerCampo(l, *static_cast<C*>(s.objeto), s.parte, *static_cast<const CampoRapido<C>*>(s.campo), s.indice);
}

// The field as the model line's value made it.
template <class C>
void aplicaPasso(const LeituraRapida::Passo& s)
{
    C& o = *static_cast<C*>(s.objeto);
    const CampoRapido<C>& c = *static_cast<const CampoRapido<C>*>(s.campo);
    switch (c.tipo) {
    case TipoCampo::Texto: {
        QString& campo = o.*c.texto;
        if (s.texto.isEmpty() || campo.constData() != s.texto.constData() || campo.size() != s.texto.size())
            campo = s.texto;
        break;
    }
    case TipoCampo::Banco:
        if constexpr (std::is_same_v<C, TgbContaBancaria>)
            o.Banco = s.banco;
        break;
    case TipoCampo::Enumeracao: c.poe(o, s.numero); break;
    case TipoCampo::Data: o.*c.data = s.data; break;
    case TipoCampo::Valor: o.*c.valor = s.quantia; break;
    case TipoCampo::Inteiro: o.*c.inteiro = s.numero; break;
    case TipoCampo::Booleano: o.*c.booleano = s.numero != 0; break;
    case TipoCampo::Instrucoes:
    case TipoCampo::Objeto: break;
    }
}

// The value just read (from `valor` on, field `i` of `o`) noted as the model's next step.
template <class C>
void gravaPasso(Leitura& l, C& o, int parte, const CampoRapido<C>& c, int i, const char* valor)
{
    LeituraRapida::Passo& s = l.passos.emplace_back();
    s.inicio = l.fimUltimo;
    s.valor = std::uint32_t(valor - l.inicioLinha);
    s.fim = std::uint32_t(l.p - l.inicioLinha);
    l.fimUltimo = s.fim;
    s.objeto = &o;
    s.campo = &c;
    s.parte = parte;
    s.indice = i;
    s.relido = c.tipo == TipoCampo::Instrucoes;
    s.campoTexto = c.tipo == TipoCampo::Texto ? &(o.*c.texto) : nullptr;
    s.aplica = &aplicaPasso<C>;
    s.le = &lerPasso<C>;
    s.numero = 0;
    switch (c.tipo) {
    case TipoCampo::Texto: s.texto = o.*c.texto; break;
    case TipoCampo::Banco:
        if constexpr (std::is_same_v<C, TgbContaBancaria>)
            s.banco = o.Banco;
        break;
    case TipoCampo::Enumeracao: s.numero = c.valorEnumeracao(o); break;
    case TipoCampo::Data: s.data = o.*c.data; break;
    case TipoCampo::Valor: s.quantia = o.*c.valor; break;
    case TipoCampo::Inteiro: s.numero = o.*c.inteiro; break;
    case TipoCampo::Booleano: s.numero = o.*c.booleano ? 1 : 0; break;
    case TipoCampo::Instrucoes:
    case TipoCampo::Objeto: break;
    }
}

template <class C>
void lerObjetoRapido(Leitura& l, C& o, int parte, const CamposRapidos<C>& tabela)
{
    l.espera('{');
    std::uint64_t& vistos = l.vistos[std::size_t(parte)];
    if (l.aceita('}'))
        return;
    auto& seguintes = l.seguinte[std::size_t(parte)];
    std::size_t anterior = 64;
    do {
        l.espacos();
        const int i = tabela.acha(l, seguintes[anterior]);
        anterior = std::size_t(i);
        if (vistos & (std::uint64_t(1) << i))
            throw NaoLeve{};   // a key given twice
        vistos |= std::uint64_t(1) << i;
        l.espera(':');
        l.espacos();
        const CampoRapido<C>& campo = tabela.campos[std::size_t(i)];
        if (campo.tipo == TipoCampo::Objeto) {
            campo.ler(l, o, parte + campo.parte);
        } else {
            const char* valor = l.p;
            lerCampo(l, o, parte, campo, i);
            gravaPasso(l, o, parte, campo, i, valor);
        }
    } while (l.aceita(','));
    l.espera('}');
}

template <class C>
void repoeRapido(Leitura& l, C& o, const C& padrao, int parte, const CamposRapidos<C>& tabela)
{
    const auto k = std::size_t(parte);
    for (std::uint64_t sobra = l.anteriores[k] & ~l.vistos[k]; sobra != 0; sobra &= sobra - 1) {
        const CampoRapido<C>& c = tabela.campos[std::size_t(std::countr_zero(sobra))];
        if (c.texto)
            o.*c.texto = padrao.*c.texto;
        else if (c.data)
            o.*c.data = padrao.*c.data;
        else if (c.valor)
            o.*c.valor = padrao.*c.valor;
        else if (c.inteiro)
            o.*c.inteiro = padrao.*c.inteiro;
        else if (c.booleano)
            o.*c.booleano = padrao.*c.booleano;
        else if (c.repoe)
            c.repoe(o, padrao);
    }
    l.anteriores[k] = l.vistos[k];
    l.vistos[k] = 0;
    for (const int i : tabela.objetos) {
        const CampoRapido<C>& c = tabela.campos[std::size_t(i)];
        c.repoeObjeto(l, o, padrao, parte + c.parte);
    }
}

// How many bytes `a` and `b` (of `na` and `nb`) have the same from their start, 16 at a time.
std::size_t iguais(const char* a, std::size_t na, const char* b, std::size_t nb)
{
    const std::size_t n = std::min(na, nb);
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const unsigned diferentes = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
        if (diferentes != 0)
            return i + std::size_t(std::countr_zero(diferentes));
    }
#endif
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The line `p`..`fim` read after the model: true when it has the model's bytes between its
// values, each value then taken as the model's where its bytes are the model's and read where
// they are not; false at the first other byte between values (nothing then to be trusted). A
// value that cannot be read raises, as it does read key by key.
bool repeteModelo(Leitura& l, const char* p, const char* fim)
{
    const char* m = l.modelo.constData();
    const std::size_t tamanho = std::size_t(l.modelo.size());
    // How far on from `p` the line has the model's bytes (the model being at the step's start).
    std::size_t iguaisAdiante = iguais(p, std::size_t(fim - p), m, tamanho);
    for (const LeituraRapida::Passo& s : l.passos) {
        const std::size_t antes = s.valor - s.inicio, comValor = s.fim - s.inicio;
        if (!s.relido && comValor <= iguaisAdiante) {
            if (QString* campo = s.campoTexto) {   // as aplicaPasso does, without the call
                if (s.texto.isEmpty() || campo->constData() != s.texto.constData() || campo->size() != s.texto.size())
                    *campo = s.texto;
            } else {
                s.aplica(s);
            }
            p += comValor;
            iguaisAdiante -= comValor;
            continue;
        }
        if (antes > iguaisAdiante)
            return false;   // another byte between values
        l.p = p + antes;
        l.fim = fim;
        s.le(l, s);
        p = l.p;
        iguaisAdiante = iguais(p, std::size_t(fim - p), m + s.fim, tamanho - s.fim);
    }
    return std::size_t(fim - p) == iguaisAdiante && iguaisAdiante == tamanho - l.fimUltimo;
}

} // namespace

struct LeitorTitulos::Estado {
    LeituraRapida leitura{};
    const TgbTitulo padrao;
    std::unique_ptr<TgbTitulo> titulo;
    bool conhecido = false;   // the title holds the last line read here, and nothing else
};

LeitorTitulos::LeitorTitulos() : e_(std::make_unique<Estado>()) {}
LeitorTitulos::~LeitorTitulos() = default;

TgbTitulo* LeitorTitulos::Ler(const QByteArray& linha, QString& erro)
{
    Estado& e = *e_;
    if (!e.conhecido) {
        e.titulo = std::make_unique<TgbTitulo>(nullptr);
        e.leitura = LeituraRapida{};
        e.conhecido = true;
    }
    Leitura& l = e.leitura;
    try {
        bool repetida = false;
        if (l.temModelo) {
            try {
                repetida = repeteModelo(l, linha.constData(), linha.constData() + linha.size());
            } catch (const NaoLeve&) {
            }
            l.vistos = repetida ? l.vistosModelo : std::array<std::uint64_t, Partes>{};
        }
        if (!repetida) {
            // Key by key, the line noted as the next one's model.
            l.temModelo = false;
            l.passos.clear();
            l.p = l.inicioLinha = linha.constData();
            l.fim = l.p + linha.size();
            l.fimUltimo = 0;
            l.espacos();
            lerObjetoRapido(l, *e.titulo, ParteTitulo, camposRapidos<TgbTitulo>());
            l.espacos();
            if (l.p != l.fim)
                throw NaoLeve{};
            l.modelo = QByteArray(linha.constData(), linha.size());
            l.vistosModelo = l.vistos;
            l.temModelo = true;
        }
        // Fields the line before gave and this one does not: none, as a file's lines go, when it
        // gave the same keys.
        std::uint64_t sobra = 0;
        for (std::size_t k = 0; k < Partes; ++k)
            sobra |= l.anteriores[k] & ~l.vistos[k];
        if (sobra == 0) {
            l.anteriores = l.vistos;
            l.vistos = {};
        } else {
            repoeRapido(l, *e.titulo, e.padrao, ParteTitulo, camposRapidos<TgbTitulo>());
        }
        e.titulo->ChaveASBACE = e.padrao.ChaveASBACE;   // the one field the barcode writes
        if (!e.titulo->Cedente.ContaBancaria.Banco.Codigo().isEmpty())
            return e.titulo.get();
    } catch (const NaoLeve&) {
    }
    e.titulo = std::make_unique<TgbTitulo>(nullptr);
    e.conhecido = false;
    return TituloDeJson(linha, *e.titulo, erro) ? e.titulo.get() : nullptr;
}

namespace {

// The members of one JSON object, written in QJsonObject's order of keys. Texts are kept as they
// are (a shared copy) and only written, with the objects inside, once the whole is asked for.
class ObjetoJson {
public:
    ObjetoJson()
    {
        membros_.reserve(24);
        textos_.reserve(24);
    }
    void texto(QLatin1StringView nome, const QString& valor)
    {
        membros_.push_back({nome, int(textos_.size()), -1, prefixo(nome)});
        textos_.push_back(valor);
    }
    void objeto(QLatin1StringView nome, ObjetoJson&& o)
    {
        membros_.push_back({nome, -1, int(objetos_.size()), prefixo(nome)});
        objetos_.push_back(std::move(o));
    }
    bool vazio() const { return membros_.empty(); }
    // Appends the object's text to `saida`; false, with `saida` left partly written, where a
    // text needs the document's own escapes.
    bool escreve(QByteArray& saida)
    {
        // Room for the longest text it can make, taken once, then written straight into it.
        const qsizetype inicio = saida.size();
        saida.resize(inicio + limite());
        const char* fim = escreveEm(saida.data() + inicio);
        if (!fim)
            return false;
        saida.truncate(fim - saida.constData());
        return true;
    }

private:
    // The most bytes the object's text can take: each character of a text at most three.
    qsizetype limite() const
    {
        qsizetype n = 2;
        for (const Membro& m : membros_)
            n += m.nome.size() + 4 + (m.objeto >= 0 ? objetos_[std::size_t(m.objeto)].limite() : 3 * textos_[std::size_t(m.texto)].size() + 2);
        return n;
    }
    char* escreveEm(char* out)
    {
        // The names are ASCII: their bytes sort as QJsonObject sorts its keys.
        std::sort(membros_.begin(), membros_.end(), [](const Membro& a, const Membro& b) {
            return a.prefixo != b.prefixo ? a.prefixo < b.prefixo : a.chave() < b.chave();
        });
        *out++ = '{';
        bool primeiro = true;
        for (const Membro& m : membros_) {
            // ,"Nome": in one step
            if (!primeiro)
                *out++ = ',';
            primeiro = false;
            *out++ = '"';
            std::memcpy(out, m.nome.data(), std::size_t(m.nome.size()));
            out += m.nome.size();
            *out++ = '"';
            *out++ = ':';
            out = m.objeto >= 0 ? objetos_[std::size_t(m.objeto)].escreveEm(out) : EscreveTextoJson(out, textos_[std::size_t(m.texto)]);
            if (!out)
                return nullptr;
        }
        *out++ = '}';
        return out;
    }

    // A member by its name and where its value is kept: small, so that sorting moves little.
    struct Membro {
        QLatin1StringView nome;
        int texto, objeto;
        std::uint64_t prefixo;   // the name's first eight bytes, in the order they sort
        std::string_view chave() const { return {nome.data(), std::size_t(nome.size())}; }
    };
    // Names that differ in their first eight bytes sort as these numbers do; the rest by the whole name.
    static std::uint64_t prefixo(QLatin1StringView nome)
    {
        std::uint64_t p = 0;
        for (qsizetype i = 0; i < 8; ++i)
            p = (p << 8) | (i < nome.size() ? static_cast<unsigned char>(nome.data()[i]) : 0u);
        return p;
    }
    std::vector<Membro> membros_;
    std::vector<QString> textos_;
    std::vector<ObjetoJson> objetos_;
};

// The same members gathered in a QJsonObject.
class ObjetoDocumento {
public:
    QJsonObject o;
    void texto(QLatin1StringView nome, const QString& valor) { o.insert(nome, valor); }
    void objeto(QLatin1StringView nome, ObjetoDocumento&& d) { o.insert(nome, d.o); }
    bool vazio() const { return o.isEmpty(); }
};

template <class Objeto>
Objeto pessoaParaJson(const TgbPessoa& p)
{
    Objeto o;
    o.texto(QLatin1StringView("TipoInscricao"), nomesInscricao[p.TipoInscricao]);
    o.texto(QLatin1StringView("NumeroCPFCGC"), p.NumeroCPFCGC);
    o.texto(QLatin1StringView("Nome"), p.Nome);
    Objeto conta;
    if (!p.ContaBancaria.Banco.Codigo().isEmpty())
        conta.texto(QLatin1StringView("Banco"), p.ContaBancaria.Banco.Codigo());
    for (auto [nome, campo] : camposConta)
        if (!(p.ContaBancaria.*campo).isEmpty())
            conta.texto(QLatin1StringView(nome), p.ContaBancaria.*campo);
    if (!conta.vazio())
        o.objeto(QLatin1StringView("ContaBancaria"), std::move(conta));
    return o;
}

template <class Objeto>
Objeto tituloParaJson(const TgbTitulo& t)
{
    Objeto o;
    o.texto(QLatin1StringView("TipoOcorrencia"), NomeTipoOcorrencia(t.TipoOcorrencia));
    for (auto [nome, campo] : camposTexto)
        if (!(t.*campo).isEmpty() && QLatin1StringView(nome) != QLatin1StringView("LocalPagamento"))
            o.texto(QLatin1StringView(nome), t.*campo);
    o.texto(QLatin1StringView("EspecieDocumento"), nomesEspecie.value(t.EspecieDocumento));
    for (auto [nome, campo] : camposData)
        if ((t.*campo).value != 0)
            o.texto(QLatin1StringView(nome), dataJson(t.*campo));
    for (auto [nome, campo] : camposValor)
        if (t.*campo != Currency() || QLatin1StringView(nome) == QLatin1StringView("ValorDocumento"))
            o.texto(QLatin1StringView(nome), valorJson(t.*campo));
    Objeto ced = pessoaParaJson<Objeto>(t.Cedente);
    for (auto [nome, campo] : camposCedente)
        if (!(t.Cedente.*campo).isEmpty())
            ced.texto(QLatin1StringView(nome), t.Cedente.*campo);
    o.objeto(QLatin1StringView("Cedente"), std::move(ced));
    o.objeto(QLatin1StringView("Sacado"), pessoaParaJson<Objeto>(t.Sacado));
    return o;
}

} // namespace

QJsonObject TituloParaJson(const TgbTitulo& t) { return tituloParaJson<ObjetoDocumento>(t).o; }

QByteArray TituloParaJsonCompacto(const TgbTitulo& t)
{
    QByteArray texto;
    texto.reserve(2048);
    if (!tituloParaJson<ObjetoJson>(t).escreve(texto))
        return QJsonDocument(TituloParaJson(t)).toJson(QJsonDocument::Compact);
    return texto;
}

QString CamposJson()
{
    return QStringLiteral(
        "Each input line is one JSON object with the title's own property names:\n"
        "  texts:   NossoNumero SeuNumero NumeroDocumento Carteira Parcela LocalPagamento DataJuliana\n"
        "  dates:   DataDocumento DataVencimento DataProcessamento DataDesconto DataMoraJuros DataAbatimento\n"
        "           DataProtesto DataBaixa DataOcorrencia DataCredito  (\"2026-04-10\" or \"10/04/2026\")\n"
        "  amounts: ValorDocumento ValorDesconto ValorMoraJuros ValorAbatimento ValorIOF ValorDespesaCobranca\n"
        "           ValorOutrasDespesas ValorOutrosCreditos DescontoAbatimento ValorCobrado  (texts: \"1520.37\")\n"
        "  choices: TipoOcorrencia (toRemessaRegistrar ...) EspecieDocumento (edDuplicataMercantil ...)\n"
        "           AceiteDocumento (adSim|adNao) EmissaoBoleto (ebClienteEmite ...)\n"
        "           ImprimeComprovanteEntrega (aSim|aNao) ImprimeFichaRegistro (tSim|tNao)\n"
        "  numbers: CobrancaRegistrada TipoIdentificadorBoleto GeraObsevacaoPadraoVariaveis\n"
        "  Instrucoes: a list of text lines\n"
        "  Cedente, Sacado, SacadoAvalista: objects with TipoInscricao (tiPessoaFisica|tiPessoaJuridica|tiOutro)\n"
        "           NumeroCPFCGC Nome RazaoSocial EnderecoCedente, Endereco {Rua Numero Complemento Bairro\n"
        "           Cidade Estado CEP EMail} and ContaBancaria {Banco CodigoAgencia DigitoAgencia PostoAgencia\n"
        "           NumeroConta DigitoConta BancoCorrespondente CodigoAgenciaCorrespondente CIP TipoConta UsoBanco\n"
        "           TipoContrato NumeroContrato DigitoContrato ImprimirDigitoBoleto NossoNumeroRegraPadrao\n"
        "           BoletoResponsabilidade}\n"
        "  Cedente only: CodigoCedente DigitoCodigoCedente CodigoConvenio CodigoEmpresaBanco\n"
        "           IdentificacaoEmpresa LinhaDigitavelRecibPagador Cedente7posicoes (true|false)\n"
        "The bank is Cedente.ContaBancaria.Banco (three digits).\n");
}

} // namespace boletos
