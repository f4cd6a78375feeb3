// The link editor driven as the user does, read back from the settings database.
#include "transfer/pocksync/forms/term_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "platform/file_bytes.h"
#include "transfer/pocksync/forms/modal_answer_test_support.h"
#include "transfer/pocksync/forms/relation_dialog.h"
#include "transfer/pocksync/sync_base_test_support.h"

namespace kv::pocksync {
namespace {

// Drives the link editor with simulated clicks and keys on a shown window, then checks the outcome
// by reading the settings database back. The fixture stores two handhelds and one link, shows the
// editor and waits until it offers its actions. Message boxes normally take their answers from a
// text file and are logged beside it. Dialogs and popups are answered by callbacks, which must be
// set before the call that opens them, since that call returns only after they close. The
// parameterized tests at the end run a table of actions through tool bar, popup and shortcut.
class LinkEditor : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        // The editor already exists here, as a member of the fixture, but is not shown yet: the
        // rows must be stored before show(), so that its lists find them. Mark-PDA starts with one
        // link, 1234 for 1990 to 2005 with N, and Stald-PDA with none.
        MakeLinkSettings("INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');"
                         "INSERT INTO PDAID VALUES (6, '{G6}', 'Stald-PDA');"
                         "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
                         "VALUES (5, '1234', 1990, 2005, 'N')");
        // Message boxes are answered from this file and logged, question and answer, under the
        // same name with ".log" added, which Boxes() reads.
        environment.Set("KORVANE_TEST_ANSWERS", (temp / "answers.txt").string());
        // Fixed on the last day of harvest year 2026, so the expected year lists, 2016 to 2031, do
        // not depend on the day the tests run.
        editor.Today = [] { return QDate(2026, 8, 31); };
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        // Being exposed is not enough: a widget gets the focus only in the active window, and the
        // offered actions follow the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
        // The editor offers the handheld actions once it has settled.
        ASSERT_TRUE(QTest::qWaitFor([this] { return editor.acRenamePDA()->isVisible(); }, 10000));
    }
    // Returns the whole log of this test so far, so a test that causes two boxes compares both, in
    // order, in one text.
    std::string Boxes() const {
        std::string bytes;
        ReadWholeFile(temp / "answers.txt.log", bytes);
        return bytes;
    }
    // Has to be called before the action that asks. The lines are used from the top, one for each
    // question: "Nej\nJa\n" refuses the first and accepts the second.
    void Answers(const std::string& lines) const { ReplaceFileContents(temp / "answers.txt", lines); }
    // A closed popup hands the window its activation back queued, on a loaded machine after the
    // next click, whose focus then never arrives. The user's click finds the window active.
    void Activate() {
        if (QApplication::activeWindow() != &editor)
            editor.activateWindow();
        // The window system grants activation asynchronously, so this waits up to five seconds
        // instead of checking once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &editor; }, 5000));
    }
    // The name must occur exactly once in the list. As in the other helpers, a failed ASSERT
    // leaves only the helper: the test that called it is marked as failed but runs on.
    void SelectHandheld(const QString& name) {
        Activate();
        const auto found = editor.lwPDA()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QRect rect = editor.lwPDA()->visualItemRect(found[0]);
        // visualItemRect answers in viewport coordinates, so the click must go to the viewport and
        // not to the list around it.
        QTest::mouseClick(editor.lwPDA()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Gives the focus to the link list by a click on a row, as the user does.
    void ClickLink(int row) {
        Activate();
        // The row must exist, since topLevelItem gives null outside the list. Row 0 is there even
        // for a handheld without links: it is then the line inviting the user to add one.
        const QRect rect = editor.lwBedrift()->visualItemRect(editor.lwBedrift()->topLevelItem(row));
        QTest::mouseClick(editor.lwBedrift()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void DoubleClickLink(int row) {
        Activate();
        const QRect rect = editor.lwBedrift()->visualItemRect(editor.lwBedrift()->topLevelItem(row));
        // The single click comes first, so that the row is current and the list has the focus when
        // the double click arrives.
        QTest::mouseClick(editor.lwBedrift()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(editor.lwBedrift()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    static void Choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // it is emitted by hand for code that listens to it.
        emit list->activated(index);
    }
    // What the tool bar shows, in order: "|" for a separator, a disabled action in brackets.
    std::string ToolBarOffers() const {
        // The tool bar shows and hides its buttons when it lays itself out.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Judged by the visible button and not by the action alone, because the button is what the
        // user sees.
        std::vector<std::string> shown;
        for (QAction* a : editor.ToolBar3()->actions())
            if (QWidget* button = editor.ToolBar3()->widgetForAction(a);
                button != nullptr && button->isVisible())
                shown.push_back(Offer(a));
        return Joined(shown);
    }
    // Opens the popup of the list with the focus on its current row, as a right click does, and
    // answers what it shows; chooses the entry captioned choose, else closes it.
    std::string Popup(QTreeWidget* list, const QString& choose = {}) {
        // Shared with the callback, which runs from a timer and could otherwise write to a string
        // that is gone if no popup shows before this method returns.
        auto offered = std::make_shared<std::string>();
        // Set before the event is sent, because the menu runs its own event loop: only a timer
        // that is already waiting can answer it.
        WhenPopup([offered, choose](QMenu* menu) {
            std::vector<std::string> shown;
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions())
                if (a->isVisible()) {
                    shown.push_back(Offer(a));
                    // A disabled entry is listed but never chosen, so asking for one ends in the
                    // failure below instead of a click without effect.
                    if (!choose.isEmpty() && a->text() == choose && a->isEnabled())
                        chosen = a;
                }
            *offered = Joined(shown);
            // Each branch ends with the menu closed, which lets the sendEvent below return.
            if (chosen != nullptr) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            } else {
                EXPECT_TRUE(choose.isEmpty()) << choose.toStdString() << " not offered: " << *offered;
                menu->close();
            }
        });
        QTreeWidgetItem* item = list->currentItem();
        // With no current row the popup is asked for at a point just inside the viewport's top
        // left corner.
        const QPoint at = item != nullptr ? list->visualItemRect(item).center() : QPoint(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        // The callback has run inside this call when the menu showed, so the text is complete at
        // the return.
        QApplication::sendEvent(list->viewport(), &event);
        return *offered;
    }
    // Clicks the tool bar's button of the action captioned caption.
    void ClickTool(const QString& caption) {
        Activate();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QAction* a : editor.ToolBar3()->actions())
            if (a->text() == caption) {
                QWidget* button = editor.ToolBar3()->widgetForAction(a);
                // Checked before the click, since a click on a disabled button does nothing and
                // the test would fail later, far from the cause.
                ASSERT_TRUE(button != nullptr && button->isVisible() && a->isEnabled())
                    << caption.toStdString() << " not offered: " << ToolBarOffers();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        // Reached only when no action of the tool bar has the caption.
        FAIL() << caption.toStdString();
    }
    static std::string Offer(const QAction* a) {
        if (a->isSeparator())
            return "|";
        return a->isEnabled() ? a->text().toStdString() : "(" + a->text().toStdString() + ")";
    }
    // Puts one space between the parts: "Slet PDA", "|" and "Omdøb PDA" become "Slet PDA | Omdøb
    // PDA".
    static std::string Joined(const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts)
            text += (text.empty() ? "" : " ") + part;
        return text;
    }
    // Bounded, so that a popup that never shows cannot answer another test's.
    static void WhenPopup(std::function<void(QMenu*)> answer, int triesLeft = 1000) {
        // Polls every 10 ms and sets a new timer after each miss. With 1000 tries left it gives up
        // after about ten seconds and fails the test.
        QTimer::singleShot(10, [answer, triesLeft] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                menu && menu->isVisible())
                answer(menu);
            else if (triesLeft > 0)
                WhenPopup(answer, triesLeft - 1);
            else
                ADD_FAILURE() << "no popup showed";
        });
    }
    // Rows come back joined by "|" and their columns by ",", in ID order, so the two handhelds of
    // SetUp read "Mark-PDA|Stald-PDA".
    std::string Names() const { return Rows(Settings(), "SELECT Navn FROM PDAID ORDER BY ID"); }
    // The link of SetUp reads "5,1234,1990,2005,N". Ordering by ID puts a newly inserted link
    // last, and an empty table gives an empty text.
    std::string Links() const {
        return Rows(Settings(),
                    "SELECT PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd FROM PDABedrift ORDER BY ID");
    }

    // Constructed before SetUp runs and destroyed after the test body. Both properties can be
    // linked, but only 1234 is at the start.
    TfrmTermList editor{Settings(), {"5678 - Anden Gård", "1234 - Jens Ærø"}};
};

// The days on both sides of the turn are tested, and 1 January shows that the calendar year's own
// start changes nothing.
TEST(HarvestYear, TurnsOnTheFirstOfSeptember) {
    EXPECT_EQ(HarvestYear(QDate(2026, 8, 31)), 2026);
    EXPECT_EQ(HarvestYear(QDate(2026, 9, 1)), 2027);
    EXPECT_EQ(HarvestYear(QDate(2026, 1, 1)), 2026);
}

TEST_F(LinkEditor, AHandheldWithoutLinksOffersOneByDoubleClick) {
    SelectHandheld("Stald-PDA");
    // The one row is the invitation and not a link, so a row count of 1 does not tell whether the
    // handheld has links.
    ASSERT_EQ(editor.lwBedrift()->topLevelItemCount(), 1);
    EXPECT_EQ(editor.lwBedrift()->topLevelItem(0)->text(0), "<Dobbeltklik for at tilføje en bedrift>");
    test::WhenModal<TfmNewEditRelationData>([this](TfmNewEditRelationData* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Ny bedrift til PDA");
        // Sixteen years, from ten before the current harvest year to five after it: 2026 gives
        // 2016 to 2031.
        EXPECT_EQ(dialog->cbStartYear()->count(), 16);
        EXPECT_EQ(dialog->cbStartYear()->itemText(0), "2016");
        EXPECT_EQ(dialog->cbStartYear()->itemText(15), "2031");
        EXPECT_EQ(dialog->cbStartYear()->currentText(), "2026");
        // A refused save leaves the dialog open, which is why this one callback can try three
        // times.
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton); // no property chosen yet
        Choose(dialog->SelBedrift(), "5678 - Anden Gård");
        Choose(dialog->cbStartYear(), "2027");
        // The end year still stands at its default, 2026, so a start of 2027 is refused.
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton); // end before start
        Choose(dialog->cbEndYear(), "2028");
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
    });
    DoubleClickLink(0);
    EXPECT_EQ(Boxes(),
              "Ny bedrift til PDA | Du skal vælge en bedrift før du gemmer! | OK\n-> OK\n"
              "Ny bedrift til PDA | Startår skal være mindre end eller lig med slutår! | OK\n-> OK\n");
    // The new link has the years chosen last and J, the dialog's default, while the other
    // handheld's link is untouched.
    EXPECT_EQ(Links(), "5,1234,1990,2005,N|6,5678,2027,2028,J");
    // Still one row: the link has taken the place of the invitation.
    ASSERT_EQ(editor.lwBedrift()->topLevelItemCount(), 1);
    EXPECT_EQ(editor.lwBedrift()->topLevelItem(0)->text(1), "Anden Gård");
}

// A handheld holds a property at most once. Saving 1234 again for Mark-PDA turns the stored 1990
// to 2005 with N into the dialog's defaults, 2026 to 2026 with J, and adds no row.
TEST_F(LinkEditor, ANewLinkToALinkedPropertyUpdatesIt) {
    SelectHandheld("Mark-PDA");
    test::WhenModal<TfmNewEditRelationData>([](TfmNewEditRelationData* dialog) {
        Choose(dialog->SelBedrift(), "1234 - Jens Ærø");
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
    });
    editor.acNew()->trigger();
    EXPECT_EQ(Links(), "5,1234,2026,2026,J");
}

TEST_F(LinkEditor, AStoredYearOutsideTheListsShowsNoSelectionAndIsKept) {
    SelectHandheld("Mark-PDA");
    test::WhenModal<TfmNewEditRelationData>([](TfmNewEditRelationData* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Rediger bedrift til PDA");
        EXPECT_EQ(dialog->fixBedrift()->text(), "1234 - Jens Ærø");
        // 1990 and 2005 lie before the first listed year, 2016, so neither list can select its
        // value.
        EXPECT_EQ(dialog->cbStartYear()->currentIndex(), -1);
        EXPECT_EQ(dialog->cbEndYear()->currentIndex(), -1);
        EXPECT_FALSE(dialog->cbIncludeNorms()->isChecked());
        // Clicked near the right edge, where the click toggles the box: N becomes J. This proves
        // the save writes the row, so the unchanged years were kept and not merely left unsaved.
        QTest::mouseClick(dialog->cbIncludeNorms(), Qt::LeftButton, {},
                          QPoint(dialog->cbIncludeNorms()->width() - 8, 10));
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
    });
    DoubleClickLink(0);
    EXPECT_EQ(Links(), "5,1234,1990,2005,J");
}

TEST_F(LinkEditor, APastedLinkGoesToSeveralHandheldsButNeverTwiceToOne) {
    SelectHandheld("Mark-PDA");
    ClickLink(0);
    ClickTool("Kopier bedrift");
    // Mark-PDA is still selected, so this pastes the link to the handheld it was copied from and
    // is refused.
    ClickTool("Indsæt bedrift");
    // The log writes the line break of the question as the visible characters \n\r, hence the
    // doubled backslashes.
    EXPECT_EQ(Boxes(),
              "Rediger Marvik tilhørsforhold | Bedriften \"1234\" er allerede tilknyttet\\n\\rPDAen med ID "
              "\"Mark-PDA\" | OK\n-> OK\n");
    EXPECT_EQ(Links(), "5,1234,1990,2005,N");
    SelectHandheld("Stald-PDA");
    // Paste belongs to the link list, so the focus has to move there first, even though the row is
    // only the invitation.
    ClickLink(0);
    ClickTool("Indsæt bedrift");
    // The copied link outlives both the refused paste and the change of handheld.
    EXPECT_EQ(Links(), "5,1234,1990,2005,N|6,1234,1990,2005,J");
    kvtest::SaveCheckedPicture(&editor, KV_POCKSYNC_RENDER_DIR, "pocksync_links.png");
}

TEST_F(LinkEditor, TheToolBarAndPopupsOfferTheActionsOfTheListWithTheFocus) {
    // The tool bar and the popup offer the same two handheld actions, but in a different order and
    // only the tool bar with a separator.
    const std::string handheldSet = "Slet PDA | Omdøb PDA";
    EXPECT_EQ(ToolBarOffers(), handheldSet) << "before any list had the focus";
    SelectHandheld("Mark-PDA");
    EXPECT_EQ(ToolBarOffers(), handheldSet);
    EXPECT_EQ(Popup(editor.lwPDA()), "Omdøb PDA Slet PDA");
    EXPECT_EQ(ToolBarOffers(), handheldSet) << "after the popup closed";

    ClickLink(0);
    // Paste is shown but disabled until a link has been copied or cut.
    EXPECT_EQ(ToolBarOffers(),
              "Ny bedrift Slet bedrift | Klip bedrift Kopier bedrift (Indsæt bedrift) | Ændre data");
    EXPECT_EQ(Popup(editor.lwBedrift()),
              "Ny bedrift Slet bedrift | Klip bedrift Kopier bedrift (Indsæt bedrift) | Ændre data");
    ClickTool("Kopier bedrift");
    EXPECT_EQ(ToolBarOffers(),
              "Ny bedrift Slet bedrift | Klip bedrift Kopier bedrift Indsæt bedrift | Ændre data");

    // A handheld without links: only a new link or a paste.
    SelectHandheld("Stald-PDA");
    // Selecting a handheld moves the focus back to its list, and the tool bar changes with it.
    EXPECT_EQ(ToolBarOffers(), handheldSet);
    ClickLink(0);
    // The invitation is no link, so what needs one is disabled. Paste stays enabled because of the
    // copy made above.
    EXPECT_EQ(Popup(editor.lwBedrift()),
              "Ny bedrift (Slet bedrift) | (Klip bedrift) (Kopier bedrift) Indsæt bedrift | (Ændre data)");

    // The handheld actions act only while their list has the focus.
    SelectHandheld("Stald-PDA");
    // Backtab moves the focus to a widget that is neither list. The tool bar keeps the set of the
    // list that had it last, but with its actions disabled.
    QTest::keyClick(editor.lwPDA(), Qt::Key_Backtab);
    ASSERT_FALSE(editor.lwPDA()->hasFocus());
    EXPECT_FALSE(editor.lwBedrift()->hasFocus());
    EXPECT_EQ(ToolBarOffers(), "(Slet PDA) | (Omdøb PDA)");
}

TEST_F(LinkEditor, ARenameToNothingKeepsTheNameAndQuotesAreStoredAsTyped) {
    SelectHandheld("Stald-PDA");
    QTreeWidgetItem* item = editor.lwPDA()->currentItem();
    editor.acRenamePDA()->trigger();
    // Found as a child of the list because the name is edited in place, in a line edit the
    // delegate makes.
    QLineEdit* edit = editor.lwPDA()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Return);
    // The delegate commits and closes its editor queued, and deletes it later.
    QApplication::processEvents();
    // processEvents does not carry out deferred deletes. Without this step the next findChild
    // could return the old editor instead of the new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(item->text(0), "Stald-PDA");
    EXPECT_EQ(Rows(Settings(), "SELECT Navn FROM PDAID WHERE ID = 6"), "Stald-PDA");

    editor.acRenamePDA()->trigger();
    edit = editor.lwPDA()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Both kinds of quotes and letters outside ASCII: a name put into the SQL text unescaped would
    // break the statement at the first single quote.
    QTest::keyClicks(edit, "Stald 'æøå' \"2\"");
    QTest::keyClick(edit, Qt::Key_Return);
    // The delegate commits and closes its editor queued, and deletes it later.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Rows(Settings(), "SELECT Navn FROM PDAID WHERE ID = 6"), "Stald 'æøå' \"2\"");

    // No longer than the settings keep of a name: what is read back is what was stored.
    editor.acRenamePDA()->trigger();
    edit = editor.lwPDA()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // 45 letters are typed and 40 kept. Each ø takes two bytes in UTF-8, so the 40 letters are 80
    // bytes: the limit counts characters, not bytes.
    QTest::keyClicks(edit, QString(45, QChar(u'ø')));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Rows(Settings(), "SELECT Navn FROM PDAID WHERE ID = 6"),
              QString(40, QChar(u'ø')).toStdString());
}

// On screen the question breaks its line once where its text has "\n\r".
TEST_F(LinkEditor, TheDeleteQuestionShowsNoEmptyLine) {
    environment.Set("KORVANE_TEST_ANSWERS", "");
    SelectHandheld("Mark-PDA");
    QString shown;
    // Here the box itself comes on screen, so its text is read from the widget, and No is clicked
    // to keep the handheld.
    test::WhenModal<QMessageBox>([&shown](QMessageBox* box) {
        shown = box->text();
        box->button(QMessageBox::No)->click();
    });
    editor.acDeletePDA()->trigger();
    EXPECT_EQ(shown.toStdString(), "Er du sikker på du vil slette PDA\nMark-PDA og alle dens bedrifter?");
    EXPECT_EQ(Links(), "5,1234,1990,2005,N");
}

TEST_F(LinkEditor, DeletingAHandheldAsksAndTakesItsLinks) {
    // The first question is refused and must change nothing, and the second is accepted. Both
    // appear in the log below.
    Answers("Nej\nJa\n");
    SelectHandheld("Mark-PDA");
    editor.acDeletePDA()->trigger();
    EXPECT_EQ(Links(), "5,1234,1990,2005,N");
    editor.acDeletePDA()->trigger();
    // The links have to go with the handheld, or rows with PDAID_ID 5 would be left pointing at
    // nothing.
    EXPECT_EQ(Links(), "");
    EXPECT_EQ(Rows(Settings(), "SELECT Navn FROM PDAID"), "Stald-PDA");
    EXPECT_EQ(Boxes(),
              "Slet PDA fra tilknytninger | Er du sikker på du vil slette PDA\\n\\rMark-PDA og alle dens "
              "bedrifter? | Ja/Nej\n-> Nej\n"
              "Slet PDA fra tilknytninger | Er du sikker på du vil slette PDA\\n\\rMark-PDA og alle dens "
              "bedrifter? | Ja/Nej\n-> Ja\n");
}

// The guide opens beside the editor, which stays in use, and "OK" closes it.
TEST_F(LinkEditor, TheGuideOpensBesideTheEditorAndOkClosesIt) {
    QTest::mouseClick(editor.btnHelp(), Qt::LeftButton);
    QDialog* help = nullptr;
    // The editor gives no access to the guide, so it is looked up among the open windows by its
    // title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Hjælp til Marvik tilknytning")
            help = qobject_cast<QDialog*>(w);
    ASSERT_NE(help, nullptr);
    auto* reHelp = help->findChild<QTextBrowser*>();
    ASSERT_NE(reHelp, nullptr);
    EXPECT_TRUE(reHelp->isReadOnly());
    EXPECT_TRUE(reHelp->toPlainText().contains("Skift høstår")) << reHelp->toPlainText().toStdString();
    // A modal guide would block the editor, and the selection below would have no effect.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    kvtest::SaveCheckedPicture(help, KV_POCKSYNC_RENDER_DIR, "pocksync_help.png");
    SelectHandheld("Stald-PDA");
    EXPECT_EQ(editor.lwPDA()->currentItem()->text(0), "Stald-PDA")
        << "the editor answers while the guide shows";
    // Becomes null when the dialog is destroyed, which tells deleted from merely hidden.
    const QPointer<QDialog> guard(help);
    QPushButton* ok = nullptr;
    for (QPushButton* b : help->findChildren<QPushButton*>())
        if (b->text() == "OK")
            ok = b;
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    // Carries out the delete that closing has queued, so that the guard can be checked at once.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "closed and gone";
}

enum class TRoute { ToolBar, Popup, Key };

// Indexed by the value of TRoute, so the order must be the same in both.
const char* const RouteNames[] = {"ToolBar", "Popup", "Key"};

// Found by GoogleTest through the namespace of TRoute, so that a failure names the route.
void PrintTo(TRoute route, std::ostream* out) {
    *out << RouteNames[static_cast<int>(route)];
}

// One action of the editor, done with the focus in its list, then read back from the database.
struct TActionCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* handheld; // selected first
    bool inLinks;         // the focus in the link list, on its first row; else in the handheld list
    // Must equal the action's text, by which both the tool bar button and the popup entry are
    // found.
    const char* caption;
    QKeyCombination key;          // the shortcut
    std::function<void()> answer; // answers the dialog the action opens, set before it is done
    // Empty for an action that is not followed by a paste.
    const char* pasteTo;          // then, for a copy or a cut: the handheld pasted to
    const char* links;            // PDABedrift afterwards
    const char* names;            // PDAID afterwards
};

// An empty argument leaves that field as the dialog opened it. The arguments must outlive the
// call, since the callback keeps only the pointers.
void AnswerLinkDialog(const char* property, const char* start, const char* end) {
    test::WhenModal<TfmNewEditRelationData>([=](TfmNewEditRelationData* dialog) {
        auto choose = [](QComboBox* list, const char* text) {
            const int index = list->findText(QString::fromUtf8(text));
            ASSERT_GE(index, 0) << text;
            list->setCurrentIndex(index);
            emit list->activated(index);
        };
        if (*property != '\0')
            choose(dialog->SelBedrift(), property);
        if (*start != '\0')
            choose(dialog->cbStartYear(), start);
        if (*end != '\0')
            choose(dialog->cbEndYear(), end);
        QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
    });
}

const std::vector<TActionCase>& ActionCases() {
    // F2 and Delete each occur twice, for a link and for a handheld, so the key route also proves
    // that the focus decides which action a shared key starts.
    static const std::vector<TActionCase> cases = {
        {"NewLink", "Stald-PDA", true, "Ny bedrift", QKeyCombination(Qt::Key_Insert),
         [] { AnswerLinkDialog("5678 - Anden Gård", "", ""); }, "", "5,1234,1990,2005,N|6,5678,2026,2026,J",
         "Mark-PDA|Stald-PDA"},
        {"ChangeLink", "Mark-PDA", true, "Ændre data", QKeyCombination(Qt::Key_F2),
         [] { AnswerLinkDialog("", "2025", "2026"); }, "", "5,1234,2025,2026,J", "Mark-PDA|Stald-PDA"},
        {"DeleteLink",
         "Mark-PDA",
         true,
         "Slet bedrift",
         QKeyCombination(Qt::Key_Delete),
         {},
         "",
         "",
         "Mark-PDA|Stald-PDA"},
        {"CutLink",
         "Mark-PDA",
         true,
         "Klip bedrift",
         Qt::CTRL | Qt::Key_X,
         {},
         "Stald-PDA",
         "6,1234,1990,2005,J",
         "Mark-PDA|Stald-PDA"},
        {"CopyLink",
         "Mark-PDA",
         true,
         "Kopier bedrift",
         Qt::CTRL | Qt::Key_C,
         {},
         "Stald-PDA",
         "5,1234,1990,2005,N|6,1234,1990,2005,J",
         "Mark-PDA|Stald-PDA"},
        {"RenameHandheld",
         "Stald-PDA",
         false,
         "Omdøb PDA",
         QKeyCombination(Qt::Key_F2),
         {},
         "",
         "5,1234,1990,2005,N",
         "Mark-PDA|Stald 2"},
        {"DeleteHandheld",
         "Mark-PDA",
         false,
         "Slet PDA",
         QKeyCombination(Qt::Key_Delete),
         {},
         "",
         "",
         "Stald-PDA"},
    };
    return cases;
}

class LinkEditorAction : public LinkEditor,
                         public ::testing::WithParamInterface<std::tuple<std::size_t, TRoute>> {
protected:
    // The action done as the route says, with the focus where the user has it.
    void Do(const TActionCase& c, TRoute route, const QString& caption, QKeyCombination key) {
        // A paste goes to the link list whatever the case itself works on.
        QTreeWidget* list = c.inLinks || caption == "Indsæt bedrift" ? editor.lwBedrift() : editor.lwPDA();
        // The helpers that select a row have set the focus. Without it the route would test the
        // actions of the wrong list.
        ASSERT_TRUE(list->hasFocus());
        switch (route) {
        case TRoute::ToolBar:
            ClickTool(caption);
            break;
        case TRoute::Popup:
            Popup(list, caption);
            break;
        case TRoute::Key:
            QTest::keyClick(list, key.key(), key.keyboardModifiers());
            break;
        }
    }
};

TEST_P(LinkEditorAction, DoneWithTheFocusInItsListIsStored) {
    const auto [index, route] = GetParam();
    // The parameter carries an index into the table, which keeps the cases themselves out of the
    // generated parameters.
    const TActionCase& c = ActionCases()[index];
    // Deleting a handheld asks first, and this accepts.
    Answers("Ja\n");
    SelectHandheld(c.handheld);
    if (c.inLinks)
        ClickLink(0);
    // Set before the action is done, because the dialog holds up the call that opens it.
    if (c.answer)
        c.answer();
    Do(c, route, QString::fromUtf8(c.caption), c.key);
    if (std::string(c.caption) == "Omdøb PDA") {
        // The name opens for editing once the editor has its activation back from the popup.
        Activate();
        QLineEdit* edit = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            edit = editor.lwPDA()->findChild<QLineEdit*>();
            return edit != nullptr && edit->isVisible();
        }, 5000));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Stald 2");
        // The editor may be hidden or already deleted when the wait looks, so either one counts as
        // closed.
        const QPointer<QLineEdit> open(edit);
        QTest::keyClick(edit, Qt::Key_Return);
        // The delegate commits and closes its editor queued, after the framework has routed the key.
        EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull() || !open->isVisible(); }, 5000));
    }
    // For a cut or a copy only the paste shows what was taken. CutLink ends with the link at
    // handheld 6 alone, CopyLink with it at both 5 and 6.
    if (*c.pasteTo != '\0') {
        SelectHandheld(c.pasteTo);
        ClickLink(0);
        Do(c, route, "Indsæt bedrift", Qt::CTRL | Qt::Key_V);
    }
    EXPECT_EQ(Links(), c.links);
    EXPECT_EQ(Names(), c.names);
}

// Gives names such as "CutLinkByPopup", which can be used to run one case by one route.
std::string ActionCaseName(const ::testing::TestParamInfo<std::tuple<std::size_t, TRoute>>& param) {
    return std::string(ActionCases()[std::get<0>(param.param)].name) + "By" +
           RouteNames[static_cast<int>(std::get<1>(param.param))];
}

// Range leaves out its end, so the indexes are 0 to 6. Seven cases by three routes make 21 tests.
INSTANTIATE_TEST_SUITE_P(EachRoute, LinkEditorAction,
                         ::testing::Combine(::testing::Range<std::size_t>(0, ActionCases().size()),
                                            ::testing::Values(TRoute::ToolBar, TRoute::Popup, TRoute::Key)),
                         ActionCaseName);

} // namespace
} // namespace kv::pocksync
