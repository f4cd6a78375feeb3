// Form panels and tool bars on real forms: the hosted form fills the panel and follows it, the
// tool controls of active child forms merge group after group into the top form's tool bar and
// come back whole, and a tab move never stops on a tool bar.
#include "framework/controls/kv_tool_bar.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/test_application.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/kv_child_form.h"

namespace kvtest {
namespace {

using namespace kv;

// Runs real widgets in the test application and checks where they end up as forms activate and
// deactivate. The panel test supplies its form through a callback and then resizes the panel. The
// tool bar tests share a fixture with one top bar and two child forms, whose controls move up to
// that bar on activation and return on deactivation. Posted events have to run before positions
// are read.
TEST(FormPanelTest, TheHostedFormFillsTheClientAreaAndFollowsItsSize) {
    TestMainForm mainForm;
    TKvBasisForm form;
    form.resize(400, 300);
    auto* panel = MakeNamed<TKvFormPanel>(&form, "Panel");
    panel->setGeometry(10, 10, 300, 200);
    QPointer<QWidget> hosted;
    panel->OnCreated = [&hosted](QObject* owner, QWidget*& frm, QWidget* handle) {
        frm = new TKvChildForm(static_cast<QWidget*>(owner), handle);
        frm->setObjectName("Hosted");
        hosted = frm;
    };
    ShowActive(&form);
    ASSERT_FALSE(hosted.isNull()) << "InitForm makes the panel's form";
    EXPECT_EQ(hosted->parentWidget(), panel);
    EXPECT_EQ(hosted->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(CPerform(hosted, KV_ISPANELFORM), 1) << "a panel form without page book";
    panel->resize(250, 120);
    EXPECT_EQ(hosted->size(), QSize(250, 120));
    // Called by hand while the form still exists, so that the next check can see the hosted form
    // go.
    form.BeforeDestruction();
    EXPECT_TRUE(hosted.isNull()) << "ExitForm frees it";
    // The callback holds a reference to the local hosted, which is destroyed before form and its
    // panel. Clearing it keeps a later call from writing to a dead variable.
    panel->OnCreated = nullptr;
}

// A child form in the main form with a tool bar of its own holding a combo box and a button.
class ToolForm : public TKvChildForm {
public:
    // The combo box ends at 4 + 60 = 64, so a buttonLeft of 70 or 80 leaves the button clear of
    // it.
    ToolForm(QWidget* owner, QWidget* host, const char* name, int buttonLeft) : TKvChildForm(owner, host) {
        setObjectName(name);
        toolBar = MakeNamed<TKvToolBar>(this, "ToolBar");
        combo = MakeNamed<TKvComboBox>(toolBar, (std::string(name) + "Combo").c_str());
        combo->setGeometry(4, 3, 60, 22);
        combo->SetStyle(csDropDownList);
        combo->AddItem("En", 1);
        combo->AddItem("To", 2);
        // Selects "To" rather than the first entry, so that a selection reset by a change of
        // parent would show.
        combo->SetId(2);
        button = MakeNamed<TKvSpeedButton>(toolBar, (std::string(name) + "Button").c_str());
        button->move(buttonLeft, 3);
        edit = new TestControl(this, QString::fromLatin1(name) + "Edit");
        edit->setGeometry(10, 40, 80, 20);
    }

    TKvToolBar* toolBar;
    TKvComboBox* combo;
    TKvSpeedButton* button;
    TestControl* edit;
};

// Two child forms sit in one host below the top bar. Their buttons lie at 70 and 80, so the two
// groups cannot be mistaken for each other by position.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm.resize(600, 400);
        topBar = MakeNamed<TKvToolBar>(&mainForm, "MainToolBar");
        host = new QWidget(&mainForm);
        host->setGeometry(0, 40, 600, 360);
        a = new ToolForm(&mainForm, host, "A", 70);
        b = new ToolForm(&mainForm, host, "B", 80);
        ShowActive(&mainForm);
        topBar->show();
        a->show();
        b->show();
        // Lets the work posted by showing the forms finish, so each test starts with both groups
        // merged.
        ProcessPosted();
    }

    TestMainForm mainForm;
    TKvToolBar* topBar = nullptr;
    QWidget* host = nullptr;
    ToolForm* a = nullptr;
    ToolForm* b = nullptr;
};

TEST_F(ToolBarTest, GroupsMergeOneAfterTheOtherAndComeBackWhole) {
    ASSERT_TRUE(a->FrameworkActive());
    ASSERT_TRUE(b->FrameworkActive());
    EXPECT_EQ(a->combo->parentWidget(), topBar);
    EXPECT_EQ(b->combo->parentWidget(), topBar);
    EXPECT_TRUE(a->toolBar->isHidden()) << "the form's own tool bar is hidden while merged";
    // A's group starts at 0, so its button's right edge, 70 plus the button's width, is the offset
    // added to each of B's positions.
    const int aRight = a->button->x() + a->button->width();
    EXPECT_EQ(a->combo->x(), 4);
    EXPECT_EQ(b->combo->x(), aRight + 4) << "B starts at A's rightmost edge, keeping its own places";
    EXPECT_EQ(b->button->x(), aRight + 80);
    EXPECT_EQ(a->combo->Id(), 2) << "the selection survives the move";

    // Only B is deactivated; the two tools left in the top bar at the end are A's combo box and
    // button.
    b->SetKvActive(false);
    EXPECT_EQ(b->combo->parentWidget(), b->toolBar);
    EXPECT_EQ(b->combo->x(), 4);
    EXPECT_EQ(b->button->x(), 80);
    EXPECT_EQ(b->combo->count(), 2);
    EXPECT_EQ(b->combo->Id(), 2) << "an unmerged combo box keeps its items and selection";
    EXPECT_EQ(topBar->Tools().size(), 2U);
}

TEST_F(ToolBarTest, TabNeverStopsOnAToolBar) {
    EXPECT_EQ(CPerform(topBar, KV_FOCUSENTRY), -1);
    ASSERT_TRUE(CSetFocus(a->edit, true));
    std::vector<QWidget*> stops;
    // Six moves with the direction argument alternating, three of each value, starting from A's
    // edit. The stops are collected first and checked after the last move.
    for (int step = 0; step < 6; ++step) {
        FocusNextControl(CurrentControl(), step % 2 == 0);
        ProcessPosted();
        stops.push_back(CurrentControl());
    }
    for (QWidget* stop : stops) {
        // A null stop would mean the focus got lost, and the checks below would dereference it.
        ASSERT_NE(stop, nullptr);
        EXPECT_FALSE(IsIdentifier(stop, "TKvToolBar")) << stop->objectName().toStdString();
        EXPECT_NE(stop->parentWidget(), topBar) << "nor on a merged tool control";
    }
}

} // namespace
} // namespace kvtest
