// What an office administrator meets in the running menu on the demo base folder, worked through
// its windows with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/testing/when_shown.h"
#include "framework/testing/window_cases.h"
#include "menu/admin_dialog_set.h"
#include "menu/member_details.h"
#include "menu/member_list.h"
#include "menu/menu_window_fixture.h"
#include "menu/start_popup.h"

namespace kv::menutest {
namespace {

class OfficeAdministration : public MenuWindow {
protected:
    void SetUp() override {
        MenuWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(SetSetup("sletmedlem", "J"));
        ASSERT_NO_FATAL_FAILURE(SetSetup("opretmedlem", "J"));
        ASSERT_NO_FATAL_FAILURE(AddMember("2002", "Engg\xE5rden"));
        ASSERT_NO_FATAL_FAILURE(StartMenu());
        menu_->SetAdminDialogs(MenuAdminDialogs());
        ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 3; })) << "signed on";
        ResetProgramSwitches();
        InitProgramSwitches({});
    }

    void Trigger(const char* item) {
        QAction* action = menu_->MainMenu()->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    static void Click(QWidget* window, const char* button) {
        auto* found = window->findChild<TKvButton*>(button);
        ASSERT_NE(found, nullptr) << button;
        ASSERT_TRUE(found->isEnabled()) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    void FromStartDialog(const char* button) {
        kvtest::Inside("TStart_Popup", [button](QWidget* dialog) { Click(dialog, button); });
        Trigger("mmnuHovedmenuAdministration");
    }

    kvtest::InstalledSetups setups_;
};

// The point in the middle of the grid's cell in the given column of the row showing member number.
QPoint CellOf(TTMedlemliste& list, const char* number, int col) {
    for (std::size_t i = 0; i < list.Rows().size(); ++i)
        if (std::strcmp(list.Rows()[i].Member.medlemnummer, number) == 0) {
            list.Grid()->GotoRecord(static_cast<int>(i) + 1);
            const int row = list.Grid()->CurrentRowNo() - 1 + list.Grid()->TitleRows();
            return list.Grid()->CellRect(col, row).center();
        }
    ADD_FAILURE() << "no row " << number;
    return {};
}

// With the demo settings a double click is the one way to a member's details.
TEST_F(OfficeAdministration, ADoubleClickOnAMemberRowOpensTheMembersDetailsOnce) {
    std::vector<std::string> shown;
    kvtest::Inside("TTMedlemliste", [&](QWidget* window) {
        auto& list = *static_cast<TTMedlemliste*>(window);
        const QPoint cell = CellOf(list, "2002", 2);
        // Every details dialog that opens is noted and closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (TMedlemsdetaljer* details : list.findChildren<TMedlemsdetaljer*>())
                if (details->IsModal() && details->ModalResult() == mrNone) {
                    shown.push_back(details->Field("ftNAVN")->text().toStdString());
                    details->SetModalResult(mrCancel);
                }
        });
        closer.start(10);
        // What the mouse sends: a press and a release, then Qt's double click and a release.
        QTest::mouseClick(list.Grid(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(list.Grid(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::qWait(300);
    });
    FromStartDialog("btnMedlem");
    EXPECT_EQ(shown, std::vector<std::string>{"Enggården"});
}

} // namespace
} // namespace kv::menutest
