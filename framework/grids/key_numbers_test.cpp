// Key figures: definition checks and visibility, the setup text both ways, the flow over
// columns and the column widths of a wide table.
#include "framework/grids/key_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"

namespace kv {
namespace {

// Checks the key number model through a fixture that collects error texts in a vector, so a test
// can compare the exact messages and their order. Tests define groups and figures first and mostly
// run CheckKeyNumberTypeDef next, because that call assigns the positions and visibility which the
// setup text and the flow then work from. Items are addressed by their 1-based place in definition
// order, with titles and figures counted alike.
class KeyNumbers : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
    }
    // The hook captured this fixture's address, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { ResetMessageHooks(); }

    // Groups 1, 2 and 3 with one key figure each holding the given number of value records.
    void DefineThreeGroups(const std::vector<int>& values) {
        for (int g = 0; g < 3; ++g) {
            numbers.DefineGroup(g + 1, "Gruppe " + std::to_string(g + 1));
            numbers.DefineKeyNumber(10 * (g + 1), "Tal");
        }
        CheckKeyNumberTypeDef(numbers, "Cons1");
        for (int g = 0; g < 3; ++g) {
            // Titles and figures alternate, so the figures of the three groups are items 2, 4 and
            // 6.
            TKvKeyNumber& figure = numbers.GetItem(2 * g + 2);
            figure.Data = std::make_unique<TKvKeyNumberDatArray>();
            // GetItem appends each record as it is asked for. A count of 0 leaves an empty array,
            // which gives a group with a title and no values.
            for (int v = 1; v <= values[static_cast<size_t>(g)]; ++v)
                figure.Data->GetItem(v) = {"Post " + std::to_string(v), std::to_string(v) + ",5", "kg"};
        }
    }

    TKvKeyNumberArray numbers;
    std::vector<std::string> errors;
};

TEST_F(KeyNumbers, ATitleIsShownWhenOneOfItsFiguresIsAndFaultsAreReported) {
    numbers.DefineGroup(1, "Kvælstof");
    numbers.DefineKeyNumber(1, "Tilført");
    numbers.DefineKeyNumber(2, "Fraført");
    // Item 1 is the title itself. Its own default of false gives way because figure 2 stays
    // visible.
    numbers.GetItem(1).App.DefaultVisible = false;
    numbers.GetItem(3).App.DefaultVisible = false;
    numbers.DefineGroup(2, "Fosfor");
    numbers.GetItem(4).App.DefaultVisible = false;
    // The repeated index is reported at once, ahead of the faults found by the check, yet the
    // group still becomes item 5 and takes position 3.
    numbers.DefineGroup(1, "Igen");
    numbers.DefineKeyNumber(5, "Andet");
    CheckKeyNumberTypeDef(numbers, "Cons1");
    EXPECT_TRUE(numbers.GetItem(1).Visible);
    EXPECT_EQ(numbers.GetItem(1).Position, 1);
    EXPECT_EQ(numbers.GetItem(3).Position, 2);
    EXPECT_FALSE(numbers.GetItem(3).Visible);
    EXPECT_FALSE(numbers.GetItem(4).Visible);
    EXPECT_EQ(numbers.GetItem(5).Position, 3);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Duplicate keynumber group index: 1",
                          "There must be an element in the group 2 which specifies a keynumber; KeyNo >= 0",
                      }));

    TKvKeyNumberArray loose;
    loose.DefineKeyNumber(1, "Uden gruppe");
    EXPECT_EQ(errors.back(), "KeyNumber group must be defined before defining individual numbers");
    CheckKeyNumberTypeDef(loose, "Cons1");
    EXPECT_EQ(errors.back(), "The first element in the group -1 must be the title specified by KeyNo = -1");
    TKvKeyNumberArray empty;
    CheckKeyNumberTypeDef(empty, "Cons1");
    EXPECT_EQ(errors.back(),
              "You must specify keynumber in OnGetTypeDef event\\nin TKvConsequenceTable Cons1");
    EXPECT_THROW(empty.GetItem(0), EKvFatalErr);
}

TEST_F(KeyNumbers, TheSetupTextAppliesPositionsAndVisibilityOrIsRefused) {
    numbers.DefineGroup(1, "A");
    numbers.DefineKeyNumber(1, "B");
    CheckKeyNumberTypeDef(numbers, "Cons1");
    // The count comes first, then a position, the separator and Y or N for each definition. The
    // literals are split because a digit straight after \xA4 would be read as part of the hex
    // escape.
    EXPECT_EQ(BuildKeyNumberSetupText(numbers), "2\xA4"
                                                "1\xA4Y1\xA4Y");
    ASSERT_TRUE(ReadKeyNumberSetupText(numbers, "2\xA4"
                                                "1\xA4Y2\xA4N"));
    EXPECT_EQ(numbers.GetItem(2).Position, 2);
    EXPECT_FALSE(numbers.GetItem(2).Visible);
    EXPECT_TRUE(numbers.GetItem(1).Visible);
    EXPECT_TRUE(ReadKeyNumberSetupText(numbers, "*"));
    EXPECT_TRUE(errors.empty());

    numbers.DefineKeyNumber(2, "C");
    // The texts fail in turn on a count of 2 against three definitions, a last entry without its
    // letter, and a position that is no number.
    for (const std::string text : {"2\xA4"
                                   "1\xA4Y2\xA4N",
                                   "3\xA4"
                                   "1\xA4Y2\xA4",
                                   "3\xA4x\xA4Y"}) {
        errors.clear();
        EXPECT_FALSE(ReadKeyNumberSetupText(numbers, text)) << text;
        EXPECT_EQ(errors, (std::vector<std::string>{"Inkompatible opsætninger"}));
    }
    // Items 1 and 2 keep what the accepted text set, so the refused ones left no trace. Item 3
    // still has position 0 because the check has not run since it was defined.
    EXPECT_EQ(BuildKeyNumberSetupText(numbers), "3\xA4"
                                                "1\xA4Y2\xA4N0\xA4Y");
}

TEST_F(KeyNumbers, GroupsFlowOverTheColumnsEachStartingARow) {
    DefineThreeGroups({1, 4, 0});
    const TKvKeyNumberFlow flow(numbers, 2);
    // With two columns, title plus 1 value fills one row, title plus 4 values needs three with one
    // cell left over, and a lone title takes one.
    EXPECT_EQ(flow.RowCount(), 5); // 1, 3 and 1 rows
    EXPECT_EQ(flow.Cell(0, 0).Title, "Gruppe 1");
    EXPECT_FALSE(flow.Cell(0, 0).IsData);
    EXPECT_EQ(flow.Cell(1, 0).Dat.Label, "Post 1");
    EXPECT_EQ(flow.Cell(0, 1).Title, "Gruppe 2");
    EXPECT_EQ(flow.Cell(1, 1).KeyNo, 20);
    EXPECT_EQ(flow.Cell(0, 3).Dat.Value, "4,5");
    EXPECT_TRUE(flow.Cell(1, 3).Empty);
    EXPECT_EQ(flow.Cell(0, 4).Title, "Gruppe 3");
    const TKvKeyNumberCell& outside = flow.Cell(1, 9);
    EXPECT_TRUE(outside.Empty);
    EXPECT_EQ(outside.GrpIdx, -1);
    EXPECT_EQ(outside.KeyNo, 0);
    EXPECT_FALSE(outside.IsData);

    // Reordered and hidden by a setup: group 3 first, group 1 gone.
    numbers.GetItem(5).Position = 0;
    // Position 0 sorts group 3 ahead of group 2, and hiding the title of group 1 removes its value
    // too, leaving 1 + 3 rows.
    numbers.GetItem(1).Visible = false;
    const TKvKeyNumberFlow reordered(numbers, 2);
    EXPECT_EQ(reordered.RowCount(), 4);
    EXPECT_EQ(reordered.Cell(0, 0).Title, "Gruppe 3");
    EXPECT_EQ(reordered.Cell(0, 1).Title, "Gruppe 2");
}

TEST_F(KeyNumbers, TheColumnWidthsFollowTheColumnCount) {
    EXPECT_EQ(KeyNumberColumnWidths(90, 100), (std::vector<int>{90}));
    // Two items of 100 fit in 250, and 250 div 2 less 2 is 123.
    EXPECT_EQ(KeyNumberColumnWidths(250, 100), (std::vector<int>{123, 123}));
    const std::vector<int> wide = KeyNumberColumnWidths(6000, 100);
    EXPECT_EQ(wide.size(), 60U); // more than 51 columns fit
    EXPECT_EQ(wide.back(), 98);
}

} // namespace
} // namespace kv
