// The print command on the demo farm as the user gives it: "Bestil udskrift" opens once, a job
// without a chosen section says so, and printing changes no stored figure: a section printed
// alone leaves the whole accounts as they print first.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "evledger/reports/report_tree.h"
#include "evledger/shell/dm_ev_main.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_tree_view.h"
#include "menu/demo_base_folder.h"
#include "platform/dao/dao_query.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/sqlite/sqlite_database.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using PrintCommand = EvledgerMainRoad;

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
            TickOnly(dialog, c.ticked);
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

// Each section printed alone on a fresh demo base: no stored figure changes, and the whole
// accounts printed then are the whole accounts printed first on the same base.
class PrintingOneSection : public EvledgerMainRoad, public ::testing::WithParamInterface<int> {};

TEST_P(PrintingOneSection, ChangesNoFigureAndLeavesTheWholeAccountsAsPrintedFirst) {
    if (!report::PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    }
    const fs::path store = base / "ejendom" / DemoMemberNumber / "EvLedger" / "Ev.MDB";
    const fs::path fresh = root / "Ev.MDB.frisk";
    fs::copy_file(store, fresh);
    const auto stored = Figures(PropertyRows());

    PrintToPdf(*form, JobOf(GetParam()), root / "alene.pdf");
    ExpectSameFigures(WithoutRequirements(Figures(PropertyRows())), WithoutRequirements(stored),
                      "after the section alone");
    const std::string wholeAfter = PrintToPdf(*form, WholeAccounts(), root / "derefter.pdf");
    const auto storedAfter = Figures(PropertyRows());

    // The same base again, the whole accounts printed first.
    const fs::path work = form->dmEvMain()->WorkPropertyDbName;
    EndEvledger();
    fs::remove(work);
    fs::copy_file(fresh, store, fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(StartEvledger());
    const std::string wholeFirst = PrintToPdf(*form, WholeAccounts(), root / "foerst.pdf");
    const auto storedFirst = Figures(PropertyRows());
    ExpectSameFigures(WithoutRequirements(storedFirst), WithoutRequirements(stored), "after the whole accounts");
    ExpectSameFigures(storedAfter, storedFirst, "after the whole accounts printed second and first");
    EXPECT_EQ(wholeAfter, wholeFirst);
    EXPECT_NE(wholeFirst.find("Tilført til marken i alt"), std::string::npos) << wholeFirst;
    EXPECT_TRUE(log.empty()) << log.front();
}

std::vector<int> SectionNodes() {
    std::vector<int> nodes;
    for (const TReportNode& node : ReportNodes()) {
        if (*node.ClassName) {
            nodes.push_back(node.Index);
        }
    }
    return nodes;
}

INSTANTIATE_TEST_SUITE_P(Sections, PrintingOneSection, ::testing::ValuesIn(SectionNodes()),
                         [](const ::testing::TestParamInfo<int>& node) {
                             return "Node" + std::to_string(node.param);
                         });

// A write of a statement to the property file: by another program, or through the program's own
// connection (which leaves the reads of other tables kept).
struct TWriter {
    const char* writer;
    std::function<void(const std::string& sql)> write;
};
std::vector<TWriter> Writers(TfrmEvMain& form) {
    return {
        {"another program",
         [&form](const std::string& text) {
             SqliteDatabase other(form.dmEvMain()->WorkPropertyDbName, SqliteOpenMode::ExistingOnly, 1000);
             other.Exec(text);
         }},
        {"the program's own connection",
         [&form](const std::string& text) {
             TDAOQuery q;
             q.SetDatabase(&form.dmEvMain()->dbEvEjendom);
             q.SetSQL(text);
             q.ExecSQL();
         }},
    };
}

// The first column's value of a query's first row on the property file.
double Scalar(TfrmEvMain& form, const std::string& text) {
    TDAOQuery q;
    q.SetDatabase(&form.dmEvMain()->dbEvEjendom);
    q.SetSQL(text);
    q.Open();
    return q.Fields(0).AsFloat();
}

// A print takes the totals the print before stored only while the file is as that print left
// it: electricity lines changed in between are added up, stored and printed.
TEST_F(PrintCommand, LinesChangedAfterAPrintAreStoredAndPrintedByTheNext) {
    if (!report::PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    }
    const std::vector<int> introduction = JobOf(1);
    const std::string label = "Elforbrug i alt, kWh";
    const std::string period = std::to_string(form->Session.CurrentPeriodId);
    const std::string lines = "FROM tbl_forbrug_el_detail WHERE f_eed_per_id = " + period;
    auto sql = [&lines](int kwh) {
        return "UPDATE tbl_forbrug_el_detail SET f_eed_forbrug_bedrift_kwh = " + std::to_string(kwh) +
               " WHERE f_eed_id = (SELECT max(f_eed_id) " + lines + ")";
    };
    int kwh = 54321;
    for (const TWriter& c : Writers(*form)) {
        SCOPED_TRACE(c.writer);
        const auto before = FiguresOf(PrintToPdf(*form, introduction, root / "foer.pdf"), "", label);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(FiguresOf(PrintToPdf(*form, introduction, root / "igen.pdf"), "", label), before);

        c.write(sql(kwh++));
        const auto after = FiguresOf(PrintToPdf(*form, introduction, root / "efter.pdf"), "", label);
        const auto total =
            static_cast<int64_t>(Scalar(*form, "SELECT sum(f_eed_forbrug_bedrift_kwh) " + lines));
        EXPECT_EQ(
            Scalar(*form, "SELECT f_eek_forbrug_bedrift_kwh FROM tbl_forbrug_el_kons WHERE f_eek_per_id = " +
                              period),
            total);
        ASSERT_FALSE(after.empty());
        EXPECT_NE(after, before);
        // The current period's column (the last; the demo farm has two), thousands separated by points.
        std::string printed = after.back();
        std::erase(printed, '.');
        EXPECT_EQ(printed, std::to_string(total)) << ::testing::PrintToString(after);
    }
    EXPECT_TRUE(log.empty()) << log.front();
}

// The same of the pesticide section, which shows the treatment lines the area holds: a line's
// area changed after a print shows in the next print's crop table, and the farm's area stored
// with the period's treatment index is the lines' sum again.
TEST_F(PrintCommand, TreatmentLinesChangedAfterAPrintArePrintedAndStoredByTheNext) {
    if (!report::PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    }
    const int pesticides = 23;
    ASSERT_STREQ(ReportNodes()[pesticides].Text, "Pesticider");
    const std::string period = std::to_string(form->Session.CurrentPeriodId);
    const std::string lines = "FROM tbl_pesticider_beh_index_detail WHERE f_pbd_per_id = " + period;
    ASSERT_GT(Scalar(*form, "SELECT count(*) " + lines), 0);
    const std::string stored =
        "SELECT f_pbk_samlet_areal_bedrift_ha FROM tbl_pesticider_beh_index_kons WHERE f_pbk_per_id = " +
        period;
    const char* const areas[] = {"123.45", "67.89"};
    std::size_t k = 0;
    for (const TWriter& c : Writers(*form)) {
        SCOPED_TRACE(c.writer);
        PrintToPdf(*form, {pesticides}, root / "foer.pdf");
        const std::string before = PrintToPdf(*form, {pesticides}, root / "igen.pdf");
        std::string printed = areas[k++];
        std::replace(printed.begin(), printed.end(), '.', ',');
        ASSERT_EQ(before.find(printed), std::string::npos);

        c.write("UPDATE tbl_pesticider_beh_index_detail SET f_pbd_areal_ha = " + std::string(areas[k - 1]) +
                " WHERE f_pbd_id = (SELECT max(f_pbd_id) " + lines + ")");
        const std::string after = PrintToPdf(*form, {pesticides}, root / "efter.pdf");
        EXPECT_NE(after.find(printed), std::string::npos) << after;
        EXPECT_DOUBLE_EQ(Scalar(*form, stored), Scalar(*form, "SELECT sum(f_pbd_areal_ha) " + lines));
    }
    EXPECT_TRUE(log.empty()) << log.front();
}

// A period whose deposition page was never opened has no rates row: printing "Energi" (which
// opens the area row and so makes the rates from the municipality) still computes the
// deposition on the period's cultivated area, as the page does.
TEST_F(PrintCommand, EnergyOnAPeriodWithoutDepositionRatesKeepsTheDeposition) {
    TDAODatabase& db = form->dmEvMain()->dbEvEjendom;
    const std::string period = std::to_string(form->Session.CurrentPeriodId);
    db.Execute("DELETE FROM tbl_deposition WHERE f_ded_per_id = " + period);
    auto deposition = [&] {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT f_vak_deposition_n, f_vak_deposition_p, f_vak_deposition_k, f_vak_deposition_mg, "
                 "f_vak_deposition_s FROM tbl_vanding_kons WHERE f_vak_per_id = " + period);
        q.Open();
        std::vector<int64_t> kg;
        for (int i = 0; i < q.FieldCount(); ++i) {
            kg.push_back(q.Fields(i).AsInteger());
        }
        return kg;
    };
    const std::vector<int64_t> before = deposition();
    ASSERT_EQ(before.at(0), 1500);
    kvtest::TempFolder out{"kv_evprint_"};
    const int energy = 24;
    ASSERT_STREQ(ReportNodes()[energy].Text, "Energi");
    PrintToPdf(*form, {energy}, out / "energi.pdf");
    EXPECT_EQ(deposition(), before);
    if (report::PopplerAvailable()) {
        const std::string text = PrintToPdf(*form, {15, 16}, out / "n.pdf");
        EXPECT_NE(text.find("23.810"), std::string::npos) << text;
    }
}

} // namespace
} // namespace kv
