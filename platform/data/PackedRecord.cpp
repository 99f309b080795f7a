#include "platform/data/PackedRecord.h"
#include "platform/core/TDateTime.h"
#include "server/WideNumber.h"

#include <QStringEncoder>

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace db {


// ---------------------------------------------------------------- arena

namespace {

constexpr std::size_t kHuge = 2 * 1024 * 1024;

std::size_t roundToHuge(std::size_t size) { return (size + kHuge - 1) & ~(kHuge - 1); }

// `size` bytes (a multiple of 2 MB) on a 2 MB boundary, which huge pages need.
char* mapHuge(std::size_t size)
{
    // Mapped with room to spare, then trimmed.
    void* raw = mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<char*>(raw);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + kHuge - 1) & ~std::uintptr_t(kHuge - 1));
    if (aligned > base)
        munmap(base, std::size_t(aligned - base));
    if (const std::size_t tail = std::size_t((base + size + kHuge) - (aligned + size)))
        munmap(aligned + size, tail);
    madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

// Large blocks that closed datasets gave back, kept for the next ones: a fresh mapping costs a
// page fault (and the zeroing of its page) per page touched, which dominated the first open of a
// large result. What is kept is marked free to the kernel, which may take it back under memory
// pressure; taken again before that, it costs nothing.
class LargeBlockPool {
public:
    char* take(std::size_t size)
    {
        {
            std::lock_guard guard(mutex_);
            for (std::size_t i = kept_.size(); i-- > 0;)
                if (kept_[i].second == size) {
                    char* p = kept_[i].first;
                    kept_.erase(kept_.begin() + std::ptrdiff_t(i));
                    keptBytes_ -= size;
                    return p;
                }
        }
        return mapHuge(size);
    }
    void give(char* p, std::size_t size)
    {
        {
            std::lock_guard guard(mutex_);
            if (keptBytes_ + size <= kKeep) {
                madvise(p, size, MADV_FREE);
                kept_.emplace_back(p, size);
                keptBytes_ += size;
                return;
            }
        }
        munmap(p, size);
    }
private:
    static constexpr std::size_t kKeep = 256 * 1024 * 1024;
    std::mutex mutex_;
    std::vector<std::pair<char*, std::size_t>> kept_;
    std::size_t keptBytes_ = 0;
};

LargeBlockPool& largeBlocks()
{
    static auto* pool = new LargeBlockPool();   // never destroyed: datasets may close during exit
    return *pool;
}

} // namespace

void* allocateLarge(std::size_t size)
{
    return size >= kHuge ? largeBlocks().take(roundToHuge(size)) : ::operator new(size);
}

void freeLarge(void* p, std::size_t size)
{
    if (size >= kHuge)
        largeBlocks().give(static_cast<char*>(p), roundToHuge(size));
    else
        ::operator delete(p);
}

RecordArena::Block RecordArena::newBlock(std::size_t atLeast) const
{
    // 64 kB, then 256 kB and 1 MB from the heap; 2 MB huge pages after that.
    const std::size_t n = blocks_.size();
    if (n < 3 && atLeast <= (std::size_t(64 * 1024) << (2 * n))) {
        const std::size_t size = std::size_t(64 * 1024) << (2 * n);
        return Block{new char[size], size, false};
    }
    const std::size_t size = roundToHuge(atLeast);
    return Block{static_cast<char*>(allocateLarge(size)), size, true};
}

void RecordArena::free(const Block& block)
{
    if (block.mapped)
        freeLarge(block.data, block.size);
    else
        delete[] block.data;
}

char* RecordArena::reserve(std::size_t atMost)
{
    while (atMost > left_) {
        if (next_ && current_ + 1 < blocks_.size()) {
            ++current_;
        } else if (!next_ && !blocks_.empty()) {
            current_ = 0;
        } else {
            blocks_.push_back(newBlock(atMost));
            current_ = blocks_.size() - 1;
        }
        next_ = blocks_[current_].data;
        left_ = blocks_[current_].size;
    }
    return next_;
}

bool RecordArena::inCurrentBlock(const char* p) const
{
    if (!next_)
        return false;
    const Block& b = blocks_[current_];
    return p >= b.data && p < b.data + b.size;
}

void RecordArena::clear(std::size_t keep)
{
    current_ = 0;
    next_ = nullptr;
    left_ = 0;
    std::size_t kept = 0;
    std::size_t n = 0;
    while (n < blocks_.size() && kept + blocks_[n].size <= keep)
        kept += blocks_[n++].size;
    for (std::size_t i = n; i < blocks_.size(); ++i)
        free(blocks_[i]);
    blocks_.resize(n);
}


// ---------------------------------------------------------------- encoding

namespace {

struct Span {
    quint32 offset;
    quint32 length;  // in bytes
};

char* putVarint(char* out, quint64 v)
{
    while (v >= 0x80) {
        *out++ = char(v | 0x80);
        v >>= 7;
    }
    *out++ = char(v);
    return out;
}

const char* getVarint(const char* in, quint64& v)
{
    quint64 out = 0;
    int shift = 0;
    for (;;) {
        const auto byte = static_cast<unsigned char>(*in++);
        out |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            break;
        shift += 7;
    }
    v = out;
    return in;
}

const char* skipVarint(const char* in)
{
    while (static_cast<unsigned char>(*in++) >= 0x80) {
    }
    return in;
}

quint64 zigzag(qint64 v) { return (quint64(v) << 1) ^ quint64(v >> 63); }
qint64 unzigzag(quint64 v) { return qint64(v >> 1) ^ -qint64(v & 1); }

constexpr double kPowersOfTen[8] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

// A double that is an integer over a power of ten of at most 7 (money, quantities, day numbers
// with hours) as that integer with the power in its low three bits; false when no such form
// gives back the very same bits.
bool decimalCode(double v, quint64& code)
{
    constexpr double kExactLimit = 4503599627370496.0;   // 2^52: every integer below is exact
    if (!(std::fabs(v) < kExactLimit))
        return false;
    for (int k = 0; k < 8; ++k) {
        const double scaled = v * kPowersOfTen[k];
        if (!(std::fabs(scaled) < kExactLimit))
            return false;
        // Whole when it survives the round trip through an integer (cheaper than std::trunc,
        // which is a library call on the baseline instruction set).
        const auto n = qint64(scaled);
        if (double(n) != scaled)
            continue;
        const double back = double(n) / kPowersOfTen[k];
        if (std::memcmp(&back, &v, sizeof v) == 0) {
            code = zigzag(n) << 3 | quint64(k);
            return true;
        }
    }
    return false;
}

double fromDecimalCode(quint64 code)
{
    return double(unzigzag(code >> 3)) / kPowersOfTen[code & 7];
}

} // namespace

// Where a packed record's parts are.
struct PackedRecord::Layout {
    const char* base = nullptr;              // the record SharedText values continue
    int count = 0;
    const unsigned char* tags = nullptr;
    const char* values = nullptr;

    explicit Layout(const char* data)
    {
        quint32 distance;
        std::memcpy(&distance, data, 4);
        base = distance ? data - distance : nullptr;
        quint64 n;
        const char* p = getVarint(data + 4, n);
        count = int(n);
        tags = reinterpret_cast<const unsigned char*>(p);
        values = p + (count + 1) / 2;
    }
    Tag tag(int index) const { return Tag((tags[index / 2] >> (index % 2 * 4)) & 0xf); }

    static const char* skip(Tag tag, const char* p)
    {
        switch (tag) {
        case Null: return p;
        case Double: case Date: return p + 8;
        case Int: case LongLong: case Bool: case Decimal: case DecimalDate: return skipVarint(p);
        case SharedText: case AsciiShared: p = skipVarint(p); [[fallthrough]];
        default: { quint64 n; p = getVarint(p, n); return p + n; }
        }
    }
    // Where each value's bytes start.
    void positions(std::vector<const char*>& at) const
    {
        at.resize(size_t(count));
        const char* p = values;
        for (int i = 0; i < count; ++i) {
            at[size_t(i)] = p;
            p = skip(tag(i), p);
        }
    }
    const char* position(int index) const
    {
        const char* p = values;
        for (int i = 0; i < index; ++i)
            p = skip(tag(i), p);
        return p;
    }
};

namespace {

// The bytes of a Text value at `p`.
QByteArrayView textAt(const char* p)
{
    quint64 n;
    p = getVarint(p, n);
    return QByteArrayView(p, qsizetype(n));
}

// How many leading bytes of the first `limit` of `a` and `b` are the same.
qsizetype commonPrefix(const char* a, const char* b, qsizetype limit)
{
    qsizetype n = 0;
    for (; n + 8 <= limit; n += 8) {
        quint64 x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + std::countr_zero(x ^ y) / 8;   // little-endian: the first byte is lowest
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// Whether every byte of `text` is ASCII.
bool isAscii(const char* text, qsizetype size)
{
    quint64 any = 0;
    qsizetype n = 0;
    for (; n + 8 <= size; n += 8) {
        quint64 x;
        std::memcpy(&x, text + n, 8);
        any |= x;
    }
    for (; n < size; ++n)
        any |= static_cast<unsigned char>(text[n]);
    return (any & 0x8080808080808080ULL) == 0;
}

// ASCII bytes as a text: each byte is its character.
QString asciiText(QByteArrayView head, QByteArrayView tail = {})
{
    QString out(head.size() + tail.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (const char c : head)
        *d++ = char16_t(static_cast<unsigned char>(c));
    for (const char c : tail)
        *d++ = char16_t(static_cast<unsigned char>(c));
    return out;
}

// An AsciiShared value at `p`: the first bytes of the base's text, then its own.
QString sharedAsciiText(const char* p, QByteArrayView baseText)
{
    quint64 kept;
    p = getVarint(p, kept);
    return asciiText(baseText.first(qsizetype(kept)), textAt(p));
}

// A SharedText value at `p`, decoded: the first bytes of the base's text, then its own.
QString sharedText(const char* p, QByteArrayView baseText)
{
    quint64 kept;
    p = getVarint(p, kept);
    const QByteArrayView own = textAt(p);
    const qsizetype size = qsizetype(kept) + own.size();
    char small[256];
    std::unique_ptr<char[]> large;
    char* whole = size <= qsizetype(sizeof small) ? small : (large.reset(new char[size_t(size)]), large.get());
    std::memcpy(whole, baseText.data(), size_t(kept));
    if (!own.isEmpty())
        std::memcpy(whole + kept, own.data(), size_t(own.size()));
    return QString::fromUtf8(whole, size);
}

} // namespace

// ---------------------------------------------------------------- builder

void PackedRecord::Builder::grow(qsizetype extra)
{
    const qsizetype capacity = std::max(capacity_ * 2, used_ + extra);
    std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
    if (used_)
        std::memcpy(grown.get(), buffer_.get(), size_t(used_));
    tags_ = reinterpret_cast<unsigned char*>(grown.get());
    slots_ = grown.get() + (slots_ ? slots_ - buffer_.get() : 0);
    buffer_ = std::move(grown);
    capacity_ = capacity;
}

void PackedRecord::Builder::start(int count)
{
    used_ = 0;
    count_ = count;
    const qsizetype slotsAt = (count + 7) & ~7;
    const qsizetype fixed = slotsAt + qsizetype(count) * 8;
    if (fixed > capacity_)
        grow(fixed);
    tags_ = reinterpret_cast<unsigned char*>(buffer_.get());
    slots_ = buffer_.get() + slotsAt;
    std::memset(tags_, Null, size_t(count));
    used_ = fixed;
}

void PackedRecord::Builder::setText(int index, QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const qsizetype room = encoder.requiredSpace(text.size());
    if (used_ + room > capacity_)
        grow(room);
    char* out = buffer_.get() + used_;
    const qsizetype size = encoder.appendToBuffer(out, text) - out;
    const Span span{quint32(used_), quint32(size)};
    used_ += size;
    put(index, Text, &span);
}

void PackedRecord::Builder::set(int index, const QVariant& v)
{
    if (!v.isValid()) {
        const qint64 zero = 0;
        put(index, Null, &zero);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: setDouble(index, v.toDouble()); return;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: setInt(index, v.toInt()); return;
    case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: setLongLong(index, v.toLongLong()); return;
    case QMetaType::Bool: { const qint64 n = v.toBool(); put(index, Bool, &n); return; }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        setBytes(index, b.constData(), b.size());
        return;
    }
    case QMetaType::QString: setText(index, QStringView(*static_cast<const QString*>(v.constData()))); return;
    default:
        if (v.userType() == qMetaTypeId<server::WideNumber>())
            setWideNumber(index, v.value<server::WideNumber>().stored);
        else if (v.userType() == qMetaTypeId<core::TDateTime>())
            setDate(index, v.value<core::TDateTime>().value);
        else   // a rare kind a field did not convert is kept as its text
            setText(index, QStringView(v.toString()));
    }
}

QVariant PackedRecord::Builder::valueAt(int index) const
{
    const char* slot = slots_ + index * 8;
    qint64 n;
    double d;
    Span s;
    switch (tags_[index]) {
    case Int: std::memcpy(&n, slot, 8); return int(n);
    case LongLong: std::memcpy(&n, slot, 8); return qlonglong(n);
    case Bool: std::memcpy(&n, slot, 8); return n != 0;
    case Double: std::memcpy(&d, slot, 8); return d;
    case Date: std::memcpy(&d, slot, 8); return QVariant::fromValue(core::TDateTime(d));
    case Text: std::memcpy(&s, slot, 8); return QString::fromUtf8(buffer_.get() + s.offset, qsizetype(s.length));
    case Bytes: std::memcpy(&s, slot, 8); return QByteArray(buffer_.get() + s.offset, qsizetype(s.length));
    case Wide:
        std::memcpy(&s, slot, 8);
        return server::wideNumberValue(QByteArray(buffer_.get() + s.offset, qsizetype(s.length)));
    default: return QVariant();
    }
}

std::vector<QVariant> PackedRecord::Builder::values() const
{
    std::vector<QVariant> out(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i)
        out[size_t(i)] = valueAt(i);
    return out;
}

PackedRecord PackedRecord::Builder::encode(RecordArena& arena, const char* base) const
{
    const std::size_t bound = 4 + 10 + std::size_t(count_ + 1) / 2 + std::size_t(count_) * 20 + std::size_t(used_);
    char* const out = arena.reserve(bound);
    if (base && (!arena.inCurrentBlock(base) || out - base > std::numeric_limits<qint32>::max()))
        base = nullptr;
    const quint32 distance = base ? quint32(out - base) : 0;
    std::memcpy(out, &distance, 4);
    char* p = putVarint(out + 4, quint64(count_));
    auto* tags = reinterpret_cast<unsigned char*>(p);
    std::memset(tags, 0, size_t(count_ + 1) / 2);
    p += (count_ + 1) / 2;
    std::optional<Layout> baseLayout;
    if (base)
        baseLayout.emplace(base);
    for (int i = 0; i < count_; ++i) {
        auto tag = Tag(tags_[i]);
        const char* slot = slots_ + i * 8;
        switch (tag) {
        case Null: break;
        case Int: case LongLong: case Bool: {
            qint64 n;
            std::memcpy(&n, slot, 8);
            p = putVarint(p, zigzag(n));
            break;
        }
        case Double: case Date: {
            double d;
            std::memcpy(&d, slot, 8);
            quint64 code;
            if (decimalCode(d, code)) {
                tag = tag == Double ? Decimal : DecimalDate;
                p = putVarint(p, code);
            } else {
                std::memcpy(p, &d, 8);
                p += 8;
            }
            break;
        }
        default: {   // Text, Bytes, Wide
            Span s;
            std::memcpy(&s, slot, 8);
            const char* bytes = buffer_.get() + s.offset;
            quint32 length = s.length;
            const bool ascii = tag == Text && length && isAscii(bytes, length);
            if (ascii)
                tag = AsciiText;
            if (isText(tag) && baseLayout && i < baseLayout->count && isText(baseLayout->tag(i))) {
                const QByteArrayView baseText = textAt(baseAt_[size_t(i)]);
                const auto limit = std::min<qsizetype>(baseText.size(), length);
                // A character may be split: the two parts are joined before they are decoded.
                const qsizetype kept = commonPrefix(baseText.data(), bytes, limit);
                if (kept >= 2) {
                    tag = ascii ? AsciiShared : SharedText;
                    p = putVarint(p, quint64(kept));
                    bytes += kept;
                    length -= quint32(kept);
                }
            }
            p = putVarint(p, length);
            if (length)
                std::memcpy(p, bytes, length);
            p += length;
        }
        }
        tags[i / 2] |= (unsigned char)(tag << (i % 2 * 4));
    }
    arena.commit(std::size_t(p - out));
    return PackedRecord(out);
}

PackedRecord PackedRecord::Builder::finish(RecordArena& arena) const
{
    return encode(arena, nullptr);
}

PackedRecord PackedRecord::Builder::finishShared(RecordArena& arena)
{
    // A new base every 64 records: the texts of a sorted or repetitive column stay close to it,
    // and a base costs a whole record.
    constexpr int kRun = 64;
    const PackedRecord packed = encode(arena, sinceBase_ < kRun ? base_ : nullptr);
    const Layout layout(packed.data_);
    if (layout.base && layout.base == base_) {
        ++sinceBase_;
    } else {
        base_ = packed.data_;
        sinceBase_ = 0;
        layout.positions(baseAt_);
    }
    return packed;
}

// ---------------------------------------------------------------- record

PackedRecord PackedRecord::pack(const std::vector<QVariant>& values, RecordArena& arena)
{
    // One scratch buffer per thread: packing an edited record allocates nothing once warm.
    thread_local Builder builder;
    builder.start(int(values.size()));
    for (int i = 0; i < int(values.size()); ++i)
        builder.set(i, values[size_t(i)]);
    return builder.finish(arena);
}

int PackedRecord::count() const
{
    return data_ ? Layout(data_).count : 0;
}

QVariant PackedRecord::value(int index) const
{
    if (!data_ || index < 0 || index >= count())
        return QVariant();
    const Layout layout(data_);
    const Tag tag = layout.tag(index);
    return decode(tag, layout.position(index), isShared(tag) ? Layout(layout.base).position(index) : nullptr);
}

QVariant PackedRecord::decode(Tag tag, const char* p, const char* baseValue)
{
    quint64 v;
    double d;
    switch (tag) {
    case Int: getVarint(p, v); return int(unzigzag(v));
    case LongLong: getVarint(p, v); return qlonglong(unzigzag(v));
    case Bool: getVarint(p, v); return v != 0;
    case Double: std::memcpy(&d, p, 8); return d;
    case Date: std::memcpy(&d, p, 8); return QVariant::fromValue(core::TDateTime(d));
    case Decimal: getVarint(p, v); return fromDecimalCode(v);
    case DecimalDate: getVarint(p, v); return QVariant::fromValue(core::TDateTime(fromDecimalCode(v)));
    case Text: return QString::fromUtf8(textAt(p));
    case AsciiText: return asciiText(textAt(p));
    case SharedText: return sharedText(p, textAt(baseValue));
    case AsciiShared: return sharedAsciiText(p, textAt(baseValue));
    case Bytes: return textAt(p).toByteArray();
    case Wide: return server::wideNumberValue(textAt(p).toByteArray());
    default: return QVariant();
    }
}

std::vector<QVariant> PackedRecord::unpack() const
{
    std::vector<QVariant> out(static_cast<size_t>(count()));
    for (int i = 0; i < int(out.size()); ++i)
        out[size_t(i)] = value(i);
    return out;
}

// ---------------------------------------------------------------- reader

void RecordReader::load(const char* data)
{
    data_ = data;
    if (!data_) {
        at_.clear();
        return;
    }
    const PackedRecord::Layout layout(data_);
    layout.positions(at_);
    tags_ = layout.tags;
    recordBase_ = layout.base;
}

void RecordReader::reset()
{
    data_ = nullptr;
    tags_ = nullptr;
    recordBase_ = nullptr;
    base_ = nullptr;
    at_.clear();
    baseAt_.clear();
}

bool RecordReader::readNumber(int index, double& out) const
{
    if (index < 0 || index >= int(at_.size()))
        return false;
    const char* p = at_[size_t(index)];
    quint64 v;
    switch ((tags_[index / 2] >> (index % 2 * 4)) & 0xf) {
    case PackedRecord::Null: out = 0; return true;
    case PackedRecord::Double: case PackedRecord::Date: std::memcpy(&out, p, 8); return true;
    case PackedRecord::Decimal: case PackedRecord::DecimalDate: getVarint(p, v); out = fromDecimalCode(v); return true;
    case PackedRecord::Int: case PackedRecord::LongLong: getVarint(p, v); out = double(unzigzag(v)); return true;
    case PackedRecord::Bool: getVarint(p, v); out = double(v != 0); return true;
    default: return false;
    }
}

const char* RecordReader::baseValue(int index) const
{
    if (base_ != recordBase_) {
        base_ = recordBase_;
        PackedRecord::Layout(base_).positions(baseAt_);
    }
    return baseAt_[size_t(index)];
}

QVariant RecordReader::value(int index) const
{
    if (index < 0 || index >= int(at_.size()))
        return QVariant();
    const auto tag = PackedRecord::Tag((tags_[index / 2] >> (index % 2 * 4)) & 0xf);
    return PackedRecord::decode(tag, at_[size_t(index)], PackedRecord::isShared(tag) ? baseValue(index) : nullptr);
}

bool RecordReader::readText(int index, QString& out) const
{
    if (index < 0 || index >= int(at_.size()))
        return false;
    const char* p = at_[size_t(index)];
    switch ((tags_[index / 2] >> (index % 2 * 4)) & 0xf) {
    case PackedRecord::Null: out = QString(); return true;
    case PackedRecord::Text: out = QString::fromUtf8(textAt(p)); return true;
    case PackedRecord::AsciiText: out = asciiText(textAt(p)); return true;
    case PackedRecord::SharedText: out = sharedText(p, textAt(baseValue(index))); return true;
    case PackedRecord::AsciiShared: out = sharedAsciiText(p, textAt(baseValue(index))); return true;
    default: return false;
    }
}

} // namespace db
