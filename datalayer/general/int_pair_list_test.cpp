// Tests of the 1-based list of integer pairs.
#include "datalayer/general/int_pair_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/platform_errors.h"

namespace kv {

// Readable pairs in failure messages.
void PrintTo(const TIntPair& p, std::ostream* os) {
    *os << "(" << p.Key << ", " << p.Value << ")";
}

namespace {

// Checks that TIntPairList goes by the key alone for order, duplicates and searching, while each
// Value travels with its Key. Several tests give equal keys different values, so that the result
// of Items, which copies the list out by position, tells which pair was kept and in what order.
std::vector<TIntPair> Items(const TIntPairList& list) {
    std::vector<TIntPair> out;
    for (int32_t i = 1; i <= list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

TEST(IntPairList, UnsortedGrowsByDeltaAndKeepsEveryPair) {
    TIntPairList list(3);
    std::vector<TIntPair> added;
    for (int32_t k = 0; k < 10; ++k) {
        added.push_back({100 - k, k * 7});
        list.Add(added.back());
        // After k + 1 adds with step 3 the capacity is the next multiple of 3: k = 2 gives 3, k =
        // 3 gives 6, k = 9 gives 12.
        EXPECT_EQ(list.Capacity(), (k / 3 + 1) * 3);
    }
    EXPECT_EQ(Items(list), added);
}

TEST(IntPairList, SortedAcceptedDuplicateGoesBeforeTheEqualKeys) {
    TIntPairList list(1);
    list.SetSorted(true);
    list.Duplicates = 1;
    list.Add({7, 0});
    list.Add({5, 1});
    list.Add({5, 2});
    list.Add({3, 0});
    // {5, 2} was added after {5, 1} but stands before it, because insertion stops at the first key
    // that is not smaller.
    EXPECT_EQ(Items(list), (std::vector<TIntPair>{{3, 0}, {5, 2}, {5, 1}, {7, 0}}));
    const int32_t at = list.IndexOf(5);
    // Both positions hold key 5, and callers may not rely on which of them comes back.
    EXPECT_TRUE(at == 2 || at == 3) << at;
}

TEST(IntPairList, SortedEqualKeyIsIgnoredOrRefused) {
    TIntPairList ignoring(1);
    // Duplicates keeps its default of 0, so the second pair is dropped whole and the value 1 is
    // not overwritten.
    ignoring.SetSorted(true);
    ignoring.Add({5, 1});
    ignoring.Add({5, 2});
    EXPECT_EQ(Items(ignoring), (std::vector<TIntPair>{{5, 1}}));

    TIntPairList refusing(1);
    refusing.SetSorted(true);
    refusing.Duplicates = 2;
    refusing.Add({5, 1});
    EXPECT_THROW(refusing.Add({5, 2}), EListError);
    EXPECT_EQ(Items(refusing), (std::vector<TIntPair>{{5, 1}}));
}

TEST(IntPairList, SortingMovesWholePairsAndKeepsEqualKeysInOrder) {
    TIntPairList list(2);
    for (TIntPair p : {TIntPair{3, 30}, TIntPair{1, 10}, TIntPair{3, 31}, TIntPair{2, 20}})
        list.Add(p);
    list.SetSorted(true);
    // The stable sort keeps 30 before 31, the order of adding; sorted insertion of an accepted
    // duplicate would reverse it.
    EXPECT_EQ(Items(list), (std::vector<TIntPair>{{1, 10}, {2, 20}, {3, 30}, {3, 31}}));
}

TEST(IntPairList, IndexOfSearchesByKey) {
    // 7 is the largest count that is scanned item by item, and 8 the smallest that is searched by
    // halves.
    for (int32_t n : {7, 8, 15}) {
        TIntPairList list(4);
        list.SetSorted(true);
        // Keys come in from the largest down, so each pair is inserted at the front and key 2 * k
        // ends up at position k.
        for (int32_t k = n; k >= 1; --k)
            list.Add({2 * k, -k});
        for (int32_t k = 1; k <= n; ++k) {
            EXPECT_EQ(list.IndexOf(2 * k), k) << n;
            EXPECT_EQ(list.Get(list.IndexOf(2 * k)).Value, -k) << n;
            // The keys are even, so an odd one falls between two items, or past the last when k =
            // n.
            EXPECT_FALSE(list.Contains(2 * k + 1)) << n;
        }
        // 0 lies below the smallest key, 2, and 2 * n + 2 above the largest, so the search must
        // also end at both edges.
        EXPECT_EQ(list.IndexOf(0), -1) << n;
        EXPECT_EQ(list.IndexOf(2 * n + 2), -1) << n;
    }
}

TEST(IntPairList, PositionsOutsideOneToCountRaiseTheRangeError) {
    TIntPairList list(1);
    list.Add({1, 2});
    EXPECT_THROW(list.Get(0), ERangeError);
    EXPECT_THROW(list.Get(2), ERangeError);
    EXPECT_THROW(list.Put(2, {9, 9}), ERangeError);
    list.Put(1, {4, 5});
    EXPECT_EQ(list.Get(1), (TIntPair{4, 5}));
}

} // namespace
} // namespace kv
