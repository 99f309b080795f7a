#pragma once
// Cancels the outgoing invoice of the return the returns list stands on: the date and reason go to
// the server package, which does the cancellation; the list row then shows the invoice cancelled.
#include "framework/C_Filter.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBGrids.h"

class TF_Devolucao_Nota_Entrada_Cancela : public TFilter {
    NORIX_CLASS(TF_Devolucao_Nota_Entrada_Cancela, TFilter)
public:
    // `devolucoes` is the returns list's query, standing on the return to cancel; `grade` its grid.
    TF_Devolucao_Nota_Entrada_Cancela(core::TComponent* owner, db::TQuery* devolucoes, ui::TDBGrid* grade);

    ui::TLabel* Label2;
    ui::TDateEdit* AdrockDateTimeEdit1;
    ui::TLabel* Label1;
    ui::TEdit* Edit1;

protected:
    void FormShow(core::TObject* Sender) override;
    void B_OKClick(core::TObject* Sender) override;

private:
    db::TQuery* devolucoes_;
    ui::TDBGrid* grade_;
};

extern TF_Devolucao_Nota_Entrada_Cancela* F_Devolucao_Nota_Entrada_Cancela;
