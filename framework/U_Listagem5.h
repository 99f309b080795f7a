#pragma once
// TF_Listagem5: the listing of a data grid or of a grid view on the newer page frame; numbers
// (and, for grid views, texts and date-times too) are right-aligned.
#include "framework/U_Relatorio_Default.h"

namespace ui { class TDBGrid; class TcxGridDBTableView; class TcxGridDBBandedTableView; class TcxGridTableView; }

class TF_Listagem5 : public TF_Relatorio_Default5 {
    NORIX_CLASS(TF_Listagem5, TF_Relatorio_Default5)
public:
    explicit TF_Listagem5(core::TComponent* owner);

    rpt::TBand* ColumnHeaderBand1;
    rpt::TBand* DetailBand1;

    void CriaRelatorio(ui::TDBGrid* Grid);
    void CriaRelatorio(ui::TcxGridDBTableView* cxGridTV);
    void CriaRelatorio(ui::TcxGridDBBandedTableView* cxGridBDTV);

private:
    void CriaRelatorioVisao(ui::TcxGridTableView* view, bool somenteVisiveis);
};
