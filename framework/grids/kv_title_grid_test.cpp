// The title grid through a table grid on a form: title boxes over their groups, right clicks,
// widths and moves of columns, the column's own limits, and the empty line and a pending sort.
#include "framework/grids/kv_title_grid.h"

#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/kv_perform.h"
#include "framework/grids/table_grid_test_support.h"

namespace kvtest {
namespace {

using namespace kv;

// Drives a live grid through its own calls and checks what a user would see in a grabbed picture
// or what the program's events are told. Every test starts from a fresh form with four numbered
// records; it first changes records, columns or events, then calls f.Show(), and then clicks,
// moves, sorts or asks. Two ways of counting meet here: cells and positions such as CellRect() and
// ColWidth() count columns from 0, while SetColumnWidth() and the events' column numbers count
// from 1. Title rows come before the data rows in CellRect(), so a data row is reached by adding
// TitleRows().
class TitleGridTest : public ::testing::Test {
protected:
    // The hook is shared by the whole program and captures this fixture, so TearDown() must clear
    // it before the fixture is destroyed.
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        f.Numbered(4);
    }
    void TearDown() override { MessageHooks().error = nullptr; }

    TKvTableGrid& g() { return *f.grid; }
    // Gives the records in display order, numbered from 1 by their place in f.rows: {4, 3, 2, 1}
    // means that the last record is on top. The records themselves stay where they are; the row
    // mapping is what a sort changes.
    std::vector<int> Shown() {
        std::vector<int> shown;
        for (int row = 0; row < g().RowCount(); ++row)
            shown.push_back(g().RowToData(row) + 1);
        return shown;
    }

    TableGridOnForm f;
    std::vector<std::string> errors;
};

TEST_F(TitleGridTest, ASuperCaptionsBoxSpansItsGroupAndAGroupWithoutCaptionsBothTitleRows) {
    f.Show();
    const QImage picture = g().grab().toImage();
    const int rowHeight = g().RowHeight();
    // "Tal" spans columns 1 and 2 in title row 0: no box edge where column 1 ends.
    const QRect first = g().CellRect(1, 0);
    const QRect second = g().CellRect(2, 0);
    ASSERT_EQ(first.right() + 1, second.left());
    // Sampled a little below the middle of the row and one pixel in from the cell's right side,
    // where a box draws its black edge.
    const int y = rowHeight / 2 + 3;
    EXPECT_NE(picture.pixelColor(first.right() - 1, y), QColor(Qt::black)) << "inside the span";
    EXPECT_EQ(picture.pixelColor(second.right() - 1, y), QColor(Qt::black)) << "the span's right edge";
    // Under it the captions have boxes of their own.
    EXPECT_EQ(picture.pixelColor(first.right() - 1, rowHeight + y), QColor(Qt::black));
    // "Real" has no caption: one box from the top of row 0 to the bottom of row 1.
    const QRect real = g().CellRect(3, 0);
    // With a row height of 20 a box of row 0 alone would have its bottom edge at y 18; the joined
    // box has it at y 38.
    EXPECT_NE(picture.pixelColor(real.center().x(), rowHeight - 2), QColor(Qt::black))
        << "no bottom edge in row 0";
    EXPECT_EQ(picture.pixelColor(real.center().x(), 2 * rowHeight - 2), QColor(Qt::black));
}

TEST_F(TitleGridTest, AGroupPartlyScrolledOutMarksTheSideItsColumnsLieOn) {
    f.Show();
    // Dark pixels in a strip at the left or right end of a title cell of row 0.
    auto ink = [&](int col, bool left) {
        const QImage picture = g().grab().toImage();
        const QRect cell = g().CellRect(col, 0);
        // The strip is 8 pixels wide and keeps clear of the box's own black edges, which would
        // otherwise count as a mark.
        const int from = left ? cell.left() + 2 : cell.right() - 10;
        int dark = 0;
        for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
            for (int x = from; x < from + 8; ++x)
                dark += picture.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        return dark;
    };
    ASSERT_EQ(g().LeftCol(), 1);
    EXPECT_EQ(ink(1, true), 0) << "the whole group in view: no mark";
    g().SetLeftCol(2); // "Heltal" scrolls out on the left
    ASSERT_EQ(g().LeftCol(), 2);
    EXPECT_GT(ink(2, true), 3) << "the mark of columns out of view on the left";
    EXPECT_EQ(ink(2, false), 0) << "none on the right";
}

TEST_F(TitleGridTest, RightClicksReportTheTitleOrTheRecordUnderThem) {
    std::vector<std::string> titles;
    std::vector<std::pair<int, int>> title;
    g().OnTitleRightClick = [&](int, int, const std::string& text, int idx, int col) {
        titles.push_back(text);
        title.push_back({idx, col});
    };
    std::vector<std::pair<int, int>> data;
    g().OnDataRightClick = [&](int, int, int idx, int rowNo, void* rowp) {
        data.push_back({idx, rowNo});
        // rowNo counts from 1 in display order; nothing is sorted here, so record rowNo - 1 of the
        // block is the one under the mouse.
        EXPECT_EQ(rowp, &f.rows[static_cast<std::size_t>(rowNo - 1)]);
    };
    f.Show();
    // One point in each kind of cell: a caption in title row 1, a box without a caption hit in
    // title row 0, and data row 2 of column 4. The last must come back as column number 5 and row
    // number 3.
    const QPoint caption = g().CellRect(2, 1).center();
    const QPoint super = g().CellRect(3, 0).center();
    const QPoint cell = g().CellRect(4, g().TitleRows() + 2).center();
    g().CellClick(true, caption.x(), caption.y());
    g().CellClick(true, super.x(), super.y());
    g().CellClick(true, cell.x(), cell.y());
    g().CellClick(true, g().width() - 2, cell.y()); // beside every column: nothing
    EXPECT_EQ(titles, (std::vector<std::string>{"Fast", "Real"}));
    EXPECT_EQ(title, (std::vector<std::pair<int, int>>{{3, 2}, {4, 3}}));
    EXPECT_EQ(data, (std::vector<std::pair<int, int>>{{5, 3}}));
}

TEST_F(TitleGridTest, ColumnsResizeAndMoveAndTheirWidthsAreReported) {
    std::vector<std::pair<int, int>> widths;
    g().OnNewColWidth = [&](int idx, int w) { widths.push_back({idx, w}); };
    f.Show();
    // Column number 2 is position 1 as long as no column has been moved, and the event reports the
    // number.
    g().SetColumnWidth(2, 95);
    EXPECT_EQ(g().ColWidth(1), 95);
    EXPECT_EQ(widths, (std::vector<std::pair<int, int>>{{2, 95}}));
    EXPECT_THROW(g().SetColumnWidth(2, -1), std::runtime_error);
    // "Real" dropped before "Tal": positions close up behind it.
    g().MoveColumn(3, 1, false);
    g().RecalcLayout();
    // The order 0, 1, 2, 3, 4 has become 0, 3, 1, 2, 4. IdxOfCol() counts the definitions from 0,
    // so the column that the events call 4 is 3 here.
    EXPECT_EQ(g().IdxOfCol(1), 3);
    EXPECT_EQ(g().IdxOfCol(2), 1);
    EXPECT_EQ(g().IdxOfCol(3), 2);
    // The width of 95 belongs to the definition and follows it from position 1 to position 2.
    EXPECT_EQ(g().ColWidth(2), 95);
    std::string super;
    std::string caption;
    ASSERT_TRUE(g().GetColumnTitles(2, super, caption));
    EXPECT_EQ(caption, "Heltal") << "definitions keep their numbers";
    // Moved right: it goes before the column it was dropped on.
    g().MoveColumn(1, 4, false);
    // Taking position 1 out and putting it in front of position 4 turns 0, 3, 1, 2, 4 back into 0,
    // 1, 2, 3, 4.
    EXPECT_EQ(g().IdxOfCol(3), 3);
    EXPECT_EQ(g().IdxOfCol(1), 1);
}

TEST_F(TitleGridTest, ColumnLimitsAreScaledByTheDecimalsAndMustFitAnInteger) {
    f.columns = [](TKvGridColumnArray& gca) {
        DefineRecordColumns(gca);
        TKvGridColumn& number = gca.GetItem(2);
        number.App.OwnLimits = true;
        number.App.CheckLimits = true;
        number.App.AbsMax = 500;
        number.App.AbsMin = -2.5;
    };
    f.Show();
    TKvGridColumnUsr& usr = g().Columns().GetItem(2).Usr;
    usr.NormMax = 80.125;
    usr.NormMin = 1;
    std::int32_t absMax = 0;
    std::int32_t absMin = 0;
    std::int32_t normMax = 0;
    std::int32_t normMin = 0;
    bool check = false;
    g().CellIntegerMaxMin(0, 1, absMax, absMin, normMax, normMin, check);
    EXPECT_TRUE(check);
    // The column has two decimals, so limits are multiplied by 100: 500 gives 50000 and -2.5 gives
    // -250. The norm limit 80.125 gives 8012.5, which is rounded up to 8013.
    EXPECT_EQ(absMax, 50000);
    EXPECT_EQ(absMin, -250);
    EXPECT_EQ(normMax, 8013);
    EXPECT_EQ(normMin, 100);
    // 3e7 times 100 is 3e9, above the 2147483647 a 32-bit integer can hold, so the call must throw
    // and not wrap round.
    g().Columns().GetItem(2).App.AbsMax = 3e7;
    EXPECT_THROW(g().CellIntegerMaxMin(0, 1, absMax, absMin, normMax, normMin, check), EKvFatalErr);
    // Without own limits the program's event gives them, in the column's units.
    g().Columns().GetItem(2).App.OwnLimits = false;
    g().OnGetMaxMin = [](int rowNo, int colNo, const void*, double& aMax, double&, double& nMax, double&) {
        EXPECT_EQ(rowNo, 1);
        EXPECT_EQ(colNo, 2);
        EXPECT_EQ(aMax, 500.0);
        aMax = 12.5;
        nMax = 10;
    };
    // The handler is handed the incoming limit in the column's units, so 50000 must reach it as
    // 500.0. What it sets is scaled back: 12.5 to 1250 and 10 to 1000.
    absMax = 50000;
    g().CellIntegerMaxMin(0, 1, absMax, absMin, normMax, normMin, check);
    EXPECT_EQ(absMax, 1250);
    EXPECT_EQ(normMax, 1000);
}

TEST_F(TitleGridTest, AnEmptyBlockWithAnEmptyLineEntersTheEmptyLineOnce) {
    f.rows.clear();
    g().MaintainEmptyLine = true;
    int entered = 0;
    g().OnEnterEmptyLine = [&](QObject*) { ++entered; };
    f.Show();
    EXPECT_EQ(g().RowCount(), 0);
    EXPECT_EQ(g().DataRows(), 1) << "the empty line";
    // The empty line counts in DataRows() but has no record behind it, hence no current row.
    EXPECT_EQ(g().CurrentRow(), -1);
    EXPECT_EQ(entered, 1);
    // The program adds a record when the user reaches the empty line.
    g().OnEnterEmptyLine = [&](QObject*) {
        // push_back() may move the vector's storage, so the grid is given data() anew after the
        // record is in.
        ++entered;
        f.rows.push_back(NumberedRecord(5));
        g().AddRecord(f.rows.data(), 1, true);
    };
    g().MoveCell(TKvEditGrid::mkGoto, 0, 0);
    EXPECT_EQ(g().RowCount(), 1);
    EXPECT_EQ(g().CurrentDataNo(), 1);
}

TEST_F(TitleGridTest, ASortAskedForWhileTheFormIsInactiveRunsWhenTheGridStartsAgain) {
    // Gives the values 40, 30, 20, 10, so that an ascending sort on this column has to reverse the
    // rows.
    for (int i = 0; i < 4; ++i)
        f.rows[static_cast<std::size_t>(i)].I = (4 - i) * 10;
    f.Show();
    f.form->SetKvActive(false);
    g().TitleClicked(1);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4})) << "not yet";
    EXPECT_FALSE(g().Started());
    f.form->SetKvActive(true);
    // Being active again is not enough in this set-up: the grid must also be started, and the
    // waiting sort runs then.
    f.Start();
    EXPECT_EQ(Shown(), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(g().CurrentRowNo(), 1);
}

TEST_F(TitleGridTest, TheProgramsComparisonDecidesAndTiesGoToTheDefaultCascade) {
    f.Show();
    // The program sorts Heltal by nothing at all: every pair a tie, sorted.
    g().OnCompare = [](int, const void*, const void*, int& res, bool& sorted) {
        res = 0;
        sorted = true;
    };
    g().Sort(2, false, false);
    EXPECT_EQ(Shown(), (std::vector<int>{4, 3, 2, 1})) << "descending by the default cascade";
    g().OnCompare = [](int, const void* a, const void* b, int& res, bool& sorted) {
        // The records hold 0, 100, 200 and 300, which modulo 200 become 0, 100, 0, 100. Records 1
        // and 3 tie in front of 2 and 4, and the cascade orders each pair.
        res = static_cast<const TestRecord*>(a)->I % 200 - static_cast<const TestRecord*>(b)->I % 200;
        res = res < 0 ? -1 : res > 0 ? 1 : 0;
        sorted = true;
    };
    g().Sort(2, true, false);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3, 2, 4})) << "0, 200 before 100, 300";
}

TEST_F(TitleGridTest, AnAutoSkipColumnMovesOnWhenTheProgramSeesTheTypedValueComplete) {
    f.columns = [](TKvGridColumnArray& gca) {
        DefineRecordColumns(gca);
        gca.GetItem(2).App.AutoSkip = true;
    };
    std::vector<std::int32_t> seen;
    g().OnAutoSkip = [&](bool& skip, int rowNo, int colNo, const void* rowp, const void* data) {
        EXPECT_EQ(rowNo, 2);
        EXPECT_EQ(colNo, 2);
        EXPECT_EQ(rowp, &f.rows[1]);
        seen.push_back(static_cast<const TestRecord*>(data)->I);
        // The typed text is scaled by the two decimals before it gets here: "9" arrives as 900 and
        // stays, "12" arrives as 1200 and moves on.
        skip = static_cast<const TestRecord*>(data)->I >= 1000;
    };
    f.Show();
    ASSERT_EQ(g().MoveCell(TKvEditGrid::mkGoto, 1, 1), 1);
    auto* editor = qobject_cast<QLineEdit*>(g().CurrentEditor());
    ASSERT_NE(editor, nullptr);
    editor->setText("9");
    // The low part of the last argument is the column: 256 + 1 asks for column 1, and 256 + 2
    // below for column 2.
    CPerform(&g(), KV_GRIDAUTOSKIP, 1, 1 * 256 + 1);
    Flush();
    EXPECT_EQ(g().CurrentCol(), 1) << "not complete yet";
    editor->setText("12");
    CPerform(&g(), KV_GRIDAUTOSKIP, 1, 1 * 256 + 1);
    Flush();
    EXPECT_EQ(seen, (std::vector<std::int32_t>{900, 1200})) << "the typed value, not yet the record's";
    EXPECT_EQ(g().CurrentCol(), 2);
    EXPECT_EQ(f.rows[1].I, 1200) << "accepted on the way";
    // A column without the flag never asks.
    CPerform(&g(), KV_GRIDAUTOSKIP, 1, 1 * 256 + 2);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TitleGridTest, RowEditAllowedIsAskedOncePerRecordUntilForgotten) {
    int asked = 0;
    g().OnRowEditAllowed = [&](int, const void*, bool& allowed) {
        ++asked;
        allowed = true;
    };
    f.Show();
    // Showing the form may already have asked, so counting starts afresh here.
    asked = 0;
    EXPECT_TRUE(g().RowEditAllowed(2));
    EXPECT_TRUE(g().RowEditAllowed(2));
    EXPECT_EQ(asked, 1);
    g().ForgetRowEditAllowed();
    EXPECT_TRUE(g().RowEditAllowed(2));
    EXPECT_EQ(asked, 2);
    // A row below 0 has no record and can't be edited, even though the handler allows everything.
    EXPECT_FALSE(g().RowEditAllowed(-1));
}

} // namespace
} // namespace kvtest
