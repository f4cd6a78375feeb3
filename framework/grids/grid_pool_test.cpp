// The editor pool and the text editors: which cell gets which editor, parking and freeing,
// limits, the key routing towards the grid, change notices and auto-skip.
#include "framework/grids/grid_pool.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/controls/clipboard_shortcuts.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_perform.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/grid_test_support.h"
#include "framework/grids/grid_text_editors.h"

namespace kvtest {
namespace {

using namespace kv;

// Fixture for tests that play the grid's part: they hand the pool local variables as field values,
// place the editors themselves and then look at what reached the grid. Most tests work on column
// 1, row 0. The pool takes the column first in Get, GetControl, Find and ReadValue, but the row
// first in EditorAt, SaveValue and RestoreValue, so the same cell appears as (1, 0) and as (0, 1).
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.Show([this] {
            f.grid->Define(RecordColumns());
            f.grid->SetRows({MissingRecord(), MissingRecord()});
        });
        // Collects the text of errors the framework would show to the user, so that a test can
        // compare them. The exception arrives as a pointer and has to be rethrown to reach its
        // message.
        FrameworkHooks().applicationException = [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                shown.push_back(e.what());
            }
        };
    }
    GridPool& Pool() { return f.grid->Pool(); }
    // The editor of a cell, placed over it as the grid would place it.
    template <class Editor> Editor* Open(char type, const void* value, int precision, int decimals) {
        // Open takes precision before decimals, the reverse of the pool's own order, so the two
        // are swapped in this call. The cast gives nullptr when the letter yields another editor
        // class, which is why callers assert on the result first.
        auto* editor =
            qobject_cast<Editor*>(Pool().GetControl(type, false, value, 1, 0, false, decimals, precision));
        if (editor != nullptr) {
            // A left position of 0 or more turns the editor from parked into placed. A later Get
            // for the same cell then renews its value and limits without moving it, and its
            // changes are reported, which a parked editor's are not.
            editor->setGeometry(10, 30, 80, 18);
            editor->show();
            editor->setFocus();
            // Cleared last, so that messages recorded while the editor was created, shown and
            // focused don't count as a result of the test's own keys.
            f.grid->messages.clear();
        }
        return editor;
    }
    // The messages the editor sent or posted to the grid, the framework's focus questions left out.
    std::vector<std::pair<int, KvParam>> Posted() {
        // Editors post their notices, so the queue has to be emptied before the list is copied.
        // The grid's list itself isn't cleared here; a test that goes on to a second step clears
        // it first, or it would see the earlier messages again.
        Flush();
        std::vector<std::pair<int, KvParam>> result;
        for (const auto& m : f.grid->messages)
            if (m.first != KV_GETGRID)
                result.push_back(m);
        return result;
    }

    GridOnForm<TestDataGrid> f;
    std::vector<std::string> shown;
};

// Force overrides a disabled grid but not a blank edit type: the blank is refused even with force
// set.
TEST_F(PoolTest, ABlankTypeOrADisabledGridWithoutForceGivesNoEditor) {
    std::int32_t value = 5;
    EXPECT_EQ(Pool().Get(' ', true, &value, 1, 0, false, 0, 3), -1);
    f.grid->setEnabled(false);
    EXPECT_EQ(Pool().Get('N', false, &value, 1, 0, false, 0, 3), -1);
    EXPECT_GE(Pool().Get('N', true, &value, 1, 0, false, 0, 3), 0);
    // Get creates and loads the editor but leaves it parked; giving it a place over the cell is
    // the caller's job.
    EXPECT_EQ(Pool().EditorAt(0, 1)->x(), ParkedLeft);
}

// Replacing and freeing are separate steps: asking for another letter parks the old editor at
// once, Purge takes it out of the pool, and an editor that still has the focus waits in the
// discarded list until FreeDiscarded finds it without.
TEST_F(PoolTest, AChangedEditTypeGivesANewEditorAndTheOldOneIsFreedOnceItLostTheFocus) {
    std::int32_t value = 5;
    // A QPointer becomes null when its widget is destroyed, which is how the end of the test can
    // tell that the old editor was really deleted.
    QPointer<QWidget> old = Open<TKvGridIntegerFix>('N', &value, 3, 0);
    ASSERT_NE(old, nullptr);
    QApplication::setActiveWindow(f.form.get());
    old->setFocus();
    // The same cell again: the same editor, a placed one is not moved.
    EXPECT_EQ(Pool().GetControl('N', false, &value, 1, 0, false, 0, 3), old.data());
    EXPECT_EQ(old->x(), 10);
    // Letter C for the cell that holds an N editor: the classes don't match, so the old editor is
    // parked and a new one is created for the same cell.
    QWidget* text = Pool().GetControl('C', false, "Byg", 1, 0, false, 0, 20);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->metaObject()->className(), "kv::TKvGridFreeText");
    EXPECT_EQ(old->x(), ParkedLeft);
    EXPECT_EQ(old->y(), ParkedLeft);
    Pool().Purge();
    // Whether the old editor truly gets the focus depends on the window system the test runs
    // under, so the waiting step is checked only when it did. The checks after Flush hold either
    // way.
    if (QApplication::focusWidget() == old.data()) {
        EXPECT_EQ(Pool().DiscardedCount(), 1) << "it waits while it has the focus";
        f.grid->setFocus();
        Pool().FreeDiscarded();
    }
    Flush();
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(Pool().DiscardedCount(), 0);
}

// Three digits give limits of plus and minus 10 to the power of 3 less 1, that is 999; the minus
// sign takes no digit, so -999 is valid.
TEST_F(PoolTest, PrecisionThreeAcceptsMinus999To999) {
    std::int32_t value = 0;
    auto* editor = Open<TKvGridIntegerFix>('N', &value, 3, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->KvAbsMax(), 999);
    EXPECT_EQ(editor->KvAbsMin(), -999);
    for (const char* text : {"-999", "999", "0"}) {
        editor->SetText(text);
        // A start value outside the limits shows that ReadValue really wrote the field, also for
        // the text 0.
        std::int32_t out = 12345;
        EXPECT_TRUE(Pool().ReadValue('N', false, true, false, &out, 1, 0, false, 0, 3)) << text;
        EXPECT_EQ(out, std::stoi(text));
    }
    // The program narrows the limits; a value past them is refused and the field stays.
    f.grid->integerAbsMax = 50;
    // Opening the same cell again renews the limits of the existing editor, which is how the new
    // maximum of 50 takes effect. 99 has few enough digits but lies above 50; SetText lets it in
    // and the refusal comes when the value is read.
    editor = Open<TKvGridIntegerFix>('N', &value, 3, 0);
    editor->SetText("99");
    std::int32_t out = 7;
    EXPECT_FALSE(Pool().ReadValue('N', false, true, false, &out, 1, 0, false, 0, 3));
    EXPECT_EQ(out, 7);
}

// Twelve digits would ask for a limit of 999999999999, which a 32-bit integer can't hold. The
// limit is held at 2147483646 instead, one below the largest integer, with the same number negated
// as the minimum.
TEST_F(PoolTest, LimitsOfTenDigitsAndMoreStayInsideTheInteger) {
    std::int32_t value = 0;
    auto* editor = Open<TKvGridIntegerMax>('I', &value, 12, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->KvAbsMax(), 2147483646);
    EXPECT_EQ(editor->KvAbsMin(), -2147483646);
    // For letter U the decimals argument sets both the step and the upper limit: 2 gives a step of
    // 2 and a maximum of 10 to the power of 2, while 12 runs into the integer's bound. Columns 2
    // and 3 are used so that each call makes its own editor.
    auto* spin = qobject_cast<TKvGridSpinInteger*>(Pool().GetControl('U', false, &value, 2, 0, false, 12, 4));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Max, 2147483646);
    EXPECT_EQ(spin->Min, -2147483646);
    spin = qobject_cast<TKvGridSpinInteger*>(Pool().GetControl('U', false, &value, 3, 0, false, 2, 4));
    EXPECT_EQ(spin->Max, 100) << "10 to the power of the step's digits";
    EXPECT_EQ(spin->Step, 2);
}

// For letter B the precision argument is the sub-kind: 0 gives a check box and 1 a radio button.
// For 2 the error goes to the application's exception hook instead of out of Get, which answers -1
// and leaves no entry for the cell.
TEST_F(PoolTest, ABooleanOfSubKindTwoShowsTheErrorAndOpensNoEditor) {
    std::int32_t value = 0;
    EXPECT_EQ(Pool().Get('B', false, &value, 1, 0, false, 1, 2), -1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Unknown Boolean type in pool.Get : 2"}));
    EXPECT_EQ(Pool().EditorAt(0, 1), nullptr);
}

TEST_F(PoolTest, TheFreeTextEditorReadsBackWindows1252) {
    auto* editor = Open<TKvGridFreeText>('C', "Hvede", 20, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Hvede");
    editor->SetText("Rødkløver");
    // Room for the 20 characters of the precision and the closing zero.
    char out[21] = "x";
    EXPECT_TRUE(Pool().ReadValue('C', false, true, false, out, 1, 0, false, 0, 20));
    // Each ø is one byte, F8. The literal is split after it because a hex escape takes in every
    // hex digit that follows, and the d of the next part is one.
    EXPECT_EQ(std::string(out), "R\xF8"
                                "dkl\xF8"
                                "ver");
}

// Each accepted key makes a report to the grid, with forward set once no more digits fit. With two
// decimals that is when both are typed: 12,34 is complete, 12,3 and 12 are not. Without decimals
// it is when the precision is used up, not counting the sign: -123 fills three digits, -12
// doesn't.
TEST_F(PoolTest, AutoSkipReportsWhetherTheValueIsComplete) {
    struct Case {
        int precision, decimals;
        const char* typed;
        bool complete;
    };
    const Case cases[] = {{6, 2, "12,34", true},
                          {6, 2, "12,3", false},
                          {6, 2, "12", false},
                          {3, 0, "-123", true},
                          {3, 0, "-12", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::int32_t value = MissingInt;
        auto* editor = Open<TKvGridIntegerFix>('N', &value, c.precision, c.decimals);
        ASSERT_NE(editor, nullptr);
        editor->SetText("");
        // Cleared after the text was emptied, so that the last report is the one for the last
        // typed key.
        f.grid->autoSkips.clear();
        QTest::keyClicks(editor, c.typed);
        EXPECT_EQ(editor->text(), c.typed);
        ASSERT_FALSE(f.grid->autoSkips.empty());
        EXPECT_EQ(f.grid->autoSkips.back().forward, c.complete);
        EXPECT_EQ(f.grid->autoSkips.back().row, 0);
        EXPECT_EQ(f.grid->autoSkips.back().col, 1);
    }
    // The real editor and the free text follow their own rules.
    double real = MissingFloat;
    auto* r = Open<TKvGridReal>('R', &real, 6, 2);
    ASSERT_NE(r, nullptr);
    r->SetText("");
    f.grid->autoSkips.clear();
    QTest::keyClicks(r, "12,34");
    ASSERT_FALSE(f.grid->autoSkips.empty());
    EXPECT_TRUE(f.grid->autoSkips.back().forward);
    auto* text = Open<TKvGridFreeText>('C', "", 3, 0);
    ASSERT_NE(text, nullptr);
    f.grid->autoSkips.clear();
    // Free text counts characters against the precision of 3: a and b give one report each without
    // forward, and the third character sets it.
    QTest::keyClicks(text, "ab");
    ASSERT_EQ(f.grid->autoSkips.size(), 2u);
    EXPECT_FALSE(f.grid->autoSkips.back().forward);
    QTest::keyClicks(text, "c");
    EXPECT_TRUE(f.grid->autoSkips.back().forward) << "as long as it may be";
    // Above the program's limit: nothing at all.
    f.grid->integerAbsMax = 50;
    std::int32_t value = MissingInt;
    auto* editor = Open<TKvGridIntegerFix>('N', &value, 3, 0);
    editor->SetText("");
    f.grid->autoSkips.clear();
    // The first 9 is within 50 and is reported; the second would make 99, so it is refused and
    // gives no report.
    QTest::keyClicks(editor, "99");
    EXPECT_EQ(f.grid->autoSkips.size(), 1u) << "only the 9 within the limit";
}

// An editor keeps a key as long as it has a use inside the text and otherwise posts the matching
// message to the grid. The caret starts at 2 of 1234 and is at 0 after two presses of Left; the
// third press has nowhere to go and becomes KV_GRIDLEFT.
TEST_F(PoolTest, KeysLeaveTheEditorOnlyAtItsEdges) {
    std::int32_t value = 1234;
    auto* editor = Open<TKvGridIntegerFix>('N', &value, 6, 0);
    ASSERT_NE(editor, nullptr);
    editor->deselect();
    editor->setCursorPosition(2);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(editor->cursorPosition(), 1) << "inside the text the caret moves";
    EXPECT_EQ(f.grid->Count(KV_GRIDLEFT) + static_cast<int>(Posted().size()), 0);
    QTest::keyClick(editor, Qt::Key_Left);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(Posted(), (std::vector<std::pair<int, KvParam>>{{KV_GRIDLEFT, 0}}));

    struct Case {
        Qt::Key key;
        bool allSelected;
        int message; // 0: none
    };
    // Home with part of the text selected is still an editing key and stays; with the whole text
    // selected, Home and End go to the grid. The vertical keys and Escape go there whatever is
    // selected.
    const Case cases[] = {
        {Qt::Key_Home, false, 0},
        {Qt::Key_Home, true, KV_GRIDHOME},
        {Qt::Key_End, true, KV_GRIDEND},
        {Qt::Key_Up, false, KV_GRIDUP},
        {Qt::Key_Down, false, KV_GRIDDOWN},
        {Qt::Key_PageUp, false, KV_GRIDPAGEUP},
        {Qt::Key_PageDown, false, KV_GRIDPAGEDOWN},
        {Qt::Key_Escape, false, KV_GRIDESCAPE},
        // The main keyboard's Enter does not leave the cell; it writes it.
        {Qt::Key_Return, true, KV_GRIDACCEPTCELL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The text is 1234, so a length of 4 selects all of it and 2 only a part.
        editor->setSelection(0, c.allSelected ? 4 : 2);
        f.grid->messages.clear();
        QTest::keyClick(editor, c.key);
        const auto posted = Posted();
        if (c.message == 0)
            EXPECT_TRUE(posted.empty());
        else
            EXPECT_EQ(posted, (std::vector<std::pair<int, KvParam>>{{c.message, 0}}));
    }
}

// Qt reports the keypad's Enter as Key_Enter and the main keyboard's as Key_Return, which lets the
// editor treat them differently: this one moves on to the neighbouring cell, the other accepts the
// value in place.
TEST_F(PoolTest, KeypadEnterSelectsAllThenMovesRightOrWithShiftLeft) {
    std::int32_t value = 1234;
    auto* editor = Open<TKvGridIntegerFix>('N', &value, 6, 0);
    ASSERT_NE(editor, nullptr);
    editor->setSelection(1, 2);
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(editor->selectedText(), editor->text());
    EXPECT_EQ(Posted(), (std::vector<std::pair<int, KvParam>>{{KV_GRIDRIGHT, 0}}));
    f.grid->messages.clear();
    QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(Posted(), (std::vector<std::pair<int, KvParam>>{{KV_GRIDLEFT, 0}}));
}

TEST_F(PoolTest, AChangeIsReportedAfterTheKeyUnlessTheGridMovedTheEditor) {
    std::int32_t value = MissingInt;
    auto* editor = Open<TKvGridIntegerFix>('N', &value, 6, 0);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_5);
    EXPECT_EQ(f.grid->Count(KV_GRIDCELLMODIFIED), 0) << "posted: after the handler";
    Flush();
    EXPECT_EQ(f.grid->Count(KV_GRIDCELLMODIFIED), 1);
    f.grid->messages.clear();
    // The grid moves the editor to another cell between the key's press and its release.
    QTest::keyPress(editor, Qt::Key_6);
    // Stands for the grid placing the same editor over another cell while the key is still down. A
    // notice sent after that would mark the new cell as modified, so the editor drops it.
    editor->setGeometry(100, 30, 80, 18);
    QTest::keyRelease(editor, Qt::Key_6);
    Flush();
    EXPECT_EQ(f.grid->Count(KV_GRIDCELLMODIFIED), 0);
}

// For letter B the decimals argument is the number of the bit in the integer field, counted from
// 1: 3 means the value 4. The click posts the change first and the acceptance after it, so the
// grid knows the cell is modified when it is told to accept it.
TEST_F(PoolTest, ACheckBoxClickReportsTheChangeAndAcceptsItButIsNoCellClick) {
    std::int32_t bits = 0;
    auto* box = qobject_cast<TKvGridCheckBox*>(Pool().GetControl('B', false, &bits, 1, 0, false, 3, 0));
    ASSERT_NE(box, nullptr);
    box->setGeometry(10, 30, 40, 18);
    box->show();
    f.grid->messages.clear();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 9));
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(f.grid->messages.empty()) << "posted: after the handler";
    EXPECT_EQ(Posted(),
              (std::vector<std::pair<int, KvParam>>{{KV_GRIDCELLMODIFIED, 0}, {KV_GRIDACCEPTCELL, 0}}));
    std::int32_t out = 0;
    EXPECT_TRUE(Pool().ReadValue('B', false, true, false, &out, 1, 0, false, 3, 0));
    EXPECT_EQ(out, 4) << "bit 3";
    // Loading a value reports nothing, and neither does a parked box.
    f.grid->messages.clear();
    bits = 0;
    // A second GetControl reloads the placed box from the field, which clears the check mark
    // without telling the grid, since a loaded value isn't a user's change.
    Pool().GetControl('B', false, &bits, 1, 0, false, 3, 0);
    EXPECT_FALSE(box->Checked());
    box->move(ParkedLeft, ParkedLeft);
    box->SetChecked(true);
    EXPECT_TRUE(Posted().empty());
}

// Decimals 0 with sub-kind 1 gives a radio button on a character field, J for on and N for off, in
// place of a bit in an integer. Clicking a button that is already on changes nothing and so posts
// nothing.
TEST_F(PoolTest, ARadioButtonIsOnlyTurnedOnAndACharacterFieldReadsJOrN) {
    char field[2] = "J";
    auto* radio = qobject_cast<TKvGridRadioButton*>(Pool().GetControl('B', false, field, 1, 0, false, 0, 1));
    ASSERT_NE(radio, nullptr);
    EXPECT_TRUE(radio->Checked());
    radio->setGeometry(10, 30, 40, 18);
    radio->show();
    f.grid->messages.clear();
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(20, 9));
    EXPECT_TRUE(radio->Checked());
    EXPECT_TRUE(Posted().empty());
    std::strcpy(field, "N");
    // Loading N turns the button off, so that Space has something to do and the J read back comes
    // from the key and not from the first load.
    Pool().GetControl('B', false, field, 1, 0, false, 0, 1);
    QTest::keyClick(radio, Qt::Key_Space);
    char out[2] = "x";
    EXPECT_TRUE(Pool().ReadValue('B', false, true, false, out, 1, 0, false, 0, 1));
    EXPECT_STREQ(out, "J");
}

TEST_F(PoolTest, TheSpinStaysInsideItsRangeAndAMissingValueReadsBackUnchanged) {
    f.grid->spinMax = 5;
    std::int32_t value = 5;
    auto* spin = qobject_cast<TKvGridSpinInteger*>(Pool().GetControl('U', false, &value, 1, 0, false, 1, 4));
    ASSERT_NE(spin, nullptr);
    spin->setGeometry(10, 30, 60, 18);
    spin->show();
    // Points on the arrows at the right edge: 4 pixels from the top for up, 3 from the bottom for
    // down.
    const QPoint up(spin->width() - 4, 4);
    const QPoint down(spin->width() - 4, spin->height() - 3);
    QTest::mouseClick(spin, Qt::LeftButton, {}, up);
    EXPECT_EQ(spin->Value(), 5) << "at Max";
    QTest::mouseClick(spin, Qt::LeftButton, {}, down);
    EXPECT_EQ(spin->Value(), 4);
    value = MissingInt;
    Pool().GetControl('U', false, &value, 1, 0, false, 1, 4);
    // A missing value is valid and is written like any other: the 3 is replaced by MissingInt, not
    // kept and not turned into 0.
    std::int32_t out = 3;
    EXPECT_TRUE(Pool().ReadValue('U', false, true, false, &out, 1, 0, false, 1, 4));
    EXPECT_EQ(out, MissingInt);
    QTest::mouseClick(spin, Qt::LeftButton, {}, up);
    EXPECT_EQ(spin->Value(), 1) << "a press on the missing value starts from 0";
}

// Pasted text is taken as a whole or not at all: a decimal number, letters and an empty clipboard
// each leave the 5 and beep once, which makes the three beeps.
TEST_F(PoolTest, APasteIntoTheSpinThatIsNoWholeNumberIsRefusedWithABeep) {
    int beeps = 0;
    FrameworkHooks().beep = [&beeps] { ++beeps; };
    f.grid->spinMax = 50;
    std::int32_t value = 5;
    auto* spin = qobject_cast<TKvGridSpinInteger*>(Pool().GetControl('U', false, &value, 1, 0, false, 1, 4));
    ASSERT_NE(spin, nullptr);
    for (const char* text : {"12,5", "abc", ""}) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        InvokeEditCommand(spin, "paste", Qt::DirectConnection); // as Ctrl+V on the current control
        EXPECT_EQ(spin->Value(), 5) << text << ": never 0";
    }
    EXPECT_EQ(beeps, 3);
    // 12 is above 10, the limit the step's single digit would give, so its acceptance also shows
    // that the grid's spinMax of 50 is used in place of that limit.
    QGuiApplication::clipboard()->setText("12");
    InvokeEditCommand(spin, "paste", Qt::DirectConnection);
    EXPECT_EQ(spin->Value(), 12);
}

TEST_F(PoolTest, DateTimeAndStampEditorsLoadAndReadTheirRecords) {
    TDateRec date{2004, 5, 7};
    auto* d = Open<TKvGridDate>('D', &date, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(), "07-05-2004");
    f.grid->autoSkips.clear();
    d->selectAll();
    // Only digits are typed; the editor puts in the dashes itself and reports a full field after
    // the last digit.
    QTest::keyClicks(d, "24122005");
    ASSERT_EQ(d->text(), "24-12-2005");
    EXPECT_TRUE(d->CheckDate(false));
    ASSERT_FALSE(f.grid->autoSkips.empty());
    EXPECT_TRUE(f.grid->autoSkips.back().forward) << "a whole valid date";
    TDateRec out{};
    EXPECT_TRUE(Pool().ReadValue('D', false, true, false, &out, 1, 0, false, 0, 0));
    EXPECT_EQ(out, (TDateRec{2005, 12, 24}));
    d->SetText("31-02-2005");
    TDateRec kept{1999, 1, 1};
    EXPECT_FALSE(Pool().ReadValue('D', false, true, false, &kept, 1, 0, false, 0, 0));
    EXPECT_EQ(kept, (TDateRec{1999, 1, 1})) << "an invalid date leaves the field";

    // The time and stamp editors open on the same cell, so each new letter replaces the editor
    // before it; the earlier pointer isn't used again after that.
    TTimeRec time{12, 30, 15};
    auto* t = Open<TKvGridTime>('T', &time, 0, 0);
    ASSERT_NE(t, nullptr);
    TTimeRec timeOut{};
    EXPECT_TRUE(Pool().ReadValue('T', false, true, false, &timeOut, 1, 0, false, 0, 0));
    EXPECT_EQ(timeOut, time);

    TTimeStampRec stamp{2004, 5, 7, 8, 9, 10, 0};
    auto* s = Open<TKvGridTimeStamp>('S', &stamp, 0, 0);
    ASSERT_NE(s, nullptr);
    TTimeStampRec stampOut{};
    EXPECT_TRUE(Pool().ReadValue('S', false, true, false, &stampOut, 1, 0, false, 0, 0));
    EXPECT_EQ(stampOut, stamp);
    // A one-digit day, month and hour, typed as the date and time cells take them.
    s->selectAll();
    // The text has the day first and the record the year first: 1-5-2024 9:05 is read as 1 May
    // 2024, five past nine, and the seconds that weren't typed become 0.
    QTest::keyClicks(s, "1-5-2024 9:05");
    EXPECT_TRUE(Pool().ReadValue('S', false, true, false, &stampOut, 1, 0, false, 0, 0));
    EXPECT_EQ(stampOut, (TTimeStampRec{2024, 5, 1, 9, 5, 0, 0}));
}

// Moving through the open list is not yet a choice: the two Down keys go from id 12 to id 14, but
// a single change and a single acceptance are posted, after Return closes the list.
TEST_F(PoolTest, ADropDownListShowsTheChosenItemsNameAndReportsAChoiceOnceAtCloseUp) {
    std::int32_t id = 12;
    auto* list = Open<TKvGridDropDownListBox>('L', &id, 0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(f.grid->dropDownRequests, 1) << "the grid fills the list, inside the load";
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->Id(), 12);
    EXPECT_EQ(list->IdOfName("'Rug'"), 14);
    EXPECT_TRUE(Posted().empty()) << "a loaded value is no choice";
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(list->Id(), 14);
    EXPECT_EQ(Posted(),
              (std::vector<std::pair<int, KvParam>>{{KV_GRIDCELLMODIFIED, 0}, {KV_GRIDACCEPTCELL, 0}}));
    std::int32_t out = 0;
    EXPECT_TRUE(Pool().ReadValue('L', false, true, false, &out, 1, 0, false, 0, 0));
    EXPECT_EQ(out, 14);
    // Escape in the open list closes it, chooses nothing and undoes the cell through the grid.
    f.grid->messages.clear();
    list->showPopup();
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(Posted(), (std::vector<std::pair<int, KvParam>>{{KV_GRIDESCAPE, 0}}));
    // Closed, its keys belong to the grid.
    f.grid->messages.clear();
    QTest::keyClick(list, Qt::Key_Escape);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Posted(), (std::vector<std::pair<int, KvParam>>{{KV_GRIDESCAPE, 0}, {KV_GRIDDOWN, 0}}));
}

// The message's parameter is the item's position counted from 0, so 2 picks the third item, id 14.
// It reports just as a choice by hand does, and only when the selected item changes.
TEST_F(PoolTest, AnItemSelectedForTheUserClosesTheListAndReportsTheChoice) {
    std::int32_t id = 12;
    auto* list = Open<TKvGridDropDownListBox>('L', &id, 0, 0);
    ASSERT_NE(list, nullptr);
    list->showPopup();
    f.grid->messages.clear();
    CPerform(list, KV_SELECTITEM, 2);
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(list->Id(), 14);
    EXPECT_EQ(Posted(),
              (std::vector<std::pair<int, KvParam>>{{KV_GRIDCELLMODIFIED, 0}, {KV_GRIDACCEPTCELL, 0}}));
    f.grid->messages.clear();
    CPerform(list, KV_SELECTITEM, 2);
    EXPECT_TRUE(Posted().empty()) << "the same item again is no change";
}

// Only the outermost save takes a copy: the first stores 5 and the second merely counts up, so 6
// is not kept. Both restores put back 5, and the second also drops the copy, so a further restore
// leaves the 9 alone.
TEST_F(PoolTest, NestedSavesKeepTheFirstLevelsValueUntilTheLastRestore) {
    std::int32_t value = 100;
    auto* editor = Open<TKvGridIntegerFix>('N', &value, 6, 0);
    ASSERT_NE(editor, nullptr);
    editor->SetText("5");
    Pool().SaveValue(0, 1);
    editor->SetText("6");
    Pool().SaveValue(0, 1);
    editor->SetText("7");
    Pool().RestoreValue(0, 1);
    EXPECT_EQ(editor->text(), "5");
    editor->SetText("8");
    Pool().RestoreValue(0, 1);
    EXPECT_EQ(editor->text(), "5");
    editor->SetText("9");
    Pool().RestoreValue(0, 1); // nothing saved any more
    EXPECT_EQ(editor->text(), "9");
}

TEST_F(PoolTest, ADropDownCellDisplaysTheNameOfItsItem) {
    TestRecord a = MissingRecord();
    a.L = 12;
    TestRecord b = MissingRecord();
    b.L = 13;
    f.grid->Define({{'C', offsetof(TestRecord, C)}, {'L', offsetof(TestRecord, L), 0}});
    f.grid->SetRows({a, b});
    bool symbolFont = false;
    EXPECT_EQ(f.grid->CellText(0, 1, symbolFont), "Hvede");
    EXPECT_EQ(f.grid->CellText(1, 1, symbolFont), "Byg");
    // GetItem counts columns from 1 while CellText counts from 0, so item 2 is the drop-down
    // column shown as column 1. Letter L has an editor class only for sub-kind 0; with 1 the cell
    // shows ERROR instead of a name.
    f.grid->columns.GetItem(2).App.BasePrecision = 1;
    EXPECT_EQ(f.grid->CellText(1, 1, symbolFont), "ERROR");
}

TEST_F(PoolTest, WriteTextStoresATextAsTheFieldValue) {
    TestRecord r = MissingRecord();
    // Writes one text into the field at the given offset of r, as the pool does for a row buffer.
    // Later calls reuse r, so the invalid texts at the end are checked against the values stored
    // before them.
    auto write = [&](char type, const char* text, std::size_t offset, int decimals, int precision) {
        Pool().WriteText(type, QString::fromUtf8(text), static_cast<int>(offset), &r, 1, 0, false, decimals,
                         precision);
    };
    write('C', "Æblø 'x'", offsetof(TestRecord, C), 0, 20);
    EXPECT_STREQ(r.C, "\xC6"
                      "bl\xF8 'x'")
        << "stored in Windows-1252";
    write('N', "12,34", offsetof(TestRecord, N), 2, 6);
    // A number with decimals in an integer field is stored without its comma, 12,34 as 1234; the R
    // field below holds the real number itself.
    EXPECT_EQ(r.N, 1234);
    write('I', "-57", offsetof(TestRecord, I), 0, 4);
    EXPECT_EQ(r.I, -57);
    write('R', "3,25", offsetof(TestRecord, R), 2, 6);
    EXPECT_DOUBLE_EQ(r.R, 3.25);
    write('B', "ja", offsetof(TestRecord, B), 3, 0);
    EXPECT_EQ(r.B, 1 << 2) << "bit 3 set from a lower-case ja";
    write('D', "24-12-2005", offsetof(TestRecord, D), 0, 0);
    EXPECT_EQ(r.D, (TDateRec{2005, 12, 24}));
    write('U', "7", offsetof(TestRecord, U), 2, 4);
    EXPECT_EQ(r.U, 7);
    // An invalid text leaves the field; no scratch editor survives.
    write('D', "31-02-2005", offsetof(TestRecord, D), 0, 0);
    EXPECT_EQ(r.D, (TDateRec{2005, 12, 24}));
    write('N', "99999", offsetof(TestRecord, N), 0, 3);
    EXPECT_EQ(r.N, 1234) << "past the limits";
    EXPECT_EQ(Pool().EditorAt(-1, 1), nullptr);
}

// Find answers from the editors already there and obeys the same refusals as Get: nothing for a
// blank letter or for a disabled grid without force. Asking with another letter does change the
// pool, since the cell's editor is dropped.
TEST_F(PoolTest, FindGivesTheCellsEditorWithoutCreatingOne) {
    std::int32_t value = 5;
    EXPECT_EQ(Pool().Find('N', false, 1, 0, 3), nullptr);
    EXPECT_EQ(Pool().EditorAt(0, 1), nullptr) << "nothing created";
    QWidget* editor = Open<TKvGridIntegerFix>('N', &value, 3, 0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Pool().Find('N', false, 1, 0, 3), editor);
    EXPECT_EQ(Pool().Find(' ', false, 1, 0, 3), nullptr);
    f.grid->setEnabled(false);
    EXPECT_EQ(Pool().Find('N', false, 1, 0, 3), nullptr);
    f.grid->setEnabled(true);
    // Another letter for the cell drops and parks its editor.
    EXPECT_EQ(Pool().Find('C', false, 1, 0, 20), nullptr);
    EXPECT_EQ(Pool().EditorAt(0, 1), nullptr);
    // The dropped editor can still be read through the plain pointer because it is only parked and
    // marked as not in use; freeing it is left to Purge, which this test doesn't call.
    EXPECT_EQ(editor->x(), ParkedLeft);
}

} // namespace
} // namespace kvtest
