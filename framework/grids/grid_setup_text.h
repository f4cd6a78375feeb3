// The user's column layout of a grid as one setup text, which the named setups store.
//
// Windows-1252 bytes: the definition count, then per definition visible, fixed, column at
// position, display position, unscaled width, filter, unit shown, sort direction, omit, norm
// maximum and minimum; the byte A4 ends every number and the filter.
#pragma once

#include <string>
#include <string_view>

#include "framework/grids/grid_column.h"

namespace kv {

// The setup text's field separator: the currency sign of code page 1252.
inline constexpr char SetupSeparator = '\xA4';

// The text of the columns' setup, always with "," and "." whatever the user's settings are.
std::string BuildSetupText(const TKvGridColumnArray& columns);

// Copies the text and a terminating zero into buf when both fit into maxLen bytes, else leaves
// buf alone; the text's length in every case.
int GetSetupText(const TKvGridColumnArray& columns, char* buf, int maxLen);

// Reads a setup text into the columns' user setup; "*" is no setup (true). A text for another number of
// definitions, or one that ends early, shows "Inkompatible opsætninger", answers false and changes nothing.
// An empty limit is the missing value; "Error" or another non-number keeps the program's limit. The caller
// normalizes positions and rebuilds the layout afterwards.
bool ReadSetupText(TKvGridColumnArray& columns, std::string_view text);

} // namespace kv
