/*
 * Fills a report's header and detail bands from a plain grid or a grid view, aligning each column
 * by its field's type instead of the grid's own setting. The overloads for views share
 * CriaRelatorioVisao, and the bands come from the functions TF_Listagem uses. Each call binds the
 * dataset first and adds no columns if there is none.
 */
#include "framework/U_Listagem5.h"

#include "framework/U_Listagem.h"
#include "platform/data/TField.h"
#include "platform/ui/db/DBGrids.h"
#include "platform/ui/db/cxGrid.h"

namespace {

bool numericoGrade(const db::TField* field)
{
    // A column may have no field behind it; it then counts as not numeric and is aligned left.
    if (!field)
        return false;
    switch (field->DataType()) {
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
        return true;
    default:
        return false;
    }
}

// The grid views' listing counts texts and date-times with the numbers, as it always has.
bool numericoVisao(const db::TField* field)
{
    // The null test is repeated because numericoGrade also returns false for a missing field.
    // ftDate is not in the list, so a pure date stays on the left while a date-time goes right.
    return numericoGrade(field)
           || (field && (field->DataType() == db::ftString || field->DataType() == db::ftDateTime));
}

rpt::TAlignment alinhamento(bool numerico) { return numerico ? rpt::taRightJustify : rpt::taLeftJustify; }

} // namespace

TF_Listagem5::TF_Listagem5(core::TComponent* owner) : TF_Relatorio_Default5(owner)
{
    SetName(QStringLiteral("F_Listagem5"));
    ColumnHeaderBand1 = CriaBandaCabecalhoColunas(this);
    DetailBand1 = CriaBandaDetalhe(this);
}

void TF_Listagem5::CriaRelatorio(ui::TDBGrid* Grid)
{
    SetDataSet(Grid->DataSet());
    if (!DataSet())
        return;
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        ui::TColumn* coluna = Grid->Columns()->Items(i);
        // Visibility is not tested here, so hidden grid columns are listed too.
        const rpt::TAlignment a = alinhamento(numericoGrade(coluna->Field()));
        AdicionaColuna(ColumnHeaderBand1, DetailBand1, coluna->Title()->Caption(), coluna->Width(),
                       coluna->FieldName(), a, a);
    }
}

// The flag is the only difference between the two view overloads: this one lists hidden columns,
// the banded one leaves them out.
void TF_Listagem5::CriaRelatorio(ui::TcxGridDBTableView* cxGridTV) { CriaRelatorioVisao(cxGridTV, false); }

void TF_Listagem5::CriaRelatorio(ui::TcxGridDBBandedTableView* cxGridBDTV) { CriaRelatorioVisao(cxGridBDTV, true); }

void TF_Listagem5::CriaRelatorioVisao(ui::TcxGridTableView* view, bool somenteVisiveis)
{
    SetDataSet(view->DataController()->DataSet());
    if (!DataSet())
        return;
    for (int i = 0; i < view->ColumnCount(); ++i) {
        ui::TcxGridColumn* coluna = view->Columns(i);
        if (somenteVisiveis && !coluna->Visible())
            continue;
        // One alignment serves both header and data, so a label stands over its values.
        const rpt::TAlignment a = alinhamento(numericoVisao(coluna->DataBinding()->Field()));
        AdicionaColuna(ColumnHeaderBand1, DetailBand1, coluna->Caption(), coluna->Width(),
                       coluna->DataBinding()->FieldName(), a, a);
    }
}
