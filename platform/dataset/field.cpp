// Field value access, conversion to the field's type and display text.
#include "platform/dataset/field.h"

#include <cctype>
#include <cmath>

#include "platform/dataset/data_set.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// A text of blanks only gives the empty string: the first loop runs a up to b and the second then
// stops at once. The casts are needed because isspace is undefined for negative char values, which
// bytes of UTF-8 letters can be.
std::string Trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) {
        ++a;
    }
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) {
        --b;
    }
    return s.substr(a, b - a);
}

// The regional form first ("2,5"), then the files' ("2.5"); infinities and NaN are no value of
// any field, whatever their spelling ("inf", "-Infinity", "nan", "1e999").
bool TryTextToFiniteFloat(const std::string& text, double& d) {
    if (TryStrToFloat(text, d)) {
        return true;
    }
    try {
        // Variant's own reading takes only "." as decimal mark and raises on anything but a whole
        // finite number; the exception is turned into false here so the caller can name the field
        // in its message.
        d = Variant::Text(text).AsFloat();
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

// Only a reference to the dataset is kept, so the dataset must outlive the field.
TField::TField(TDataSet& dataSet, std::string fieldName, TFieldType type, TFieldKind kind)
    : dataSet_(dataSet), fieldName_(std::move(fieldName)), type_(type), kind_(kind) {}

// Finds the field by address, not by name, with a scan of the whole list; -1 means the dataset
// does not list it.
int TField::Index() const {
    for (int i = 0; i < dataSet_.FieldCount(); ++i) {
        if (&dataSet_.Fields(i) == this) {
            return i;
        }
    }
    return -1;
}

Variant TField::Value() const {
    return dataSet_.GetFieldValue(*this);
}

void TField::SetValue(const Variant& value) {
    dataSet_.SetFieldValue(*this, value);
}

// NULL reads as 0 here, and as 0.0 or false in the getters below, because the Variant conversions
// raise on NULL. Callers that must tell NULL from zero ask IsNull first.
int64_t TField::AsInteger() const {
    const Variant v = Value();
    return v.IsNull() ? 0 : v.AsInt();
}

double TField::AsFloat() const {
    const Variant v = Value();
    return v.IsNull() ? 0.0 : v.AsFloat();
}

bool TField::AsBoolean() const {
    const Variant v = Value();
    return !v.IsNull() && v.AsBool();
}

TDateTime TField::AsDateTime() const {
    const Variant v = Value();
    return v.IsNull() ? 0.0 : v.AsDateTime();
}

std::string TField::AsString() const {
    return Value().AsString();
}

std::string TField::DisplayText() const {
    const Variant v = Value();
    if (v.IsNull()) {
        return {};
    }
    switch (type_) {
    case TFieldType::ftFloat:
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc:
        // Whole-number fields without a format keep their exact integer text. Float fields go
        // through FormatFloat even when DisplayFormat is empty.
        return DisplayFormat.empty() && type_ != TFieldType::ftFloat
                   ? v.AsString()
                   : FormatFloat(DisplayFormat, v.AsFloat());
    case TFieldType::ftDateTime:
        return DisplayFormat.empty() ? DateTimeToStr(v.AsDateTime())
                                     : FormatDateTime(DisplayFormat, v.AsDateTime());
    default:
        return v.AsString();
    }
}

Variant TField::OldValue() const {
    return dataSet_.GetOldValue(*this);
}

std::optional<Variant> TField::NewValue() const {
    return dataSet_.GetNewValue(*this);
}

void TField::SetNewValue(const Variant& value) {
    dataSet_.SetNewValueOf(*this, value);
}

// NULL passes for every type. Otherwise the result has the kind that belongs to the field's type,
// whatever kind came in, and blank text becomes NULL for numbers, Booleans and dates.
Variant TField::Convert(const Variant& value) const {
    if (value.IsNull()) {
        return value;
    }
    const bool text = value.Kind() == VariantKind::String;
    switch (type_) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
    case TFieldType::ftUnknown: {
        // An empty text is no value, so a required text field left empty refuses the post.
        std::string s = value.AsString();
        return s.empty() ? Variant() : Variant::Text(std::move(s));
    }
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftAutoInc: {
        int64_t i = 0;
        if (text) {
            const std::string t = Trimmed(value.AsString());
            if (t.empty()) {
                return {};
            }
            i = StrToInt(t);
        } else {
            // A real is rounded and a Boolean gives 1 or 0, so Float(2.6) is stored as 3.
            i = value.AsInt();
        }
        // The value is held in 64 bits until this check, so one that is too large is refused
        // instead of wrapping. 40000 is refused by a Smallint field and accepted by an Integer or
        // AutoInc field.
        const int64_t lo = type_ == TFieldType::ftSmallint ? -32768 : INT32_MIN;
        const int64_t hi = type_ == TFieldType::ftSmallint ? 32767 : INT32_MAX;
        if (i < lo || i > hi) {
            throw EDatabaseError(IntToStr(i) + " is not a valid value for field '" + DisplayName() +
                                 "'. The allowed range is " + IntToStr(lo) + " to " + IntToStr(hi));
        }
        return Variant::Int(i);
    }
    case TFieldType::ftFloat: {
        if (text) {
            const std::string t = Trimmed(value.AsString());
            double d = 0;
            if (t.empty()) {
                return {};
            }
            if (!TryTextToFiniteFloat(t, d)) {
                throw EConvertError("'" + value.AsString() + "' is not a valid floating point value for field '" +
                                    DisplayName() + "'");
            }
            return Variant::Float(d);
        }
        const double d = value.AsFloat();
        // Text was checked on its own path above; this stops an infinity or NaN that arrives as a
        // Float value, for instance from a calculation.
        if (!std::isfinite(d)) {
            throw EDatabaseError("Invalid floating point value for field '" + DisplayName() + "'");
        }
        return Variant::Float(d);
    }
    case TFieldType::ftBoolean:
        if (text && Trimmed(value.AsString()).empty()) {
            return {};
        }
        // Text must be "true" or "false" in any case, or a number, where nonzero is true; other
        // text raises EConvertError.
        return Variant::Bool(value.AsBool());
    case TFieldType::ftDateTime:
        if (text && Trimmed(value.AsString()).empty()) {
            return {};
        }
        // A number is taken as a day count, while text must have one of the files' date forms.
        return Variant::Date(value.AsDateTime());
    }
    return value;
}

std::vector<std::string> SplitFieldNames(const std::string& names) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The bound includes names.size() because a trailing ";" puts start exactly there, where
    // substr still gives an empty part. "a; b;;" yields "a" and "b", and the two empty parts are
    // dropped.
    while (start <= names.size()) {
        const std::size_t end = names.find(';', start);
        const std::string part =
            Trimmed(names.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!part.empty()) {
            out.push_back(part);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Bytes that differ only in the case bit are the same letter when that bit makes a-z; no
    // locale is asked (names are looked up on every value read).
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y) {
            continue;
        }
        // The range test is what keeps punctuation apart: "[" (5B) and "{" (7B) both fold to 7B,
        // which is above "z", so they differ. "@" and "`" fold to 60, just below "a".
        const unsigned char lower = x | 0x20;
        if (lower != (y | 0x20) || lower < 'a' || lower > 'z') {
            return false;
        }
    }
    return true;
}

} // namespace kv
