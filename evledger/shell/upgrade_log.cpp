// The upgrade's log file.
#include "evledger/shell/upgrade_log.h"

#include "evledger/shell/ev_files.h"
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Builds the upgrade's log text and appends it to one file in Windows-1252. Statement opens a
// block with a row of asterisks, and Success or Failure writes the closing row, so one of them has
// to follow each Statement. The time is read anew for each entry, which shows how long a statement
// took.
const char* const kAsterisks = "*****************************";

} // namespace

// The body uses file_ because the parameter has already been moved from. The folder is only made
// once the delete has worked.
TUpgradeLog::TUpgradeLog(std::filesystem::path file) : file_(std::move(file)) {
    if (!DeleteFileForced(file_) || !ForceDirectory(file_.parent_path())) {
        throw EInOutError("Konverteringsloggen " + file_.string() + " kan ikke skrives", 5);
    }
}

std::string TUpgradeLog::DateText() {
    return DateToStr(Now());
}

std::string TUpgradeLog::TimeText() {
    return TimeToStr(Now());
}

// Callers pass UTF-8 with CR LF already in place, since no line ends are added here.
void TUpgradeLog::Write(const std::string& utf8Lines) {
    std::string bytes = Utf8ToCp1252(utf8Lines);
    AppendToFile(file_, bytes);
}

void TUpgradeLog::Start() {
    Write("\r\nStarter konvertering d.  " + DateText() + "  " + TimeText() + "\r\n\r\n");
}

void TUpgradeLog::Step(const std::string& name, bool code) {
    Write(std::string("\r\n") + (code ? "Kører koden: " : "Kører script: ") + name + "\r\n\r\n");
}

void TUpgradeLog::Statement(const std::string& text) {
    Write(std::string("\r\n") + kAsterisks + "\r\n" + TimeText() + ": Udfører \r\n\r\n" + text + "\r\n");
}

void TUpgradeLog::Success() {
    Write("\r\n" + TimeText() + ": Script udført med succes\r\n" + kAsterisks + "\r\n");
}

void TUpgradeLog::Failure(const std::string& error, const std::string& statement) {
    Write("\r\n" + TimeText() + ": FEJL: " + error + "\r\nFEJL SCRIPT: " + statement + "\r\n" + kAsterisks +
          "\r\n");
}

void TUpgradeLog::Stopped(const std::string& step, const std::string& error) {
    Write("\r\n" + TimeText() + ": KONVERTERINGEN ER STOPPET ved " + step + ": " + error +
          "\r\nIngen ændringer er gemt; databasen har sin gamle version.\r\n");
}

} // namespace kv
