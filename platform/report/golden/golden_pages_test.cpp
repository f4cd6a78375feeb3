/*
 * Exercises the image comparison with its default tolerance on a white 100x100 reference: one
 * pass, one failure by pixel count and one by size.
 */
#include "platform/report/golden/golden_pages.h"

#include "platform/report/gui_test_application.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace kv::report {
namespace {

namespace fs = std::filesystem;

TEST(GoldenCompareTest, ToleratesSmallColourDifferencesAndReportsLargeOnes) {
    unsetenv("KORVANE_UPDATE_GOLDEN"); // this test compares, whatever the run rewrites
    const kvtest::TempFolder temp("kv_golden_cmp_");
    const fs::path& folder = temp.Path();
    QImage stored(100, 100, QImage::Format_RGB32);
    stored.fill(Qt::white);
    ASSERT_TRUE(stored.save(QString::fromStdString((folder / "ref.png").string())));
    QImage close = stored;
    // Each channel is off by 25, within the allowed 64, so this pixel isn't even counted.
    close.setPixelColor(5, 5, QColor(230, 230, 230));
    EXPECT_TRUE(CompareWithStoredImage(close, folder / "ref.png", folder / "fail").ok);
    QImage far = stored;
    // 40 black pixels of 10000 are a share of 0.004, twice the allowed 0.002.
    for (int x = 0; x < 40; ++x)
        far.setPixelColor(x, 0, Qt::black);
    const GoldenResult result = CompareWithStoredImage(far, folder / "ref.png", folder / "fail");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(fs::exists(folder / "fail" / "ref.diff.png"));
    // A different size fails before any pixel is compared.
    EXPECT_FALSE(CompareWithStoredImage(stored.scaled(50, 50), folder / "ref.png", folder / "fail").ok);
}

} // namespace
} // namespace kv::report
