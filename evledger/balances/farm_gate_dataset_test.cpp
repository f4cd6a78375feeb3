/*
 * Checks the farm gate dataset cdsNSBedriftUdskrift by writing table rows through the shared
 * balance fixture, opening the dataset and reading fields by name. It expects one row per period,
 * with the figures of several tables side by side and NULL where a period has none. Seven sold
 * totals are not columns but sums of two stored figures, made while the dataset opens, so rows
 * must be written first and a sum that is too large stops the opening.
 */
#include "evledger/balances/farm_gate_dataset.h"

#include <gtest/gtest.h>

#include <limits>

#include "evledger/balances/balance_fixture_test_support.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

using FarmGateTest = BalanceFixture;

// The period added last is expected second, so the rows follow the periods' dates and not the
// order of insertion.
TEST_F(FarmGateTest, OneRowPerPeriodNewestFirstWithItsTotals) {
    const int older = AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
    WorkedExample(period1);
    // Nitrogen has both parts, 1200 + 300 = 1500. Zinc is given only one part, and its sum must
    // still come out as 7.
    Row("tbl_salg_beh_org_goedn_kons", "f_sok_per_id", older,
        {{"f_sok_husdg_solgt_kg_n", Variant::Int(1200)},
         {"f_sok_and_org_solgt_kg_n", Variant::Int(300)},
         {"f_sok_and_org_solgt_kg_zn", Variant::Int(7)}});
    Row("tbl_deposition", "f_ded_per_id", older,
        {{"f_ded_kg_n_pr_ha", Variant::Int(15)}, {"f_ded_kg_p_pr_ha", Variant::Float(0.25)}});
    // The markers of "none" in the reference table come back exactly.
    Row("tbl_reftal_oevrige_ns_detail", "f_rod_per_id", older,
        {{"f_rod_p_overskud_kg_pr_ha", Variant::Int(MissingInt)},
         {"f_rod_cu_overskud_kg_pr_ha", Variant::Float(MissingFloat)},
         {"f_rod_zn_overskud_kg_pr_ha", Variant::Float(0.125)}});
    TClientDataSet& c = udskrifter->cdsNSBedriftUdskrift;
    c.Open();
    ASSERT_EQ(c.RecordCount(), 2);
    c.First();
    EXPECT_EQ(c.FieldByName("f_per_id").AsInteger(), period1);
    EXPECT_EQ(c.FieldByName("f_kfk_opfodret_kg_n").AsInteger(), 9000);
    EXPECT_EQ(c.FieldByName("f_kgk_opfodret_kg_n").AsInteger(), 1000);
    EXPECT_EQ(c.FieldByName("f_sdk_tilvaekst_kg_n").AsInteger(), 400);
    EXPECT_EQ(c.FieldByName("f_vak_deposition_n").AsInteger(), 1500);
    EXPECT_DOUBLE_EQ(c.FieldByName("f_are_dyrket_ha").AsFloat(), 100.0);
    EXPECT_EQ(c.FieldByName("f_kok_husdg_solgt_n").AsInteger(), 2000);
    EXPECT_TRUE(c.FieldByName("f_ded_kg_n_pr_ha").IsNull()) << "a period without a row reads NULL";
    EXPECT_EQ(c.FieldByName("f_kok_husdg_solgt_zn").AsInteger(), 0);
    c.Next();
    EXPECT_EQ(c.FieldByName("f_per_id").AsInteger(), older);
    EXPECT_EQ(c.FieldByName("f_kok_husdg_solgt_n").AsInteger(), 1500);
    EXPECT_EQ(c.FieldByName("f_kok_husdg_solgt_zn").AsInteger(), 7);
    EXPECT_TRUE(c.FieldByName("f_kfk_opfodret_kg_n").IsNull());
    EXPECT_EQ(c.FieldByName("f_ded_kg_n_pr_ha").AsInteger(), 15);
    EXPECT_DOUBLE_EQ(c.FieldByName("f_ded_kg_p_pr_ha").AsFloat(), 0.25);
    EXPECT_EQ(c.FieldByName("f_rod_p_overskud_kg_pr_ha").AsInteger(), MissingInt);
    EXPECT_EQ(c.FieldByName("f_rod_cu_overskud_kg_pr_ha").AsFloat(), MissingFloat);
    // Exact comparison works here because 0.125 is a power of two and has no rounding in binary.
    EXPECT_EQ(c.FieldByName("f_rod_zn_overskud_kg_pr_ha").AsFloat(), 0.125);

    // A report narrows it to its periods.
    c.SetFilter("(F_PER_ID = " + std::to_string(older) + ") ");
    // The filter names the field in capitals and ends in a blank, and must still match. The id is
    // then read without a First(), so the cursor has to stand on the remaining row.
    c.SetFiltered(true);
    EXPECT_EQ(c.RecordCount(), 1);
    EXPECT_EQ(c.FieldByName("f_per_id").AsInteger(), older);
}

TEST_F(FarmGateTest, TheFieldsInTheirOrderAndTypes) {
    TClientDataSet& c = udskrifter->cdsNSBedriftUdskrift;
    c.Open();
    const std::vector<std::string>& columns = TFarmGateDataset::Columns();
    ASSERT_EQ(c.FieldCount(), int(columns.size()) + 7);
    // 227 stored columns, which with the seven sums make 234 fields.
    EXPECT_EQ(columns.size(), 3u + 5 + 8 + 1 + 28 * 7 + 1 + 2 * 5 + 3);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(c.Fields(int(i)).FieldName(), columns[i]);
    }
    EXPECT_EQ(c.FieldByName("f_per_id").DataType(), TFieldType::ftAutoInc);
    EXPECT_EQ(c.FieldByName("f_per_periode_slut").DataType(), TFieldType::ftDateTime);
    for (const char* real : {"f_are_dyrket_ha", "f_ded_kg_p_pr_ha", "f_ded_kg_mg_pr_ha",
                             "f_rod_cu_overskud_kg_pr_ha", "f_rod_zn_overskud_kg_pr_ha"}) {
        EXPECT_EQ(c.FieldByName(real).DataType(), TFieldType::ftFloat) << real;
    }
    EXPECT_EQ(c.FieldByName("f_ded_kg_k_pr_ha").DataType(), TFieldType::ftInteger);
    const char* sold[] = {"n", "p", "k", "mg", "cu", "zn", "s"};
    for (int i = 0; i < 7; ++i) {
        // The sums come after all the stored columns, at positions 227 to 233.
        const TField& f = c.Fields(int(columns.size()) + i);
        EXPECT_EQ(f.FieldName(), std::string("f_kok_husdg_solgt_") + sold[i]);
        EXPECT_EQ(f.FieldKind(), TFieldKind::fkInternalCalc);
    }
}

// 2147483647 + 1 is one more than a signed 32-bit integer holds. The error must leave Open()
// itself rather than wait until the field is read, and the dataset must stay closed.
TEST_F(FarmGateTest, ASoldSumBeyondThirtyTwoBitsReachesTheOpener) {
    Row("tbl_salg_beh_org_goedn_kons", "f_sok_per_id", period1,
        {{"f_sok_husdg_solgt_kg_k", Variant::Int(std::numeric_limits<int32_t>::max())},
         {"f_sok_and_org_solgt_kg_k", Variant::Int(1)}});
    EXPECT_THROW(udskrifter->cdsNSBedriftUdskrift.Open(), EIntOverflow);
    EXPECT_FALSE(udskrifter->cdsNSBedriftUdskrift.Active());
}

} // namespace
} // namespace kv
