/*
 * Collects cells in memory and serialises them as a workbook on demand. Text, Number and Width
 * only check and record; the cells carry style and string indexes, and Globals later writes fonts,
 * formats, styles and strings in the very order those indexes assume. Bytes joins Globals and
 * Sheet into one stream, patches the sheet's position into it, and compoundFile wraps it in
 * 512-byte sectors, which Save puts on disk. Apart from put32 the byte helpers append to a buffer,
 * so the order of calls is the layout of the file.
 */
#include "platform/ui/db/XlsWriter.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "core/Exceptions.h"

namespace ui {

namespace {

// Little-endian appends: the file format is little-endian whatever the machine is.
void u8(QByteArray& b, unsigned v) { b.append(char(v & 0xFF)); }
void u16(QByteArray& b, unsigned v)
{
    u8(b, v);
    u8(b, v >> 8);
}
void u32(QByteArray& b, quint32 v)
{
    u16(b, v & 0xFFFF);
    u16(b, v >> 16);
}
// The IEEE 754 bits, low half first; memcpy reads them without breaking the aliasing rules.
void f64(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(b, quint32(bits));
    u32(b, quint32(bits >> 32));
}
// Overwrites four bytes that must already exist in the buffer. It fills in a position that was
// unknown when its record was written.
void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// One character above U+00FF makes the whole string wide; an empty string counts as narrow.
bool fitsLatin1(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}
// Characters one byte each when they all fit, else UTF-16; the flag byte says which.
void chars(QByteArray& b, const QString& s, bool wide)
{
    for (QChar c : s)
        wide ? u16(b, c.unicode()) : u8(b, c.unicode());
}
// The length counts UTF-16 units, not bytes, and must stay within 255; the callers pass a font
// name and a sheet name cut to 31.
void shortString(QByteArray& b, const QString& s)   // 8-bit length
{
    const bool wide = !fitsLatin1(s);
    u8(b, unsigned(s.size()));
    u8(b, wide ? 1 : 0);
    chars(b, s, wide);
}
void longString(QByteArray& b, const QString& s)    // 16-bit length
{
    const bool wide = !fitsLatin1(s);
    u16(b, unsigned(s.size()));
    u8(b, wide ? 1 : 0);
    chars(b, s, wide);
}

// Record types of the BIFF8 stream.
enum : unsigned {
    rtBOF = 0x0809, rtEOF = 0x000A, rtCodePage = 0x0042, rtWindowProtect = 0x0019, rtProtect = 0x0012,
    rtPassword = 0x0013, rtWindow1 = 0x003D, rtBackup = 0x0040, rtHideObj = 0x008D, rtDate1904 = 0x0022,
    rtPrecision = 0x000E, rtBookBool = 0x00DA, rtFont = 0x0031, rtFormat = 0x041E, rtXF = 0x00E0,
    rtStyle = 0x0293, rtBoundSheet = 0x0085, rtSST = 0x00FC, rtContinue = 0x003C, rtExtSST = 0x00FF,
    rtColInfo = 0x007D, rtDimensions = 0x0200, rtNumber = 0x0203, rtLabelSst = 0x00FD, rtWindow2 = 0x023E,
};
// The limit covers a record's body without its four-byte header.
constexpr int kMaxRecordData = 8224;
constexpr int kFirstCustomFormat = 164;
constexpr int kStyleXfs = 15;         // style records 0..14; 15 is the default cell style
constexpr int kDefaultCellXf = 15;
constexpr int kBoldFont = 5;          // font index 4 does not exist in this format

// Writes type, body length and body. Nothing is split here, so a body that may outgrow
// kMaxRecordData has to be divided by the caller, as sharedStrings does.
void record(QByteArray& out, unsigned type, const QByteArray& body)
{
    u16(out, type);
    u16(out, unsigned(body.size()));
    out += body;
}

// Opens a substream: 0x0005 for the workbook globals, 0x0010 for a worksheet. Each one is closed
// by an rtEOF record.
QByteArray bof(unsigned substream)
{
    QByteArray b;
    u16(b, 0x0600);       // BIFF8
    u16(b, substream);
    u16(b, 0x0DBB);       // build and year of the application that wrote it, as the format expects
    u16(b, 0x07CC);
    u32(b, 0);
    u32(b, 0x06);         // lowest version that can read every record
    return b;
}

QByteArray word(unsigned v)
{
    QByteArray b;
    u16(b, v);
    return b;
}

QByteArray font(bool bold)
{
    QByteArray b;
    u16(b, 200);          // 10 points in twentieths
    u16(b, 0);
    u16(b, 0x7FFF);       // the window text colour
    u16(b, bold ? 700 : 400);
    u16(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    shortString(b, QStringLiteral("Arial"));
    return b;
}

// One formatting record. Cells refer to these by their position in the stream, so the order in
// which Globals writes them matters.
QByteArray xf(unsigned fontIndex, unsigned format, bool style, unsigned usedAttributes)
{
    QByteArray b;
    u16(b, fontIndex);
    u16(b, format);
    u16(b, style ? 0xFFF5 : 0x0001);   // locked; a style has no parent, a cell's parent is style 0
    u8(b, 0x20);                        // general horizontal, bottom vertical alignment
    u8(b, 0);
    u8(b, 0);
    u8(b, usedAttributes);
    u32(b, 0);                          // no borders
    u32(b, 0);                          // no fill
    u16(b, 0x20C0);                     // default pattern colours
    return b;
}

// The shared strings, split over CONTINUE records at the format's record size. A string's header
// never splits; its characters may, and the continuation repeats the width flag.
struct SharedStrings {
    QByteArray out;               // SST and CONTINUE records
    std::vector<std::pair<int, int>> starts;   // per string: offset of its record in `out`, offset in the record
};

// Fills `body` up to the record limit and flushes it, first as SST and from then on as CONTINUE.
// `references` is the number of text cells, while the second count is that of distinct strings.
SharedStrings sharedStrings(const std::vector<QString>& strings, quint32 references)
{
    SharedStrings s;
    QByteArray body;
    u32(body, references);
    u32(body, quint32(strings.size()));
    unsigned type = rtSST;
    auto flush = [&] {
        record(s.out, type, body);
        body.clear();
        type = rtContinue;
    };
    for (const QString& text : strings) {
        const bool wide = !fitsLatin1(text);
        const int charSize = wide ? 2 : 1;
        // The three header bytes and at least one character must fit. With 8220 bytes used, a wide
        // string needs 8225 and opens a new record; with 8219 it just fits.
        if (body.size() + 3 + (text.isEmpty() ? 0 : charSize) > kMaxRecordData)
            flush();
        // Taken after the possible flush, so it names the record that really holds the string. The
        // 4 is the record header: the first string follows the two counts and gets offset 8 + 4 =
        // 12.
        s.starts.emplace_back(int(s.out.size()), int(body.size()) + 4);
        u16(body, unsigned(text.size()));
        u8(body, wide ? 1 : 0);
        int done = 0;
        while (done < text.size()) {
            // Room is counted in whole characters, so a single byte left over before a wide
            // character stays unused. A narrow first string of 20000 characters is cut into 8213,
            // 8223 and 3564.
            int room = (kMaxRecordData - int(body.size())) / charSize;
            if (room == 0) {
                flush();
                u8(body, wide ? 1 : 0);
                room = (kMaxRecordData - 1) / charSize;
            }
            const int n = std::min(room, int(text.size()) - done);
            chars(body, text.mid(done, n), wide);
            done += n;
        }
    }
    // Writes the last partial record. With no strings at all it still produces an SST holding two
    // zero counts.
    flush();
    return s;
}

// A compound document holding one stream, "Workbook": the stream in whole sectors from sector 0,
// then one directory sector, then the allocation table, then its overflow (DIFAT) sectors.
QByteArray compoundFile(QByteArray stream)
{
    constexpr int kSector = 512;
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kDifatSector = 0xFFFFFFFC;
    constexpr quint32 kNoStream = 0xFFFFFFFF;
    // A stream under 4096 bytes would belong in the mini stream; trailing zeros after the last record
    // keep it a normal stream, and readers stop at the workbook's EOF record.
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    // The directory gets the size before sector padding: a stream of 5000 bytes is recorded as
    // 5000 though it fills ten sectors, 5120 bytes.
    const quint32 streamSize = quint32(stream.size());
    if (stream.size() % kSector)
        stream.append(kSector - stream.size() % kSector, '\0');
    const int streamSectors = int(stream.size() / kSector);

    // The allocation table also has to describe its own sectors and the DIFAT ones, so the counts
    // are repeated until they hold. With 127 stream sectors the first pass sees 129 in total and
    // asks for two table sectors; the second sees 130, still two, and stops.
    int fatSectors = 1, difatSectors = 0;
    for (;;) {
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needFat = (total + 127) / 128;
        // The header lists 109 table sectors. Each DIFAT sector lists 127 more and uses its last
        // slot as a link, so 236 table sectors need one and 237 need two.
        const int needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const quint32 dirSector = quint32(streamSectors);
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + quint32(fatSectors);

    std::vector<quint32> fat(std::size_t(fatSectors) * 128, kFree);
    // Each entry holds the number of the next sector of the stream, and the last one ends the
    // chain.
    for (int i = 0; i < streamSectors; ++i)
        fat[std::size_t(i)] = i + 1 < streamSectors ? quint32(i + 1) : kEnd;
    fat[dirSector] = kEnd;
    // Table and DIFAT sectors are marked with their own codes instead of being chained, which
    // keeps them from being taken as free.
    for (int i = 0; i < fatSectors; ++i)
        fat[firstFat + quint32(i)] = kFatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[firstDifat + quint32(i)] = kDifatSector;

    QByteArray out;
    out.reserve(kSector * (2 + streamSectors + fatSectors + difatSectors));
    out += QByteArray::fromHex("D0CF11E0A1B11AE1");
    out.append(16, '\0');                   // class id
    u16(out, 0x003E);
    u16(out, 0x0003);                       // version 3: 512-byte sectors
    u16(out, 0xFFFE);                       // little-endian
    u16(out, 9);                            // 2^9 = 512
    u16(out, 6);                            // mini sectors of 64
    out.append(6, '\0');
    u32(out, 0);                            // directory sectors (not counted in version 3)
    u32(out, quint32(fatSectors));
    u32(out, dirSector);
    u32(out, 0);
    u32(out, 4096);                         // mini stream cut-off
    u32(out, kEnd);                         // no mini allocation table
    u32(out, 0);
    u32(out, difatSectors ? firstDifat : kEnd);
    u32(out, quint32(difatSectors));
    // The fields above take 76 bytes and these 109 entries 436, which completes the 512-byte
    // header. Sector 0 therefore starts at file offset 512.
    for (int i = 0; i < 109; ++i)
        u32(out, i < fatSectors ? firstFat + quint32(i) : kFree);

    out += stream;

    // Appends one directory entry of exactly 128 bytes. The name is padded to 64 bytes and its
    // length counts the terminator: "Workbook" gives (8 + 1) * 2 = 18.
    auto entry = [&](const QString& name, unsigned type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            u16(e, c.unicode());
        e.append(64 - e.size(), '\0');
        u16(e, name.isEmpty() ? 0 : unsigned(name.size() + 1) * 2);
        u8(e, type);
        u8(e, name.isEmpty() ? 0 : 1);     // black
        u32(e, kNoStream);
        u32(e, kNoStream);
        u32(e, child);
        e.append(16 + 4 + 8 + 8, '\0');     // class id, state, times
        u32(e, start);
        u32(e, size);
        u32(e, 0);
        out += e;
    };
    // The root's child is entry 1, the stream below. It has no start sector because there is no
    // mini stream.
    entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    entry(QStringLiteral("Workbook"), 2, kNoStream, 0, streamSize);
    // Two unused entries fill the directory sector: 4 * 128 = 512.
    entry({}, 0, kNoStream, 0, 0);
    entry({}, 0, kNoStream, 0, 0);

    for (quint32 v : fat)
        u32(out, v);
    // Continues the header's list: the first DIFAT sector starts at table sector 109, the second
    // at 236. The last slot links to the next one or ends the chain.
    for (int d = 0; d < difatSectors; ++d) {
        for (int i = 0; i < 127; ++i) {
            const int fatIndex = 109 + d * 127 + i;
            u32(out, fatIndex < fatSectors ? firstFat + quint32(fatIndex) : kFree);
        }
        u32(out, d + 1 < difatSectors ? firstDifat + quint32(d + 1) : kEnd);
    }
    return out;
}

} // namespace

// Excel allows 31 characters in a sheet name.
XlsWorkbook::XlsWorkbook(const QString& sheetName)
    : sheetName_(sheetName.isEmpty() ? QStringLiteral("Sheet1") : sheetName.left(31))
{
}

// Rows and columns count from 0, so 65535 and 255 are the last ones accepted.
void XlsWorkbook::Check(int row, int col) const
{
    if (row < 0 || row >= MaxRows || col < 0 || col >= MaxColumns)
        throw core::Exception(QStringLiteral("O formato XLS comporta no máximo %1 linhas e %2 colunas; "
                                             "salve a planilha como XLSX.")
                                  .arg(MaxRows)
                                  .arg(MaxColumns));
}

// Returns the XF index for a format and weight, adding the pair on first use. The number format is
// shared between weights: "0.00" plain, then bold, on a new workbook gives format 164 both times
// but XF 16 and 17.
int XlsWorkbook::Style(const QString& numberFormat, bool bold)
{
    if (numberFormat.isEmpty() && !bold)
        return kDefaultCellXf;
    const auto key = std::make_pair(numberFormat, bold);
    if (auto it = styleIndex_.find(key); it != styleIndex_.end())
        return it->second;
    int format = 0;
    if (!numberFormat.isEmpty()) {
        auto f = std::find(formats_.begin(), formats_.end(), numberFormat);
        if (f == formats_.end())
            f = formats_.insert(formats_.end(), numberFormat);
        format = kFirstCustomFormat + int(f - formats_.begin());
    }
    styles_.emplace_back(format, bold);
    const int index = kDefaultCellXf + int(styles_.size());
    styleIndex_[key] = index;
    return index;
}

void XlsWorkbook::Text(int row, int col, const QString& text, bool bold)
{
    Check(row, col);
    // A cell holds at most 32767 characters.
    const QString value = text.left(32767);
    // The text is cut before it is looked up, so texts that differ only past the limit share one
    // entry. For a known text emplace changes nothing and returns the existing index.
    auto [it, added] = stringIndex_.emplace(value, int(strings_.size()));
    if (added)
        strings_.push_back(value);
    cells_.push_back(Cell{row, col, Style({}, bold), true, 0, it->second});
}

void XlsWorkbook::Number(int row, int col, double value, const QString& numberFormat, bool bold)
{
    Check(row, col);
    cells_.push_back(Cell{row, col, Style(numberFormat, bold), false, value, 0});
}

// Row 0 is passed only so that the column gets checked. 10.5 characters become 2688, and the upper
// bound 0xFF00 is 255 characters.
void XlsWorkbook::Width(int col, double chars)
{
    Check(0, col);
    widths_[col] = std::clamp(int(chars * 256), 0, 0xFF00);
}

QByteArray XlsWorkbook::Globals(int* sheetOffsetAt) const
{
    QByteArray g;
    record(g, rtBOF, bof(0x0005));
    record(g, rtCodePage, word(0x04B0));     // strings are Unicode
    record(g, rtWindowProtect, word(0));
    record(g, rtProtect, word(0));
    record(g, rtPassword, word(0));
    {
        QByteArray w;
        for (unsigned v : {0x0000u, 0x0000u, 0x3FCFu, 0x2A4Eu, 0x0038u, 0u, 0u, 1u, 0x0258u})
            u16(w, v);
        record(g, rtWindow1, w);
    }
    record(g, rtBackup, word(0));
    record(g, rtHideObj, word(0));
    record(g, rtDate1904, word(0));          // serial dates count from 1900
    record(g, rtPrecision, word(1));
    record(g, rtBookBool, word(0));
    // Four plain fonts take indexes 0 to 3. The bold one is the fifth record, yet its index is 5
    // because 4 is skipped.
    for (int i = 0; i < 4; ++i)
        record(g, rtFont, font(false));
    record(g, rtFont, font(true));
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        QByteArray f;
        // The id must follow the same sum as in Style(), 164 plus the position in formats_.
        u16(f, unsigned(kFirstCustomFormat + int(i)));
        longString(f, formats_[i]);
        record(g, rtFormat, f);
    }
    for (int i = 0; i < kStyleXfs; ++i)
        record(g, rtXF, xf(0, 0, true, i == 0 ? 0x00 : 0xF4));
    record(g, rtXF, xf(0, 0, false, 0x00));
    // These come after the 15 style records and the default cell style, so styles_[0] is XF 16, as
    // Style() handed out. Another record added before them would shift every styled cell.
    for (const auto& [format, bold] : styles_)
        record(g, rtXF, xf(bold ? kBoldFont : 0, unsigned(format), false, 0xFC));
    {
        QByteArray s;
        u16(s, 0x8000);                      // built-in style on XF 0: "Normal"
        u8(s, 0);
        u8(s, 0xFF);
        record(g, rtStyle, s);
    }
    {
        // The position is the first field of the body, so it lands right behind the four-byte
        // record header.
        QByteArray b;
        *sheetOffsetAt = int(g.size()) + 4;
        u32(b, 0);                           // the sheet's stream position, set by the caller
        u8(b, 0);                            // visible
        u8(b, 0);                            // worksheet
        shortString(b, sheetName_);
        record(g, rtBoundSheet, b);
    }
    quint32 references = 0;
    for (const Cell& c : cells_)
        references += c.text ? 1 : 0;
    const SharedStrings sst = sharedStrings(strings_, references);
    // Taken before the strings are appended, this turns the offsets within sst.out into positions
    // in the stream, which the globals begin.
    const int sstAt = int(g.size());
    g += sst.out;
    {
        // The index points at every bucket-th string. Buckets hold at least 8 and grow so that 128
        // entries suffice: 2000 strings give buckets of 16 and 125 entries.
        const int bucket = std::max<int>(8, int((strings_.size() + 127) / 128));
        QByteArray e;
        u16(e, unsigned(bucket));
        for (std::size_t i = 0; i < strings_.size(); i += std::size_t(bucket)) {
            u32(e, quint32(sstAt + sst.starts[i].first + sst.starts[i].second));
            u16(e, unsigned(sst.starts[i].second));
            u16(e, 0);
        }
        record(g, rtExtSST, e);
    }
    record(g, rtEOF, {});
    return g;
}

QByteArray XlsWorkbook::Sheet() const
{
    // Row order, and the last value written to a cell wins.
    std::vector<Cell> cells = cells_;
    // The sort must be stable: writes to the same cell keep their order, so the later one replaces
    // the earlier below.
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return std::tie(a.row, a.col) < std::tie(b.row, b.col); });
    std::vector<Cell> unique;
    unique.reserve(cells.size());
    for (const Cell& c : cells) {
        if (!unique.empty() && unique.back().row == c.row && unique.back().col == c.col)
            unique.back() = c;
        else
            unique.push_back(c);
    }

    QByteArray s;
    record(s, rtBOF, bof(0x0010));
    for (const auto& [col, width] : widths_) {
        QByteArray c;
        // First and last column of the range are the same, as each width gets its own record.
        u16(c, unsigned(col));
        u16(c, unsigned(col));
        u16(c, unsigned(width));
        u16(c, kDefaultCellXf);
        u16(c, 0);
        u16(c, 0);
        record(s, rtColInfo, c);
    }
    {
        // The ends are exclusive: cells in A1 and C5 give rows 0 to 5 and columns 0 to 3. The
        // starting values make an empty sheet come out as all zeros.
        int lastRow = -1, firstCol = MaxColumns, lastCol = -1;
        for (const Cell& c : unique) {
            lastRow = std::max(lastRow, c.row);
            firstCol = std::min(firstCol, c.col);
            lastCol = std::max(lastCol, c.col);
        }
        QByteArray d;
        u32(d, 0);
        u32(d, quint32(lastRow + 1));
        u16(d, unique.empty() ? 0 : unsigned(firstCol));
        u16(d, unsigned(lastCol + 1));
        u16(d, 0);
        record(s, rtDimensions, d);
    }
    for (const Cell& c : unique) {
        QByteArray r;
        u16(r, unsigned(c.row));
        u16(r, unsigned(c.col));
        u16(r, unsigned(c.xf));
        // A text cell carries only its index in the shared strings; a number is stored in the
        // record itself.
        if (c.text) {
            u32(r, quint32(c.string));
            record(s, rtLabelSst, r);
        } else {
            f64(r, c.number);
            record(s, rtNumber, r);
        }
    }
    {
        QByteArray w;
        u16(w, 0x06B6);                      // grid lines, headings, zeros, outline, selected and active
        u16(w, 0);
        u16(w, 0);
        u16(w, 0x40);                        // grid line colour: automatic
        u16(w, 0);
        u16(w, 0);
        u16(w, 0);
        u32(w, 0);
        record(s, rtWindow2, w);
    }
    record(s, rtEOF, {});
    return s;
}

// The sheet starts where the globals end, so their size is its position. It has to be patched in
// before Sheet() is appended, and it counts from the start of the stream, not of the file.
QByteArray XlsWorkbook::Bytes() const
{
    int sheetOffsetAt = 0;
    QByteArray stream = Globals(&sheetOffsetAt);
    put32(stream, sheetOffsetAt, quint32(stream.size()));
    stream += Sheet();
    return compoundFile(std::move(stream));
}

void XlsWorkbook::Save(const QString& path) const
{
    const QByteArray bytes = Bytes();
    // QSaveFile writes to a temporary file and replaces the target in commit(). A failed open, a
    // short write or a failed commit throws, and the existing file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}

} // namespace ui
