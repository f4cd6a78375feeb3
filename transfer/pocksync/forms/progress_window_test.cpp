// The progress window driven as the user does: the bars, the captions and the "Afbryd" button.
#include "transfer/pocksync/forms/progress_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "transfer/pocksync/forms/copy_animation.h"

namespace kv::pocksync {
namespace {

// Drives real progress windows with clicks, key presses and setter calls, and reads the outcome
// back through the accessors and the widgets. One test follows the cancel flag across two
// showings, one sets the clamped detail bar against the unclamped main bar, and one checks the
// fixed captions and size before saving a picture. Each test makes its own window, so no state
// passes between them.
TEST(ProgressWindow, AfbrydSetsTheCancelFlagAndTheWindowStaysOpenUntilShownAgain) {
    TfrmProgress window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.Cancelled());
    EXPECT_TRUE(window.Animation()->Playing());

    QTest::mouseClick(window.btnAfbryd(), Qt::LeftButton);
    EXPECT_TRUE(window.Cancelled());
    EXPECT_FALSE(window.Animation()->Playing());
    EXPECT_TRUE(window.isVisible());
    // The flag is already set at this point, so this press only shows that Escape leaves the
    // window open. The press after the second showing, which cleared the flag, shows that Escape
    // raises it.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "Escape cancels, it does not close";

    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.Cancelled()) << "the flag stays set until the next showing";
    window.show();
    EXPECT_FALSE(window.Cancelled());
    EXPECT_TRUE(window.Animation()->Playing());

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.Cancelled());
}

TEST(ProgressWindow, TheDetailBarStopsOneBelowItsMaximum) {
    TfrmProgress window;
    window.SetDetailMax(19);
    // Pairs of the position asked for and the one expected: under a maximum of 19, 18 is the
    // highest that passes unchanged.
    const std::vector<std::pair<int, int>> positions{{0, 0}, {4, 4}, {18, 18}, {19, 18}, {25, 18}};
    for (const auto& [asked, shown] : positions) {
        window.SetDetailPos(asked);
        EXPECT_EQ(window.DetailPos(), shown) << asked;
        // Field and bar are stored separately, so both are compared.
        EXPECT_EQ(window.prgDetBar()->value(), shown) << asked;
    }
    window.SetMainMax(12);
    window.SetMainPos(12);
    EXPECT_EQ(window.prgBar()->value(), 12) << "the main bar reaches its maximum";
    EXPECT_EQ(window.prgBar()->maximum(), 12);
}

TEST(ProgressWindow, TheWindowIsPicturedWithItsCaptionsAndBars) {
    TfrmProgress window;
    window.SetMainMax(1);
    window.SetMainPos(1);
    window.SetMainText("Ejendom: 1234");
    window.SetDetailMax(19);
    window.SetDetailPos(9);
    window.SetDetailText("Gødningslager");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window started the animation; it is stopped so that the picture is not taken in
    // mid-play.
    window.Animation()->Stop();
    EXPECT_EQ(window.windowTitle(), "Udtrækker dyrkningsplan");
    EXPECT_EQ(window.size(), QSize(313, 203));
    EXPECT_EQ(window.btnAfbryd()->text(), "Afbryd");
    kvtest::SaveCheckedPicture(&window, KV_POCKSYNC_RENDER_DIR, "pocksync_progress.png");
}

} // namespace
} // namespace kv::pocksync
