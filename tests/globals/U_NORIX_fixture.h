#pragma once
// A fresh database with the shared connection "Data_Base" attached, and a scripted user, for the
// routines of U_NORIX.
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace unorixtest {

class NorixTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        conecta(support::freshDatabase());
    }

    void TearDown() override
    {
        database.reset();
        GuiTest::TearDown();
    }

    // Attaches "Data_Base" to another session (a user of its own, say).
    void conecta(std::unique_ptr<server::Session> sessao)
    {
        database.reset();
        session_ = std::move(sessao);
        database.reset(new db::TDatabase());
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->Params.SetText(QStringLiteral("SERVER NAME=TESTE\n"));
        database->SetHandle(session_.get());
    }

    // No "Data_Base" at all: any query a routine tries raises.
    void desconecta() { database.reset(); }

    server::Session& session() { return *session_; }
    void exec(const QString& sql, const QVariantList& binds = {}) { session_->execute(sql, binds); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session_->selectValue(sql, binds); }
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {})
    {
        return support::rowsOf(*session_, sql, binds);
    }

    static core::TDateTime dia(int ano, int mes, int d) { return core::TDateTime::fromDate(ano, mes, d); }

    core::Owned<db::TDatabase> database;

private:
    std::unique_ptr<server::Session> session_;
};

// The message of the exception `work` raises; fails the test when it raises none.
template <class F> QString mensagemDe(F&& work)
{
    try {
        work();
    } catch (const core::Exception& e) {
        return e.message();
    }
    ADD_FAILURE() << "no exception";
    return QString();
}

} // namespace unorixtest
