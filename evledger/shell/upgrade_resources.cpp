// Reading the built-in upgrade resources.
#include "evledger/shell/upgrade_resources.h"

#include "platform/code_page.h"

namespace kv {

// Turns an embedded script's bytes into lines, with LoadUpgradeResource finding the bytes by name
// and passing them on. Empty lines inside the text are kept, but a final line end adds none:
// "a\r\n\r\nb\n" gives "a", "" and "b". An empty resource thus gives an empty list, an unknown
// name nullopt.
std::vector<std::string> SplitResourceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<std::vector<std::string>> LoadUpgradeResource(std::string_view name) {
    for (const TEmbeddedResource& r : UpgradeResources()) {
        if (AnsiSameText(r.name, name)) {
            return SplitResourceLines(std::string_view(reinterpret_cast<const char*>(r.data), r.size));
        }
    }
    return std::nullopt;
}

} // namespace kv
