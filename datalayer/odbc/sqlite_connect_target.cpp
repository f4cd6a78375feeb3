// Reading the SQLite file out of a connect string.
#include "datalayer/odbc/sqlite_connect_target.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <map>

#include "datalayer/odbc/odbc_layer.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Splits a connect string into attributes and decides from them whether it names an SQLite file to
// open directly. Keys are put in upper case, so lookups use upper-case names. No result means the
// string is not for this path, while a target with Error set means it is, but names no usable
// file. Whether SQLite goes through ODBC regardless is a separate question, answered from the
// layer's setting and the environment.
std::string Upper(std::string_view text) {
    std::string out(text);
    // The cast keeps bytes above 127 from reaching toupper as negative numbers, which is
    // undefined.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Takes off blanks only, not tabs, and answers a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The attributes, keys in upper case. A value in braces runs to its closing brace ("}}" is one
// brace); any other value to the next ';'. The first of a repeated key counts.
std::map<std::string, std::string> Attributes(std::string_view text) {
    std::map<std::string, std::string> attributes;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find('=', pos);
        if (eq == std::string_view::npos)
            break;
        const std::string key = Upper(Trimmed(text.substr(pos, eq - pos)));
        // Blanks are skipped first so that a brace after "= " is still seen as opening the value.
        size_t i = eq + 1;
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::string value;
        if (i < text.size() && text[i] == '{') {
            // A ';' inside braces belongs to the value, and blanks are kept: "{a}}b;c}" gives
            // "a}b;c". Without a closing brace the value runs to the end of the text.
            for (++i; i < text.size(); ++i) {
                if (text[i] == '}') {
                    if (i + 1 < text.size() && text[i + 1] == '}') {
                        value += '}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i];
            }
            // Anything between the closing brace and the next ';' is dropped.
            while (i < text.size() && text[i] != ';')
                ++i;
        } else {
            const size_t end = std::min(text.find(';', i), text.size());
            value = std::string(Trimmed(text.substr(i, end - i)));
            i = end;
        }
        // emplace leaves an existing key alone, which is what makes the first one count.
        attributes.emplace(key, std::move(value));
        pos = i + 1;
    }
    return attributes;
}

// The path of a "file:" URI, or an error text.
bool DecodeFileUri(std::string_view uri, std::string& path, std::string& error) {
    // The caller has already matched the five characters of "file:".
    std::string_view rest = uri.substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") {
            error = "Databasens adresse peger på en anden maskine";
            return false;
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    // Looked for before decoding, so an escaped "%3F" can still put a '?' in the file name.
    if (rest.find_first_of("?#") != std::string_view::npos) {
        error = "Databasens adresse har tilvalg, som ikke understøttes";
        return false;
    }
    path.clear();
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie within the text: "%41" becomes 4 * 16 + 1 = 65, 'A'. An incomplete
        // or malformed escape is kept as written.
        if (rest[i] == '%' && i + 2 < rest.size() && HexDigitValue(rest[i + 1]) >= 0 &&
            HexDigitValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexDigitValue(rest[i + 1]) * 16 + HexDigitValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return true;
}

} // namespace

bool SendsSQLiteThroughODBC(const TODBCLayer& layer) {
    // The setting can only turn ODBC on; when it is unset or answers false, the variable still
    // decides.
    if (layer.SQLiteThroughODBC && layer.SQLiteThroughODBC())
        return true;
    const char* value = std::getenv(SQLiteThroughODBCVariable);
    return value != nullptr && *value != 0 && std::string_view(value) != "0";
}

std::optional<TSQLiteConnectTarget> SQLiteConnectTarget(std::string_view connStr) {
    const auto attributes = Attributes(connStr);
    const auto driver = attributes.find("DRIVER");
    // Braces are already gone from the driver's value here. A DSN or FILEDSN key rules the string
    // out even when its value is empty.
    if (driver == attributes.end() || Upper(driver->second) != "SQLITE3" || attributes.count("DSN") != 0 ||
        attributes.count("FILEDSN") != 0)
        return std::nullopt;
    TSQLiteConnectTarget target;
    const auto database = attributes.find("DATABASE");
    const std::string file = database != attributes.end() ? database->second : std::string();
    if (file.empty()) {
        target.Error = "Forbindelsen nævner ingen databasefil";
    } else if (file.rfind("file:", 0) == 0) {
        std::string path;
        if (DecodeFileUri(file, path, target.Error))
            target.File = path;
    } else {
        target.File = file;
    }
    // What remains must be a plain file name: SQLite reads a name that still begins "file:" as a
    // URI again (with its options), and ":memory:" as a database that is no file at all.
    if (target.Error.empty()) {
        // Tested on the decoded name, since decoding can produce either form: "file:%3Amemory:"
        // becomes ":memory:". A prefix such as "File:" is not decoded above and is refused here.
        const std::string name = target.File.string();
        if (Upper(name.substr(0, 5)) == "FILE:" || name == ":memory:" || name.empty()) {
            target.Error = "Databasen skal være en fil på disken";
            target.File.clear();
        }
    }
    if (const auto noCreat = attributes.find("NOCREAT"); noCreat != attributes.end())
        target.MustExist = !noCreat->second.empty() && noCreat->second != "0" &&
                           Upper(noCreat->second) != "NO" && Upper(noCreat->second) != "FALSE";
    if (const auto timeout = attributes.find("TIMEOUT"); timeout != attributes.end()) {
        int ms = 0;
        const std::string& t = timeout->second;
        // Digits at the start are enough, so "5000ms" gives 5000. A negative, overflowing or
        // non-numeric value leaves the default in place.
        if (std::from_chars(t.data(), t.data() + t.size(), ms).ec == std::errc() && ms >= 0)
            target.BusyTimeoutMs = ms;
    }
    return target;
}

} // namespace kv
