// The fixed-point numeric edits: the value is the number shown times 10 to the power of the
// decimals. A keystroke is kept only while the text can still become a number of the allowed
// shape; hard limits refuse leaving the control, normal limits only warn.
#pragma once

#include <cstdint>
#include <string>

#include "framework/controls/kv_limited_edit.h"

namespace kv {

class TKvIntegerMax : public TKvLimitedEdit<std::int32_t> {
    Q_OBJECT

public:
    // At most 7 decimals.
    explicit TKvIntegerMax(QWidget* parent = nullptr);

    // MissingInt for the empty text and a lone sign.
    std::int32_t GetValue() override;
    void SetValue(std::int32_t value) override;

    // The typing rule (SplitNumberText) and a value that a 32-bit integer holds. A sign, more
    // integer digits than KvPrecision allows and a fraction without decimals stand in the text and
    // are refused by CheckLimits.
    bool IsTextValid() override;

    static constexpr std::int32_t MissingIntValue = -2147483647;

public slots:
    // PasteAsTyped.
    void paste() { PasteAsTyped(); }

protected:
    // Drops the trailing zeros of the decimals.
    std::string FormatDecimals(const std::string& text) override;
    std::string PadDecimals(const std::string& text);
};

// Always shows all its decimals.
class TKvIntegerFix : public TKvIntegerMax {
    Q_OBJECT

public:
    using TKvIntegerMax::TKvIntegerMax;
    void SetValue(std::int32_t value) override;
    void Loaded() override;

protected:
    std::string FormatDecimals(const std::string& text) override;
};

// No decimals.
class TKvInteger : public TKvIntegerFix {
    Q_OBJECT

public:
    using TKvIntegerFix::TKvIntegerFix;
    void Loaded() override;
};

} // namespace kv
