// The farm-gate report dataset: for each of the member's up to three latest periods, the period
// totals of what came onto the farm and what left it, in kg of each of the seven nutrients, with
// the cultivated area, deposition rates and reference figures. The report module owns it; the
// reports only read it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "evledger/shell/ev_chain.h"

namespace kv {

class TDAODatabase;
struct TEvSession;

class TFarmGateDataset {
public:
    // session gives the current period and member at every open.
    TFarmGateDataset(TDAODatabase& dbEvEjendom, std::function<TEvSession&()> session);
    TFarmGateDataset(const TFarmGateDataset&) = delete;
    TFarmGateDataset& operator=(const TFarmGateDataset&) = delete;

    // One row per period, newest first (ties by f_per_id descending), over tbl_periode and its
    // 21 left-joined tables; par_Slutdato and par_per_med_id are the session's current period
    // end and member, set at every open. A period without a row in a table reads NULL there
    // (readers take it as 0). Fields, in this order (x = n, p, k, mg, s, cu, zn unless given):
    //   f_per_id (autonumber), f_per_periode_start, f_per_periode_slut (date-times);
    //   f_ded_kg_n_pr_ha, f_ded_kg_p_pr_ha, f_ded_kg_k_pr_ha, f_ded_kg_mg_pr_ha, f_ded_kg_s_pr_ha;
    //   f_rod_n_overskud_bedr_kg_pr_ha, f_rod_p/k/mg/s/cu/zn_overskud_kg_pr_ha,
    //   f_rod_n_overskud_mark_kg_pr_ha; f_rek_n_oversk_bedr_kg_pr_ha;
    //   f_kfk_opfodret_kg_x, f_kgk_opfodret_kg_x, f_khk_udbragt_mgd_kg_x, f_kok_husdg_kg_x,
    //   f_kok_anden_org_goedn_kg_x, f_kuk_udbragt_mgd_kg_x, f_kdk_kg_x, f_kvk_kg_n_fikseret,
    //   f_vak_deposition_x (n..s), f_vak_vanding_kg_x (n..s), f_sak_beholdn_start_kg_x,
    //   f_sgk_start_beholdn_kg_x, f_sok_husdg_start_beh_kg_x, f_sok_husdg_start_jordb_kg_x,
    //   f_sdk_solgt_kg_x, f_sdk_tilvaekst_kg_x, f_bek_besaetnforsk_kg_x, f_smk_kg_x, f_sek_kg_x,
    //   f_sak_solgt_mgd_kg_x, f_sgk_solgt_mgd_kg_x, f_sok_husdg_solgt_kg_x,
    //   f_sak_beholdn_slut_kg_x, f_sgk_slut_beholdn_kg_x, f_sok_husdg_slut_beh_kg_x,
    //   f_sok_husdg_slut_jordb_kg_x, f_sok_and_org_solgt_kg_x, f_sok_and_org_start_beh_kg_x,
    //   f_sok_and_org_slut_beh_kg_x, f_sok_and_org_start_jord_kg_x, f_sok_and_org_slut_jord_kg_x;
    //   f_amh_kg_n, f_ahk_tab_ammoniak_kg_n, f_are_dyrket_ha;
    //   then the internal calculated f_kok_husdg_solgt_n, _p, _k, _mg, _cu, _zn, _s = manure
    //   sold plus other organic fertiliser sold (NULL as 0; EIntOverflow outside 32 bits).
    // f_are_dyrket_ha, f_ded_kg_p_pr_ha, f_ded_kg_mg_pr_ha, f_rod_cu_overskud_kg_pr_ha and
    // f_rod_zn_overskud_kg_pr_ha are reals, every other column a 32-bit integer.
    TEvChain NSBedriftUdskrift{"NSBedriftUdskrift"};
    TClientDataSet& cdsNSBedriftUdskrift = NSBedriftUdskrift.cds;

    // The selected columns in field order (without the calculated fields).
    static const std::vector<std::string>& Columns();
};

} // namespace kv
