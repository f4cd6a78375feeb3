// Reading the ".kvversion" section of an ELF file.
#include "platform/file_version.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace kv {

namespace {

constexpr const char* SectionName = ".kvversion";
constexpr const char* NoFileVersion = "0.0.0.0";
// A version section is a few lines; a larger one is not ours.
constexpr uint64_t MaxSectionBytes = 64 * 1024;

// Reads ranges on demand, checked against the size taken at opening, so offsets and lengths from
// the file's own headers can be passed in as they stand. A size that cannot be had counts as 0,
// which makes Open answer false.
class TFileBytes {
public:
    explicit TFileBytes(const std::filesystem::path& file) : in_(file, std::ios::binary) {
        std::error_code ec;
        size_ = std::filesystem::file_size(file, ec);
        if (ec)
            size_ = 0;
    }
    bool Open() const { return in_.is_open() && size_ > 0; }
    // The bytes [offset, offset + n), or nothing when they lie outside the file.
    std::optional<std::vector<char>> Read(uint64_t offset, uint64_t n) {
        // Subtracts instead of adding, because offset + n can wrap: 16 and 2^64 - 8 add up to 8.
        // In a file of 100 bytes, offset 16 allows n up to 84. The check also comes before the
        // allocation, which therefore never exceeds the file's size.
        if (offset > size_ || n > size_ - offset)
            return std::nullopt;
        std::vector<char> bytes(n);
        in_.seekg(static_cast<std::streamoff>(offset));
        if (n > 0 && !in_.read(bytes.data(), static_cast<std::streamsize>(n)))
            return std::nullopt;
        return bytes;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

// Copies with memcpy, since the bytes at offset need not be aligned for T. On false, out is left
// as it was.
template <class T> bool Take(const std::vector<char>& bytes, uint64_t offset, T& out) {
    if (offset > bytes.size() || sizeof(T) > bytes.size() - offset)
        return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// The section's bytes in an ELF file of one class (Ehdr and Shdr of 32 or 64 bits).
template <class Ehdr, class Shdr> std::optional<std::vector<char>> FindSection(TFileBytes& file) {
    auto head = file.Read(0, sizeof(Ehdr));
    if (!head)
        return std::nullopt;
    Ehdr eh;
    std::memcpy(&eh, head->data(), sizeof eh);
    // The entry size must match Shdr for the table to be indexed by i * sizeof(Shdr). With
    // e_shstrndx below e_shnum, both Take calls below stay inside the table, so their results need
    // no test.
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return std::nullopt;
    auto table = file.Read(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Shdr));
    if (!table)
        return std::nullopt;
    Shdr names;
    Take(*table, uint64_t(eh.e_shstrndx) * sizeof(Shdr), names);
    auto nameBytes = file.Read(names.sh_offset, names.sh_size);
    if (!nameBytes)
        return std::nullopt;
    // Counts the terminating zero, 10 + 1 = 11 bytes, so a longer name such as ".kvversion2" does
    // not match.
    const size_t wanted = std::strlen(SectionName) + 1;
    for (uint64_t i = 0; i < eh.e_shnum; ++i) {
        Shdr sh;
        Take(*table, i * sizeof(Shdr), sh);
        // The first test keeps the subtraction in the second from wrapping, and the second keeps
        // memcmp inside the name table.
        if (sh.sh_name >= nameBytes->size() || nameBytes->size() - sh.sh_name < wanted ||
            std::memcmp(nameBytes->data() + sh.sh_name, SectionName, wanted) != 0)
            continue;
        // A NOBITS section occupies no bytes in the file. Either condition ends the search; no
        // later section of the same name is tried.
        if (sh.sh_type == SHT_NOBITS || sh.sh_size > MaxSectionBytes)
            return std::nullopt;
        return file.Read(sh.sh_offset, sh.sh_size);
    }
    return std::nullopt;
}

// Reads the identification bytes first, because the class in them decides which header layout
// applies. Only little-endian files are taken: the header fields are copied as they lie, with no
// byte swapping.
std::optional<std::vector<char>> VersionSection(const std::filesystem::path& path) {
    TFileBytes file(path);
    if (!file.Open())
        return std::nullopt;
    auto ident = file.Read(0, EI_NIDENT);
    if (!ident || std::memcmp(ident->data(), ELFMAG, SELFMAG) != 0 || (*ident)[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    switch ((*ident)[EI_CLASS]) {
    case ELFCLASS64:
        return FindSection<Elf64_Ehdr, Elf64_Shdr>(file);
    case ELFCLASS32:
        return FindSection<Elf32_Ehdr, Elf32_Shdr>(file);
    default:
        return std::nullopt;
    }
}

// The value of key among the section's lines (up to its first zero byte).
std::optional<std::string> ValueOf(const std::vector<char>& section, const std::string& key) {
    // Takes one line at a time and splits it at its first '=', so a value may itself contain one.
    // For "NormVers=7\nEjdVers=16" and key EjdVers, the first line ends at 10 and does not match;
    // the rest splits at 7 and gives "16". The first matching line wins, and a last line without a
    // newline counts too.
    std::string_view text(section.data(), section.size());
    text = text.substr(0, text.find('\0'));
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t eq = line.find('=');
        if (eq != std::string_view::npos && line.substr(0, eq) == key)
            return std::string(line.substr(eq + 1));
    }
    return std::nullopt;
}

} // namespace

bool ReadFileVersion(const std::filesystem::path& file, const std::string& key, std::string& value) {
    // Set before anything can fail, so every false return below leaves the default in value.
    value = key == "FileVersion" ? NoFileVersion : "";
    try {
        const auto section = VersionSection(file);
        if (!section)
            return false;
        const auto found = ValueOf(*section, key);
        if (!found)
            return false;
        value = *found;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool GetFileVersionText(const std::filesystem::path& file, std::string& version) {
    return ReadFileVersion(file, "FileVersion", version);
}

std::string ProgramVersion() {
    std::string version;
    // The result can be ignored, since a failure has already put the default text in version.
    GetFileVersionText("/proc/self/exe", version);
    return version;
}

} // namespace kv
