// The economy library under the module "zuvuroza", with the test double of the economy program.
#include "transfer/common/economy_library.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/normbuffers/production_branches.h"
#include "framework/core/suite_test_fixture.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The test double is installed per test rather than here, so a test can run with or without a
// library at the configured place. The configuration file points the module at the folder that
// InstallDouble fills.
class EconomyLibraryTest : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
        WriteFile("CONFIG.INI", "[MODULER]\nzuvuroza=" + BaseText() + "zuvuroza\n");
        SetUpSuiteConfig(Program("pdabridge", {}, std::nullopt, true));
    }
    // The binding is reached through free functions and would outlast the fixture, so it is undone
    // before the base class tears down.
    void TearDown() override {
        UnbindEconomyLibrary();
        SuiteFolderTest::TearDown();
    }
    // Call this before BindEconomyLibrary; copying the file binds nothing by itself.
    void InstallDouble() {
        const fs::path exe = root_ / "base" / "zuvuroza" / "EXE";
        fs::create_directories(exe);
        fs::copy_file(fs::path(KV_ECONOMY_DOUBLE_DIR) / "ZUVUROZA.so", exe / "ZUVUROZA.so");
    }
    // Names and entries are parallel arrays, matched by position. A misspelt name adds a failure,
    // so a test expecting nullptr cannot pass by mistake.
    static void* Entry(const char* name) {
        for (size_t i = 0; i < ZuvurozaEntryNames.size(); ++i)
            if (std::string(ZuvurozaEntryNames[i]) == name)
                return ZuvurozaBinding().Entries[i];
        ADD_FAILURE() << "no entry " << name;
        return nullptr;
    }
};

TEST_F(EconomyLibraryTest, ThePresentLibraryIsBoundEntryByEntry) {
    InstallDouble();
    BindEconomyLibrary();
    ASSERT_TRUE(ZuvurozaBound());
    EXPECT_EQ(ZuvurozaEntryNames.size(), 21u);
    EXPECT_NE(Entry("OX_FindProdGrene"), nullptr);
    EXPECT_NE(Entry("OX_DLL_Version"), nullptr);
    EXPECT_EQ(Entry("OX_FindSum"), nullptr) << "an entry the library lacks stays unbound";
    EXPECT_EQ(Entry("OX_LaesKPosterMS"), nullptr);

    // Two branches are set up here, hence the expected count of 2 below.
    SetEnv("KV_ECONOMY_BRANCHES", "100=Kvæg;200=Svin");
    SetEnv("KV_ECONOMY_FILE", (root_ / "prodgrene.bin").string());
    char buffer[256] = {};
    int32_t count = 0;
    EXPECT_EQ(OX_FindProdgrene(1234, buffer, 255, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(fs::exists(root_ / "prodgrene.bin"));

    UnbindEconomyLibrary();
    EXPECT_FALSE(ZuvurozaBound());
    EXPECT_EQ(Entry("OX_FindProdGrene"), nullptr);
}

TEST_F(EconomyLibraryTest, WithoutTheLibraryTheCallRaises) {
    BindEconomyLibrary();
    EXPECT_FALSE(ZuvurozaBound());
    char buffer[256] = {};
    int32_t count = 0;
    // Caught by hand instead of with EXPECT_THROW, because the message text is checked as well.
    try {
        OX_FindProdgrene(1234, buffer, 255, count);
        FAIL() << "no error";
    } catch (const EKvKanIkkeKaldes& e) {
        EXPECT_STREQ(e.what(), "Kan ikke kalde funktion OX_FindProdgrene i link-library ZUVUROZA.DLL");
    }
}

} // namespace
} // namespace kv
