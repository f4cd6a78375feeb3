// What the numeric edits share.
#include "framework/controls/kv_limited_edit.h"

#include <QFocusEvent>

#include <cstdint>
#include <utility>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/number_format.h"
#include "framework/core/translate.h"
#include "platform/format_settings.h"
#include "platform/number_text.h"

namespace kv {

// Keeps a number edit within hard and normal limits and takes its thousand separators away while
// it has the focus. CheckLimits splits the text by the typing rule and hands what it finds to the
// Do methods, which show a box or call the event handler. While limitUpdate_ is set, the reports
// about limits and decimals stay silent, so that several limits can change one after another.
// Reading, writing and shaping the number is left to the derived edit through GetValue, SetValue
// and FormatDecimals.
template <class Value>
TKvLimitedEdit<Value>::TKvLimitedEdit(QWidget* parent, int mostDecimals, Value emptyValue,
                                      std::string className)
    : TKvEditText(parent), mostDecimals_(mostDecimals), emptyValue_(emptyValue),
      className_(std::move(className)) {}

// A negative count is ignored like one above mostDecimals_, and the earlier count stands. The text
// on show is not reshaped here.
template <class Value> void TKvLimitedEdit<Value>::SetKvNoOfDecimals(int value) {
    if (value >= 0 && value <= mostDecimals_)
        decimals_ = value;
}

template <class Value> typename TKvLimitedEdit<Value>::TNumberParts TKvLimitedEdit<Value>::SplitText() {
    TNumberParts parts;
    parts.Valid =
        SplitNumberText(Text().toStdString(), precision_, parts.IntPart, parts.FracPart, parts.Positive);
    return parts;
}

template <class Value> void TKvLimitedEdit<Value>::SetText(const QString& value) {
    const FormatSettings& settings = DefaultFormatSettings();
    // The separators go first so that FormatDecimals gets a plain number.
    std::string text = FormatDecimals(RemoveThousandSeparators(value.toStdString(), settings));
    if (!hasFocus() && showThousandSeparator_)
        text = InsertThousandSeparators(text, settings);
    TKvEdit::SetText(QString::fromStdString(text));
}

template <class Value> void TKvLimitedEdit<Value>::SetLimit(Value& field, Value value) {
    // field is one of the four limit members; it is stored before the checks so that they judge
    // the new set, and it stays stored when the limits do not nest.
    field = value;
    CheckMinMax();
    if (!limitUpdate_)
        CheckText(true, false);
}

template <class Value> void TKvLimitedEdit<Value>::SetLimitUpdate(bool updating) {
    // Set before the checks below, because the Do methods report nothing while the flag is on.
    limitUpdate_ = updating;
    if (!updating) {
        CheckMinMax();
        CheckText(true, false);
    }
}

template <class Value> void TKvLimitedEdit<Value>::CheckMinMax() {
    if (Loading())
        return;
    if (absMin_ > normMin_ || normMax_ > absMax_ || normMin_ > normMax_ || absMin_ > absMax_)
        DoBadMinMaxSet();
}

template <class Value> bool TKvLimitedEdit<Value>::CheckLimits(bool report) {
    const TNumberParts parts = SplitText();
    // An empty text or a lone sign passes whatever the limits are; its empty value could otherwise
    // fall below absMin_.
    if (parts.Empty())
        return true;
    if (static_cast<int>(parts.FracPart.size()) > decimals_) {
        if (report)
            DoTooManyDecimals();
        return false;
    }
    const Value v = GetValue();
    // More integer digits than the precision has room for lie outside the limits too.
    const bool tooWide = SignificantIntegerDigits(parts.IntPart) > precision_ - decimals_;
    // With precision 5 and 2 decimals there is room for 3 integer digits, so "1234" is refused as
    // above absMax_ and "-1234" as below absMin_, whatever the value compares to.
    if (v > absMax_ || (tooWide && parts.Positive)) {
        if (report)
            DoAbsExceed(true, v, absMax_);
        return false;
    }
    if (v < absMin_ || tooWide) {
        if (report)
            DoAbsExceed(false, v, absMin_);
        return false;
    }
    // The normal limits are looked at only when reporting and never change the result: with hard
    // limits 0 to 100 and normal limits 10 to 50, 60 warns and still returns true.
    if (report) {
        if (v > normMax_)
            DoNormExceed(true, v, normMax_);
        else if (v < normMin_)
            DoNormExceed(false, v, normMin_);
    }
    return true;
}

template <class Value> bool TKvLimitedEdit<Value>::KvIgnoreKillFocus(QWidget* target) {
    if (target == nullptr && !CheckLimits(true))
        return true;
    if (target != nullptr)
        DoExitWithNormalValue();
    SetValue(GetValue());
    return TKvEditText::KvIgnoreKillFocus(target);
}

template <class Value>
template <class Handler, class... Args>
void TKvLimitedEdit<Value>::Guarded(const char* method, const char* event, const Handler& handler,
                                    Args... args) {
    const std::string call = className_ + "." + method + ". F" + event;
    const std::string opening = ">> " + call;
    const std::string closing = "<< " + call;
    const std::string failure = "***** " + call + ", Unhandled App Exception: ";
    GuardedEvent(this, {opening, closing, failure}, handler, static_cast<QObject*>(this), args...);
}

template <class Value>
void TKvLimitedEdit<Value>::DoAbsExceed(bool aboveMax, Value currentValue, Value borderExceeded) {
    // Only the report is dropped here; CheckLimits still returns false for the value.
    if (limitUpdate_)
        return;
    if (!OnAbsExceed) {
        KvError(Translate("¤0 Tallet er uden for det tilladte værdiområde"));
        return;
    }
    Guarded("DoAbsExceed", "OnAbsExceed", OnAbsExceed, aboveMax, currentValue, borderExceeded);
}

template <class Value> void TKvLimitedEdit<Value>::DoTooManyDecimals() {
    if (!limitUpdate_)
        KvError(TooManyDecimalsText(decimals_));
}

template <class Value>
void TKvLimitedEdit<Value>::DoNormExceed(bool aboveMax, Value currentValue, Value borderExceeded) {
    if (limitUpdate_)
        return;
    if (!OnNormExceed) {
        if (MessageHooks().warning)
            MessageHooks().warning(Translate("¤0 Advarsel"),
                                   Translate("¤0 Tallet er uden for det normale værdiområde"));
        return;
    }
    Guarded("DoNormExceed", "OnNormExceed", OnNormExceed, aboveMax, currentValue, borderExceeded);
}

template <class Value> void TKvLimitedEdit<Value>::DoBadMinMaxSet() {
    if (limitUpdate_)
        return;
    if (!OnBadMinMaxSet)
        KvSysError(Translate("¤0 (Integer Max) Det aktuelle sæt af min/max værdier passer ikke sammen"));
    Guarded("DoBadMinMaxSet", "OnBadMinMaxSet", OnBadMinMaxSet, absMin_, absMax_, normMin_, normMax_);
}

template <class Value> void TKvLimitedEdit<Value>::DoExitWithNormalValue() {
    Guarded("DoExitWithNormalValue", "OnExitWithNormalValue", OnExitWithNormalValue);
}

template <class Value> void TKvLimitedEdit<Value>::focusInEvent(QFocusEvent* event) {
    // Read before SetText, since replacing the text can drop the selection, which is then made
    // again over the text without separators.
    const bool allSelected = !Text().isEmpty() && selectedText() == Text();
    SetText(QString::fromStdString(RemoveThousandSeparators(Text().toStdString(), DefaultFormatSettings())));
    if (allSelected)
        selectAll();
    TKvEditText::focusInEvent(event);
}

template <class Value> void TKvLimitedEdit<Value>::focusOutEvent(QFocusEvent* event) {
    // Calls TKvEdit::SetText past the override, so that leaving only adds separators and does not
    // shape the decimals again.
    if (showThousandSeparator_)
        TKvEdit::SetText(
            QString::fromStdString(InsertThousandSeparators(Text().toStdString(), DefaultFormatSettings())));
    TKvEditText::focusOutEvent(event);
}

// The template bodies live in this .cpp, so other files can link only to the types instantiated
// here; a further Value type needs its own line.
template class TKvLimitedEdit<std::int32_t>;
template class TKvLimitedEdit<double>;

} // namespace kv
