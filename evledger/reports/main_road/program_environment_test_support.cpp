// The process's environment for a program started in the test's own process.
#include "evledger/reports/main_road/program_environment_test_support.h"

#include <cstdlib>

namespace kv {

namespace fs = std::filesystem;

ProgramEnvironment::ProgramEnvironment(const fs::path& root) {
    for (const char* folder : {"home", "run"}) {
        fs::create_directories(root / folder);
    }
    // The XDG rules want the runtime folder open to its owner alone (mode 0700).
    // create_directories leaves the mode to the umask, so it is replaced outright.
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    Set("HOME", (root / "home").string());
    Set("KORVANE_REGISTRY_DIR", (root / "registry").string());
    Set("XDG_RUNTIME_DIR", (root / "run").string());
    Set("KORVANE_BATCH_LOG", (root / "batch.log").string());
}

ProgramEnvironment::~ProgramEnvironment() {
    // Undone newest first, so a name set twice ends with the value it had before the first Set.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

void ProgramEnvironment::Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may invalidate getenv's pointer. nullopt marks
    // a name that was not set, as distinct from one set to an empty text.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
}

} // namespace kv
