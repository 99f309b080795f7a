#pragma once
// The trip-monitoring window on a fresh database whose integrations point at the local https
// peer: load 700 of company 1 opened as the user opens it, the rows read back through the test's
// own session.
#include "freight/monitoring/MonitoramentoViagens.h"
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
    // The run of load 700 as a button starts it, logged in, without the window: for the members
    // that no button calls. Its lines go to `linhasContexto`.
    freight::TMonitoramentoViagens& contexto(const QString& acao)
    {
        contexto_ = std::make_unique<freight::TMonitoramentoViagens>();
        contexto_->vCodigoEmpresa = 1;
        contexto_->vSequencialRomaneio = 700;
        contexto_->sink = [this](const QString& t, freight::CorLog c) { linhasContexto << qMakePair(t, c); };
        contexto_->CarregaParametros();
        contexto_->IniciaOperacao(acao);
        EXPECT_TRUE(contexto_->Autenticacao(contexto_->vIdApi, QStringLiteral("Authenticate")));
        return *contexto_;
    }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    support::MonitoramentoPeer peer_;
    TF_IntegracaoMonitoramentoViagens* janela_ = nullptr;
    std::unique_ptr<freight::TMonitoramentoViagens> contexto_;
    QList<QPair<QString, freight::CorLog>> linhasContexto;
};
