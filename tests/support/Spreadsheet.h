#pragma once
// Reads the cells of a spreadsheet file back, independently of the writer: the first sheet's cells
// by reference ("A1"), shared strings resolved, with each cell's number format code.
#include <QMap>
#include <QString>

namespace support {

struct XlsxCell {
    QString value;        // the text, or the number as written in the file
    QString numberFormat; // "General" when the cell has none
};

// Empty when the file cannot be read as a spreadsheet (the test then fails on its cells).
QMap<QString, XlsxCell> readXlsx(const QString& path);

// A cell of a binary .xls file as an office suite shows it: its type decided by the reader from
// the number format ("text", "number" or "date"), and whether its font is bold.
struct XlsCell {
    QString value;        // the text, or the number as the reader gives it (integers without ".0")
    QString numberFormat;
    QString type;
    bool bold = false;
};

// Read through xlrd, which checks the compound document and the workbook stream on its way. Empty
// when the file cannot be read; `sheetName` gets the first sheet's name.
QMap<QString, XlsCell> readXls(const QString& path, QString* sheetName = nullptr);

} // namespace support
