// The consequence table's measures: values line up on the decimal separator in columns of
// label, integer part, fraction and unit, and an item is as wide as those columns together.
#pragma once

#include <string>
#include <utility>

#include <QFont>

#include "framework/grids/key_numbers.h"
#include "platform/format_settings.h"

namespace kv {

struct TKvKeyNumberWidths {
    int TitleWidth = 0;
    int LabelWidth = 0;
    int IntWidth = 0;
    int SepWidth = 0;
    int FracWidth = 0;
    int UnitTextWidth = 0;
    int ItemWidth = 0;
};

// A value text split before its decimal separator: ("12", ",5"), or the whole text and "".
std::pair<std::string, std::string>
SplitKeyNumberValue(const std::string& value, const FormatSettings& settings = DefaultFormatSettings());

// The widths over the visible titles (in bold) and the value records of the visible figures.
TKvKeyNumberWidths MeasureKeyNumbers(TKvKeyNumberArray& numbers, const QFont& font,
                                     const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
