// The demo farm's property on the demo norm set: the areas' own totals are the worked example's,
// and the balances read the worked example's figures from them.
#include "evledger/demo/demo_property.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/demo/worked_example.h"
#include "evledger/normdemo/ev_norm_demo.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_besaetning.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Builds a fresh norm database and demo property for each test and opens both. The tests read
// stored figures by SQL through Scalar, or put the program's own modules on the two databases. A
// failed ASSERT in SetUp keeps the test body from running on half-made files.
class DemoPropertyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteEvNormDemo(
            dir / "Ev_NORM.MDB", std::filesystem::path(KV_DEMODATA_DIR) / "evledger" / "ev_norm.demo", error))
            << error;
        // The norm database has to exist by now, since the property's lines are typed against its
        // rows. The folder "ejendom" is created by WriteDemoProperty.
        ASSERT_TRUE(WriteDemoProperty(dir / "ejendom" / "Ev.MDB", dir / "Ev_NORM.MDB", error)) << error;
        property.DatabaseName = dir / "ejendom" / "Ev.MDB";
        property.Open();
        norms.DatabaseName = dir / "Ev_NORM.MDB";
        norms.Open();
    }
    // The first field of the first row, or an empty Variant when there is no row. Further rows are
    // ignored, so the query must single out the one wanted.
    Variant Scalar(const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&property);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? Variant() : q.Fields(0).Value();
    }
    // Finds the period by its start as text, which works because AddPeriod starts each demo period
    // on 1 January at midnight.
    int PeriodOf(int year) {
        return int(Scalar("SELECT f_per_id FROM tbl_periode WHERE f_per_periode_start = '" +
                          std::to_string(year) + "-01-01 00:00:00'")
                       .AsInt());
    }

    // The program's session on the member's 2004.
    TEvSession Session2004() {
        TEvSession session;
        session.CurrentMemberId = 1;
        session.CurrentPeriodId = PeriodOf(2004);
        session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
        session.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
        return session;
    }

    // Members are destroyed in reverse order, so both databases go before the folder that holds
    // their files.
    kvtest::TempFolder dir{"kv_evdemo_"};
    TDAODatabase property{"dbEvEjendom"};
    TDAODatabase norms{"dbEvNormer"};
};

// Uses WriteWorkedExample as the source of expected values: the callback writes nothing but looks
// up each figure in the property that the registration areas filled.
TEST_F(DemoPropertyTest, TheAreasTotalsOf2004AreTheWorkedExamples) {
    const int y2004 = PeriodOf(2004);
    ASSERT_NE(y2004, 0);
    EXPECT_NE(PeriodOf(2003), 0);
    EXPECT_EQ(Scalar("SELECT f_per_forrige_sammenh_periode FROM tbl_periode WHERE f_per_id = " +
                     std::to_string(y2004))
                  .AsInt(),
              PeriodOf(2003));
    struct TLine {
        double de;
        int64_t grass;
        double loss;
    };
    std::vector<TLine> expectedLines;
    // Counts the comparisons, so that the test can't pass because the callback was hardly called.
    int checked = 0;
    WriteWorkedExample(
        y2004, [&](const std::string& table, const std::string& periodColumn, int id, const TValues& values) {
            // A period has several herd lines, so a lookup by period alone would reach only the
            // first. They are collected here and compared in order below.
            if (table == "tbl_besaetning_detail") {
                auto value = [&](const std::string& column) {
                    for (const auto& [name, v] : values) {
                        if (name == column) {
                            return v;
                        }
                    }
                    return Variant();
                };
                expectedLines.push_back({value("f_bed_antal_de").AsFloat(),
                                         value("f_bed_andel_aar_paa_graes_pct").AsInt(),
                                         value("f_bed_stald_lagertab_pct_af_n").AsFloat()});
                return;
            }
            for (const auto& [column, value] : values) {
                const Variant stored = Scalar("SELECT " + column + " FROM " + table + " WHERE " +
                                              periodColumn + " = " + std::to_string(id));
                EXPECT_TRUE(SameValue(stored, value)) << table << "." << column << ": " << stored.AsString();
                ++checked;
            }
        });
    EXPECT_GT(checked, 20);
    // The herd's lines as the livestock area stored them: DE from the count, the loss and the grazing.
    TDAOQuery q;
    q.SetDatabase(&property);
    q.SetSQL("SELECT f_bed_antal_de, f_bed_andel_aar_paa_graes_pct, f_bed_stald_lagertab_pct_af_n "
             "FROM tbl_besaetning_detail WHERE f_bed_per_id = " +
             std::to_string(y2004) + " ORDER BY f_bed_id");
    q.Open();
    // Cows come before heifers, as WriteAll types them: 51 / 0.85 = 60 DE and 100 / 2.5 = 40 DE.
    // The quotients may be off in the last binary digits, hence the small tolerance.
    for (const TLine& line : expectedLines) {
        ASSERT_FALSE(q.Eof());
        EXPECT_NEAR(q.Fields(0).AsFloat(), line.de, 1e-9);
        EXPECT_EQ(q.Fields(1).AsInteger(), line.grass);
        EXPECT_DOUBLE_EQ(q.Fields(2).AsFloat(), line.loss);
        q.Next();
    }
    // No herd line may be left over beyond the expected ones.
    EXPECT_TRUE(q.Eof());
}

TEST_F(DemoPropertyTest, TheBalancesOfTheDemoFarm) {
    TEvSession session = Session2004();
    TEvNormModules normModules(norms, session);
    TdmUdskrifterStaldOgMark e(property, norms, session, normModules.dmNormerHusdyr);
    e.OpenDataSets();
    // Index 1 is the session's period and index 2 the one before it.
    EXPECT_EQ(e.PeriodeId(1), PeriodOf(2004));
    EXPECT_EQ(e.PeriodeId(2), PeriodOf(2003));
    // In kg N from the lines typed for 2004: fertiliser 10000, seed 150, slurry spread 8320,
    // grazing 3040, fixation 800 and deposition 1500 add up to 23810.
    EXPECT_EQ(e.TilfoertMarkenIalt(1), 23810);
    EXPECT_EQ(e.Overskud(1), 7510);
    // 7510 kg spread over the 100 cultivated ha.
    EXPECT_DOUBLE_EQ(e.OverskudPrHa(1), 75.1);
    // This equals the grazing figure below only by the numbers chosen. Of 15200 kg N from the
    // animals, 40 of 100 DE on grass for half the year leave a fifth there, 3040; the 25 % loss on
    // the other 12160 is 3040 too.
    EXPECT_EQ(e.StaldOgLagertab(1), 3040);
    EXPECT_EQ(e.HusdyrgoedningAfsatUnderGraesning(1), 3040);
    EXPECT_EQ(e.HusdyrgoedningUdbragt(1), 8320);
    EXPECT_DOUBLE_EQ(e.ReftalPrDE(1), 104.0);
    EXPECT_DOUBLE_EQ(e.ReftalStaldPrDE(1), 72.0);
    // The previous year has figures of its own.
    EXPECT_GT(e.TilfoertMarkenIalt(2), 0);
    // 2003's farm lines are typed at 0.9 of 2004's, so an equal figure would mean that both
    // indexes read the same period.
    EXPECT_NE(e.TilfoertMarkenIalt(2), 23810);
}

// 142 dairy cows at 0,85 animals to one DE are 167,06 DE of cattle.
TEST_F(DemoPropertyTest, AHerdOnTheDemoNormsGetsItsAnimalUnits) {
    // The starting total is the demo herd's own 60 + 40 DE, to which the line added below must be
    // added.
    EXPECT_NEAR(Scalar("SELECT f_bek_antal_de_kvaeg FROM tbl_besaetning_kons WHERE f_bek_per_id = " +
                       std::to_string(PeriodOf(2004)))
                    .AsFloat(),
                100.0, 1e-9);
    TEvSession session = Session2004();
    TEvNormModules normModules(norms, session);
    TdmBesaetning herd(property, session, normModules.dmNormerHusdyr);
    TClientDataSet& d = herd.cdsBesaetningDetail;
    d.Open();
    // The totals are open while the line is posted, as they are in Store, so that the period's
    // stored total follows the new line.
    herd.cdsBesaetningKons.Open();
    d.Append();
    // Type 1 and stable 1 are the rows WriteAll knows as DairyCows and CubicleSlats.
    d.FieldByName("f_bed_hsa_id").SetAsInteger(1);
    d.FieldByName("f_bed_sta_id").SetAsInteger(1);
    d.FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").SetAsFloat(142);
    d.Post();
    // 142 / 0.85 is 167.0588, so the tolerance covers the two decimals of the expected figure. The
    // stored total below is held to the unrounded quotient.
    EXPECT_NEAR(d.FieldByName("f_bed_antal_de").AsFloat(), 167.06, 0.005);
    EXPECT_NEAR(Scalar("SELECT f_bek_antal_de_kvaeg FROM tbl_besaetning_kons WHERE f_bek_per_id = " +
                       std::to_string(PeriodOf(2004)))
                    .AsFloat(),
                100.0 + 142 / 0.85, 1e-9);
}

// Needs no fixture, as the call must refuse before it builds anything. The stream that writes the
// old content is a temporary, closed and flushed before the call.
TEST(DemoProperty, AnExistingFileIsNeverTouched) {
    kvtest::TempFolder dir{"kv_evdemo_"};
    std::filesystem::create_directories(dir / "ejendom");
    { std::ofstream(dir / "ejendom" / "Ev.MDB") << "egne data"; }
    std::string error;
    EXPECT_FALSE(WriteDemoProperty(dir / "ejendom" / "Ev.MDB", dir / "Ev_NORM.MDB", error));
    // The norm database is absent here as well and could also make the call fail, so the message
    // has to show that the existing file was the reason.
    EXPECT_NE(error.find("findes allerede"), std::string::npos) << error;
    std::ifstream in(dir / "ejendom" / "Ev.MDB");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "egne data");
}

// A norm database that cannot be opened leaves no property behind.
TEST(DemoProperty, AFailureLeavesNothing) {
    // The property is built under the name with ".ny" added and renamed once complete. The norm
    // database is opened after that working file has been created, so this failure also tests its
    // removal.
    kvtest::TempFolder dir{"kv_evdemo_"};
    std::string error;
    EXPECT_FALSE(WriteDemoProperty(dir / "ejendom" / "Ev.MDB", dir / "mangler" / "Ev_NORM.MDB", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "ejendom" / "Ev.MDB"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ejendom" / "Ev.MDB.ny"));
}

} // namespace
} // namespace kv
