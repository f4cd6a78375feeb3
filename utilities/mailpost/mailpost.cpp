// Mailpost <inifilename>: the mail that section SENDMAIL describes, handed to the mail client.
// Exit 0 once handed over (the ini file is then deleted); 1 when it could not be (the ini file is
// kept for another try); 2 without an argument.
#include <filesystem>
#include <iostream>

#include "platform/ini_file.h"
#include "platform/simple_mail.h"

namespace {

// Reads the message from one ini section and makes a single hand-over call whose result decides
// the exit code. Blank fields are left unset instead of being passed on as empty text. The ini
// file is removed only after the call succeeds, so a failed run can be repeated with the same
// file.
constexpr const char* Section = "SENDMAIL";
constexpr const char* Absent = "NOTFOUND";

// A missing key yields def, but a key present and blank, as in TITLE=, yields no value.
std::optional<std::string> TextOrNone(const kv::TIniFile& ini, const char* key, const char* def) {
    std::string value = ini.ReadString(Section, key, def);
    if (value.empty())
        return std::nullopt;
    return value;
}

// The address decides: a name alone gives nullopt, and an address alone serves as its own name.
std::optional<kv::TMailAddress> Address(const kv::TIniFile& ini, const char* nameKey,
                                        const char* addressKey) {
    std::string address = ini.ReadString(Section, addressKey, "");
    if (address.empty())
        return std::nullopt;
    return kv::TMailAddress{ini.ReadString(Section, nameKey, address), address};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Mailpost Usage: Mailpost.EXE <inifilename>\n"
                     "Afslutningskoder:\n"
                     "   0  posten er givet til mailprogrammet, og ini-filen er slettet\n"
                     "   1  posten kunne ikke gives videre; ini-filen er beholdt til et nyt forsøg\n"
                     "   2  intet ini-filnavn\n";
        return 2;
    }
    const std::filesystem::path iniFile = argv[1];
    kv::TIniFile ini(iniFile);
    kv::TMailMessage message;
    message.Subject = TextOrNone(ini, "TITLE", "Data til notering");
    message.Body = TextOrNone(ini, "BODY", "BODY");
    message.Originator = Address(ini, "SENDER", "SENDERMAIL");
    message.Recipient = Address(ini, "RECEIVER", "RECEIVERMAIL");
    // Numbers must run from 0 without a gap: given ATTACH#0 and ATTACH#2, only the first is taken.
    for (int i = 0;; ++i) {
        std::string path = ini.ReadString(Section, "ATTACH#" + std::to_string(i), Absent);
        if (path == Absent)
            break;
        message.Attachments.emplace_back(path);
    }

    std::filesystem::path file;
    std::string error;
    if (!kv::SendMailMessage(message, file, error)) {
        std::cerr << "Mailpost: " << error << "\n";
        return 1;
    }
    // With the error code a failed delete cannot throw, and the exit code stays 0.
    std::error_code ec;
    std::filesystem::remove(iniFile, ec);
    return 0;
}
