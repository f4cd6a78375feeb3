// The process's environment for a program started in the test's own process in a fresh folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// The process's environment for a program in a fresh folder: home, registry, run folder and
// batch log inside it, put back as they were when it goes. Made before the stand-in menu, whose
// window lives in the run folder.
class ProgramEnvironment {
public:
    explicit ProgramEnvironment(const std::filesystem::path& root);
    ~ProgramEnvironment();
    ProgramEnvironment(const ProgramEnvironment&) = delete;
    ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;

private:
    void Set(const char* name, const std::string& value);
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace kv
