#pragma once
// Reads the cells of an .xlsx file back, independently of the writer: the first sheet's cells by
// reference ("A1"), shared strings resolved, with each cell's number format code.
#include <QMap>
#include <QString>

namespace support {

struct XlsxCell {
    QString value;        // the text, or the number as written in the file
    QString numberFormat; // "General" when the cell has none
};

// Empty when the file cannot be read as a spreadsheet (the test then fails on its cells).
QMap<QString, XlsxCell> readXlsx(const QString& path);

} // namespace support
