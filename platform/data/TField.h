#pragma once
// Fields of a dataset: typed access to one column of the active record, with the display rules and
// events that windows rely on. A field declared before its dataset opens is persistent (it keeps
// its properties across openings); fields for the remaining columns are created at each open.
#include "core/TComponent.h"
#include "core/TDateTime.h"
#include "platform/data/DataTypes.h"


namespace db {

class RecordReader;

class TField : public core::TComponent {
    NORIX_CLASS(TField, core::TComponent)
public:
    // Declares a persistent field of `dataSet` (which owns it). Calculated fields are declared
    // this way and filled by the dataset's OnCalcFields.
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, TFieldKind kind = fkData);
    ~TField() override;

    const QString& FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    TFieldKind FieldKind() const { return kind_; }
    void SetFieldKind(TFieldKind kind);         // before the dataset opens
    TDataSet* DataSet() const { return dataSet_; }
    int Index() const { return index_; }        // position in the dataset's Fields
    QString DisplayName() const { return DisplayLabel.isEmpty() ? fieldName_ : DisplayLabel; }

    // Plain properties.
    int Size = 0;
    bool ReadOnly = false;
    bool Required = false;
    bool Visible = true;
    QString DisplayLabel;
    int DisplayWidth = 0;
    TAlignment Alignment = taLeftJustify;
    QString DisplayFormat;
    QString EditFormat;
    QString EditMask;
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;

    // The active record's value: an invalid QVariant is NULL; a date is core::TDateTime.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const { return !Value().isValid(); }
    void Clear() { SetValue(QVariant()); }
    QVariant OldValue() const;                  // as read from the database (NULL for a new row)
    QVariant NewValue() const { return Value(); }

    // AsString, AsFloat and AsDateTime are inline with the dataset they read from (TDataSet.h).
    inline QString AsString() const;
    virtual void SetAsString(const QString& text);
    inline double AsFloat() const;
    void SetAsFloat(double v) { SetValue(v); }
    int AsInteger() const;
    void SetAsInteger(int v) { SetValue(v); }
    inline core::TDateTime AsDateTime() const;
    void SetAsDateTime(core::TDateTime v) { SetValue(QVariant::fromValue(v)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool v) { SetValue(v); }
    double AsCurrency() const { return AsFloat(); }
    void SetAsCurrency(double v) { SetAsFloat(v); }

    // The text a control shows (DisplayText) or edits (Text), through OnGetText when assigned;
    // SetText goes through OnSetText when assigned.
    QString DisplayText() const { return textOf(true); }
    QString Text() const { return textOf(false); }
    void SetText(const QString& text);

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;               // an exception from it refuses the new value
    std::function<void(TField&, QString& text, bool displayText)> OnGetText;
    std::function<void(TField&, const QString& text)> OnSetText;

    // Turns a value of any kind into this field's kind (a number for a float field, a TDateTime for
    // a date field ...). Raises EConvertError for text that is no valid value.
    virtual QVariant convert(const QVariant& value) const = 0;

protected:
    virtual QString defaultText(const QVariant& value, bool displayText) const;
    // AsString of a value the stored record does not hold as text (or of no stored record).
    virtual QString textOfValue() const;
    bool textIsStored_ = true;                  // false where textOfValue() gives its own form

private:
    friend class TDataSet;
    // Back to what a field just made for a result column holds (a kept field taken back).
    void resetAsDefault(int size);
    QString textOf(bool displayText) const;
    // The typed reads' way through Value(), for what the stored record does not hold as is.
    [[gnu::noinline]] double floatOfValue() const;
    [[gnu::noinline]] core::TDateTime dateTimeOfValue() const;
    const RecordReader* storedRecord() const;   // where typed reads skip the QVariant

    TDataSet* dataSet_;
    QString fieldName_;
    TFieldType dataType_;
    TFieldKind kind_;
    bool persistent_ = true;
    int column_ = -1;                           // result column while open, -1 for none
    int index_ = -1;
};

class TStringField : public TField {
    NORIX_CLASS(TStringField, TField)
public:
    TStringField(TDataSet* ds, const QString& name, int size = 0) : TField(ds, name, ftString) { Size = size; }
    QVariant convert(const QVariant& value) const override;
};

class TMemoField : public TField {
    NORIX_CLASS(TMemoField, TField)
public:
    TMemoField(TDataSet* ds, const QString& name) : TField(ds, name, ftMemo) {}
    QVariant convert(const QVariant& value) const override;
};

class TFloatField : public TField {
    NORIX_CLASS(TFloatField, TField)
public:
    TFloatField(TDataSet* ds, const QString& name, TFieldType type = ftFloat) : TField(ds, name, type)
    {
        Alignment = taRightJustify;
        textIsStored_ = false;
    }
    QVariant convert(const QVariant& value) const override;
    void SetAsString(const QString& text) override;
protected:
    QString defaultText(const QVariant& value, bool displayText) const override;
    QString textOfValue() const override;
};

class TIntegerField : public TField {
    NORIX_CLASS(TIntegerField, TField)
public:
    TIntegerField(TDataSet* ds, const QString& name, TFieldType type = ftInteger) : TField(ds, name, type)
    {
        Alignment = taRightJustify;
    }
    QVariant convert(const QVariant& value) const override;
    void SetAsString(const QString& text) override;
protected:
    QString defaultText(const QVariant& value, bool displayText) const override;
};

class TSmallintField : public TIntegerField {
    NORIX_CLASS(TSmallintField, TIntegerField)
public:
    TSmallintField(TDataSet* ds, const QString& name) : TIntegerField(ds, name, ftSmallint) {}
};

class TDateTimeField : public TField {
    NORIX_CLASS(TDateTimeField, TField)
public:
    TDateTimeField(TDataSet* ds, const QString& name, TFieldType type = ftDateTime) : TField(ds, name, type)
    {
        textIsStored_ = false;
    }
    QVariant convert(const QVariant& value) const override;
    void SetAsString(const QString& text) override;
protected:
    QString defaultText(const QVariant& value, bool displayText) const override;
    QString textOfValue() const override;
};

class TDateField : public TDateTimeField {
    NORIX_CLASS(TDateField, TDateTimeField)
public:
    TDateField(TDataSet* ds, const QString& name) : TDateTimeField(ds, name, ftDate) {}
};

class TBlobField : public TField {
    NORIX_CLASS(TBlobField, TField)
public:
    TBlobField(TDataSet* ds, const QString& name) : TField(ds, name, ftBlob) {}
    QVariant convert(const QVariant& value) const override;
};

} // namespace db

// The typed reads are inline with the dataset they read from.
#include "platform/data/TDataSet.h"
