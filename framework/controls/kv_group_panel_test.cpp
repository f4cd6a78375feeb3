// The group panel's leave check: moves inside the group are never asked about, moves out are.
#include "framework/controls/kv_group_panel.h"

#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "framework/controls/kv_edit.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// Checks the group's veto twice: first by sending KV_CANLEAVEGROUP straight to the panel and
// counting how often the handler runs, then by sending KV_CANEXIT to controls in and outside the
// group and reading their replies. In both, 1 means the focus must stay and 0 that it may go.
TEST(GroupPanelTest, OnlyAMoveOutOfTheGroupAsksTheProgram) {
    QWidget form;
    auto* group = new TKvGroupPanel(&form);
    auto* inside = new QLineEdit(group);
    auto* spin = new QSpinBox(group);
    auto* outside = new QLineEdit(&form);
    int asked = 0;
    // Starting with a refusal makes a wrongly asked inside move show up as 1, as well as in the
    // count.
    bool accept = false;
    group->OnLeaveGroupPanel = [&](QObject*, bool& answer) {
        ++asked;
        answer = accept;
    };
    EXPECT_EQ(CPerform(group, KV_CANLEAVEGROUP, 0), 0) << "nowhere is never asked about";
    EXPECT_EQ(CPerform(group, KV_CANLEAVEGROUP, ToParam<QWidget>(inside)), 0);
    // The first widget inside a child (the spin box's edit) belongs to the group too.
    auto* spinEdit = spin->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first();
    EXPECT_EQ(CPerform(group, KV_CANLEAVEGROUP, ToParam(spinEdit)), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(CPerform(group, KV_CANLEAVEGROUP, ToParam<QWidget>(outside)), 1);
    accept = true;
    EXPECT_EQ(CPerform(group, KV_CANLEAVEGROUP, ToParam<QWidget>(outside)), 0);
    // Two moves to the outside edit, one refused and one accepted, make exactly two questions.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(CPerform(group, KV_ISSUITECONTROL), 1);
}

TEST(GroupPanelTest, TheControlsInsideAskTheGroupBeforeTheFocusLeavesIt) {
    QWidget form;
    auto* group = new TKvGroupPanel(&form);
    auto* edit = new TKvEdit(group);
    auto* box = new TKvCheckBox(group);
    auto* outside = new TKvEdit(&form);
    // This handler refuses whatever it is asked, so a 0 below means that it was not consulted.
    group->OnLeaveGroupPanel = [](QObject*, bool& accept) { accept = false; };
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, ToParam<QWidget>(box)), 0) << "within the group";
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, ToParam<QWidget>(outside)), 1);
    EXPECT_EQ(CPerform(box, KV_CANEXIT, ToParam<QWidget>(outside)), 1);
    EXPECT_EQ(CPerform(outside, KV_CANEXIT, ToParam<QWidget>(edit)), 0) << "no group around it";
}

} // namespace
} // namespace kv
