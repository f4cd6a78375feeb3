// The balances' test databases.
#include "evledger/balances/balance_fixture_test_support.h"

#include <fstream>
#include <iterator>

namespace kv {

void BalanceFixture::SetUp() {
    RegistrationFixture::SetUp();
    norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
    engine =
        std::make_unique<TdmUdskrifterStaldOgMark>(dbEvEjendom, dbEvNormer, session, norms->dmNormerHusdyr);
    udskrifter = std::make_unique<TFarmGateDataset>(dbEvEjendom, [this]() -> TEvSession& { return session; });
}

int BalanceFixture::AddMemberPeriod(int member, TDateTime start, TDateTime end) {
    Exec(dbEvEjendom,
         "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut, f_per_ny) "
         "VALUES (:p1, :p2, :p3, 0)",
         {Variant::Int(member), Variant::Date(start), Variant::Date(end)});
    return int(dbEvEjendom.LastInsertId());
}

void BalanceFixture::Row(const std::string& table, const std::string& periodColumn, int periodId,
                         const std::vector<std::pair<std::string, Variant>>& values) {
    std::string cols = periodColumn, marks = ":p1";
    std::vector<Variant> args{Variant::Int(periodId)};
    for (const auto& [name, value] : values) {
        cols += ", " + name;
        args.push_back(value);
        marks += ", :p" + std::to_string(args.size());
    }
    Exec(dbEvEjendom, "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", args);
}

void BalanceFixture::WorkedExample(int p) {
    auto i = [](int64_t v) { return Variant::Int(v); };
    Row("tbl_grovfoder_opfodret_kons", "f_gok_per_id", p, {{"f_gok_kg_n", i(5000)}});
    Row("tbl_foder_opfodret_kons", "f_fok_per_id", p, {{"f_fok_kg_n", i(15000)}});
    Row("tbl_koeb_af_dyr_kons", "f_kdk_per_id", p, {{"f_kdk_kg_n", i(200)}});
    Row("tbl_salg_dyr_kons", "f_sdk_per_id", p,
        {{"f_sdk_solgt_kg_n", i(1500)}, {"f_sdk_tilvaekst_kg_n", i(400)}});
    Row("tbl_besaetning_kons", "f_bek_per_id", p,
        {{"f_bek_besaetnforsk_kg_n", i(100)}, {"f_bek_antal_de_ialt", Variant::Float(100)}});
    Row("tbl_salg_maelk_kons", "f_smk_per_id", p, {{"f_smk_kg_n", i(3000)}});
    for (const auto& [de, type, grass] : {std::tuple{60.0, 1, 0}, {40.0, 2, 50}}) {
        Row("tbl_besaetning_detail", "f_bed_per_id", p,
            {{"f_bed_antal_de", Variant::Float(de)},
             {"f_bed_hsa_id", i(type)},
             {"f_bed_sta_id", i(1)},
             {"f_bed_andel_aar_paa_graes_pct", i(grass)},
             {"f_bed_stald_lagertab_pct_af_n", Variant::Float(25)}});
    }
    Row("tbl_stroelse_kons", "f_stk_per_id", p, {{"f_stk_kg_n", i(300)}});
    Row("tbl_koeb_organisk_goedning_kons", "f_kok_per_id", p, {{"f_kok_husdg_kg_n", i(1000)}});
    Row("tbl_salg_beh_org_goedn_kons", "f_sok_per_id", p,
        {{"f_sok_husdg_start_beh_kg_n", i(500)},
         {"f_sok_husdg_solgt_kg_n", i(2000)},
         {"f_sok_husdg_slut_beh_kg_n", i(600)}});
    Row("tbl_koeb_beh_handelsg_kons", "f_khk_per_id", p, {{"f_khk_udbragt_mgd_kg_n", i(10000)}});
    Row("tbl_koeb_beh_udsaed_kons", "f_kuk_per_id", p, {{"f_kuk_udbragt_mgd_kg_n", i(150)}});
    Row("tbl_kvaelsstoffiksering_kons", "f_kvk_per_id", p, {{"f_kvk_kg_n_fikseret", i(800)}});
    Row("tbl_vanding_kons", "f_vak_per_id", p, {{"f_vak_deposition_n", i(1500)}});
    Row("tbl_salg_beh_afgroede_kons", "f_sak_per_id", p,
        {{"f_sak_beholdn_start_kg_n", i(4000)},
         {"f_sak_beholdn_slut_kg_n", i(3000)},
         {"f_sak_solgt_mgd_kg_n", i(6000)}});
    Row("tbl_salg_beh_grovfoder_kons", "f_sgk_per_id", p,
        {{"f_sgk_start_beholdn_kg_n", i(2000)},
         {"f_sgk_slut_beholdn_kg_n", i(2500)},
         {"f_sgk_solgt_mgd_kg_n", i(500)}});
    Row("tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id", p, {{"f_kfk_opfodret_kg_n", i(9000)}});
    Row("tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id", p, {{"f_kgk_opfodret_kg_n", i(1000)}});
    Row("tbl_areal", "f_are_per_id", p, {{"f_are_dyrket_ha", Variant::Float(100)}});
}

void BalanceFixture::WorkedNorms() {
    AddNorm(
        "tbl_norm_husdyrart", "hsa", 1,
        {{"f_hsa_husdyrart", Variant::Text("Malkekøer")}, {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(120)}});
    AddNorm(
        "tbl_norm_husdyrart", "hsa", 2,
        {{"f_hsa_husdyrart", Variant::Text("Slagtesvin")}, {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(80)}});
    AddNorm("tbl_norm_staldsystem", "sta", 1,
            {{"f_sta_staldsystem", Variant::Text("Dybstrøelse")},
             {"f_sta_n_virkning_aar1_pct", Variant::Int(60)},
             {"f_sta_n_virkning_aar2_pct", Variant::Int(10)}});
    AddNorm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 1,
            {{"f_hsasta_hsa_id", Variant::Int(1)},
             {"f_hsasta_sta_id", Variant::Int(1)},
             {"f_hsasta_kg_n_pr_de_ab_lager", Variant::Float(100)}});
    AddNorm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 2,
            {{"f_hsasta_hsa_id", Variant::Int(2)},
             {"f_hsasta_sta_id", Variant::Int(1)},
             {"f_hsasta_kg_n_pr_de_ab_lager", Variant::Float(60)}});
}

std::string BalanceFixture::PropertyFileBytes() const {
    std::ifstream in(folder / "Ev.MDB", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace kv
