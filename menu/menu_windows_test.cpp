// Every window and dialog the menu program shows, opened as its user opens them in the running menu
// on the demo base folder, pictured at its own size and layout-checked: the main window, the start
// dialog and the administration it leads to, the questions, the help and the installation log.
#include <gtest/gtest.h>

#include "framework/testing/window_cases.h"
#include "menu/menu_administration_fixture.h"

namespace kv::menutest {
namespace {

using MenuWindows = MenuAdministration;

TEST_F(MenuWindows, EveryWindowShownWithTheDemoDataPassesTheLayoutCheck) {
    kvtest::CheckEachWindow(WindowCases(), KV_MENU_RENDER_DIR);
}

} // namespace
} // namespace kv::menutest
