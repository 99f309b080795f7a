#pragma once
// Statement parameters: typed values bound by name, and the parsing of ":name" parameters out of
// a statement's text.
#include "core/TDateTime.h"
#include "platform/data/DataTypes.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace server { class Cursor; }

namespace db {

class TParam {
public:
    explicit TParam(const QString& name, TParamType type = ptUnknown) : Name(name), ParamType(type) {}

    QString Name;
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptUnknown;

    const QVariant& Value() const { return value_; }
    void SetValue(const QVariant& value);       // takes the value's type when none is set
    bool IsNull() const { return !value_.isValid(); }
    bool Bound() const { return bound_; }
    void Clear() { value_ = QVariant(); bound_ = true; }

    QString AsString() const;
    void SetAsString(const QString& v) { set(ftString, v); }
    int AsInteger() const;
    void SetAsInteger(int v) { set(ftInteger, v); }
    void SetAsSmallInt(int v) { set(ftSmallint, v); }
    double AsFloat() const;
    void SetAsFloat(double v) { set(ftFloat, v); }
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double v) { set(ftCurrency, v); }
    core::TDateTime AsDateTime() const;
    void SetAsDateTime(core::TDateTime v) { set(ftDateTime, QVariant::fromValue(v)); }
    void SetAsDate(core::TDateTime v) { set(ftDate, QVariant::fromValue(v.dateOnly())); }
    bool AsBoolean() const;
    void SetAsBoolean(bool v) { set(ftBoolean, v); }
    QString AsMemo() const { return AsString(); }
    void SetAsMemo(const QString& v) { set(ftMemo, v); }
    QByteArray AsBlob() const { return value_.toByteArray(); }
    void SetAsBlob(const QByteArray& v) { set(ftBlob, v); }

    // Copies name-independent settings (type, direction, value) from another parameter.
    void Assign(const TParam& other);

private:
    void set(TFieldType type, const QVariant& v) { DataType = type; value_ = v; bound_ = true; }
    QVariant value_;
    bool bound_ = false;
};

class TParams {
public:
    explicit TParams(const core::TComponent* owner = nullptr) : owner_(owner) {}
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    int Count() const { return int(items_.size()); }
    TParam* Items(int index) const;
    TParam* operator[](int index) const { return Items(index); }
    TParam* FindParam(const QString& name) const;      // any case; nullptr when absent
    TParam* ParamByName(const QString& name) const;    // raises "Parameter 'X' not found"
    TParam* CreateParam(TFieldType type, const QString& name, TParamType paramType);
    void Clear() { items_.clear(); }
    // Replaces the list by `names`, keeping type, direction and value of the names that stay.
    void Rebuild(const QStringList& names);

private:
    const core::TComponent* owner_;
    std::vector<std::unique_ptr<TParam>> items_;
};

// The text to send and the parameter names of a statement. A parameter is a colon followed by a
// name, outside string literals, quoted names and comments; "::" is no parameter and is sent as
// one colon; ":=" is an assignment. Names come in order of first appearance, each once.
struct ParsedStatement {
    QString text;
    QStringList parameters;
};
ParsedStatement parseParameters(const QString& sql);

// Binds every parameter on an engine cursor (dates as day numbers, empty text as NULL, as the
// server takes them); raises "No value for parameter 'X'" for one never given a value or type.
void bindParams(server::Cursor& cursor, const TParams& params, const core::TComponent* owner);
// Reads OUT, IN OUT and result parameters back after a block ran.
void readOutParams(const server::Cursor& cursor, TParams& params);

} // namespace db
