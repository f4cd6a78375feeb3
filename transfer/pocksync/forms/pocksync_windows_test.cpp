// Every window and box Pocksync can show, made with the data of a docked handheld and its
// properties, shown at its own size, layout-checked and pictured.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/controls/test_application.h"
#include "framework/testing/window_cases.h"
#include "transfer/pocksync/forms/create_identity.h"
#include "transfer/pocksync/forms/main_form.h"
#include "transfer/pocksync/forms/modal_answer_test_support.h"
#include "transfer/pocksync/forms/relation_dialog.h"
#include "transfer/pocksync/forms/sync_box.h"
#include "transfer/pocksync/forms/term_list.h"
#include "transfer/pocksync/sync_base_test_support.h"
#include "transfer/pocksync/transfer_result.h"

namespace kv::pocksync {
namespace {

using kvtest::WindowCase;
using kvtest::WindowCheck;

const std::vector<std::string> Properties{"5678 - Anden Gård", "1234 - Jens Ærø"};
const std::vector<TIdentityRow> Handhelds{{5, "{G5}", "Mark-PDA"}, {6, "{G6}", "Stald-PDA"}};

QDate Today() {
    return {2026, 8, 31};
}

// A window made by the case, shown and checked.
template <class Window> void ShowAndCheck(Window& window, const WindowCheck& check) {
    window.show();
    check(&window);
}

// The box as the run shows it, checked while its modal loop runs and answered with its first
// button.
void CheckBox(const QString& title, const QString& text, TSyncButtons buttons, const WindowCheck& check) {
    test::WhenModal<QMessageBox>([check](QMessageBox* box) {
        check(box);
        box->buttons().front()->click();
    });
    SyncBox(nullptr, title, text, buttons);
}

// The link editor settled, the focus in the link list by a click on its first link, as the user
// works on links: the tool bar offers the link actions.
void OpenOnLinks(TfrmTermList& editor) {
    editor.Today = Today;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.acRenamePDA()->isVisible(); }, 10000));
    const QRect row = editor.lwBedrift()->visualItemRect(editor.lwBedrift()->topLevelItem(0));
    QTest::mouseClick(editor.lwBedrift()->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.acChangeData()->isVisible(); }, 10000));
}

class PocksyncWindows : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        MakeLinkSettings("INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');"
                         "INSERT INTO PDAID VALUES (6, '{G6}', 'Stald-PDA');"
                         "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
                         "VALUES (5, '1234', 2024, 2027, 'J')");
        std::filesystem::create_directories(programFolder);
    }

    const std::filesystem::path programFolder = temp / "program";
};

// The extraction's progress window is pictured and checked by its own test.
TEST_F(PocksyncWindows, EveryWindowIsLegible) {
    // The run does not start while the windows are pictured.
    const TSyncTiming idle{600000, 0, 1, 0};
    const std::vector<WindowCase> cases{
        {"pocksync_window_main_manual.png",
         [&](const WindowCheck& check) {
             TfrmMain form(true, programFolder, {}, idle);
             form.Start();
             check(&form);
         },
         // No handheld has identified itself yet.
         kvtest::LayoutExceptions().Allow("lblPDAID", kvtest::EmptyCaption)},
        {"pocksync_window_main_tray.png",
         [&](const WindowCheck& check) {
             TfrmMain form(false, programFolder, {}, idle);
             form.Start();
             // As a click on the tray icon shows it after a transfer that failed with an error
             // without a text of its own (E_FAIL), the longest status.
             form.lblPDAID()->setText("Mark-PDA");
             form.lblStatus()->setText(
                 QString::fromStdString(TransferResultTexts(static_cast<std::int32_t>(0x80004005u)).Status));
             form.showNormal();
             check(&form);
         }},
        {"pocksync_window_identity_question.png",
         [](const WindowCheck& check) {
             TfrmCreateIdentity dialog;
             dialog.SetIdentities(Handhelds);
             ShowAndCheck(dialog, check);
         }},
        {"pocksync_window_identity_name.png",
         [](const WindowCheck& check) {
             TfrmCreateIdentity dialog;
             dialog.SetIdentities(Handhelds);
             dialog.show();
             QTest::mouseClick(dialog.btnJa(), Qt::LeftButton);
             dialog.cbIdentity()->setCurrentIndex(1);
             emit dialog.cbIdentity()->activated(1);
             check(&dialog);
         }},
        {"pocksync_window_link_new.png",
         [](const WindowCheck& check) {
             TfmNewEditRelationData dialog;
             dialog.Today = Today;
             dialog.SetBedriftList(Properties);
             dialog.SelBedrift()->setCurrentIndex(dialog.SelBedrift()->findText("1234 - Jens Ærø"));
             ShowAndCheck(dialog, check);
         }},
        {"pocksync_window_link_edit.png",
         [](const WindowCheck& check) {
             // As the link editor fills it from a link's row.
             TfmNewEditRelationData dialog;
             dialog.Today = Today;
             dialog.StartYear = 2024;
             dialog.EndYear = 2027;
             dialog.IncludeNorm = true;
             dialog.Bedrift = "1234 - Jens Ærø";
             dialog.EditMode = true;
             dialog.SetBedriftList(Properties);
             ShowAndCheck(dialog, check);
         }},
        {"pocksync_window_link_editor.png",
         [&](const WindowCheck& check) {
             TfrmTermList editor(Settings(), Properties);
             OpenOnLinks(editor);
             check(&editor);
         }},
        {"pocksync_window_link_popup.png",
         [&](const WindowCheck& check) {
             TfrmTermList editor(Settings(), Properties);
             OpenOnLinks(editor);
             QTimer popupShown;
             QObject::connect(&popupShown, &QTimer::timeout, [&] {
                 if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                     menu != nullptr && menu->isVisible()) {
                     popupShown.stop();
                     check(menu);
                     menu->close();
                 }
             });
             popupShown.start(10);
             // A right click on the link.
             QWidget* links = editor.lwBedrift()->viewport();
             const QPoint at = editor.lwBedrift()->visualItemRect(editor.lwBedrift()->currentItem()).center();
             QContextMenuEvent click(QContextMenuEvent::Mouse, at, links->mapToGlobal(at));
             QApplication::sendEvent(links, &click);
         }},
        {"pocksync_window_link_guide.png",
         [&](const WindowCheck& check) {
             TfrmTermList editor(Settings(), Properties);
             editor.show();
             QTest::mouseClick(editor.btnHelp(), Qt::LeftButton);
             for (QWidget* window : QApplication::topLevelWidgets())
                 if (window->isVisible() && window->windowTitle() == "Hjælp til Marvik tilknytning")
                     check(window);
         }},
        {"pocksync_window_box_ok.png",
         [](const WindowCheck& check) {
             CheckBox("Rediger Marvik tilhørsforhold",
                      "Fejl: Kunne ikke forbinde til Settings databasen - kvSettings.mdb.", TSyncButtons::Ok,
                      check);
         }},
        {"pocksync_window_box_yes_no.png",
         [](const WindowCheck& check) {
             CheckBox("Slet PDA fra tilknytninger",
                      "Er du sikker på du vil slette PDA\n\rMark-PDA og alle dens bedrifter?",
                      TSyncButtons::YesNo, check);
         }},
        {"pocksync_window_box_ok_cancel.png",
         [](const WindowCheck& check) {
             CheckBox("(Bedrift 1234) Import", "Skal ændringerne gemmes?", TSyncButtons::OkCancel, check);
         }},
    };
    kvtest::CheckEachWindow(cases, std::string(KV_POCKSYNC_RENDER_DIR) + "/windows");
}

// The program's texts break their lines as "\n\r" (the delete question) or "\r\n"; a box shows
// each such break as one, with no empty line.
TEST(PocksyncBox, ShowsEveryLineBreakOfItsTextAsOne) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"slette PDA\n\rMark-PDA", "slette PDA\nMark-PDA"},
        {"slette PDA\r\nMark-PDA", "slette PDA\nMark-PDA"},
        {"slette PDA\nMark-PDA", "slette PDA\nMark-PDA"},
        {"slette PDA\rMark-PDA", "slette PDA\nMark-PDA"},
        {"to\n\n\rlinjer", "to\n\nlinjer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString shown;
        test::WhenModal<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->buttons().front()->click();
        });
        SyncBox(nullptr, "Slet PDA fra tilknytninger", c.text, TSyncButtons::YesNo);
        EXPECT_EQ(shown.toStdString(), c.shown);
    }
}

} // namespace
} // namespace kv::pocksync
