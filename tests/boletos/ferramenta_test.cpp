// The norix-boleto command-line tool: JSON lines in, barcodes, PDF, remittance and return out.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "boletos/gbTituloJson.h"
#include "globals/RotinasDigitos.h"
#include "tests/fuzz/titulo_json/titulo_json.h"
#include "tests/report/report_fixture.h"

namespace {

struct Saida {
    int codigo;
    QList<QJsonObject> linhas;
    QString erro;
};

Saida executa(const QStringList& argumentos, const QByteArray& entrada = {})
{
    QProcess p;
    p.start(QStringLiteral(NORIX_BOLETO_PROGRAM), argumentos);
    p.write(entrada);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    Saida s{p.exitCode(), {}, QString::fromUtf8(p.readAllStandardError())};
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty())
            s.linhas << QJsonDocument::fromJson(l).object();
    return s;
}

const QByteArray titulo341 =
    R"({"Cedente":{"Nome":"Comércio Ação","CodigoCedente":"12345","DigitoCodigoCedente":"6","NumeroCPFCGC":"12345678000195",)"
    R"("TipoInscricao":"tiPessoaJuridica","ContaBancaria":{"Banco":"341","CodigoAgencia":"0057","NumeroConta":"12345","DigitoConta":"7"}},)"
    R"("Carteira":"110","NossoNumero":"12345678","DataVencimento":"2026-04-10","ValorDocumento":"1520.37",)"
    R"("Sacado":{"Nome":"José","NumeroCPFCGC":"12345678909","Endereco":{"Rua":"Av Paraná","CEP":"80240000","Cidade":"Curitiba","Estado":"PR"}}})";

// The tool fed `titulos` generated lines through a pipe as they are made: every answer line read
// back as it comes, and the tool's peak memory as the kernel counts it.
struct Corrida {
    qint64 linhas = 0;
    QByteArray primeira, ultima;
    long picoKb = 0;
    int codigo = -1;
};

Corrida alimenta(int titulos, const std::function<QByteArray(int)>& titulo, const QStringList& argumentos = {})
{
    int entrada[2], saida[2];
    if (pipe(entrada) != 0 || pipe(saida) != 0)
        return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    for (int fd : {entrada[0], entrada[1], saida[0], saida[1]})
        posix_spawn_file_actions_addclose(&acoes, fd);
    const QByteArray programa = QByteArrayLiteral(NORIX_BOLETO_PROGRAM);
    QByteArrayList textos;
    for (const QString& a : argumentos)
        textos << a.toLocal8Bit();
    std::vector<char*> argv{const_cast<char*>(programa.constData())};
    for (QByteArray& a : textos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Under AddressSanitizer, freed memory is held back a while (its quarantine) and would count
    // as the tool's own: the tool lets it go at once, so that its peak is what it keeps.
    QByteArrayList variaveis;
    for (char** e = environ; *e; ++e)
        if (!QByteArray(*e).startsWith("ASAN_OPTIONS="))
            variaveis << QByteArray(*e);
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    variaveis << "ASAN_OPTIONS=" + (asan.isEmpty() ? QByteArray() : asan + ':') + "quarantine_size_mb=0";
    std::vector<char*> ambiente;
    for (QByteArray& v : variaveis)
        ambiente.push_back(v.data());
    ambiente.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, programa.constData(), &acoes, nullptr, argv.data(), ambiente.data());
    posix_spawn_file_actions_destroy(&acoes);
    close(entrada[0]);
    close(saida[1]);
    Corrida c;
    if (rc != 0) {
        close(entrada[1]);
        close(saida[0]);
        return c;
    }
    std::thread escritor([&] {
        for (int i = 1; i <= titulos; ++i) {
            const QByteArray l = titulo(i) + '\n';
            for (qsizetype feito = 0; feito < l.size();) {
                const ssize_t n = write(entrada[1], l.constData() + feito, size_t(l.size() - feito));
                if (n <= 0)
                    break;
                feito += n;
            }
        }
        close(entrada[1]);
    });
    // The tool's own peak, read as it answers: what wait4 reports for a spawned child also
    // counts this process's memory.
    const QByteArray estado = "/proc/" + QByteArray::number(pid) + "/status";
    auto lePico = [&] {
        QFile f(QString::fromLatin1(estado));
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("VmHWM:"))
                c.picoKb = std::max(c.picoKb, l.mid(6).trimmed().split(' ').first().toLong());
    };
    QByteArray resto;
    char bloco[65536];
    for (ssize_t n; (n = read(saida[0], bloco, sizeof bloco)) > 0;) {
        lePico();
        resto.append(bloco, n);
        qsizetype fim;
        while ((fim = resto.indexOf('\n')) >= 0) {
            if (c.linhas++ == 0)
                c.primeira = resto.left(fim);
            c.ultima = resto.left(fim);
            resto.remove(0, fim + 1);
        }
    }
    close(saida[0]);
    escritor.join();
    int fim = 0;
    waitpid(pid, &fim, 0);
    c.codigo = WIFEXITED(fim) ? WEXITSTATUS(fim) : -1;
    return c;
}

} // namespace

// Titles piped in are answered as they come, in memory that does not grow with their number:
// 100,000 titles take what 2,000 take, and the answers are those of each title alone.
TEST(FerramentaBoleto, LargeInputThroughAPipeInBoundedMemory)
{
    const auto titulo = [](int i) {
        QByteArray t = titulo341;
        return t.replace("\"12345678\"", "\"" + QByteArray::number(10000000 + i) + "\"");
    };
    const Corrida pequena = alimenta(2000, titulo);
    const Corrida grande = alimenta(100000, titulo);
    ASSERT_EQ(pequena.codigo, 0);
    ASSERT_EQ(grande.codigo, 0);
    EXPECT_EQ(pequena.linhas, 2000);
    EXPECT_EQ(grande.linhas, 100000);
    EXPECT_EQ(grande.primeira, pequena.primeira);
    const Saida so = executa({}, titulo(100000));
    ASSERT_EQ(so.linhas.size(), 1);
    QJsonObject ultima = QJsonDocument::fromJson(grande.ultima).object();
    EXPECT_EQ(ultima.value(QLatin1String("linha")).toInt(), 100000);
    ultima.remove(QLatin1String("linha"));
    QJsonObject esperada = so.linhas.first();
    esperada.remove(QLatin1String("linha"));
    EXPECT_EQ(ultima, esperada);
    // Loading every title first took some 4 KB a title: 400 MB more for the large input.
    EXPECT_LT(grande.picoKb, pequena.picoKb + 20 * 1024) << pequena.picoKb << " KB against " << grande.picoKb << " KB";
}

// A file named on the command line is answered as the same bytes piped in: blank and padded lines,
// a bad line, several megabytes (the bytes already read are let go on the way) and a last line
// without its newline ending where the file's last page ends.
TEST(FerramentaBoleto, AFileIsAnsweredAsItsBytesPipedIn)
{
    QByteArray entrada;
    for (int i = 0; entrada.size() < 3 * 1024 * 1024; ++i) {
        QByteArray t = titulo341;
        entrada += t.replace("\"12345678\"", "\"" + QByteArray::number(10000000 + i) + "\"") + '\n';
        if (i % 1000 == 7)
            entrada += "  \n\t" + titulo341.left(300) + "  \n";
    }
    const qsizetype pagina = qsizetype(sysconf(_SC_PAGESIZE));
    const QByteArray ultima = titulo341;
    entrada += QByteArray(pagina - (entrada.size() + ultima.size()) % pagina, ' ') + ultima;
    ASSERT_EQ(entrada.size() % pagina, 0);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("titulos.jsonl")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(entrada) == entrada.size());
    f.close();
    const auto saida = [](const QStringList& argumentos, const QByteArray& dados) {
        QProcess p;
        p.start(QStringLiteral(NORIX_BOLETO_PROGRAM), argumentos);
        p.write(dados);
        p.closeWriteChannel();
        p.waitForFinished(120000);
        return std::pair(p.exitCode(), p.readAllStandardOutput());
    };
    const auto [codigoArquivo, doArquivo] = saida({f.fileName()}, {});
    const auto [codigoPipe, doPipe] = saida({}, entrada);
    EXPECT_EQ(codigoArquivo, 1);
    EXPECT_EQ(codigoPipe, 1);
    EXPECT_GT(doPipe.count('\n'), 3000);
    EXPECT_TRUE(doPipe.endsWith(",\"NossoNumero\":\"12345678\",\"linha\":" + QByteArray::number(entrada.count('\n') + 1) + "}\n"));
    EXPECT_EQ(doArquivo, doPipe);
}

// A file cut short by another program while the tool reads it ends the run with the reason, not a
// crash: the tool is held at its first block of answers while the file is emptied under it.
TEST(FerramentaBoleto, AFileCutShortWhileReadEndsWithTheReason)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("titulos.jsonl")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 0; f.size() < 16 * 1024 * 1024; ++i) {
        QByteArray t = titulo341;
        f.write(t.replace("\"12345678\"", "\"" + QByteArray::number(10000000 + i) + "\"") + '\n');
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral(NORIX_BOLETO_PROGRAM), {f.fileName()});
    ASSERT_TRUE(p.waitForReadyRead(120000));
    ASSERT_TRUE(f.resize(0));
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              QStringLiteral("Não foi possível ler a entrada: o arquivo foi encurtado durante a leitura\n"));
}

// A remittance of many titles piped in is written as they come, and a long return file answered,
// each in the memory a short one takes; the remittance is the library's own file.
TEST(FerramentaBoleto, LongRemittanceAndReturnInBoundedMemory)
{
    QTemporaryDir dir;
    const auto titulo = [](int i) {
        QByteArray t = titulo341;
        return t.replace("\"12345678\"", "\"" + QByteArray::number(10000000 + i) + "\"");
    };
    const auto remessa = [&](int n) {
        const QString arquivo = dir.filePath(QStringLiteral("r%1.rem").arg(n));
        const Corrida c = alimenta(n, titulo, {QStringLiteral("--remessa"), arquivo, QStringLiteral("--data"), QStringLiteral("15/03/2026")});
        EXPECT_EQ(c.codigo, 0);
        return std::pair(c, arquivo);
    };
    const auto [curta, arquivoCurto] = remessa(2000);
    const auto [longa, arquivoLongo] = remessa(60000);
    EXPECT_LT(longa.picoKb, curta.picoKb + 20 * 1024) << curta.picoKb << " KB against " << longa.picoKb << " KB";
    TgbCobranca cob;
    cob.NomeArquivo = dir.filePath(QStringLiteral("biblioteca.rem"));
    cob.DataArquivo = core::TDateTime::fromDate(2026, 3, 15);
    for (int i = 1; i <= 2000; ++i) {
        TgbTitulo t;
        QString erro;
        ASSERT_TRUE(TituloDeJson(titulo(i), t, erro)) << erro.toStdString();
        cob.Titulos.Add(t);
    }
    ASSERT_TRUE(cob.GerarRemessa());
    QFile escrito(arquivoCurto), biblioteca(cob.NomeArquivo), longo(arquivoLongo);
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly) && biblioteca.open(QIODevice::ReadOnly) && longo.open(QIODevice::ReadOnly));
    EXPECT_EQ(escrito.readAll(), biblioteca.readAll());
    EXPECT_EQ(longo.size(), 402 * (60000 + 2));

    // A return file of the same shape as the bank's sample, its titles repeated and its trailer
    // counting them.
    QFile amostra(QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/retorno_cnab/corpus/retorno_341_400.ret")));
    ASSERT_TRUE(amostra.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = amostra.readAll().trimmed().split('\n');
    // Each record as the bank wrote it, its trailing blanks kept: only the line break is new.
    const auto registro = [](const QByteArray& l) { return (l.endsWith('\r') ? l.chopped(1) : l) + "\r\n"; };
    const auto retorno = [&](int titulos) {
        const QString arquivo = dir.filePath(QStringLiteral("r%1.ret").arg(titulos));
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(registro(linhas.first()));
        for (int i = 0; i < titulos; ++i)
            f.write(registro(linhas[1 + i % (linhas.size() - 2)]));
        f.write(registro(linhas.last()).replace(394, 6, QByteArray::number(titulos + 2).rightJustified(6, '0')));
        f.close();
        const Corrida c = alimenta(0, titulo, {QStringLiteral("--retorno"), arquivo});
        EXPECT_EQ(c.codigo, 0);
        EXPECT_EQ(c.linhas, titulos);
        return c;
    };
    const Corrida poucos = retorno(2000);
    const Corrida muitos = retorno(60000);
    EXPECT_EQ(muitos.primeira, poucos.primeira);
    EXPECT_EQ(muitos.ultima, poucos.ultima);
    EXPECT_LT(muitos.picoKb, poucos.picoKb + 40 * 1024) << poucos.picoKb << " KB against " << muitos.picoKb << " KB";
}

TEST(FerramentaBoleto, BarcodesAndErrorsNamingTheField)
{
    const QByteArray entrada = titulo341 + "\n" + R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"DataVencimento":"31/02/2026"})" + "\n"
                               + R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"NossoNumero":"1","ValorDocumento":12.5})" + "\n" + "{oops\n";
    const Saida s = executa({}, entrada);
    EXPECT_EQ(s.codigo, 1);
    ASSERT_EQ(s.linhas.size(), 4);
    const QJsonObject* ok = nullptr;
    QStringList erros;
    for (const QJsonObject& o : s.linhas) {
        if (o.contains(QLatin1String("Codigo")))
            ok = &o;
        else
            erros << QString::number(o.value(QLatin1String("linha")).toInt()) + QLatin1Char(' ') + o.value(QLatin1String("erro")).toString();
    }
    ASSERT_NE(ok, nullptr);
    const QString codigo = ok->value(QLatin1String("Codigo")).toString();
    EXPECT_TRUE(Rotinas::ValidaCodigoBarrasBoleto(codigo));
    EXPECT_EQ(codigo.mid(19), QStringLiteral("1101234567880057123457000"));
    EXPECT_TRUE(ok->value(QLatin1String("LinhaDigitavel")).toString().startsWith(QLatin1String("34191.10121")));
    erros.sort();
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("2 DataVencimento: data inválida \"31/02/2026\"")));
    EXPECT_TRUE(erros[1].startsWith(QStringLiteral("3 ValorDocumento: valor inválido 12.5")));
    EXPECT_TRUE(erros[2].startsWith(QStringLiteral("4 JSON inválido")));
}

// The reader leaves unread a text or a date the line before gave: a line broken right after one
// is still refused as broken, not answered.
TEST(FerramentaBoleto, ALineBrokenAfterARepeatedValueIsRefused)
{
    const QByteArray bom = R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"Carteira":"09","DataVencimento":"2026-04-10","NossoNumero":"1"})";
    const QByteArray entrada = bom + "\n" + R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"Carteira":"09":{"Bcano":"748"}},"NossoNumero":"1"})"
                               + "\n" + bom + "\n"
                               + R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"Carteira":"09","DataVencimento":"2026-04-10":{"a":1}},"NossoNumero":"1"})"
                               + "\n";
    const Saida s = executa({}, entrada);
    EXPECT_EQ(s.codigo, 1);
    ASSERT_EQ(s.linhas.size(), 4);
    for (const int i : {0, 2})
        EXPECT_TRUE(s.linhas[i].contains(QLatin1String("Codigo"))) << i;
    for (const int i : {1, 3})
        EXPECT_TRUE(s.linhas[i].value(QLatin1String("erro")).toString().startsWith(QStringLiteral("JSON inválido"))) << i;
}

TEST(FerramentaBoleto, PdfRemittanceAndReturn)
{
    QTemporaryDir dir;
    const QString entrada = dir.filePath(QStringLiteral("t.jsonl"));
    QFile f(entrada);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(titulo341 + "\n" + titulo341 + "\n");
    f.close();
    const QString pdf = dir.filePath(QStringLiteral("b.pdf"));
    EXPECT_EQ(executa({QStringLiteral("--pdf"), pdf, entrada}).codigo, 0);
    EXPECT_EQ(reporttest::pdfPages(pdf), 2);
    EXPECT_TRUE(reporttest::pdfText(pdf).contains(QStringLiteral("Recibo do Pagador")));
    // A bad line among them is answered and stepped over: the others' boletos are all drawn.
    const QString comErro = dir.filePath(QStringLiteral("e.pdf"));
    const Saida pdfComErro = executa({QStringLiteral("--pdf"), comErro},
                                     titulo341 + "\n{\"Carteira\":\n" + titulo341 + "\n" + titulo341 + "\n");
    EXPECT_EQ(pdfComErro.codigo, 1);
    ASSERT_EQ(pdfComErro.linhas.size(), 1);
    EXPECT_EQ(pdfComErro.linhas[0].value(QLatin1String("linha")).toInt(), 2);
    EXPECT_EQ(reporttest::pdfPages(comErro), 3);
    // A title whose amount the barcode cannot carry gets no page, and its line is named.
    QByteArray caro = titulo341;
    caro.replace(R"("ValorDocumento":"1520.37")", R"("ValorDocumento":"123456789.00")");
    const Saida recusado = executa({QStringLiteral("--pdf"), pdf}, titulo341 + "\n" + caro + "\n");
    EXPECT_EQ(recusado.codigo, 1);
    ASSERT_EQ(recusado.linhas.size(), 1);
    EXPECT_EQ(recusado.linhas[0].value(QLatin1String("linha")).toInt(), 2);
    EXPECT_EQ(recusado.linhas[0].value(QLatin1String("erro")).toString(),
              QStringLiteral("ValorDocumento: 123.456.789,00 passa do limite do código de barras (99.999.999,99)"));
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);

    const QString remessa = dir.filePath(QStringLiteral("r.rem"));
    EXPECT_EQ(executa({QStringLiteral("--remessa"), remessa, QStringLiteral("--layout"), QStringLiteral("400"), QStringLiteral("--data"),
                       QStringLiteral("15/03/2026"), entrada}).codigo, 0);
    QFile r(remessa);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = r.readAll().split('\n');
    EXPECT_EQ(linhas.size(), 5);   // header, two titles, trailer and the last line break
    EXPECT_EQ(linhas[0].mid(94, 6), QByteArray("150326"));
    EXPECT_EQ(linhas[3].left(1), QByteArray("9"));

    // The remittance written is no return file: the tool says so and fails.
    const Saida ret = executa({QStringLiteral("--retorno"), remessa});
    EXPECT_EQ(ret.codigo, 2);
    EXPECT_TRUE(ret.erro.contains(QStringLiteral("não é um arquivo de retorno de cobrança com layout CNAB400")));
    const Saida bom = executa({QStringLiteral("--retorno"), QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/retorno_cnab/corpus/retorno_104_240.ret"))});
    EXPECT_EQ(bom.codigo, 0);
    ASSERT_EQ(bom.linhas.size(), 2);
    EXPECT_EQ(bom.linhas[0].value(QLatin1String("TipoOcorrencia")).toString(), QStringLiteral("toRetornoLiquidado"));
    EXPECT_EQ(bom.linhas[0].value(QLatin1String("ValorDocumento")).toString(), QStringLiteral("1520.37"));
    EXPECT_TRUE(bom.erro.contains(QStringLiteral("segmento \"Y\" ignorado")));
}

// Each damaged return file of the fuzz corpus is refused by the tool as the library refuses it,
// and none of its titles is printed.
TEST(FerramentaBoleto, DamagedReturnFilesAreRefusedAsTheLibraryRefusesThem)
{
    const QDir corpus(QDir(QStringLiteral(NORIX_TESTS_DIR)).filePath(QStringLiteral("fuzz/retorno_cnab/corpus")));
    const QStringList danificados = corpus.entryList({QStringLiteral("damaged_*")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(danificados.isEmpty());
    for (const QString& nome : danificados) {
        SCOPED_TRACE(nome.toStdString());
        boletos::TgbCobranca cob;
        cob.NomeArquivo = corpus.filePath(nome);
        QString recusa;
        try {
            cob.LerRetorno();
        } catch (const core::Exception& e) {
            recusa = e.message();
        }
        ASSERT_FALSE(recusa.isEmpty());
        const Saida s = executa({QStringLiteral("--retorno"), cob.NomeArquivo});
        EXPECT_EQ(s.codigo, 2);
        EXPECT_TRUE(s.linhas.isEmpty());
        EXPECT_EQ(s.erro, recusa + QLatin1Char('\n'));
    }
}

// What a line gives the title and what the user is told of a line at fault: each field's rule,
// the field named with its path, the first at fault in the order of --help, a key given twice
// counting once, broken JSON found wherever it lies.
TEST(TituloJson, FieldsAndRefusals)
{
    struct Caso {
        const char* linha;   // with the bank's account put in front, unless it names the Cedente itself
        const char* erro;    // the refusal, or nullptr when the line is read
        std::function<void(const boletos::TgbTitulo&)> confere = [](const boletos::TgbTitulo&) {};
    };
    const std::vector<Caso> casos = {
        {R"("NossoNumero":123,"Carteira":null,"Parcela":"2","CobrancaRegistrada":"2","TipoIdentificadorBoleto":3.0)", nullptr,
         [](const boletos::TgbTitulo& t) {
             EXPECT_EQ(t.NossoNumero, QStringLiteral("123"));
             EXPECT_TRUE(t.Carteira.isEmpty());
             EXPECT_EQ(t.Parcela, QStringLiteral("2"));
             EXPECT_EQ(t.CobrancaRegistrada, 2);
             EXPECT_EQ(t.TipoIdentificadorBoleto, 3);
         }},
        {R"("DataVencimento":"10/04/2026","DataDocumento":" 2026-04-09 ","DataProcessamento":"","ValorDocumento":"-0,5")", nullptr,
         [](const boletos::TgbTitulo& t) {
             EXPECT_EQ(t.DataVencimento, core::TDateTime::fromDate(2026, 4, 10));
             EXPECT_EQ(t.DataDocumento, core::TDateTime::fromDate(2026, 4, 9));
             EXPECT_EQ(t.DataProcessamento.value, 0);
             EXPECT_EQ(t.ValorDocumento, boletos::Currency::FromRaw(-5000));
         }},
        {R"("EspecieDocumento":"edDuplicataMercantil","Instrucoes":["Não receber",7],"Sacado":{"Nome":"Ana","Nome":"Bia"},)"
         R"("SacadoAvalista":{"Nome":"Caio","Endereco":{"CEP":"1"}},"SacadoAvalista":{"NumeroCPFCGC":"9"},"Desconhecido":[{"a":[null]}])",
         nullptr,
         [](const boletos::TgbTitulo& t) {
             EXPECT_EQ(t.EspecieDocumento, boletos::edDuplicataMercantil);
             EXPECT_EQ(t.Instrucoes.Text(), QStringLiteral("Não receber\n\n"));
             EXPECT_EQ(t.Sacado.Nome, QStringLiteral("Bia"));
             EXPECT_TRUE(t.SacadoAvalista.Nome.isEmpty());   // of the first of the two, which does not count
             EXPECT_TRUE(t.SacadoAvalista.Endereco.CEP.isEmpty());
             EXPECT_EQ(t.SacadoAvalista.NumeroCPFCGC, QStringLiteral("9"));
         }},
        {R"("Carteira":true)", "Carteira: esperado um texto"},
        {R"("Sacado":{"Endereco":{"CEP":[1]}})", "Sacado.Endereco.CEP: esperado um texto"},
        {R"("Sacado":[])", "Sacado: esperado um objeto"},
        {R"("ValorDocumento":12.50,"NossoNumero":{})", "NossoNumero: esperado um texto"},
        {R"("ValorDocumento":12.50)", "ValorDocumento: valor inválido 12.5 (use um texto como \"1520.37\")"},
        {R"("ValorDocumento":"1.2.3")", "ValorDocumento: valor inválido \"1.2.3\" (use um texto como \"1520.37\")"},
        {R"("DataVencimento":"31/02/2026")", "DataVencimento: data inválida \"31/02/2026\" (use aaaa-mm-dd ou dd/mm/aaaa)"},
        {R"("EspecieDocumento":"edX")", "EspecieDocumento: valor desconhecido \"edX\""},
        {R"("Instrucoes":"Não receber")", "Instrucoes: esperada uma lista de linhas"},
        {R"("CobrancaRegistrada":1.5)", "CobrancaRegistrada: esperado um número inteiro"},
        {R"("NossoNumero":"1","NossoNumero":[])", "NossoNumero: esperado um texto"},
        {R"({"Cedente":{"Nome":"Sem banco"}})", "Cedente.ContaBancaria.Banco: informe o código do banco"},
        {R"({"Cedente":{"ContaBancaria":{"Banco":"341","Agencia":[1 2]}}})", "JSON inválido na posição 57: missing value separator"},
        {R"([{"Cedente":{"ContaBancaria":{"Banco":"341"}}}])", "esperado um objeto JSON por linha"},
        {R"({"Cedente":{"ContaBancaria":{"Banco":"341"}}} {})", "JSON inválido na posição 46: garbage at the end of the document"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha);
        const QByteArray linha = c.linha[0] == '{' || c.linha[0] == '['
                                     ? QByteArray(c.linha)
                                     : R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},)" + QByteArray(c.linha) + "}";
        boletos::TgbTitulo t;
        QString erro;
        const bool lido = boletos::TituloDeJson(linha, t, erro);
        EXPECT_EQ(lido, c.erro == nullptr) << erro.toStdString();
        if (c.erro)
            EXPECT_EQ(erro, QString::fromUtf8(c.erro));
        else
            c.confere(t);
    }
    // Unescaped control characters are no JSON (QJsonDocument took them): a tab inside a text
    // is refused, written as \t it is read.
    boletos::TgbTitulo t;
    QString erro;
    EXPECT_FALSE(boletos::TituloDeJson("{\"Cedente\":{\"ContaBancaria\":{\"Banco\":\"341\"}},\"Parcela\":\"1\t2\"}", t, erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("JSON inválido"))) << erro.toStdString();
    ASSERT_TRUE(boletos::TituloDeJson(R"({"Cedente":{"ContaBancaria":{"Banco":"341"}},"Parcela":"1\t2"})", t, erro));
    EXPECT_EQ(t.Parcela, QStringLiteral("1\t2"));
}

TEST(TituloJson, DatesAreWrittenAsQDateWritesThemAndReadBack)
{
    // The writer and the document must agree on every date, and the text must be the one QDate
    // gives, early years and year ends included.
    for (const QDate d : {QDate(2026, 4, 10), QDate(1997, 10, 7), QDate(2000, 2, 29), QDate(987, 1, 5), QDate(9999, 12, 31)}) {
        boletos::TgbTitulo t;
        t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("341"));
        t.DataVencimento = core::TDateTime::fromDate(d.year(), d.month(), d.day());
        const QByteArray texto = boletos::TituloParaJson(t);
        EXPECT_EQ(texto, QJsonDocument::fromJson(texto).toJson(QJsonDocument::Compact));
        EXPECT_TRUE(texto.contains("\"DataVencimento\":\"" + d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + '"')) << texto.constData();
        boletos::TgbTitulo lido;
        QString erro;
        ASSERT_TRUE(boletos::TituloDeJson(texto, lido, erro)) << erro.toStdString();
        EXPECT_EQ(lido.DataVencimento, t.DataVencimento) << texto.constData();
    }
}

TEST(TituloJson, TextsAreWrittenAsTheDocumentWritesThem)
{
    // Texts of every length up to 20, each with a character the writer must escape or encode at
    // each place in turn: the same bytes as the document's.
    const QString especiais[] = {QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("é"), QStringLiteral("ç"),
                                 QStringLiteral("€"), QStringLiteral("\x7f"), QString(QChar(0x1F)), QStringLiteral("\n"),
                                 QStringLiteral("\t"), QString(QChar(0x0B)), QStringLiteral("😀"), QString(QChar(0xD800)),
                                 QString(QChar(0xDC00))};
    for (int n = 0; n <= 20; ++n) {
        for (int lugar = -1; lugar < n; ++lugar) {
            for (const QString& especial : especiais) {
                QString texto;
                for (int i = 0; i < n; ++i)
                    texto += i == lugar ? especial : QString(QChar(u'0' + i % 10));
                QByteArray escrito = "[";
                boletos::EscreveTextoJson(escrito, texto);
                EXPECT_EQ(escrito + "]", QJsonDocument(QJsonArray{texto}).toJson(QJsonDocument::Compact)) << n << ' ' << lugar;
                if (lugar < 0)
                    break;
            }
        }
    }
}

TEST(TituloJson, TheTitleKeptFromLineToLineIsEachLinesOwn)
{
    // The reader keeps one title and leaves the texts a line repeats as they are: what the caller
    // changed in the title since, a value of another length, a field the line before gave and
    // this one does not and keys in another order must still come out as the line's own reading.
    const QByteArray a = R"({"Cedente":{"CodigoCedente":"123456","ContaBancaria":{"Banco":"341","CodigoAgencia":"1234",)"
                         R"("NumeroConta":"12345","DigitoConta":"6"}},"Carteira":"109","NossoNumero":"1234567",)"
                         R"("DataVencimento":"2026-04-10","ValorDocumento":"1520.37","CobrancaRegistrada":1,)"
                         R"("EspecieDocumento":"edDuplicataMercantil","Instrucoes":["Não receber"]})";
    QByteArray b = a;
    b.replace("\"1234567\"", "\"89\"").replace("\"CobrancaRegistrada\":1", "\"CobrancaRegistrada\":12");
    b.replace("2026-04-10", "10/05/2026").replace("\"341\"", "\"237\"");
    QByteArray c = a;
    c.replace("\"Carteira\":", "\"Parcela\":\"2\",\"Carteira\":");
    boletos::LeitorTitulos leitor;
    const auto confere = [&](const QByteArray& linha) -> boletos::TgbTitulo* {
        QString erro;
        boletos::TgbTitulo* t = leitor.Ler(linha, erro);
        boletos::TgbTitulo proprio;
        EXPECT_TRUE(boletos::TituloDeJson(linha, proprio, erro)) << erro.toStdString();
        EXPECT_NE(t, nullptr) << linha.constData();
        if (t) {
            EXPECT_EQ(fuzztitulo::campos(*t), fuzztitulo::campos(proprio)) << linha.constData();
        }
        return t;
    };
    confere(a);
    boletos::TgbTitulo* t = confere(a);
    ASSERT_NE(t, nullptr);
    t->NossoNumero = QStringLiteral("999");
    t->Carteira[0] = QLatin1Char('X');   // changed where it lies
    t->DataVencimento = {};
    t->ValorDocumento = {};
    t->CobrancaRegistrada = 0;
    t->EspecieDocumento = boletos::edRecibo;
    t->Instrucoes.Clear();
    t->Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("104"));
    for (const QByteArray& linha : {a, b, a, c, a, b, b})
        confere(linha);
    const boletos::TgbTitulo* ultimo = confere(a);
    ASSERT_NE(ultimo, nullptr);
    EXPECT_EQ(ultimo->Parcela, QString());   // given by c only: put back since
    EXPECT_EQ(ultimo->NossoNumero, QStringLiteral("1234567"));
}
