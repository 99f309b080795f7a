#pragma once
// The demo database as norix-host makes it, with the demo document manager's local peer, and the
// manager window opened on demo loads as `norix-host --loads` opens it, a scripted user acting
// while it is shown.
#include "edoc/U_eDoc.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/GerenciadorMDFe.h"
#include "host/PluginHost.h"
#include "platform/data/Connection.h"
#include "server/Session.h"
#include "tests/support/Database.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/net/ManagerPeer.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

namespace edoctest {

struct DemoHost {
    DemoHost()
    {
        opcoes.database = pasta.filePath(QStringLiteral("demo.db"));
        session = host::openDemoDatabase(opcoes.database);
        manager = host::startDemoManager(*session);
    }

    // Opens the manager on the loads `romaneios`; `acao` acts while it is shown. The log it
    // shows afterwards.
    QString romaneios(test::ScriptedUser& user, const QList<int>& romaneios, const std::function<void(TF_eDoc&)>& acao)
    {
        QString log;
        user.onModal("TF_eDoc", [&](ui::TForm& f) {
            auto& e = static_cast<TF_eDoc&>(f);
            acao(e);
            log = e.RichProgresso->Lines()->Text();
            return ui::mrCancel;
        });
        QString saida, erros;
        QTextStream out(&saida), err(&erros);
        EXPECT_EQ(host::runLoadManager(db::embeddedConnection(*session), opcoes, romaneios, out, err), 0)
            << erros.toStdString();
        return log;
    }

    QList<QVariantList> rows(const QString& sql) { return support::rowsOf(*session, sql); }

    QTemporaryDir pasta;
    host::HostOptions opcoes;
    std::unique_ptr<server::Session> session;
    std::unique_ptr<support::ManagerPeer> manager;
};

} // namespace edoctest
