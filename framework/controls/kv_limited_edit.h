// What the numeric edits share: hard and normal limits with their nesting check, the checks as
// the focus leaves with their boxes and events, and the thousand separators shown while the
// control has no focus. Value is the edit's number (fixed-point std::int32_t, or double); an
// edit states its empty value, how many decimals it can hold, how its text reads and is shown,
// and the class name its event lines carry.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "framework/controls/kv_edit_text.h"

namespace kv {

template <class Value> class TKvLimitedEdit : public TKvEditText {
public:
    using ExceedEvent =
        std::function<void(QObject* sender, bool aboveMax, Value currentValue, Value borderExceeded)>;

    // Larger values than the edit's most decimals are ignored.
    int KvNoOfDecimals() const { return decimals_; }
    void SetKvNoOfDecimals(int value);
    // Integer digits plus decimals.
    int KvPrecision() const { return precision_; }
    void SetKvPrecision(int value) { precision_ = value; }
    // Meant to nest: AbsMin <= NormMin <= NormMax <= AbsMax.
    Value KvAbsMin() const { return absMin_; }
    void SetKvAbsMin(Value value) { SetLimit(absMin_, value); }
    Value KvAbsMax() const { return absMax_; }
    void SetKvAbsMax(Value value) { SetLimit(absMax_, value); }
    Value KvNormMin() const { return normMin_; }
    void SetKvNormMin(Value value) { SetLimit(normMin_, value); }
    Value KvNormMax() const { return normMax_; }
    void SetKvNormMax(Value value) { SetLimit(normMax_, value); }
    bool ShowThousandSeparator() const { return showThousandSeparator_; }
    void SetShowThousandSeparator(bool value) { showThousandSeparator_ = value; }

    // Several limits at once: the nesting check and the text's test run once, at the end.
    void SetLimitUpdate(bool updating);

    ExceedEvent OnAbsExceed;
    ExceedEvent OnNormExceed;
    std::function<void(QObject* sender, Value absMin, Value absMax, Value normMin, Value normMax)>
        OnBadMinMaxSet;
    std::function<void(QObject* sender)> OnExitWithNormalValue;

    // The empty value for the empty text and a lone sign.
    virtual Value GetValue() = 0;
    bool IsEmpty() { return GetValue() == emptyValue_; }
    virtual void SetValue(Value value) = 0;
    // Removes the thousand separators, shapes the decimals (FormatDecimals), shows the separators
    // again while the control has no focus.
    void SetText(const QString& value) override;
    // False when the value is outside the hard limits; with report, the boxes or events.
    virtual bool CheckLimits(bool report);

    // The focus leaves only within the hard limits; the text is rewritten in its standard form.
    bool KvIgnoreKillFocus(QWidget* target) override;

protected:
    TKvLimitedEdit(QWidget* parent, int mostDecimals, Value emptyValue, std::string className);

    // The text read by the typing rule: its integer and fraction digits and its sign, and whether
    // the rule keeps it.
    struct TNumberParts {
        bool Valid = false;
        std::string IntPart;
        std::string FracPart;
        bool Positive = true;
        bool Empty() const { return IntPart.empty() && FracPart.empty(); }
    };
    TNumberParts SplitText();
    // The decimals a shown text keeps.
    virtual std::string FormatDecimals(const std::string& text) = 0;

    virtual void DoAbsExceed(bool aboveMax, Value currentValue, Value borderExceeded);
    // A fraction where the edit takes whole numbers (or more decimals than it has): the box.
    virtual void DoTooManyDecimals();
    virtual void DoNormExceed(bool aboveMax, Value currentValue, Value borderExceeded);
    virtual void DoBadMinMaxSet();
    virtual void DoExitWithNormalValue();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override { KeyPressWithDecimalSeparator(event); }

private:
    void SetLimit(Value& field, Value value);
    void CheckMinMax();
    // Calls an event handler with the trace lines "<class>.<method>. F<event>".
    template <class Handler, class... Args>
    void Guarded(const char* method, const char* event, const Handler& handler, Args... args);

    const int mostDecimals_;
    const Value emptyValue_;
    const std::string className_;
    int decimals_ = 0;
    int precision_ = 0;
    Value absMin_ = 0;
    Value absMax_ = 0;
    Value normMin_ = 0;
    Value normMax_ = 0;
    bool limitUpdate_ = false;
    bool showThousandSeparator_ = false;
};

} // namespace kv
