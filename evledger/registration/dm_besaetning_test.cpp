/*
 * Exercises the herd area against real tables: tests type animal lines into its dataset, post
 * them, and read the stored totals back with SQL, so a figure held only in memory does not pass.
 * The fixture seeds norms with round numbers, so that every expected figure can be worked out by
 * hand. Posting a line recomputes the period's one row of totals, and the transfer, harmony-area
 * and notice calls write to that same row, which is why several tests vary the order of the calls
 * and count the rows. Others cover refused lines, the carrying of end stocks into the next period,
 * and the losses handed on when the lines close.
 */
#include "evledger/registration/dm_besaetning.h"

#include <gtest/gtest.h>

#include <cmath>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/livestock_handoff.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/shell/field_tags.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

// Animal types by DE calculation type, and their categories.
constexpr int ByCount = 100000001;  // "1", cattle
constexpr int ByWeight = 100000002; // "2", pigs
constexpr int ByFeed = 100000003;   // "3", poultry
constexpr int ByFeedK3 = 100000004; // "3" with another third constant, other animals
constexpr int Typed = 100000005;    // no calculation type
constexpr int NoPerDE = 100000006;  // "1" with 0 animals per DE
constexpr int NoFE = 100000007;     // "3" without feed units per DE
constexpr int Slurry = 100000001;   // stable system
constexpr int Deep = 100000002;     // stable system of another level
// The same number as Slurry and ByCount, which is no clash: manures, stable systems and animal
// types are keyed in separate norm tables.
constexpr int SlurryManure = 100000001;

// Gives each test a fresh herd on seeded norms, with the datasets still closed. Tests can thus set
// neighbours, or call the herd before anything is open, and then call Open themselves.
class LivestockAreas : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        // Adds one animal type. The extra fields come by value because the name, category and
        // calculation type are appended to them before the insert. A calc of 0 is stored as NULL,
        // which is how a type without calculation is made.
        auto type = [&](int id, const char* name, int category, int calc,
                        std::vector<std::pair<std::string, Variant>> more) {
            more.insert(more.end(), {{"f_hsa_husdyrart", Variant::Text(name)},
                                     {"f_hsa_tek_kategori_id", Variant::Int(category)},
                                     {"f_hsa_tek_type_id", calc ? Variant::Int(calc) : Variant()}});
            AddNorm("tbl_norm_husdyrart", "hsa", id, more);
        };
        // One animal per DE makes the count and the DE equal, so 12 animals give 12 DE. The 2.5 %
        // N serves the live-weight change, and the kg N and P per DE serve pasture and losses.
        // There is no potassium norm, which the pasture test relies on to get 0.
        type(ByCount, "Malkeko", 257, 268,
             {{"f_hsa_antal_de_pr_dyr", Variant::Float(1.0)},
              {"f_hsa_n_pct", Variant::Float(2.5)},
              {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(100)},
              {"f_hsa_kg_p_pr_de_ab_dyr", Variant::Float(0.05)}});
        // The standard weights of 30 and 100 kg matter to the tests that give no weights: choosing
        // the type fills them in, and 6 animals then come to 6 x 130 x 70 / 6000 = 9.1 DE.
        type(ByWeight, "Slagtesvin", 258, 269,
             {{"f_hsa_konstant_1", Variant::Float(0)},
              {"f_hsa_konstant_2", Variant::Float(1)},
              {"f_hsa_standard_indg_vaegt_kg", Variant::Float(30)},
              {"f_hsa_standard_afg_vaegt_kg", Variant::Float(100)},
              {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(10)}});
        // Feed per animal is 2 x weight + 0.5 x weight squared, taken at exit less at entry: 6 -
        // 0.0808 = 5.9192 for 2 kg and 0.04 kg. At 100 feed units per DE, 1000 animals make 59.192
        // DE.
        type(ByFeed, "Slagtekyllinger", 259, 253,
             {{"f_hsa_konstant_1", Variant::Float(2)},
              {"f_hsa_konstant_2", Variant::Float(0.5)},
              {"f_hsa_konstant_3", Variant::Float(0)},
              {"f_hsa_fe_pr_de", Variant::Int(100)},
              {"f_hsa_standard_indg_vaegt_kg", Variant::Float(0.04)},
              {"f_hsa_standard_afg_vaegt_kg", Variant::Float(2)}});
        type(ByFeedK3, "Ænder", 300, 253,
             {{"f_hsa_konstant_1", Variant::Float(2)},
              {"f_hsa_konstant_2", Variant::Float(0.5)},
              {"f_hsa_konstant_3", Variant::Float(77)},
              {"f_hsa_fe_pr_de", Variant::Int(100)}});
        type(Typed, "Heste", 300, 0, {});
        // A norm of 0 animals per DE must give a stored 0 and no division. The type below differs:
        // its feed units per DE are missing altogether, and that leaves the line's DE empty.
        type(NoPerDE, "Får", 300, 268, {{"f_hsa_antal_de_pr_dyr", Variant::Float(0)}});
        type(NoFE, "Kalkuner", 259, 253,
             {{"f_hsa_konstant_1", Variant::Float(2)}, {"f_hsa_konstant_2", Variant::Float(1)}});
        // The name holds a comma, quotes and Danish letters, so the tests that compare it also
        // show that it is copied unchanged. The 90 kg N per DE differs from ByCount's 100 on
        // purpose for the closing test: a 20 % loss on 10 DE is 200 kg by the animal type's norm,
        // but would be 180 kg by the manure's.
        AddNorm("tbl_norm_organisk_goedntype", "org", SlurryManure,
                {{"f_org_goedning", Variant::Text("Gylle, \"svin\" æøå")},
                 {"f_org_kg_n_pr_de", Variant::Int(90)}});
        // The percentages drive the loss figures: 20 % is lost in stable and storage, and of what
        // is left 50 % + 10 % takes effect over two years, leaving 40 % as field loss.
        AddNorm("tbl_norm_staldsystem", "sta", Slurry,
                {{"f_sta_staldsystem", Variant::Text("Spalter")},
                 {"f_sta_org_id", Variant::Int(SlurryManure)},
                 {"f_sta_stald_lager_tab_pct", Variant::Float(20)},
                 {"f_sta_n_virkning_aar1_pct", Variant::Int(50)},
                 {"f_sta_n_virkning_aar2_pct", Variant::Int(10)}});
        AddNorm("tbl_norm_staldsystem", "sta", Deep, {{"f_sta_staldsystem", Variant::Text("Dybstrøelse")}});
        // Level 2 is what a line takes over when this stable system is chosen. It keeps apart the
        // levels seen in the tests: 1 from the basis norms, 2 from here, 3 after a figure is typed
        // over.
        Exec(dbEvNormer, "UPDATE tbl_norm_staldsystem SET f_sta_niv_id = 2 WHERE f_sta_id = :p1",
             {Variant::Int(Deep)});
        // The herd keeps a reference to the animal norms module inside norms, so norms must be
        // made first.
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        herd = std::make_unique<TdmBesaetning>(dbEvEjendom, session, norms->dmNormerHusdyr);
    }
    void Open() {
        herd->cdsBesaetningDetail.Open();
        herd->cdsBesaetningKons.Open();
    }
    TClientDataSet& D() { return herd->cdsBesaetningDetail; }
    // A new line of a type with a stable system and a count; weights as given (NULL keeps the
    // standard weights); not posted.
    void Begin(int type, Variant count, Variant entry = {}, Variant exit = {}) {
        // The order of the fields counts. Choosing the type empties the stable system and puts in
        // the type's standard weights, so the stable system and any given weights must follow it.
        // Set earlier, they would be lost.
        D().Append();
        D().FieldByName("f_bed_hsa_id").SetAsInteger(type);
        D().FieldByName("f_bed_sta_id").SetAsInteger(Slurry);
        if (!entry.IsNull()) {
            D().FieldByName("f_bed_indgangsvaegt_kg").SetValue(entry);
        }
        if (!exit.IsNull()) {
            D().FieldByName("f_bed_afgangsvaegt_kg").SetValue(exit);
        }
        D().FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").SetValue(count);
    }
    void Line(int type, Variant count, Variant entry = {}, Variant exit = {}) {
        Begin(type, count, entry, exit);
        D().Post();
    }
    // A line whose DE is given.
    void LineWithDE(int type, double de, const std::vector<std::pair<std::string, Variant>>& more = {}) {
        // The DE is written after the count and weights, because a change to one of those
        // recalculates it for a type with a calculation. The weights 1 and 2 are placeholders that
        // satisfy the required fields, also for Typed, which has no standard weights. Typing them
        // puts the line at level 3, which the carry-over test depends on.
        Begin(type, Variant::Float(1), Variant::Float(1), Variant::Float(2));
        D().FieldByName("f_bed_antal_de").SetAsFloat(de);
        for (const auto& [name, value] : more) {
            D().FieldByName(name).SetValue(value);
        }
        D().Post();
    }
    // Reads the stored row, not the open dataset. The column text is spliced into the SQL, and a
    // period of 0 means the session's current one.
    Variant Kons(const std::string& column, int period = 0) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_besaetning_kons WHERE f_bek_per_id = :p1",
                      {Variant::Int(period ? period : session.CurrentPeriodId)});
    }
    int KonsRows() { return int(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_kons").AsInt()); }
    // The line with the highest id, whatever its period, which is the one a test has just posted.
    Variant StoredDE() {
        return Scalar(dbEvEjendom, "SELECT f_bed_antal_de FROM tbl_besaetning_detail ORDER BY f_bed_id DESC");
    }

    // Members are destroyed in reverse order, so the herd goes before the norms it refers to.
    // Swapping these two declarations would leave it with a dangling reference while it is torn
    // down.
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmBesaetning> herd;
};

// Runs the calculation types one after another on the same dataset, since the required flag and
// the lock tag belong to the field and not to the line. A count-only line locks the weights, and
// the weight-based line after it must find them unlocked again, with the tag back at its plain 1.
// The sum at the end is 12 + 0 + 9.1 + 2 x 59.192 = 139.484 DE.
TEST_F(LivestockAreas, AnimalUnitsByCalculationType) {
    Open();
    // "1": the count over animals per DE; the weights are locked and not required.
    Line(ByCount, Variant::Float(12));
    EXPECT_DOUBLE_EQ(StoredDE().AsFloat(), 12);
    EXPECT_FALSE(D().FieldByName("f_bed_indgangsvaegt_kg").Required);
    EXPECT_EQ(D().FieldByName("f_bed_afgangsvaegt_kg").Tag, LockFieldTag(1));
    Line(NoPerDE, Variant::Float(12));
    EXPECT_DOUBLE_EQ(StoredDE().AsFloat(), 0);
    // "2": 6 x (0 + 1 x 130) x 70 / 6000; the weights are required again.
    Line(ByWeight, Variant::Float(6));
    EXPECT_NEAR(StoredDE().AsFloat(), 9.1, 1e-9);
    EXPECT_TRUE(D().FieldByName("f_bed_indgangsvaegt_kg").Required);
    EXPECT_EQ(D().FieldByName("f_bed_afgangsvaegt_kg").Tag, 1);
    // "3": the third constant does not count.
    Line(ByFeed, Variant::Float(1000), Variant::Float(0.04), Variant::Float(2));
    const double feed = StoredDE().AsFloat();
    EXPECT_NEAR(feed, 1000 * ((2 * 2 + 0.5 * 4) - (2 * 0.04 + 0.5 * 0.04 * 0.04)) / 100, 1e-9);
    Line(ByFeedK3, Variant::Float(1000), Variant::Float(0.04), Variant::Float(2));
    EXPECT_NEAR(StoredDE().AsFloat(), feed, 1e-9);
    EXPECT_NEAR(Kons("f_bek_antal_de_ialt").AsFloat(), 12 + 0 + 9.1 + 2 * feed, 1e-9);
}

TEST_F(LivestockAreas, AnEmptyInputLeavesTheUnitsEmptyAndOutOfEverySum) {
    Open();
    Line(ByCount, Variant::Float(10));
    // "3" without feed units per DE, and "2" with an exit weight cleared.
    Line(NoFE, Variant::Float(5), Variant::Float(1), Variant::Float(2));
    EXPECT_TRUE(StoredDE().IsNull());
    Begin(ByWeight, Variant::Float(6));
    D().FieldByName("f_bed_afgangsvaegt_kg").Clear();
    EXPECT_TRUE(D().FieldByName("f_bed_antal_de").IsNull());
    D().FieldByName("f_bed_afgangsvaegt_kg").SetAsFloat(100);
    EXPECT_NEAR(D().FieldByName("f_bed_antal_de").AsFloat(), 9.1, 1e-9);
    D().FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").Clear();
    EXPECT_TRUE(D().FieldByName("f_bed_antal_de").IsNull());
    D().Cancel();
    // An older file's missing-value marker counts as empty too.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_hsa_id, f_bed_antal_de) VALUES (:p1, :p2, "
         "-1e125)",
         {Variant::Int(period1), Variant::Int(ByWeight)});
    // The row above was inserted with SQL behind the dataset's back, so the lines are read again
    // before the totals are recomputed. Had the marker been summed as a number, both the total and
    // the pigs' share would be hugely negative in place of 10 and 0.
    D().Refresh();
    herd->actUpdateKonsTable();
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_ialt").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_svin").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_afs_modt").AsFloat(), 10);
}

// Count and weight are changed after the DE is typed, which for the calculated types would
// overwrite it. With no calculation type the 4.5 must survive both changes, and it is counted
// under the other animals, the type's category being 300.
TEST_F(LivestockAreas, AUnitsFigureTypedForATypeWithoutCalculationStays) {
    Open();
    Begin(Typed, Variant::Float(3), Variant::Float(400), Variant::Float(500));
    D().FieldByName("f_bed_antal_de").SetAsFloat(4.5);
    D().FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").SetAsFloat(8);
    D().FieldByName("f_bed_afgangsvaegt_kg").SetAsFloat(600);
    D().Post();
    EXPECT_DOUBLE_EQ(StoredDE().AsFloat(), 4.5);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_andet").AsFloat(), 4.5);
}

TEST_F(LivestockAreas, ChoosingTypeStableAndBasisValues) {
    Open();
    D().Append();
    D().FieldByName("f_bed_hsa_id").SetAsInteger(ByWeight);
    D().FieldByName("f_bed_sta_id").SetAsInteger(Slurry);
    EXPECT_DOUBLE_EQ(D().FieldByName("f_bed_stald_lagertab_pct_af_n").AsFloat(), 20);
    EXPECT_EQ(D().FieldByName("f_bed_husdyrgoedningstype").AsString(), "Gylle, \"svin\" æøå");
    EXPECT_EQ(D().FieldByName("f_bed_niveau").AsInteger(), 1);
    // Typing over a figure that came from the norms moves the line from level 1 to 3. Choosing
    // another type below replaces the typed weight and brings the level back to 1.
    D().FieldByName("f_bed_indgangsvaegt_kg").SetAsFloat(35);
    D().FieldByName("f_bed_stald_lagertab_pct_af_n").SetAsFloat(15);
    EXPECT_EQ(D().FieldByName("f_bed_niveau").AsInteger(), 3);
    // A new type empties the stable system and manure name and sets its standard weights and level.
    D().FieldByName("f_bed_hsa_id").SetAsInteger(ByFeed);
    EXPECT_TRUE(D().FieldByName("f_bed_sta_id").IsNull());
    EXPECT_EQ(D().FieldByName("f_bed_husdyrgoedningstype").AsString(), "");
    EXPECT_DOUBLE_EQ(D().FieldByName("f_bed_indgangsvaegt_kg").AsFloat(), 0.04);
    EXPECT_DOUBLE_EQ(D().FieldByName("f_bed_afgangsvaegt_kg").AsFloat(), 2);
    EXPECT_EQ(D().FieldByName("f_bed_niveau").AsInteger(), 1);
    // A stable system of the adviser level without manure sets its level; clearing copies nothing.
    D().FieldByName("f_bed_sta_id").SetAsInteger(Deep);
    EXPECT_EQ(D().FieldByName("f_bed_niveau").AsInteger(), 2);
    D().FieldByName("f_bed_sta_id").Clear();
    EXPECT_EQ(D().FieldByName("f_bed_niveau").AsInteger(), 2);
    D().FieldByName("f_bed_sta_id").SetAsInteger(Slurry);
    D().FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").SetAsFloat(1000);
    D().FieldByName("f_bed_afgangsvaegt_kg").SetAsFloat(2.5);
    D().FieldByName("f_bed_stald_lagertab_pct_af_n").SetAsFloat(5);
    D().Post();
    // The line was posted with 2.5 kg and a 5 % loss in place of the norm's 2 kg and 20 %. The
    // call puts the norm figures back in the current line, and the Post after it stores them,
    // which is why the checks read the table.
    herd->actBasisVaerdi();
    D().Post();
    EXPECT_DOUBLE_EQ(Scalar(dbEvEjendom, "SELECT f_bed_afgangsvaegt_kg FROM tbl_besaetning_detail").AsFloat(),
                     2);
    EXPECT_DOUBLE_EQ(
        Scalar(dbEvEjendom, "SELECT f_bed_stald_lagertab_pct_af_n FROM tbl_besaetning_detail").AsFloat(), 20);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_bed_niveau FROM tbl_besaetning_detail").AsInt(), 1);
}

// A count and its mean weight belong together, at the start and at the end of the period alike. In
// the table of cases nullptr marks the half left empty, and the message must name that missing
// half and its end of the period.
TEST_F(LivestockAreas, AStockPairHalfFilledIsRefusedAndNothingIsStored) {
    Open();
    const std::vector<std::tuple<const char*, const char*, std::string>> cases{
        {"f_bed_antal_dyr_per_start", nullptr, "Gns. vægt skal være udfyldt i Start periode"},
        {nullptr, "f_bed_gns_vaegt_per_start_kg", "Antal skal være udfyldt i Start periode"},
        {"f_bed_antal_dyr_per_slut", nullptr, "Gns. vægt skal være udfyldt i Slut periode"},
        {nullptr, "f_bed_gns_vaegt_per_slut_kg", "Antal skal være udfyldt i Slut periode"},
    };
    for (const auto& [count, weight, message] : cases) {
        SCOPED_TRACE(message);
        Begin(ByCount, Variant::Float(10));
        if (count) {
            D().FieldByName(count).SetAsFloat(10);
        }
        if (weight) {
            D().FieldByName(weight).SetAsFloat(100);
        }
        try {
            D().Post();
            FAIL() << "stored";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        // Drops the refused line so that the next case begins with a new one. A case that wrongly
        // stored its line is reported by FAIL, which also leaves the test.
        D().Cancel();
    }
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_detail").AsInt(), 0);
    // A full start pair passes although the end pair is wholly empty: just the half-filled pair is
    // refused.
    Begin(ByCount, Variant::Float(10));
    D().FieldByName("f_bed_antal_dyr_per_start").SetAsFloat(10);
    D().FieldByName("f_bed_gns_vaegt_per_start_kg").SetAsFloat(100);
    D().Post();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_detail").AsInt(), 1);
}

// The lines stay in the period, so each total builds on the one before. The first gives 12 x 110 -
// 10 x 100 = 320 kg, or 8 kg N. The second has no start pair and adds 1000 kg, or 25 kg N, making
// 33. The later lines carry 0 DE and so add nothing on pasture.
TEST_F(LivestockAreas, HerdChangeAndPastureTotals) {
    Open();
    // Start 10 x 100 kg, end 12 x 110 kg: 320 kg at 2.5 % N.
    LineWithDE(ByCount, 50,
               {{"f_bed_antal_dyr_per_start", Variant::Float(10)},
                {"f_bed_gns_vaegt_per_start_kg", Variant::Float(100)},
                {"f_bed_antal_dyr_per_slut", Variant::Float(12)},
                {"f_bed_gns_vaegt_per_slut_kg", Variant::Float(110)},
                {"f_bed_andel_aar_paa_graes_pct", Variant::Int(40)}});
    EXPECT_EQ(Kons("f_bek_besaetnforsk_kg_n").AsInt(), 8);
    // 50 DE x 40 % x 100 kg N.
    EXPECT_EQ(Kons("f_bek_husdg_afsat_kg_n").AsInt(), 2000);
    // 20 DE on pasture x 0.05 kg P = 1; a nutrient without norm gives 0.
    EXPECT_EQ(Kons("f_bek_husdg_afsat_kg_p").AsInt(), 1);
    EXPECT_EQ(Kons("f_bek_husdg_afsat_kg_k").AsInt(), 0);
    // Only the end pair: the whole end weight counts (320 + 1000 kg at 2.5 % N).
    LineWithDE(ByCount, 0,
               {{"f_bed_antal_dyr_per_slut", Variant::Float(10)},
                {"f_bed_gns_vaegt_per_slut_kg", Variant::Float(100)}});
    EXPECT_EQ(Kons("f_bek_besaetnforsk_kg_n").AsInt(), 33);
    // Counts of 0 give no change, whatever the weights.
    LineWithDE(ByCount, 0,
               {{"f_bed_antal_dyr_per_start", Variant::Float(0)},
                {"f_bed_gns_vaegt_per_start_kg", Variant::Float(500)},
                {"f_bed_antal_dyr_per_slut", Variant::Float(0)},
                {"f_bed_gns_vaegt_per_slut_kg", Variant::Float(700)}});
    EXPECT_EQ(Kons("f_bek_besaetnforsk_kg_n").AsInt(), 33);
}

// Both halves are needed to pin the rule: 2.5 must go down to 2 and 3.5 up to 4. Rounding halves
// up would give 3 for the first, and cutting off the decimals would give 3 for the second.
TEST_F(LivestockAreas, KiloTotalsRoundHalvesToEven) {
    Open();
    // 100 kg and then 140 kg of live weight at 2.5 % N: 2.5 and 3.5 kg.
    LineWithDE(ByCount, 1,
               {{"f_bed_antal_dyr_per_slut", Variant::Float(1)},
                {"f_bed_gns_vaegt_per_slut_kg", Variant::Float(100)}});
    EXPECT_EQ(Kons("f_bek_besaetnforsk_kg_n").AsInt(), 2);
    // Edits the one line instead of adding another, so that the total is exactly 140 x 2.5 % =
    // 3.5. Two lines together would give 6 and show no rounding.
    D().First();
    D().Edit();
    D().FieldByName("f_bed_gns_vaegt_per_slut_kg").SetAsFloat(140);
    D().Post();
    EXPECT_EQ(Kons("f_bek_besaetnforsk_kg_n").AsInt(), 4);
}

// The four DE figures differ, so one booked under the wrong category shows up. Four posts must
// still leave a single row of totals, updated each time.
TEST_F(LivestockAreas, CategoriesSumToTheTotal) {
    Open();
    LineWithDE(ByCount, 10);
    LineWithDE(ByWeight, 20);
    LineWithDE(ByFeed, 30);
    LineWithDE(Typed, 40);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_kvaeg").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_svin").AsFloat(), 20);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_fjerkrae").AsFloat(), 30);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_andet").AsFloat(), 40);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_ialt").AsFloat(), 100);
    EXPECT_EQ(KonsRows(), 1);
}

// Every writer of the row stores DE after transfers and stock change over the harmony area, in
// whatever order they run, on one row of the period.
TEST_F(LivestockAreas, TransfersAndDEPerHaWhateverTheOrder) {
    // Expected on every round: 100 DE less 20 sold plus 10 received, plus a stock change of 5 - 3
    // = 2, makes 92; over 40 ha that is 2.3. The variable is captured by reference, so a later
    // change to it reaches the neighbour function.
    double harmony = 40;
    herd->Neighbours.ManureStockDE = [](int) { return std::pair{5.0, 3.0}; };
    herd->Neighbours.Harmoniareal = [&](int) { return harmony; };
    using Step = std::function<void()>;
    // The lines step adds its line the first time and just recomputes after that; adding it on
    // both passes would double the 100 DE. The notice step writes to the same row, and its flag
    // must survive the other writers.
    const std::vector<std::pair<std::string, Step>> steps{
        {"lines",
         [&] {
             if (!D().Active()) {
                 Open();
             }
             if (D().IsEmpty()) {
                 LineWithDE(ByCount, 100);
             } else {
                 herd->actUpdateKonsTable();
             }
         }},
        {"afsat", [&] { herd->SaetDEAfsat(20); }},
        {"modtaget", [&] { herd->SaetDEModtaget(10); }},
        {"pr ha", [&] { herd->BeregnDEPrHa(harmony); }},
        {"advarsel", [&] { herd->VisDEAdvarsel(session.CurrentPeriodId); }},
    };
    // The permutations must start from the sorted order, because next_permutation stops once it
    // has passed the last one in sequence.
    std::vector<int> order{0, 1, 2, 3, 4};
    int round = 0;
    do {
        // Rounds 0, 17, 34 and so on up to 119 run, 8 in all. The continue goes to the loop's
        // condition, so the order still advances on the rounds passed over. Since round has been
        // counted up by then, the periods get distinct years, 2011 for the first and 2130 for the
        // last.
        if (round++ % 17 != 0) {
            continue; // a spread of the 120 orders keeps the test short
        }
        SCOPED_TRACE(round);
        const int period = AddPeriod(EncodeDate(2010 + round, 1, 1), EncodeDate(2010 + round, 12, 31));
        // The lines are closed before the period changes, so that the lines step opens them again
        // in the new period and finds them empty.
        if (D().Active()) {
            D().Close();
        }
        if (herd->cdsBesaetningKons.Active()) {
            herd->cdsBesaetningKons.Close();
        }
        UsePeriod(period);
        for (int i : order) {
            steps[std::size_t(i)].second();
        }
        // Everything once more, so the figures do not depend on who wrote last.
        for (int i : order) {
            steps[std::size_t(i)].second();
        }
        EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_kons WHERE f_bek_per_id = :p1",
                         {Variant::Int(period)})
                      .AsInt(),
                  1);
        EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_afs_modt").AsFloat(), 92);
        EXPECT_NEAR(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 2.3, 1e-12);
        EXPECT_EQ(Kons("f_bek_vis_ikke_dialog").AsInt(), 1);
    } while (std::next_permutation(order.begin(), order.end()));
    // A harmony area of 0 gives 0 DE per ha and no division, whether it comes from the neighbour
    // or, further down, as the argument.
    harmony = 0;
    herd->SaetDEAfsat(20);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 0);
    // Brings the stored figure back to 2.3 first. Without this the 0 from the check above would
    // still be there, and the next call could do nothing and pass.
    harmony = 40;
    herd->actUpdateKonsTable();
    herd->BeregnDEPrHa(0);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 0);
}

// Sets no neighbours, so the default ones read the period's own rows. With no area row the figure
// is 0; with 20 ha it is 50 / 20 = 2.5. Rows inserted with SQL count once the totals are
// recomputed, while SaetDEModtaget stores the new 60 / 20 = 3 by itself.
TEST_F(LivestockAreas, TheHarmonyAreaIsThePeriodsAreaRow) {
    Open();
    LineWithDE(ByCount, 50);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 0);
    Exec(dbEvEjendom, "INSERT INTO tbl_areal (f_are_per_id, f_are_harmoniareal) VALUES (:p1, 20)",
         {Variant::Int(period1)});
    herd->actUpdateKonsTable();
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 2.5);
    herd->SaetDEModtaget(10);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 3);
    // The manure stocks' DE come from the sale area's totals of the period.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_salg_beh_org_goedn_kons (f_sok_per_id, f_sok_de_start_beh, f_sok_de_slut_beh) "
         "VALUES (:p1, 5, 3)",
         {Variant::Int(period1)});
    herd->actUpdateKonsTable();
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_afs_modt").AsFloat(), 62);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 3.1);
}

// What the area row hands on: DE per ha of its harmony area, and the herd's DE as the water base.
TEST_F(LivestockAreas, TheFieldAreasHandOverReachesTheHerd) {
    TLivestockHandoff handoff(*herd);
    // Asked before the datasets are open and before a row of totals exists. The hand-over that
    // follows must make the row itself, with 0 DE per ha as there are no animals yet, and later
    // calls must reuse it.
    EXPECT_DOUBLE_EQ(handoff.AntalDE(), 0);
    handoff.BeregnDEPrHa(40);
    EXPECT_EQ(KonsRows(), 1);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 0);
    Open();
    LineWithDE(ByCount, 50);
    EXPECT_DOUBLE_EQ(handoff.AntalDE(), 50);
    handoff.BeregnDEPrHa(40);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 1.25);
    // The open dataset must show the new 50 / 40 = 1.25 as well as the table, or the two would
    // disagree.
    EXPECT_DOUBLE_EQ(herd->cdsBesaetningKons.FieldByName("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 1.25);
    handoff.BeregnDEPrHa(0);
    EXPECT_DOUBLE_EQ(Kons("f_bek_ant_de_afsat_modt_pr_ha").AsFloat(), 0);
    EXPECT_EQ(KonsRows(), 1);
    double cultivated = -1;
    handoff.CultivatedArea = [&](double ha) { cultivated = ha; };
    handoff.SaetDyrketAreal(12.5);
    EXPECT_DOUBLE_EQ(cultivated, 12.5);
}

// A line and its totals are stored together or not at all. The hook raises part of the way through
// the figures, so neither the new line nor a half-computed row may be left behind.
TEST_F(LivestockAreas, AFailedRecomputationStoresNothingAndKeepsTheOldTotals) {
    Open();
    LineWithDE(ByCount, 10);
    herd->OnKonsFigure = [](const std::string& field) {
        if (field == "f_bek_husdg_afsat_kg_n") {
            throw EDatabaseError("Normen kunne ikke læses");
        }
    };
    Begin(ByCount, Variant::Float(5));
    try {
        D().Post();
        FAIL() << "stored";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Normen kunne ikke læses");
    }
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_detail").AsInt(), 1);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_ialt").AsFloat(), 10);
    // The refused line stays in insert state with what was typed, so that it can be posted again.
    // The later Post in this test stores this very line, giving 10 + 5 = 15.
    ASSERT_EQ(D().State(), TDataSetState::dsInsert);
    EXPECT_DOUBLE_EQ(D().FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").AsFloat(), 5);
    // A neighbour that cannot give its figure refuses the line too, and says why.
    herd->OnKonsFigure = nullptr;
    herd->Neighbours.Harmoniareal = [](int) -> double { throw EDatabaseError("Arealet kunne ikke læses"); };
    EXPECT_THROW(D().Post(), EDatabaseError);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_ialt").AsFloat(), 10);
    // The same rule holds for a pushed transfer: when the harmony area cannot be read, the sold DE
    // is not stored either and stays empty.
    EXPECT_THROW(herd->SaetDEAfsat(3), EDatabaseError);
    EXPECT_TRUE(Kons("f_bek_antal_de_afsat_hsdg").IsNull());
    herd->Neighbours.Harmoniareal = nullptr;
    D().Post();
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_ialt").AsFloat(), 15);
}

// Covers the outcomes of a carry-over: a stock without a carried line makes a new one, a carried
// line whose stock is now 0 is cut loose, and a previous line with empty end fields makes none.
// The new period therefore holds two lines, the new one and the one it had.
TEST_F(LivestockAreas, CarryOverOfTheAnimalStocks) {
    Open();
    // Carried: end 12 x 110 kg; without stock; carried before but now without stock.
    LineWithDE(ByWeight, 1,
               {{"f_bed_antal_dyr_per_slut", Variant::Float(12)},
                {"f_bed_gns_vaegt_per_slut_kg", Variant::Float(110)}});
    LineWithDE(ByCount, 1,
               {{"f_bed_antal_dyr_per_slut", Variant::Float(0)},
                {"f_bed_gns_vaegt_per_slut_kg", Variant::Float(0)}});
    LineWithDE(ByFeed, 1);
    D().Close();
    const int first = int(Scalar(dbEvEjendom, "SELECT MIN(f_bed_id) FROM tbl_besaetning_detail").AsInt());
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    // A line as an earlier carry-over would have left it, linked to the second line of the first
    // period, whose end stock is 0. The count of 9 is there to find the line again once its link
    // is gone.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_hsa_id, f_bed_sta_id, "
         "f_bed_antal_dyr_per_start, "
         "f_bed_gns_vaegt_per_start_kg, f_bed_opr_id, f_bed_ant_aarsdyr_el_dyr_prod) VALUES (:p1, :p2, :p3, "
         "7, 70, :p4, 9)",
         {Variant::Int(period2), Variant::Int(ByCount), Variant::Int(Slurry), Variant::Int(first + 1)});
    UsePeriod(period2);
    herd->HentBeholdninger(period2, period1);
    EXPECT_FALSE(D().Active());
    auto value = [&](const char* column, const char* where) {
        return Scalar(dbEvEjendom,
                      std::string("SELECT ") + column +
                          " FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1 AND " + where,
                      {Variant::Int(period2)});
    };
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              2);
    const std::string fresh = "f_bed_opr_id = " + std::to_string(first);
    EXPECT_EQ(value("f_bed_hsa_id", fresh.c_str()).AsInt(), ByWeight);
    EXPECT_EQ(value("f_bed_sta_id", fresh.c_str()).AsInt(), Slurry);
    EXPECT_EQ(value("f_bed_husdyrgoedningstype", fresh.c_str()).AsString(), "Gylle, \"svin\" æøå");
    EXPECT_DOUBLE_EQ(value("f_bed_antal_dyr_per_start", fresh.c_str()).AsFloat(), 12);
    EXPECT_DOUBLE_EQ(value("f_bed_gns_vaegt_per_start_kg", fresh.c_str()).AsFloat(), 110);
    // The weights come from the type's standard, 30 and 100 kg, and not from the 1 and 2 kg typed
    // on the previous line. The yearly count is left empty, since production is entered anew for
    // each period.
    EXPECT_DOUBLE_EQ(value("f_bed_indgangsvaegt_kg", fresh.c_str()).AsFloat(), 30);
    EXPECT_DOUBLE_EQ(value("f_bed_afgangsvaegt_kg", fresh.c_str()).AsFloat(), 100);
    EXPECT_DOUBLE_EQ(value("f_bed_stald_lagertab_pct_af_n", fresh.c_str()).AsFloat(), 20);
    EXPECT_TRUE(value("f_bed_ant_aarsdyr_el_dyr_prod", fresh.c_str()).IsNull());
    // The previous line's weights were typed over: its level 3 comes along.
    EXPECT_EQ(value("f_bed_niveau", fresh.c_str()).AsInt(), 3);
    // The line carried before from the emptied stock lost its start figures and its link.
    EXPECT_TRUE(value("f_bed_antal_dyr_per_start", "f_bed_ant_aarsdyr_el_dyr_prod = 9").IsNull());
    EXPECT_TRUE(value("f_bed_gns_vaegt_per_start_kg", "f_bed_ant_aarsdyr_el_dyr_prod = 9").IsNull());
    EXPECT_EQ(value("f_bed_opr_id", "f_bed_ant_aarsdyr_el_dyr_prod = 9").AsInt(), 0);
    // Carried again, the carried line is updated, not doubled.
    herd->HentBeholdninger(period2, period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              2);
    // After this no line in the period keeps a link to an earlier one, so the highest link reads
    // as 0.
    herd->SletBeholdningerPeriode(period2);
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT MAX(f_bed_opr_id) FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              0);
    // A previous period without lines changes nothing.
    const int period3 = AddPeriod(EncodeDate(2006, 1, 1), EncodeDate(2006, 12, 31), period2);
    const int empty = AddPeriod(EncodeDate(2007, 1, 1), EncodeDate(2007, 12, 31));
    herd->HentBeholdninger(period3, empty);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_detail WHERE f_bed_per_id = :p1",
                     {Variant::Int(period3)})
                  .AsInt(),
              0);
}

// Yes and No differ in what they store: No leaves no row, so the notice comes again, while Yes
// writes the flag on the period's row and the next call does not ask. The answer is captured by
// reference, so the test can change it between calls.
TEST_F(LivestockAreas, TheUnitsNoticeIsSilencedPerPeriodOnYesOnly) {
    bool yes = false;
    int asked = 0;
    session.Dialogs.Question = [&](const std::string& text) {
        ++asked;
        EXPECT_EQ(text.rfind("Dyreenheder og afvigende vægtgrænser:\rVed indtastning", 0), 0u);
        return yes;
    };
    herd->VisDEAdvarsel(period1);
    EXPECT_EQ(KonsRows(), 0);
    yes = true;
    herd->VisDEAdvarsel(period1);
    herd->VisDEAdvarsel(period1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Kons("f_bek_vis_ikke_dialog", period1).AsInt(), 1);
    const int other = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    yes = false;
    herd->VisDEAdvarsel(other);
    // The other period asks in spite of the first one's Yes, which makes three questions. Its No
    // adds no row.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(KonsRows(), 1);
    // The totals go on the row the notice made.
    Open();
    LineWithDE(ByCount, 3);
    EXPECT_EQ(KonsRows(), 1);
    EXPECT_DOUBLE_EQ(Kons("f_bek_antal_de_ialt", period1).AsFloat(), 3);
    EXPECT_EQ(Kons("f_bek_vis_ikke_dialog", period1).AsInt(), 1);
}

TEST_F(LivestockAreas, ClosingTheLinesHandsTheLossesToTheReferenceFigures) {
    std::vector<std::tuple<double, double, double>> handed;
    herd->Neighbours.SaetStaldLagertab = [&](double loss, double de, double field) {
        handed.emplace_back(loss, de, field);
    };
    Open();
    // Closing an empty herd still hands on zeros, so that figures from lines since deleted do not
    // stay behind at the receiver.
    D().Close();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], std::make_tuple(0.0, 0.0, 0.0));
    Open();
    // 10 DE x 100 kg N: 20 % lost in stable and storage, of the rest 40 % not taken up.
    LineWithDE(ByCount, 10);
    D().Close();
    ASSERT_EQ(handed.size(), 2u);
    // 10 DE x 100 kg N is 1000 kg, of which 20 % is 200. The remaining 800 kg at 40 % gives the
    // 320 kg of field loss.
    EXPECT_NEAR(std::get<0>(handed[1]), 200, 1e-9);
    EXPECT_DOUBLE_EQ(std::get<1>(handed[1]), 10);
    EXPECT_NEAR(std::get<2>(handed[1]), 320, 1e-9);
    // Lines left open across a change of period hand nothing to the new one.
    Open();
    // The period is changed while the lines are still open. Closing them then must not call the
    // neighbour, as the old period's losses would be booked on the new one; the number of calls
    // stays at 2.
    UsePeriod(AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1));
    D().Close();
    EXPECT_EQ(handed.size(), 2u);
}

} // namespace
} // namespace kv
