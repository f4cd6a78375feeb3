// Renders the demonstration module's main form to a PNG file for a person to look at.
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "datalayer/general/program_switches.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "framework/testing/layout_check.h"
#include "platform/registry.h"
#include "testing/temp_folder.h"
#include "tools/kvmodul/demo_module_form.h"

namespace {

using namespace kv;

// Runs while the program's globals are set up, before main can create the Qt application that
// reads the variable. A fixed DPI keeps text sizes, and with them the layout, independent of the
// screen.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

TEST(KvModulRender, TheDemoMainFormAsAUserSeesIt) {
    ASSERT_TRUE(fontDpiPinned);
    kvtest::TempFolder root("kv_kvmodul_render_");
    std::filesystem::create_directories(root / "base");
    // The folders are redirected before the registry is written and the configuration is read, so
    // that the test does not touch the user's own.
    setenv("HOME", root.Path().c_str(), 1);
    setenv("KORVANE_REGISTRY_DIR", (root / "registry").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.Path().c_str(), 1);
    ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                    .WriteString("BaseDirectory", (root / "base").string() + "/"));
    std::ofstream(root / "base" / "CONFIG.INI") << "[SETUP]\r\n";
    kvtest::WriteSealedStartFile((root / "base" / "evledger.STR").string(),
                                 {{"START", "menuvalg", "kontrol1"},
                                  {"BRUGER", "initialer", "ABC"},
                                  {"MODULER", "evledger", "Evledger"},
                                  {"MODULER", "mark", "Mark"}});
    // Switches and configuration are shared by the whole program. They must be in place before the
    // form is built and are reset at the end for the sake of later tests.
    InitProgramSwitches({"-C"});
    SetUpSuiteConfig(SuiteProgram{"kvmodul", {"-C"}, false, std::string("tester")});

    kvmodul::TDemoModuleForm form;
    ASSERT_TRUE(form.Start());
    form.showNormal();
    form.resize(640, 420);
    // Several rounds, because handling one event can queue others, such as layout changes and zero
    // timers, that must be done before the picture is taken.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Pages count from 0, so page 1 is the second tab, "Kontrol".
    EXPECT_EQ(form.Pages()->currentIndex(), 1) << "the start file's menu choice opens page 1";

    kvtest::SaveCheckedPicture(&form, KV_MODULE_RENDER_DIR, "kvmodul_main.png", {}, 8);
    ResetSuiteConfig();
    ResetProgramSwitches();
}

} // namespace
