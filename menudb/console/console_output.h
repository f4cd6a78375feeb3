// The console programs' labelled messages: to standard output (UTF-8, wrapped at 79 characters)
// and to an optional log file (Windows-1252, CR LF), with the exit code they lead to.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/delphi_format.h"

namespace kv {

enum TConsoleMessageKind { cmkWarning = 0, cmkInformation = 1, cmkParameter = 2, cmkError = 3 };

struct TConsoleState {
    bool ConsoleMode = false;
    // Every message reaches the console; when off only errors do.
    bool Verbose = true;
    bool LogOn = false;
    std::string LogFileName; // a native path
    std::ostream* Output = nullptr;
    // The error the current step would report; the step clears it when it succeeds.
    std::string ErrText;
    // Whether an error line or a parameter error was shown: the exit code follows them.
    bool ErrorShown = false;
    bool ParameterError = false;
    // The program's full path, shown above a message "with program path".
    std::string ProgramPath;
};

TConsoleState& ConsoleState();
// Back to the state before the console layer started (tests).
void ResetConsoleState();

using TConsoleOutputHook = std::function<void(const std::string& text, int kind)>;
// The routine that receives every message; until the console layer starts, errors go to the
// suite's error box and the rest is dropped.
void SetConsoleOutputHook(TConsoleOutputHook hook);

void ShowFejl(const std::string& text);
void ShowAdvarsel(const std::string& text);
void ShowInfo(const std::string& text);
void FejlFmt(const std::string& fmt, const std::vector<FormatArg>& args, bool withProgramPath);
void AdvarselFmt(const std::string& fmt, const std::vector<FormatArg>& args, bool withProgramPath);
void InfoFmt(const std::string& fmt, const std::vector<FormatArg>& args, bool withProgramPath);
void ParamMsg(const std::string& text);

// The console layer's output hook: the log file first, then the console.
void ConsoleOutput(const std::string& text, int kind);

// The text as the console shows it: lines broken at CR LF, LF CR, LF and CR and wrapped at
// word boundaries to 79 characters, trailing blanks removed, each line ended by LF.
std::string ConsoleLayout(const std::string& text);

// 0; 1 after any error line; 2 after a parameter error.
int ConsoleExitCode();

} // namespace kv
