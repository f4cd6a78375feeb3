// kvhost as a developer runs it: its output, exit codes and messages on bad input.
#include "platform/file_bytes.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Result {
    int exitCode = -1;
    std::string out; // stdout and stderr
};

// Runs the built program through a shell. The arguments are passed on as written, so callers must
// quote paths themselves.
Result RunKvhost(const std::string& arguments) {
    Result result;
    kvtest::ChildResult child = kvtest::RunShell(std::string("'") + KVHOST + "' " + arguments);
    result.exitCode = child.ExitCode;
    result.out = std::move(child.Out);
    return result;
}

// Single quotes keep spaces and special characters from the shell; the path itself must not
// contain a single quote.
std::string Quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

// GoogleTest makes a new fixture object for each test, so each gets its own temporary folder.
class KvhostTest : public ::testing::Test {
protected:
    // Copies the fixture files so a test can change or remove some without touching the shared
    // ones. Call it once per test: a second copy would meet existing files and throw.
    fs::path Fixtures() {
        const fs::path copy = folder_ / "data";
        fs::copy(KV_FIXTURES, copy);
        return copy;
    }
    kvtest::TempFolder folder_{"kv_kvhost_"};
};

TEST_F(KvhostTest, InfoListsTheReportsConstantsAndRequests) {
    const Result result = RunKvhost(std::string("report '") + KV_TEST_REPORT + "' info");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    // Compares the whole output, stderr included, so a stray warning or a changed order of
    // requests also fails the test.
    EXPECT_EQ(
        result.out,
        "No: 9001\nValidFrom: 2003-08-01\nValidTo: 1901-01-01\nTitle: Testrapport: markplan med afgrøder\n"
        "DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\nDataSet: DelMarkListe\n"
        "DataSet: MarkAfgrListe\nDataSet: Arealsum\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n");
}

TEST_F(KvhostTest, PrintWritesThePdfAndTheTrace) {
    // The space tests the quoting, and æøå exist in Windows-1252, so the name survives the
    // conversion kvhost checks.
    const fs::path pdf = folder_ / "markplan æøå.pdf";
    const fs::path trace = folder_ / "trace.txt";
    const Result result =
        RunKvhost(std::string("report '") + KV_TEST_REPORT + "' print " + Quote(KV_FIXTURES) + " --pdf " +
                  Quote(pdf) + " --trace " + Quote(trace) + " --copies 2");
    EXPECT_EQ(result.exitCode, 0) << result.out;
    std::string bytes;
    ASSERT_EQ(kv::ReadWholeFile(pdf, bytes), 0);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    std::string text;
    ASSERT_EQ(kv::ReadWholeFile(trace, text), 0);
    // The newline keeps "page 3" from matching "page 30". Finding page 3 but no page 4 also shows
    // that the two copies add no pages to the trace.
    EXPECT_THAT(text, HasSubstr("page 3\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("page 4\n")));
}

TEST_F(KvhostTest, PreviewClosesUnderTheTestSwitch) {
    const Result result = RunKvhost(std::string("report '") + KV_TEST_REPORT + "' preview " +
                                    Quote(KV_FIXTURES) + " --close-preview");
    EXPECT_EQ(result.exitCode, 0) << result.out;
}

// Run points the trace variable at the preview file before Preview and at the print file before
// Print. Both files must therefore hold the pages, which shows that the library picks up the
// change between the two runs.
TEST_F(KvhostTest, PreviewThenPrintWritesBothTracesOfOneSetData) {
    const fs::path preview = folder_ / "preview.txt";
    const fs::path print = folder_ / "print.txt";
    const Result result =
        RunKvhost(std::string("report '") + KV_TEST_REPORT + "' preview-print " + Quote(KV_FIXTURES) +
                  " --close-preview --pdf " + Quote(folder_ / "p.pdf") + " --trace " + Quote(print) +
                  " --preview-trace " + Quote(preview));
    EXPECT_EQ(result.exitCode, 0) << result.out;
    std::string previewText, printText;
    ASSERT_EQ(kv::ReadWholeFile(preview, previewText), 0);
    ASSERT_EQ(kv::ReadWholeFile(print, printText), 0);
    EXPECT_THAT(previewText, HasSubstr("page 3\n"));
    EXPECT_THAT(printText, HasSubstr("page 3\n"));
    std::string pdf;
    ASSERT_EQ(kv::ReadWholeFile(folder_ / "p.pdf", pdf), 0);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

// These failures are kvhost's own, so each exits 2, and each message must name the actual cause.
TEST_F(KvhostTest, BadInputSaysWhatIsWrongAndExitsNonZero) {
    const Result missing = RunKvhost("report " + Quote(folder_ / "Mangler.so") + " info");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_THAT(missing.out, HasSubstr("FEJL: Kan ikke indlæse"));
    EXPECT_THAT(missing.out, HasSubstr("Mangler.so"));

    const Result noExport = RunKvhost(std::string("report '") + KV_NO_EXPORTS + "' info");
    EXPECT_EQ(noExport.exitCode, 2);
    EXPECT_THAT(noExport.out, HasSubstr("Eksporten GetDLLInfo mangler"));

    const fs::path data = Fixtures();
    // Only the third line has an unknown field, so the message must give linje 3. The error is
    // raised while the fixtures are loaded, before any data reaches the library.
    kv::ReplaceFileContents(data / "Periode.rec", "FraAar=2003\nTilAar=2004\nHoestAar=2004\n");
    const Result badField = RunKvhost(std::string("report '") + KV_TEST_REPORT + "' print " + Quote(data));
    EXPECT_EQ(badField.exitCode, 2);
    EXPECT_THAT(badField.out, HasSubstr("Periode.rec linje 3: ukendt felt 'HoestAar' i Periode"));

    kv::ReplaceFileContents(data / "Periode.rec", "FraAar=to tusind\n");
    const Result badValue = RunKvhost(std::string("report '") + KV_TEST_REPORT + "' print " + Quote(data));
    EXPECT_EQ(badValue.exitCode, 2);
    EXPECT_THAT(badValue.out, HasSubstr("feltet FraAar skal være et heltal"));

    // 300 letters exceed the 255-byte limit whatever the temporary folder is called. The path is
    // refused before the library is opened.
    const Result longPath =
        RunKvhost(std::string("report '") + KV_TEST_REPORT + "' print " + Quote(KV_FIXTURES) + " --pdf " +
                  Quote(folder_ / (std::string(300, 'a') + ".pdf")));
    EXPECT_EQ(longPath.exitCode, 2);
    EXPECT_THAT(longPath.out, HasSubstr("længere end 255 tegn"));
    // This character has no Windows-1252 counterpart, so the path changes on the way there and
    // back and is refused.
    const Result foreign = RunKvhost(std::string("report '") + KV_TEST_REPORT + "' print " +
                                     Quote(KV_FIXTURES) + " --pdf " + Quote(folder_ / "rapport-\u4e2d.pdf"));
    EXPECT_EQ(foreign.exitCode, 2);
    EXPECT_THAT(foreign.out, HasSubstr("Windows-1252"));

    const Result usage = RunKvhost("report");
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_THAT(usage.out, HasSubstr("Brug: kvhost"));
}

TEST_F(KvhostTest, ExitCodeIsTheLibrarysLastErrorCode) {
    // A missing fixture is only a warning to kvhost: the data set is left out of the list, and the
    // exit code 6 comes from the library when it fails to find it.
    const fs::path data = Fixtures();
    fs::remove(data / "Arealsum.rec");
    const Result missingSet = RunKvhost(std::string("report '") + KV_TEST_REPORT + "' print " + Quote(data) +
                                        " --pdf " + Quote(folder_ / "x.pdf"));
    EXPECT_EQ(missingSet.exitCode, 6) << missingSet.out;
    EXPECT_THAT(missingSet.out, HasSubstr("ingen fil Arealsum.rec"));
    EXPECT_THAT(missingSet.out, HasSubstr("List index out of bounds (-1)"));

    // The path passes kvhost's checks, but its folders don't exist, so the failure first shows in
    // Print and the library's code 9 becomes the exit code.
    const Result unwritable =
        RunKvhost(std::string("report '") + KV_TEST_REPORT + "' print " + Quote(KV_FIXTURES) + " --pdf " +
                  Quote(folder_ / "ingen" / "mappe" / "x.pdf"));
    EXPECT_EQ(unwritable.exitCode, 9) << unwritable.out;
    EXPECT_THAT(unwritable.out, HasSubstr("Print gav fejl 9"));
    EXPECT_THAT(unwritable.out, HasSubstr("x.pdf"));
}

} // namespace
