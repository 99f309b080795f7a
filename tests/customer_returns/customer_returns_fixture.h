#pragma once
// The customer goods-return windows on the host's demo database (a customer with a shipped,
// invoiced order and its boxes, reasons, instruction codes) with the shared connection "Data_Base".
#include <QCoreApplication>

#include "host/DemoDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace vendas {

using Rows = QList<QVariantList>;

class DevolucaoVendaTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        host::loadDemoRows(*session_);
        session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
        session_->commit();
        database = support::attachDataBase(*session_);
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
    }
    void TearDown() override
    {
        ui::Application->OnException = nullptr;
        database.reset();
        gui::GuiTest::TearDown();
    }
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session_->selectValue(sql, binds); }
    Rows rows(const QString& sql, const QVariantList& binds = {}) { return support::rowsOf(*session_, sql, binds); }
    // What another login sees: only what was committed.
    Rows committed(const QString& sql, const QVariantList& binds = {})
    {
        auto outra = session_->openSibling();
        return support::rowsOf(*outra, sql, binds);
    }
    server::Session& session() { return *session_; }

    core::Owned<db::TDatabase> database;
    QStringList erros;

private:
    std::unique_ptr<server::Session> session_;
};

} // namespace vendas
