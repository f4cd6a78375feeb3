#include "platform/simple_mail.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_bytes.h"
#include "platform/spawn_descriptors.h"
#include "platform/win_path.h"

extern char** environ;

namespace kv {

namespace {

constexpr const char* CrLf = "\r\n";

std::string Base64(std::string_view bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t lineLength = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
        lineLength += 4;
        if (lineLength == 76) {
            out += CrLf;
            lineLength = 0;
        }
    }
    if (lineLength > 0)
        out += CrLf;
    return out;
}

bool IsPlainAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x7f || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// RFC 5322 asks for header lines of at most 78 characters (998 at the very most); a longer
// header is folded onto continuation lines that begin with a blank.
constexpr size_t HeaderLineWidth = 78;
// The bytes of one encoded word: 42 bytes are 56 base64 digits, and with "=?UTF-8?B?" and "?="
// the word is 68 characters, so that it fits a line after any of our header names.
constexpr size_t EncodedWordBytes = 42;

// The text folded before blanks so that every line fits, the first after used characters; none
// when a run without blanks is too long for a line.
std::optional<std::string> FoldedAtBlanks(const std::string& text, size_t used) {
    std::string out;
    size_t lineLength = used;
    for (size_t start = 0; start < text.size();) {
        // One piece: its blanks and the word after them.
        size_t word = text.find_first_not_of(' ', start);
        size_t end = word == std::string::npos ? text.size() : text.find(' ', word);
        if (end == std::string::npos)
            end = text.size();
        const size_t length = end - start;
        if (start > 0 && word != std::string::npos && lineLength + length > HeaderLineWidth) {
            out += CrLf;
            lineLength = 0;
        }
        if (lineLength + length > HeaderLineWidth)
            return std::nullopt;
        out.append(text, start, length);
        lineLength += length;
        start = end;
    }
    return out;
}

// RFC 2047 encoded words of whole UTF-8 characters, one a line.
std::string EncodedWords(const std::string& text) {
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(start + EncodedWordBytes, text.size());
        while (end < text.size() && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // After a blank where there is one late in the word: a reader that wrongly keeps the
        // fold between two words then shows a wider gap, not a word cut in two.
        if (const size_t blank = text.rfind(' ', end - 1);
            end < text.size() && blank != std::string::npos && blank > start + EncodedWordBytes / 2)
            end = blank + 1;
        std::string b64 = Base64(std::string_view(text).substr(start, end - start));
        std::erase(b64, '\r');
        std::erase(b64, '\n');
        if (!out.empty())
            out += std::string(CrLf) + " ";
        out += "=?UTF-8?B?" + b64 + "?=";
        start = end;
    }
    return out;
}

// A header's text after "Name: " (used characters): as it stands, folded where it is long, when
// plain ASCII; else encoded words.
std::string HeaderText(const std::string& text, size_t used) {
    if (IsPlainAscii(text))
        if (std::optional<std::string> folded = FoldedAtBlanks(text, used))
            return *folded;
    return EncodedWords(text);
}

std::string Mailbox(const TMailAddress& a, size_t used) {
    if (a.Name.empty() || a.Name == a.Address)
        return "<" + a.Address + ">";
    std::string name;
    if (IsPlainAscii(a.Name)) {
        name = "\"";
        for (char c : a.Name) {
            if (c == '"' || c == '\\')
                name += '\\';
            name += c;
        }
        name += "\"";
    }
    if (name.empty() || used + name.size() > HeaderLineWidth)
        name = EncodedWords(a.Name);
    const std::string address = "<" + a.Address + ">";
    const size_t lastLine = name.rfind('\n') == std::string::npos ? used + name.size() : name.size() - name.rfind('\n') - 1;
    return name + (lastLine + 1 + address.size() > HeaderLineWidth ? std::string(CrLf) : std::string()) + " " + address;
}

// RFC 2231: the file name's bytes percent-encoded where they are not plain.
std::string FileNameParameter(const std::string& name) {
    std::string out = "UTF-8''";
    const char* hex = "0123456789ABCDEF";
    for (unsigned char c : name) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
            c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::filesystem::path Outbox() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base =
        dataHome && *dataHome ? std::filesystem::path(dataHome) : HomeFolder() / ".local" / "share";
    return base / "korvane" / "outbox";
}

std::optional<std::filesystem::path> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view rest(path);
    while (true) {
        size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / program;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// The program's exit code; -1 when it could not be started or did not end normally.
int RunProgram(const std::filesystem::path& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const TSpawnDescriptors descriptors;
    if (::posix_spawn(&pid, program.c_str(), descriptors.Actions(), nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string DateHeader() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

} // namespace

bool SendMailMessage(const TMailMessage& message, std::filesystem::path& file, std::string& error) {
    file.clear();
    std::vector<std::string> contents;
    for (const std::filesystem::path& attachment : message.Attachments) {
        std::string bytes;
        if (ReadWholeFile(attachment, bytes) != 0) {
            error = "Den vedhæftede fil " + attachment.string() + " kunne ikke læses.";
            return false;
        }
        contents.push_back(std::move(bytes));
    }

    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string boundary = "korvane-" + std::to_string(stamp) + "-" + std::to_string(::getpid());
    std::string mail;
    mail += "Date: " + DateHeader() + CrLf;
    if (message.Originator)
        mail += "From: " + Mailbox(*message.Originator, 6) + CrLf;
    if (message.Recipient)
        mail += "To: " + Mailbox(*message.Recipient, 4) + CrLf;
    if (message.Subject)
        mail += "Subject: " + HeaderText(*message.Subject, 9) + CrLf;
    mail += "MIME-Version: 1.0" + std::string(CrLf);
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + CrLf + CrLf;
    mail += "--" + boundary + CrLf;
    mail += "Content-Type: text/plain; charset=UTF-8" + std::string(CrLf);
    mail += "Content-Transfer-Encoding: base64" + std::string(CrLf) + CrLf;
    mail += Base64(message.Body.value_or(""));
    for (size_t i = 0; i < contents.size(); ++i) {
        const std::string name = message.Attachments[i].filename().string();
        mail += "--" + boundary + CrLf;
        mail += "Content-Type: application/octet-stream" + std::string(CrLf);
        mail += "Content-Disposition: attachment; filename*=" + FileNameParameter(name) + CrLf;
        mail += "Content-Transfer-Encoding: base64" + std::string(CrLf) + CrLf;
        mail += Base64(contents[i]);
    }
    mail += "--" + boundary + "--" + CrLf;

    const std::filesystem::path outbox = Outbox();
    std::error_code ec;
    std::filesystem::create_directories(outbox, ec);
    const std::filesystem::path target = outbox / (boundary + ".eml");
    try {
        ReplaceFileContents(target, mail);
    } catch (const std::exception&) {
        error = "Posten kunne ikke skrives i udbakken " + outbox.string() + ".";
        return false;
    }
    file = target;

    const std::optional<std::filesystem::path> composer = FindOnPath("xdg-email");
    if (!composer)
        return true;
    std::vector<std::string> args{"--utf8"};
    if (message.Subject)
        args.insert(args.end(), {"--subject", *message.Subject});
    if (message.Body)
        args.insert(args.end(), {"--body", *message.Body});
    for (const std::filesystem::path& attachment : message.Attachments)
        args.insert(args.end(), {"--attach", attachment.string()});
    if (message.Recipient) {
        // An address the composer could read as an option or as more of a mailto URI is refused.
        const std::string& address = message.Recipient->Address;
        if (address.empty() || address[0] == '-' || address.find_first_of("?& \t") != std::string::npos) {
            error = "Modtagerens adresse (" + address + ") kan ikke gives til mailprogrammet.";
            return false;
        }
        args.push_back(address);
    }
    if (RunProgram(*composer, args) != 0) {
        error = "Mailprogrammet (" + composer->string() + ") kunne ikke åbne posten.";
        return false;
    }
    return true;
}

} // namespace kv
