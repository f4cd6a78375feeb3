// Tests of the J/N yes/no fields.
#include "datalayer/general/yes_no.h"

#include <gtest/gtest.h>

#include "datalayer/general/kv_exceptions.h"

namespace kv {
namespace {

// Checks the reading, writing and strict parsing of J/N fields. Fields are given as raw arrays,
// because the array templates take their size from the type and the outcome depends on it. The
// parsing test covers exception text as well as type.
TEST(YesNo, FieldTests) {
    // The row with "JA" separates the two readers: IsJaArr wants the whole text to be "J", IsJaP
    // only looks at the first character.
    const struct {
        char field[3];
        bool isJaArr;
        bool isJaP;
    } cases[] = {
        {{'J', 0, 0}, true, true},   {{'J', 'A', 0}, false, true}, {{0, 0, 0}, false, false},
        {{'N', 0, 0}, false, false}, {{'j', 0, 0}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsJaArr(c.field), c.isJaArr) << c.field;
        EXPECT_EQ(IsJaP(c.field), c.isJaP) << c.field;
    }
    // No terminating zero fits here, and the field still counts as "J".
    const char oneChar[1] = {'J'};
    EXPECT_TRUE(IsJaArr(oneChar));
    EXPECT_TRUE(IsJa('J'));
    EXPECT_FALSE(IsJa('j'));
}

TEST(YesNo, SettersWriteLetterAndZero) {
    char field[4] = {'x', 'x', 'x', 'x'};
    SetJa(field);
    EXPECT_STREQ(field, "J");
    // The third byte keeps its x, so the setter wrote only the letter and the zero.
    EXPECT_EQ(field[2], 'x');
    SetNej(field);
    EXPECT_STREQ(field, "N");
    char buffer[2] = {'x', 'x'};
    SetJaP(buffer);
    EXPECT_EQ(std::string(buffer, 2), std::string("J\0", 2));
    SetNejP(buffer);
    EXPECT_EQ(std::string(buffer, 2), std::string("N\0", 2));
    // With one byte only the letter may be written; a zero would land outside the array.
    char single[1] = {'x'};
    SetJa(single);
    EXPECT_EQ(single[0], 'J');
    EXPECT_EQ(JNChar(true), 'J');
    EXPECT_EQ(JNChar(false), 'N');
}

TEST(YesNo, TestKvBoolean) {
    EXPECT_TRUE(TestKvBoolean("Ja"));
    EXPECT_TRUE(TestKvBoolean("j"));
    EXPECT_FALSE(TestKvBoolean("N"));
    EXPECT_FALSE(TestKvBoolean("nej"));
    EXPECT_TRUE(TestKvBooleanStr("J"));
    // The text " J" fails because leading blanks are not skipped.
    for (const char* bad : {"X", "", " J"}) {
        try {
            TestKvBoolean(bad);
            // ADD_FAILURE records the failure without leaving the test, so the remaining texts are
            // still tried.
            ADD_FAILURE() << "no exception for '" << bad << "'";
        } catch (const EKvMissingData& e) {
            EXPECT_STREQ(e.what(), "TestKvBoolean - not valid");
        }
    }
    EXPECT_THROW(TestKvBooleanStr(""), EKvMissingData);
    EXPECT_THROW(TestKvBoolean(nullptr), EKvMissingData);
}

} // namespace
} // namespace kv
