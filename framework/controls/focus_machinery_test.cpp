// The framework's focus: the current control, enter and exit, the leave veto, foreign windows,
// quasi-modal dialogs and a focused control that is disabled.
#include "framework/controls/focus_machinery.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/host_services.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/test_application.h"

namespace kvtest {

// A quasi-modal dialog, as the dialog classes will be.
class TKvKvasiModalDialog : public QWidget, public kv::TKvControl {
    Q_OBJECT

public:
    // The class name matters: while a quasi-modal dialog is open, FocusWindowChanged accepts a
    // control only when LiesInside finds a dialog class around it by name.
    TKvKvasiModalDialog() : TKvControl(this) {}
};

} // namespace kvtest

namespace kv {
namespace {

using kvtest::TKvEdit;

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm = std::make_unique<kvtest::TestMainForm>();
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(300, 300);
    }
    // The form goes first, while the main form that holds the shared focus flags still exists. The
    // hooks are reset last, so that nothing a test installed reaches the next one.
    void TearDown() override {
        form.reset();
        mainForm.reset();
        ResetFrameworkHooks();
    }

    // The tab order is given apart from the order of creation, so that a test can make the two
    // differ.
    TKvEdit* AddEdit(QWidget* parent, const char* name, int tabOrder, int top) {
        auto* edit = new TKvEdit(parent, name);
        SetTabOrder(edit, tabOrder);
        edit->setGeometry(10, top, 100, 24);
        return edit;
    }

    // Activates the window before moving the focus. A failed assertion here ends this helper but
    // not the test that called it.
    void ShowWithFocusOn(QWidget* control) {
        kvtest::ShowActive(form.get());
        ASSERT_TRUE(CSetFocus(control, true));
    }

    // The click goes to the native window and not to the widget, so it takes the way of a real
    // click and can be refused before the control gets it. The centre is in the coordinates of the
    // control's parent, so control must be a direct child of the form.
    void ClickAt(QWidget* control) {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, control->geometry().center());
    }

    std::unique_ptr<kvtest::TestMainForm> mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
};

TEST_F(FocusTest, TheCurrentControlIsEnteredAndItsFormTold) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    TKvEdit* second = AddEdit(form.get(), "Second", 1, 50);
    ShowWithFocusOn(first);
    // Showing the form and focusing First has already logged messages; clearing them lets the
    // counts below cover the one move to Second.
    first->log.Clear();
    form->controlsFocused.clear();

    ASSERT_TRUE(CSetFocus(second, true));
    EXPECT_EQ(CurrentControl(), second);
    EXPECT_EQ(FormCurrentControl(form.get()), second);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(first->log.Count(KV_EXIT), 1);
    EXPECT_EQ(second->log.Count(KV_SAVEDATA), 1);
    EXPECT_EQ(second->log.Count(KV_ENTER), 1);
    EXPECT_EQ(form->controlsFocused, std::vector<QWidget*>{second});
}

TEST_F(FocusTest, AFormPlacesTheFocusItself) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    TKvEdit* second = AddEdit(form.get(), "Second", 1, 50);
    ShowWithFocusOn(second);
    EXPECT_EQ(form->log.Count(KV_FOCUSFORM), 0);
    // Second is current at this point, yet the form puts the focus on First, the lowest in tab
    // order. Focusing a control directly sent no KV_FOCUSFORM.
    CSetFocus(form.get(), true);
    EXPECT_EQ(form->log.Count(KV_FOCUSFORM), 1);
    EXPECT_EQ(CurrentControl(), first);
    EXPECT_TRUE(TabFocusable(second));
    second->setEnabled(false);
    EXPECT_FALSE(TabFocusable(second));
}

TEST_F(FocusTest, AControlWhoseEnterMovesTheFocusIsEnteredAndLeftAndNotRemembered) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    TKvEdit* second = AddEdit(form.get(), "Second", 1, 50);
    TKvEdit* third = AddEdit(form.get(), "Third", 2, 90);
    ShowWithFocusOn(first);
    // Starts a second focus change inside the first. When KV_ENTER returns, FocusWindowChanged
    // finds that Third is current, sends Second its KV_EXIT and stops before the form would
    // remember Second.
    second->onEnter = [&] { CSetFocus(third, true); };

    CSetFocus(second, true);
    EXPECT_EQ(CurrentControl(), third);
    EXPECT_EQ(FormCurrentControl(form.get()), third);
    EXPECT_EQ(QApplication::focusWidget(), third);
    ASSERT_EQ(second->log.Count(KV_ENTER), 1);
    ASSERT_EQ(second->log.Count(KV_EXIT), 1);
    // The counts alone would not show that the enter came before the exit.
    std::vector<int> order;
    for (const auto& [msg, w] : second->log.received) {
        if (msg == KV_ENTER || msg == KV_EXIT)
            order.push_back(msg);
    }
    EXPECT_EQ(order, (std::vector<int>{KV_ENTER, KV_EXIT}));
}

TEST_F(FocusTest, AWindowOfNoSuiteFormLeavesTheCurrentControl) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    ShowWithFocusOn(first);
    QWidget foreign;
    auto* foreignEdit = new QLineEdit(&foreign);
    kvtest::ShowActive(&foreign);
    // Qt's focus and the framework's part here: the foreign window is no suite control, so
    // FindWinControl gives nullptr and First stays current.
    foreignEdit->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), foreignEdit);
    EXPECT_EQ(CurrentControl(), first);
    EXPECT_EQ(FindWinControl(foreignEdit), nullptr);
}

TEST_F(FocusTest, TheControlOfAnInnerWidgetIsTheWidgetItIsFocusProxyOf) {
    auto* spin = new QSpinBox(form.get());
    // The spin box and its inner edit are tied by a focus proxy, so the walk up the parents goes
    // from the edit to the spin box. It stops there, because no proxy ties the spin box to the
    // form.
    EXPECT_EQ(FindWinControl(spin->findChild<QLineEdit*>()), spin);
    EXPECT_EQ(FindWinControl(nullptr), nullptr);
}

TEST_F(FocusTest, CSetFocusWhileAMenuIsOpenAnswersButDoesNotMove) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    TKvEdit* second = AddEdit(form.get(), "Second", 1, 50);
    ShowWithFocusOn(first);
    SetMenuActive(true);
    // True means that Second could take the focus; CSetFocus returns this before it moves anything
    // while a menu is open.
    EXPECT_TRUE(CSetFocus(second, true));
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(CurrentControl(), first);
    SetMenuActive(false);
    second->hide();
    // With doIt false the call is a pure question, and a hidden control cannot take the focus.
    EXPECT_FALSE(CSetFocus(second, false));
}

TEST_F(FocusTest, SharedFlagsLiveInTheMainForm) {
    SetFocusDone(true);
    EXPECT_TRUE(FocusDone());
    SetFocusDone(false);
    mainForm.reset();
    // Without a main form there is nowhere to keep the flag, so setting it has no effect.
    SetFocusDone(true);
    EXPECT_FALSE(FocusDone()); // without a main form every reader answers false
}

TEST_F(FocusTest, TheLeaveQuestionLeavesFocusDoneAsItWas) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    TKvEdit* second = AddEdit(form.get(), "Second", 1, 50);
    ShowWithFocusOn(first);
    // Returning false allows the leave. The handler changes FocusDone on the way, which
    // CanLeaveCurrent must undo by restoring the value it saved before asking.
    first->refuseExit = [](QWidget*) {
        SetFocusDone(true);
        return false;
    };
    SetFocusDone(false);
    EXPECT_TRUE(CanLeaveCurrent(second));
    EXPECT_FALSE(FocusDone());
    EXPECT_EQ(first->exitTargets, std::vector<QWidget*>{second});
}

TEST_F(FocusTest, ARefusedLeaveKeepsTheFocusOnTabAndOnAClick) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    TKvEdit* second = AddEdit(form.get(), "Second", 1, 50);
    ShowWithFocusOn(first);
    // Refuses Second but not the general question with nullptr, so both questions are asked at
    // each attempt.
    first->refuseExit = [&](QWidget* target) { return target == second; };

    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(CurrentControl(), first);

    ClickAt(second);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(CurrentControl(), first);
    // Two attempts, the Tab key and the click, with two questions each: first nullptr, then the
    // target.
    EXPECT_EQ(first->exitTargets, (std::vector<QWidget*>{nullptr, second, nullptr, second}));
    EXPECT_EQ(second->log.Count(KV_ENTER), 0);

    // The same click now succeeds, which shows that the veto and not the way of clicking held the
    // focus back.
    first->refuseExit = nullptr;
    ClickAt(second);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(CurrentControl(), second);
}

TEST_F(FocusTest, WhileAQuasiModalDialogIsOpenOnlyItsControlsBecomeCurrent) {
    TKvEdit* first = AddEdit(form.get(), "First", 0, 10);
    TKvEdit* second = AddEdit(form.get(), "Second", 1, 50);
    ShowWithFocusOn(first);
    kvtest::TKvKvasiModalDialog dialog;
    TKvEdit* inDialog = AddEdit(&dialog, "InDialog", 0, 10);
    // Tells the framework that the dialog is open; from here on controls outside it are turned
    // away.
    mainForm->kvasiModalDialog = &dialog;
    kvtest::ShowActive(&dialog);
    CSetFocus(inDialog, true);
    EXPECT_EQ(CurrentControl(), inDialog);

    kvtest::ShowActive(form.get());
    // The change is dropped before any message is sent: the recorded focus window goes back to the
    // one in the dialog, so Second is never entered.
    CSetFocus(second, true);
    EXPECT_EQ(CurrentControl(), inDialog);
    EXPECT_EQ(second->log.Count(KV_ENTER), 0);
}

TEST_F(FocusTest, AFocusedControlThatIsDisabledPassesTheFocusOnByTabOrder) {
    // Created in another order than their tab order: Qt's own chain would pick "Low".
    TKvEdit* high = AddEdit(form.get(), "High", 2, 10);
    TKvEdit* middle = AddEdit(form.get(), "Middle", 1, 50);
    AddEdit(form.get(), "Low", 0, 90);
    ShowWithFocusOn(middle);
    // Middle has tab order 1, so the focus goes on to High with 2 and not back to Low with 0. Both
    // the current control and Qt's focus must follow.
    middle->setEnabled(false);
    EXPECT_EQ(CurrentControl(), high);
    EXPECT_EQ(QApplication::focusWidget(), high);
}

} // namespace
} // namespace kv

#include "focus_machinery_test.moc"
