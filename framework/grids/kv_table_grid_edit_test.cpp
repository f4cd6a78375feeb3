// The table grid's acceptance and undo of fields and rows through the program's events, its
// drop-down cache, and posting before the form closes.
#include "framework/grids/kv_table_grid.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/event_loop_guard.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_filter.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/property_sheet_test_support.h"
#include "framework/grids/table_grid_test_support.h"

namespace kvtest {
namespace {

using namespace kv;

class TableGridEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        f.Numbered(4);
    }
    void TearDown() override { MessageHooks().error = nullptr; }

    TKvTableGrid& g() { return *f.grid; }
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(g().CurrentEditor()); }
    void Goto(int row, int col) { ASSERT_EQ(g().MoveCell(TKvEditGrid::mkGoto, row, col), 1); }

    TableGridOnForm f;
    std::vector<std::string> errors;
};

TEST_F(TableGridEditTest, ARealThatShowsTheSameKeepsItsStoredBytesAndFiresNothing) {
    // A stored value a hair above 2.5 that shows as 2,50 with two decimals.
    const double stored = std::nextafter(2.5, 3.0);
    f.rows[1].R = stored;
    struct Call {
        int rowNo, idxNo;
        double now, before;
    };
    std::vector<Call> calls;
    g().OnNewValue = [&](void* newData, const void* orgData, int rowNo, int idxNo, bool& accept) {
        calls.push_back(
            {rowNo, idxNo, static_cast<TestRecord*>(newData)->R, static_cast<const TestRecord*>(orgData)->R});
        accept = true;
    };
    f.Show();
    Goto(1, 3);
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("2,5");
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkRight), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(std::memcmp(&f.rows[1].R, &stored, sizeof stored), 0) << "the 8 bytes unchanged";
    Goto(1, 3);
    Editor()->setText("3,25");
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkRight), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rowNo, 2);
    EXPECT_EQ(calls[0].idxNo, 4);
    EXPECT_EQ(calls[0].now, 3.25);
    EXPECT_EQ(calls[0].before, stored);
    EXPECT_EQ(f.rows[1].R, 3.25);
}

// What the user types into a cell is what the row holds, or it is refused with a box and stays in
// the cell for correction while the row keeps its value. The columns: a whole-number column
// "Tal Heltal" formatted "#######" (0 to 9 999 999, grid column 1), a fixed-point "Fast" with two
// decimals under the same head line (column 2), a real "Real" with two decimals from 0 to 1000
// (column 3), and the time stamp "Stempel" (column 7).
class TypedCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameworkHooks().beep = [this] { ++beeps; };
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        f.Numbered(3);
        f.columns = [this](TKvGridColumnArray& gca) {
            DefineRecordColumns(gca);
            Limit(gca.GetItem(2), 7, 0, 0, 9999999);
            Limit(gca.GetItem(4), 8, realDecimals, 0, 1000);
            gca.GetItem(8).App.EditType = 'S';
        };
    }
    void TearDown() override { MessageHooks().error = nullptr; }

    static void Limit(TKvGridColumn& c, int precision, int decimals, double lo, double hi) {
        c.App.BasePrecision = c.App.EditPrecision = precision;
        c.App.BaseDecimal = c.App.EditDecimal = decimals;
        c.App.AbsMin = c.Usr.NormMin = lo;
        c.App.AbsMax = c.Usr.NormMax = hi;
        c.App.CheckLimits = c.App.OwnLimits = true;
    }
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(f.grid->CurrentEditor()); }
    // Types into the cell as the user does, over its whole value, and leaves it to the right; the
    // move's answer (0 when the cell was refused).
    int TypeOver(int row, int col, const char* typed) {
        EXPECT_EQ(f.grid->MoveCell(TKvEditGrid::mkGoto, row, col), 1);
        QLineEdit* editor = Editor();
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr)
            return -1;
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(typed));
        typedText = editor->text().toStdString();
        return f.grid->MoveCell(TKvEditGrid::mkRight);
    }

    TableGridOnForm f;
    int realDecimals = 2;
    int beeps = 0;
    std::vector<std::string> errors;
    std::string typedText;
};

TEST_F(TypedCellTest, ANumberTypedIsStoredAsTypedOrRefusedWithItsBoxAndKeptInTheCell) {
    const std::string range = "Tallet er uden for det tilladte værdiområde";
    struct Case {
        int col;
        const char* typed;
        double stored; // the row's value afterwards; what it held when the cell is refused
        const char* box;
    };
    const Case cases[] = {
        {3, "a5", 5, nullptr},      // a refused letter keeps the selection: 5 replaces 1,50
        {3, "7,5", 7.5, nullptr},   // the decimal comma
        {3, "7.5", 7.5, nullptr},   // a point typed is the decimal separator too
        {3, "0,5", 0.5, nullptr},
        {3, "-5", 1.5, "range"},    // below the minimum 0: never 51,5 nor 5
        {1, "1234567", 1234567, nullptr},
        {1, "-500", 100, "range"},  // never 500
        {1, "12,5", 100, "whole"},  // never 125
        {1, "12.5", 100, "whole"},
        {1, "99999999", 100, "range"}, // never 9999999
        // A decimal beyond the column's is refused with its box, never dropped with a beep; the
        // box names the column with the head line it stands under.
        {3, "1,505", 1.5, "Kolonnen \"Real\" tager højst 2 decimaler"},
        {2, "1,505", 10, "Kolonnen \"Tal Fast\" tager højst 2 decimaler"},
    };
    f.Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        errors.clear();
        f.rows[1] = NumberedRecord(1);
        f.grid->RefreshRecord(2);
        const int moved = TypeOver(1, c.col, c.typed);
        const double stored = c.col == 3 ? f.rows[1].R : c.col == 2 ? f.rows[1].N : f.rows[1].I;
        EXPECT_EQ(stored, c.stored);
        if (c.box == nullptr) {
            EXPECT_EQ(moved, 1);
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        EXPECT_EQ(moved, 0) << "the refused cell keeps the user";
        const std::string box = c.box;
        const std::string expected = box == "range"   ? range
                                     : box == "whole" ? "Kolonnen \"Tal Heltal\" tager kun hele tal"
                                                      : box;
        EXPECT_EQ(errors, std::vector<std::string>{expected});
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->text().toStdString(), typedText) << "kept for correction";
        EXPECT_EQ(typedText, std::string(c.typed) == "12.5" ? "12,5" : c.typed);
        f.grid->CancelField();
    }
}

TEST_F(TypedCellTest, ARealColumnWithoutDecimalsRefusesAFractionRatherThanRunTheDigitsTogether) {
    realDecimals = 0;
    f.Show();
    EXPECT_EQ(TypeOver(1, 3, "7,5"), 0);
    EXPECT_EQ(f.rows[1].R, 1.5) << "never 75";
    EXPECT_EQ(errors, std::vector<std::string>{"Kolonnen \"Real\" tager kun hele tal"});
    ASSERT_NE(Editor(), nullptr) << "the refused cell keeps its editor";
    EXPECT_EQ(Editor()->text(), "7,5");
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "8");
    EXPECT_EQ(f.grid->MoveCell(TKvEditGrid::mkRight), 1);
    EXPECT_EQ(f.rows[1].R, 8);
}

TEST_F(TypedCellTest, ATextColumnTakesAtMostItsLengthAndEachCharacterBeyondIsHeard) {
    f.Show();
    const std::string typed(47, 'x');
    ASSERT_EQ(f.grid->MoveCell(TKvEditGrid::mkGoto, 1, 0), 1);
    Editor()->selectAll();
    QTest::keyClicks(Editor(), QString::fromStdString(typed));
    EXPECT_EQ(f.grid->MoveCell(TKvEditGrid::mkRight), 1);
    EXPECT_EQ(std::string(f.rows[1].C), std::string(20, 'x')) << "the column takes 20 characters";
    EXPECT_EQ(beeps, 2 * 27) << "every character cut is heard (the refusal's beep and the rule's)";
}

TEST_F(TypedCellTest, ATimeStampTypedWithItsSeparatorsIsStoredWithoutABeep) {
    f.Show();
    EXPECT_EQ(TypeOver(1, 7, "30-04-2024 10:20:30"), 1);
    EXPECT_EQ(typedText, "30-04-2024 10:20:30");
    const TTimeStampRec& s = f.rows[1].S;
    EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second}),
              (std::vector<int>{2024, 4, 30, 10, 20, 30}));
    EXPECT_EQ(beeps, 0);
}

TEST_F(TypedCellTest, TabWritesTheCellAndGoesToTheNextAsTheKeypadsEnterDoes) {
    EnsureFrameworkFilter();
    f.Show();
    f.form->activateWindow();
    ASSERT_EQ(f.grid->MoveCell(TKvEditGrid::mkGoto, 1, 3), 1);
    Editor()->setFocus();
    Flush();
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "3,25");
    QTest::keyClick(Editor(), Qt::Key_Tab);
    Flush();
    EXPECT_EQ(f.rows[1].R, 3.25) << "written at once, not when the row is posted";
    EXPECT_EQ(f.grid->CurrentCol(), 4);
    EXPECT_EQ(f.grid->CurrentRow(), 1);
    ASSERT_NE(f.grid->CurrentEditor(), nullptr);
    QTest::keyClick(f.grid->CurrentEditor(), Qt::Key_Tab, Qt::ShiftModifier);
    Flush();
    EXPECT_EQ(f.grid->CurrentCol(), 3);
}

// Return of the main keyboard writes the cell and leaves the editor open on it.
TEST_F(TypedCellTest, ReturnWritesTheCellAndStaysInIt) {
    EnsureFrameworkFilter();
    f.Show();
    f.form->activateWindow();
    ASSERT_EQ(f.grid->MoveCell(TKvEditGrid::mkGoto, 1, 3), 1);
    Editor()->setFocus();
    Flush();
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "3,25");
    QTest::keyClick(Editor(), Qt::Key_Return);
    Flush();
    EXPECT_EQ(f.rows[1].R, 3.25);
    EXPECT_EQ(f.grid->CurrentCol(), 3);
    EXPECT_EQ(f.grid->CurrentRow(), 1);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "3,25");
}

// A date or time-stamp cell reached by the keys takes the digits typed at once, as one reached
// by a click does: its editor opens with the caret on the first place of its text.
TEST_F(TypedCellTest, ADateAndATimeStampReachedByTabOrRightStoreWhatIsTyped) {
    EnsureFrameworkFilter();
    f.columns = [](TKvGridColumnArray& gca) {
        DefineRecordColumns(gca);
        gca.GetItem(5).App.EditType = ' ';
        gca.GetItem(6).App.EditType = 'D';
        gca.GetItem(7).App.EditType = ' ';
        gca.GetItem(8).App.EditType = 'S';
        for (int k = 9; k <= gca.Count(); ++k)
            gca.GetItem(k).App.EditType = ' ';
    };
    auto* next = new TKvEdit(f.form.get());
    next->setObjectName("edNext");
    next->setGeometry(10, f.grid->geometry().bottom() + 8, 80, 20);
    f.grid->SetVisitStrategi(vsEdit); // real, date, time stamp: the editable cells side by side
    f.Show();
    f.form->activateWindow();
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Right}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Right");
        f.rows[1] = NumberedRecord(1);
        f.rows[1].D = MissingDate;
        f.grid->RefreshRecord(2);
        ASSERT_EQ(f.grid->MoveCell(TKvEditGrid::mkGoto, 1, 3), 1);
        Editor()->setFocus();
        Flush();
        Editor()->selectAll();
        QTest::keyClick(Editor(), key);
        Flush();
        ASSERT_EQ(f.grid->CurrentCol(), 5);
        ASSERT_NE(Editor(), nullptr);
        QTest::keyClicks(Editor(), "15032004");
        EXPECT_EQ(Editor()->text().toStdString(), "15-03-2004");
        QTest::keyClick(Editor(), key);
        Flush();
        EXPECT_EQ(f.rows[1].D, (TDateRec{2004, 3, 15}));
        ASSERT_EQ(f.grid->CurrentCol(), 7);
        ASSERT_NE(Editor(), nullptr);
        QTest::keyClicks(Editor(), "30-04-2024 10:20:30");
        EXPECT_EQ(Editor()->text().toStdString(), "30-04-2024 10:20:30");
        QTest::keyClick(Editor(), Qt::Key_Tab);
        Flush();
        const TTimeStampRec& s = f.rows[1].S;
        EXPECT_EQ((std::vector<int>{s.year, s.month, s.day, s.hour, s.minute, s.second}),
                  (std::vector<int>{2024, 4, 30, 10, 20, 30}));
        EXPECT_EQ(beeps, 0);
    }
}

// Under the program's main form the grid, not its cell editor, is the current control; Tab from
// the editor still writes the cell and goes to the next one.
TEST_F(TypedCellTest, TabUnderTheProgramsMainFormWritesTheCellAndGoesToTheNext) {
    EnsureFrameworkFilter();
    const StandInMainForm mainForm;
    f.Show();
    f.form->activateWindow();
    ASSERT_EQ(f.grid->MoveCell(TKvEditGrid::mkGoto, 1, 3), 1);
    Editor()->setFocus();
    Flush();
    ASSERT_EQ(CurrentControl(), f.grid);
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "3,25");
    QTest::keyClick(Editor(), Qt::Key_Tab);
    Flush();
    EXPECT_EQ(f.rows[1].R, 3.25);
    EXPECT_EQ(f.grid->CurrentCol(), 4);
    EXPECT_EQ(f.grid->CurrentRow(), 1);
}

// A refused value keeps the user in the cell with one box; from the grid's last cell Tab writes
// the value and goes on to the next control.
TEST_F(TypedCellTest, TabKeepsARefusedCellAndLeavesTheGridAfterItsLastCell) {
    EnsureFrameworkFilter();
    f.columns = [](TKvGridColumnArray& gca) {
        DefineRecordColumns(gca);
        Limit(gca.GetItem(4), 8, 2, 0, 1000);
        for (int k = 5; k <= gca.Count(); ++k)
            gca.GetItem(k).App.EditType = ' ';
    };
    auto* next = new TKvEdit(f.form.get());
    next->setObjectName("edNext");
    next->setGeometry(10, f.grid->geometry().bottom() + 8, 80, 20);
    f.grid->SetVisitStrategi(vsEdit); // the moves stop at editable cells only
    f.Show();
    f.form->activateWindow();
    ASSERT_EQ(f.grid->MoveCell(TKvEditGrid::mkGoto, 1, 3), 1);
    Editor()->setFocus();
    Flush();
    Editor()->selectAll();
    QTest::keyClicks(Editor(), "-5");
    QTest::keyClick(Editor(), Qt::Key_Tab);
    Flush();
    EXPECT_EQ(errors, std::vector<std::string>{"Tallet er uden for det tilladte værdiområde"});
    EXPECT_EQ(f.grid->CurrentCol(), 3);
    EXPECT_EQ(f.rows[1].R, 1.5);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "-5");

    Editor()->selectAll();
    QTest::keyClicks(Editor(), "4,75");
    QTest::keyClick(Editor(), Qt::Key_Tab);
    Flush();
    EXPECT_EQ(f.rows[1].R, 4.75) << "written, though no cell follows";
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(TableGridEditTest, ARefusedCheckBoxShowsItsOldStateAndTheWholeFieldIsRestored) {
    struct Case {
        const char* name;
        int offset;
        int bit;
    };
    // Bit 20 lies in the upper half of the integer: restoring two bytes would keep it set.
    const Case cases[] = {{"a bit above 16", offsetof(TestRecord, B), 20},
                          {"a J/N character", offsetof(TestRecord, M), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableGridOnForm local;
        local.Numbered(3);
        local.rows[1].B = 0x00010001;
        std::memcpy(local.rows[1].M, "N\0xy", 5);
        local.columns = [&](TKvGridColumnArray& gca) {
            DefineRecordColumns(gca);
            TKvGridColumnApp& box = gca.GetItem(9).App;
            box.ShowOffset = box.EditOffset = c.offset;
            box.BaseDecimal = box.EditDecimal = c.bit;
        };
        int refusals = 0;
        local.grid->OnNewValue = [&](void*, const void*, int, int idxNo, bool& accept) {
            accept = idxNo != 9;
            refusals += accept ? 0 : 1;
        };
        local.Show();
        const TestRecord before = local.rows[1];
        ASSERT_EQ(local.grid->MoveCell(TKvEditGrid::mkGoto, 1, 8), 1);
        auto* box = qobject_cast<TKvGridCheckBox*>(local.grid->CurrentEditor());
        ASSERT_NE(box, nullptr);
        ASSERT_FALSE(box->Checked());
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        Flush();
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(std::memcmp(&local.rows[1], &before, sizeof before), 0);
        auto* shown = qobject_cast<TKvGridCheckBox*>(local.grid->CurrentEditor());
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->Checked()) << "the old state at once";
        EXPECT_EQ(local.grid->MoveCell(TKvEditGrid::mkRight), 1) << "nothing left to refuse";
    }
}

TEST_F(TableGridEditTest, RowAcceptanceFiresOnlyForAChangedOrNewRow) {
    g().EditType = gridLine;
    std::vector<int> rows;
    std::vector<int> targets;
    bool acceptRows = true;
    g().OnEntityValue = [&](void* newData, const void* orgData, int rowNo, bool& accept) {
        rows.push_back(rowNo);
        targets.push_back(g().MoveTargetDataNo());
        EXPECT_NE(newData, orgData);
        accept = acceptRows;
    };
    std::vector<int> cancelled;
    g().OnCancelRow = [&](int rowNo) { cancelled.push_back(rowNo); };
    f.Show();
    Goto(0, 1);
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkDown), 1);
    EXPECT_TRUE(rows.empty()) << "an unchanged row";
    Editor()->setText("9");
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkDown), 1);
    EXPECT_EQ(rows, (std::vector<int>{2}));
    EXPECT_EQ(targets, (std::vector<int>{3})) << "where the user is going";
    EXPECT_EQ(g().MoveTargetDataNo(), -1);
    EXPECT_EQ(f.rows[1].I, 900);

    // A new row that the program refuses stays new; CancelRow fires OnCancelRow.
    f.rows.push_back(NumberedRecord(7));
    g().AddRecord(f.rows.data(), 5, true);
    ASSERT_EQ(g().CurrentDataNo(), 5);
    ASSERT_TRUE(g().NewRow);
    rows.clear();
    acceptRows = false;
    EXPECT_EQ(g().MoveCell(TKvEditGrid::mkUp), 0);
    EXPECT_EQ(rows, (std::vector<int>{5})) << "a new row is asked for even unchanged";
    EXPECT_EQ(g().CurrentDataNo(), 5);
    EXPECT_TRUE(g().NewRow);
    EXPECT_EQ(CPerform(&g(), KV_POSTEDIT), -1);
    g().CancelRow();
    EXPECT_EQ(cancelled, (std::vector<int>{5}));
    acceptRows = true;
    EXPECT_EQ(CPerform(&g(), KV_POSTEDIT), 1);
    EXPECT_FALSE(g().NewRow);
}

TEST_F(TableGridEditTest, AProgramThatHandsOverANewBlockWhileAcceptingARowLeavesTheGridSound) {
    g().EditType = gridLine;
    std::vector<TestRecord> reloaded;
    g().OnEntityValue = [&](void* newData, const void*, int rowNo, bool& accept) {
        // The program stores the row and reads its records back into a new block.
        f.rows[static_cast<std::size_t>(rowNo - 1)] = *static_cast<const TestRecord*>(newData);
        reloaded = f.rows;
        g().SetData(reloaded.data(), sizeof(TestRecord), true, static_cast<int>(reloaded.size()));
        accept = true;
    };
    f.Show();
    Goto(1, 1);
    Editor()->setText("8");
    g().MoveCell(TKvEditGrid::mkDown);
    f.Start(); // the first paint starts the grid again, moving its editors
    EXPECT_EQ(g().Data(), reloaded.data());
    EXPECT_EQ(reloaded[1].I, 800);
    EXPECT_EQ(g().RowCount(), 4);
    ASSERT_GE(g().CurrentRow(), 0);
    EXPECT_EQ(g().GetRowPtr(g().CurrentRow()), &reloaded[static_cast<std::size_t>(g().CurrentDataNo() - 1)]);
    EXPECT_EQ(g().SelfCloseNesting(), 0);
    Goto(2, 1);
    Editor()->setText("5");
    EXPECT_EQ(g().MoveCell(TKvEditGrid::mkUp), 1);
    EXPECT_EQ(reloaded[2].I, 500) << "edits go into the new block";
}

TEST_F(TableGridEditTest, CancelRowRestoresTheRowAsEnteredAfterAcceptedFields) {
    g().EditType = gridLine;
    f.Show();
    Goto(2, 1);
    Editor()->setText("5");
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkRight), 1);
    Editor()->setText("6");
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkRight), 1);
    EXPECT_EQ(f.rows[2].I, 500);
    EXPECT_EQ(f.rows[2].N, 600);
    g().CancelRow();
    EXPECT_EQ(f.rows[2].I, 200);
    EXPECT_EQ(f.rows[2].N, 20);
    EXPECT_EQ(g().CurrentDataNo(), 3);
}

// A value the program was given and then undone is given back to the program: Escape after Return
// gives it the cell's value from before the edit; CancelRow, after cells were left, tells it the
// row is undone.
TEST_F(TableGridEditTest, AnUndoneValueIsGivenBackToTheProgram) {
    g().EditType = gridLine;
    struct Call {
        int idxNo;
        int now, before;
    };
    std::vector<Call> calls;
    g().OnNewValue = [&](void* newData, const void* orgData, int, int idxNo, bool& accept) {
        auto value = [idxNo](const void* row) {
            const auto* r = static_cast<const TestRecord*>(row);
            return idxNo == 2 ? r->I : r->N;
        };
        calls.push_back({idxNo, value(newData), value(orgData)});
        accept = true;
    };
    std::vector<int> cancelled;
    g().OnCancelRow = [&](int rowNo) { cancelled.push_back(rowNo); };
    f.Show();
    Goto(2, 1);
    Editor()->setText("5");
    ASSERT_EQ(CPerform(&g(), KV_GRIDACCEPTCELL), 1);
    ASSERT_EQ(calls.size(), 1u);
    CPerform(&g(), KV_GRIDESCAPE);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].idxNo, 2);
    EXPECT_EQ(calls[1].now, 200);
    EXPECT_EQ(calls[1].before, 500);
    EXPECT_EQ(f.rows[2].I, 200);

    calls.clear();
    Editor()->setText("5");
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkRight), 1);
    Editor()->setText("6");
    ASSERT_EQ(CPerform(&g(), KV_GRIDACCEPTCELL), 1);
    ASSERT_EQ(calls.size(), 2u);
    g().CancelRow();
    EXPECT_EQ(calls.size(), 2u) << "the row is undone whole, with OnCancelRow";
    EXPECT_EQ(cancelled, (std::vector<int>{3}));
    EXPECT_EQ(f.rows[2].I, 200);
    EXPECT_EQ(f.rows[2].N, 20);
}

TEST_F(TableGridEditTest, TheSameColumnAndRecordFetchTheirListOnce) {
    int fetches = 0;
    g().OnGetDropDownData = [&](const void*, int, int idxNo, TKvDropDownList& list) {
        ++fetches;
        EXPECT_EQ(idxNo, 11);
        list = {{"Hvede", 1}, {"Byg", 2}};
    };
    f.Show();
    TKvDropDownList list;
    fetches = 0;
    g().FieldDropDownListIdx(1, 10, list);
    g().FieldDropDownListIdx(1, 10, list);
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(list.size(), 2u);
    g().ResetDropDownCache();
    g().FieldDropDownListIdx(1, 10, list);
    EXPECT_EQ(fetches, 2);
    g().FieldDropDownListIdx(2, 10, list);
    EXPECT_EQ(fetches, 3) << "another record";
    f.rows[2].L = 2;
    g().FieldDropDownListIdx(2, 10, list);
    EXPECT_EQ(fetches, 4) << "the record changed";
    bool symbolFont = false;
    EXPECT_EQ(g().CellText(2, 10, symbolFont), "Byg");
}

TEST_F(TableGridEditTest, PostingAnswersForTheFormWhichStaysOpenWhenTheRowIsRefusedOrItsHandlerRaises) {
    g().EditType = gridLine;
    enum { accept, refuse, raise } answer = accept;
    g().OnEntityValue = [&](void*, const void*, int, bool& ok) {
        if (answer == raise)
            throw std::runtime_error("database gone");
        ok = answer == accept;
    };
    std::vector<std::string> shown;
    FrameworkHooks().applicationException = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            shown.push_back(e.what());
        }
    };
    f.Show();
    g().MoveCell(TKvEditGrid::mkClose);
    EXPECT_EQ(CPerform(&g(), KV_POSTEDIT), 1) << "no editor";
    Goto(1, 1);
    Editor()->setText("3");
    answer = refuse;
    EXPECT_EQ(CPerform(&g(), KV_POSTEDIT), -1);
    // The close test asks the grid; whoever closes the form asks it from the event loop.
    const auto mayClose = [&] {
        return AskFromEventLoop([&] { return CPerform(f.form.get(), KV_CANCLOSE) != 0; });
    };
    EXPECT_FALSE(mayClose());
    EXPECT_EQ(g().CurrentDataNo(), 2);
    EXPECT_TRUE(shown.empty());
    answer = raise;
    EXPECT_FALSE(mayClose());
    EXPECT_TRUE(f.form->isVisible());
    EXPECT_EQ(g().SelfCloseNesting(), 0) << "the grid's own state is put back";
    EXPECT_FALSE(g().StoringRow());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("database gone"), std::string::npos);
    // The grid goes on: the next acceptance is asked again and may succeed.
    answer = accept;
    EXPECT_TRUE(mayClose());
    EXPECT_EQ(f.rows[1].I, 300);
    EXPECT_EQ(g().MoveCell(TKvEditGrid::mkDown), 1);
}

TEST_F(TableGridEditTest, TheGridAnswersTheFormsQuestionsAndTheListEditorsRequest) {
    f.Show();
    EXPECT_EQ(CPerform(&g(), KV_GETEDITGRID), reinterpret_cast<KvParam>(static_cast<QWidget*>(&g())));
    EXPECT_EQ(CPerform(&g(), KV_HASSETUP), 1);
    g().IgnoreSetup = true;
    EXPECT_EQ(CPerform(&g(), KV_HASSETUP), 0);
    EXPECT_EQ(TKvBasisForm::CurrentEditGrid(f.form.get()), &g());
    int fetches = 0;
    g().OnGetDropDownData = [&](const void* data, int rowNo, int, TKvDropDownList& list) {
        ++fetches;
        EXPECT_EQ(data, &f.rows[2]);
        EXPECT_EQ(rowNo, 3);
        list = {{"Rug", 14}};
    };
    // KV_GRIDPOPUP: the grid's menu at the screen point, else the form's when it pops up by itself.
    auto* formMenu = new TKvPopupMenu(f.form.get());
    formMenu->addAction("Formens");
    formMenu->SetAutoPopup(true);
    f.form->SetPopupMenu(formMenu);
    CPerform(&g(), KV_GRIDPOPUP, 40, 50);
    EXPECT_TRUE(formMenu->isVisible());
    EXPECT_EQ(formMenu->PopupComponent(), &g());
    formMenu->hide();
    auto* gridMenu = new TKvPopupMenu(f.form.get());
    gridMenu->addAction("Gitterets");
    g().SetPopupMenu(gridMenu);
    CPerform(&g(), KV_GRIDPOPUP, 40, 50);
    EXPECT_TRUE(gridMenu->isVisible());
    EXPECT_FALSE(formMenu->isVisible());
    gridMenu->hide();

    TKvGridDropDownListBox request(f.form.get());
    request.Link.Row = 2;
    request.Link.Col = 10;
    CPerform(&g(), KV_GRIDCOLUMNLIST, 0, reinterpret_cast<KvParam>(&request));
    EXPECT_EQ(fetches, 1);
    ASSERT_EQ(request.PendingList.size(), 1u);
    EXPECT_EQ(request.PendingList[0].second, 14);
}

} // namespace
} // namespace kvtest
