// The base grid: row height, clamped scrolling and its event, the scroll-bar decision, the rows
// a scroll repaints, the result line, the guarded events, and column resizing and moving.
#include "framework/grids/kv_grid.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/scaling.h"
#include "framework/controls/test_application.h"
#include "framework/forms/kv_basis_form.h"

namespace kv {
namespace {

// Handling one event can post others, such as a layout request that leads to a paint, so three
// rounds give the follow-up events their turn before a test looks at the result.
void Flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The overrides either answer from a field the test can set, such as resultLine or acceptEdit, or
// log the call the base grid made. MoveColumn only logs, so the columns keep their order for the
// next drag.
class TestGrid : public TKvGrid {
public:
    using TKvGrid::TKvGrid;
    void ResetPosition() override {}
    int ColWidth(int col) override { return col < static_cast<int>(widths.size()) ? widths[col] : 0; }
    void PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect) override {
        TKvGrid::PaintDataCell(row, col, notEmptyLine, rect);
        painted.push_back({row, col});
        if (!notEmptyLine)
            emptyLinePainted.insert(row);
    }
    bool HasResultLine() override { return resultLine; }
    void TitleClicked(int col) override { titleClicks.push_back(col); }
    void ColumnResized(int col, int width) override {
        resized.push_back({col, width});
        // The new width is kept, so ColWidth answers with it from now on. The index is not
        // checked: col must be a column that widths holds.
        widths[col] = width;
    }
    void MoveColumn(int from, int to, bool) override { moves.push_back({from, to}); }
    bool AcceptEditField() override { return acceptEdit; }

    // Folds the cell log into the distinct data rows, numbered from 0. Repeats vanish here, so a
    // test that cares how often a cell was painted looks at painted.size() as well.
    std::set<int> RowsPainted() const {
        std::set<int> rows;
        for (const auto& p : painted)
            rows.insert(p.first);
        return rows;
    }

    // Column 0, the fixed one, covers x 0 to 59, column 1 60 to 119, column 2 120 to 179 and
    // column 3 180 to 239; the mouse tests rely on these positions. A column beyond the list is 0
    // wide.
    std::vector<int> widths{60, 60, 60, 60};
    std::vector<std::pair<int, int>> painted;
    std::set<int> emptyLinePainted;
    bool resultLine = false;
    bool acceptEdit = true;
    std::vector<int> titleClicks;
    std::vector<std::pair<int, int>> resized;
    std::vector<std::pair<int, int>> moves;
};

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TKvBasisForm>();
        form->setObjectName("Form1");
        form->resize(400, 300);
        // The form is the grid's parent and owns it, so form.reset() in TearDown deletes both and
        // the grid must not be deleted separately.
        grid = new TestGrid(form.get());
        grid->setObjectName("G");
        grid->setGeometry(0, 0, 300, 200);
    }
    void TearDown() override {
        // The form goes first, while the hooks and the scale the test ran with are still in place;
        // resetting those afterwards keeps them out of the next test.
        form.reset();
        ResetFrameworkHooks();
        SetScalePercent(100);
    }
    // Shown on its form, started, with one title row, one fixed column and rows data rows.
    void Start(int rows, int titleRows = 1, int resultRows = 0) {
        const QRect bounds = grid->geometry();
        form->AfterConstruction();
        form->show();
        Flush();
        grid->setGeometry(bounds); // as the test placed it, whatever the form's layout did
        grid->Dimensions(titleRows, resultRows, 1, 3);
        grid->SetRowCount(rows);
        grid->TypeDefDone();
        Flush();
        ASSERT_TRUE(grid->Started());
        // repaint paints at once, so the first full picture is in the log before it is cleared,
        // and from then on the log holds only what the test itself causes.
        grid->repaint();
        grid->painted.clear();
        grid->emptyLinePainted.clear();
    }

    std::unique_ptr<TKvBasisForm> form;
    TestGrid* grid = nullptr;
};

TEST_F(GridTest, RowHeightOfTheSmallFontIs18AtNinetySixDpi) {
    EXPECT_EQ(grid->RowHeight(), 18);
}

TEST_F(GridTest, TopRowIsClampedAndAnUnchangedValueFiresNoEvent) {
    Start(40);
    int changes = 0;
    grid->OnTopLeftChanged = [&changes](QObject*) { ++changes; };
    // Top row numbers include the title rows, so with one title row the smallest is 1. The -5 is
    // clamped to 1 before it is compared with the current value, already 1, hence no event.
    grid->SetTopRow(-5);
    EXPECT_EQ(grid->TopRow(), grid->TitleRows());
    EXPECT_EQ(changes, 0);
    grid->SetTopRow(1000);
    EXPECT_EQ(grid->TopRow(), grid->MaxTopRow());
    EXPECT_GT(grid->MaxTopRow(), grid->TitleRows());
    grid->SetTopRow(5);
    grid->SetTopRow(5);
    EXPECT_EQ(changes, 2);
    // The last row lies fully inside the grid at the largest top row.
    grid->SetTopRow(grid->MaxTopRow());
    const QRect last = grid->CellRect(1, grid->TotalRows() - 1);
    EXPECT_EQ(last.height(), grid->RowHeight());
}

TEST_F(GridTest, AnExceptionInTheEventArrivesAsFatalErrorNamingTheGrid) {
    Start(40);
    grid->OnTopLeftChanged = [](QObject*) { throw std::runtime_error("boom"); };
    try {
        grid->SetTopRow(4);
        FAIL() << "no exception";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(),
                     "Original error: (G) ***** SetTopRow. FOnTopLeftChange, Unhandled App Exception: boom");
    }
    EXPECT_EQ(grid->TopRow(), 4) << "the new top row stays";
    grid->OnTopLeftChanged = [](QObject*) { throw EKvFatalErr("as is"); };
    try {
        // The value must differ from the 4 that the first part left behind, or no event would fire
        // and nothing would be thrown.
        grid->SetTopRow(6);
        FAIL() << "no exception";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "as is");
    }
}

TEST_F(GridTest, ScrollBarsFollowTheirTypesAndTheContent) {
    struct Case {
        const char* name;
        int width, height, rows;
        TGridScrollTypes horzType, vertType;
        bool horz, vert;
    };
    // Four columns of 60 pixels are 240 wide.
    const Case cases[] = {
        {"everything fits", 300, 200, 3, scNeeded, scNeeded, false, false},
        {"too many rows", 300, 200, 40, scNeeded, scNeeded, false, true},
        {"too narrow", 200, 200, 3, scNeeded, scNeeded, true, false},
        {"too narrow and long", 200, 200, 40, scNeeded, scNeeded, true, true},
        {"always, although it fits", 300, 200, 3, scAlways, scAlways, true, true},
        {"never, although it does not fit", 200, 200, 40, scNever, scNever, false, false},
        {"lower than one row", 200, 12, 40, scNeeded, scNeeded, false, false},
    };
    // One grid runs through all the cases, so each sets the types, the row count and the size
    // anew. At 18 pixels a row, 3 rows and the title take 72 of the 200 pixels, while 40 rows and
    // the title would need 738.
    Start(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->HorzScrollType = c.horzType;
        grid->VertScrollType = c.vertType;
        grid->SetRowCount(c.rows);
        grid->resize(c.width, c.height);
        // At a height of 12 not even one row of 18 pixels fits, and then scNeeded gives no bar in
        // either direction, although both rows and columns overflow.
        grid->UpdateScrollBars();
        EXPECT_EQ(grid->HorzBarShown(), c.horz);
        EXPECT_EQ(grid->VertBarShown(), c.vert);
        EXPECT_EQ(grid->HorzBar()->isVisible(), c.horz);
        EXPECT_EQ(grid->VertBar()->isVisible(), c.vert);
    }
}

TEST_F(GridTest, TheVerticalBarScrollsTheGrid) {
    Start(40);
    ASSERT_TRUE(grid->VertBarShown());
    // The bar's value is the top row number itself, title row included, with no offset in either
    // direction.
    grid->VertBar()->setValue(7);
    EXPECT_EQ(grid->TopRow(), 7);
    grid->SetTopRow(3);
    EXPECT_EQ(grid->VertBar()->value(), 3);
}

TEST_F(GridTest, ARowCutByTheBottomIsNeitherCountedNorPainted) {
    grid->resize(300, 18 * 5 + 9); // title row, four data rows and half of a fifth
    Start(40);
    grid->VertScrollType = scNever;
    grid->UpdateScrollBars();
    EXPECT_EQ(grid->VisibleRowCount(), 4);
    grid->repaint();
    EXPECT_EQ(grid->RowsPainted(), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(GridTest, AOneRowScrollRepaintsOnlyTheUncoveredRowAndTheNewTopRow) {
    Start(40);
    // With top row 1, data rows 0 to shown - 1 are in view. After the scroll to 2 they are 1 to
    // shown, so the old count is now the number of the last row.
    const int shown = grid->VisibleRowCount();
    ASSERT_GT(shown, 4);
    grid->SetTopRow(2);
    Flush();
    // Data row 1 is the new top row, the last one came into view at the bottom.
    EXPECT_EQ(grid->RowsPainted(), (std::set<int>{1, shown}));
    // Two rows of four cells, each painted exactly once; the set above would hide a second
    // painting.
    EXPECT_EQ(grid->painted.size(), 2u * 4u);
    grid->painted.clear();
    grid->SetTopRow(1);
    Flush();
    // Scrolling up: the uncovered row at the top and the old top row.
    EXPECT_EQ(grid->RowsPainted(), (std::set<int>{0, 1}));
}

// A row marked for painting before a one-row scroll is painted where it stood, and the rest of the
// picture is still copied rather than painted again.
TEST_F(GridTest, ARowMarkedBeforeAOneRowScrollLeavesTheRestCopied) {
    Start(40);
    const int shown = grid->VisibleRowCount();
    ASSERT_GT(shown, 6);
    // InvalidateRows counts display rows: row 5 under one title row is data row 4, the one that
    // turns up in the log.
    grid->InvalidateRows(5, 5);
    grid->SetTopRow(2);
    Flush();
    EXPECT_EQ(grid->RowsPainted(), (std::set<int>{1, 4, shown}));
}

TEST_F(GridTest, AColumnScrollRepaintsOnlyTheUncoveredColumns) {
    // Eight columns of 60 pixels are 480 wide in a grid of 300. Start sets up only four columns,
    // so Dimensions is called again for one fixed and seven scrolling ones, and the log is cleared
    // once more.
    grid->widths.assign(8, 60);
    Start(3);
    grid->Dimensions(1, 0, 1, 7);
    Flush();
    grid->repaint();
    grid->painted.clear();
    auto colsPainted = [this] {
        std::set<int> cols;
        for (const auto& p : grid->painted)
            cols.insert(p.second);
        return cols;
    };
    // Columns 1 to 4 show; one column to the left uncovers column 5 at the right edge.
    ASSERT_EQ(grid->LeftCol(), 1);
    grid->SetLeftCol(2);
    Flush();
    EXPECT_EQ(colsPainted(), (std::set<int>{5}));
    EXPECT_EQ(grid->painted.size(), 3u) << "one cell of each data row";
    // The picture right of x = 120 moves 30 px right: only the uncovered strip, in column 3, repaints.
    grid->painted.clear();
    // Column 2 is now leftmost at 60 to 119 and column 3 begins at 120, so the uncovered strip,
    // 120 to 149, lies within column 3.
    grid->ScrollColsPicture(120, 30);
    Flush();
    EXPECT_EQ(colsPainted(), (std::set<int>{3}));
    EXPECT_EQ(grid->painted.size(), 3u);
    // Locked, nothing moves and nothing repaints.
    grid->painted.clear();
    grid->BeginUpdate();
    grid->ScrollColsPicture(120, 30);
    Flush();
    EXPECT_TRUE(grid->painted.empty());
    grid->EndUpdate();
}

TEST_F(GridTest, InsertingOrDeletingADisplayRowMovesThePictureBelowIt) {
    Start(40);
    // The data row at the bottom of the picture while the top row is 1.
    const int lastShown = grid->VisibleRowCount() - 1;
    ASSERT_GT(lastShown, 4);
    struct Case {
        const char* name;
        bool insert;
        int top;
        int dataRow;
        std::set<int> repainted;
    };
    const Case cases[] = {
        {"insert: the new row and the one below it", true, 1, 2, {2, 3}},
        {"delete: the row that moved up and the uncovered bottom row", false, 1, 2, {2, lastShown}},
        {"below the picture: nothing", true, 1, lastShown + 5, {}},
        {"above the picture: every shown row", false, 11, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetTopRow(c.top);
        Flush();
        // The scroll's own painting must be flushed and cleared first, or it would be counted with
        // the insert or delete.
        grid->painted.clear();
        const int rows = grid->DataRows();
        const int total = grid->TotalRows();
        if (c.insert)
            grid->InsertDisplayRow(c.dataRow);
        else
            grid->DeleteDisplayRow(c.dataRow);
        Flush();
        EXPECT_EQ(grid->DataRows(), rows + (c.insert ? 1 : -1));
        EXPECT_EQ(grid->TotalRows(), total + (c.insert ? 1 : -1));
        if (c.top > 1) {
            std::set<int> all;
            // Top row 11 is data row 10, so rows 10 to 10 + lastShown are expected; the case's own
            // set is compared only when the top row is 1.
            for (int row = c.top - 1; row <= c.top - 1 + lastShown; ++row)
                all.insert(row);
            EXPECT_EQ(grid->RowsPainted(), all);
        } else {
            EXPECT_EQ(grid->RowsPainted(), c.repainted);
        }
    }
    EXPECT_EQ(grid->VertBar()->maximum(), grid->MaxTopRow()) << "the bar follows the row count";
}

TEST_F(GridTest, TheEmptyLineAndTheResultLine) {
    grid->MaintainEmptyLine = true;
    grid->resultLine = true;
    Start(5, 1, 1);
    EXPECT_EQ(grid->DataRows(), 6);
    grid->repaint();
    EXPECT_EQ(grid->emptyLinePainted, (std::set<int>{5}));
    // Far more rows than fit: the last visible row always shows the result line.
    grid->SetRowCount(60);
    for (int top : {1, 20, 1000}) {
        grid->SetTopRow(top);
        grid->painted.clear();
        grid->repaint();
        // The top row less the title row is the first data row in view. With top row 20 and n
        // visible rows the last is 19 + n - 1, and the result line takes its place.
        const int lastShown = grid->TopRow() - 1 + grid->VisibleRowCount() - 1;
        const std::set<int> rows = grid->RowsPainted();
        EXPECT_TRUE(rows.count(TKvGrid::ResultRow)) << top;
        EXPECT_FALSE(rows.count(lastShown)) << "the data row under the result line is not painted";
    }
}

TEST_F(GridTest, AClickTwiceWithinTheTimeAndTwoPixelsIsADoubleClick) {
    Start(10);
    std::chrono::milliseconds now{100000};
    grid->SetClock([&now] { return now; });
    int singles = 0;
    int doubles = 0;
    grid->OnCustomSingleClick = [&singles](QObject*) { ++singles; };
    grid->OnCustomDoubleClick = [&doubles](QObject*) { ++doubles; };
    grid->ClickOrDoubleClick(70, 40);
    now += std::chrono::milliseconds(50);
    grid->ClickOrDoubleClick(73, 40); // 3 pixels away
    EXPECT_EQ(singles, 2);
    now += std::chrono::milliseconds(50);
    // The distance is taken from the click before, not from the first: (74, 41) is 1 pixel from
    // (73, 40) each way, but 4 pixels right of the click at 70. The double click fires no single
    // click, as the later count of 3 shows.
    grid->ClickOrDoubleClick(74, 41);
    EXPECT_EQ(doubles, 1);
    now += std::chrono::milliseconds(50);
    grid->ClickOrDoubleClick(74, 41);
    EXPECT_EQ(singles, 3) << "a third quick click after a double click is a single click";
    now += std::chrono::milliseconds(QApplication::doubleClickInterval() + 1);
    grid->ClickOrDoubleClick(74, 41);
    EXPECT_EQ(singles, 4);
    EXPECT_EQ(doubles, 1);
}

// ---- column resizing and moving ----

class ColumnDragTest : public GridTest {
protected:
    void Press(int x, int y) { QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(grid, QPoint(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(x, y)); }
};

TEST_F(ColumnDragTest, ATitleDragIsAClickUpToOnePixelAndAMoveFromFour) {
    Start(10);
    struct Case {
        int distance;
        bool moving;
        std::size_t clicks, moves;
    };
    // Distances 2 and 3 are too far for a click and too short for a move. With ColMovingAllowed
    // off, even 40 pixels give neither.
    const Case cases[] = {{0, true, 1, 0},  {1, true, 1, 0},   {2, true, 0, 0}, {3, true, 0, 0},
                          {4, false, 0, 0}, {40, false, 0, 0}, {70, true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        grid->ColMovingAllowed = c.moving;
        grid->titleClicks.clear();
        grid->moves.clear();
        Press(90, 9);
        Move(90 + c.distance / 2, 9);
        Move(90 + c.distance, 9);
        Release(90 + c.distance, 9);
        EXPECT_EQ(grid->titleClicks.size(), c.clicks);
        EXPECT_EQ(grid->moves.size(), c.moves);
        EXPECT_FALSE(grid->Dragging());
    }
    // The last drag ends at x = 160, past the middle of column 2 at 150, so the column lands
    // behind it. The entry is still there because the log is cleared only when a case begins.
    EXPECT_EQ(grid->moves.at(0), (std::pair<int, int>{1, 3})) << "column 1 dropped before column 3";
}

TEST_F(ColumnDragTest, ARefusedEditFieldStartsNoMove) {
    Start(10);
    grid->acceptEdit = false;
    Press(90, 9);
    Move(160, 9);
    Release(160, 9);
    EXPECT_TRUE(grid->moves.empty());
    EXPECT_TRUE(grid->titleClicks.empty());
}

TEST_F(ColumnDragTest, ReleasingTheResizeLine30PixelsRightWidensTheColumnBy30) {
    Start(10);
    // The line between columns 1 and 2 is at x = 120, and a point just left of it finds column 1.
    // At y = 30 the pointer is in the first data row, which spans 18 to 35.
    EXPECT_EQ(grid->ResizeColAt(119, 9), 1);
    EXPECT_EQ(grid->ResizeColAt(119, 30), -1) << "only in the title rows";
    Press(119, 9);
    ASSERT_TRUE(grid->Dragging());
    Move(135, 9);
    Move(149, 9);
    Release(149, 9);
    // There is one entry although the mouse moved twice: the width is reported when the drag ends,
    // as 60 + (149 - 119) = 90.
    EXPECT_EQ(grid->resized, (std::vector<std::pair<int, int>>{{1, 90}}));
}

TEST_F(ColumnDragTest, AnyKeyEndsTheResizeAtTheLastMousePoint) {
    Start(10);
    // x = 120 is already the first pixel of column 2, yet the line still resizes column 1. The key
    // press ends the drag without a button release, and the width is 60 + (140 - 120) = 80.
    Press(120, 9);
    Move(140, 9);
    QTest::keyClick(grid, Qt::Key_Shift);
    EXPECT_FALSE(grid->Dragging());
    EXPECT_EQ(grid->resized, (std::vector<std::pair<int, int>>{{1, 80}}));
}

} // namespace
} // namespace kv
