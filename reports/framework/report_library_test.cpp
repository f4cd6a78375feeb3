#include "reports/framework/report_library.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kv::reports {
namespace {

class BrokenForm : public TBasisRapport {
public:
    void CreateForm() override {
        TBasisRapport::CreateForm();
        throw std::runtime_error("Båndet kunne ikke bygges");
    }
};

TEST(ReportLibraryTest, AFormThatFailsToBuildIsKeptWithCode21AndAFailedCreationGives4) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ReportLibrary& library = ReportLibrary::Instance();
    EXPECT_TRUE(AllocateReportForm([] { return std::make_unique<BrokenForm>(); }));
    EXPECT_NE(library.Form(), nullptr);
    EXPECT_EQ(library.LastErrorCode(), 21);
    EXPECT_EQ(library.LastErrorText(), "Båndet kunne ikke bygges");

    EXPECT_FALSE(
        AllocateReportForm([]() -> std::unique_ptr<TBasisRapport> { throw std::runtime_error("ingen"); }));
    EXPECT_EQ(library.LastErrorCode(), 4);
    // The earlier form stays until one is made.
    EXPECT_NE(library.Form(), nullptr);
    library.FreeForm();
    EXPECT_EQ(library.Form(), nullptr);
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
