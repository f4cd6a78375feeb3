// Places that the system, not the mode bits, keeps from being written: what a test of read-only
// files needs when it runs as root, who may write a file whatever its mode.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/child_process.h"

namespace kvtest {

// Runs the program as RunChild does, with folder a read-only bind mount of itself for the child
// alone: a mount namespace of its own, and a user namespace too when the test is not root.
// Nothing, with the reason in refused, when the system lets the test make no such mount.
std::optional<ChildResult> RunChildOnReadOnlyMount(const std::filesystem::path& program,
                                                   const std::vector<std::string>& arguments,
                                                   const std::vector<std::pair<std::string, std::string>>& env,
                                                   const std::filesystem::path& folder, std::string& refused);

// The file made immutable (chattr +i) while the object lives. Made() is false, with the reason,
// when the system refuses (not root, or a file system without the flag).
class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path file);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool Made() const { return made_; }
    const std::string& Refused() const { return refused_; }

private:
    std::filesystem::path file_;
    bool made_ = false;
    std::string refused_;
};

} // namespace kvtest
