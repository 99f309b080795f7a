/*
 * Writes a dataset or a grid into a spreadsheet file, one sheet per call. Both export functions
 * ask Spreadsheet::Create for a writer chosen by the file name, put titles in row 0 and data from
 * row 1, and finish with Close, where a failure to write can still be reported. Numbers and dates
 * go in as numeric cells with a mask, so the spreadsheet can calculate with them; other values go
 * in as text. The dataset export moves through the records themselves, while the grid export
 * follows the rows and columns as the grid shows them.
 */
#include "platform/ui/db/GridExport.h"

#include <QFileInfo>
#include <QHeaderView>
#include <xlsxwriter.h>

#include <map>
#include <memory>

#include "core/Exceptions.h"
#include "core/TDateTime.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/ui/db/DataGrid.h"
#include "platform/ui/db/XlsWriter.h"

namespace ui {

// Reduces a field's display mask to a plain cell format. For "R$ #,##0.00" the kept characters are
// "#,##0.00": a comma is present and two zeros follow the point, so the result is "#,##0.00". An
// empty result means the cell gets no format of its own.
QString SpreadsheetNumberFormat(const QString& displayFormat)
{
    // A mask may carry further sections after a semicolon; the first one alone decides the format.
    QString mask = displayFormat.section(QLatin1Char(';'), 0, 0);
    // Literal text around the digits stays out: the cell holds the number.
    QString digits;
    for (QChar c : mask)
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.'))
            digits += c;
    if (digits.isEmpty())
        return {};
    const bool thousands = digits.contains(QLatin1Char(','));
    const int point = int(digits.indexOf(QLatin1Char('.')));
    // Zeros after the point are counted and # is not, so "0.0#" gives one decimal.
    const int decimals = point < 0 ? 0 : int(digits.mid(point + 1).count(QLatin1Char('0')));
    QString out = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        out += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return out;
}

namespace {

// The one spreadsheet the exports write: .xls names get the binary format, every other name .xlsx.
class Spreadsheet {
public:
    virtual ~Spreadsheet() = default;
    // Rows and columns are 0-based. The default arguments belong to this base declaration, so they
    // apply to calls made through a Spreadsheet pointer, as the exports do.
    virtual void Text(int row, int col, const QString& text, bool bold = false) = 0;
    virtual void Number(int row, int col, double value, const QString& numberFormat = {}) = 0;
    virtual void Width(int col, double chars) = 0;
    // Kept apart from the destructor so that a failed write can raise an exception.
    virtual void Close() = 0;
    static std::unique_ptr<Spreadsheet> Create(const QString& path, const QString& sheetName = {});
};

class XlsxSpreadsheet final : public Spreadsheet {
public:
    // The path bytes live in a member because the library is handed a bare pointer to them. When
    // no workbook is created the constructor throws, and the destructor does not run.
    XlsxSpreadsheet(const QString& path, const QString& sheetName) : path_(path.toLocal8Bit())
    {
        book_ = workbook_new(path_.constData());
        if (!book_)
            throw core::Exception(QStringLiteral("Não foi possível criar o arquivo %1").arg(path));
        sheet_ = workbook_add_worksheet(book_, sheetName.isEmpty() ? nullptr : sheetName.toUtf8().constData());
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
    }
    // Reached with an open book when an export was cut short by an exception. Closing releases the
    // workbook and all it owns; the result is dropped because a destructor must not throw.
    ~XlsxSpreadsheet() override
    {
        if (book_)
            workbook_close(book_);
    }
    void Close() override
    {
        const lxw_error error = workbook_close(book_);
        // Cleared before the error check: workbook_close has freed the book even when it fails,
        // and the destructor would otherwise close it a second time.
        book_ = nullptr;
        if (error != LXW_NO_ERROR)
            throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo: %1")
                                      .arg(QString::fromUtf8(lxw_strerror(error))));
    }
    void Text(int row, int col, const QString& text, bool bold) override
    {
        worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), bold ? bold_ : nullptr);
    }
    void Number(int row, int col, double value, const QString& numberFormat) override
    {
        worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value,
                               numberFormat.isEmpty() ? nullptr : Format(numberFormat));
    }
    void Width(int col, double chars) override
    {
        worksheet_set_column(sheet_, lxw_col_t(col), lxw_col_t(col), chars, nullptr);
    }
private:
    // Keeps one format per mask, so a long numeric column shares a single format instead of adding
    // one for each cell. The workbook owns the formats, so they are not deleted here.
    lxw_format* Format(const QString& numberFormat)
    {
        auto it = formats_.find(numberFormat);
        if (it != formats_.end())
            return it->second;
        lxw_format* f = workbook_add_format(book_);
        format_set_num_format(f, numberFormat.toUtf8().constData());
        formats_[numberFormat] = f;
        return f;
    }
    QByteArray path_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    std::map<QString, lxw_format*> formats_;
};

class XlsSpreadsheet final : public Spreadsheet {
public:
    XlsSpreadsheet(const QString& path, const QString& sheetName) : path_(path), book_(sheetName) {}
    void Text(int row, int col, const QString& text, bool bold) override { book_.Text(row, col, text, bold); }
    void Number(int row, int col, double value, const QString& numberFormat) override
    {
        book_.Number(row, col, value, numberFormat);
    }
    void Width(int col, double chars) override { book_.Width(col, chars); }
    void Close() override { book_.Save(path_); }
private:
    QString path_;
    XlsWorkbook book_;
};

std::unique_ptr<Spreadsheet> Spreadsheet::Create(const QString& path, const QString& sheetName)
{
    // Only the part after the last dot counts, in any case: "LIST.XLS" goes to the binary writer,
    // "list.xls.xlsx" does not.
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return std::make_unique<XlsSpreadsheet>(path, sheetName);
    return std::make_unique<XlsxSpreadsheet>(path, sheetName);
}

bool isNumber(db::TFieldType t)
{
    return t == db::ftSmallint || t == db::ftInteger || t == db::ftFloat || t == db::ftCurrency || t == db::ftBCD;
}

} // namespace

// A `colunas` of zero or less exports every field, and a larger number than there are fields is
// cut to the field count. The walk moves the dataset's current record and leaves it at the end.
void ExportDataSetToSpreadsheet(db::TDataSet& ds, const QString& path, const QString& sheetName, int colunas)
{
    const auto book = Spreadsheet::Create(path, sheetName);
    const int n = colunas > 0 ? std::min(colunas, ds.FieldCount()) : ds.FieldCount();
    for (int i = 0; i < n; ++i)
        book->Text(0, i, ds.Fields(i)->DisplayName(), true);
    int row = 1;
    for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        for (int i = 0; i < n; ++i) {
            const db::TField* f = ds.Fields(i);
            // A null leaves its cell empty, rather than showing a zero or a date nobody entered.
            if (f->IsNull())
                continue;
            const db::TFieldType t = f->DataType();
            if (isNumber(t))
                book->Number(row, i, f->AsFloat(), SpreadsheetNumberFormat(f->DisplayFormat));
            else if (t == db::ftDate || t == db::ftDateTime)
                book->Number(row, i, f->AsDateTime().value,
                             t == db::ftDate ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
            else
                book->Text(row, i, f->DisplayText());
        }
    }
    book->Close();
}

// With `expandGroups` the grid's groups are opened and stay open afterwards; without it, a
// collapsed group exports just its heading.
void ExportGridToSpreadsheet(DataGridView& grid, const QString& path, bool expandGroups)
{
    DataGridHost* host = grid.Host();
    db::TDataSet* ds = grid.DataSet();
    if (expandGroups)
        grid.ExpandAll();
    std::vector<int> columns;   // visible host columns in the order shown
    QHeaderView* titles = grid.horizontalHeader();
    for (int v = 0; v < titles->count(); ++v) {
        // Goes from the position on screen to the host's column index, so columns the user dragged
        // come out in their new order.
        const int c = titles->logicalIndex(v);
        if (c >= 0 && c < host->GridColumnCount() && host->GridColumnVisible(c))
            columns.push_back(c);
    }
    const auto book = Spreadsheet::Create(path);
    for (int i = 0; i < int(columns.size()); ++i) {
        book->Text(0, i, host->GridTitle(columns[std::size_t(i)]), true);
        // Width in characters: a title of 5 gets the minimum of 10, one of 12 gets 15.
        book->Width(i, std::max(10, int(host->GridTitle(columns[std::size_t(i)]).size()) + 3));
    }
    int out = 1;
    // Counted after the groups are expanded, since expanding changes the number of display rows.
    // Without an open dataset just titles and footer texts are written.
    const int rows = ds ? grid.DisplayRowCount() : 0;
    for (int r = 0; r < rows; ++r, ++out) {
        const TGridDisplayRow row = grid.DisplayRow(r);
        if (!row.IsData) {
            // Two spaces per level show the nesting. A group row has no record index, so it must
            // not reach the cell code below.
            book->Text(out, 0, QString(row.Level * 2, QLatin1Char(' ')) + row.Text, true);
            continue;
        }
        for (int i = 0; i < int(columns.size()); ++i) {
            const int c = columns[std::size_t(i)];
            const db::TField* f = host->GridField(c);
            const QVariant v = host->GridCellValue(row.RecordIndex, c);
            if (!v.isValid() || v.isNull())
                continue;
            // A column without a field has no type or mask to go by, so the host's value is
            // written as text.
            if (!f) {
                book->Text(out, i, v.toString());
                continue;
            }
            const db::TFieldType t = f->DataType();
            if (isNumber(t)) {
                const QString mask = SpreadsheetNumberFormat(f->DisplayFormat);
                book->Number(out, i, v.toDouble(), mask);
            } else if (t == db::ftDate || t == db::ftDateTime) {
                // A TDateTime held in the variant is unwrapped to its day count; any other content
                // is read as a plain number.
                const double days = v.canConvert<core::TDateTime>() && v.userType() == qMetaTypeId<core::TDateTime>()
                                        ? v.value<core::TDateTime>().value
                                        : v.toDouble();
                // A whole day count has no time part: 45000.0 shows the date alone, 45000.5 adds
                // the hours.
                book->Number(out, i, days,
                             t == db::ftDate || days == double(qint64(days)) ? QStringLiteral("dd/mm/yyyy")
                                                                           : QStringLiteral("dd/mm/yyyy hh:mm:ss"));
            } else {
                book->Text(out, i, ds->RowDisplayText(row.RecordIndex, f));
            }
        }
    }
    bool footer = false;
    // `out` now stands just below the last row written, so the summaries line up under their
    // columns.
    for (int i = 0; i < int(columns.size()); ++i) {
        const QString text = host->GridFooterText(columns[std::size_t(i)]);
        if (!text.isEmpty()) {
            book->Text(out, i, text, true);
            footer = true;
        }
    }
    (void)footer;
    book->Close();
}

} // namespace ui
