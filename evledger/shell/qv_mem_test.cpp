/*
 * Checks the byte block by writing values and reading them back, and looks at the raw 16-bit words
 * where the stored layout itself matters. Each test has its own small block and writes to the same
 * offsets several times, so the order of the lines within a test counts. Writes that do not fit
 * must answer false, while reads outside the block must raise ERangeError.
 */
#include "evledger/shell/qv_mem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform_errors.h"

namespace kv {
namespace {

int16_t Word(const TQVMem& m, std::size_t pos) {
    int16_t w;
    std::memcpy(&w, m.GetData() + pos, 2);
    return w;
}

TEST(QVMem, EmptyDatesAreStoredAs1901AndReadBackAsZero) {
    TQVMem m(32);
    ASSERT_TRUE(m.SetDate(2, 0));
    EXPECT_EQ(Word(m, 2), 1901);
    EXPECT_EQ(Word(m, 4), 1);
    EXPECT_EQ(Word(m, 6), 1);
    EXPECT_EQ(m.GetDate(2), 0);
    ASSERT_TRUE(m.SetDate(2, EncodeDate(2004, 12, 31)));
    EXPECT_EQ(m.GetDate(2), EncodeDate(2004, 12, 31));

    ASSERT_TRUE(m.SetTimestamp(8, 0));
    EXPECT_EQ(Word(m, 8), 1901);
    EXPECT_EQ(m.GetTimestamp(8), 0);
    const TDateTime t = EncodeDate(2004, 3, 12) + EncodeTime(10, 15, 30, 0);
    ASSERT_TRUE(m.SetTimestamp(8, t + EncodeTime(0, 0, 0, 400)));
    EXPECT_EQ(m.GetTimestamp(8), t) << "the fraction is written as 0";
    // The record starts at 8 and its words are two bytes each, so the hour, the fourth, is at 8 +
    // 6 = 14 and the second, the sixth, at 8 + 10 = 18.
    EXPECT_EQ(Word(m, 14), 10);
    EXPECT_EQ(Word(m, 18), 30);
}

TEST(QVMem, ValuesTextsBooleansAndLevelSymbols) {
    TQVMem m(40);
    EXPECT_TRUE(m.SetInt(-2147483647, 0));
    EXPECT_EQ(m.GetInt(0), -2147483647);
    EXPECT_TRUE(m.SetReal(4, -1e125));
    EXPECT_EQ(m.GetReal(4), -1e125);
    EXPECT_TRUE(m.SetText("Vårbyg", 12));
    EXPECT_EQ(m.GetText(12, 20), "Vårbyg");
    // The length counts bytes, not letters: V takes one and å two in UTF-8.
    EXPECT_EQ(m.GetText(12, 3), "V\xC3\xA5");
    EXPECT_TRUE(m.SetInt(2, 32));
    EXPECT_FALSE(m.GetBool(32)) << "only a stored 1 is true";
    m.SetBool(true, 32);
    EXPECT_TRUE(m.GetBool(32));
    const struct {
        std::optional<int> level;
        const char* symbol;
    } levels[] = {{std::nullopt, "L"}, {1, "L"}, {2, "V"}, {3, "E"}, {7, "L"}};
    for (const auto& l : levels) {
        EXPECT_TRUE(m.SetLevelSymbol(l.level, 36));
        EXPECT_EQ(m.GetText(36, 2), l.symbol);
    }
}

// A value that would not fit is refused instead of writing past the block.
TEST(QVMem, NothingIsWrittenOutsideTheBlock) {
    TQVMem m(8);
    // Four bytes from 6 would end at 10, past the block's 8.
    EXPECT_FALSE(m.SetInt(1, 6));
    EXPECT_FALSE(m.SetReal(1, 1.0));
    EXPECT_FALSE(m.SetText("abcdefgh", 0));
    EXPECT_FALSE(m.SetText(std::string(256, 'x'), 0));
    EXPECT_FALSE(m.SetTimestamp(0, 1.0));
    EXPECT_THROW(m.GetInt(5), ERangeError);
    EXPECT_THROW(m.GetText(0, 257), ERangeError);
    EXPECT_THROW(m.SetLevelSymbol(1, 40000), ERangeError);
    EXPECT_EQ(WindowsFolder(), "");
    EXPECT_EQ(SystemFolder(), "");
}

} // namespace
} // namespace kv
