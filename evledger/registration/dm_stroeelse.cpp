// The bedding area.
#include "evledger/registration/dm_stroeelse.h"

#include "evledger/norms/dm_normer_husdyr.h"

namespace kv {

namespace {

// The three lists run in parallel in the order N, P, K, Mg, S, Cu, Zn, and the norm columns after
// the first follow the same order. The code pairs them by index and ComputeKons picks its units by
// index, so they must change together. The zinc total does not follow the naming pattern of the
// others.
const char* const LineContents[] = {"cf_std_indh_n", "cf_std_indh_p",  "cf_std_indh_k", "cf_std_indh_mg",
                                    "cf_std_indh_s", "cf_std_indh_cu", "cf_std_indh_zn"};
const char* const Aggregates[] = {"agKgN", "agKgP", "agKgK", "agKgMg", "agKgS", "agKgCu", "agKgZn"};
const char* const KonsFields[] = {"f_stk_kg_n", "f_stk_kg_p",  "f_stk_kg_k", "f_stk_kg_mg",
                                  "f_stk_kg_s", "f_stk_kg_cu", "f_stk_zn_kg"};

} // namespace

// The first norm column is the dry matter percentage and the next seven are contents per kg of dry
// matter; Contents relies on that position. The norm module is kept by reference and must outlive
// this area.
TdmStroeelse::TdmStroeelse(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer)
    : TRegistrationArea(dbEvEjendom, session, "Stroeelse"), normer_(normer),
      norms_("f_str_id", "f_str_niv_id",
             {"f_str_toerstof_pct", "f_str_gr_protein_pr_kg_ts", "f_str_gr_p_pr_kg_ts", "f_str_gr_k_pr_kg_ts",
              "f_str_gr_mg_pr_kg_ts", "f_str_gr_s_pr_kg_ts", "f_str_mg_cu_pr_kg_ts",
              "f_str_mg_zn_pr_kg_ts"}) {
    WireDetail("tbl_stroelse_detail", "std");
    TClientDataSet& d = Detail.cds;
    TField& type =
        Design(d.AddField<TStringField>("lf_std_stroeelse", 100, TFieldKind::fkLookup), "Type", 200, "", 11);
    type.LookupDataSet = &normer_.NormStroelse.cds;
    type.LookupKeyFields = "f_str_id";
    type.LookupResultField = "f_str_stroelse";
    type.KeyFields = "f_std_str_id";
    Design(d.AddField<TIntegerField>("f_std_maengde_kg"), "Mængde, kg", 70, "########", 1);
    AddKeyAndPeriod(d, "std");
    d.AddField<TIntegerField>("f_std_str_id").Visible = false;
    d.FieldByName("f_std_str_id").DisplayLabel = "Stroeelse ID";
    TField& level = d.AddField<TIntegerField>("f_std_niveau");
    level.DisplayLabel = "Niveau ";
    level.Visible = false;
    // Each content is per kg of bedding, so its aggregate multiplies it by the kg of the line. The
    // field is added before the aggregate that names it.
    for (int i = 0; i < 7; ++i) {
        d.AddField<TFloatField>(LineContents[i], TFieldKind::fkInternalCalc).Visible = false;
        AddAggregate(d, Aggregates[i], std::string("sum(f_std_maengde_kg*") + LineContents[i] + ")");
    }
    d.FieldByName("f_std_str_id").OnChange = [this](TField&) { Contents(Detail.cds); };
    d.OnCalcFields = [this](TDataSet& ds) { Contents(ds); };
    // The earlier handler runs first, then the norms are loaded, so that they are ready when the
    // lines are calculated.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        norms_.Load(normer_.NormStroelse, session_);
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (normer_.NormStroelse.cds.Active()) {
            normer_.NormStroelse.cds.Close();
        }
        closing(ds);
    };

    WireKons("tbl_stroelse_kons", "stk");
    TClientDataSet& k = Kons.cds;
    const char* const symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
    for (int i = 0; i < 7; ++i) {
        Design(k.AddField<TIntegerField>(KonsFields[i]), std::string("Strøelse  |") + symbols[i] + "|kg", 10,
               "", i == 0 ? 100 : 0);
    }
    AddKeyAndPeriod(k, "stk");
}

void TdmStroeelse::Contents(TDataSet& ds) {
    // A type not valid in the period gives no contents: its line adds nothing.
    const TNutrientNorms::TRow* row = norms_.Find(ds.FieldByName("f_std_str_id").Value());
    if (!row) {
        return;
    }
    // Turns contents per kg of dry matter into contents per kg of bedding: 85 % dry matter with 40
    // g protein per kg gives 85 * 40 / 100 = 34 g. If either value is empty, so is the content.
    const Variant& dm = row->pcts[0];
    for (int i = 0; i < 7; ++i) {
        const Variant& c = row->pcts[1 + i];
        ds.FieldByName(LineContents[i])
            .SetValue(dm.IsNull() || c.IsNull() ? Variant()
                                                : Variant::Float(dm.AsFloat() * c.AsFloat() / 100));
    }
}

// Bedding of 1000 kg with 34 g protein per kg gives 34000 g, and 34000 / 6.25 / 1000 is 5.44,
// stored as 5 kg nitrogen. A sum without any value counts as 0, so no figure is left empty as it
// can be for milk.
TKonsFigures TdmStroeelse::ComputeKons() {
    TKonsFigures figures;
    for (int i = 0; i < 7; ++i) {
        // Grams (of protein for N; mg for Cu and Zn) in whole numbers, then whole kg.
        const double whole = double(KonsInteger(AggregateOrZero(Aggregates[i]), KonsFields[i]));
        const double kg = i == 0 ? whole / 6.25 / 1000 : i >= 5 ? whole / 1000000 : whole / 1000;
        figures.push_back(
            {KonsFields[i], Figure(KonsFields[i], Variant::Int(KonsInteger(kg, KonsFields[i])))});
    }
    return figures;
}

} // namespace kv
