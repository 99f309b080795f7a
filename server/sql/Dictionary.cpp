/*
 * Gives SQLite versions of two Oracle dictionary views: it produces the statements that create
 * them and registers the SQL function that one of them calls. The column view joins the object
 * lists with SQLite's own table information to get each declared type, then passes that text to
 * the function once for each attribute it shows. The Oracle types of the views' own columns are
 * inserted into the bookkeeping table that the catalog reads when it loads.
 */
#include "server/sql/Dictionary.h"

#include "server/functions/FunctionCall.h"
#include "server/sql/Catalog.h"

namespace server::sql {

namespace {

// The columns of one kind of table: `master` lists them ("m.name" their SQLite names), `schema`
// is the SQLite schema whose table_info describes them.
QString columnsOf(const char* master, const char* condition, const char* schema)
{
    // A recorded view type wins over SQLite's. cid counts from 0 and COLUMN_ID from 1, hence the +
    // 1. Names without a schema, and those in SYS, are left out.
    return QStringLiteral(
               "SELECT substr(m.name, 1, instr(m.name, '.') - 1) AS OWNER, substr(m.name, instr(m.name, '.') + 1) "
               "AS TABLE_NAME, c.name AS COLUMN_NAME, coalesce(v.TYPE, c.type) AS DECLARED, "
               "CASE WHEN c.\"notnull\" THEN 'N' ELSE 'Y' END AS NULLABLE, c.cid + 1 AS COLUMN_ID "
               "FROM %1 m JOIN pragma_table_info(m.name, '%3') c "
               "LEFT JOIN \"%4\" v ON v.VIEW_NAME = m.name AND v.NAME = c.name "
               "WHERE %2 AND instr(m.name, '.') > 1 AND substr(m.name, 1, 4) <> 'SYS.'")
        .arg(QLatin1String(master), QLatin1String(condition), QLatin1String(schema), QLatin1String(ViewColumnsTable));
}

// A view's Oracle column types, which the catalog reads (SQLite cannot tell them for computed ones).
QStringList viewColumns(const char* view, std::initializer_list<std::pair<const char*, const char*>> columns)
{
    QStringList statements;
    // Positions count from 1 in the order of the list, so the pairs must follow the column order
    // of the view.
    int position = 0;
    for (const auto& [name, type] : columns)
        statements << QStringLiteral("INSERT INTO \"%1\" VALUES ('%2', %3, '%4', '%5')")
                          .arg(QLatin1String(ViewColumnsTable), QLatin1String(view))
                          .arg(++position)
                          .arg(QLatin1String(name), QLatin1String(type));
    return statements;
}

// ORA_COLUMN_TYPE(declared, field), see Dictionary.h. NULL where Oracle's dictionary has none
// (the precision and scale of a NUMBER without them).
void columnType(functions::Call& c)
{
    const QString declared = c.text(0).trimmed().toUpper();
    const QString field = c.text(1);
    const qsizetype open = declared.indexOf(u'(');
    QString base = (open < 0 ? declared : declared.left(open)).trimmed();
    // -1 means "not given", which the branches below tell apart from a written 0. "NUMBER(10)"
    // leaves `second` at -1, "NUMBER(10,0)" sets it to 0.
    int first = -1;
    int second = -1;
    if (open >= 0) {
        const QString inner = declared.mid(open + 1).section(u')', 0, 0);
        first = inner.section(u',', 0, 0).section(u' ', 0, 0, QString::SectionSkipEmpty).toInt();
        if (inner.contains(u','))
            second = inner.section(u',', 1, 1).trimmed().toInt();
    }
    // Noted before the name is rewritten to NUMBER, because integers differ below: their precision
    // is NULL but their scale is 0.
    const bool integer = base == u"INTEGER" || base == u"INT" || base == u"SMALLINT";
    if (integer || base == u"NUMERIC" || base == u"DECIMAL")
        base = QStringLiteral("NUMBER");
    else if (base == u"VARCHAR")
        base = QStringLiteral("VARCHAR2");
    const bool text = base == u"VARCHAR2" || base == u"NVARCHAR2" || base == u"CHAR" || base == u"NCHAR";
    if (text && first < 0)
        first = 1;   // CHAR alone is CHAR(1)
    if (field == u"DATA_TYPE") {
        // A TIMESTAMP carries its fractional digits in the type name, 6 when none are written.
        if (base == u"TIMESTAMP")
            c.resultText(QStringLiteral("TIMESTAMP(%1)").arg(first < 0 ? 6 : first));
        else
            c.resultText(base);
    } else if (field == u"DATA_LENGTH") {
        if (text || base == u"RAW")
            c.resultInteger(first);
        else if (base == u"DATE")
            c.resultInteger(7);
        else if (base == u"TIMESTAMP")
            c.resultInteger(11);
        else if (base == u"CLOB" || base == u"NCLOB" || base == u"BLOB")
            c.resultInteger(4000);
        else if (base == u"NUMBER" || base == u"FLOAT")
            c.resultInteger(22);
        else
            c.resultInteger(0);
    } else if (field == u"DATA_PRECISION") {
        // NUMBER(15,2) gives 15 and a plain NUMBER gives NULL. FLOAT(49) gives 49, while FLOAT
        // without a precision falls to the next branch and gives 126.
        if ((base == u"NUMBER" || base == u"FLOAT") && !integer && first > 0)
            c.resultInteger(first);
        else if (base == u"FLOAT")
            c.resultInteger(126);
        else
            c.resultNull();
    } else if (field == u"DATA_SCALE") {
        // A precision without a scale means scale 0, so NUMBER(10) gives 0 where a plain NUMBER
        // gives NULL. For a TIMESTAMP the scale is its number of fractional digits.
        if (base == u"NUMBER" && (integer || first > 0))
            c.resultInteger(second < 0 ? 0 : second);
        else if (base == u"TIMESTAMP")
            c.resultInteger(first < 0 ? 6 : first);
        else
            c.resultNull();
    } else if (field == u"CHAR_LENGTH") {
        c.resultInteger(text ? first : 0);
    } else {
        functions::raise(904, QStringLiteral("\"%1\": invalid identifier").arg(field));
    }
}

} // namespace

// The statements must run in list order, as the inserts need the bookkeeping table created first.
// The views and their rows are created without a test for existing ones, so a second run on the
// same database fails.
QStringList dictionaryViewsDdl()
{
    QStringList ddl{QLatin1String(CreateSessionTablesTable), QLatin1String(CreateViewColumnsTable)};
    // The second half lists the global temporary tables by their registered names but describes
    // them from the temp schema, so one that this connection has not created yet shows no columns.
    const QString columns = columnsOf("sqlite_schema", "m.type IN ('table', 'view')", "main") + QLatin1String(" UNION ALL ")
                            + columnsOf("\"SYS.SESSION_TABLES\"", "1", "temp");
    const QString f = QLatin1String(ColumnTypeFunction);
    ddl << QStringLiteral("CREATE VIEW \"SYS.ALL_TAB_COLUMNS\" (OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, "
                          "DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, CHAR_LENGTH) AS SELECT OWNER, TABLE_NAME, "
                          "COLUMN_NAME, %1(DECLARED, 'DATA_TYPE'), %1(DECLARED, 'DATA_LENGTH'), "
                          "%1(DECLARED, 'DATA_PRECISION'), %1(DECLARED, 'DATA_SCALE'), NULLABLE, COLUMN_ID, "
                          "%1(DECLARED, 'CHAR_LENGTH') FROM (%2)")
               .arg(f, columns);
    // Without these rows the catalog would have no Oracle type for the columns computed by the
    // function.
    ddl << viewColumns("SYS.ALL_TAB_COLUMNS", {{"OWNER", "VARCHAR2(128)"}, {"TABLE_NAME", "VARCHAR2(128)"},
                                               {"COLUMN_NAME", "VARCHAR2(128)"}, {"DATA_TYPE", "VARCHAR2(128)"},
                                               {"DATA_LENGTH", "NUMBER"}, {"DATA_PRECISION", "NUMBER"},
                                               {"DATA_SCALE", "NUMBER"}, {"NULLABLE", "VARCHAR2(1)"},
                                               {"COLUMN_ID", "NUMBER"}, {"CHAR_LENGTH", "NUMBER"}});
    // Users are of type 1; type 0 is a role. Their passwords stay out of sight.
    ddl << QStringLiteral("CREATE VIEW \"SYS.ALL_USERS\" (USERNAME, USER_ID) AS "
                          "SELECT NAME, \"USER#\" FROM \"SYS.USER$\" WHERE \"TYPE#\" = 1");
    ddl << viewColumns("SYS.ALL_USERS", {{"USERNAME", "VARCHAR2(128)"}, {"USER_ID", "NUMBER"}});
    return ddl;
}

// SQLite keeps functions per connection, so each connection that reads SYS.ALL_TAB_COLUMNS needs
// this call first.
void registerDictionaryFunctions(sqlite3* db, const NlsSettings* nls)
{
    functions::addScalar(db, ColumnTypeFunction, 2, &columnType, nls);
}

} // namespace server::sql
