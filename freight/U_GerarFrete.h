#pragma once
// TF_GerarFrete ("Gerar Frete"): generates the road freight bills (NORIX_PEC.FRETE_CTRC) of the
// invoices selected in the load invoice list, one per invoice that is not cancelled or denied and
// has none yet, with the invoice's freight value, numbered on from the company's last bill.
#include <vector>

#include "framework/C_Filter.h"
#include "invoices/load/ContextoRomaneio.h"
#include "platform/data/TQuery.h"
#include "platform/ui/StdCtrls.h"

class TF_GerarFrete : public TFilter {
    NORIX_CLASS(TF_GerarFrete, TFilter)
public:
    // `Q_Nota_Fiscal`: the list's invoices, positioned on `selecionadas` in turn.
    TF_GerarFrete(core::TComponent* owner, db::TQuery* Q_Nota_Fiscal, std::vector<db::TBookmark> selecionadas,
                  const TContextoRomaneio& contexto);
    ui::TLabel* Label1;
    int Gerados = 0;

protected:
    void B_OKClick(core::TObject* Sender) override;

private:
    db::TQuery* notas_;
    std::vector<db::TBookmark> selecionadas_;
    const TContextoRomaneio& contexto_;
};
