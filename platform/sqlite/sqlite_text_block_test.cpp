// A block of texts: each text after its length, kept through the block's growth, moves and copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlite/sqlite_text_block.h"

namespace kv {
namespace {

std::string_view At(const SqliteTextBlock& block, size_t offset) {
    // Copied out rather than read through a pointer, since texts of any length lie end to end and
    // a length may start at an odd address.
    SqliteTextLength length;
    std::memcpy(&length, block.Data() + offset - sizeof length, sizeof length);
    return {block.Data() + offset, length};
}

// Texts of every length from none to past the first capacity, "æøå" and quotes among them.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (size_t n = 0; n < 600; n += 7)
        texts.push_back(std::string(n, 'a' + static_cast<char>(n % 26)) + (n % 2 ? "æøå\"'" : ""));
    return texts;
}

TEST(SqliteTextBlockTest, EveryTextStaysAtItsOffsetAsTheBlockGrows) {
    SqliteTextBlock block;
    std::vector<size_t> offsets;
    for (const std::string& text : Texts())
        offsets.push_back(block.Append(text.data(), static_cast<SqliteTextLength>(text.size())));
    const std::vector<std::string> texts = Texts();
    size_t size = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Read only after the last Append: growth moves the bytes, so an offset stays good where a
        // pointer would not.
        EXPECT_EQ(At(block, offsets[i]), texts[i]) << "text " << i;
        // The first text is empty and takes 4 bytes for its length alone; the second takes 4 + 7
        // letters + 8 bytes more, 19 in all, so the third lies at 4 + 19 + 4 = 27.
        size += sizeof(SqliteTextLength) + texts[i].size();
    }
    EXPECT_EQ(block.Size(), size);
    EXPECT_GE(block.Capacity(), size);
}

TEST(SqliteTextBlockTest, EmptiedItKeepsItsMemoryAndMovedOrAssignedItsTexts) {
    SqliteTextBlock block;
    const size_t first = block.Append("Kolding", 7);
    const size_t empty = block.Append(nullptr, 0);
    EXPECT_EQ(At(block, empty), "");

    SqliteTextBlock copy;
    // Larger than block, so that Assign has to bring the size down and not only up; the memory
    // already there is enough and is kept.
    copy.Append(std::string(1000, 'x').data(), 1000);
    copy.Assign(block);
    EXPECT_EQ(copy.Size(), block.Size());
    EXPECT_EQ(At(copy, first), "Kolding");

    SqliteTextBlock moved = std::move(block);
    EXPECT_EQ(At(moved, first), "Kolding");
    EXPECT_EQ(block.Size(), 0u);
    EXPECT_EQ(block.Capacity(), 0u);
    // The capacity went to 0 together with the size, so Append takes new memory before it writes.
    const size_t vejle = block.Append("Vejle", 5);
    EXPECT_EQ(At(block, vejle), "Vejle") << "a moved-from block takes texts anew";

    const size_t capacity = moved.Capacity();
    moved.Empty();
    EXPECT_EQ(moved.Size(), 0u);
    EXPECT_EQ(moved.Capacity(), capacity);
    moved.Release();
    EXPECT_EQ(moved.Capacity(), 0u);
}

} // namespace
} // namespace kv
