// The fixed-point numeric edits.
#include "framework/controls/kv_integer_max.h"

#include <algorithm>

#include "framework/controls/number_format.h"
#include "platform/format_settings.h"

namespace kv {

namespace {

bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The largest magnitude a value may have: MissingInt (-2147483647) marks the empty field.
constexpr std::int64_t LowestValue = -2147483646;
constexpr std::int64_t HighestValue = 2147483647;

} // namespace

TKvIntegerMax::TKvIntegerMax(QWidget* parent) : TKvLimitedEdit(parent, 7, MissingIntValue, "TKvIntegerMax") {
    // Here, not in the base: the text's test needs this class's rule.
    SetLimitUpdate(false);
}

namespace {

// The fixed-point digits of a split text: the fraction cut or padded to the decimals, leading
// zeros dropped; false when no 32-bit value holds them.
bool FixedPointMagnitude(const std::string& intPart, const std::string& fracPart, int decimals,
                         std::int64_t& magnitude) {
    std::string digits = intPart + fracPart.substr(0, static_cast<size_t>(decimals));
    digits += std::string(
        static_cast<size_t>(decimals) - std::min(fracPart.size(), static_cast<size_t>(decimals)), '0');
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > 10)
        return false;
    magnitude = digits.empty() ? 0 : std::stoll(digits);
    return true;
}

} // namespace

bool TKvIntegerMax::IsTextValid() {
    const TNumberParts parts = SplitText();
    if (!parts.Valid)
        return false;
    // A text that no 32-bit value holds is refused like any other rule break.
    std::int64_t magnitude = 0;
    if (!FixedPointMagnitude(parts.IntPart, parts.FracPart, KvNoOfDecimals(), magnitude))
        return false;
    const std::int64_t value = parts.Positive ? magnitude : -magnitude;
    return value >= LowestValue && value <= HighestValue;
}

std::int32_t TKvIntegerMax::GetValue() {
    const TNumberParts parts = SplitText();
    if (parts.Empty())
        return MissingIntValue;
    // Never the digits of a fraction the edit cannot hold run together with the integer.
    if (static_cast<int>(parts.FracPart.size()) > KvNoOfDecimals() ||
        !AllDigits(parts.IntPart + parts.FracPart))
        return MissingIntValue;
    std::int64_t magnitude = 0;
    if (!FixedPointMagnitude(parts.IntPart, parts.FracPart, KvNoOfDecimals(), magnitude))
        return MissingIntValue;
    const std::int64_t value = parts.Positive ? magnitude : -magnitude;
    if (value < LowestValue || value > HighestValue)
        return MissingIntValue;
    return static_cast<std::int32_t>(value);
}

std::string TKvIntegerMax::FormatDecimals(const std::string& text) {
    const char separator = DefaultFormatSettings().decimalSeparator;
    std::string result = text;
    if (result.find(separator) == std::string::npos)
        return result;
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == separator)
        result.pop_back();
    return result;
}

std::string TKvIntegerMax::PadDecimals(const std::string& text) {
    if (text.empty() || KvNoOfDecimals() == 0)
        return text;
    const char separator = DefaultFormatSettings().decimalSeparator;
    std::string result = text;
    size_t p = result.find(separator);
    if (p == std::string::npos) {
        result += separator;
        p = result.size() - 1;
    }
    while (static_cast<int>(result.size() - p - 1) < KvNoOfDecimals())
        result += '0';
    return result;
}

void TKvIntegerMax::SetValue(std::int32_t value) {
    const std::string text =
        FormatIntegerField(value, KvPrecision(), KvNoOfDecimals(), DefaultFormatSettings());
    // Set directly: no thousand separators until the focus next leaves.
    TKvEdit::SetText(QString::fromStdString(TKvIntegerMax::FormatDecimals(text)));
}

void TKvIntegerFix::SetValue(std::int32_t value) {
    SetText(QString::fromStdString(
        FormatIntegerField(value, KvPrecision(), KvNoOfDecimals(), DefaultFormatSettings())));
}

std::string TKvIntegerFix::FormatDecimals(const std::string& text) {
    return PadDecimals(TKvIntegerMax::FormatDecimals(text));
}

void TKvIntegerFix::Loaded() {
    if (!Loading())
        return;
    TKvIntegerMax::Loaded();
    SetText(QString::fromStdString(PadDecimals(Text().toStdString())));
}

void TKvInteger::Loaded() {
    if (!Loading())
        return;
    TKvIntegerFix::Loaded();
    SetKvNoOfDecimals(0);
}

} // namespace kv
