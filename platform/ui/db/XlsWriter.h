#pragma once
// A workbook in the binary Excel 97-2003 format (.xls) with one worksheet: text and number cells,
// numbers shown through number formats (dates are numbers with a date format), optionally bold, and
// column widths. Written as a BIFF8 "Workbook" stream inside a compound document, which is what the
// office suites open under that extension.
#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace ui {

class XlsWorkbook {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    explicit XlsWorkbook(const QString& sheetName = {});

    // The cells raise core::Exception outside the MaxRows x MaxColumns the format can hold.
    void Text(int row, int col, const QString& text, bool bold = false);
    void Number(int row, int col, double value, const QString& numberFormat = {}, bool bold = false);
    void Width(int col, double chars);

    // The whole file; cells come out in row order whatever order they were written in.
    QByteArray Bytes() const;
    // Replaces the file only once the whole workbook is written; raises core::Exception on failure.
    void Save(const QString& path) const;

private:
    struct Cell {
        int row = 0;
        int col = 0;
        int xf = 0;
        bool text = false;
        double number = 0;
        int string = 0;    // index in the shared strings
    };
    int Style(const QString& numberFormat, bool bold);
    void Check(int row, int col) const;
    QByteArray Globals(int* sheetOffsetAt) const;   // sets where the sheet's position goes
    QByteArray Sheet() const;

    QString sheetName_;
    std::vector<Cell> cells_;
    std::vector<QString> strings_;
    std::map<QString, int> stringIndex_;
    std::vector<QString> formats_;                     // custom number formats, from id 164
    std::vector<std::pair<int, bool>> styles_;         // cell styles: (format id, bold)
    std::map<std::pair<QString, bool>, int> styleIndex_;
    std::map<int, int> widths_;                        // column -> width in 1/256 of a character
};

} // namespace ui
