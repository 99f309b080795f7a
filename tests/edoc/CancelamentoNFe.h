#pragma once
// The user confirms the manager's NF-e cancellation and types its justification in the dialog.
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "tests/support/Gui.h"
#include "tests/support/ScriptedUser.h"

namespace edoctest {

inline void confirmaCancelamentoNFe(test::ScriptedUser& user, const QString& justificativa)
{
    user.expectMessage("Deseja realmente Cancelar esta(s) NFe(s)?").answer(ui::mrYes);
    user.onModal("TF_eDocCancelamento", [justificativa](ui::TForm& f) {
        auto& d = static_cast<TF_eDocCancelamento&>(f);
        d.MemoJustificativaCancelamento->SetText(justificativa);
        gui::click(*d.B_OK);
        return ui::mrNone;
    });
}

} // namespace edoctest
