/*
 * Drives the preview window as a user would, through key events and through buttons found by
 * object name, and checks its page number, status text and drawn page size. A test prepares a
 * small report, builds the window on the stack and waits until the first page has replaced the
 * waiting text before it presses or clicks anything. Two tests let the interface create the window
 * instead, to check its modal and modeless lifetimes. Widgets need a running Qt application, so a
 * global test environment creates one before the first test.
 */
#include "platform/report/preview/report_preview.h"

#include "platform/report/band_report.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kv::report {
namespace {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        // Both variables must be set before the application is constructed, because Qt reads them
        // then. The 0 keeps a platform already chosen in the environment; the 1 forces 96 dpi, on
        // which the pixel width in the zoom test depends.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QT_FONT_DPI", "96", 1);
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "kv_report_preview_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused.
        if (QCoreApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }
};
::testing::Environment* const Application = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

// Gives one page per record: two detail bands of 250 mm do not fit on one page, so each record
// after the first starts a new page. Pages(3) therefore yields three pages.
PreparedReport Pages(int count) {
    BandReport report;
    report.recordCount = count;
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 250);
    DataText& text = detail.Add<DataText>("dtSide", 10, 10, 100, 10);
    text.font = ReportFont("Arial", 24, true);
    // The lambda refers to the local report, which works because Prepare reads the text while the
    // report still exists; the prepared pages hold the finished strings.
    text.value = [&] { return "Side nummer " + std::to_string(report.RecordNumber()) + " – æøå"; };
    Shape& frame = detail.Add<Shape>("shpRamme", 0, 0, 190, 40);
    // The screenshot test searches for exactly this colour, so the two must change together.
    frame.fill = QColor(230, 240, 255);
    return report.Prepare();
}

// sendEvent delivers straight to the window and returns when it is handled, so no focus is needed
// and the result can be checked on the next line. It does not take ownership, so the event may
// live on the stack.
void Key(TQRKvPreview& preview, Qt::Key key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &event);
}

void ShowAndWait(TQRKvPreview& preview) {
    preview.show();
    // qWaitFor keeps the event loop running while it polls, which lets the window finish its first
    // page; it gives up after 5 seconds.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return preview.StatusText() != QStringLiteral("Arbejder ..."); }, 5000));
}

TEST(ReportPreviewTest, StatusShowsThePageAndPagingStopsAtBothEnds) {
    const PreparedReport report = Pages(3);
    TQRKvPreview preview(report, {});
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Korvane - Vis udskrift"));
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Arbejder ..."));
    ShowAndWait(preview);
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Side 1 af 3"));

    // Page Up on page 1 asks for page 0, which is outside 1..3 and so changes nothing.
    Key(preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.PageNumber(), 1);
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Side 1 af 3"));
    Key(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Side 2 af 3"));
    Key(preview, Qt::Key_End);
    EXPECT_EQ(preview.PageNumber(), 3);
    // This asks for page 4 of 3 and is ignored in the same way.
    Key(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.PageNumber(), 3);
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Side 3 af 3"));
    Key(preview, Qt::Key_Home);
    EXPECT_EQ(preview.PageNumber(), 1);
    preview.Button(QStringLiteral("BtnNextPage"))->click();
    preview.Button(QStringLiteral("BtnNextPage"))->click();
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Side 3 af 3"));
    preview.Button(QStringLiteral("BtnPrevPage"))->click();
    EXPECT_EQ(preview.PageNumber(), 2);
    preview.Button(QStringLiteral("BtnFirstPage"))->click();
    EXPECT_EQ(preview.PageNumber(), 1);
}

TEST(ReportPreviewTest, LastOnAOnePageReportStaysOnPageOne) {
    const PreparedReport report = Pages(1);
    TQRKvPreview preview(report, {});
    ShowAndWait(preview);
    preview.Button(QStringLiteral("BtnLast"))->click();
    EXPECT_EQ(preview.PageNumber(), 1);
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Side 1 af 1"));
}

TEST(ReportPreviewTest, WithoutPagingKeysTheKeysDoNothing) {
    const PreparedReport report = Pages(2);
    PreviewOptions options;
    options.pagingKeys = false;
    TQRKvPreview preview(report, options);
    ShowAndWait(preview);
    Key(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.PageNumber(), 1);
}

TEST(ReportPreviewTest, PrintButtonPrintsAndClosingTellsTheOwner) {
    const PreparedReport report = Pages(2);
    // The counters are declared before the window so that they outlive it; the callbacks hold
    // references to them.
    int printed = 0;
    int closed = 0;
    PreviewOptions options;
    options.print = [&] { ++printed; };
    options.closed = [&] { ++closed; };
    TQRKvPreview preview(report, options);
    ShowAndWait(preview);
    preview.Button(QStringLiteral("BtnPrint"))->click();
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(preview.Button(QStringLiteral("BtnPrint"))->isEnabled());
    preview.Button(QStringLiteral("BtnExit"))->click();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(preview.isVisible());
}

TEST(ReportPreviewTest, AFailedPrintIsReportedAndLeavesTheButtonsUsable) {
    std::string reason;
    PreviewOptions options;
    // The exception must be caught inside the click: its text reaches printFailed, and nothing
    // escapes into the test.
    options.print = [] { throw std::runtime_error("Printeren svarer ikke"); };
    options.printFailed = [&](const std::string& text) { reason = text; };
    TQRKvPreview preview(Pages(1), options);
    ShowAndWait(preview);
    preview.Button(QStringLiteral("BtnPrint"))->click();
    EXPECT_EQ(reason, "Printeren svarer ikke");
    EXPECT_TRUE(preview.Button(QStringLiteral("BtnPrint"))->isEnabled());
    EXPECT_TRUE(preview.Button(QStringLiteral("BtnExit"))->isEnabled());
    // Override cursors apply to the whole application, so one left behind by a failed print would
    // outlast this window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ReportPreviewTest, ModalPreviewClosesItselfOnceThePageShowsUnderTheTestSwitch) {
    const PreparedReport report = Pages(2);
    int closed = 0;
    PreviewOptions options;
    // ShowModal returns once the window has closed, and nobody is there to close it, so the switch
    // has to.
    options.closeWhenFirstPageShows = true;
    options.closed = [&] { ++closed; };
    TQRKvPreviewInterface::ShowModal(report, options);
    EXPECT_EQ(closed, 1);
}

TEST(ReportPreviewTest, ModelessPreviewFreesItselfWhenClosed) {
    int closed = 0;
    PreviewOptions options;
    options.closed = [&] { ++closed; };
    // QPointer turns null when the window is deleted, which makes the deletion observable without
    // touching freed memory.
    QPointer<TQRKvPreview> preview = TQRKvPreviewInterface::Show(Pages(2), options);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return preview->StatusText() == QStringLiteral("Side 1 af 2"); }, 5000));
    preview->close();
    // The deletion may wait for the event loop, so the test keeps it running instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.isNull(); }, 5000));
    EXPECT_EQ(closed, 1);
}

TEST(ReportPreviewTest, ZoomModesScaleThePage) {
    const PreparedReport report = Pages(1);
    TQRKvPreview preview(report, {});
    // At 700 pixels high the window is too low for the page at 100 %, so the whole-page mode has
    // to shrink it.
    preview.resize(900, 700);
    ShowAndWait(preview);
    auto* page = preview.findChild<QLabel*>(QStringLiteral("QRPreview"));
    const int full = page->pixmap().width();
    // 210 / 25.4 * 96 = 793.7, rounded to 794.
    EXPECT_EQ(full, 794); // 210 mm at 96 dpi
    preview.findChild<QComboBox*>(QStringLiteral("CmbShowZoom"))->setCurrentIndex(1);
    auto* area = preview.findChild<QWidget*>(QStringLiteral("PanPreview"));
    EXPECT_LE(page->pixmap().height(), area->height());
    EXPECT_LT(page->pixmap().width(), full);
    preview.findChild<QComboBox*>(QStringLiteral("CmbShowZoom"))->setCurrentIndex(2);
    EXPECT_NEAR(page->pixmap().width(), area->width(), 4);
}

TEST(ReportPreviewTest, ScreenshotOfPageOneOfThree) {
    const PreparedReport report = Pages(3);
    TQRKvPreview preview(report, {});
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 800);
    ShowAndWait(preview);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(KV_PREVIEW_SHOT_DIR)));
    // The directory macro must be a string literal, since it is joined to the file name at compile
    // time.
    const QString path = QStringLiteral(KV_PREVIEW_SHOT_DIR "/preview_side_1_af_3.png");
    const QImage shot = preview.grab().toImage();
    ASSERT_TRUE(shot.save(path));
    EXPECT_EQ(preview.StatusText(), QStringLiteral("Side 1 af 3"));
    // The page is painted: somewhere in the window is the frame's fill colour.
    bool sawFill = false;
    // Looking at every third pixel both ways is enough, because the frame is 190 by 40 mm, far
    // larger than the step. The search stops at the first match.
    for (int y = 0; y < shot.height() && !sawFill; y += 3)
        for (int x = 0; x < shot.width() && !sawFill; x += 3)
            sawFill = shot.pixelColor(x, y) == QColor(230, 240, 255);
    EXPECT_TRUE(sawFill);
}

} // namespace
} // namespace kv::report
