#pragma once
// TF_Listagem: the plain listing of a data grid, one header label and one data field per visible
// column, on the page frame of TF_Relatorio_Default.
#include "framework/U_Relatorio_Default.h"

namespace ui { class TDBGrid; }

class TF_Listagem : public TF_Relatorio_Default {
    NORIX_CLASS(TF_Listagem, TF_Relatorio_Default)
public:
    explicit TF_Listagem(core::TComponent* owner);

    rpt::TBand* ColumnHeaderBand1;
    rpt::TBand* DetailBand1;

    void CriaRelatorio(ui::TDBGrid* Grid);
};

// The column header and detail bands the listings add to their frame.
rpt::TBand* CriaBandaCabecalhoColunas(rpt::TReport* report);
rpt::TBand* CriaBandaDetalhe(rpt::TReport* report);
