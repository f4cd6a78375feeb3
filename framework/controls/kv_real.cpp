// The real-number edit.
#include "framework/controls/kv_real.h"

#include <QScopedValueRollback>

#include "datalayer/general/missing_values.h"
#include "framework/controls/number_format.h"
#include "platform/format_settings.h"
#include "platform/number_text.h"

namespace kv {

// Edits a double as text: reading splits the typed text into sign, whole and fraction parts and
// parses them again, while writing formats the number and passes through SetText. The base class
// holds the limits, and this class supplies the parsing, the padding of decimals and the text
// test. While CheckLimits runs, a flag makes SetText do nothing.
TKvReal::TKvReal(QWidget* parent) : TKvLimitedEdit(parent, 18, MissingFloat, "TKvReal") {
    // Here, not in the base: the text's test needs this class's rule.
    SetLimitUpdate(false);
}

bool TKvReal::IsTextValid() {
    return SplitText().Valid;
}

double TKvReal::GetValue() {
    const TNumberParts parts = SplitText();
    if (parts.Empty())
        return MissingFloat;
    const FormatSettings& settings = DefaultFormatSettings();
    double value = 0;
    // Rebuilds the number in a form the parser takes: with a comma as separator, "-,5" becomes
    // "-0,5".
    const std::string text =
        (parts.Positive ? "" : "-") + (parts.IntPart.empty() ? std::string("0") : parts.IntPart) +
        (parts.FracPart.empty() ? std::string() : settings.decimalSeparator + parts.FracPart);
    if (!TryStrToFloat(text, value, settings))
        return MissingFloat;
    return value;
}

// Never rounds: it strips surplus zeros and pads missing ones. With two decimals, "1.5000" gives
// "1.50", "3" gives "3.00" and "1.234" stays as it is. Empty text stays empty.
std::string TKvReal::FormatDecimals(const std::string& text) {
    const int decimals = KvNoOfDecimals();
    const char separator = DefaultFormatSettings().decimalSeparator;
    std::string result = text;
    size_t p = result.find(separator);
    if (p != std::string::npos) {
        while (!result.empty() && result.back() == '0' && static_cast<int>(result.size() - p - 1) > decimals)
            result.pop_back();
    }
    if (result.empty() || decimals == 0) {
        // With no decimals wanted, "1.000" has shrunk to "1." and loses its bare separator here.
        if (p != std::string::npos && result.size() == p + 1)
            result.pop_back();
        return result;
    }
    if (p == std::string::npos) {
        result += separator;
        p = result.size() - 1;
    }
    while (static_cast<int>(result.size() - p - 1) < decimals)
        result += '0';
    return result;
}

void TKvReal::SetValue(double value) {
    SetText(QString::fromStdString(
        FormatRealField(value, KvPrecision(), KvNoOfDecimals(), DefaultFormatSettings())));
}

// SetValue ends here too, so it is equally without effect during a limit check.
void TKvReal::SetText(const QString& value) {
    if (!reporting_)
        TKvLimitedEdit::SetText(value);
}

bool TKvReal::CheckLimits(bool report) {
    // A box or handler may set the text; the refused text stays until the check is done.
    const QScopedValueRollback<bool> reporting(reporting_, true);
    return TKvLimitedEdit::CheckLimits(report);
}

} // namespace kv
