// Mailpost run as a process: the outbox file it writes, and what a composer double on PATH gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "platform/code_page.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process in a temporary folder and judges it by its exit code,
// its error text, the ini file and the mail left in the outbox. Each test writes an ini file,
// calls Run, and then takes the result apart with ParseMail, which splits the multipart text and
// decodes its parts. A shell script stands in for the mail composer and logs its arguments. The
// tests share no state, since the fixture builds a new folder for each one.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Characters outside the alphabet, such as line breaks and the = padding, are skipped, so folded
// text can be passed in whole.
std::string DecodeBase64(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int d = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (d < 0)
            continue;
        value = (value << 6) | unsigned(d);
        bits += 6;
        // At most one byte is complete per letter. For "w4" the values 48 and 56 make 3128 with 12
        // bits; shifting by 4 gives 195, the byte 0xC3, and 4 bits wait for the next letter.
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xff);
        }
    }
    return out;
}

struct Mail {
    std::string headers;
    std::string body;
    std::vector<std::pair<std::string, std::string>> attachments; // disposition line, bytes
};

// Expects a multipart mail with a quoted boundary and base64 parts; other text is not handled.
Mail ParseMail(const std::string& text) {
    Mail mail;
    size_t end = text.find("\r\n\r\n");
    // The line end of the last header is kept, so a search for "\r\nName: value\r\n" can match
    // that header too.
    mail.headers = text.substr(0, end + 2);
    size_t b = mail.headers.find("boundary=\"");
    std::string boundary = "--" + mail.headers.substr(b + 10, mail.headers.find('"', b + 10) - b - 10);
    size_t pos = text.find(boundary);
    while (pos != std::string::npos) {
        // A part lies between two delimiters. The closing delimiter has none after it, which ends
        // the loop.
        size_t next = text.find(boundary, pos + boundary.size());
        if (next == std::string::npos)
            break;
        // The 2 skips the CR LF after the delimiter.
        std::string part = text.substr(pos + boundary.size() + 2, next - pos - boundary.size() - 2);
        size_t split = part.find("\r\n\r\n");
        std::string partHeaders = part.substr(0, split), content = DecodeBase64(part.substr(split + 4));
        // A part without a disposition is taken as the body.
        size_t disposition = partHeaders.find("Content-Disposition: ");
        if (disposition == std::string::npos)
            mail.body = content;
        else
            mail.attachments.emplace_back(
                partHeaders.substr(disposition, partHeaders.find("\r\n", disposition) - disposition),
                content);
        pos = next;
    }
    return mail;
}

class MailpostTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "nobin");
        fs::create_directories(root_ / "files");
        // The double writes one argument per line to COMPOSER_LOG and exits with COMPOSER_EXIT, so
        // a test can check the exact call and choose its outcome.
        const fs::path composer = root_ / "bin" / "xdg-email";
        std::ofstream(composer)
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$COMPOSER_LOG\"\n"
               "exit ${COMPOSER_EXIT:-0}\n";
        ::chmod(composer.c_str(), 0755);
    }

    // The ini text is UTF-8 here and Windows-1252 on disk.
    void WriteIni(const std::string& utf8) {
        std::ofstream(ini_, std::ios::binary) << kv::Utf8ToCp1252("[SENDMAIL]\r\n" + utf8);
    }

    // PATH holds a single folder of the fixture, so a composer installed on the machine is not
    // found through it. HOME and XDG_DATA_HOME keep the outbox inside the temporary folder.
    kvtest::ChildResult Run(bool withComposer, const std::string& composerExit = "0") {
        return kvtest::RunChild(MAILPOST_PROGRAM, {ini_.string()},
                                {{"HOME", root_.string()},
                                 {"XDG_DATA_HOME", (root_ / "data").string()},
                                 {"PATH", (root_ / (withComposer ? "bin" : "nobin")).string()},
                                 {"COMPOSER_LOG", (root_ / "composer.txt").string()},
                                 {"COMPOSER_EXIT", composerExit}});
    }

    std::vector<fs::path> Outbox() const {
        std::vector<fs::path> files;
        // With the error code, an outbox that was never created gives an empty list instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root_ / "data" / "korvane" / "outbox", ec))
            files.push_back(entry.path());
        return files;
    }

    Mail OnlyMail() {
        std::vector<fs::path> files = Outbox();
        // EXPECT_EQ lets the test go on after a failure, so the next line must still guard
        // files[0].
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? Mail{} : ParseMail(ReadBytes(files[0]));
    }

    // Must stay first: root_ and ini_ are initialised from it in order of declaration.
    kvtest::TempFolder temp_{"kv_mailpost_"};
    const fs::path root_ = temp_.Path();
    const fs::path ini_ = root_ / "mail.ini";
};

// SENDER comes without SENDERMAIL and the attachments start at 1, so both must be left out.
TEST_F(MailpostTest, DefaultsAndNoAddressesWithoutTheirKeys) {
    WriteIni("SENDER=Bo\r\nATTACH#1=" + (root_ / "files" / "x").string() + "\r\n");
    kvtest::ChildResult run = Run(false);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    Mail mail = OnlyMail();
    EXPECT_NE(mail.headers.find("\r\nSubject: Data til notering\r\n"), std::string::npos) << mail.headers;
    EXPECT_EQ(mail.body, "BODY");
    EXPECT_EQ(mail.headers.find("From:"), std::string::npos) << "a sender by name alone is no originator";
    EXPECT_EQ(mail.headers.find("To:"), std::string::npos);
    EXPECT_TRUE(mail.attachments.empty()) << "the list starts at number 0";
    EXPECT_FALSE(fs::exists(ini_));
}

TEST_F(MailpostTest, AttachmentsSubjectAndAddressesReachTheComposerIntact) {
    const fs::path first = root_ / "files" / "data.bin";
    const fs::path second = root_ / "files" / "æøå.txt";
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    const std::string binary("\x00\x01\xff\r\n\xe6", 6);
    std::ofstream(first, std::ios::binary) << binary;
    std::ofstream(second, std::ios::binary) << "Søren";
    // ATTACH#2 holds the very text that marks an absent key, so the list stops there and ATTACH#3
    // is not attached.
    WriteIni("TITLE=\r\nBODY=Hej "
             "Åse\r\nSENDERMAIL=bo@example.dk\r\nRECEIVER=Åse\r\nRECEIVERMAIL=aase@example.dk\r\n"
             "ATTACH#0=" +
             first.string() + "\r\nATTACH#1=" + second.string() +
             "\r\nATTACH#2=NOTFOUND\r\n"
             "ATTACH#3=" +
             first.string() + "\r\n");
    kvtest::ChildResult run = Run(true);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    Mail mail = OnlyMail();
    EXPECT_EQ(mail.headers.find("Subject:"), std::string::npos) << "an empty title is no subject";
    EXPECT_NE(mail.headers.find("\r\nFrom: <bo@example.dk>\r\n"), std::string::npos) << mail.headers;
    EXPECT_NE(mail.headers.find("\r\nTo: =?UTF-8?B?w4VzZQ==?= <aase@example.dk>\r\n"), std::string::npos)
        << mail.headers;
    EXPECT_EQ(mail.body, "Hej Åse");
    ASSERT_EQ(mail.attachments.size(), 2u);
    EXPECT_EQ(mail.attachments[0].second, binary);
    // The name is percent-encoded UTF-8: æ is C3 A6, ø is C3 B8 and å is C3 A5.
    EXPECT_EQ(mail.attachments[1].first,
              "Content-Disposition: attachment; filename*=UTF-8''%C3%A6%C3%B8%C3%A5.txt");
    EXPECT_EQ(mail.attachments[1].second, "Søren");
    // The empty title leaves no subject option, and the recipient's address comes last, without
    // the name.
    EXPECT_EQ(ReadBytes(root_ / "composer.txt"), "--utf8\n--body\nHej Åse\n--attach\n" + first.string() +
                                                     "\n--attach\n" + second.string() +
                                                     "\naase@example.dk\n");
    EXPECT_FALSE(fs::exists(ini_));
}

// A header as a reader gets it back: continuation lines joined, and encoded words decoded and
// joined without the blanks between them.
std::string HeaderValue(const std::string& headers, const std::string& name) {
    // The CR LF in front ties the name to the start of a line, so it cannot match inside another
    // header.
    const size_t start = headers.find("\r\n" + name + ": ");
    if (start == std::string::npos)
        return "<none>";
    std::string value;
    size_t end = start + 2;
    // A line that starts with a blank continues the header. After the last header, end + 2 equals
    // the size, where operator[] gives a zero character and the loop stops.
    do {
        end = headers.find("\r\n", end + 2);
    } while (end != std::string::npos && headers[end + 2] == ' ');
    const std::string folded = headers.substr(start + name.size() + 4, end - start - name.size() - 4);
    std::string unfolded;
    // Only the CR LF goes; the blank that follows it stays and is dealt with below.
    for (size_t i = 0; i < folded.size(); ++i)
        if (folded.compare(i, 2, "\r\n") == 0)
            ++i;
        else
            unfolded += folded[i];
    for (size_t i = 0; i < unfolded.size();) {
        const size_t word = unfolded.find("=?UTF-8?B?", i);
        if (word == std::string::npos) {
            value += unfolded.substr(i);
            break;
        }
        // The 10 is the length of "=?UTF-8?B?".
        const size_t close = unfolded.find("?=", word + 10);
        value += DecodeBase64(unfolded.substr(word + 10, close - word - 10));
        i = close + 2;
        if (unfolded.compare(i, 11, " =?UTF-8?B?") == 0)
            ++i; // the blank between two words is no part of the text
    }
    return value;
}

TEST_F(MailpostTest, LongHeadersAreFoldedIntoLinesOfAtMost78Characters) {
    std::string danish;
    for (int i = 0; i < 24999; ++i)
        danish += "æøå ";
    danish += "æøåæ"; // 100 000 characters; the ini file keeps no blank at the end
    const std::string longWord(2000, 'x');
    struct Case {
        const char* what;
        std::string subject, receiver;
    };
    const Case cases[] = {
        {"100 000 Danish characters", danish, "Åse"},
        {"plain words", "Data til notering for " + std::string(300, 'a') + " og mere end det hele",
         std::string(120, 'B')},
        {"one word longer than a line", longWord, "Søren " + std::string(200, 'S')},
        {"short", "Data til notering", "Åse"},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        // OnlyMail expects exactly one file, so the mail of the previous case must go first.
        fs::remove_all(root_ / "data", ec);
        WriteIni("TITLE=" + c.subject + "\r\nRECEIVER=" + c.receiver + "\r\nRECEIVERMAIL=aase@example.dk\r\n");
        kvtest::ChildResult run = Run(false);
        ASSERT_EQ(run.ExitCode, 0) << c.what << run.Err;
        const Mail mail = OnlyMail();
        // The length is measured without the CR LF.
        for (size_t start = 0, end; (end = mail.headers.find("\r\n", start)) != std::string::npos; start = end + 2)
            EXPECT_LE(end - start, 78u) << c.what << ": " << mail.headers.substr(start, std::min<size_t>(end - start, 120));
        const std::string subject = HeaderValue(mail.headers, "Subject");
        // EXPECT_TRUE with a shortened message keeps a failure from printing the whole subject,
        // which can be 100 000 characters.
        EXPECT_TRUE(subject == c.subject) << c.what << ": " << subject.size() << " bytes, "
                                          << subject.substr(0, 200);
        std::string to = HeaderValue(mail.headers, "To");
        // A name may come back in quotes. The closing quote is erased first, while the opening one
        // is still at index 0.
        if (to.starts_with('"'))
            to.erase(to.find('"', 1), 1).erase(0, 1);
        EXPECT_EQ(to, c.receiver + " <aase@example.dk>") << c.what;
    }
}

TEST_F(MailpostTest, AMailThatIsNotHandedOverKeepsItsIniFile) {
    struct Case {
        const char* what;
        std::string ini;
        bool composer;
        const char* composerExit;
    };
    // The failures arise at different points: reading an attachment, the composer's exit code 3,
    // and an address that starts with dashes.
    const Case cases[] = {
        {"missing attachment", "ATTACH#0=" + (root_ / "files" / "gone").string() + "\r\n", false, "0"},
        {"composer fails", "RECEIVERMAIL=a@b.dk\r\n", true, "3"},
        {"address read as an option", "RECEIVERMAIL=--attach=/etc/passwd\r\n", true, "0"},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        kvtest::ChildResult run = Run(c.composer, c.composerExit);
        EXPECT_EQ(run.ExitCode, 1) << c.what;
        EXPECT_NE(run.Err, "") << c.what;
        EXPECT_TRUE(fs::exists(ini_)) << c.what;
    }
    // The composer that fails may already have left a log, so the content is checked and not just
    // the file's existence.
    EXPECT_FALSE(fs::exists(root_ / "composer.txt") &&
                 ReadBytes(root_ / "composer.txt").find("passwd") != std::string::npos);
}

TEST_F(MailpostTest, WithoutAnArgumentTheUsageGoesToStandardError) {
    kvtest::ChildResult run = kvtest::RunChild(MAILPOST_PROGRAM, {});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, "Mailpost Usage: Mailpost.EXE <inifilename>\n"
                       "Afslutningskoder:\n"
                       "   0  posten er givet til mailprogrammet, og ini-filen er slettet\n"
                       "   1  posten kunne ikke gives videre; ini-filen er beholdt til et nyt forsøg\n"
                       "   2  intet ini-filnavn\n");
    EXPECT_EQ(run.Out, "");
}

} // namespace
