// Startfelt -C -M<member>: the field program run in batch for one member. It writes the start
// file, starts <mark folder>/exe/mark with the write end of a pipe as its event, waits for the
// event or the program's end, closes it, and answers the program's exit code and the last FEJL
// line that the run added to ~/batch.log (see the table of exit codes below).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/win_path.h"

namespace {

namespace fs = std::filesystem;

constexpr int ExitNothing = 0;
constexpr int ExitStartFile = 5;
constexpr int ExitNoMember = 6;
constexpr int ExitNoFejl = 8;
constexpr int ExitRunning = 11;
constexpr int ExitKilled = 12;
// The field program could not be started at all: the shell's code for a program that cannot be
// run. The field program may answer 127 itself, by its exit code or a "FEJL127" line: the batch
// log's line of Startfelt says which it was.
constexpr int ExitNotStarted = 127;

constexpr const char* Usage =
    "Startfelt -C -M<medlemsnummer>: kører markprogrammet i batch for ét medlem.\n"
    "Afslutningskoder:\n"
    "   0  intet -C (intet udført), eller kørslens resultat var 0\n"
    "   5  startfilen kunne ikke skrives\n"
    "   6  -C uden et gyldigt medlemsnummer\n"
    "   8  markprogrammet sluttede med 0, og batch-loggen har ingen FEJL-linje\n"
    "  11  markprogrammet kører allerede\n"
    "  12  markprogrammet lukkede ikke inden 14 sekunder og blev afbrudt\n"
    " 127  markprogrammet kunne ikke startes (det mangler eller kan ikke køres), eller det svarede\n"
    "      selv 127; batch-loggen siger hvilket\n"
    "   n  ellers nummeret i den sidste FEJL-linje, når det er over 0, ellers markprogrammets "
    "afslutningskode\n";

constexpr int InputIdleMs = 14000;
constexpr int BatchWaitMs = 300000;
constexpr int CloseWaitMs = 14000;
constexpr int32_t WmClose = 0x0010;
constexpr const char* FieldWindow = "Zuzi";

bool SameLetters(const std::string& a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) &&
           std::equal(a.begin(), a.end(), b,
                      [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}

bool BatchRequested(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return SameLetters(a, "-C"); });
}

// -1 when absent or not a non-negative decimal number in characters 3 to 12 that fits the member
// number's 32-bit integer.
long long MemberFromArguments(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a.size() < 2 || !SameLetters(a.substr(0, 2), "-M"))
            continue;
        std::string digits = a.substr(2, 10);
        if (digits.empty() ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        const long long member = std::stoll(digits);
        return member > std::numeric_limits<int32_t>::max() ? -1 : member;
    }
    return -1;
}

fs::path InstallationFile(const char* name) {
    return kv::ResolvePath(std::string("c:/korvanew/") + name);
}

int WriteBatchStartFile(long long member) {
    const std::string text =
        "[START]\r\nmenuvalg=5\r\ninterfaceversion=1\r\nimport=N\r\nexport=N\r\n\r\n"
        "[BRUGER]\r\ninitialer=UPG\r\nbrugernavn=Batchkonvertering\r\ndefaultniveau=E\r\n\r\n"
        "[MEDLEM]\r\nmedlemnummer=" +
        std::to_string(member) + "\r\n";
    try {
        kv::ReplaceFileContents(InstallationFile("mark.str"), text);
    } catch (const std::exception&) {
        return ExitStartFile;
    }
    return 0;
}

fs::path BatchLog() {
    return kv::ResolvePath("c:\\batch.log");
}

// The number of the last line beginning with FEJL among the lines added after offset; -1 when
// there is none (no batch log counts as none).
int LastFejlNumber(std::uintmax_t offset) {
    std::ifstream in(BatchLog(), std::ios::binary);
    if (!in)
        return -1;
    in.seekg(static_cast<std::streamoff>(offset));
    std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int result = -1;
    size_t start = 0;
    while (start < added.size()) {
        size_t end = added.find('\n', start);
        std::string line = added.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.compare(0, 4, "FEJL") == 0) {
            size_t i = 4;
            long long n = 0;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9' && n < 100000000)
                n = n * 10 + (line[i++] - '0');
            result = static_cast<int>(n);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result;
}

// Appends a line of Startfelt's own (CR LF; never one that begins with "FEJL").
void LogLine(const std::string& text) {
    std::ofstream(BatchLog(), std::ios::binary | std::ios::app) << text << "\r\n";
}

std::string Why127(long long member, const std::string& why) {
    return kv::Utf8ToCp1252("Startfelt -M" + std::to_string(member) + ": afslutningskode 127: " + why);
}

std::uintmax_t BatchLogSize() {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(BatchLog(), ec);
    return ec ? 0 : size;
}

void CopyBatchLogToMember(const kv::TIniFile& config, long long member) {
    const std::string folder = config.ReadString("EJENDOM", "ejendomdir", "");
    if (folder.empty())
        return;
    const fs::path target = kv::ResolvePath(kv::WithTrailingSeparator(folder) + std::to_string(member) + "/mark/batch.log");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(BatchLog(), target, fs::copy_options::overwrite_existing, ec);
}

// Waits for the field program's window: its sign of being ready for input.
void WaitForInputIdle(kv::ipc::ChildProcess& child) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(InputIdleMs);
    while (std::chrono::steady_clock::now() < until && child.Running() &&
           kv::ipc::FindWindowByCaption(FieldWindow) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// True when the event came (or the wait ran out), false when the program ended first.
bool WaitForEvent(int eventFd, kv::ipc::ChildProcess& child) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BatchWaitMs);
    for (;;) {
        pollfd fds[2] = {{eventFd, POLLIN, 0}, {child.ExitFd(), POLLIN, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        int n = ::poll(fds, child.ExitFd() >= 0 ? 2 : 1,
                       static_cast<int>(std::min<long long>(left.count(), 200)));
        if (n < 0 && errno != EINTR)
            return false;
        if (fds[0].revents & POLLIN) {
            char byte;
            if (::read(eventFd, &byte, 1) == 1)
                return true;
        }
        if (!child.Running())
            return false;
    }
}

int RunFieldProgramBatch(const kv::TIniFile& config, long long member) {
    if (kv::ipc::FindWindowByCaption(FieldWindow) != 0)
        return ExitRunning;
    int event[2];
    if (::pipe2(event, O_CLOEXEC) != 0) {
        LogLine(Why127(member, std::string("markprogrammet kunne ikke startes: ") + std::strerror(errno)));
        return ExitNotStarted;
    }
    const fs::path program = kv::ResolvePath(kv::WithTrailingSeparator(config.ReadString("MODULER", "mark", "")) + "exe/mark");
    const std::uintmax_t logOffset = BatchLogSize();
    std::optional<kv::ipc::ChildProcess> child;
    try {
        child.emplace(program.string(), std::vector<std::string>{"-C", "~" + std::to_string(event[1])},
                      std::vector<int>{event[1]});
    } catch (const std::exception& e) {
        ::close(event[0]);
        ::close(event[1]);
        LogLine(Why127(member, e.what())); // the program and why it cannot start
        return ExitNotStarted;
    }
    ::close(event[1]);
    WaitForInputIdle(*child);
    int result = 0;
    if (WaitForEvent(event[0], *child)) {
        kv::ipc::WindowId window = kv::ipc::FindWindowByCaption(FieldWindow);
        if (window != 0) {
            kv::ipc::Endpoint self("Startfelt " + std::to_string(::getpid()));
            self.Post(window, WmClose, 0, 0);
        }
        if (!child->WaitForExit(CloseWaitMs)) {
            child->Kill(SIGKILL);
            child->WaitForExit(CloseWaitMs);
            result = ExitKilled;
        }
    } else {
        child->WaitForExit(CloseWaitMs);
    }
    ::close(event[0]);
    const auto& status = child->Poll();
    const int exitCode = status && status->exited ? status->code : 0;
    const int n = LastFejlNumber(logOffset);
    if (result != ExitKilled) {
        if (exitCode == 0)
            result = n >= 0 ? n : ExitNoFejl;
        else
            result = n > 0 ? n : exitCode;
    }
    if (result == ExitNotStarted)
        LogLine(Why127(member, n == ExitNotStarted ? "markprogrammets sidste FEJL-linje har nummeret 127"
                                                   : "markprogrammet sluttede selv med afslutningskode 127"));
    CopyBatchLogToMember(config, member);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!BatchRequested(args)) {
        std::fputs(Usage, stdout);
        return ExitNothing;
    }
    const long long member = MemberFromArguments(args);
    if (member < 0)
        return ExitNoMember;
    if (int code = WriteBatchStartFile(member); code != 0)
        return code;
    const kv::TIniFile config(InstallationFile("config.ini"));
    return RunFieldProgramBatch(config, member);
}
