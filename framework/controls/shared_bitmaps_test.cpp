// Tests of the caption gradient and the suite's cursor.
#include "framework/controls/shared_bitmaps.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include <algorithm>
#include <set>

#include "framework/controls/suite_palette.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

uint32_t Rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFFu;
}

TEST(CaptionBitmapTest, GradientOfTheTableBlues) {
    const QImage bitmap = CaptionBitmap();
    ASSERT_EQ(bitmap.width(), CaptionBitmapWidth);
    ASSERT_EQ(bitmap.height(), CaptionBitmapHeight);
    EXPECT_EQ(bitmap.size(), QSize(800, 22));

    std::set<uint32_t> shades;
    for (int i = 1; i <= 13; ++i)
        shades.insert(SuiteColorTable()[static_cast<size_t>(i)]);
    std::set<uint32_t> used;
    for (int y = 0; y < bitmap.height(); ++y) {
        EXPECT_EQ(Rgb(bitmap, 0, y), 0x285087u) << y;
        for (int x = 0; x < bitmap.width(); ++x)
            used.insert(Rgb(bitmap, x, y));
    }
    EXPECT_EQ(Rgb(bitmap, 799, 0), 0x8093B0u);
    EXPECT_TRUE(std::includes(shades.begin(), shades.end(), used.begin(), used.end()));
    EXPECT_GE(used.size(), 5u); // a gradient, not two blocks

    // Lighter to the right along the top row, and lighter towards the top at the right end.
    const auto lightness = [&](int x, int y) { return QColor(bitmap.pixel(x, y)).lightness(); };
    for (int x = 1; x < bitmap.width(); ++x)
        EXPECT_GE(lightness(x, 0), lightness(x - 1, 0)) << x;
    EXPECT_GT(lightness(799, 0), lightness(799, 21));
}

TEST(CaptionBitmapTest, CopiesAreTheCallersOwn) {
    QImage mine = CaptionBitmap();
    mine.fill(Qt::red);
    EXPECT_EQ(Rgb(CaptionBitmap(), 0, 0), 0x285087u);
}

TEST(SuiteCursorTest, HandWithItsHotSpotOnTheFingerTip) {
    const QCursor cursor = SuiteCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(10, 1));
    const QImage image = cursor.pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_GT(qAlpha(image.pixel(10, 2)), 0);  // the finger under the hot spot
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 0); // transparent around the hand
}

} // namespace
} // namespace kv
