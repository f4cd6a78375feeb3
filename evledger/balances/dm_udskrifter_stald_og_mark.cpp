// The stable and field balance engine: its datasets, the reading of a period row, and the
// norm-based figures.
#include "evledger/balances/dm_udskrifter_stald_og_mark.h"

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/job_refreshes.h"
#include "evledger/shell/ev_session.h"
#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_database.h"
#include "platform/dataset/field.h"

namespace kv {

namespace {

using balance::kNutrientSuffixes;
using balance::TKg;
using balance::TReal;

// Each column starts with a comma, so the result can only follow another selected column. A
// smaller count cuts the list from the end: 5 keeps nutrients 0 to 4. The text in after is for
// columns with something behind the nutrient, as in f_uhk_kg_n_udbragt_hsdg.
std::string AllNutrients(const std::string& stem, int count = 7, const std::string& after = {}) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += ", " + stem + kNutrientSuffixes[i] + after;
    }
    return s;
}

// Left joins keep a period that has no row in a table; its columns are then NULL and read as no
// value. GoToRow counts rows as periods, so a joined table must hold at most one row per period,
// or the later periods would move down.
std::string Joins(const std::vector<std::pair<const char*, const char*>>& joins) {
    std::string s = "tbl_periode";
    for (const auto& [table, column] : joins) {
        s += std::string(" LEFT JOIN ") + table + " ON tbl_periode.f_per_id = " + table + "." + column;
    }
    return s;
}

// The two parameter names here are the ones that AddPeriodParams creates and PeriodParams fills,
// so all three must agree.
const std::string kWhere =
    " WHERE " + ThreeLatestPeriodsCondition("tbl_periode", "par_Slutdato", "par_per_med_id");
// One order for all the period queries, because a period is addressed by its position in the
// result.
const std::string kOrder = " ORDER BY " + ThreeLatestPeriodsOrder("tbl_periode");

// ReadPeriod builds the same column names again from the nutrient's suffix, so a column renamed or
// dropped here has to be changed there as well.
std::string StaldMarkSql() {
    std::string s =
        "SELECT tbl_periode.f_per_id, tbl_periode.f_per_periode_start, tbl_periode.f_per_periode_slut";
    s += AllNutrients("f_bek_besaetnforsk_kg_") + ", f_bek_antal_de_ialt";
    s += AllNutrients("f_gok_kg_") + AllNutrients("f_fok_kg_") + AllNutrients("f_sdk_solgt_kg_");
    // The stk table has its seventh nutrient under a name of another pattern, f_stk_zn_kg, so the
    // generated list stops after six. ReadPeriod makes the same exception.
    s += AllNutrients("f_smk_kg_") + AllNutrients("f_sek_kg_") + AllNutrients("f_stk_kg_", 6) +
         ", f_stk_zn_kg";
    s += ", f_rek_n_oversk_mark_kg_pr_ha" + AllNutrients("f_kok_husdg_kg_") +
         AllNutrients("f_kok_anden_org_goedn_kg_");
    for (const char* stem :
         {"f_sok_husdg_solgt_kg_", "f_sok_husdg_start_beh_kg_", "f_sok_husdg_start_jordb_kg_",
          "f_sok_husdg_slut_beh_kg_", "f_sok_and_org_solgt_kg_", "f_sok_and_org_start_beh_kg_",
          "f_sok_and_org_slut_beh_kg_", "f_sok_and_org_start_jord_kg_", "f_sok_and_org_slut_jord_kg_"}) {
        s += AllNutrients(stem);
    }
    s += AllNutrients("f_khk_udbragt_mgd_kg_") + AllNutrients("f_uhk_kg_", 7, "_udbragt_hsdg");
    s += AllNutrients("f_kuk_udbragt_mgd_kg_") + ", f_kvk_kg_n_fikseret" + AllNutrients("f_kdk_kg_");
    s += ", f_are_dyrket_ha, f_rod_n_overskud_mark_kg_pr_ha";
    // Starts at 1 because nutrient 0 has its own column, f_rod_n_overskud_mark_kg_pr_ha, selected
    // just before.
    for (int i = 1; i < 7; ++i) {
        s += std::string(", f_rod_") + kNutrientSuffixes[i] + "_overskud_kg_pr_ha";
    }
    // These two exist for the first five nutrients only, which is the upToS condition in
    // ReadPeriod.
    s += AllNutrients("f_vak_deposition_", 5) + AllNutrients("f_vak_vanding_kg_", 5);
    s += AllNutrients("f_sak_solgt_mgd_kg_") + AllNutrients("f_sak_beholdn_start_kg_") +
         AllNutrients("f_sak_beholdn_slut_kg_");
    s += AllNutrients("f_sgk_solgt_mgd_kg_") + AllNutrients("f_sgk_start_beholdn_kg_") +
         AllNutrients("f_sgk_slut_beholdn_kg_");
    s += ", f_ahk_tab_ammoniak_kg_n" + AllNutrients("f_kfk_opfodret_kg_");
    s += " FROM " + Joins({{"tbl_besaetning_kons", "f_bek_per_id"},
                           {"tbl_grovfoder_opfodret_kons", "f_gok_per_id"},
                           {"tbl_foder_opfodret_kons", "f_fok_per_id"},
                           {"tbl_salg_dyr_kons", "f_sdk_per_id"},
                           {"tbl_salg_maelk_kons", "f_smk_per_id"},
                           {"tbl_salg_aeg_kons", "f_sek_per_id"},
                           {"tbl_stroelse_kons", "f_stk_per_id"},
                           {"tbl_reftal_kons", "f_rek_per_id"},
                           {"tbl_koeb_organisk_goedning_kons", "f_kok_per_id"},
                           {"tbl_salg_beh_org_goedn_kons", "f_sok_per_id"},
                           {"tbl_koeb_beh_handelsg_kons", "f_khk_per_id"},
                           {"tbl_udbr_husdyrgoedn_kons", "f_uhk_per_id"},
                           {"tbl_koeb_beh_udsaed_kons", "f_kuk_per_id"},
                           {"tbl_kvaelsstoffiksering_kons", "f_kvk_per_id"},
                           {"tbl_deposition", "f_ded_per_id"},
                           {"tbl_vand_kons", "f_vnk_per_id"},
                           {"tbl_koeb_af_dyr_kons", "f_kdk_per_id"},
                           {"tbl_areal", "f_are_per_id"},
                           {"tbl_reftal_oevrige_ns_detail", "f_rod_per_id"},
                           {"tbl_vanding_kons", "f_vak_per_id"},
                           {"tbl_salg_beh_afgroede_kons", "f_sak_per_id"},
                           {"tbl_salg_beh_grovfoder_kons", "f_sgk_per_id"},
                           {"tbl_ammoniak_halm_kons", "f_akh_per_id"},
                           {"tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id"}});
    return s + kWhere + kOrder;
}

// Holds the columns that the first statement lacks, along with f_kfk and f_fok columns that both
// select. ReadPeriod takes the f_kfk values from this one and the f_fok values from the first. The
// grovfoder table names its period column f_kgk_periode_id, unlike its neighbours.
std::string StaldOgMark2Sql() {
    std::string s =
        "SELECT tbl_periode.f_per_id, tbl_periode.f_per_periode_start, tbl_periode.f_per_periode_slut";
    s += AllNutrients("f_sok_husdg_slut_jordb_kg_") + AllNutrients("f_kfk_opfodret_kg_") +
         AllNutrients("f_kgk_opfodret_kg_") + AllNutrients("f_sdk_tilvaekst_kg_") +
         AllNutrients("f_fok_kg_") + ", f_amh_kg_n";
    s += " FROM " + Joins({{"tbl_salg_beh_org_goedn_kons", "f_sok_per_id"},
                           {"tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id"},
                           {"tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id"},
                           {"tbl_salg_dyr_kons", "f_sdk_per_id"},
                           {"tbl_foder_opfodret_kons", "f_fok_per_id"},
                           {"tbl_ammoniak_halm", "f_amh_per_id"}});
    return s + kWhere + kOrder;
}

// A column as the figures read it: NULL, and the missing-value marker some rows hold in its
// place, are both no value. The integer fields hold 32-bit values only (the dataset refuses
// others as it opens).
TKg Kg(const TField& field) {
    const Variant v = field.Value();
    if (v.IsNull() || v.AsInt() == MissingInt) {
        return {};
    }
    return TKg(int32_t(v.AsInt()));
}
TKg Kg(const TDataSet& ds, const std::string& name) {
    return Kg(ds.FieldByName(name));
}

// The counterpart of Kg for fractional columns: NULL and the missing marker both become an empty
// value, so that no figure calculates with the marker.
TReal Real(const TField& field) {
    const Variant v = field.Value();
    return v.IsNull() || IsMissingFloat(v.AsFloat()) ? TReal() : TReal(v.AsFloat());
}
TReal Real(const TDataSet& ds, const std::string& name) {
    return Real(ds.FieldByName(name));
}

// The look-ups behind the utilisation requirements take no value as zero. ReadPeriod uses Kg and
// Real instead, because the balance figures must tell a missing amount from a zero one.
double RealOrZero(const TDataSet& ds, const std::string& name) {
    return Real(ds, name).value_or(0);
}
int32_t IntOrZero(const TDataSet& ds, const std::string& name) {
    return Kg(ds, name).value_or(0);
}

// Runs a kept look-up with its parameters set and hands each row to f; closed again in any case.
template <class F> void EachRow(TDAOQuery& q, F&& f) {
    // Closed first so that Open runs with the parameters just set, even if the query was left
    // open. As q has a single cursor, f must not start the same look-up again.
    q.Close();
    q.Open();
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            f(q);
        }
    } catch (...) {
        q.Close();
        throw;
    }
    q.Close();
}

// The statement stays prepared between runs, since some of these look-ups run once for every
// livestock or manure line.
void Keep(TDAOQuery& q, TDAODatabase& db, const std::string& sql) {
    q.SetDatabase(&db);
    q.KeepPrepared = true;
    q.SetSQL(sql);
}

// Called from the BeforeOpen hooks, so each open takes the member and period end the session has
// at that moment. A later change in the session shows only after the dataset is opened again.
void PeriodParams(TParams& params, const TEvSession& session) {
    params.ParamByName("par_Slutdato").SetAsDateTime(session.CurrentPeriodEnd);
    params.ParamByName("par_per_med_id").SetAsInteger(session.CurrentMemberId);
}

void AddPeriodParams(TParams& params) {
    params.CreateParam(TFieldType::ftDateTime, "par_Slutdato");
    params.CreateParam(TFieldType::ftInteger, "par_per_med_id");
}

// What a dataset showed: open or closed, and its filter.
struct TShown {
    // Records the state on construction and keeps a reference, so the dataset must outlive this
    // object.
    explicit TShown(TDataSet& dataSet)
        : ds(dataSet), active(dataSet.Active()), filter(dataSet.Filter()), filtered(dataSet.Filtered()) {}
    // Closes before changing the filter, and only a dataset that was open is opened again. That
    // runs its BeforeOpen hook, so the rows are read afresh with the session's current period. The
    // current record is not remembered; GoToRow positions anew for each figure.
    void Restore() const {
        ds.Close();
        ds.SetFilter(filter);
        if (active) {
            ds.SetFiltered(filtered);
            ds.Open();
        }
    }
    TDataSet& ds;
    bool active;
    std::string filter;
    bool filtered;
};

// The norm row of an animal type in a stable system valid in the period. The norm dataset holds
// only those, except while the tables page shows every validity; then the dates decide.
} // namespace

// Sets up the statements, the hooks and the kept look-ups. The hooks carry the order of work:
// parameters are filled before an open, the look-up tables are opened before the livestock lines,
// and the sums are closed when the periods are read again. Callers then only need OpenDataSets and
// CloseDataSets.
TdmUdskrifterStaldOgMark::TdmUdskrifterStaldOgMark(TDAODatabase& dbEvEjendom, TDAODatabase& dbEvNormer,
                                                   TEvSession& session, TdmNormerHusdyr& normerHusdyr)
    : session_(session), normerHusdyr_(normerHusdyr) {
    StaldMarkUdskrift.Wire(dbEvEjendom, StaldMarkSql());
    StaldOgMarkUdskrift2.Wire(dbEvEjendom, StaldOgMark2Sql());
    // A period without livestock still gives one line, with NULL in the livestock columns. The
    // lines of a period follow f_bed_id.
    Besaetningsdata.Wire(
        dbEvEjendom,
        "SELECT tbl_besaetning_detail.f_bed_antal_de, tbl_besaetning_detail.f_bed_hsa_id, "
        "tbl_besaetning_detail.f_bed_sta_id, tbl_besaetning_detail.f_bed_andel_aar_paa_graes_pct, "
        "tbl_periode.f_per_id FROM tbl_periode LEFT JOIN tbl_besaetning_detail ON "
        "tbl_periode.f_per_id = tbl_besaetning_detail.f_bed_per_id" +
            kWhere + kOrder + ", tbl_besaetning_detail.f_bed_id");
    Husdyrart.Wire(dbEvNormer, "SELECT f_hsa_id" + AllNutrients("f_hsa_kg_", 7, "_pr_de_ab_dyr") +
                                   " FROM tbl_norm_husdyrart");
    StaldOgLagertabNorm.Wire(dbEvNormer,
                             "SELECT f_sta_id, f_sta_stald_lager_tab_pct FROM tbl_norm_staldsystem");
    for (TEvChain* c :
         {&StaldMarkUdskrift, &StaldOgMarkUdskrift2, &Besaetningsdata, &Husdyrart, &StaldOgLagertabNorm}) {
        c->ApplyAfterPost();
    }
    for (TClientDataSet* c : {&cdsStaldMarkUdskrift, &cdsStaldOgMarkUdskrift2, &cdsBesaetningsdata}) {
        AddPeriodParams(c->Params);
    }
    // The sums are not opened again here. ReadPeriod does that the first time it finds a period
    // row, so they are read for the same member and period end as this dataset.
    cdsStaldMarkUdskrift.BeforeOpen = [this](TDataSet&) {
        PeriodParams(cdsStaldMarkUdskrift.Params, session_);
        // The livestock-line sums follow the rows just read.
        qryTidPaaGraes.Close();
    };
    cdsStaldOgMarkUdskrift2.BeforeOpen = [this](TDataSet&) {
        PeriodParams(cdsStaldOgMarkUdskrift2.Params, session_);
    };

    TClientDataSet& b = cdsBesaetningsdata;
    // Each nutrient's reference figure looked up, and the field that keeps it (the fields stay
    // the dataset's own from one open to the next).
    std::vector<std::pair<TField*, TField*>> reference;
    // Looks up the animal type's kg per DE ex animal for each nutrient by matching f_bed_hsa_id to
    // f_hsa_id. The second half of each pair is filled in by the next loop.
    for (int i = 0; i < 7; ++i) {
        const std::string x = kNutrientSuffixes[i];
        TField& lf = b.AddField<TFloatField>("lf_bed_reftal_" + x, TFieldKind::fkLookup);
        lf.LookupDataSet = &cdsHusdyrart;
        lf.KeyFields = "f_bed_hsa_id";
        lf.LookupKeyFields = "f_hsa_id";
        lf.LookupResultField = "f_hsa_kg_" + x + "_pr_de_ab_dyr";
        reference.emplace_back(&lf, nullptr);
    }
    // FilterLivestock reads these cf_ fields, not the look-up fields, so their names must stay in
    // step with the ones it builds.
    for (int i = 0; i < 7; ++i) {
        reference[static_cast<std::size_t>(i)].second = &b.AddField<TFloatField>(
            std::string("cf_bed_reftal_") + kNutrientSuffixes[i], TFieldKind::fkInternalCalc);
    }
    // The look-up tables have to be open before the lines are loaded, since the reference figures
    // are looked up in cdsHusdyrart. One that is already open is left as it is.
    b.BeforeOpen = [this](TDataSet&) {
        PeriodParams(cdsBesaetningsdata.Params, session_);
        if (!cdsHusdyrart.Active()) {
            cdsHusdyrart.Open();
        }
        if (!cdsStaldOgLagertab.Active()) {
            cdsStaldOgLagertab.Open();
        }
    };
    // The list is captured by copy because the local one ends with the constructor. The pointers
    // in it point to fields owned by the dataset.
    b.OnCalcFields = [reference](TDataSet&) {
        for (const auto& [looked, kept] : reference) {
            kept->SetValue(looked->Value());
        }
    };
    // The look-up tables follow the livestock lines down, which is why CloseDataSets does not name
    // them.
    b.AfterClose = [this](TDataSet&) {
        cdsHusdyrart.Close();
        cdsStaldOgLagertab.Close();
    };

    // One row per period with the DE-weighted sums of the loss and grazing percentages. Dividing
    // by the herd's DE gives the average: 60 DE with none on grass and 40 DE with 50 % give 2000,
    // and over 100 DE that is 20 %. A period without livestock has NULL sums, which ReadPeriod
    // reads as no value.
    qryTidPaaGraes.SetDatabase(&dbEvEjendom);
    qryTidPaaGraes.SetSQL("SELECT tbl_periode.f_per_id, "
                          "Sum(f_bed_stald_lagertab_pct_af_n * f_bed_antal_de) AS f_sum_StaldLagerTab, "
                          "Sum(f_bed_andel_aar_paa_graes_pct * f_bed_antal_de) AS f_sum_graes "
                          "FROM tbl_periode LEFT JOIN tbl_besaetning_detail ON tbl_periode.f_per_id = "
                          "tbl_besaetning_detail.f_bed_per_id" +
                          kWhere + " GROUP BY tbl_periode.f_per_id, tbl_periode.f_per_periode_slut" + kOrder);
    qryTidPaaGraes.BeforeOpen = [this](TDataSet&) { PeriodParams(qryTidPaaGraes.Params, session_); };

    // From here on come the look-ups for the utilisation requirements. Each is run through EachRow
    // for one period or one norm id at a time, and stays closed in between.
    Keep(qryUdnyttelsesKrav_, dbEvEjendom,
         "SELECT f_bed_antal_de, f_bed_sta_id FROM tbl_besaetning_detail WHERE f_bed_per_id = :per_id");
    Keep(qryStaldsystemVirkningsProcent_, dbEvNormer,
         "SELECT f_sta_n_virkning_aar1_pct, f_sta_n_virkning_aar2_pct FROM tbl_norm_staldsystem WHERE "
         "f_sta_id = "
         ":sta_id");
    // The group separates bought manure, 1, from other organic manure, 2; UtilisationPeriod passes
    // the number. The same numbers select the rows of the sum table below.
    Keep(qryOrganiskGoedningDetail_, dbEvEjendom,
         "SELECT f_kod_indkoebt_maengde_ton, f_kod_kg_n_pr_de, f_kod_kg_n_pr_ton, f_kod_kg_p_pr_ton, "
         "f_kod_kg_k_pr_ton, f_kod_org_id FROM tbl_koeb_organisk_goedning_detail WHERE f_kod_goedningsgruppe "
         "= "
         ":goedningsgruppe AND f_kod_per_id = :per_id ORDER BY f_kod_id");
    Keep(qryOrganiskGoedningVirkningsProcent_, dbEvNormer,
         "SELECT f_org_n_virkning_aar1_pct, f_org_n_virkning_aar2_pct FROM tbl_norm_organisk_goedntype WHERE "
         "f_org_id = :org_id");
    Keep(qryOrganiskGoedningSum_, dbEvEjendom,
         "SELECT f_kos_kg_n, f_kos_kg_p, f_kos_kg_k, f_kos_kg_n_pr_de, f_udnkrav, f_eftvirkkrav, "
         "f_kos_indkoebt_maengde_ton FROM tbl_koeb_organisk_goedning_sum WHERE f_kos_gdg_id = :gdg_id AND "
         "f_kos_per_id = :per_id ORDER BY f_kos_id");
    // Has kg columns for N, P and K only, so the callers stop at nutrient 2 before any of these
    // are read.
    Keep(qryOrganiskGoedningKons_, dbEvEjendom,
         "SELECT f_kok_anden_org_goedn_kg_n, f_kok_anden_org_goedn_kg_p, f_kok_anden_org_goedn_kg_k FROM "
         "tbl_koeb_organisk_goedning_kons WHERE f_kok_per_id = :per_id");
    Keep(qryBesaetningKons_, dbEvEjendom,
         "SELECT f_bek_antal_de_ialt FROM tbl_besaetning_kons WHERE f_bek_per_id = :per_id");
}

// Closing in the body means that the AfterClose hook runs while the datasets it closes in turn
// still exist.
TdmUdskrifterStaldOgMark::~TdmUdskrifterStaldOgMark() {
    try {
        CloseDataSets();
    } catch (...) {
        // A destructor never raises.
    }
}

// The livestock-line sums are left out on purpose: opening the first dataset closes them, and
// ReadPeriod opens them when they are needed.
void TdmUdskrifterStaldOgMark::OpenDataSets() {
    cdsStaldMarkUdskrift.Open();
    cdsStaldOgMarkUdskrift2.Open();
    cdsBesaetningsdata.Open();
}

void TdmUdskrifterStaldOgMark::CloseDataSets() {
    cdsStaldMarkUdskrift.Close();
    cdsStaldOgMarkUdskrift2.Close();
    cdsBesaetningsdata.Close();
    qryTidPaaGraes.Close();
}

// Rows count from 1, so row 1 stays on the first record and row 3 moves on by two. When the
// dataset is closed or has too few rows it returns false and leaves the position alone; callers
// must then not read the fields.
bool TdmUdskrifterStaldOgMark::GoToRow(TDataSet& ds, int periodRow) {
    if (!ds.Active() || periodRow < 1 || ds.RecordCount() < periodRow) {
        return false;
    }
    ds.First();
    ds.MoveBy(periodRow - 1);
    return true;
}

balance::TBalancePeriod TdmUdskrifterStaldOgMark::Period(int periodRow) {
    // Every figure of a column reads its period: read once while the datasets stay as they are.
    const TPeriodReadState state = PeriodReadState(periodRow);
    // The state holds everything a reading depends on: nutrient, row, and the content and open
    // state of the three datasets. Entries from before a reload no longer match and are simply
    // passed over.
    for (const TKeptPeriod& kept : keptPeriods_) {
        if (kept.state == state) {
            return kept.period;
        }
    }
    balance::TBalancePeriod p = ReadPeriod(periodRow);
    // The state is taken again because ReadPeriod may have opened the sums query, which changes
    // it. Kept under the earlier state, the reading would not be found by the next call.
    if (state.browsing) {
        const TPeriodReadState after = PeriodReadState(periodRow);
        // When the store is full it is emptied as a whole. This also removes readings of earlier
        // contents, at the price of reading a few periods again.
        if (keptPeriods_.size() >= kKeptPeriods) {
            keptPeriods_.clear();
        }
        keptPeriods_.push_back({after, p});
    }
    return p;
}

TdmUdskrifterStaldOgMark::TPeriodReadState TdmUdskrifterStaldOgMark::PeriodReadState(int periodRow) const {
    // A closed dataset cannot be in the middle of an edit, so it counts as browsing. While one is
    // being edited, Period keeps nothing and reads anew each time.
    auto browsing = [](const TDataSet& ds) { return !ds.Active() || ds.State() == TDataSetState::dsBrowse; };
    return {Naeringsstof,
            periodRow,
            {cdsStaldMarkUdskrift.ContentGeneration(), cdsStaldOgMarkUdskrift2.ContentGeneration(),
             qryTidPaaGraes.ContentGeneration()},
            {cdsStaldMarkUdskrift.Active(), cdsStaldOgMarkUdskrift2.Active(), qryTidPaaGraes.Active()},
            browsing(cdsStaldMarkUdskrift) && browsing(cdsStaldOgMarkUdskrift2) && browsing(qryTidPaaGraes)};
}

// Gathers all inputs of one period for the current Naeringsstof. Amounts without a value stay
// empty, and the three presence flags tell an absent row from an empty column. It moves the
// cursors of the datasets it reads.
balance::TBalancePeriod TdmUdskrifterStaldOgMark::ReadPeriod(int periodRow) {
    balance::TBalancePeriod p;
    p.Nutrient = Naeringsstof;
    TClientDataSet& d1 = cdsStaldMarkUdskrift;
    TClientDataSet& d2 = cdsStaldOgMarkUdskrift2;
    p.Present = GoToRow(d1, periodRow);
    // The second dataset and the livestock-line sums are read on the same period as the first.
    if (p.Present) {
        // Matched by period id and not by row number, so the three sources cannot drift apart if
        // one of them has fewer rows. The row number is used for the second dataset only when the
        // first has no such row.
        const Variant id = d1.FieldByName("f_per_id").Value();
        p.Present2 = d2.Active() && d2.Locate("f_per_id", {id});
        // Opened on first use and kept open for the other rows, until the first dataset is opened
        // again.
        if (!qryTidPaaGraes.Active()) {
            qryTidPaaGraes.Open();
        }
        p.GrazingRow = qryTidPaaGraes.Locate("f_per_id", {id});
    } else {
        p.Present2 = GoToRow(d2, periodRow);
    }
    // There is no suffix for such a number, so the table of suffixes must not be indexed. The
    // presence flags are set already, while every amount stays empty and the figures come out
    // missing.
    if (Naeringsstof >= balance::kNutrientCount) {
        return p;
    }
    const std::string x = kNutrientSuffixes[Naeringsstof];
    const bool n = Naeringsstof == 0;
    const bool upToS = Naeringsstof <= 4;
    if (p.Present) {
        p.AegSolgt = Kg(d1, "f_sek_kg_" + x);
        p.DyrIndkoebt = Kg(d1, "f_kdk_kg_" + x);
        p.MaelkSolgt = Kg(d1, "f_smk_kg_" + x);
        p.Stroelse = Kg(d1, Naeringsstof == 6 ? std::string("f_stk_zn_kg") : "f_stk_kg_" + x);
        p.HusdyrgoedningIndkoebt = Kg(d1, "f_kok_husdg_kg_" + x);
        p.HusdyrgoedningSolgt = Kg(d1, "f_sok_husdg_solgt_kg_" + x);
        p.HusdyrgoedningUdbragtRegistreret = Kg(d1, "f_uhk_kg_" + x + "_udbragt_hsdg");
        p.HandelsGoedning = Kg(d1, "f_khk_udbragt_mgd_kg_" + x);
        p.Udsaed = Kg(d1, "f_kuk_udbragt_mgd_kg_" + x);
        p.AfgroederBeholdningStart = Kg(d1, "f_sak_beholdn_start_kg_" + x);
        p.AfgroederBeholdningSlut = Kg(d1, "f_sak_beholdn_slut_kg_" + x);
        p.AfgroederSolgt = Kg(d1, "f_sak_solgt_mgd_kg_" + x);
        p.GrovfoderBeholdningStart = Kg(d1, "f_sgk_start_beholdn_kg_" + x);
        p.GrovfoderBeholdningSlut = Kg(d1, "f_sgk_slut_beholdn_kg_" + x);
        p.GrovfoderSolgt = Kg(d1, "f_sgk_solgt_mgd_kg_" + x);
        // These two columns exist for N only; for the other nutrients the fields stay empty and
        // the figures are missing.
        if (n) {
            p.AmmoniakTab = Kg(d1, "f_ahk_tab_ammoniak_kg_n");
            p.Kvaelstoffiksering = Kg(d1, "f_kvk_kg_n_fikseret");
        }
        if (upToS) {
            p.Deposition = Kg(d1, "f_vak_deposition_" + x);
            p.Markvanding = Kg(d1, "f_vak_vanding_kg_" + x);
        }
        p.Grovfoder = Kg(d1, "f_gok_kg_" + x);
        p.Foder = Kg(d1, "f_fok_kg_" + x);
        p.HusdyrgStartBeh = Kg(d1, "f_sok_husdg_start_beh_kg_" + x);
        p.HusdyrgStartJordb = Kg(d1, "f_sok_husdg_start_jordb_kg_" + x);
        p.HusdyrgSlutBeh = Kg(d1, "f_sok_husdg_slut_beh_kg_" + x);
        p.Solgt = Kg(d1, "f_sdk_solgt_kg_" + x);
        p.Besaetningsforskel = Kg(d1, "f_bek_besaetnforsk_kg_" + x);
        p.AntalDE = Real(d1, "f_bek_antal_de_ialt");
        p.DyrketAreal = Real(d1, "f_are_dyrket_ha");
        p.AndenIndkoebt = Kg(d1, "f_kok_anden_org_goedn_kg_" + x);
        p.AndenSolgt = Kg(d1, "f_sok_and_org_solgt_kg_" + x);
        p.AndenStartBeh = Kg(d1, "f_sok_and_org_start_beh_kg_" + x);
        p.AndenSlutBeh = Kg(d1, "f_sok_and_org_slut_beh_kg_" + x);
        p.AndenStartJord = Kg(d1, "f_sok_and_org_start_jord_kg_" + x);
        p.AndenSlutJord = Kg(d1, "f_sok_and_org_slut_jord_kg_" + x);
        // Three shapes of reference figure: N has two candidates and ReftalPrHa chooses between
        // them, nutrients 1 to 4 hold whole kg, and the last two hold fractions and are read as
        // real numbers. Reading those with Kg would lose the decimals.
        if (n) {
            p.RodNMark = Kg(d1, "f_rod_n_overskud_mark_kg_pr_ha");
            p.RekNMark = Kg(d1, "f_rek_n_oversk_mark_kg_pr_ha");
        } else if (upToS) {
            p.RodOverskud = Kg(d1, "f_rod_" + x + "_overskud_kg_pr_ha");
        } else {
            p.RodOverskudReal = Real(d1, "f_rod_" + x + "_overskud_kg_pr_ha");
        }
    }
    // The stock pair HusdyrgStartJordb and HusdyrgSlutJordb is split over the two datasets, so
    // without the second row only the opening amount is known.
    if (p.Present2) {
        p.IndkoebtGrovfoderOpfodret = Kg(d2, "f_kgk_opfodret_kg_" + x);
        p.IndkoebtFoderHalmOpfodret = Kg(d2, "f_kfk_opfodret_kg_" + x);
        if (n) {
            p.AmmoniakbehandletHalm = Kg(d2, "f_amh_kg_n");
        }
        p.HusdyrgSlutJordb = Kg(d2, "f_sok_husdg_slut_jordb_kg_" + x);
        p.Tilvaekst = Kg(d2, "f_sdk_tilvaekst_kg_" + x);
    }
    // Without this row both sums stay empty, which is not the same as a herd with 0 % on grass.
    if (p.GrazingRow) {
        p.SumStaldLagerTab = Real(qryTidPaaGraes, "f_sum_StaldLagerTab");
        p.SumGraes = Real(qryTidPaaGraes, "f_sum_graes");
    }
    return p;
}

// Each use defines a member that reads the period and passes it to the balance function of the
// same name. The calculation therefore stays free of datasets, and asking for many figures of one
// row costs one reading as long as Period can keep it.
#define KV_BALANCE_FIGURE(type, name)                                                                        \
    type TdmUdskrifterStaldOgMark::name(int periodRow) {                                                     \
        return balance::name(Period(periodRow));                                                             \
    }
// Whole-number figures report no value as MissingInt and the fractional ones as MissingFloat.
// Nothing is caught here, so an overflow raised by a balance function reaches the caller.
KV_BALANCE_FIGURE(int32_t, AegSolgt)
KV_BALANCE_FIGURE(int32_t, DyrIndkoebt)
KV_BALANCE_FIGURE(int32_t, DyrSolgt)
KV_BALANCE_FIGURE(int32_t, FoderOpfodret)
KV_BALANCE_FIGURE(int32_t, FoderOpfodretIalt)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningAbDyr)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningIndkoebt)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningBehStart)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningSolgt)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningBehSlut)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningUdbragtRegistreret)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningUdbragt)
KV_BALANCE_FIGURE(int32_t, MaelkSolgt)
KV_BALANCE_FIGURE(int32_t, Stroelse)
KV_BALANCE_FIGURE(int32_t, AmmoniakTab)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningAfsatUnderGraesning)
KV_BALANCE_FIGURE(int32_t, StaldOgLagertab)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningAbLager)
KV_BALANCE_FIGURE(int32_t, HusdyrgoedningAbLagerPrDE)
KV_BALANCE_FIGURE(int32_t, HandelsGoedning)
KV_BALANCE_FIGURE(int32_t, AndenOrganiskGoedningUdbragt)
KV_BALANCE_FIGURE(int32_t, Udsaed)
KV_BALANCE_FIGURE(int32_t, Kvaelstoffiksering)
KV_BALANCE_FIGURE(int32_t, Deposition)
KV_BALANCE_FIGURE(int32_t, Markvanding)
KV_BALANCE_FIGURE(int32_t, TilfoertMarkenIalt)
KV_BALANCE_FIGURE(int32_t, AfgroederProduceret)
KV_BALANCE_FIGURE(int32_t, Overskud)
KV_BALANCE_FIGURE(int32_t, AfgroederBeholdningStart)
KV_BALANCE_FIGURE(int32_t, AfgroederBeholdningSlut)
KV_BALANCE_FIGURE(int32_t, AfgroederSolgt)
KV_BALANCE_FIGURE(int32_t, GrovfoderBeholdningStart)
KV_BALANCE_FIGURE(int32_t, GrovfoderBeholdningSlut)
KV_BALANCE_FIGURE(int32_t, GrovfoderSolgt)
KV_BALANCE_FIGURE(int32_t, IndkoebtGrovfoderOpfodret)
KV_BALANCE_FIGURE(int32_t, IndkoebtFoderHalmOpfodret)
KV_BALANCE_FIGURE(int32_t, AmmoniakbehandletHalm)
KV_BALANCE_FIGURE(double, AntalDE)
KV_BALANCE_FIGURE(double, HusdyrgoedningAbDyrPrDE)
KV_BALANCE_FIGURE(double, DyrketAreal)
KV_BALANCE_FIGURE(double, OverskudPrHa)
KV_BALANCE_FIGURE(double, ReftalPrHa)
KV_BALANCE_FIGURE(double, NaeringsstofeffektivitetHusdyr)
#undef KV_BALANCE_FIGURE

void TdmUdskrifterStaldOgMark::PeriodeStartTekst(int periodRow, std::string& text) {
    // The text is always overwritten, with an empty string when there is no such row. Like the
    // functions below, this moves the cursor of the first dataset.
    text = GoToRow(cdsStaldMarkUdskrift, periodRow)
               ? DateToStr(cdsStaldMarkUdskrift.FieldByName("f_per_periode_start").AsDateTime())
               : std::string();
}

void TdmUdskrifterStaldOgMark::PeriodeSlutTekst(int periodRow, std::string& text) {
    text = GoToRow(cdsStaldMarkUdskrift, periodRow)
               ? DateToStr(cdsStaldMarkUdskrift.FieldByName("f_per_periode_slut").AsDateTime())
               : std::string();
}

// A period that does not exist gives date 0, so callers that need to tell the difference should
// check that the row is present first.
TDateTime TdmUdskrifterStaldOgMark::PeriodeStartDato(int periodRow) {
    return GoToRow(cdsStaldMarkUdskrift, periodRow)
               ? cdsStaldMarkUdskrift.FieldByName("f_per_periode_start").AsDateTime()
               : TDateTime(0);
}

TDateTime TdmUdskrifterStaldOgMark::PeriodeSlutDato(int periodRow) {
    return GoToRow(cdsStaldMarkUdskrift, periodRow)
               ? cdsStaldMarkUdskrift.FieldByName("f_per_periode_slut").AsDateTime()
               : TDateTime(0);
}

// Returns 0 for a row that does not exist.
int TdmUdskrifterStaldOgMark::PeriodeId(int periodRow) {
    return GoToRow(cdsStaldMarkUdskrift, periodRow)
               ? int(cdsStaldMarkUdskrift.FieldByName("f_per_id").AsInteger())
               : 0;
}

// Returns the livestock lines of one period for the current nutrient, with the storage norm left
// empty for ReftalStaldPrDE to fill in. The filter is still on afterwards and the cursor stands at
// the end, so a caller can go through the same rows again from First.
std::vector<balance::TLivestockLine> TdmUdskrifterStaldOgMark::FilterLivestock(int periodeId) {
    TClientDataSet& b = cdsBesaetningsdata;
    std::vector<balance::TLivestockLine> lines;
    // A closed dataset gives no lines, and its filter is not touched.
    if (!b.Active()) {
        return lines;
    }
    b.SetFilter("f_per_id = " + std::to_string(periodeId));
    b.SetFiltered(true);
    b.First();
    if (b.Eof()) {
        return lines;
    }
    // The fields once, not for every line.
    const TField& antalDE = b.FieldByName("f_bed_antal_de");
    const TField& graesPct = b.FieldByName("f_bed_andel_aar_paa_graes_pct");
    // For a nutrient outside the range there is no field to read. The lines are still returned,
    // with their DE and grazing share but without a reference.
    const TField* reftal =
        Naeringsstof < balance::kNutrientCount
            ? &b.FieldByName(std::string("cf_bed_reftal_") + kNutrientSuffixes[Naeringsstof])
            : nullptr;
    for (; !b.Eof(); b.Next()) {
        balance::TLivestockLine l;
        l.AntalDE = Real(antalDE);
        l.GraesPct = Kg(graesPct);
        if (reftal) {
            l.ReftalAbDyr = Real(*reftal);
        }
        lines.push_back(l);
    }
    return lines;
}

// Weights each line's reference by its DE and divides by the herd total: (60 x 120 + 40 x 80) /
// 100 = 104. The divisor comes from the herd totals of the period row, not from adding up the
// lines.
double TdmUdskrifterStaldOgMark::ReftalPrDE(int periodRow) {
    const balance::TBalancePeriod p = Period(periodRow);
    if (!p.Present) {
        return MissingFloat;
    }
    const double de = balance::AntalDE(p);
    return balance::ReftalPrDE(true, de, FilterLivestock(PeriodeId(periodRow)));
}

// Like ReftalPrDE, but with the norm ex storage for each animal type and stable system, and only
// for the part of the year off grass: (60 x 100 + 40 x 60 x 0.5) / 100 = 72.
double TdmUdskrifterStaldOgMark::ReftalStaldPrDE(int periodRow) {
    const balance::TBalancePeriod p = Period(periodRow);
    if (!p.Present) {
        return MissingFloat;
    }
    const double de = balance::AntalDE(p);
    TClientDataSet& b = cdsBesaetningsdata;
    std::vector<balance::TLivestockLine> lines = FilterLivestock(PeriodeId(periodRow));
    // Takes the livestock filter off on every way out, the early returns and exceptions included.
    struct TUnfilter {
        TClientDataSet& b;
        ~TUnfilter() {
            try {
                b.SetFiltered(false);
            } catch (...) {
                // Switching a filter off does not fail.
            }
        }
    } unfilter{b};
    // In these cases no norms are needed, so the balance function is left to decide the result
    // without reading them. The test on the nutrient also keeps kgPerDe from being indexed beyond
    // its end.
    if (IsMissingFloat(de) || de == 0 || lines.empty() || Naeringsstof >= balance::kNutrientCount) {
        return balance::ReftalStaldPrDE(true, de, lines);
    }
    const TDateTime start = PeriodeStartDato(periodRow), end = PeriodeSlutDato(periodRow);
    // This refers to rows held in jobStableNorms_, so StableNormsOfPeriod must not be called again
    // before the loop is finished.
    const std::vector<TStableNorm>& norms = StableNormsOfPeriod(start, end);
    std::size_t i = 0;
    const TField& hsaField = b.FieldByName("f_bed_hsa_id");
    const TField& staField = b.FieldByName("f_bed_sta_id");
    // The second pass runs over the same filtered rows in the same order as FilterLivestock did,
    // so record and line i belong together. Changing the filter in between would give lines the
    // norms of other animals.
    for (b.First(); !b.Eof() && i < lines.size(); b.Next(), ++i) {
        const Variant hsa = hsaField.Value(), sta = staField.Value();
        // A line without a valid norm keeps an empty NormAbLager. It adds nothing to the sum, but
        // its DE still count in the divisor.
        if (const TStableNorm* norm = ValidNorm(norms, hsa, sta, start, end)) {
            const Variant& kg = norm->kgPerDe[std::size_t(Naeringsstof)];
            lines[i].NormAbLager = kg.IsNull() ? TReal() : TReal(kg.AsFloat());
        }
    }
    return balance::ReftalStaldPrDE(true, de, lines);
}

// Finds the first row for the animal type and stable system whose validity touches the period. The
// result points into norms and lives no longer than that list does.
const TdmUdskrifterStaldOgMark::TStableNorm* TdmUdskrifterStaldOgMark::ValidNorm(
    const std::vector<TStableNorm>& norms, const Variant& hsa, const Variant& sta, TDateTime start, TDateTime end) {
    // A line that lacks either key, such as the NULL line of a period without livestock, has no
    // norm.
    if (hsa.IsNull() || sta.IsNull()) {
        return nullptr;
    }
    for (const TStableNorm& n : norms) {
        if (!SameValue(n.hsa, hsa) || !SameValue(n.sta, sta)) {
            continue;
        }
        // Any overlap is enough, with both end days included: a norm valid from day 1 to day 100
        // counts for a period that starts on day 100. A NULL date leaves that side open.
        if ((n.from.IsNull() || n.from.AsDateTime() <= end) && (n.to.IsNull() || n.to.AsDateTime() >= start)) {
            return &n;
        }
    }
    return nullptr;
}

// Gives all storage norms for a period, read in one go instead of one look-up per livestock line.
// During a job the list is kept for later calls with the same period; outside a job it is read on
// each call. Use the returned reference before calling again, since clearing or extending the
// store makes it invalid.
const std::vector<TdmUdskrifterStaldOgMark::TStableNorm>&
TdmUdskrifterStaldOgMark::StableNormsOfPeriod(TDateTime start, TDateTime end) {
    TNormTable& norms = normerHusdyr_.NormHusdyrartStaldsystem;
    // Part of what identifies a kept list, because the same dates give more rows while every
    // validity is shown.
    const bool allLevels = norms.Context().TablesPageShown;
    TJobRefreshes* job = session_.JobRefreshes;
    // Once the norm database has changed, the stamp differs and the kept lists no longer match, so
    // edited norms are read again.
    const TDatabaseChangeStamp stamp = norms.qry.Database()->ChangeStamp();
    if (job) {
        for (const TStableNormsOfPeriod& kept : jobStableNorms_) {
            if (kept.start == start && kept.end == end && kept.allLevels == allLevels && kept.stamp == stamp) {
                return kept.rows;
            }
        }
    } else {
        jobStableNorms_.clear();
    }

    // Read through the norm module's dataset, which is left as it was: open with its former
    // dates, or closed.
    TClientDataSet& n = norms.cds;
    const bool wasOpen = n.Active();
    // The old values are saved before SetPeriod replaces them. The restore closes first, puts them
    // back and then opens, so a reopened dataset runs with its former dates.
    const Variant oldStart = norms.qry.ParamByName("par_periode_startdato").Value;
    const Variant oldEnd = norms.qry.ParamByName("par_periode_slutdato").Value;
    auto restore = [&] {
        n.Close();
        norms.qry.ParamByName("par_periode_startdato").Value = oldStart;
        norms.qry.ParamByName("par_periode_slutdato").Value = oldEnd;
        if (wasOpen) {
            n.Open();
        }
    };
    TStableNormsOfPeriod read{start, end, allLevels, stamp, {}};
    try {
        n.Close();
        norms.SetPeriod(start, end);
        n.Open();
        const TField& fHsa = n.FieldByName("f_hsasta_hsa_id");
        const TField& fSta = n.FieldByName("f_hsasta_sta_id");
        const TField& fStart = n.FieldByName("f_hsasta_startdato");
        const TField& fEnd = n.FieldByName("f_hsasta_slutdato");
        // Fields are resolved once before the loop, one for each nutrient, so that a single kept
        // list serves every nutrient's section.
        std::array<const TField*, balance::kNutrientCount> kg{};
        for (std::size_t k = 0; k < kg.size(); ++k) {
            kg[k] = &n.FieldByName(std::string("f_hsasta_kg_") + kNutrientSuffixes[k] + "_pr_DE_ab_lager");
        }
        // Goes through the records directly, reading each value from the record itself instead of
        // moving the dataset's cursor.
        for (const TRecord* r : n.ViewRecords()) {
            TStableNorm norm{n.ValueOf(fHsa, *r), n.ValueOf(fSta, *r), n.ValueOf(fStart, *r), n.ValueOf(fEnd, *r), {}};
            for (std::size_t k = 0; k < kg.size(); ++k) {
                norm.kgPerDe[k] = n.ValueOf(*kg[k], *r);
            }
            read.rows.push_back(std::move(norm));
        }
    } catch (...) {
        // A failed read must not leave the norm module on this period's dates, so it is put back
        // before the error goes on.
        restore();
        throw;
    }
    restore();
    // Outside a job only the latest list is held, and the next call clears it.
    if (!job) {
        jobStableNorms_ = {std::move(read)};
        return jobStableNorms_.back().rows;
    }
    // Every nutrient's section asks for the same few periods; the job's end lets them go.
    if (jobStableNorms_.empty()) {
        job->CloseAtEnd(&jobStableNorms_, [this] { jobStableNorms_.clear(); });
    }
    jobStableNorms_.push_back(std::move(read));
    return jobStableNorms_.back().rows;
}

// Total N effect in percent, first and second year together, for a stable system (kind 0) or an
// organic manure type (kind 1). For instance, 60 and 10 give 70. Another kind or an unknown id
// gives 0, and a year without a value counts as 0.
double TdmUdskrifterStaldOgMark::NVirkningPct(int kind, int id) {
    TDAOQuery* q = kind == 0   ? &qryStaldsystemVirkningsProcent_
                   : kind == 1 ? &qryOrganiskGoedningVirkningsProcent_
                               : nullptr;
    if (!q) {
        return 0;
    }
    // The tag forms both the parameter and the column names: sta leads to sta_id and
    // f_sta_n_virkning_aar1_pct.
    const std::string tag = kind == 0 ? "sta" : "org";
    q->ParamByName(tag + "_id").SetAsInteger(id);
    double pct = 0;
    bool first = true;
    EachRow(*q, [&](TDataSet& row) {
        // Only the first row counts. EachRow has no early stop, so any further rows are passed
        // over.
        if (first) {
            pct = double(IntOrZero(row, "f_" + tag + "_n_virkning_aar1_pct")) +
                  IntOrZero(row, "f_" + tag + "_n_virkning_aar2_pct");
            first = false;
        }
    });
    return pct;
}

// Collects what a utilisation requirement is calculated from, for bought manure or for other
// organic manure. Only the lists of the kind asked for are filled; the others stay empty.
balance::TUtilisationPeriod TdmUdskrifterStaldOgMark::UtilisationPeriod(int periodeId, bool manure) {
    balance::TUtilisationPeriod u;
    u.Nutrient = Naeringsstof;
    // The organic manure tables have kg columns for nutrients 0 to 2 only, so a higher one gets an
    // empty period without any query being run.
    if (Naeringsstof > 2) {
        return u;
    }
    const std::string x = kNutrientSuffixes[Naeringsstof];
    const int group = manure ? 1 : 2;
    if (manure) {
        qryBesaetningKons_.ParamByName("per_id").SetAsInteger(periodeId);
        bool first = true;
        EachRow(qryBesaetningKons_, [&](TDataSet& r) {
            if (first) {
                u.HerdDE = RealOrZero(r, "f_bek_antal_de_ialt");
                first = false;
            }
        });
        qryUdnyttelsesKrav_.ParamByName("per_id").SetAsInteger(periodeId);
        // The lines are gathered first and their effects looked up afterwards, so the stable query
        // is closed before the norm queries start.
        std::vector<std::pair<double, int>> stables;
        EachRow(qryUdnyttelsesKrav_, [&](TDataSet& r) {
            stables.push_back({RealOrZero(r, "f_bed_antal_de"), IntOrZero(r, "f_bed_sta_id")});
        });
        for (const auto& [de, sta] : stables) {
            u.Stables.push_back({de, NVirkningPct(0, sta)});
        }
    } else {
        qryOrganiskGoedningKons_.ParamByName("per_id").SetAsInteger(periodeId);
        bool first = true;
        EachRow(qryOrganiskGoedningKons_, [&](TDataSet& r) {
            if (first) {
                // This total is the divisor for other organic manure; without a row it stays unset
                // and the requirement is 0.
                u.OtherKons = IntOrZero(r, "f_kok_anden_org_goedn_kg_" + x);
                first = false;
            }
        });
    }
    qryOrganiskGoedningDetail_.ParamByName("goedningsgruppe").SetAsInteger(group);
    qryOrganiskGoedningDetail_.ParamByName("per_id").SetAsInteger(periodeId);
    // Each line travels with its manure type's id, which is needed only for the look-up in the
    // loop below and is not part of the result.
    std::vector<std::pair<balance::TBoughtOrganicLine, int>> lines;
    EachRow(qryOrganiskGoedningDetail_, [&](TDataSet& r) {
        balance::TBoughtOrganicLine l;
        l.Tonnes = RealOrZero(r, "f_kod_indkoebt_maengde_ton");
        l.KgPrTon = RealOrZero(r, "f_kod_kg_" + x + "_pr_ton");
        l.KgNPrTon = RealOrZero(r, "f_kod_kg_n_pr_ton");
        l.KgNPrDE = IntOrZero(r, "f_kod_kg_n_pr_de");
        lines.push_back({l, IntOrZero(r, "f_kod_org_id")});
    });
    for (auto& [l, org] : lines) {
        // Lines the manure's requirement leaves out need no effect.
        if (!manure || l.KgNPrDE != 0) {
            l.NVirkningPct = NVirkningPct(1, org);
        }
        (manure ? u.ManureLines : u.OtherLines).push_back(l);
    }
    qryOrganiskGoedningSum_.ParamByName("gdg_id").SetAsInteger(group);
    qryOrganiskGoedningSum_.ParamByName("per_id").SetAsInteger(periodeId);
    EachRow(qryOrganiskGoedningSum_, [&](TDataSet& r) {
        balance::TBoughtOrganicSum s;
        // For N, Kg and KgN come from the same column. For P and K they differ: Kg is what gets
        // weighted, while KgN with KgNPrDE turns the purchase into DE, as in 300 kg / 3 = 100 DE.
        s.Kg = IntOrZero(r, "f_kos_kg_" + x);
        s.KgN = IntOrZero(r, "f_kos_kg_n");
        s.KgNPrDE = IntOrZero(r, "f_kos_kg_n_pr_de");
        // Two percentages that the calculation adds together, 50 + 20 = 70, as NVirkningPct does
        // for the two years of a norm.
        s.Udnkrav = RealOrZero(r, "f_udnkrav");
        s.Eftvirkkrav = RealOrZero(r, "f_eftvirkkrav");
        (manure ? u.ManureSums : u.OtherSums).push_back(s);
    });
    return u;
}

// Stops at nutrient 2 before any query. An error while reading or calculating goes on to the
// caller, unlike in the function for other organic manure.
double TdmUdskrifterStaldOgMark::UdnyttelseskravHusdyrgoedning(int periodeId) {
    if (Naeringsstof > 2) {
        return 0;
    }
    return balance::UdnyttelseskravHusdyrgoedning(UtilisationPeriod(periodeId, true));
}

double TdmUdskrifterStaldOgMark::UdnyttelseskravAndenOrgGoedning(int periodeId) {
    if (Naeringsstof > 2) {
        return 0;
    }
    // Any standard exception, from the reading as well as the calculation, gives 0, so a caller
    // cannot tell a failure from no requirement.
    try {
        return balance::UdnyttelseskravAndenOrgGoedning(UtilisationPeriod(periodeId, false));
    } catch (const std::exception&) {
        return 0;
    }
}

// Manure ex storage for all seven nutrients of one period, found by id. It borrows the shared
// datasets and the current nutrient for the calculation and puts them back afterwards, also on
// failure. A period outside the rows the dataset shows gives seven empty values.
std::array<Variant, 7> TdmUdskrifterStaldOgMark::ManureExStorageOfPeriod(int periodeId) {
    const TShown shown1(cdsStaldMarkUdskrift), shown2(cdsStaldOgMarkUdskrift2);
    const bool sumsOpen = qryTidPaaGraes.Active();
    const uint8_t nutrient = Naeringsstof;
    auto restore = [&] {
        Naeringsstof = nutrient;
        shown1.Restore();
        shown2.Restore();
        // Sums that were open need no reopening here, because ReadPeriod opens them again on the
        // next figure.
        if (!sumsOpen) {
            qryTidPaaGraes.Close();
        }
    };
    std::array<Variant, 7> kg{};
    try {
        // Read again, unfiltered: the area has just stored what the totals are made of.
        for (TClientDataSet* d : {&cdsStaldMarkUdskrift, &cdsStaldOgMarkUdskrift2}) {
            // Reopening also closes the livestock-line sums through the BeforeOpen hook, so they
            // are read anew together with the rows.
            d->Close();
            d->SetFiltered(false);
            d->Open();
        }
        int row = 0;
        // The figures work by row number, so the period's id is first turned into its place among
        // the rows just read.
        for (int r = 1; r <= cdsStaldMarkUdskrift.RecordCount(); ++r) {
            if (PeriodeId(r) == periodeId) {
                row = r;
                break;
            }
        }
        for (int i = 0; row > 0 && i < balance::kNutrientCount; ++i) {
            // Period reads the nutrient from this member, so it has to be set before each call. It
            // is also part of the kept state, so readings of different nutrients are not mixed up.
            Naeringsstof = uint8_t(i);
            const int32_t v = HusdyrgoedningAbLager(row);
            // The missing marker becomes an empty value here, so that it is not taken for an
            // amount of manure.
            kg[std::size_t(i)] = v == MissingInt ? Variant() : Variant::Int(v);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return kg;
}

} // namespace kv
