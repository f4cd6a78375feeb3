// The waste area.
#include "evledger/registration/dm_affald.h"

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/registration_area.h"

namespace kv {

namespace {

// Wires the period's waste lines to the norm tables that supply their choices. The constructor
// adds lookup columns for type, storage, disposal and unit, a change handler on the type id, and
// hooks that reload the norms for the session's period when the list opens. FilterChoices narrows
// the norm datasets to the current line's type, opening them if needed. The lookup columns read
// those same datasets, so UnfilterChoices belongs after each drop-down is filled.
void Filter(TClientDataSet& c, const std::string& filter) {
    if (!c.Active()) {
        c.Open();
    }
    // Filtering is off while the text changes, so the new condition takes effect in one step.
    c.SetFiltered(false);
    c.SetFilter(filter);
    c.SetFiltered(true);
}

} // namespace

TdmAffald::TdmAffald(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer)
    : TPeriodListArea(dbEvEjendom, session), normer_(normer) {
    TClientDataSet& c = Affald.cds;
    TextLookup(c, "lf_aff_affaldstype", "Type", 200, 10011, normer_.cdsNormTekster, "f_aff_tek_affald_id");
    TField& storage = Design(c.AddField<TStringField>("lf_aff_opbevaring", 50, TFieldKind::fkLookup),
                             "Opbevaring", 200, "", 11);
    // The line stores only the id; the text shown is found through it in the norm texts, which
    // must therefore be open.
    storage.LookupDataSet = &normer_.NormAffaldOpbevarTekster.cds;
    storage.LookupKeyFields = "f_afo_tek_affald_opbevar_id";
    storage.LookupResultField = "f_tek_tekst";
    storage.KeyFields = "f_aff_anl_opbevaring_id";
    TField& disposal = Design(c.AddField<TStringField>("lf_aff_bortskaffelse", 50, TFieldKind::fkLookup),
                              "Bortskaffelse", 200, "", 11);
    disposal.LookupDataSet = &normer_.NormAffaldBortdkafTekster.cds;
    disposal.LookupKeyFields = "f_afb_tek_affald_bortskaf_id";
    disposal.LookupResultField = "f_tek_tekst";
    disposal.KeyFields = "f_aff_anl_bortskaf_id";
    Design(c.AddField<TFloatField>("f_aff_maengde_pr_aar"), "Mængde", 80, "######", 1);
    TField& unit =
        Design(c.AddField<TStringField>("lf_aff_enhed", 10, TFieldKind::fkLookup), "Enhed", 55, "", 1);
    unit.LookupDataSet = &normer_.cdsNormEnheder;
    unit.LookupKeyFields = "f_enh_id";
    unit.LookupResultField = "f_enh_enhed";
    unit.KeyFields = "f_aff_enh_id";
    AddList(Affald, "tbl_affald", "aff", "par_periode_id", "ID", "qryAffaldSletPeriode");
    for (const char* name :
         {"f_aff_tek_affald_id", "f_aff_anl_opbevaring_id", "f_aff_anl_bortskaf_id", "f_aff_enh_id"}) {
        c.AddField<TIntegerField>(name).Visible = false;
    }
    Design(c.AddField<TIntegerField>("f_aff_niveau"), "Niveau", 10, "", 10000).Visible = false;

    // A new waste type: its storage and disposal are chosen again, and the line takes the type's level.
    c.FieldByName("f_aff_tek_affald_id").OnChange = [this](TField& f) {
        TClientDataSet& a = Affald.cds;
        // Storage and disposal are allowed per waste type, so an id kept from the old type could
        // name a choice the new one lacks.
        a.FieldByName("f_aff_anl_opbevaring_id").Clear();
        a.FieldByName("f_aff_anl_bortskaf_id").Clear();
        TClientDataSet& texts = normer_.cdsNormTekster;
        if (f.IsNull() || !texts.Active()) {
            return;
        }
        const TField& id = texts.FieldByName("f_tek_id");
        // The records are walked directly, which leaves the cursor of the shared text table where
        // it is. A type without a match keeps the line's old level.
        for (const TRecord* r : texts.ViewRecords()) {
            const Variant v = texts.ValueOf(id, *r);
            if (!v.IsNull() && v.AsInt() == f.AsInteger()) {
                a.FieldByName("f_aff_niveau").SetValue(texts.ValueOf(texts.FieldByName("f_tek_niv_id"), *r));
                break;
            }
        }
    };
    // The handler already in place is kept and runs first. It is called without a test, so it must
    // be set before this point.
    auto opening = c.BeforeOpen;
    c.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        for (TNormTable* n :
             {&normer_.NormTekster, &normer_.NormAffaldBortskaf, &normer_.NormAffaldOpbevar,
              &normer_.NormAffaldOpbevarTekster, &normer_.NormAffaldBortdkafTekster, &normer_.NormEnheder}) {
            // The period is set before the reopening, so the table reads with the new dates.
            n->SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
            if (n->cds.Active()) {
                n->cds.Close();
            }
            n->cds.Open();
        }
    };
    c.BeforeClose = [this](TDataSet&) {
        for (TClientDataSet* n :
             {&normer_.cdsNormTekster, &normer_.cdsNormAffaldBortskaf, &normer_.cdsNormAffaldOpbevar}) {
            if (n->Active()) {
                n->Close();
            }
        }
    };
}

void TdmAffald::FilterChoices() {
    const TField& type = Affald.cds.FieldByName("f_aff_tek_affald_id");
    // A line without a type filters on 0, a line of type 12 on 12.
    const std::string id = type.IsNull() ? "0" : std::to_string(type.AsInteger());
    Filter(normer_.NormAffaldOpbevarTekster.cds, "f_afo_tek_affald_type_id = " + id);
    Filter(normer_.NormAffaldBortdkafTekster.cds, "f_afb_tek_affald_type_id = " + id);
    // This condition does not depend on the type, so it can stay on between lines.
    Filter(normer_.cdsNormEnheder, "f_enh_id = 1 or f_enh_id = 5");
}

void TdmAffald::UnfilterChoices() {
    normer_.NormAffaldOpbevarTekster.cds.SetFiltered(false);
    normer_.NormAffaldBortdkafTekster.cds.SetFiltered(false);
}

} // namespace kv
