// Check boxes, radio buttons and the double radio button: clicks, the radio rule, one change per
// switch, undo and the leave check; up-down steps; the painted marks.
#include "framework/controls/kv_rc_box.h"

#include <QImage>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_double_radio_button.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_progress_bar.h"
#include "framework/controls/kv_up_down.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// Exercises the box controls through clicks, keys, setters and framework messages, then checks
// their state, the changes they report and the pixels they paint. Each fixture test starts with a
// fresh main form and a 300 by 200 form, to which the test adds its controls. OnChange handlers
// write into vectors or counters local to the test, so the order and number of changes can be
// compared exactly. Tests that send real input must show the form first. The up-down test needs no
// form and stands outside the fixture.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm = std::make_unique<kvtest::TestMainForm>();
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(300, 200);
    }
    // The form goes first and takes its child controls with it while the main form still exists;
    // the hooks are reset last, so the next test starts without leftovers.
    void TearDown() override {
        form.reset();
        mainForm.reset();
        ResetFrameworkHooks();
    }

    // The form owns the box through Qt's parent link, so tests need not delete it. The object name
    // doubles as the caption and as the entry written to the changes list; a null list leaves
    // OnChange unset.
    template <class Box> Box* AddBox(const char* name, int top, std::vector<std::string>* changes) {
        auto* box = new Box(form.get());
        box->setObjectName(name);
        box->setGeometry(10, top, 120, 17);
        box->SetCaption(name);
        if (changes != nullptr)
            box->OnChange = [changes](QObject* sender) { changes->push_back(sender->objectName().toStdString()); };
        return box;
    }

    // Sends the click to the native window at the control's centre in form coordinates, so Qt
    // itself picks the widget under the point. The window handle exists only once the form has
    // been shown, hence ShowActive before the first click.
    void Click(QWidget* control) {
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                          control->mapTo(form.get(), control->rect().center()));
    }

    std::unique_ptr<kvtest::TestMainForm> mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
};

TEST_F(BoxTest, ClickingARadioButtonChecksItAndUnchecksItsSiblingOnly) {
    std::vector<std::string> changes;
    auto* first = AddBox<TKvRadioButton>("First", 10, &changes);
    auto* second = AddBox<TKvRadioButton>("Second", 40, &changes);
    first->SetChecked(true);
    // Drops whatever the setup reported, so the lists below hold only what the clicks cause.
    changes.clear();
    kvtest::ShowActive(form.get());

    Click(first);
    EXPECT_TRUE(first->Checked()) << "a click on the checked button changes nothing";
    EXPECT_TRUE(changes.empty());

    Click(second);
    EXPECT_TRUE(second->Checked());
    EXPECT_FALSE(first->Checked());
    // The order counts: the sibling reports its unchecking before the clicked button reports its
    // own checking.
    EXPECT_EQ(changes, (std::vector<std::string>{"First", "Second"}));

    second->SetChecked(false);
    EXPECT_TRUE(second->Checked()) << "a radio button is unchecked only by a sibling";
}

TEST_F(BoxTest, ACheckBoxTogglesOnClickAndSpaceAndNotWhenDisabled) {
    std::vector<std::string> changes;
    auto* box = AddBox<TKvCheckBox>("Box", 10, &changes);
    kvtest::ShowActive(form.get());
    Click(box);
    EXPECT_TRUE(box->Checked());
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(changes.size(), 2U);
    box->setEnabled(false);
    // Called directly because Qt does not deliver mouse input to a disabled widget; this reaches
    // the box's own test for being enabled.
    box->Click();
    EXPECT_FALSE(box->Checked());
}

TEST_F(BoxTest, UndoGoesBackToTheValueSavedAtTheFrameworkFocus) {
    std::vector<std::string> changes;
    auto* box = AddBox<TKvCheckBox>("Box", 10, &changes);
    // Saves the unchecked state as the one undo returns to; the check that follows then counts as
    // a modification.
    EXPECT_EQ(CPerform(box, KV_SAVEDATA), 1);
    box->SetChecked(true);
    EXPECT_TRUE(box->Modified());
    EXPECT_EQ(CPerform(box, KV_CANUNDO), 1);
    box->undo();
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(box->Modified());
    EXPECT_EQ(changes.size(), 2U) << "the undo is a change like any other";
}

TEST_F(BoxTest, TheLeaveCheckIsTheParentsGroupCheck) {
    auto* group = new kvtest::TKvCustomPanel(form.get());
    auto* box = new TKvCheckBox(group);
    // An answer of 0 lets the focus leave, 1 holds it. An ordinary panel allows the move.
    EXPECT_EQ(CPerform(box, KV_CANEXIT, ToParam<QWidget>(form.get())), 0);
    // A parent that refuses the target refuses for the box.
    class RefusingPanel : public QWidget, public TKvControl {
    public:
        explicit RefusingPanel(QWidget* parent) : QWidget(parent), TKvControl(this) {}
        KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
            return msg == KV_CANLEAVEGROUP ? 1 : TKvControl::Perform(msg, wParam, lParam);
        }
    };
    auto* refusing = new RefusingPanel(form.get());
    auto* inside = new TKvCheckBox(refusing);
    EXPECT_EQ(CPerform(inside, KV_CANEXIT, ToParam<QWidget>(form.get())), 1);
}

TEST_F(BoxTest, ADoubleRadioButtonFiresOneChangePerSwitchAndShowsItsStoredSide) {
    int changes = 0;
    auto* pair = new TKvDoubleRadioButton(form.get());
    pair->setObjectName("Pair");
    pair->setGeometry(10, 10, 140, 17);
    pair->SetLeftText("Ja");
    pair->SetRightText("Nej");
    pair->OnChange = [&changes](QObject*) { ++changes; };
    // Set before Loaded, the value is only stored; Loaded then brings the left button into line
    // with it, and the counter must still be 0.
    pair->SetChecked(true);
    pair->Loaded();
    EXPECT_TRUE(pair->LeftButton()->Checked());
    EXPECT_EQ(pair->LeftButton()->Caption(), "Ja");
    EXPECT_EQ(changes, 0) << "loading shows the stored side without a change";

    pair->SetChecked(false);
    EXPECT_TRUE(pair->RightButton()->Checked());
    EXPECT_FALSE(pair->Checked());
    EXPECT_EQ(changes, 1);

    // The right side is saved here with the counter at 1; switching left makes it 2 and undoing
    // makes it 3, although each switch alters two buttons.
    CPerform(pair, KV_SAVEDATA);
    pair->SetChecked(true);
    pair->undo();
    EXPECT_FALSE(pair->Checked());
    EXPECT_EQ(changes, 3);

    pair->setEnabled(false);
    CPerform(pair, KV_UPDATEDISABLED);
    EXPECT_FALSE(pair->LeftButton()->isEnabled());
}

// Renders the widget off screen, so the form need not be shown for the pixel comparisons.
QImage Picture(QWidget* widget) {
    return widget->grab().toImage();
}

TEST_F(BoxTest, TheMarksAreDrawnAndDifferWithTheState) {
    for (TLeftRight alignment : {taLeftJustify, taRightJustify}) {
        auto* check = AddBox<TKvCheckBox>("Check", 10, nullptr);
        auto* radio = AddBox<TKvRadioButton>("Radio", 40, nullptr);
        check->SetAlignment(alignment);
        radio->SetAlignment(alignment);
        const QImage checkOff = Picture(check);
        const QImage radioOff = Picture(radio);
        check->SetChecked(true);
        radio->SetChecked(true);
        EXPECT_NE(Picture(check), checkOff);
        EXPECT_NE(Picture(radio), radioOff);
        // The check mark is drawn in the text colour inside the white square.
        const QImage on = Picture(check);
        const int h = QFontMetrics(FontOfProperty(kvSmallFont, true)).height();
        // With taLeftJustify the caption is on the left and the square on the right, so the search
        // starts at 120 - 17 = 103. With taRightJustify the square is at the left edge, inset as
        // far as it is from the top.
        const int x = alignment == taLeftJustify ? check->width() - check->height() : (check->height() - h) / 2;
        const int y = (check->height() - h) / 2;
        bool markPixel = false;
        // The scan stays inside the frame: for a font 13 pixels high, y is (17 - 13) / 2 = 2 and
        // rows 4 to 13 are searched. One pixel in the text colour is enough.
        for (int px = x + 2; px < x + h - 1; ++px)
            for (int py = y + 2; py < y + h - 1; ++py)
                markPixel = markPixel || on.pixelColor(px, py) == PaletteColor(PalText);
        EXPECT_TRUE(markPixel);
        // Both boxes are removed so that the next alignment starts with no sibling radio button
        // and nothing lying in the same place.
        delete check;
        delete radio;
    }
}

TEST(UpDownTest, StepsStayInsideTheLimitsOrWrapAndMayBeRefused) {
    TKvUpDown upDown;
    upDown.SetMin(0);
    upDown.SetMax(2);
    upDown.SetPosition(1);
    upDown.Step(btNext);
    // The first step goes from 1 to 2, and this one is held at the maximum; with wrapping on, the
    // same step lands on 0.
    upDown.Step(btNext);
    EXPECT_EQ(upDown.Position(), 2);
    upDown.SetWrap(true);
    upDown.Step(btNext);
    EXPECT_EQ(upDown.Position(), 0);
    upDown.OnChanging = [](QObject*, bool& allow) { allow = false; };
    std::vector<TUDBtnType> clicks;
    upDown.OnClick = [&clicks](QObject*, TUDBtnType button) { clicks.push_back(button); };
    // Wrapping is still on, so an accepted step would have gone to 2. Staying at 0 shows the
    // refusal, and OnClick is reported all the same.
    upDown.Step(btPrev);
    EXPECT_EQ(upDown.Position(), 0);
    EXPECT_EQ(clicks, std::vector<TUDBtnType>{btPrev});
    EXPECT_EQ(CPerform(&upDown, KV_ISSUITECONTROL), 1);

    TKvSpinBox spin;
    QLineEdit edit;
    spin.SetAssociate(&edit);
    spin.SetPosition(7);
    EXPECT_EQ(edit.text(), "7");

    TKvProgressBar bar;
    EXPECT_EQ(CPerform(&bar, KV_ISSUITECONTROL), 3) << "a progress bar stretches with the form";
}

} // namespace
} // namespace kv
