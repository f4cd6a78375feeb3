// An extraction under the real progress window: the user presses "Afbryd" while it runs.
#include "transfer/pocksync/forms/extraction_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "framework/controls/test_application.h"
#include "platform/file_bytes.h"
#include "transfer/pocksync/forms/progress_window.h"
#include "transfer/pocksync/handheld_extraction.h"
#include "transfer/pocksync/sync_base_test_support.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Runs a real extraction under the real progress window to prove that a cancel press ends it, that
// window and wait cursor are put back, and that the earlier field plan survives. The members
// depend on each other in the order declared: the window, its adapter, then the extraction that
// reports to the adapter.
class ExtractionWindow : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        AddProperty();
        AddExtractionFiles();
        // A known text in place of a database makes any write to the file show up in the later
        // comparison.
        ReplaceFileContents(FieldPlan(), "gammel markplan");
    }
    fs::path FieldPlan() const { return Ejendom() / "1234" / "Zuzi" / "kvMarkPDA.mdb"; }

    TfrmProgress window;
    TExtractionWindow progress{window};
    TfrmUdtraek extraction{*dtm, progress};
};

TEST_F(ExtractionWindow, AfbrydStopsTheExtractionAndKeepsTheOldFieldPlan) {
    bool clicked = false;
    // The timer cannot fire before the extraction itself processes events, so the click lands in
    // the middle of the run.
    QTimer::singleShot(0, &window, [&] {
        clicked = window.isVisible() && QApplication::overrideCursor() != nullptr;
        QTest::mouseClick(window.btnAfbryd(), Qt::LeftButton);
    });
    // true means that no plan was built, here because of the cancel; the second run below returns
    // false for success.
    EXPECT_TRUE(extraction.ExtractEjendom("1234", 2003, 2004, false));
    EXPECT_TRUE(clicked) << "the window showed the hourglass while it ran";
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(FieldPlan(), bytes), 0);
    EXPECT_EQ(bytes, "gammel markplan");

    // Shown again, the window has forgotten the press: this time the plan is built.
    EXPECT_FALSE(extraction.ExtractEjendom("1234", 2003, 2004, false));
    EXPECT_EQ(Rows(FieldPlan(), "SELECT count(*) FROM MarkPlan"), "3");
    EXPECT_EQ(window.Label1()->text(), "Ejendom: 1234");
}

} // namespace
} // namespace kv::pocksync
