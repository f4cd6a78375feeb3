// Tests of the string list with an integer per entry.
#include "datalayer/general/kv_string_list.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kv {
namespace {

// Records every write through the string setter, as a subclass with per-entry state would see it.
class RecordingList : public TKvStringList {
public:
    void Put(int index, const std::string& s) override {
        // The old text is read before the base Put replaces it, so each record shows the change as
        // "old->new".
        writes.push_back(Strings(index) + "->" + s);
        TKvStringList::Put(index, s);
    }
    std::vector<std::string> writes;
};

TEST(KvStringList, KeepsA32BitIntegerBesideEachString) {
    TKvStringList list;
    // The two limits and -1 show that sign and full width survive the object slot and the cast
    // back in GetInt.
    const int32_t values[] = {0, -1, 42, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()};
    for (int32_t v : values)
        list.AddInt("x" + std::to_string(v), v);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list.GetInt(i), values[i]);
    list.SetInt(1, -2147483647);
    EXPECT_EQ(list.GetInt(1), -2147483647);
}

TEST(KvStringList, IndexOfIntFindsTheFirstEntryHoldingTheValue) {
    TKvStringList list;
    list.AddInt("a", 5);
    list.AddInt("b", 7);
    list.AddInt("c", 5);
    EXPECT_EQ(list.IndexOfInt(5), 0);
    EXPECT_EQ(list.IndexOfInt(7), 1);
    EXPECT_EQ(list.IndexOfInt(6), -1);
}

TEST(KvStringList, AddIntOnASortedListSortsAndFollowsTheDuplicateRule) {
    TKvStringList list;
    list.SetSorted(true);
    EXPECT_EQ(list.AddInt("b", 2), 0);
    // "a" goes in front and moves "b" to index 1. Adding "B" then finds "b" regardless of letter
    // case, returns that index, and leaves its integer at 2 instead of 9.
    EXPECT_EQ(list.AddInt("a", 1), 0);
    EXPECT_EQ(list.AddInt("B", 9), 1); // ignored: "b" is there
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetInt(1), 2);
}

TEST(KvStringList, ClearEmptiesEachEntryThroughTheSetterAndKeepsSorted) {
    RecordingList list;
    list.SetSorted(true);
    list.AddInt("b", 2);
    list.AddInt("a", 1);
    list.Clear();
    // The writes come in sorted order, not in the order added, because Clear walks the list by
    // index.
    EXPECT_EQ(list.writes, (std::vector<std::string>{"a->", "b->"}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Sorted());
    // Adding "d" before "c" shows that sorting is really in force again, beyond what the flag
    // says.
    list.AddInt("d", 4);
    list.AddInt("c", 3);
    EXPECT_EQ(list.Strings(0), "c");
}

TEST(KvStringList, SetTextClearsThroughTheSetterToo) {
    RecordingList list;
    list.AddInt("old", 1);
    // SetText reaches the overridden Put by way of the virtual Clear. The new line is not written
    // through Put, hence the single record, and it starts with integer 0.
    list.SetText("new\r\n");
    EXPECT_EQ(list.writes, (std::vector<std::string>{"old->"}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetInt(0), 0);
}

} // namespace
} // namespace kv
