// Tests of the norm references.
#include "datalayer/general/norm_reference.h"

#include <gtest/gtest.h>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// These tests check references that pack a norm number, a part number, a level character and a
// source into one text. Building and splitting are compared with literal texts, so a change of
// field widths fails here even when both functions change together. The comparison test builds its
// reference with MakeNormRef and then varies one value at a time.
TEST(NormReference, MakeRightAlignsNumbersAndKeepsSourceUnpadded) {
    EXPECT_EQ(MakeNormRef(123, 4, 'L', "ABC"), "   123  4LABC");
    EXPECT_EQ(MakeNormRef(123456, 789, 'V', "ABCDEFGH"), "123456789VABCDEFGH");
    // More digits than the field shift the later fields.
    EXPECT_EQ(MakeNormRef(1234567, 1, 'E', "X"), "1234567  1EX");
    // Eighteen characters and the closing zero, which is the length of "123456789VABCDEFGH" above
    // plus one.
    char field[19];
    MakeNormRef(123, 4, 'L', "ABC", field, sizeof field);
    EXPECT_STREQ(field, "   123  4LABC");
    // Six bytes leave room for five characters and the zero, so the text is cut inside the norm
    // number.
    char small[6];
    MakeNormRef(123, 4, 'L', "ABC", small, sizeof small);
    EXPECT_STREQ(small, "   12");
}

TEST(NormReference, SplitReadsUpToTheFirstZero) {
    int32_t normNo = 0, partNo = 0;
    char level = 0;
    std::string source;
    SplitNormRef("   123  4LABC", normNo, partNo, level, source);
    EXPECT_EQ(normNo, 123);
    EXPECT_EQ(partNo, 4);
    EXPECT_EQ(level, 'L');
    EXPECT_EQ(source, "ABC");

    // The view includes the closing zero of the array, and neither it nor the blanks before it may
    // reach source.
    const char field[19] = "    42  0VQV      ";
    SplitNormRef(std::string_view(field, sizeof field), normNo, partNo, level, source);
    EXPECT_EQ(normNo, 42);
    EXPECT_EQ(partNo, 0);
    EXPECT_EQ(level, 'V');
    EXPECT_EQ(source, "QV");

    // The explicit length carries the zero and the text after it into the view.
    SplitNormRef(std::string_view("    42  1\0junk", 14), normNo, partNo, level, source);
    EXPECT_EQ(level, '\0');
    EXPECT_EQ(source, "");

    EXPECT_THROW(SplitNormRef("   1x3  4LABC", normNo, partNo, level, source), EConvertError);
    EXPECT_THROW(SplitNormRef("", normNo, partNo, level, source), EConvertError);
}

TEST(NormReference, SameNormRef) {
    const std::string ref = MakeNormRef(123, 4, 'L', "ABC");
    // The source matches regardless of letter case and outer blanks, but the level 'l' differs
    // from 'L'.
    const struct {
        int32_t normNo, partNo;
        char level;
        const char* source;
        bool same;
    } cases[] = {
        {123, 4, 'L', "abc", true},  {123, 4, 'L', " ABC  ", true}, {123, 4, 'l', "ABC", false},
        {124, 4, 'L', "ABC", false}, {123, 5, 'L', "ABC", false},   {123, 4, 'L', "ABD", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameNormRef(ref, c.normNo, c.partNo, c.level, c.source), c.same)
            << c.normNo << "/" << c.partNo << "/" << c.level << "/" << c.source;

    EXPECT_TRUE(SameNormRef("   123  4LABC     ", 123, 4, 'L', "ABC")) << "blank-padded source";
    EXPECT_FALSE(SameNormRef("", 123, 4, 'L', "ABC"));
    // A leading zero byte ends the text at once, so this compares like the empty reference and
    // does not raise.
    EXPECT_FALSE(SameNormRef(std::string_view("\0   123", 7), 123, 4, 'L', "ABC"));
    // The part number is read only once the norm number matched.
    EXPECT_FALSE(SameNormRef("   123  xLABC", 999, 4, 'L', "ABC"));
    EXPECT_THROW(SameNormRef("   123  xLABC", 123, 4, 'L', "ABC"), EConvertError);
    EXPECT_THROW(SameNormRef("   1x3  4LABC", 123, 4, 'L', "ABC"), EConvertError);
}

} // namespace
} // namespace kv
