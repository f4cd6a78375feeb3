// The table grid on a form: its columns and titles, the records handed over, the display list
// (maps, sorting, filters, groups), inserted and deleted records and the setup text.
#include "framework/grids/kv_table_grid.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/suite_palette.h"
#include "framework/grids/table_grid_test_support.h"
#include "framework/modulelink/class_identification.h"
#include "framework/testing/grid_repaint_check.h"

namespace kvtest {
namespace {

using namespace kv;

// Each test gets its own form, grid and message list. The grid's error reports reach the tests
// through a hook that is global to the process, so a second grid made inside a test reports into
// the same list.
class TableGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
    }
    // The hook's lambda holds this fixture's address. It is cleared here, before the members are
    // destroyed, so that a message raised while the form goes away does not reach a dead list.
    void TearDown() override { MessageHooks().error = nullptr; }

    // The data numbers shown, in display order.
    std::vector<int> Shown() {
        // RowToData takes a row counted from 0 and gives an index counted from 0 into the record
        // block; the added 1 turns it into the record number that GotoRecord and CurrentDataNo
        // use.
        std::vector<int> shown;
        for (int row = 0; row < g().RowCount(); ++row)
            shown.push_back(g().RowToData(row) + 1);
        return shown;
    }
    // Looked up anew on every call, so a test may put another grid into the fixture and go on
    // using the same helpers.
    TKvTableGrid& g() { return *f.grid; }
    // Delivers the posted events after each single move, so that each step is painted by itself;
    // Qt would otherwise merge the updates of a whole run into one paint. The result of MoveCell
    // is dropped, which lets a run go on once an end of the rows is reached.
    void Step(TKvEditGrid::MoveKind kind) {
        g().MoveCell(kind);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // The number of pixels that differ between the window as the steps left it and a full repaint;
    // 0 means the partial painting left nothing stale.
    int DifferFromAFullRepaint() { return PixelsUnlikeAFullRepaint(g()); }

    TableGridOnForm f;
    std::vector<std::string> errors;
};

TEST_F(TableGridTest, ColumnsFormGroupsUnderTwoTitleRowsWithAFixedBlock) {
    f.Numbered(3);
    f.Show();
    ASSERT_TRUE(g().Started());
    EXPECT_TRUE(IsIdentifier(&g(), "TKvCustomTableGrid"));
    EXPECT_TRUE(IsIdentifier(&g(), "TKvGrid"));
    EXPECT_EQ(g().TitleRows(), 2) << "a caption under a super caption";
    EXPECT_EQ(g().FixedCols(), 1);
    EXPECT_EQ(g().ColCount(), 11);
    int first = -1;
    int last = -1;
    EXPECT_TRUE(g().SuperCaptionSpan(first, last, 2)) << "Tal, -";
    EXPECT_EQ(std::pair(first, last), std::pair(1, 2));
    EXPECT_FALSE(g().SuperCaptionSpan(first, last, 3));
    EXPECT_EQ(g().ColWidth(0), 70);
    EXPECT_EQ(g().ColWidth(7), 120);
    EXPECT_EQ(g().CurrentRowNo(), 1) << "the start enters the first row";
    EXPECT_TRUE(errors.empty());
}

TEST_F(TableGridTest, ALeadingRepetitionIsRepairedAndAnEmptyDefinitionIsReported) {
    // Every column asks to repeat the super caption to its left, which the first cannot do. The
    // grid gives column 1 a name of its own, and columns 2 and 3 then repeat that one. No plain
    // captions are set, hence a single title row.
    f.columns = [](TKvGridColumnArray& gca) {
        for (int k = 1; k <= 3; ++k) {
            TKvGridColumnApp& app = gca.GetItem(k).App;
            app.SuperCaption = "-";
            app.BaseType = 'I';
            app.ShowOffset = offsetof(TestRecord, I);
        }
    };
    f.Show();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "The first super caption can't be a repetition ('-')");
    std::string super;
    std::string caption;
    ASSERT_TRUE(g().GetColumnTitles(1, super, caption));
    EXPECT_EQ(super, "comtitle1");
    EXPECT_FALSE(g().GetColumnTitles(4, super, caption));
    int first = -1;
    int last = -1;
    g().SuperCaptionSpan(first, last, 1);
    // The span is given in columns counted from 0, so columns 1 to 3 read as 0 and 2.
    EXPECT_EQ(std::pair(first, last), std::pair(0, 2)) << "one group of three";
    EXPECT_EQ(g().TitleRows(), 1);
    EXPECT_EQ(g().FixedCols(), 0) << "one group is all there is: it scrolls";

    TableGridOnForm empty;
    empty.columns = [](TKvGridColumnArray&) {};
    empty.Show();
    EXPECT_EQ(errors.back(),
              "You must fill in column data in the OnGetTypeDef\nevent for the grid TableGrid");
}

TEST_F(TableGridTest, TheRecordsShowInBlockOrderAndTheMapsConvertBothWays) {
    f.Numbered(5);
    // Stored as an integer in hundredths: the column has two decimals and a decimal comma, so 4242
    // shows as 42,42.
    f.rows[2].I = 4242;
    f.Show();
    EXPECT_EQ(g().RowCount(), 5);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(g().DataToRow(4), 4);
    EXPECT_EQ(g().RowToData(5), -1) << "beyond the last row";
    EXPECT_EQ(g().RowToData(-10), -10);
    bool symbolFont = false;
    // CellText counts rows and columns from 0, and so does the number in the text that Numbered
    // writes: row 2 is the third record, "Mark 2".
    EXPECT_EQ(g().CellText(2, 1, symbolFont), "42,42");
    EXPECT_EQ(g().CellText(2, 0, symbolFont), "Mark 2");
    g().GotoRecord(4);
    EXPECT_EQ(g().CurrentDataNo(), 4);
    EXPECT_EQ(g().CurrentIdxNo(), 1);
    // GotoColumn and CurrentIdxNo count columns from 1 while CurrentCol counts from 0, so column 4
    // is reported as 4 and as 3.
    g().GotoColumn(4);
    EXPECT_EQ(g().CurrentIdxNo(), 4);
    EXPECT_EQ(g().CurrentCol(), 3);
    // The picture shows the records: ink in the first data row's text column.
    const QImage picture = g().grab().toImage();
    // The two outermost pixels on each side are left out below, so that lines along the cell's
    // edge are not counted as ink.
    const QRect cell = g().CellRect(0, g().TitleRows() + 1);
    int ink = 0;
    for (int y = cell.top() + 2; y < cell.bottom() - 2; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 2; ++x)
            ink += picture.pixelColor(x, y) != PaletteColor(PalDataCell) ? 1 : 0;
    EXPECT_GT(ink, 10);
}

// Stepping down row by row past the bottom copies the picture up a row a step: the window then
// shows what a full repaint paints, the current row's frame and the top row included.
TEST_F(TableGridTest, RowStepsPastTheBottomShowWhatAFullRepaintPaints) {
    f.Numbered(80);
    f.Show();
    g().MoveCell(TKvEditGrid::mkGoto, 0, 1);
    QCoreApplication::processEvents();
    // From row 1 these steps end on row VisibleRowCount() + 13. Each step must succeed, so the 80
    // records are enough as long as no more than 67 rows are visible.
    const int steps = g().VisibleRowCount() + 12;
    for (int step = 0; step < steps; ++step) {
        ASSERT_EQ(g().MoveCell(TKvEditGrid::mkDown), 1) << step;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Makes sure that the rows really scrolled; without it the pixel comparison could pass on a
    // window that never moved its picture.
    ASSERT_GT(g().TopRow(), g().TitleRows() + 10);
    EXPECT_EQ(DifferFromAFullRepaint(), 0);
}

// Among thousands of rows most steps leave the scroll bar's slider where it is, and the bar is not
// painted again for them: after any run of steps it still shows the slider where a full repaint
// puts it, at either end of the rows as well as between them.
TEST_F(TableGridTest, TheScrollBarShowsWhereTheRowsAreAfterEveryKindOfStep) {
    f.Numbered(5000);
    f.Show();
    g().MoveCell(TKvEditGrid::mkGoto, 0, 1);
    QCoreApplication::processEvents();
    ASSERT_NE(g().VertBar(), nullptr);
    ASSERT_TRUE(g().VertBar()->isVisible());
    struct Case {
        const char* what;
        TKvEditGrid::MoveKind kind;
        int steps;
    };
    // The order matters, as each run starts where the one before it stopped. The 400 page steps
    // are meant to overrun: they cross the 5000 rows from end to end when a page moves at least 13
    // rows.
    const Case cases[] = {
        {"down past the bottom, off the top end", TKvEditGrid::mkDown, 60},
        {"one row further", TKvEditGrid::mkDown, 1},
        {"pages down", TKvEditGrid::mkPageDown, 7},
        {"up again", TKvEditGrid::mkUp, 45},
        {"to the last row", TKvEditGrid::mkPageDown, 400},
        {"one row up from the end", TKvEditGrid::mkUp, 1},
        {"back to the first row", TKvEditGrid::mkPageUp, 400},
        {"one row down from the top", TKvEditGrid::mkDown, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int step = 0; step < c.steps; ++step)
            Step(c.kind);
        EXPECT_EQ(DifferFromAFullRepaint(), 0);
    }
}

TEST_F(TableGridTest, ATitleClickSortsStablyAscendingFirstThenDescending) {
    // Records equal but for Heltal, so that ties stay ties on every column.
    const int values[] = {30, 10, 30, 20, 10};
    for (int value : values) {
        f.rows.push_back(NumberedRecord(1));
        f.rows.back().I = value;
    }
    f.Show();
    int sorts = 0;
    g().OnDataList = [&](TKvNewDataListReason reason) { sorts += reason == ndlSorted ? 1 : 0; };
    // TitleClicked counts columns from 0, so 1 is Heltal, whereas Sort further down counts from 1
    // and its 1 is the text column.
    g().TitleClicked(1);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 5, 4, 1, 3})) << "equal values keep their order";
    g().TitleClicked(1);
    // Descending is not the ascending list reversed: the two 30s still come as records 1, 3 and
    // the two 10s as 2, 5. A reversal would give 3, 1, 4, 5, 2.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3, 4, 2, 5}));
    g().TitleClicked(1);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 5, 4, 1, 3}));
    EXPECT_EQ(sorts, 3);
    // Record 4, index 3, holds 20 and stands third in the ascending order, which is row 2 counted
    // from 0.
    EXPECT_EQ(g().DataToRow(3), 2) << "maps rebuilt";
    EXPECT_EQ(g().CurrentRowNo(), 1);
    // A text column compares without regard to case, ties go to the columns from the left.
    std::snprintf(f.rows[0].C, sizeof f.rows[0].C, "byg");
    std::snprintf(f.rows[1].C, sizeof f.rows[1].C, "Byg");
    std::snprintf(f.rows[2].C, sizeof f.rows[2].C, "Øst");
    std::snprintf(f.rows[3].C, sizeof f.rows[3].C, "ABE");
    std::snprintf(f.rows[4].C, sizeof f.rows[4].C, "byg");
    f.rows[2].C[0] = '\xD8'; // Windows-1252 bytes in the record
    f.HandOver();            // the program changed its records: a new block for the grid
    f.Start();
    g().Sort(1, true, false);
    EXPECT_EQ(Shown(), (std::vector<int>{4, 2, 5, 1, 3})) << "byg/Byg/byg by Heltal 10, 10, 30";
    // Ignoring case is a matter of the comparison alone; the text in the program's record keeps
    // its capital.
    EXPECT_EQ(f.rows[1].C, std::string("Byg"));
}

TEST_F(TableGridTest, FiltersKeepTheRecordsThatMatchAndDateColumnsAreSkipped) {
    f.Numbered(9);
    std::snprintf(f.rows[4].C, sizeof f.rows[4].C, "VEST");
    // Record 7 has no value in Heltal, which lets the cases below show how a missing number is
    // filtered.
    f.rows[6].I = kv::MissingInt;
    f.Show();
    struct Case {
        int idxNo;
        const char* filter;
        std::vector<int> shown;
    };
    // Heltal holds 0, 1, ... 8 (stored times 100 with its two decimals).
    const Case cases[] = {
        {2, "1..3;7", {2, 3, 4, 8}},
        {2, "<<3", {1, 2, 3, 7}},
        {1, "'Vest'", {5}},
        {2, "?", {7}},
        {6, "7-5-2004", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // Filters stay on their columns until cleared, so the one from the case before must go or
        // it would narrow this one too.
        for (int k = 1; k <= g().Columns().Count(); ++k)
            g().Columns().GetItem(k).Usr.Filter.clear();
        g().Columns().GetItem(c.idxNo).Usr.Filter = c.filter;
        g().RebuildDisplay();
        EXPECT_EQ(Shown(), c.shown);
        // Checks the reverse map as well: with 2, 3, 4, 8 shown, record 8 must be found on row 3,
        // the last.
        EXPECT_EQ(g().DataToRow(c.shown.back() - 1), static_cast<int>(c.shown.size()) - 1);
    }
    // The program's own filter leaves records out as well.
    g().Columns().GetItem(6).Usr.Filter.clear();
    // Called with a pointer to the record in the program's block; setting include to false hides
    // it. Of the nine records only number 4 has 30 in N.
    g().OnFilterInclude = [](const void* p, bool& include) {
        include = static_cast<const TestRecord*>(p)->N != 30;
    };
    g().RebuildDisplay();
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9}));
}

TEST_F(TableGridTest, AListColumnIsSortedAndFilteredByItsItemsNames) {
    f.Numbered(5);
    // The records get the ids 1, 2, 3, 1, 2. Sorted by id they would come as 1, 4, 2, 5, 3, so the
    // order expected below can only come from the names.
    for (int i = 0; i < 5; ++i)
        f.rows[static_cast<std::size_t>(i)].L = i % 3 + 1;
    int fetches = 0;
    g().OnGetDropDownData = [&](const void*, int, int, TKvDropDownList& list) {
        ++fetches;
        list = {{"Hvede", 1}, {"Byg\tB", 2}, {"Ærter", 3}};
    };
    f.Show();
    // Start counting here, so that lookups made while the grid was being shown are left out and
    // the count covers the sort alone.
    fetches = 0;
    g().Sort(11, true, false);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 5, 1, 4, 3})) << "Byg, Hvede, Ærter";
    EXPECT_EQ(fetches, 5) << "each record's name looked up once";
    g().Columns().GetItem(11).Usr.Filter = "'byg';'ærter'";
    g().RebuildDisplay();
    // RebuildDisplay goes back to block order: under the earlier sort by name the same three
    // records would read 2, 5, 3.
    EXPECT_EQ(Shown(), (std::vector<int>{2, 3, 5}));
    g().Columns().GetItem(11).Usr.Filter = "2";
    g().RebuildDisplay();
    EXPECT_TRUE(Shown().empty()) << "an id is no name";
}

TEST_F(TableGridTest, DeletingTheCurrentRowTakesItOutOfTheDisplayAndLeavesTheProgramsRecords) {
    f.Numbered(4);
    f.Show();
    g().GotoRecord(2);
    ASSERT_TRUE(g().DeleteCurrentRow());
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3, 4})) << "every row still shows its own record";
    // Only the display loses the row. The block still holds four records and the numbers do not
    // shift, unlike DeleteRecord, which is told of a record the program has already removed.
    EXPECT_EQ(g().RecCount(), 4);
    EXPECT_EQ(g().CurrentDataNo(), 3);
    bool symbolFont = false;
    // Row 1 now shows record 3, whose text is "Mark 2" because Numbered counts from 0.
    EXPECT_EQ(g().CellText(1, 0, symbolFont), "Mark 2");
    g().GotoRecord(4);
    ASSERT_TRUE(g().DeleteCurrentRow());
    EXPECT_EQ(g().CurrentDataNo(), 3) << "the new last row";
}

TEST_F(TableGridTest, NumbersOutsideTheBlockChangeNothing) {
    f.Numbered(3);
    f.Show();
    // Three calls that must be refused: a record number past the three there are, a display row
    // past the end, and a null block. Each reports one message and leaves count and display as
    // they were.
    g().DeleteRecord(f.rows.data(), 4);
    g().InsertRecord(f.rows.data(), 1, true, 5);
    g().InsertRecord(nullptr, 1, true, 1);
    EXPECT_EQ(g().RecCount(), 3);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(TableGridTest, EqualAdjacentGroupKeysShowOneRowUntilExpanded) {
    f.Numbered(3);
    f.rows[0].L = 5;
    f.rows[1].L = 5;
    f.rows[2].L = 7;
    g().GroupKeyOffset = offsetof(TestRecord, L);
    g().ExpandGroups(false);
    f.Show();
    // While groups are closed, only the first record of each run of equal keys has a row: 5, 5, 7
    // gives records 1 and 3.
    EXPECT_EQ(Shown(), (std::vector<int>{1, 3}));
    g().ExpandGroups(true);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
    // Rows count from 0 here: row 2 is record 3, whose key 7 differs from the 5 above it, while
    // row 1 shares its key with row 0.
    EXPECT_TRUE(g().RowStartsGroup(2));
    EXPECT_FALSE(g().RowStartsGroup(1));
    EXPECT_TRUE(g().RowsInDifferentGroups(1, 2));
}

TEST_F(TableGridTest, InsertedAndDeletedRecordsMoveTheDisplayAndTheCurrentRow) {
    f.Numbered(4);
    f.Show();
    int reasons[6] = {};
    g().OnDataList = [&](TKvNewDataListReason reason) { ++reasons[reason]; };
    // The program inserts record 2 and shows it at row 2.
    f.rows.insert(f.rows.begin() + 1, NumberedRecord(10));
    g().InsertRecord(f.rows.data(), 2, true, 2);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(g().CurrentDataNo(), 2);
    EXPECT_TRUE(g().NewRow);
    EXPECT_EQ(reasons[ndlInserted], 1);
    // Inserted without being shown: only the count and the record numbers change.
    f.rows.insert(f.rows.begin(), NumberedRecord(20));
    g().InsertRecord(f.rows.data(), 1, false, 1);
    EXPECT_EQ(g().RecCount(), 6);
    // The hidden record took number 1, so the five rows show the same records as before under
    // numbers one higher.
    EXPECT_EQ(Shown(), (std::vector<int>{2, 3, 4, 5, 6}));
    // Deleting the record of the last row makes the new last row current.
    g().GotoRow(5);
    ASSERT_EQ(g().CurrentDataNo(), 6);
    f.rows.pop_back();
    g().DeleteRecord(f.rows.data(), 6);
    EXPECT_EQ(g().RowCount(), 4);
    EXPECT_EQ(g().CurrentRowNo(), 4);
    EXPECT_EQ(g().CurrentDataNo(), 5);
    EXPECT_EQ(reasons[ndlDeleted], 1);
    bool symbolFont = false;
    // The block now reads 20, 0, 10, 1, 2 by the numbers given to the records. Row 3 shows record
    // 5, the one numbered 2.
    EXPECT_EQ(g().CellText(3, 0, symbolFont), "Mark 2");
}

TEST_F(TableGridTest, TheSetupTextWritesExactBytesAndRefusesAnotherColumnCount) {
    f.columns = [](TKvGridColumnArray& gca) {
        for (int k = 1; k <= 2; ++k) {
            TKvGridColumnApp& app = gca.GetItem(k).App;
            app.SuperCaption = k == 1 ? "Mark" : "Navn";
            app.BaseType = 'C';
            app.DefWidth = k == 1 ? 80 : 120;
        }
        gca.GetItem(1).App.FixedDefault = true;
    };
    f.Numbered(2);
    f.Show();
    char buf[200];
    const int length = g().GetSetupText(buf, sizeof buf);
    // The literal is cut wherever a digit follows the separator byte: a hex escape takes in every
    // hex digit after it, so "\xA4" and "80" written together would be read as one oversized
    // character.
    const std::string expected = "2\xA4YY1\xA4"
                                 "1\xA4"
                                 "80\xA4\xA4NYN0\xA4"
                                 "0\xA4YN2\xA4"
                                 "2\xA4"
                                 "120\xA4\xA4NYN0\xA4"
                                 "0\xA4";
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(length)), expected);
    std::string moved = expected;
    moved.replace(moved.find("80"), 2, "95");
    EXPECT_TRUE(g().ApplySetupText(moved));
    EXPECT_EQ(g().ColWidth(0), 95);
    // The text opens with its column count. A 3 does not fit this grid of two columns, so the
    // whole text is refused and the width of 95 stays.
    EXPECT_FALSE(g().ApplySetupText("3\xA4YY1\xA4"));
    EXPECT_EQ(errors.back(), "Inkompatible opsætninger");
    EXPECT_EQ(g().ColWidth(0), 95) << "nothing changed";
    std::string hidden = moved;
    // Swaps the six bytes that open the second column's part for a hidden column's, leaving the
    // rest of the text as it was.
    hidden.replace(hidden.find("YN2\xA4"
                               "2\xA4"),
                   6,
                   "NN0\xA4"
                   "0\xA4");
    ASSERT_TRUE(g().ApplySetupText(hidden));
    EXPECT_EQ(g().DisplayedCount(), 1);
    // A lone asterisk drops the user's setup and brings back the widths and columns of the
    // definition; the text written afterwards must equal the first one byte for byte.
    EXPECT_TRUE(g().ApplySetupText("*"));
    EXPECT_EQ(g().ColWidth(0), 80) << "the design width again";
    EXPECT_EQ(g().DisplayedCount(), 2);
    char reset[200];
    const int resetLength = g().GetSetupText(reset, sizeof reset);
    EXPECT_EQ(std::string(reset, static_cast<std::size_t>(resetLength)), expected);
}

// A form whose named setups would be loaded and edited: it notes the grids it is asked for.
class SetupForm : public TKvBasisForm {
public:
    void LoadGridSetup(QWidget* grid) override { loaded.push_back(grid); }
    void EditGridSetup(QWidget* grid, QWidget* keyTable) override { edited.push_back({grid, keyTable}); }
    std::vector<QWidget*> loaded;
    std::vector<std::pair<QWidget*, QWidget*>> edited;
};

TEST_F(TableGridTest, TheFormLoadsTheGridsSetupAfterItsFirstActivationAndEveryLaterReInit) {
    auto* form = new SetupForm();
    // The fixture takes ownership of the new form and lets go of its own. The grid pointer and its
    // handlers must then be set up again before the helpers are used.
    f.form.reset(form);
    f.grid = new TKvTableGrid(form);
    f.grid->setObjectName("TableGrid");
    f.grid->OnGetTypeDef = DefineRecordColumns;
    f.Numbered(3);
    // Hands the records over each time the grid asks, so that the second start further down gets
    // its data as well.
    f.grid->OnReadyData = [this](QObject*) { f.HandOver(); };
    f.Show();
    EXPECT_EQ(form->loaded, (std::vector<QWidget*>{nullptr})) << "every grid at the first activation";
    // Resets this one grid only, so the load that follows names the grid instead of passing null
    // for the whole form.
    CPerform(&g(), KV_FORMINITDATA);
    f.Start();
    EXPECT_EQ(form->loaded, (std::vector<QWidget*>{nullptr, &g()}));
    EXPECT_EQ(g().RowCount(), 3) << "columns and data asked for again";
    g().EditSetup();
    ASSERT_EQ(form->edited.size(), 1u);
    EXPECT_EQ(form->edited[0].first, &g());
    EXPECT_EQ(form->edited[0].second, nullptr) << "no key-figure table beside it";
}

} // namespace
} // namespace kvtest
