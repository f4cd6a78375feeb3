// The module tests' world: a temporary home, registry, base folder and runtime folder, the
// configuration of a module started with the given arguments, and the user's boxes collected.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/testing/pending_exit_reset.h"
#include "platform/registry.h"
#include "testing/temp_folder.h"

namespace kvtest {

class ModuleWorldTest : public ::testing::Test {
protected:
    // First, so that it acts last: a module that ended leaves its end pending.
    kvtest::PendingExitReset pendingExit_;

    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(root_ / "home");
        fs::create_directories(root_ / "base");
        fs::create_directories(root_ / "run");
        SetEnv("HOME", (root_ / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
        SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
        SetEnv("KORVANE_BATCH_LOG", (root_ / "batch.log").string());
        ASSERT_TRUE(kv::TRegistry(kv::RegistryRoot::CurrentUser, kv::SuiteRegistryKey)
                        .WriteString("BaseDirectory", BaseFolder().string() + "/"));
        kv::MessageHooks().error = [this](const std::string& text) { errors_.push_back(text); };
        kv::MessageHooks().warning = [this](const std::string&, const std::string& text) {
            warnings_.push_back(text);
        };
        kv::MessageHooks().log = [](const std::string&) {};
        StartAs({"/menu"});
    }
    void TearDown() override {
        kv::ResetTranslationDictionary();
        kv::ResetSuiteConfig();
        kv::ResetProgramSwitches();
        kv::ResetMessageHooks();
        for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    // The program's command line after its name.
    void StartAs(const std::vector<std::string>& arguments) {
        kv::ResetProgramSwitches();
        kv::InitProgramSwitches(arguments);
        kv::SetUpSuiteConfig(kv::SuiteProgram{"kvmodul", arguments, false, std::string("tester")});
    }
    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::filesystem::path BaseFolder() const { return root_ / "base"; }
    // CONFIG.INI of the base folder: the work folder below the base folder, then lines.
    void WriteConfigIni(const std::string& lines = "") const {
        std::ofstream(BaseFolder() / "CONFIG.INI", std::ios::binary)
            << "[SETUP]\r\n"
            << lines << "[ARBEJD]\r\narbejddir=" << (BaseFolder() / "arbejd").string() << "\r\n";
    }

    kvtest::TempFolder root_{"kv_mainform_"};
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

} // namespace kvtest
