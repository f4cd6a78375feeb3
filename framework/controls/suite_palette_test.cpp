// Tests of the suite's colour table.
#include "framework/controls/suite_palette.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

// Checks the colour table from three sides: the entries with names, a sample of entries spread
// over the table, and indexes beyond either end. Colours are compared both in the raw table and
// through PaletteColor, so a wrong value and a wrong lookup show up separately.
TEST(SuitePaletteTest, ColoursTheFrameworkNames) {
    EXPECT_EQ(PaletteColor(PalText), QColor(0x08, 0x10, 0x5A));
    EXPECT_EQ(PaletteColor(PalFormBackground), QColor(189, 189, 189));
    EXPECT_EQ(PaletteColor(PalInactiveTab), QColor(0x94, 0xA5, 0xBD));
    EXPECT_EQ(PaletteColor(PalTitle), QColor(0xC6, 0xC6, 0xC6));
    EXPECT_EQ(PaletteColor(PalDataCell), QColor(0xE7, 0xE7, 0xE7));
    EXPECT_EQ(PaletteColor(PalPanelForm), QColor(0xD6, 0xD6, 0xD6));
    EXPECT_EQ(PaletteColor(164), QColor(Qt::white));
}

// A row runs from 15 * r to 15 * r + 14, such as 15 to 29. An entry dropped or doubled would shift
// the ones after it and fail here. Entries 30 and 164 are left to the test above.
TEST(SuitePaletteTest, EntriesInIndexOrder) {
    // The first and last entry of every row of fifteen.
    const struct {
        int index;
        uint32_t rgb;
    } cases[] = {
        {0, 0xCCCCCC},   {14, 0x7890AE},  {15, 0xB2B2B2},  {29, 0x6C6C6C},  {44, 0x5888B8},  {45, 0x406FB0},
        {59, 0xEDD000},  {60, 0x5080B0},  {74, 0x233B58},  {75, 0x09284F},  {89, 0x687F6F},  {90, 0x184080},
        {104, 0x4F584F}, {105, 0xB86830}, {119, 0x8092A4}, {120, 0x586861}, {134, 0x6B832C}, {135, 0xD8D018},
        {149, 0x800800}, {150, 0x386098}, {67, 0x000100},  {68, 0xF8F001},  {1, 0x386098},   {13, 0x8B9CB6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuiteColorTable()[static_cast<size_t>(c.index)], c.rgb) << c.index;
        // QColor::rgb() carries the alpha in its top byte, which the table's values do not have.
        EXPECT_EQ(PaletteColor(c.index).rgb() & 0xFFFFFFu, c.rgb) << c.index;
        EXPECT_EQ(PaletteColor(c.index).alpha(), 255) << c.index;
    }
    // Entries 1 and 150 share a colour; every other entry is its own.
    const std::set<uint32_t> distinct(SuiteColorTable().begin(), SuiteColorTable().end());
    // The set drops repeats, so 165 entries with one shared colour leave 164.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(SuiteColorCount) - 1);
}

// The last entry is 164, so -1 and 165 are the nearest indexes outside.
TEST(SuitePaletteTest, IndexesOutsideTheTableAreBlack) {
    EXPECT_EQ(PaletteColor(-1), QColor(Qt::black));
    EXPECT_EQ(PaletteColor(SuiteColorCount), QColor(Qt::black));
    EXPECT_EQ(PaletteColor(200), QColor(Qt::black));
}

} // namespace
} // namespace kv
