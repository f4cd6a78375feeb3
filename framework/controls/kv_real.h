// The real-number edit: a double with up to 18 decimals, the same shape rule, hard and normal
// limits and empty field (MissingFloat) as the fixed-point edits.
#pragma once

#include <string>

#include "framework/controls/kv_limited_edit.h"

namespace kv {

class TKvReal : public TKvLimitedEdit<double> {
    Q_OBJECT

public:
    // At most 18 decimals.
    explicit TKvReal(QWidget* parent = nullptr);

    // MissingFloat for the empty text and a lone sign.
    double GetValue() override;
    void SetValue(double value) override;
    // Shows all KvNoOfDecimals decimals (more when the text has them); ignored while the limits
    // are being reported.
    void SetText(const QString& value) override;
    bool CheckLimits(bool report) override;

    bool IsTextValid() override;

public slots:
    void paste() { PasteAsTyped(); }

protected:
    std::string FormatDecimals(const std::string& text) override;

private:
    bool reporting_ = false;
};

} // namespace kv
