// The bound on what an archive may unpack, at its edges.
#include "platform/unpack_bound.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(UnpackBound, AnArchiveMayUnpackAHundredTimesItsSizeOrTheAllowance) {
    const struct {
        uint64_t packed, unpacked;
        bool allowed;
    } cases[] = {
        {1'000'000, 100'000'000, true},       // at the ratio
        {1'000'000, 100'000'001, false},      // one byte beyond it
        {1'000'000, 99'999'999, true},        // one byte below it
        {1'000, UnpackAllowance, true},       // a tiny archive: the allowance
        {1'000, UnpackAllowance + 1, false},  // beyond the allowance and the ratio
        {0, 0, true},
        {UINT64_MAX / 2, UINT64_MAX, true},   // no overflow in the ratio
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.packed) + " -> " + std::to_string(c.unpacked));
        EXPECT_EQ(UnpackWithinBound(c.packed, c.unpacked), c.allowed);
    }
    EXPECT_NE(UnpackBoundText("kopi.zip", 1, 2).find("kopi.zip"), std::string::npos);
}

} // namespace
} // namespace kv
