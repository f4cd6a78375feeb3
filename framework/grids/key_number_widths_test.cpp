// The consequence table's measures: values split on the decimal separator and the item width,
// measured in the pinned suite font.
#include "framework/grids/key_number_widths.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <algorithm>

#include "framework/controls/suite_fonts.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// QString reads the literal as UTF-8, as fromStdString does in the measured code, so the Danish
// letters give the same width on both sides.
int Width(const QFont& font, const char* text) {
    return QFontMetrics(font).horizontalAdvance(QString(text));
}

// The same text is split under two settings, which shows that the separator comes from the
// argument and not from a fixed character.
TEST(KeyNumberWidths, ValuesSplitOnTheUsersSeparator) {
    FormatSettings comma;
    comma.decimalSeparator = ',';
    EXPECT_EQ(SplitKeyNumberValue("12,5", comma), (std::pair<std::string, std::string>{"12", ",5"}));
    EXPECT_EQ(SplitKeyNumberValue("7", comma), (std::pair<std::string, std::string>{"7", ""}));
    FormatSettings point;
    point.decimalSeparator = '.';
    // With a point as separator the comma is an ordinary character, so the value stays whole and
    // the fraction is empty.
    EXPECT_EQ(SplitKeyNumberValue("12,5", point), (std::pair<std::string, std::string>{"12,5", ""}));
}

TEST(KeyNumberWidths, TheItemHoldsItsColumnsOrItsWidestTitle) {
    const QFont font = SuiteFont("MS Sans Serif", 11);
    QFont bold = font;
    bold.setBold(true);
    TKvKeyNumberArray numbers;
    // The group title becomes item 1 and the figure item 2, which is why the values below are hung
    // on GetItem(2).
    numbers.DefineGroup(1, "N");
    numbers.DefineKeyNumber(1, "Tal");
    numbers.GetItem(2).Data = std::make_unique<TKvKeyNumberDatArray>();
    // Asking for a record past the end creates it, so these assignments also build the list.
    numbers.GetItem(2).Data->GetItem(1) = {"Tilført", "12,5", "kg"};
    numbers.GetItem(2).Data->GetItem(2) = {"Fraført", "7", "ton"};
    FormatSettings comma;
    comma.decimalSeparator = ',';
    const TKvKeyNumberWidths w = MeasureKeyNumbers(numbers, font, comma);
    EXPECT_EQ(w.IntWidth, Width(font, "12") + 1);
    // The expected fraction is "5" without its comma; the separator has its own column.
    EXPECT_EQ(w.FracWidth, Width(font, "5") + 1);
    EXPECT_EQ(w.SepWidth, Width(font, ",") + 1);
    EXPECT_EQ(w.UnitTextWidth, Width(font, "ton") + 1);
    EXPECT_EQ(w.LabelWidth, std::max(Width(font, "Tilført"), Width(font, "Fraført")) + 1);
    EXPECT_EQ(w.ItemWidth, w.LabelWidth + w.IntWidth + w.SepWidth + w.FracWidth + w.UnitTextWidth + 32);

    numbers.GetItem(1).App.Title = "En meget lang gruppetitel over alle tallene i gruppen";
    const TKvKeyNumberWidths wide = MeasureKeyNumbers(numbers, font, comma);
    EXPECT_EQ(wide.TitleWidth, Width(bold, "En meget lang gruppetitel over alle tallene i gruppen") + 1);
    // Guards the next check: if the title were not wider than the columns in this font, the test
    // would not reach the case where the title decides.
    ASSERT_LT(wide.LabelWidth + wide.IntWidth + wide.SepWidth + wide.FracWidth + wide.UnitTextWidth + 32,
              wide.TitleWidth + 24);
    EXPECT_EQ(wide.ItemWidth, wide.TitleWidth + 24);
    // A title about as wide as the values widens the item when it needs to; it never narrows it.
    for (const char* title : {"N", "Strøelse", "Opfodret grovfoder", "Opfodret grovfoder i alt"}) {
        SCOPED_TRACE(title);
        numbers.GetItem(1).App.Title = title;
        const TKvKeyNumberWidths near = MeasureKeyNumbers(numbers, font, comma);
        EXPECT_EQ(near.ItemWidth, std::max(near.LabelWidth + near.IntWidth + near.SepWidth + near.FracWidth +
                                               near.UnitTextWidth + 32,
                                           near.TitleWidth + 24));
    }

    // The title stays visible, but it feeds only TitleWidth. The label column has nothing left to
    // measure and falls back to its single extra pixel.
    numbers.GetItem(2).Visible = false; // a hidden figure's values are not measured
    EXPECT_EQ(MeasureKeyNumbers(numbers, font, comma).LabelWidth, 1);
}

} // namespace
} // namespace kv
