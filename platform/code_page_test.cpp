// Tests of the Windows-1252 and code page 850 tables and the 1252 case rules.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Checks the conversions between Windows-1252, code page 850, UTF-8 and UTF-16, and the
// Windows-1252 case rules. Round trips over all 256 byte values show that no two bytes of a table
// share a character, while expected strings written out by hand show that the characters are the
// right ones. Further tests cover what has no place in the target set, malformed input, and case.
// Most of them feed their bytes as string literals; the loops build theirs one byte at a time with
// the helper here, by count, so that byte 0 is a real character and not an end of string.
std::string Byte(int b) {
    return std::string(1, static_cast<char>(b));
}

TEST(CodePage, EveryCp1252ByteRoundTripsThroughUtf8) {
    for (int b = 0; b < 256; ++b) {
        const std::string utf8 = Cp1252ToUtf8(Byte(b));
        EXPECT_EQ(Utf8ToCp1252(utf8), Byte(b)) << "byte " << b;
    }
}

// The five bytes with no printable character, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, are expected as the
// control characters of the same number.
TEST(CodePage, Cp1252DecodesByTheWindowsTable) {
    const struct {
        int byte;
        const char* utf8;
    } cases[] = {
        {0x41, "A"},      {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8D, "\u008D"}, {0x8F, "\u008F"},
        {0x90, "\u0090"}, {0x9D, "\u009D"}, {0x8A, "\u0160"}, {0x96, "\u2013"}, {0x9F, "\u0178"},
        {0xA0, "\u00A0"}, {0xE6, "\u00E6"}, {0xF8, "\u00F8"}, {0xE5, "\u00E5"}, {0xFF, "\u00FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(Byte(c.byte)), c.utf8) << "byte " << c.byte;
    }
    // The 32 bytes where Windows-1252 parts from Latin-1, converted as one string, so the order of
    // the output is checked too.
    std::string high;
    for (int b = 0x80; b < 0xA0; ++b) {
        high += static_cast<char>(b);
    }
    EXPECT_EQ(Cp1252ToUtf8(high), "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");
}

TEST(CodePage, EveryCp850ByteRoundTripsThroughUtf8) {
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(Utf8ToCp850(Cp850ToUtf8(Byte(b))), Byte(b)) << "byte " << b;
    }
    // A round trip would also pass with two table entries swapped; the written-out upper half
    // catches that.
    std::string high;
    for (int b = 0x80; b < 0x100; ++b) {
        high += static_cast<char>(b);
    }
    EXPECT_EQ(Cp850ToUtf8(high),
              "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜø£Ø×ƒáíóúñÑªº¿®¬½¼¡«»░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐"
              "└┴┬├─┼ãÃ╚╔╩╦╠═╬¤ðÐÊËÈıÍÎÏ┘┌█▄¦Ì▀ÓßÔÒõÕµþÞÚÛÙýÝ¯´\u00AD±‗¾¶§÷¸°¨·¹³²■\u00A0");
}

TEST(CodePage, DanishLettersInCodePage850) {
    const std::string oem = "\x91\x9B\x86\x92\x9D\x8F";
    EXPECT_EQ(Utf8ToCp850("æøåÆØÅ"), oem);
    EXPECT_EQ(Cp850ToUtf8(oem), "æøåÆØÅ");
    const std::string ansi = "\xE6\xF8\xE5\xC6\xD8\xC5";
    // æ is 0xE6 in Windows-1252 and 0x91 in code page 850, so the direct pair must agree with the
    // two conversions through UTF-8 above.
    EXPECT_EQ(Cp1252ToCp850(ansi), oem);
    EXPECT_EQ(Cp850ToCp1252(oem), ansi);
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("a\u03A9b"), "a?b");
    // Four UTF-8 bytes give one '?', since the replacement is counted by character and not by
    // byte.
    EXPECT_EQ(Utf8ToCp1252("x\U0001F600y"), "x?y");
    EXPECT_EQ(Utf8ToCp1252("\u0080"), "?"); // a C1 control that 1252 does not define as itself
    EXPECT_EQ(Utf8ToCp850("\u20AC5"), "?5");
    EXPECT_EQ(Cp1252ToCp850("\x80\x8A"), "??");
    EXPECT_EQ(Cp850ToCp1252("\xB0\xC4"), "??"); // box drawing
}

// Bytes that form no valid UTF-8 sequence come out unchanged, while valid sequences beside them
// are still converted: in the mixed case 0xF8 stays and 0xC3 0xA6 becomes 0xE6.
TEST(CodePage, MalformedUtf8PassesAsCp1252) {
    const struct {
        const char* input;
        const char* cp1252;
    } cases[] = {
        {"\xE6\xF8\xE5", "\xE6\xF8\xE5"},         // already 1252
        {"S\xF8ren \xC3\xA6", "S\xF8ren \xE6"},   // 1252 and UTF-8 mixed
        {"\xC0\xAF", "\xC0\xAF"},                 // overlong '/'
        {"\xE2\x82", "\xE2\x82"},                 // cut short
        {"\xED\xA0\x80", "\xED\xA0\x80"},         // surrogate
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"}, // beyond U+10FFFF
        {"\x80", "\x80"},                         // stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.input), c.cp1252) << c.input;
    }
    EXPECT_EQ(Utf8ToCp850("\xE6"), "\x91");
}

TEST(CodePage, CaseRulesOfTheCp1252Letters) {
    EXPECT_EQ(AnsiUpperCase("abc æøå éü ÿ šœž ß µ ÷"), "ABC ÆØÅ ÉÜ Ÿ ŠŒŽ ß µ ÷");
    EXPECT_EQ(AnsiLowerCase("ABC ÆØÅ ÉÜ Ÿ ŠŒŽ ×"), "abc æøå éü ÿ šœž ×");
    EXPECT_EQ(AnsiUpperCase("ωя"), "ωя");       // outside 1252: unchanged
    EXPECT_EQ(AnsiUpperCase("a\xE6"), "A\xE6"); // malformed bytes: unchanged
    EXPECT_TRUE(AnsiSameText("Grønnegård", "GRØNNEGÅRD"));
    EXPECT_FALSE(AnsiSameText("Grønnegård", "GRONNEGARD"));
    EXPECT_FALSE(AnsiSameText("ß", "SS"));

    // ÿ (0xFF) goes to 0x9F, not to a byte 0x20 lower as æ does; ß (0xDF) and ÷ (0xF7) stay.
    EXPECT_EQ(AnsiUpperCase1252("\xE6\xF8\xE5\xFF\xDF\xF7z"), "\xC6\xD8\xC5\x9F\xDF\xF7Z");
    // The literals are split because a hex escape would take the following b as one more digit.
    EXPECT_TRUE(AnsiSameText1252("\xE6"
                                 "ble",
                                 "\xC6"
                                 "BLE"));
    EXPECT_FALSE(AnsiSameText1252("\xE6"
                                  "ble",
                                  "\xC6"
                                  "BL"));
}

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
    EXPECT_EQ(Cp1252ToUtf16("overf\xF8rsel \x80"), u"overførsel €");
    EXPECT_EQ(Utf16ToCp1252(u"overførsel €"), "overf\xF8rsel \x80");
}

TEST(Utf16Text, MalformedInputIsKeptAsCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xF8"
                          "b"),
              u"aøb")
        << "a stray byte is Windows-1252";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\uFFFDx") << "lone surrogate";
    EXPECT_EQ(Utf16ToCp1252(u"Ωx"), "?x") << "no place in Windows-1252";
}

} // namespace
} // namespace kv
