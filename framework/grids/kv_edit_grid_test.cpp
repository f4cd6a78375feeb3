// The edit grid: the move table, refused fields, undo of a field and a row, the empty line, the
// wheel, copying a read-only cell, and a picture of the open editors.
#include "framework/grids/kv_edit_grid.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/clipboard_shortcuts.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/grid_pool.h"
#include "framework/grids/grid_test_support.h"
#include "framework/testing/layout_check.h"

namespace kvtest {
namespace {

using namespace kv;

// Columns 0 to 4 (C, I, N, R, U) and 8 (B, a check box of bit 1) are editable, the others read-only.
class TestEditGrid : public RecordGrid<TKvEditGrid> {
public:
    using RecordGrid::RecordGrid;

    // Makes the six editable columns. columns counts from 1 while cells count from 0, so cell
    // column 4 is GetItem(5) and the check box in cell column 8 is GetItem(9). The letters of
    // "CINRU" line up with columns 0 to 4.
    void DefineEditable() {
        Define(RecordColumns());
        const char* editable = "CINRU";
        for (int col = 0; col < 5; ++col) {
            TKvGridColumnApp& app = columns.GetItem(col + 1).App;
            app.EditType = editable[col];
            app.EditPrecision = col == 0 ? 20 : RecordColumns()[col].precision;
            app.EditDecimal = col == 4 ? 1 : RecordColumns()[col].decimals;
        }
        // EditDecimal is no number of decimals for a check box but the bit it sets in the field:
        // with 1 here a ticked box makes B 1.
        TKvGridColumnApp& box = columns.GetItem(9).App;
        box.EditType = 'B';
        box.EditPrecision = 0;
        box.EditDecimal = 1;
        // The grid copies the row as raw bytes for its undo, so it must know the length of the
        // whole record. A shorter length would leave the fields at the end out of a restore.
        SetRowLength(sizeof(TestRecord));
    }

    // Only notes the row. The tests read the list to see that CancelRow told the program, and how
    // many times.
    void DoCancelRow(int row) override { cancelledRows.push_back(row); }
    void DoEnterEmptyLine() override { ++emptyLineEntered; }
    // No row is locked until a test fills lockedRows. A locked row refuses editing as a whole,
    // whatever CellEditAllowed says for its cells.
    bool RowEditAllowed(int row) override { return lockedRows.count(row) == 0; }
    bool CellEditAllowed(int, int) override { return true; }
    // Points the editor straight at the field inside rows. The cast to char* makes EditOffset
    // count bytes. The pointer holds only as long as the vector keeps its storage, so rows must
    // not grow while a field is in use.
    void CellEditFieldType(int row, int col, TKvEditField& field) override {
        const TKvGridColumnApp& app = columns.GetItem(col + 1).App;
        field.EditType = app.EditType;
        field.Precision = app.EditPrecision;
        field.Decimals = app.EditDecimal;
        field.Value = row >= 0 && row < static_cast<int>(rows.size())
                          ? reinterpret_cast<char*>(&rows[static_cast<std::size_t>(row)]) + app.EditOffset
                          : nullptr;
    }
    // Gives the address of the live record, not of a copy, so what the grid restores through it
    // lands in rows, where the tests look. A row outside the vector, such as -1, gives null.
    void* GetRowPtr(int row) override {
        return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(row)]
                                                               : nullptr;
    }
    // Plays the program's verdict without looking at the value: with acceptFields false even an
    // unchanged or valid value is refused if it is handed over.
    bool CellWrite(int, int, const void*) override { return acceptFields; }
    bool AcceptRowValue(int, const void*) override { return acceptRows; }
    bool CellOmitted(int row, int col) override { return omitted.count({row, col}) != 0; }
    bool CellLeftOmitted(int row, int col) override { return leftOmitted.count({row, col}) != 0; }
    // The pairs are row first, then column. The two sets are kept apart because a cell may be
    // passed over in one direction and still be a stop in the other.
    std::set<std::pair<int, int>> omitted;
    std::set<std::pair<int, int>> leftOmitted;
    bool acceptRows = true;
    void CellModalPopup(int row, int col, const QRect&) override { popups.push_back({row, col}); }
    std::vector<std::pair<int, int>> popups;

    std::vector<int> cancelledRows;
    int emptyLineEntered = 0;
    std::set<int> lockedRows;
    bool acceptFields = true;
};

TestRecord Row(int i) {
    TestRecord r = MissingRecord();
    std::snprintf(r.C, sizeof r.C, "Mark %d", i);
    r.I = i * 100;
    r.N = i * 10;
    r.R = i + 0.5;
    r.D = {2004, 5, 7};
    return r;
}

class EditGridTest : public ::testing::Test {
protected:
    // Sets up the grid before the form is shown, so it starts with its columns, row length and
    // records in place. The tests can then move at once, without a Reload.
    void Show(int rows, bool emptyLine = false) {
        f.grid->MaintainEmptyLine = emptyLine;
        f.Show([&] {
            f.grid->DefineEditable();
            std::vector<TestRecord> records;
            for (int i = 0; i < rows; ++i)
                records.push_back(Row(i));
            f.grid->SetRows(records);
            // The empty line is one more record after those given to SetRows: Show(3, true) has
            // data in rows 0 to 2 and the empty line at index 3.
            if (emptyLine)
                f.grid->rows.push_back(MissingRecord());
        });
        ASSERT_TRUE(f.grid->Started());
    }
    // Row first, then column, as in MoveCell. {-1, -1} means there is no current cell.
    std::pair<int, int> Cell() { return {f.grid->CurrentRow(), f.grid->CurrentCol()}; }
    // Null both when no editor is open and when the open one is not a line edit, such as the check
    // box or the drop-down list. Tests of those ask for CurrentEditor and cast it themselves.
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(f.grid->CurrentEditor()); }

    GridOnForm<TestEditGrid> f{QRect(0, 0, 760, 220)};
};

TEST_F(EditGridTest, TheMoveTable) {
    Show(4);
    TestEditGrid& g = *f.grid;
    struct Case {
        const char* name;
        TKvEditGridVisitStrategi strategy;
        std::pair<int, int> from;
        int kind;
        std::pair<int, int> to;
    };
    // The grid has columns 0 to 10, of which 0 to 4 and 8 are editable. With vsEdit_NL a Right
    // from {0, 8} finds nothing to stop at in 9 and 10 and goes on to {1, 0}; from {3, 8} there is
    // no next row, and without the round-trip bit the cell stays.
    const Case cases[] = {
        {"vsEdit_NL: on to the next row's first editable cell",
         vsEdit_NL,
         {0, 8},
         TKvEditGrid::mkRight,
         {1, 0}},
        {"vsEdit_NL: the last row's last editable cell stays",
         vsEdit_NL,
         {3, 8},
         TKvEditGrid::mkRight,
         {3, 8}},
        {"vsNL_RS: Left at the first cell goes to the last", vsNL_RS, {0, 0}, TKvEditGrid::mkLeft, {3, 10}},
        {"vsAll: Right at the last column stays", vsAll, {1, 10}, TKvEditGrid::mkRight, {1, 10}},
        {"vsAll: Right", vsAll, {1, 4}, TKvEditGrid::mkRight, {1, 5}},
        {"vsEdit: Right skips read-only cells", vsEdit, {1, 4}, TKvEditGrid::mkRight, {1, 8}},
        {"vsEdit: Right at the last editable cell stays", vsEdit, {1, 8}, TKvEditGrid::mkRight, {1, 8}},
        {"vsRS: Down from the last row", vsRS, {3, 2}, TKvEditGrid::mkDown, {0, 2}},
        {"vsAll: Up from row 0 stays", vsAll, {0, 2}, TKvEditGrid::mkUp, {0, 2}},
        {"vsEdit: End", vsEdit, {2, 0}, TKvEditGrid::mkEnd, {2, 8}},
        {"vsAll: Ctrl+End", vsAll, {0, 0}, TKvEditGrid::mkCtrlEnd, {3, 10}},
        {"vsAll: Ctrl+Home", vsAll, {2, 2}, TKvEditGrid::mkCtrlHome, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start cell is entered under vsAll, so the strategy being tested can have no say in
        // where the case begins. It is set only after the start is confirmed.
        g.SetVisitStrategi(vsAll);
        ASSERT_EQ(g.MoveCell(TKvEditGrid::mkGoto, c.from.first, c.from.second), 1);
        ASSERT_EQ(Cell(), c.from);
        g.SetVisitStrategi(c.strategy);
        // The result is not compared, since some cases move and others stay. The cell reached is
        // what decides.
        g.MoveCell(c.kind);
        EXPECT_EQ(Cell(), c.to);
    }
}

TEST_F(EditGridTest, OmittedCellsArePassedOverInTheirDirection) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.SetVisitStrategi(vsNL);
    // vsNL lacks the edit bit, so read-only cells are stops here and only the two sets make a move
    // pass over a cell. From {1, 0} Right skips 1 and 2 and lands on 3, although 3 is omitted to
    // the left.
    g.omitted = {{1, 1}, {1, 2}};
    g.leftOmitted = {{1, 3}};
    struct Case {
        const char* name;
        std::pair<int, int> from;
        int kind;
        std::pair<int, int> to;
    };
    const Case cases[] = {
        {"Right passes two omitted cells", {1, 0}, TKvEditGrid::mkRight, {1, 3}},
        {"Left passes a left-omitted cell, stops on one omitted only to the right",
         {1, 4},
         TKvEditGrid::mkLeft,
         {1, 2}},
        {"Right stops on a cell omitted only to the left", {1, 2}, TKvEditGrid::mkRight, {1, 3}},
        {"Right at the row's end goes on to the next row", {0, 10}, TKvEditGrid::mkRight, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(g.MoveCell(TKvEditGrid::mkGoto, c.from.first, c.from.second), 1);
        EXPECT_EQ(g.MoveCell(c.kind), 1);
        EXPECT_EQ(Cell(), c.to);
    }
    // With every other cell omitted a move comes back to where it started and stays.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < g.ColCount(); ++col)
            if (row != 2 || col != 0)
                g.omitted.insert({row, col});
    // With both the row step and the round trip on, the search could run round the grid for ever.
    // It must end when it meets its own start cell, and it reports 0 because nothing moved.
    g.SetVisitStrategi(vsNL_RS);
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkGoto, 2, 0), 1);
    EXPECT_EQ(g.MoveCell(TKvEditGrid::mkRight), 0);
    EXPECT_EQ(Cell(), (std::pair<int, int>{2, 0}));
}

TEST_F(EditGridTest, TheProgramSetsTheCurrentRowAndColumn) {
    Show(6);
    TestEditGrid& g = *f.grid;
    // Rows are put up for acceptance in line mode only, so the refused row further down needs it.
    g.EditType = gridLine;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 2);
    g.SetCurrentRow(4);
    EXPECT_EQ(Cell(), (std::pair<int, int>{4, 2})) << "the column is kept";
    g.SetCurrentCol(0);
    EXPECT_EQ(Cell(), (std::pair<int, int>{4, 0}));
    // Only the row is refused here. Moving from column to column within row 4 would not ask for
    // it.
    g.acceptRows = false;
    g.SetCurrentRow(5);
    EXPECT_EQ(Cell(), (std::pair<int, int>{4, 0})) << "a refused row keeps the grid where it is";
    g.acceptRows = true;
    Editor()->setText("nyt");
    // Now the row would be accepted, so it is the refused field alone that holds the grid back.
    // The typed text must stay for the user to correct.
    g.acceptFields = false;
    g.SetCurrentRow(0);
    EXPECT_EQ(Cell(), (std::pair<int, int>{4, 0})) << "a refused field too";
    EXPECT_EQ(Editor()->text(), "nyt");
}

TEST_F(EditGridTest, ARowAndColumnAskedForBeforeTheStartAreEnteredByReload) {
    f.Show([&] {
        f.grid->DefineEditable();
        std::vector<TestRecord> records;
        for (int i = 0; i < 6; ++i)
            records.push_back(Row(i));
        f.grid->SetRows(records);
        // Puts the grid back to not started, so the row and column set next cannot be entered yet
        // and are only remembered.
        f.grid->ReInit();
        ASSERT_FALSE(f.grid->Started());
        f.grid->SetCurrentRow(3);
        f.grid->SetCurrentCol(2);
    });
    TestEditGrid& g = *f.grid;
    // Showing the form starts the grid but does not use up the remembered cell. It is Reload that
    // enters it and sets both values back to -1, so a later Reload does not jump there again.
    EXPECT_EQ(g.PendingRow(), 3);
    EXPECT_EQ(g.PendingCol(), 2);
    ASSERT_TRUE(g.Started());
    g.Reload();
    EXPECT_EQ(Cell(), (std::pair<int, int>{3, 2}));
    EXPECT_EQ(g.PendingRow(), -1);
    EXPECT_EQ(g.PendingCol(), -1);
}

TEST_F(EditGridTest, ALayoutChangeKeepsTheCellTheTypedValueAndTheRowAsEntered) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.EditType = gridLine;
    g.MoveCell(TKvEditGrid::mkGoto, 2, 0);
    Editor()->setText("Ny");
    // Leaving column 0 writes "Ny" into the record, so the row now differs from its original. The
    // "33" typed next is still only in the editor. The two edits check two different things below.
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkRight), 1);
    Editor()->setText("33");
    const std::function<void()> changes[] = {
        [&] { g.SetShowUnits(!g.ShowUnits()); },
        [&] { g.SetShowNormSymbols(!g.ShowNormSymbols()); },
        [&] { g.RecalcLayout(); },
        [&] { CPerform(&g, KV_GRIDRELAYOUT); },
    };
    // The changes run one after the other on the same open editor, so "33" has to survive the four
    // in a row. If a change entered the row afresh, the original would be copied from the edited
    // record and RowModified would turn false.
    for (const auto& change : changes) {
        change();
        EXPECT_EQ(Cell(), (std::pair<int, int>{2, 1}));
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->text(), "33");
        EXPECT_GE(Editor()->x(), 0);
        EXPECT_TRUE(g.RowModified()) << "the row's original still holds the row as entered";
    }
}

TEST_F(EditGridTest, ADialogLocksTheEditors) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 1);
    QWidget* editor = g.CurrentEditor();
    ASSERT_NE(editor, nullptr);
    // The lock moves the editor far to the left of the window instead of destroying it, so a
    // negative x is the sign of a parked editor throughout these tests.
    CPerform(&g, KV_DIALOGLOCK);
    EXPECT_FALSE(g.EditorsEnabled());
    EXPECT_LT(editor->x(), -950) << "parked";
    // The target cell is packed into one number, the row times 256 plus the column: 3 * 256 + 2 =
    // 770 is row 3, column 2. While locked the message is ignored; the same message after the
    // unlock moves.
    CPerform(&g, KV_GRIDGOTOCELL, 0, 3 * 256 + 2);
    EXPECT_EQ(Cell(), (std::pair<int, int>{1, 1}));
    CPerform(&g, KV_DIALOGUNLOCK);
    EXPECT_TRUE(g.EditorsEnabled());
    ASSERT_NE(g.CurrentEditor(), nullptr);
    EXPECT_GE(g.CurrentEditor()->x(), 0);
    CPerform(&g, KV_GRIDGOTOCELL, 0, 3 * 256 + 2);
    EXPECT_EQ(Cell(), (std::pair<int, int>{3, 2}));
}

TEST_F(EditGridTest, HidingClosesTheEditorAndShowingEntersTheFirstCell) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 2, 3);
    g.hide();
    // It is this message that gives up the current cell. The tests further down that hide the grid
    // without sending it find the cell's editor again when the grid is shown.
    CPerform(&g, KV_VISIBLECHANGED);
    EXPECT_EQ(Cell(), (std::pair<int, int>{-1, -1}));
    g.show();
    CPerform(&g, KV_VISIBLECHANGED);
    EXPECT_EQ(Cell(), (std::pair<int, int>{0, 0}));
}

TEST_F(EditGridTest, ShiftF10OpensTheGridsMenuAtTheCurrentCell) {
    Show(4);
    TestEditGrid& g = *f.grid;
    // The form owns the menu, so the test does not delete it.
    auto* menu = new TKvPopupMenu(f.form.get());
    menu->addAction("Vis");
    int popups = 0;
    menu->OnPopup = [&](TKvPopupMenu*) { ++popups; };
    g.SetPopupMenu(menu);
    g.MoveCell(TKvEditGrid::mkGoto, 2, 3);
    QTest::keyClick(&g, Qt::Key_F10);
    EXPECT_EQ(popups, 0) << "F10 alone is no menu key";
    QTest::keyClick(&g, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->PopupComponent(), &g);
    // CellRect takes the column first and counts rows from the top of the grid with the title rows
    // included, hence TitleRows() + 2 for data row 2.
    const QRect cell = g.CellRect(3, g.TitleRows() + 2);
    EXPECT_TRUE(QRect(g.mapToGlobal(cell.topLeft()), cell.size()).contains(menu->pos()));
    menu->hide();
    EXPECT_EQ(Cell(), (std::pair<int, int>{2, 3})) << "the right click lands on the current cell";
}

TEST_F(EditGridTest, TheEditCommandsReachTheCurrentCell) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 1);
    Editor()->setText("77");
    // The direct connection runs the command before the call returns, so the editor can be checked
    // on the next line.
    ASSERT_TRUE(InvokeEditCommand(&g, "undo", Qt::DirectConnection));
    EXPECT_EQ(Editor()->text(), "1") << "undo is the cell's undo";
    QGuiApplication::clipboard()->setText("55");
    // With the whole text selected the paste replaces it. Otherwise "55" would be put in beside
    // the "1" already there.
    Editor()->selectAll();
    ASSERT_TRUE(InvokeEditCommand(&g, "paste", Qt::DirectConnection));
    EXPECT_EQ(Editor()->text(), "55");
    Editor()->selectAll();
    ASSERT_TRUE(InvokeEditCommand(&g, "cut", Qt::DirectConnection));
    EXPECT_EQ(Editor()->text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "55");
    // A read-only cell takes no paste.
    g.MoveCell(TKvEditGrid::mkGoto, 1, 5);
    ASSERT_FALSE(g.CellEditable(1, 5));
    const TestRecord before = g.rows[1];
    InvokeEditCommand(&g, "paste", Qt::DirectConnection);
    EXPECT_EQ(std::memcmp(&g.rows[1], &before, sizeof before), 0);
}

TEST_F(EditGridTest, AClickIntoACellHandsTheClickToItsEditor) {
    Show(4);
    TestEditGrid& g = *f.grid;
    // Turns the last column, cell column 10, into a drop-down list. The change is made before the
    // cell is entered, so the editor that opens there is already the list box.
    TKvGridColumnApp& list = g.columns.GetItem(11).App;
    list.EditType = 'L';
    list.EditPrecision = 0;
    g.MoveCell(TKvEditGrid::mkGoto, 0, 0);
    // Scrolls as far right as possible to bring column 10 into view; a cell out of view has no
    // rectangle to click in.
    g.SetLeftCol(g.MaxLeftCol());
    const QRect cell = g.CellRect(10, g.TitleRows() + 1);
    ASSERT_FALSE(cell.isEmpty());
    // A single click does two things: it makes the cell current, and it is passed on to the new
    // editor, which drops its list. Without the second step the user would have to click twice.
    QTest::mouseClick(&g, Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(Cell(), (std::pair<int, int>{1, 10}));
    auto* box = qobject_cast<TKvGridDropDownListBox*>(g.CurrentEditor());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->view()->isVisible()) << "the list drops down";
    // EditorRect takes the row first, unlike CellRect. It is empty for a cell without an editor,
    // as {3, 3} shows at the end.
    EXPECT_EQ(g.Pool().EditorRect(1, 10), box->geometry());
    box->hidePopup();
    QTest::mouseClick(&g, Qt::RightButton, {}, g.CellRect(10, g.TitleRows() + 2).center());
    auto* other = qobject_cast<TKvGridDropDownListBox*>(g.CurrentEditor());
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->view()->isVisible()) << "a right click only moves";
    EXPECT_TRUE(g.Pool().EditorRect(3, 3).isEmpty());
}

TEST_F(EditGridTest, PageDownWithTheEditFlagStopsOnTheFarthestEditableRowOfThePage) {
    Show(40);
    TestEditGrid& g = *f.grid;
    // The page is worked out from the grid because the number of visible rows depends on the row
    // height.
    const int page = g.VisibleRowCount() - g.ResultRows();
    ASSERT_GT(page, 3);
    g.SetVisitStrategi(vsEdit);
    // Locks the very row a Page Down from row 0 would land on. With the edit flag the move then
    // falls back to the nearest editable row before it: if the page is 8, row 8 is locked and the
    // move ends on row 7. Page Up from there would pass the top, and stops at row 0.
    g.lockedRows = {page};
    g.MoveCell(TKvEditGrid::mkGoto, 0, 1);
    g.MoveCell(TKvEditGrid::mkPageDown);
    EXPECT_EQ(Cell(), (std::pair<int, int>{page - 1, 1}));
    g.MoveCell(TKvEditGrid::mkPageUp);
    EXPECT_EQ(Cell(), (std::pair<int, int>{0, 1}));
}

TEST_F(EditGridTest, AWheelMovesOneRowPerFullStep) {
    Show(20);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 5, 1);
    // The wheel's turn sits in the upper half of the parameter, and 120 is one full step. 240 is
    // two steps up, from row 5 to row 3.
    CPerform(&g, KV_GRIDWHEEL, static_cast<KvParam>(240) << 16);
    EXPECT_EQ(g.CurrentRow(), 3);
    // One short of a full step, so nothing moves, and the rest is not saved up. If it were, the
    // -240 sent next would leave -121, a single step, and the grid would end on row 4 instead of
    // 5.
    CPerform(&g, KV_GRIDWHEEL, static_cast<KvParam>(119) << 16);
    EXPECT_EQ(g.CurrentRow(), 3);
    QWheelEvent down(QPointF(50, 50), g.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -240), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&g, &down);
    EXPECT_EQ(g.CurrentRow(), 5);
}

TEST_F(EditGridTest, ARefusedFieldBlocksEveryMoveAndEscapeRestoresTheEnteredValue) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 1);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "1") << "1,00 without its trailing zeros";
    EXPECT_GE(editor->x(), 0) << "placed over its cell";
    editor->setText("77");
    // From here the program refuses the field. Right, Down, Goto and a click on another cell are
    // tried in turn, since each of them must first have the open field accepted.
    g.acceptFields = false;
    EXPECT_EQ(g.MoveCell(TKvEditGrid::mkRight), 0);
    EXPECT_EQ(g.MoveCell(TKvEditGrid::mkDown), 0);
    EXPECT_EQ(g.MoveCell(TKvEditGrid::mkGoto, 3, 0), 0);
    const QRect other = g.CellRect(2, g.TitleRows() + 2);
    QTest::mouseClick(&g, Qt::LeftButton, {}, other.center());
    EXPECT_EQ(Cell(), (std::pair<int, int>{1, 1}));
    ASSERT_EQ(Editor(), editor);
    EXPECT_EQ(editor->text(), "77") << "the typed value stays";
    // Escape has to work while the program still refuses values, or the user could not get out of
    // the cell. It puts back what the cell held on entry, 100, shown as "1".
    CPerform(&g, KV_GRIDESCAPE);
    EXPECT_EQ(g.rows[1].I, 100);
    EXPECT_EQ(editor->text(), "1");
    g.acceptFields = true;
    EXPECT_EQ(g.MoveCell(TKvEditGrid::mkRight), 1);
}

TEST_F(EditGridTest, EscapeUndoesTheCellAndASecondOneTheRow) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.EditType = gridLine;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 1);
    Editor()->setText("77");
    // Moving off the cell writes 7700 into the record, and coming back takes that as the cell's
    // new starting value. So cell and row now have different originals, 7700 and 100, and the two
    // Escapes can be told apart.
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkRight), 1);
    ASSERT_EQ(g.rows[1].I, 7700);
    g.MoveCell(TKvEditGrid::mkLeft);
    Editor()->setText("88");
    CPerform(&g, KV_GRIDESCAPE);
    EXPECT_EQ(Editor()->text(), "77") << "the first Escape undoes the cell";
    EXPECT_EQ(g.rows[1].I, 7700);
    CPerform(&g, KV_GRIDESCAPE);
    EXPECT_EQ(g.rows[1].I, 100) << "the second the row";
    EXPECT_EQ(Cell(), (std::pair<int, int>{1, 1}));
    // Typed into again, the next Escape is for the cell once more.
    Editor()->setText("55");
    // Tells the grid that the cell was typed in, as the test sets the text by program. This clears
    // the mark left by an earlier Escape; with the mark still set, the next Escape would go for
    // the row.
    CPerform(&g, KV_GRIDCELLMODIFIED);
    CPerform(&g, KV_GRIDESCAPE);
    EXPECT_EQ(Editor()->text(), "1");
}

TEST_F(EditGridTest, TheCellEditorHidesAndShowsWithItsGrid) {
    Show(4);
    TestEditGrid& g = *f.grid;
    TKvGridColumnApp& list = g.columns.GetItem(11).App;
    list.EditType = 'L';
    list.EditPrecision = 0;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 10);
    auto* box = qobject_cast<TKvGridDropDownListBox*>(g.CurrentEditor());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->parentWidget(), &g) << "the editor lies on the window, above the grid";
    box->showPopup();
    ASSERT_TRUE(box->isVisible());
    // Another page of the window is shown where the grid was.
    g.hide();
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->view()->isVisible()) << "its list closes too";
    g.show();
    QCoreApplication::processEvents();
    QWidget* again = g.CurrentEditor();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    // The editor's geometry is in the coordinates of its parent, not of the grid, so the grid's
    // rectangle is mapped to that parent before the two are compared.
    const QRect onGrid(g.mapTo(again->parentWidget(), QPoint(0, 0)), g.size());
    EXPECT_TRUE(onGrid.contains(again->geometry())) << "over the grid again";
}

TEST_F(EditGridTest, TheTypedValueSurvivesAScroll) {
    Show(40);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 3, 1);
    Editor()->setText("77");
    // The scroll bar's value is the top row with the title rows counted in. Two rows down still
    // leaves row 3 in view, so its editor moves along with the cell and is not parked.
    g.VertBar()->setValue(g.TopRow() + 2);
    ASSERT_EQ(g.TopRow(), g.TitleRows() + 2);
    EXPECT_EQ(Cell(), (std::pair<int, int>{3, 1}));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "77");
    EXPECT_GE(Editor()->x(), 0);
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkRight), 1);
    EXPECT_EQ(g.rows[3].I, 7700);
}

// Scrolled out of view, the cell's editor is parked with what was typed into it; entering another
// cell writes it all the same.
TEST_F(EditGridTest, AValueTypedBeforeItsCellWasScrolledOutOfViewIsWrittenWhenTheCellIsLeft) {
    Show(40);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 3, 1);
    Editor()->setText("77");
    // Ten rows down puts row 3 above the visible part, while row 12, the next cell to enter, is in
    // view.
    g.VertBar()->setValue(g.TopRow() + 10);
    ASSERT_NE(Editor(), nullptr);
    ASSERT_LT(Editor()->x(), -950) << "the editor of a cell out of view is parked";
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkGoto, 12, 1), 1);
    EXPECT_EQ(g.rows[3].I, 7700);
}

TEST_F(EditGridTest, ThePopupButtonOpensTheProgramsDialogWhenReleasedOnIt) {
    Show(4);
    TestEditGrid& g = *f.grid;
    TKvGridColumnApp& app = g.columns.GetItem(10).App; // the M column as a popup cell
    app.EditType = 'P';
    g.MoveCell(TKvEditGrid::mkGoto, 2, 9);
    QWidget* popup = g.CurrentEditor();
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->metaObject()->className(), "kv::TKvGridModalPopup");
    // The button lies at the right edge of the editor, so 4 pixels in from the right hits it and x
    // = 5 misses it.
    const QPoint button(popup->width() - 4, popup->height() / 2);
    QTest::mousePress(popup, Qt::LeftButton, {}, button);
    QTest::mouseMove(popup, QPoint(5, popup->height() / 2));
    QTest::mouseRelease(popup, Qt::LeftButton, {}, QPoint(5, popup->height() / 2));
    // Lets waiting events run first, so that a dialog opened with a delay would be noticed too.
    Flush();
    EXPECT_TRUE(g.popups.empty()) << "released outside the button";
    QTest::mouseClick(popup, Qt::LeftButton, {}, button);
    Flush();
    EXPECT_EQ(g.popups, (std::vector<std::pair<int, int>>{{2, 9}}));
}

TEST_F(EditGridTest, ACheckBoxClickIsWrittenIntoTheRowAtOnce) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 2, 8);
    QWidget* box = g.CurrentEditor();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->x(), 0);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    // The click only queues the acceptance. The record must still be unchanged here and change
    // once the events have run.
    EXPECT_EQ(g.rows[2].B, 0) << "accepted after the click's handler";
    Flush();
    EXPECT_EQ(g.rows[2].B, 1) << "bit 1, accepted without leaving the cell";
    EXPECT_EQ(Cell(), (std::pair<int, int>{2, 8}));
    // Undone, the box shows the entered state and that is written back at once too.
    CPerform(&g, KV_GRIDESCAPE);
    Flush();
    EXPECT_EQ(g.rows[2].B, 0);
    EXPECT_FALSE(qobject_cast<TKvGridCheckBox*>(box)->Checked());
}

TEST_F(EditGridTest, AGridWithoutRowsMovesNowhereAndPaints) {
    Show(0);
    TestEditGrid& g = *f.grid;
    // The moves are numbered 1 to 16 without a gap, so counting through them tries each kind, the
    // closing and refocusing ones included. Even with a target of {0, 0} given, the answer is 0.
    for (int kind = TKvEditGrid::mkRight; kind <= TKvEditGrid::mkCtrlEnd; ++kind)
        EXPECT_EQ(g.MoveCell(kind, 0, 0), 0) << kind;
    EXPECT_EQ(Cell(), (std::pair<int, int>{-1, -1}));
    g.CopyField();
    EXPECT_NO_THROW(g.repaint());
    QTest::mouseClick(&g, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(Cell(), (std::pair<int, int>{-1, -1}));
}

TEST_F(EditGridTest, AValuePastTheLimitsIsRefused) {
    Show(4);
    TestEditGrid& g = *f.grid;
    // acceptFields stays true, so it is the limit that refuses the value and not the program. Row
    // 0 starts with I = 0, which is what must be left in the record.
    g.integerAbsMax = 5000;
    g.MoveCell(TKvEditGrid::mkGoto, 0, 1);
    Editor()->setText("9000");
    EXPECT_EQ(g.MoveCell(TKvEditGrid::mkRight), 0);
    EXPECT_EQ(Cell(), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(g.rows[0].I, 0) << "the field keeps its value";
}

TEST_F(EditGridTest, CancelRowInLineModeRestoresTheRowAsEntered) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.EditType = gridLine;
    g.MoveCell(TKvEditGrid::mkGoto, 2, 1);
    // A copy taken before anything is typed. Two fields are then changed and accepted one by one,
    // so a restore of only the current cell would not match it.
    const TestRecord entered = g.rows[2];
    Editor()->setText("11");
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkRight), 1);
    Editor()->setText("22");
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkRight), 1);
    EXPECT_EQ(g.rows[2].I, 1100);
    EXPECT_EQ(g.rows[2].N, 2200);
    EXPECT_TRUE(g.RowModified());
    g.CancelRow();
    EXPECT_EQ(std::memcmp(&g.rows[2], &entered, sizeof entered), 0);
    EXPECT_FALSE(g.RowModified());
    // The program undoes its copy of the row, a stored row as a new one.
    EXPECT_EQ(g.cancelledRows, (std::vector<int>{2}));
    // The record already equals its original at this point, yet CancelRow must still call
    // DoCancelRow, so the row is noted a second time.
    g.NewRow = true;
    g.CancelRow();
    EXPECT_EQ(g.cancelledRows, (std::vector<int>{2, 2}));
}

TEST_F(EditGridTest, TheEmptyLineHasNoCurrentRow) {
    Show(3, true);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 2, 1);
    // Row 2 is the last with data, so Down enters the empty line. The current row becomes -1
    // rather than 3, the column is kept, and the program is told once.
    g.MoveCell(TKvEditGrid::mkDown);
    EXPECT_EQ(g.CurrentRow(), -1);
    EXPECT_EQ(g.CurrentCol(), 1);
    EXPECT_EQ(g.emptyLineEntered, 1);
}

TEST_F(EditGridTest, CopyOnAReadOnlyCellCopiesItsDisplayText) {
    Show(3);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 5);
    ASSERT_EQ(Cell(), (std::pair<int, int>{1, 5}));
    EXPECT_EQ(g.CurrentEditor(), nullptr);
    // Removes what an earlier test may have left, so the text found afterwards can only come from
    // CopyField.
    QGuiApplication::clipboard()->clear();
    g.CopyField();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "07-05-2004");
}

TEST_F(EditGridTest, EditMoveCopiesARecordAndRefusesNilPointers) {
    Show(2);
    TestEditGrid& g = *f.grid;
    TestRecord copy = MissingRecord();
    g.EditMove(&g.rows[1], &copy, sizeof copy);
    EXPECT_EQ(std::memcmp(&copy, &g.rows[1], sizeof copy), 0);
    std::vector<std::string> boxes;
    // Catches the error text in place of a message box. The hook holds a reference to the local
    // boxes, so it must be reset before the test ends.
    MessageHooks().error = [&](const std::string& text) { boxes.push_back(text); };
    EXPECT_THROW(g.EditMove(nullptr, &copy, sizeof copy), EAbort);
    EXPECT_THROW(g.EditMove(&g.rows[0], nullptr, sizeof copy), EAbort);
    EXPECT_EQ(boxes, (std::vector<std::string>(2, "Access Error in EditMove: Trying to copy nil pointers")));
    EXPECT_EQ(std::memcmp(&copy, &g.rows[1], sizeof copy), 0) << "the target is left as it was";
    ResetMessageHooks();
}

TEST_F(EditGridTest, DeleteCurrentRowDeletesNothingWithoutRecordsOfItsOwn) {
    Show(3);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 1);
    Editor()->setText("77");
    EXPECT_FALSE(g.DeleteCurrentRow());
    EXPECT_EQ(g.DataRows(), 3);
    EXPECT_EQ(Cell(), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(Editor()->text(), "77") << "what was typed stays";
    // "77" was never accepted, so the record still holds the 100 of row 1.
    EXPECT_EQ(g.rows[1].I, 100);
}

TEST_F(EditGridTest, KeysInTheEditorMoveTheGrid) {
    Show(4);
    TestEditGrid& g = *f.grid;
    g.MoveCell(TKvEditGrid::mkGoto, 1, 2);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // The key goes to the editor, as when a user types, and the editor passes it on to the grid.
    // The move is looked at only after the waiting events have run.
    QTest::keyClick(editor, Qt::Key_Down);
    Flush();
    EXPECT_EQ(Cell(), (std::pair<int, int>{2, 2}));
    // The editor is asked for again because the move to row 2 may have opened another one. Enter
    // on the number pad steps right, from column 2 to 3.
    QTest::keyClick(Editor(), Qt::Key_Enter, Qt::KeypadModifier);
    Flush();
    EXPECT_EQ(Cell(), (std::pair<int, int>{2, 3}));
}

// The open editor is a child of the form: a page switched away hides the grid, and the editor
// must not stay behind over the next page.
TEST_F(EditGridTest, TheOpenEditorGoesAndComesBackWithItsGrid) {
    Show(4);
    TestEditGrid& g = *f.grid;
    ASSERT_EQ(g.MoveCell(TKvEditGrid::mkGoto, 1, 2), 1);
    // Gives the grid the focus first, as on a page in use, so that the hide takes place with the
    // cell open and active.
    ASSERT_TRUE(CSetFocus(&g, true));
    Flush();
    QWidget* editor = g.CurrentEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->parentWidget(), &g) << "the editor lies on the form";
    ASSERT_TRUE(editor->isVisible());
    g.hide();
    EXPECT_FALSE(editor->isVisible());
    g.show();
    Flush();
    QWidget* again = g.CurrentEditor();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible()) << "the cell is open again";
}

// The picture of the test grid with each editor built so far open once, for a look by eye.
TEST_F(EditGridTest, RendersTheOpenEditors) {
    Show(4);
    TestEditGrid& g = *f.grid;
    f.form->resize(1060, 260);
    g.resize(1020, 220);
    // The records are filled before the editors open, since an editor loads its value from the
    // record.
    g.rows[1].B = 1;
    g.rows[0].U = 7;
    g.rows[2].L = 13;
    std::strcpy(g.rows[3].M, "Ja");
    g.rows[0].T = {12, 30, 0};
    g.rows[1].S = {2004, 5, 7, 8, 0, 0, 0};
    const char* more = "DTS";
    for (int col = 5; col < 8; ++col)
        g.columns.GetItem(col + 1).App.EditType = more[col - 5];
    g.columns.GetItem(10).App.EditType = 'P';
    g.columns.GetItem(11).App.EditType = 'L';
    for (int col = 1; col <= 11; ++col)
        g.columns.GetItem(col).Usr.Width = col == 8 ? 120 : 80;
    // The widths were written straight into the columns, so the grid has to lay itself out anew.
    // Ten columns of 80 and one of 120 make 920, which fits in the 1020 given above.
    g.RecalcLayout();
    const std::pair<int, int> cells[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 4}, {1, 8},
                                         {2, 5}, {0, 6}, {1, 7}, {3, 9}, {2, 10}};
    g.MoveCell(TKvEditGrid::mkGoto, 1, 8);
    ASSERT_NE(g.CurrentEditor(), nullptr);
    // An editor open on each of the other cells beside the current one.
    for (const auto& [row, col] : cells) {
        TKvEditField field;
        g.CellEditFieldType(row, col, field);
        // The editors are fetched from the pool directly because MoveCell keeps only one cell open
        // at a time. Note the order: the pool takes the column before the row, CellEditFieldType
        // the row before the column.
        QWidget* editor = g.Pool().GetControl(field.EditType, false, field.Value, col, row, false,
                                              field.Decimals, field.Precision);
        ASSERT_NE(editor, nullptr) << col;
        const QRect cell = g.CellRect(col, g.TitleRows() + row);
        // The editor lies on the form, so the cell's corner is mapped from grid to form
        // coordinates. It is then set 2 to the right and 2 up, 5 narrower and 3 higher: a cell of
        // 80 by 20 gets an editor of 75 by 23.
        editor->setGeometry(
            QRect(g.mapTo(f.form.get(), cell.topLeft() + QPoint(2, -2)), cell.size() + QSize(-5, 3)));
        editor->show();
        editor->raise();
    }
    Flush();
    // The editors lie over their cells of the grid, as the pool places them.
    g.setObjectName("EditGrid");
    kvtest::SaveCheckedPicture(f.form.get(), KV_GRIDS_BINARY_DIR, "grid_editors.png",
                               kvtest::LayoutExceptions().Allow("EditGrid", kvtest::Overlap));
}

} // namespace
} // namespace kvtest
