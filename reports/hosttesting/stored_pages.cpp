/*
 * Has a ReportHost print its fixture to a PDF, then compares the PDF's text page by page, and the
 * first page as a picture, with files in a golden folder. The page count comes from the render
 * trace of the same run, not from the PDF. CompareWithStoredPages gathers its differences into one
 * result, which ExpectStoredPages turns into a skip or an expectation. The preview check compares
 * two traces and needs neither stored files nor poppler.
 */
#include "reports/hosttesting/stored_pages.h"

#include "platform/report/golden/golden_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace kv::reports::testing {

namespace fs = std::filesystem;

namespace {

// The pages the trace laid out ("page N" lines).
int PageCount(const std::string& trace) {
    // Only lines that begin with "page " in the first column count, so an indented band or label
    // line whose text holds the word adds nothing.
    int pages = 0;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("page ", 0) == 0)
            ++pages;
    return pages;
}

fs::path StoredText(const fs::path& golden, int page) {
    return golden / ("page-" + std::to_string(page) + ".txt");
}

} // namespace

StoredPagesResult CompareWithStoredPages(const ReportHost& host, const fs::path& golden,
                                         const fs::path& failureFolder) {
    StoredPagesResult result;
    if (!report::PopplerAvailable()) {
        result.skipped = true;
        result.message = "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
        return result;
    }
    const fs::path pdf = host.Folder().parent_path() / "stored-pages.pdf";
    const HostRun run = host.Run("print", pdf);
    const int pages = PageCount(run.trace);
    // A run that exits with 0 but lays out nothing must stop here too: with pages at 0 the loop
    // over surplus files below would start at page 1 and, in update mode, remove the stored texts.
    if (run.exitCode != 0 || pages == 0) {
        result.message = "kvhost printed no pages (exit " + std::to_string(run.exitCode) + "): " + run.out;
        return result;
    }
    // From here ok can only fall: add clears it on a mismatch and no later match sets it again.
    result.ok = true;
    const auto add = [&](const report::GoldenResult& page) {
        if (!page.ok) {
            result.ok = false;
            result.message += page.message + "\n";
        }
    };
    for (int page = 1; page <= pages; ++page)
        add(report::CompareWithStoredText(report::PdfPageText(pdf, page), StoredText(golden, page),
                                          failureFolder));
    // A stored page past the last printed one is a page the report no longer prints.
    for (int page = pages + 1; fs::exists(StoredText(golden, page)); ++page) {
        // With 2 printed pages and texts stored up to page 4, an update removes pages 3 and 4,
        // while a normal run reports both.
        if (report::UpdateGoldenFiles())
            fs::remove(StoredText(golden, page));
        else
            add({false, StoredText(golden, page).string() + " is stored, but only " + std::to_string(pages) +
                            " pages print"});
    }
    add(report::CompareWithStoredImage(report::RasterisePdfPage(pdf, 1, 72), golden / "page-1.png",
                                       failureFolder));
    return result;
}

void ExpectStoredPages(const ReportHost& host, const fs::path& golden, const fs::path& failureFolder) {
    const StoredPagesResult result = CompareWithStoredPages(host, golden, failureFolder);
    // GTEST_SKIP returns from this function only; a caller with more to do after it runs on.
    if (result.skipped)
        GTEST_SKIP() << result.message;
    EXPECT_TRUE(result.ok) << result.message;
}

void ExpectFirstStoredPage(const ReportHost& host, const std::string& pdfName, const fs::path& golden,
                           const fs::path& failureFolder, FirstPage what) {
    if (!report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    const fs::path pdf = host.Folder().parent_path() / pdfName;
    const HostRun run = host.Run("print", pdf);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto text =
        report::CompareWithStoredText(report::PdfPageText(pdf, 1), golden / "page-1.txt", failureFolder);
    EXPECT_TRUE(text.ok) << text.message;
    if (what == FirstPage::TextAndPicture) {
        const auto image = report::CompareWithStoredImage(report::RasterisePdfPage(pdf, 1, 72),
                                                          golden / "page-1.png", failureFolder);
        EXPECT_TRUE(image.ok) << image.message;
    }
}

void ExpectPreviewLaysOutAsPrint(const ReportHost& host) {
    const HostRun run = host.Run("preview-print", host.Folder().parent_path() / "skema.pdf");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Without this line two empty traces would pass as equal.
    EXPECT_THAT(run.trace, ::testing::HasSubstr("page 2\n"));
    EXPECT_EQ(run.previewTrace, run.trace);
}

} // namespace kv::reports::testing
