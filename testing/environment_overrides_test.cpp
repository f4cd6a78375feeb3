/*
 * Checks that leaving the scope undoes each Set, for a variable that existed and for one that did
 * not.
 */
#include "testing/environment_overrides.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(EnvironmentOverrides, PutsBackASetVariableAndUnsetsANewOne) {
    ::setenv("KV_TEST_OVERRIDE_SET", "før", 1);
    ::unsetenv("KV_TEST_OVERRIDE_NEW");
    {
        kvtest::EnvironmentOverrides overrides;
        overrides.Set("KV_TEST_OVERRIDE_SET", "under");
        overrides.Set("KV_TEST_OVERRIDE_NEW", "ny");
        // The second Set of this name saves "under"; only undoing in reverse order brings back
        // "før" and not "under".
        overrides.Set("KV_TEST_OVERRIDE_SET", "igen");
        EXPECT_STREQ(std::getenv("KV_TEST_OVERRIDE_SET"), "igen");
        EXPECT_STREQ(std::getenv("KV_TEST_OVERRIDE_NEW"), "ny");
    }
    EXPECT_STREQ(std::getenv("KV_TEST_OVERRIDE_SET"), "før");
    EXPECT_EQ(std::getenv("KV_TEST_OVERRIDE_NEW"), nullptr);
    ::unsetenv("KV_TEST_OVERRIDE_SET");
}

} // namespace
