// The device root: names on the handheld mapped to files that stay inside the root folder.
#include "tools/handheld_device/device_root.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/registry.h"
#include "platform/win_path.h"

#include <array>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace kv::handheld {

namespace fs = std::filesystem;

namespace {

// Names refused as the first component of a handheld name, compared without regard to case by
// AnsiSameText. Only the first component counts, so "\My Documents\.links" still names an ordinary
// file.
constexpr std::array<std::string_view, 4> ControlFiles{".journal", ".undocked", ".fail_next", ".links"};

// The cast keeps the bytes of UTF-8 sequences, 0x80 and above, out of the control-character test
// where char is signed. Without it a name with "æ" would be refused. The separators need no place
// in the list, as DeviceFilePath splits at them first.
bool RefusedInWindowsNames(char c) {
    return static_cast<unsigned char>(c) < 0x20 ||
           std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
}

// Whether path lies in folder, both compared after following links.
bool LiesIn(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path realFolder = fs::canonical(folder, ec);
    if (ec)
        return false;
    // The weak form accepts a path whose last components do not exist yet, which a file about to
    // be created needs. The folder itself must exist.
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    auto p = realPath.begin();
    // Compared component by component, not as text, so that "/tmp/root2" does not pass as lying in
    // "/tmp/root".
    for (auto f = realFolder.begin(); f != realFolder.end(); ++f, ++p) {
        if (p == realPath.end() || *p != *f)
            return false;
    }
    // A component must be left over: the folder itself does not lie in itself.
    return p != realPath.end();
}

} // namespace

fs::path DeviceRoot() {
    const auto root = TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\Handheld").ReadString("Root");
    return root ? fs::path(*root) : fs::path();
}

bool Docked(const fs::path& root) {
    std::error_code ec;
    return !root.empty() && fs::is_directory(root, ec) && !fs::exists(root / ".undocked", ec);
}

std::optional<fs::path> DeviceFilePath(const fs::path& root, std::string_view name) {
    if (root.empty())
        return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    // Runs one step past the last character, so that the end of the name closes a component as a
    // separator does. "\My Documents\X" yields "", "My Documents" and "X"; empty components are
    // dropped, so leading and doubled separators do no harm.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '\\' || name[i] == '/') {
            if (part == "." || part == "..")
                return std::nullopt;
            if (!part.empty())
                parts.push_back(std::move(part));
            // Also brings part back to a known state after the move above.
            part.clear();
        } else if (RefusedInWindowsNames(name[i])) {
            return std::nullopt;
        } else {
            part += name[i];
        }
    }
    if (parts.empty())
        return std::nullopt;
    for (std::string_view control : ControlFiles) {
        if (AnsiSameText(parts.front(), control))
            return std::nullopt;
    }
    std::string relative;
    for (const std::string& p : parts)
        relative += (relative.empty() ? "" : "/") + p;
    const auto joined = PathInside(root, relative);
    if (!joined)
        return std::nullopt;
    // Resolved before the check, since a component matched in another case may be a link, and
    // LiesIn must judge the path that will really be opened.
    fs::path resolved = ResolveNativePath(*joined);
    if (!LiesIn(resolved, root))
        return std::nullopt;
    return resolved;
}

void AppendJournal(const fs::path& root, std::string_view verb, std::string_view name) {
    try {
        AppendToFile(root / ".journal", std::string(verb) + " " + std::string(name) + "\n");
    } catch (...) {
        // The journal is what a test reads back; the handheld's own work does not depend on it.
    }
}

void AppendLinkEvent(const fs::path& root, std::string_view event) {
    try {
        AppendToFile(root / ".links", std::string(event) + "\n");
    } catch (...) {
        // As the journal: read back by tests only.
    }
}

std::optional<std::int32_t> TakeFailNext(const fs::path& root) {
    const fs::path file = root / ".fail_next";
    std::string text;
    if (ReadWholeFile(file, text) != 0)
        return std::nullopt;
    // One code a line, for the calls one after the other.
    const std::size_t lineEnd = text.find('\n');
    // With "5\n6\n" in the file this call answers 5 and leaves "6\n" for the next one.
    const std::string rest = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
    std::error_code ec;
    try {
        if (rest.find_first_not_of("\r\n ") == std::string::npos)
            fs::remove(file, ec);
        else
            ReplaceFileContents(file, rest);
    } catch (const std::exception&) {
        fs::remove(file, ec); // a file that cannot be rewritten answers this call only
    }
    std::string_view digits = std::string_view(text).substr(0, lineEnd);
    while (!digits.empty() && (digits.back() == '\n' || digits.back() == '\r' || digits.back() == ' '))
        digits.remove_suffix(1);
    if (digits.starts_with("0x") || digits.starts_with("0X"))
        digits.remove_prefix(2);
    // Read as unsigned, because a failure code such as 80004005 does not fit a signed 32-bit
    // number; the cast below turns it into -2147467259.
    std::uint32_t code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    // The whole line must be a number. A line that is not one gives no code, yet it has been taken
    // from the file by then.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return static_cast<std::int32_t>(code);
}

} // namespace kv::handheld
