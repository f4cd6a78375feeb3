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
    // "Kvælstofoverskud" is wider than 12 mm: divided with a hyphen, which marks the break.
    EXPECT_TRUE(first.narrow.front().endsWith(QLatin1Char('-'))) << first.narrow.front().toStdString();
    EXPECT_FALSE(first.narrowBroken.front());

    const Answers again = measure();
    EXPECT_EQ(again.regular, first.regular);
    EXPECT_EQ(again.bold, first.bold);
    EXPECT_EQ(again.large, first.large);
    EXPECT_EQ(again.lineLarge, first.lineLarge);
    EXPECT_EQ(again.narrow, first.narrow);
    EXPECT_EQ(again.narrowBroken, first.narrowBroken);
}

// A word wider than its box is divided between letters, each line but the last ending in a hyphen
// within the width; the lines without their hyphens give the word back. Only a box too narrow for
// a letter and its hyphen breaks unmarked.
TEST(TextMeasureTest, AWordWiderThanItsBoxIsDividedWithAHyphen) {
    QFont font("Arial");
    font.setPointSizeF(8);
    const QString word = QStringLiteral("WMWÆMWØWWMWÆMWØWWMWÆMWØWWMWÆMW");
    const double hyphenated = TextWidthMm(font, QStringLiteral("Æ-")); // its widest letter
    for (const double width : {40.0, 12.0, hyphenated + 0.05}) {
        SCOPED_TRACE(width);
        std::vector<bool> broken;
        const std::vector<QString> lines = WrapText(font, word, width, &broken);
        ASSERT_GT(lines.size(), 1u);
        QString joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(TextWidthMm(font, lines[i]), width + 0.01) << lines[i].toStdString();
            EXPECT_FALSE(broken[i]) << lines[i].toStdString();
            const bool last = i + 1 == lines.size();
            EXPECT_EQ(lines[i].endsWith(QLatin1Char('-')), !last) << lines[i].toStdString();
            joined += last ? lines[i] : lines[i].chopped(1);
        }
        EXPECT_EQ(joined, word);
    }
    std::vector<bool> broken;
    const std::vector<QString> lines =
        WrapText(font, word, TextWidthMm(font, QStringLiteral("W-")) - 0.1, &broken);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), QStringLiteral("W"));
    EXPECT_TRUE(broken.front());
}

// A fixed text's soft hyphens mark where its words may break: a line that breaks there ends in a
// hyphen, and a line wide enough for the word shows it whole, without them.
TEST(TextMeasureTest, ASoftHyphenShowsOnlyWhereTheLineBreaks) {
    QFont font("Arial");
    font.setPointSizeF(6);
    const QString text = QStringLiteral("Omlæg\u00ADnings\u00ADtilskud søges");
    const auto width = [&](const char* line) { return TextWidthMm(font, QString::fromUtf8(line)) + 0.05; };
    const struct {
        double width;
        std::vector<QString> lines;
    } cases[] = {
        {width("Omlægningstilskud søges"), {"Omlægningstilskud søges"}},
        {width("Omlægningstilskud"), {"Omlægningstilskud", "søges"}},
        {width("Omlægnings-"), {"Omlægnings-", "tilskud søges"}},
        {width("Omlæg-"), {"Omlæg-", "nings-", "tilskud", "søges"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapText(font, text, c.width), c.lines) << c.width;
}

} // namespace
} // namespace kv::report
