/*
 * Checks the log's exact bytes and its errors against real files in a temporary folder. The
 * fixture creates the ZUZI folder and fixes the clock, each test opens the log itself, and the
 * file is then read back in binary and compared with the expected lines.
 */
#include "fieldplan/ravn/conv_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "datalayer/general/kv_exceptions.h"
#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/platform_errors.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as written. A file that cannot be opened gives an empty string.
std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ConvLog : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(normer / "ZUZI");
        // The 31 seconds must not appear in the line, which ends its time at 14:07.
        log.Clock = [] { return EncodeDate(2003, 11, 5) + EncodeTime(14, 7, 31, 0); };
    }
    // Members are built in this order, since normer and file derive from temp, and destroyed in
    // reverse, so the log is closed before the folder object goes.
    kvtest::TempFolder temp{"kv_convlog_"};
    fs::path normer = temp.Path() / "normer";
    fs::path file = normer / "ZUZI" / "Ravnport.log";
    TConvLog log;
};

TEST_F(ConvLog, EachKindHasItsPrefixAndTheFileIsWindows1252WithCrLf) {
    std::vector<std::string> sunk;
    log.LineSink = [&](const std::string& line) { sunk.push_back(line); };
    log.Open(normer.string());
    // 7 and -1 lie on either side of the known kinds 0 to 4 and must both get the fallback prefix.
    struct Case {
        int kind;
        const char* line;
    } cases[] = {{0, "2003-11-05 14:07 Start på kørslen"},
                 {1, "--- Start på kørslen"},
                 {2, "*** Start på kørslen"},
                 {3, "!!! Start på kørslen"},
                 {4, "### Start på kørslen"},
                 {7, "??? Start på kørslen"},
                 {-1, "??? Start på kørslen"}};
    std::string expected;
    for (const Case& c : cases) {
        log.WriteConvLog(c.kind, "Start på kørslen");
        expected += Utf8ToCp1252(c.line) + "\r\n";
    }
    ASSERT_EQ(sunk.size(), std::size(cases));
    for (size_t i = 0; i < sunk.size(); ++i)
        EXPECT_EQ(sunk[i], cases[i].line);
    EXPECT_EQ(Bytes(file), expected);
    // Tests the raw Windows-1252 bytes of å and ø, because the comparison above uses the same
    // conversion function as the log.
    EXPECT_NE(Bytes(file).find("p\xE5 k\xF8rslen"), std::string::npos);
}

TEST_F(ConvLog, ANewLogReplacesTheOldOneWhateverTheFolderSpelling) {
    log.Open(normer.string());
    log.WriteConvLog(1, "første kørsel");
    log.Close();
    TConvLog second;
    second.Open(normer.string() + "/");
    EXPECT_EQ(second.FileName(), normer.string() + "/ZUZI/Ravnport.log");
    second.WriteConvLog(2, "anden");
    second.Close();
    EXPECT_EQ(Bytes(file), "*** anden\r\n");
    // A single entry shows that both spellings of the folder led to the same file.
    EXPECT_EQ(std::distance(fs::directory_iterator(normer / "ZUZI"), fs::directory_iterator()), 1);
}

TEST_F(ConvLog, ALogThatCannotBeOpenedOrWrittenRaises) {
    try {
        // The folder does not exist, so fopen fails. No Translate is set, and the message must
        // appear without its "¤0 " prefix.
        log.Open((temp.Path() / "mangler").string());
        ADD_FAILURE();
    } catch (const EKvFatalErr& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Kunne ikke åbne logfilen: " + (temp.Path() / "mangler").string() + "/ZUZI/Ravnport.log");
    }
    std::ofstream(file) << "gammel\r\n";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_THROW(log.Open(normer.string()), EKvFatalErr);
    // The old text is still there, so the refusal came before the file could be truncated.
    EXPECT_EQ(Bytes(file), "gammel\r\n");
    fs::remove(file);

    // A full disk: the write raises and nothing is reported as written.
    fs::create_symlink("/dev/full", file);
    // /dev/full opens normally but fails each write. Being a device and no regular file, it also
    // passes the log's read-only test.
    std::vector<std::string> sunk;
    log.LineSink = [&](const std::string& line) { sunk.push_back(line); };
    log.Open(normer.string());
    EXPECT_THROW(log.WriteConvLog(1, std::string(10000, 'x')), EInOutError);
    EXPECT_TRUE(sunk.empty());
    EXPECT_THROW(TConvLog().WriteConvLog(1, "ikke åben"), EInOutError);
}

} // namespace
} // namespace kv
