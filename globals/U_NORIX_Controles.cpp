// U_NORIX: editable and read-only looks of whole panels and of single edit controls. The rules
// name classes as the window library has them: some hold for a class and its descendants, the
// look of a single control only for the exact class.
#include "globals/U_NORIX.h"

#include "core/Exceptions.h"
#include "platform/ui/cxControls.h"
#include "platform/ui/db/DBCtrls.h"

#include <initializer_list>

namespace U_NORIX {

namespace {

using Classes = std::initializer_list<const char*>;

// The control is of one of the classes or derives from one of them.
bool eDeClasse(const ui::TControl& controle, Classes classes)
{
    // One match is enough, so the order of the names does not matter here. It does matter in the
    // else-if chains of the callers, where a base class tested first would take its descendants'
    // turn.
    for (const char* classe : classes)
        if (controle.InheritsFrom(QLatin1String(classe)))
            return true;
    return false;
}

// Compares the control's own class name, so a descendant of TEdit is not a "TEdit" here although
// eDeClasse accepts it.
bool eExatamente(const ui::TControl& controle, Classes classes)
{
    const QString nome = controle.ClassName();
    for (const char* classe : classes)
        if (nome == QLatin1String(classe))
            return true;
    return false;
}

// The component library's editors keep ReadOnly in their properties and the colour in their style.
void defineSomenteLeitura(ui::TControl& controle, bool somenteLeitura)
{
    // The four families have no common way to set ReadOnly, hence the chain of casts. A control
    // outside them is left unchanged, without an error.
    if (auto* edit = dynamic_cast<ui::TCustomEdit*>(&controle))
        edit->SetReadOnly(somenteLeitura);
    else if (auto* cx = dynamic_cast<ui::TcxCustomEdit*>(&controle))
        cx->Properties()->SetReadOnly(somenteLeitura);
    else if (auto* lookup = dynamic_cast<ui::TDBLookupControl*>(&controle))
        lookup->SetReadOnly(somenteLeitura);
    else if (auto* combo = dynamic_cast<ui::TDBComboBox*>(&controle))
        combo->SetReadOnly(somenteLeitura);
}

void defineCor(ui::TControl& controle, ui::TColor cor)
{
    if (auto* cx = dynamic_cast<ui::TcxCustomEdit*>(&controle))
        cx->Style()->SetColor(cor);
    else
        controle.SetColor(cor);
}

// Tab stops belong to windowed controls; others, such as labels, are passed over.
void defineTabStop(ui::TControl& controle, bool tabStop)
{
    if (auto* janela = dynamic_cast<ui::TWinControl*>(&controle))
        janela->SetTabStop(tabStop);
}

// A list at namespace scope keeps its backing array for the whole run. A Classes value returned
// from a function would be left pointing at an array that is gone.
const Classes HabilitaveisPorEnabled = {"TButton", "TSpeedButton", "TCustomRadioGroup", "TCheckBox",
                                        "TDBCheckBox", "TcxRadioGroup", "TcxDBRadioGroup", "TcxDateEdit",
                                        "TcxDBDateEdit", "TDBLookupComboBox", "TcxGrid", "TCustomGrid", "TcxDBCheckBox",
                                        "TcxDBSpinEdit"};

} // namespace

// Edits become read-only and keep their enabled state, while other editors, buttons and grids are
// disabled outright. Panels and other classes not named are left alone, but their children are
// still visited.
void HabilitaControles(ui::TWinControl& container, bool habilita)
{
    for (ui::TControl* controle : container.ControlList()) {
        // Children go first, and the container is then tested itself, so a grid or radio group
        // holding controls is also switched.
        if (auto* janela = dynamic_cast<ui::TWinControl*>(controle); janela && janela->ControlCount() > 0)
            HabilitaControles(*janela, habilita);
        // Must stay ahead of the TCustomEdit test: TEdit and TDBEdit descend from it and would be
        // disabled instead of made read-only.
        if (eDeClasse(*controle, {"TEdit", "TDBEdit"}))
            defineSomenteLeitura(*controle, !habilita);
        else if (eDeClasse(*controle, {"TCustomEdit"}) || eDeClasse(*controle, HabilitaveisPorEnabled))
            controle->SetEnabled(habilita);
    }
}

// Unlike HabilitaControles, a container that is descended into is not changed itself, and edits
// get the full look of ProtegeControle, colour and tab stop included.
void ProtegeControles(ui::TWinControl& container, int flag)
{
    for (ui::TControl* controle : container.ControlList()) {
        // An editor of the component library holds one inner control: it counts as a control.
        if (auto* janela = dynamic_cast<ui::TWinControl*>(controle); janela && janela->ControlCount() > 1)
            ProtegeControles(*janela, flag);
        else if (eDeClasse(*controle, {"TCustomEdit"}))
            ProtegeControle(*controle, flag);
        else if (eDeClasse(*controle, {"TButton", "TSpeedButton", "TCustomRadioGroup", "TCheckBox",
                                       "TDBCheckBox", "TcxRadioGroup"}))
            controle->SetEnabled(flag == 1);
        else if (eDeClasse(*controle, {"TcxDBRadioGroup"}))
            defineSomenteLeitura(*controle, flag == 0);
        else if (eDeClasse(*controle, {"TcxDateEdit", "TcxDBDateEdit", "TDBLookupComboBox", "TcxDBCalcEdit",
                                       "TDBComboBox"}))
            ProtegeControle(*controle, flag);
    }
}

// Controls whose exact class is not listed are left untouched, even when ProtegeControles sends
// them here as descendants of TCustomEdit.
void ProtegeControle(ui::TControl& controle, int flag)
{
    const bool editavel = flag != 0;
    const bool edicaoSimples = eExatamente(controle, {"TEdit", "TDBEdit", "TDBLookupComboBox", "TDBDateEdit",
                                                      "TDBComboBox", "TcxDateEdit", "TcxDBDateEdit",
                                                      "TcxDBCalcEdit"});
    const bool memo = eExatamente(controle, {"TMemo", "TDBMemo"});
    if (edicaoSimples || memo) {
        // Protecting never disables the control, but making it editable enables it, since
        // read-only off is of no use on a disabled edit.
        if (editavel)
            controle.SetEnabled(true);
        defineSomenteLeitura(controle, !editavel);
        // A read-only memo keeps its tab stop, so that a long text can still be scrolled.
        defineTabStop(controle, editavel || memo);
        defineCor(controle, editavel ? ui::clWhite : ui::clMenu);
    } else if (eExatamente(controle, {"TcxDBMemo"})) {
        defineSomenteLeitura(controle, !editavel);
        defineCor(controle, editavel ? ui::clWhite : ui::clMenu);
    }
}

void ProtegeControle(ui::TControl& controle, bool editavel)
{
    // The conditional yields an int, so this picks the other overload and does not call itself.
    ProtegeControle(controle, editavel ? 1 : 0);
}

// A diferimento of -1 asks for the value to be looked up by tax code; other values are taken as
// given. Just 1 opens the edit. With -1 and an empty code there is no lookup, and the field is
// closed and zeroed.
void AjustaCampoDiferimento(const QString& codigoSituacaoTributaria, ui::TDBEdit& edit, int diferimento)
{
    if (diferimento == -1 && !codigoSituacaoTributaria.isEmpty()) {
        const QVariant lido = BuscaValorCampo(QStringLiteral("Norix_fis.Situacao_Tributaria"),
                                              QStringLiteral("diferimento"),
                                              QStringLiteral("codigo_situacao_tributaria"), QString(),
                                              codigoSituacaoTributaria);
        // An invalid variant would quietly convert to 0 and clear the field as if the code allowed
        // no deferral, so it raises instead.
        if (!lido.isValid())
            throw core::EConvertError(QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
        diferimento = lido.toInt();
    }
    if (diferimento == 1) {
        edit.SetEnabled(true);
        edit.SetColor(ui::clWhite);
        return;
    }
    edit.SetEnabled(false);
    db::TField* campo = edit.Field();
    if (!campo)
        throw core::Exception(edit.Name() + QStringLiteral(": sem campo ligado"));
    // Closing the edit also overwrites the bound field with 0, so a percentage typed earlier does
    // not stay behind in the record.
    campo->SetAsInteger(0);
    edit.SetColor(ui::clMenu);
}

} // namespace U_NORIX
