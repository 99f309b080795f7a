#pragma once
// TF_Nota_Fiscal_Cancela ("Cancelamento de Nota Fiscal de Saída"): cancels the load invoice list's
// current invoice in one transaction: the reason, the server's cancellation for meat packers,
// agricultural stores and METODO_B (with the distributed batches freed unless a reprint is asked),
// else the invoice marked 'C' here; then the order closed when no invoice of it is left.
#include "framework/C_Filter.h"
#include "platform/data/TQuery.h"
#include "platform/ui/StdCtrls.h"

class TF_Nota_Faturada;

class TF_Nota_Fiscal_Cancela : public TFilter {
    NORIX_CLASS(TF_Nota_Fiscal_Cancela, TFilter)
public:
    TF_Nota_Fiscal_Cancela(core::TComponent* owner, TF_Nota_Faturada* lista);

    ui::TLabel* Label1;
    ui::TEdit* Edit1;
    ui::TCheckBox* CheckBox1;
    db::TQuery* Q_Nota;
    // Set once the cancellation was committed.
    bool Cancelou = false;

    void FormShow(core::TObject* Sender);

protected:
    void B_OKClick(core::TObject* Sender) override;
    void FormClose(core::TObject* Sender, ui::TCloseAction& Action) override;

private:
    void Cancela();
    TF_Nota_Faturada* lista_;
};
