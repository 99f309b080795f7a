#pragma once
// The trip-monitoring window on a fresh database whose integrations point at the local https
// peer: load 700 of company 1 opened as the user opens it, the rows read back through the test's
// own session.
#include "freight/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/net/MonitoramentoPeer.h"

#include <QFile>

class JanelaMonitoramentoTest : public gui::GuiTest {
public:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        qputenv("NORIX_INTEGRACAO_CA", QFile::encodeName(support::testCaFile()));
    }
    void TearDown() override
    {
        core::FreeAndNil(janela_);
        qunsetenv("NORIX_INTEGRACAO_CA");
        gui::GuiTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    QList<QVariantList> linhas(const QString& sql) { return support::rowsOf(*session_, sql); }

    TF_IntegracaoMonitoramentoViagens& abre(double romaneio = 700)
    {
        core::FreeAndNil(janela_);
        janela_ = new TF_IntegracaoMonitoramentoViagens(nullptr);
        janela_->vCodigoEmpresa = 1;
        janela_->vSequencialRomaneio = romaneio;
        janela_->Show();
        return *janela_;
    }
    QString log() const { return janela_ ? janela_->memoRetorno->PlainText() : QString(); }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    support::MonitoramentoPeer peer_;
    TF_IntegracaoMonitoramentoViagens* janela_ = nullptr;
};
