// Runs a program as a child process for a test: its output, error output and exit code.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

struct ChildResult {
    int ExitCode = -1; // -1 when the child did not end normally
    std::string Out;
    std::string Err;
    std::string NotRun; // why the program was not run at all (RunPreparedChild)
};

// Starts program with the arguments, the test's environment plus each name=value of env (an
// empty value unsets the name), in the current folder; waits for it to end.
ChildResult RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& env = {});

// What the child does before it runs the program: empty when done, else why it could not (the
// program is not run then, and RunPreparedChild answers the reason in NotRun).
using ChildPreparation = std::string (*)(const std::filesystem::path& place);
ChildResult RunPreparedChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             ChildPreparation prepare, const std::filesystem::path& place);

// Runs command through the shell with its error output joined to Out in the order written (Err
// stays empty); ExitCode -1 also when no shell could be started.
ChildResult RunShell(const std::string& command);

} // namespace kvtest
