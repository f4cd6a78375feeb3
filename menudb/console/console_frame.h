// The frame around a console program's work: the suite configuration, the output hook, parsing,
// the log file, the work itself with its errors reported, and the exit code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "menudb/console/console_parameter.h"

namespace kv {

// programName names the program for the suite configuration; arguments follow the program's own
// name. Answers the process exit code: 0, 1 after any error line, 2 after a parameter error.
int RunConsoleProgram(const std::string& programName, const std::vector<std::string>& arguments,
                      TParameter& parameter, const std::function<void()>& work);

// Raises once the run was asked to end (Ctrl-C, SIGTERM, SIGHUP), so that the work stops where
// it calls this, gives back what it holds and the frame reports the interruption.
void StopIfAskedToEnd();

// The log file starts empty unless appended to; a log that cannot be removed is warned of
// once and the messages go to the console only.
void PrepareLogFile();

// The menu database's password: CONFIG.INI [ODBC] menudbpwd, empty by default (SQLite needs none).
std::string MenuDatabasePassword();

// A menu database file that the run could not change is left as it is: one whose mode says
// read-only (by root too, who could write it all the same), one the system refuses to open for
// writing (a read-only mount, an immutable file) or one in a folder where no file can be made. True
// after the error line that says so; false for a writable file and for a server (no file).
bool RefuseReadOnlyMenuDatabase(const std::string& databaseFile);

} // namespace kv
