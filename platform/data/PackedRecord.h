#pragma once
// One record of a dataset packed into a few bytes of the dataset's arena: a nibble per value for
// its kind, then each value in as few bytes as it takes. Numbers and dates with few decimals are
// varints, texts are their UTF-8 bytes (decoded only when read); a fetched record may keep only
// what its texts add to the texts of an earlier record in the same block (its base), as sorted
// codes and repeated names do. Blocks go with the arena when the dataset closes, so a large
// result stays small and cheap to build and free. Values come back out as the kind they went in.
#include <QStringView>
#include <QVariant>
#include <cstring>
#include <memory>
#include <vector>

namespace db {

// Keeps its first blocks when cleared, so that reopening a dataset reuses memory it has already
// touched instead of faulting in fresh pages for every row. A small result takes one small block;
// past the first megabytes, blocks are 2 MB asked of the kernel as huge pages where it offers
// them, so that a large result faults in one page per 2 MB rather than per 4 kB. Those blocks
// go back to a bounded pool when given up, for the next dataset to reuse.
class RecordArena {
public:
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;
    ~RecordArena() { release(); }
    // Room for up to `atMost` bytes (unaligned) at the end of the current block; commit() then
    // takes the bytes actually written.
    char* reserve(std::size_t atMost);
    void commit(std::size_t used) { next_ += used; left_ -= used; }
    // Whether `p` lies in the block that the next reserve() (of no more room) writes into.
    bool inCurrentBlock(const char* p) const;
    // Every record packed here becomes invalid; blocks past the first `keep` bytes are given back.
    void clear(std::size_t keep = 32 * 1024 * 1024);
    void release() { clear(0); }
private:
    struct Block {
        char* data;
        std::size_t size;
        bool mapped;                         // a huge-page mapping rather than heap memory
    };
    Block newBlock(std::size_t atLeast) const;
    static void free(const Block& block);
    std::vector<Block> blocks_;
    std::size_t current_ = 0;                // the block being filled
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// Memory of 2 MB or more as huge pages where the kernel offers them (see newBlock), rounded up to
// whole 2 MB; smaller sizes from the heap.
void* allocateLarge(std::size_t size);
void freeLarge(void* p, std::size_t size);

// For the vector of a large result's rows, which grows to tens of megabytes: every growth touches
// fresh memory, and one fault per 2 MB costs far less than one per 4 kB.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { freeLarge(p, n * sizeof(T)); }
    friend bool operator==(LargeBlockAllocator, LargeBlockAllocator) { return true; }
};

class PackedRecord {
public:
    class Builder;
    PackedRecord() = default;
    static PackedRecord pack(const std::vector<QVariant>& values, RecordArena& arena);

    bool empty() const { return !data_; }
    int count() const;
    QVariant value(int index) const;
    std::vector<QVariant> unpack() const;

private:
    friend class RecordReader;
    // Int, LongLong and Bool are zigzag varints; Decimal and DecimalDate a varint of the value
    // times a power of ten (the power in its low three bits), for doubles that come back exactly;
    // Double and Date the 8 bytes of any other double; Text, Bytes and Wide (a NUMBER past a
    // double's digits, as the engine's stored decimal bytes) a varint length and the bytes;
    // SharedText how many leading bytes of the base's text it keeps, then its own as Text.
    // AsciiText and AsciiShared are the same for a text of ASCII bytes only, which is read back
    // by widening each byte instead of decoding UTF-8.
    enum Tag : unsigned char { Null, Int, LongLong, Bool, Double, Decimal, Date, DecimalDate, Text, SharedText, Bytes, Wide,
                               AsciiText, AsciiShared };
    static bool isText(Tag tag) { return tag == Text || tag == AsciiText; }
    static bool isShared(Tag tag) { return tag == SharedText || tag == AsciiShared; }
    // Layout: 4 bytes of distance back to the base (0: none), a varint count, the tags two to a
    // byte, then the values.
    struct Layout;
    // The value of kind `tag` whose bytes start at `p`; `baseValue`: a SharedText's base text.
    static QVariant decode(Tag tag, const char* p, const char* baseValue);

    explicit PackedRecord(const char* data) : data_(data) {}
    const char* data_ = nullptr;             // in the arena
};

// Typed reads of one record at a time that build no QVariant: where each value starts is worked
// out once per record, so reading every field of a record is one pass over it. The record must
// outlive its reads; reset() before the arena it lives in is cleared.
class RecordReader {
public:
    void use(PackedRecord record)
    {
        if (record.data_ != data_)
            load(record.data_);
    }
    void reset();
    // False when the value is of another kind. NULL reads as 0 and as an empty text.
    bool readNumber(int index, double& out) const;   // numbers, dates (day numbers), booleans
    bool readText(int index, QString& out) const;
    QVariant value(int index) const;
private:
    void load(const char* data);
    const char* baseValue(int index) const;  // where the base's value `index` starts
    const char* data_ = nullptr;
    const unsigned char* tags_ = nullptr;
    const char* recordBase_ = nullptr;       // the record's base, if it has one
    std::vector<const char*> at_;            // where each value's bytes start
    mutable const char* base_ = nullptr;     // the base whose positions baseAt_ holds
    mutable std::vector<const char*> baseAt_;
};

// Assembles one record value by value in a scratch buffer that is reused from record to record,
// then packs it into an arena in one piece: rows read from the engine are packed without a
// QVariant or a heap allocation per value.
class PackedRecord::Builder {
public:
    void start(int count);                   // a record of `count` values, all NULL
    void setDouble(int index, double value) { put(index, Double, &value); }
    void setDate(int index, double dayNumber) { put(index, Date, &dayNumber); }
    void setInt(int index, int value) { const qint64 v = value; put(index, Int, &v); }
    void setLongLong(int index, qint64 value) { put(index, LongLong, &value); }
    void setText(int index, const char* utf8, qsizetype size) { putBytes(index, Text, utf8, size); }
    void setText(int index, QStringView text);
    void setBytes(int index, const char* data, qsizetype size) { putBytes(index, Bytes, data, size); }
    void setWideNumber(int index, const QByteArray& stored) { putBytes(index, Wide, stored.constData(), stored.size()); }
    void set(int index, const QVariant& value);   // any kind

    std::vector<QVariant> values() const;    // the record so far
    PackedRecord finish(RecordArena& arena) const;
    // For a run of fetched records: packs against the base the last records were packed against,
    // taking this record as the next base every so many records or when the arena moves on.
    PackedRecord finishShared(RecordArena& arena);
    void forgetBase() { base_ = nullptr; }   // before the arena is cleared

private:
    void put(int index, Tag tag, const void* eightBytes)
    {
        tags_[index] = tag;
        std::memcpy(slots_ + index * 8, eightBytes, 8);
    }
    void putBytes(int index, Tag tag, const char* data, qsizetype size)
    {
        if (used_ + size > capacity_)
            grow(size);
        if (size)
            std::memcpy(buffer_.get() + used_, data, size_t(size));
        const quint32 span[2] = {quint32(used_), quint32(size)};
        used_ += size;
        put(index, tag, span);
    }
    void grow(qsizetype extra);              // room for `extra` more bytes at the end
    QVariant valueAt(int index) const;
    PackedRecord encode(RecordArena& arena, const char* base) const;

    // Scratch layout: `count_` tags, then `count_` 8-byte slots (a value, or the offset and
    // length of its bytes further on), then the bytes.
    std::unique_ptr<char[]> buffer_;
    qsizetype capacity_ = 0;
    qsizetype used_ = 0;
    int count_ = 0;
    unsigned char* tags_ = nullptr;          // in buffer_
    char* slots_ = nullptr;
    const char* base_ = nullptr;             // the base of finishShared's run
    int sinceBase_ = 0;
    mutable std::vector<const char*> baseAt_;
};

} // namespace db
