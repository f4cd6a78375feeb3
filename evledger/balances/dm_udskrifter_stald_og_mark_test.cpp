#include "evledger/balances/dm_udskrifter_stald_og_mark.h"

#include <gtest/gtest.h>

#include "evledger/balances/balance_fixture_test_support.h"
#include "evledger/registration/job_refreshes.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/date_time.h"

namespace kv {
namespace {

class BalanceEngineTest : public BalanceFixture {
protected:
    // The period ids of the engine's datasets and of the livestock-line sums, in row order.
    std::vector<int> Ids(TDataSet& ds) {
        std::vector<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            ids.push_back(int(ds.FieldByName("f_per_id").AsInteger()));
        }
        return ids;
    }
};

TEST_F(BalanceEngineTest, TheWorkedExampleThroughTheDatasets) {
    WorkedExample(period1);
    WorkedNorms();
    TdmUdskrifterStaldOgMark& e = *engine;
    e.OpenDataSets();
    EXPECT_EQ(e.HusdyrgoedningAbDyr(1), 15200);
    EXPECT_DOUBLE_EQ(e.HusdyrgoedningAbDyrPrDE(1), 152.0);
    EXPECT_EQ(e.HusdyrgoedningAfsatUnderGraesning(1), 3040);
    EXPECT_EQ(e.StaldOgLagertab(1), 3040);
    EXPECT_EQ(e.HusdyrgoedningAbLager(1), 9420);
    EXPECT_EQ(e.HusdyrgoedningAbLagerPrDE(1), 94);
    EXPECT_EQ(e.HusdyrgoedningUdbragt(1), 8320);
    EXPECT_EQ(e.TilfoertMarkenIalt(1), 23810);
    EXPECT_EQ(e.AfgroederProduceret(1), 16300);
    EXPECT_EQ(e.Overskud(1), 7510);
    EXPECT_DOUBLE_EQ(e.OverskudPrHa(1), 75.1);
    EXPECT_DOUBLE_EQ(e.NaeringsstofeffektivitetHusdyr(1), 24.0);
    EXPECT_DOUBLE_EQ(e.ReftalPrDE(1), 104.0);
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 72.0);
    EXPECT_EQ(e.PeriodeId(1), period1);
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravHusdyrgoedning(e.PeriodeId(1)), 70.0);
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravAndenOrgGoedning(e.PeriodeId(1)), 0.0);
    EXPECT_EQ(e.AegSolgt(1), MissingInt);
    EXPECT_EQ(e.DyrSolgt(1), 2000);
    std::string text;
    e.PeriodeSlutTekst(1, text);
    EXPECT_EQ(text, "31-12-2004");
    e.PeriodeStartTekst(2, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(e.PeriodeStartDato(1), EncodeDate(2004, 1, 1));
    EXPECT_EQ(e.PeriodeSlutDato(3), 0);
    EXPECT_EQ(e.PeriodeId(2), 0);

    // One period only: rows 2 and 3 are absent.
    for (int row : {2, 3}) {
        EXPECT_EQ(e.HusdyrgoedningAbLager(row), MissingInt);
        EXPECT_EQ(e.AndenOrganiskGoedningUdbragt(row), 0);
        EXPECT_EQ(e.TilfoertMarkenIalt(row), 0);
        EXPECT_EQ(e.Overskud(row), 0);
        EXPECT_TRUE(IsMissingFloat(e.ReftalPrDE(row)));
        EXPECT_TRUE(IsMissingFloat(e.ReftalStaldPrDE(row)));
    }
    // Another nutrient reads its own columns: P has none here.
    e.SetNaeringsstof(1);
    EXPECT_EQ(e.HusdyrgoedningAbDyr(1), MissingInt);
    EXPECT_EQ(e.StaldOgLagertab(1), MissingInt);
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravHusdyrgoedning(period1), 70.0)
        << "the stables weigh P by their N effect";
    e.SetNaeringsstof(3);
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravHusdyrgoedning(period1), 0.0);
    e.CloseDataSets();
    EXPECT_FALSE(e.cdsHusdyrart.Active());
    EXPECT_FALSE(e.cdsStaldOgLagertab.Active());
}

TEST_F(BalanceEngineTest, TheReferenceFiguresLeaveTheNormDatasetAsTheyFoundIt) {
    WorkedExample(period1);
    WorkedNorms();
    TdmUdskrifterStaldOgMark& e = *engine;
    e.OpenDataSets();
    TNormTable& norm = norms->dmNormerHusdyr.NormHusdyrartStaldsystem;
    ASSERT_FALSE(norm.cds.Active());
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 72.0);
    EXPECT_FALSE(norm.cds.Active());
    EXPECT_FALSE(e.cdsBesaetningsdata.Filtered());

    norm.SetPeriod(EncodeDate(1999, 1, 1), EncodeDate(1999, 12, 31));
    norm.cds.Open();
    EXPECT_EQ(norm.cds.RecordCount(), 0);
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 72.0);
    EXPECT_TRUE(norm.cds.Active());
    EXPECT_EQ(norm.cds.RecordCount(), 0) << "open again with its own dates";
    EXPECT_EQ(norm.qry.ParamByName("par_periode_slutdato").Value.AsDateTime(), EncodeDate(1999, 12, 31));

    // An older norm of the same pair: not valid in the period, also while the tables page shows
    // every validity.
    norm.cds.Close();
    AddNorm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 0,
            {{"f_hsasta_hsa_id", Variant::Int(1)},
             {"f_hsasta_sta_id", Variant::Int(1)},
             {"f_hsasta_kg_n_pr_de_ab_lager", Variant::Float(500)}},
            EncodeDate(1990, 1, 1), EncodeDate(1999, 12, 31));
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 72.0);
    session.TablesPageShown = true;
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 72.0);
    session.TablesPageShown = false;

    // ReftalPrDE leaves the lines filtered to the period.
    EXPECT_DOUBLE_EQ(e.ReftalPrDE(1), 104.0);
    EXPECT_TRUE(e.cdsBesaetningsdata.Filtered());
    EXPECT_EQ(e.cdsBesaetningsdata.Filter(), "f_per_id = " + std::to_string(period1));
}

// In a print job every nutrient's section asks for the livestock norms of the same periods:
// they are read once while the norm file is unchanged, a change to it is read by the next
// figure, and outside a job every figure reads them.
TEST_F(BalanceEngineTest, APrintJobReadsAPeriodsLivestockNormsOnceWhileTheNormFileIsUnchanged) {
    WorkedExample(period1);
    WorkedNorms();
    TdmUdskrifterStaldOgMark& e = *engine;
    e.OpenDataSets();
    TNormTable& norm = norms->dmNormerHusdyr.NormHusdyrartStaldsystem;
    int reads = 0;
    norm.cds.AfterOpen = [&](TDataSet&) { ++reads; };
    double changed = 0;
    {
        TJobRefreshes job;
        session.JobRefreshes = &job;
        for (int nutrient : {0, 1, 6, 0}) {
            e.SetNaeringsstof(nutrient);
            e.ReftalStaldPrDE(1);
        }
        EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 72.0);
        EXPECT_EQ(reads, 1);
        EXPECT_FALSE(norm.cds.Active()) << "left closed, as it was";

        SqliteDatabase other(dbEvNormer.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("UPDATE tbl_norm_husdyrart_tbl_norm_staldsystem SET f_hsasta_kg_n_pr_de_ab_lager = 50 "
                   "WHERE f_hsasta_hsa_id = 1");
        changed = e.ReftalStaldPrDE(1);
        EXPECT_NE(changed, 72.0);
        EXPECT_EQ(reads, 2);
        session.JobRefreshes = nullptr;
    }
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), changed) << "as read afresh";
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), changed);
    EXPECT_EQ(reads, 4);
}

// The figures of a column are read from its period once; a refresh, a filter or another
// nutrient reads it again.
TEST_F(BalanceEngineTest, AFiguresPeriodIsReadAgainOnceItsDatasetsChange) {
    WorkedExample(period1);
    WorkedNorms();
    TdmUdskrifterStaldOgMark& e = *engine;
    e.OpenDataSets();
    const int32_t before = e.HusdyrgoedningIndkoebt(1);
    SqliteDatabase other(dbEvEjendom.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
    other.Exec("UPDATE tbl_koeb_organisk_goedning_kons SET f_kok_husdg_kg_n = 1234 WHERE f_kok_per_id = " +
               std::to_string(period1));
    EXPECT_EQ(e.HusdyrgoedningIndkoebt(1), before) << "the datasets still show what they read";
    e.cdsStaldMarkUdskrift.Refresh();
    EXPECT_EQ(e.HusdyrgoedningIndkoebt(1), 1234);
    e.SetNaeringsstof(1);
    EXPECT_EQ(e.HusdyrgoedningIndkoebt(1), MissingInt) << "P has no figure here";
    e.SetNaeringsstof(0);
    EXPECT_EQ(e.HusdyrgoedningIndkoebt(1), 1234);
    e.cdsStaldMarkUdskrift.SetFilter("f_per_id = 0");
    e.cdsStaldMarkUdskrift.SetFiltered(true);
    EXPECT_EQ(e.HusdyrgoedningIndkoebt(1), MissingInt) << "the period is filtered away";
}

TEST_F(BalanceEngineTest, NormsAndHerdTotalsThatAreNotThere) {
    WorkedExample(period1);
    // Animal types the norms lack: 0 ex animal; no norm valid in the period: 0 ex storage.
    TdmUdskrifterStaldOgMark& e = *engine;
    e.OpenDataSets();
    EXPECT_DOUBLE_EQ(e.ReftalPrDE(1), 0.0);
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 0.0);
    // An unknown stable system counts 0 % in the requirement.
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravHusdyrgoedning(period1), 0.0);
    EXPECT_DOUBLE_EQ(e.NVirkningPct(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(e.NVirkningPct(2, 1), 0.0);
    e.CloseDataSets();

    // Mended: lines without herd totals have no DE, so neither reference figure can be had.
    WorkedNorms();
    EXPECT_DOUBLE_EQ(e.NVirkningPct(0, 1), 70.0);
    Exec(dbEvEjendom, "DELETE FROM tbl_besaetning_kons");
    e.OpenDataSets();
    EXPECT_TRUE(IsMissingFloat(e.AntalDE(1)));
    EXPECT_TRUE(IsMissingFloat(e.ReftalPrDE(1)));
    EXPECT_TRUE(IsMissingFloat(e.ReftalStaldPrDE(1)));
    EXPECT_EQ(e.HusdyrgoedningAbDyr(1), 15300) << "without the herd's change of 100 kg";
    // Without herd totals and bought manure the manure's requirement has no DE to divide by.
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravHusdyrgoedning(period1), 0.0);
}

TEST_F(BalanceEngineTest, BoughtOrganicFertiliserInTheRequirements) {
    WorkedExample(period1);
    WorkedNorms();
    AddNorm("tbl_norm_organisk_goedntype", "org", 7,
            {{"f_org_goedning", Variant::Text("Kyllingemøg")},
             {"f_org_n_virkning_aar1_pct", Variant::Int(40)},
             {"f_org_n_virkning_aar2_pct", Variant::Int(5)}});
    // Group 1: 10 t at 5 kg N per tonne, 25 kg N per DE (2 DE); a sum of 300 kg N at 3 kg per DE
    // (100 DE) with 50 + 20 %. Group 2: 10 t at 6 kg N, and a sum of 120 kg N with 45 + 5 %.
    Row("tbl_koeb_organisk_goedning_detail", "f_kod_per_id", period1,
        {{"f_kod_goedningsgruppe", Variant::Int(1)},
         {"f_kod_org_id", Variant::Int(7)},
         {"f_kod_indkoebt_maengde_ton", Variant::Float(10)},
         {"f_kod_kg_n_pr_ton", Variant::Float(5)},
         {"f_kod_kg_n_pr_de", Variant::Int(25)}});
    Row("tbl_koeb_organisk_goedning_sum", "f_kos_per_id", period1,
        {{"f_kos_gdg_id", Variant::Int(1)},
         {"f_kos_kg_n", Variant::Int(300)},
         {"f_kos_kg_n_pr_de", Variant::Int(3)},
         {"f_udnkrav", Variant::Float(50)},
         {"f_eftvirkkrav", Variant::Float(20)}});
    Row("tbl_koeb_organisk_goedning_detail", "f_kod_per_id", period1,
        {{"f_kod_goedningsgruppe", Variant::Int(2)},
         {"f_kod_org_id", Variant::Int(7)},
         {"f_kod_indkoebt_maengde_ton", Variant::Float(10)},
         {"f_kod_kg_n_pr_ton", Variant::Float(6)}});
    Row("tbl_koeb_organisk_goedning_sum", "f_kos_per_id", period1,
        {{"f_kos_gdg_id", Variant::Int(2)},
         {"f_kos_kg_n", Variant::Int(120)},
         {"f_udnkrav", Variant::Float(45)},
         {"f_eftvirkkrav", Variant::Float(5)}});
    TdmUdskrifterStaldOgMark& e = *engine;
    // (100 DE x 70 + 10 x 5 / 25 x 45 + 300 / 3 x 70) / (100 + 2 + 100)
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravHusdyrgoedning(period1), (7000 + 90 + 7000) / 202.0);
    // Other organic fertiliser in the lines only: no Kons total, no requirement.
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravAndenOrgGoedning(period1), 0.0);
    Exec(dbEvEjendom, "UPDATE tbl_koeb_organisk_goedning_kons SET f_kok_anden_org_goedn_kg_n = 180");
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravAndenOrgGoedning(period1), (10 * 6 * 45 + 50 * 120) / 180.0);
}

TEST_F(BalanceEngineTest, PeriodSelection) {
    // The member's periods (member 1; member 2 another in the same database).
    Exec(dbEvEjendom, "DELETE FROM tbl_periode");
    const int p2001 = AddMemberPeriod(1, EncodeDate(2001, 1, 1), EncodeDate(2001, 12, 31));
    const int p2002 = AddMemberPeriod(1, EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31));
    const int p2003 = AddMemberPeriod(1, EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
    AddMemberPeriod(1, EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31));
    session.CurrentPeriodEnd = EncodeDate(2003, 12, 31);
    TdmUdskrifterStaldOgMark& e = *engine;
    auto all = [&] {
        e.OpenDataSets();
        udskrifter->cdsNSBedriftUdskrift.Open();
        std::vector<std::vector<int>> ids = {Ids(e.cdsStaldMarkUdskrift), Ids(e.cdsStaldOgMarkUdskrift2),
                                             Ids(e.cdsBesaetningsdata),
                                             Ids(udskrifter->cdsNSBedriftUdskrift)};
        e.qryTidPaaGraes.Open();
        ids.push_back(Ids(e.qryTidPaaGraes));
        e.CloseDataSets();
        udskrifter->cdsNSBedriftUdskrift.Close();
        return ids;
    };
    const std::vector<int> expect = {p2003, p2002, p2001};
    for (const auto& ids : all()) {
        EXPECT_EQ(ids, expect);
    }

    // Another member's periods take no places (the inner choice once counted them).
    Exec(dbEvEjendom, "DELETE FROM tbl_periode WHERE f_per_id IN (:p1, :p2)",
         {Variant::Int(p2001), Variant::Int(p2002 + 2)});
    AddMemberPeriod(2, EncodeDate(2003, 1, 1), EncodeDate(2003, 6, 30));
    AddMemberPeriod(2, EncodeDate(2003, 7, 1), EncodeDate(2003, 9, 30));
    for (const auto& ids : all()) {
        EXPECT_EQ(ids, (std::vector<int>{p2003, p2002}));
    }

    // Ties at the boundary stay, the latest made first.
    const int tie = AddMemberPeriod(1, EncodeDate(2002, 7, 1), EncodeDate(2002, 12, 31));
    const int early = AddMemberPeriod(1, EncodeDate(2000, 1, 1), EncodeDate(2000, 12, 31));
    const int tie2 = AddMemberPeriod(1, EncodeDate(2000, 7, 1), EncodeDate(2000, 12, 31));
    for (const auto& ids : all()) {
        EXPECT_EQ(ids, (std::vector<int>{p2003, tie, p2002}));
    }
    Exec(dbEvEjendom, "DELETE FROM tbl_periode WHERE f_per_id = :p1", {Variant::Int(tie)});
    for (const auto& ids : all()) {
        EXPECT_EQ(ids, (std::vector<int>{p2003, p2002, tie2, early}));
    }
}

TEST_F(BalanceEngineTest, APeriodFilterLeavesTheOtherRowsAbsent) {
    // The worked example in the older period; the current one has its own feed only.
    const int current = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31));
    UsePeriod(current);
    WorkedExample(period1);
    Row("tbl_foder_opfodret_kons", "f_fok_per_id", current, {{"f_fok_kg_n", Variant::Int(777)}});
    TdmUdskrifterStaldOgMark& e = *engine;
    e.OpenDataSets();
    EXPECT_EQ(e.HusdyrgoedningAbLager(2), 9420);
    EXPECT_EQ(e.FoderOpfodret(1), 777);
    const std::string filter = "(F_PER_ID = " + std::to_string(period1) + ") ";
    for (TClientDataSet* d : {&e.cdsStaldMarkUdskrift, &e.cdsStaldOgMarkUdskrift2}) {
        d->SetFilter(filter);
        d->SetFiltered(true);
    }
    // The row left is row 1 now, and reads its own livestock sums and second row.
    EXPECT_EQ(e.PeriodeId(1), period1);
    EXPECT_EQ(e.HusdyrgoedningAfsatUnderGraesning(1), 3040);
    EXPECT_EQ(e.HusdyrgoedningAbLager(1), 9420);
    EXPECT_EQ(e.IndkoebtGrovfoderOpfodret(1), 1000);
    EXPECT_EQ(e.PeriodeId(2), 0);
    EXPECT_EQ(e.FoderOpfodret(2), MissingInt);
    EXPECT_EQ(e.IndkoebtGrovfoderOpfodret(2), MissingInt);
    EXPECT_EQ(e.TilfoertMarkenIalt(2), 0);
}

TEST_F(BalanceEngineTest, ManureExStorageOfAPeriodIsReadFreshAndLeavesTheDatasetsAsTheyWere) {
    WorkedExample(period1);
    TdmUdskrifterStaldOgMark& e = *engine;
    e.SetNaeringsstof(4);
    std::array<Variant, 7> kg = e.ManureExStorageOfPeriod(period1);
    EXPECT_EQ(kg[0].AsInt(), 9420);
    for (std::size_t i = 1; i < 7; ++i) {
        EXPECT_TRUE(kg[i].IsNull()) << i;
    }
    EXPECT_EQ(e.Naeringsstof, 4);
    EXPECT_FALSE(e.cdsStaldMarkUdskrift.Active());
    EXPECT_FALSE(e.cdsStaldOgMarkUdskrift2.Active());
    EXPECT_FALSE(e.qryTidPaaGraes.Active());

    // Open and filtered to nothing: the figure is still the period's, and the filter stays.
    e.OpenDataSets();
    e.cdsStaldMarkUdskrift.SetFilter("f_per_id = 0");
    e.cdsStaldMarkUdskrift.SetFiltered(true);
    Exec(dbEvEjendom, "UPDATE tbl_stroelse_kons SET f_stk_kg_n = 400 WHERE f_stk_per_id = :p1",
         {Variant::Int(period1)});
    kg = e.ManureExStorageOfPeriod(period1);
    EXPECT_EQ(kg[0].AsInt(), 9520) << "what was stored since the datasets opened";
    EXPECT_TRUE(e.cdsStaldMarkUdskrift.Active());
    EXPECT_TRUE(e.cdsStaldMarkUdskrift.Filtered());
    EXPECT_EQ(e.cdsStaldMarkUdskrift.RecordCount(), 0);
    EXPECT_TRUE(e.cdsStaldOgMarkUdskrift2.Active());
    // A period that is not among the rows has none.
    for (const Variant& v : e.ManureExStorageOfPeriod(period1 + 1000)) {
        EXPECT_TRUE(v.IsNull());
    }
}

TEST_F(BalanceEngineTest, MarkersReadAsNoValueAndOversizedValuesAreRefused) {
    WorkedExample(period1);
    Exec(dbEvEjendom, "UPDATE tbl_salg_maelk_kons SET f_smk_kg_n = :p1", {Variant::Int(MissingInt)});
    Exec(dbEvEjendom, "UPDATE tbl_areal SET f_are_dyrket_ha = :p1", {Variant::Float(MissingFloat)});
    TdmUdskrifterStaldOgMark& e = *engine;
    e.OpenDataSets();
    EXPECT_EQ(e.MaelkSolgt(1), MissingInt);
    EXPECT_EQ(e.HusdyrgoedningAbDyr(1), 15200 + 3000);
    EXPECT_TRUE(IsMissingFloat(e.DyrketAreal(1)));
    EXPECT_TRUE(IsMissingFloat(e.OverskudPrHa(1)));
    e.CloseDataSets();
    // A total that no 32-bit figure holds is refused by name as the datasets open, not cut.
    Exec(dbEvEjendom, "UPDATE tbl_salg_maelk_kons SET f_smk_kg_n = 4294970296");
    try {
        e.OpenDataSets();
        FAIL() << "read a cut value";
    } catch (const EDatabaseError& err) {
        EXPECT_NE(std::string(err.what()).find("f_smk_kg_n"), std::string::npos) << err.what();
    }
}

TEST_F(BalanceEngineTest, BadInputReachesTheCallerWithSqlitesMessageAndNothingIsWritten) {
    WorkedExample(period1);
    WorkedNorms();
    TdmUdskrifterStaldOgMark& e = *engine;
    Exec(dbEvNormer, "DROP TABLE tbl_norm_husdyrart");
    const std::string before = PropertyFileBytes();
    try {
        e.OpenDataSets();
        FAIL() << "opened without the animal types";
    } catch (const EDAOError& err) {
        EXPECT_NE(std::string(err.what()).find("no such table: tbl_norm_husdyrart"), std::string::npos)
            << err.what();
    }
    e.CloseDataSets();
    Exec(dbEvNormer, "DROP TABLE tbl_norm_staldsystem");
    EXPECT_THROW(e.UdnyttelseskravHusdyrgoedning(period1), EDAOError);
    EXPECT_DOUBLE_EQ(e.UdnyttelseskravAndenOrgGoedning(period1), 0.0);
    // A norm database that is not open.
    dbEvNormer.Close();
    EXPECT_THROW(e.NVirkningPct(1, 7), EDAOError);
    EXPECT_EQ(PropertyFileBytes(), before);
    // A refused query on the property database.
    Exec(dbEvEjendom, "ALTER TABLE tbl_stroelse_kons RENAME TO tbl_stroelse_gammel");
    const std::string renamed = PropertyFileBytes();
    try {
        e.ManureExStorageOfPeriod(period1);
        FAIL() << "read without the bedding totals";
    } catch (const EDAOError& err) {
        EXPECT_NE(std::string(err.what()).find("no such table: tbl_stroelse_kons"), std::string::npos)
            << err.what();
    }
    EXPECT_FALSE(e.cdsStaldMarkUdskrift.Active());
    EXPECT_EQ(PropertyFileBytes(), renamed) << "the engine wrote nothing";
}

} // namespace
} // namespace kv
