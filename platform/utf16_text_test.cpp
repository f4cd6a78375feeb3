// Tests of the UTF-16 conversions.
#include "platform/utf16_text.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each row is checked in both directions, so one table covers encoding and decoding, the empty
// text and a character of two UTF-16 units.
TEST(Utf16Text, RoundTripsThroughUtf8AndWindows1252) {
    const struct {
        const char* utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"Start overførsel", u"Start overførsel"},
        {"Æblegård €", u"Æblegård €"},
        {"\U0001F600", u"\U0001F600"}, // outside the BMP: a surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
    // In Windows-1252 the byte \x80 is the euro sign, where Latin-1 has a control character. The
    // escape \xF8 ends before r, which is no hex digit.
    EXPECT_EQ(Cp1252ToUtf16("overf\xF8rsel \x80"), u"overførsel €");
    EXPECT_EQ(Utf16ToCp1252(u"overførsel €"), "overf\xF8rsel \x80");
}

TEST(Utf16Text, MalformedInputIsKeptAsCharacters) {
    // The literal is split because a hex escape takes all hex digits that follow it: unsplit,
    // \xF8b would be one escape too large for a char.
    EXPECT_EQ(Utf8ToUtf16("a\xF8"
                          "b"),
              u"aøb")
        << "a stray byte is Windows-1252";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\uFFFDx") << "lone surrogate";
    EXPECT_EQ(Utf16ToCp1252(u"Ωx"), "?x") << "no place in Windows-1252";
}

} // namespace
} // namespace kv
