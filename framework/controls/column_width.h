// The pixel width of a grid column from its display and edit types.
#pragma once

#include <QFont>

#include "platform/format_settings.h"

namespace kv {

// The width of "X" in a font: the unit of the column widths.
int XWidth(const QFont& font);

// Characters for the larger of the base type's and the edit type's needs (dates and times by the
// length of their formats, numbers with room for sign and separator), priced per character by
// place: the first three at xWidth + 1, the next five at xWidth, then narrower; four pixels of
// margin, then scaled by scalePercent (100 unscaled).
int FieldDisplayWidth(int xWidth, char baseType, char editType, int scalePercent, int editWidth,
                      int baseWidth, const FormatSettings& settings = DefaultFormatSettings());

} // namespace kv
