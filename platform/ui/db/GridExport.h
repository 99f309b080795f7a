#pragma once
// A grid's rows as the user sees them, written to a spreadsheet: the visible columns in their
// order under their titles, the rows in display order (group rows as headings, groups expanded
// first when asked), numbers and dates as such with the fields' display formats, and the footer.
#include <QString>

namespace db { class TDataSet; }

namespace ui {

class DataGridView;

// The file's extension chooses the format: ".xls" (any case) the binary Excel 97-2003 workbook,
// any other .xlsx. Both raise core::Exception when the file cannot be written.

// Writes the grid as shown.
void ExportGridToSpreadsheet(DataGridView& grid, const QString& path, bool expandGroups = true);

// A dataset's rows from the first, one sheet row each under the fields' display names: numbers as
// numbers in the fields' display formats, dates as dates, other fields as their display text.
// `colunas` 0 means every field.
// The dataset is left on its last row.
void ExportDataSetToSpreadsheet(db::TDataSet& dataSet, const QString& path, const QString& sheetName, int colunas = 0);

// A FormatFloat mask (",0.00", "###,###,##0.000") as a spreadsheet number format.
QString SpreadsheetNumberFormat(const QString& displayFormat);

} // namespace ui
