// The column list: defaults, growth on request, the fatal index and copies by value.
#include "framework/grids/grid_column.h"

#include <gtest/gtest.h>

#include "datalayer/general/kv_exceptions.h"

namespace kv {
namespace {

TEST(GridColumnArray, GetItemAppendsDefaultColumnsUpToTheIndex) {
    TKvGridColumnArray columns;
    TKvGridColumn& fifth = columns.GetItem(5);
    EXPECT_EQ(columns.Count(), 5);
    // Comparing addresses shows that a repeated request returns the same object, and the count
    // after it shows that nothing was appended.
    EXPECT_EQ(&columns.GetItem(3), &columns.GetItem(3));
    EXPECT_EQ(columns.Count(), 5);
    EXPECT_EQ(&columns.GetItem(5), &fifth);
    for (int i = 1; i <= 5; ++i) {
        const TKvGridColumn& c = columns.GetItem(i);
        EXPECT_EQ(c.App.BaseType, 'C');
        EXPECT_EQ(c.App.EditType, ' ');
        EXPECT_EQ(c.App.Alignment, 1);
        EXPECT_EQ(c.App.BasePrecision, 1);
        EXPECT_EQ(c.App.UnitOffset, -1);
        EXPECT_EQ(c.App.NormSymbolOffset, -1);
        EXPECT_EQ(c.App.TxtAttrOffset, -1);
        EXPECT_TRUE(c.Usr.Visible);
        EXPECT_TRUE(c.App.Sortable);
        EXPECT_TRUE(c.App.Filterable);
    }
}

TEST(GridColumnArray, AnIndexBelowOneRaisesAndLeavesTheCount) {
    TKvGridColumnArray columns;
    columns.GetItem(2);
    // The exception is caught by hand because its text is checked as well as its type.
    try {
        columns.GetItem(0);
        FAIL() << "no exception";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "TKvGridColumnArray.GetItem, index<1");
    }
    // The index is tested before the list grows, so the two columns from the earlier request are
    // still there.
    EXPECT_EQ(columns.Count(), 2);
    columns.Clear();
    EXPECT_EQ(columns.Count(), 0);
}

TEST(GridColumnArray, ACopyHoldsItsOwnStrings) {
    TKvGridColumnArray columns;
    columns.GetItem(1).App.Caption = "Mængde";
    columns.GetItem(1).Usr.Filter = ">5";
    auto copy = columns.Copy();
    // The source is changed after the copy was taken, so a shared column would show up as the new
    // caption.
    columns.GetItem(1).App.Caption = "Areal";
    // This has to stop the test on failure, since GetItem(1) on an empty copy would append a
    // default column and the checks below would compare against that.
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_EQ(copy->GetItem(1).App.Caption, "Mængde");
    EXPECT_EQ(copy->GetItem(1).Usr.Filter, ">5");
}

} // namespace
} // namespace kv
