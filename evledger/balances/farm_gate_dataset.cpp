// The farm-gate report dataset.
#include "evledger/balances/farm_gate_dataset.h"

#include <set>

#include "evledger/balances/balance_figures.h"
#include "evledger/shell/ev_session.h"
#include "evledger/shell/period_selection.h"
#include "platform/dataset/field.h"

namespace kv {

namespace {

using balance::kNutrientSuffixes;

// Column stems with the nutrients they have (7: all, 5: n..s, 1: n only as written).
struct TStem {
    // With Nutrients at 5 or 7 this is a prefix that must end just where the nutrient suffix goes,
    // underscore included; with 1 it is the complete column name.
    const char* Stem;
    // Counts from the start of kNutrientSuffixes, so 5 takes the first five suffixes and leaves
    // out cu and zn. A table with some other selection of nutrients can't be described by this
    // number.
    int Nutrients;
};

// The order here sets the order of both the selected columns and the dataset's fields, because
// both are built from Columns().
const TStem kStems[] = {{"f_kfk_opfodret_kg_", 7},
                        {"f_kgk_opfodret_kg_", 7},
                        {"f_khk_udbragt_mgd_kg_", 7},
                        {"f_kok_husdg_kg_", 7},
                        {"f_kok_anden_org_goedn_kg_", 7},
                        {"f_kuk_udbragt_mgd_kg_", 7},
                        {"f_kdk_kg_", 7},
                        {"f_kvk_kg_n_fikseret", 1},
                        {"f_vak_deposition_", 5},
                        {"f_vak_vanding_kg_", 5},
                        {"f_sak_beholdn_start_kg_", 7},
                        {"f_sgk_start_beholdn_kg_", 7},
                        {"f_sok_husdg_start_beh_kg_", 7},
                        {"f_sok_husdg_start_jordb_kg_", 7},
                        {"f_sdk_solgt_kg_", 7},
                        {"f_sdk_tilvaekst_kg_", 7},
                        {"f_bek_besaetnforsk_kg_", 7},
                        {"f_smk_kg_", 7},
                        {"f_sek_kg_", 7},
                        {"f_sak_solgt_mgd_kg_", 7},
                        {"f_sgk_solgt_mgd_kg_", 7},
                        {"f_sok_husdg_solgt_kg_", 7},
                        {"f_sak_beholdn_slut_kg_", 7},
                        {"f_sgk_slut_beholdn_kg_", 7},
                        {"f_sok_husdg_slut_beh_kg_", 7},
                        {"f_sok_husdg_slut_jordb_kg_", 7},
                        {"f_sok_and_org_solgt_kg_", 7},
                        {"f_sok_and_org_start_beh_kg_", 7},
                        {"f_sok_and_org_slut_beh_kg_", 7},
                        {"f_sok_and_org_start_jord_kg_", 7},
                        {"f_sok_and_org_slut_jord_kg_", 7}};

// The joined tables and their period columns, in the order of the joins.
const std::pair<const char*, const char*> kJoins[] = {{"tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id"},
                                                      {"tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id"},
                                                      {"tbl_koeb_beh_handelsg_kons", "f_khk_per_id"},
                                                      {"tbl_koeb_organisk_goedning_kons", "f_kok_per_id"},
                                                      {"tbl_koeb_beh_udsaed_kons", "f_kuk_per_id"},
                                                      {"tbl_koeb_af_dyr_kons", "f_kdk_per_id"},
                                                      {"tbl_kvaelsstoffiksering_kons", "f_kvk_per_id"},
                                                      {"tbl_deposition", "f_ded_per_id"},
                                                      {"tbl_salg_beh_afgroede_kons", "f_sak_per_id"},
                                                      {"tbl_salg_beh_grovfoder_kons", "f_sgk_per_id"},
                                                      {"tbl_salg_beh_org_goedn_kons", "f_sok_per_id"},
                                                      {"tbl_salg_dyr_kons", "f_sdk_per_id"},
                                                      {"tbl_besaetning_kons", "f_bek_per_id"},
                                                      {"tbl_salg_maelk_kons", "f_smk_per_id"},
                                                      {"tbl_salg_aeg_kons", "f_sek_per_id"},
                                                      {"tbl_ammoniak_halm_kons", "f_akh_per_id"},
                                                      {"tbl_Ammoniak_halm", "f_amh_per_id"},
                                                      {"tbl_vanding_kons", "f_vak_per_id"},
                                                      {"tbl_reftal_oevrige_ns_detail", "f_rod_per_id"},
                                                      {"tbl_areal", "f_are_per_id"},
                                                      {"tbl_reftal_kons", "f_rek_per_id"}};

// Matched against the full names in Columns(). A name that is absent or spelled differently here
// raises no error: its field is made a 32-bit integer, so a new column with decimals has to be
// entered here as well.
const std::set<std::string> kReals = {"f_are_dyrket_ha", "f_ded_kg_p_pr_ha", "f_ded_kg_mg_pr_ha",
                                      "f_rod_cu_overskud_kg_pr_ha", "f_rod_zn_overskud_kg_pr_ha"};

// The calculated fields' order: as the reports expect them, S after Zn.
const char* const kSoldOrder[] = {"n", "p", "k", "mg", "cu", "zn", "s"};

} // namespace

const std::vector<std::string>& TFarmGateDataset::Columns() {
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid and each caller sees the same order.
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> c = {"f_per_id", "f_per_periode_start", "f_per_periode_slut"};
        for (int i = 0; i < 5; ++i) {
            c.push_back(std::string("f_ded_kg_") + kNutrientSuffixes[i] + "_pr_ha");
        }
        // The n column has "bedr" in its name and so doesn't fit the pattern of the others. It is
        // added by hand, and the loop below starts at index 1, with f_rod_p_overskud_kg_pr_ha.
        c.push_back("f_rod_n_overskud_bedr_kg_pr_ha");
        for (int i = 1; i < 7; ++i) {
            c.push_back(std::string("f_rod_") + kNutrientSuffixes[i] + "_overskud_kg_pr_ha");
        }
        c.push_back("f_rod_n_overskud_mark_kg_pr_ha");
        c.push_back("f_rek_n_oversk_bedr_kg_pr_ha");
        for (const TStem& s : kStems) {
            // The stem is already whole here; adding a suffix would ask for f_kvk_kg_n_fikseretn.
            if (s.Nutrients == 1) {
                c.push_back(s.Stem);
                continue;
            }
            for (int i = 0; i < s.Nutrients; ++i) {
                c.push_back(std::string(s.Stem) + kNutrientSuffixes[i]);
            }
        }
        c.push_back("f_amh_kg_n");
        c.push_back("f_ahk_tab_ammoniak_kg_n");
        c.push_back("f_are_dyrket_ha");
        return c;
    }();
    return columns;
}

// Builds the query text, the fields and the event handlers from the tables above, without opening
// the dataset or calling session.
TFarmGateDataset::TFarmGateDataset(TDAODatabase& dbEvEjendom, std::function<TEvSession&()> session) {
    std::string select;
    for (const std::string& c : Columns()) {
        // The rfind call tests whether the name starts with f_per_: f_per_id becomes
        // tbl_periode.f_per_id, while f_kfk_opfodret_kg_n stays bare. A bare name must exist in
        // just one of the joined tables, or SQL rejects it as ambiguous.
        select += (select.empty() ? "" : ", ") + (c.rfind("f_per_", 0) == 0 ? "tbl_periode." + c : c);
    }
    std::string from = "tbl_periode";
    // The left joins keep a period that lacks a row in some table. They also multiply: two rows
    // for one period in a joined table would give that period two rows in the report, so each
    // table should hold at most one per period.
    for (const auto& [table, column] : kJoins) {
        from += std::string(" LEFT JOIN ") + table + " ON tbl_periode.f_per_id = " + table + "." + column;
    }
    // Periods that share the end date at the third place all stay, so a tie there can give four
    // rows. The two parameter names must be the same here, in CreateParam and in BeforeOpen.
    NSBedriftUdskrift.Wire(dbEvEjendom,
                           "SELECT " + select + " FROM " + from + " WHERE " +
                               ThreeLatestPeriodsCondition("tbl_periode", "par_Slutdato", "par_per_med_id") +
                               " ORDER BY " + ThreeLatestPeriodsOrder("tbl_periode"));
    NSBedriftUdskrift.ApplyAfterPost();
    TClientDataSet& c = cdsNSBedriftUdskrift;
    c.ReadOnly = true;
    // The fields follow the select list name by name, and the type is chosen from the name alone.
    for (const std::string& name : Columns()) {
        if (name == "f_per_id") {
            c.AddField<TAutoIncField>(name);
        } else if (name == "f_per_periode_start" || name == "f_per_periode_slut") {
            c.AddFieldOfType(TFieldType::ftDateTime, name);
        } else if (kReals.count(name)) {
            c.AddField<TFloatField>(name);
        } else {
            c.AddField<TIntegerField>(name);
        }
    }
    // These come after the selected columns and are not part of the query; OnCalcFields fills
    // them.
    for (const char* x : kSoldOrder) {
        c.AddField<TIntegerField>(std::string("f_kok_husdg_solgt_") + x, TFieldKind::fkInternalCalc);
    }
    c.Params.CreateParam(TFieldType::ftDateTime, "par_Slutdato");
    c.Params.CreateParam(TFieldType::ftInteger, "par_per_med_id");
    // The handler holds this and its own copy of session, so whatever session refers to must live
    // as long as the dataset can be opened. A change of period or member shows only after the next
    // open.
    c.BeforeOpen = [this, session](TDataSet&) {
        const TEvSession& s = session();
        cdsNSBedriftUdskrift.Params.ParamByName("par_Slutdato").SetAsDateTime(s.CurrentPeriodEnd);
        cdsNSBedriftUdskrift.Params.ParamByName("par_per_med_id").SetAsInteger(s.CurrentMemberId);
    };
    // Runs per record and reads the two sold amounts by field name, so renaming either stem in
    // kStems breaks it at run time, not when compiling.
    c.OnCalcFields = [](TDataSet& ds) {
        for (const char* x : kSoldOrder) {
            const Variant manure = ds.FieldByName(std::string("f_sok_husdg_solgt_kg_") + x).Value();
            const Variant other = ds.FieldByName(std::string("f_sok_and_org_solgt_kg_") + x).Value();
            // A missing amount counts as 0: 300 and NULL give 300, and two NULLs give 0 rather
            // than NULL. The casts lose nothing, as both sources are 32-bit fields, but their sum
            // may not fit: 2000000000 + 200000000 passes 2147483647 and raises an error instead of
            // wrapping to a negative figure.
            const int32_t sum = balance::CheckedAdd(manure.IsNull() ? 0 : int32_t(manure.AsInt()),
                                                    other.IsNull() ? 0 : int32_t(other.AsInt()));
            ds.FieldByName(std::string("f_kok_husdg_solgt_") + x).SetAsInteger(sum);
        }
    };
}

} // namespace kv
