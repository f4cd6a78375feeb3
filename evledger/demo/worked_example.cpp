// The balances' worked example.
#include "evledger/demo/worked_example.h"

#include <tuple>

namespace kv {

// Hands a fixed set of rows to two callbacks, one for a property's period data and one for the
// norms those rows refer to. The functions hold no state and open no table; where a row ends up is
// up to the callback. The two halves are tied together by id: the livestock lines name animal
// types 1 and 2 and stable system 1, and the norms must carry the same numbers. A changed id
// therefore has to be changed in both functions.
void WriteWorkedExample(int periodId, const TPeriodRowWriter& row) {
    auto i = [](int64_t v) { return Variant::Int(v); };
    row("tbl_grovfoder_opfodret_kons", "f_gok_per_id", periodId, {{"f_gok_kg_n", i(5000)}});
    row("tbl_foder_opfodret_kons", "f_fok_per_id", periodId, {{"f_fok_kg_n", i(15000)}});
    row("tbl_koeb_af_dyr_kons", "f_kdk_per_id", periodId, {{"f_kdk_kg_n", i(200)}});
    row("tbl_salg_dyr_kons", "f_sdk_per_id", periodId,
        {{"f_sdk_solgt_kg_n", i(1500)}, {"f_sdk_tilvaekst_kg_n", i(400)}});
    // The 100 is the sum of the two livestock lines written below, 60 + 40, so the three figures
    // have to be changed together.
    row("tbl_besaetning_kons", "f_bek_per_id", periodId,
        {{"f_bek_besaetnforsk_kg_n", i(100)}, {"f_bek_antal_de_ialt", Variant::Float(100)}});
    row("tbl_salg_maelk_kons", "f_smk_per_id", periodId, {{"f_smk_kg_n", i(3000)}});
    // Spelling out std::tuple in the first element fixes the type for the plain braces after it.
    // The 60.0 makes the first member a double, as the Variant::Float below wants it.
    for (const auto& [de, type, grass] : {std::tuple{60.0, 1, 0}, {40.0, 2, 50}}) {
        row("tbl_besaetning_detail", "f_bed_per_id", periodId,
            {{"f_bed_antal_de", Variant::Float(de)},
             {"f_bed_hsa_id", i(type)},
             {"f_bed_sta_id", i(1)},
             {"f_bed_andel_aar_paa_graes_pct", i(grass)},
             {"f_bed_stald_lagertab_pct_af_n", Variant::Float(25)}});
    }
    row("tbl_stroelse_kons", "f_stk_per_id", periodId, {{"f_stk_kg_n", i(300)}});
    row("tbl_koeb_organisk_goedning_kons", "f_kok_per_id", periodId, {{"f_kok_husdg_kg_n", i(1000)}});
    row("tbl_salg_beh_org_goedn_kons", "f_sok_per_id", periodId,
        {{"f_sok_husdg_start_beh_kg_n", i(500)},
         {"f_sok_husdg_solgt_kg_n", i(2000)},
         {"f_sok_husdg_slut_beh_kg_n", i(600)}});
    row("tbl_koeb_beh_handelsg_kons", "f_khk_per_id", periodId, {{"f_khk_udbragt_mgd_kg_n", i(10000)}});
    row("tbl_koeb_beh_udsaed_kons", "f_kuk_per_id", periodId, {{"f_kuk_udbragt_mgd_kg_n", i(150)}});
    row("tbl_kvaelsstoffiksering_kons", "f_kvk_per_id", periodId, {{"f_kvk_kg_n_fikseret", i(800)}});
    row("tbl_vanding_kons", "f_vak_per_id", periodId, {{"f_vak_deposition_n", i(1500)}});
    // Stocks are given as start and end, not as a change: here they fall by 4000 - 3000 = 1000,
    // while the roughage stocks below rise by 500.
    row("tbl_salg_beh_afgroede_kons", "f_sak_per_id", periodId,
        {{"f_sak_beholdn_start_kg_n", i(4000)},
         {"f_sak_beholdn_slut_kg_n", i(3000)},
         {"f_sak_solgt_mgd_kg_n", i(6000)}});
    row("tbl_salg_beh_grovfoder_kons", "f_sgk_per_id", periodId,
        {{"f_sgk_start_beholdn_kg_n", i(2000)},
         {"f_sgk_slut_beholdn_kg_n", i(2500)},
         {"f_sgk_solgt_mgd_kg_n", i(500)}});
    row("tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id", periodId, {{"f_kfk_opfodret_kg_n", i(9000)}});
    // The period column ends in _periode_id here and in _per_id in the other tables, so it cannot
    // be built from the column prefix.
    row("tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id", periodId, {{"f_kgk_opfodret_kg_n", i(1000)}});
    row("tbl_areal", "f_are_per_id", periodId, {{"f_are_dyrket_ha", Variant::Float(100)}});
}

void WriteWorkedNorms(const TNormRowWriter& norm) {
    norm(
        "tbl_norm_husdyrart", "hsa", 1,
        {{"f_hsa_husdyrart", Variant::Text("Malkekøer")}, {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(120)}});
    norm(
        "tbl_norm_husdyrart", "hsa", 2,
        {{"f_hsa_husdyrart", Variant::Text("Slagtesvin")}, {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(80)}});
    norm("tbl_norm_staldsystem", "sta", 1,
            {{"f_sta_staldsystem", Variant::Text("Dybstrøelse")},
             {"f_sta_n_virkning_aar1_pct", Variant::Int(60)},
             {"f_sta_n_virkning_aar2_pct", Variant::Int(10)}});
    // Joins an animal type to a stable system. The row's own id (1, then 2) is separate from the
    // two ids it points to; both rows point to system 1.
    norm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 1,
            {{"f_hsasta_hsa_id", Variant::Int(1)},
             {"f_hsasta_sta_id", Variant::Int(1)},
             {"f_hsasta_kg_n_pr_de_ab_lager", Variant::Float(100)}});
    norm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 2,
            {{"f_hsasta_hsa_id", Variant::Int(2)},
             {"f_hsasta_sta_id", Variant::Int(1)},
             {"f_hsasta_kg_n_pr_de_ab_lager", Variant::Float(60)}});
}

} // namespace kv
