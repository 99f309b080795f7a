#pragma once
// TF_Nota_Faturada_CTRC ("Opções"): the road freight bills of the load, listed; a bill not yet
// printed can be deleted for its invoice to be given a new one.
#include "framework/C_Filter5.h"
#include "invoices/load/ContextoRomaneio.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/db/DBGrids.h"

class TF_Nota_Faturada_CTRC : public TFilter5 {
    NORIX_CLASS(TF_Nota_Faturada_CTRC, TFilter5)
public:
    TF_Nota_Faturada_CTRC(core::TComponent* owner, const TContextoRomaneio& contexto);
    db::TQuery* Q_Frete;
    db::TDataSource* DS_Frete;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* b_exclui;

    void FormShow(core::TObject* Sender);
    void b_excluiClick(core::TObject* Sender);

private:
    const TContextoRomaneio& contexto_;
};
