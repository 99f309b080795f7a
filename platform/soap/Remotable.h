#pragma once
// Records of the SOAP runtime and the descriptions it writes and reads them by. Bindings describe
// each type with constant tables (no code runs to build them), so a description can be read at any
// time of a library's load.
#include "platform/soap/Values.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace soap {

struct TypeInfo;

// Bits of a member's, parameter's or return's flag set. An unbounded list goes as its items alone,
// in place of an element holding them; an unqualified element is in no namespace.
enum Flags : quint8 { Optional = 1, Unbounded = 2, Nillable = 4, Unqualified = 8 };

// How a member or parameter is held; the storage of each kind is named beside it.
enum class ValueKind : quint8 {
    String,     // QString
    Int,        // qint32
    Long,       // qint64
    Boolean,    // bool
    Double,     // double
    Decimal,    // std::unique_ptr<TXSDecimal>
    DateTime,   // std::unique_ptr<TXSDateTime>
    Variant,    // QVariant (xs:anyType)
    Enum,       // an enumeration with int as its underlying type
    Record,     // std::unique_ptr<TRemotable>
    Array,      // QStringList, QList<qint32>, QVariantList, QList<int> of an enumeration, or RecordArray<T>
    Bytes,      // QByteArray (base64Binary)
    Text,       // QString answered as a type of its own
};

// The base of every record: it owns what its members hold (the members do, being owning handles).
class TRemotable {
public:
    TRemotable() = default;
    TRemotable(const TRemotable&) = delete;
    TRemotable& operator=(const TRemotable&) = delete;
    virtual ~TRemotable() = default;
    virtual const TypeInfo& typeInfo() const = 0;
};

// A sequence of owned records, the storage of an array member of complex items.
class RecordArrayBase {
public:
    RecordArrayBase() = default;
    RecordArrayBase(RecordArrayBase&&) noexcept = default;
    RecordArrayBase(const RecordArrayBase&) = delete;
    RecordArrayBase& operator=(const RecordArrayBase&) = delete;
    std::vector<std::unique_ptr<TRemotable>>& items() { return items_; }
    const std::vector<std::unique_ptr<TRemotable>>& items() const { return items_; }
    qsizetype size() const { return qsizetype(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    // Releases the items first to last, clearing each slot before its item goes.
    void clear()
    {
        for (auto& slot : items_) {
            std::unique_ptr<TRemotable> item = std::move(slot);
            item.reset();
        }
        items_.clear();
    }
    ~RecordArrayBase() { clear(); }
protected:
    std::vector<std::unique_ptr<TRemotable>> items_;
};

template <typename T>
class RecordArray : public RecordArrayBase {
public:
    RecordArray() = default;
    RecordArray(RecordArray&&) noexcept = default;
    RecordArray& operator=(RecordArray&& other) noexcept
    {
        if (this != &other) {
            clear();
            items_ = std::move(other.items_);
        }
        return *this;
    }
    T* at(qsizetype i) const { return static_cast<T*>(items_[size_t(i)].get()); }
    T* operator[](qsizetype i) const { return at(i); }
    void append(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
};

struct MemberInfo {
    const char* name;
    ValueKind kind;
    quint8 flags;
    // The record, enumeration or array type of the member; null for scalars.
    const TypeInfo* type;
    // The item name the binding registers for an array member.
    const char* itemName;
    void* (*field)(TRemotable*);
    bool* (*specified)(TRemotable*);   // null for a required member
};

enum class TypeKind : quint8 { Record, Array, Enum, Bytes, Text };

struct TypeInfo {
    TypeKind kind;
    const char* nsUri;
    const char* xmlName;
    const char* ownName;   // unique in the program: the namespace's label and the class's name
    // Records
    const MemberInfo* members = nullptr;
    int memberCount = 0;
    TRemotable* (*create)() = nullptr;
    bool isElementClass = false;
    // Arrays: what each item is
    ValueKind itemKind = ValueKind::String;
    const TypeInfo* itemType = nullptr;   // record or enumeration items
    // Enumerations: the value names in declaration order
    const char* const* values = nullptr;
    int valueCount = 0;
};

} // namespace soap
