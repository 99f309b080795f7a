/*
 * Compares each insert or update that a TUpdateSQL applies with the record behind it, and fails
 * the running test when a changed column is missing from the statement. The installed hook
 * tokenizes the statement to get its table and names, asks the database for that table's columns,
 * and then goes through the dataset's fields. Names are compared in upper case throughout.
 */
#include "tests/support/AppliedFields.h"

#include "platform/data/Connection.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TUpdateSQL.h"
#include "server/sql/Tokenizer.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace support {

namespace {

using server::sql::Token;
using server::sql::TokenKind;

// The table an INSERT or UPDATE writes, and every name and bind its text holds; empty for a block
// or any other statement.
struct Statement {
    QString table;
    QSet<QString> names;
};

Statement readStatement(const QString& text)
{
    Statement s;
    const std::vector<Token> tokens = server::sql::tokenize(text);
    std::size_t i = 0;
    // A name and its qualifiers: identifiers joined by ".".
    const auto name = [&](std::size_t at) {
        // Each round takes one identifier and, if a dot follows, steps over it to the next: NORIX
        // . ARMAZEM gives "NORIX.ARMAZEM". Any other token ends the name.
        QString n;
        for (; at < tokens.size(); at += 2) {
            const Token& t = tokens[at];
            if (t.kind != TokenKind::Identifier && t.kind != TokenKind::QuotedIdentifier)
                break;
            n += t.value.toUpper();
            if (at + 1 >= tokens.size() || !tokens[at + 1].is(TokenKind::Punctuation, "."))
                break;
            n += QLatin1Char('.');
        }
        return n;
    };
    if (tokens.empty())
        return s;
    if (tokens[i].isWord("UPDATE"))
        s.table = name(i + 1);
    else if (tokens[i].isWord("INSERT") && tokens.size() > 2 && tokens[i + 1].isWord("INTO"))
        s.table = name(i + 2);
    for (const Token& t : tokens)
        if (t.kind == TokenKind::Identifier || t.kind == TokenKind::Bind)
            s.names.insert(t.value.toUpper());
    return s;
}

// The columns of a table, read once per database session.
QSet<QString> columnsOf(db::Connection& session, const QString& table)
{
    static QHash<QString, QSet<QString>> known;
    // Connections that share an embedded session share its entries; without one, the connection's
    // own address is the key.
    const void* id = session.embeddedSession() ? static_cast<const void*>(session.embeddedSession()) : &session;
    const QString key = QString::number(quintptr(id), 16) + QLatin1Char('/') + table;
    auto found = known.find(key);
    if (found != known.end())
        return *found;
    QSet<QString> columns;
    try {
        // The condition is never true, so the cursor describes the columns without fetching rows.
        auto cursor = session.prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0"));
        cursor->execute();
        for (int c = 0; c < cursor->columnCount(); ++c)
            columns.insert(cursor->column(c).name.toUpper());
    } catch (const std::exception&) {
        // A table this session cannot read: the statement itself will say so.
    }
    // A failed read is stored too, as an empty set: the table is not asked for again and none of
    // its fields are reported.
    known.insert(key, columns);
    return columns;
}

void check(const db::TUpdateSQL& update, db::TUpdateKind kind)
{
    // A delete sets no columns, and without a dataset there is no record to compare.
    if (kind == db::ukDelete || !update.DataSet())
        return;
    const db::TDataSet* data = update.DataSet();
    const Statement statement = readStatement(update.Query(kind)->Text());
    db::TDatabase* database = data->UpdateDatabase();
    if (statement.table.isEmpty() || !database || !database->Handle())
        return;
    const QSet<QString> columns = columnsOf(*database->Handle(), statement.table);
    QStringList left;
    for (int f = 0; f < data->FieldCount(); ++f) {
        const db::TField* field = data->Fields(f);
        const QString name = field->FieldName().toUpper();
        // Passes over fields that are not plain data, fields that are no column of the written
        // table (from a join, say) and those the statement names.
        if (field->FieldKind() != db::fkData || !columns.contains(name) || statement.names.contains(name))
            continue;
        // A new record has no earlier value to compare with, so any field that is not null counts
        // as changed.
        const bool changed = kind == db::ukInsert ? !field->IsNull() : field->Value() != field->OldValue();
        if (changed)
            left << name;
    }
    // ADD_FAILURE marks the test as failed but does not leave it, so the hook returns normally.
    if (!left.isEmpty())
        ADD_FAILURE() << data->Name().toStdString() << " changed " << left.join(QStringLiteral(", ")).toStdString()
                      << " of " << statement.table.toStdString() << ", which the statement of "
                      << update.Name().toStdString() << " does not write";
}

} // namespace

// The hook is a static member, so one call covers all TUpdateSQL objects; it replaces any hook set
// before.
void installAppliedFieldsCheck()
{
    db::TUpdateSQL::OnApply = check;
}

} // namespace support
