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
} // namespace

QMap<QString, XlsxCell> readXlsx(const QString& path)
{
    QMap<QString, XlsxCell> cells;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), path});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return cells;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 3)
            cells.insert(parts[0], XlsxCell{parts[1], parts[2]});
    }
    return cells;
}

} // namespace support
