#include "platform/report/text_measure.h"

#include "platform/report/gui_test_application.h"

#include <gtest/gtest.h>

namespace kv::report {
namespace {

// The answers are kept between calls: one measured again in another weight, size or width must
// still be that one's, however the calls alternate.
TEST(TextMeasureTest, EachFontAndWidthKeepsItsOwnAnswer) {
    QFont regular("Arial");
    regular.setPointSizeF(10);
    QFont bold = regular;
    bold.setBold(true);
    QFont large = regular;
    large.setPointSizeF(14);
    const QString text = QStringLiteral("Kvælstofoverskud fra husdyrgødning pr. ha");

    struct Answers {
        double regular, bold, large, lineRegular, lineLarge;
        std::vector<QString> wide, narrow;
        std::vector<bool> narrowBroken;
    };
    auto measure = [&] {
        Answers a;
        a.regular = TextWidthMm(regular, text);
        a.bold = TextWidthMm(bold, text);
        a.large = TextWidthMm(large, text);
        a.lineRegular = LineHeightMm(regular);
        a.lineLarge = LineHeightMm(large);
        a.wide = WrapText(regular, text, 200);
        a.narrow = WrapText(regular, text, 12, &a.narrowBroken);
        return a;
    };
    const Answers first = measure();
    EXPECT_GT(first.bold, first.regular);
    EXPECT_GT(first.large, first.bold);
    EXPECT_GT(first.lineLarge, first.lineRegular);
    EXPECT_EQ(first.wide, std::vector<QString>{text});
    ASSERT_GT(first.narrow.size(), 4u);
    EXPECT_EQ(first.narrowBroken.size(), first.narrow.size());
    EXPECT_TRUE(first.narrowBroken.front()) << "\"Kvælstofoverskud\" is wider than 12 mm";

    const Answers again = measure();
    EXPECT_EQ(again.regular, first.regular);
    EXPECT_EQ(again.bold, first.bold);
    EXPECT_EQ(again.large, first.large);
    EXPECT_EQ(again.lineLarge, first.lineLarge);
    EXPECT_EQ(again.narrow, first.narrow);
    EXPECT_EQ(again.narrowBroken, first.narrowBroken);
}

} // namespace
} // namespace kv::report
