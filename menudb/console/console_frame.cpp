#include "menudb/console/console_frame.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <unistd.h>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"
#include "framework/core/translate.h"
#include "menudb/console/console_output.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/termination_signals.h"
#include "platform/win_path.h"

namespace kv {

namespace {

std::string ProgramPath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

void ConnectLayers() {
    UserMessageHooks& messages = MessageHooks();
    messages.error = [](const std::string& text) { ShowFejl(text); };
    messages.warning = [](const std::string&, const std::string& text) { ShowAdvarsel(text); };
    messages.log = [](const std::string&) {};
    TODBCLayer& odbc = ODBCLayer();
    odbc.ShowODBCErrors = false;
    odbc.ConsoleProgram = true;
    odbc.Translate = [](const std::string& text) { return Translate(text); };
    UseSuiteConnectStrings(odbc);
}

bool RefusedAsReadOnly(int error) {
    return error == EROFS || error == EACCES || error == EPERM || error == ETXTBSY;
}

// Tries what a run does to the menu database, changing nothing: opens the file for writing (a
// read-only mount or an immutable file refuses it) and makes a file beside it, as its journal and
// the backup's return are made there.
bool ChangeableInPlace(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return !RefusedAsReadOnly(errno); // a missing file is the run's own error
    ::close(fd);
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const std::string probe = (folder.empty() ? std::filesystem::path(".") : folder) /
                              (".menudb-proeve-" + std::to_string(::getpid()));
    const int made = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0)
        return !RefusedAsReadOnly(errno);
    ::close(made);
    ::unlink(probe.c_str());
    return true;
}

} // namespace

void StopIfAskedToEnd() {
    if (const int signal = TTerminationSignals::Received(); signal != 0)
        throw EKvFatalErr(Format("Kørslen blev afbrudt (%s).", {SignalName(signal)}));
}

void PrepareLogFile() {
    TConsoleState& state = ConsoleState();
    std::error_code ec;
    if (!std::filesystem::exists(state.LogFileName, ec))
        return;
    if (::unlink(state.LogFileName.c_str()) != 0) {
        state.Verbose = true;
        state.LogOn = false;
        AdvarselFmt("Den specificerede logfil (%s) kunne ikke aabnes.", {state.LogFileName}, true);
    }
}

std::string MenuDatabasePassword() {
    TIniFile ini(ResolvePath(GetConfigIniName()).string());
    return ini.ReadString("ODBC", "menudbpwd", "");
}

bool RefuseReadOnlyMenuDatabase(const std::string& databaseFile) {
    if (databaseFile.empty())
        return false;
    // The mode bits count as well: root may write a file made read-only all the same.
    if (!IsReadOnlyFile(databaseFile) && ChangeableInPlace(databaseFile))
        return false;
    FejlFmt("Menudatabasen %s er skrivebeskyttet og er ikke ændret.", {databaseFile}, true);
    return true;
}

int RunConsoleProgram(const std::string& programName, const std::vector<std::string>& arguments,
                      TParameter& parameter, const std::function<void()>& work) {
    // A closed pipe is a failed write, never the end of the run: the run gives its locks back.
    std::signal(SIGPIPE, SIG_IGN);
    // An interruption ends the run where it stops, its locks and backup given back as well.
    const TTerminationSignals termination;
    SuiteProgram program = SuiteProgram::FromProcess();
    program.fileName = programName;
    program.arguments = arguments;
    SetUpSuiteConfig(program);

    TConsoleState& state = ConsoleState();
    state.ConsoleMode = true;
    state.ProgramPath = ProgramPath();
    SetConsoleOutputHook(ConsoleOutput);
    ConnectLayers();

    state.Verbose = true;
    state.LogOn = false;
    state.LogFileName.clear();
    state.Output = &std::cout;
    bool goOn = parameter.Parse(arguments);
    if (parameter.MessageKind() != TParameter::mkNone) {
        if (parameter.MessageKind() == TParameter::mkParameterError)
            state.ParameterError = true;
        ParamMsg(parameter.Message());
    }
    if (!goOn)
        return ConsoleExitCode();

    state.Verbose = parameter.ConsoleOption;
    if (!parameter.LogFile.empty()) {
        state.LogOn = true;
        state.LogFileName = NativePath(parameter.LogFile).string();
        if (!parameter.AppendOption)
            PrepareLogFile();
    }
    state.ErrText.clear();
    try {
        work();
    } catch (const std::exception& e) {
        if (!state.ErrText.empty())
            FejlFmt("%s", {state.ErrText + "\r\n\r\n"}, true);
        if (*e.what())
            FejlFmt("%s", {std::string(e.what())}, true);
    }
    state.ErrText.clear();
    return ConsoleExitCode();
}

} // namespace kv
