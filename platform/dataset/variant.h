// A field or parameter value: NULL, an integer, a real, a Boolean, a text or a date-time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/date_time.h"

namespace kv {

enum class VariantKind { Null, Integer, Float, Boolean, String, DateTime };

class Variant {
public:
    Variant() = default;
    static Variant Int(int64_t v) { return Variant(Storage(std::in_place_index<1>, v)); }
    static Variant Float(double v) { return Variant(Storage(std::in_place_index<2>, v)); }
    static Variant Bool(bool v) { return Variant(Storage(std::in_place_index<3>, v)); }
    static Variant Text(std::string v) { return Variant(Storage(std::in_place_index<4>, std::move(v))); }
    static Variant Date(TDateTime v) { return Variant(Storage(std::in_place_index<5>, DateValue{v})); }

    VariantKind Kind() const { return static_cast<VariantKind>(v_.index()); }
    bool IsNull() const { return v_.index() == 0; }
    // Integer, real, Boolean and date-time values compare and convert as numbers.
    bool IsNumeric() const { return !IsNull() && Kind() != VariantKind::String; }

    // Conversions raise EConvertError for a text that is no number or date, and for NULL.
    int64_t AsInt() const;
    double AsFloat() const;
    bool AsBool() const;
    TDateTime AsDateTime() const;
    // NULL gives the empty text; numbers with "." and up to 15 digits; dates as
    // "YYYY-MM-DD HH:MM:SS" (the form the databases store).
    std::string AsString() const;
    // The text of a String value without a copy; only for Kind() == String.
    const std::string& TextRef() const { return std::get<4>(v_); }

private:
    struct DateValue {
        TDateTime v;
    };
    using Storage = std::variant<std::monostate, int64_t, double, bool, std::string, DateValue>;
    explicit Variant(Storage s) : v_(std::move(s)) {}
    Storage v_;
};

// NULL equals only NULL; numbers compare by value (integers exactly); texts byte for byte; a text
// against a number compares the number's text.
bool SameValue(const Variant& a, const Variant& b);
// Order for indexes and filters: NULL first, then by value; case is ignored on request.
int CompareValues(const Variant& a, const Variant& b, bool ignoreCase = false);

// "YYYY-MM-DD HH:MM:SS", as the files hold a date and time.
std::string DateTimeToIsoText(TDateTime value);
// A date held as text: only a whole text of one of the files' forms (ReadFileDateText), of a day
// and time that exist.
bool TryFileTextToDateTime(std::string_view text, TDateTime& value);

} // namespace kv
