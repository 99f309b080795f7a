#pragma once
// The manager's hand-off of load 700 to trip monitoring as the tests run it: the manager opened on
// the load, its monitoring step run, and what its log said.
#include "edoc/U_eDoc.h"
#include "globals/U_NORIX.h"
#include "platform/ui/Application.h"
#include "tests/support/ScriptedUser.h"

namespace freight_test {

inline QString LogDaEntregaAoMonitoramento(test::ScriptedUser& user)
{
    U_NORIX::LimpaClausulaIn(14);
    U_NORIX::InsereClausulaIn(14, 700.0);
    ui::Application->CreateForm(F_eDoc);
    QString log;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        e.enviarIntegracaoMonitoramento();
        log = e.RichProgresso->PlainText();
        return ui::mrCancel;
    });
    F_eDoc->gerenciarRomaneio();
    core::FreeAndNil(F_eDoc);
    return log;
}

} // namespace freight_test
