/*
 * Exercises the form's life in the library, a real print to PDF and the error codes that a host
 * reads after a failed call. The library state is one object for the whole process, so a form or
 * error code left by one test is visible to the next. The tests that need Qt choose the offscreen
 * platform before any application object is made.
 */
#include "reports/framework/report_library.h"

#include "platform/file_bytes.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kv::reports {
namespace {

class BrokenForm : public TBasisRapport {
public:
    void CreateForm() override {
        // The base form is built first, so the exception leaves a form that exists but is
        // incomplete.
        TBasisRapport::CreateForm();
        throw std::runtime_error("Båndet kunne ikke bygges");
    }
};

TEST(ReportLibraryTest, AFormThatFailsToBuildIsKeptWithCode21AndAFailedCreationGives4) {
    // The last argument 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ReportLibrary& library = ReportLibrary::Instance();
    // True despite the failed build: a host has to read the error code as well to notice it.
    EXPECT_TRUE(AllocateReportForm([] { return std::make_unique<BrokenForm>(); }));
    EXPECT_NE(library.Form(), nullptr);
    EXPECT_EQ(library.LastErrorCode(), 21);
    EXPECT_EQ(library.LastErrorText(), "Båndet kunne ikke bygges");

    // The exception comes from the creating callable itself, before SetForm is reached, so the
    // form from the first call is not replaced.
    EXPECT_FALSE(
        AllocateReportForm([]() -> std::unique_ptr<TBasisRapport> { throw std::runtime_error("ingen"); }));
    EXPECT_EQ(library.LastErrorCode(), 4);
    // The earlier form stays until one is made.
    EXPECT_NE(library.Form(), nullptr);
    library.FreeForm();
    EXPECT_EQ(library.Form(), nullptr);
}

TEST(ReportLibraryTest, PrintReportWritesThePdfAndTheTraceAndRunsAfterPrintOnce) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // This form is made directly, not through AllocateReportForm, so the application object has to
    // be ensured by hand.
    EnsureApplication();
    const kvtest::TempFolder folder("kv_basis_");
    TBasisRapport form;
    form.CreateForm();
    form.lblRapportNavn->caption = "Grundrapport";
    form.Rapport.AddBand(report::BandType::Detail, "detail", 10).AddLabel("lblTekst", 0, 0, 50, 5, "Ærø");
    int afterPrint = 0;
    form.Rapport.afterPrint = [&](report::BandReport&) { ++afterPrint; };
    const auto trace = folder / "trace.txt";
    // The variable is set for the print alone and removed afterwards, so that later tests in the
    // process write no trace.
    setenv("KORVANE_REPORT_TRACE", trace.c_str(), 1);
    form.SetPrinterPort((folder / "grund.pdf").string());
    // Two copies are asked for, while the check below expects afterPrint to run once.
    ASSERT_TRUE(form.ApplyPrinterOptions(2, -1, 0));
    EXPECT_TRUE(form.PrintReport());
    unsetenv("KORVANE_REPORT_TRACE");
    EXPECT_EQ(afterPrint, 1);
    EXPECT_EQ(form.Copies(), 2);
    std::string text;
    ASSERT_EQ(ReadWholeFile(trace, text), 0);
    EXPECT_NE(text.find("band phbRap PageHeader"), std::string::npos);
    EXPECT_NE(text.find("label lblRapportNavn: Grundrapport"), std::string::npos);
    EXPECT_NE(text.find("label lblSidenummer: Side: 1"), std::string::npos);
    EXPECT_NE(text.find("band pfbRap PageFooter"), std::string::npos);
    EXPECT_NE(text.find("label lblTekst: Ærø"), std::string::npos);
    std::string pdf;
    ASSERT_EQ(ReadWholeFile(folder / "grund.pdf", pdf), 0);
    // A PDF file starts with these five characters, which shows that a document was written and
    // not just an empty file.
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

TEST(ReportLibraryTest, GetDLLInfoThatRaisesGivesCode1AndNothingEscapes) {
    int32_t no = 0;
    kv_short_string title{};
    const kv_bool ok = AnswerDllInfo([]() -> DllInfo { throw std::logic_error("forkert konstant"); }, &no,
                                     nullptr, nullptr, &title, 255, nullptr, nullptr);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(ReportLibrary::Instance().LastErrorCode(), 1);
    EXPECT_EQ(ReportLibrary::Instance().LastErrorText(), "forkert konstant");
    // A host that hands no list gets code 1 as well, not a crash.
    EXPECT_EQ(AnswerDllInfo([] { return DllInfo{}; }, &no, nullptr, nullptr, &title, 255, nullptr, nullptr),
              0);
    EXPECT_EQ(ReportLibrary::Instance().LastErrorCode(), 1);
}

} // namespace
} // namespace kv::reports
