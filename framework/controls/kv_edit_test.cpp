// The edit family: the text rule and its roll-back, undo, the leave veto and the disabled
// overlay; the fixed-point edits' shape rule, value, limits, standard form and paste.
#include "framework/controls/kv_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/form_color.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/kv_rtf_edit.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

// Drives the edit controls the way a user and the framework do, with simulated keys, clipboard
// pastes and Perform messages, and checks text, value, beeps and message boxes. The fixture swaps
// the beep, error and warning hooks for recorders, so a test can count refusals and compare the
// exact box texts. Controls are created through Make as children of a fresh form, configured, and
// usually completed with Loaded before keys are sent. IntegerEditTest adds a factory that sets
// decimals, precision and limits in one go.
class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorders capture this, so they must be taken out again before the fixture dies;
        // TearDown does that.
        FrameworkHooks().beep = [this] { ++beeps; };
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        MessageHooks().warning = [this](const std::string&, const std::string& text) {
            warnings.push_back(text);
        };
        form = std::make_unique<kvtest::TKvBasisForm>();
        form->resize(300, 200);
    }
    void TearDown() override {
        // The form and its edits go while the recorders are still installed, so a beep or box
        // raised during their destruction does not reach the default hooks.
        form.reset();
        ResetFrameworkHooks();
        ResetMessageHooks();
    }

    template <class Edit> Edit* Make(const char* name) {
        auto* edit = new Edit(form.get());
        edit->setObjectName(name);
        // The new edit is already among the children here: as the sole child it gets top 10 + 30 =
        // 40, and each further child moves the next edit 30 lower.
        edit->setGeometry(10, 10 + 30 * static_cast<int>(form->children().size()), 120, 22);
        return edit;
    }

    // A member, so it exists before SetUp makes the form and is destroyed after TearDown has
    // released it.
    kvtest::TestMainForm mainForm;
    std::unique_ptr<kvtest::TKvBasisForm> form;
    int beeps = 0;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

TEST_F(EditTest, AFreeTextWithoutMaxNumberCharRefusesEveryText) {
    auto* edit = Make<TKvFreeText>("Free");
    edit->Loaded();
    QTest::keyClicks(edit, "a");
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(beeps, 2) << "DoMaxExceed's beep and the roll-back's";
}

TEST_F(EditTest, ABannedCharacterRollsTheKeystrokeBackWithTheCaret) {
    auto* edit = Make<TKvFreeText>("Free");
    edit->SetMaxNumberChar(10);
    edit->SetIllegalChars("'\"");
    edit->Loaded();
    int exceeded = 0;
    edit->OnMaxExceed = [&exceeded](QObject*) { ++exceeded; };
    QTest::keyClicks(edit, "æøå");
    // The caret is moved away from the end so that a roll-back which merely puts it last would be
    // noticed.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, '\'');
    EXPECT_EQ(edit->Text(), "æøå");
    EXPECT_EQ(edit->cursorPosition(), 1) << "where it stood before the character was typed";
    EXPECT_EQ(exceeded, 1);
    // With OnMaxExceed assigned one beep is left, against two in the test above, where no handler
    // was set.
    EXPECT_EQ(beeps, 1);
    // Three letters and seven digits fill the limit of 10 exactly, so the x is the eleventh
    // character.
    QTest::keyClicks(edit, "1234567");
    QTest::keyClick(edit, 'x');
    EXPECT_EQ(edit->Text().size(), 10);
    EXPECT_EQ(exceeded, 2) << "one character beyond MaxNumberChar";
}

TEST_F(EditTest, APasteThatBreaksTheRuleIsRolledBackWhole) {
    auto* edit = Make<TKvFreeText>("Free");
    edit->SetMaxNumberChar(5);
    edit->Loaded();
    edit->SetText("ab");
    edit->setCursorPosition(2);
    // "ab" and "cdefg" make 7 characters against a limit of 5. The part that would fit is not
    // kept, while "cde" reaches exactly 5 and passes.
    QApplication::clipboard()->setText("cdefg");
    edit->paste();
    EXPECT_EQ(edit->Text(), "ab");
    QApplication::clipboard()->setText("cde");
    edit->paste();
    EXPECT_EQ(edit->Text(), "abcde");
}

TEST_F(EditTest, AConstructorsTextThatBreaksTheRuleBecomesEmptyWithOneBeep) {
    auto* edit = Make<TKvFreeText>("Free");
    // The text is given before the limit and before Loaded, so its 12 characters are judged
    // against 4 during loading. There is no earlier valid text to go back to, hence the empty
    // result.
    edit->SetText("far too long");
    edit->SetMaxNumberChar(4);
    edit->Loaded();
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(beeps, 1) << "DoMaxExceed beeps, the loading check does not beep again";
    auto* kept = Make<TKvFreeText>("Kept");
    kept->SetText("ok");
    kept->SetMaxNumberChar(4);
    kept->Loaded();
    EXPECT_EQ(kept->Text(), "ok");
}

TEST_F(EditTest, UndoGoesBackToTheSavedTextAndBeforeAnySaveEmptiesIt) {
    auto* edit = Make<TKvFreeText>("Free");
    edit->SetMaxNumberChar(20);
    edit->Loaded();
    edit->SetText("first");
    EXPECT_TRUE(edit->Modified());
    // Nothing has been saved so far, so the undo value is still the empty string.
    edit->undo();
    EXPECT_EQ(edit->Text(), "");
    edit->SetText("saved");
    EXPECT_EQ(CPerform(edit, KV_SAVEDATA), 1);
    edit->SetText("changed");
    EXPECT_EQ(CPerform(edit, KV_CANUNDO), 1);
    edit->undo();
    EXPECT_EQ(edit->Text(), "saved");
    EXPECT_FALSE(edit->Modified());
}

TEST_F(EditTest, TheLeaveVetoAsksTheProgramForATargetAndAlwaysTheGroup) {
    auto* edit = Make<TKvEdit>("Edit");
    auto* other = Make<TKvEdit>("Other");
    int asked = 0;
    bool accept = false;
    // The handler captures accept by reference, so the assignment further down changes its answer
    // without installing a new one.
    edit->OnCanExit = [&](bool& answer, QObject* sender) {
        ++asked;
        EXPECT_EQ(sender, other);
        answer = accept;
    };
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, 0), 0) << "the question without a target is not the program's";
    EXPECT_EQ(asked, 0);
    // Perform reads the parameter back as a QWidget pointer. Naming QWidget here matters because
    // TKvEdit has two bases, and the pointer must be converted to the same type on both sides.
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, ToParam<QWidget>(other)), 1);
    accept = true;
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, ToParam<QWidget>(other)), 0);
    EXPECT_EQ(asked, 2);
}

TEST_F(EditTest, ADisabledEditShowsItsTextInTheOverlay) {
    auto* edit = Make<TKvEdit>("Edit");
    edit->SetText("*^Synlig");
    edit->setEnabled(false);
    // The overlay is created by this message, so the test sends it itself after each change of the
    // enabled state.
    CPerform(edit, KV_UPDATEDISABLED);
    ASSERT_NE(edit->Overlay(), nullptr);
    EXPECT_EQ(edit->Overlay()->Text(), "*^Synlig");
    EXPECT_EQ(edit->Overlay()->geometry(), QRect(0, 0, edit->width() - 2, edit->height() - 2));
    // A layout that sizes the edit afterwards takes the overlay along.
    edit->window()->show(); // a hidden widget gets its resize events when shown
    const QSize before = edit->size();
    edit->resize(before + QSize(40, 6));
    // If the size had not changed, the geometry check that follows would pass without proving
    // anything, so the test stops here.
    ASSERT_NE(edit->size(), before);
    EXPECT_EQ(edit->Overlay()->geometry(), QRect(0, 0, edit->width() - 2, edit->height() - 2));
    // Reaches the overlay through the textChanged connection made in the constructor.
    edit->SetText("Ny");
    EXPECT_EQ(edit->Overlay()->Text(), "Ny");
    edit->setEnabled(true);
    CPerform(edit, KV_UPDATEDISABLED);
    EXPECT_EQ(edit->Overlay(), nullptr);
}

class IntegerEditTest : public EditTest {
protected:
    // Normal limits are set equal to the hard ones, so a test that wants the warning range narrows
    // them afterwards.
    TKvIntegerMax* MakeInteger(int decimals, int precision, std::int32_t absMin, std::int32_t absMax) {
        auto* edit = Make<TKvIntegerMax>("Number");
        edit->SetKvNoOfDecimals(decimals);
        edit->SetKvPrecision(precision);
        // The four limits need not nest while they are being set one by one. The bracket holds the
        // check back; outside it a set that does not nest throws when no OnBadMinMaxSet handler is
        // assigned.
        edit->SetLimitUpdate(true);
        edit->SetKvAbsMin(absMin);
        edit->SetKvNormMin(absMin);
        edit->SetKvNormMax(absMax);
        edit->SetKvAbsMax(absMax);
        edit->SetLimitUpdate(false);
        edit->Loaded();
        return edit;
    }
};

TEST_F(IntegerEditTest, TheTextGivesTheFixedPointValue) {
    TKvIntegerMax* edit = MakeInteger(2, 7, -100000, 100000);
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Values are scaled by 100 for two decimals: ",5" is 0,50 and gives 50. In "12,3.4" the point
    // after the comma is passed over, giving 12,34 or 1234, while both points in "1.2.3" are
    // passed over, giving 123 or 12300. A lone sign counts as missing, like the empty text.
    const Case cases[] = {{"12,", 1200},    {",5", 50},      {"12,3.4", 1234}, {"-", MissingInt},
                          {"", MissingInt}, {"-3,25", -325}, {"1.2.3", 12300}};
    for (const Case& c : cases) {
        // The qualified call bypasses any override of the virtual SetText, so the text goes in
        // exactly as written.
        edit->TKvEdit::SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit->Text(), QString::fromUtf8(c.text)) << c.text << " is a valid text";
        EXPECT_EQ(edit->GetValue(), c.value) << c.text;
    }
}

TEST_F(IntegerEditTest, KeystrokesThatCannotBecomeANumberAreRefused) {
    TKvIntegerMax* none = MakeInteger(0, 5, 0, 99999);
    // The comma and the 5 stand although the edit has no decimals; such a fraction is refused on
    // leaving, not while typing.
    QTest::keyClicks(none, "12a,5-");
    EXPECT_EQ(none->Text(), "12,5") << "a letter, and a sign after the digits, are refused";
    EXPECT_EQ(beeps, 4) << "the refusal's beep and the rule's, twice";
    QTest::keyClicks(none, ",");
    EXPECT_EQ(none->Text(), "12,5") << "a second separator is refused";

    TKvIntegerMax* fresh = Make<TKvIntegerMax>("Fresh");
    fresh->Loaded();
    QTest::keyClicks(fresh, "1");
    EXPECT_EQ(fresh->Text(), "") << "precision 0 refuses every digit";

    // Precision 12 admits more digits than a 32-bit value holds, so the refusal below comes from
    // the value range and not from the digit count.
    TKvIntegerMax* wide = MakeInteger(0, 12, -2000000000, 2000000000);
    QTest::keyClicks(wide, "2147483647");
    // The value lies above the hard maximum of 2000000000 and still stands, since limits are not
    // applied to typing.
    EXPECT_EQ(wide->GetValue(), 2147483647);
    QTest::keyClicks(wide, "0");
    EXPECT_EQ(wide->Text(), "2147483647") << "a value beyond 32 bits never wraps";
    wide->TKvEdit::SetText("-2147483646");
    EXPECT_EQ(wide->GetValue(), -2147483646);
    // The refused text is rolled back to the one set before it, so setting a text is subject to
    // the rule just as typing is.
    wide->TKvEdit::SetText("-2147483647");
    EXPECT_EQ(wide->Text(), "-2147483646") << "the missing marker is no value one can type";
}

TEST_F(IntegerEditTest, LeavingAboveTheHardLimitKeepsTheFocusAndTheNormalLimitOnlyWarns) {
    TKvIntegerMax* edit = MakeInteger(0, 5, 0, 1000);
    edit->SetKvNormMax(500);
    auto* other = Make<TKvEdit>("Other");
    // Gives 1001, the first value above the hard maximum of 1000.
    edit->SetValue(2000 / 2 + 1);
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, 0), 1);
    EXPECT_EQ(errors, std::vector<std::string>{"Tallet er uden for det tilladte værdiområde"});
    EXPECT_TRUE(warnings.empty());

    errors.clear();
    // 600 lies between the normal maximum of 500 and the hard one of 1000, so leaving is allowed.
    // The two questions that follow produce one warning between them.
    edit->SetValue(600);
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, 0), 0);
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, ToParam<QWidget>(other)), 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"Tallet er uden for det normale værdiområde"});
    EXPECT_TRUE(errors.empty());

    warnings.clear();
    // Raising the hard minimum to 10 while the normal one is still 0 breaks the nesting for a
    // moment, so both go inside one bracket.
    edit->SetLimitUpdate(true);
    edit->SetKvAbsMin(10);
    edit->SetKvNormMin(10);
    edit->SetLimitUpdate(false);
    // With a minimum of 10, an empty field that was read as 0 would fail; it passes because the
    // missing marker is exempt.
    edit->SetValue(MissingInt);
    EXPECT_TRUE(edit->CheckLimits(true)) << "an empty field passes every limit";
    EXPECT_TRUE(warnings.empty() && errors.empty());
}

TEST_F(IntegerEditTest, TheStandardFormsOfFixAndMax) {
    TKvIntegerMax* max = MakeInteger(2, 9, 0, 100000000);
    // Max drops decimals that are zero, so 100 shows as "1" and 125 as "1,25". Fix pads to its
    // number of decimals and shows the same 100 as "1,00".
    max->SetValue(100);
    EXPECT_EQ(max->Text(), "1");
    max->SetValue(125);
    EXPECT_EQ(max->Text(), "1,25");

    auto* fix = Make<TKvIntegerFix>("Fix");
    fix->SetKvNoOfDecimals(2);
    fix->SetKvPrecision(7);
    // No bracket is used here, so the hard maximum is raised first; the normal one then never
    // rises above it.
    fix->SetKvAbsMax(100000);
    fix->SetKvNormMax(100000);
    fix->Loaded();
    fix->SetValue(100);
    EXPECT_EQ(fix->Text(), "1,00");

    max->SetShowThousandSeparator(true);
    max->SetValue(12345678);
    // Feeds the shown text back in, which proves that the thousand separators are read without
    // changing the value: 12345678 is 123.456,78 with two decimals.
    max->SetText(max->Text());
    EXPECT_EQ(max->Text(), "123.456,78") << "separators while the control has no focus";
    EXPECT_EQ(max->GetValue(), 12345678);
}

TEST_F(IntegerEditTest, LimitsThatDoNotNestWithoutAHandlerAreFatal) {
    TKvIntegerMax* edit = MakeInteger(0, 5, 0, 100);
    try {
        // A normal maximum of 200 above the hard 100 does not nest, and with no handler assigned
        // the setter throws.
        edit->SetKvNormMax(200);
        FAIL() << "no error";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "(Integer Max) Det aktuelle sæt af min/max værdier passer ikke sammen");
    }
    std::vector<std::int32_t> reported;
    edit->OnBadMinMaxSet = [&reported](QObject*, std::int32_t absMin, std::int32_t absMax,
                                       std::int32_t normMin, std::int32_t normMax) {
        reported = {absMin, absMax, normMin, normMax};
    };
    // With a handler assigned the same kind of error is reported and not thrown. The 200 in the
    // report shows that the setter had stored its value before it threw.
    edit->SetKvNormMin(-5);
    EXPECT_EQ(reported, (std::vector<std::int32_t>{0, 100, -5, 200}));
}

// A paste is read as typing the same text is read: it replaces the whole value a character at a
// time, a point is the decimal separator as a comma is, a character the rule refuses is dropped
// with a beep, and a fraction where the edit takes whole numbers stands to be refused with its box
// when the edit is left. An edit the same text is typed into shows the same.
TEST_F(IntegerEditTest, APasteIsReadAsTypingIs) {
    struct Case {
        int decimals;
        const char* clipboard;
        const char* text; // null: as typed
        bool refused;
    };
    // "abc" leaves the selected "3" because no character gets through to replace it. The last case
    // must stay last: its edit, with 2,5 in a whole-number field, is the one checked after the
    // loop.
    const Case cases[] = {{1, "12.5", "12,5", false}, {1, " 7,5 ", "7,5", false}, {1, "1.000,5", nullptr, true},
                          {1, "abc", "3", true},      {0, "12", "12", false},     {0, "2.5", "2,5", false}};
    TKvIntegerMax* whole = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        TKvIntegerMax* pasted = MakeInteger(c.decimals, 6, -10000, 10000);
        TKvIntegerMax* typed = MakeInteger(c.decimals, 6, -10000, 10000);
        for (TKvIntegerMax* e : {pasted, typed}) {
            e->SetText("3");
            e->selectAll();
        }
        // Keys are sent without the surrounding blanks while the clipboard keeps them, so the
        // paste has to pass over blanks without a beep to match.
        const QString text = QString::fromUtf8(c.clipboard).trimmed();
        // The count starts again for each half, so beeps from setting up the two edits or from the
        // typing are not taken for the paste's.
        beeps = 0;
        QTest::keyClicks(typed, text);
        const int typedBeeps = beeps;
        beeps = 0;
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        pasted->paste();
        EXPECT_EQ(pasted->Text(), typed->Text());
        EXPECT_EQ(beeps, typedBeeps);
        if (c.text) {
            EXPECT_EQ(pasted->Text(), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(beeps > 0, c.refused);
        whole = pasted;
    }
    EXPECT_FALSE(whole->CheckLimits(true)) << "2,5 in whole numbers";
    // The single entry also shows that none of the pastes in the loop raised a box.
    EXPECT_EQ(errors, std::vector<std::string>{"Feltet tager kun hele tal"});
}

// A sign, more digits than the precision and a fraction without decimals stand in the text, so
// nothing typed is dropped in silence: the value is refused with its box when the edit is left.
TEST_F(IntegerEditTest, ANewAbsMinLeavesANegativeTextToBeRefusedOnLeaving) {
    TKvIntegerMax* edit = MakeInteger(0, 5, -100, 100);
    edit->TKvEdit::SetText("5");
    edit->TKvEdit::SetText("-5");
    beeps = 0;
    // The normal minimum is raised before the hard one so that the limits nest after both steps.
    // In the other order a hard 0 above a normal -100 would throw.
    edit->SetKvNormMin(0);
    edit->SetKvAbsMin(0);
    EXPECT_EQ(edit->Text(), "-5");
    // A new limit neither rewrites the standing text nor beeps; the value is judged when the edit
    // is asked to let go.
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, 0), 1);
    EXPECT_EQ(errors, std::vector<std::string>{"Tallet er uden for det tilladte værdiområde"});
}

// Typed over the selected value of a standalone edit, as in a cell: what stands is stored, or the
// edit refuses to be left with its box and keeps the text for correction.
TEST_F(EditTest, WhatIsTypedOverASelectedValueStandsOrIsRefusedWithItsBox) {
    const std::string range = "Tallet er uden for det tilladte værdiområde";
    const std::string whole = "Feltet tager kun hele tal";
    struct Case {
        bool real;
        int decimals;
        const char* typed;
        const char* text;  // what the edit shows after the keys
        const char* shown; // after leaving; nullptr when leaving is refused
        std::string box;
    };
    // The minimum is not set in any case, so the negative ones run into the default of 0. 99999999
    // has one digit more than the precision and is also above the maximum of 9999999, so it gets
    // the range box.
    const Case cases[] = {
        {true, 2, "a5", "5", "5,00", ""},  // the refused letter keeps the selection
        {true, 2, "7.5", "7,5", "7,50", ""},
        {true, 2, "-5", "-5", nullptr, range}, // minimum 0: never 51,5
        {true, 0, "7,5", "7,5", nullptr, whole},
        {false, 0, "a5", "5", "5", ""},
        {false, 0, "12,5", "12,5", nullptr, whole}, // never 125
        {false, 0, "-500", "-500", nullptr, range},
        {false, 0, "99999999", "99999999", nullptr, range}, // precision 7: never 9999999
        {false, 1, "7.5", "7,5", "7,5", ""},
        // A decimal beyond the edit's is refused with its box, never dropped with only a beep.
        {true, 2, "1,505", "1,505", nullptr, "Feltet tager højst 2 decimaler"},
        {false, 1, "7,55", "7,55", nullptr, "Feltet tager højst én decimal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The box texts are compared as a whole list, so entries from an earlier case must be
        // gone.
        errors.clear();
        TKvEditText* edit = nullptr;
        if (c.real) {
            auto* real = Make<TKvReal>("Real");
            real->SetKvNoOfDecimals(c.decimals);
            real->SetKvPrecision(7);
            real->SetLimitUpdate(true);
            real->SetKvAbsMax(1000);
            real->SetKvNormMax(1000);
            real->SetLimitUpdate(false);
            real->Loaded();
            real->SetValue(1.5);
            edit = real;
        } else {
            auto* integer = Make<TKvIntegerMax>("Integer");
            integer->SetKvNoOfDecimals(c.decimals);
            integer->SetKvPrecision(7);
            integer->SetLimitUpdate(true);
            integer->SetKvAbsMax(9999999);
            integer->SetKvNormMax(9999999);
            integer->SetLimitUpdate(false);
            integer->Loaded();
            // The integer edit takes a scaled value: 15 is 15 without decimals and 1,5 with one.
            integer->SetValue(15);
            edit = integer;
        }
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->Text().toStdString(), c.text);
        const bool refused = CPerform(edit, KV_CANEXIT, 0) != 0;
        EXPECT_EQ(refused, c.shown == nullptr);
        if (c.shown != nullptr) {
            // The first question has no target; this one names the form, and after it the text
            // must be in standard form, such as "5" turned into "5,00".
            CPerform(edit, KV_CANEXIT, ToParam<QWidget>(form.get()));
            EXPECT_EQ(edit->Text().toStdString(), c.shown);
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_EQ(edit->Text().toStdString(), c.text) << "kept for correction";
            EXPECT_EQ(errors, std::vector<std::string>{c.box});
        }
        // The form would otherwise keep the edit until TearDown, and the edits of all cases would
        // pile up on it.
        delete edit;
    }
}

TEST_F(EditTest, ARealEditShowsItsDecimalsAndRefusesOneMoreWithItsBox) {
    auto* edit = Make<TKvReal>("Real");
    edit->SetKvNoOfDecimals(2);
    edit->SetKvPrecision(8);
    edit->SetLimitUpdate(true);
    edit->SetKvAbsMax(1000);
    edit->SetKvNormMax(100);
    edit->SetLimitUpdate(false);
    edit->Loaded();
    // An edit that has been given no value reports the missing marker, and that passes the limits
    // just as an empty integer field does.
    EXPECT_EQ(edit->GetValue(), MissingFloat);
    EXPECT_TRUE(edit->CheckLimits(true));
    edit->SetValue(1.5);
    EXPECT_EQ(edit->Text(), "1,50");
    EXPECT_DOUBLE_EQ(edit->GetValue(), 1.5);
    // Position 4 is the end of "1,50", so the 7 becomes a third decimal.
    edit->setCursorPosition(4);
    QTest::keyClick(edit, '7');
    EXPECT_EQ(edit->Text(), "1,507") << "the third decimal stands for the user to see";
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, 0), 1);
    EXPECT_EQ(errors, std::vector<std::string>{"Feltet tager højst 2 decimaler"});
    EXPECT_EQ(edit->Text(), "1,507") << "kept for correction";
    errors.clear();
    // Removes the 7 again; the sign typed next is refused because it follows digits.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(edit->Text(), "1,50");
    // 150 is above the normal 100 but below the hard 1000, so the edit warns and lets go, while
    // 1500 below is refused.
    edit->SetValue(150);
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, 0), 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"Tallet er uden for det normale værdiområde"});
    edit->SetValue(1500);
    EXPECT_EQ(CPerform(edit, KV_CANEXIT, 0), 1);
    EXPECT_EQ(errors, std::vector<std::string>{"Tallet er uden for det tilladte værdiområde"});
}

TEST_F(EditTest, TheRichTextEditKeepsItsFaceAndUndoesToTheSavedText) {
    auto* edit = Make<TKvRTFEdit>("Notes");
    // Weight and size follow the chosen font; the family does not.
    edit->SetKvFont(kvMediumFontBold);
    EXPECT_EQ(edit->font().family(), "Liberation Mono") << "Courier New whatever KvFont says";
    EXPECT_TRUE(edit->font().bold());
    EXPECT_EQ(edit->font().pixelSize(), 16);
    EXPECT_EQ(CPerform(edit, KV_ISSUITECONTROL), 3) << "it stretches with the form";
    edit->setPlainText("Første linje\nAnden linje");
    EXPECT_EQ(CPerform(edit, KV_SAVEDATA), 1);
    // Changes the text behind the saved value, so Modified must compare the current text and not
    // rely on a call to SetText.
    edit->setPlainText("Ændret");
    EXPECT_TRUE(edit->Modified());
    edit->undo();
    EXPECT_EQ(edit->Text(), "Første linje\nAnden linje");
    EXPECT_EQ(edit->BackColor(), QColor(Qt::white));
    edit->setEnabled(false);
    // No KV_UPDATEDISABLED is sent here, unlike in the overlay test; the colour follows the
    // enabled state by itself.
    EXPECT_EQ(edit->BackColor(), FormColor(edit)) << "disabled: the form's colour";
}

} // namespace
} // namespace kv
