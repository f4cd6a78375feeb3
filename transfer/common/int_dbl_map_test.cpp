// The map adds a key it is asked for with its default and keeps insertion order.
#include "transfer/common/int_dbl_map.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kv {
namespace {

TEST(TIntDblMap, AnUnknownKeyIsAddedWithTheDefaultAndPutReplacesInPlace) {
    TIntDblMap map(-1);
    EXPECT_EQ(map.Get(7), -1);
    EXPECT_EQ(map.Count(), 1);
    map.Put(3, 2.5);
    map.Put(7, 4.0);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Pair(0).Key, 7);
    EXPECT_EQ(map.Pair(0).Value, 4.0);
    EXPECT_EQ(map.Pair(1).Key, 3);
    EXPECT_EQ(map.Get(3), 2.5);
    EXPECT_THROW(map.Pair(2), std::out_of_range);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
}

} // namespace
} // namespace kv
