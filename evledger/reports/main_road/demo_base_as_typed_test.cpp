// The demo base is what typing gives: every figure it stores is what the program stores once its
// pages are opened, and its stock lines carry on from the year before as the carry-over links them.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_menu_item.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {
namespace {

class DemoBaseAsTyped : public EvledgerMainRoad {
protected:
    TDAODatabase& Property() { return form->dmEvMain()->dbEvEjendom; }
    Variant Scalar(const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&Property());
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? Variant() : q.Fields(0).Value();
    }
    int PeriodOf(int year) {
        return int(Scalar("SELECT f_per_id FROM tbl_periode WHERE f_per_periode_start = '" + std::to_string(year) +
                          "-01-01 00:00:00'")
                       .AsInt());
    }
    void UsePeriod(int year) {
        form->SetCurrentPeriod(PeriodOf(year), EncodeDate(year, 1, 1), EncodeDate(year, 12, 31));
        form->BannerPages()->setCurrentIndex(0);
        QCoreApplication::processEvents();
    }
    TfrmRegistreringData& Registration() {
        auto* registration = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
        EXPECT_NE(registration, nullptr);
        return *registration->DataPage();
    }
    // The user picks the area's node and clicks into its page, which opens its datasets (a grid
    // page becomes the main window's active page).
    void OpenPage(int node, bool gridPage = true) {
        SCOPED_TRACE(AreaNodes()[std::size_t(node)].Text);
        TfrmRegistreringData& data = Registration();
        ASSERT_TRUE(data.SelectNode(node));
        QCoreApplication::processEvents();
        QWidget* page = data.Page().Form;
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() / 2));
        QCoreApplication::processEvents();
        if (gridPage) {
            ASSERT_NE(form->ActiveDetailForm(), nullptr);
        }
    }
    int NodeOf(const char* module) {
        for (int node = 0; node < AreaNodeCount; ++node) {
            if (std::strcmp(AreaNodes()[std::size_t(node)].Module, module) == 0) {
                return node;
            }
        }
        ADD_FAILURE() << module;
        return 0;
    }
    // Every area page of the period opened and left.
    void OpenEveryPage(int year) {
        UsePeriod(year);
        for (int node = 0; node < AreaNodeCount; ++node) {
            if (AreaNodes()[std::size_t(node)].PageKind >= 0) {
                ASSERT_NO_FATAL_FAILURE(OpenPage(node, false));
            }
        }
        ASSERT_TRUE(Registration().SelectNode(0)); // a group: the last page closes
        QCoreApplication::processEvents();
    }
};

TEST_F(DemoBaseAsTyped, EveryStoredFigureIsWhatOpeningItsPagesStores) {
    const auto before = PropertyRows();
    for (int year : {2003, 2004, 2003, 2004}) {
        ASSERT_NO_FATAL_FAILURE(OpenEveryPage(year));
    }
    const auto after = PropertyRows();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [table, rows] : after) {
        EXPECT_EQ(rows, before.at(table)) << table;
    }
}

// The user answers "Ja" to the carry-over's question.
class DemoStockCarry : public DemoBaseAsTyped {
protected:
    DemoStockCarry() { answerQuestions = true; }
};

// 2004's stocks at the start are 2003's at the end: carrying them over again (twice) updates the
// lines carried before, and a manure stock arrives in whole tonnes (110,4 t as 110 t).
TEST_F(DemoStockCarry, CarryingTheStocksAgainUpdatesTheCarriedLines) {
    Property().Execute("UPDATE tbl_salg_beh_org_goedn_detail SET f_sod_slut_beholdn_ton = 110.4 WHERE f_sod_per_id = " +
                       std::to_string(PeriodOf(2003)));
    UsePeriod(2004);
    const char* const stockPages[] = {"TdmSalgBeholdningAfgroeder", "TdmSalgBeholdningGrovfoder",
                                      "TdmSalgBeholdningOrganinskGoedning"};
    ASSERT_NO_FATAL_FAILURE(OpenPage(NodeOf(stockPages[0])));
    for (int round = 0; round < 2; ++round) {
        form->Action("actMainFunkOpdaterBeholdninger")->Click();
        QCoreApplication::processEvents();
    }
    for (const char* module : stockPages) {
        ASSERT_NO_FATAL_FAILURE(OpenPage(NodeOf(module)));
    }
    ASSERT_TRUE(Registration().SelectNode(0));
    QCoreApplication::processEvents();
    const std::string y2004 = std::to_string(PeriodOf(2004));
    struct TStock {
        const char* table;
        const char* period;
        const char* startN;
        int64_t kgN;
    };
    for (const TStock& s : {TStock{"tbl_salg_beh_afgroede", "f_sa", "f_sak_beholdn_start_kg_n", 4000},
                            TStock{"tbl_salg_beh_grovfoder", "f_sg", "f_sgk_start_beholdn_kg_n", 2000},
                            TStock{"tbl_salg_beh_org_goedn", "f_so", "f_sok_husdg_start_beh_kg_n", 550}}) {
        SCOPED_TRACE(s.table);
        EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM ") + s.table + "_detail WHERE " + s.period + "d_per_id = " +
                         y2004)
                      .AsInt(),
                  1);
        EXPECT_EQ(Scalar(std::string("SELECT ") + s.startN + " FROM " + s.table + "_kons WHERE " + s.period +
                         "k_per_id = " + y2004)
                      .AsInt(),
                  s.kgN);
    }
    EXPECT_DOUBLE_EQ(
        Scalar("SELECT f_sod_start_beholdn_ton FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = " + y2004)
            .AsFloat(),
        110.0);
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("spørgsmål: Du kan hente slutbeholdninger", 0) == 0; }),
              2);
}

} // namespace
} // namespace kv
