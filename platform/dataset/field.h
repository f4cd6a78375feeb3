// Fields of a dataset: the value access of the current record and the display metadata that the
// grid pages read (label, width, format, Tag digits, required, constraint message).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

class TDataSet;
class TField;

enum class TFieldType { ftUnknown, ftString, ftSmallint, ftInteger, ftBoolean, ftFloat, ftDateTime, ftMemo, ftAutoInc };
enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum class TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// Provider flags (a set).
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };

using TFieldNotifyEvent = std::function<void(TField&)>;

class TField {
public:
    TField(TDataSet& dataSet, std::string fieldName, TFieldType type, TFieldKind kind = TFieldKind::fkData);
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet& DataSet() const { return dataSet_; }
    const std::string& FieldName() const { return fieldName_; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return kind_; }
    // Position among all fields of the dataset (0-based).
    int Index() const;

    // The current record's value (the edit buffer while editing or inserting).
    Variant Value() const;
    // Stores a value converted to the field's type; the dataset must be editing or inserting
    // (calculated fields also while calculating). Runs OnValidate, then OnChange.
    void SetValue(const Variant& value);
    bool IsNull() const { return Value().IsNull(); }
    void Clear() { SetValue(Variant()); }

    int64_t AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    std::string AsString() const;
    void SetAsInteger(int64_t v) { SetValue(Variant::Int(v)); }
    void SetAsFloat(double v) { SetValue(Variant::Float(v)); }
    void SetAsBoolean(bool v) { SetValue(Variant::Bool(v)); }
    void SetAsDateTime(TDateTime v) { SetValue(Variant::Date(v)); }
    void SetAsString(const std::string& v) { SetValue(Variant::Text(v)); }
    // The value through DisplayFormat (numbers, dates), else AsString.
    std::string DisplayText() const;

    // In a change-log delta: the value before the change, and the value recorded as new (empty
    // when the client did not change the field). Outside a delta OldValue is the value when the
    // record was last applied, and NewValue the current value.
    Variant OldValue() const;
    std::optional<Variant> NewValue() const;
    void SetNewValue(const Variant& value);

    // DisplayLabel when set, else FieldName.
    std::string DisplayName() const { return DisplayLabel.empty() ? fieldName_ : DisplayLabel; }

    std::string DisplayLabel;
    int DisplayWidth = 10;
    std::string DisplayFormat;
    std::string EditFormat;
    int Tag = 0;
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    std::string ConstraintErrorMessage;
    TAlignment Alignment = TAlignment::taLeftJustify;
    unsigned ProviderFlags = pfInUpdate | pfInWhere;
    // Bytes of a text field.
    int Size = 0;
    // Numeric range checked on store when both are set (MaxValue > MinValue).
    double MinValue = 0;
    double MaxValue = 0;

    // Lookup fields: the value of LookupResultField of the LookupDataSet record whose
    // LookupKeyFields equal this record's KeyFields.
    TDataSet* LookupDataSet = nullptr;
    std::string LookupKeyFields;
    std::string LookupResultField;
    std::string KeyFields;

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;

    // The value converted to this field's type; raises EConvertError / EDatabaseError.
    Variant Convert(const Variant& value) const;

private:
    friend class TDataSet;
    friend class TClientDataSet;
    friend class TDeltaDataSet;
    TDataSet& dataSet_;
    std::string fieldName_;
    TFieldType type_;
    TFieldKind kind_;
    // Place of the value in a record; -1 for lookup and aggregate fields, which are computed.
    int slot_ = -1;
    // Made from the data source's columns at open, and dropped at close.
    bool dynamic_ = false;
};

class TStringField : public TField {
public:
    TStringField(TDataSet& ds, std::string name, int size = 20, TFieldKind kind = TFieldKind::fkData)
        : TField(ds, std::move(name), TFieldType::ftString, kind) {
        Size = size;
        DisplayWidth = size;
    }
};
class TMemoField : public TField {
public:
    TMemoField(TDataSet& ds, std::string name, TFieldKind kind = TFieldKind::fkData)
        : TField(ds, std::move(name), TFieldType::ftMemo, kind) {}
};
class TIntegerField : public TField {
public:
    TIntegerField(TDataSet& ds, std::string name, TFieldKind kind = TFieldKind::fkData)
        : TField(ds, std::move(name), TFieldType::ftInteger, kind) {
        Alignment = TAlignment::taRightJustify;
    }
protected:
    TIntegerField(TDataSet& ds, std::string name, TFieldType type, TFieldKind kind)
        : TField(ds, std::move(name), type, kind) {
        Alignment = TAlignment::taRightJustify;
    }
};
class TSmallintField : public TIntegerField {
public:
    TSmallintField(TDataSet& ds, std::string name, TFieldKind kind = TFieldKind::fkData)
        : TIntegerField(ds, std::move(name), TFieldType::ftSmallint, kind) {}
};
// An autonumber key: read-only for the user, given by the database.
class TAutoIncField : public TIntegerField {
public:
    TAutoIncField(TDataSet& ds, std::string name)
        : TIntegerField(ds, std::move(name), TFieldType::ftAutoInc, TFieldKind::fkData) {
        ReadOnly = true;
    }
};
class TFloatField : public TField {
public:
    TFloatField(TDataSet& ds, std::string name, TFieldKind kind = TFieldKind::fkData)
        : TField(ds, std::move(name), TFieldType::ftFloat, kind) {
        Alignment = TAlignment::taRightJustify;
    }
};
class TBooleanField : public TField {
public:
    TBooleanField(TDataSet& ds, std::string name, TFieldKind kind = TFieldKind::fkData)
        : TField(ds, std::move(name), TFieldType::ftBoolean, kind) {}
};
class TAggregate;

// A maintained aggregate of a client dataset shown as a field (read-only); its value is that of
// the aggregate over the view, or over the current record's group.
class TAggregateField : public TField {
public:
    TAggregateField(TDataSet& ds, std::string name);
    ~TAggregateField() override;
    std::string Expression;
    int GroupingLevel = 0;
    std::string IndexName;
    bool Active = true;
    // The aggregate's value; NULL outside a client dataset with aggregates active.
    Variant AggregateValue() const;

private:
    std::unique_ptr<TAggregate> aggregate_;
};

class TDateTimeField : public TField {
public:
    TDateTimeField(TDataSet& ds, std::string name, TFieldKind kind = TFieldKind::fkData)
        : TField(ds, std::move(name), TFieldType::ftDateTime, kind) {}
};

// "a;b" into its names, blanks trimmed, empty parts dropped.
std::vector<std::string> SplitFieldNames(const std::string& names);
// ASCII case-insensitive equality of names.
bool SameName(std::string_view a, std::string_view b);

} // namespace kv
