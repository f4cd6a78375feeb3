// Building SQLite connect strings, completing connect strings with the login, and masking their
// passwords.
#include "datalayer/odbc/connect_string.h"

#include <array>
#include <cctype>

#include "platform/code_page.h"

namespace kv {

namespace {

// Composes and edits connect strings as plain text, with no state between calls.
// SQLiteConnectString tests every path byte with PlainPathByte and lets FileUri encode the path if
// one fails. WithLogin appends only what is absent. MaskConnectStringSecrets scans from left to
// right, using StartsAttribute and KeyAt to find a key and ValueEnd to step over its value.
bool PlainPathByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '-' || c == '+' || c == '~' || c == ',';
}

std::string FileUri(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Unsigned, so that bytes from 0x80 up give valid indexes into hex. A space, 0x20, becomes
    // %20.
    for (unsigned char c : path) {
        if (PlainPathByte(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0x0F];
        }
    }
    return uri;
}

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The key must be given in capitals, since only the text is raised. pos may not exceed the text's
// size, or the subtraction would wrap.
bool KeyAt(std::string_view text, size_t pos, std::string_view key) {
    if (text.size() - pos < key.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (Upper(text[pos + i]) != key[i])
            return false;
    return true;
}

bool StartsAttribute(std::string_view text, size_t pos) {
    if (pos == 0)
        return true;
    const unsigned char before = static_cast<unsigned char>(text[pos - 1]);
    return !std::isalnum(before) && before != '_';
}

// The end of a value that starts at pos: a braced value ends after its closing brace ("}}"
// stands for one brace), any other at ';', a line break or a quote.
size_t ValueEnd(std::string_view text, size_t pos) {
    if (pos < text.size() && text[pos] == '{') {
        // In {a}}b} the doubled brace is stepped over and the end is 6, just after the last brace.
        // Without a closing brace the value runs to the end of the text.
        for (size_t i = pos + 1; i < text.size(); ++i) {
            if (text[i] != '}')
                continue;
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
                continue;
            }
            return i + 1;
        }
        return text.size();
    }
    size_t end = pos;
    while (end < text.size() && text[end] != ';' && text[end] != '\r' && text[end] != '\n' &&
           text[end] != '\'' && text[end] != '"')
        ++end;
    return end;
}

} // namespace

std::string SQLiteConnectString(const std::filesystem::path& file, bool mustExist, int busyTimeoutMs) {
    const std::string path = file.string();
    // An empty path counts as not plain and is written as a bare file: prefix.
    bool plain = !path.empty();
    for (unsigned char c : path)
        plain = plain && PlainPathByte(c);
    return "DRIVER=SQLite3;Database=" + (plain ? path : FileUri(path)) +
           ";NoCreat=" + (mustExist ? "1" : "0") + ";Timeout=" + std::to_string(busyTimeoutMs) +
           ";JournalMode=DELETE;StepAPI=0";
}

std::string WithLogin(std::string connect, const std::string& userName, const std::string& password) {
    // The capitals serve the search only; connect keeps its spelling. The copy predates the added
    // user name, so that name cannot affect the PWD= test.
    const std::string upper = AnsiUpperCase(connect);
    if (upper.find("UID=") == std::string::npos)
        connect += ";UID=" + userName;
    if (!password.empty() && upper.find("PWD=") == std::string::npos)
        connect += ";PWD=" + password;
    return connect;
}

std::string MaskConnectStringSecrets(std::string_view text) {
    static constexpr std::array<std::string_view, 2> keys = {"PASSWORD", "PWD"};
    std::string out;
    size_t pos = 0;
    // For example, UID=a;Pwd = x;T=1 becomes UID=a;Pwd = ***;T=1, with the key's spelling and
    // spaces kept.
    while (pos < text.size()) {
        bool masked = false;
        if (StartsAttribute(text, pos)) {
            for (std::string_view key : keys) {
                size_t valueStart = pos + key.size();
                if (!KeyAt(text, pos, key))
                    continue;
                while (valueStart < text.size() && text[valueStart] == ' ')
                    ++valueStart;
                // A key word without '=' is ordinary text and is copied unchanged.
                if (valueStart >= text.size() || text[valueStart] != '=')
                    continue;
                ++valueStart;
                while (valueStart < text.size() && text[valueStart] == ' ')
                    ++valueStart;
                out.append(text.substr(pos, valueStart - pos));
                out += "***";
                // Resumes at the separator, which is then copied like other text. An empty value
                // also shows as three stars.
                pos = ValueEnd(text, valueStart);
                masked = true;
                break;
            }
        }
        if (!masked)
            out += text[pos++];
    }
    return out;
}

} // namespace kv
