#pragma once
// A raw in-memory SQLite connection with the Oracle built-ins registered, and a way to evaluate
// one expression and see its result as the caller would: its SQLite type and value.
#include "server/functions/OracleFunctions.h"

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace server::testing {

struct FunctionCase {
    const char* expression;
    std::string expected;   // 'text' quoted, numbers bare, NULL, or the error's ORA- prefix
};

class OracleFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        registerOracleFunctions(db, &nls);
    }
    void TearDown() override { sqlite3_close(db); }

    // The first column of the first row: "'text'", "42", "0.5", "NULL", or the error message.
    QString eval(const QString& expression) { return query(QStringLiteral("SELECT ") + expression); }

    QString query(const QString& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
        QString out;
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_NULL: out = QStringLiteral("NULL"); break;
            case SQLITE_INTEGER: out = QString::number(sqlite3_column_int64(stmt, 0)); break;
            case SQLITE_FLOAT: out = QString::number(sqlite3_column_double(stmt, 0), 'g', 15); break;
            default:
                out = u'\'' + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                      + u'\'';
            }
        } else if (rc == SQLITE_DONE) {
            out = QStringLiteral("no row");
        } else {
            out = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
        return out;
    }

    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }

    // Every case of the table; an expected "ORA-xxxxx" matches an error by its code prefix.
    void check(std::initializer_list<FunctionCase> cases)
    {
        for (const FunctionCase& c : cases) {
            const QString got = eval(QString::fromUtf8(c.expression));
            const QString expected = QString::fromStdString(c.expected);
            if (expected.startsWith(QLatin1String("ORA-")))
                EXPECT_TRUE(got.startsWith(expected)) << c.expression << " gave " << got.toStdString();
            else
                EXPECT_EQ(got.toStdString(), c.expected) << c.expression;
        }
    }

    NlsSettings nls;
    sqlite3* db = nullptr;
};

} // namespace server::testing
