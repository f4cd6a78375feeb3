// Ini files with the Windows profile semantics: what every suite program reads and seals.
//
// Sections and keys match without regard to case (ASCII and the Windows-1252 letters), the first
// match wins, and every write goes to disk at once, rewriting the file with all its other lines
// kept byte for byte and in their order. Lines end in CR LF; a file read with LF alone keeps
// its other lines as they were. Text on disk is Windows-1252: the String calls take and give
// UTF-8 and convert; the Raw calls take and give the bytes as they stand in the file. Section
// and key names are UTF-8 in every call.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TIniFile {
public:
    // Path is a native path; nothing is read or created until a call needs it.
    explicit TIniFile(std::filesystem::path path);

    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    std::string ReadRaw(const std::string& section, const std::string& key, const std::string& def) const;
    // Decimal integer (a leading "0x" or "$" reads hexadecimal); def when absent or not a number.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // "0" is false, any other integer true; def when absent or not a number.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;

    // Each write raises EInOutError (code = errno) when the file cannot be written or, when it
    // exists, cannot be read. A write goes through a temporary file and a rename. A section,
    // key or value that would break the line structure (CR, LF or NUL anywhere; an empty key or
    // one holding "=" or starting with "[" or ";"; a section holding "]") raises EInOutError
    // with code EINVAL and leaves the file as it was.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteRaw(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value); // "1" / "0"

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Keys of the section in file order (UTF-8).
    std::vector<std::string> ReadSection(const std::string& section) const;
    // "key=value" lines of the section in file order (UTF-8).
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    std::vector<std::string> ReadSections() const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Whether the file exists and can be read.
    bool Exists() const;

private:
    std::filesystem::path path_;
};

// An integer as the profile calls read it: optional sign, decimal digits, or hexadecimal after
// "0x" or "$" (up to 32 bits, taken as two's complement); empty when the text is anything else.
std::optional<int> IniTextToInt(std::string_view text);

} // namespace kv
