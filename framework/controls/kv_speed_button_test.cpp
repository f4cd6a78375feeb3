// Speed buttons (glyph images, latching groups, clicks, copies), the split bar's messages and the
// tree view's layout class.
#include "framework/controls/kv_speed_button.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/split_bar_panel.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// Draws a row of square images as wide as the strip is high, each a coloured block inset by 3 on a
// common background. A strip of 64 by 16 has blocks at 0, 16, 32 and 48 with the hues 0, 112, 224
// and 336, so the images can be told apart.
QImage Strip(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x80, 0x80, 0x00));
    QPainter painter(&image);
    for (int x = 0; x + height <= width; x += height)
        painter.fillRect(x + 3, 3, height - 6, height - 6, QColor::fromHsv((x * 7) % 360, 255, 200));
    return image;
}

TEST(GlyphTest, TheBitmapsWidthSaysHowManyImagesItHolds) {
    TKvSpeedButton button;
    // 64 / 16 is 4, the largest count a button takes; the 80 wide strip would be 5 and falls back
    // to 1.
    button.SetGlyph(Strip(64, 16));
    EXPECT_EQ(button.NumGlyphs(), 4);
    button.SetGlyph(Strip(80, 16));
    EXPECT_EQ(button.NumGlyphs(), 1) << "five images are one";
    // Set to 2 first, so that a count left alone differs from one reset to 1.
    button.SetNumGlyphs(2);
    button.SetGlyph(Strip(40, 17));
    EXPECT_EQ(button.NumGlyphs(), 2) << "not a whole multiple: unchanged";
    button.SetNumGlyphs(9);
    EXPECT_EQ(button.NumGlyphs(), 4);

    TKvButtonGlyph glyph;
    glyph.SetGlyph(Strip(32, 16));
    const QColor face(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(glyph.StateImage(bsDown, face), glyph.StateImage(bsUp, face)) << "two images: pressed shows up";
    // The corner pixel lies outside the coloured block and so has the background colour.
    EXPECT_EQ(glyph.StateImage(bsUp, face).pixelColor(0, 0), face) << "the transparent colour is the face";
    // The latched image keeps its background transparent, so the pattern painted beneath it shows
    // through.
    EXPECT_EQ(glyph.StateImage(bsExclusive, face).pixelColor(0, 0).alpha(), 0);
}

// Two buttons in the same group on one form, both counting their clicks in one counter. The form
// owns the buttons.
class SpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(200, 100);
        for (int i = 0; i < 2; ++i) {
            buttons[i] = new TKvSpeedButton(form.get());
            buttons[i]->setObjectName(QStringLiteral("Button%1").arg(i));
            buttons[i]->move(10 + 30 * i, 10);
            buttons[i]->SetGroupIndex(1);
            buttons[i]->SetGlyph(Strip(64, 16));
            buttons[i]->OnClick = [this](QObject*) { ++clicks; };
        }
        kvtest::ShowActive(form.get());
    }
    void TearDown() override {
        // The form and its buttons go before the hooks are reset, and before mainForm, which lives
        // as long as the fixture.
        form.reset();
        ResetFrameworkHooks();
    }
    void Click(TKvSpeedButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5)); }

    kvtest::TestMainForm mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
    TKvSpeedButton* buttons[2] = {};
    int clicks = 0;
};

TEST_F(SpeedButtonTest, ALatchedButtonOfAGroupWithoutAllowAllUpStaysDown) {
    Click(buttons[0]);
    EXPECT_TRUE(buttons[0]->Down());
    EXPECT_EQ(buttons[0]->State(), bsExclusive);
    // This click does not raise the button, yet OnClick still runs, which is why three clicks are
    // counted below.
    Click(buttons[0]);
    EXPECT_TRUE(buttons[0]->Down());
    Click(buttons[1]);
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_FALSE(buttons[0]->Down()) << "another button of the group releases it";
    EXPECT_EQ(clicks, 3);

    // Set on the first button while the second is latched; the setting has to reach the second for
    // the next click to raise it.
    buttons[0]->SetAllowAllUp(true);
    EXPECT_TRUE(buttons[1]->AllowAllUp()) << "the group shares AllowAllUp";
    Click(buttons[1]);
    EXPECT_FALSE(buttons[1]->Down());
}

TEST_F(SpeedButtonTest, AButtonWithoutGroupNeverLatchesAndAReleaseOutsideIsNoClick) {
    buttons[0]->SetGroupIndex(0);
    buttons[0]->SetDown(true);
    EXPECT_FALSE(buttons[0]->Down());
    QTest::mousePress(buttons[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(buttons[0]->State(), bsDown);
    // The release is left of the button, so the press ends without OnClick and the button goes
    // back up.
    QTest::mouseRelease(buttons[0], Qt::LeftButton, {}, QPoint(-20, 5));
    EXPECT_EQ(buttons[0]->State(), bsUp);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SpeedButtonTest, UpAndLatchedLookDifferentAndACopyTakesTheGlyphInMemory) {
    const QImage up = buttons[0]->grab().toImage();
    buttons[0]->SetDown(true);
    const QImage latched = buttons[0]->grab().toImage();
    // Compares the painted images, so a latched state that did not change the look would fail
    // here.
    EXPECT_NE(up, latched);

    // A child of the form that lives on the stack: it is destroyed at the end of the test body and
    // leaves the form before TearDown deletes the form's children.
    TKvSpeedButton copy(form.get());
    CopySpeedButton(&copy, buttons[0], false);
    EXPECT_TRUE(copy.Glyph().isNull()) << "without full nothing changes";
    CopySpeedButton(&copy, buttons[0], true);
    EXPECT_EQ(copy.Glyph(), buttons[0]->Glyph());
    EXPECT_EQ(copy.NumGlyphs(), 4);
    EXPECT_EQ(copy.objectName(), "Button0");
    EXPECT_EQ(copy.GroupIndex(), 1);
    copy.OnClick = nullptr;
}

TEST(SplitBarTest, TheBarTellsItsFormOfTheLeftButtonAndTheMouseOnly) {
    kvtest::TestMainForm mainForm;
    kvtest::TKvBasisForm form;
    form.resize(200, 100);
    auto* bar = new TKvSplitBarPanel(&form);
    bar->SetSplitNumber(2);
    bar->setGeometry(0, 40, 200, 6);
    kvtest::ShowActive(&form);
    // Showing the form may already have logged messages; the counts below start from nothing.
    form.log.Clear();
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(5, 2));
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(form.log.Count(KV_SPLITDOWN) + form.log.Count(KV_SPLITUP), 0);
    QTest::mouseMove(bar, QPoint(7, 3));
    // The number of move messages is left open; at least one must come.
    EXPECT_GE(form.log.Count(KV_SPLITMOVE), 1) << "also without a button held";
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(9, 1));
    ASSERT_EQ(form.log.Count(KV_SPLITDOWN), 1);
    // The message carries the split number given to the bar, so the form can tell which bar was
    // pressed.
    EXPECT_EQ(form.log.received.back(), std::make_pair(int(KV_SPLITDOWN), KvParam{2}));
    // y goes in the low half and x in the high half: (9, 1) is 9 * 65536 + 1 = 589825.
    EXPECT_EQ(TKvSplitBarPanel::PackSplitPoint(QPoint(9, 1)), KvParam{1} | (KvParam{9} << 16));
    // Each half is cut to 16 bits before packing, so a negative y does not spill into x: -2
    // becomes 0xFFFE and -3 becomes 0xFFFD.
    EXPECT_EQ(TKvSplitBarPanel::PackSplitPoint(QPoint(-3, -2)), KvParam{0xFFFE} | (KvParam{0xFFFD} << 16))
        << "16-bit two's complement";
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(9, 1));
    EXPECT_EQ(form.log.Count(KV_SPLITUP), 1);
}

TEST(TreeViewTest, ARubberTreeStretchesAndLoadingGivesTheSmallFont) {
    TKvTreeView tree;
    EXPECT_EQ(CPerform(&tree, KV_ISSUITECONTROL), 1);
    tree.SetKvRubberControl(true);
    // The same query answers 3 instead of 1 once the tree is a rubber control.
    EXPECT_EQ(CPerform(&tree, KV_ISSUITECONTROL), 3);
    // A different font is set first, so the check shows that Loaded replaces it.
    tree.SetKvFont(kvLargeFont);
    tree.Loaded();
    EXPECT_EQ(tree.KvFont(), kvSmallFont);
}

} // namespace
} // namespace kv
