// Evledger in the test's own process on a fresh demo base folder.
#include "evledger/reports/main_road/evledger_main_road_fixture.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "evledger/registration/pages/livestock_page.h"
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/report_tree.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/core/suite_config.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/show_active.h"
#include "framework/testing/when_shown.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_query.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/registry.h"
#include "tools/kvdemobase/evledger_demo_data.h"

namespace kv {

namespace fs = std::filesystem;

// Works on its own copy, so the caller's rows stay whole. The index operator adds an empty
// tbl_diverse when the map has none, so both sides of a comparison must pass through here, or
// their table counts can differ.
TRows Figures(TRows rows) {
    rows.erase("tbl_valgte_udskrifter");
    rows.erase("sqlite_sequence");
    // Only the rows that hold the stored period choice go; the table's other rows still count as
    // figures.
    std::erase_if(rows["tbl_diverse"],
                  [](const std::string& row) { return row.find("VALGT_UDSKRIFT_PERIODE") != std::string::npos; });
    return rows;
}

// Blanks the values but keeps the column names: a row's "f_uhk_udn_krav_a=12.5" becomes
// "f_uhk_udn_krav_a=". A value ends at the first whitespace, and a column whose name goes on with
// other than small letters and underscores is left as it is.
TRows WithoutRequirements(TRows rows) {
    const std::regex requirement("(f_uhk_udn_krav_[a-z_]+=)\\S*");
    for (std::string& row : rows["tbl_udbr_husdyrgoedn_kons"]) {
        row = std::regex_replace(row, requirement, "$1");
    }
    return rows;
}

// Rows are compared in order, so both maps must be read with the same sorting, as PropertyRows
// does. A failure prints both lists of the table in full.
void ExpectSameFigures(const TRows& now, const TRows& stored, const char* when) {
    ASSERT_EQ(now.size(), stored.size()) << when;
    // Equal counts do not prove equal names: at() throws for a table that stored lacks, which ends
    // the test as failed.
    for (const auto& [table, rows] : now) {
        EXPECT_TRUE(rows == stored.at(table)) << table << " " << when << ":\n"
                                               << ::testing::PrintToString(rows) << "\nstored:\n"
                                               << ::testing::PrintToString(stored.at(table));
    }
}

// The search runs from the heading to the end of the text and does not stop at the next heading,
// so a label missing from its own section can be found in a later one. A missing heading and a
// missing label both give an empty list.
std::vector<std::string> FiguresOf(const std::string& text, const std::string& heading, const std::string& label) {
    const std::size_t at = text.find(heading);
    if (at == std::string::npos) {
        return {};
    }
    std::istringstream lines(text.substr(at + heading.size()));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        // Leading blanks are skipped and the label need only begin the line. What follows is split
        // at whitespace: "23.810  75" after the label gives two figures, kept as text with their
        // separators.
        if (start != std::string::npos && line.compare(start, label.size(), label) == 0) {
            std::istringstream figures(line.substr(start + label.size()));
            std::vector<std::string> out;
            for (std::string figure; figures >> figure;) {
                out.push_back(figure);
            }
            return out;
        }
    }
    return {};
}

void WithOrderingDialog(TfrmEvMain& form, const std::function<void(TfrmUdskriftBestilBasis&)>& answer,
                        const std::function<void()>& order) {
    bool answered = false;
    // The answer must be in place before the command is given, because the command returns only
    // when the dialog's modal loop has ended.
    kvtest::WhenShown(
        "TfrmUdskriftBestilBasis",
        [&](QWidget* window) {
            auto* dialog = qobject_cast<TfrmUdskriftBestilBasis*>(window);
            // A failed assertion here leaves only this lambda; answered then stays false and the
            // check at the end reports it too.
            ASSERT_NE(dialog, nullptr);
            answer(*dialog);
            answered = true;
            dialog->btnAnnuller->Click();
        },
        std::chrono::seconds(90));
    if (order) {
        order();
    } else {
        TKvMenuItem* print = form.Action("actMainHovedmenuUdskriv");
        ASSERT_NE(print, nullptr);
        print->trigger();
    }
    EXPECT_TRUE(answered);
}

// A node is clicked only when its state differs from the wanted one, since a click on a ticked
// node would clear it. The image is read anew for each node, so what an earlier click did to a
// later node is taken into account.
void TickOnly(TfrmUdskriftBestilBasis& dialog, const std::vector<int>& nodes) {
    for (const TReportNode& node : ReportNodes()) {
        const int image = dialog.Tree()[node.Index].Image;
        const bool chosen = image == imgChosen || image == imgChosenGroup;
        if (chosen != (std::find(nodes.begin(), nodes.end(), node.Index) != nodes.end())) {
            dialog.ToggleNode(node.Index);
        }
    }
}

std::vector<int> WholeAccounts() {
    std::vector<int> all;
    for (const TReportNode& node : ReportNodes()) {
        all.push_back(node.Index);
    }
    return all;
}

// A negative Parent marks a node without a group, which is a job by itself. A node 5 with Parent 3
// gives {3, 5}.
std::vector<int> JobOf(int node) {
    const int group = ReportNodes()[std::size_t(node)].Parent;
    return group < 0 ? std::vector<int>{node} : std::vector<int>{group, node};
}

std::string PrintToPdf(TfrmEvMain& form, const std::vector<int>& nodes, const fs::path& pdf,
                       const std::function<void()>& order) {
    WithOrderingDialog(
        form,
        [&](TfrmUdskriftBestilBasis& dialog) {
            TickOnly(dialog, nodes);
            // The PDF choice is the last item of the printer list; PrintWholeAccountsToPdf checks
            // its text.
            dialog.cbxPrinter->SetItemIndex(dialog.cbxPrinter->count() - 1);
            // Set before the click, as the job asks for the file name while the click is still
            // running.
            dialog.AskPdfFileName = [&] { return pdf.string(); };
            dialog.btnUdskriv->Click();
        },
        order);
    std::string text;
    // The page count is not known here, so reading goes on until a page gives no text; a page
    // without text would also end it.
    for (int page = 1;; ++page) {
        const std::string one = report::PdfPageText(pdf, page);
        if (one.empty()) {
            break;
        }
        text += one;
    }
    // Two prints of the same figures must compare equal whatever the time. The pattern takes
    // digits, colons, blanks and hyphens, so "Udskrevet: 01-02-2005 10:15" becomes "Udskrevet:".
    return std::regex_replace(text, std::regex("Udskrevet: [0-9: -]+"), "Udskrevet:");
}

// Goes through the pages with clicks and keys, so the program's own handlers do the storing. A
// failed assertion returns from this method only; callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop as well.
void EvledgerMainRoad::TypeDairyCowsOf2004(const std::string& count) {
    kvtest::ShowAndWaitActive(form);
    // The banner page "Registrering": the demo farm has its municipality, so it may be chosen.
    form->BannerPages()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    auto* registration = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
    ASSERT_NE(registration, nullptr);
    TfrmRegistreringData* data = registration->DataPage();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->SelectNode(6));
    auto* page = qobject_cast<TfrmRegistreringBesaetning*>(data->Page().Form);
    ASSERT_NE(page, nullptr);
    TKvTableGrid& grid = *page->grdChildDetail();
    // A click into the grid activates the page, which opens its lines.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(40, grid.height() / 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(page->RowRecordCount(), 2) << "the demo farm's two herd lines of 2004";
    // Down from the last line opens a new one.
    grid.setFocus();
    grid.GotoRecord(2);
    grid.GotoColumn(1);
    QCoreApplication::processEvents();
    ASSERT_NE(grid.CurrentEditor(), nullptr);
    QTest::keyClick(grid.CurrentEditor(), Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(page->RowRecordCount(), 3);
    // Chooses the item of the cell's open list by its text, with the keys a user presses.
    auto choose = [&](const QString& text) {
        auto* list = qobject_cast<TKvGridDropDownListBox*>(grid.CurrentEditor());
        ASSERT_NE(list, nullptr);
        const int target = list->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        list->showPopup();
        QAbstractItemView* view = list->view();
        // One Down for each item between the current and the wanted one: from 1 to 4 takes three.
        // With nothing chosen the count starts at 0.
        for (int i = std::max(list->currentIndex(), 0); i < target; ++i) {
            QTest::keyClick(view, Qt::Key_Down);
        }
        // With nothing chosen and the first item wanted, the loop presses no key, so one Down is
        // needed before Return.
        if (list->currentIndex() < 0 && target == 0) {
            QTest::keyClick(view, Qt::Key_Down);
        }
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    choose(QStringLiteral("Malkekøer, tung race"));
    grid.GotoColumn(2);
    QCoreApplication::processEvents();
    choose(QStringLiteral("Sengestald med spalter"));
    grid.GotoColumn(3);
    QCoreApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(grid.CurrentEditor());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QString::fromStdString(count));
    // Up leaves the new line, which stores it; without it the count would still stand in the open
    // editor.
    QTest::keyClick(edit, Qt::Key_Up);
    QCoreApplication::processEvents();

}

// Ticks what is not yet ticked and clears nothing, as every section is wanted. The result stays 0
// if the dialog never comes.
int EvledgerMainRoad::PrintWholeAccountsToPdf(const fs::path& pdf) {
    int pages = 0;
    // Every section, into the PDF file; the whole job runs inside the answer.
    WithOrderingDialog(*form, [&](TfrmUdskriftBestilBasis& dialog) {
        for (const TReportNode& node : ReportNodes()) {
            const int image = dialog.Tree()[node.Index].Image;
            if (image != imgChosen && image != imgChosenGroup) {
                dialog.ToggleNode(node.Index);
            }
        }
        dialog.cbxPrinter->SetItemIndex(dialog.cbxPrinter->count() - 1);
        EXPECT_EQ(dialog.cbxPrinter->Text(), "PDF-fil");
        dialog.AskPdfFileName = [&] { return pdf.string(); };
        dialog.btnUdskriv->Click();
        // Read right after the click, when the job has run, and before the dialog is closed.
        pages = app->As<TdmUdskrifter>(EvSlot::dmUdskrifter)->Env.Job.TotalPages;
    });
    return pages;
}

// Reads through the running program's own connection, so the form must be open. The tables come
// from sqlite_master, so a new table is included without a change here.
TRows EvledgerMainRoad::PropertyRows() {
    TDAODatabase& db = form->dmEvMain()->dbEvEjendom;
    TRows all;
    const std::string prefix = "name=";
    for (const std::string& table : RowTexts(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        // Cuts "name=" in front and the one character that ends the column: a text of 16
        // characters leaves a name of 10.
        const std::string name = table.substr(prefix.size(), table.size() - prefix.size() - 1);
        // Sorting by the first column keeps the order in which rows were written from showing up
        // as a difference.
        all[name] = RowTexts(db, "SELECT * FROM \"" + name + "\" ORDER BY 1");
    }
    return all;
}

} // namespace kv
