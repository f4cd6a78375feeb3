// A report library's fixture property printed to PDF through kvhost and compared with the pages
// stored for it: every page's text (page-N.txt) and the first page's picture at 72 dpi
// (page-1.png). KORVANE_UPDATE_GOLDEN=1 rewrites the stored files instead.
#pragma once

#include "reports/hosttesting/report_host_run.h"

#include <filesystem>
#include <string>

namespace kv::reports::testing {

struct StoredPagesResult {
    bool skipped = false; // poppler-utils is not installed
    bool ok = false;
    std::string message; // every difference, for the test's output
};

StoredPagesResult CompareWithStoredPages(const ReportHost& host, const std::filesystem::path& golden,
                                         const std::filesystem::path& failureFolder);

// The test's expectation on the comparison: skipped where it cannot be made here, else a match.
void ExpectStoredPages(const ReportHost& host, const std::filesystem::path& golden,
                       const std::filesystem::path& failureFolder);

// The fixture printed to pdfName beside its folder: its first page's text (page-1.txt) and, with
// TextAndPicture, its picture (page-1.png) match the stored ones; skipped without poppler-utils.
enum class FirstPage { Text, TextAndPicture };
void ExpectFirstStoredPage(const ReportHost& host, const std::string& pdfName,
                           const std::filesystem::path& golden, const std::filesystem::path& failureFolder,
                           FirstPage what = FirstPage::Text);

// A preview and a print on one SetData lay out the same pages, at least two of them.
void ExpectPreviewLaysOutAsPrint(const ReportHost& host);

} // namespace kv::reports::testing
