// The profile-API ini reader/writer: line parsing, look-up, in-place edits and the atomic rewrite.
#include "platform/ini_file.h"

#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Parses an ini file into lines that remember their byte offsets, so that look-ups scan the lines
// and edits touch only the bytes concerned. A TIniFile keeps nothing but the path: each call that
// needs the file loads and parses it again through IniText. Reads take a file that cannot be read
// as empty, whereas changes go through EditFile, which raises unless the file is merely absent.
// Names come in as UTF-8 and are converted to Windows-1252 before they meet the parsed bytes.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::string_view kNewLine = "\r\n";

enum class LineKind { Other, Section, Key };

// One line of the file as offsets into its bytes; name and value are 1252 bytes.
struct IniLine {
    std::size_t begin = 0; // first byte of the line
    std::size_t end = 0;   // end of its text, before CR LF or LF
    // Equals end only for a last line without a line break; WriteValue relies on this to see that
    // one is missing.
    std::size_t next = 0;  // first byte of the next line
    LineKind kind = LineKind::Other;
    // A view into the parsed bytes, valid only while they stay in place.
    std::string_view name;      // trimmed section or key name
    // Counted from the start of the file, not of the line, and set only when kind is Key.
    std::size_t valueBegin = 0; // the value, blanks and a matching pair of quotes excluded
    std::size_t valueEnd = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Expects begin and end to be set already. A line left as Other is passed over by the look-ups but
// still keeps its place and bytes in a rewrite.
void ParseLine(std::string_view content, IniLine& line) {
    const std::string_view text = content.substr(line.begin, line.end - line.begin);
    const std::string_view body = Trim(text);
    if (body.empty() || body.front() == ';') {
        return;
    }
    if (body.front() == '[') {
        // Text after the bracket is ignored, and without a closing bracket the rest of the line is
        // the name. In "[Main]" the bracket is at 5, so 4 characters are taken from index 1.
        const std::size_t close = body.find(']');
        line.kind = LineKind::Section;
        line.name =
            Trim(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return;
    }
    // The first "=" divides the line, so "a=b=c" is key a with value "b=c".
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        return;
    }
    line.name = Trim(text.substr(0, eq));
    if (line.name.empty()) {
        return;
    }
    line.kind = LineKind::Key;
    std::size_t vb = eq + 1;
    std::size_t ve = text.size();
    // For "  Name  =  Jens Hansen  " the "=" is at 8, vb moves from 9 to 11 and ve from 24 to 22,
    // which leaves the 11 bytes of the name.
    while (vb < ve && IsBlank(text[vb])) {
        ++vb;
    }
    while (ve > vb && IsBlank(text[ve - 1])) {
        --ve;
    }
    // Windows hands back a value in matching quotes without them.
    if (ve - vb >= 2 && text[vb] == text[ve - 1] && (text[vb] == '"' || text[vb] == '\'')) {
        // One pair is taken off and no more. A lone quote stays, since the test asks for two
        // bytes. An empty pair leaves vb equal to ve between the quotes, so a later write lands
        // inside them.
        ++vb;
        --ve;
    }
    line.valueBegin = line.begin + vb;
    line.valueEnd = line.begin + ve;
}

std::vector<IniLine> ParseLines(std::string_view content) {
    std::vector<IniLine> lines;
    std::size_t pos = 0;
    // "a\r\nb" gives a line with begin 0, end 1, next 3 and one with begin 3, end 4, next 4. A
    // line break at the very end starts no further line, and empty content gives no lines.
    while (pos < content.size()) {
        IniLine line;
        line.begin = pos;
        const std::size_t lf = content.find('\n', pos);
        if (lf == std::string_view::npos) {
            line.end = content.size();
            line.next = content.size();
        } else {
            // Without the test on pos, an empty line would look at a byte before its own
            // beginning.
            line.end = (lf > pos && content[lf - 1] == '\r') ? lf - 1 : lf;
            line.next = lf + 1;
        }
        ParseLine(content, line);
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// The parsed file; content owns the bytes that the lines point into.
struct IniText {
    // Must stay declared before lines: members are initialised in this order, and lines is parsed
    // from content.
    std::string content;
    std::vector<IniLine> lines;

    explicit IniText(std::string bytes) : content(std::move(bytes)), lines(ParseLines(content)) {}
    // Copied lines would hold names that still point into the other object's content. Declaring
    // the copy operations also keeps the compiler from adding moves, which could leave the same
    // dangling views.
    IniText(const IniText&) = delete;
    IniText& operator=(const IniText&) = delete;

    // Starting at from lets EraseSection step through all headers of one name; the other callers
    // take the first.
    std::size_t FindSection(std::string_view section, std::size_t from = 0) const {
        section = Trim(section);
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].kind == LineKind::Section && AnsiSameText1252(lines[i].name, section)) {
                return i;
            }
        }
        return kNone;
    }

    // The index after the last line of the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const {
        // Any header ends the section, even one that repeats the same name, so the keys below the
        // repeat do not belong to the first.
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != LineKind::Section) {
            ++i;
        }
        return i;
    }

    // The header must be an index from FindSection, not kNone. As the search begins below a
    // header, keys above the first section are never found.
    std::size_t FindKey(std::size_t header, std::string_view key) const {
        key = Trim(key);
        const std::size_t end = SectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind == LineKind::Key && AnsiSameText1252(lines[i].name, key)) {
                return i;
            }
        }
        return kNone;
    }

    // Meant for the index of a Key line; the view lasts as long as this object.
    std::string_view Value(std::size_t i) const {
        return std::string_view(content).substr(lines[i].valueBegin, lines[i].valueEnd - lines[i].valueBegin);
    }

    std::optional<std::string> Lookup(std::string_view section, std::string_view key) const {
        const std::size_t header = FindSection(section);
        if (header == kNone) {
            return std::nullopt;
        }
        const std::size_t i = FindKey(header, key);
        if (i == kNone) {
            return std::nullopt;
        }
        // Copied out, because the IniText is gone by the time the caller of LookupRaw uses the
        // value.
        return std::string(Value(i));
    }

    // Indexes of the first line of each distinct key of the section, in file order.
    std::vector<std::size_t> DistinctKeys(std::string_view section) const {
        std::vector<std::size_t> keys;
        const std::size_t header = FindSection(section);
        if (header == kNone) {
            return keys;
        }
        const std::size_t end = SectionEnd(header);
        // Names are compared upper-cased once each, so a large section stays linear.
        std::unordered_set<std::string> seen;
        for (std::size_t i = header + 1; i < end; ++i) {
            // The insert succeeds only for a new name: b, B, a gives the lines of b and a, with
            // the spelling of the first.
            if (lines[i].kind == LineKind::Key && seen.insert(AnsiUpperCase1252(lines[i].name)).second) {
                keys.push_back(i);
            }
        }
        return keys;
    }
};

[[noreturn]] void RaiseIo(const std::string& what, const fs::path& path, int code) {
    throw EInOutError(what + " " + path.string() + ": " + std::generic_category().message(code), code);
}

std::string LoadForReading(const fs::path& path) {
    std::string content;
    ReadWholeFile(path, content); // an unreadable file reads as empty
    return content;
}

// A symbolic link is written through, so the link stays a link.
fs::path WriteTarget(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        // When the link cannot be resolved, as with a link to itself, the path is returned as it
        // is and the read in EditFile reports the error.
        fs::path target = fs::weakly_canonical(path, ec);
        if (!ec) {
            return target;
        }
    }
    return path;
}

bool HasLineBreakOrNul(std::string_view s) {
    // The length is given because a view made from the literal alone would end at the NUL and not
    // search for it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

[[noreturn]] void RaiseInvalid(const fs::path& path, const std::string& what) {
    throw EInOutError("Invalid " + what + " for " + path.string(), EINVAL);
}

std::string CheckedSection(const fs::path& path, std::string_view section) {
    // The whole name is tested before trimming; a "]" would end the header early when the file is
    // read back.
    if (HasLineBreakOrNul(section) || section.find(']') != std::string_view::npos) {
        RaiseInvalid(path, "ini section name");
    }
    return std::string(Trim(section));
}

std::string CheckedKey(const fs::path& path, std::string_view key) {
    const std::string_view name = Trim(key);
    // These names would read back as something else: with "=" the key would end sooner, "[" would
    // make a header and ";" a comment. Trim takes off only spaces and tabs, so line breaks at the
    // ends are still seen here.
    if (name.empty() || HasLineBreakOrNul(name) || name.find('=') != std::string_view::npos ||
        name.front() == '[' || name.front() == ';') {
        RaiseInvalid(path, "ini key");
    }
    return std::string(name);
}

// One edit of the file: load (a file that exists but cannot be read is an error, so it is
// never replaced by a file made from nothing), change, and write back only when bytes changed.
template <typename Edit> void EditFile(const fs::path& path, Edit edit) {
    const fs::path target = WriteTarget(path);
    std::string bytes;
    const int error = ReadWholeFile(target, bytes);
    // A missing file is let through with empty bytes, which is how the first write creates it.
    if (error != 0 && error != ENOENT) {
        RaiseIo("Cannot read", target, error);
    }
    IniText ini(std::move(bytes));
    // The edit works on a copy, so the offsets and names in ini keep describing the unchanged
    // bytes. They fit the copy only up to the first place already edited.
    std::string changed = ini.content;
    edit(ini, changed);
    // Deleting from an absent file ends here, so it does not create an empty one.
    if (changed == ini.content) {
        return;
    }
    ReplaceFileContents(target, changed);
}

void WriteValue(const fs::path& path, std::string_view section, std::string_view key,
                std::string_view value) {
    // All three texts are checked before EditFile opens anything, so a refused write cannot leave
    // half a change.
    const std::string sec = CheckedSection(path, section);
    const std::string name = CheckedKey(path, key);
    if (HasLineBreakOrNul(value)) {
        RaiseInvalid(path, "ini value");
    }
    EditFile(path, [&](const IniText& ini, std::string& out) {
        const std::size_t header = ini.FindSection(sec);
        if (header == kNone) {
            // Without this the new header would be joined to a last line that has no line break.
            if (!out.empty() && out.back() != '\n') {
                out += kNewLine;
            }
            out += "[" + sec + "]";
            out += kNewLine;
            out += name + "=";
            out += value;
            out += kNewLine;
            return;
        }
        const std::size_t i = ini.FindKey(header, name);
        if (i != kNone) {
            // Only the value's bytes change: the key's spelling, blanks, quotes and line end stay.
            const IniLine& line = ini.lines[i];
            // Writing KBL over Initialer="JH" replaces the two bytes between the quotes and gives
            // Initialer="KBL".
            out.replace(line.valueBegin, line.valueEnd - line.valueBegin, value);
            return;
        }
        // Starts at the header for a section without keys. Comments and blank lines after the last
        // key stay below the new one, since they often introduce the next section.
        std::size_t after = header;
        for (std::size_t k = header + 1; k < ini.SectionEnd(header); ++k) {
            if (ini.lines[k].kind == LineKind::Key) {
                after = k;
            }
        }
        const IniLine& line = ini.lines[after];
        std::string insert;
        if (line.next == line.end) {
            insert += kNewLine; // the last line of the file had no line end
        }
        insert += name + "=";
        insert += value;
        insert += kNewLine;
        // The offset was taken from the unchanged text and still fits, as this is the only edit
        // made to the copy.
        out.insert(line.next, insert);
    });
}

std::optional<std::string> LookupRaw(const fs::path& path, const std::string& section,
                                     const std::string& key) {
    const IniText ini(LoadForReading(path));
    return ini.Lookup(Utf8ToCp1252(section), Utf8ToCp1252(key));
}

std::string IntText(int value) {
    char buffer[16];
    // The longest int, -2147483648, has 11 characters, so the buffer suffices. No terminator is
    // written; the returned pointer marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::optional<int> IniTextToInt(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches the empty text, a sign alone and a prefix without digits, such as "-", "$" or "0x".
    if (i == text.size()) {
        return std::nullopt;
    }
    // The negative range reaches one further, so "-2147483648" is accepted while "2147483648" is
    // not.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * base + digit;
        // Tested after each digit, so value never exceeds 32 bits before the next step and the
        // 64-bit product cannot overflow, however long the text is.
        if (value > limit) {
            return std::nullopt;
        }
    }
    // Hexadecimal fills all 32 bits, so $FFFFFFFF is -1.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative) {
        // Negated as unsigned, where wrapping is defined: 2147483648 stays 0x80000000, which is
        // the smallest int. By the same step "-$FFFFFFFF" gives 1.
        bits = 0u - bits;
    }
    return static_cast<std::int32_t>(bits);
}

TIniFile::TIniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
    const auto value = LookupRaw(path_, section, key);
    // Only the stored value is converted; def is handed back as the caller gave it.
    return value ? Cp1252ToUtf8(*value) : def;
}

std::string TIniFile::ReadRaw(const std::string& section, const std::string& key,
                              const std::string& def) const {
    return LookupRaw(path_, section, key).value_or(def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    const auto value = LookupRaw(path_, section, key);
    // An absent key and a text that is no integer both end in def, so the caller cannot tell them
    // apart here.
    return value ? IniTextToInt(*value).value_or(def) : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    WriteValue(path_, Utf8ToCp1252(section), Utf8ToCp1252(key), Utf8ToCp1252(value));
}

void TIniFile::WriteRaw(const std::string& section, const std::string& key, const std::string& value) {
    // The value skips the conversion but not the check for line breaks and NUL in WriteValue.
    WriteValue(path_, Utf8ToCp1252(section), Utf8ToCp1252(key), value);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteValue(path_, Utf8ToCp1252(section), Utf8ToCp1252(key), IntText(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteValue(path_, Utf8ToCp1252(section), Utf8ToCp1252(key), value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const {
    const IniText ini(LoadForReading(path_));
    return ini.FindSection(Utf8ToCp1252(section)) != kNone;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    // A key with nothing after the "=" exists, since its look-up yields an empty string and not
    // none.
    return LookupRaw(path_, section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    const IniText ini(LoadForReading(path_));
    std::vector<std::string> keys;
    for (std::size_t i : ini.DistinctKeys(Utf8ToCp1252(section))) {
        keys.push_back(Cp1252ToUtf8(ini.lines[i].name));
    }
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const {
    const IniText ini(LoadForReading(path_));
    std::vector<std::string> values;
    for (std::size_t i : ini.DistinctKeys(Utf8ToCp1252(section))) {
        values.push_back(Cp1252ToUtf8(ini.lines[i].name) + "=" + Cp1252ToUtf8(ini.Value(i)));
    }
    return values;
}

std::vector<std::string> TIniFile::ReadSections() const {
    const IniText ini(LoadForReading(path_));
    std::vector<std::string> sections;
    std::unordered_set<std::string> seen;
    for (const IniLine& line : ini.lines) {
        // Unlike the key lists this runs over the whole file; a repeated header is left out and
        // the first spelling is returned.
        if (line.kind == LineKind::Section && seen.insert(AnsiUpperCase1252(line.name)).second) {
            sections.push_back(Cp1252ToUtf8(line.name));
        }
    }
    return sections;
}

// Every section of the name goes, so that SectionExists is false afterwards.
void TIniFile::EraseSection(const std::string& section) {
    const std::string sec = Utf8ToCp1252(section);
    EditFile(path_, [&](const IniText& ini, std::string& out) {
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (std::size_t h = ini.FindSection(sec); h != kNone; h = ini.FindSection(sec, h + 1)) {
            const std::size_t end = ini.SectionEnd(h);
            // The range runs to the next header or the end of the file, so comments and blank
            // lines under the header go with it.
            const std::size_t stop = end < ini.lines.size() ? ini.lines[end].begin : ini.content.size();
            ranges.emplace_back(ini.lines[h].begin, stop);
        }
        // Erased from the back, so that the offsets of the earlier ranges still fit the shortened
        // text.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            out.erase(it->first, it->second - it->first);
        }
    });
}

// Every line of the key in the section that reads see goes, so that ValueExists is false afterwards.
void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    const std::string sec = Utf8ToCp1252(section);
    const std::string name = Utf8ToCp1252(key);
    EditFile(path_, [&](const IniText& ini, std::string& out) {
        const std::size_t header = ini.FindSection(sec);
        if (header == kNone) {
            return;
        }
        const std::size_t end = ini.SectionEnd(header);
        // Counts down from end - 1 to header + 1, for the same reason as in EraseSection. The
        // header itself is not reached, so the section remains even when its last key goes.
        for (std::size_t i = end; i-- > header + 1;) {
            const IniLine& line = ini.lines[i];
            if (line.kind == LineKind::Key && AnsiSameText1252(line.name, Trim(name))) {
                out.erase(line.begin, line.next - line.begin);
            }
        }
    });
}

bool TIniFile::Exists() const {
    std::string content;
    // Reads the whole content to decide, so a directory or a file without read permission counts
    // as not existing.
    return ReadWholeFile(path_, content) == 0;
}

} // namespace kv
