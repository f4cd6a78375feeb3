// The run log: this run's lines first, the oldest lines dropped past 2000, a file that cannot be
// replaced left as it was.
#include "transfer/pocksync/run_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/file_bytes.h"
#include "testing/temp_folder.h"
#include "transfer/pocksync/transfer_result.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Checks WriteRunLog on real files in a temporary folder, comparing raw bytes so that line ends
// and code page count too. Each log test writes an old log, calls WriteRunLog once and reads the
// file back. The last test is a plain table of transfer codes and the log texts
// TransferResultTexts gives for them.
std::string Bytes(const fs::path& file) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(file, bytes), 0);
    return bytes;
}

TEST(RunLog, ThisRunsLinesComeFirstAndTheOldestGoPast2000) {
    kvtest::TempFolder temp("kv_runlog_");
    const fs::path file = temp / "log.txt";
    std::string old;
    for (int i = 1; i <= 2100; ++i)
        old += "gammel " + std::to_string(i) + "\r\n";
    ReplaceFileContents(file, old);
    std::string error;
    ASSERT_TRUE(
        WriteRunLog(file, {"19-12-2026 10:00:01 Opdatering færdig", "19-12-2026 10:00:00 Start"}, error))
        << error;
    const std::string bytes = Bytes(file);
    // rfind from position 0 gives 0 only when the file starts with this text. The letter æ comes
    // in as two UTF-8 bytes and must be the single byte E6 in Windows-1252.
    EXPECT_EQ(bytes.rfind(
                  "19-12-2026 10:00:01 Opdatering f\xE6rdig\r\n19-12-2026 10:00:00 Start\r\ngammel 1\r\n", 0),
              0u);
    std::size_t lines = 0;
    for (char c : bytes)
        lines += c == '\n';
    EXPECT_EQ(lines, 2000u);
    // Two new lines leave room for 2000 - 2 = 1998 old ones, so 1998 is the last kept and 1999 the
    // first dropped.
    EXPECT_NE(bytes.find("\r\ngammel 1998\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("gammel 1999"), std::string::npos);
}

TEST(RunLog, AReadOnlyLogIsReportedAndKept) {
    kvtest::TempFolder temp("kv_runlog_");
    const fs::path file = temp / "log.txt";
    ReplaceFileContents(file, "gammel\r\n");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    std::string error;
    EXPECT_FALSE(WriteRunLog(file, {"ny"}, error));
    EXPECT_EQ(error,
              "Kan ikke skrive " + file.string() + ": filen er skrivebeskyttet. Kørslens log er ikke gemt.");
    EXPECT_EQ(Bytes(file), "gammel\r\n");
}

TEST(TransferResult, EachCodeHasItsOutcomeText) {
    // Codes without a text of their own are shown as signed decimals: 0x80004005 is 2147500037 -
    // 4294967296 = -2147467259.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "Overførsel fuldført"},
        {static_cast<std::int32_t>(0x80040E19u), "Uspecificeret Access database fejl"},
        {static_cast<std::int32_t>(0x80040E37u), "En eller flere tabeller eksisterer ikke"},
        {static_cast<std::int32_t>(0x80070005u), "Fejl ved overførsel: Access denied!"},
        {static_cast<std::int32_t>(0x80070057u), "Forkerte argumenter!"},
        {65535, "Fejl under overførsel af data: 65535"},
        {static_cast<std::int32_t>(0x80004005u), "Fejl under overførsel af data: -2147467259"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(TransferResultTexts(code).Log, text) << code;
}

} // namespace
} // namespace kv::pocksync
