// Tests of the member-number check that guards the property folders.
#include <gtest/gtest.h>

#include "framework/core/member_folder_name.h"

namespace kv {
namespace {

TEST(MemberFolderNameTest, OneToEightCharactersInsideThePropertiesFolderPass) {
    // The literals are UTF-8, so "æøå12345" is 11 bytes but 8 characters and passes, while
    // "æøå123456" has 9 characters and fails. An apostrophe is allowed, since only separators, the
    // colon and control characters are refused.
    const struct {
        const char* member;
        bool safe;
    } cases[] = {{"1", true},          {"1234", true},       {"12345678", true},  {"Ærø.1", true},
                 {"æøå12345", true},   {"12'4", true},       {"", false},         {".", false},
                 {"..", false},        {"../1234", false},   {"12/34", false},    {"12\\34", false},
                 {"C:1234", false},    {"123456789", false}, {"æøå123456", false}, {"12\t4", false},
                 {"12\x7f", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SafeMemberFolderName(c.member), c.safe) << c.member;
}

} // namespace
} // namespace kv
