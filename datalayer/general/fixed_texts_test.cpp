// Tests of the translated fixed texts.
#include "datalayer/general/fixed_texts.h"

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

// Takes the shared texts through their three states: Danish defaults, translated, and reset. The
// first checks need the defaults in force, so a test that sets texts up has to reset them, as this
// one does near its end.
TEST(FixedTexts, DanishUntilSetUpThenTranslated) {
    EXPECT_EQ(TextFindesIkke(), "(Findes ikke)");
    EXPECT_EQ(TextIngen(), "(Ingen)");
    EXPECT_EQ(TextUspecificeret(), "(Uspecificeret)");
    EXPECT_EQ(TextStandardkunde(), "standardkunde");

    const std::map<std::string, std::string> english = {
        {"¤1 (Findes ikke)", "(Does not exist)"},
        {"¤1 (Ingen)", "(None)"},
        {"¤1 (Uspecificeret)", "(Unspecified)"},
        {"¤1 standardkunde", "standard customer"},
    };
    // at() throws for a text that is not in the map, so a changed lookup text fails the test.
    SetupFixedTexts([&](const std::string& text) { return english.at(text); });
    EXPECT_EQ(TextFindesIkke(), "(Does not exist)");
    EXPECT_STREQ(TextIngen().c_str(), "(None)");
    EXPECT_EQ(TextUspecificeret(), "(Unspecified)");
    EXPECT_EQ(TextStandardkunde(), "standard customer");

    ResetFixedTexts();
    EXPECT_EQ(TextIngen(), "(Ingen)");
}

} // namespace
} // namespace kv
