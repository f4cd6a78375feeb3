// Test fixture of the configuration layer: a temporary home, registry and base folder, and the
// message hooks collected instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "framework/core/suite_config.h"
#include "platform/registry.h"
#include "testing/temp_folder.h"

namespace kv::test {

// Cuts a test off from the real environment and puts everything back afterwards. SetUp creates the
// folders, redirects the environment through SetEnv, which remembers the earlier values, and
// replaces the message hooks; TearDown resets the shared configuration and the hooks, then
// restores the environment. A derived class that overrides SetUp has to call this one before
// PointRegistryAtBase. WriteFile and Program then supply the files and the program description
// that a TSuiteConfig is built from.
class SuiteFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_ / "home");
        std::filesystem::create_directories(root_ / "base");
        SetEnv("HOME", (root_ / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
        // This hook and the next hold a pointer to the fixture, so TearDown has to reset them
        // before the object goes away.
        MessageHooks().error = [this](const std::string& text) { errors_.push_back(text); };
        MessageHooks().warning = [this](const std::string& caption, const std::string& text) {
            warnings_.push_back(caption + " | " + text);
        };
        MessageHooks().log = [](const std::string&) {};
    }

    void TearDown() override {
        ResetSuiteConfig();
        ResetMessageHooks();
        // Restored backwards, so that a variable set twice ends with its oldest value: saved as A
        // and then as B, it gets B first and A last.
        for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
            // No value means that the variable did not exist; it is removed, not set to an empty
            // text.
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // The old text is copied before setenv, which may make the pointer from getenv invalid.
        savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // The base folder as the registry names it, and a folder below it, as suite paths.
    std::string BaseText() const { return (root_ / "base").string() + "/"; }
    std::string BaseFolder(const std::string& name) const { return BaseText() + name + "\\"; }

    void PointRegistryAtBase(RegistryRoot root = RegistryRoot::CurrentUser) {
        // A failed ASSERT leaves only this function; the calling test records the failure but runs
        // on.
        ASSERT_TRUE(TRegistry(root, SuiteRegistryKey).WriteString("BaseDirectory", BaseText()));
    }

    // Writes the text with CR LF line ends under the base folder.
    void WriteFile(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = root_ / "base" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::string bytes;
        for (char c : text) {
            // Each line feed gets its own CR, so callers pass plain "\n"; a "\r\n" would end up
            // with two CRs.
            if (c == '\n') {
                bytes += '\r';
            }
            bytes += c;
        }
        // The stream is a temporary object and closes at the end of the statement, so the file is
        // complete when a test reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string ReadFile(const std::string& relative) const {
        // Binary, so the CR LF pairs come back as they are; a missing file gives an empty text.
        std::ifstream file(root_ / "base" / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    static SuiteProgram Program(std::string fileName = "mark", std::vector<std::string> arguments = {},
                                std::optional<std::string> userName = std::nullopt,
                                bool insideLibrary = false) {
        SuiteProgram program;
        program.fileName = std::move(fileName);
        program.arguments = std::move(arguments);
        program.userName = std::move(userName);
        program.insideLibrary = insideLibrary;
        return program;
    }

    kvtest::TempFolder temp_{"kv_cfg_"};
    // Must stay below temp_: members are initialised in the order of declaration, and this one
    // asks temp_ for its path.
    const std::filesystem::path root_ = temp_.Path();
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

} // namespace kv::test
