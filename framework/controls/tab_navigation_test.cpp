// Tab moves through nested containers, radio groups, keypad Enter and the arrow walk among
// buttons, driven by real key presses.
#include "framework/controls/tab_navigation.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

using kvtest::TKvEdit;

// Builds a small form for each test, gives its controls explicit tab orders, and sends key presses
// to whichever widget has the focus. Add creates the controls, Start shows the form and sets the
// first focus, and Press returns the widget focused afterwards, so a test reads as a chain of
// moves. Start must come before the first Press, which needs a focused widget.
class TabNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm = std::make_unique<kvtest::TestMainForm>();
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(400, 400);
    }
    // The form goes before the main form, and the hooks are reset only after both destructors have
    // run.
    void TearDown() override {
        form.reset();
        mainForm.reset();
        ResetFrameworkHooks();
    }

    // The Qt parent owns the control, so the returned pointer is valid until the form is reset.
    template <class T> T* Add(QWidget* parent, const char* name, int tabOrder, int top) {
        auto* control = new T(parent);
        control->setObjectName(name);
        SetTabOrder(control, tabOrder);
        control->setGeometry(10, top, 100, 24);
        return control;
    }

    // The form is activated first, because Qt reports a focus widget only in the active window. A
    // failed assertion here leaves Start but not the calling test.
    void Start(QWidget* control) {
        kvtest::ShowActive(form.get());
        ASSERT_TRUE(CSetFocus(control, true));
    }

    static QWidget* Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // The framework's idea of the current control must agree with Qt's after every key.
        EXPECT_EQ(CurrentControl(), QApplication::focusWidget());
        return QApplication::focusWidget();
    }

    std::unique_ptr<kvtest::TestMainForm> mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
};

// Inner2 has the highest order in the panel, so Tab there sends the move to the form with the
// panel's order 1, and the search finds Last at 2. Going back from Last, the panel is entered with
// 9999, so Inner2 comes before Inner1.
TEST_F(TabNavigationTest, TabEntersAndLeavesANestedPanelAndWrapsInTheForm) {
    auto* first = Add<TKvEdit>(form.get(), "First", 0, 10);
    auto* panel = Add<kvtest::TKvCustomPanel>(form.get(), "Panel", 1, 50);
    panel->setGeometry(10, 50, 200, 100);
    auto* inner1 = Add<TKvEdit>(panel, "Inner1", 0, 10);
    auto* inner2 = Add<TKvEdit>(panel, "Inner2", 1, 50);
    auto* last = Add<TKvEdit>(form.get(), "Last", 2, 200);
    Start(first);

    EXPECT_EQ(Press(Qt::Key_Tab), inner1);
    EXPECT_EQ(Press(Qt::Key_Tab), inner2);
    EXPECT_EQ(Press(Qt::Key_Tab), last); // the move leaves the panel after its tab order
    EXPECT_EQ(Press(Qt::Key_Tab), first);
    EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), last);
    EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), inner2); // entered at its end
    EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), inner1);
    EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), first);
    EXPECT_FALSE(TabForward());
}

// The controls are created in the order 2, 0, 1, so a walk by creation order would fail.
TEST_F(TabNavigationTest, TheFrameworksTabOrderNotTheCreationOrderDecides) {
    auto* third = Add<TKvEdit>(form.get(), "Third", 2, 10);
    auto* first = Add<TKvEdit>(form.get(), "First", 0, 50);
    auto* second = Add<TKvEdit>(form.get(), "Second", 1, 90);
    Start(first);
    EXPECT_EQ(Press(Qt::Key_Tab), second);
    EXPECT_EQ(Press(Qt::Key_Tab), third);
    int order = 0;
    // Searching above 0 skips First itself and writes the found order back.
    EXPECT_EQ(FindNextTabControl(form.get(), order, true), second);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(FindTabOrderControl(form.get(), 2), third);
}

// From order 0, Radio1 at 1 is nearer but unselected, so the search gives Radio2 at 2. Radio3 is
// passed over in the same way in both directions.
TEST_F(TabNavigationTest, TabEntersARadioGroupAtItsSelectedButtonAndLeavesIt) {
    auto* before = Add<TKvEdit>(form.get(), "Before", 0, 10);
    Add<kvtest::TKvRadioButton>(form.get(), "Radio1", 1, 50);
    auto* selected = Add<kvtest::TKvRadioButton>(form.get(), "Radio2", 2, 90);
    Add<kvtest::TKvRadioButton>(form.get(), "Radio3", 3, 130);
    auto* after = Add<TKvEdit>(form.get(), "After", 4, 170);
    selected->setChecked(true);
    Start(before);
    EXPECT_EQ(Press(Qt::Key_Tab), selected);
    EXPECT_EQ(Press(Qt::Key_Tab), after);
    EXPECT_EQ(Press(Qt::Key_Backtab, Qt::ShiftModifier), selected);
}

// With nothing selected, the search offers all the radio buttons. Radio1 accepts because the move
// comes from an edit; from Radio1, Radio2 is rejected and the walk goes on to After.
TEST_F(TabNavigationTest, WithoutASelectedButtonTabStillNeverGoesFromRadioToRadio) {
    auto* before = Add<TKvEdit>(form.get(), "Before", 0, 10);
    auto* radio1 = Add<kvtest::TKvRadioButton>(form.get(), "Radio1", 1, 50);
    Add<kvtest::TKvRadioButton>(form.get(), "Radio2", 2, 90);
    auto* after = Add<TKvEdit>(form.get(), "After", 3, 130);
    Start(before);
    EXPECT_EQ(Press(Qt::Key_Tab), radio1);
    EXPECT_EQ(Press(Qt::Key_Tab), after);
}

TEST_F(TabNavigationTest, KeypadEnterMovesOnLikeTab) {
    auto* first = Add<TKvEdit>(form.get(), "First", 0, 10);
    auto* second = Add<TKvEdit>(form.get(), "Second", 1, 50);
    Start(first);
    EXPECT_EQ(Press(Qt::Key_Enter, Qt::KeypadModifier), second);
    EXPECT_EQ(Press(Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier), first);
    // The edits record the keys that reach them, so a count of 0 shows that Enter was taken before
    // it got there.
    for (const TKvEdit* edit : {first, second})
        EXPECT_EQ(std::count(edit->keysPressed.begin(), edit->keysPressed.end(), Qt::Key_Enter), 0);
}

// The walk goes by tab order, not by position. Right on B3 finds no order above 2 and takes the
// smallest, B1; Left on B1 finds none below 0 and takes the largest, B3.
TEST_F(TabNavigationTest, ArrowKeysWalkAmongTheButtonsOfAPanelCyclically) {
    auto* panel = Add<kvtest::TKvCustomPanel>(form.get(), "Panel", 0, 10);
    panel->setGeometry(10, 10, 300, 40);
    auto* b1 = Add<TKvButton>(panel, "B1", 0, 5);
    auto* b2 = Add<TKvButton>(panel, "B2", 1, 5);
    auto* b3 = Add<TKvButton>(panel, "B3", 2, 5);
    // Add places every control at the same left edge, so the buttons are spread out to keep them
    // from overlapping.
    b2->move(120, 5);
    b3->move(230, 5);
    Start(b3);
    EXPECT_EQ(Press(Qt::Key_Right), b1);
    EXPECT_EQ(Press(Qt::Key_Left), b3);
    EXPECT_EQ(Press(Qt::Key_Up), b2);
    b1->setEnabled(false);
    EXPECT_EQ(Press(Qt::Key_Down), b3);
    // B1 is disabled, so the smallest order left for the cyclic step is 1.
    EXPECT_EQ(Press(Qt::Key_Down), b2); // the disabled one is passed over
}

} // namespace
} // namespace kv
