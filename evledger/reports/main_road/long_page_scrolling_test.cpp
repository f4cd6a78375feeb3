// A page of thousands of lines in the program's main form, stepped through with the keys: a step
// repaints only the lines the current line's frame leaves and enters, moves the rest of the
// picture when the lines or columns scroll, and paints the scroll bar only when its slider moves;
// after any run of steps the window shows what a full repaint shows.
#include <gtest/gtest.h>

#include <string>

#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/grid_repaint_check.h"
#include "framework/testing/grid_user.h"
#include "platform/dao/dao_database.h"

namespace kv {
namespace {

// The electricity page: a line a meter.
constexpr int ElectricityNode = 34;
constexpr int AddedMeters = 3000;

class LongPageScrolling : public EvledgerOnDemoBase {
protected:
    // Meters enough for each period that the slider stays put for most steps.
    void PrepareBase() override {
        TDAODatabase property("dbEjendom");
        property.DatabaseName = PropertyFile();
        property.Open();
        property.Execute(
            "INSERT INTO tbl_forbrug_el_detail (f_eed_per_id, f_eed_elmaaler, "
            "f_eed_elforbrug_registr_kwh) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
            "FROM n WHERE i < " +
            std::to_string(AddedMeters) + ") SELECT f_per_id, 'Måler ' || i, i FROM n, tbl_periode");
    }
};

TEST_F(LongPageScrolling, KeyStepsShowWhatAFullRepaintShowsAtEitherEndAndBetween) {
    TKvChildDetailForm* page = Open(ElectricityNode);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->RowRecordCount(), AddedMeters);
    TKvTableGrid& grid = *page->grdChildDetail();
    ASSERT_NE(grid.VertBar(), nullptr);
    ASSERT_TRUE(grid.VertBar()->isVisible());
    kvtest::GridUser user(grid);
    ASSERT_TRUE(user.Click(1, 1));
    // line: where the keys leave the current line (1 the first; 0 unchecked; -1 the new one
    // after the last); leftColumn: the first column shown right of the fixed one.
    struct Case {
        const char* what;
        Qt::Key key;
        int presses;
        int line;
        int leftColumn = 1;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    const Case cases[] = {
        {"three lines down", Qt::Key_Down, 3, 4},
        {"down past the bottom, off the top end", Qt::Key_Down, 60, 64},
        {"one line further", Qt::Key_Down, 1, 65},
        {"pages down", Qt::Key_PageDown, 7, 0},
        {"up again", Qt::Key_Up, 45, 0},
        {"to the last line", Qt::Key_PageDown, 400, -1},
        {"one line up from the end", Qt::Key_Up, 1, 0},
        {"back to the first line", Qt::Key_PageUp, 400, 1},
        {"one line down from the top", Qt::Key_Down, 1, 2},
        {"across to the right, past the view's edge", Qt::Key_Tab, 6, 2, 4},
        {"back to the left", Qt::Key_Tab, 6, 2, 1, Qt::ShiftModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int press = 0; press < c.presses; ++press) {
            user.Press(c.key, c.modifiers);
            kvtest::GridUser::Settle();
        }
        if (c.line != 0) {
            EXPECT_EQ(grid.CurrentRowNo(), c.line > 0 ? c.line : page->RowRecordCount());
        }
        EXPECT_EQ(grid.LeftCol(), c.leftColumn);
        EXPECT_EQ(kvtest::PixelsUnlikeAFullRepaint(grid), 0);
    }
}

} // namespace
} // namespace kv
