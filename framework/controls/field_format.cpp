// A record field, chosen by its one-letter type, as display text.
#include "framework/controls/field_format.h"

#include "datalayer/general/date_records.h"
#include "datalayer/general/number_helpers.h"
#include "datalayer/general/record_field.h"
#include "framework/core/date_format.h"
#include "framework/controls/number_format.h"
#include "platform/code_page.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// A grid paints every row through FormatField: a stored time that cannot exist shows as "Error"
// there instead of raising out of the painting.
template <class Format> std::string ErrorTextOnBadTime(Format format) {
    try {
        // Other exceptions pass through to the caller; EConvertError alone becomes text.
        return format();
    } catch (const EConvertError&) {
        return "Error";
    }
}

} // namespace

// The values are taken out through ReadRecordField and not by dereferencing a typed pointer,
// because a packed record can hold a field at an unaligned address.
std::string FormatField(char typeLetter, const void* data, int width, int decimals,
                        const FormatSettings& settings) {
    if (data == nullptr)
        return {};
    switch (typeLetter) {
    case 'B':
        return FormatBoolField(data, width != 0, decimals);
    case 'C':
        return FormatCharField(static_cast<const char*>(data));
    case 'P':
        return FormatPCharField(static_cast<const char*>(data));
    case 'D':
        // Needs no ErrorTextOnBadTime: an impossible date such as 30 February comes back as empty
        // text instead of raising.
        return FormatDateField(ReadRecordField<TDateRec>(data), width, settings);
    case 'I':
        return FormatIntegerField(ReadRecordField<int32_t>(data), width, decimals, settings);
    case 'L':
        return FormatNumberField(ReadRecordField<int32_t>(data), 9, 0, settings);
    case 'N':
        return FormatNumberField(ReadRecordField<int32_t>(data), width, decimals, settings);
    case 'R':
        return FormatRealField(ReadRecordField<double>(data), width, decimals, settings);
    case 'S':
        return ErrorTextOnBadTime(
            [&] { return FormatTimeStampField(ReadRecordField<TTimeStampRec>(data), settings); });
    case 'T':
        return ErrorTextOnBadTime([&] { return FormatTimeField(ReadRecordField<TTimeRec>(data), settings); });
    default:
        return {};
    }
}

std::string FormatBoolField(const void* data, bool upper, int bitNo) {
    bool value = false;
    if (bitNo == 0) {
        const char c = *static_cast<const char*>(data);
        // Anything else counts as false, the zero byte of an unset field included.
        value = c == 'J' || c == 'j';
    } else {
        // With a field value of 5 (binary 101), bits 1 and 3 are true and bit 2 is false; a number
        // outside 1..32 gives false.
        value = IsBitSet(ReadRecordField<int32_t>(data), bitNo);
    }
    if (upper)
        return value ? "I" : "O";
    return value ? "i" : "o";
}

std::string FormatCharField(const char* data) {
    return Cp1252ToUtf8(data);
}

std::string FormatPCharField(const char* data) {
    return FormatCharField(data);
}

bool IsBitSet(int32_t value, int bitNo) {
    return BitIsSet(value, bitNo);
}

void SetBit(int32_t& value, int bitNo, bool on) {
    // Must come before the shift: shifting a 32-bit value by a negative count or by 32 and more is
    // undefined.
    if (bitNo < 1 || bitNo > 32)
        return;
    // Unsigned, so that bit 32 gives the mask 0x80000000 without touching a sign. Setting bit 32
    // in 5 gives 0x80000005, and clearing bit 1 of that gives 0x80000004.
    const uint32_t mask = 1u << (bitNo - 1);
    const auto bits = static_cast<uint32_t>(value);
    value = static_cast<int32_t>(on ? bits | mask : bits & ~mask);
}

} // namespace kv
