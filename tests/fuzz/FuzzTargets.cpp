#include "tests/fuzz/FuzzTargets.h"

#include "platform/odbc/BindMarkers.h"
#include "server/Engine.h"
#include "server/Schema.h"
#include "server/Session.h"
#include "server/plsql/Interpreter.h"
#include "server/sql/Tokenizer.h"
#include "server/sql/Translator.h"

#include <QString>

namespace fuzz {

namespace {

QString textOf(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

server::Session& session()
{
    static std::unique_ptr<server::Session> s = server::Session::openMemory();
    return *s;
}

} // namespace

void sqlStatement(const uint8_t* data, size_t size)
{
    const QString text = textOf(data, size);
    try {
        server::sql::tokenize(text, true);
    } catch (const server::OracleError&) {
    }
    // The command-line client cuts its standard input into statements the same way.
    try {
        const QStringList statements = server::schema::splitStatements(text);
        for (const QString& statement : statements)
            if (statement.size() > text.size())
                __builtin_trap();
    } catch (const server::OracleError&) {
    }
    // The server path sends the same text with its binds turned into markers: each bind's name
    // gives way to one "?", nothing else of the text changes.
    const odbc::MarkedBinds marked = odbc::markBinds(text);
    if (marked.text.size() > text.size() || marked.names.size() > text.count(u':')
        || marked.text.count(u'?') < marked.names.size())
        __builtin_trap();
    server::Session& s = session();
    try {
        s.engine().translator().translate(text);
        // Only queries run: what they read is empty tables and DUAL, so they end quickly, and
        // they change nothing the next input would see.
        const QString start = text.trimmed().left(6).toUpper();
        if (start == QLatin1String("SELECT")) {
            auto cursor = s.prepare(text);
            cursor->execute();
            for (int row = 0; row < 100 && cursor->isQuery() && cursor->next(); ++row) {
            }
        }
    } catch (const server::OracleError&) {
    }
    s.rollback();
}

void plsqlBlock(const uint8_t* data, size_t size)
{
    try {
        server::plsql::compile(textOf(data, size));
    } catch (const server::OracleError&) {
    }
}

} // namespace fuzz
