// norix-boleto: the boleto library from the command line, for tests and benchmarks.
#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "boletos/gbBoleto5.h"
#include "boletos/gbTituloJson.h"
#include "platform/core/Exceptions.h"

using namespace boletos;

namespace {

void escreve(FILE* f, const QByteArray& linha)
{
    std::fwrite(linha.constData(), 1, std::size_t(linha.size()), f);
    std::fputc('\n', f);
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

struct TituloLido {
    int linha;
    std::unique_ptr<TgbTitulo> titulo;
};

// Reads the titles of the input; a bad line is reported with its number and the field at fault.
std::vector<TituloLido> lerTitulos(QFile& entrada, int& erros)
{
    std::vector<TituloLido> titulos;
    int numero = 0;
    while (!entrada.atEnd()) {
        const QByteArray linha = entrada.readLine().trimmed();
        ++numero;
        if (linha.isEmpty())
            continue;
        auto t = std::make_unique<TgbTitulo>(nullptr);
        QString erro;
        if (!TituloDeJson(linha, *t, erro)) {
            escreve(stdout, json({{"linha", numero}, {"erro", erro}}));
            ++erros;
            continue;
        }
        titulos.push_back({numero, std::move(t)});
    }
    return titulos;
}

int falha(const QString& mensagem)
{
    escreve(stderr, mensagem.toUtf8());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The layouts measure and draw text: a GUI application, offscreen unless a display is wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    p.process(app);

    try {
        if (p.isSet(retorno)) {
            TgbCobranca cob;
            cob.NomeArquivo = p.value(retorno);
            const bool lido = cob.LerRetorno();
            for (const QString& aviso : cob.Avisos)
                escreve(stderr, aviso.toUtf8());
            for (int i = 0; i < cob.Titulos.Count(); ++i)
                escreve(stdout, json(TituloParaJson(cob.Titulos[i])));
            if (!lido)
                return falha(QStringLiteral("O arquivo %1 não foi lido como retorno de cobrança").arg(cob.NomeArquivo));
            return 0;
        }

        QFile entrada;
        const QStringList args = p.positionalArguments();
        if (args.isEmpty() ? !entrada.open(stdin, QIODevice::ReadOnly) : (entrada.setFileName(args[0]), !entrada.open(QIODevice::ReadOnly)))
            return falha(QStringLiteral("Não foi possível ler ") + (args.isEmpty() ? QStringLiteral("a entrada") : args[0]));
        int erros = 0;
        std::vector<TituloLido> titulos = lerTitulos(entrada, erros);

        if (p.isSet(remessa)) {
            if (erros > 0)
                return falha(QStringLiteral("Remessa não gerada: %1 título(s) com erro").arg(erros));
            TgbCobranca cob;
            cob.NomeArquivo = p.value(remessa);
            cob.NumeroArquivo = p.value(numero).toInt();
            cob.LayoutArquivo = p.value(layout) == QLatin1String("240") ? laCNAB240 : laCNAB400;
            cob.TipoMovimento = p.isSet(teste) ? tmRemessaTeste : tmRemessa;
            cob.DataArquivo = p.isSet(dataArquivo) ? core::StrToDate(p.value(dataArquivo)) : core::Now();
            for (const TituloLido& t : titulos)
                cob.Titulos.Add(*t.titulo);
            if (!cob.GerarRemessa())
                return falha(QStringLiteral("O banco não gera arquivo remessa neste layout"));
            return 0;
        }

        if (p.isSet(pdf)) {
            // A title the bank cannot collect gets no boleto: it is named like a bad line.
            std::vector<TgbTitulo*> lista;
            for (const TituloLido& t : titulos) {
                try {
                    t.titulo->CodigoBarra();
                } catch (const core::Exception& e) {
                    escreve(stdout, json({{"linha", t.linha}, {"erro", e.message()}}));
                    ++erros;
                    continue;
                }
                lista.push_back(t.titulo.get());
            }
            GerarPDFTitulos(lista, p.value(pdf), p.value(modelo));
            return erros > 0 ? 1 : 0;
        }

        for (const TituloLido& t : titulos) {
            try {
                const auto barras = t.titulo->CodigoBarra();
                escreve(stdout, json({{"linha", t.linha}, {"NossoNumero", t.titulo->NossoNumero},
                                      {"Codigo", barras->Codigo}, {"LinhaDigitavel", barras->LinhaDigitavel()}}));
            } catch (const core::Exception& e) {
                escreve(stdout, json({{"linha", t.linha}, {"erro", e.message()}}));
                ++erros;
            }
        }
        return erros > 0 ? 1 : 0;
    } catch (const core::Exception& e) {
        return falha(e.message());
    }
}
