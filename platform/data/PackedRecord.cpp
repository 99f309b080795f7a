#include "platform/data/PackedRecord.h"
#include "platform/core/TDateTime.h"
#include "server/WideNumber.h"

#include <QStringEncoder>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace db {

namespace {

struct Header {
    qint32 count;
    qint32 size;     // of the whole record
};
static_assert(sizeof(Header) == 8, "slotsOffset counts on an 8-byte header");

struct Span {
    quint32 offset;
    quint32 length;  // in bytes
};

} // namespace

PackedRecord::Tag PackedRecord::tagOf(const QVariant& v)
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
        if (v.userType() == qMetaTypeId<server::WideNumber>())
            return Wide;
        return v.userType() == qMetaTypeId<core::TDateTime>() ? Date : Text;
    }
}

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

} // namespace

void* allocateLarge(std::size_t size)
{
    return size >= kHuge ? mapHuge(roundToHuge(size)) : ::operator new(size);
}

void freeLarge(void* p, std::size_t size)
{
    if (size >= kHuge)
        munmap(p, roundToHuge(size));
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
    return Block{mapHuge(size), size, true};
}

void RecordArena::free(const Block& block)
{
    if (block.mapped)
        munmap(block.data, block.size);
    else
        delete[] block.data;
}

char* RecordArena::allocate(std::size_t size)
{
    size = (size + 7) & ~std::size_t(7);
    while (size > left_) {
        if (next_ && current_ + 1 < blocks_.size()) {
            ++current_;
        } else if (!next_ && !blocks_.empty()) {
            current_ = 0;
        } else {
            blocks_.push_back(newBlock(size));
            current_ = blocks_.size() - 1;
        }
        next_ = blocks_[current_].data;
        left_ = blocks_[current_].size;
    }
    char* out = next_;
    next_ += size;
    left_ -= size;
    return out;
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

// ---------------------------------------------------------------- builder

void PackedRecord::Builder::grow(qsizetype extra)
{
    const qsizetype capacity = std::max(capacity_ * 2, used_ + extra);
    std::unique_ptr<char[]> grown(new char[size_t(capacity)]);
    if (used_)
        std::memcpy(grown.get(), buffer_.get(), size_t(used_));
    tags_ = reinterpret_cast<unsigned char*>(grown.get()) + (tags_ ? tags_ - reinterpret_cast<unsigned char*>(buffer_.get()) : 0);
    slots_ = grown.get() + (slots_ ? slots_ - buffer_.get() : 0);
    buffer_ = std::move(grown);
    capacity_ = capacity;
}

void PackedRecord::Builder::start(int count)
{
    used_ = 0;
    const qsizetype fixed = slotsOffset(count) + qsizetype(count) * 8;
    if (fixed > capacity_)
        grow(fixed);
    char* base = buffer_.get();
    *reinterpret_cast<Header*>(base) = Header{count, 0};
    tags_ = reinterpret_cast<unsigned char*>(base + sizeof(Header));
    slots_ = base + slotsOffset(count);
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
    switch (tagOf(v)) {
    case Null: { const qint64 zero = 0; put(index, Null, &zero); return; }
    case Double: setDouble(index, v.toDouble()); return;
    case Int: { const qint64 n = v.toLongLong(); put(index, Int, &n); return; }
    case LongLong: setLongLong(index, v.toLongLong()); return;
    case Bool: { const qint64 n = v.toLongLong(); put(index, Bool, &n); return; }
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
    case Wide: setWideNumber(index, v.value<server::WideNumber>().stored); return;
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
    case Wide: {
        Span s; std::memcpy(&s, slot, 8);
        return server::wideNumberValue(QByteArray(base + s.offset, qsizetype(s.length)));
    }
    default: return QVariant();
    }
}

bool PackedRecord::readNumber(int index, double& out) const
{
    if (!data_ || index < 0 || index >= count())
        return false;
    const char* slot = data_ + slotsOffset(count()) + index * 8;
    switch (Tag(reinterpret_cast<const unsigned char*>(data_ + sizeof(Header))[index])) {
    case Null: out = 0; return true;
    case Double: case Date: std::memcpy(&out, slot, 8); return true;
    case Int: case LongLong: case Bool: { qint64 v; std::memcpy(&v, slot, 8); out = double(v); return true; }
    default: return false;
    }
}

bool PackedRecord::readText(int index, QString& out) const
{
    if (!data_ || index < 0 || index >= count())
        return false;
    switch (Tag(reinterpret_cast<const unsigned char*>(data_ + sizeof(Header))[index])) {
    case Null: out = QString(); return true;
    case Text: {
        Span s;
        std::memcpy(&s, data_ + slotsOffset(count()) + index * 8, 8);
        out = QString::fromUtf8(data_ + s.offset, qsizetype(s.length));
        return true;
    }
    default: return false;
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
