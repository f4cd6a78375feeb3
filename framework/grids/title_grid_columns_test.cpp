// The title grid's column checks: super-caption groups and their repairs, widths under a wide
// super caption, closing gaps in positions and the block of fixed columns.
#include "framework/grids/title_grid_columns.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_fonts.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// The tests fill one column array through Define, which ends in CheckTypeDef, then set captions,
// positions, widths or fixed flags by hand and check what the layout functions make of them.
// Faults that would open the error box are collected in errors, so a repair can be checked by its
// text. Items and positions count from 1, and a group is named by the number of its first column.
// Widths depend on the scale, so SetUp puts it at 100 percent.
class TitleGridColumns : public ::testing::Test {
protected:
    void SetUp() override {
        SetScalePercent(100);
        // The hook keeps a pointer to this fixture, so TearDown must reset it before the fixture
        // is destroyed.
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
    }
    void TearDown() override { ResetMessageHooks(); }

    // Asking for item k + 1 is enough to create it, so the array needs no sizing first. After a
    // Clear the number of super captions given is also the number of columns.
    void Define(const std::vector<std::string>& superCaptions) {
        for (size_t k = 0; k < superCaptions.size(); ++k)
            columns.GetItem(static_cast<int>(k) + 1).App.SuperCaption = superCaptions[k];
        CheckTypeDef(columns, "Grid1");
    }
    std::vector<int> Groups() {
        std::vector<int> groups;
        for (int k = 1; k <= columns.Count(); ++k)
            groups.push_back(columns.GetItem(k).App.SuperGroup);
        return groups;
    }
    // The flags come in definition order, not display order; the two agree as long as a test moves
    // no column.
    std::vector<bool> FixedFlags() {
        std::vector<bool> flags;
        for (int k = 1; k <= columns.Count(); ++k)
            flags.push_back(columns.GetItem(k).Usr.Fixed);
        return flags;
    }

    TKvGridColumnArray columns;
    std::vector<std::string> errors;
};

TEST_F(TitleGridColumns, RepetitionsJoinTheGroupBeforeAndFaultsAreRepaired) {
    Define({"Areal", "-", "-", "Udbytte"});
    EXPECT_TRUE(errors.empty());
    // Columns 2 and 3 take the number of column 1, where their group began; "Udbytte" starts a
    // group under its own number, 4.
    EXPECT_EQ(Groups(), (std::vector<int>{1, 1, 1, 4}));
    // Define sets no name, so CheckTypeDef has supplied this one, ending in the column's number.
    EXPECT_EQ(columns.GetItem(2).App.Name, "-name2");
    EXPECT_EQ(columns.GetItem(4).Usr.ColumnAtPos, 4);
    EXPECT_EQ(columns.GetItem(4).Usr.DisplayPos, 4);
    EXPECT_TRUE(columns.GetItem(4).Usr.SortDirection);

    columns.Clear();
    errors.clear();
    // Three columns but two faults: column 1 has no group to repeat and becomes "comtitle1",
    // column 2 may then repeat it, and column 3 is empty and becomes "comtitle3".
    Define({"-", "-", ""});
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_EQ(errors[0], "The first super caption can't be a repetition ('-')");
    EXPECT_EQ(errors[1], "3. column definition: \na super caption must be specified");
    EXPECT_EQ(columns.GetItem(1).App.SuperCaption, "comtitle1");
    EXPECT_EQ(columns.GetItem(3).App.SuperCaption, "comtitle3");
    EXPECT_EQ(Groups(), (std::vector<int>{1, 1, 3}));

    columns.Clear();
    errors.clear();
    // Nothing has touched the array since Clear, so it has no columns. Calling GetItem here first
    // would create one and lose the case.
    CheckTypeDef(columns, "Grid1");
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], "You must fill in column data in the OnGetTypeDef\nevent for the grid Grid1");
}

TEST_F(TitleGridColumns, AGroupNarrowerThanItsSuperCaptionWidensEvenly) {
    const QFont font = SuiteFont("MS Sans Serif", 11);
    // Builds the columns anew for each super caption, because ComputeColumnWidths writes its
    // result into DefWidth. A second run on the same columns would take the first run's widths as
    // designed ones.
    const auto build = [&](const std::string& super) {
        columns.Clear();
        Define({super, "-", "Alene"});
        for (int k = 1; k <= 3; ++k) {
            columns.GetItem(k).App.BaseType = 'I';
            columns.GetItem(k).App.BasePrecision = 2;
            columns.GetItem(k).App.Caption = "ha";
        }
        ComputeColumnWidths(columns, font);
        return std::vector<int>{columns.GetItem(1).Usr.Width, columns.GetItem(2).Usr.Width,
                                columns.GetItem(3).Usr.Width};
    };
    const std::vector<int> narrow = build("X");
    const std::string wide = "Et langt fællesoverskrift over to kolonner";
    const int super = QFontMetrics(font).horizontalAdvance(QString::fromStdString(wide));
    const int total = narrow[0] + narrow[1];
    // Without this the widening below might not take place at all, and the formulas would be
    // checked against the wrong case.
    ASSERT_GT(super + TitleCaptionMargin, total);
    const std::vector<int> widened = build(wide);
    // Each column gets half the shortfall plus 5. With a pair 60 wide and a super caption of 200,
    // each gains 70 + 5, so the pair becomes 210, enough for the 200 and its margin of 6 even
    // where an odd shortfall loses a pixel in the halving.
    EXPECT_EQ(widened[0], narrow[0] + (super - total) / 2 + 5);
    EXPECT_EQ(widened[1], narrow[1] + (super - total) / 2 + 5);
    EXPECT_EQ(widened[2], narrow[2]); // a group of its own
    EXPECT_EQ(columns.GetItem(1).App.DefWidth, widened[0]);

    // DefWidth is a width at 100 percent, so 50 at 150 percent is shown as 75. The short caption
    // "ha" must fit in that, or the column would widen to it.
    columns.GetItem(3).App.DefWidth = 50;
    SetScalePercent(150);
    ComputeColumnWidths(columns, font);
    EXPECT_EQ(columns.GetItem(3).Usr.Width, 75);
    SetScalePercent(100);
}

TEST_F(TitleGridColumns, ADesignedWidthWidensToItsCaptionAndToTheSuperCaptionItStandsAloneUnder) {
    const QFont font = SuiteFont("MS Sans Serif", 11);
    const QFontMetrics metrics(font);
    // The least width that shows a text whole: its advance in this font plus the caption margin.
    const auto width = [&](const char* text) { return metrics.horizontalAdvance(QString::fromUtf8(text)) + TitleCaptionMargin; };
    Define({"Udbytte pr ha", "-", "Jordbeholdning, hkg", "Kg"});
    const struct {
        const char* caption;
        int designed;
    } designs[] = {{"kg eller FE", 30}, {"ton eller 1000 FE", 70}, {"", 60}, {"", 40}};
    for (int k = 1; k <= 4; ++k) {
        columns.GetItem(k).App.Caption = designs[k - 1].caption;
        columns.GetItem(k).App.DefWidth = designs[k - 1].designed;
    }
    ComputeColumnWidths(columns, font);
    // The exact match also shows that the group step added nothing: columns 1 and 2, each widened
    // to its own caption, are together wide enough for "Udbytte pr ha".
    EXPECT_EQ(columns.GetItem(1).Usr.Width, width("kg eller FE")) << "its own caption";
    EXPECT_EQ(columns.GetItem(2).Usr.Width, width("ton eller 1000 FE"));
    EXPECT_EQ(columns.GetItem(3).Usr.Width, width("Jordbeholdning, hkg")) << "alone under its super caption";
    EXPECT_EQ(columns.GetItem(4).Usr.Width, 40) << "wide enough as designed";

    // A group of designed widths under a longer super caption widens evenly.
    columns.Clear();
    Define({"Indhold, mg pr kg vare", "-"});
    // Both start at 30, so an even widening must leave them equal. Their sum is only checked as a
    // lower bound, since the widening may go a few pixels past the need.
    for (int k = 1; k <= 2; ++k)
        columns.GetItem(k).App.DefWidth = 30;
    ComputeColumnWidths(columns, font);
    EXPECT_GE(columns.GetItem(1).Usr.Width + columns.GetItem(2).Usr.Width, width("Indhold, mg pr kg vare"));
    EXPECT_EQ(columns.GetItem(1).Usr.Width, columns.GetItem(2).Usr.Width);
}

TEST_F(TitleGridColumns, HiddenAndMovedColumnsCloseTheirGaps) {
    Define({"A", "B", "C", "D"});
    // Position 0 hides column 1. The others stand at 4, 2 and 3 and keep that order when the gap
    // closes: column 3 first, then 4, then 2.
    columns.GetItem(1).Usr.DisplayPos = 0;
    columns.GetItem(2).Usr.DisplayPos = 4;
    columns.GetItem(3).Usr.DisplayPos = 2;
    columns.GetItem(4).Usr.DisplayPos = 3;
    NormalizePositions(columns);
    EXPECT_FALSE(columns.GetItem(1).Usr.Visible);
    EXPECT_EQ(DisplayedCount(columns), 3);
    // ColumnAtPos is looked up by position, not by column: item 1 holds the number of the column
    // shown first, here 3. DisplayPos is the reverse, so column 2 has position 3.
    EXPECT_EQ(columns.GetItem(1).Usr.ColumnAtPos, 3);
    EXPECT_EQ(columns.GetItem(2).Usr.ColumnAtPos, 4);
    EXPECT_EQ(columns.GetItem(3).Usr.ColumnAtPos, 2);
    EXPECT_EQ(columns.GetItem(2).Usr.DisplayPos, 3);

    // Two definitions claiming one position (a damaged stored setup): all are still placed.
    columns.GetItem(1).Usr.DisplayPos = 1;
    columns.GetItem(2).Usr.DisplayPos = 1;
    columns.GetItem(3).Usr.DisplayPos = 2;
    columns.GetItem(4).Usr.DisplayPos = 2;
    NormalizePositions(columns);
    std::vector<int> map;
    for (int i = 1; i <= 4; ++i)
        map.push_back(columns.GetItem(i).Usr.ColumnAtPos);
    // The first column claiming each position, 1 and 3, comes first; the later claimants, 2 and 4,
    // follow in definition order. A plain sort by position would have given 1, 2, 3, 4.
    EXPECT_EQ(map, (std::vector<int>{1, 3, 2, 4}));
}

TEST_F(TitleGridColumns, TheFixedBlockIsNeverAllOrNothingUnlessOneGroupIsShown) {
    Define({"Mark", "-", "Areal", "-"});
    for (int k = 1; k <= 4; ++k)
        columns.GetItem(k).Usr.Fixed = true;
    NormalizeFixedColumns(columns);
    // Whole groups change, not single columns: the last group, columns 3 and 4, is released
    // together.
    EXPECT_EQ(FixedFlags(), (std::vector<bool>{true, true, false, false}));

    for (int k = 1; k <= 4; ++k)
        columns.GetItem(k).Usr.Fixed = false;
    NormalizeFixedColumns(columns);
    EXPECT_EQ(FixedFlags(), (std::vector<bool>{true, true, false, false}));
    // The count is of columns, not groups: the one fixed group has two.
    EXPECT_EQ(FixedDisplayedCount(columns), 2);

    columns.Clear();
    Define({"Areal", "-", "-"});
    for (int k = 1; k <= 3; ++k)
        columns.GetItem(k).Usr.Fixed = true;
    // The only group is also the last, so it is released, and it is not fixed again as the first
    // because nothing would be left to scroll. The second call checks that the result is stable
    // and does not flip back.
    NormalizeFixedColumns(columns);
    EXPECT_EQ(FixedFlags(), (std::vector<bool>{false, false, false}));
    NormalizeFixedColumns(columns);
    EXPECT_EQ(FixedFlags(), (std::vector<bool>{false, false, false}));
}

TEST_F(TitleGridColumns, ASecondTitleRowOnlyForAShownCaption) {
    Define({"A", "B"});
    // Define sets super captions only, so no column has a caption of its own yet and one title row
    // is enough.
    EXPECT_EQ(TitleRowCount(columns), 1);
    columns.GetItem(2).App.Caption = "kg";
    EXPECT_EQ(TitleRowCount(columns), 2);
    // Column 2 has the only caption, so hiding it must take the second title row away though the
    // caption is still in the definition.
    columns.GetItem(2).Usr.DisplayPos = 0;
    NormalizePositions(columns);
    EXPECT_EQ(TitleRowCount(columns), 1);
}

} // namespace
} // namespace kv
