// Blocks of large pages: whole pages on a page's border, every byte writable, and a block the
// system has no room for refused rather than handed out empty.
#include "platform/large_page_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace kv {
namespace {

TEST(LargePageBlock, IsWholeLargePagesOnTheirBorderAndWritableToItsEnd) {
    struct Case {
        std::size_t asked;
        std::size_t size;
    };
    constexpr std::size_t Page = LargePageBlock::PageBytes;
    for (const Case c : {Case{1, Page}, Case{Page - 1, Page}, Case{Page, Page}, Case{Page + 1, 2 * Page},
                         Case{9 * Page, 9 * Page}}) {
        LargePageBlock block(c.asked);
        ASSERT_NE(block.Data(), nullptr) << c.asked;
        EXPECT_EQ(block.Size(), c.size) << c.asked;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.Data()) % Page, 0u) << c.asked;
        std::memset(block.Data(), 0x5a, block.Size());
        EXPECT_EQ(block.Data()[block.Size() - 1], std::byte{0x5a}) << c.asked;
    }
}

TEST(LargePageBlock, MovesItsMemoryAndRefusesWhatTheSystemCannotGive) {
    LargePageBlock first(LargePageBlock::PageBytes);
    std::byte* memory = first.Data();
    memory[0] = std::byte{7};
    LargePageBlock second(std::move(first));
    EXPECT_EQ(second.Data(), memory);
    EXPECT_EQ(first.Data(), nullptr);
    EXPECT_EQ(first.Size(), 0u);
    LargePageBlock third;
    third = std::move(second);
    EXPECT_EQ(third.Data()[0], std::byte{7});
    EXPECT_EQ(second.Size(), 0u);

    EXPECT_THROW(LargePageBlock(std::size_t{1} << 62), std::bad_alloc);
}

} // namespace
} // namespace kv
