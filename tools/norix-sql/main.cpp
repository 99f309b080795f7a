// norix-sql: runs Oracle SQL and PL/SQL blocks on an embedded database and prints query rows as
// tab-separated text with a header line.
//
//   norix-sql [--db FILE] [SQL ...]
//   norix-sql --help
//
// Statements come from the arguments or, without any, from standard input; ';' ends a statement
// and a line holding only '/' ends a block. Without --db a fresh in-memory database is used. The
// first failing statement prints its Oracle error on standard error, rolls back and exits with 1;
// otherwise the work is committed at the end.
#include "core/TDateTime.h"
#include "server/Schema.h"
#include "server/Session.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QString cellText(const QVariant& value, server::OracleType type)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (type == server::OracleType::Date)
        return core::DateTimeToStr(core::TDateTime(value.toDouble()));
    switch (value.typeId()) {
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray: return QStringLiteral("(BLOB, %1 bytes)").arg(value.toByteArray().size());
    default: break;
    }
    // Keep one row per line and one cell per tab.
    QString text = value.toString();
    text.replace(u'\\', QLatin1String("\\\\")).replace(u'\t', QLatin1String("\\t"))
        .replace(u'\n', QLatin1String("\\n")).replace(u'\r', QLatin1String("\\r"));
    return text;
}

void run(server::Session& session, const QString& statement, QTextStream& out)
{
    auto cursor = session.prepare(statement);
    cursor->execute();
    if (!cursor->isQuery())
        return;
    QStringList cells;
    for (int c = 0; c < cursor->columnCount(); ++c)
        cells << cursor->column(c).name;
    out << cells.join(u'\t') << '\n';
    while (cursor->next()) {
        cells.clear();
        for (int c = 0; c < cursor->columnCount(); ++c)
            cells << cellText(cursor->value(c), cursor->column(c).type);
        out << cells.join(u'\t') << '\n';
    }
    out.flush();
}

const char* const usage =
    "usage: norix-sql [--db FILE] [SQL ...]\n"
    "       norix-sql --help\n"
    "\n"
    "Runs Oracle SQL and PL/SQL on an embedded database and prints the rows of each query as\n"
    "tab-separated text under a header line.\n"
    "\n"
    "  --db FILE   the database file; created with the blank schema when it does not exist.\n"
    "              Without it a fresh in-memory database is used.\n"
    "  --help      prints this text.\n"
    "\n"
    "Statements come from the arguments or, when there are none, from standard input. A statement\n"
    "ends with ';'; a PL/SQL block (BEGIN ... END; or DECLARE ...) ends with a line holding only '/'.\n"
    "The first failing statement prints its Oracle error, undoes the work and exits with 1;\n"
    "otherwise the work is committed at the end. An argument starting with '-' is an option: pass\n"
    "such text on standard input.\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString database;
    if (args.size() == 1 && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--db")) {
        if (args.size() < 2 || args.at(1).isEmpty()) {
            std::fprintf(stderr, "norix-sql: --db needs a file name\n%s", usage);
            return 2;
        }
        database = args.at(1);
        args = args.mid(2);
    }
    // A mistyped option must not run as a statement.
    for (const QString& a : args) {
        if (a.startsWith(u'-')) {
            std::fprintf(stderr, "norix-sql: unknown option %s\n%s", a.toLocal8Bit().constData(), usage);
            return 2;
        }
    }
    QString script;
    if (args.isEmpty()) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly)) {
            std::fprintf(stderr, "norix-sql: cannot read standard input\n");
            return 2;
        }
        script = QString::fromUtf8(input.readAll());
    } else {
        script = args.join(u'\n');
    }

    QTextStream out(stdout);
    std::unique_ptr<server::Session> session;
    try {
        session = database.isEmpty() ? server::Session::openMemory() : server::Session::openFile(database);
        for (const QString& statement : server::schema::splitStatements(script))
            run(*session, statement, out);
        session->commit();
    } catch (const server::OracleError& e) {
        out.flush();
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        if (session)
            session->rollback();
        return 1;
    } catch (const std::exception& e) {
        out.flush();
        std::fprintf(stderr, "%s\n", e.what());
        if (session)
            session->rollback();
        return 1;
    }
    return 0;
}
