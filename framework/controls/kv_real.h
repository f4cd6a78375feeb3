// The real-number edit: a double with up to 18 decimals, the same shape rule, hard and normal
// limits and empty field (MissingFloat) as the fixed-point edits.
#pragma once

#include <functional>
#include <string>

#include "framework/controls/kv_edit_text.h"

namespace kv {

class TKvReal : public TKvEditText {
    Q_OBJECT

public:
    explicit TKvReal(QWidget* parent = nullptr);

    // 0 to 18; larger values are ignored.
    int KvNoOfDecimals() const { return decimals_; }
    void SetKvNoOfDecimals(int value);
    int KvPrecision() const { return precision_; }
    void SetKvPrecision(int value) { precision_ = value; }
    double KvAbsMin() const { return absMin_; }
    void SetKvAbsMin(double value) { SetLimit(absMin_, value); }
    double KvAbsMax() const { return absMax_; }
    void SetKvAbsMax(double value) { SetLimit(absMax_, value); }
    double KvNormMin() const { return normMin_; }
    void SetKvNormMin(double value) { SetLimit(normMin_, value); }
    double KvNormMax() const { return normMax_; }
    void SetKvNormMax(double value) { SetLimit(normMax_, value); }
    bool ShowThousandSeparator() const { return showThousandSeparator_; }
    void SetShowThousandSeparator(bool value) { showThousandSeparator_ = value; }
    void SetLimitUpdate(bool updating);

    std::function<void(QObject* sender, bool aboveMax, double currentValue, double borderExceeded)>
        OnAbsExceed;
    std::function<void(QObject* sender, bool aboveMax, double currentValue, double borderExceeded)>
        OnNormExceed;
    std::function<void(QObject* sender, double absMin, double absMax, double normMin, double normMax)>
        OnBadMinMaxSet;
    std::function<void(QObject* sender)> OnExitWithNormalValue;

    // MissingFloat for the empty text and a lone sign.
    double GetValue();
    bool IsEmpty();
    void SetValue(double value);
    // Shows all KvNoOfDecimals decimals (more when the text has them).
    void SetText(const QString& value) override;
    bool CheckLimits(bool report);

    bool IsTextValid() override;
    bool KvIgnoreKillFocus(QWidget* target) override;

public slots:
    void paste();

protected:
    virtual std::string FormatDecimals(const std::string& text);
    virtual void DoAbsExceed(bool aboveMax, double currentValue, double borderExceeded);
    // A fraction where the edit takes whole numbers: the box.
    virtual void DoTooManyDecimals();
    virtual void DoNormExceed(bool aboveMax, double currentValue, double borderExceeded);
    virtual void DoBadMinMaxSet();
    virtual void DoExitWithNormalValue();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override { KeyPressWithDecimalSeparator(event); }

private:
    bool SplitText(std::string& intPart, std::string& fracPart, bool& positive);
    void SetLimit(double& field, double value);
    void CheckMinMax();

    int decimals_ = 0;
    int precision_ = 0;
    double absMin_ = 0;
    double absMax_ = 0;
    double normMin_ = 0;
    double normMax_ = 0;
    bool limitUpdate_ = false;
    bool showThousandSeparator_ = false;
    bool reporting_ = false;
};

} // namespace kv
