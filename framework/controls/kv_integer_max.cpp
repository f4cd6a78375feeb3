// The fixed-point numeric edits.
#include "framework/controls/kv_integer_max.h"

#include <QFocusEvent>

#include <algorithm>
#include <limits>

#include "datalayer/general/number_helpers.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/number_format.h"
#include "framework/core/translate.h"
#include "platform/format_settings.h"
#include "platform/number_text.h"

namespace kv {

namespace {

bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ToStd(const QString& s) {
    return s.toStdString();
}

// The largest magnitude a value may have: MissingInt (-2147483647) marks the empty field.
constexpr std::int64_t LowestValue = -2147483646;
constexpr std::int64_t HighestValue = 2147483647;

} // namespace

TKvIntegerMax::TKvIntegerMax(QWidget* parent) : TKvEditText(parent) {
    SetLimitUpdate(false);
}

void TKvIntegerMax::SetKvNoOfDecimals(int value) {
    if (value >= 0 && value <= 7)
        decimals_ = value;
}

bool TKvIntegerMax::SplitText(std::string& intPart, std::string& fracPart, bool& positive) {
    return SplitNumberText(ToStd(Text()), precision_, intPart, fracPart, positive);
}

namespace {

// The fixed-point digits of a split text: the fraction cut or padded to the decimals, leading
// zeros dropped; false when no 32-bit value holds them.
bool FixedPointMagnitude(const std::string& intPart, const std::string& fracPart, int decimals,
                         std::int64_t& magnitude) {
    std::string digits = intPart + fracPart.substr(0, static_cast<size_t>(decimals));
    digits += std::string(static_cast<size_t>(decimals) - std::min(fracPart.size(), static_cast<size_t>(decimals)), '0');
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > 10)
        return false;
    magnitude = digits.empty() ? 0 : std::stoll(digits);
    return true;
}

} // namespace

bool TKvIntegerMax::IsTextValid() {
    std::string intPart;
    std::string fracPart;
    bool positive = true;
    if (!SplitText(intPart, fracPart, positive))
        return false;
    // A text that no 32-bit value holds is refused like any other rule break.
    std::int64_t magnitude = 0;
    if (!FixedPointMagnitude(intPart, fracPart, decimals_, magnitude))
        return false;
    const std::int64_t value = positive ? magnitude : -magnitude;
    return value >= LowestValue && value <= HighestValue;
}

std::int32_t TKvIntegerMax::GetValue() {
    std::string intPart;
    std::string fracPart;
    bool positive = true;
    SplitText(intPart, fracPart, positive);
    if (intPart.empty() && fracPart.empty())
        return MissingIntValue;
    // Never the digits of a fraction the edit cannot hold run together with the integer.
    if (static_cast<int>(fracPart.size()) > decimals_ || !AllDigits(intPart + fracPart))
        return MissingIntValue;
    std::int64_t magnitude = 0;
    if (!FixedPointMagnitude(intPart, fracPart, decimals_, magnitude))
        return MissingIntValue;
    const std::int64_t value = positive ? magnitude : -magnitude;
    if (value < LowestValue || value > HighestValue)
        return MissingIntValue;
    return static_cast<std::int32_t>(value);
}

std::string TKvIntegerMax::TrimDecimals(const std::string& text) {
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
    if (text.empty() || decimals_ == 0)
        return text;
    const char separator = DefaultFormatSettings().decimalSeparator;
    std::string result = text;
    size_t p = result.find(separator);
    if (p == std::string::npos) {
        result += separator;
        p = result.size() - 1;
    }
    while (static_cast<int>(result.size() - p - 1) < decimals_)
        result += '0';
    return result;
}

void TKvIntegerMax::SetValue(std::int32_t value) {
    const std::string text = FormatIntegerField(value, precision_, decimals_, DefaultFormatSettings());
    // Set directly: no thousand separators until the focus next leaves.
    TKvEdit::SetText(QString::fromStdString(TKvIntegerMax::TrimDecimals(text)));
}

void TKvIntegerMax::SetText(const QString& value) {
    const FormatSettings& settings = DefaultFormatSettings();
    std::string text = TrimDecimals(RemoveThousandSeparators(ToStd(value), settings));
    if (!hasFocus() && showThousandSeparator_)
        text = InsertThousandSeparators(text, settings);
    TKvEdit::SetText(QString::fromStdString(text));
}

void TKvIntegerMax::SetLimit(std::int32_t& field, std::int32_t value) {
    field = value;
    CheckMinMax();
    if (!limitUpdate_)
        CheckText(true, false);
}

void TKvIntegerMax::SetLimitUpdate(bool updating) {
    limitUpdate_ = updating;
    if (!updating) {
        CheckMinMax();
        CheckText(true, false);
    }
}

void TKvIntegerMax::CheckMinMax() {
    if (Loading())
        return;
    if (absMin_ > normMin_ || normMax_ > absMax_ || normMin_ > normMax_ || absMin_ > absMax_)
        DoBadMinMaxSet();
}

bool TKvIntegerMax::CheckLimits(bool report) {
    std::string intPart;
    std::string fracPart;
    bool positive = true;
    SplitText(intPart, fracPart, positive);
    if (intPart.empty() && fracPart.empty())
        return true;
    if (static_cast<int>(fracPart.size()) > decimals_) {
        if (report)
            DoTooManyDecimals();
        return false;
    }
    const std::int32_t v = GetValue();
    // More integer digits than the precision has room for lie outside the limits too.
    const bool tooWide = SignificantIntegerDigits(intPart) > precision_ - decimals_;
    if (v > absMax_ || (tooWide && positive)) {
        if (report)
            DoAbsExceed(true, v, absMax_);
        return false;
    }
    if (v < absMin_ || tooWide) {
        if (report)
            DoAbsExceed(false, v, absMin_);
        return false;
    }
    if (report) {
        if (v > normMax_)
            DoNormExceed(true, v, normMax_);
        else if (v < normMin_)
            DoNormExceed(false, v, normMin_);
    }
    return true;
}

bool TKvIntegerMax::KvIgnoreKillFocus(QWidget* target) {
    const bool refused = target == nullptr && !CheckLimits(true);
    if (refused)
        return true;
    if (target != nullptr)
        DoExitWithNormalValue();
    SetValue(GetValue());
    return TKvEditText::KvIgnoreKillFocus(target);
}

void TKvIntegerMax::DoAbsExceed(bool aboveMax, std::int32_t currentValue, std::int32_t borderExceeded) {
    if (limitUpdate_)
        return;
    if (!OnAbsExceed) {
        KvError(Translate("¤0 Tallet er uden for det tilladte værdiområde"));
        return;
    }
    GuardedEvent(this,
                 {">> TKvIntegerMax.DoAbsExceed. FOnAbsExceed", "<< TKvIntegerMax.DoAbsExceed. FOnAbsExceed",
                  "***** TKvIntegerMax.DoAbsExceed. FOnAbsExceed, Unhandled App Exception: "},
                 OnAbsExceed, static_cast<QObject*>(this), aboveMax, currentValue, borderExceeded);
}

void TKvIntegerMax::DoTooManyDecimals() {
    if (limitUpdate_)
        return;
    KvError(TooManyDecimalsText(decimals_));
}

void TKvIntegerMax::DoNormExceed(bool aboveMax, std::int32_t currentValue, std::int32_t borderExceeded) {
    if (limitUpdate_)
        return;
    if (!OnNormExceed) {
        if (MessageHooks().warning)
            MessageHooks().warning(Translate("¤0 Advarsel"), Translate("¤0 Tallet er uden for det normale værdiområde"));
        return;
    }
    GuardedEvent(this,
                 {">> TKvIntegerMax.DoNormExceed. FOnNormExceed", "<< TKvIntegerMax.DoNormExceed. FOnNormExceed",
                  "***** TKvIntegerMax.DoNormExceed. FOnNormExceed, Unhandled App Exception: "},
                 OnNormExceed, static_cast<QObject*>(this), aboveMax, currentValue, borderExceeded);
}

void TKvIntegerMax::DoBadMinMaxSet() {
    if (limitUpdate_)
        return;
    if (!OnBadMinMaxSet)
        KvSysError(Translate("¤0 (Integer Max) Det aktuelle sæt af min/max værdier passer ikke sammen"));
    GuardedEvent(this,
                 {">> TKvIntegerMax.DoBadMinMaxSet. FOnBadMinMaxSet", "<< TKvIntegerMax.DoBadMinMaxSet. FOnBadMinMaxSet",
                  "***** TKvIntegerMax.DoBadMinMaxSet. FOnBadMinMaxSet, Unhandled App Exception: "},
                 OnBadMinMaxSet, static_cast<QObject*>(this), absMin_, absMax_, normMin_, normMax_);
}

void TKvIntegerMax::DoExitWithNormalValue() {
    GuardedEvent(this,
                 {">> TKvIntegerMax.DoExitWithNormalValue. FOnExitWithNormalValue",
                  "<< TKvIntegerMax.DoExitWithNormalValue. FOnExitWithNormalValue",
                  "***** TKvIntegerMax.DoExitWithNormalValue. FOnExitWithNormalValue, Unhandled App Exception: "},
                 OnExitWithNormalValue, static_cast<QObject*>(this));
}

void TKvIntegerMax::paste() {
    PasteAsTyped();
}

void TKvIntegerMax::focusInEvent(QFocusEvent* event) {
    const bool allSelected = !Text().isEmpty() && selectedText() == Text();
    SetText(QString::fromStdString(RemoveThousandSeparators(ToStd(Text()), DefaultFormatSettings())));
    if (allSelected)
        selectAll();
    TKvEditText::focusInEvent(event);
}

void TKvIntegerMax::focusOutEvent(QFocusEvent* event) {
    if (showThousandSeparator_)
        TKvEdit::SetText(QString::fromStdString(InsertThousandSeparators(ToStd(Text()), DefaultFormatSettings())));
    TKvEditText::focusOutEvent(event);
}

void TKvIntegerFix::SetValue(std::int32_t value) {
    SetText(QString::fromStdString(FormatIntegerField(value, KvPrecision(), KvNoOfDecimals(), DefaultFormatSettings())));
}

std::string TKvIntegerFix::TrimDecimals(const std::string& text) {
    return PadDecimals(TKvIntegerMax::TrimDecimals(text));
}

void TKvIntegerFix::Loaded() {
    if (!Loading())
        return;
    TKvIntegerMax::Loaded();
    SetText(QString::fromStdString(PadDecimals(ToStd(Text()))));
}

void TKvInteger::Loaded() {
    if (!Loading())
        return;
    TKvIntegerFix::Loaded();
    SetKvNoOfDecimals(0);
}

} // namespace kv
