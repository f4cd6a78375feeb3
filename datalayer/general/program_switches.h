// The program start switches (-C batch mode, -H or /H help-context mode) and the batch log.
//
// Each program's main calls InitProgramSwitches with its arguments after the program name and
// FinishProgramSwitches at its end. A batch run appends its block to the log: ">>> Start", the lines
// of message boxes and of the program, "End <<<". The log is never truncated, so a module started
// in batch mode by a batch run does not wipe the lines of the run that started it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv {

// Reads the switches (in any letter case) and keeps the arguments. In batch mode ">>> Start" is
// appended to the batch log; raises EInOutError when it cannot be written.
void InitProgramSwitches(const std::vector<std::string>& args);
// Writes "End <<<" to the batch log in batch mode (once per run).
void FinishProgramSwitches();

bool IsBatchMode();
bool IsHelpContextMode();
// The arguments InitProgramSwitches was given.
const std::vector<std::string>& ProgramArguments();

// Appends line and CR LF to the batch log, Windows-1252 on disk; raises EInOutError (code =
// errno) when the log cannot be written. Callers write only in batch mode.
void WriteBatchLog(const std::string& line);
// c:\batch.log, i.e. ~/batch.log; the environment variable KORVANE_BATCH_LOG names another file.
std::filesystem::path BatchLogPath();

// Forgets the switches and arguments (tests).
void ResetProgramSwitches();

} // namespace kv
