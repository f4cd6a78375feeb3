// Every transfer and report library loads and unloads, twice, in a host written in plain C: with
// the member base folder of the libraries' tests, and in a home without any base folder. A library
// that does at its load what can fail, or leans on another library's state, or frees twice what
// it made, takes the host down.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/membertesting/member_base_folder.h"
#include "testing/child_process.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Libraries() {
    std::ifstream in(KV_CHOST_LIBRARIES);
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            files.push_back(line);
    return files;
}

class CHost : public ::testing::TestWithParam<std::string> {
protected:
    void ExpectLoadsAndUnloads() const {
        // Freed memory is overwritten, so that a use after the free shows.
        const kvtest::ChildResult run =
            kvtest::RunChild(KV_CHOST, {GetParam()}, {{"GLIBC_TUNABLES", "glibc.malloc.perturb=165"}});
        EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
        EXPECT_EQ(run.Out, GetParam() + ": ok\n");
    }
};

TEST_P(CHost, LoadsAndUnloadsWithTheMembersBaseFolder) {
    kvtest::MemberBaseFolder folder;
    ExpectLoadsAndUnloads();
}

TEST_P(CHost, LoadsAndUnloadsWithoutABaseFolder) {
    kvtest::TempFolder home{"kv_chost_"};
    kvtest::EnvironmentOverrides environment;
    environment.Set("HOME", home.Path().string());
    environment.Set("KORVANE_REGISTRY_DIR", (home.Path() / "registry").string());
    environment.Set("XDG_CONFIG_HOME", (home.Path() / ".config").string());
    ExpectLoadsAndUnloads();
}

INSTANTIATE_TEST_SUITE_P(Libraries, CHost, ::testing::ValuesIn(Libraries()),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                             std::string name = fs::path(test.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
