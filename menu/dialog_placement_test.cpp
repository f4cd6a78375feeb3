// Every dialog of the running menu opens centred on the screen's free area and wholly on it, at the
// user's text sizes 100 % and 125 %. The folder's second test program runs the same on a screen of
// 800 x 600.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <string>

#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/window_cases.h"
#include "menu/menu_administration_fixture.h"

namespace kv::menutest {
namespace {

class DialogPlacement : public MenuAdministration, public ::testing::WithParamInterface<int> {
protected:
    void BeforeTheMenuStarts() override { SetUserScaling("DEM", GetParam()); }
};

std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST_P(DialogPlacement, EveryDialogOpensCentredAndWhollyOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
#ifdef KV_SMALL_SCREEN
    ASSERT_EQ(std::to_string(area.width()) + "x" + std::to_string(area.height()), KV_SMALL_SCREEN)
        << "the test program's screen, from its platform's configuration";
#endif
    int checked = 0;
    for (const kvtest::WindowCase& c : WindowCases()) {
        if (c.picture == "windows_menu.png")
            continue; // the main window, placed by the user and the window manager
        SCOPED_TRACE(c.picture);
        c.open([&](QWidget* window) {
            ++checked;
            kvtest::SaveCheckedPicture(window, KV_MENU_RENDER_DIR,
                                       "placed_" + std::to_string(area.width()) + "x" + std::to_string(area.height()) +
                                           "_" + std::to_string(GetParam()) + "_" + c.picture,
                                       c.allowed);
            const QRect frame = window->frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << Describe(frame) << " on " << Describe(area);
            if (window->inherits("kv::TKvBasisForm")) {
                EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << Describe(frame);
                EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << Describe(frame);
            }
        });
    }
    EXPECT_EQ(checked, static_cast<int>(WindowCases().size()) - 1);
}

std::string TextSizeName(const ::testing::TestParamInfo<int>& size) {
    return "At" + std::to_string(size.param);
}

INSTANTIATE_TEST_SUITE_P(TextSizes, DialogPlacement, ::testing::Values(100, 125), TextSizeName);

} // namespace
} // namespace kv::menutest
