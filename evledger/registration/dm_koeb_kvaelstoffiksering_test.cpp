/*
 * Runs the nitrogen-fixation, mineral-fertiliser and seed areas against test databases and checks
 * both the lines and the period totals. SetUp writes the norm rows before the areas that read them
 * are opened; the helpers then enter lines through the datasets as a user would, while the totals
 * are read back with SQL. A passing total therefore shows that posting or deleting a line has also
 * written the period's sum. The seed area is built only by the test that needs it. Expected
 * figures follow from the norm rows here, so a changed norm value changes them too.
 */
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_koeb_beholdning_handels_goedning.h"
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/date_time.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

// Ids are unique only within their own norm table, which is why crops, soils, fertilisers and
// seeds can share the same number.
constexpr int CloverSeed = 100000001; // type 66
constexpr int FieldPea = 100000002;   // type 273
constexpr int BarleyPea = 100000003;  // type 285
constexpr int CloverGrass = 100000004; // type 286
constexpr int Jb7 = 100000001;
// Outside JB 1 to 12, so neither of a crop's two shares applies.
constexpr int Jb13 = 100000002;
constexpr int Npk = 100000001;
constexpr int Nitrogen = 100000001;
constexpr int Barley = 100000001;

class FieldInputs : public RegistrationFixture {
protected:
    // The crop and soil rows must exist before the area's lines are opened, because opening is
    // when the period's crops are copied. The fertiliser area is only constructed here; its tests
    // open it themselves.
    void SetUp() override {
        RegistrationFixture::SetUp();
        // The list is taken by value because the name and the type are appended to it.
        auto crop = [&](int id, const char* name, int type, std::vector<std::pair<std::string, Variant>> more) {
            more.push_back({"f_kva_afgroede", Variant::Text(name)});
            more.push_back({"f_kva_tek_afgroedetype_id", Variant::Int(type)});
            AddNorm("tbl_norm_kvaelstoffiks_afgr", "kva", id, more);
        };
        crop(CloverSeed, "Hvidkløver til frø", 66, {{"f_kva_kg_n_fikseret", Variant::Int(100)}});
        crop(FieldPea, "Markært", 273,
             {{"f_kva_toerstofprocent", Variant::Float(85)}, {"f_kva_n_indhold_pct_af_ts", Variant::Float(4)},
              {"f_kva_n_faktor", Variant::Float(1)}, {"f_kva_fikseret_andel_pct", Variant::Int(70)},
              {"f_kva_fikseret_andel_pct_2", Variant::Int(80)}});
        // Needs no norm figures: the rule for type 285 has its constants in the code.
        crop(BarleyPea, "Byg, ærtehelsæd", 285, {});
        crop(CloverGrass, "Kløvergræs", 286, {{"f_kva_fikseret_andel_pct", Variant::Int(75)}});
        // The constants for type 286 belong to the type, not to the crop, and have a table of
        // their own.
        Exec(dbEvNormer, "INSERT INTO tbl_norm_kvaelstoffiks_afgr_type (f_kvat_id, f_kvat_navn, f_kvat_k1, "
                         "f_kvat_k2, f_kvat_k3) VALUES (286, 'Kløvergræs', 0.02742, 0.0001, 0.0000001111)");
        AddNorm("tbl_norm_jordtype", "jrd", Jb7, {{"f_jrd_jb_nr", Variant::Int(7)}});
        AddNorm("tbl_norm_jordtype", "jrd", Jb13, {{"f_jrd_jb_nr", Variant::Int(13)}});
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        fix = std::make_unique<TdmKoebKvaelstoffiksering>(dbEvEjendom, session, norms->dmNormerAfgroeder);
        fix->cds_koeb_kvaelstoffiksering_detail.Open();
        fix->cds_koeb_kvaelstoffiksering_kons.Open();
        AddNorm("tbl_norm_handelsgoedning", "han", Npk,
                {{"f_han_handelsgoedning", Variant::Text("NPK 21-3-10")}, {"f_han_n_pct", Variant::Float(21)},
                 {"f_han_p_pct", Variant::Float(3)}, {"f_han_k_pct", Variant::Float(10)},
                 {"f_han_mg_pct", Variant::Float(0)}, {"f_han_s_pct", Variant::Float(0)},
                 {"f_han_cu_pct", Variant::Float(0)}, {"f_han_zn_pct", Variant::Float(0)}});
        AddNorm("tbl_norm_varetype", "var", Nitrogen,
                {{"f_var_varetype", Variant::Text("Kvælstofgødning")}, {"f_var_gruppenr", Variant::Int(3)}});
        fertiliser = std::make_unique<TdmKoebBeholdningHandelsGoedning>(dbEvEjendom, session, norms->dmNormerAfgroeder,
                                                                        norms->dmNormerAndet);
    }
    TClientDataSet& f() { return fertiliser->cdsKoebBeholdningHandelsGoedningDetail; }
    // The fertiliser is chosen first because that fills in the norm's contents; contents given in
    // the values then replace them. Posting is part of the helper, so each call also brings the
    // totals up to date.
    void Fertiliser(std::vector<std::pair<std::string, Variant>> values, Variant type = Variant::Int(Npk)) {
        f().Append();
        f().FieldByName("f_khd_han_id").SetValue(type);
        for (const auto& [name, value] : values) {
            f().FieldByName(name).SetValue(value);
        }
        f().Post();
    }
    // Takes the row of the session's current period. The column name is joined into the SQL since
    // only values can be bound as parameters.
    int64_t Kons(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_koeb_beh_handelsg_kons WHERE f_khk_per_id = :p1",
                      {Variant::Int(session.CurrentPeriodId)})
            .AsInt();
    }
    // Gives bought/start/end/applied for one nutrient, so one comparison covers the balance:
    // applied is bought plus start less end.
    std::string Block(const std::string& nutrient) {
        std::string out;
        for (const char* b : {"indk_mgd_kg", "beholdn_start_kg", "beholdn_slut_kg", "udbragt_mgd_kg"}) {
            out += (out.empty() ? "" : "/") + std::to_string(Kons(std::string("f_khk_") + b + "_" + nutrient));
        }
        return out;
    }
    std::unique_ptr<TdmKoebBeholdningHandelsGoedning> fertiliser;
    std::unique_ptr<TdmKoebBeholdningUdSaed> seed;
    // Must be called before SeedBlock or any use of the seed area. The units differ: N, P and K
    // are in g per kg dry matter, Zn in mg.
    void MakeSeed() {
        AddNorm("tbl_norm_udsaed", "uds", Barley,
                {{"f_uds_udsaed", Variant::Text("Vårbyg")}, {"f_uds_toerstof_pct", Variant::Float(85)},
                 {"f_uds_gr_n_pr_kg_ts", Variant::Float(20)}, {"f_uds_gr_p_pr_kg_ts", Variant::Float(4)},
                 {"f_uds_gr_k_pr_kg_ts", Variant::Float(5)}, {"f_uds_mg_zn_pr_kg_ts", Variant::Float(30)}});
        seed = std::make_unique<TdmKoebBeholdningUdSaed>(dbEvEjendom, session, norms->dmNormerAfgroeder);
    }
    // Same order as Block, but the bought column is just "kg" here, and no period is given, so it
    // suits a test with a single period's totals.
    std::string SeedBlock(const std::string& nutrient) {
        std::string out;
        for (const char* b : {"kg", "beholdn_start_kg", "beholdn_slut_kg", "udbragt_mgd_kg"}) {
            out += (out.empty() ? "" : "/") +
                   std::to_string(Scalar(dbEvEjendom, std::string("SELECT f_kuk_") + b + "_" + nutrient +
                                                          " FROM tbl_koeb_beh_udsaed_kons")
                                      .AsInt());
        }
        return out;
    }
    TClientDataSet& d() { return fix->cds_koeb_kvaelstoffiksering_detail; }
    // The crop goes first because choosing it clears the inputs. The line is left unposted so a
    // test can look at the computed fields, or at a refused Post, before it is stored.
    void Line(int crop, const std::vector<std::pair<std::string, Variant>>& values) {
        d().Append();
        d().FieldByName("f_kvd_kva_id").SetAsInteger(crop);
        for (const auto& [name, value] : values) {
            d().FieldByName(name).SetValue(value);
        }
    }
    // Reads the stored total, not the dataset, and expects a row to be there.
    int64_t Total() {
        return Scalar(dbEvEjendom, "SELECT f_kvk_kg_n_fikseret FROM tbl_kvaelsstoffiksering_kons").AsInt();
    }
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmKoebKvaelstoffiksering> fix;
};

// Each line is checked before it is posted and the period total after, so a wrong rule and a wrong
// sum show up apart.
TEST_F(FieldInputs, EachCropTypeFixesNitrogenByItsOwnRule) {
    Line(CloverSeed, {{"f_kvd_antal_ha", Variant::Float(2.5)}});
    // The norm's 100 kg per hectare on 2.5 ha; the area is the only input.
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 250);
    d().Post();
    EXPECT_EQ(Total(), 250);
    Line(BarleyPea, {{"f_kvd_antal_ha", Variant::Float(5)},
                     {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(4000)},
                     {"f_kvd_udsaed_kg_pr_ha", Variant::Float(60)}});
    // The rule gives 380.46; neither a soil type nor a share takes part.
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 380);
    d().Post();
    EXPECT_EQ(Total(), 630);
    Line(CloverGrass, {{"f_kvd_antal_ha", Variant::Float(10)},
                       {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(6000)},
                       {"f_kvd_n_goedskning_kg_n_pr_ha", Variant::Int(100)},
                       {"f_kvd_n_goedsk_kg_n_pr_ha_husd", Variant::Int(50)}});
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 895);
    // Taken from the rounded total: 895 / 10 = 89.5, which becomes 90.
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret_pr_ha").AsInteger(), 90);
    EXPECT_EQ(d().FieldByName("f_kvd_fikseret_andet_pct").AsInteger(), 75);
    d().Post();
    EXPECT_EQ(Total(), 1525);
    // The soil type's JB number chooses the share: JB 5-12 has its own, JB 13 none.
    Line(FieldPea, {{"f_kvd_antal_ha", Variant::Float(2)},
                    {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(3000)},
                    {"f_kvd_jordtype_id", Variant::Int(Jb7)}});
    // The second argument is the JB number, not the soil type's id that the line stores.
    EXPECT_EQ(fix->FixedShareForSoil(Variant::Int(FieldPea), Variant::Int(7)), 80);
    EXPECT_EQ(fix->FixedShareForSoil(Variant::Int(FieldPea), Variant::Int(3)), 70);
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 163); // 3000 × 2 × 0.85 × 0.04 × 0.8
    // The soil type is one of the inputs, so changing it recomputes the line at once; the line
    // then adds nothing to the 1525.
    d().FieldByName("f_kvd_jordtype_id").SetAsInteger(Jb13);
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 0);
    d().Post();
    EXPECT_EQ(Total(), 1525);
}

// One unposted line is taken through a typed share, a reset and a change of crop, and then through
// a refused and an accepted Post.
TEST_F(FieldInputs, ANewCropClearsTheInputsButKeepsSoilAndManureAndTheTypeSaysWhatIsNeeded) {
    Line(CloverGrass, {{"f_kvd_antal_ha", Variant::Float(10)},
                       {"f_kvd_udbytte_kg_el_fe_pr_ha", Variant::Int(6000)},
                       {"f_kvd_n_goedskning_kg_n_pr_ha", Variant::Int(100)},
                       {"f_kvd_n_goedsk_kg_n_pr_ha_husd", Variant::Int(50)},
                       {"f_kvd_jordtype_id", Variant::Int(Jb7)}});
    // Different from the norm's 75, so the reset below has something to restore.
    d().FieldByName("f_kvd_fikseret_andet_pct").SetAsInteger(60);
    EXPECT_EQ(d().FieldByName("f_kvd_niveau").AsInteger(), 3);
    fix->actBasisVaerdi();
    EXPECT_EQ(d().FieldByName("f_kvd_fikseret_andet_pct").AsInteger(), 75);
    // Back at the norm's level, although writing the share again passes through the handler that
    // sets 3.
    EXPECT_EQ(d().FieldByName("f_kvd_niveau").AsInteger(), 1);
    // From type 286 to type 66 on the same line: the fertiliser N goes, the manure N and the soil
    // type stay.
    d().FieldByName("f_kvd_kva_id").SetAsInteger(CloverSeed);
    for (const char* f : {"f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha", "f_kvd_n_goedskning_kg_n_pr_ha",
                          "f_kvd_kg_n_fikseret"}) {
        EXPECT_TRUE(d().FieldByName(f).IsNull()) << f;
    }
    EXPECT_EQ(d().FieldByName("f_kvd_n_goedsk_kg_n_pr_ha_husd").AsInteger(), 50);
    EXPECT_EQ(d().FieldByName("f_kvd_jordtype_id").AsInteger(), Jb7);
    // Type 66 needs its area and locks the yield.
    EXPECT_TRUE(d().FieldByName("f_kvd_antal_ha").Required);
    EXPECT_FALSE(d().FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha").Required);
    // A Tag of 1000000 or more means the column is locked.
    EXPECT_GE(d().FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha").Tag, 1000000);
    EXPECT_LT(d().FieldByName("f_kvd_antal_ha").Tag, 1000000);
    // The refused line stays in the dataset, so filling in the area below is enough to post it.
    EXPECT_THROW(d().Post(), EDatabaseError);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_kvaelstoffiksering_detail").AsInt(), 0);
    d().FieldByName("f_kvd_antal_ha").SetAsFloat(1);
    d().Post();
    EXPECT_EQ(Total(), 100);
    // A line without crop is refused; the last line deleted leaves 0.
    d().Append();
    EXPECT_THROW(d().Post(), EDatabaseError);
    d().Cancel();
    d().First();
    d().Delete();
    // The total is written as 0 after the last line goes; the row itself disappears only with
    // SletPeriode below.
    EXPECT_EQ(Total(), 0);
    fix->SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_kvaelsstoffiksering_kons").AsInt(), 0);
}

// The yield is left out of the line and typed through the tonne column instead. It must reach the
// stored field and the other twin, and set off the calculation.
TEST_F(FieldInputs, TheYieldTwinsHoldTheYieldItself) {
    Line(BarleyPea, {{"f_kvd_antal_ha", Variant::Float(5)}, {"f_kvd_udsaed_kg_pr_ha", Variant::Float(60)}});
    // The twin takes kg: 4000 is what the column shows as 4 tonnes.
    d().FieldByName("cf_kvd_udbytte_kg_el_fe_pr_ha_1000").SetAsInteger(4000);
    EXPECT_EQ(d().FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha").AsInteger(), 4000);
    EXPECT_EQ(d().FieldByName("cf_kvd_udbytte_kg_el_fe_pr_ha_100").AsInteger(), 4000);
    EXPECT_EQ(d().FieldByName("f_kvd_kg_n_fikseret").AsInteger(), 380);
    d().Post();
    EXPECT_EQ(Total(), 380);
}

TEST_F(FieldInputs, MineralFertiliserBoughtHeldAndApplied) {
    f().Open();
    fertiliser->cdsKoebBeholdningHandelsGoedningKons.Open();
    Fertiliser({{"f_khd_maengde_indkoebt_kg", Variant::Int(10000)},
                {"f_khd_beholdning_start_kg", Variant::Int(2000)},
                {"f_khd_beholdning_slut_kg", Variant::Int(1000)}});
    EXPECT_EQ(f().FieldByName("lf_khd_handelsgoedning").AsString(), "NPK 21-3-10");
    EXPECT_EQ(f().FieldByName("f_khd_niveau").AsInteger(), 1);
    // At 21 % N: 10000 kg bought give 2100, 2000 at the start 420 and 1000 at the end 210, so 2100
    // + 420 - 210 = 2310 are applied.
    EXPECT_EQ(Block("n"), "2100/420/210/2310");
    EXPECT_EQ(Block("p"), "300/60/30/330");
    EXPECT_EQ(Block("k"), "1000/200/100/1100");
    EXPECT_EQ(Block("zn"), "0/0/0/0");
    // A Sum line of 500 kg N is bought and applied.
    TClientDataSet& s = fertiliser->cdsKoebBeholdningHandelsGoedningSum;
    s.Open();
    s.Append();
    s.FieldByName("f_khs_var_id").SetAsInteger(Nitrogen);
    s.FieldByName("f_khs_kg_n_ialt").SetAsInteger(500);
    s.Post();
    EXPECT_EQ(s.FieldByName("lf_khs_varetype").AsString(), "Kvælstofgødning");
    // Bought and applied both rise by 500, the stocks stay as they were.
    EXPECT_EQ(Block("n"), "2600/420/210/2810");
    // Only an end soil stock: applied is negative.
    Fertiliser({{"f_khd_jordbeholdning_slut_kg", Variant::Int(400)}, {"f_khd_n_pct", Variant::Float(20)}});
    EXPECT_EQ(f().FieldByName("f_khd_niveau").AsInteger(), 3);
    EXPECT_EQ(Kons("f_khk_jordbeholdn_slut_kg_n"), 80);
    EXPECT_EQ(Kons("f_khk_udbragt_mgd_kg_n"), 2810 - 80);
    // Brings back the norm's 21 % and level 1. The change is then cancelled, so the stored line
    // keeps its 20 %.
    fertiliser->actBasisVaerdi();
    EXPECT_DOUBLE_EQ(f().FieldByName("f_khd_n_pct").AsFloat(), 21);
    EXPECT_EQ(f().FieldByName("f_khd_niveau").AsInteger(), 1);
    f().Cancel();
}

TEST_F(FieldInputs, FertiliserSumsAreRoundedOnceAndTonnesAreKg) {
    f().Open();
    // Each line holds 0.5 kg Cu. Rounding the sum gives 1, whereas rounding line by line would
    // give 0 or 2.
    for (int i = 0; i < 2; ++i) {
        Fertiliser({{"f_khd_maengde_indkoebt_kg", Variant::Int(50)}, {"f_khd_cu_pct", Variant::Float(1)}});
    }
    EXPECT_EQ(Kons("f_khk_indk_mgd_kg_cu"), 1);
    // Halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    for (const auto& [kg, cu] : {std::pair{250, 2}, {350, 4}}) {
        // Empties the table so that each round's total comes from a single line.
        while (!f().IsEmpty()) {
            f().First();
            f().Delete();
        }
        Fertiliser({{"f_khd_maengde_indkoebt_kg", Variant::Int(kg)}, {"f_khd_cu_pct", Variant::Float(1)}});
        EXPECT_EQ(Kons("f_khk_indk_mgd_kg_cu"), cu) << kg;
    }
    f().Append();
    f().FieldByName("f_khd_han_id").SetAsInteger(Npk);
    // The tonne column takes kg as well. The 350 kg line from the last round is still there and
    // counts in the N total below.
    f().FieldByName("cf_khd_maengde_indkoebt_ton").SetAsInteger(12345);
    EXPECT_EQ(f().FieldByName("f_khd_maengde_indkoebt_kg").AsInteger(), 12345);
    f().Post();
    EXPECT_EQ(Kons("f_khk_indk_mgd_kg_n"), 2666); // (350 + 12345) kg at 21 %: 2665.95
    // A line needs a quantity or a stock, and every content.
    f().Append();
    f().FieldByName("f_khd_han_id").SetAsInteger(Npk);
    EXPECT_THROW(f().Post(), EDatabaseError);
    EXPECT_EQ(f().FieldByName("f_khd_beholdning_slut_kg").ConstraintErrorMessage,
              TdmKoebBeholdningHandelsGoedning::QuantityMessage);
    // A typed 0 counts as a stock given, an empty field doesn't; with it, only the missing Zn
    // content holds the line back.
    f().FieldByName("f_khd_beholdning_slut_kg").SetAsInteger(0);
    f().FieldByName("f_khd_zn_pct").Clear();
    EXPECT_THROW(f().Post(), EDatabaseError);
    EXPECT_EQ(f().FieldByName("f_khd_zn_pct").ConstraintErrorMessage, "Der er ikke angivet indhold for Zn");
    f().FieldByName("f_khd_zn_pct").SetAsFloat(0);
    f().Post();
    // The 350 kg, the 12345 kg and the zero-stock line; the refused attempts left nothing behind.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_koeb_beh_handelsg_detail").AsInt(), 3);
}

TEST_F(FieldInputs, FertiliserEndStocksBecomeTheNextPeriodsStartStocks) {
    f().Open();
    // Has a soil stock left and a typed N content, so it should be carried with both. The next
    // line ends with nothing in stock and should leave no trace in the new period.
    Fertiliser({{"f_khd_maengde_indkoebt_kg", Variant::Int(1000)},
                {"f_khd_beholdning_slut_kg", Variant::Int(0)},
                {"f_khd_jordbeholdning_slut_kg", Variant::Int(300)},
                {"f_khd_n_pct", Variant::Float(20)}});
    Fertiliser({{"f_khd_maengde_indkoebt_kg", Variant::Int(500)}, {"f_khd_beholdning_slut_kg", Variant::Int(0)}});
    f().Close();
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    fertiliser->HentBeholdninger(p2, period1);
    // One piece of text per line, in id order. In SQL a null makes the whole joined text null and
    // group_concat skips it, so columns that may be empty need IFNULL.
    auto carried = [&](const std::string& what) {
        return Scalar(dbEvEjendom, "SELECT group_concat(x, ' ') FROM (SELECT " + what +
                                       " AS x FROM tbl_koeb_beh_handelsg_detail WHERE f_khd_per_id = :p1 "
                                       "ORDER BY f_khd_id)",
                      {Variant::Int(p2)})
            .AsString();
    };
    // Starts 0 and 300, the same fertiliser, level 3 and the typed 20 %; the quantity bought is
    // not carried.
    EXPECT_EQ(carried("f_khd_beholdning_start_kg || '/' || f_khd_jordbeholdning_start_kg || '/' || f_khd_han_id || "
                      "'/' || f_khd_niveau || '/' || f_khd_n_pct || '/' || IFNULL(f_khd_maengde_indkoebt_kg, '-')"),
              "0/300/100000001/3/20.0/-");
    // Sold out before the next carry-over: the carried line loses its starts and its link.
    Exec(dbEvEjendom, "UPDATE tbl_koeb_beh_handelsg_detail SET f_khd_jordbeholdning_slut_kg = 0 WHERE f_khd_per_id = :p1",
         {Variant::Int(period1)});
    // A second run for the same two periods updates the line already carried instead of adding
    // another.
    fertiliser->HentBeholdninger(p2, period1);
    EXPECT_EQ(carried("IFNULL(f_khd_beholdning_start_kg, '-') || IFNULL(f_khd_jordbeholdning_start_kg, '-') || '/' || "
                      "f_khd_opr_id"),
              "--/0");
    // Only the first period's lines go; the line carried into the second remains.
    fertiliser->SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_koeb_beh_handelsg_detail").AsInt(), 1);
}

TEST_F(FieldInputs, SeedCountsWithItsNormsContentsPerKgDryMatter) {
    MakeSeed();
    TClientDataSet& d = seed->cdsKoebBeholdningUdsaedDetail;
    d.Open();
    d.Append();
    d.FieldByName("f_kud_uds_id").SetAsInteger(Barley);
    d.FieldByName("f_kud_indkoebt_maengde_kg").SetAsInteger(1000);
    d.Post();
    EXPECT_EQ(d.FieldByName("lf_kud_udsaed").AsString(), "Vårbyg");
    EXPECT_EQ(d.FieldByName("f_kud_niveau").AsInteger(), 1);
    // 1000 kg × 85 % dry matter × 20 g = 17 kg N. P gives 3.4 and K 4.25, rounded to 3 and 4, and
    // the 25.5 g Zn round to 0.
    EXPECT_EQ(SeedBlock("n"), "17/0/0/17");
    EXPECT_EQ(SeedBlock("p"), "3/0/0/3");
    EXPECT_EQ(SeedBlock("k"), "4/0/0/4");
    EXPECT_EQ(SeedBlock("zn"), "0/0/0/0");
    d.Edit();
    d.FieldByName("f_kud_beholdning_start_kg").SetAsInteger(500);
    d.FieldByName("f_kud_beholdning_slut_kg").SetAsInteger(200);
    d.Post();
    // The start stock gives 8.5, rounded to the even 8, and the end stock 3.4. Applied is 17 + 8.5
    // - 3.4 = 22.1.
    EXPECT_EQ(SeedBlock("n"), "17/8/3/22");
    // A Sum line's kg N are bought and applied.
    TClientDataSet& s = seed->cdsKoebBeholdningUdsaedSum;
    s.Open();
    s.Append();
    s.FieldByName("f_kus_uds_id").SetAsInteger(Barley);
    s.FieldByName("f_kus_kg_n").SetAsInteger(12);
    s.Post();
    // 17 + 12 = 29 bought and 22.1 + 12 = 34.1 applied.
    EXPECT_EQ(SeedBlock("n"), "29/8/3/34");
    // hkg typed: 12,50 is 1250 kg.
    d.Append();
    d.FieldByName("f_kud_uds_id").SetAsInteger(Barley);
    // The hkg and tonne columns hold kg too, so the same 1250 must appear in all three.
    d.FieldByName("f_kud_indkoebt_maengde_hkg").SetAsInteger(1250);
    EXPECT_EQ(d.FieldByName("f_kud_indkoebt_maengde_kg").AsInteger(), 1250);
    EXPECT_EQ(d.FieldByName("f_kud_indkoebt_maengde_ton").AsInteger(), 1250);
    d.Post();
    // Carried: both end stocks 0 gives nothing, a held stock a line with the seed and level.
    d.Close();
    s.Close();
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    // Of the two lines only the first has an end stock, 200 kg. Its empty soil stock starts the
    // new period as 0, and the second line is not carried.
    seed->HentBeholdninger(p2, period1);
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT group_concat(f_kud_beholdning_start_kg || '/' || f_kud_jordbeholdning_start_kg || '/' || "
                     "f_kud_uds_id || '/' || f_kud_niveau, ' ') FROM tbl_koeb_beh_udsaed_detail WHERE f_kud_per_id = :p1",
                     {Variant::Int(p2)})
                  .AsString(),
              "200/0/100000001/1");
    seed->SletPeriode(period1);
    // Deleting the period has to take its Sum lines along with the detail lines.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_koeb_beh_udsaed_sum").AsInt(), 0);
}

} // namespace
} // namespace kv
