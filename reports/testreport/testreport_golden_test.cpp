// The test report rendered to page images and to PDF, compared with stored pages and texts.
// KORVANE_UPDATE_GOLDEN=1 rewrites the stored files after a deliberate change.
#include "reports/testreport/ttest_rapport.h"

#include "platform/date_time.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/report/report_output.h"
#include "reports/hostdata/host_data_sets.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace kv::reports {
namespace {

namespace fs = std::filesystem;
using namespace kv::report;

const fs::path Golden = KV_GOLDEN_DIR;

// Each test gets a new form holding the fixture data, ready to prepare or print.
class TestReportGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the application is created, because Qt picks its platform then. The 0 keeps a
        // value already in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        EnsureApplication();
        // A data set added to TestReportInfo needs a fixture too, or every test here stops at this
        // point.
        for (const std::string& request : TestReportInfo().dataSets)
            ASSERT_TRUE(data_.LoadFixture(KV_FIXTURES, request)) << request;
        form_.CreateForm();
        // A fixed clock keeps printed times from differing between runs and from the stored pages.
        form_.Rapport.clock = [] { return EncodeDate(2004, 7, 5) + EncodeTime(13, 45, 10, 0); };
        ASSERT_TRUE(form_.AssignData(data_.Strings()));
    }
    kvtest::TempFolder folder_{"kv_golden_"};
    // Declared before form_ and so destroyed after it, since the form keeps pointers to these
    // lists.
    kvhost::HostDataSets data_;
    TTestRapport form_;
};

TEST_F(TestReportGoldenTest, PageImagesAt72DpiMatchTheStoredPages) {
    const PreparedReport prepared = form_.Rapport.Prepare();
    // Stops here on a wrong count, as the loop indexes all three pages.
    ASSERT_EQ(prepared.pages.size(), 3u);
    for (int page = 1; page <= 3; ++page) {
        const QImage image = RenderPageImage(prepared, page - 1, 72);
        // A4 at 72 dpi: 210 mm / 25.4 × 72 is about 595, and 297 mm gives 842.
        EXPECT_EQ(image.size(), QSize(595, 842));
        const GoldenResult result = CompareWithStoredImage(
            image, Golden / ("page-" + std::to_string(page) + ".png"), KV_GOLDEN_FAILURES);
        EXPECT_TRUE(result.ok) << result.message;
    }
}

TEST_F(TestReportGoldenTest, PdfPagesRasterisedAndTheirTextMatchTheStoredOnes) {
    if (!PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    const fs::path pdf = folder_ / "testrapport.pdf";
    form_.SetPrinterPort(pdf.string());
    ASSERT_TRUE(form_.PrintReport()) << ReportLibrary::Instance().LastErrorText();
    for (int page = 1; page <= 3; ++page) {
        const std::string name = std::to_string(page);
        const GoldenResult image = CompareWithStoredImage(
            RasterisePdfPage(pdf, page, 72), Golden / ("pdf-page-" + name + ".png"), KV_GOLDEN_FAILURES);
        EXPECT_TRUE(image.ok) << image.message;
        const std::string text = PdfPageText(pdf, page);
        // Checked apart from the stored text, so the page numbering is still tested when the
        // stored files are rewritten.
        EXPECT_NE(text.find("Side " + name + " af 3"), std::string::npos) << text;
        const GoldenResult stored =
            CompareWithStoredText(text, Golden / ("page-" + name + ".txt"), KV_GOLDEN_FAILURES);
        EXPECT_TRUE(stored.ok) << stored.message;
    }
    // A fourth page yields no image, which shows that the PDF ends after three.
    EXPECT_TRUE(RasterisePdfPage(pdf, 4, 72).isNull());
}

} // namespace
} // namespace kv::reports
