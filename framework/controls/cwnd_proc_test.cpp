// What the framework does with keys and clicks before a control sees them: the form's default
// and cancel buttons, undo on Escape, the clipboard keys, rewritten keys, the main form's keys,
// accelerators, and the right mouse button.
#include "framework/controls/cwnd_proc.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/controls/accelerators.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/test_application.h"
#include "framework/controls/virtual_keys.h"

namespace kv {
namespace {

using kvtest::TKvEdit;

// Each test gets a main form and a 400 by 300 form with two edits, first and second in tab order.
// Tests add their buttons and labels first and then call Start, which shows the form and makes
// edit the current control.
class CWndProcTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm = std::make_unique<kvtest::TestMainForm>();
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(400, 300);
        edit = new TKvEdit(form.get(), "Edit");
        edit->setGeometry(10, 10, 100, 24);
        SetTabOrder(edit, 0);
        other = new TKvEdit(form.get(), "Other");
        other->setGeometry(10, 50, 100, 24);
        SetTabOrder(other, 1);
    }
    void TearDown() override {
        // The form and the controls it owns go before the main form, and the hooks are reset only
        // when both are gone.
        form.reset();
        mainForm.reset();
        ResetFrameworkHooks();
    }

    TKvButton* AddButton(const char* name, int left) {
        auto* button = new TKvButton(form.get());
        button->setObjectName(name);
        button->move(left, 100);
        // Buttons come after the edits in tab order: left 10 gives 15, while the edits hold 0 and
        // 1.
        SetTabOrder(button, 5 + left);
        return button;
    }

    void Start() {
        kvtest::ShowActive(form.get());
        // A failed ASSERT leaves only this helper; the test that called it would still run on.
        ASSERT_TRUE(CSetFocus(edit, true));
    }

    std::unique_ptr<kvtest::TestMainForm> mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
    // Both edits are children of the form and are deleted with it.
    TKvEdit* edit = nullptr;
    TKvEdit* other = nullptr;
};

TEST_F(CWndProcTest, EnterRunsTheDefaultButtonAfterTheCurrentMessage) {
    TKvButton* ok = AddButton("Ok", 10);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](QObject*) { ++clicks; };
    Start();
    QTest::keyClick(edit, Qt::Key_Return);
    // The key is offered to the form once, as KV_FORMKEY, before the edit could see it.
    EXPECT_EQ(form->formKeys, std::vector<KvParam>{VK_RETURN});
    EXPECT_EQ(clicks, 0); // posted
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->keysPressed.empty());

    ok->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit->keysPressed.empty()); // consumed although nothing ran
}

TEST_F(CWndProcTest, KeypadEnterNeverRunsTheDefaultButton) {
    TKvButton* ok = AddButton("Ok", 10);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](QObject*) { ++clicks; };
    Start();
    // CWndProcKeyPress sends Key_Enter with KvKeyDataExtended, so the form can tell it from
    // Return. The key then acts as a tab move, from edit at 0 to other at 1.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(CurrentControl(), other);
}

TEST_F(CWndProcTest, EscapeRunsTheCancelButtonAndThenUndoesTheEdit) {
    TKvButton* cancel = AddButton("Cancel", 10);
    cancel->SetCancel(true);
    std::vector<std::string> events;
    // The handler records the edit's text at the moment of the click, so "cancel abc" proves that
    // the undo had not run yet.
    cancel->OnClick = [&](QObject*) { events.push_back("cancel " + edit->text().toStdString()); };
    Start();
    QTest::keyClicks(edit, "abc");
    // Both effects are queued: the click by the form's answer to KV_FORMKEY, then the undo by
    // CWndProcKeyPress. Their order in the queue is what the test depends on.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(events, std::vector<std::string>{"cancel abc"});
    EXPECT_TRUE(edit->text().isEmpty()); // the line edit's undo of the typing
}

TEST_F(CWndProcTest, EnterWithoutADefaultButtonReachesTheControlButNotItsParents) {
    Start();
    QTest::keyClick(edit, Qt::Key_Return);
    // CWndProcKeyPress hands the event straight to the edit and then reports it swallowed, so Qt
    // neither delivers it a second time nor passes it up to the parents.
    EXPECT_EQ(edit->keysPressed, std::vector<int>{Qt::Key_Return});
}

TEST_F(CWndProcTest, AKeyThatReachesTheFormItselfGoesToItsOwnKeyHandling) {
    // No control of the form has the focus, and its window is not active yet.
    TKvButton* ok = AddButton("Ok", 10);
    ok->SetDefault(true);
    TKvButton* cancel = AddButton("Cancel", 100);
    cancel->SetCancel(true);
    std::vector<std::string> clicks;
    ok->OnClick = [&](QObject*) { clicks.push_back("ok"); };
    cancel->OnClick = [&](QObject*) { clicks.push_back("cancel"); };
    form->show();
    ASSERT_FALSE(form->isActiveWindow());
    // The form is a window, for which OwnerForm gives nullptr; CWndProcKeyPress therefore takes a
    // TKvBasisForm as its own owner, and the form still gets its KV_FORMKEY.
    QTest::keyClick(form.get(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->formKeys, (std::vector<KvParam>{VK_RETURN, VK_ESCAPE}));
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(CWndProcTest, TheCurrentControlOfAnotherWindowNeverGetsTheKeyOfThisOne) {
    Start();
    ASSERT_EQ(CurrentControl(), edit);
    // A second window beside the form, shown while edit is still the current control. The keys go
    // to this window itself, as none of its controls has been given the focus.
    kvtest::TKvBasisForm box;
    auto* button = new TKvButton(&box);
    button->setObjectName("BoxButton");
    box.show();
    // Compared after the keys: an unchanged count means that edit received no message at all from
    // them.
    const std::size_t logged = edit->log.received.size();
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Tab, Qt::NoModifier}, std::pair{Qt::Key_Backtab, Qt::ShiftModifier},
          std::pair{Qt::Key_Enter, Qt::KeypadModifier}})
        QTest::keyClick(&box, key, modifiers);
    QCoreApplication::sendPostedEvents();
    // A tab move in the form behind would go from edit at 0 to other at 1.
    EXPECT_NE(CurrentControl(), other) << "the form behind made a tab move";
    EXPECT_TRUE(edit->exitTargets.empty()) << "the current control behind was asked to be left";
    EXPECT_EQ(edit->log.received.size(), logged);
}

TEST_F(CWndProcTest, ClipboardKeysAreDoneByTheFramework) {
    Start();
    edit->setText("Korvane");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Korvane");
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text().toStdString(), "Korvane");
    // Only the letters are counted, since QTest also sends a press of the Control key itself,
    // which the edit may log.
    EXPECT_EQ(std::count(edit->keysPressed.begin(), edit->keysPressed.end(), Qt::Key_X), 0);
    EXPECT_EQ(std::count(edit->keysPressed.begin(), edit->keysPressed.end(), Qt::Key_V), 0);
    // The main form saw them first and left them.
    EXPECT_EQ(mainForm->mainKeys.size(), 2u);
}

TEST_F(CWndProcTest, F7AndF8BecomePageUpAndPageDown) {
    Start();
    QTest::keyClick(edit, Qt::Key_F7);
    QTest::keyClick(edit, Qt::Key_F8);
    // A replaced key is swallowed and its substitute posted to the same receiver, so the edit has
    // seen nothing until the posted events are sent.
    EXPECT_TRUE(edit->keysPressed.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(edit->keysPressed, (std::vector<int>{Qt::Key_PageUp, Qt::Key_PageDown}));
}

TEST_F(CWndProcTest, TheMainFormGetsItsKeysOnceEach) {
    Start();
    QTest::keyClick(edit, Qt::Key_F2, Qt::ShiftModifier); // ignored by the edit, passed on by Qt
    QTest::keyClick(edit, Qt::Key_F3);
    QTest::keyClick(edit, Qt::Key_Menu);
    QTest::keyClick(edit, Qt::Key_F4); // alone: not the main form's
    // Four keys give three entries: F2 with Shift, F3 alone, and the context-menu key, which the
    // main form sees as Shift+F10. F4 adds none. A key passed on by the edit and its parents must
    // not be reported again, which would show here as a duplicate.
    const std::vector<std::pair<KvParam, KvParam>> expected = {
        {VK_F1 + 1, KvShiftShift}, {VK_F3, 0}, {VK_F10, KvShiftShift}};
    EXPECT_EQ(mainForm->mainKeys, expected);
}

TEST_F(CWndProcTest, AltWithACaptionLetterRunsItsButtonOrFocusesItsLabelsControl) {
    TKvButton* save = AddButton("Save", 10);
    save->SetCaption("&Gem");
    int clicks = 0;
    save->OnClick = [&](QObject*) { ++clicks; };
    auto* label = new TKvLabel(form.get());
    label->SetCaption("&Navn");
    label->SetFocusControl(other);
    Start();

    // Alt+N matches the label's "&Navn", and the focus goes to the control that the label names.
    // The next key is therefore sent to other.
    QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(CurrentControl(), other);
    QTest::keyClick(other, Qt::Key_G, Qt::AltModifier);
    // The button's click is posted, as it is for the default button, so it is counted only after
    // the queue is emptied.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(CurrentControl(), save);
    EXPECT_FALSE(HandleAccelKey(form.get(), 'Q'));
    // A disabled label no longer answers for its letter, although the control it names is still
    // enabled.
    label->setEnabled(false);
    EXPECT_FALSE(HandleAccelKey(form.get(), 'N'));
}

TEST_F(CWndProcTest, CaptionAccelerators) {
    struct Case {
        const char* caption;
        int key;
        bool matches;
    };
    // The character after a single mark counts, whatever its case: "g&em" answers to E. A mark at
    // the end has no character, a doubled mark is a literal ampersand, and a digit can be an
    // accelerator while a hyphen cannot.
    const Case cases[] = {{"&Gem", 'G', true},    {"g&em", 'E', true},  {"&gem", 'G', true},
                          {"Gem", 'G', false},    {"Gem&", 'G', false}, {"&&Gem", 'G', false},
                          {"&1 Side", '1', true}, {"&-x", '-', false}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptionMatchesKey(QString::fromUtf8(c.caption), c.key), c.matches) << c.caption;
}

TEST_F(CWndProcTest, ShownCaptionsLeaveTheAcceleratorMarkOut) {
    const struct {
        const char* caption;
        // Marks are read from the left in pairs. In "a&&&b" the first two give one ampersand and
        // the third marks the b, so "a&b" is shown; in "&&&" the third has nothing to mark and is
        // dropped. Other characters, even the control character \x01, stay as they are.
        const char* shown;
    } cases[] = {{"&Gem", "Gem"},
                 {"g&em", "gem"},
                 {"Gem&", "Gem"},
                 {"&&Gem", "&Gem"},
                 {"A && B", "A & B"},
                 {"a&&&b", "a&b"},
                 {"&&&", "&"},
                 {"&", ""},
                 {"", ""},
                 {"&Gødning && kalk", "Gødning & kalk"},
                 {"Gem\x01", "Gem\x01"}};
    for (const auto& c : cases)
        EXPECT_EQ(ShownCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.shown)) << c.caption;
}

TEST_F(CWndProcTest, TheRightButtonShowsThePopupMenuWithoutMovingTheFocus) {
    TKvPopupMenu menu;
    menu.addAction(new TKvMenuItem("Kopier", &menu));
    QObject* shownFor = nullptr;
    menu.OnPopup = [&](TKvPopupMenu* m) { shownFor = m->PopupComponent(); };
    other->SetPopupMenu(&menu);
    Start();
    // The click goes to the window, so Qt finds the widget under the mouse as it does for a real
    // one. The press asks whether edit may be left, and the release shows the menu.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, other->geometry().center());
    EXPECT_EQ(shownFor, other);
    EXPECT_TRUE(menu.isVisible());
    // Hidden before the focus is checked, so that the open menu has no part in the answer.
    menu.hide();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(CurrentControl(), edit);
}

TEST_F(CWndProcTest, TheRightButtonIsSwallowedWhileTheCurrentControlRefusesToBeLeft) {
    TKvPopupMenu menu;
    menu.addAction(new TKvMenuItem("Kopier", &menu));
    int shown = 0;
    menu.OnPopup = [&](TKvPopupMenu*) { ++shown; };
    other->SetPopupMenu(&menu);
    Start();
    edit->refuseExit = [](QWidget*) { return true; };
    QTest::mousePress(form->windowHandle(), Qt::RightButton, {}, other->geometry().center());
    // CWndProcMousePress first asks about leaving for no particular control (nullptr). The refusal
    // ends the test there, so the second question, with other as the target, is never put.
    EXPECT_EQ(edit->exitTargets, std::vector<QWidget*>{nullptr});
    QTest::mouseRelease(form->windowHandle(), Qt::RightButton, {}, other->geometry().center());
    // The release still shows the menu: only the press asks.
    EXPECT_EQ(shown, 1);
    menu.hide();
}

TEST_F(CWndProcTest, AClickOnACustomPanelAsksNoLeaveQuestion) {
    auto* panel = new kvtest::TKvCustomPanel(form.get());
    panel->setGeometry(200, 10, 100, 100);
    Start();
    // The edit would refuse if asked; the empty list below shows that a custom panel is let
    // through before any question.
    edit->refuseExit = [](QWidget*) { return true; };
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, panel->geometry().center());
    EXPECT_TRUE(edit->exitTargets.empty());
}

TEST_F(CWndProcTest, VisibilityAndEnabledChangesReachTheControlsInside) {
    auto* panel = new kvtest::TKvCustomPanel(form.get());
    panel->setGeometry(200, 10, 150, 100);
    auto* inner = new TKvEdit(panel, "Inner");
    Start();
    // Showing the form may already have sent messages to the inner edit; only those caused by the
    // panel are to be counted.
    inner->log.Clear();
    panel->hide();
    // The panel's own change is broadcast to the controls inside it. The inner edit is hidden only
    // through its parent, which must not start a second broadcast.
    EXPECT_EQ(inner->log.Count(KV_VISIBLECHANGED), 1);
    panel->setEnabled(false);
    // Nothing is broadcast here: Qt tells each widget inside the panel of its changed state, and
    // each sends KV_UPDATEDISABLED to itself alone. Broadcasting as well would make the count 2.
    EXPECT_EQ(inner->log.Count(KV_UPDATEDISABLED), 1);
}

TEST_F(CWndProcTest, QtsContextMenuEventNeverReachesASuiteWindow) {
    Start();
    // Sent directly to the edit, past the mouse and key handling. The suite shows its popup menus
    // from the right button's release, so this event must not reach the edit's handler.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(edit, &event);
    EXPECT_EQ(edit->contextMenus, 0);
}

} // namespace
} // namespace kv
