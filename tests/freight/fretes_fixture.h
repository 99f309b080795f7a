#pragma once
// The freight bill windows on the host's demo database, attached as "Data_Base" with the search
// dialogs, the session's company the meat packer (2), and the error window's texts in `erros`.
#include <QCoreApplication>
#include <QVariantList>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "host/DemoDatabase.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace fretetest {

using Rows = QList<QVariantList>;

class FretesDemoTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
        host::loadDemoRows(*session_);
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(2); END;");
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
        ui::Application->OnException = nullptr;
        database_.reset();
        gui::GuiTest::TearDown();
    }
    // Runs and commits, so the windows see it.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    Rows rows(const QString& sql, const QVariantList& binds = {}) { return support::rowsOf(*session_, sql, binds); }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    QStringList erros;
};

} // namespace fretetest
