// Field Tag digits.
#include "evledger/shell/field_tags.h"

#include "platform/dataset/client_data_set.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Stops at 10^18, the largest power of ten that an int64_t holds; n of 0 or less gives 1.
int64_t Pow10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n && i < 18; ++i) {
        p *= 10;
    }
    return p;
}

} // namespace

int32_t PowerOfTen(int n) {
    const int64_t p = n <= 0 ? 1 : Pow10(n);
    // 10^9 is the largest power of ten that fits in int32_t.
    if (n > 9) {
        throw EIntOverflow("Integer overflow");
    }
    return static_cast<int32_t>(p);
}

// Replaces the digits pos to upto, counted from the right, with digit and keeps those on either
// side. For 1000011 with pos and upto 7 and digit 0, high is 0 and low is 11, giving 11. The sum
// is made in 64 bits so that an overflow is seen before value is touched.
void SetDecimalDigit(int32_t& value, int pos, int upto, int digit) {
    const int64_t v = value;
    const int64_t high = v / Pow10(upto) * Pow10(upto);
    const int64_t low = pos > 1 ? v % Pow10(pos - 1) : 0;
    const int64_t result = high + static_cast<int64_t>(digit) * Pow10(pos - 1) + low;
    if (result > INT32_MAX || result < INT32_MIN) {
        throw EIntOverflow("Integer overflow");
    }
    value = static_cast<int32_t>(result);
}

int32_t LockFieldTag(int32_t tag) {
    SetDecimalDigit(tag, 7, 7, 1);
    return tag;
}

int32_t UnlockFieldTag(int32_t tag) {
    SetDecimalDigit(tag, 7, 7, 0);
    return tag;
}

void DecodeFieldTag(const TField& field, std::array<uint8_t, 8>& flags) {
    const int64_t tag = field.Tag;
    auto digit = [&](int pos) { return (tag / Pow10(pos - 1)) % 10; };
    flags[0] = digit(1) != 0;
    flags[1] = digit(2) != 0;
    // The third and fourth digits form one number from 0 to 99; the next flag is a single digit,
    // and the others are reduced to 0 or 1.
    flags[2] = static_cast<uint8_t>((tag % 10000) / 100);
    flags[3] = static_cast<uint8_t>((tag % 100000) / 10000);
    for (int i = 0; i < 4; ++i) {
        flags[static_cast<std::size_t>(4 + i)] = digit(6 + i) != 0;
    }
}

std::string FirstListItem(const std::string& text, char separator) {
    // Without a ';' the whole text is returned, whichever separator was passed.
    if (text.find(';') == std::string::npos) {
        return text;
    }
    return text.substr(0, text.find(separator));
}

int VisibleIndexFieldNo(const TClientDataSet& cds) {
    std::string names = cds.IndexFieldNames();
    // Field names set directly take precedence; a named index is looked up only when there are
    // none.
    if (names.empty() && !cds.IndexName().empty()) {
        for (const TIndexDef& d : cds.IndexDefs) {
            if (SameName(d.Name, cds.IndexName())) {
                names = d.Fields;
            }
        }
    }
    if (names.empty()) {
        return -1;
    }
    const std::string first = FirstListItem(names, ';');
    int visible = 0;
    for (int i = 0; i < cds.FieldCount(); ++i) {
        const TField& f = cds.Fields(i);
        // Hidden fields are skipped before the name is compared, so an index that leads with one
        // ends in -1.
        if (!f.Visible) {
            continue;
        }
        if (SameName(f.FieldName(), first)) {
            return visible;
        }
        ++visible;
    }
    return -1;
}

} // namespace kv
