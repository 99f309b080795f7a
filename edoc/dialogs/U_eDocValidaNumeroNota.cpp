/*
 * Compares a typed form number with the expected v_numero_nota and lets the base class accept the
 * dialog only when they are equal.
 */
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"

#include "framework/Componentes.h"
#include "core/FormatFloat.h"
#include "platform/ui/Dialogs.h"

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(core::TComponent* owner) : TFilter5(owner)
{
    SetName(QStringLiteral("F_eDocValidaNumeroNota"));
    SetCaption(QStringLiteral("Formulário de Confirmação"));
    SetPosition(ui::poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(130);
    GroupBox1 = CriaComponente<ui::TGroupBox>(this, this, QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Informe o Número da Nota"));
    GroupBox1->SetBounds(8, 44, 284, 76);
    CriaLabel(this, GroupBox1, QStringLiteral("Label1"), QStringLiteral("Número"), 12, 20);
    Edit1 = CriaComponente<ui::TEdit>(this, GroupBox1, QStringLiteral("Edit1"));
    Edit1->SetBounds(12, 38, 150, 21);
}

// Each refusal returns or throws before the base handler is called, so the dialog is not accepted
// and the user can correct the number. v_numero_nota must be set beforehand; left at its default,
// only 0 would match.
void TF_eDocValidaNumeroNota::SpeedButton2Click(core::TObject* Sender)
{
    const QString texto = Edit1->GetText().trimmed();
    if (texto.isEmpty()) {
        ui::MessageDlg(QStringLiteral("É necessário informar o número da Nota!"), ui::mtError, {ui::mbOK});
        if (Edit1->CanFocus())
            Edit1->SetFocus();
        return;
    }
    bool ok = false;
    // The whole text must be a number: "12a" is refused with an exception, while "125.0" is read
    // as 125. The conversion expects a point as decimal separator, whatever the system's locale.
    const double numero = texto.toDouble(&ok);
    if (!ok)
        throw core::Exception(QStringLiteral("'") + texto + QStringLiteral("' não é um número válido"));
    // Numbers are compared, not texts: "0125" is form 125.
    if (numero != v_numero_nota) {
        ui::MessageDlg(QStringLiteral("O Número de Documento informado (") + texto
                           + QStringLiteral(") não corresponde com a Sequencia correta de Numeração das Notas (")
                           + QString::number(v_numero_nota, 'f', 0) + QStringLiteral("). Por favor, verifique!"),
                       ui::mtError, {ui::mbOK});
        return;
    }
    TFilter5::SpeedButton2Click(Sender);
}
