// Provider flags set by the toolbar window for update statements generated from the fields.
#include "framework/C_Global_Form7.h"
#include "platform/data/TQuery.h"
#include "tests/framework/bases_fixture.h"

namespace {

using namespace basestest;

// Adds a toolbar window and a query of its own to the common ground; the list window is not opened
// in these tests.
class BasesFlags : public BasesTest {
protected:
    void SetUp() override
    {
        BasesTest::SetUp();
        form.reset(core::Create<TCF_Global_Form7>(nullptr));
        query = new db::TQuery(form.get());
        query->SetName(QStringLiteral("Q_Flags"));
        query->SetDatabaseName(QStringLiteral("Data_Base"));
        query->SQL.SetText(QStringLiteral("SELECT ID, NOME, VALOR, OBS FROM NORIX.TESTE_BASE"));
        // Opening the query creates its fields, which the tests need in order to read or set
        // flags. The table has no rows, and none are needed.
        query->Open();
    }
    void TearDown() override
    {
        // The form owns the query, and the query uses the database that the base TearDown
        // releases, so the form has to go first.
        form.reset();
        BasesTest::TearDown();
    }
    db::TProviderFlags flags(const char* name) { return query->FieldByName(QLatin1String(name))->ProviderFlags; }

    core::Owned<TCF_Global_Form7> form;
    db::TQuery* query = nullptr;
};

TEST_F(BasesFlags, SetFlagKeyMarksKeysAndTakesOthersOutOfTheWhereClause)
{
    // Start values chosen to show what is removed: OBS loses the where flag and keeps the other
    // two, while VALOR goes from where and hidden to hidden alone.
    query->FieldByName(QStringLiteral("OBS"))->ProviderFlags = db::pfInUpdate | db::pfInWhere | db::pfInKey;
    query->FieldByName(QStringLiteral("VALOR"))->ProviderFlags = db::pfInWhere | db::pfHidden;
    form->SetFlagKey(query, {QStringLiteral("ID"), QStringLiteral("NOME")});

    struct Case { const char* field; db::TProviderFlags expected; };
    const Case cases[] = {
        {"ID", db::pfInUpdate | db::pfInWhere | db::pfInKey},
        {"NOME", db::pfInUpdate | db::pfInWhere | db::pfInKey},
        {"OBS", db::pfInUpdate | db::pfInKey},   // no key: keeps in-update and in-key
        {"VALOR", db::pfHidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(flags(c.field), c.expected);
    }
}

TEST_F(BasesFlags, SetFlagFieldGivesExactlyTheFlagsAndDropsRequired)
{
    for (const char* name : {"ID", "NOME", "VALOR"})
        query->FieldByName(QLatin1String(name))->Required = true;
    // The given flags replace the old ones instead of being added, so the update and where flags
    // of ID and VALOR must be gone afterwards.
    form->SetFlagField(query, {QStringLiteral("ID"), QStringLiteral("VALOR")}, db::pfInKey | db::pfHidden);

    struct Case { const char* field; db::TProviderFlags expected; bool required; };
    const Case cases[] = {
        {"ID", db::pfInKey | db::pfHidden, false},
        {"VALOR", db::pfInKey | db::pfHidden, false},
        {"NOME", db::pfInUpdate | db::pfInWhere, true},   // not listed: untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(flags(c.field), c.expected);
        EXPECT_EQ(query->FieldByName(QLatin1String(c.field))->Required, c.required);
    }
}

TEST_F(BasesFlags, SetFlagFieldWithAnUnknownNameRaisesFieldNotFound)
{
    try {
        // A valid name comes first, so the error is tied to the second one. The message starts
        // with the dataset's name, here Q_Flags.
        form->SetFlagField(query, {QStringLiteral("NOME"), QStringLiteral("NAO_EXISTE")}, db::pfInUpdate);
        FAIL() << "no error";
    } catch (const core::EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Q_Flags: Field 'NAO_EXISTE' not found");
    }
}

} // namespace
