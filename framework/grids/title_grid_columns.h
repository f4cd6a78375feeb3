// The title grid's checks and layout of its column definitions: super-caption groups, widths,
// display positions and the block of fixed columns.
#pragma once

#include <string>

#include <QFont>

#include "framework/grids/grid_column.h"

namespace kv {

// What a title cell keeps beside its caption: its raised frame and a pixel's gap on each side.
constexpr int TitleCaptionMargin = 6;

// Repairs and initialises the definitions after the program's OnGetTypeDef, showing each fault
// in the error box: an empty list, a leading repetition "-" (becomes "comtitle1"), an empty
// super caption (becomes "comtitle" + n). Every definition is shown at its own position; a "-"
// super caption joins the group before it.
void CheckTypeDef(TKvGridColumnArray& columns, const std::string& gridName);

// Widths from DefWidth, or from content and caption, each caption with its TitleCaptionMargin;
// a group narrower than its super caption widens evenly.
void ComputeColumnWidths(TKvGridColumnArray& columns, const QFont& font);

// After the user moved or hid columns: closes the gaps in the display positions and rebuilds
// the position map.
void NormalizePositions(TKvGridColumnArray& columns);

// With every displayed column fixed, the last group scrolls again; with none fixed, the first
// group is fixed, unless it is all there is.
void NormalizeFixedColumns(TKvGridColumnArray& columns);

int DisplayedCount(TKvGridColumnArray& columns);
int FixedDisplayedCount(TKvGridColumnArray& columns);
// 2 when a displayed column has a caption under its super caption, else 1.
int TitleRowCount(TKvGridColumnArray& columns);

} // namespace kv
