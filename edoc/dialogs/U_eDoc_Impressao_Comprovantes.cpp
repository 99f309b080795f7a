/*
 * Collects a choice of receipts and an output mode, and returns them to the caller through the
 * dialog result. Print and preview both go through escolhe, which differs only in the flag it
 * stores.
 */
#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"

#include "framework/Componentes.h"
#include "platform/ui/Dialogs.h"

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(core::TComponent* owner) : TF_Print_Form5(owner)
{
    SetName(QStringLiteral("F_eDoc_Impressao_Comprovantes"));
    SetCaption(QStringLiteral("Impressão Comprovantes"));
    SetClientWidth(320);
    SetClientHeight(120);
    B_Imprime->SetCaption(QStringLiteral("Im&prime"));
    cbxComprovanteEntrega = CriaCheckBox(this, this, QStringLiteral("cbxComprovanteEntrega"),
                                         QStringLiteral("Comprovante de Entrega"), 16, 56, 200, true);
    cbxRelacaoCanhotos = CriaCheckBox(this, this, QStringLiteral("cbxRelacaoCanhotos"),
                                      QStringLiteral("Relação de Canhotos"), 16, 84, 200, true);
}

// Clears the preview flag left by an earlier showing; the boxes keep their last state.
void TF_eDoc_Impressao_Comprovantes::FormShow(core::TObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    vVisualiza = false;
}

// With both boxes empty it warns and returns without a modal result, so the dialog stays open.
// Otherwise the flag is stored before the result that ends the dialog.
void TF_eDoc_Impressao_Comprovantes::escolhe(bool visualiza)
{
    if (!cbxComprovanteEntrega->Checked() && !cbxRelacaoCanhotos->Checked()) {
        ui::MessageDlg(QStringLiteral("Não foi selecionado uma opção para impressão!"), ui::mtWarning, {ui::mbOK});
        return;
    }
    vVisualiza = visualiza;
    SetModalResult(ui::mrOk);
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(core::TObject*)
{
    escolhe(false);
}

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(core::TObject*)
{
    escolhe(true);
}

void TF_eDoc_Impressao_Comprovantes::B_SairClick(core::TObject*)
{
    SetModalResult(ui::mrCancel);
}
