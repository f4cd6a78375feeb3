// The paper/rubber layout and the split bars in per mille.
#include "framework/forms/form_layout.h"

#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include "framework/controls/kv_form_panel.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/split_bar_panel.h"
#include "framework/controls/test_application.h"
#include "framework/forms/forms_test_doubles.h"
#include "framework/forms/kv_basis_form.h"

namespace kvtest {
namespace {

using namespace kv;

// Builds small forms with controls at designed places, lets AfterConstruction capture the layout,
// then resizes the form and compares geometries in pixels. Hidden widgets get no resize event from
// Qt until they are shown, so these tests send the event by hand after resize. The split bar tests
// go through SplitForm, whose panel keeps a round 200 x 100, so that positions in per mille can be
// checked by hand. They show the form first where visibility, painting or the mouse matters.
class LayoutForm : public TKvBasisForm {
public:
    explicit LayoutForm(bool noScrollBars = true) : noScrollBars_(noScrollBars) {
        setObjectName("LayoutForm");
    }
    // True lets the form lay out the controls that stand directly on it. With false they keep
    // their place, and the controls inside group panels still follow their group.
    bool NoScrollBars() override { return noScrollBars_; }

private:
    bool noScrollBars_;
};

// The kind is what the control answers to KV_ISSUITECONTROL. In these tests kind 1 keeps its size
// and its distance from a corner, kind 2 is a line that stretches lengthwise, and kind 3 stretches
// both ways. The parent owns the control, so no test deletes one.
TestControl* Control(QWidget* parent, const char* name, int kind, QRect bounds) {
    auto* control = new TestControl(parent, name, kind);
    control->setGeometry(bounds);
    return control;
}

class FormLayoutTest : public ::testing::Test {
protected:
    // The scale holds for the whole program, so a test that changes it would otherwise shift the
    // numbers of the tests after it.
    void TearDown() override { SetScalePercent(100); }
};

// The design area is the controls' bounding box (20..360 x 20..270) plus margins of 14 and 12:
// 368 x 274, halves 184 and 137. The controls are moved by (-6, -8) to the margins.
struct FourControls {
    // Must stay the first member: the initialisers below pass its address as the parent, and
    // members are initialised in the order they are declared.
    LayoutForm form;
    TestControl* upperLeft = Control(&form, "P1", 1, {20, 20, 80, 20});
    TestControl* lowerRight = Control(&form, "P2", 1, {300, 250, 60, 20});
    TestControl* rubber = Control(&form, "R", 3, {20, 60, 340, 170});
    TestControl* line = Control(&form, "S", 2, {350, 20, 2, 30});
};

// From 368 x 274 to 568 x 374 the form gains 200 x 100. P2 lies in the lower right and moves by
// all of it, from (294, 242) to (494, 342), while R grows from 340 x 170 to 540 x 270. S moves
// right by 200 and grows in height from 30 to 130. In the last case the form loses 50 in height,
// more than the 30 of the line, so its height stops at 0.
TEST_F(FormLayoutTest, ControlsKeepTheirPlaceFromTheirCornerOrStretchWithTheForm) {
    struct Case {
        QSize client;
        QRect upperLeft, lowerRight, rubber, line;
    };
    const Case cases[] = {
        // the design area: designed sizes, positions shifted to the margins
        {{368, 274}, {14, 12, 80, 20}, {294, 242, 60, 20}, {14, 52, 340, 170}, {344, 12, 2, 30}},
        {{568, 374}, {14, 12, 80, 20}, {494, 342, 60, 20}, {14, 52, 540, 270}, {544, 12, 2, 130}},
        {{268, 224},
         {14, 12, 80, 20},
         {194, 192, 60, 20},
         {14, 52, 240, 120},
         {244, 12, 2, 0}}, // too small: no height
    };
    for (const Case& c : cases) {
        // A new form for each case, since the layout is captured once from the designed places and
        // a resized form would no longer have them.
        FourControls f;
        f.form.resize(368, 274);
        f.form.AfterConstruction();
        // Lifts any lower limit on the size, so that resize can reach 268 x 224, which is smaller
        // than the design area.
        f.form.setMinimumSize(0, 0);
        f.form.resize(c.client);
        // The second size is the old one, here the design area. The event goes straight to the
        // form, because resize on a hidden window leaves it pending.
        QResizeEvent resize(c.client, QSize(368, 274));
        QApplication::sendEvent(&f.form, &resize);
        EXPECT_EQ(f.upperLeft->geometry(), c.upperLeft) << c.client.width();
        EXPECT_EQ(f.lowerRight->geometry(), c.lowerRight) << c.client.width();
        EXPECT_EQ(f.rubber->geometry(), c.rubber) << c.client.width();
        EXPECT_EQ(f.line->geometry(), c.line) << c.client.width();
    }
}

// The form starts 8 pixels too narrow and 12 too low for its design area. It must grow to 368 x
// 274 and place its controls as if it had been designed so. Moving P2 by the missing 8 and 12
// instead would bring it closer to R.
TEST_F(FormLayoutTest, AWindowMadeSmallerThanItsDesignAreaTakesItAndItsControlsStayApart) {
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "fixed size" : "sizeable");
        FourControls f;
        if (fixed)
            f.form.setFixedSize(360, 262); // the controls' box with margins of 8 and 4
        else
            f.form.resize(360, 262);
        f.form.AfterConstruction();
        EXPECT_EQ(f.form.size(), QSize(368, 274));
        // A fixed size in Qt is a minimum equal to the maximum. Growing the form must keep the two
        // equal for a fixed form and must not make them equal for a sizeable one.
        EXPECT_EQ(f.form.minimumSize() == f.form.maximumSize(), fixed);
        EXPECT_EQ(f.upperLeft->geometry(), QRect(14, 12, 80, 20));
        EXPECT_EQ(f.lowerRight->geometry(), QRect(294, 242, 60, 20)) << "not pushed over the rubber control";
    }
}

TEST_F(FormLayoutTest, AMenuBarTheFormDrawsItselfLiesAboveItsControls) {
    FourControls f;
    auto* bar = new QMenuBar(&f.form);
    bar->addMenu("Hjælp");
    // The height comes from the style and font in use, so the test measures it and adds h to the
    // expected numbers instead of writing a constant.
    bar->setGeometry(0, 0, 368, bar->sizeHint().height());
    const int h = bar->height();
    f.form.resize(368, 274 + h);
    f.form.AfterConstruction();
    EXPECT_EQ(f.form.size(), QSize(368, 274 + h));
    // The upper margin of 12 counts from below the menu bar, so both corners move down by h and
    // the form is h higher than without a bar.
    EXPECT_EQ(f.upperLeft->geometry(), QRect(14, 12 + h, 80, 20));
    EXPECT_EQ(f.lowerRight->geometry(), QRect(294, 242 + h, 60, 20));
}

TEST_F(FormLayoutTest, ACentreOnTheMiddleLineCountsAsUpperOrLeft) {
    // The big control spans the area 228 x 124 (halves 114, 62); the small one's centre lies on
    // both middle lines, or one pixel past one of them.
    struct Case {
        QPoint offset;
        QPoint movedBy;
    };
    const Case cases[] = {{{0, 0}, {0, 0}}, {{1, 0}, {100, 0}}, {{0, 1}, {0, 100}}, {{1, 1}, {100, 100}}};
    for (const Case& c : cases) {
        LayoutForm form;
        Control(&form, "Big", 1, {20, 20, 200, 100});
        // At offset (0, 0) the centre is (120, 70) as designed and (114, 62) after the move by
        // (-6, -8), exactly half of 228 x 124. It then counts as upper left and stays. One pixel
        // further right makes it 115, so the control follows the right edge by 328 - 228 = 100.
        TestControl* small = Control(&form, "Small", 1, QRect(QPoint(110, 60) + c.offset, QSize(20, 20)));
        form.resize(228, 124);
        form.AfterConstruction();
        const QPoint before = small->pos();
        form.resize(328, 224);
        QResizeEvent resize(QSize(328, 224), QSize(228, 124));
        QApplication::sendEvent(&form, &resize);
        EXPECT_EQ(small->pos() - before, c.movedBy) << c.offset.x() << "," << c.offset.y();
    }
}

// InGroup ends at 190 x 90 in a group of 200 x 100, so it is 10 from both edges. After the group
// grows to 300 x 150 its corner must be at (250, 120). OnForm stays put although the form grows by
// 100 both ways.
TEST_F(FormLayoutTest, WithScrollBarsOnlyControlsInGroupPanelsMove) {
    LayoutForm form(false);
    auto* group = MakeNamed<TKvGroupPanel>(&form, "Group");
    group->setGeometry(20, 20, 200, 100);
    TestControl* inGroup = Control(group, "InGroup", 1, {150, 70, 40, 20});
    TestControl* onForm = Control(&form, "OnForm", 1, {300, 200, 40, 20});
    form.resize(348, 224);
    form.AfterConstruction();
    const QPoint formControl = onForm->pos();
    // The test resizes the group itself. The event sent to the form below is then what makes the
    // group's contents follow.
    group->resize(300, 150);
    form.resize(448, 324);
    QResizeEvent resize(QSize(448, 324), QSize(348, 224));
    QApplication::sendEvent(&form, &resize);
    EXPECT_EQ(onForm->pos(), formControl);
    EXPECT_EQ(inGroup->pos(), QPoint(300 - 10 - 40, 150 - 10 - 20)) << "kept 10 from the group's lower right";
}

// The scale is set before the form is built, and the size changes in AfterConstruction: 80 x 20 at
// 125 per cent becomes 100 x 25.
TEST_F(FormLayoutTest, PaperControlsAreScaledWhenCaptured) {
    SetScalePercent(125);
    LayoutForm form;
    TestControl* control = Control(&form, "P", 1, {50, 50, 80, 20});
    form.AfterConstruction();
    EXPECT_EQ(control->size(), QSize(100, 25));
}

// The designed place (10, 10, 50, 50) does not count when there is no second rubber control to
// share the panel with. The form has the size of its design area, 200 + 28 by 100 + 24, so the
// panel itself stays 200 x 100.
TEST_F(FormLayoutTest, ARubberControlAloneInAFormPanelFillsIt) {
    LayoutForm form;
    auto* panel = MakeNamed<TKvRubberFormPanel>(&form, "Panel");
    panel->setGeometry(20, 20, 200, 100);
    TestControl* inside = Control(panel, "Inside", 3, {10, 10, 50, 50});
    form.resize(228, 124);
    form.AfterConstruction();
    EXPECT_EQ(inside->geometry(), QRect(0, 0, 200, 100));
    EXPECT_EQ(form.SplitbarCount(), 0);
}

// A form panel 200 x 100 holding two rubber panels; the form's client area is the design area, so
// the form panel keeps its size.
struct SplitForm {
    // The form and the three controls exist before this body runs, as their initialisers stand
    // with the members. The geometries must be set before AfterConstruction, which derives the
    // split from them.
    explicit SplitForm(QRect first, QRect second) {
        panel->setGeometry(20, 20, 200, 100);
        a->setGeometry(first);
        b->setGeometry(second);
        form.resize(228, 124);
        form.AfterConstruction();
    }
    LayoutForm form;
    TKvRubberFormPanel* panel = MakeNamed<TKvRubberFormPanel>(&form, "Panel");
    TestControl* a = new TestControl(panel, "A", 3);
    TestControl* b = new TestControl(panel, "B", 3);
};

// The stored position is the middle of the gap in per mille of the panel. In the last case the gap
// is 25 to 35, so 30 of 100 gives 300. The bar is 2 thick and has 98 pixels to move in: 300 * 98 /
// 1000 is 29 after cutting, which leaves 29 above it and 69 below.
TEST_F(FormLayoutTest, TwoRubberPanelsGetASplitBarAtTheMiddleOfTheirGap) {
    struct Case {
        QRect a, b;
        int orientation;
        int position;
        QRect bar, first, second;
    };
    const Case cases[] = {
        // side by side, A's top strictly inside B's span: a vertical bar
        {{0, 10, 95, 90},
         {105, 0, 95, 100},
         TFormLayout::SplitVertical,
         500,
         {99, 0, 2, 100},
         {0, 0, 99, 100},
         {101, 0, 99, 100}},
        // exactly the same top and height: a horizontal bar all the same
        {{105, 0, 95, 100},
         {0, 0, 95, 100},
         TFormLayout::SplitHorizontal,
         500,
         {0, 49, 200, 2},
         {0, 0, 200, 49},
         {0, 51, 200, 49}},
        // one above the other, the gap off the middle
        {{0, 0, 200, 25},
         {0, 35, 200, 65},
         TFormLayout::SplitHorizontal,
         300,
         {0, 29, 200, 2},
         {0, 0, 200, 29},
         {0, 31, 200, 69}},
    };
    for (const Case& c : cases) {
        SplitForm f(c.a, c.b);
        ASSERT_EQ(f.form.SplitbarCount(), 1);
        const TFormLayout::TSplitbarRecord& record = f.form.Layout().SplitbarList()[0];
        EXPECT_EQ(record.orientation, c.orientation);
        EXPECT_EQ(f.form.GetSplitbarPosition(1), c.position);
        // isVisible is true only when the parents are shown too, so the form must be on screen
        // before the bar is asked.
        f.form.show();
        ProcessPosted();
        EXPECT_EQ(record.bar->geometry(), c.bar);
        EXPECT_EQ(record.first->geometry(), c.first);
        EXPECT_EQ(record.second->geometry(), c.second);
        EXPECT_TRUE(record.bar->isVisible());
    }
}

// The bar's left edge is the position times 198 (200 less the bar's 2) over 1000, cut to whole
// pixels: 250 gives 49, 1 gives 0 and 999 gives 197. Values outside 1 to 999 are stored as the
// nearest limit. Split bars are numbered from 1, and an unknown number answers 0.
TEST_F(FormLayoutTest, SplitPositionsStayWithinOneToNineHundredNinetyNinePerMille) {
    SplitForm f({0, 10, 95, 90}, {105, 0, 95, 100});
    f.form.show();
    ProcessPosted();
    struct Case {
        int set, stored, barLeft;
    };
    const Case cases[] = {{250, 250, 49}, {0, 1, 0}, {-40, 1, 0}, {1000, 999, 197}, {5000, 999, 197}};
    for (const Case& c : cases) {
        f.form.SetSplitbarPosition(1, c.set);
        EXPECT_EQ(f.form.GetSplitbarPosition(1), c.stored) << c.set;
        EXPECT_EQ(f.form.Layout().SplitbarList()[0].bar->x(), c.barLeft) << c.set;
        // A begins at the panel's left edge and ends where the bar starts, so its width equals the
        // bar's x.
        EXPECT_EQ(f.a->width(), c.barLeft) << c.set;
    }
    EXPECT_EQ(f.form.GetSplitbarPosition(2), 0) << "no such split bar";
}

TEST_F(FormLayoutTest, TheBarAndTheDragBarShowAgainstTheForm) {
    SplitForm f({0, 10, 95, 90}, {105, 0, 95, 100});
    f.form.show();
    ProcessPosted();
    TKvSplitBarPanel* bar = f.form.Layout().SplitbarList()[0].bar;
    const QColor barColor = bar->grab().toImage().pixelColor(1, 50);
    // The point (5, 5) lies in the form's margin, outside the panel that starts at (14, 12), so
    // the pixel shows the bare background.
    const QColor formColor = f.form.grab().toImage().pixelColor(5, 5);
    EXPECT_EQ(formColor, f.form.BackgroundColor());
    EXPECT_LT(barColor.lightness(), formColor.lightness() - 40) << "the bar does not show against the form";

    // Declared after f, so it is destroyed first and removes itself from the form. In the other
    // order the form would delete a child that lives on the stack.
    TKvSplitBarPanel dragBar(&f.form);
    dragBar.SetDragBar(true);
    dragBar.setGeometry(0, 0, 4, 100);
    dragBar.show();
    const QColor dragColor = dragBar.grab().toImage().pixelColor(2, 50);
    EXPECT_LT(dragColor.lightness(), barColor.lightness()) << "the drag bar is darker still";
}

TEST_F(FormLayoutTest, DraggingTheBarStoresTheNewPositionInPerMille) {
    SplitForm f({0, 10, 95, 90}, {105, 0, 95, 100});
    ShowActive(&f.form);
    TKvSplitBarPanel* bar = f.form.Layout().SplitbarList()[0].bar;
    struct Case {
        int moveTo; // x in the bar's coordinates; 0 = no move at all
        int stored;
    };
    // The cases share one form and run in order, each starting where the last left the bar. The
    // limits come from the pixels: 1 * 1000 / 198 gives 5 and 197 * 1000 / 198 gives 994. Dragging
    // therefore does not reach the 1 and 999 that SetSplitbarPosition can store.
    const Case cases[] = {
        {60, 803},   // the bar at 99 moved by 60: 159 * 1000 / 198
        {-5000, 5},  // held at 1 pixel from the edge
        {5000, 994}, // held at 1 pixel from the other edge
        {0, 994},    // a click without a move leaves the split where it was
    };
    for (const Case& c : cases) {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 50));
        EXPECT_TRUE(f.form.Layout().Dragging());
        if (c.moveTo != 0)
            QTest::mouseMove(bar, QPoint(c.moveTo, 50));
        // In the last case the release comes at x 0 although the press was at x 1. With no move in
        // between, this pixel must not change the split.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(c.moveTo, 50));
        EXPECT_FALSE(f.form.Layout().Dragging());
        EXPECT_EQ(f.form.GetSplitbarPosition(1), c.stored) << c.moveTo;
    }
}

TEST_F(FormLayoutTest, ABarBesideAHiddenPanelIsHidden) {
    SplitForm f({0, 10, 95, 90}, {105, 0, 95, 100});
    f.form.show();
    ProcessPosted();
    TKvSplitBarPanel* bar = f.form.Layout().SplitbarList()[0].bar;
    ASSERT_TRUE(bar->isVisible());
    f.b->hide();
    // Tells the form that the visibility of something on it has changed. The test expects the bar
    // to be hidden after this message.
    CPerform(&f.form, KV_GRIDVISIBLE);
    EXPECT_FALSE(bar->isVisible());
}

// A plain QWidget is no suite control, so the form has nothing to capture and the event must leave
// the widget where it was designed.
TEST_F(FormLayoutTest, AFormWithoutLayoutControlsMovesNothing) {
    LayoutForm form;
    auto* plain = new QWidget(&form);
    plain->setGeometry(40, 40, 30, 30);
    form.AfterConstruction();
    form.resize(600, 600);
    QResizeEvent resize(QSize(600, 600), QSize(430, 383));
    QApplication::sendEvent(&form, &resize);
    EXPECT_EQ(plain->geometry(), QRect(40, 40, 30, 30));
}

} // namespace
} // namespace kvtest
