#pragma once
// One record of a dataset packed into one block: a tag and eight bytes per value, with the bytes
// of texts (UTF-8, as the engine stores them; decoded only when read) and blobs after them.
// Blocks come from the dataset's arena and go with it when the dataset closes, so a large result
// stays small and cheap to build and free. Values come back out as QVariants of the kind they
// went in.
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

// Keeps its blocks when cleared, so that reopening a dataset reuses memory it has already touched
// instead of faulting in fresh pages for every row.
class RecordArena {
public:
    char* allocate(std::size_t size);        // 8-byte aligned
    void clear();                            // every record packed here becomes invalid
    void release();                          // clear() and give the memory back
private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0;                // the block being filled
    char* next_ = nullptr;
    std::size_t left_ = 0;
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
    explicit PackedRecord(const char* data) : data_(data) {}
    const char* data_ = nullptr;             // in the arena
};

// Assembles one record value by value in a scratch buffer that is reused from record to record,
// then copies it into an arena in one piece: rows read from the engine are packed without a
// QVariant or a heap allocation per value.
class PackedRecord::Builder {
public:
    void start(int count);                   // a record of `count` values, all NULL
    void setDouble(int index, double value);
    void setInt(int index, int value);
    void setLongLong(int index, qint64 value);
    void setDate(int index, double dayNumber);
    void setText(int index, const char* utf8, qsizetype size);
    void setText(int index, QStringView text);
    void setBytes(int index, const char* data, qsizetype size);
    void set(int index, const QVariant& value);   // any kind

    PackedRecord view() const;               // the record so far; valid until the next change
    PackedRecord finish(RecordArena& arena) const;

private:
    char* reserve(qsizetype size);           // room at the end of the data
    void setSlot(int index, unsigned char tag, const void* eightBytes);

    std::unique_ptr<char[]> buffer_;
    qsizetype capacity_ = 0;
    qsizetype used_ = 0;
    int count_ = 0;
};

} // namespace db
