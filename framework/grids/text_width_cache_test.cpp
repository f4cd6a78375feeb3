#include "framework/grids/text_width_cache.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <initializer_list>

#include "framework/controls/font_property.h"
#include "framework/grids/grid_test_support.h"

namespace {

// Each text's width is the font metrics' in the font asked for, also after the font changes and
// after more texts than the cache keeps.
TEST(TextWidthCache, GivesTheFontMetricsWidthInTheFontAskedFor) {
    const QFont plain = kv::FontOfProperty(kv::kvSmallFont, false);
    QFont bold = plain;
    bold.setBold(true);
    kv::TTextWidthCache widths;
    for (int round = 0; round < 2; ++round) {
        for (const QFont* font : std::initializer_list<const QFont*>{&plain, &bold, &plain}) {
            for (const char* text : {"1.234,50", "Vårbyg", "Græs i omdrift", "", "W"}) {
                const QString t = QString::fromUtf8(text);
                EXPECT_EQ(widths.Advance(*font, t), QFontMetrics(*font).horizontalAdvance(t)) << text;
            }
        }
    }
    EXPECT_NE(widths.Advance(bold, "WWWW"), widths.Advance(plain, "iiii"));
    for (int i = 0; i < 5000; ++i) {
        const QString t = QString::number(i * 7919);
        ASSERT_EQ(widths.Advance(plain, t), QFontMetrics(plain).horizontalAdvance(t)) << i;
    }
}

} // namespace
