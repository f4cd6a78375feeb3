// The font faces the suite's forms name, pinned to faces every installation has.
#pragma once

#include <QFont>
#include <QString>

#include <string_view>

namespace kv {

// "MS Sans Serif" and "Arial" are Liberation Sans and "Courier New" is Liberation Mono (metric
// compatible with the Windows faces, so texts measure alike everywhere); face names compare
// without regard to case. Any other face, "KV Font" among them, keeps its name.
QString PinnedFontFamily(std::string_view face);

// The face at a character height in pixels (the magnitude of a Windows font's negative height),
// so that the size is that of 96 dpi on every display.
QFont SuiteFont(std::string_view face, int pixelSize, bool bold = false);

} // namespace kv
