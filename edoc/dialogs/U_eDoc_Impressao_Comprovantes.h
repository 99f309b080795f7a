#pragma once
// TF_eDoc_Impressao_Comprovantes ("Impressão Comprovantes"): which receipts of the selected notes
// to print (delivery receipts, the list of receipt stubs) and whether to preview or print them.
// The caller reads the two boxes and vVisualiza after an OK result.
#include "framework/C_Print_Form5.h"

class TF_eDoc_Impressao_Comprovantes : public TF_Print_Form5 {
    NORIX_CLASS(TF_eDoc_Impressao_Comprovantes, TF_Print_Form5)
public:
    explicit TF_eDoc_Impressao_Comprovantes(core::TComponent* owner);

    ui::TCheckBox* cbxComprovanteEntrega;
    ui::TCheckBox* cbxRelacaoCanhotos;
    bool vVisualiza = false;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_ImprimeClick(core::TObject* Sender) override;
    void B_VisualizaClick(core::TObject* Sender) override;
    void B_SairClick(core::TObject* Sender) override;

private:
    void escolhe(bool visualiza);
};
