// Tests of the text helpers.
#include "datalayer/general/text_helpers.h"

#include <gtest/gtest.h>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Pins down the exact results of the text helpers with literal inputs and expected outputs. The
// tokenizer tests check both results of a cut, the part handed out and the text left in s, because
// the remainder is what the next call works on. The date tests either pass settings of their own
// or compare the program's format before and after, as the helper must leave both unchanged. Each
// test builds its own data, so order does not matter.
TEST(TextHelpers, TrimBlanksTrimsOnlyBlanks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"  ab c  ", "ab c"}, {"\tab\t", "\tab\t"}, {"   ", ""}, {"", ""}, {"x", "x"}};
    for (const auto& c : cases) {
        std::string s = c.in;
        TrimBlanks(s);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }
}

TEST(TextHelpers, SameBytes) {
    EXPECT_TRUE(SameBytes("abcX", "abcY", 3));
    // The fourth bytes, X and Y, differ; a length of 3 stops just before them.
    EXPECT_FALSE(SameBytes("abcX", "abcY", 4));
    EXPECT_TRUE(SameBytes("a", "b", 0));
    EXPECT_TRUE(SameBytes("a", "b", -1));
}

TEST(TextHelpers, StrToCharBufCutsAndTerminates) {
    // Filled with x so that a zero found later must have been written by the call.
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    StrToCharBuf(buffer, 3, "ABCDE");
    // The explicit length of 4 brings the terminating zero into the comparison.
    EXPECT_EQ(std::string(buffer, 4), std::string("ABC\0", 4));
    StrToCharBuf(buffer, 5, "AB");
    EXPECT_STREQ(buffer, "AB");
    // One byte per character in the field: "æøå" is three Windows-1252 bytes.
    StrToCharBuf(buffer, 5, "æøåxyz");
    // The input has six characters in nine UTF-8 bytes; the cut to 5 counts characters, so only z
    // is lost.
    EXPECT_STREQ(buffer, "\xE6\xF8\xE5xy");
}

TEST(TextHelpers, CutAtSemicolonHonoursQuotes) {
    // The ';' between b and c is inside quotes and must not cut. Blanks next to a cut vanish from
    // both the part and the remainder.
    std::string s = "a; 'b;c' ;d";
    std::string part;
    CutAtSemicolon(s, part);
    EXPECT_EQ(part, "a");
    EXPECT_EQ(s, "'b;c' ;d");
    CutAtSemicolon(s, part);
    EXPECT_EQ(part, "'b;c'");
    EXPECT_EQ(s, "d");
    // With no ';' left the whole text becomes the part and s ends up empty.
    CutAtSemicolon(s, part);
    EXPECT_EQ(part, "d");
    EXPECT_EQ(s, "");
}

TEST(TextHelpers, CutToken) {
    // "abc?def" loses its d after the '?', while '.' and '<' survive there. In " 10 <<20" the scan
    // stops at the first '<' and the part is trimmed.
    const struct {
        const char* in;
        const char* part;
        const char* rest;
    } cases[] = {
        {"abc?def", "abc?", "ef"},        {"abc?.5", "abc?", ".5"},
        {"abc?<5", "abc?", "<5"},         {"abc?", "abc?", ""},
        {"abc.def", "abc", ".def"},       {" 10 <<20", "10", "<<20"},
        {"'a.b'..'c'", "'a.b'", "..'c'"}, {"'a?b'", "'a?b'", ""},
        {"plain", "plain", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        std::string part;
        CutToken(s, part);
        EXPECT_EQ(part, c.part) << c.in;
        EXPECT_EQ(s, c.rest) << c.in;
    }
}

TEST(TextHelpers, MonthDayToStrDropsTheYear) {
    // Removing the year from "dd-yyyy-mm" leaves "dd--mm", which shrinks to "dd-mm"; "yyyy. MM.
    // dd" leaves ".MM.dd", whose leading separator goes. 29 February works because 1996 is a leap
    // year.
    const struct {
        const char* format;
        char separator;
        int month, day;
        const char* text;
    } cases[] = {
        {"dd-MM-yyyy", '-', 3, 15, "15-03"},  {"yyyy-MM-dd", '-', 3, 15, "03-15"},
        {"dd-mm-yyyy", '-', 2, 29, "29-02"},  {"dd-yyyy-mm", '-', 12, 1, "01-12"},
        {"yyyy. MM. dd", '.', 7, 4, "07.04"}, {"d/M/yy", '/', 3, 5, "5/3"},
    };
    for (const auto& c : cases) {
        FormatSettings settings = DanishFormatSettings();
        settings.shortDateFormat = c.format;
        settings.dateSeparator = c.separator;
        EXPECT_EQ(MonthDayToStr(c.month, c.day, settings), c.text) << c.format;
        EXPECT_EQ(settings.shortDateFormat, c.format);
    }
}

TEST(TextHelpers, MonthDayToStrLeavesProgramFormatAlone) {
    const std::string before = DefaultFormatSettings().shortDateFormat;
    EXPECT_THROW(MonthDayToStr(2, 30), EConvertError);
    EXPECT_THROW(MonthDayToStr(13, 1), EConvertError);
    // Both calls above left by an exception, so this also covers the failure path.
    EXPECT_EQ(DefaultFormatSettings().shortDateFormat, before);
}

TEST(TextHelpers, TimestampToStr) {
    const TTimeStampRec stamp{2004, 5, 7, 13, 5, 9, 120};
    EXPECT_EQ(TimestampToStr(stamp), "2004:5:7::13:5:9:120");
}

} // namespace
} // namespace kv
