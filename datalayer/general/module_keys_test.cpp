// Tests of the module keys and the main-form queries.
#include "datalayer/general/module_keys.h"

#include <gtest/gtest.h>

#include "platform/platform_errors.h"

namespace kv {
namespace {

class ModuleKeysTest : public ::testing::Test {
protected:
    // The hooks are shared by the whole process. Without this reset a later test would find them
    // set, and one lambda refers to a local variable of a finished test.
    void TearDown() override { ResetMainFormQueries(); }
};

TEST_F(ModuleKeysTest, TableByModuleNumber) {
    const struct {
        int number;
        const char* key;
    } cases[] = {{-2, "menu"}, {-1, "gammel menu"}, {0, "part3"},     {1, "zuvuroza"},
                 {3, "mark"},  {7, "kommunik"},     {10, "evledger"}, {11, "bidragsb"}};
    for (const auto& c : cases)
        EXPECT_EQ(ModuleKeys[c.number], c.key) << c.number;
    // -3 and 12 lie just outside the table, one at each end.
    EXPECT_THROW(ModuleKeys[-3], ERangeError);
    EXPECT_THROW(ModuleKeys[12], ERangeError);
}

TEST_F(ModuleKeysTest, CurrentModuleKeyAsksTheMainForm) {
    EXPECT_EQ(CurrentModuleKey(), "????????");
    int number = 3;
    // The lambda captures number by reference, so setting it to 12 changes the main form's answer
    // without installing a new hook.
    MainFormQueries().moduleNumber = [&] { return number; };
    EXPECT_EQ(CurrentModuleKey(), "mark");
    number = 12;
    EXPECT_THROW(CurrentModuleKey(), ERangeError);
}

TEST_F(ModuleKeysTest, StartOptionsFromTheMainForm) {
    // The same empty text arises in two ways: here no hook is set, while at the end the hook
    // itself answers empty for option 1.
    EXPECT_EQ(GetMainFormText(1), "");
    MainFormQueries().startOption = [](int code) {
        return code == 2 ? std::string("gødskning") : std::string();
    };
    EXPECT_EQ(GetMainFormText(2), "gødskning");
    EXPECT_EQ(GetMainFormText(1), "");
}

TEST_F(ModuleKeysTest, BoolText) {
    EXPECT_EQ(BoolText(false), "False");
    EXPECT_EQ(BoolText(true), "True");
}

} // namespace
} // namespace kv
