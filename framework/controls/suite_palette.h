// The suite's fixed table of 165 colours, so that forms, grids and lines paint alike everywhere.
#pragma once

#include <QColor>

#include <array>
#include <cstdint>

namespace kv {

inline constexpr int SuiteColorCount = 165;

// The entries the framework itself names.
inline constexpr int PalText = 30;           // grid and control text, light lines
inline constexpr int PalFormBackground = 31; // forms, grid divider lines
inline constexpr int PalInactiveTab = 32;    // page tabs not shown
inline constexpr int PalTitle = 33;          // grid titles, the result line, dark lines
inline constexpr int PalDataCell = 34;       // grid data cells
inline constexpr int PalPanelForm = 35;      // a form inside a form panel, tab frames

// The colours as 0xRRGGBB, in index order.
const std::array<uint32_t, SuiteColorCount>& SuiteColorTable();

// Entry index of the table. The displays Qt paints on all show true colour, so no nearest-colour
// cache and no palette realisation is needed; an index outside the table gives black.
QColor PaletteColor(int index);

} // namespace kv
