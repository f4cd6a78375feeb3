// The run log file.
#include "transfer/pocksync/run_log.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"

namespace kv::pocksync {

// Builds the new log in memory: this run's lines converted to Windows-1252, then the old file's
// lines, until RunLogMaxLines is reached. The file is replaced as the last step. A failed read or
// a read-only file returns false before that, so the older lines are not lost.
bool WriteRunLog(const std::filesystem::path& file, const std::vector<std::string>& newestFirst,
                 std::string& error) {
    std::string text;
    std::size_t lines = 0;
    auto add = [&](std::string_view line) {
        if (lines < RunLogMaxLines) {
            text.append(line).append("\r\n");
            ++lines;
        }
    };
    for (const std::string& line : newestFirst)
        add(Utf8ToCp1252(line));
    // The user reads these in the window: what failed, and that this run's lines are not saved.
    const std::string notSaved = ". Kørslens log er ikke gemt.";
    std::string old;
    // A file that does not exist yet counts as an empty old log, so the first run creates it.
    if (const int code = std::filesystem::exists(file) ? ReadWholeFile(file, old) : 0; code != 0) {
        error = "Kan ikke læse " + file.string() + " (fejl " + std::to_string(code) + ")" + notSaved;
        return false;
    }
    std::size_t start = 0;
    while (start < old.size() && lines < RunLogMaxLines) {
        std::size_t end = old.find('\n', start);
        if (end == std::string::npos)
            end = old.size();
        std::string_view line(old.data() + start, end - start);
        // add puts CR LF after each line, so the old CR must go or it would double. The old bytes
        // are already Windows-1252 and are not converted again.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        add(line);
        start = end + 1;
    }
    if (IsReadOnlyFile(file)) {
        error = "Kan ikke skrive " + file.string() + ": filen er skrivebeskyttet" + notSaved;
        return false;
    }
    try {
        ReplaceFileContents(file, text);
    } catch (const Exception& e) {
        error = "Kan ikke skrive " + file.string() + " (fejl " + std::to_string(e.Code()) + ")" + notSaved;
        return false;
    }
    return true;
}

} // namespace kv::pocksync
