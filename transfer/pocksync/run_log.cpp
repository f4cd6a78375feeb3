// The run log file.
#include "transfer/pocksync/run_log.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"

namespace kv::pocksync {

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
    std::string old;
    if (std::filesystem::exists(file) && ReadWholeFile(file, old) != 0) {
        error = "Kan ikke læse " + file.string();
        return false;
    }
    std::size_t start = 0;
    while (start < old.size() && lines < RunLogMaxLines) {
        std::size_t end = old.find('\n', start);
        if (end == std::string::npos)
            end = old.size();
        std::string_view line(old.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        add(line);
        start = end + 1;
    }
    try {
        ReplaceFileContents(file, text);
    } catch (const Exception& e) {
        error = "Kan ikke skrive " + file.string() + ": " + e.what();
        return false;
    }
    return true;
}

} // namespace kv::pocksync
