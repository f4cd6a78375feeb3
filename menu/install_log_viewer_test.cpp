// The installation-log viewer: the log's text read-only, and a plain line for a log it cannot read.
#include "menu/install_log_viewer.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <fstream>

#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/when_shown.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

TEST(InstallationLogViewer, ShowsTheLogReadOnlyAndSaysWhenItCannotBeRead) {
    kvtest::TempFolder temp{"kv_instlog_"};
    std::ofstream(temp.Path() / "inst_log.txt", std::ios::binary)
        << "Opdateret: m\xE6rk\r\nModul evledger ok\r\n";
    TInstallationLogViewer viewer(temp.Path() / "inst_log.txt");
    EXPECT_TRUE(viewer.Text()->isReadOnly());
    EXPECT_EQ(viewer.Text()->toPlainText().toStdString(), "Opdateret: mærk\nModul evledger ok\n");
    EXPECT_EQ(viewer.windowTitle(), "inst_log.txt");

    TInstallationLogViewer missing(temp.Path() / "new_log.txt");
    EXPECT_EQ(missing.Text()->toPlainText().toStdString().rfind("Kan ikke læse ", 0), 0u);
}

// Shown modally as the menu shows it: the log fills the window above its "Luk" button, which sits
// at the bottom right.
TEST(InstallationLogViewer, ShownModallyTheButtonSitsBelowTheLog) {
    kvtest::TempFolder temp{"kv_instlog_"};
    std::ofstream(temp.Path() / "inst_log.txt", std::ios::binary)
        << "Opdateret: m\xE6rk\r\nModul evledger ok\r\n";
    TInstallationLogViewer viewer(temp.Path() / "inst_log.txt");
    bool seen = false;
    kvtest::WhenShown("TInstallationLogViewer", [&](QWidget* window) {
        seen = true;
        const QWidget* button = window->findChild<QWidget*>("btnLuk");
        ASSERT_NE(button, nullptr);
        EXPECT_GT(button->y(), viewer.Text()->geometry().bottom()) << "below the log";
        EXPECT_GT(button->x(), window->width() / 2) << "at the right";
        kvtest::SaveCheckedPicture(window, KV_MENU_RENDER_DIR, "install_log_viewer.png");
        static_cast<TInstallationLogViewer*>(window)->SetModalResult(mrOk);
    });
    viewer.ShowModal();
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace kv
