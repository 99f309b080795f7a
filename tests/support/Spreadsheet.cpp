/*
 * Each reader runs a Python script given on the command line, with the file's path as its
 * argument, and turns the output into a map keyed by cell reference. The script prints one line
 * per cell with tab-separated fields, and the number of fields tells the C++ side what a line is.
 * Output is parsed only after the script has ended well, so one that breaks halfway yields an
 * empty map, not a partial one.
 */
#include "tests/support/Spreadsheet.h"

#include <QProcess>

namespace support {

namespace {
// The file is a zip of XML parts; Python's zipfile and XML parser read it with no code of ours.
const char* kReader = R"PY(
import sys, zipfile, xml.etree.ElementTree as ET
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
z = zipfile.ZipFile(sys.argv[1])
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall('m:si', ns):
        shared.append(''.join(t.text or '' for t in si.iter('{%s}t' % ns['m'])))
styles = ET.fromstring(z.read('xl/styles.xml'))
codes = {0: 'General', 14: 'dd/mm/yyyy'}
for f in styles.findall('m:numFmts/m:numFmt', ns):
    codes[int(f.get('numFmtId'))] = f.get('formatCode')
xfs = [int(x.get('numFmtId', '0')) for x in styles.findall('m:cellXfs/m:xf', ns)]
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for c in sheet.iter('{%s}c' % ns['m']):
    v = c.find('m:v', ns)
    text = '' if v is None else v.text
    if c.get('t') == 's':
        text = shared[int(text)]
    fmt = codes.get(xfs[int(c.get('s', '0'))], 'General')
    sys.stdout.write('%s\t%s\t%s\n' % (c.get('r'), text.replace('\n', ' '), fmt))
)PY";
// xlrd reads the binary format with no code of ours; a malformed file makes it fail, and what it
// only warns about (an inconsistent compound document, a short record) counts as a failure too.
const char* kXlsReader = R"PY(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, ragged_rows=True, logfile=sys.stderr)
sheet = book.sheet_by_index(0)
sys.stdout.write('sheet\t%s\n' % sheet.name)
kinds = {xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date'}
for r in range(sheet.nrows):
    for c in range(sheet.row_len(r)):
        cell = sheet.cell(r, c)
        if cell.ctype not in kinds:
            continue
        v = cell.value
        if cell.ctype != xlrd.XL_CELL_TEXT:
            v = '%d' % v if v == int(v) else repr(v)
        xf = book.xf_list[cell.xf_index]
        fmt = book.format_map[xf.format_key].format_str
        bold = book.font_list[xf.font_index].weight >= 700
        sys.stdout.write('%s\t%s\t%s\t%s\t%d\n' % (xlrd.cellname(r, c), v.replace('\n', ' ').replace('\t', ' '),
                                                fmt, kinds[cell.ctype], bold))
)PY";
} // namespace

QMap<QString, XlsCell> readXls(const QString& path, QString* sheetName)
{
    QMap<QString, XlsCell> cells;
    QProcess python;
    // Makes the script write UTF-8 whatever the locale, since its output is decoded as UTF-8
    // below; without this, accented text could arrive garbled or stop the script.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kXlsReader), path});
    const bool finished = python.waitForFinished(-1);
    // The script hands this stream to xlrd as its logfile, so a file can be refused for a warning
    // alone, even with exit code 0.
    const QByteArray complaints = python.readAllStandardError();
    if (!finished || python.exitCode() != 0 || !complaints.isEmpty()) {
        qWarning("xlrd: %s", complaints.constData());
        return cells;
    }
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // A cell line with the fields A1, 12, General, number, 0 gives a cell that is not bold.
        // The script has already turned 12.0 into 12 and the tabs of a value into spaces, so the
        // text cannot shift the columns. The sheet line has two fields; the empty piece after the
        // last newline has one and is skipped.
        if (parts.size() == 2 && parts[0] == QLatin1String("sheet") && sheetName)
            *sheetName = parts[1];
        else if (parts.size() == 5)
            cells.insert(parts[0], XlsCell{parts[1], parts[2], parts[3], parts[4] == QLatin1String("1")});
    }
    return cells;
}

QMap<QString, XlsxCell> readXlsx(const QString& path)
{
    QMap<QString, XlsxCell> cells;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return cells;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // The split keeps empty fields, so a cell present in the sheet without a value still has
        // three and is stored with an empty text.
        if (parts.size() == 3)
            cells.insert(parts[0], XlsxCell{parts[1], parts[2]});
    }
    return cells;
}

} // namespace support
