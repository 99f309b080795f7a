#pragma once
// One record of a dataset packed into a few bytes of the dataset's arena: a byte per value for
// its kind, then each value in as few bytes as it takes. Numbers and dates with few decimals are
// whole numbers of as many bytes as they need, texts their Latin-1 or UTF-8 bytes (decoded only
// when read); a fetched record may keep only what its texts add to the texts of an earlier record
// in the same block (its base), as sorted codes and repeated names do. Blocks go with the arena when the dataset closes, so a large
// result stays small and cheap to build and free. Values come back out as the kind they went in.
#include "platform/data/RecordCoding.h"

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
    std::size_t room() const { return left_; }   // from what reserve() gave to the block's end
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
    PackedRecord() = default;
    static PackedRecord pack(const std::vector<QVariant>& values, RecordArena& arena);

    bool empty() const { return !data_; }
    bool operator==(const PackedRecord&) const = default;
    int count() const;
    QVariant value(int index) const;
    std::vector<QVariant> unpack() const;

private:
    friend class RecordReader;
    friend class RecordWriter;
    // Int, LongLong and Bool are zigzag integers; Decimal and DecimalDate an integer of the value
    // times a power of ten (the power in its low three bits), for doubles that come back exactly,
    // each in as few little-endian bytes as it takes, its width in the high half of its tag byte;
    // Double and Date the 8 bytes of any other double; Text, Bytes and Wide (a NUMBER past a
    // double's digits, as the engine's stored decimal bytes) a varint length and the bytes;
    // SharedText how many leading bytes of the base's text it keeps, then its own as Text.
    // Latin1Text and Latin1Shared are the same for a text whose characters all lie within
    // Latin-1 (plain ASCII, and the accented letters of Portuguese), kept one byte a character
    // and read back by widening each byte instead of decoding UTF-8. What a shared text keeps of
    // its base is bytes: the same bytes, whatever they meant in the base.
    enum Tag : unsigned char { Null, Int, LongLong, Bool, Double, Decimal, Date, DecimalDate, Text, SharedText, Bytes, Wide,
                               Latin1Text, Latin1Shared };
    static bool isText(Tag tag) { return tag == Text || tag == Latin1Text; }
    static bool isShared(Tag tag) { return tag == SharedText || tag == Latin1Shared; }
    // Layout: 4 bytes of distance back to the base (0: none), a varint count, a tag byte per value
    // (its kind in the low half), then the values.
    struct Layout;
    // The value of kind `tag` whose bytes start at `p`; `baseValue`: a SharedText's base text.
    static QVariant decode(unsigned char tagByte, const char* p, const char* baseValue);

    explicit PackedRecord(const char* data) : data_(data) {}
    const char* data_ = nullptr;             // in the arena
};

// Typed reads of one record at a time that build no QVariant: the record is gone through once
// when it is first read, working out where each value starts and what each number is, so that
// reading every field of a record is one pass over it. The record must outlive its reads;
// reset() before the arena it lives in is cleared.
class RecordReader {
public:
    // What the reader knows of one value once the record is gone through.
    struct Value {
        union {
            double number;                   // when isNumber
            struct {
                quint32 size;                // of its own bytes
                quint32 kept;                // bytes of the base's text it begins with
            } text;                          // texts and bytes
        };
        const char* at;                      // where its bytes start (a text's: its own bytes)
        unsigned char tagByte;               // its kind and width
        bool isNumber;
        PackedRecord::Tag tag() const { return PackedRecord::Tag(tagByte & 0xf); }
    };

    bool holds(PackedRecord record) const { return record.data_ == data_; }
    void use(PackedRecord record)
    {
        if (record.data_ != data_)
            load(record.data_);
    }
    // The record with its values as its writer gave them (see RecordWriter::start), so that a
    // record read right after it was fetched is not gone through again.
    void use(PackedRecord record, const Value* written);
    void reset();
    // False when the value is of another kind. NULL reads as 0 and as an empty text.
    bool readNumber(int index, double& out) const   // numbers, dates (day numbers), booleans
    {
        if (unsigned(index) >= unsigned(count_) || !values_[index].isNumber)
            return false;
        out = values_[index].number;
        return true;
    }
    bool readText(int index, QString& out) const;
    QVariant value(int index) const;
private:
    void load(const char* data);
    bool readOtherText(int index, QString& out) const;   // texts that are not Latin-1
    QByteArrayView baseText(int index) const   // the base's text `index`
    {
        if (base_ != recordBase_)
            loadBase();
        return baseTexts_[size_t(index)];
    }
    void loadBase() const;
    const char* data_ = nullptr;
    const char* recordBase_ = nullptr;       // the record's base, if it has one
    const Value* values_ = nullptr;          // count_ of them: loaded_'s, or a writer's
    int count_ = 0;
    std::vector<Value> loaded_;
    mutable const char* base_ = nullptr;     // the base whose texts baseTexts_ holds
    mutable std::vector<QByteArrayView> baseTexts_;
};

// Packs one record straight into an arena, each value encoded as it is set: rows read from the
// engine are packed in one pass, without a QVariant, a scratch copy or a heap allocation per
// value. Values are set in increasing index order, each at most once; the others stay NULL.
class RecordWriter {
public:
    // Begins a record of `count` values at the end of `arena`. `shared`: one of a run of fetched
    // records, whose texts may be kept as what they add to the texts of a recent record (a base)
    // in the same block; finish() takes a new base every so many records or when the arena moves on.
    // `written`: room for `count` values, filled as a reader would find them (valid only while
    // writtenIntact() after finish()).
    void start(RecordArena& arena, int count, bool shared = false, RecordReader::Value* written = nullptr);
    bool writtenIntact() const { return written_ != nullptr; }
    [[gnu::always_inline]] void setDouble(int index, double value) { putNumber(index, PackedRecord::Double, value); }
    [[gnu::always_inline]] void setDate(int index, double dayNumber) { putNumber(index, PackedRecord::Date, dayNumber); }
    // A whole number (or whole day) read as an integer, kept as setDouble (setDate) keeps it
    // without working out its form.
    [[gnu::always_inline]] void setWholeDouble(int index, qint64 value) { putWhole(index, PackedRecord::Double, value); }
    [[gnu::always_inline]] void setWholeDate(int index, qint64 dayNumber) { putWhole(index, PackedRecord::Date, dayNumber); }
    void setInt(int index, int value) { putInteger(index, PackedRecord::Int, value); }
    void setLongLong(int index, qint64 value) { putInteger(index, PackedRecord::LongLong, value); }
    void setBool(int index, bool value) { putInteger(index, PackedRecord::Bool, value); }
    void setText(int index, const char* utf8, qsizetype size);
    void setText(int index, QStringView text);
    void setBytes(int index, const char* data, qsizetype size) { putBytes(index, PackedRecord::Bytes, data, size); }
    void setWideNumber(int index, const QByteArray& stored) { putBytes(index, PackedRecord::Wide, stored.constData(), stored.size()); }
    void set(int index, const QVariant& value);   // any kind
    PackedRecord finish();
    void forgetBase() { base_ = nullptr; }   // before the arena is cleared

private:
    using Tag = PackedRecord::Tag;
    [[gnu::always_inline]] void claim(int index)
    {
        // Values mostly come one after another: a skipped or misplaced one is handled out of line.
        if (index != next_ || index >= count_) [[unlikely]]
            claimAfterGap(index);
        next_ = index + 1;
    }
    void claimAfterGap(int index);
    void writtenNulls(int from, int to);   // values left unset
    [[noreturn]] void outOfOrder(int index) const;
    void tag(int index, Tag tag, int width = 0) { tags_[index] = static_cast<unsigned char>(tag | width << 4); }
    // Room for `bytes` more after what is written, and for the values still to come.
    void ensure(std::size_t bytes);
    std::size_t neededFor(std::size_t bytes) const;   // ensure()'s room, the values to come included
    void relocate(std::size_t bytes);
    void putNumber(int index, Tag tag, double value);
    void putInteger(int index, Tag tag, qint64 value);
    void putWhole(int index, Tag tag, qint64 value);
    void putBytes(int index, Tag tag, const char* data, qsizetype size);
    // A text whose kind is known, after setText's checks; `Short`: 16 to 64 bytes of ASCII.
    template <bool Short>
    void putText(int index, const char* bytes, qsizetype size, bool latin1);
    [[gnu::noinline]] void setOtherText(int index, const char* utf8, qsizetype size);   // setText's long way
    // A text past ASCII as its Latin-1 bytes (in latin1_), one a character; none when a
    // character lies past Latin-1 or the bytes are no valid UTF-8. Out of the common path.
    [[gnu::noinline]] QByteArrayView latin1Of(const char* utf8, qsizetype size);

    void written(int index, Tag t, int width, const char* at, double number)
    {
        if (written_)
            written_[index] = {{number}, at, static_cast<unsigned char>(t | width << 4), true};
    }
    void writtenText(int index, Tag t, const char* at, qsizetype size, qsizetype kept)
    {
        if (written_) {
            RecordReader::Value& v = written_[index];
            v.text = {quint32(size), quint32(kept)};
            v.at = at;
            v.tagByte = t;
            v.isNumber = false;
        }
    }

    RecordArena* arena_ = nullptr;
    RecordReader::Value* written_ = nullptr;
    char* out_ = nullptr;                    // where the record starts
    char* p_ = nullptr;                      // where the next value goes
    char* end_ = nullptr;                    // of the room reserved
    unsigned char* tags_ = nullptr;
    int count_ = 0;
    int next_ = 0;                           // the lowest index still to be set
    bool shared_ = false;
    bool useBase_ = false;                   // this record keeps texts as what they add to base_'s
    std::size_t keptFromBase_ = 0;           // bytes of base_'s texts this record relies on
    const char* base_ = nullptr;
    int sinceBase_ = 0;
    std::vector<QByteArrayView> baseTexts_;  // base_'s texts (none where a value is no text)
    std::vector<unsigned char> scales_;      // per value: the decimal scale its last numbers took
    std::vector<char> latin1_;               // a text's Latin-1 bytes on their way in
};

// Numbers are packed inline: a row of them then makes no call per value.
[[gnu::always_inline]] inline void RecordWriter::putNumber(int index, Tag t, double value)
{
    claim(index);
    quint64 code;
    char* const at = p_;
    if (coding::decimalCode(value, code, scales_[size_t(index)])) {
        const int width = coding::widthOf(code);
        const Tag decimal = t == PackedRecord::Double ? PackedRecord::Decimal : PackedRecord::DecimalDate;
        p_ = coding::putFixed(p_, code, width);
        tag(index, decimal, width);
        written(index, decimal, width, at, value);
    } else {
        std::memcpy(p_, &value, 8);
        p_ += 8;
        tag(index, t);
        written(index, t, 0, at, value);
    }
}

[[gnu::always_inline]] inline void RecordWriter::putWhole(int index, Tag t, qint64 value)
{
    constexpr qint64 kExact = qint64(1) << 52;
    if (value <= -kExact || value >= kExact) [[unlikely]] {
        putNumber(index, t, double(value));
        return;
    }
    claim(index);
    const quint64 code = coding::zigzag(value) << 3;   // over 10^0
    const int width = coding::widthOf(code);
    const Tag decimal = t == PackedRecord::Double ? PackedRecord::Decimal : PackedRecord::DecimalDate;
    written(index, decimal, width, p_, double(value));
    p_ = coding::putFixed(p_, code, width);
    tag(index, decimal, width);
}

inline void RecordWriter::putInteger(int index, Tag t, qint64 value)
{
    claim(index);
    const quint64 code = coding::zigzag(value);
    const int width = coding::widthOf(code);
    written(index, t, width, p_, t == PackedRecord::Bool ? double(value != 0) : double(value));
    p_ = coding::putFixed(p_, code, width);
    tag(index, t, width);
}

} // namespace db
