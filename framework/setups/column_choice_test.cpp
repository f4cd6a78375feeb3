// The column page's choice: the trees made from the columns, removing the only fixed or the only
// scrolling column, everything out and back, always-present columns, moves, details, write-back.
#include "framework/setups/column_choice.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// "Mark" fixed; "Tal" a group of "Heltal" and "Fast"; "Real"; "Note" hidden.
class ColumnChoiceTest : public ::testing::Test {
protected:
    // Gives columns 1 to 4 the positions 1 to 4 and leaves hidden column 5 without one. All get
    // width 70 and the limits 1 and 9, from which the detail test starts.
    void SetUp() override {
        const struct {
            const char* super;
            const char* caption;
            int group;
            bool visible;
            bool fixed;
        } specs[] = {{"Mark", "", 1, true, true},
                     {"Tal", "Heltal", 2, true, false},
                     {"Tal", "Fast", 2, true, false},
                     {"Real", "", 3, true, false},
                     {"Note", "", 4, false, false}};
        int position = 0;
        for (int j = 1; j <= 5; ++j) {
            TKvGridColumn& c = columns.GetItem(j);
            c.App.SuperCaption = specs[j - 1].super;
            c.App.Caption = specs[j - 1].caption;
            c.App.SuperGroup = specs[j - 1].group;
            c.Usr.Visible = specs[j - 1].visible;
            c.Usr.Fixed = specs[j - 1].fixed;
            c.Usr.Width = 70;
            c.Usr.NormMin = 1;
            c.Usr.NormMax = 9;
            if (c.Usr.Visible) {
                c.Usr.DisplayPos = ++position;
                // Stored in the item of the position, not of the column; here the two numbers are
                // equal because only the last column is hidden.
                columns.GetItem(position).Usr.ColumnAtPos = j;
            }
        }
    }

    // Flattens a tree for comparison: each node's text, then its columns as two spaces and the
    // definition number, so "  2" is column 2 inside the group above it.
    static std::vector<std::string> Texts(const TColumnTree& tree) {
        std::vector<std::string> texts;
        for (const TColumnNode& node : tree) {
            texts.push_back(node.Text);
            for (int j : node.Children)
                texts.push_back("  " + std::to_string(j));
        }
        return texts;
    }

    TKvGridColumnArray columns;
};

// Must equal the separator text that Build makes, 20 dashes.
const std::string Sep(20, '-');

TEST(ColumnTitle, ALoneColumnShowsItsCaptionAfterItsSuperCaptionAsThePropertySheetDoes) {
    TKvGridColumnArray columns;
    const struct {
        const char* super;
        const char* caption;
        const char* shown;
    } cases[] = {{"Mark", "", "Mark"}, {"Areal", "ha", "Areal, ha"}, {"Udbytte", "hkg", "Udbytte, hkg"}};
    int group = 0;
    for (const auto& c : cases) {
        TKvGridColumn& column = columns.GetItem(++group);
        column.App.SuperCaption = c.super;
        column.App.Caption = c.caption;
        column.App.SuperGroup = group;
        column.Usr.Visible = true;
        // Only the first is fixed, so the separator takes index 1 and "Areal, ha" stands at index
        // 2.
        column.Usr.Fixed = group == 1;
        column.Usr.DisplayPos = group;
        column.Usr.ColumnAtPos = group;
        EXPECT_EQ(ColumnTitle(column.App), c.shown);
    }
    TColumnChoice choice(columns);
    EXPECT_EQ(choice.Valgte()[2].Text, "Areal, ha");
    EXPECT_EQ(choice.Valgte()[3].Text, "Udbytte, hkg");
}

TEST_F(ColumnChoiceTest, RemovingTheOnlyFixedColumnMakesTheFirstScrollingOneFixed) {
    TColumnChoice choice(columns);
    EXPECT_EQ(Texts(choice.Valgte()), (std::vector<std::string>{"Mark", Sep, "Tal", "  2", "  3", "Real"}));
    EXPECT_EQ(Texts(choice.Mulige()), (std::vector<std::string>{"Note"}));
    // Without Mark the separator is at index 0 with Tal and Real below it, so Tal crosses as a
    // whole group and both its columns become fixed.
    choice.Unchoose({0, -1});
    EXPECT_EQ(Texts(choice.Valgte()), (std::vector<std::string>{"Tal", "  2", "  3", Sep, "Real"}));
    choice.WriteBack();
    EXPECT_FALSE(columns.GetItem(1).Usr.Visible);
    EXPECT_TRUE(columns.GetItem(2).Usr.Fixed);
    EXPECT_TRUE(columns.GetItem(3).Usr.Fixed);
    EXPECT_FALSE(columns.GetItem(4).Usr.Fixed);
    // Tal's two columns take positions 1 and 2, so Real gets 3. Items 1 and 3 therefore name
    // columns 2 and 4.
    EXPECT_EQ(columns.GetItem(4).Usr.DisplayPos, 3);
    EXPECT_EQ(columns.GetItem(1).Usr.ColumnAtPos, 2);
    EXPECT_EQ(columns.GetItem(3).Usr.ColumnAtPos, 4);
}

TEST_F(ColumnChoiceTest, RemovingTheOnlyScrollingColumnKeepsOneAndAllOutKeepsAFixedAndAScrollingOne) {
    TColumnChoice choice(columns);
    choice.Unchoose({3, -1}); // Real
    choice.Unchoose({2, -1}); // Tal: the only scrolling node left, so the last fixed one crosses
    // Only Mark and the separator were left, so Note, the first of "Mulige", came back to scroll.
    EXPECT_EQ(Texts(choice.Valgte()), (std::vector<std::string>{"Mark", Sep, "Note"}));
    choice.ChooseAll();
    EXPECT_TRUE(choice.Mulige().empty());
    // Empties "Valgte" down to the separator; then Mark returns as the fixed column and Note as
    // the scrolling one, while Real and Tal remain in "Mulige".
    choice.UnchooseAll();
    const int s = choice.SeparatorIndex();
    EXPECT_EQ(s, 1);
    EXPECT_EQ(choice.Valgte().size(), 3u);
    EXPECT_EQ(choice.Mulige().size(), 2u);
}

TEST_F(ColumnChoiceTest, AnAlwaysPresentColumnKeepsItsGroupInValgte) {
    columns.GetItem(2).App.AlwaysPresent = true;
    TColumnChoice choice(columns);
    // Takes only column 3 out of the group. It gets a Tal group of its own in "Mulige", which
    // sorts after Note.
    choice.Unchoose({2, -1});
    EXPECT_EQ(Texts(choice.Valgte()), (std::vector<std::string>{"Mark", Sep, "Tal", "  2", "Real"}));
    EXPECT_EQ(Texts(choice.Mulige()), (std::vector<std::string>{"Note", "Tal", "  3"}));
    choice.Unchoose({2, 0}); // the always-present column itself stays
    EXPECT_EQ(Texts(choice.Valgte()), (std::vector<std::string>{"Mark", Sep, "Tal", "  2", "Real"}));
}

TEST_F(ColumnChoiceTest, AllShownColumnsFixedPutTheSeparatorLast) {
    // Covers all four visible columns, so Build meets none that would bring the separator and adds
    // it after its loop.
    for (int j = 1; j <= 4; ++j)
        columns.GetItem(j).Usr.Fixed = true;
    TColumnChoice choice(columns);
    EXPECT_EQ(choice.SeparatorIndex(), static_cast<int>(choice.Valgte().size()) - 1);
}

TEST_F(ColumnChoiceTest, MovesKeepAFixedColumnAndTheDetailsKeepTheirLimits) {
    TColumnChoice choice(columns);
    EXPECT_FALSE(choice.CanMoveUp({0, -1}));
    EXPECT_FALSE(choice.CanMoveUp({1, -1}));   // the separator below the only fixed column
    EXPECT_FALSE(choice.CanMoveDown({0, -1})); // the only fixed column
    // Allowed because Real still scrolls once Tal has become fixed.
    EXPECT_TRUE(choice.CanMoveDown({1, -1}));
    // Column 2 swaps with column 3, and the returned child index follows column 2 to its new
    // place.
    EXPECT_EQ(choice.MoveDown({2, 0}).child, 1);
    EXPECT_EQ(Texts(choice.Valgte())[3], "  3");

    choice.SetWidthText(4, "");
    EXPECT_EQ(choice.Detail(4).Width, 5);
    choice.SetWidthText(4, "120");
    EXPECT_EQ(choice.Detail(4).Width, 120);
    // The limits are still 1 and 9, so 10 lies above the maximum and 0.5 below the minimum.
    // Neither refusal may change a limit.
    EXPECT_EQ(choice.SetNormMin(4, 10), "NormMin må ikke være større end NormMax");
    EXPECT_EQ(choice.SetNormMax(4, 0.5), "NormMax må ikke være mindre end NormMin");
    EXPECT_EQ(choice.SetNormMax(4, std::nullopt), "Der skal angives en værdi for NormMax");
    EXPECT_EQ(choice.SetNormMin(4, std::nullopt), "Der skal angives en værdi for NormMin");
    // The maximum goes first: with 20 in place, the minimum of 10 that was refused above is
    // accepted.
    EXPECT_EQ(choice.SetNormMax(4, 20), "");
    EXPECT_EQ(choice.SetNormMin(4, 10), "");
    // Until here the edits stand only in the choice's own copies; this call carries them into the
    // columns.
    choice.WriteBack();
    EXPECT_EQ(columns.GetItem(4).Usr.Width, 120);
    EXPECT_EQ(columns.GetItem(4).Usr.NormMin, 10);
    EXPECT_EQ(columns.GetItem(4).Usr.NormMax, 20);
}

} // namespace
} // namespace kv
