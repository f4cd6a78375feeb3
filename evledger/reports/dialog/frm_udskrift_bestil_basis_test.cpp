/*
 * Drives the ordering dialog against the fixture's database and checks what it stores, shows,
 * prints and reports. The fixture collects error texts in a list in place of the message box and
 * offers two sections that make one page each. Dialog() builds a dialog and loads its choice
 * without opening a window, and the tests then call its methods or click its buttons. A click that
 * opens a modal preview blocks the test, so the preview either closes itself or is answered by a
 * PreviewPrinter started before the click.
 */
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"

#include <QAction>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <filesystem>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/reports/qr_ev.h"
#include "evledger/reports/reports_fixture_test_support.h"
#include "evledger/reports/section_classes.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/when_shown.h"
#include "platform/platform_errors.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/report/preview/report_preview.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A one-page section that fails its run when told.
class TqrOnePage : public TqrEv {
public:
    // The name given to the base class is the one SetUp registers the class under and the error
    // test looks it up by.
    explicit TqrOnePage(TReportEnvironment& env) : TqrEv(env, "TqrVand", "Vand") {}
    bool fail = false;

protected:
    // The base class prepares first, so the failure comes late in the preparation. The exception's
    // text is what the error box shows after "Fejl:".
    void QuickRepBeforePrint(bool& printReport) override {
        TqrEv::QuickRepBeforePrint(printReport);
        if (fail) {
            throw Exception("tabellen mangler");
        }
    }
};

class OrderingDialogTest : public ReportsFixture {
protected:
    // The base fixture must be set up first, as the period is added to its database. The front
    // page is the real registered class, while TqrVand is replaced by the one-page section above,
    // which makes page counts predictable.
    void SetUp() override {
        ReportsFixture::SetUp();
        MessageHooks().error = [this](const std::string& t) { errors.push_back(t); };
        UsePeriod(AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)));
        for (const char* name : {"TqrEvForside"}) {
            classes.Add(name, *RegisteredSectionClasses().Find(name));
        }
        classes.Add<TqrOnePage>("TqrVand");
        udskrifter().UseSectionClasses(classes);
    }
    // The error hook captures this fixture, so it must not outlive the test.
    void TearDown() override { ResetMessageHooks(); }
    // FormShow is called directly, so no window is needed. A test that shows the dialog afterwards
    // makes showEvent load the stored choice again, and therefore has to call show() before it
    // ticks nodes.
    std::unique_ptr<TfrmUdskriftBestilBasis> Dialog() {
        auto d = std::make_unique<TfrmUdskriftBestilBasis>(nullptr, udskrifter(), session);
        d->FormShow();
        return d;
    }
    std::vector<int> Images(const TfrmUdskriftBestilBasis& d) {
        std::vector<int> images;
        for (const TReportNodeState& s : d.Tree())
            images.push_back(s.Image);
        return images;
    }

    TSectionClasses classes;
    std::vector<std::string> errors;
};

// Follows nodes 0, 15, 16 and 28 through storing and loading. They cover a plain node, a group,
// another node ticked on its own and a node that starts as not available.
TEST_F(OrderingDialogTest, ClosingStoresEveryNodeAndThePeriodSetting) {
    {
        auto d = Dialog();
        EXPECT_EQ(d->windowTitle(), "Bestil udskrift");
        EXPECT_EQ(d->cbxValgtUdskriftPeriode->ItemIndex(), 2); // nothing stored yet
        for (int i : {27, 28, 29})
            EXPECT_EQ(d->Tree()[i].Image, imgNotAvailable);
        d->ToggleNode(0);
        d->ToggleNode(15); // a group
        d->ToggleNode(16);
        d->ToggleNode(28);
        d->cbxValgtUdskriftPeriode->SetItemIndex(1);
        EXPECT_EQ(d->Tree()[15].Image, imgChosenGroup);
        EXPECT_EQ(d->Tree()[28].Image, imgChosen);
        d->FormClose();
    }
    // Nodes that are not chosen get a row too, hence 30 rows and not 4.
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_valgte_udskrifter").AsInt(), 30);
    EXPECT_EQ(Scalar("SELECT group_concat(f_vau_id) FROM (SELECT f_vau_id FROM tbl_valgte_udskrifter "
                     "WHERE f_vau_valgt <> 0 ORDER BY f_vau_id)")
                  .AsString(),
              "0,15,16,28");
    EXPECT_EQ(
        Scalar("SELECT f_div_vaerdi FROM tbl_diverse WHERE f_div_beskrivelse = 'VALGT_UDSKRIFT_PERIODE'")
            .AsString(),
        "1");

    // Reopened: the group shows 0, the nodes without a section 3 whatever was stored.
    auto d = Dialog();
    std::vector<int> expected(30, imgNotChosen);
    expected[0] = expected[15] = expected[16] = imgChosen;
    expected[27] = expected[28] = expected[29] = imgNotAvailable;
    EXPECT_EQ(Images(*d), expected);
    EXPECT_EQ(d->cbxValgtUdskriftPeriode->ItemIndex(), 1);
    // A second closing rewrites the same 30 rows and the one period row.
    d->ToggleNode(0);
    // Node 0 was loaded as chosen and has just been unticked, so its existing row must change to 0
    // while the row counts stay the same.
    d->FormClose();
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_valgte_udskrifter").AsInt(), 30);
    EXPECT_EQ(
        Scalar("SELECT count(*) FROM tbl_diverse WHERE f_div_beskrivelse = 'VALGT_UDSKRIFT_PERIODE'").AsInt(),
        1);
    EXPECT_EQ(Scalar("SELECT f_vau_valgt FROM tbl_valgte_udskrifter WHERE f_vau_id = 0").AsInt(), 0);
    EXPECT_TRUE(errors.empty());
}

// 7 is a valid number but above the last item index 2, so FormShow selects nothing. A missing row
// would have given 2.
TEST_F(OrderingDialogTest, AStoredPeriodOutsideTheItemsLeavesNoSelection) {
    Exec("INSERT INTO tbl_diverse (f_div_beskrivelse, f_div_vaerdi) VALUES ('VALGT_UDSKRIFT_PERIODE', '7')");
    auto d = Dialog();
    EXPECT_EQ(d->cbxValgtUdskriftPeriode->ItemIndex(), -1);
}

TEST_F(OrderingDialogTest, KeysAndHighlightToggleTheNodes) {
    auto d = Dialog();
    // The window has to be shown before the keys and clicks, and before any tick, since showing
    // reloads the stored choice.
    d->show();
    d->trvUdskriftBestil->setFocus();
    // Node 25 is not chosen at this point, so the highlight leaves its image alone and the first
    // space ticks it.
    d->trvUdskriftBestil->setCurrentItem(d->Node(25));
    QTest::keyClick(d->trvUdskriftBestil, Qt::Key_Space);
    EXPECT_EQ(d->Tree()[25].Image, imgChosen);
    QTest::keyClick(d->trvUdskriftBestil, Qt::Key_Space);
    EXPECT_EQ(d->Tree()[25].Image, imgNotChosen);
    // Moving onto a node that is not available makes it not chosen.
    d->trvUdskriftBestil->setCurrentItem(d->Node(27));
    EXPECT_EQ(d->Tree()[27].Image, imgNotChosen);
    // A click on the icon toggles; a click on the text does not.
    const QRect row = d->trvUdskriftBestil->visualItemRect(d->Node(0));
    // The toggling zone is 20 pixels wide, the 16 pixel icon plus 4: an offset of 8 falls inside
    // it and the 60 used below falls outside.
    QTest::mouseClick(d->trvUdskriftBestil->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + 8, row.center().y()));
    EXPECT_EQ(d->Tree()[0].Image, imgChosen);
    QTest::mouseClick(d->trvUdskriftBestil->viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + 60, row.center().y()));
    EXPECT_EQ(d->Tree()[0].Image, imgChosen);
    d->hide();
}

// The entry is found by its position, count() - 1, so the test works with any number of printers
// on the machine, even none.
TEST_F(OrderingDialogTest, PrintersEndWithPdfFileAndAJobGoesIntoOnePdf) {
    auto d = Dialog();
    ASSERT_GE(d->cbxPrinter->count(), 1);
    EXPECT_EQ(d->cbxPrinter->ItemDisplayText(d->cbxPrinter->count() - 1), "PDF-fil");
    d->ToggleNode(0);
    d->ToggleNode(25);
    d->cbxPrinter->SetItemIndex(d->cbxPrinter->count() - 1);
    const fs::path pdf = base / "regnskab.pdf";
    d->AskPdfFileName = [&] { return pdf.string(); };
    d->edtUdskriftAntal->SetText("");
    EXPECT_EQ(d->Copies(), 1); // an emptied field prints one copy
    d->btnUdskriv->Click();
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_TRUE(fs::exists(pdf));
    // Two ticked sections of one page each are counted together, as they form one job.
    EXPECT_EQ(env().Job.TotalPages, 2);
    EXPECT_EQ(env().Job.ChosenReports, (std::set<std::string>{"qrEvForside", "qrVand"}));
    EXPECT_TRUE(d->btnUdskriv->isEnabled());

    // A cancelled save dialog runs no job.
    fs::remove(pdf);
    d->AskPdfFileName = [] { return std::string(); };
    d->btnUdskriv->Click();
    EXPECT_FALSE(fs::exists(pdf));
}

// The second section fails while it is prepared, and the PDF file must be missing although the
// front page before it was ticked as well.
TEST_F(OrderingDialogTest, APreparationErrorShowsTheBoxAndOutputsNothing) {
    auto d = Dialog();
    d->ToggleNode(0);
    d->ToggleNode(25);
    // Section hands out the object that the job will use, so setting the flag here makes the
    // coming run fail.
    dynamic_cast<TqrOnePage&>(*udskrifter().Section("TqrVand")).fail = true;
    d->cbxPrinter->SetItemIndex(d->cbxPrinter->count() - 1);
    const fs::path pdf = base / "fejl.pdf";
    d->AskPdfFileName = [&] { return pdf.string(); };
    d->btnUdskriv->Click();
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests that the text starts this way and lets more text follow.
    EXPECT_EQ(errors[0].rfind(
                  "Der opstod en fejl under initialisering udskrift: TqrVand\n\nFejl: tabellen mangler", 0),
              0u);
    EXPECT_FALSE(fs::exists(pdf));
    // An error must not leave the dialog locked: the buttons disabled for the job have to be
    // usable again.
    for (TKvButton* b : {d->btnUdskriv, d->btnVis, d->btnAnnuller, d->btnHjaelp})
        EXPECT_TRUE(b->isEnabled());
}

// The previews are modal, so without PreviewClosesItself the click would not return.
TEST_F(OrderingDialogTest, PreviewShowsEachSectionAndReturns) {
    auto d = Dialog();
    d->PreviewClosesItself = true;
    d->ToggleNode(0);
    d->ToggleNode(25);
    d->btnVis->Click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(env().Job.TotalPages, 2);
}

// Clicks the print button of each preview window that opens and then closes the window; one that
// stays away for 10 s fails the test. Counts the windows it answered.
class PreviewPrinter {
public:
    // Must exist before the click that opens a preview: the click blocks, and this timer runs
    // inside the preview's own event loop. Each answered window restarts the clock, so the 10
    // seconds apply to each wait and not to the whole job.
    PreviewPrinter() {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<report::TQRKvPreview*>(w);
                if (preview && preview->isVisible()) {
                    preview->Button(QStringLiteral("BtnPrint"))->click();
                    ++answered;
                    preview->reject();
                    clock_.restart();
                    // One window is answered per tick; the next preview is met by a later one.
                    return;
                }
            }
            if (clock_.elapsed() > 10000) {
                ADD_FAILURE() << "no preview window showed";
                // Closing the modal window lets the blocked click return, so the test ends with a
                // failure and does not hang.
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close();
                timer_.stop();
            }
        });
        timer_.start(10);
    }
    int answered = 0;

private:
    QTimer timer_;
    QElapsedTimer clock_;
};

// Runs the same preview twice, first with the default printer and then with the PDF entry, where
// the print button is clicked but has no print function behind it.
TEST_F(OrderingDialogTest, ThePreviewsPrintButtonPrintsOnTheChosenPrinterAndNotToAPdfFile) {
    auto d = Dialog();
    d->ToggleNode(25);
    std::vector<std::pair<int, std::size_t>> printed; // printer index, pages
    d->PrintOnPrinter = [&](const report::PreparedReport& pages, int printer, int copies) {
        EXPECT_EQ(copies, 1);
        printed.emplace_back(printer, pages.pages.size());
    };
    d->edtUdskriftAntal->SetText("3"); // the preview prints one copy whatever the job's number
    d->cbxPrinter->SetItemIndex(-1);   // "Standardprinter"
    {
        // The block ends the timer as soon as the click has returned; left running, it would
        // report a missing window after 10 seconds.
        PreviewPrinter answer;
        d->btnVis->Click();
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    // -1 is the default printer, as nothing was selected, and 1 is the single page of node 25.
    EXPECT_EQ(printed, (std::vector<std::pair<int, std::size_t>>{{-1, 1}}));

    // With "PDF-fil" chosen the button prints nothing, and no PDF file is asked for.
    printed.clear();
    d->cbxPrinter->SetItemIndex(d->cbxPrinter->count() - 1);
    d->AskPdfFileName = [] {
        ADD_FAILURE() << "a preview asked for a PDF file";
        return std::string();
    };
    {
        PreviewPrinter answer;
        d->btnVis->Click();
        EXPECT_EQ(answer.answered, 1);
    }
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Each section has its own preview. Both prints throw, so two answered windows and two errors
// prove that the first failure did not stop the job.
TEST_F(OrderingDialogTest, APrintThatFailsInThePreviewShowsItsReasonAndTheJobGoesOn) {
    auto d = Dialog();
    d->ToggleNode(0);
    d->ToggleNode(25);
    d->cbxPrinter->SetItemIndex(-1);
    d->PrintOnPrinter = [](const report::PreparedReport&, int, int) {
        throw Exception("Ingen printer er sat op");
    };
    PreviewPrinter answer;
    d->btnVis->Click();
    EXPECT_EQ(answer.answered, 2);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "Der opstod en fejl under udskrivning af udskrift.\n\nFejl: Ingen printer er sat op");
}

TEST_F(OrderingDialogTest, WhileShownTheDialogLendsItsTreeToTheMainWindowsCommands) {
    QMenu popup;
    for (const char* caption : {"&Sammenfold linie", "U&dfold alle linier"})
        popup.addAction(QString::fromUtf8(caption));
    std::vector<QTreeWidget*> registered;
    // Built without Dialog(), because ShowModalDialog shows the window and so loads the choice
    // itself.
    TfrmUdskriftBestilBasis d(nullptr, udskrifter(), session);
    d.UseTreeCommands(popup, [&](QTreeWidget* tree) { registered.push_back(tree); });
    EXPECT_EQ(d.trvUdskriftBestil->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(d.trvUdskriftBestil->actions(), popup.actions());
    EXPECT_TRUE(registered.empty()) << "not before it shows";
    // Set up before ShowModalDialog, which blocks until the click on Annullér inside the callback
    // ends it.
    kvtest::WhenShown("TfrmUdskriftBestilBasis", [&](QWidget*) {
        EXPECT_EQ(registered, (std::vector<QTreeWidget*>{d.trvUdskriftBestil}));
        d.btnAnnuller->Click();
    });
    d.ShowModalDialog();
    // Both losing activation and hiding register nullptr, so the test looks at the last entry and
    // not at the number of entries.
    ASSERT_FALSE(registered.empty());
    EXPECT_EQ(registered.back(), nullptr) << "closing takes the tree back";
}

// Ticks groups and single nodes so that the picture shows several images, then compares it with
// the stored one.
TEST_F(OrderingDialogTest, PictureOfTheDialog) {
    auto d = Dialog();
    d->show();
    for (int node : {0, 1, 7, 8, 9, 10, 15, 16})
        d->ToggleNode(node);
    // Node 1 is already ticked, so moving the highlight there does not change its image in the
    // picture.
    d->trvUdskriftBestil->setCurrentItem(d->Node(1));
    QApplication::processEvents();
    EXPECT_EQ(d->edtUdskriftAntal->GetValue(), 1);
    const QImage image = kvtest::SaveCheckedPicture(d.get(), KV_EV_REPORTS_RENDER, "bestil_udskrift.png");
    EXPECT_EQ(image.size(), QSize(417, 615)) << "the design area: the controls with their margins";
    // The stored picture, rewritten only with KORVANE_UPDATE_GOLDEN=1.
    const report::GoldenResult stored =
        report::CompareWithStoredImage(image, fs::path(KV_EV_REPORTS_GOLDEN) / "bestil_udskrift.png",
                                       fs::path(KV_EV_REPORTS_RENDER) / "golden-failures");
    EXPECT_TRUE(stored.ok) << stored.message;
    d->hide();
}

} // namespace
} // namespace kv
