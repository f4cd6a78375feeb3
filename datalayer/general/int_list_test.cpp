// Tests of the 1-based integer list.
#include "datalayer/general/int_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks TIntList through its public calls: growth, sorted insertion under the duplicate rules,
// searching, sorting, deletion and range errors. Items copies a list out by position and AddAll
// adds values in the given order, so whole contents can be compared with a vector. Switching
// sorting on before the adds exercises insertion by key; switching it on afterwards exercises the
// sort.
std::vector<int32_t> Items(const TIntList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

void AddAll(TIntList& list, std::initializer_list<int32_t> values) {
    for (int32_t v : values)
        list.Add(v);
}

TEST(IntList, GrowthStepIsAtLeastOneAndTheArrayGrowsByIt) {
    // 0 and -5 are raised to 1, since growing by such a step would make no room.
    for (int32_t delta : {0, -5, 1})
        EXPECT_EQ(TIntList(delta).Delta(), 1) << delta;
    TIntList list(5);
    EXPECT_EQ(list.Capacity(), 0);
    list.Add(1);
    EXPECT_EQ(list.Capacity(), 5);
    AddAll(list, {2, 3, 4, 5});
    EXPECT_EQ(list.Capacity(), 5);
    // The sixth item finds count and capacity both at 5, so the array grows by one step to 10.
    list.Add(6);
    EXPECT_EQ(list.Capacity(), 10);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(IntList, ClearKeepsTheArrayForTheNextAdds) {
    TIntList list(4);
    AddAll(list, {1, 2, 3});
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Four items just fit the capacity of 4 left from the first round; anything above 4 would mean
    // a needless growth.
    AddAll(list, {7, 8, 9, 10});
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{7, 8, 9, 10}));
}

TEST(IntList, SortedAddHandlesAnEqualValueByDuplicates) {
    struct Case {
        uint8_t duplicates;
        std::vector<int32_t> expected;
    };
    // 1 lets the second 5 in; 0 and 7 drop it silently, 7 standing for the values that have no
    // rule of their own.
    const Case cases[] = {{0, {3, 5, 7}}, {1, {3, 5, 5, 7}}, {7, {3, 5, 7}}};
    for (const Case& c : cases) {
        TIntList list(1);
        list.SetSorted(true);
        list.Duplicates = c.duplicates;
        AddAll(list, {7, 3, 5});
        list.Add(5);
        EXPECT_EQ(Items(list), c.expected) << int(c.duplicates);
    }
}

TEST(IntList, DuplicatesTwoRaisesAndLeavesTheList) {
    TIntList list(1);
    list.SetSorted(true);
    list.Duplicates = 2;
    AddAll(list, {3, 5, 7});
    try {
        list.Add(5);
        FAIL() << "no EListError";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Duplicate entries in integer list");
    }
    EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 5, 7}));
    // The exception was thrown before any item moved, so the list takes further values as usual.
    list.Add(4);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 4, 5, 7}));
}

TEST(IntList, SortedAddAppendsTheLargestAndPutsTheSmallestFirst) {
    TIntList list(2);
    list.SetSorted(true);
    AddAll(list, {3, 5, 7});
    // 9 finds no item as large as itself and lands at the end, 1 stops at the first item, and 6
    // goes between 5 and 7.
    list.Add(9);
    list.Add(1);
    list.Add(6);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 3, 5, 6, 7, 9}));
}

TEST(IntList, IndexOfFindsEveryValueByLinearAndBinarySearch) {
    // Lists of up to 7 items are scanned, from 8 on searched by halves.
    for (int32_t n = 1; n <= 20; ++n) {
        TIntList list(3);
        // Added from the largest down while unsorted, so SetSorted has to turn the list round
        // before position k holds 10 * k.
        for (int32_t k = n; k >= 1; --k)
            list.Add(10 * k);
        list.SetSorted(true);
        for (int32_t k = 1; k <= n; ++k) {
            EXPECT_EQ(list.IndexOf(10 * k), k) << n;
            // Absent values test that the halving ends. With n = 8 and key 15 the range shrinks
            // from 1..8 to 1..4 and 1..2, positions 1 and 2 are tried in turn, and the result is
            // -1.
            EXPECT_EQ(list.IndexOf(10 * k + 5), -1) << n;
        }
        EXPECT_EQ(list.IndexOf(5), -1) << n;
        // Keys are compared, not subtracted: 10 - (-2147483647) would not fit in 32 bits.
        EXPECT_EQ(list.IndexOf(-2147483647), -1) << n;
        EXPECT_FALSE(list.Contains(0)) << n;
        EXPECT_TRUE(list.Contains(10 * n)) << n;
    }
}

TEST(IntList, BinarySearchFindsAValueStoredMoreThanOnce) {
    TIntList list(10);
    list.SetSorted(true);
    list.Duplicates = 1;
    // Eleven items bring in the search by halves. For 2 it tries position 6 (value 8), then 3, and
    // returns 3 although the first 2 is at position 2. The test therefore asks only that the
    // position found holds the value.
    AddAll(list, {1, 2, 2, 2, 3, 8, 8, 9, 9, 9, 12});
    for (int32_t v : {1, 2, 3, 8, 9, 12}) {
        const int32_t at = list.IndexOf(v);
        ASSERT_GE(at, 1) << v;
        EXPECT_EQ(list.Get(at), v);
    }
    for (int32_t v : {0, 4, 10, 13})
        EXPECT_EQ(list.IndexOf(v), -1) << v;
}

TEST(IntList, UnsortedIndexOfGivesTheFirstPosition) {
    TIntList list(1);
    AddAll(list, {4, 2, 4});
    // The scan runs from the front, so the second 4 at position 3 is not reached.
    EXPECT_EQ(list.IndexOf(4), 1);
    EXPECT_EQ(list.IndexOf(2), 2);
    EXPECT_FALSE(list.Contains(3));
}

TEST(IntList, SettingSortedSortsAndKeepsEqualValues) {
    TIntList list(1);
    AddAll(list, {9, 1, 5, 1});
    list.SetSorted(true);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 1, 5, 9}));
    list.SetSorted(false);
    // With sorting off, 0 is appended although it is the smallest value.
    list.Add(0);
    list.Put(1, 6); // in place, no re-sorting
    EXPECT_EQ(Items(list), (std::vector<int32_t>{6, 1, 5, 9, 0}));
    EXPECT_FALSE(list.GetSorted());
}

TEST(IntList, DeleteMovesTheLaterItemsDown) {
    TIntList list(1);
    AddAll(list, {1, 2, 3, 4});
    list.Delete(2);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 3, 4}));
    // The last position goes first; after deleting position 1, only two items would be left and 3
    // would be out of range.
    list.Delete(3);
    list.Delete(1);
    EXPECT_EQ(Items(list), (std::vector<int32_t>{3}));
    // Four adds with step 1 gave capacity 4, and deleting gives none of it back.
    EXPECT_EQ(list.Capacity(), 4);
}

TEST(IntList, PositionsOutsideOneToCountRaiseTheRangeError) {
    TIntList list(1);
    // An empty list has no valid position, not even 1.
    EXPECT_THROW(list.Delete(1), ERangeError);
    AddAll(list, {5, 6});
    try {
        list.Get(0);
        FAIL() << "no ERangeError";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Sorry, the index is out of bounds");
    }
    EXPECT_THROW(list.Get(3), ERangeError);
    EXPECT_THROW(list.Put(3, 1), ERangeError);
    EXPECT_THROW(list.Put(-1, 1), ERangeError);
    EXPECT_THROW(list.Delete(0), ERangeError);
    // The position is checked before anything is changed, so the refused calls leave both items
    // alone.
    EXPECT_EQ(Items(list), (std::vector<int32_t>{5, 6}));
}

} // namespace
} // namespace kv
