// The scaling and font rules and the basic controls: button clicks and the dialog's close check,
// the default look, logical visibility, the disabled overlay's text and the painted button.
#include "framework/controls/kv_button.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/font_property.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_disabled_window.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_line.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// The scale percent is shared by the whole program, so each test here must leave it at 100 for the
// tests that run after it.
class ScalingTest : public ::testing::Test {
protected:
    void TearDown() override { SetScalePercent(100); }
};

// Both directions use whole numbers and drop the fraction toward zero, for negative sizes too. At
// 75 percent, -11 scales to -8.25 and gives -8, and unscales to -14.67 and gives -14. At 90
// percent, 64 becomes 57.6 and gives 57.
TEST_F(ScalingTest, ScaleAndUnscaleTowardZero) {
    struct Case {
        int percent;
        int value;
        int scaled;
        int unscaled;
    };
    const Case cases[] = {
        {75, -11, -8, -14}, {125, -11, -13, -8}, {100, -11, -11, -11}, {150, 22, 33, 14}, {90, 64, 57, 71}};
    for (const Case& c : cases) {
        SetScalePercent(c.percent);
        EXPECT_EQ(ScaleSize(c.value), c.scaled) << c.percent << "% of " << c.value;
        EXPECT_EQ(UnscaleSize(c.value), c.unscaled) << c.percent << "% of " << c.value;
    }
    SetScalePercent(0);
    EXPECT_EQ(UnscaleSize(40), 40); // no scaling set: nothing to divide by
}

TEST_F(ScalingTest, TheSixFontsOfTheRule) {
    struct Case {
        TFontProperty property;
        int pixels;
        bool bold;
    };
    const Case cases[] = {{kvSmallFont, 11, false},  {kvSmallFontBold, 11, true},
                          {kvMediumFont, 16, false}, {kvMediumFontBold, 16, true},
                          {kvLargeFont, 33, false},  {kvLargeFontBold, 33, true}};
    for (const Case& c : cases) {
        const QFont font = FontOfProperty(c.property, true);
        EXPECT_EQ(font.pixelSize(), c.pixels) << int(c.property);
        EXPECT_EQ(font.bold(), c.bold) << int(c.property);
        // QFontInfo tells which family was really matched, not the one asked for, so this check
        // needs that font to be available on the machine running the test.
        EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Sans") << int(c.property);
    }
    // The second argument decides whether the scale is applied: 11 at 75 percent is 8.25 and gives
    // 8 pixels, while false keeps the 11.
    SetScalePercent(75);
    EXPECT_EQ(FontOfProperty(kvSmallFont, true).pixelSize(), 8);
    EXPECT_EQ(FontOfProperty(kvSmallFont, false).pixelSize(), 11);
}

// One call has three effects to check: the field takes the new value, the control gets the font at
// the current scale (16 at 125 percent is 20 pixels), and its text colour comes from the suite
// palette.
TEST_F(ScalingTest, SetFontPropertyStoresAppliesScaledAndColours) {
    SetScalePercent(125);
    QWidget control;
    TFontProperty field = kvSmallFont;
    SetFontProperty(kvMediumFontBold, field, &control);
    EXPECT_EQ(field, kvMediumFontBold);
    EXPECT_EQ(control.font().pixelSize(), 20);
    EXPECT_TRUE(control.font().bold());
    EXPECT_EQ(control.palette().color(QPalette::WindowText), PaletteColor(PalText));
}

// Gives each test a main form and a form with two buttons and an edit in tab order 0, 1, 2. The
// three controls are children of the form, which deletes them, so the raw pointers are valid only
// until TearDown resets it.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainForm = std::make_unique<kvtest::TestMainForm>();
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(300, 200);
        ok = new TKvButton(form.get());
        ok->setObjectName("Ok");
        ok->move(10, 10);
        SetTabOrder(ok, 0);
        other = new TKvButton(form.get());
        other->move(100, 10);
        SetTabOrder(other, 1);
        edit = new kvtest::TKvEdit(form.get(), "Edit");
        edit->move(10, 60);
        SetTabOrder(edit, 2);
    }
    // The form goes before the main form, the reverse of SetUp. The hooks are reset last, so that
    // one set by a test does not reach the next.
    void TearDown() override {
        form.reset();
        mainForm.reset();
        ResetFrameworkHooks();
    }

    std::unique_ptr<kvtest::TestMainForm> mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
    TKvButton* ok = nullptr;
    TKvButton* other = nullptr;
    kvtest::TKvEdit* edit = nullptr;
};

// The trace capture starts after the form is shown, so its first and last lines are those of the
// click itself. The close check is consulted for mrOk: with canClose false the form's result goes
// back to mrNone, while mrCancel still gets through.
TEST_F(ButtonTest, AClickGivesTheFormTheButtonsModalResultUnlessTheCloseCheckRefusesOk) {
    kvtest::ShowActive(form.get());
    kvtest::TraceCapture trace;
    ok->SetModalResult(mrOk);
    ok->Click();
    EXPECT_EQ(form->property("ModalResult").toInt(), mrOk);
    EXPECT_EQ(CurrentControl(), ok);
    EXPECT_EQ(trace.Lines().front(), "(Ok) BTN Click(start): Ok");
    EXPECT_EQ(trace.Lines().back(), "(Ok) BTN Click(end): Ok");

    form->canClose = false;
    ok->Click();
    EXPECT_EQ(form->property("ModalResult").toInt(), mrNone); // the dialog stays open
    ok->SetModalResult(mrCancel);
    ok->Click();
    EXPECT_EQ(form->property("ModalResult").toInt(), mrCancel);
}

// An exception from the handler must reach the caller of Click unchanged; Click neither swallows
// nor translates it.
TEST_F(ButtonTest, OnClickIsNotGuarded) {
    ok->OnClick = [](QObject*) { throw std::runtime_error("plain"); };
    EXPECT_THROW(ok->Click(), std::runtime_error);
}

// The suite keeps its default state apart from QPushButton's, so isDefault stays false while
// Default is true.
TEST_F(ButtonTest, AMouseClickRunsClickOnceAndOwnDefaultStateStaysOutOfQt) {
    int clicks = 0;
    ok->OnClick = [&](QObject*) { ++clicks; };
    ok->SetDefault(true);
    kvtest::ShowActive(form.get());
    // The event is sent to the form's window, so it takes the normal route to the button. The
    // button lies directly in the form, so its geometry is already in the window's coordinates.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ok->isDefault());
    EXPECT_TRUE(ok->Default());
}

// Focus on an edit leaves the default look in place; only another button takes it away, and it
// returns with the focus. A disabled button loses it even when it is the default.
TEST_F(ButtonTest, TheDefaultLookGoesWhileAnotherButtonOfTheFormIsCurrent) {
    ok->SetDefault(true);
    kvtest::ShowActive(form.get());
    CSetFocus(edit, true);
    EXPECT_TRUE(ok->DrawnAsDefault());
    CSetFocus(other, true);
    EXPECT_FALSE(ok->DrawnAsDefault());
    CSetFocus(ok, true);
    EXPECT_TRUE(ok->DrawnAsDefault());
    ok->setEnabled(false);
    EXPECT_FALSE(ok->DrawnAsDefault());
}

TEST_F(ButtonTest, ThePaintedCaptionIsInTheTextColourOnlyWhileEnabled) {
    ok->SetCaption("&Ok");
    ok->resize(80, 26);
    // Counts only pixels of exactly the text colour, so smoothed letter edges are left out. The
    // zero expected for the disabled button also requires that nothing else in it, such as the
    // frame, is painted in that colour.
    const auto textPixels = [&] {
        const QImage image = ok->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == PaletteColor(PalText) ? 1 : 0;
        return count;
    };
    EXPECT_GT(textPixels(), 10);
    ok->setEnabled(false);
    EXPECT_EQ(textPixels(), 0);
}

// The picture made through SetCaption is the reference that the other ways must reproduce pixel
// for pixel.
TEST_F(ButtonTest, EveryWayOfSettingTheCaptionPaintsTheSameOneCaption) {
    ok->resize(80, 26);
    const auto painted = [&] { return ok->grab().toImage(); };
    ok->SetCaption("&Luk");
    const QImage bySetCaption = painted();
    ok->SetCaption("");
    // If the empty button looked the same as the reference, the comparisons in the loop would
    // prove nothing, so the test stops here.
    ASSERT_NE(painted(), bySetCaption);

    // setText is not virtual in QAbstractButton, so the second way runs Qt's own function and
    // skips one declared in TKvButton. The third goes through the property system.
    const std::vector<std::function<void()>> ways = {
        [&] { ok->setText("&Luk"); },
        [&] { static_cast<QAbstractButton*>(ok)->setText("&Luk"); },
        [&] { ok->setProperty("Caption", "&Luk"); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        // Clearing the caption first keeps the result of the previous way from passing for this
        // one.
        ok->SetCaption("");
        ways[i]();
        EXPECT_EQ(ok->Caption(), "&Luk");
        EXPECT_EQ(ok->text(), "&Luk");
        EXPECT_EQ(painted(), bySetCaption);
    }
    // The framework's own key routing runs the accelerator: Qt holds no mnemonic of its own.
    ok->setText("&Luk");
    EXPECT_TRUE(ok->shortcut().isEmpty());
}

// Between KV_BEGINHIDE and KV_ENDHIDE, SetVisible changes the remembered state but not the widget.
// KV_ENDHIDE answers with that state, 1 for visible and 0 for not, and leaves the showing to the
// form.
TEST(LogicalVisibilityTest, AChangeWhileHiddenByTheFrameworkIsOnlyRemembered) {
    QWidget form;
    auto* label = new TKvLabel(&form);
    auto* header = new TKvHeader(&form);
    auto* line = new TKvLine(&form);
    form.show();
    EXPECT_EQ(CPerform(label, KV_BEGINHIDE), 0);
    label->hide();
    label->SetVisible(false);
    EXPECT_FALSE(label->visible());
    label->SetVisible(true);
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(CPerform(label, KV_ENDHIDE), 1);
    EXPECT_TRUE(label->isHidden()); // the form shows it again

    // The header is not hidden by the test itself, so isHidden staying false shows that
    // SetVisible(false) did not touch the widget.
    CPerform(header, KV_BEGINHIDE);
    header->SetVisible(false);
    EXPECT_EQ(CPerform(header, KV_ENDHIDE), 0);
    EXPECT_FALSE(header->isHidden());

    EXPECT_EQ(CPerform(label, KV_ISSUITECONTROL), 1);
    EXPECT_EQ(CPerform(header, KV_ISSUITECONTROL), 2);
    // The answer for a line depends on its type: 2 at first, and 1 once it is ltTypoColor.
    EXPECT_EQ(CPerform(line, KV_ISSUITECONTROL), 2);
    line->SetLineType(ltTypoColor);
    EXPECT_EQ(CPerform(line, KV_ISSUITECONTROL), 1);
    line->SetKvExplosion(exOutside);
    EXPECT_EQ(CPerform(line, KV_GETEXPLOSION), 5);
    // The hex text is read in either case, 1f being 31, and is given back in capitals, filled up
    // to eight digits.
    line->SetHelpContextHex("1f");
    EXPECT_EQ(line->HelpContext(), 31u);
    EXPECT_EQ(line->HelpContextHex(), "0000001F");
}

// A year-like text gets the large bold font and a longer one the medium. For the overlay, "*" and
// "^" are stripped in any mix from the front only, so "^**^x*" keeps its last star, and the text
// is cut at 100 characters.
TEST(BasicControlsTest, HeaderRightTextAndDisabledOverlayText) {
    EXPECT_EQ(TKvHeader::UpperRightFont("2004"), kvLargeFontBold);
    EXPECT_EQ(TKvHeader::UpperRightFont("Side 12"), kvMediumFontBold);
    EXPECT_EQ(TKvDisabledWindow::SingleLineText("*^Ukendt"), "Ukendt");
    EXPECT_EQ(TKvDisabledWindow::SingleLineText("^**^x*"), "x*");
    EXPECT_EQ(TKvDisabledWindow::SingleLineText(QString(150, QLatin1Char('a'))).size(), 100);
}

// The hook refers to the local counter, so it must be reset before the test returns; there is no
// fixture here to do it.
TEST(BasicControlsTest, BeepsGoThroughOneHook) {
    int beeps = 0;
    FrameworkHooks().beep = [&] { ++beeps; };
    MessageBeep();
    MessageBeep();
    EXPECT_EQ(beeps, 2);
    ResetFrameworkHooks();
}

} // namespace
} // namespace kv
