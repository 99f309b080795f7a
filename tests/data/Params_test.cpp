/*
 * Checks how parameter names are picked out of SQL text and how a TQuery keeps, binds and reads
 * back their values. The first test feeds a table of statements straight to parseParameters. The
 * others go through a query object: the text is set, which rebuilds the parameter list, values are
 * then given by name, and Open or ExecSQL sends them to the database. Setting values after the
 * text matters, because parameters exist only for names found in the current text.
 */
#include "DataFixture.h"
#include "core/Exceptions.h"
#include "platform/data/TParams.h"

using namespace db;

namespace {

// One row of the table: sql goes in, sent is the text expected out, and params holds the names in
// order of first appearance, each with its first spelling.
struct ParseCase {
    const char* sql;
    const char* sent;
    QStringList params;
};

TEST(ParseParameters, FindsNamesOutsideLiteralsAndComments)
{
    // Repeats are merged ignoring case, so :X, :x and :X give the single name X. Outside comments
    // and literals a doubled colon yields one plain colon and no parameter, and := is left alone
    // as an assignment. A literal with no closing quote runs to the end of the text, hiding the :x
    // in it.
    const std::vector<ParseCase> cases = {
        {"SELECT * FROM T WHERE A = :A AND B = :b", "SELECT * FROM T WHERE A = :A AND B = :b", {"A", "b"}},
        {"WHERE A = :X OR B = :x OR C = :X", "WHERE A = :X OR B = :x OR C = :X", {"X"}},
        {"WHERE A = ::X", "WHERE A = :X", {}},
        {"BEGIN :R := F(:P); END;", "BEGIN :R := F(:P); END;", {"R", "P"}},
        {"BEGIN V := 1; END;", "BEGIN V := 1; END;", {}},
        {"SELECT TO_CHAR(D, 'HH24:MI:SS'), ':naoparam' FROM DUAL WHERE X = :Y",
         "SELECT TO_CHAR(D, 'HH24:MI:SS'), ':naoparam' FROM DUAL WHERE X = :Y", {"Y"}},
        {"SELECT 'it''s :x' FROM DUAL", "SELECT 'it''s :x' FROM DUAL", {}},
        {"SELECT \"A:B\" FROM T", "SELECT \"A:B\" FROM T", {}},
        {"SELECT 1 -- :comentado\nFROM T WHERE A = :A", "SELECT 1 -- :comentado\nFROM T WHERE A = :A", {"A"}},
        // A switched-off optional block keeps its doubled colons: it is a comment.
        {"WHERE 1=1 /*CRITERIO-01(R) AND A = ::A CRITERIO-01(R)*/ AND B = :B",
         "WHERE 1=1 /*CRITERIO-01(R) AND A = ::A CRITERIO-01(R)*/ AND B = :B", {"B"}},
        {"WHERE A = :1 AND B = :2", "WHERE A = :1 AND B = :2", {"1", "2"}},
        {"SELECT 'sem fim :x", "SELECT 'sem fim :x", {}},
    };
    for (const ParseCase& c : cases) {
        const ParsedStatement p = parseParameters(QString::fromUtf8(c.sql));
        // The statement is added to the failure output because all rows share this loop; EXPECT
        // lets the remaining rows run after a mismatch.
        EXPECT_EQ(p.text, QString::fromUtf8(c.sent)) << c.sql;
        EXPECT_EQ(p.parameters, c.params) << c.sql;
    }
}

class QueryParams : public datatest::DataTest {};

TEST_F(QueryParams, KeepTypeAndValueAcrossSqlChangesByName)
{
    TQuery* q = query(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM WHERE ID = :ID AND NOME = :NOME"));
    q->ParamByName(QStringLiteral("id"))->SetAsInteger(7);
    q->ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Caneta"));

    // The longer text now has three names. ID and NOME must keep their type and value, while the
    // new one starts as ftUnknown until a value is set.
    q->SQL.Add(QStringLiteral("AND VALOR > :valor"));
    ASSERT_EQ(q->ParamCount(), 3);
    EXPECT_EQ(q->ParamByName(QStringLiteral("ID"))->DataType, ftInteger);
    EXPECT_EQ(q->ParamByName(QStringLiteral("ID"))->AsInteger(), 7);
    EXPECT_EQ(q->ParamByName(QStringLiteral("nome"))->AsString(), QStringLiteral("Caneta"));
    EXPECT_EQ(q->ParamByName(QStringLiteral("VALOR"))->DataType, ftUnknown);

    // NOME moves from second place to first here. Carrying values over by position would put the 7
    // of ID in its place.
    q->SQL.SetText(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM WHERE NOME = :NOME"));
    ASSERT_EQ(q->ParamCount(), 1);
    EXPECT_EQ(q->Params()[0]->AsString(), QStringLiteral("Caneta"));
}

// A window writes its statement in steps before each search and comes back to the text it ran:
// that text runs again with its own parameters, the values set since and the rows added since.
TEST_F(QueryParams, TextWrittenBackToTheOneRunReadsAnew)
{
    addItem(1, QStringLiteral("Caneta"), 2.5);
    addItem(2, QStringLiteral("Lápis"), 1.0);
    const QString porId = QStringLiteral("SELECT ID, NOME FROM NORIX.TESTE_ITEM WHERE ID >= :ID ORDER BY ID");
    const QString porValor = QStringLiteral("SELECT VALOR FROM NORIX.TESTE_ITEM WHERE VALOR > :VALOR ORDER BY VALOR");
    TQuery* q = query(porId);
    // Runs the query and collects every row by field position. It does not close the query, so the
    // text changes below happen while it is still open.
    const auto rowsOf = [q] {
        QList<QVariantList> out;
        for (q->Open(); !q->Eof(); q->Next()) {
            QVariantList row;
            for (int f = 0; f < q->FieldCount(); ++f)
                row << q->Fields(f)->Value();
            out << row;
        }
        return out;
    };
    q->ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
    EXPECT_EQ(rowsOf(), (QList<QVariantList>{{1, QStringLiteral("Caneta")}, {2, QStringLiteral("Lápis")}}));

    // Through another text never run, back to the one run.
    q->SQL.SetText(porValor);
    // The list must follow the new text at once, before any Open.
    ASSERT_EQ(q->ParamCount(), 1);
    EXPECT_EQ(q->Params()[0]->Name, QStringLiteral("VALOR"));
    q->SQL.SetText(porId);
    ASSERT_EQ(q->ParamCount(), 1);
    EXPECT_EQ(q->Params()[0]->Name, QStringLiteral("ID"));
    addItem(3, QStringLiteral("Régua"), 4.0);
    q->ParamByName(QStringLiteral("ID"))->SetAsInteger(2);
    // Rows kept from the first run would be 1 and 2; getting 2 and 3 shows that both the new bound
    // and the row just added are used.
    EXPECT_EQ(rowsOf(), (QList<QVariantList>{{2, QStringLiteral("Lápis")}, {3, QStringLiteral("Régua")}}));

    // The other text run in between, then the first again.
    q->SQL.SetText(porValor);
    q->ParamByName(QStringLiteral("VALOR"))->SetAsFloat(2.0);
    // Of the stored values 1.0, 2.5 and 4.0, only the last two exceed 2.0.
    EXPECT_EQ(rowsOf(), (QList<QVariantList>{{2.5}, {4.0}}));
    q->SQL.SetText(porId);
    q->ParamByName(QStringLiteral("ID"))->SetAsInteger(3);
    EXPECT_EQ(rowsOf(), (QList<QVariantList>{{3, QStringLiteral("Régua")}}));
}

TEST_F(QueryParams, UnknownNameAndMissingValueRaiseThePlatformErrors)
{
    TQuery* q = query(QStringLiteral("SELECT ID FROM NORIX.TESTE_ITEM WHERE ID = :ID"));
    try {
        q->ParamByName(QStringLiteral("CODIGO"));
        // FAIL also leaves the test, so the checks after it run only if the expected exception
        // came.
        FAIL() << "no error";
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q_Teste: Parameter 'CODIGO' not found"));
    }
    try {
        // ID is known but was never given a value, which is an error, unlike a parameter set to
        // NULL with Clear. The query must stay inactive afterwards.
        q->Open();
        FAIL() << "no error";
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Q_Teste: No value for parameter 'ID'"));
    }
    EXPECT_FALSE(q->Active());
}

TEST_F(QueryParams, BindsTypedValuesAndNulls)
{
    addItem(1, QStringLiteral("Lápis"), 2.5);
    exec(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET DATA = TO_DATE('15/03/2024 10:30', 'DD/MM/YYYY HH24:MI')"));
    TQuery* q = query(QStringLiteral(
        "SELECT ID, TO_CHAR(DATA, 'HH24:MI') HORA FROM NORIX.TESTE_ITEM WHERE DATA > :D AND VALOR = :V AND NOME = :N"));
    q->ParamByName(QStringLiteral("D"))->SetAsDateTime(core::TDateTime::fromDate(2024, 3, 15, 10));
    q->ParamByName(QStringLiteral("V"))->SetAsFloat(2.5);
    q->ParamByName(QStringLiteral("N"))->SetAsString(QStringLiteral("Lápis"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("HORA"))->AsString(), QStringLiteral("10:30"));

    q->Close();
    q->ParamByName(QStringLiteral("N"))->Clear();   // NULL matches nothing
    // D and V keep their values across Close, so the empty result comes from N alone.
    q->Open();
    EXPECT_TRUE(q->IsEmpty());
}

TEST_F(QueryParams, ExecSqlReportsRowsAffectedAndReadsOutParameters)
{
    addItem(1, QStringLiteral("A"), 1);
    addItem(2, QStringLiteral("B"), 2);
    TQuery* q = query(QStringLiteral("UPDATE NORIX.TESTE_ITEM SET VALOR = VALOR + :INC"));
    q->ParamByName(QStringLiteral("INC"))->SetAsFloat(10);
    q->ExecSQL();
    EXPECT_EQ(q->RowsAffected(), 2);
    // Both rows gain 10, giving 11 + 12 = 23.
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(VALOR) FROM NORIX.TESTE_ITEM")).toDouble(), 23.0);

    TQuery* block = query(QStringLiteral("BEGIN :TOTAL := :A + 1; END;"));
    // No value is assigned to TOTAL, so nothing sets its type as the SetAs calls do for inputs;
    // direction and type are given by hand before ExecSQL. The block then computes 41 + 1, read
    // back from the same parameter.
    block->ParamByName(QStringLiteral("TOTAL"))->ParamType = ptOutput;
    block->ParamByName(QStringLiteral("TOTAL"))->DataType = ftFloat;
    block->ParamByName(QStringLiteral("A"))->SetAsFloat(41);
    block->ExecSQL();
    EXPECT_EQ(block->ParamByName(QStringLiteral("TOTAL"))->AsFloat(), 42.0);
}

} // namespace
