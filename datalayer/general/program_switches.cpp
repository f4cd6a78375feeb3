// Program start switches and the batch log of unattended runs.
#include "datalayer/general/program_switches.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/code_page.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

struct SwitchState {
    bool batchMode = false;
    bool helpContextMode = false;
    bool logStarted = false;
    std::vector<std::string> arguments;
};

SwitchState& State() {
    static SwitchState state;
    return state;
}

// One write per line, so lines of programs that share the log never interleave inside a line.
void WriteLogLine(const std::string& line, int openFlags) {
    const std::filesystem::path path = BatchLogPath();
    const std::string bytes = Utf8ToCp1252(line) + "\r\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | openFlags, 0666);
    int error = fd < 0 ? errno : 0;
    size_t done = 0;
    while (error == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += static_cast<size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw EInOutError("I/O error " + std::to_string(error) + ": " + path.string(), error);
}

} // namespace

void InitProgramSwitches(const std::vector<std::string>& args) {
    SwitchState& state = State();
    state = SwitchState{};
    state.arguments = args;
    for (const std::string& arg : args) {
        const std::string upper = AnsiUpperCase(arg);
        if (upper == "-C")
            state.batchMode = true;
        else if (upper == "-H" || upper == "/H")
            state.helpContextMode = true;
    }
    if (state.batchMode) {
        WriteLogLine(">>> Start", O_APPEND);
        state.logStarted = true;
    }
}

void FinishProgramSwitches() {
    SwitchState& state = State();
    if (!state.batchMode || !state.logStarted)
        return;
    state.logStarted = false;
    WriteLogLine("End <<<", O_APPEND);
}

bool IsBatchMode() {
    return State().batchMode;
}
bool IsHelpContextMode() {
    return State().helpContextMode;
}
const std::vector<std::string>& ProgramArguments() {
    return State().arguments;
}

void WriteBatchLog(const std::string& line) {
    WriteLogLine(line, O_APPEND);
}

std::filesystem::path BatchLogPath() {
    if (const char* own = std::getenv("KORVANE_BATCH_LOG"); own != nullptr && *own != '\0')
        return std::filesystem::path(own);
    return ResolvePath("c:\\batch.log");
}

void ResetProgramSwitches() {
    State() = SwitchState{};
}

} // namespace kv
