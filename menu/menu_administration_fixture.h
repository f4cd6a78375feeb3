// The running menu on the demo base folder with its administration wired in, signed on, out of
// batch mode so that its boxes show as the user sees them: for the tests that work through its
// windows. A second member, 2002, and the rights to create and delete members are set.
#pragma once

#include <QAction>
#include <QTest>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_button.h"
#include "framework/core/suite_config.h"
#include "framework/forms/help_viewer.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/window_cases.h"
#include "menu/admin_dialog_set.h"
#include "menu/ext_message_box.h"
#include "menu/member_list.h"
#include "menu/menu_window_fixture.h"
#include "menu/start_popup.h"

namespace kv::menutest {

class MenuAdministration : public MenuWindow {
protected:
    void SetUp() override {
        MenuWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(SetSetup("sletmedlem", "J"));
        ASSERT_NO_FATAL_FAILURE(SetSetup("opretmedlem", "J"));
        ASSERT_NO_FATAL_FAILURE(AddMember("2002", "Engg\xE5rden"));
        std::ofstream(SuiteConfig().GetConfigDir() + "inst_log.txt", std::ios::binary)
            << "Installeret: Korvane 1.0\r\nModul evledger opdateret\r\n";
        const fs::path help = SuiteConfig().GetModuleDir("menu") + "HELP/menu";
        fs::create_directories(help);
        std::ofstream(help / "index.html")
            << "<html><head><title>Indhold</title></head><body>Menu</body></html>";
        std::ofstream(help / "570425345.html")
            << "<html><head><title>Opret medlem</title></head><body>Et nyt medlem</body></html>";
        ASSERT_NO_FATAL_FAILURE(BeforeTheMenuStarts());
        ASSERT_NO_FATAL_FAILURE(StartSignedOn());
        // Out of batch mode, so that the boxes show as the user sees them.
        ResetProgramSwitches();
        InitProgramSwitches({});
    }

    // What a test prepares in the base folder before the menu's first start.
    virtual void BeforeTheMenuStarts() {}

    void StartSignedOn() {
        ASSERT_NO_FATAL_FAILURE(StartMenu());
        menu_->SetAdminDialogs(MenuAdminDialogs());
        ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 3; })) << "signed on";
    }

    // The text size of a user's settings file, as "Tekststørrelse" stores it.
    void SetUserScaling(const std::string& initials, int percent) {
        WithFile(UserFile(initials), [percent](ODBCdbCl& db) {
            ODBCSTMT(db).SQLExecDirect("UPDATE OPSDB_BRUGER SET BRU_SKALERING = " + std::to_string(percent));
        });
    }

public:
    // What the cases' openings use, public: GCC refuses protected access from nested lambdas.
    QWidget* Menu() const { return menu_.get(); }

    void Trigger(const char* item) {
        QAction* action = menu_->MainMenu()->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // A click with the mouse on a button of the window.
    static void Click(QWidget* window, const char* button) {
        auto* found = window->findChild<TKvButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->isEnabled()) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    // Administration, then the start dialog's button.
    void FromStartDialog(const char* button) {
        kvtest::Inside("TStart_Popup", [button](QWidget* dialog) { Click(dialog, button); });
        Trigger("mmnuHovedmenuAdministration");
    }

    // The member list from the start dialog with act run in it, on the member 2002.
    void InMemberList(std::function<void(TTMedlemliste&)> act) {
        kvtest::Inside("TTMedlemliste", [act = std::move(act)](QWidget* window) {
            auto& list = *static_cast<TTMedlemliste*>(window);
            for (std::size_t i = 0; i < list.Rows().size(); ++i)
                if (std::strcmp(list.Rows()[i].Member.medlemnummer, "2002") == 0)
                    list.Grid()->GotoRecord(static_cast<int>(i) + 1);
            act(list);
        });
        FromStartDialog("btnMedlem");
    }

    // Every window and dialog of the menu, each opened as its user opens it. The main window stays
    // open after its case.
    std::vector<kvtest::WindowCase> WindowCases() {
        const auto modal = kvtest::ModalWindow;
        const auto fromStart = [&](const char* className, const char* picture, const char* button) {
            return modal(className, picture, [this, button] { FromStartDialog(button); });
        };
        const auto item = [&](const char* className, const char* picture, const char* name) {
            return modal(className, picture, [this, name] { Trigger(name); });
        };
        const auto listItem = [&](const char* className, const char* picture, const char* name) {
            return modal(className, picture, [this, name] {
                InMemberList([name](TTMedlemliste& list) {
                    QAction* action = list.findChild<QAction*>(name);
                    ASSERT_NE(action, nullptr) << name;
                    action->trigger();
                });
            });
        };
        const auto listButton = [&](const char* className, const char* picture, const char* button) {
            return modal(className, picture, [this, button] {
                InMemberList([button](TTMedlemliste& list) { Click(&list, button); });
            });
        };
        return {
            kvtest::ModelessWindow(
                "TKvMenu", "windows_menu.png", [this] { return Menu(); }, kvtest::TAfterPicture::KeepOpen),
            item("TStart_Popup", "windows_start_popup.png", "mmnuHovedmenuAdministration"),
            fromStart("TTBrugerListe", "windows_user_list.png", "btnBruger"),
            modal("TBruger_MP_Rediger", "windows_user_edit.png",
                  [this] {
                      kvtest::Inside("TTBrugerListe", [](QWidget* list) { Click(list, "btnRediger"); });
                      FromStartDialog("btnBruger");
                  }),
            fromStart("TTMedlemliste", "windows_member_list.png", "btnMedlem"),
            listButton("TMedlemsdetaljer", "windows_member_details.png", "btnRediger"),
            listButton("TExtMessageBox", "windows_member_delete.png", "btnSlet"),
            listItem("TKvWorkBlockSetup", "windows_member_list_setup.png", "Redigr1"),
            listItem("TSetupDialog", "windows_member_list_save_setup.png", "Gemsom1"),
            fromStart("TTAdgangliste", "windows_lock_list.png", "btnadgang"),
            fromStart("TSikUd_ME_udlaes", "windows_backup.png", "btnUdlaes"),
            fromStart("TSikInd_ME_indlaes", "windows_restore.png", "btnIndlaes"),
            item("TInstallationLogViewer", "windows_install_log.png", "mmnuVisInstLogSamlet"),
            item("TKvMessageBox", "windows_about.png", "mmnuHjaelpOm"),
            kvtest::ModelessWindow("THelpWindow", "windows_help_finder.png",
                                   [this]() -> QWidget* {
                                       Trigger("mmnuHjaelpSoeg");
                                       return HelpWindow();
                                   }),
            // The program update's question, with a third answer as long as any the box is given.
            kvtest::ModelessWindow(
                "TExtMessageBox", "windows_update_question.png",
                [] {
                    return kvtest::ShowMade(new TExtMessageBox(
                        "Programopdatering",
                        "Programmet kan ikke finde installation til Korvane under: /mnt/opdatering",
                        "Prøv igen", "Spring over", "Afbryd", false, 1, 3, 0));
                }),
        };
    }

    kvtest::InstalledSetups setups_;
};

} // namespace kv::menutest
