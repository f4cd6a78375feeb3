// The "Tabeller" banner page of Evledger's main form on the demo norms: every table the three norm
// pages choose shows each row's level, national or adviser's, and the texts table each text's group,
// as the grid shows them; with a picture of the texts table.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evledger/norms/pages/frm_normer.h"
#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_page_book.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/layout_check.h"
#include "evledger/shell/dm_ev_main.h"
#include "platform/code_page.h"
#include "platform/dataset/client_data_set.h"

namespace kv {
namespace {

const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

class NormTablesShown : public EvledgerOnDemoBase, public ::testing::WithParamInterface<int> {
protected:
    // The banner page "Tabeller" with the norm page (1 crops, 2 livestock, 3 other) chosen.
    TfrmNormerSide* ShowNormPage(int kvIndex) {
        form->BannerPages()->setCurrentIndex(1);
        kvtest::GridUser::Settle();
        auto* tables = qobject_cast<TfrmNormer*>(form->PageForm(1));
        if (!tables) {
            ADD_FAILURE() << "no Tabeller page";
            return nullptr;
        }
        tables->nbNormer->SelectByKvIndex(kvIndex);
        kvtest::GridUser::Settle();
        TfrmNormerSide* pages[] = {tables->CropPage(), tables->LivestockPage(), tables->OtherPage()};
        return pages[kvIndex - 1];
    }
    // The chooser's item, taken with the keys.
    static void Choose(TfrmNormerSide& page, int item) {
        TKvComboBox& chooser = *page.cbxNormer;
        chooser.setFocus();
        for (int guard = 0; chooser.currentIndex() != item && guard < chooser.count(); ++guard) {
            QTest::keyClick(&chooser, chooser.currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
            kvtest::GridUser::Settle();
        }
    }
    // What the grid shows in the column of the look-up field for each row.
    static std::vector<std::string> ShownColumn(TKvChildDetailForm& grid, const std::string& field) {
        TKvTableGrid& table = *grid.grdChildDetail();
        std::vector<std::string> shown;
        for (int column = 1; const TField* f = grid.ColumnField(column); ++column) {
            if (f->FieldName() != field) {
                continue;
            }
            for (int dataNo = 1; dataNo <= grid.RowRecordCount(); ++dataNo) {
                bool symbolFont = false;
                shown.push_back(table.CellText(table.DataToRow(dataNo - 1), table.ColOfIdx(column - 1), symbolFont));
            }
        }
        return shown;
    }
};

// Each row's level is shown as the letter of its level: L for the demo's national norms.
TEST_P(NormTablesShown, EveryTableShowsItsRowsLevel) {
    TfrmNormerSide* page = ShowNormPage(GetParam());
    ASSERT_NE(page, nullptr);
    int shownTables = 0;
    for (int item = 0; item < page->cbxNormer->count(); ++item) {
        Choose(*page, item);
        SCOPED_TRACE(page->cbxNormer->currentText().toStdString());
        ASSERT_EQ(page->Page().ChosenIndex(), item);
        auto* grid = qobject_cast<TKvChildDetailForm*>(page->Grid());
        ASSERT_NE(grid, nullptr);
        const TField* level = page->Page().Shown()->LevelLookupField();
        if (!level || grid->RowRecordCount() == 0) {
            continue; // a table without levels, or without demo rows
        }
        ++shownTables;
        for (const std::string& letter : ShownColumn(*grid, level->FieldName())) {
            EXPECT_EQ(letter, "L");
        }
        EXPECT_EQ(ShownColumn(*grid, level->FieldName()).size(), std::size_t(grid->RowRecordCount()));
    }
    EXPECT_GT(shownTables, 0) << "the demo norms fill tables of every page";
    EXPECT_EQ(Errors(), "");
}

std::string PageName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Afgroeder", "Husdyr", "Andet"};
    return names[info.param - 1];
}

INSTANTIATE_TEST_SUITE_P(OnTheTablesPage, NormTablesShown, ::testing::Values(1, 2, 3), PageName);

using TheTextsTable = EvledgerOnDemoBase;

// The texts table shows each text's group by its name, and its picture shows both columns filled.
TEST_F(TheTextsTable, ShowsEachTextsGroup) {
    ASSERT_TRUE(fontDpiPinned);
    form->resize(1100, 700);
    form->BannerPages()->setCurrentIndex(1);
    kvtest::GridUser::Settle();
    auto* tables = qobject_cast<TfrmNormer*>(form->PageForm(1));
    ASSERT_NE(tables, nullptr);
    tables->nbNormer->SelectByKvIndex(3);
    kvtest::GridUser::Settle();
    TfrmNormerSide* other = tables->OtherPage();
    ASSERT_NE(other, nullptr);
    const int texts = other->cbxNormer->findText("Tekster");
    ASSERT_GE(texts, 0);
    other->cbxNormer->setFocus();
    while (other->cbxNormer->currentIndex() < texts) {
        QTest::keyClick(other->cbxNormer, Qt::Key_Down);
        kvtest::GridUser::Settle();
    }
    auto* grid = qobject_cast<TKvChildDetailForm*>(other->Grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->RowRecordCount(), 0);
    TKvTableGrid& table = *grid->grdChildDetail();
    int groupColumn = 0;
    for (int column = 1; const TField* f = grid->ColumnField(column); ++column) {
        if (f->FieldName() == "lf_tek_gruppe") {
            groupColumn = column;
        }
    }
    ASSERT_GT(groupColumn, 0);
    // Each row's group as the norm database names it.
    TClientDataSet& rows = other->Page().Shown()->cds;
    rows.First();
    for (int dataNo = 1; dataNo <= grid->RowRecordCount(); ++dataNo, rows.Next()) {
        const Variant group = Query(form->dmEvMain()->dbEvNormer,
                                    "SELECT f_teg_tekst FROM tbl_norm_tekstgruppe WHERE f_teg_id = :p1",
                                    {rows.FieldByName("f_tek_teg_id").Value()});
        ASSERT_FALSE(group.IsNull()) << rows.FieldByName("f_tek_tekst").AsString();
        bool symbolFont = false;
        EXPECT_EQ(table.CellText(table.DataToRow(dataNo - 1), table.ColOfIdx(groupColumn - 1), symbolFont),
                  group.AsString())
            << rows.FieldByName("f_tek_tekst").AsString();
    }
    kvtest::SaveCheckedPicture(form, KV_EV_REPORTS_RENDER, "evledger_tabeller_tekster.png", {}, 4);
}

} // namespace
} // namespace kv
