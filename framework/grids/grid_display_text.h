// The text a grid shows for a field value, by the field's type letter.
#pragma once

#include <QFontMetrics>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace kv {

// The text of the value at data (nullptr gives ""), the letters as the edit types: B C D I M N P
// R S T U X; SymbolFont is set for B and M, whose texts are drawn in the symbol font. A time or
// stamp that cannot exist shows "Error" (painting goes on); an unknown letter "Unknown type".
// L needs the cell's drop-down editor and is answered by the grid, not here.
std::string DisplayText(char typeLetter, const void* data, int precision, int decimals,
                        bool showThousandSeparator, bool& symbolFont);

// A drop-down list entry's text as the cell shows it: with a tab and a "*", the part after the
// first "*" up to the next tab; with a tab only, the part before it.
std::string DropDownDisplayText(std::string_view text);

// The left x at which text is drawn so that its decimal separator lines up, in a column of
// decimals decimals, with the other values drawn against right: the text is padded (in thought)
// with the separator and zeros to decimals places and the padded copy ends at right (shortened
// from the right while wider than width).
int DecimalAlignedLeft(const QFontMetrics& metrics, const QString& text, int decimals, QChar separator,
                       int right, int width);
// The same with the widths from advance (a text's horizontal advance in the cell's font).
int DecimalAlignedLeft(const std::function<int(const QString&)>& advance, const QString& text, int decimals,
                       QChar separator, int right, int width);

} // namespace kv
