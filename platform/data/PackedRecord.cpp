#include "platform/data/PackedRecord.h"
#include "platform/core/TDateTime.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace db {

namespace {

// Layout: Header, `count` tags (padded to 8), `count` 8-byte slots, then the text and blob bytes.
struct Header {
    qint32 count;
    qint32 size;     // of the whole record
};
enum Tag : unsigned char { Null, Double, Int, LongLong, Date, Bool, Text, Bytes };

struct Span {
    quint32 offset;
    quint32 length;  // in bytes
};

constexpr int alignUp(int n) { return (n + 7) & ~7; }
constexpr int slotsOffset(int count) { return alignUp(int(sizeof(Header)) + count); }

Tag tagOf(const QVariant& v)
{
    if (!v.isValid())
        return Null;
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: return Double;
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: return Int;
    case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong: return LongLong;
    case QMetaType::Bool: return Bool;
    case QMetaType::QByteArray: return Bytes;
    default:
        return v.userType() == qMetaTypeId<core::TDateTime>() ? Date : Text;
    }
}

} // namespace

// ---------------------------------------------------------------- arena

char* RecordArena::allocate(std::size_t size)
{
    size = (size + 7) & ~std::size_t(7);
    while (size > left_) {
        if (next_ && current_ + 1 < blocks_.size()) {
            ++current_;
        } else if (!next_ && !blocks_.empty()) {
            current_ = 0;
        } else {
            constexpr std::size_t kBlock = 256 * 1024;
            const std::size_t blockSize = std::max(size, kBlock);
            blocks_.push_back(Block{std::unique_ptr<char[]>(new char[blockSize]), blockSize});
            current_ = blocks_.size() - 1;
        }
        next_ = blocks_[current_].data.get();
        left_ = blocks_[current_].size;
    }
    char* out = next_;
    next_ += size;
    left_ -= size;
    return out;
}

void RecordArena::clear()
{
    current_ = 0;
    next_ = nullptr;
    left_ = 0;
}

void RecordArena::release()
{
    clear();
    blocks_.clear();
}

// ---------------------------------------------------------------- builder

char* PackedRecord::Builder::reserve(qsizetype size)
{
    if (used_ + size > capacity_) {
        const qsizetype capacity = std::max(capacity_ * 2, used_ + size);
        std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
        if (used_)
            std::memcpy(grown.get(), buffer_.get(), size_t(used_));
        buffer_ = std::move(grown);
        capacity_ = capacity;
    }
    return buffer_.get() + used_;
}

void PackedRecord::Builder::start(int count)
{
    count_ = count;
    used_ = 0;
    const qsizetype fixed = slotsOffset(count) + qsizetype(count) * 8;
    char* base = reserve(fixed);
    *reinterpret_cast<Header*>(base) = Header{count, 0};
    std::memset(base + sizeof(Header), Null, size_t(count));
    used_ = fixed;
}

void PackedRecord::Builder::setSlot(int index, unsigned char tag, const void* eightBytes)
{
    char* base = buffer_.get();
    reinterpret_cast<unsigned char*>(base + sizeof(Header))[index] = tag;
    std::memcpy(base + slotsOffset(count_) + index * 8, eightBytes, 8);
}

void PackedRecord::Builder::setDouble(int index, double value) { setSlot(index, Double, &value); }
void PackedRecord::Builder::setDate(int index, double dayNumber) { setSlot(index, Date, &dayNumber); }

void PackedRecord::Builder::setInt(int index, int value)
{
    const qint64 v = value;
    setSlot(index, Int, &v);
}

void PackedRecord::Builder::setLongLong(int index, qint64 value) { setSlot(index, LongLong, &value); }

void PackedRecord::Builder::setText(int index, const char* utf8, qsizetype size)
{
    std::memcpy(reserve(size), utf8, size_t(size));
    const Span span{quint32(used_), quint32(size)};
    used_ += size;
    setSlot(index, Text, &span);
}

void PackedRecord::Builder::setText(int index, QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* out = reserve(encoder.requiredSpace(text.size()));
    const qsizetype size = encoder.appendToBuffer(out, text) - out;
    const Span span{quint32(used_), quint32(size)};
    used_ += size;
    setSlot(index, Text, &span);
}

void PackedRecord::Builder::setBytes(int index, const char* data, qsizetype size)
{
    if (size)
        std::memcpy(reserve(size), data, size_t(size));
    const Span span{quint32(used_), quint32(size)};
    used_ += size;
    setSlot(index, Bytes, &span);
}

void PackedRecord::Builder::set(int index, const QVariant& v)
{
    switch (tagOf(v)) {
    case Null: { const qint64 zero = 0; setSlot(index, Null, &zero); return; }
    case Double: setDouble(index, v.toDouble()); return;
    case Int: { const qint64 n = v.toLongLong(); setSlot(index, Int, &n); return; }
    case LongLong: setLongLong(index, v.toLongLong()); return;
    case Bool: { const qint64 n = v.toLongLong(); setSlot(index, Bool, &n); return; }
    case Date: setDate(index, v.value<core::TDateTime>().value); return;
    case Text:
        // Texts other than QString (a rare kind a field did not convert) are stored as their text.
        if (v.typeId() == QMetaType::QString)
            setText(index, QStringView(*static_cast<const QString*>(v.constData())));
        else
            setText(index, QStringView(v.toString()));
        return;
    case Bytes: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        setBytes(index, b.constData(), b.size());
        return;
    }
    }
}

PackedRecord PackedRecord::Builder::view() const
{
    reinterpret_cast<Header*>(buffer_.get())->size = qint32(used_);
    return PackedRecord(buffer_.get());
}

PackedRecord PackedRecord::Builder::finish(RecordArena& arena) const
{
    reinterpret_cast<Header*>(buffer_.get())->size = qint32(used_);
    char* out = arena.allocate(size_t(used_));
    std::memcpy(out, buffer_.get(), size_t(used_));
    return PackedRecord(out);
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
    return data_ ? reinterpret_cast<const Header*>(data_)->count : 0;
}

QVariant PackedRecord::value(int index) const
{
    if (!data_ || index < 0 || index >= count())
        return QVariant();
    const char* base = data_;
    const int n = count();
    const char* slot = base + slotsOffset(n) + index * 8;
    switch (Tag(reinterpret_cast<const unsigned char*>(base + sizeof(Header))[index])) {
    case Double: { double d; std::memcpy(&d, slot, 8); return d; }
    case Int: { qint64 v; std::memcpy(&v, slot, 8); return int(v); }
    case LongLong: { qint64 v; std::memcpy(&v, slot, 8); return qlonglong(v); }
    case Bool: { qint64 v; std::memcpy(&v, slot, 8); return v != 0; }
    case Date: { double d; std::memcpy(&d, slot, 8); return QVariant::fromValue(core::TDateTime(d)); }
    case Text: {
        Span s; std::memcpy(&s, slot, 8);
        return QString::fromUtf8(base + s.offset, qsizetype(s.length));
    }
    case Bytes: {
        Span s; std::memcpy(&s, slot, 8);
        return QByteArray(base + s.offset, qsizetype(s.length));
    }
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

} // namespace db
