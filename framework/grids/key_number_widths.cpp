/*
 * Measures how wide the columns of a key number table must be. Each visible value is split at its
 * decimal separator, and the widest label, integer part, fraction and unit are found over all
 * records. Group titles are measured apart, in bold, because they span a whole item. The item
 * width is then the larger of the summed columns and the title with its margins.
 */
#include "framework/grids/key_number_widths.h"

#include <algorithm>

#include <QFontMetrics>

namespace kv {
namespace {

int Width(const QFontMetrics& metrics, const std::string& text) {
    return metrics.horizontalAdvance(QString::fromStdString(text));
}

} // namespace

std::pair<std::string, std::string> SplitKeyNumberValue(const std::string& value,
                                                        const FormatSettings& settings) {
    const size_t point = value.find(settings.decimalSeparator);
    if (point == std::string::npos)
        return {value, std::string()};
    return {value.substr(0, point), value.substr(point)};
}

TKvKeyNumberWidths MeasureKeyNumbers(TKvKeyNumberArray& numbers, const QFont& font,
                                     const FormatSettings& settings) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics normal(font);
    const QFontMetrics heavy(bold);
    TKvKeyNumberWidths w;
    int title = 0, label = 0, integer = 0, fraction = 0, unit = 0;
    for (int i = 1; i <= numbers.Count(); ++i) {
        TKvKeyNumber& number = numbers.GetItem(i);
        if (!number.Visible)
            continue;
        if (number.IsTitle()) {
            title = std::max(title, Width(heavy, number.App.Title));
            continue;
        }
        // A figure without value records adds nothing to the widths.
        if (!number.Data)
            continue;
        for (int v = 1; v <= number.Data->Count(); ++v) {
            const TKvKeyNumberDat& dat = number.Data->GetItem(v);
            const auto [intPart, fracPart] = SplitKeyNumberValue(dat.Value, settings);
            label = std::max(label, Width(normal, dat.Label));
            integer = std::max(integer, Width(normal, intPart));
            // The fraction column holds the digits after the separator.
            fraction = std::max(fraction, Width(normal, fracPart.empty() ? fracPart : fracPart.substr(1)));
            unit = std::max(unit, Width(normal, dat.Unit));
        }
    }
    // Each width gets one extra pixel, so a column with nothing to measure is 1 wide and not 0.
    w.TitleWidth = title + 1;
    w.LabelWidth = label + 1;
    w.IntWidth = integer + 1;
    w.FracWidth = fraction + 1;
    w.UnitTextWidth = unit + 1;
    w.SepWidth = Width(normal, std::string(1, settings.decimalSeparator)) + 1;
    // With columns of 41, 21, 5, 11 and 26 the item is 104 + 32 = 136 wide. A title width of 121
    // then raises it to 121 + 24 = 145.
    w.ItemWidth = w.LabelWidth + w.IntWidth + w.SepWidth + w.FracWidth + w.UnitTextWidth + 32;
    // A group's title stands in one item's column, 12 pixels in, with as much room after it.
    w.ItemWidth = std::max(w.ItemWidth, w.TitleWidth + 24);
    return w;
}

} // namespace kv
