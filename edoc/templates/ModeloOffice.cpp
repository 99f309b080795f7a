/*
 * Opens a document template, replaces its <<NAME>> markers with field values and turns finished
 * documents into PDF. TModeloOffice::Abre recognises the format and holds the parts in memory;
 * Preenche runs the text parts through PreencheXml and packs everything again with EscreveZip,
 * while a flat ODT skips the zip both ways. ConvertePdf works on files already on disk and runs
 * the office suite with a profile of its own under PastaPrivada, the process-wide temporary folder
 * that NovaPastaExecucao also draws from. Failures surface as EModeloDocumento with a message for
 * the user.
 */
#include "edoc/templates/ModeloOffice.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>
#include <zip.h>

#include "core/Settings.h"

namespace modelos {

namespace {

// A template is kept by an administrator, but its parts are still bounded: a zip that inflates
// beyond this is refused rather than filling the memory.
constexpr qint64 kMaximoParte = 64 * 1024 * 1024;
// Counts the parts together: four of exactly 64 MiB still pass, a fifth is refused.
constexpr qint64 kMaximoTotal = 256 * 1024 * 1024;

const QString kMimeOdt = QStringLiteral("application/vnd.oasis.opendocument.text");
const QString kMimeOtt = QStringLiteral("application/vnd.oasis.opendocument.text-template");

// Discards instead of closing, because the archive is only read and there is nothing to write
// back.
struct ZipFechado {
    void operator()(zip_t* z) const { zip_discard(z); }
};

} // namespace

// Returns the entries inflated and in archive order, without the folder entries. The first
// unreadable entry throws, so a caller never works on a partial list.
QList<QPair<QString, QByteArray>> LeZip(const QByteArray& bytes, const QString& nomeArquivo)
{
    const QString ilegivel = QStringLiteral("O modelo %1 não é um documento ODT ou DOCX legível.").arg(nomeArquivo);
    zip_error_t erro;
    zip_error_init(&erro);
    // The 0 tells libzip not to free the buffer. It reads straight from `bytes`, which must
    // therefore outlive `arquivo`.
    zip_source_t* fonte = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &erro);
    if (!fonte)
        throw EModeloDocumento(ilegivel);
    std::unique_ptr<zip_t, ZipFechado> arquivo(zip_open_from_source(fonte, ZIP_RDONLY, &erro));
    zip_error_fini(&erro);
    if (!arquivo) {
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        zip_source_free(fonte);
        throw EModeloDocumento(ilegivel);
    }
    QList<QPair<QString, QByteArray>> partes;
    qint64 total = 0;
    const zip_int64_t n = zip_get_num_entries(arquivo.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(arquivo.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE))
            throw EModeloDocumento(ilegivel);
        const QString nome = QString::fromUtf8(st.name);
        if (nome.endsWith(QLatin1Char('/')))
            continue;
        // Tested on the size the entry declares, before the buffer below is allocated. `total`
        // grows only once the part has passed its own limit.
        if (qint64(st.size) > kMaximoParte || (total += qint64(st.size)) > kMaximoTotal)
            throw EModeloDocumento(QStringLiteral("O modelo %1 é grande demais.").arg(nomeArquivo));
        zip_file_t* f = zip_fopen_index(arquivo.get(), zip_uint64_t(i), 0);
        if (!f)
            throw EModeloDocumento(ilegivel);
        QByteArray dados(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t lidos = zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        // A failed read returns -1 and a short one leaves uninitialised bytes at the end of
        // `dados`, hence the exact comparison.
        if (lidos != zip_int64_t(st.size))
            throw EModeloDocumento(ilegivel);
        partes.append({nome, dados});
    }
    return partes;
}

namespace {

// Builds the zip in memory, with the entries in the order given. `comprime` runs parallel to
// `partes`, one flag for each part at the same index.
QByteArray EscreveZip(const QList<QPair<QString, QByteArray>>& partes, const QList<bool>& comprime)
{
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* destino = zip_source_buffer_create(nullptr, 0, 0, &erro);
    if (!destino)
        throw EModeloDocumento(QStringLiteral("Não foi possível montar o documento."));
    // Closing the archive gives up its hold on the source; this extra reference keeps the finished
    // bytes readable afterwards.
    zip_source_keep(destino);
    zip_t* arquivo = zip_open_from_source(destino, ZIP_TRUNCATE, &erro);
    zip_error_fini(&erro);
    auto falha = [&]() {
        if (arquivo)
            zip_discard(arquivo);
        zip_source_free(destino);
        throw EModeloDocumento(QStringLiteral("Não foi possível montar o documento."));
    };
    if (!arquivo)
        falha();
    for (int i = 0; i < partes.size(); ++i) {
        const QByteArray& dados = partes[i].second;
        // The data live in `partes` until zip_close below.
        zip_source_t* s = zip_source_buffer(arquivo, dados.constData(), zip_uint64_t(dados.size()), 0);
        if (!s)
            falha();
        const zip_int64_t indice = zip_file_add(arquivo, partes[i].first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            // The archive owns `s` only after a successful add, so here it must be freed by hand.
            zip_source_free(s);
            falha();
        }
        zip_set_file_compression(arquivo, zip_uint64_t(indice), comprime[i] ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // Only now are the parts read and compressed. A failed close leaves the archive open, so it
    // still has to be discarded.
    if (zip_close(arquivo) != 0) {
        zip_discard(arquivo);
        arquivo = nullptr;
        zip_source_free(destino);
        throw EModeloDocumento(QStringLiteral("Não foi possível montar o documento."));
    }
    QByteArray saida;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(destino, &st) == 0 && zip_source_open(destino) == 0) {
        saida.resize(qsizetype(st.size));
        const zip_int64_t lidos = zip_source_read(destino, saida.data(), st.size);
        zip_source_close(destino);
        // A short read becomes an empty result, which is reported below, after the source has been
        // released.
        if (lidos != zip_int64_t(st.size))
            saida.clear();
    }
    zip_source_free(destino);
    if (saida.isEmpty())
        throw EModeloDocumento(QStringLiteral("Não foi possível montar o documento."));
    return saida;
}

// One token of an XML part, kept so that the part is written back as it was read.
struct Token {
    QXmlStreamReader::TokenType tipo;
    QString nome;                   // qualified name of an element; target of an instruction
    QXmlStreamAttributes atributos;
    QString texto;                  // characters, comment, instruction data
    bool cdata = false;
    bool preserva = false;          // an element whose text now needs its spaces kept (DOCX w:t)
};

// ODT and flat ODT share their element names. A heading counts as a paragraph, so markers in
// titles are filled too.
bool ehParagrafo(TFormatoModelo formato, const QString& nome)
{
    if (formato == TFormatoModelo::DOCX)
        return nome == QLatin1String("w:p");
    return nome == QLatin1String("text:p") || nome == QLatin1String("text:h");
}

} // namespace

// Works in two passes: the part is read into tokens, with each paragraph's markers replaced as the
// paragraph closes, and then the tokens are written out in order. Text outside a paragraph passes
// through unchanged. Marker names match in any case, and a marker without a field of its name
// stays as it stands.
QByteArray PreencheXml(const QByteArray& xml, TFormatoModelo formato, const TCampos& campos)
{
    // Keyed in upper case. When two fields have the same name apart from case, the later one wins.
    QHash<QString, QString> valores;
    for (const auto& [nome, valor] : campos)
        valores.insert(nome.toUpper(), valor);

    QXmlStreamReader leitor(xml);
    // With namespace processing off, prefixed names stay as written and xmlns declarations arrive
    // as ordinary attributes, so the writer can simply repeat them.
    leitor.setNamespaceProcessing(false);
    // Tokens are referred to by index, since the vector may move its contents as it grows. Each
    // push here needs a matching push to `pai`, or the two fall out of step.
    std::vector<Token> tokens;
    // Per token of characters: the element holding it (index of its start token).
    std::vector<int> pai;
    std::vector<int> pilha;                 // open elements
    std::vector<int> paragrafos;            // open paragraphs (their start tokens)
    std::vector<std::vector<int>> textos;   // the character tokens of each open paragraph
    QString versao, codificacao;
    bool standalone = false, temDeclaracao = false;

    // A marker may be split over several runs of text, so the paragraph is joined first and
    // `origem` maps each character back to its token. With NOME = Ana, the runs "<<NO" and "ME>>"
    // join to eight characters; the match from 0 to 8 starts at offset 0 of the first run and ends
    // at offset 3 of the second, leaving "Ana" and an empty text.
    auto preencheParagrafo = [&](const std::vector<int>& indices) {
        QString junto;
        std::vector<std::pair<int, int>> origem;   // per character: token, offset
        for (int t : indices)
            for (int k = 0; k < tokens[t].texto.size(); ++k) {
                junto.append(tokens[t].texto[k]);
                origem.emplace_back(t, k);
            }
        if (!junto.contains(QLatin1String("<<")))
            return;
        // Spaces inside the marker count as part of the name, as the captured text is not trimmed.
        static const QRegularExpression marcador(QStringLiteral("<<([^<>]+)>>"));
        // Matches are gathered before anything is replaced, so a value that itself looks like a
        // marker is not expanded.
        std::vector<std::tuple<int, int, QString>> trocas;   // start, end (exclusive), value
        for (auto it = marcador.globalMatch(junto); it.hasNext();) {
            const auto m = it.next();
            const auto v = valores.constFind(m.captured(1).toUpper());
            if (v != valores.constEnd())
                trocas.emplace_back(int(m.capturedStart()), int(m.capturedEnd()), *v);
        }
        // From the last to the first, so the earlier positions stay where they were.
        for (auto it = trocas.rbegin(); it != trocas.rend(); ++it) {
            const auto& [inicio, fim, valor] = *it;
            const auto [ta, oa] = origem[size_t(inicio)];
            // `fim` is exclusive, so the marker's last character sits one before it.
            const auto [tb, ob] = origem[size_t(fim - 1)];
            if (ta == tb) {
                tokens[size_t(ta)].texto.replace(oa, ob - oa + 1, valor);
            } else {
                // The whole value goes into the first token, and so into that run's formatting.
                // Tokens strictly between the two ends are emptied, and the last keeps only what
                // follows the marker.
                tokens[size_t(ta)].texto = tokens[size_t(ta)].texto.left(oa) + valor;
                bool entre = false;
                for (int t : indices) {
                    if (t == tb)
                        break;
                    if (entre)
                        tokens[size_t(t)].texto.clear();
                    if (t == ta)
                        entre = true;
                }
                tokens[size_t(tb)].texto = tokens[size_t(tb)].texto.mid(ob + 1);
            }
            // A DOCX reader may drop spaces at the edges of a w:t that lacks xml:space, and a
            // replacement can leave spaces there. Both ends of the marker are flagged for that
            // reason.
            if (formato == TFormatoModelo::DOCX)
                for (int t : {ta, tb})
                    if (pai[size_t(t)] >= 0)
                        tokens[size_t(pai[size_t(t)])].preserva = true;
        }
    };

    while (!leitor.atEnd()) {
        const auto tipo = leitor.readNext();
        Token t{tipo, {}, {}, {}, false, false};
        switch (tipo) {
        case QXmlStreamReader::StartDocument:
            // An XML declaration must state a version, so an empty one means the part had no
            // declaration and none is written back.
            temDeclaracao = !leitor.documentVersion().isEmpty();
            versao = leitor.documentVersion().toString();
            codificacao = leitor.documentEncoding().toString();
            standalone = leitor.isStandaloneDocument();
            continue;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::NoToken:
            continue;
        case QXmlStreamReader::Invalid:
            break;
        case QXmlStreamReader::DTD:
            // Office parts have none; one could define entities that expand without end.
            throw EModeloDocumento(QStringLiteral("O modelo declara um DTD e não será preenchido."));
        case QXmlStreamReader::StartElement:
            t.nome = leitor.qualifiedName().toString();
            t.atributos = leitor.attributes();
            tokens.push_back(t);
            // Taken before the element itself goes on the stack, so this is the enclosing element,
            // or -1 at the root.
            pai.push_back(pilha.empty() ? -1 : pilha.back());
            pilha.push_back(int(tokens.size() - 1));
            if (ehParagrafo(formato, t.nome)) {
                paragrafos.push_back(int(tokens.size() - 1));
                textos.emplace_back();
            }
            continue;
        case QXmlStreamReader::EndElement:
            t.nome = leitor.qualifiedName().toString();
            tokens.push_back(t);
            pai.push_back(-1);
            if (!pilha.empty()) {
                // Paragraphs can nest, as with a text box inside one. The innermost closes first,
                // and its text was collected only in its own list.
                if (!paragrafos.empty() && paragrafos.back() == pilha.back()) {
                    preencheParagrafo(textos.back());
                    paragrafos.pop_back();
                    textos.pop_back();
                }
                pilha.pop_back();
            }
            continue;
        case QXmlStreamReader::Characters:
            t.texto = leitor.text().toString();
            t.cdata = leitor.isCDATA();
            tokens.push_back(t);
            pai.push_back(pilha.empty() ? -1 : pilha.back());
            // In DOCX only text directly inside w:t counts; field instructions and white space
            // between elements must not be joined into a marker.
            if (!textos.empty()
                && (formato != TFormatoModelo::DOCX
                    || (!pilha.empty() && tokens[size_t(pilha.back())].nome == QLatin1String("w:t"))))
                textos.back().push_back(int(tokens.size() - 1));
            continue;
        case QXmlStreamReader::Comment:
            t.texto = leitor.text().toString();
            tokens.push_back(t);
            pai.push_back(-1);
            continue;
        case QXmlStreamReader::ProcessingInstruction:
            t.nome = leitor.processingInstructionTarget().toString();
            t.texto = leitor.processingInstructionData().toString();
            tokens.push_back(t);
            pai.push_back(-1);
            continue;
        case QXmlStreamReader::EntityReference:
            t.texto = leitor.text().toString();
            tokens.push_back(t);
            pai.push_back(-1);
            continue;
        }
        // Only Invalid gets here, as the other cases continue or throw. It ends the loop, and the
        // error is reported just below.
        break;
    }
    // The loop also ends on an error, so this is what tells a truncated part from a finished one.
    if (leitor.hasError())
        throw EModeloDocumento(QStringLiteral("O modelo tem uma parte XML inválida: ") + leitor.errorString());

    QByteArray saida;
    QXmlStreamWriter escritor(&saida);
    escritor.setAutoFormatting(false);
    if (temDeclaracao) {
        // The writer produces UTF-8 and declares it, whatever encoding the part was read in.
        Q_UNUSED(codificacao);
        escritor.writeStartDocument(versao, standalone);
    }
    for (const Token& t : tokens) {
        switch (t.tipo) {
        case QXmlStreamReader::StartElement: {
            escritor.writeStartElement(t.nome);
            bool temEspaco = false;
            for (const auto& a : t.atributos) {
                escritor.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                temEspaco = temEspaco || a.qualifiedName() == QLatin1String("xml:space");
            }
            // XML forbids repeating an attribute in one element, so an xml:space already in the
            // template is left to stand.
            if (t.preserva && !temEspaco)
                escritor.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            break;
        }
        case QXmlStreamReader::EndElement:
            escritor.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            // writeCharacters escapes the special characters, so a value such as "A & B" remains
            // text and cannot break the markup.
            if (t.cdata)
                escritor.writeCDATA(t.texto);
            else
                escritor.writeCharacters(t.texto);
            break;
        case QXmlStreamReader::Comment:
            escritor.writeComment(t.texto);
            break;
        case QXmlStreamReader::ProcessingInstruction:
            escritor.writeProcessingInstruction(t.nome, t.texto);
            break;
        case QXmlStreamReader::EntityReference:
            escritor.writeEntityReference(t.texto);
            break;
        default:
            break;
        }
    }
    return saida;
}

// Picks the parts where markers are looked for. For DOCX, "word/header2.xml" matches and
// "word/comments.xml" does not; for ODT, styles.xml is included because page headers and footers
// live there. Names must match in case.
QStringList TModeloOffice::PartesTexto(TFormatoModelo formato, const QStringList& nomes)
{
    static const QRegularExpression docx(QStringLiteral(R"(^word/(document|header\d*|footer\d*|footnotes|endnotes)\.xml$)"));
    QStringList texto;
    for (const QString& n : nomes)
        if (formato == TFormatoModelo::ODT ? (n == QLatin1String("content.xml") || n == QLatin1String("styles.xml"))
                                           : docx.match(n).hasMatch())
            texto << n;
    return texto;
}

TModeloOffice TModeloOffice::Abre(const QByteArray& bytes, const QString& nomeArquivo)
{
    const QString recusado = QStringLiteral("O modelo %1 não é um documento ODT ou DOCX. "
                                            "Grave o modelo em um desses formatos.").arg(nomeArquivo);
    TModeloOffice m;
    m.nome_ = nomeArquivo;
    // A flat ODT: one XML document of the text media type.
    {
        // Bytes that are not XML, a zip among them, put the reader in error. That ends the loop
        // without a start element and leads on to the zip test.
        QXmlStreamReader r(bytes);
        while (!r.atEnd() && !r.isStartElement())
            r.readNext();
        if (r.isStartElement() && r.qualifiedName() == QLatin1String("office:document")
            && (r.attributes().value(QLatin1String("office:mimetype")) == kMimeOdt
                || r.attributes().value(QLatin1String("office:mimetype")) == kMimeOtt)) {
            m.formato_ = TFormatoModelo::FODT;
            m.partes_.append({QStringLiteral("documento.fodt"), bytes, false});
            return m;
        }
    }
    // A zip begins with "PK\3\4"; an old binary .doc, a PDF or a text is refused before reading.
    if (!bytes.startsWith("PK\x03\x04"))
        throw EModeloDocumento(recusado);
    QStringList nomes;
    QByteArray mime;
    for (auto& [nome, dados] : LeZip(bytes, nomeArquivo)) {
        nomes << nome;
        if (nome == QLatin1String("mimetype"))
            mime = dados.trimmed();
        // The last value is the compression flag that Preenche later hands to EscreveZip; only
        // "mimetype" is stored uncompressed.
        m.partes_.append({nome, dados, nome != QLatin1String("mimetype")});
    }
    // The template media type is accepted as ODT too. A DOCX carries no "mimetype" part, so any
    // other non-blank content there refuses the file even if the DOCX parts are present.
    if (mime == kMimeOdt.toLatin1() || mime == kMimeOtt.toLatin1())
        m.formato_ = TFormatoModelo::ODT;
    else if (mime.isEmpty() && nomes.contains(QStringLiteral("word/document.xml"))
             && nomes.contains(QStringLiteral("[Content_Types].xml")))
        m.formato_ = TFormatoModelo::DOCX;
    else
        throw EModeloDocumento(recusado);
    if (m.formato_ == TFormatoModelo::ODT) {
        // The suite wants "mimetype" first and stored, as the format says.
        std::stable_partition(m.partes_.begin(), m.partes_.end(),
                              [](const Parte& p) { return p.nome == QLatin1String("mimetype"); });
    }
    return m;
}

QString TModeloOffice::Extensao() const
{
    switch (formato_) {
    case TFormatoModelo::ODT: return QStringLiteral("odt");
    case TFormatoModelo::DOCX: return QStringLiteral("docx");
    case TFormatoModelo::FODT: return QStringLiteral("fodt");
    }
    return {};
}

// Leaves the stored parts untouched, so one opened model can be filled again for each record.
QByteArray TModeloOffice::Preenche(const TCampos& campos) const
{
    if (formato_ == TFormatoModelo::FODT)
        return PreencheXml(partes_.first().dados, formato_, campos);
    const QStringList nomes = [&] {
        QStringList l;
        for (const Parte& p : partes_)
            l << p.nome;
        return l;
    }();
    const QStringList texto = PartesTexto(formato_, nomes);
    QList<QPair<QString, QByteArray>> saida;
    QList<bool> comprime;
    for (const Parte& p : partes_) {
        // Parts without markers to fill, such as pictures, are copied byte for byte. Both lists
        // grow together because EscreveZip pairs them by index.
        saida.append({p.nome, texto.contains(p.nome) ? PreencheXml(p.dados, formato_, campos) : p.dados});
        comprime.append(p.comprimida);
    }
    return EscreveZip(saida, comprime);
}

// ---------------------------------------------------------------- the office suite

namespace {

QString ProgramaOffice()
{
    const QString configurado = core::InstallationSetting(QStringLiteral("NORIX_OFFICE_PROGRAMA"));
    return configurado.isEmpty() ? QStringLiteral("/usr/bin/soffice") : configurado;
}

// A setting that is missing, not a number, zero or negative falls back to 120000 ms, which is two
// minutes.
int TempoLimiteOffice()
{
    bool ok = false;
    const int ms = core::InstallationSetting(QStringLiteral("NORIX_OFFICE_TIMEOUT_MS")).toInt(&ok);
    return ok && ms > 0 ? ms : 120000;
}

// Macros never run: the throw-away profile starts with the highest macro security and macro
// execution disabled.
const char* const kPerfilSemMacros = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)";

} // namespace

// Only looks for an executable file at the configured path; the suite is not started, so a broken
// installation shows up later, in ConvertePdf.
QString DetectaSoftware()
{
    const QFileInfo programa(ProgramaOffice());
    return programa.isFile() && programa.isExecutable() ? QStringLiteral("OPENOFFICE") : QStringLiteral("NENHUM");
}

// The folder is created on the first call, shared by the whole process and removed with its
// contents at normal exit, so paths inside it must not be kept beyond that. If creation fails,
// later calls throw as well, since the static object is built only once.
QString PastaPrivada()
{
    // QTemporaryDir makes the folder readable by its user only (0700).
    static QTemporaryDir pasta(QDir(QDir::tempPath()).filePath(QStringLiteral("norix-documentos-XXXXXX")));
    if (!pasta.isValid())
        throw EModeloDocumento(QStringLiteral("Não foi possível criar a pasta temporária dos documentos."));
    return pasta.path();
}

// The counter gives each call a folder of its own, "execucao-1", then "execucao-2", so documents
// of one run do not meet those of another.
QString NovaPastaExecucao()
{
    static int execucao = 0;
    QDir base(PastaPrivada());
    const QString nome = QStringLiteral("execucao-%1").arg(++execucao);
    if (!base.mkpath(nome))
        throw EModeloDocumento(QStringLiteral("Não foi possível criar a pasta temporária dos documentos."));
    return base.filePath(nome);
}

// Reduces a file name or path to a base name without folder or extension. For example,
// "C:/Modelos/Nota fiscal (v2).odt" becomes "Nota_fiscal__v2_". Accented letters are kept.
QString NomeSeguro(const QString& nomeArquivo)
{
    QString nome = nomeArquivo;
    nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
    nome = nome.section(QLatin1Char('/'), -1);
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is not taken as the start of an extension: ".odt" keeps its text here
    // and ends as "odt" once the leading dots are removed.
    if (ponto > 0)
        nome.truncate(ponto);
    QString seguro;
    for (const QChar c : nome)
        seguro.append(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.')
                          ? c
                          : QLatin1Char('_'));
    // Leading dots would make a hidden file or a relative folder name. A name of dots alone ends
    // up empty and takes the fallback below.
    while (seguro.startsWith(QLatin1Char('.')))
        seguro.remove(0, 1);
    seguro.truncate(80);
    return seguro.isEmpty() ? QStringLiteral("documento") : seguro;
}

// Returns the PDFs in the order of `arquivos`, or throws if one is missing. Each PDF is named
// after its source without the extension, so two inputs with the same base name would collide;
// PreencheDocumentos numbers its files with that in mind.
QStringList ConvertePdf(const QStringList& arquivos, const QString& pasta)
{
    if (arquivos.isEmpty())
        return {};
    const QString programa = ProgramaOffice();
    // The profile is deleted when this object goes out of scope, on a throw as well as on return.
    QTemporaryDir perfil(QDir(PastaPrivada()).filePath(QStringLiteral("perfil-XXXXXX")));
    if (!perfil.isValid() || !QDir(perfil.path()).mkpath(QStringLiteral("user")))
        throw EModeloDocumento(QStringLiteral("Não foi possível preparar o OpenOffice."));
    {
        // This block closes the file, so the settings are on disk before the suite starts and
        // reads them.
        QFile xcu(QDir(perfil.path()).filePath(QStringLiteral("user/registrymodifications.xcu")));
        if (!xcu.open(QIODevice::WriteOnly) || xcu.write(kPerfilSemMacros) < 0)
            throw EModeloDocumento(QStringLiteral("Não foi possível preparar o OpenOffice."));
    }
    // A separate profile keeps this run apart from a suite the user may have open, which could
    // otherwise take over the request. The arguments go as a list, without a shell, so spaces in
    // paths need no quoting.
    QStringList argumentos{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil.path()).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
                           QStringLiteral("--nologo"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                           QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), pasta};
    argumentos << arquivos;
    QProcess office;
    office.setProgram(programa);
    office.setArguments(argumentos);
    // Joins error output to normal output, so that readAll below can show whatever the suite said.
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start();
    if (!office.waitForStarted(10000))
        throw EModeloDocumento(QStringLiteral("Não foi possível iniciar o OpenOffice.\r\nVerifique se este software está instalado!"));
    // One process converts the whole list, so the time limit covers the batch and not each file.
    if (!office.waitForFinished(TempoLimiteOffice())) {
        office.kill();
        // Gives the killed process time to end before its profile folder is removed.
        office.waitForFinished(5000);
        throw EModeloDocumento(QStringLiteral("O OpenOffice não terminou a conversão para PDF no tempo esperado."));
    }
    QStringList pdfs;
    for (const QString& a : arquivos) {
        // completeBaseName drops only the last extension: "nota-2.odt" leads to "nota-2.pdf", and
        // "a.b.odt" to "a.b.pdf".
        const QString pdf = QDir(pasta).filePath(QFileInfo(a).completeBaseName() + QStringLiteral(".pdf"));
        // The outcome is judged by the PDF being on disk. The first one missing stops the loop,
        // and the suite's own output goes into the message.
        if (!QFileInfo(pdf).isFile())
            throw EModeloDocumento(QStringLiteral("O OpenOffice não converteu %1 para PDF: %2")
                                       .arg(QFileInfo(a).fileName(), QString::fromLocal8Bit(office.readAll()).trimmed()));
        pdfs << pdf;
    }
    return pdfs;
}

} // namespace modelos
