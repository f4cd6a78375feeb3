// The egg sale area.
#include "evledger/registration/dm_salg_aeg.h"

#include "evledger/norms/dm_normer_husdyr.h"

namespace kv {

namespace {

// The three arrays of nutrient data (Nutrients, Names and the percentages in a norm row) are
// matched by index alone. An entry added or moved here must move in Names too, and every loop
// bound of 7 must follow.
const char* const Nutrients[] = {"n", "p", "k", "mg", "s", "cu", "zn"};
const char* const Names[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};

// Builds the norm column names in Nutrients order, which makes pcts[i] of a found row belong to
// Nutrients[i].
std::vector<std::string> NormPcts() {
    std::vector<std::string> names;
    for (const char* n : Nutrients) {
        names.push_back(std::string("f_aeg_") + n + "_pct");
    }
    return names;
}

} // namespace

TdmSalgAeg::TdmSalgAeg(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer)
    : TRegistrationArea(dbEvEjendom, session, "SalgAeg"), normer_(normer),
      norms_("f_aeg_id", "f_aeg_niv_id", NormPcts()) {
    WireDetail("tbl_salg_aeg_detail", "sed");
    TClientDataSet& d = Detail.cds;
    // The percentages follow the egg type as it is chosen, and are read when a line is loaded.
    d.AutoCalcFields = false;
    TField& art =
        Design(d.AddField<TStringField>("lf_sed_art", 200, TFieldKind::fkLookup), "Art", 200, "", 10011);
    art.LookupDataSet = &normer_.NormAeg.cds;
    art.LookupKeyFields = "f_aeg_id";
    art.LookupResultField = "f_aeg_art";
    art.KeyFields = "f_sed_aeg_id";
    TField& kg = Design(d.AddField<TIntegerField>("f_sed_solgt_mgd_kg"), "Mængde, kg", 70, "#######", 1);
    kg.Required = true;
    kg.ConstraintErrorMessage = "Der er ikke indtastet mængde";
    // These hidden fields exist for the aggregates below. CopyPercentages fills them from the
    // norm.
    for (const char* n : Nutrients) {
        d.AddField<TFloatField>(std::string("f_sed_") + n + "_pct", TFieldKind::fkInternalCalc).Visible =
            false;
    }
    AddKeyAndPeriod(d, "sed");
    TField& kind = d.AddField<TIntegerField>("f_sed_aeg_id");
    kind.DisplayLabel = "Art ID";
    kind.Visible = false;
    kind.Required = true;
    kind.ConstraintErrorMessage = "Der er ikke valgt art";
    Design(d.AddField<TIntegerField>("f_sed_niveau"), "Niveau", 10, "", 10000).Visible = false;
    // Choosing an egg type also writes the level, a data field of the line. The calculation on
    // load passes false, so reading a line leaves its stored level alone.
    kind.OnChange = [this](TField&) { CopyPercentages(Detail.cds, true); };
    d.OnCalcFields = [this](TDataSet& ds) { CopyPercentages(ds, false); };
    for (std::size_t i = 0; i < 7; ++i) {
        // Percent times kg over 100: 500 kg at 2 percent gives 10 kg.
        AddAggregate(d, std::string("agSolgt") + Names[i],
                     std::string("sum( f_sed_") + Nutrients[i] + "_pct / 100 * f_sed_solgt_mgd_kg)");
    }
    // The earlier handler is kept and run first. The norms must be loaded before any line arrives,
    // since OnCalcFields looks them up.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        norms_.Load(normer_.NormAeg, session_);
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (normer_.NormAeg.cds.Active()) {
            normer_.NormAeg.cds.Close();
        }
        closing(ds);
    };

    WireKons("tbl_salg_aeg_kons", "sek");
    TClientDataSet& k = Kons.cds;
    for (std::size_t i = 0; i < 7; ++i) {
        Design(k.AddField<TIntegerField>(std::string("f_sek_kg_") + Nutrients[i]),
               std::string("Solgte æg   |") + Names[i] + "|kg", 10, "", i == 0 ? 100 : 0);
    }
    AddKeyAndPeriod(k, "sek");
}

// A type without a norm row empties all seven percentages, so those of a type chosen earlier do
// not linger. The level is then left as it was.
void TdmSalgAeg::CopyPercentages(TDataSet& ds, bool withLevel) {
    const TNutrientNorms::TRow* row = norms_.Find(ds.FieldByName("f_sed_aeg_id").Value());
    for (std::size_t i = 0; i < 7; ++i) {
        ds.FieldByName(std::string("f_sed_") + Nutrients[i] + "_pct")
            .SetValue(row ? row->pcts[i] : Variant());
    }
    if (withLevel && row) {
        ds.FieldByName("f_sed_niveau").SetValue(row->level);
    }
}

TKonsFigures TdmSalgAeg::ComputeKons() {
    // Summed before rounding: three lines of 5.1/3 kg give 5, not 6.
    TKonsFigures figures;
    // Field and aggregate are paired by index: f_sek_kg_n takes its total from agSolgtN.
    for (std::size_t i = 0; i < 7; ++i) {
        const std::string field = std::string("f_sek_kg_") + Nutrients[i];
        figures.push_back(
            {field, Figure(field, Variant::Int(KonsInteger(AggregateOrZero(std::string("agSolgt") + Names[i]),
                                                           field)))});
    }
    return figures;
}

} // namespace kv
