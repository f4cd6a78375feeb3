// The print command on the demo farm as the user gives it: "Bestil udskrift" opens once, a job
// without a chosen section says so, and printing changes no stored figure.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "evledger/reports/report_tree.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/testing/when_shown.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using PrintCommand = EvledgerMainRoad;

// The dialog's answer runs inside its modal loop; the print command opens it.
void WithOrderingDialog(TfrmEvMain& form, const std::function<void(TfrmUdskriftBestilBasis&)>& answer) {
    bool answered = false;
    kvtest::WhenShown(
        "TfrmUdskriftBestilBasis",
        [&](QWidget* window) {
            auto* dialog = qobject_cast<TfrmUdskriftBestilBasis*>(window);
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
            answered = true;
            dialog->btnAnnuller->Click();
        },
        std::chrono::seconds(90));
    form.Action("actMainHovedmenuUdskriv")->trigger();
    EXPECT_TRUE(answered);
}

std::vector<TfrmUdskriftBestilBasis*> OpenDialogs() {
    std::vector<TfrmUdskriftBestilBasis*> open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<TfrmUdskriftBestilBasis*>(w); d && d->isVisible()) {
            open.push_back(d);
        }
    }
    return open;
}

// Ctrl+P in the dialog's tree reaches the main window's print command, which is already running.
TEST_F(PrintCommand, CtrlPWhileTheDialogIsOpenOpensNoSecondOne) {
    std::size_t mostOpen = 0;
    WithOrderingDialog(*form, [&](TfrmUdskriftBestilBasis& dialog) {
        // A second dialog would run its own modal loop: the check closes it from there.
        QTimer::singleShot(300, [&] {
            const auto open = OpenDialogs();
            mostOpen = std::max(mostOpen, open.size());
            for (TfrmUdskriftBestilBasis* d : open) {
                if (d != &dialog) {
                    d->btnAnnuller->Click();
                }
            }
        });
        dialog.trvUdskriftBestil->setFocus();
        QTest::keyClick(dialog.trvUdskriftBestil, Qt::Key_P, Qt::ControlModifier);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    });
    EXPECT_EQ(mostOpen, 1u);
    EXPECT_TRUE(OpenDialogs().empty());
}

// Children of a group that is not chosen are not printed (their group decides); a job that
// would print nothing says so and writes no file.
TEST_F(PrintCommand, AJobWithNothingToPrintSaysSoAndWritesNoFile) {
    kvtest::TempFolder out{"kv_evprint_"};
    struct TCase {
        const char* what;
        std::vector<int> ticked;
        bool printed;
    };
    const TCase cases[] = {
        {"the N children alone", {8, 16}, false},
        {"nothing", {}, false},
        {"a group with its N child", {15, 16}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path pdf = out / (std::string(c.what) + ".pdf");
        bool asked = false;
        log.clear();
        WithOrderingDialog(*form, [&](TfrmUdskriftBestilBasis& dialog) {
            for (const TReportNode& node : ReportNodes()) {
                const int image = dialog.Tree()[node.Index].Image;
                const bool chosen = image == imgChosen || image == imgChosenGroup;
                const bool wanted =
                    std::find(c.ticked.begin(), c.ticked.end(), node.Index) != c.ticked.end();
                if (chosen != wanted) {
                    dialog.ToggleNode(node.Index);
                }
            }
            dialog.cbxPrinter->SetItemIndex(dialog.cbxPrinter->count() - 1);
            dialog.AskPdfFileName = [&] {
                asked = true;
                return pdf.string();
            };
            dialog.btnUdskriv->Click();
        });
        EXPECT_EQ(fs::exists(pdf), c.printed);
        EXPECT_EQ(asked, c.printed);
        if (c.printed) {
            EXPECT_TRUE(log.empty()) << log.front();
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].rfind("info: Der er ikke valgt noget at udskrive", 0), 0u) << log[0];
        }
    }
}

} // namespace
} // namespace kv
