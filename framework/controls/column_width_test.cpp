// Tests of grid column widths and of the pinned fonts they are measured in.
#include "framework/controls/column_width.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

#include "framework/controls/suite_fonts.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

const FormatSettings kDanish = DanishFormatSettings();

TEST(FieldDisplayWidthTest, CharactersPricedByPlace) {
    // With "X" 7 pixels wide a character costs 8 in places 1-3, 7 in 4-8, 4 in 9-23 and 2 beyond.
    const struct {
        char baseType;
        char editType;
        int editWidth;
        int baseWidth;
        int expected;
    } cases[] = {
        // clang-format off
        {'C', ' ', 0, 10, 71},   // 3*8 + 5*7 + 2*4 + 4
        {'B', ' ', 0, 0, 28},    // 3 characters
        {'M', 'M', 0, 0, 28},
        {'D', ' ', 0, 0, 71},    // "dd-mm-yyyy"
        {'T', ' ', 0, 0, 63},    // "hh:mm:ss"
        {'S', ' ', 0, 0, 107},   // 10 + 1 + 8 characters
        {'I', ' ', 0, 6, 63},    // room for sign and separator
        {'N', 'N', 3, 6, 63},
        {'R', 'R', 10, 6, 79},   // the edit needs more
        {'L', ' ', 0, 0, 63},
        {'P', 'P', 0, 0, 71},    // the base's 8 and 2 more for the button
        {'U', 'U', 5, 2, 63},
        {'C', 'C', 10, 2, 71},
        {'C', ' ', 0, 30, 137},  // 3*8 + 5*7 + 15*4 + 7*2 + 4
        {'X', ' ', 0, 0, 4},
        {'X', 'Q', 9, 9, 4},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldDisplayWidth(7, c.baseType, c.editType, 100, c.editWidth, c.baseWidth, kDanish),
                  c.expected)
            << c.baseType << " " << c.editType;
}

TEST(FieldDisplayWidthTest, NarrowFontsKeepAMinimumPerCharacter) {
    // "X" 5 wide: places 9-23 still cost 4, places from 24 on 2.
    EXPECT_EQ(FieldDisplayWidth(5, 'C', ' ', 100, 0, 25, kDanish), 3 * 6 + 5 * 5 + 15 * 4 + 2 * 2 + 4);
}

TEST(FieldDisplayWidthTest, DatesAndTimesFollowTheirFormats) {
    FormatSettings s = kDanish;
    s.shortDateFormat = "d-M-yy";
    s.longTimeFormat = "hh:mm";
    EXPECT_EQ(FieldDisplayWidth(7, 'D', ' ', 100, 0, 0, s), 3 * 8 + 3 * 7 + 4);
    EXPECT_EQ(FieldDisplayWidth(7, 'S', ' ', 100, 0, 0, s), 3 * 8 + 5 * 7 + 4 * 4 + 4);
}

TEST(FieldDisplayWidthTest, ScaledAfterTheMargin) {
    EXPECT_EQ(FieldDisplayWidth(7, 'C', ' ', 125, 0, 10, kDanish), 88); // 71 * 1,25 cut
    EXPECT_EQ(FieldDisplayWidth(7, 'C', ' ', 75, 0, 10, kDanish), 53);
}

TEST(SuiteFontsTest, WindowsFacesArePinned) {
    EXPECT_EQ(PinnedFontFamily("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(PinnedFontFamily("arial"), "Liberation Sans");
    EXPECT_EQ(PinnedFontFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(PinnedFontFamily("KV Font"), "KV Font");
    EXPECT_EQ(PinnedFontFamily("Tahoma"), "Tahoma");

    const QFont font = SuiteFont("Arial", 16, true);
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(font.bold());
    // The pinned faces must be installed, or every measure below is another font's.
    EXPECT_EQ(QFontInfo(SuiteFont("MS Sans Serif", 11)).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(SuiteFont("Courier New", 11)).family(), "Liberation Mono");
}

TEST(ColumnFontWidthTest, MeasuredInThePinnedFont) {
    const QFont small = SuiteFont("MS Sans Serif", 11);
    const int x = XWidth(small);
    EXPECT_GT(x, 0);
    EXPECT_EQ(x, QFontMetrics(small).horizontalAdvance("X"));
    EXPECT_EQ(x, XWidth(SuiteFont("Arial", 11)));         // the same face behind both names
    EXPECT_EQ(x, XWidth(SuiteFont("MS Sans Serif", 11))); // stable
    EXPECT_GT(XWidth(SuiteFont("Arial", 16)), x);
    EXPECT_GT(XWidth(SuiteFont("Arial", 33)), XWidth(SuiteFont("Arial", 16)));

    const QFont mono = SuiteFont("Courier New", 13);
    EXPECT_EQ(XWidth(mono), QFontMetrics(mono).horizontalAdvance("0"));
}

TEST(ColumnFontWidthTest, WiderNeedsGiveWiderColumns) {
    const int x = XWidth(SuiteFont("MS Sans Serif", 11));
    int previous = 0;
    for (int chars = 1; chars <= 40; ++chars) {
        const int width = FieldDisplayWidth(x, 'C', ' ', 100, 0, chars, kDanish);
        EXPECT_GT(width, previous) << chars;
        previous = width;
    }
    // Ten digits of a number column fit beside their sign and separator.
    const int numberWidth = FieldDisplayWidth(x, 'N', ' ', 100, 0, 10, kDanish);
    const QFontMetrics metrics(SuiteFont("MS Sans Serif", 11));
    EXPECT_GE(numberWidth, metrics.horizontalAdvance("-1.234.567,89"));
    EXPECT_GT(FieldDisplayWidth(XWidth(SuiteFont("Arial", 16)), 'N', ' ', 100, 0, 10, kDanish), numberWidth);
}

} // namespace
} // namespace kv
