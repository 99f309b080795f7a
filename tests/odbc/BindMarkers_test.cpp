// The system's ":name" binds as an ODBC driver's "?" markers, the rest of the text untouched.
#include "platform/odbc/BindMarkers.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

namespace {

TEST(BindMarkers, OnlyBindsBecomeMarkers)
{
    struct Case {
        const char* sql;
        const char* text;
        QStringList names;
        bool block;
    };
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = :a AND b = :B_2 OR a = :A", "SELECT * FROM t WHERE a = ? AND b = ? OR a = ?",
         {"A", "B_2", "A"}, false},
        {"BEGIN :r := NORIX.F(:p); END;", "BEGIN ? := NORIX.F(?); END;", {"R", "P"}, true},
        {"  /* c */ declare x number; begin x := :1; end;", "  /* c */ declare x number; begin x := ?; end;", {"1"}, true},
        {"SELECT ':a', q'[:b ' :c]', \"X:y\" FROM dual -- :d\nWHERE z = :e /* :f */",
         "SELECT ':a', q'[:b ' :c]', \"X:y\" FROM dual -- :d\nWHERE z = ? /* :f */", {"E"}, false},
        {"SELECT 'it''s :x' FROM dual WHERE a = :y", "SELECT 'it''s :x' FROM dual WHERE a = ?", {"Y"}, false},
        {"SELECT a::int, nq'{:n}' FROM t", "SELECT a::int, nq'{:n}' FROM t", {}, false},
        {"{:R = call f(:P)}", "{? = call f(?)}", {"R", "P"}, false},
        {"SELECT 'unterminated :a", "SELECT 'unterminated :a", {}, false},
        {"SELECT :", "SELECT :", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const odbc::MarkedBinds m = odbc::markBinds(QString::fromUtf8(c.sql));
        EXPECT_EQ(m.text, QString::fromUtf8(c.text));
        EXPECT_EQ(m.names, c.names);
        EXPECT_EQ(m.block, c.block);
    }
}

} // namespace
