#pragma once
// TF_Nota_Faturada_CTRC ("Opções"): for the invoices selected in a load's invoice list, either the
// load's road freight bills opened in TF_Fretes_CTRC ("Editar CTRC") or new ones generated
// through TF_GerarFrete ("Gerar CTRC").
#include <vector>

#include "framework/C_Filter5.h"
#include "invoices/load/ContextoRomaneio.h"
#include "platform/data/TQuery.h"
#include "platform/ui/ExtCtrls.h"

class TF_Nota_Faturada_CTRC : public TFilter5 {
    NORIX_CLASS(TF_Nota_Faturada_CTRC, TFilter5)
public:
    TF_Nota_Faturada_CTRC(core::TComponent* owner, db::TQuery* Q_Nota_Fiscal, std::vector<db::TBookmark> selecionadas,
                          const TContextoRomaneio& contexto);
    ui::TRadioGroup* RadioGroup1;

protected:
    void SpeedButton2Click(core::TObject* Sender) override;

private:
    void EditarFretes();
    db::TQuery* notas_;
    std::vector<db::TBookmark> selecionadas_;
    const TContextoRomaneio& contexto_;
};
