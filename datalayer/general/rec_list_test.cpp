// Tests of the owning list of memory blocks.
#include "datalayer/general/rec_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// These tests store small malloc blocks with one number each, so order and identity can be read
// back through the list. They cover adding, inserting, deleting, extracting and bad positions.
// Values are checked by reading the blocks, and extracted blocks are freed by the test.
void* Block(int32_t value) {
    auto* p = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    *p = value;
    return p;
}

int32_t ValueAt(const TRecList& list, int index) {
    return *static_cast<const int32_t*>(list.Items(index));
}

TEST(RecList, HoldsBlocksInOrderAndFreesThemOnClear) {
    TRecList list;
    EXPECT_EQ(list.Add(Block(10)), 0);
    EXPECT_EQ(list.Add(Block(30)), 1);
    list.Insert(1, Block(20));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(ValueAt(list, 0), 10);
    EXPECT_EQ(ValueAt(list, 1), 20);
    EXPECT_EQ(ValueAt(list, 2), 30);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.Add(Block(40)); // freed by the destructor
}

TEST(RecList, DeleteFreesTheBlockAndExtractHandsItOver) {
    TRecList list;
    list.Add(Block(1));
    list.Add(Block(2));
    list.Add(Block(3));
    list.Delete(0);
    // Delete(0) moved the blocks down to 2, 3, so index 1 is the block with 3.
    void* taken = list.Extract(1);
    EXPECT_EQ(*static_cast<int32_t*>(taken), 3);
    // IndexOf compares addresses, so the block must no longer be found.
    EXPECT_EQ(list.IndexOf(taken), -1);
    std::free(taken);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(ValueAt(list, 0), 2);
    EXPECT_EQ(list.IndexOf(list.Items(0)), 0);
    EXPECT_THROW(list.Items(1), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
}

} // namespace
} // namespace kv
