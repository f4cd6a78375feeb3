// The fixed-point numeric edits: the value is the number shown times 10 to the power of the
// decimals. A keystroke is kept only while the text can still become a number of the allowed
// shape; hard limits refuse leaving the control, normal limits only warn.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

#include "framework/controls/kv_edit_text.h"

namespace kv {

class TKvIntegerMax : public TKvEditText {
    Q_OBJECT

public:
    explicit TKvIntegerMax(QWidget* parent = nullptr);

    // 0 to 7; larger values are ignored.
    int KvNoOfDecimals() const { return decimals_; }
    void SetKvNoOfDecimals(int value);
    // Integer digits plus decimals.
    int KvPrecision() const { return precision_; }
    void SetKvPrecision(int value) { precision_ = value; }
    // In fixed-point units; meant to nest: AbsMin <= NormMin <= NormMax <= AbsMax.
    std::int32_t KvAbsMin() const { return absMin_; }
    void SetKvAbsMin(std::int32_t value) { SetLimit(absMin_, value); }
    std::int32_t KvAbsMax() const { return absMax_; }
    void SetKvAbsMax(std::int32_t value) { SetLimit(absMax_, value); }
    std::int32_t KvNormMin() const { return normMin_; }
    void SetKvNormMin(std::int32_t value) { SetLimit(normMin_, value); }
    std::int32_t KvNormMax() const { return normMax_; }
    void SetKvNormMax(std::int32_t value) { SetLimit(normMax_, value); }
    bool ShowThousandSeparator() const { return showThousandSeparator_; }
    void SetShowThousandSeparator(bool value) { showThousandSeparator_ = value; }

    // Several limits at once: the nesting check and the text's test run once, at the end.
    void SetLimitUpdate(bool updating);

    std::function<void(QObject* sender, bool aboveMax, std::int32_t currentValue, std::int32_t borderExceeded)>
        OnAbsExceed;
    std::function<void(QObject* sender, bool aboveMax, std::int32_t currentValue, std::int32_t borderExceeded)>
        OnNormExceed;
    std::function<void(QObject* sender, std::int32_t absMin, std::int32_t absMax, std::int32_t normMin,
                       std::int32_t normMax)>
        OnBadMinMaxSet;
    std::function<void(QObject* sender)> OnExitWithNormalValue;

    // MissingInt for the empty text and a lone sign.
    std::int32_t GetValue();
    bool IsEmpty() { return GetValue() == MissingIntValue; }
    virtual void SetValue(std::int32_t value);
    // Removes the thousand separators, trims (or pads) the decimals, shows the separators again
    // while the control has no focus.
    void SetText(const QString& value) override;
    // False when the value is outside the hard limits; with report, the boxes or events.
    bool CheckLimits(bool report);

    // The typing rule (SplitNumberText) and a value that a 32-bit integer holds. A sign, more
    // integer digits than KvPrecision allows and a fraction without decimals stand in the text and
    // are refused by CheckLimits.
    bool IsTextValid() override;
    // The focus leaves only within the hard limits; the text is rewritten in its standard form.
    bool KvIgnoreKillFocus(QWidget* target) override;

    static constexpr std::int32_t MissingIntValue = -2147483647;

public slots:
    // PasteAsTyped.
    void paste();

protected:
    virtual void DoAbsExceed(bool aboveMax, std::int32_t currentValue, std::int32_t borderExceeded);
    // A fraction where the edit takes whole numbers (or more decimals than it has): the box.
    virtual void DoTooManyDecimals();
    virtual void DoNormExceed(bool aboveMax, std::int32_t currentValue, std::int32_t borderExceeded);
    virtual void DoBadMinMaxSet();
    virtual void DoExitWithNormalValue();
    virtual std::string TrimDecimals(const std::string& text);
    std::string PadDecimals(const std::string& text);

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override { KeyPressWithDecimalSeparator(event); }

private:
    bool SplitText(std::string& intPart, std::string& fracPart, bool& positive);
    void SetLimit(std::int32_t& field, std::int32_t value);
    void CheckMinMax();

    int decimals_ = 0;
    int precision_ = 0;
    std::int32_t absMin_ = 0;
    std::int32_t absMax_ = 0;
    std::int32_t normMin_ = 0;
    std::int32_t normMax_ = 0;
    bool limitUpdate_ = false;
    bool showThousandSeparator_ = false;
};

// Always shows all its decimals.
class TKvIntegerFix : public TKvIntegerMax {
    Q_OBJECT

public:
    using TKvIntegerMax::TKvIntegerMax;
    void SetValue(std::int32_t value) override;
    void Loaded() override;

protected:
    std::string TrimDecimals(const std::string& text) override;
};

// No decimals.
class TKvInteger : public TKvIntegerFix {
    Q_OBJECT

public:
    using TKvIntegerFix::TKvIntegerFix;
    void Loaded() override;
};

} // namespace kv
