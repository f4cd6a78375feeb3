// Suite paths to native paths: drive letters, both separators, case-insensitive look-up, safe joins.
#include "platform/win_path.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kv {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The ranges are compared directly, so the locale has no say and the bytes of a UTF-8 letter such
// as æ are not letters here.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// No separator is required after the colon, so "C:data" has a drive as well as "C:\data".
bool HasDrive(std::string_view path) {
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

// The non-empty components between separators.
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && IsSeparator(path[pos])) {
            ++pos;
        }
        std::size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        // Nothing lies between pos and end when the text ends in separators; without this test
        // "data\" would give an empty second component.
        if (end > pos) {
            parts.push_back(path.substr(pos, end - pos));
        }
        pos = end;
    }
    return parts;
}

// The entry of folder whose name matches name without regard to case; the first in byte order
// when several do, so the answer does not depend on the order the folder lists them.
std::optional<std::string> FindEntry(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    // An empty folder means the current one: the walk over a relative path starts from an empty
    // result, which cannot be opened as a folder.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    if (ec) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    const std::string wanted = AnsiUpperCase(name);
    // A listing that fails half-way ends the loop, and a match found up to then still counts.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            break;
        }
        std::string entry = it->path().filename().string();
        if (AnsiUpperCase(entry) == wanted && (!found || entry < *found)) {
            found = std::move(entry);
        }
    }
    return found;
}

} // namespace

fs::path NativePath(std::string_view suitePath) {
    fs::path result;
    std::string_view rest = suitePath;
    if (HasDrive(suitePath)) {
        // Setting bit 0x20 makes an ASCII letter small: 'D' (0x44) becomes 'd' (0x64). This holds
        // for letters, which HasDrive has checked.
        const char drive = static_cast<char>(suitePath[0] | 0x20);
        result = drive == 'c' ? HomeFolder() : fs::path("/mnt") / std::string(1, drive);
        rest.remove_prefix(2);
    } else if (!suitePath.empty() && IsSeparator(suitePath.front())) {
        result = "/";
    }
    // Components has removed the separators, so no part is absolute. An absolute part would make
    // /= throw away the home folder or /mnt/x collected so far.
    for (std::string_view part : Components(rest)) {
        result /= std::string(part);
    }
    // A trailing separator still says "folder".
    if (!rest.empty() && IsSeparator(rest.back()) && result.has_filename()) {
        // The root "/" has no file name, so "\" stays "/" and does not become "//".
        result += "/";
    }
    return result;
}

std::string WithTrailingSeparator(std::string_view folder) {
    std::string result(folder);
    if (!result.empty() && !IsSeparator(result.back())) {
        result += PathSeparator;
    }
    return result;
}

fs::path ResolvePath(std::string_view suitePath) {
    return ResolveNativePath(NativePath(suitePath));
}

// Walks down one component at a time; result holds the part already resolved, and each look-up
// takes place in that folder. With Data/Translat.TXT on disk, DATA/translat.txt first becomes
// Data, and translat.txt is then searched for inside Data.
fs::path ResolveNativePath(const fs::path& native) {
    fs::path result = native.root_path();
    bool searching = true;
    for (const fs::path& part : native.relative_path()) {
        if (part.empty()) {
            result += "/"; // the trailing separator
            continue;
        }
        fs::path next = result / part;
        // "." and ".." are steps and not names: a folder listing does not contain them, so a
        // search would fail and wrongly end the resolution.
        if (searching && part != "." && part != "..") {
            std::error_code ec;
            // symlink_status looks at the link itself, so a link with a missing target still
            // counts as the exact spelling and is not exchanged for another entry.
            if (!fs::exists(fs::symlink_status(next, ec))) {
                const auto entry = FindEntry(result, part.string());
                if (entry) {
                    next = result / *entry;
                } else {
                    searching = false; // nothing below a missing folder can exist
                }
            }
        }
        result = std::move(next);
    }
    return result;
}

bool FileExists(std::string_view suitePath) {
    std::error_code ec;
    // status follows links, so a link whose target is gone is no file. Whatever exists and is not
    // a folder counts as one, a device included.
    const auto status = fs::status(ResolvePath(suitePath), ec);
    return fs::exists(status) && !fs::is_directory(status);
}

bool DirectoryExists(std::string_view suitePath) {
    std::error_code ec;
    return fs::is_directory(ResolvePath(suitePath), ec);
}

std::optional<fs::path> PathInside(const fs::path& folder, std::string_view name) {
    // A NUL would end the path early once it reaches a system call, which takes a C string, so the
    // name opened would not be the name checked here.
    if (name.empty() || name.find('\0') != std::string_view::npos || IsSeparator(name.front()) ||
        HasDrive(name)) {
        return std::nullopt;
    }
    fs::path result = folder;
    bool any = false;
    for (std::string_view part : Components(name)) {
        // Refused wherever it stands, even in a\..\b, which would stay inside. The comparison is
        // with the whole component, so a..b passes.
        if (part == "..") {
            return std::nullopt;
        }
        if (part != ".") {
            result /= std::string(part);
            any = true;
        }
    }
    // Names such as "." or "./." add nothing and would give the folder itself.
    if (!any) {
        return std::nullopt;
    }
    return result;
}

bool IsBelow(const fs::path& path, const fs::path& folder) {
    const fs::path p = path.lexically_normal();
    const fs::path d = folder.lexically_normal();
    // Path components are compared, not characters, so /mediaX is not below /media. For /media and
    // /media/demo, a reaches the end of the folder while b stands at demo: below.
    const auto [a, b] = std::mismatch(d.begin(), d.end(), p.begin(), p.end());
    // A trailing separator is an empty last component on either side, and no part of a path.
    const auto onlyTrailing = [](auto at, auto end) {
        return at == end || (at->empty() && std::next(at) == end);
    };
    return onlyTrailing(a, d.end()) && !onlyTrailing(b, p.end());
}

fs::path HomeFolder() {
    // An empty HOME is treated like one that is not set.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; the buffer then gets 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and found is null then. The strings of
    // entry lie in buffer, so pw_dir is copied into the returned path before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return found->pw_dir;
    }
    return "/";
}

} // namespace kv
