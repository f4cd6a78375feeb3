// The few-bytes copy: every count up to past its word sizes copies exactly those bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/few_bytes_copy.h"

namespace kv {
namespace {

TEST(FewBytesCopyTest, EveryCountCopiesItsBytesAndTouchesNothingBesideThem) {
    const std::string from = "Kolding æøå \"J\" 'N' 0123456789abcdefghij";
    for (size_t count = 0; count <= 40; ++count) {
        std::string to(48, '#');
        CopyFewBytes(to.data() + 4, from.data() + 1, count);
        EXPECT_EQ(to.substr(0, 4), "####") << "count " << count;
        EXPECT_EQ(to.substr(4, count), from.substr(1, count)) << "count " << count;
        EXPECT_EQ(to.substr(4 + count), std::string(44 - count, '#')) << "count " << count;
    }
}

} // namespace
} // namespace kv
