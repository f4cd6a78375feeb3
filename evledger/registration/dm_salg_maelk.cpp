// The milk sale area.
#include "evledger/registration/dm_salg_maelk.h"

#include "evledger/norms/dm_normer_husdyr.h"

namespace kv {

namespace {

// Must stay in the order of the percentage columns given to norms_ in the constructor, because
// CopyPercentages pairs the two lists by index. A swap in one list alone would put one nutrient's
// percentage under another's name.
const std::vector<std::string>& LinePcts() {
    static const std::vector<std::string> names{"f_smd_p_pct", "f_smd_k_pct",  "f_smd_mg_pct",
                                                "f_smd_s_pct", "f_smd_cu_pct", "f_smd_zn_pct"};
    return names;
}

} // namespace

// Sets up the fields, handlers and aggregates of the lines and then the fields of the totals. The
// norm module is kept by reference and must outlive this area. Protein has no norm column here,
// since it is entered on each line.
TdmSalgMaelk::TdmSalgMaelk(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer)
    : TRegistrationArea(dbEvEjendom, session, "SalgMaelk"), normer_(normer),
      norms_("f_mlk_id", "f_mlk_niv_id",
             {"f_mlk_p_pct", "f_mlk_k_pct", "f_mlk_mg_pct", "f_mlk_s_pct", "f_mlk_cu_pct", "f_mlk_zn_pct"}) {
    WireDetail("tbl_salg_maelk_detail", "smd");
    TClientDataSet& d = Detail.cds;
    // Shows the name of the kind by matching the line's hidden f_smd_mlk_id with f_mlk_id in the
    // norm dataset, so the user picks a name and the line stores the key.
    TField& art =
        Design(d.AddField<TStringField>("lf_smd_art", 200, TFieldKind::fkLookup), "Art", 200, "", 10011);
    art.LookupDataSet = &normer_.NormMaelk.cds;
    art.LookupKeyFields = "f_mlk_id";
    art.LookupResultField = "f_mlk_art";
    art.KeyFields = "f_smd_mlk_id";
    TField& kg = Design(d.AddField<TIntegerField>("f_smd_solgt_mgd_kg"), "Mængde, kg", 70, "#######", 1);
    kg.Required = true;
    kg.ConstraintErrorMessage = "Der er ikke indtastet mængde";
    TField& protein = Design(d.AddField<TFloatField>("f_smd_protein_pct"), "Protein %", 70, "#0,##", 1);
    protein.Required = true;
    protein.ConstraintErrorMessage = "Der er ikke valgt protein pct";
    // These fields are filled from the norms and not entered; they exist so that the aggregates
    // below can multiply them by the kg of each line.
    for (const std::string& p : LinePcts()) {
        d.AddField<TFloatField>(p, TFieldKind::fkInternalCalc).Visible = false;
    }
    AddKeyAndPeriod(d, "smd");
    TField& kind = d.AddField<TIntegerField>("f_smd_mlk_id");
    kind.DisplayLabel = "Art ID";
    kind.Visible = false;
    kind.Required = true;
    kind.ConstraintErrorMessage = "Der er ikke valgt art";
    TField& level = Design(d.AddField<TIntegerField>("f_smd_niveau"), "Niveau", 10, "", 10000);
    level.Visible = false;
    // The level is an ordinary field of the line, so it is written only when the kind changes.
    // Recalculation refills just the percentages and leaves the stored level as it is.
    kind.OnChange = [this](TField&) { CopyPercentages(Detail.cds, true); };
    d.OnCalcFields = [this](TDataSet& ds) { CopyPercentages(ds, false); };
    // Despite its name this sums kg of protein, not nitrogen: 100000 kg at 3.4 % gives 3400.
    // ComputeKons does the conversion.
    AddAggregate(d, "agSolgtN", "sum(f_smd_solgt_mgd_kg*f_smd_protein_pct/100)");
    AddAggregate(d, "agSolgtP", "sum(f_smd_solgt_mgd_kg*f_smd_p_pct/100)");
    AddAggregate(d, "agSolgtK", "sum(f_smd_solgt_mgd_kg*f_smd_k_pct/100)");
    AddAggregate(d, "agSolgtMg", "sum(f_smd_solgt_mgd_kg*f_smd_mg_pct/100)");
    AddAggregate(d, "agSolgtS", "sum(f_smd_solgt_mgd_kg*f_smd_s_pct/100)");
    AddAggregate(d, "agSolgtCu", "sum(f_smd_solgt_mgd_kg*f_smd_cu_pct/100)");
    AddAggregate(d, "agSolgtZn", "sum(f_smd_solgt_mgd_kg*f_smd_zn_pct/100)");
    // The handler already in place is kept and runs first; the norms are loaded after it and
    // before the lines open, so that Find has rows when the lines are calculated.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        norms_.Load(normer_.NormMaelk, session_);
    };
    // The norm dataset belongs to the shared norm module and may already be closed, hence the
    // check. It is closed before the earlier handler runs.
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (normer_.NormMaelk.cds.Active()) {
            normer_.NormMaelk.cds.Close();
        }
        closing(ds);
    };

    WireKons("tbl_salg_maelk_kons", "smk");
    TClientDataSet& k = Kons.cds;
    // Only the first column, nitrogen, gets the tag 100; the loop sets it to 0 for the rest.
    int tag = 100;
    for (const auto& [name, nutrient] : {std::pair{"f_smk_kg_n", "N"},
                                         {"f_smk_kg_p", "P"},
                                         {"f_smk_kg_k", "K"},
                                         {"f_smk_kg_mg", "Mg"},
                                         {"f_smk_kg_s", "S"},
                                         {"f_smk_kg_cu", "Cu"},
                                         {"f_smk_kg_zn", "Zn"}}) {
        Design(k.AddField<TIntegerField>(name), std::string("Solgt mælk   |") + nutrient + "|kg", 10, "",
               tag);
        tag = 0;
    }
    AddKeyAndPeriod(k, "smk");
}

// Fills the calculated percentages of the current line from the norm of its kind, and with
// withLevel also the level. Without a norm row the percentages are emptied, so none remain from an
// earlier kind, and the level is left alone.
void TdmSalgMaelk::CopyPercentages(TDataSet& ds, bool withLevel) {
    // A kind not valid in the period gives no percentages: its line adds nothing but its protein.
    const TNutrientNorms::TRow* row = norms_.Find(ds.FieldByName("f_smd_mlk_id").Value());
    for (std::size_t i = 0; i < LinePcts().size(); ++i) {
        ds.FieldByName(LinePcts()[i]).SetValue(row ? row->pcts[i] : Variant());
    }
    if (withLevel && row) {
        ds.FieldByName("f_smd_niveau").SetValue(row->level);
    }
}

// Works on the sums over the lines, so each nutrient is rounded once and not line by line. For
// example, 339735 kg at 1 % protein is 3397.35 kg, and divided by 6.38 that is 532.5, which goes
// to the even 532.
TKonsFigures TdmSalgMaelk::ComputeKons() {
    TKonsFigures figures;
    // Nitrogen is milk protein / 6.38; a nutrient without any value stays empty, not 0.
    const Variant protein = AggregateValue("agSolgtN");
    figures.push_back(
        {"f_smk_kg_n",
         Figure("f_smk_kg_n", protein.IsNull()
                                  ? Variant()
                                  : Variant::Int(KonsInteger(protein.AsFloat() / 6.38, "f_smk_kg_n")))});
    for (const auto& [aggregate, field] : {std::pair{"agSolgtP", "f_smk_kg_p"},
                                           {"agSolgtK", "f_smk_kg_k"},
                                           {"agSolgtMg", "f_smk_kg_mg"},
                                           {"agSolgtS", "f_smk_kg_s"},
                                           {"agSolgtCu", "f_smk_kg_cu"},
                                           {"agSolgtZn", "f_smk_kg_zn"}}) {
        // A sum that is merely small still gives a figure: 100000 kg at 0.00001 % copper is 0.01
        // kg and is stored as 0, not as empty.
        const Variant v = AggregateValue(aggregate);
        figures.push_back(
            {field, Figure(field, v.IsNull() ? Variant() : Variant::Int(KonsInteger(v.AsFloat(), field)))});
    }
    return figures;
}

} // namespace kv
