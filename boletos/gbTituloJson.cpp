#include "boletos/gbTituloJson.h"

#include <QDate>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <simdjson.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace boletos {

namespace {

namespace od = simdjson::ondemand;

using Nomes = std::vector<std::string_view>;

const Nomes nomesOcorrencia = {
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

const Nomes nomesEspecie = {
    "edAluguel", "edApoliceSeguro", "edCheque", "edContrato", "edContribuicaoConfederativa", "edCosseguros",
    "edDividaAtivaEstado", "edDividaAtivaMunicipio", "edDividaAtivaUniao", "edDuplicataMercantil",
    "edDuplicataMercantialIndicacao", "edDuplicataRural", "edDuplicataServico", "edDuplicataServicoIndicacao",
    "edFatura", "edLetraCambio", "edMensalidadeEscolar", "edNotaCreditoComercial", "edNotaCreditoExportacao",
    "edNotaCreditoIndustrial", "edNotaCreditoRural", "edNotaDebito", "edNotaPromissoria", "edNotaPromissoriaRural",
    "edNotaSeguro", "edOutros", "edParcelaConsorcio", "edRecibo", "edTriplicataMercantil", "edTriplicataServico",
    "edWarrant"};
const Nomes nomesInscricao = {"tiPessoaFisica", "tiPessoaJuridica", "tiOutro"};
const Nomes nomesAceite = {"adSim", "adNao"};
const Nomes nomesComprovante = {"aSim", "aNao"};
const Nomes nomesFicha = {"tSim", "tNao"};
const Nomes nomesEmissao = {"ebBancoEmite", "ebClienteEmite", "ebBancoReemite", "ebBancoNaoReemite"};

QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }
QString utf8(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// ---- writing -------------------------------------------------------------------------------------

// A JSON string of `texto`, as QJsonDocument writes it.
void escreveTexto(std::string& saida, QStringView texto)
{
    const std::size_t inicio = saida.size();
    saida.resize(inicio + 6 * std::size_t(texto.size()) + 2);
    saida.resize(std::size_t(EscreveTextoJson(saida.data() + inicio, texto) - saida.data()));
}

// "2026-04-10", as QDate::toString("yyyy-MM-dd") writes it, in quotes.
void escreveData(std::string& saida, core::TDateTime d)
{
    int ano = 0, mes = 0, dia = 0;
    d.date().getDate(&ano, &mes, &dia);
    if (ano < 1 || ano > 9999) {
        escreveTexto(saida, d.date().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    }
    const char texto[12] = {'"', char('0' + ano / 1000), char('0' + ano / 100 % 10), char('0' + ano / 10 % 10), char('0' + ano % 10), '-',
                            char('0' + mes / 10), char('0' + mes % 10), '-', char('0' + dia / 10), char('0' + dia % 10), '"'};
    saida.append(texto, 12);
}

// "1520.37", "-0.5", "10.125": at least two decimals, no trailing zero past them; in quotes.
void escreveValor(std::string& saida, Currency c)
{
    const std::int64_t raw = c.Raw();
    std::uint64_t abs = raw < 0 ? 0 - std::uint64_t(raw) : std::uint64_t(raw);
    int casas = 4;
    std::uint64_t frac = abs % 10000;
    for (; casas > 2 && frac % 10 == 0; --casas)
        frac /= 10;
    char texto[32];
    char* const fim = texto + sizeof texto;
    char* p = fim;
    *--p = '"';
    for (int i = 0; i < casas; ++i, frac /= 10)
        *--p = char('0' + frac % 10);
    *--p = '.';
    abs /= 10000;
    do {
        *--p = char('0' + abs % 10);
        abs /= 10;
    } while (abs != 0);
    if (raw < 0)
        *--p = '-';
    *--p = '"';
    saida.append(p, std::size_t(fim - p));
}

// ---- the title's fields as the lines name them -----------------------------------------------------
//
// One table per class of the model, its fields in the order they are checked in (the first field
// at fault is the one named), each field with what reads its value, puts it back as a new title
// has it and, for those a returned title carries, writes it.

class Leitura;

// Where a field is: its object's part of the title (below), its place in the order of checking
// and its path, put into words only for a field at fault.
struct Lugar {
    const Lugar* dono;
    std::string_view nome;
    int parte;
    int indice;         // in its object's table
    int ordem;
    int deslocamento;   // of the order of its members, when it is an object
};

// The parts of a title whose fields a line may give: the title, then for each of Cedente, Sacado
// and SacadoAvalista the person, its Endereco and its ContaBancaria.
constexpr int Partes = 10;
using Vistos = std::array<std::uint64_t, Partes>;

// Written only where a returned title has it (a text or date given, an amount not zero), always,
// or never.
enum class Escrita : std::uint8_t { Nunca, SeInformado, Sempre };

// A key's name and its closing quote as two words, zeros past them, with the mask of its bytes:
// compared with the bytes at a key in a line (which may be read 16 on, as its room past the end
// allows) in a few instructions and no call. Longer names are compared as simdjson compares them.
struct Chave {
    std::array<std::uint64_t, 2> palavras{};
    std::array<std::uint64_t, 2> mascaras{};
    bool curta = false;

    explicit Chave(std::string_view nome)
    {
        const std::size_t n = nome.size() + 1;
        if (n > 16)
            return;
        curta = true;
        char bytes[16] = {};
        std::memcpy(bytes, nome.data(), nome.size());
        bytes[nome.size()] = '"';
        std::memcpy(palavras.data(), bytes, 16);
        mascaras[0] = n >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1;
        mascaras[1] = n <= 8 ? 0 : n == 16 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * (n - 8))) - 1;
    }
    [[gnu::always_inline]] bool em(const char* p) const
    {
        std::array<std::uint64_t, 2> w;
        std::memcpy(w.data(), p, sizeof w);
        return (((w[0] ^ palavras[0]) & mascaras[0]) | ((w[1] ^ palavras[1]) & mascaras[1])) == 0;
    }
};
// Every line is read with at least simdjson's room past its end.
static_assert(simdjson::SIMDJSON_PADDING >= 16);

// The runs of bytes (offset, size) of an object that hold its fields' values: of a text its
// buffer, view and size, which a shared copy has the same. Padding and virtual tables are left out.
using Trechos = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

template <class C>
struct Campo {
    std::string_view nome;
    void (*ler)(Leitura&, od::value&, C&, const Lugar&);
    void (*repoe)(C&, const C&, Leitura&, int parte, const Vistos&);
    bool (*escreve)(std::string&, const C&) = nullptr;   // the value after the key, false to leave the key out
    int parte = 0;                                      // an object's, counted from its owner's
    QString C::*membroTexto = nullptr;                  // a text's, put back without a call
    Chave chave{nome};
    // Where the member lies in its object; of an object, the same of its own members.
    std::uint32_t deslocamento = 0, tamanho = 0;
    const Trechos& (*trechosDoObjeto)() = nullptr;
};

template <class C>
struct Tabela {
    std::vector<Campo<C>> campos;
    std::vector<std::size_t> objetos;   // the fields that are objects
    std::vector<std::size_t> porNome;   // the written fields in the order QJsonObject keeps its keys
    Trechos trechos;                    // of every field, those of its objects' fields among them
};

// Each member of two objects holds the same bytes: every text shares its buffer.
template <class C>
bool mesmosBytes(const C& a, const C& b, const Trechos& trechos)
{
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    for (const auto& [deslocamento, tamanho] : trechos)
        if (std::memcmp(x + deslocamento, y + deslocamento, tamanho) != 0)
            return false;
    return true;
}

template <class C>
const Tabela<C>& tabela();
template <>
const Tabela<TgbEndereco>& tabela();
template <>
const Tabela<TgbContaBancaria>& tabela();
template <>
const Tabela<TgbPessoa>& tabela();
template <>
const Tabela<TgbCedente>& tabela();
template <>
const Tabela<TgbTitulo>& tabela();

struct ErroJson {
    simdjson::error_code codigo;
};
struct ChaveRepetida {};

// Out of the way of the reading, which is inlined where every value is taken.
[[noreturn, gnu::cold, gnu::noinline]] void recusaJson(simdjson::error_code e) { throw ErroJson{e}; }

template <class T>
[[gnu::always_inline]] inline T toma(simdjson::simdjson_result<T>&& r)
{
    T v;
    if (const auto e = std::move(r).get(v)) [[unlikely]]
        recusaJson(e);
    return v;
}

// The same in place: an iterator's value taken where it is, not copied (a copy made of the parts
// just written stalls the processor on every field).
template <class T>
T& tomaAqui(simdjson::simdjson_result<T>& r)
{
    if (const auto e = r.error()) [[unlikely]]
        recusaJson(e);
    return r.value_unsafe();
}

bool ascii(std::string_view u)
{
    std::size_t i = 0;
    for (std::uint64_t w; i + 8 <= u.size(); i += 8) {   // eight bytes at a time
        std::memcpy(&w, u.data() + i, 8);
        if (w & 0x8080808080808080u)
            return false;
    }
    return std::all_of(u.begin() + std::ptrdiff_t(i), u.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A value's JSON token kept to be compared with the token of the same field in later lines. A
// short one is compared in two 16-byte words and no call: a token lies in a line, which is read
// with room past its end.
class Token {
public:
    bool operator==(std::string_view t) const
    {
        if (t.size() != tamanho_)
            return false;
        if (tamanho_ == 0)
            return true;
        if (tamanho_ > Curto)
            return t == longo_;
#if defined(__SSE2__)
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data()));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + 16));
        const __m128i b0 = _mm_load_si128(reinterpret_cast<const __m128i*>(curto_));
        const __m128i b1 = _mm_load_si128(reinterpret_cast<const __m128i*>(curto_ + 16));
        const auto iguais = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0))) | std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1))) << 16;
        const std::uint32_t conta = tamanho_ == 32 ? ~std::uint32_t(0) : (std::uint32_t(1) << tamanho_) - 1;
        return (iguais & conta) == conta;
#else
        return std::memcmp(t.data(), curto_, tamanho_) == 0;
#endif
    }
    void assign(std::string_view t)
    {
        tamanho_ = t.size();
        if (tamanho_ > Curto)
            longo_.assign(t);
        else if (tamanho_ != 0)
            std::memcpy(curto_, t.data(), tamanho_);
    }
    void clear() { assign({}); }

private:
    static constexpr std::size_t Curto = 32;
    alignas(16) char curto_[Curto] = {};
    std::size_t tamanho_ = 0;
    std::string longo_;
};
static_assert(simdjson::SIMDJSON_PADDING >= 32);

// A field as a line last wrote it: the value's JSON token as it stood in the line and, for a text,
// the text made of it, held shared with the field, so that any change to the field (which copies a
// shared text first) shows; for a date, the day it made.
struct Escrito {
    Token bruto;
    QString texto;
    double dia = 0;
    int mudancas = 0;   // lines in a row that gave the text anew
    int pausa = 0;      // lines to write the text without keeping it, after a run of changes
};

// `destino` = `u` where it is a short ASCII text (the usual number or code), widened 16 bytes at a
// time without a call: `u` lies in a line, read with room past its end. False for any other.
[[gnu::always_inline]] inline bool asciiCurto(QString& destino, std::string_view u)
{
#if defined(__SSE2__)
    const std::size_t n = u.size();
    if (n == 0 || n > 16)
        return false;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u.data()));
    if ((unsigned(_mm_movemask_epi8(v)) & ((1u << n) - 1)) != 0)
        return false;
    alignas(16) char16_t largos[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(largos), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    _mm_store_si128(reinterpret_cast<__m128i*>(largos + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    if (destino.size() != qsizetype(n))
        destino.resize(qsizetype(n));
    std::memcpy(destino.data(), largos, 2 * n);
    return true;
#else
    (void)destino;
    (void)u;
    return false;
#endif
}

// `destino` = the text of the JSON string `token`: left as it is where it still holds what the same
// token made (the lines of one file mostly repeat their texts), otherwise unescaped and written in
// the buffer it has. False where it was left, `texto` not asked.
template <class Texto>
bool atribui(QString& destino, std::string_view token, Texto&& texto, Escrito& escrito)
{
    const bool guarda = escrito.pausa == 0;
    if (!guarda)
        --escrito.pausa;
    else if (destino.constData() == escrito.texto.constData() && destino.size() == escrito.texto.size() && token == escrito.bruto) {
        escrito.mudancas = 0;
        return false;
    }
    const std::string_view u = texto();
    escrito.texto = QString();   // the field's buffer its own again
    if (!asciiCurto(destino, u)) {
        if (ascii(u)) {
            destino.resize(qsizetype(u.size()));
            std::copy(u.begin(), u.end(), reinterpret_cast<char16_t*>(destino.data()));
        } else {
            destino = utf8(u);
        }
    }
    // A text that changes from line to line (a title's number) is written without keeping what
    // made it for a while: keeping it costs more than it saves.
    if (guarda && ++escrito.mudancas < 4) {
        escrito.bruto.assign(token);
        escrito.texto = destino;
    } else if (guarda) {
        escrito.mudancas = 0;
        escrito.pausa = 64;
        escrito.bruto.clear();
    }
    return true;
}

// `a` = `b`, left as it is where it holds the same text (its buffer, length and nullness).
[[gnu::always_inline]] inline void repoeTexto(QString& a, const QString& b)
{
    if (a.constData() != b.constData() || a.size() != b.size() || a.isNull() != b.isNull())
        a = b;
}

// "aaaa-mm-dd" or "dd/mm/aaaa" with every digit, or the forms QDate also reads (one-digit months ...).
template <class Texto>
QDate dataDoTexto(Texto v)
{
    const auto c = [&](qsizetype i) { return QChar(v[i]).unicode(); };
    const auto numero = [&](qsizetype inicio, qsizetype n) {
        int r = 0;
        for (qsizetype i = inicio; i < inicio + n; ++i) {
            if (c(i) < u'0' || c(i) > u'9')
                return -1;
            r = r * 10 + (c(i) - u'0');
        }
        return r;
    };
    const auto valida = [](int a, int m, int d) { return a >= 0 && m >= 0 && d >= 0 && QDate::isValid(a, m, d) ? QDate(a, m, d) : QDate(); };
    if (v.size() == 10 && c(4) == u'-' && c(7) == u'-')
        if (const QDate d = valida(numero(0, 4), numero(5, 2), numero(8, 2)); d.isValid())
            return d;
    if (v.size() == 10 && c(2) == u'/' && c(5) == u'/')
        if (const QDate d = valida(numero(6, 4), numero(3, 2), numero(0, 2)); d.isValid())
            return d;
    const QString texto = v.toString();
    QDate d = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return d;
}

// The day of a date written "aaaa-mm-dd" or "dd/mm/aaaa" with every digit, counted as TDateTime
// counts (day 0 is 30/12/1899, the proleptic Gregorian calendar as QDate's); false for any other
// text, or a day no calendar has, which dataDoTexto then reads or refuses.
bool diaDaData(std::string_view u, int& dia)
{
    if (u.size() != 10)
        return false;
    const auto numero = [&](std::size_t inicio, std::size_t n) {
        int r = 0;
        for (std::size_t i = inicio; i < inicio + n; ++i) {
            if (u[i] < '0' || u[i] > '9')
                return -1;
            r = r * 10 + (u[i] - '0');
        }
        return r;
    };
    int a, m, d;
    if (u[4] == '-' && u[7] == '-') {
        a = numero(0, 4), m = numero(5, 2), d = numero(8, 2);
    } else if (u[2] == '/' && u[5] == '/') {
        a = numero(6, 4), m = numero(3, 2), d = numero(0, 2);
    } else {
        return false;
    }
    static constexpr int diasDoMes[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
    if (a < 1 || m < 1 || m > 12 || d < 1 || d > diasDoMes[m - 1] + (m == 2 && bissexto))
        return false;
    // Days since 01/03/0000 of the year that begins in March, then moved to TDateTime's day 0.
    const int ano = a - (m <= 2);
    const int doAno = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    dia = ano * 365 + ano / 4 - ano / 100 + ano / 400 + doAno - 693899;
    return true;
}

class Leitura {
public:
    Leitura() = default;
    Leitura(const Leitura&) = delete;
    Leitura& operator=(const Leitura&) = delete;

    // Reads `linha` into `t` over what it held: the fields it gives noted in `vistos`, the first field
    // at fault in `erro`. Every field the line does not give must already be as a new title has it,
    // save those of `anteriores`, which are put back.
    bool le(QByteArrayView linha, TgbTitulo& t, Vistos anteriores, QString& erro, std::size_t legiveis = 0)
    {
        erros_.clear();
        vistos = {};
        for (Repetida& r : pessoas_)
            r.lida = false;
        try {
            try {
                leLinha(linha, t, legiveis);
            } catch (const ChaveRepetida&) {
                for (Repetida& r : pessoas_)
                    r.valida = false;
                // As QJsonDocument reads it, the last of the two counts: read again as it writes the line.
                QJsonParseError e;
                const QJsonDocument doc = QJsonDocument::fromJson(linha.toByteArray(), &e);
                if (e.error != QJsonParseError::NoError)
                    throw ErroJson{simdjson::TAPE_ERROR};
                anteriores.fill(~std::uint64_t(0));
                erros_.clear();
                vistos = {};
                leLinha(doc.toJson(QJsonDocument::Compact), t, 0);
            }
        } catch (const ErroJson& e) {
            esquecePessoas();
            erro = mensagemJson(linha, e.codigo);
            return false;
        }
        esquecePessoas();
        if (!erros_.empty()) {
            erro = std::min_element(erros_.begin(), erros_.end(), [](const auto& a, const auto& b) { return a.first < b.first; })->second;
            return false;
        }
        bool algum = false;
        for (std::size_t k = 0; k < Partes; ++k)
            algum |= (anteriores[k] &= ~vistos[k]) != 0;
        if (algum)   // lines of one layout give what the line before gave: nothing to put back
            repoe(t, anteriores);
        if (t.Cedente.ContaBancaria.Banco.Codigo().isEmpty()) {
            erro = QStringLiteral("Cedente.ContaBancaria.Banco: informe o código do banco");
            return false;
        }
        return true;
    }

    // The fields of `mascaras` put back as a new title has them.
    void repoe(TgbTitulo& t, const Vistos& mascaras) { repoeObjeto(t, padrao(), 0, mascaras); }

    Vistos vistos{};
    // The persons of the title are read over the same title line after line (LeitorTitulos):
    // a person whose JSON text repeats the line before's takes what that reading gave.
    bool lembraPessoas = false;

    // ---- the field kinds ----

    void texto(od::value& v, QString& destino, const Lugar& lugar)
    {
        switch (toma(v.type())) {
        case od::json_type::string:
            // Its token compared before it is unescaped: a text the line before gave is not read again.
            if (!atribui(destino, v.raw_json_token(), [&] { return textoDe(v); }, escrito(lugar)))
                passa(v);
            return;
        case od::json_type::number: {
            const double d = toma(v.get_double());
            if (std::abs(d) < 1e15 && d == std::trunc(d)) {
                destino = QString::number(qint64(d));
                return;
            }
            break;
        }
        case od::json_type::null: nulo(v); destino = QString(); return;
        default: valida(v); break;
        }
        falha(lugar, QStringLiteral("esperado um texto"));
    }

    // The text of a JSON string: without escapes, what stands between its quotes (the line's
    // characters were checked as it was read), else unescaped.
    static std::string_view textoDe(od::value& v)
    {
        const std::string_view token = v.raw_json_token();   // the string, and any blanks after it
        const std::size_t fecho = token.rfind('"');
        if (fecho != std::string_view::npos && fecho > 0 && token.find('\\') == std::string_view::npos) {
            passa(v);
            return token.substr(1, fecho - 1);
        }
        return toma(v.get_string());
    }

    // A string taken without reading it: the reader steps over it as over a string it read, so
    // that what follows is checked as strictly (a value passed over unread is not).
    static void passa(od::value& v) { (void)toma(v.get_raw_json_string()); }

    void banco(od::value& v, TgbBanco& destino, const Lugar& lugar)
    {
        texto(v, banco_, lugar);
        // A code of three digits is kept as it is given; any other is made one by SetCodigo.
        const bool tresDigitos = banco_.size() == 3 && std::all_of(banco_.begin(), banco_.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!tresDigitos || banco_ != destino.Codigo())
            destino.SetCodigo(banco_);
    }

    void inteiro(od::value& v, int& destino, const Lugar& lugar)
    {
        switch (toma(v.type())) {
        case od::json_type::number: {
            const double d = toma(v.get_double());
            if (d == std::trunc(d) && d > INT_MIN && d <= INT_MAX) {
                destino = int(d);
                return;
            }
            break;
        }
        case od::json_type::string: {
            bool ok = false;
            const int n = utf8(toma(v.get_string())).toInt(&ok);
            if (ok) {
                destino = n;
                return;
            }
            break;
        }
        default: valida(v); break;
        }
        falha(lugar, QStringLiteral("esperado um número inteiro"));
    }

    int enumeracao(od::value& v, const Nomes& nomes, int atual, const Lugar& lugar)
    {
        std::string_view nome;
        if (toma(v.type()) == od::json_type::string)
            nome = textoDe(v);
        else
            valida(v);
        const auto i = std::find(nomes.begin(), nomes.end(), nome);
        if (i != nomes.end())
            return int(i - nomes.begin());
        falha(lugar, QStringLiteral("valor desconhecido \"%1\"").arg(utf8(nome)));
        return atual;
    }

    void data(od::value& v, core::TDateTime& destino, const Lugar& lugar)
    {
        if (toma(v.type()) != od::json_type::string) {   // no date
            valida(v);
            destino = {};
            return;
        }
        Escrito& e = escrito(lugar);
        const std::string_view token = v.raw_json_token();
        if (token == e.bruto && destino.value == e.dia) {   // the day the line before gave
            passa(v);
            return;
        }
        const std::string_view u = textoDe(v);
        // The usual "2026-04-10" read as it is; any other text trimmed first.
        if (int dia; diaDaData(u, dia)) {
            destino = core::TDateTime(double(dia));
            lembra(e, token, destino);
            return;
        }
        QString texto;
        QDate d;
        if (u.size() == 10 && ascii(u) && u.front() > ' ' && u.back() > ' ') {
            d = dataDoTexto(QLatin1StringView(u.data(), 10));
        } else {
            texto = utf8(u).trimmed();
            if (texto.isEmpty()) {
                destino = {};
                lembra(e, token, destino);
                return;
            }
            d = dataDoTexto(QStringView(texto));
        }
        if (!d.isValid()) {
            falha(lugar, QStringLiteral("data inválida \"%1\" (use aaaa-mm-dd ou dd/mm/aaaa)").arg(texto.isNull() ? utf8(u) : texto));
            return;
        }
        static const QDate base(1899, 12, 30);   // day 0 of TDateTime
        destino = core::TDateTime(double(base.daysTo(d)));
        lembra(e, token, destino);
    }

    static void lembra(Escrito& e, std::string_view token, core::TDateTime dia)
    {
        e.bruto.assign(token);
        e.dia = dia.value;
    }

    void valor(od::value& v, Currency& destino, const Lugar& lugar)
    {
        // Amounts come as decimal texts so that no binary fraction ever touches them. A value at
        // fault is named as QJsonDocument writes it.
        QByteArray escrito;
        if (toma(v.type()) == od::json_type::string) {
            const std::string_view u = textoDe(v);
            if (ascii(u) ? Currency::TryParse(QLatin1StringView(u.data(), qsizetype(u.size())), destino)
                         : Currency::TryParse(utf8(u), destino))
                return;
            EscreveTextoJson(escrito, utf8(u));
        } else {
            const std::string_view bruto = textoBruto(v);
            const QJsonDocument doc = QJsonDocument::fromJson("[" + QByteArray(bruto.data(), qsizetype(bruto.size())) + "]");
            if (!doc.isArray())
                throw ErroJson{simdjson::TAPE_ERROR};
            escrito = doc.toJson(QJsonDocument::Compact).mid(1).chopped(1);
        }
        falha(lugar, QStringLiteral("valor inválido %1 (use um texto como \"1520.37\")").arg(QString::fromUtf8(escrito)));
    }

    void booleano(od::value& v, bool& destino)
    {
        if (toma(v.type()) == od::json_type::boolean) {
            destino = toma(v.get_bool());
        } else {
            valida(v);
            destino = false;
        }
    }

    void linhas(od::value& v, core::TStringList& destino, const Lugar& lugar)
    {
        if (toma(v.type()) != od::json_type::array) {
            valida(v);
            falha(lugar, QStringLiteral("esperada uma lista de linhas"));
            return;
        }
        destino.Clear();
        for (auto item : toma(v.get_array())) {
            od::value l = toma(std::move(item));
            if (toma(l.type()) == od::json_type::string) {
                destino.Add(utf8(toma(l.get_string())));
            } else {
                valida(l);
                destino.Add(QString());
            }
        }
    }

    template <class C>
    void objeto(od::value& v, C& destino, const Lugar& lugar)
    {
        if (toma(v.type()) != od::json_type::object) {
            valida(v);
            falha(lugar, QStringLiteral("esperado um objeto"));
            return;
        }
        if constexpr (std::is_base_of_v<TgbPessoa, C>)
            if (lembraPessoas && lugar.dono && !lugar.dono->dono) {   // a person of the title
                lePessoa(toma(v.get_object()), destino, lugar);
                return;
            }
        leObjeto(toma(v.get_object()), destino, lugar);
    }

    template <class C>
    void repoeObjeto(C& o, const C& padrao, int parte, const Vistos& mascaras)
    {
        const Tabela<C>& t = tabela<C>();
        const std::uint64_t campos = t.campos.size() == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << t.campos.size()) - 1;
        for (std::uint64_t m = mascaras[std::size_t(parte)] & campos; m != 0; m &= m - 1)
            if (const Campo<C>& c = t.campos[std::size_t(std::countr_zero(m))]; c.membroTexto)
                repoeTexto(o.*c.membroTexto, padrao.*c.membroTexto);
            else if (c.parte == 0)
                c.repoe(o, padrao, *this, parte, mascaras);
        for (const std::size_t i : t.objetos)
            t.campos[i].repoe(o, padrao, *this, parte + t.campos[i].parte, mascaras);
    }

private:
    // A person of the title as the last line gave it: its JSON text, the fields it gave (of the
    // person, its Endereco and its ContaBancaria) and their values.
    struct Repetida {
        std::string texto;
        std::array<std::uint64_t, 3> vistos{};
        TgbCedente pessoa;
        bool valida = false;
        bool lida = false;
        int pausa = 0;    // lines to read plainly after a text that did not repeat
        int falhas = 0;   // texts in a row that did not repeat: the longer the pause after the next
    };
    std::array<Repetida, 3> pessoas_;   // Cedente, Sacado, SacadoAvalista
    od::parser parserPessoa_;
    const char* fimLegivel_ = nullptr;   // of the line being read and the room past it

    // A person that did not come in the line is none to take from the next.
    void esquecePessoas()
    {
        for (Repetida& r : pessoas_)
            if (!r.lida)
                r.valida = false;
    }

    template <class C>
    void lePessoa(od::object o, C& destino, const Lugar& lugar)
    {
        Repetida& r = pessoas_[std::size_t(lugar.parte - 1) / 3];
        r.lida = true;
        const std::size_t parte = std::size_t(lugar.parte);
        if (r.pausa > 0) {   // a text that changes from line to line: not kept
            --r.pausa;
            r.valida = false;
            leObjeto(o, destino, lugar);
            return;
        }
        const std::string_view texto = toma(o.raw_json());
        if (r.valida && texto == r.texto) {
            Vistos dados{};
            for (std::size_t k = 0; k < 3; ++k)
                vistos[parte + k] = dados[parte + k] = r.vistos[k];
            // Mostly the person is still as the last line left it: nothing to put back.
            if (!mesmosBytes(destino, static_cast<const C&>(r.pessoa), tabela<C>().trechos))
                repoeObjeto(destino, static_cast<const C&>(r.pessoa), lugar.parte, dados);
            r.falhas = 0;
            return;
        }
        if (r.valida)
            r.pausa = 8 << std::min(r.falhas++, 6);
        r.valida = false;
        od::document doc = toma(parserPessoa_.iterate(texto.data(), texto.size(), std::size_t(fimLegivel_ - texto.data())));
        const std::size_t errosAntes = erros_.size();
        leObjeto(toma(doc.get_object()), destino, lugar);
        if (erros_.size() != errosAntes)
            return;
        r.texto.assign(texto);
        for (std::size_t k = 0; k < 3; ++k)
            r.vistos[k] = vistos[parte + k];
        static_cast<C&>(r.pessoa) = destino;
        r.valida = true;
    }

    od::parser parser_;
    std::string texto_;   // the line, with the room past its end that simdjson reads
    std::array<std::array<std::uint8_t, 65>, Partes> seguintes_ = [] {   // of each key (64: none) in each part
        std::array<std::array<std::uint8_t, 65>, Partes> s{};
        for (auto& parte : s)
            parte.fill(0);
        return s;
    }();
    std::vector<std::pair<int, QString>> erros_;   // each field at fault by its place in the order
    std::vector<std::array<Escrito, 64>> escritos_ = std::vector<std::array<Escrito, 64>>(Partes);
    QString banco_;

    Escrito& escrito(const Lugar& lugar) { return escritos_[std::size_t(lugar.parte)][std::size_t(lugar.indice)]; }

    static const TgbTitulo& padrao()
    {
        static const TgbTitulo t;
        return t;
    }

    // `legiveis`: the bytes past the line that may be read; with simdjson's padding among them the
    // line is read where it is.
    void leLinha(QByteArrayView linha, TgbTitulo& t, std::size_t legiveis)
    {
        const auto n = std::size_t(linha.size());
        const char* dados = linha.data();
        std::size_t capacidade = n + legiveis;
        if (legiveis < simdjson::SIMDJSON_PADDING) {
            if (texto_.size() < n + simdjson::SIMDJSON_PADDING)
                texto_.resize(n + simdjson::SIMDJSON_PADDING);
            std::memcpy(texto_.data(), linha.data(), n);
            dados = texto_.data();
            capacidade = texto_.size();
        }
        fimLegivel_ = dados + capacidade;
        od::document doc = toma(parser_.iterate(dados, n, capacidade));
        const Lugar raiz{nullptr, {}, 0, 0, 0, 12};
        leObjeto(toma(doc.get_object()), t, raiz);
        if (!doc.current_location().error())
            throw ErroJson{simdjson::TRAILING_CONTENT};
    }

    // The members of `o` into `destino`, in the line's order. The lines of a file give their keys
    // in one order: each key is first looked for where the line before had it, after the same key.
    template <class C>
    void leObjeto(od::object o, C& destino, const Lugar& lugar)
    {
        const std::vector<Campo<C>>& campos = tabela<C>().campos;
        std::uint64_t& vistosAqui = vistos[std::size_t(lugar.parte)];
        std::array<std::uint8_t, 65>& seguintes = seguintes_[std::size_t(lugar.parte)];
        std::size_t anterior = 64;   // the object's start
        for (auto membro : o) {
            od::field& f = tomaAqui(membro);
            std::size_t i = seguintes[anterior];
            if (i >= campos.size()
                || !(campos[i].chave.curta ? campos[i].chave.em(reinterpret_cast<const char*>(f.key().raw()))
                                           : f.key().unsafe_is_equal(campos[i].nome))) {   // a key without escapes
                const std::string_view k = toma(f.unescaped_key());
                i = std::size_t(std::find_if(campos.begin(), campos.end(), [&](const Campo<C>& c) { return c.nome == k; }) - campos.begin());
                if (i == campos.size()) {
                    valida(f.value());
                    continue;
                }
                seguintes[anterior] = std::uint8_t(i);
            }
            anterior = i;
            const std::uint64_t bit = std::uint64_t(1) << i;
            if (vistosAqui & bit)
                throw ChaveRepetida{};
            vistosAqui |= bit;
            const Campo<C>& c = campos[i];
            const Lugar aqui{&lugar, c.nome, lugar.parte + c.parte, int(i), lugar.ordem | int(i + 1) << lugar.deslocamento,
                             lugar.deslocamento - 6};
            c.ler(*this, f.value(), destino, aqui);
        }
    }

    // A value no field takes, read through so that broken JSON in it is found.
    void valida(od::value& v)
    {
        switch (toma(v.type())) {
        case od::json_type::array:
            for (auto item : toma(v.get_array())) {
                od::value elemento = toma(std::move(item));
                valida(elemento);
            }
            break;
        case od::json_type::object:
            for (auto membro : toma(v.get_object())) {
                od::field f = toma(std::move(membro));
                (void)toma(f.unescaped_key());
                valida(f.value());
            }
            break;
        case od::json_type::number: (void)toma(v.get_double()); break;
        case od::json_type::string: (void)toma(v.get_string()); break;
        case od::json_type::boolean: (void)toma(v.get_bool()); break;
        case od::json_type::null: nulo(v); break;
        }
    }

    static void nulo(od::value& v)
    {
        if (!toma(v.is_null()))
            throw ErroJson{simdjson::N_ATOM_ERROR};
    }

    // The JSON text of an object, a list or a value, checked as it is read.
    std::string_view textoBruto(od::value& v)
    {
        switch (toma(v.type())) {
        case od::json_type::array: {
            od::array a = toma(v.get_array());
            return toma(a.raw_json());
        }
        case od::json_type::object: {
            od::object o = toma(v.get_object());
            return toma(o.raw_json());
        }
        default: {
            const std::string_view t = v.raw_json_token();
            valida(v);
            return t;
        }
        }
    }

    void falha(const Lugar& lugar, const QString& motivo)
    {
        QString caminho = latin1(lugar.nome);
        for (const Lugar* l = lugar.dono; l && l->dono; l = l->dono)
            caminho = latin1(l->nome) + QLatin1Char('.') + caminho;
        erros_.emplace_back(lugar.ordem, caminho + QStringLiteral(": ") + motivo);
    }

    // The refusal of a line that is no JSON object, in the words of Qt's reader.
    static QString mensagemJson(QByteArrayView linha, simdjson::error_code codigo)
    {
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(linha.toByteArray(), &e);
        if (e.error != QJsonParseError::NoError)
            return QStringLiteral("JSON inválido na posição %1: %2").arg(e.offset).arg(e.errorString());
        if (!doc.isObject())
            return QStringLiteral("esperado um objeto JSON por linha");
        return QStringLiteral("JSON inválido: %1").arg(QString::fromLatin1(simdjson::error_message(codigo)));
    }
};

// ---- the tables ----

// The default of every object, where the places of its members are measured.
template <class C>
const C& modelo()
{
    static const C m{};
    return m;
}

template <class C, auto M>
void medeMembro(Campo<C>& c)
{
    const C& m = modelo<C>();
    c.deslocamento = std::uint32_t(reinterpret_cast<const char*>(&(m.*M)) - reinterpret_cast<const char*>(&m));
    c.tamanho = std::uint32_t(sizeof(m.*M));
}

template <class C, auto M, class Ler, class Repoe>
Campo<C> campo(std::string_view nome, Ler ler, Repoe repoe)
{
    Campo<C> c{nome, +ler, [](C& o, const C& p, Leitura&, int, const Vistos&) { Repoe{}(o, p); }};
    medeMembro<C, M>(c);
    return c;
}

template <class C, auto M>
Campo<C> texto(std::string_view nome, Escrita escrita = Escrita::Nunca)
{
    Campo<C> c = campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { l.texto(v, o.*M, lugar); },
        [](C& o, const C& p) { repoeTexto(o.*M, p.*M); });
    c.membroTexto = M;
    if (escrita == Escrita::SeInformado)
        c.escreve = [](std::string& s, const C& o) { return !(o.*M).isEmpty() && (escreveTexto(s, o.*M), true); };
    else if (escrita == Escrita::Sempre)
        c.escreve = [](std::string& s, const C& o) { return escreveTexto(s, o.*M), true; };
    return c;
}

template <class C, auto M>
Campo<C> banco(std::string_view nome)
{
    Campo<C> c = campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { l.banco(v, o.*M, lugar); },
        [](C& o, const C& p) {   // left as it is where it holds the same text
            if ((o.*M).Codigo() != (p.*M).Codigo())
                (o.*M).SetCodigo((p.*M).Codigo());
        });
    c.escreve = [](std::string& s, const C& o) { return !(o.*M).Codigo().isEmpty() && (escreveTexto(s, (o.*M).Codigo()), true); };
    return c;
}

template <class C, auto M>
Campo<C> inteiro(std::string_view nome)
{
    return campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { l.inteiro(v, o.*M, lugar); }, [](C& o, const C& p) { o.*M = p.*M; });
}

template <class C, auto M>
Campo<C> booleano(std::string_view nome)
{
    return campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar&) { l.booleano(v, o.*M); }, [](C& o, const C& p) { o.*M = p.*M; });
}

template <class C, auto M, const Nomes& nomes>
Campo<C> enumeracao(std::string_view nome, Escrita escrita = Escrita::Nunca)
{
    using E = std::remove_reference_t<decltype(std::declval<C&>().*M)>;
    Campo<C> c = campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { o.*M = E(l.enumeracao(v, nomes, int(o.*M), lugar)); },
        [](C& o, const C& p) { o.*M = p.*M; });
    if (escrita == Escrita::Sempre)
        c.escreve = [](std::string& s, const C& o) {
            const auto i = std::size_t(o.*M);
            s += '"';
            if (i < nomes.size())
                s += nomes[i];
            s += '"';
            return true;
        };
    return c;
}

template <class C, auto M>
Campo<C> data(std::string_view nome)
{
    Campo<C> c = campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { l.data(v, o.*M, lugar); }, [](C& o, const C& p) { o.*M = p.*M; });
    c.escreve = [](std::string& s, const C& o) { return (o.*M).value != 0 && (escreveData(s, o.*M), true); };
    return c;
}

template <class C, auto M>
Campo<C> valor(std::string_view nome, Escrita escrita = Escrita::SeInformado)
{
    Campo<C> c = campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { l.valor(v, o.*M, lugar); }, [](C& o, const C& p) { o.*M = p.*M; });
    if (escrita == Escrita::Sempre)
        c.escreve = [](std::string& s, const C& o) { return escreveValor(s, o.*M), true; };
    else
        c.escreve = [](std::string& s, const C& o) { return o.*M != Currency() && (escreveValor(s, o.*M), true); };
    return c;
}

template <class C, auto M>
Campo<C> linhas(std::string_view nome)
{
    return campo<C, M>(
        nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { l.linhas(v, o.*M, lugar); }, [](C& o, const C& p) { o.*M = p.*M; });
}

template <class O>
bool escreveObjeto(std::string& saida, const O& o);

template <class C, auto M>
Campo<C> objeto(std::string_view nome, int parte, Escrita escrita = Escrita::Nunca)
{
    Campo<C> c{nome, [](Leitura& l, od::value& v, C& o, const Lugar& lugar) { l.objeto(v, o.*M, lugar); },
               [](C& o, const C& p, Leitura& l, int parte, const Vistos& mascaras) { l.repoeObjeto(o.*M, p.*M, parte, mascaras); }};
    c.parte = parte;
    if (escrita != Escrita::Nunca)
        c.escreve = [](std::string& s, const C& o) { return escreveObjeto(s, o.*M); };
    medeMembro<C, M>(c);
    c.trechosDoObjeto = []() -> const Trechos& { return tabela<std::remove_cvref_t<decltype(std::declval<C&>().*M)>>().trechos; };
    return c;
}

template <class C>
Tabela<C> feita(std::vector<Campo<C>> campos)
{
    Tabela<C> t{std::move(campos), {}, {}, {}};
    for (std::size_t i = 0; i < t.campos.size(); ++i) {
        const Campo<C>& c = t.campos[i];
        if (c.trechosDoObjeto)
            for (const auto& [deslocamento, tamanho] : c.trechosDoObjeto())
                t.trechos.emplace_back(c.deslocamento + deslocamento, tamanho);
        else
            t.trechos.emplace_back(c.deslocamento, c.tamanho);
        if (t.campos[i].parte != 0)
            t.objetos.push_back(i);
        if (t.campos[i].escreve)
            t.porNome.push_back(i);
    }
    std::sort(t.porNome.begin(), t.porNome.end(), [&](std::size_t a, std::size_t b) { return t.campos[a].nome < t.campos[b].nome; });
    // Members that follow one another compared as one run of bytes.
    std::sort(t.trechos.begin(), t.trechos.end());
    Trechos juntos;
    for (const auto& [deslocamento, tamanho] : t.trechos)
        if (!juntos.empty() && juntos.back().first + juntos.back().second == deslocamento)
            juntos.back().second += tamanho;
        else
            juntos.emplace_back(deslocamento, tamanho);
    t.trechos = std::move(juntos);
    return t;
}

template <>
const Tabela<TgbEndereco>& tabela()
{
    using E = TgbEndereco;
    static const Tabela<E> t = feita<E>({texto<E, &E::Rua>("Rua"), texto<E, &E::Numero>("Numero"),
                                         texto<E, &E::Complemento>("Complemento"), texto<E, &E::Bairro>("Bairro"),
                                         texto<E, &E::Cidade>("Cidade"), texto<E, &E::Estado>("Estado"), texto<E, &E::CEP>("CEP"),
                                         texto<E, &E::EMail>("EMail")});
    return t;
}

template <>
const Tabela<TgbContaBancaria>& tabela()
{
    using C = TgbContaBancaria;
    constexpr Escrita s = Escrita::SeInformado;
    static const Tabela<C> t = feita<C>({
        banco<C, &C::Banco>("Banco"),
        texto<C, &C::CodigoAgencia>("CodigoAgencia", s),
        texto<C, &C::DigitoAgencia>("DigitoAgencia", s),
        texto<C, &C::PostoAgencia>("PostoAgencia", s),
        texto<C, &C::NumeroConta>("NumeroConta", s),
        texto<C, &C::DigitoConta>("DigitoConta", s),
        texto<C, &C::BancoCorrespondente>("BancoCorrespondente", s),
        texto<C, &C::CodigoAgenciaCorrespondente>("CodigoAgenciaCorrespondente", s),
        texto<C, &C::DigitoAgenciaCorrespondente>("DigitoAgenciaCorrespondente", s),
        texto<C, &C::NumeroContaCorrespondente>("NumeroContaCorrespondente", s),
        texto<C, &C::DigitoContaCorrespondente>("DigitoContaCorrespondente", s),
        texto<C, &C::CIP>("CIP", s),
        texto<C, &C::NomeCliente>("NomeCliente", s),
        texto<C, &C::TipoConta>("TipoConta", s),
        texto<C, &C::UsoBanco>("UsoBanco", s),
        texto<C, &C::TipoContrato>("TipoContrato", s),
        texto<C, &C::NumeroContrato>("NumeroContrato", s),
        texto<C, &C::DigitoContrato>("DigitoContrato", s),
        texto<C, &C::BoletoResponsabilidade>("BoletoResponsabilidade", s),
        inteiro<C, &C::ImprimirDigitoBoleto>("ImprimirDigitoBoleto"),
        inteiro<C, &C::NossoNumeroRegraPadrao>("NossoNumeroRegraPadrao"),
    });
    return t;
}

// A person's fields, the assignor's and the payers' alike: the parts of its Endereco and its
// ContaBancaria follow its own.
template <class P>
std::vector<Campo<P>> camposPessoa()
{
    return {enumeracao<P, &P::TipoInscricao, nomesInscricao>("TipoInscricao", Escrita::Sempre),
            texto<P, &P::NumeroCPFCGC>("NumeroCPFCGC", Escrita::Sempre),
            texto<P, &P::Nome>("Nome", Escrita::Sempre),
            texto<P, &P::EnderecoCedente>("EnderecoCedente"),
            texto<P, &P::RazaoSocial>("RazaoSocial"),
            objeto<P, &P::Endereco>("Endereco", 1),
            objeto<P, &P::ContaBancaria>("ContaBancaria", 2, Escrita::SeInformado)};
}

template <>
const Tabela<TgbPessoa>& tabela()
{
    static const Tabela<TgbPessoa> t = feita(camposPessoa<TgbPessoa>());
    return t;
}

template <>
const Tabela<TgbCedente>& tabela()
{
    using C = TgbCedente;
    constexpr Escrita s = Escrita::SeInformado;
    static const Tabela<C> t = [] {
        std::vector<Campo<C>> campos = camposPessoa<C>();
        for (Campo<C> c : {texto<C, &C::CodigoConvenio>("CodigoConvenio", s), texto<C, &C::IdentificacaoEmpresa>("IdentificacaoEmpresa", s),
                           texto<C, &C::CodigoEmpresaBanco>("CodigoEmpresaBanco", s), texto<C, &C::CodigoCedente>("CodigoCedente", s),
                           texto<C, &C::DigitoCodigoCedente>("DigitoCodigoCedente", s),
                           texto<C, &C::LinhaDigitavelRecibPagador>("LinhaDigitavelRecibPagador", s),
                           booleano<C, &C::Cedente7posicoes>("Cedente7posicoes")})
            campos.push_back(c);
        return feita(std::move(campos));
    }();
    return t;
}

template <>
const Tabela<TgbTitulo>& tabela()
{
    using T = TgbTitulo;
    constexpr Escrita s = Escrita::SeInformado;
    static const Tabela<T> t = feita<T>({
        enumeracao<T, &T::TipoOcorrencia, nomesOcorrencia>("TipoOcorrencia", Escrita::Sempre),
        texto<T, &T::OcorrenciaOriginal>("OcorrenciaOriginal", s),
        texto<T, &T::MotivoRejeicaoComando>("MotivoRejeicaoComando", s),
        texto<T, &T::LocalPagamento>("LocalPagamento"),
        texto<T, &T::SeuNumero>("SeuNumero", s),
        texto<T, &T::NossoNumero>("NossoNumero", s),
        texto<T, &T::NumeroDocumento>("NumeroDocumento", s),
        texto<T, &T::Carteira>("Carteira", s),
        texto<T, &T::Parcela>("Parcela", s),
        texto<T, &T::DataJuliana>("DataJuliana", s),
        objeto<T, &T::Cedente>("Cedente", 1, Escrita::Sempre),
        objeto<T, &T::Sacado>("Sacado", 4, Escrita::Sempre),
        objeto<T, &T::SacadoAvalista>("SacadoAvalista", 7),
        enumeracao<T, &T::AceiteDocumento, nomesAceite>("AceiteDocumento"),
        enumeracao<T, &T::ImprimeComprovanteEntrega, nomesComprovante>("ImprimeComprovanteEntrega"),
        enumeracao<T, &T::ImprimeFichaRegistro, nomesFicha>("ImprimeFichaRegistro"),
        enumeracao<T, &T::EspecieDocumento, nomesEspecie>("EspecieDocumento", Escrita::Sempre),
        enumeracao<T, &T::EmissaoBoleto, nomesEmissao>("EmissaoBoleto"),
        data<T, &T::DataProcessamento>("DataProcessamento"),
        data<T, &T::DataDocumento>("DataDocumento"),
        data<T, &T::DataVencimento>("DataVencimento"),
        data<T, &T::DataOcorrencia>("DataOcorrencia"),
        data<T, &T::DataCredito>("DataCredito"),
        data<T, &T::DataAbatimento>("DataAbatimento"),
        data<T, &T::DataDesconto>("DataDesconto"),
        data<T, &T::DataMoraJuros>("DataMoraJuros"),
        data<T, &T::DataProtesto>("DataProtesto"),
        data<T, &T::DataBaixa>("DataBaixa"),
        valor<T, &T::ValorDocumento>("ValorDocumento", Escrita::Sempre),
        valor<T, &T::ValorDespesaCobranca>("ValorDespesaCobranca"),
        valor<T, &T::ValorAbatimento>("ValorAbatimento"),
        valor<T, &T::ValorDesconto>("ValorDesconto"),
        valor<T, &T::ValorMoraJuros>("ValorMoraJuros"),
        valor<T, &T::ValorIOF>("ValorIOF"),
        valor<T, &T::ValorOutrasDespesas>("ValorOutrasDespesas"),
        valor<T, &T::ValorOutrosCreditos>("ValorOutrosCreditos"),
        valor<T, &T::DescontoAbatimento>("DescontoAbatimento"),
        valor<T, &T::ValorCobrado>("ValorCobrado"),
        linhas<T, &T::Instrucoes>("Instrucoes"),
        inteiro<T, &T::TipoIdentificadorBoleto>("TipoIdentificadorBoleto"),
        inteiro<T, &T::CobrancaRegistrada>("CobrancaRegistrada"),
        inteiro<T, &T::GeraObsevacaoPadraoVariaveis>("GeraObsevacaoPadraoVariaveis"),
    });
    return t;
}

// The written fields of `o` as one object, false when it has none.
template <class O>
bool escreveObjeto(std::string& saida, const O& o)
{
    const Tabela<O>& t = tabela<O>();
    const std::size_t inicio = saida.size();
    saida += '{';
    for (const std::size_t i : t.porNome) {
        const Campo<O>& c = t.campos[i];
        const std::size_t antes = saida.size();
        if (antes > inicio + 1)
            saida += ',';
        saida += '"';
        saida += c.nome;
        saida += "\":";
        if (!c.escreve(saida, o))
            saida.resize(antes);
    }
    if (saida.size() == inicio + 1) {
        saida.resize(inicio);
        return false;
    }
    saida += '}';
    return true;
}

thread_local Leitura leituraAvulsa;

} // namespace

struct LeitorTitulos::Leitura : boletos::Leitura {
    std::unique_ptr<TgbTitulo> titulo = std::make_unique<TgbTitulo>(nullptr);
    Vistos anteriores{};   // the fields the title holds from the line before: every one after a refusal
};

LeitorTitulos::LeitorTitulos() : l_(std::make_unique<Leitura>()) { l_->lembraPessoas = true; }
LeitorTitulos::~LeitorTitulos() = default;

static_assert(FolgaJson >= simdjson::SIMDJSON_PADDING);

TgbTitulo* LeitorTitulos::Ler(const QByteArray& linha, QString& erro) { return Ler(QByteArrayView(linha), 0, erro); }

TgbTitulo* LeitorTitulos::Ler(QByteArrayView linha, std::size_t legiveis, QString& erro)
{
    Leitura& l = *l_;
    l.titulo->ChaveASBACE.clear();   // the one field the barcode writes
    if (!l.le(linha, *l.titulo, l.anteriores, erro, legiveis)) {
        l.anteriores.fill(~std::uint64_t(0));
        return nullptr;
    }
    l.anteriores = l.vistos;
    return l.titulo.get();
}

bool TituloDeJson(const QByteArray& linha, TgbTitulo& titulo, QString& erro)
{
    Vistos todos;
    todos.fill(~std::uint64_t(0));
    return leituraAvulsa.le(linha, titulo, todos, erro);
}

QByteArray TituloParaJson(const TgbTitulo& titulo)
{
    thread_local std::string texto;
    texto.clear();
    escreveObjeto(texto, titulo);
    return QByteArray(texto.data(), qsizetype(texto.size()));
}

QString NomeTipoOcorrencia(TTipoOcorrencia tipo)
{
    return std::size_t(tipo) < nomesOcorrencia.size() ? latin1(nomesOcorrencia[std::size_t(tipo)]) : QString();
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
