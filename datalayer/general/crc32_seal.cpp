// CRC-32 and the ini-file seal of start and stop files.
#include "datalayer/general/crc32_seal.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_bytes.h"
#include "platform/file_error_reason.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

constexpr size_t MaxCrcBytes = 65536;
constexpr const char* SealSection = "Checksum";
constexpr const char* SealKey = "Value";

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The suite's mixing words: splitmix64 from the seed "Korvane1", the high 32 bits of each output.
// Changing the seed or the formula breaks every seal written before, so it never changes.
constexpr std::array<uint32_t, 256> MakeMixingWords() {
    std::array<uint32_t, 256> words{};
    uint64_t state = 0x4B6F7276616E6531ull;
    for (auto& word : words) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        word = static_cast<uint32_t>(z >> 32);
    }
    return words;
}

constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();
constexpr std::array<uint32_t, 256> MixingWords = MakeMixingWords();

void CheckCrcLength(size_t len) {
    if (len == 0 || len > MaxCrcBytes)
        throw ERangeError("Range check error");
}

uint32_t CrcSteps(const void* data, size_t len, uint32_t reg) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < len; ++i)
        reg = CrcTable[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
    return reg;
}

std::string HexDigits(uint32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i) {
        text[static_cast<size_t>(i)] = digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

std::string SealText(char scheme, uint32_t crc) {
    return std::string(1, scheme) + HexDigits(crc);
}
std::string Placeholder(char scheme) {
    return std::string(1, scheme) + "00000000";
}

uint32_t SealCrc(const std::string& bytes, char scheme) {
    const uint32_t word = SealMixingWord(static_cast<unsigned char>(scheme));
    const unsigned char tail[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                   static_cast<unsigned char>(word >> 16),
                                   static_cast<unsigned char>(word >> 24)};
    return CRC32Continue(tail, sizeof tail, CRC32Buf(bytes.data(), bytes.size()));
}

// Reads the whole file. Failing to open it (or finding no ordinary file, which Windows refuses to
// open) is answered as an error number; a failing read of an opened file raises EInOutError.
int ReadFileBytes(const std::filesystem::path& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    struct stat st {};
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    if (error != 0) {
        ::close(fd);
        return error;
    }
    bytes.clear();
    char block[8192];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            ::close(fd);
            throw EInOutError("I/O error " + std::to_string(error) + ": " + path.string(), error);
        }
        bytes.append(block, static_cast<size_t>(n));
    }
    if (::close(fd) != 0)
        throw EInOutError("I/O error " + std::to_string(errno) + ": " + path.string(), errno);
    return 0;
}


// The profile write of the seal entry; false with ioError set when the file cannot be written.
bool WriteSealEntry(TIniFile& ini, const std::string& value, int& ioError) {
    try {
        ini.WriteRaw(SealSection, SealKey, value);
        return true;
    } catch (const EInOutError& e) {
        ioError = e.Code() != 0 ? e.Code() : EIO;
        return false;
    }
}

// A private copy the temporary folder cannot hold: the check can be made neither way, and a
// wrong seal is not what to tell the user.
[[noreturn]] void RefuseTemporaryFolder(const std::filesystem::path& checked, const std::string& folder,
                                        int code) {
    throw EInOutError("Seglet på " + checked.string() +
                          " kan ikke kontrolleres, fordi den midlertidige mappe " + folder +
                          " ikke kan bruges: " + FileErrorReason(code),
                      code);
}

// The bytes a file holding original would have after the profile write of value as its seal
// entry, made on a private copy in the temporary folder: the checked file itself is only read,
// so a check changes neither its bytes nor its time, and a read-only file can be checked.
std::string BytesWithSealEntry(const std::filesystem::path& checked, const std::string& original,
                               const std::string& value) {
    std::error_code missing;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(missing);
    if (missing)
        RefuseTemporaryFolder(checked, TemporaryFolderName(), missing.value());
    std::string name = (folder / "kv_seal_XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        RefuseTemporaryFolder(checked, folder.string(), errno != 0 ? errno : EIO);
    ::close(fd);
    const std::filesystem::path copy = name;
    std::string bytes;
    int ioError = 0;
    try {
        ReplaceFileContents(copy, original);
        TIniFile ini(copy);
        if (WriteSealEntry(ini, value, ioError))
            ioError = ReadFileBytes(copy, bytes);
    } catch (const EInOutError& e) {
        ioError = e.Code() != 0 ? e.Code() : EIO;
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
        throw;
    }
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    if (ioError != 0)
        RefuseTemporaryFolder(checked, folder.string(), ioError);
    return bytes;
}

} // namespace

uint32_t CRC32Buf(const void* data, size_t len) {
    CheckCrcLength(len);
    return ~CrcSteps(data, len, 0xFFFFFFFFu);
}

uint32_t CRC32Continue(const void* data, size_t len, uint32_t crc) {
    CheckCrcLength(len);
    return ~CrcSteps(data, len, ~crc);
}

uint32_t SealMixingWord(unsigned char scheme) {
    return MixingWords[scheme];
}

void SealIniFile(const std::string& fileName, int& ioError) {
    ioError = 0;
    const std::filesystem::path path = ResolvePath(fileName);
    std::string bytes;
    // Checked before the first write, so a missing file is reported, not created.
    if ((ioError = ReadFileBytes(path, bytes)) != 0)
        return;
    TIniFile ini(path);
    if (!WriteSealEntry(ini, Placeholder('1'), ioError))
        return;
    if ((ioError = ReadFileBytes(path, bytes)) != 0)
        return;
    WriteSealEntry(ini, SealText('1', SealCrc(bytes, '1')), ioError);
}

bool CheckIniSeal(const std::string& fileName, int& ioError) {
    ioError = 0;
    const std::filesystem::path path = ResolvePath(fileName);
    std::string original;
    if ((ioError = ReadFileBytes(path, original)) != 0)
        return false;
    TIniFile ini(path);
    const std::string stored = ini.ReadRaw(SealSection, SealKey, "X");
    if (stored == "X" || stored.empty())
        return false;
    const char scheme = stored[0];

    return stored ==
           SealText(scheme, SealCrc(BytesWithSealEntry(path, original, Placeholder(scheme)), scheme));
}

bool WriteIniSeal(const std::string& fileName) {
    int ioError = 0;
    SealIniFile(fileName, ioError);
    return ioError == 0;
}

bool IniSealOk(const std::string& fileName) {
    int ioError = 0;
    const bool ok = CheckIniSeal(fileName, ioError);
    return ok && ioError == 0;
}

} // namespace kv
