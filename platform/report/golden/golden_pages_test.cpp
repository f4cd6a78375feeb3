#include "platform/report/golden/golden_pages.h"

#include "platform/report/gui_test_application.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace kv::report {
namespace {

namespace fs = std::filesystem;

TEST(GoldenCompareTest, ToleratesSmallColourDifferencesAndReportsLargeOnes) {
    unsetenv("KORVANE_UPDATE_GOLDEN"); // this test compares, whatever the run rewrites
    const fs::path folder = fs::temp_directory_path() / ("kv_golden_cmp_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    QImage stored(100, 100, QImage::Format_RGB32);
    stored.fill(Qt::white);
    ASSERT_TRUE(stored.save(QString::fromStdString((folder / "ref.png").string())));
    QImage close = stored;
    close.setPixelColor(5, 5, QColor(230, 230, 230));
    EXPECT_TRUE(CompareWithStoredImage(close, folder / "ref.png", folder / "fail").ok);
    QImage far = stored;
    for (int x = 0; x < 40; ++x)
        far.setPixelColor(x, 0, Qt::black);
    const GoldenResult result = CompareWithStoredImage(far, folder / "ref.png", folder / "fail");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(fs::exists(folder / "fail" / "ref.diff.png"));
    EXPECT_FALSE(CompareWithStoredImage(stored.scaled(50, 50), folder / "ref.png", folder / "fail").ok);
    fs::remove_all(folder);
}

} // namespace
} // namespace kv::report
