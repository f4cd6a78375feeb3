// The real-number edit.
#include "framework/controls/kv_real.h"

#include <QFocusEvent>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/number_format.h"
#include "framework/core/translate.h"
#include "platform/format_settings.h"
#include "platform/number_text.h"

namespace kv {

TKvReal::TKvReal(QWidget* parent) : TKvEditText(parent) {
    SetLimitUpdate(false);
}

void TKvReal::SetKvNoOfDecimals(int value) {
    if (value >= 0 && value <= 18)
        decimals_ = value;
}

bool TKvReal::SplitText(std::string& intPart, std::string& fracPart, bool& positive) {
    return SplitNumberText(Text().toStdString(), precision_, intPart, fracPart, positive);
}

bool TKvReal::IsTextValid() {
    std::string intPart;
    std::string fracPart;
    bool positive = true;
    return SplitText(intPart, fracPart, positive);
}

double TKvReal::GetValue() {
    std::string intPart;
    std::string fracPart;
    bool positive = true;
    SplitText(intPart, fracPart, positive);
    if (intPart.empty() && fracPart.empty())
        return MissingFloat;
    const FormatSettings& settings = DefaultFormatSettings();
    double value = 0;
    const std::string text = (positive ? "" : "-") + (intPart.empty() ? std::string("0") : intPart) +
                             (fracPart.empty() ? std::string() : settings.decimalSeparator + fracPart);
    if (!TryStrToFloat(text, value, settings))
        return MissingFloat;
    return value;
}

bool TKvReal::IsEmpty() {
    return GetValue() == MissingFloat;
}

std::string TKvReal::FormatDecimals(const std::string& text) {
    const char separator = DefaultFormatSettings().decimalSeparator;
    std::string result = text;
    size_t p = result.find(separator);
    if (p != std::string::npos) {
        while (!result.empty() && result.back() == '0' && static_cast<int>(result.size() - p - 1) > decimals_)
            result.pop_back();
    }
    if (result.empty() || decimals_ == 0) {
        if (p != std::string::npos && result.size() == p + 1)
            result.pop_back();
        return result;
    }
    if (p == std::string::npos) {
        result += separator;
        p = result.size() - 1;
    }
    while (static_cast<int>(result.size() - p - 1) < decimals_)
        result += '0';
    return result;
}

void TKvReal::SetValue(double value) {
    SetText(QString::fromStdString(FormatRealField(value, precision_, decimals_, DefaultFormatSettings())));
}

void TKvReal::SetText(const QString& value) {
    if (reporting_)
        return;
    const FormatSettings& settings = DefaultFormatSettings();
    std::string text = FormatDecimals(RemoveThousandSeparators(value.toStdString(), settings));
    if (!hasFocus() && showThousandSeparator_)
        text = InsertThousandSeparators(text, settings);
    TKvEdit::SetText(QString::fromStdString(text));
}

void TKvReal::SetLimit(double& field, double value) {
    field = value;
    CheckMinMax();
    if (!limitUpdate_)
        CheckText(true, false);
}

void TKvReal::SetLimitUpdate(bool updating) {
    limitUpdate_ = updating;
    if (!updating) {
        CheckMinMax();
        CheckText(true, false);
    }
}

void TKvReal::CheckMinMax() {
    if (Loading())
        return;
    if (absMin_ > normMin_ || normMax_ > absMax_ || normMin_ > normMax_ || absMin_ > absMax_)
        DoBadMinMaxSet();
}

bool TKvReal::CheckLimits(bool report) {
    std::string intPart;
    std::string fracPart;
    bool positive = true;
    SplitText(intPart, fracPart, positive);
    if (intPart.empty() && fracPart.empty())
        return true;
    const double v = GetValue();
    // More integer digits than the precision has room for lie outside the limits too.
    const bool tooWide = SignificantIntegerDigits(intPart) > precision_ - decimals_;
    reporting_ = true;
    bool within = true;
    try {
        if (static_cast<int>(fracPart.size()) > decimals_) {
            if (report)
                DoTooManyDecimals();
            within = false;
        } else if (v > absMax_ || (tooWide && positive)) {
            if (report)
                DoAbsExceed(true, v, absMax_);
            within = false;
        } else if (v < absMin_ || tooWide) {
            if (report)
                DoAbsExceed(false, v, absMin_);
            within = false;
        } else if (report && v > normMax_) {
            DoNormExceed(true, v, normMax_);
        } else if (report && v < normMin_) {
            DoNormExceed(false, v, normMin_);
        }
    } catch (...) {
        reporting_ = false;
        throw;
    }
    reporting_ = false;
    return within;
}

bool TKvReal::KvIgnoreKillFocus(QWidget* target) {
    if (target == nullptr && !CheckLimits(true))
        return true;
    if (target != nullptr)
        DoExitWithNormalValue();
    SetValue(GetValue());
    return TKvEditText::KvIgnoreKillFocus(target);
}

void TKvReal::DoAbsExceed(bool aboveMax, double currentValue, double borderExceeded) {
    if (limitUpdate_)
        return;
    if (!OnAbsExceed) {
        KvError(Translate("¤0 Tallet er uden for det tilladte værdiområde"));
        return;
    }
    GuardedEvent(this,
                 {">> TKvReal.DoAbsExceed. FOnAbsExceed", "<< TKvReal.DoAbsExceed. FOnAbsExceed",
                  "***** TKvReal.DoAbsExceed. FOnAbsExceed, Unhandled App Exception: "},
                 OnAbsExceed, static_cast<QObject*>(this), aboveMax, currentValue, borderExceeded);
}

void TKvReal::DoTooManyDecimals() {
    if (!limitUpdate_)
        KvError(TooManyDecimalsText(decimals_));
}

void TKvReal::DoNormExceed(bool aboveMax, double currentValue, double borderExceeded) {
    if (limitUpdate_)
        return;
    if (!OnNormExceed) {
        if (MessageHooks().warning)
            MessageHooks().warning(Translate("¤0 Advarsel"),
                                   Translate("¤0 Tallet er uden for det normale værdiområde"));
        return;
    }
    GuardedEvent(this,
                 {">> TKvReal.DoNormExceed. FOnNormExceed", "<< TKvReal.DoNormExceed. FOnNormExceed",
                  "***** TKvReal.DoNormExceed. FOnNormExceed, Unhandled App Exception: "},
                 OnNormExceed, static_cast<QObject*>(this), aboveMax, currentValue, borderExceeded);
}

void TKvReal::DoBadMinMaxSet() {
    if (limitUpdate_)
        return;
    if (!OnBadMinMaxSet)
        KvSysError(Translate("¤0 (Integer Max) Det aktuelle sæt af min/max værdier passer ikke sammen"));
    GuardedEvent(this,
                 {">> TKvReal.DoBadMinMaxSet. FOnBadMinMaxSet", "<< TKvReal.DoBadMinMaxSet. FOnBadMinMaxSet",
                  "***** TKvReal.DoBadMinMaxSet. FOnBadMinMaxSet, Unhandled App Exception: "},
                 OnBadMinMaxSet, static_cast<QObject*>(this), absMin_, absMax_, normMin_, normMax_);
}

void TKvReal::DoExitWithNormalValue() {
    GuardedEvent(this,
                 {">> TKvReal.DoExitWithNormalValue. FOnExitWithNormalValue",
                  "<< TKvReal.DoExitWithNormalValue. FOnExitWithNormalValue",
                  "***** TKvReal.DoExitWithNormalValue. FOnExitWithNormalValue, Unhandled App Exception: "},
                 OnExitWithNormalValue, static_cast<QObject*>(this));
}

void TKvReal::paste() {
    PasteAsTyped();
}

void TKvReal::focusInEvent(QFocusEvent* event) {
    const bool allSelected = !Text().isEmpty() && selectedText() == Text();
    SetText(QString::fromStdString(RemoveThousandSeparators(Text().toStdString(), DefaultFormatSettings())));
    if (allSelected)
        selectAll();
    TKvEditText::focusInEvent(event);
}

void TKvReal::focusOutEvent(QFocusEvent* event) {
    if (showThousandSeparator_)
        TKvEdit::SetText(
            QString::fromStdString(InsertThousandSeparators(Text().toStdString(), DefaultFormatSettings())));
    TKvEditText::focusOutEvent(event);
}

} // namespace kv
