// The menu on the demo base folder with the administration wired in: the start dialog's buttons
// open the user list, the member list and the backup, and the menu database is open again after
// the backup.
#include "menu/admin_dialog_set.h"

#include <gtest/gtest.h>

#include <QTest>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/testing/when_shown.h"
#include "menu/admin_test_support.h"
#include "menu/backup_dialogs.h"
#include "menu/kv_menu.h"
#include "menu/start_popup.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class AdminDialogSet : public AdminFixture {
protected:
    void TearDown() override {
        menu_.reset();
        AdminFixture::TearDown();
    }

    std::unique_ptr<TKvMenu> menu_;
};

TEST_F(AdminDialogSet, TheStartDialogsButtonsOpenTheAdministration) {
    const fs::path target = root_ / "usb";
    fs::create_directories(target);
    std::vector<std::string> opened;
    const auto closeWith = [&opened](const char* name) {
        kvtest::WhenShown(name, [&opened, name](QWidget* w) {
            opened.emplace_back(name);
            static_cast<TKvBasisForm*>(w)->SetModalResult(mrOk);
        });
    };
    kvtest::WhenShown("TStart_Popup", [&](QWidget* w) {
        auto* start = static_cast<TStart_Popup*>(w);
        EXPECT_TRUE(start->btnBruger->isEnabled());
        EXPECT_TRUE(start->btnMedlem->isEnabled());
        EXPECT_TRUE(start->btnUdlaes->isEnabled());
        closeWith("TTBrugerListe");
        start->btnBrugerClick();
        closeWith("TTMedlemliste");
        start->btnMedlemClick();
        kvtest::WhenShown("TSikUd_ME_udlaes", [&](QWidget* d) {
            auto* backup = static_cast<TSikUd_ME_udlaes*>(d);
            opened.emplace_back("TSikUd_ME_udlaes");
            backup->FolderField()->setText(QString::fromStdString(target.string()));
            AnswerBoxes({true, true});
            backup->btnOKClick();
        });
        start->btnUdlaesClick();
        EXPECT_TRUE(menu_->MenuDb()->Succeeded()) << "open again after the backup";
        EXPECT_GE(start->MemberBuffer().RecCount(), 1) << "the members read again";
        start->btnLuk->click();
    });
    menu_ = std::make_unique<TKvMenu>();
    menu_->SetAdminDialogs(MenuAdminDialogs());
    ASSERT_TRUE(menu_->Start());
    menu_->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu_->StartDialogState() == 3; }, 30000));
    EXPECT_EQ(opened, (std::vector<std::string>{"TTBrugerListe", "TTMedlemliste", "TSikUd_ME_udlaes"}));
    EXPECT_TRUE(fs::exists(target / "korvanew.zip"));
    EXPECT_TRUE(menu_->MenuDb()->Succeeded());
}

} // namespace
} // namespace kv
