// norix-boleto: the boleto library from the command line, for tests and benchmarks. Built twice:
// norix-boleto without the layouts, and norix-boleto-pdf (NORIX_BOLETO_DESENHA) with them, which
// the first runs in its place to draw.
#if defined(NORIX_BOLETO_DESENHA)
#include <QApplication>
#endif
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "boletos/gbBoleto5.h"
#include "boletos/gbTituloJson.h"
#include "core/Exceptions.h"
#include "globals/RotinasCodigoBarra.h"

#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace boletos;

namespace {

void escreve(FILE* f, const QByteArray& linha)
{
    std::fwrite(linha.constData(), 1, std::size_t(linha.size()), f);
    std::fputc('\n', f);
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Answers are gathered and written in blocks: one write per block, not one per line.
class Saida {
public:
    explicit Saida(FILE* f) : f_(f), texto_(Bloco + 4096, Qt::Uninitialized) {}
    ~Saida() { descarrega(); }
    // Room for `n` more bytes at the end, to be written where this points and kept by Avanca.
    char* Reserva(qsizetype n)
    {
        if (n_ + n > texto_.size())
            texto_.resize(std::max(2 * texto_.size(), n_ + n));
        return texto_.data() + n_;
    }
    void Avanca(const char* fim) { n_ = fim - texto_.constData(); }
    Saida& operator+=(const QByteArray& linha)
    {
        char* out = Reserva(linha.size());
        std::memcpy(out, linha.constData(), std::size_t(linha.size()));
        Avanca(out + linha.size());
        return *this;
    }
    void linhaPronta()
    {
        if (n_ >= Bloco)
            descarrega();
    }
    void descarrega()
    {
        std::fwrite(texto_.constData(), 1, std::size_t(n_), f_);
        std::fflush(f_);
        n_ = 0;
    }

private:
    static constexpr qsizetype Bloco = 256 * 1024;
    FILE* f_;
    QByteArray texto_;   // its first n_ bytes written, the rest room
    qsizetype n_ = 0;
};

// A title's answer, {"Codigo":...,"LinhaDigitavel":...,"NossoNumero":...,"linha":n} with the
// keys in QJsonObject's order, written straight into `saida`.
void escreveCodigo(Saida& saida, int linha, const QString& nossoNumero, const QString& codigo, QStringView linhaDigitavel)
{
    char* out = saida.Reserva(96 + 6 * (codigo.size() + linhaDigitavel.size() + nossoNumero.size()));
    const auto poe = [&](std::string_view s) {
        std::memcpy(out, s.data(), s.size());
        out += s.size();
    };
    poe("{\"Codigo\":");
    out = EscreveTextoJson(out, codigo);
    poe(",\"LinhaDigitavel\":");
    out = EscreveTextoJson(out, linhaDigitavel);
    poe(",\"NossoNumero\":");
    out = EscreveTextoJson(out, nossoNumero);
    poe(",\"linha\":");
    out = std::to_chars(out, out + 16, linha).ptr;
    poe("}\n");
    saida.Avanca(out);
}

// A mapped file cut short by another program while it is read faults on its missing pages: the
// run ends with the reason instead of a crash.
[[noreturn]] void arquivoEncurtado(int)
{
    static const char mensagem[] = "Não foi possível ler a entrada: o arquivo foi encurtado durante a leitura\n";
    (void)!write(STDERR_FILENO, mensagem, sizeof mensagem - 1);
    _exit(2);
}

// The input's lines one at a time, each left where it lies: a regular file is mapped and read
// where the page cache holds it (no copy into a buffer), any other input is read in large blocks
// into a buffer that grows to hold the longest line. Either way the bytes the lines were read from
// are let go as reading moves on, so that memory does not grow with the input.
class Entrada {
public:
    explicit Entrada(FILE* f) : f_(f)
    {
        struct stat s;
        if (fstat(fileno(f_), &s) == 0 && S_ISREG(s.st_mode) && s.st_size > 0) {
            void* m = mmap(nullptr, std::size_t(s.st_size), PROT_READ, MAP_PRIVATE, fileno(f_), 0);
            if (m != MAP_FAILED) {
                struct sigaction aviso {};
                aviso.sa_handler = arquivoEncurtado;
                sigaction(SIGBUS, &aviso, nullptr);
                mapa_ = static_cast<char*>(m);
                tamanhoMapa_ = std::size_t(s.st_size);
                madvise(mapa_, tamanhoMapa_, MADV_SEQUENTIAL);
                // The bytes of the last page past the file's end read as zeros; beyond it nothing may be read.
                const std::size_t pagina = std::size_t(sysconf(_SC_PAGESIZE));
                fimLegivel_ = mapa_ + (tamanhoMapa_ + pagina - 1) / pagina * pagina;
                dados_ = mapa_;
                cheio_ = tamanhoMapa_;
                acabou_ = true;
                return;
            }
        }
        buffer_.resize(Bloco + FolgaJson);
        dados_ = buffer_.data();
        fimLegivel_ = dados_ + buffer_.size();
    }
    ~Entrada()
    {
        if (mapa_)
            munmap(mapa_, tamanhoMapa_);
        if (f_ != stdin)
            std::fclose(f_);
    }
    // The next line without the spaces around it; false at the end.
    bool proxima(QByteArray& linha)
    {
        const char* fim = nullptr;
        while (!(fim = static_cast<const char*>(std::memchr(dados_ + inicio_, '\n', cheio_ - inicio_))) && !acabou_)
            le();
        const char* inicio = dados_ + inicio_;
        if (fim) {
            inicio_ = std::size_t(fim - dados_) + 1;
        } else {   // the last line, without its newline
            if (inicio_ == cheio_)
                return false;
            fim = dados_ + cheio_;
            inicio_ = cheio_;
        }
        ++numero;
        while (inicio != fim && std::isspace(static_cast<unsigned char>(*inicio)))
            ++inicio;
        while (fim != inicio && std::isspace(static_cast<unsigned char>(fim[-1])))
            --fim;
        linha = QByteArray::fromRawData(inicio, fim - inicio);
        // Room past the line for the reader to read it in place: what follows it in the buffer or the mapping.
        legiveis = std::size_t(fimLegivel_ - fim);
        if (mapa_)
            solta(inicio);
        return true;
    }
    int numero = 0;
    std::size_t legiveis = 0;   // the bytes past the last line that may be read

private:
    static constexpr std::size_t Bloco = 256 * 1024;
    static constexpr std::size_t Solta = 256 * 1024;
    FILE* f_;
    std::vector<char> buffer_;   // of a read input: its bytes from inicio_ to cheio_ not yet given, then at least FolgaJson more
    char* mapa_ = nullptr;       // of a mapped file
    std::size_t tamanhoMapa_ = 0;
    std::size_t soltos_ = 0;     // the mapped bytes let go
    char* dados_ = nullptr;
    const char* fimLegivel_ = nullptr;
    std::size_t inicio_ = 0;
    std::size_t cheio_ = 0;
    bool acabou_ = false;

    // The mapped pages before the line being read let go in large steps: read, they would stay
    // counted in the process's memory until its end.
    void solta(const char* linha)
    {
        const std::size_t antes = std::size_t(linha - mapa_) / Solta * Solta;
        if (antes > soltos_) {
            madvise(mapa_ + soltos_, antes - soltos_, MADV_DONTNEED);
            soltos_ = antes;
        }
    }

    // The line begun moved to the front, and more read after it.
    void le()
    {
        std::memmove(dados_, dados_ + inicio_, cheio_ - inicio_);
        cheio_ -= inicio_;
        inicio_ = 0;
        if (buffer_.size() - FolgaJson - cheio_ < Bloco / 2) {
            buffer_.resize(2 * buffer_.size());
            dados_ = buffer_.data();
            fimLegivel_ = dados_ + buffer_.size();
        }
        ssize_t n;
        do
            n = read(fileno(f_), dados_ + cheio_, buffer_.size() - FolgaJson - cheio_);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            acabou_ = true;
        else
            cheio_ += std::size_t(n);
    }
};

// The next title the input reads well, nullptr at its end; each bad line on the way is answered
// with its number and the field at fault. The title is the reader's, valid until the next one.
TgbTitulo* proximoTitulo(Entrada& entrada, LeitorTitulos& leitor, Saida& saida, int& erros)
{
    QByteArray linha;
    while (entrada.proxima(linha)) {
        if (linha.isEmpty())
            continue;
        QString erro;
        if (TgbTitulo* t = leitor.Ler(linha, entrada.legiveis, erro))
            return t;
        saida += json({{"linha", entrada.numero}, {"erro", erro}}) + '\n';
        saida.linhaPronta();
        ++erros;
    }
    return nullptr;
}

int falha(const QString& mensagem)
{
    escreve(stderr, mensagem.toUtf8());
    return 2;
}

#if !defined(NORIX_BOLETO_DESENHA)
// The same command line run by norix-boleto-pdf, in this process's place.
int desenhaComLayouts(char** argv)
{
    std::error_code e;
    const std::filesystem::path programa = std::filesystem::read_symlink("/proc/self/exe", e).parent_path() / "norix-boleto-pdf";
    execv(programa.c_str(), argv);
    std::fprintf(stderr, "Não foi possível executar %s: %s\n", programa.c_str(), std::strerror(errno));
    return 2;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // The layouts measure and draw text: a GUI application for --pdf, offscreen unless a display
    // is wanted. Codes, remittances and returns draw nothing and skip the font set-up, which costs
    // more than thousands of titles; Qt's own single-dash options still reach a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool desenha = std::any_of(argv + 1, argv + argc, [](const char* a) {
        const std::string_view s(a);
        return s.starts_with("--pdf") || (s.size() > 1 && s[0] == '-' && s[1] != '-' && s != "-h" && s != "-?");
    });
#if defined(NORIX_BOLETO_DESENHA)
    const std::unique_ptr<QCoreApplication> app =
        desenha ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
#else
    if (desenha)
        return desenhaComLayouts(argv);
    const auto app = std::make_unique<QCoreApplication>(argc, argv);
#endif
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Boletos from JSON lines: barcode and typed line of each title (default), the boletos as PDF, "
                       "a CNAB remittance file, or the titles of a CNAB return file as JSON lines.\n\n")
        + CamposJson());
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("ENTRADA"), QStringLiteral("JSON lines of titles (default: standard input)"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Write the boletos to this PDF file."), QStringLiteral("ARQUIVO"));
    const QCommandLineOption modelo(QStringLiteral("modelo"),
                                    QStringLiteral("Layout for --pdf: TBoleto, TBoletoSemRegistro, TBoleto104 or TBoleto021 "
                                                   "(default: chosen by bank and registration)."),
                                    QStringLiteral("LAYOUT"));
    const QCommandLineOption remessa(QStringLiteral("remessa"), QStringLiteral("Write a CNAB remittance file."), QStringLiteral("ARQUIVO"));
    const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("240 or 400 (with --remessa)."), QStringLiteral("N"),
                                    QStringLiteral("400"));
    const QCommandLineOption numero(QStringLiteral("numero"), QStringLiteral("File sequence number (with --remessa)."),
                                    QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption dataArquivo(QStringLiteral("data"), QStringLiteral("File date dd/mm/aaaa (with --remessa; default today)."),
                                         QStringLiteral("DATA"));
    const QCommandLineOption teste(QStringLiteral("teste"), QStringLiteral("A test remittance (with --remessa)."));
    const QCommandLineOption retorno(QStringLiteral("retorno"), QStringLiteral("Read a CNAB return file and print its titles."),
                                     QStringLiteral("ARQUIVO"));
    p.addOptions({pdf, modelo, remessa, layout, numero, dataArquivo, teste, retorno});
    p.process(*app);

    try {
        if (p.isSet(retorno)) {
            // Each title's line as it is read, gathered aside (in a file past a few megabytes),
            // and printed once the whole file was read: a file the reader refuses prints none.
            TgbCobranca cob;
            cob.NomeArquivo = p.value(retorno);
            QTemporaryFile aparte;
            constexpr qsizetype emMemoria = 16 * 1024 * 1024;
            QByteArray lidos;
            lidos.reserve(emMemoria + 64 * 1024);
            cob.Titulos.Entregar = [&](const TgbTitulo& t) {
                lidos += TituloParaJson(t);
                lidos += '\n';
                if (lidos.size() > emMemoria) {
                    if ((!aparte.isOpen() && !aparte.open()) || aparte.write(lidos) != lidos.size())
                        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + aparte.fileName());
                    lidos.resize(0);   // the buffer kept for the next ones
                }
            };
            const bool lido = cob.LerRetorno();
            for (const QString& aviso : cob.Avisos)
                escreve(stderr, aviso.toUtf8());
            if (aparte.isOpen()) {
                aparte.seek(0);
                for (QByteArray bloco; !(bloco = aparte.read(1 << 20)).isEmpty();)
                    std::fwrite(bloco.constData(), 1, std::size_t(bloco.size()), stdout);
            }
            std::fwrite(lidos.constData(), 1, std::size_t(lidos.size()), stdout);
            std::fflush(stdout);
            if (!lido)
                return falha(QStringLiteral("O arquivo %1 não foi lido como retorno de cobrança").arg(cob.NomeArquivo));
            return 0;
        }

        const QStringList args = p.positionalArguments();
        FILE* arquivo = args.isEmpty() ? stdin : std::fopen(QFile::encodeName(args[0]).constData(), "rb");
        if (!arquivo)
            return falha(QStringLiteral("Não foi possível ler ") + (args.isEmpty() ? QStringLiteral("a entrada") : args[0]));
        Entrada entrada(arquivo);
        LeitorTitulos leitor;
        Saida saida(stdout);
        int erros = 0;

        if (p.isSet(remessa)) {
            // The titles go to the writer as their lines are read. A bad line is reported and
            // the rest still read, so that every bad line is named; then no file is written.
            TgbCobranca cob;
            cob.NomeArquivo = p.value(remessa);
            cob.NumeroArquivo = p.value(numero).toInt();
            cob.LayoutArquivo = p.value(layout) == QLatin1String("240") ? laCNAB240 : laCNAB400;
            cob.TipoMovimento = p.isSet(teste) ? tmRemessaTeste : tmRemessa;
            cob.DataArquivo = p.isSet(dataArquivo) ? core::StrToDate(p.value(dataArquivo)) : core::Now();
            struct ComErros {};
            const auto proximo = [&]() -> const TgbTitulo* {
                while (auto t = proximoTitulo(entrada, leitor, saida, erros))
                    if (erros == 0)
                        return t;
                if (erros > 0)
                    throw ComErros{};
                return nullptr;
            };
            cob.ProximoTitulo = proximo;
            bool gerada = false;
            QString falhaRemessa;
            try {
                gerada = cob.GerarRemessa();
            } catch (const ComErros&) {
            } catch (const core::Exception& e) {
                falhaRemessa = e.message();
                try {
                    while (proximo()) {}   // the bad lines after the title the writer refused
                } catch (const ComErros&) {
                }
            }
            saida.descarrega();
            if (erros > 0)
                return falha(QStringLiteral("Remessa não gerada: %1 título(s) com erro").arg(erros));
            if (!falhaRemessa.isEmpty())
                return falha(falhaRemessa);
            if (!gerada)
                return falha(QStringLiteral("O banco não gera arquivo remessa neste layout"));
            return 0;
        }

#if defined(NORIX_BOLETO_DESENHA)
        if (p.isSet(pdf)) {
            // Each boleto drawn as its line is read. A bad line, or a title the bank cannot
            // collect, gets no boleto and is named on the way.
            const auto proximo = [&]() -> TgbTitulo* {
                while (TgbTitulo* atual = proximoTitulo(entrada, leitor, saida, erros)) {
                    try {
                        atual->CodigoBarra();
                        return atual;
                    } catch (const core::Exception& e) {
                        saida += json({{"linha", entrada.numero}, {"erro", e.message()}}) + '\n';
                        saida.linhaPronta();
                        ++erros;
                    }
                }
                return nullptr;
            };
            GerarPDFTitulos(proximo, p.value(pdf), p.value(modelo));
            saida.descarrega();
            return erros > 0 ? 1 : 0;
        }
#endif

        // Each title's answer as soon as its line is read: memory does not grow with the input.
        while (TgbTitulo* titulo = proximoTitulo(entrada, leitor, saida, erros)) {
            try {
                const auto barras = titulo->CodigoBarra();
                // The typed line of a code of 44 digits, as every bank makes it, written in place.
                char16_t impressa[54];
                const bool escrita = Rotinas::EscreveLinhaDigitavelImpressa(barras.Codigo, impressa);
                const QString outra = escrita ? QString() : barras.LinhaDigitavel();
                escreveCodigo(saida, entrada.numero, titulo->NossoNumero, barras.Codigo, escrita ? QStringView(impressa, 54) : QStringView(outra));
            } catch (const core::Exception& e) {
                saida += json({{"linha", entrada.numero}, {"erro", e.message()}}) + '\n';
                ++erros;
            }
            saida.linhaPronta();
        }
        return erros > 0 ? 1 : 0;
    } catch (const core::Exception& e) {
        return falha(e.message());
    }
}
