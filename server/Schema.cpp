#include "server/Schema.h"

#include "server/Engine.h"
#include "server/sql/Tokenizer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <dlfcn.h>
#include <sqlite3.h>

namespace server::schema {

namespace {

// The image depends on the schema files and on the code that translates them: the key names
// both, the code by the file it was loaded from and that file's size and time.
QString computeImageKey()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(filesDigest()));
    hash.addData(QByteArrayView(sqlite3_libversion()));
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&computeImageKey), &self) && self.dli_fname) {
        const QFileInfo code(QFile::decodeName(self.dli_fname));
        hash.addData(code.absoluteFilePath().toUtf8());
        hash.addData(QByteArray::number(code.size()) + ' ' + QByteArray::number(code.lastModified().toMSecsSinceEpoch()));
    }
    return QString::fromLatin1(hash.result().toHex().left(32));
}

const QString& imageKey()
{
    static const QString key = computeImageKey();
    return key;
}

} // namespace

QByteArray cachedImage(const QString& name, const std::function<QByteArray()>& build)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString path = dir.isEmpty() ? QString()
                                       : dir + QStringLiteral("/norix/") + name + u'-' + imageKey() + QStringLiteral(".sqlite");
    if (!path.isEmpty()) {
        QFile stored(path);
        if (stored.open(QIODevice::ReadOnly)) {
            QByteArray image;
            image.reserve(stored.size() + Engine::ImageRoomForUsers);   // spares a copy when users go in
            image.resize(stored.size());
            if (stored.read(image.data(), image.size()) == image.size() && image.size() >= 512
                && image.startsWith(QByteArrayView("SQLite format 3\0", 16)))
                return image;
        }
    }
    QByteArray image = build();
    if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())) {
        // Written aside and renamed into place: a reader never sees half an image.
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly) && out.write(image) == image.size())
            out.commit();
        // Every build and every day makes new images, which would fill the disk: only the newest
        // are kept. A process that finds its image gone makes it again.
        const QDir folder = QFileInfo(path).absoluteDir();
        const QFileInfoList images = folder.entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Time);
        for (qsizetype i = CachedImagesKept; i < images.size(); ++i)
            QFile::remove(images.at(i).absoluteFilePath());
    }
    return image;
}

const QByteArray& image()
{
    // Kept without users: their role password comes from the installation's settings when a
    // process starts.
    static const QByteArray built = Engine::imageWithUsers(cachedImage(QStringLiteral("schema"), Engine::buildSchemaImage));
    return built;
}

namespace {

// A '/' that is the only thing on its line ends a PL/SQL block.
bool isLoneSlash(const QString& text, const sql::Token& token)
{
    if (!token.is(sql::TokenKind::Operator, "/"))
        return false;
    const qsizetype lineStart = text.lastIndexOf(u'\n', token.offset - 1) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', token.offset);
    if (lineEnd < 0)
        lineEnd = text.size();
    return text.mid(lineStart, lineEnd - lineStart).trimmed() == QLatin1String("/");
}

} // namespace

QStringList splitStatements(const QString& script)
{
    QStringList statements;
    const auto tokens = sql::tokenize(script);
    qsizetype start = 0;              // where the current statement's text begins
    size_t first = 0;                 // its first token
    const auto add = [&](qsizetype end) {
        const QString statement = script.mid(start, end - start).trimmed();
        if (!statement.isEmpty())
            statements << statement;
    };
    while (first < tokens.size() && tokens[first].kind != sql::TokenKind::End) {
        const sql::Token& head = tokens[first];
        size_t i = first;
        if (isLoneSlash(script, head)) {            // a run-again slash after a plain statement
            start = head.offset + head.length;
            ++first;
            continue;
        }
        if (head.isWord("BEGIN") || head.isWord("DECLARE")) {
            while (tokens[i].kind != sql::TokenKind::End && !isLoneSlash(script, tokens[i]))
                ++i;
            add(tokens[i].kind == sql::TokenKind::End ? script.size() : tokens[i].offset);
        } else {
            while (tokens[i].kind != sql::TokenKind::End && !tokens[i].is(sql::TokenKind::Punctuation, ";"))
                ++i;
            add(tokens[i].kind == sql::TokenKind::End ? script.size() : tokens[i].offset);
        }
        if (tokens[i].kind == sql::TokenKind::End)
            break;
        start = tokens[i].offset + tokens[i].length;
        first = i + 1;
    }
    return statements;
}

} // namespace server::schema
