/*
 * Checks how lines and sums of animals bought and sold become rounded nutrient totals. The fixture
 * writes three animal norms and builds both areas on one shared norm module; each test opens
 * lines, sums and totals, posts through the datasets and reads the stored totals back with SQL.
 * Figures build up from step to step within a test, so changing an early line shifts the later
 * expectations.
 */
#include "evledger/registration/dm_salg_dyr.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_koeb_af_dyr.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/shell/field_tags.h"
#include "platform/date_time.h"

namespace kv {
namespace {

constexpr int Piglet = 100000001;
constexpr int Gone = 100000002;
constexpr int Finisher = 100000003;

class AnimalAreas : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddNorm("tbl_norm_husdyr", "hsd", Piglet,
                {{"f_hsd_husdyr", Variant::Text("Smågris")},
                 {"f_hsd_n_pct", Variant::Float(2.5)},
                 {"f_hsd_p_pct", Variant::Float(0.5)}});
        // This norm ends in 2003, and the purchase test relies on it not being valid in period1.
        AddNorm("tbl_norm_husdyr", "hsd", Gone,
                {{"f_hsd_husdyr", Variant::Text("Udgået")}, {"f_hsd_n_pct", Variant::Float(3)}},
                EncodeDate(2000, 1, 1), EncodeDate(2003, 12, 31));
        AddNorm("tbl_norm_husdyr", "hsd", Finisher,
                {{"f_hsd_husdyr", Variant::Text("Slagtesvin")}, {"f_hsd_n_pct", Variant::Float(2.6)}});
        // The norm modules must exist before the areas, which are constructed with a reference
        // into them.
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        bought = std::make_unique<TdmKoebAfDyr>(dbEvEjendom, session, norms->dmNormerHusdyr);
        sold = std::make_unique<TdmSalgDyr>(dbEvEjendom, session, norms->dmNormerHusdyr);
    }
    // The first six characters of the column are the prefix of its table, so f_kdk_kg_n is
    // filtered on f_kdk_per_id.
    Variant Kons(const std::string& table, const std::string& column) {
        return Scalar(dbEvEjendom,
                      "SELECT " + column + " FROM " + table + " WHERE " + column.substr(0, 6) +
                          "per_id = :p1",
                      {Variant::Int(period1)});
    }
    void Bought(int animal, int count, double kg) {
        TClientDataSet& d = bought->cdsKoebAfDyrDetail;
        d.Append();
        d.FieldByName("f_kdd_hsd_id").SetAsInteger(animal);
        d.FieldByName("f_kdd_antal_dyr_indkoebt_stk").SetAsInteger(count);
        d.FieldByName("f_kdd_indgangsvaegt_kg_pr_stk").SetAsFloat(kg);
        d.Post();
    }
    // Declared before the areas so that it is destroyed after them: TdmSalgDyr keeps a reference
    // to its animal norms.
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmKoebAfDyr> bought;
    std::unique_ptr<TdmSalgDyr> sold;
};

TEST_F(AnimalAreas, AnimalsBoughtAreRoundedPerAnimalGroup) {
    TClientDataSet& d = bought->cdsKoebAfDyrDetail;
    d.Open();
    bought->cdsKoebAfDyrSum.Open();
    bought->cdsKoebAfDyrKons.Open();
    // 300 kg and 200 kg of one animal are added before rounding: 2.5 % of 500 is 12.5, which goes
    // to the even 12. Rounded line by line, 7.5 and 5 would become 8 and 5, giving 13.
    Bought(Piglet, 10, 30);
    Bought(Piglet, 5, 40);
    EXPECT_EQ(Kons("tbl_koeb_af_dyr_kons", "f_kdk_kg_n").AsInt(), 12); // 500 kg: 12.5
    EXPECT_EQ(d.FieldByName("lf_kdd_husdyrart").AsString(), "Smågris");
    TClientDataSet& s = bought->cdsKoebAfDyrSum;
    // The 100 kg of the sum are rounded apart from the lines, giving 12 + 2; 600 kg taken together
    // would give 15.
    s.Append();
    s.FieldByName("f_kds_hsd_id").SetAsInteger(Piglet);
    s.FieldByName("f_kds_indkoebt_ialt_kg").SetAsInteger(100);
    s.Post();
    EXPECT_EQ(Kons("tbl_koeb_af_dyr_kons", "f_kdk_kg_n").AsInt(), 14); // + 2.5 rounded to 2
    EXPECT_EQ(Kons("tbl_koeb_af_dyr_kons", "f_kdk_kg_p").AsInt(), 2);  // 2.5 → 2, 0.5 → 0
    Bought(Piglet, 3, 33.5);
    EXPECT_EQ(d.FieldByName("cf_kdd_total").AsInteger(), 100); // 100.5 to the even neighbour
    // An animal not valid in the period adds nothing.
    Bought(Gone, 100, 100);
    // Had the 10000 kg at 3 % counted, they would have added 300.
    EXPECT_EQ(Kons("tbl_koeb_af_dyr_kons", "f_kdk_kg_n").AsInt(), 17); // 600.5 kg: 15.01 → 15, + 2
}

TEST_F(AnimalAreas, AnimalsSoldHoldAWeightOrAGrowth) {
    TClientDataSet& d = sold->cdsSalgDyrDetail;
    d.Open();
    sold->cdsSalgDyrSum.Open();
    sold->cdsSalgDyrKons.Open();
    d.Append();
    d.FieldByName("f_sdd_hsd_id").SetAsInteger(Finisher);
    EXPECT_EQ(d.FieldByName("f_sdd_niveau").AsInteger(), 1);
    EXPECT_TRUE(d.FieldByName("f_sdd_afgangsvaegt_kg").Required);
    d.FieldByName("f_sdd_antal_dyr_stk").SetAsInteger(10);
    // Growth goes in first and locks the weight. The lock is only a tag, so the weight written
    // from code below still gets through, and it then empties and locks the growth.
    d.FieldByName("f_sdd_tilvaekst_pr_prod_dyr_kg").SetAsFloat(50);
    EXPECT_EQ(d.FieldByName("f_sdd_afgangsvaegt_kg").Tag, LockFieldTag(1));
    d.FieldByName("f_sdd_afgangsvaegt_kg").SetAsFloat(120.4);
    EXPECT_TRUE(d.FieldByName("f_sdd_tilvaekst_pr_prod_dyr_kg").IsNull());
    EXPECT_EQ(d.FieldByName("f_sdd_tilvaekst_pr_prod_dyr_kg").Tag, LockFieldTag(1));
    EXPECT_EQ(d.FieldByName("f_sdd_solgt_ialt_kg").AsInteger(), 1204);
    EXPECT_FALSE(d.FieldByName("f_sdd_afgangsvaegt_kg").Required);
    d.Post();
    EXPECT_EQ(Kons("tbl_salg_dyr_kons", "f_sdk_solgt_kg_n").AsInt(), 31); // 2.6 % of 1204 = 31.304
    EXPECT_EQ(Kons("tbl_salg_dyr_kons", "f_sdk_tilvaekst_kg_n").AsInt(), 0);
    // Too large a count is refused with the reason and emptied.
    d.Append();
    d.FieldByName("f_sdd_hsd_id").SetAsInteger(Piglet);
    // The weight is set first, so the count is the change that overflows and the field that is
    // emptied: 2000000 times 2000 is 4000000000, above the 2147483647 a 32-bit integer holds.
    d.FieldByName("f_sdd_afgangsvaegt_kg").SetAsFloat(2000);
    d.FieldByName("f_sdd_antal_dyr_stk").SetAsInteger(2000000);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(),
              "fejl: Der er indtastet for store værdier for antal dyr og tilvækst/afgangsvægt");
    EXPECT_TRUE(d.FieldByName("f_sdd_antal_dyr_stk").IsNull());
    // Drops the unposted line, so that the last total builds only on the 1204 kg already posted.
    d.Cancel();
    // The Sum's sold total empties and locks its growth total.
    TClientDataSet& s = sold->cdsSalgDyrSum;
    s.Append();
    s.FieldByName("f_sds_hsd_id").SetAsInteger(Piglet);
    s.FieldByName("f_sds_tilvaekst_ialt_kg").SetAsInteger(40);
    s.FieldByName("f_sds_solgt_ialt_kg").SetAsInteger(400);
    EXPECT_TRUE(s.FieldByName("f_sds_tilvaekst_ialt_kg").IsNull());
    EXPECT_EQ(s.FieldByName("f_sds_tilvaekst_ialt_kg").Tag, LockFieldTag(1));
    s.Post();
    EXPECT_EQ(Kons("tbl_salg_dyr_kons", "f_sdk_solgt_kg_n").AsInt(), 41); // + 2.5 % of 400
}

} // namespace
} // namespace kv
