// Wildcard deletion and the crash-safe file copy.
#include "datalayer/general/file_helpers.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Deletes the ordinary files a wildcard pattern selects, and copies a file so that the destination
// changes only once the new content is complete. DeleteFiles splits the pattern into folder and
// name part and tests the folder's entries with NameMatches, which brings both names to one letter
// case before WildcardMatch compares them. SafeCopyFile checks the destination, opens the source
// and lets CopyContents fill a TReplacementFile, which is committed last.
constexpr size_t CopyBlockSize = 262144;

// Remembers only the latest '*': on a mismatch that star takes one more character and matching
// resumes behind it. "*.BAK" on "A.B.BAK" first matches ".B", fails at the next '.', and succeeds
// once the star holds "A.B".
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may stand for nothing, can still match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Compared as upper-case Windows-1252, so that '?' stands for one character as it does there.
bool NameMatches(const std::string& pattern, const std::string& name) {
    const std::string p = AnsiUpperCase1252(Utf8ToCp1252(pattern));
    const std::string n = AnsiUpperCase1252(Utf8ToCp1252(name));
    if (WildcardMatch(p, n))
        return true;
    // "*.*" fails on "README" for want of a dot; cut down to "*" it matches.
    return p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 &&
           WildcardMatch(p.substr(0, p.size() - 2), n);
}

bool IsHiddenName(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// Copies the open source into the replacement.
bool CopyContents(int from, TReplacementFile& to) {
    std::vector<char> block(CopyBlockSize);
    for (;;) {
        const ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // A read may return less than a full block, so only the n bytes received are written.
        if (to.Write(block.data(), static_cast<size_t>(n)) != 0)
            return false;
    }
}

} // namespace

void DeleteFiles(const std::string& pattern) {
    const size_t cut = pattern.find_last_of(":\\/");
    const std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    const std::filesystem::path folder =
        cut == std::string::npos ? std::filesystem::path(".") : ResolvePath(pattern.substr(0, cut + 1));
    std::error_code ec;
    std::vector<std::filesystem::path> matches;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        std::error_code statError;
        // is_regular_file follows links, so a link to a file passes it and needs the second test.
        if (it->is_regular_file(statError) && !it->is_symlink(statError) && !IsHiddenName(path) &&
            NameMatches(namePattern, path.filename().string()))
            matches.push_back(path);
    }
    // Deleted after the scan, because it is unspecified whether a running iterator still reports
    // entries removed meanwhile.
    for (const auto& path : matches)
        std::filesystem::remove(path, ec);
}

bool SafeCopyFile(const std::string& source, const std::string& dest, bool failIfExists) {
    const std::filesystem::path from = ResolvePath(source);
    const std::filesystem::path to = std::filesystem::absolute(ResolvePath(dest));

    struct stat destStat {};
    if (::stat(to.c_str(), &destStat) == 0) {
        // A rename needs write permission on the folder, not on the file it replaces, so a
        // read-only destination has to be refused here.
        if (!S_ISREG(destStat.st_mode) || failIfExists || IsReadOnlyFile(to) || IsHiddenName(to))
            return false;
    }

    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat sourceStat {};
    // Asked of the open descriptor, so type and permissions belong to the very file being read.
    bool ok = ::fstat(in, &sourceStat) == 0 && S_ISREG(sourceStat.st_mode);
    try {
        if (ok) {
            TReplacementFile out(to);
            // Keeps only the read, write and execute bits: 0104640 becomes 0640.
            out.SetPermissions(sourceStat.st_mode & 0777);
            ok = CopyContents(in, out);
            if (ok)
                out.Commit();
        }
    } catch (const EInOutError&) {
        // Turned into a false result here, so that the descriptor is still closed below.
        ok = false;
    }
    ::close(in);
    return ok;
}

} // namespace kv
