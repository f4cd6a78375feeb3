// What an office administrator meets in the running menu on the demo base folder, worked through
// its windows with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/odbc/sql_literal.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_list_box.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/forms/help_viewer.h"
#include "framework/setups/setup_dialog.h"
#include "framework/testing/boxes_answered.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/pending_exit_reset.h"
#include "framework/testing/when_shown.h"
#include "framework/testing/window_cases.h"
#include "menu/member_details.h"
#include "menu/member_list.h"
#include "menu/menu_administration_fixture.h"
#include "framework/controls/focus_machinery.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/registry.h"

namespace kv::menutest {
namespace {

class OfficeAdministration : public MenuAdministration {
protected:
    // The member's row as the menu database holds it; an empty row when there is none.
    TRec_MENUDB_MEDLEM StoredMember(const std::string& number) {
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        TRec_MENUDB_MEDLEM row{};
        EXPECT_TRUE(db.Succeeded());
        ODBCSTMT(db).SQLSelect(MENUDB_MEDLEM, &row, " WHERE MED_MEDLEMNUMMER = " + SQLQuote(number));
        return row;
    }
};

// The name of the widget that has the focus.
std::string FocusName() {
    const QWidget* focused = QApplication::focusWidget();
    return focused != nullptr ? focused->objectName().toStdString() : "(none)";
}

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

// A member created from the member list as the user types it: the number, then the postcode and
// the town after a Tab, and OK. A pasted postcode of five digits is refused with a box; after it the
// focus is back in the postcode, so that the next digits typed correct it and the number stays.
TEST_F(OfficeAdministration, AnyPostcodeIsNormalAndAfterARefusalTheFocusIsBackInThePostcode) {
    const kvtest::BoxesAnswered boxes;
    kvtest::Inside("TTMedlemliste", [&](QWidget* list) {
        kvtest::WhenShown("TMedlemsdetaljer", [&](QWidget* window) {
            auto& details = *static_cast<TMedlemsdetaljer*>(window);
            QTest::keyClicks(QApplication::focusWidget(), "3003");
            auto* postcode = details.findChild<TKvInteger*>("ftPOSTNR");
            QTest::mouseClick(postcode, Qt::LeftButton);
            QTest::keyClicks(postcode, "8000");
            QTest::keyClick(postcode, Qt::Key_Tab);
            EXPECT_EQ(FocusName(), "ftBY") << "no box: on to the town";
            QTest::keyClicks(QApplication::focusWidget(), "Aarhus C");

            QTest::mouseClick(postcode, Qt::LeftButton);
            QApplication::clipboard()->setText(QStringLiteral("12345"));
            QTest::keyClick(postcode, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(postcode, Qt::Key_Tab);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 5000));
            EXPECT_EQ(FocusName(), "ftPOSTNR");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), "8200");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::mouseClick(details.OkButton(), Qt::LeftButton);
        });
        Click(list, "btnOpret");
    });
    FromStartDialog("btnMedlem");
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Tallet er uden for det tilladte værdiområde"});
    const TRec_MENUDB_MEDLEM stored = StoredMember("3003");
    EXPECT_STREQ(stored.MED_MEDLEMNUMMER, "3003");
    EXPECT_EQ(stored.MED_POSTNR, 8200);
    EXPECT_STREQ(stored.MED_BY, "Aarhus C");
}

// Each question before something is deleted for good has the focus on "Nej": a Space or a Return
// given it without reading deletes nothing. The member, the user and the lock are each asked once.
TEST_F(OfficeAdministration, TheQuestionsBeforeADeletionAreAnsweredNejByReturnAndBySpace) {
    ASSERT_NO_FATAL_FAILURE(AddUser("ABC", "Anne Bech", "E", "1001"));
    ASSERT_NO_FATAL_FAILURE(SetSetup("superbruger", "J"));
    const std::size_t locksBefore = Locks().size();
    ASSERT_GE(locksBefore, 1u) << "the user's own sign-on lock";
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"medlem", [this] {
             kvtest::Inside("TTMedlemliste", [](QWidget* window) {
                 CellOf(*static_cast<TTMedlemliste*>(window), "2002", 0);
                 Click(window, "btnSlet");
             });
             FromStartDialog("btnMedlem");
         }},
        {"bruger", [this] {
             kvtest::Inside("TTBrugerListe", [](QWidget* window) {
                 auto* list = window->findChild<QListWidget*>("lbbruger");
                 const QList<QListWidgetItem*> abc = list->findItems("ABC", Qt::MatchExactly);
                 ASSERT_EQ(abc.size(), 1);
                 list->setCurrentItem(abc.front());
                 Click(window, "btnSlet");
             });
             FromStartDialog("btnBruger");
         }},
        {"laas", [this] {
             kvtest::Inside("TTAdgangliste", [](QWidget* window) { Click(window, "btnSlet"); });
             FromStartDialog("btnadgang");
         }},
    };
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (key == Qt::Key_Space ? " Space" : " Return"));
            const kvtest::BoxesAnswered boxes(key);
            c.open();
            ASSERT_EQ(boxes.FocusedButtons().size(), 1u) << "one question, answered Nej";
            EXPECT_EQ(boxes.FocusedButtons().front(), "Nej") << boxes.Texts().front();
        }
    EXPECT_STREQ(StoredMember("2002").MED_NAVN, "Engg\xE5rden");
    EXPECT_TRUE(fs::exists(UserFile("ABC")));
    EXPECT_EQ(Locks().size(), locksBefore);
}

// A setup saved under a name in the member list or the lock list is the signed-on user's: it is in
// the user's own settings file after Afslut, and the next start offers it under "Vælg...".
TEST_F(OfficeAdministration, ANamedSetupIsTheSignedOnUsersAndIsOfferedAfterTheNextStart) {
    struct List {
        const char* className;
        const char* button;
        const char* setup;
    };
    const List lists[] = {{"TTMedlemliste", "btnMedlem", "Kun navne"}, {"TTAdgangliste", "btnadgang", "Mine låse"}};
    const auto inListSetup = [this](const List& list, const char* item, std::function<void(TSetupDialog&)> act) {
        kvtest::Inside(list.className, [item, act = std::move(act)](QWidget* window) {
            kvtest::WhenShown("TSetupDialog", [&act](QWidget* dialog) { act(*static_cast<TSetupDialog*>(dialog)); });
            QAction* action = window->findChild<QAction*>(item);
            ASSERT_NE(action, nullptr) << item;
            action->trigger();
        });
        FromStartDialog(list.button);
    };
    for (const List& list : lists)
        inListSetup(list, "Gemsom1", [&list](TSetupDialog& dialog) {
            QTest::keyClicks(dialog.ftName, QString::fromUtf8(list.setup));
            QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        });
    Trigger("mmnuHovedmenuAfslut");
    ASSERT_TRUE(kvtest::ExitPending()) << "Afslut ends the menu";
    menu_.reset();
    { const kvtest::PendingExitReset ended; } // the program's end, before the next start
    std::vector<std::pair<std::string, std::string>> stored;
    WithFile(UserFile("DEM"), [&](ODBCdbCl& db) {
        TRec_OPSDB_OPSAET row{};
        ODBCSTMT(db).SQLSelectEach(OPSDB_OPSAET, &row, " WHERE OPS_LOBENR = 1 ORDER BY OPS_NAVN", [&] {
            stored.emplace_back(row.OPS_BRUGER, Cp1252ToUtf8(row.OPS_NAVN));
            return true;
        });
    });
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, std::string>>{{"DEM", "Kun navne"}, {"DEM", "Mine låse"}}));

    ASSERT_NO_FATAL_FAILURE(StartSignedOn());
    for (const List& list : lists) {
        std::vector<std::string> offered;
        inListSetup(list, "Vlg1", [&offered](TSetupDialog& dialog) {
            for (int i = 0; i < dialog.lbOpsaetninger->count(); ++i)
                offered.push_back(dialog.lbOpsaetninger->item(i)->text().toStdString());
            QTest::mouseClick(dialog.btnAnnuller, Qt::LeftButton);
        });
        EXPECT_EQ(offered, std::vector<std::string>{list.setup}) << list.className;
    }
}

// Help asked for in a modal dialog (Brugere... → Opret → Hjælp) comes up above the dialog and takes
// the keyboard; without a page it names in words what it was asked about. It stays when the
// dialog is closed.
TEST_F(OfficeAdministration, HelpFromAModalDialogIsAboveItTakesInputAndNamesItsTopic) {
    fs::remove(SuiteConfig().GetModuleDir("menu") + "HELP/menu/index.html"); // no page at all
    std::string shown;
    bool active = false;
    bool typedInto = false;
    kvtest::Inside("TTBrugerListe", [&](QWidget* list) {
        kvtest::WhenShown("TBruger_MP_Rediger", [&](QWidget* edit) {
            Click(edit, "KvHelp");
            ASSERT_TRUE(QTest::qWaitFor([] { return HelpWindow() != nullptr && HelpWindow()->isActiveWindow(); }, 5000));
            active = true;
            shown = HelpWindow()->toPlainText().toStdString();
            // A key the window system delivers: a window a modal dialog blocks never sees it.
            QTest::keyClick(HelpWindow()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
            typedInto = HelpWindow()->textCursor().hasSelection();
            Click(edit, "btnAnnuler");
        });
        Click(list, "btnOpret");
    });
    FromStartDialog("btnBruger");
    EXPECT_TRUE(active) << "the help window is the active one";
    EXPECT_TRUE(typedInto) << "and takes the keyboard";
    EXPECT_EQ(shown, "Ingen hjælp til \"Redigér Bruger\".\nHjælpesiderne følger ikke med systemet.");
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_TRUE(HelpWindow()->isVisible()) << "the help stays when the dialog is closed";
    EXPECT_TRUE(HelpWindow()->isWindow());
    HelpWindow()->close();
}

// No help pages come with the system: Indhold, "Søg efter hjælp om..." and a dialog's Hjælp each
// say in words what was asked about, and that the pages are not included.
TEST_F(OfficeAdministration, WithoutHelpPagesEachHelpCommandSaysWhatItWasAskedAbout) {
    fs::remove_all(SuiteConfig().GetModuleDir("menu") + "HELP");
    const std::string notIncluded = "\nHjælpesiderne følger ikke med systemet.";
    struct Case {
        const char* what;
        std::function<void()> ask;
        std::string expected;
    };
    const Case cases[] = {
        {"contents", [this] { Trigger("mmnuHjaelpIndhold"); }, "Ingen hjælp til \"Korvane - MENU\"." + notIncluded},
        {"finder", [this] { Trigger("mmnuHjaelpSoeg"); }, "Ingen hjælp til \"Korvane - MENU\"." + notIncluded},
        {"start_dialog", [this] {
             kvtest::Inside("TStart_Popup", [](QWidget* dialog) { Click(dialog, "KvHelp"); });
             Trigger("mmnuHovedmenuAdministration");
         },
         "Ingen hjælp til \"Administration\"." + notIncluded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu_->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return menu_->isActiveWindow(); }, 5000));
        c.ask();
        ASSERT_NE(HelpWindow(), nullptr);
        EXPECT_EQ(HelpWindow()->toPlainText().toStdString(), c.expected);
        kvtest::SaveCheckedPicture(HelpWindow(), KV_MENU_RENDER_DIR, std::string("no_help_") + c.what + ".png");
        HelpWindow()->close();
    }
}

// The installation on the default base folder "C:\KorvaneW\", the home's KorvaneW, as a fresh
// install and "make run" have it: the suite's paths are written the suite's way.
class OnTheDefaultBaseFolder : public OfficeAdministration {
protected:
    void BeforeTheMenuStarts() override {
        fs::create_directory_symlink(base_, root_ / "home" / "KorvaneW");
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteString("BaseDirectory", "C:\\KorvaneW\\"));
        SuiteProgram program;
        program.fileName = "menu";
        program.arguments = {"-C"};
        ResetSuiteConfig();
        SetUpSuiteConfig(program);
        ASSERT_EQ(SuiteConfig().GetConfigDir(), "C:\\KorvaneW\\");
    }
};

// A module's Opsætning → Bruger, Niveau and Medlem ask the menu through the menu call: the menu
// opens its start dialog with the focus the item asks for, and the user chosen goes into the
// module's answer file.
TEST_F(OnTheDefaultBaseFolder, AModulesSetupItemsOpenTheStartDialogWithTheirFocus) {
    menu_->SetApplicationActiveCheck([] { return true; });
    const fs::path answer = base_ / "evledger.RSP";
    const std::pair<int, const char*> items[] = {{1, "cmbBruger"}, {2, "rbMedlemsniveau"}, {3, "cmbMedlem"}};
    for (const auto& [mode, control] : items) {
        SCOPED_TRACE(mode);
        std::string focused;
        kvtest::WhenShown("TStart_Popup", [&focused](QWidget* dialog) {
            focused = CurrentControl() != nullptr ? CurrentControl()->objectName().toStdString() : "(none)";
            QTest::keyClick(dialog, Qt::Key_Escape); // Luk, the cancel button
        }, std::chrono::milliseconds(Limit));
        // The demonstration module asks as soon as it has started.
        SetEnv("KORVANE_KVMODUL_OPTION", "popup " + std::to_string(mode));
        fs::remove(answer);
        QAction* module = menu_->FindMainMenu(5);
        ASSERT_TRUE(module != nullptr && module->menu() != nullptr && !module->menu()->actions().empty());
        module->menu()->actions().front()->trigger();
        ASSERT_TRUE(RunUntil([&] { return !focused.empty(); })) << "the start dialog opens";
        EXPECT_EQ(focused, control);
        ASSERT_TRUE(RunUntil([&] { return fs::exists(answer); })) << "the answer file";
        EXPECT_EQ(TIniFile(answer).ReadString("BRUGER", "initialer", ""), "DEM");
        const TModule* running = menu_->ModuleManager()->Find("evledger");
        ASSERT_NE(running, nullptr);
        menu_->ModuleManager()->CloseAllModules();
        ASSERT_TRUE(RunUntil([&] { return running->MState == 0; })) << "the module closed";
    }
}

} // namespace
} // namespace kv::menutest
