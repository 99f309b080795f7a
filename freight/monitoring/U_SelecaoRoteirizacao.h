#pragma once
// TF_SelecaoRoteirizacao ("Roteirização Ravex"): what the Ravex order, vehicle and route
// operations of the monitoring window work on: the company's orders not yet on a load (ticked ones
// go to key list 1, each shown with its customer and customer type), the vehicle whose registers
// the vehicle send makes, and the freight mode the imported loads get.
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TForm.h"

#include <QList>

class TF_SelecaoRoteirizacao : public ui::TForm {
    NORIX_CLASS(TF_SelecaoRoteirizacao, ui::TForm)
public:
    // The last choices come back ticked and selected; the freight mode defaults to the company's.
    TF_SelecaoRoteirizacao(core::TComponent* owner, int empresa, double equipamento, const QString& fretePadrao);

    ui::TCheckListBox* clbPedidos;
    ui::TComboBox* cbVeiculo;
    ui::TEdit* edtFretePadrao;
    ui::TButton* btnConfirma;
    ui::TButton* btnCancela;

    // After "Confirma": the chosen equipment (0 none) and freight mode; key list 1 holds the ticked orders.
    double codigoEquipamento() const;
    QString fretePadrao() const;

private:
    void btnConfirmaClick(core::TObject* Sender);
    QList<double> pedidos_, equipamentos_;
};
