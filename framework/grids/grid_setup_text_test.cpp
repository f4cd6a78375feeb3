// The setup text: its exact bytes, the buffer rule, fixed separators, and reading back with
// refusal of a text for another grid.
#include "framework/grids/grid_setup_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/scaling.h"
#include "platform/format_settings.h"

namespace kv {
namespace {

// Each test starts from two columns whose setup text is exactly TwoColumns, at 100 percent scale
// so that widths are written as they stand. Error messages are collected in errors.
class GridSetupText : public ::testing::Test {
protected:
    void SetUp() override {
        SetScalePercent(100);
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        // Two shown definitions, the first fixed, widths 80 and 120, no filters, no units.
        for (int k = 1; k <= 2; ++k) {
            TKvGridColumnUsr& usr = columns.GetItem(k).Usr;
            usr.Visible = true;
            usr.Fixed = k == 1;
            usr.ColumnAtPos = k;
            usr.DisplayPos = k;
            usr.Width = k == 1 ? 80 : 120;
            usr.SortDirection = true;
        }
    }
    void TearDown() override {
        // The hook holds this fixture's address, and the format settings and scale outlive a
        // single test, so each is put back for the next one.
        ResetMessageHooks();
        DefaultFormatSettings() = DanishFormatSettings();
        SetScalePercent(100);
    }

    TKvGridColumnArray columns;
    std::vector<std::string> errors;
};

// The literal is split where a digit follows a separator, since the compiler would otherwise take
// that digit into the hex escape. The whole text comes to 37 bytes.
const std::string TwoColumns = "2\xA4YY1\xA4"
                               "1\xA4"
                               "80\xA4\xA4NYN0\xA4"
                               "0\xA4YN2\xA4"
                               "2\xA4"
                               "120\xA4\xA4NYN0\xA4"
                               "0\xA4";

TEST_F(GridSetupText, TwoColumnsGiveTheExactBytesWhateverTheUserSeparators) {
    EXPECT_EQ(BuildSetupText(columns), TwoColumns);
    DefaultFormatSettings().decimalSeparator = '.';
    DefaultFormatSettings().thousandSeparator = ',';
    columns.GetItem(1).App.EditType = 'R';
    columns.GetItem(1).App.EditPrecision = 5;
    columns.GetItem(1).App.EditDecimal = 2;
    columns.GetItem(1).Usr.NormMax = 1234.5;
    columns.GetItem(1).Usr.NormMin = MissingFloat;
    columns.GetItem(2).Usr.NormMax = 12; // one digit of room on a text column
    const std::string text = BuildSetupText(columns);
    // The missing minimum is written as nothing, hence two separators in a row before the second
    // column's flags. No thousand separator appears in 1234,50.
    EXPECT_NE(text.find("NYN1234,50\xA4\xA4YN2"), std::string::npos) << text;
    // The second column formats with precision 0, so 12 becomes Error while the minimum of 0 still
    // fits.
    EXPECT_NE(text.find("NYNError\xA4"
                        "0\xA4"),
              std::string::npos)
        << text;
    EXPECT_EQ(DefaultFormatSettings().decimalSeparator, '.');
}

TEST_F(GridSetupText, TheBufferTakesTheTextOnlyWithRoomForItsZero) {
    const int length = static_cast<int>(TwoColumns.size());
    std::string buf(64, '#');
    // One byte short: the text would fit but not its zero, so the buffer must stay all #.
    EXPECT_EQ(GetSetupText(columns, buf.data(), length), length);
    EXPECT_EQ(buf, std::string(64, '#'));
    EXPECT_EQ(GetSetupText(columns, buf.data(), length + 1), length);
    EXPECT_EQ(std::string(buf.c_str()), TwoColumns);
    EXPECT_EQ(GetSetupText(columns, nullptr, 0), length);
}

TEST_F(GridSetupText, AStoredSetupReadsBackWithScaledWidthsAndFilterInCodePage1252) {
    columns.GetItem(2).Usr.Filter = "'Vest';'Søby'";
    columns.GetItem(2).Usr.ShowUnit = true;
    columns.GetItem(1).Usr.Omit = true;
    // The numeric edit type gives the limits a decimal, so 12.5 and -0.5 survive the trip. The
    // reading grid needs no such type, because parsing a limit does not look at it.
    columns.GetItem(2).App.EditType = 'N';
    columns.GetItem(2).App.EditPrecision = 4;
    columns.GetItem(2).App.EditDecimal = 1;
    columns.GetItem(2).Usr.NormMax = 12.5;
    columns.GetItem(2).Usr.NormMin = -0.5;
    const std::string text = BuildSetupText(columns);
    EXPECT_NE(text.find("'S\xF8"
                        "by'"),
              std::string::npos); // one byte for ø

    TKvGridColumnArray other;
    // Asking for item 2 makes both definitions, so the count matches the 2 at the start of the
    // text.
    other.GetItem(2);
    SetScalePercent(150);
    ASSERT_TRUE(ReadSetupText(other, text));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(other.GetItem(1).Usr.Fixed);
    EXPECT_TRUE(other.GetItem(1).Usr.Omit);
    // The text holds 80 and 120, which are scaled by 1.5 on reading.
    EXPECT_EQ(other.GetItem(1).Usr.Width, 120);
    EXPECT_EQ(other.GetItem(2).Usr.Width, 180);
    EXPECT_EQ(other.GetItem(2).Usr.Filter, "'Vest';'Søby'");
    EXPECT_TRUE(other.GetItem(2).Usr.ShowUnit);
    EXPECT_DOUBLE_EQ(other.GetItem(2).Usr.NormMax, 12.5);
    EXPECT_DOUBLE_EQ(other.GetItem(2).Usr.NormMin, -0.5);
    EXPECT_EQ(other.GetItem(2).Usr.DisplayPos, 2);
}

TEST_F(GridSetupText, AnEmptyLimitIsMissingAndAnUnreadableOneKeepsTheProgramsLimit) {
    columns.GetItem(1).Usr.NormMax = 7;
    columns.GetItem(1).Usr.NormMin = 3;
    const std::string text = "2\xA4YY1\xA4"
                             "1\xA4"
                             "80\xA4\xA4NYN\xA4"
                             "Error\xA4"
                             "YN2\xA4"
                             "2\xA4"
                             "120\xA4\xA4NYN0\xA4"
                             "0\xA4";
    ASSERT_TRUE(ReadSetupText(columns, text));
    // The empty field replaces 7 with the missing value, while Error leaves the 3 set above.
    EXPECT_EQ(columns.GetItem(1).Usr.NormMax, MissingFloat);
    EXPECT_EQ(columns.GetItem(1).Usr.NormMin, 3);

    const std::string before = BuildSetupText(columns);
    EXPECT_TRUE(ReadSetupText(columns, "*")); // no setup stored
    EXPECT_EQ(BuildSetupText(columns), before);
    EXPECT_TRUE(errors.empty());
}

TEST_F(GridSetupText, ATextForAnotherGridOrCutShortIsRefusedAndChangesNothing) {
    // Dropping five bytes takes away N0¤0¤, so reading fails at the second column's omit flag,
    // after the first column was read in full. The x fails as a non-digit and the empty text for
    // want of a separator.
    const std::vector<std::string> refused = {
        "3" + TwoColumns.substr(1),                  // another column count
        TwoColumns.substr(0, TwoColumns.size() - 5), // cut short in the last limit
        "x\xA4",                                     // no count
        "",
    };
    for (const std::string& text : refused) {
        // Cleared for each text so that the size of 1 below proves one message per refusal.
        errors.clear();
        EXPECT_FALSE(ReadSetupText(columns, text)) << text;
        ASSERT_EQ(errors.size(), 1U) << text;
        EXPECT_EQ(errors[0], "Inkompatible opsætninger");
        EXPECT_EQ(BuildSetupText(columns), TwoColumns);
    }
}

} // namespace
} // namespace kv
