#pragma once
// TF_Titulo_Receber_Inconsistencias ("Detalhes Inconsistência"): what the last boleto run recorded
// against the list's current title, in the order it was recorded, read again on every show. The
// list opens it from the button of the boleto-state cell.
#include "framework/C_DetailGrid7.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBGrids.h"

class TF_Titulo_Receber_Inconsistencias : public TCF_DetailGrid7 {
    NORIX_CLASS(TF_Titulo_Receber_Inconsistencias, TCF_DetailGrid7)
public:
    explicit TF_Titulo_Receber_Inconsistencias(core::TComponent* owner);

    db::TQuery* Q_Inconsistencia;
    db::TDataSource* DS_Inconsistencia;
    ui::TDBGrid* grdInconsistencia;

protected:
    void FormShow(core::TObject* Sender) override;
};
