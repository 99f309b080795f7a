#pragma once
// TF_Nota_Avulsa_Cancela ("Cancelamento de Nota Fiscal de Saída Avulsa"): cancels the current
// invoice of the stand-alone invoice list in one transaction: refused for a stock transfer the
// destination company has already received (looked up through that company's database link), the
// server's cancellation, the reason and situation 'C', the fixed assets given back, the titles
// settled by cancellation.
#include "framework/C_Filter.h"
#include "platform/data/TQuery.h"
#include "platform/ui/StdCtrls.h"

class TF_Nota_Avulsa;

class TF_Nota_Avulsa_Cancela : public TFilter {
    NORIX_CLASS(TF_Nota_Avulsa_Cancela, TFilter)
public:
    TF_Nota_Avulsa_Cancela(core::TComponent* owner, TF_Nota_Avulsa* lista);

    ui::TLabel* Label1;
    ui::TEdit* Edit1;            // "Motivo do Cancelamento"
    db::TQuery* Q_Transferencia;
    db::TQuery* Q_Destino;
    QString sql_Destino;

    void FormShow(core::TObject* Sender);

protected:
    void B_OKClick(core::TObject* Sender) override;

private:
    void Cancela();
    TF_Nota_Avulsa* lista_;
};
