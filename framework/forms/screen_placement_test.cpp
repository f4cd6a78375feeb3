// Where a dialog opens on its screen's free area, and the text size at which it fits.
#include "framework/forms/screen_placement.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Checks the placement and the text size on plain numbers, so it needs neither a window nor a
// screen. Placement runs a table of cases against one area and one frame, and the text size is
// checked on both sides of a height where the percent changes.
TEST(ScreenPlacement, ADialogIsCentredOrMovedTheLeastThatBringsItWhollyOntoTheArea) {
    const QRect area(0, 30, 800, 570); // a panel above
    const QMargins frame(2, 24, 2, 2);
    struct Case {
        const char* what;
        QRect wanted;
        bool centred;
        QRect expected;
    };
    // The frame of 404 x 326 centred: at 198,152 of the area's 0,30 800 x 570.
    const Case cases[] = {
        {"centred", {0, 0, 400, 300}, true, {200, 176, 400, 300}},
        {"placed inside stays", {100, 100, 400, 300}, false, {100, 100, 400, 300}},
        {"off the left and the top", {-50, 0, 400, 300}, false, {2, 54, 400, 300}},
        {"off the right and the bottom", {500, 400, 400, 300}, false, {398, 298, 400, 300}},
        {"as wide as the area with its frame", {10, 100, 796, 300}, false, {2, 100, 796, 300}},
        {"a pixel wider than the area", {10, 100, 797, 300}, true, {2, 176, 797, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Off the right and the bottom: the framed corner 498,376 is held to 800 - 404 = 396 and
        // 600 - 326 = 274, and the frame puts the client at 398,298.
        EXPECT_EQ(PlaceOnScreen(c.wanted, c.centred, area, frame), c.expected);
    }
}

TEST(ScreenPlacement, TheTextSizeIsTheUsersWhereItFitsElseTheLargestThatDoes) {
    const QSize designed(361, 494);
    EXPECT_EQ(FittingScalePercent(designed, 125, {800, 800}), 125);
    EXPECT_EQ(FittingScalePercent(designed, 125, {800, 617}), 125) << "617 is 494 at 125 %";
    EXPECT_EQ(FittingScalePercent(designed, 125, {800, 616}), 124);
    EXPECT_EQ(FittingScalePercent(designed, 125, {800, 574}), 116);
    EXPECT_EQ(FittingScalePercent({808, 300}, 100, {796, 600}), 98) << "too wide at 100 % already";
    // The width allows 27 % and the height 20 %, so the floor decides.
    EXPECT_EQ(FittingScalePercent(designed, 125, {100, 100}), 50) << "never below 50 %";
}

} // namespace
} // namespace kv
