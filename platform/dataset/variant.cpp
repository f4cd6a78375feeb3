// Conversions and comparisons of field values.
#include "platform/dataset/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/file_date_text.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Whole values below 1e15 in size print as integers, so 3.0 gives "3" and negative zero gives "0".
// The rest get at most 15 significant digits, which hides binary noise: 0.1 + 0.2 gives "0.3".
std::string FloatText(double v) {
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        return IntToStr(static_cast<int64_t>(v));
    }
    // to_chars, not printf: the C locale may have "," as its decimal mark.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

bool ParseNumber(const std::string& text, double& value) {
    std::size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') {
        ++a;
    }
    while (b > a && text[b - 1] == ' ') {
        --b;
    }
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed by hand.
    if (a < b && text[a] == '+') {
        ++a;
    }
    if (a == b) {
        return false;
    }
    // from_chars reads "inf" and "nan" too, which no field holds.
    const auto r = std::from_chars(text.data() + a, text.data() + b, value);
    // The whole text must be used: "2,5" stops at the comma and is refused, although value may
    // then already hold 2. Callers must use value only when the result is true.
    return r.ec == std::errc() && r.ptr == text.data() + b && std::isfinite(value);
}

// The byte at i folded to lower case: ASCII letters, and the second byte of the UTF-8 capitals
// of Latin-1 (Æ, Ø, Å, É, ... are C3 80 to C3 9E, their small letters 0x20 higher; C3 97 is ×).
int CaseFold(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'A' && c <= 'Z') {
        return c + 32;
    }
    // The second byte is recognised by the C3 before it, so Æ (C3 86) folds to æ (C3 A6). Folding
    // never changes the length, which lets CompareText go byte by byte.
    if (i > 0 && static_cast<unsigned char>(s[i - 1]) == 0xC3 && c >= 0x80 && c <= 0x9E && c != 0x97) {
        return c + 0x20;
    }
    return c;
}

// Both branches order by unsigned byte value, not by a language's alphabet: in UTF-8, Å (C3 85)
// comes before Æ (C3 86), and both come after "z". When one text begins with the other, the
// shorter comes first.
int CompareText(const std::string& a, const std::string& b, bool ignoreCase) {
    if (!ignoreCase) {
        return a < b ? -1 : (a == b ? 0 : 1);
    }
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = CaseFold(a, i);
        const int cb = CaseFold(b, i);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() == b.size() ? 0 : 1);
}

} // namespace

// The index in std::get is also the VariantKind, since Kind casts v_.index(). The alternatives of
// Storage and the enumerators must therefore stay in the same order.
int64_t Variant::AsInt() const {
    switch (Kind()) {
    case VariantKind::Integer:
        return std::get<1>(v_);
    case VariantKind::Boolean:
        return std::get<3>(v_) ? 1 : 0;
    case VariantKind::Float:
    case VariantKind::DateTime: {
        const double d = AsFloat();
        // The limit lies just below 2^63 (about 9.22e18), so the rounded result fits in int64_t.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) {
            throw EConvertError("'" + AsString() + "' is not a valid integer value");
        }
        return Round(d);
    }
    case VariantKind::String: {
        // Text is read into 32 bits, while an Integer value keeps its full 64.
        int32_t i = 0;
        if (TryStrToInt(std::get<4>(v_), i)) {
            return i;
        }
        throw EConvertError("'" + std::get<4>(v_) + "' is not a valid integer value");
    }
    case VariantKind::Null:
        break;
    }
    throw EConvertError("Could not convert variant of type (Null) into type (Integer)");
}

double Variant::AsFloat() const {
    switch (Kind()) {
    case VariantKind::Integer:
        return static_cast<double>(std::get<1>(v_));
    case VariantKind::Float:
        return std::get<2>(v_);
    case VariantKind::Boolean:
        return std::get<3>(v_) ? 1.0 : 0.0;
    case VariantKind::DateTime:
        return std::get<5>(v_).v;
    case VariantKind::String: {
        double d = 0;
        if (ParseNumber(std::get<4>(v_), d)) {
            return d;
        }
        throw EConvertError("'" + std::get<4>(v_) + "' is not a valid floating point value");
    }
    case VariantKind::Null:
        break;
    }
    throw EConvertError("Could not convert variant of type (Null) into type (Double)");
}

// Text other than the two words must be a number: "2" is true, "0" is false and "yes" raises, as
// does NULL.
bool Variant::AsBool() const {
    if (Kind() == VariantKind::String) {
        const std::string& s = std::get<4>(v_);
        if (CompareText(s, "true", true) == 0) {
            return true;
        }
        if (CompareText(s, "false", true) == 0) {
            return false;
        }
    }
    return AsFloat() != 0.0;
}

TDateTime Variant::AsDateTime() const {
    if (Kind() == VariantKind::String) {
        TDateTime t = 0;
        if (TryFileTextToDateTime(std::get<4>(v_), t)) {
            return t;
        }
        throw EConvertError("'" + std::get<4>(v_) + "' is not a valid date and time");
    }
    return AsFloat();
}

std::string Variant::AsString() const {
    switch (Kind()) {
    case VariantKind::Null:
        return {};
    case VariantKind::Integer:
        return IntToStr(std::get<1>(v_));
    case VariantKind::Float:
        return FloatText(std::get<2>(v_));
    case VariantKind::Boolean:
        return std::get<3>(v_) ? "True" : "False";
    case VariantKind::String:
        return std::get<4>(v_);
    case VariantKind::DateTime:
        return DateTimeToIsoText(std::get<5>(v_).v);
    }
    return {};
}

bool SameValue(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) {
        return a.IsNull() && b.IsNull();
    }
    // Integers are compared before the general numeric case because a double cannot tell
    // 9007199254740992 from 9007199254740993.
    if (a.Kind() == VariantKind::Integer && b.Kind() == VariantKind::Integer) {
        return a.AsInt() == b.AsInt();
    }
    // Kinds may differ here, so True equals 1 and 1.0.
    if (a.IsNumeric() && b.IsNumeric()) {
        return a.AsFloat() == b.AsFloat();
    }
    if (a.Kind() == VariantKind::String && b.Kind() == VariantKind::String) {
        return a.TextRef() == b.TextRef();
    }
    // One side is text: "3" equals Float(3.0), whose text is "3", but "3.0" does not.
    return a.AsString() == b.AsString();
}

int CompareValues(const Variant& a, const Variant& b, bool ignoreCase) {
    if (a.IsNull() || b.IsNull()) {
        return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    }
    if (a.Kind() == VariantKind::Integer && b.Kind() == VariantKind::Integer) {
        const int64_t x = a.AsInt(), y = b.AsInt();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    if (a.IsNumeric() && b.IsNumeric()) {
        const double x = a.AsFloat(), y = b.AsFloat();
        return x < y ? -1 : (x == y ? 0 : 1);
    }
    if (a.Kind() == VariantKind::String && b.Kind() == VariantKind::String) {
        return CompareText(a.TextRef(), b.TextRef(), ignoreCase);
    }
    // A text against a number is ordered as text, so the text "10" comes before the integer 9.
    return CompareText(a.AsString(), b.AsString(), ignoreCase);
}

std::string DateTimeToIsoText(TDateTime value) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    // Rounded to the second first, so 23:59:59.9996 is the next day's midnight.
    const double secs = std::nearbyint(value * 86400.0);
    // Date and time are both decoded from this one rounded value, so they cannot fall on different
    // sides of midnight.
    const double whole = secs / 86400.0;
    DecodeDate(whole, y, mo, d);
    DecodeTime(whole, h, mi, s, ms);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

bool TryFileTextToDateTime(std::string_view text, TDateTime& value) {
    const std::optional<TFileDateTime> t = ReadFileDateText(text);
    // A refused text leaves value untouched.
    if (!t)
        return false;
    // The time of day counts away from zero before day 0: day -1 at 06:00 is -1 - 0.25 = -1.25.
    // Adding it would give -0.75, which stands for another moment.
    value = t->date < 0 ? t->date - t->time : t->date + t->time;
    return true;
}

} // namespace kv
