// Pages offered to the system: only the whole pages inside the range.
#include "platform/pages_offered.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(PagesOfferedTest, OnlyTheWholePagesInsideTheRangeAreOffered) {
    constexpr std::size_t Page = 4096;
    const struct {
        std::uintptr_t begin;
        std::size_t bytes;
        std::uintptr_t start; // 0: none
        std::size_t pageBytes;
    } cases[] = {
        {4096, 4096, 4096, 4096},        // one page exactly
        {4096, 4095, 0, 0},              // a byte short of it
        {4096, 4097, 4096, 4096},        // a byte over
        {4095, 4097, 4096, 4096},        // a byte before it and none after
        {4097, 8191, 8192, 4096},        // begins a byte into a page, ends at the third's start
        {4097, 4095, 0, 0},              // inside one page to its end
        {100, 3 * 4096, 4096, 2 * 4096}, // within three pages, two whole
        {8192, 0, 0, 0},                 // nothing
    };
    for (const auto& c : cases) {
        const TPageRange pages = WholePagesWithin(reinterpret_cast<const void*>(c.begin), c.bytes, Page);
        EXPECT_EQ(pages.bytes, c.pageBytes) << c.begin << " + " << c.bytes;
        if (c.pageBytes != 0) {
            EXPECT_EQ(pages.start, c.start) << c.begin << " + " << c.bytes;
        }
    }
}

} // namespace
} // namespace kv
