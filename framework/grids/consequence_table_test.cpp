// The key-figure table on a form: visibility of titles, rows of the flowed groups, the setup
// text, what clicks report, and a column-width table as long as the columns that fit.
#include "framework/grids/consequence_table.h"

#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/grids/grid_test_support.h"

namespace kv {
namespace {

// Drives the table on a form with handlers that make its content from values: each entry defines a
// group with one figure, whose key is ten times the group's number, and the entry says how many
// values that figure has. Tests set values and hideFirstTitle before Show; later changes to the
// counts take effect with RefreshData, changes to the number of groups with Redefine. Errors and
// clicks are gathered in lists for comparison. What fits depends on the measured ItemWidth, so
// tests size the table from it after Show.
class ConsequenceTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Collects the messages for the tests to compare; the hook holds this, so TearDown takes
        // it back before the fixture goes.
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        table = on.grid;
        table->OnGetTypeDef = [this](TKvKeyNumberArray& kna) {
            for (size_t g = 0; g < values.size(); ++g) {
                kna.DefineGroup(static_cast<int>(g) + 1, "Gruppe " + std::to_string(g + 1));
                kna.DefineKeyNumber(static_cast<int>(g + 1) * 10, "Tal");
            }
            if (hideFirstTitle)
                kna.GetItem(1).App.DefaultVisible = false;
        };
        table->OnGetData = [this](int keyNo, int grpIdx, TKvKeyNumberDatArray& data) {
            ++dataCalls;
            data.Clear();
            // values needs an entry for each defined group until the next Redefine. Key 20 with v
            // = 2 gives "Post 22" and "2,5".
            for (int v = 1; v <= values[static_cast<size_t>(grpIdx - 1)]; ++v)
                data.GetItem(v) = {"Post " + std::to_string(keyNo + v), std::to_string(v) + ",5", "kg"};
        };
        table->OnRightClick = [this](int, int, int grpIdx, int keyNo, bool isData) {
            clicks.push_back({grpIdx, keyNo, isData});
        };
        table->OnDblClick = [this](int grpIdx, int keyNo, bool isData) {
            doubleClicks.push_back({grpIdx, keyNo, isData});
        };
    }
    void TearDown() override { ResetMessageHooks(); }

    void Show() {
        on.Show([] {});
    }
    int Extent() const { return table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table); }
    // Wide enough for exactly n items side by side.
    void FitColumns(int n) {
        // The table takes the scroll bar's extent off again, which leaves n items and 3 pixels.
        // ItemWidth is the last layout's, so Show comes first.
        table->resize(n * table->Widths().ItemWidth + Extent() + 3, table->height());
        kvtest::Flush();
    }
    std::string TitleAt(int row) const {
        const TKvKeyNumberCell& cell = table->CellContent(0, row);
        return cell.Empty || cell.IsData ? std::string() : cell.Title;
    }
    QPoint CenterOf(int col, int row) { return table->CellRect(col, row).center(); }

    struct Click {
        int grpIdx, keyNo;
        bool isData;
        bool operator==(const Click&) const = default;
    };

    kvtest::GridOnForm<TKvConsequenceTable> on{QRect(0, 0, 500, 240)};
    TKvConsequenceTable* table = nullptr;
    std::vector<int> values{1, 4, 0};
    bool hideFirstTitle = false;
    int dataCalls = 0;
    std::vector<std::string> errors;
    std::vector<Click> clicks;
    std::vector<Click> doubleClicks;
};

TEST_F(ConsequenceTableTest, GroupsOfOneFourAndNoValuesTakeOneThreeAndOneRowsInTwoColumns) {
    Show();
    ASSERT_TRUE(table->LayoutDone());
    EXPECT_GT(dataCalls, 0) << "the form's start fetches the values";
    FitColumns(2);
    ASSERT_EQ(table->ColCount(), 2);
    EXPECT_FALSE(table->SingleColumn());
    // Each group starts a new row with its title: 2 cells take one row, 5 cells three and the lone
    // title one, 5 in all.
    EXPECT_EQ(table->DataRows(), 5);
    EXPECT_EQ(TitleAt(0), "Gruppe 1");
    EXPECT_EQ(table->CellContent(1, 0).Dat.Label, "Post 11");
    EXPECT_EQ(TitleAt(1), "Gruppe 2");
    EXPECT_EQ(table->CellContent(1, 1).Dat.Label, "Post 21");
    EXPECT_EQ(table->CellContent(0, 2).Dat.Label, "Post 22") << "wraps to column 0 of the next row";
    EXPECT_EQ(table->CellContent(0, 3).Dat.Label, "Post 24");
    EXPECT_TRUE(table->CellContent(1, 3).Empty);
    EXPECT_EQ(TitleAt(4), "Gruppe 3");
    EXPECT_TRUE(table->CellContent(0, 5).Empty) << "outside the flow";

    // A recalculation with other values lays the table out again.
    values = {3, 0, 0};
    // Still three entries for the three groups: 4 cells take two rows and the two lone titles one
    // each, 4 in all.
    table->RefreshData();
    EXPECT_EQ(table->DataRows(), 4);
}

TEST_F(ConsequenceTableTest, AHiddenTitleWithAVisibleFigureIsShownAndTheSetupTextChoosesFigures) {
    values = {2};
    hideFirstTitle = true;
    Show();
    EXPECT_EQ(TitleAt(0), "Gruppe 1") << "its figure is visible by default";

    // The text holds the number of definitions, then the place and Y or N of each. The literal is
    // split because the digit 1 would otherwise be read as part of the hex escape.
    EXPECT_TRUE(table->ApplySetupText("2\xA4"
                                      "1\xA4Y2\xA4N"));
    EXPECT_TRUE(table->KeyNumbers().GetItem(1).Visible);
    EXPECT_EQ(table->KeyNumbers().GetItem(1).Position, 1);
    EXPECT_FALSE(table->KeyNumbers().GetItem(2).Visible);
    EXPECT_EQ(table->KeyNumbers().GetItem(2).Position, 2);
    EXPECT_EQ(TitleAt(0), "Gruppe 1");
    EXPECT_TRUE(table->CellContent(0, 1).Empty && table->CellContent(1, 0).Empty)
        << "the hidden figure's values are gone";
    EXPECT_TRUE(errors.empty());

    char buf[16] = "unchanged";
    // The text is 8 bytes, so with its terminating zero it needs 9.
    EXPECT_EQ(table->GetSetupText(buf, 8), 8) << "too short: nothing written";
    EXPECT_STREQ(buf, "unchanged");
    EXPECT_EQ(table->GetSetupText(buf, 9), 8);
    EXPECT_STREQ(buf, "2\xA4"
                      "1\xA4Y2\xA4N");

    // Undoes both parts of the setup above, the place 2 and the N, and fetches the figure's values
    // again.
    EXPECT_TRUE(table->ApplySetupText("*"));
    EXPECT_TRUE(table->KeyNumbers().GetItem(2).Visible) << "the program's own arrangement again";
    EXPECT_EQ(table->KeyNumbers().GetItem(2).Position, 1);
    EXPECT_EQ(table->CellContent(1, 0).Dat.Label, "Post 11") << "its values are read again";
    values = {2, 1};
    // Two groups make four definitions, so the text for two no longer matches.
    table->Redefine();
    EXPECT_FALSE(table->ApplySetupText("2\xA4"
                                       "1\xA4Y2\xA4N"));
    EXPECT_EQ(errors, std::vector<std::string>{"Inkompatible opsætninger"});
    EXPECT_TRUE(table->KeyNumbers().GetItem(2).Visible) << "nothing changed";
}

TEST_F(ConsequenceTableTest, TheSetupTextReordersGroupsAndCopiesOfTheDefinitionsStandAlone) {
    values = {1, 2};
    Show();
    ASSERT_EQ(TitleAt(0), "Gruppe 1");
    // Places of figures count within their group, so both figures have place 1 while the titles
    // have 1 and 2.
    EXPECT_EQ(table->SetupText(), "4\xA4"
                                  "1\xA4Y1\xA4Y2\xA4Y1\xA4Y");
    ASSERT_TRUE(table->ApplySetupText("4\xA4"
                                      "2\xA4Y1\xA4Y1\xA4Y1\xA4Y"));
    EXPECT_EQ(TitleAt(0), "Gruppe 2") << "the user's order of the groups";
    EXPECT_EQ(table->CellContent(1, 0).Dat.Label, "Post 21");

    // The copy keeps the order of definition, not of display: item 1 is still the title of group
    // 1, now at place 2, and item 4 the figure of group 2 with its 2 values.
    TKvKeyNumberArray copy;
    table->GetKeyNumbers(copy);
    ASSERT_EQ(copy.Count(), 4);
    ASSERT_TRUE(copy.GetItem(4).Data);
    EXPECT_EQ(copy.GetItem(4).Data->Count(), 2);
    EXPECT_EQ(copy.GetItem(1).Position, 2);
    copy.GetItem(4).Data->GetItem(1).Label = "Ændret";
    copy.GetItem(3).Visible = false;
    EXPECT_EQ(table->KeyNumbers().GetItem(4).Data->GetItem(1).Label, "Post 21") << "a copy";
    table->SetKeyNumbers(copy);
    EXPECT_FALSE(table->KeyNumbers().GetItem(3).Visible);
    EXPECT_EQ(table->KeyNumbers().GetItem(4).Data->GetItem(1).Label, "Ændret");
}

TEST_F(ConsequenceTableTest, ClicksReportTheContentUnderTheMouse) {
    values = {1};
    Show();
    // The one row holds the title, its value and an empty third cell, one target each for the
    // clicks below.
    FitColumns(3);
    ASSERT_EQ(table->ColCount(), 3);
    QTest::mouseClick(table, Qt::RightButton, Qt::NoModifier, CenterOf(1, 0));
    QTest::mouseClick(table, Qt::RightButton, Qt::NoModifier, CenterOf(0, 0));
    QTest::mouseClick(table, Qt::RightButton, Qt::NoModifier, CenterOf(2, 0));
    QTest::mouseClick(table, Qt::RightButton, Qt::NoModifier, QPoint(20, table->height() - 30));
    // A title is reported with key -1; the empty cell and the point below the row give group -1
    // and key 0.
    EXPECT_EQ(clicks, (std::vector<Click>{{1, 10, true}, {1, -1, false}, {-1, 0, false}, {-1, 0, false}}));

    // A clock that stands still: the second click is a double click however loaded the machine is.
    table->SetClock([] { return std::chrono::milliseconds(5000); });
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, CenterOf(1, 0));
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, CenterOf(1, 0));
    EXPECT_EQ(doubleClicks, (std::vector<Click>{{1, 10, true}}));
    // The mouse's double click, a press and Qt's double click: one double click, not two.
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, CenterOf(1, 0));
    QTest::mouseDClick(table, Qt::LeftButton, Qt::NoModifier, CenterOf(1, 0));
    EXPECT_EQ(doubleClicks, (std::vector<Click>{{1, 10, true}, {1, 10, true}}));
}

TEST_F(ConsequenceTableTest, TheColumnWidthsFollowTheNumberOfColumnsThatFit) {
    values = {1, 1};
    Show();
    const int item = table->Widths().ItemWidth;
    ASSERT_GT(item, 0);
    // Far more columns than a fixed table of 51 could hold.
    table->resize(60 * item + Extent() + 3, 100);
    kvtest::Flush();
    ASSERT_EQ(table->ColCount(), 60);
    const int available = table->width() - Extent();
    // The 3 spare pixels vanish in the division by 60, so each column is ItemWidth - 2 wide.
    for (int col : {0, 50, 59})
        EXPECT_EQ(table->ColWidth(col), available / 60 - 2) << col;
    EXPECT_EQ(table->ColWidth(60), 0);
    // The second group starts a new row though 60 columns have room for both.
    EXPECT_EQ(table->CellContent(0, 1).Title, "Gruppe 2");

    // One pixel less than an item needs: a single column takes the whole room, with each title and
    // value on a row of its own.
    table->resize(item - 1 + Extent(), 100);
    kvtest::Flush();
    EXPECT_TRUE(table->SingleColumn());
    EXPECT_EQ(table->ColCount(), 1);
    EXPECT_EQ(table->ColWidth(0), item - 1);
    EXPECT_EQ(table->DataRows(), 4);
}

TEST_F(ConsequenceTableTest, EachFullTurnOfTheWheelScrollsOneRowWithinTheRows) {
    values = {9, 9, 9};
    Show();
    // In one column, three groups of a title and 9 values make 30 rows, and a height of three rows
    // leaves plenty to scroll.
    table->resize(table->Widths().ItemWidth + Extent() + 3, 3 * table->RowHeight());
    kvtest::Flush();
    ASSERT_EQ(table->ColCount(), 1);
    ASSERT_GT(table->MaxTopRow(), 3);
    auto wheel = [this](int delta) {
        QWheelEvent event(QPointF(10, 10), table->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table, &event);
        return event.isAccepted();
    };
    // Two full turns of 120 in one event scroll two rows.
    EXPECT_TRUE(wheel(-240));
    EXPECT_EQ(table->TopRow(), 2);
    wheel(-60);
    EXPECT_EQ(table->TopRow(), 2) << "half a turn waits for the other half";
    wheel(-60);
    EXPECT_EQ(table->TopRow(), 3);
    // Three of the ten turns reach row 0; the other seven are used up without effect.
    wheel(120 * 10);
    EXPECT_EQ(table->TopRow(), 0) << "not above the first row";
    wheel(-120 * 100);
    EXPECT_EQ(table->TopRow(), table->MaxTopRow());
}

TEST_F(ConsequenceTableTest, AFailingValueEventNamesTheKeyFigure) {
    // The first fetch runs with the working handler, so that the failure comes from RefreshData
    // inside the try.
    Show();
    table->OnGetData = [](int, int, TKvKeyNumberDatArray&) { throw std::runtime_error("ingen data"); };
    try {
        table->RefreshData();
        FAIL() << "the event's exception must pass as EKvFatalErr";
    } catch (const EKvFatalErr& e) {
        // The title in brackets is the figure's own, which DoGetData puts before the text in place
        // of the table's name.
        EXPECT_NE(std::string(e.what()).find(
                      "(Tal) ***** DoGetData. FOnGetData, Unhandled App Exception: ingen data"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace kv
