// Two print jobs in one process with an input of the sections changed in between: the figures of
// every norm table, the lines of the property, the current period. The second job stores and
// prints what a process started cold on the same files stores and prints: nothing the first job
// read, computed or left open stands for the second once what it was made from changed.
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "evledger/norms/pages/frm_normer.h"
#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_page_book.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/show_active.h"
#include "menu/demo_base_folder.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/report/golden/golden_pages.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct TColumn {
    std::string name;
    bool real = false;
};

std::vector<std::string> Strings(SqliteDatabase& db, const std::string& sql) {
    SqliteStatement q(db, sql);
    std::vector<std::string> out;
    while (q.Step()) {
        out.emplace_back(q.ColumnText(0));
    }
    return out;
}

// The file's tables whose names match.
std::vector<std::string> Tables(SqliteDatabase& db, const std::regex& name) {
    std::vector<std::string> tables;
    for (const std::string& t :
         Strings(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        if (std::regex_match(t, name)) {
            tables.push_back(t);
        }
    }
    return tables;
}

// The table's columns as the file declares them, every one with its kind of number; a column
// that holds no number is left out.
std::vector<TColumn> NumberColumns(SqliteDatabase& db, const std::string& table) {
    SqliteStatement q(db, "SELECT name, lower(type) FROM pragma_table_info('" + table + "')");
    std::vector<TColumn> columns;
    while (q.Step()) {
        const std::string type(q.ColumnText(1));
        const bool real = type.find("double") != std::string::npos ||
                          type.find("real") != std::string::npos || type.find("float") != std::string::npos;
        if (real || type.find("int") != std::string::npos) {
            columns.push_back({std::string(q.ColumnText(0)), real});
        }
    }
    return columns;
}

// "x = x * factor" for the column, a whole number staying whole.
std::string Scaled(const TColumn& c, const char* factor) {
    const std::string product = c.name + " * " + factor;
    return c.name + " = " + (c.real ? product : "CAST(round(" + product + ") AS INTEGER)");
}

// Every figure of every norm table a tenth larger, as a norm delivery or the norm administrator
// changes them: the ids, levels, codes, group and climate numbers stay.
int ChangeEveryNormFigure(const fs::path& normFile) {
    SqliteDatabase db(normFile, SqliteOpenMode::ExistingOnly, 5000);
    const std::regex figure(".*(_kg|pct|_pr_).*");
    int tables = 0;
    for (const std::string& table : Tables(db, std::regex("tbl_norm_.*"))) {
        std::string set;
        for (const TColumn& c : NumberColumns(db, table)) {
            if (c.name.ends_with("_id") || !(c.real || std::regex_match(c.name, figure))) {
                continue;
            }
            set += (set.empty() ? "" : ", ") + Scaled(c, "1.1");
        }
        if (!set.empty()) {
            db.Exec("UPDATE " + table + " SET " + set);
            tables += db.Changes() > 0 ? 1 : 0;
        }
    }
    return tables;
}

// Every amount of every line of the period twice what it was, as another program changes them: the
// areas, counts, quantities, stocks and consumptions; contents, codes and levels stay.
int ChangeEveryAmountOfThePeriod(const fs::path& propertyFile, int period) {
    SqliteDatabase db(propertyFile, SqliteOpenMode::ExistingOnly, 5000);
    const std::regex amount(
        ".*(maengde|mgd|maegde|antal|areal|_ha$|kwh|_m3$|forbrug|beholdn|_kg$|_ton$|_fe$).*");
    const std::regex notAmount(".*(_id$|niveau|enhed|gruppe|aar|pct|_pr_).*");
    int tables = 0;
    for (const std::string& table : Tables(db, std::regex("tbl_(?!xferev|periode$|valgte).*"))) {
        if (table.ends_with("_kons")) {
            continue;
        }
        std::string set, periodColumn;
        for (const TColumn& c : NumberColumns(db, table)) {
            if (c.name.ends_with("_per_id") || c.name.ends_with("_periode_id")) {
                periodColumn = c.name;
            } else if (std::regex_match(c.name, amount) && !std::regex_match(c.name, notAmount)) {
                set += (set.empty() ? "" : ", ") + Scaled(c, "2");
            }
        }
        if (!set.empty() && !periodColumn.empty()) {
            db.Exec("UPDATE " + table + " SET " + set + " WHERE " + periodColumn + " = " +
                    std::to_string(period));
            tables += db.Changes() > 0 ? 1 : 0;
        }
    }
    return tables;
}

struct TChange {
    const char* name;
    // Changes the input while the program runs on the base folder.
    std::function<void(const fs::path& base, TfrmEvMain& form)> change;
    // What a cold process does before its job: the user's part of the change.
    std::function<void(TfrmEvMain& form)> alsoCold;
};

void PrintTo(const TChange& change, std::ostream* os) {
    *os << change.name;
}

// Alt+F7 on the registration page: "Foregående periode".
void PreviousPeriod(TfrmEvMain& form) {
    const int before = form.Session.CurrentPeriodId;
    kvtest::ShowAndWaitActive(&form);
    form.BannerPages()->setCurrentIndex(0);
    kvtest::GridUser::Settle();
    QTest::keyClick(&form, Qt::Key_F7, Qt::AltModifier);
    kvtest::GridUser::Settle();
    EXPECT_NE(form.Session.CurrentPeriodId, before) << "the demo farm's earlier period is chosen";
}

class ChangedBetweenJobs : public EvledgerMainRoad, public ::testing::WithParamInterface<TChange> {};

TEST_P(ChangedBetweenJobs, TheSecondJobStoresAndPrintsWhatAColdProcessDoes) {
    if (!report::PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    }
    const TChange& change = GetParam();
    const std::string first = PrintToPdf(*form, WholeAccounts(), root / "foerst.pdf");
    ASSERT_NE(first.find("Tilført til marken i alt"), std::string::npos) << first;
    ASSERT_NO_FATAL_FAILURE(change.change(base, *form));

    // The property file as the second job finds it, for the cold process.
    const fs::path work = form->dmEvMain()->WorkPropertyDbName;
    const fs::path asChanged = root / "Ev.MDB.aendret";
    fs::copy_file(work, asChanged);
    const std::string second = PrintToPdf(*form, WholeAccounts(), root / "anden.pdf");
    const TRows storedSecond = Figures(PropertyRows());
    EXPECT_NE(second, first) << "the change shows in the accounts";
    EXPECT_TRUE(log.empty()) << log.front();

    const fs::path store = base / "ejendom" / DemoMemberNumber / "EvLedger" / "Ev.MDB";
    EndEvledger();
    fs::remove(work);
    fs::copy_file(asChanged, store, fs::copy_options::overwrite_existing);
    ASSERT_NO_FATAL_FAILURE(StartEvledger());
    if (change.alsoCold) {
        ASSERT_NO_FATAL_FAILURE(change.alsoCold(*form));
    }
    const std::string cold = PrintToPdf(*form, WholeAccounts(), root / "kold.pdf");
    ExpectSameFigures(storedSecond, Figures(PropertyRows()), "stored by the second job and by a cold one");
    EXPECT_EQ(second, cold);
    EXPECT_TRUE(log.empty()) << log.front();
}

const TChange Changes[] = {
    {"EveryNormTable",
     [](const fs::path& base, TfrmEvMain&) {
         EXPECT_GE(ChangeEveryNormFigure(base / "normer" / "EvLedger" / "Ev_NORM.MDB"), 17);
     },
     {}},
    {"ThePropertysLines",
     [](const fs::path&, TfrmEvMain& form) {
         EXPECT_GT(
             ChangeEveryAmountOfThePeriod(form.dmEvMain()->WorkPropertyDbName, form.Session.CurrentPeriodId),
             20);
     },
     {}},
    {"TheCurrentPeriod", [](const fs::path&, TfrmEvMain& form) { PreviousPeriod(form); }, PreviousPeriod},
};

INSTANTIATE_TEST_SUITE_P(Inputs, ChangedBetweenJobs, ::testing::ValuesIn(Changes),
                         [](const ::testing::TestParamInfo<TChange>& c) {
                             return std::string(c.param.name);
                         });

// The demo user is the norm administrator, who edits the national norm rows on "Tabeller".
class NormAdministrator : public EvledgerMainRoad {
protected:
    void PrepareBase() override {
        std::ofstream ini(base / "evledger" / "evledger.ini", std::ios::binary);
        ini << "[Roller]\r\nnormadministrator=" << DemoUserInitials << "\r\n";
    }
    // The row's cell of field in the table item of the crop norms' chooser, typed over.
    void TypeIntoCropNorm(const QString& table, int dataNo, const std::string& field, const QString& text) {
        kvtest::ShowAndWaitActive(form);
        form->BannerPages()->setCurrentIndex(1);
        kvtest::GridUser::Settle();
        auto* tables = qobject_cast<TfrmNormer*>(form->PageForm(1));
        ASSERT_NE(tables, nullptr);
        tables->nbNormer->SelectByKvIndex(1);
        kvtest::GridUser::Settle();
        TfrmNormerSide& crops = *tables->CropPage();
        const int item = crops.cbxNormer->findText(table);
        ASSERT_GE(item, 0);
        crops.cbxNormer->setFocus();
        while (crops.cbxNormer->currentIndex() != item) {
            QTest::keyClick(crops.cbxNormer,
                            crops.cbxNormer->currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
            kvtest::GridUser::Settle();
        }
        auto* page = qobject_cast<TKvChildDetailForm*>(crops.Grid());
        ASSERT_NE(page, nullptr);
        int column = 0;
        for (int c = 1; const TField* f = page->ColumnField(c); ++c) {
            column = f->FieldName() == field ? c : column;
        }
        ASSERT_GT(column, 0) << field;
        kvtest::GridUser user(*page->grdChildDetail());
        ASSERT_TRUE(user.Click(dataNo, column));
        user.TypeOver(text);
        // The row is left: it is stored.
        user.Press(dataNo < page->RowRecordCount() ? Qt::Key_Down : Qt::Key_Up);
    }
};

// The seed N of "Vinterhvede, udsæd" changed from 19 to 23 g per kg dry matter on "Tabeller" after a
// print, the seed page never opened: the next job stores and prints the 9.288 kg at 85 % dry
// matter with it, 182 kg N, and the farm's N supplied and surplus with them.
TEST_F(NormAdministrator, ASeedNormChangedOnTheTablesPageCountsInTheNextJob) {
    if (!report::PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    }
    const std::vector<int> farmGateN = JobOf(8);
    const std::string before = PrintToPdf(*form, farmGateN, root / "foer.pdf");
    ASSERT_EQ(FiguresOf(before, "", "Udsæd"), (std::vector<std::string>{"135", "150"}));
    ASSERT_NO_FATAL_FAILURE(TypeIntoCropNorm("Udsæd", 1, "f_uds_gr_n_pr_kg_ts", "23"));
    const std::string norm = "SELECT f_uds_gr_n_pr_kg_ts FROM tbl_norm_udsaed WHERE f_uds_id = 1";
    TDAOQuery q;
    q.SetDatabase(&form->dmEvMain()->dbEvNormer);
    q.SetSQL(norm);
    q.Open();
    ASSERT_EQ(q.Fields(0).AsFloat(), 23.0) << "the norm row is stored";
    q.Close();

    const std::string after = PrintToPdf(*form, farmGateN, root / "efter.pdf");
    EXPECT_EQ(FiguresOf(after, "", "Udsæd"), (std::vector<std::string>{"135", "182"}));
    EXPECT_EQ(FiguresOf(after, "", "Tilført til bedriften i alt"),
              (std::vector<std::string>{"27.285", "30.182"}));
    EXPECT_EQ(FiguresOf(after, "", "Kvælstofoverskud, kg N i alt"),
              (std::vector<std::string>{"8.725", "10.582"}));
    q.SetSQL("SELECT f_kuk_udbragt_mgd_kg_n FROM tbl_koeb_beh_udsaed_kons WHERE f_kuk_per_id = " +
             std::to_string(form->Session.CurrentPeriodId));
    q.SetDatabase(&form->dmEvMain()->dbEvEjendom);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 182);
    EXPECT_TRUE(log.empty()) << log.front();
}

} // namespace
} // namespace kv
