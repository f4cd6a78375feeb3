// Program start switches and the batch log of unattended runs.
#include "datalayer/general/program_switches.h"

#include <cstdlib>

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// One process-wide state holds the switches, the arguments and whether the start line was written.
// InitProgramSwitches replaces it and opens the log block, and FinishProgramSwitches closes the
// block if it was opened. Log lines all go through WriteLogLine, which looks up the path afresh
// for each one.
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
void WriteLogLine(const std::string& line) {
    AppendToFile(BatchLogPath(), Utf8ToCp1252(line) + "\r\n");
}

} // namespace

void InitProgramSwitches(const std::vector<std::string>& args) {
    SwitchState& state = State();
    // Switches from an earlier call must not carry over into this one.
    state = SwitchState{};
    state.arguments = args;
    for (const std::string& arg : args) {
        const std::string upper = AnsiUpperCase(arg);
        // The whole argument must match, so "-CX" sets nothing but still stays in the arguments.
        if (upper == "-C")
            state.batchMode = true;
        else if (upper == "-H" || upper == "/H")
            state.helpContextMode = true;
    }
    if (state.batchMode) {
        WriteLogLine(">>> Start");
        // Set only after the write, so when that raises no end line follows.
        state.logStarted = true;
    }
}

void FinishProgramSwitches() {
    SwitchState& state = State();
    if (!state.batchMode || !state.logStarted)
        return;
    // Cleared before the write, so a failed end line is not tried again by a later call.
    state.logStarted = false;
    WriteLogLine("End <<<");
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
    WriteLogLine(line);
}

std::filesystem::path BatchLogPath() {
    // An empty variable counts as unset.
    if (const char* own = std::getenv("KORVANE_BATCH_LOG"); own != nullptr && *own != '\0')
        return std::filesystem::path(own);
    return ResolvePath("c:\\batch.log");
}

void ResetProgramSwitches() {
    State() = SwitchState{};
}

} // namespace kv
