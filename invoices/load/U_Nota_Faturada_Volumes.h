#pragma once
// TF_Nota_Faturada_Volumes ("Alterar Volumes Nota Fiscal Saída"): the number of volumes of the
// load's invoices, typed in a grid on the load invoice list's Q_Nota_Fiscal and saved with it.
#include "framework/C_DetailGrid2.h"
#include "platform/ui/db/DBGrids.h"

class TF_Nota_Faturada;

class TF_Nota_Faturada_Volumes : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Nota_Faturada_Volumes, TF_DetailGrid2)
public:
    TF_Nota_Faturada_Volumes(core::TComponent* owner, TF_Nota_Faturada* lista);
    ui::TDBGrid* DBGrid1;

protected:
    void FormShow(core::TObject* Sender) override;
};
