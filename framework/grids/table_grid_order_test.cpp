// The display list: a stable sort both ways, groups collapsed and expanded, and the maps.
#include "framework/grids/table_grid_order.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace kv {
namespace {

TEST(TableGridOrder, TheSortIsStableBothWays) {
    const std::vector<int> keys = {3, 1, 2, 1, 3, 2, 1};
    const auto compare = [&](int a, int b) { return keys[a] < keys[b] ? -1 : (keys[a] > keys[b] ? 1 : 0); };
    std::vector<int> rows = {0, 1, 2, 3, 4, 5, 6};
    StableSortRows(rows, compare, true);
    EXPECT_EQ(rows, (std::vector<int>{1, 3, 6, 2, 5, 0, 4}));
    StableSortRows(rows, compare, false);
    EXPECT_EQ(rows, (std::vector<int>{0, 4, 2, 5, 1, 3, 6}));
    std::vector<int> none;
    StableSortRows(none, compare, true);
    EXPECT_TRUE(none.empty());
}

// Rows whose middle is the largest at every step of a sort around the middle row, which takes
// each row's comparisons with all the rest: the sort must still need only about n log n.
TEST(TableGridOrder, TheSortNeedsAboutNLogNComparisonsWhateverTheOrder) {
    constexpr int n = 2000;
    std::vector<int> keys(n);
    std::vector<int> left(n);
    for (int i = 0; i < n; ++i)
        left[i] = i;
    for (int key = n; !left.empty(); --key) {
        const auto middle = left.begin() + static_cast<std::ptrdiff_t>(left.size() / 2);
        keys[*middle] = key;
        left.erase(middle);
    }
    long comparisons = 0;
    const auto compare = [&](int a, int b) {
        ++comparisons;
        return keys[a] < keys[b] ? -1 : (keys[a] > keys[b] ? 1 : 0);
    };
    std::vector<int> rows(n);
    for (int i = 0; i < n; ++i)
        rows[i] = i;
    StableSortRows(rows, compare, true);
    for (int i = 1; i < n; ++i)
        ASSERT_LT(keys[rows[i - 1]], keys[rows[i]]);
    EXPECT_LE(comparisons, 4L * n * 11) << "4 n log2 n";
}

TEST(TableGridOrder, GroupsCollapseExpandAndSortByTheirHeads) {
    const std::vector<int> group = {5, 5, 7};
    const auto key = [&](int r) { return group[r]; };
    const std::vector<int> collapsed = CollapseGroups({0, 1, 2}, key);
    EXPECT_EQ(collapsed, (std::vector<int>{0, 2}));
    EXPECT_EQ(ExpandGroups(collapsed, 3, key), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ExpandGroups({0, 2, 1}, 3, key), (std::vector<int>{0, 1, 2})); // a key shown twice

    const std::vector<int> value = {9, 1, 4};
    std::vector<int> rows = {0, 1, 2};
    SortGroupedRows(
        rows, key, [&](int a, int b) { return value[a] - value[b]; }, true);
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 1})); // the group's head 9 sorts after 4; 0, 1 stay together
}

TEST(TableGridOrder, TheMapsConvertBothWays) {
    TKvDisplayMaps maps;
    maps.Rebuild({2, 0}, 3);
    EXPECT_EQ(maps.RowToData(0), 2);
    EXPECT_EQ(maps.RowToData(1), 0);
    EXPECT_EQ(maps.RowToData(2), -1);
    EXPECT_EQ(maps.RowToData(-1), -1);
    EXPECT_EQ(maps.DataToRow(2), 0);
    EXPECT_EQ(maps.DataToRow(1), -1);
    EXPECT_EQ(maps.DataToRow(3), -1);
}

} // namespace
} // namespace kv
