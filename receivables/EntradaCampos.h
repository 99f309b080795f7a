#pragma once
// What the receivables windows' coded fields share: whether a search chose a row, and the refusal
// of a field (a message, the focus back in the field, the silent abort).
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Ui.h"

namespace receber {

inline bool Escolhido(const QVariant& v)
{
    return v.isValid() && !v.isNull();
}

[[noreturn]] inline void Aviso(const QString& mensagem, ui::TWinControl* foco, ui::TMsgDlgType tipo = ui::mtWarning)
{
    ui::MessageDlg(mensagem, tipo, {ui::mbOK});
    if (foco && foco->CanFocus())
        foco->SetFocus();
    core::Abort();
}

} // namespace receber
