// The nitrogen-fixation area.
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/shell/field_tags.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Null counts as 0, so an input not yet filled in acts as a zero factor instead of stopping the
// calculation.
double Num(const TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }
double Num(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

// The fields a crop's choice clears; the soil type and the manure N stay.
const char* const kCleared[] = {"f_kvd_kloeverprocent_pct_af_ts", "f_kvd_antal_ha",   "f_kvd_udbytte_kg_el_fe_pr_ha",
                                "f_kvd_n_goedskning_kg_n_pr_ha",  "f_kvd_udsaed_kg_pr_ha", "f_kvd_fikseret_andet_pct",
                                "f_kvd_kg_n_fikseret",            "f_kvd_kg_n_fikseret_pr_ha"};

// The inputs whose change recomputes the line.
const char* const kInputs[] = {"f_kvd_kloeverprocent_pct_af_ts", "f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha",
                               "f_kvd_n_goedskning_kg_n_pr_ha",  "f_kvd_udsaed_kg_pr_ha", "f_kvd_jordtype_id",
                               "f_kvd_n_goedsk_kg_n_pr_ha_husd"};

} // namespace

// Fields come first, then the handlers that look them up by name. Handlers already on the dataset
// are kept in a local and called from the new ones, since plain assignment would drop them.
TdmKoebKvaelstoffiksering::TdmKoebKvaelstoffiksering(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                     TdmNormerAfgroeder& crops)
    : TRegistrationArea(dbEvEjendom, session, "KoebKvaelstoffiksering"), crops_(crops) {
    WireDetail("tbl_kvaelstoffiksering_detail", "kvd");
    TClientDataSet& d = Detail.cds;
    TField& crop = Design(d.AddField<TStringField>("lf_kvd_afgroede", 100, TFieldKind::fkLookup), "Afgrøde", 200, "",
                          10011);
    // The crop's name is looked up in the norm table itself, so that table has to be open as long
    // as the lines are; BeforeOpen and BeforeClose below see to it.
    crop.LookupDataSet = &crops_.NormKvaelstoffiksAfgr.cds;
    crop.LookupKeyFields = "f_kva_id";
    crop.LookupResultField = "f_kva_afgroede";
    crop.KeyFields = "f_kvd_kva_id";
    Design(d.AddField<TFloatField>("f_kvd_antal_ha"), "ha", 55, "##0,#", 1).ConstraintErrorMessage =
        "Der er ikke indtastet areal";
    TField& jb = Design(d.AddField<TIntegerField>("lf_kvd_jordtype", TFieldKind::fkLookup), "JB nr.", 55, "", 1);
    jb.LookupDataSet = &crops_.NormJordtype.cds;
    jb.LookupKeyFields = "f_jrd_id";
    jb.LookupResultField = "f_jrd_jb_nr";
    jb.KeyFields = "f_kvd_jordtype_id";
    jb.Alignment = TAlignment::taCenter;
    Design(d.AddField<TIntegerField>("f_kvd_udbytte_kg_el_fe_pr_ha"), "Udbytte pr ha|kg eller FE", 70, "#####", 101)
        .ConstraintErrorMessage = "Der er ikke indtastet udbytte";
    Design(d.AddField<TIntegerField>("f_kvd_n_goedskning_kg_n_pr_ha"), "N-gødskning, kg N pr ha|handelsgødn.", 70,
           "#####", 1)
        .ConstraintErrorMessage = "Der er ikke indtastet Handelsgødning.";
    Design(d.AddField<TIntegerField>("f_kvd_n_goedsk_kg_n_pr_ha_husd"), "N-gødskning, kg N pr ha|husdyrgødn.", 70,
           "#####", 1)
        .ConstraintErrorMessage = "Der er ikke indtastet Husdyrgødning.";
    TField& legume =
        Design(d.AddField<TIntegerField>("f_kvd_kloeverprocent_pct_af_ts"), "Bælgpl.|% af TS", 75, "###", 100001);
    legume.MaxValue = 100;
    legume.ConstraintErrorMessage = "Der er ikke indtastet kløverprocent";
    // The field name says kg per hectare, but the caption, the error message and the rule for type
    // 285 all take it as plants per m².
    Design(d.AddField<TFloatField>("f_kvd_udsaed_kg_pr_ha"), "Planter|pr m²", 70, "###", 1).ConstraintErrorMessage =
        "Der er ikke indtastet antal ærteplanter pr. m2. Antal ærteplanter pr. m2 ligger normalt mellem 40 og 60.";
    Design(d.AddField<TIntegerField>("f_kvd_kg_n_fikseret"), "Kg N fikseret|i alt", 60, "######", 1000001);
    TField& ton = Design(d.AddField<TIntegerField>("cf_kvd_udbytte_kg_el_fe_pr_ha_1000", TFieldKind::fkCalculated),
                         "Udbytte pr ha|ton eller 1000 FE", 70, "#0,###", 1);
    TField& hkg = Design(d.AddField<TIntegerField>("cf_kvd_udbytte_kg_el_fe_pr_ha_100", TFieldKind::fkCalculated),
                         "Udbytte pr ha|hkg eller AE", 70, "##0,##", 1);
    Design(d.AddField<TIntegerField>("f_kvd_fikseret_andet_pct"), "Fikseret andel|%", 75, "###", 1000001);
    Design(d.AddField<TIntegerField>("f_kvd_kg_n_fikseret_pr_ha"), "Kg N fikseret|pr ha", 60, "###", 1000001).Visible =
        false;
    AddKeyAndPeriod(d, "kvd");
    TField& level = Design(d.AddField<TIntegerField>("f_kvd_niveau"), "Niveau", 10, "", 10000);
    level.Visible = false;
    d.AddField<TIntegerField>("cf_afgroede_grp", TFieldKind::fkCalculated).Visible = false;
    d.AddField<TIntegerField>("cf_kvd_udbytteenhed", TFieldKind::fkCalculated).Visible = false;
    TField& cropId = d.AddField<TIntegerField>("f_kvd_kva_id");
    cropId.Visible = false;
    // The one field whose Required flag survives actLaasFelter, so a line without a crop can't be
    // posted whatever else is filled in.
    cropId.Required = true;
    cropId.ConstraintErrorMessage = "Du har ikke valgt en afgrøde";
    d.AddField<TIntegerField>("f_kvd_udbytteenhed_id").Visible = false;
    TField& soil = Design(d.AddField<TIntegerField>("f_kvd_jordtype_id"), "JB nr.", 10, "", 0);
    soil.Visible = false;
    soil.ConstraintErrorMessage = "JB nr mangler.";
    AddAggregate(d, "agN", "sum(f_kvd_kg_n_fikseret)");

    // An unknown or empty crop gives null group and unit, while the twins still follow the yield.
    d.OnCalcFields = [this](TDataSet& ds) {
        const TCrop* c = CropOf(ds.FieldByName("f_kvd_kva_id").Value());
        const Variant yield = ds.FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha").Value();
        ds.FieldByName("cf_afgroede_grp").SetValue(c ? Variant::Int(c->type) : Variant());
        ds.FieldByName("cf_kvd_udbytteenhed").SetValue(c ? c->unit : Variant());
        ds.FieldByName("cf_kvd_udbytte_kg_el_fe_pr_ha_1000").SetValue(yield);
        ds.FieldByName("cf_kvd_udbytte_kg_el_fe_pr_ha_100").SetValue(yield);
        if (c) {
            SetYieldUnit(c->unit);
        }
    };
    // The twins hold the yield itself; their formats show it in tonnes or hkg.
    for (TField* twin : {&ton, &hkg}) {
        // Typing in a twin writes the yield, whose OnChange recomputes the line. An equal value is
        // not written again, which spares a needless recomputation.
        twin->OnValidate = [this](TField& f) {
            TField& yield = Detail.cds.FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha");
            if (!SameValue(f.Value(), yield.Value())) {
                yield.SetValue(f.Value());
            }
        };
    }
    for (const char* input : kInputs) {
        // While a crop is being chosen the inputs are cleared one by one, and computing on each
        // step would use a half-cleared line. The same goes for values being put back while
        // Restoring() holds.
        d.FieldByName(input).OnChange = [this](TField&) {
            if (!choosing_ && !Restoring()) {
                actBeregnVaerdier();
            }
        };
    }
    // Level 3 marks a share changed by hand. The rules take their share from the crop's norm row,
    // not from this field, so the kg N stay as they are.
    d.FieldByName("f_kvd_fikseret_andet_pct").OnChange = [this](TField&) {
        if (!choosing_ && !Restoring()) {
            Detail.cds.FieldByName("f_kvd_niveau").SetAsInteger(3);
        }
    };
    cropId.OnChange = [this](TField&) {
        if (!Restoring()) {
            ChooseCrop();
        }
    };
    auto newLine = d.OnNewRecord;
    d.OnNewRecord = [this, newLine](TDataSet& ds) {
        newLine(ds);
        actLaasFelter();
    };
    // Tag and Required belong to the column, not to the record, so they must be set anew whenever
    // another line becomes current.
    d.AfterScroll = [this](TDataSet&) { actLaasFelter(); };
    auto opening = d.BeforeOpen;
    // The norm tables must be ready before the first line is shown: the lookups, the calculated
    // fields and the locking all depend on them.
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        LoadCrops();
        TNormTable& soils = crops_.NormJordtype;
        // Closed before the period is set and opened again after it, so the rows are read for the
        // session's current period. The filter is then removed, leaving every row read available
        // to the JB lookup.
        soils.cds.Close();
        soils.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        soils.cds.Open();
        soils.cds.SetFiltered(false);
        soils.cds.SetFilter("");
    };
    auto closing = d.BeforeClose;
    // The crop table closes before the earlier handler runs. cropNorms_ keeps its contents until
    // the next LoadCrops.
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (crops_.NormKvaelstoffiksAfgr.cds.Active()) {
            crops_.NormKvaelstoffiksAfgr.cds.Close();
        }
        closing(ds);
    };

    // The table name has a double s that the detail table's name lacks; SQL against it must use
    // the same spelling.
    WireKons("tbl_kvaelsstoffiksering_kons", "kvk");
    Design(Kons.cds.AddField<TIntegerField>("f_kvk_kg_n_fikseret"), "Kvælstoffiksering i alt||kg N", 10, "", 100);
    AddKeyAndPeriod(Kons.cds, "kvk");
}

// Copies the norm rows into a map by crop id, so the rules need not move the lookup table's
// cursor. Empty numbers become 0, while level and unit stay Variants and can remain null. Clearing
// the map ends the life of every pointer CropOf has handed out.
void TdmKoebKvaelstoffiksering::LoadCrops() {
    TNormTable& norm = crops_.NormKvaelstoffiksAfgr;
    norm.cds.Close();
    norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    norm.cds.Open();
    cropNorms_.clear();
    TClientDataSet& n = norm.cds;
    for (const TRecord* r : n.ViewRecords()) {
        auto v = [&](const char* name) { return n.ValueOf(n.FieldByName(name), *r); };
        const Variant id = v("f_kva_id");
        if (id.IsNull()) {
            continue;
        }
        TCrop c;
        c.type = int(Num(v("f_kva_tek_afgroedetype_id")));
        c.level = v("f_kva_niv_id");
        c.unit = v("f_kva_enh_id");
        c.kgPerHa = Num(v("f_kva_kg_n_fikseret"));
        c.dryMatterPct = Num(v("f_kva_toerstofprocent"));
        c.nPctOfDryMatter = Num(v("f_kva_n_indhold_pct_af_ts"));
        c.nFactor = Num(v("f_kva_n_faktor"));
        c.kgDryMatterPerFe = Num(v("f_kva_kg_ts_pr_fe"));
        c.share1to4 = int(Num(v("f_kva_fikseret_andel_pct")));
        c.share5to12 = int(Num(v("f_kva_fikseret_andel_pct_2")));
        cropNorms_[id.AsInt()] = c;
    }
}

// Gives nullptr for an empty id and for a crop outside the period's norms; callers must check. The
// pointer goes into cropNorms_, so don't keep it across LoadCrops.
const TdmKoebKvaelstoffiksering::TCrop* TdmKoebKvaelstoffiksering::CropOf(const Variant& id) const {
    if (id.IsNull()) {
        return nullptr;
    }
    const auto it = cropNorms_.find(id.AsInt());
    return it == cropNorms_.end() ? nullptr : &it->second;
}

int TdmKoebKvaelstoffiksering::FixedShareForSoil(const Variant& cropId, const Variant& jbNr) const {
    const TCrop* c = CropOf(cropId);
    if (!c || jbNr.IsNull()) {
        return 0;
    }
    const int64_t jb = jbNr.AsInt();
    // The 0 for other numbers is a factor in the rules for types 273 and 284, so it brings the
    // whole line to 0 kg N.
    return jb >= 1 && jb <= 4 ? c->share1to4 : jb >= 5 && jb <= 12 ? c->share5to12 : 0;
}

// The unit is written into decimal places 3 to 4 of the yield column's Tag, which has room for 0
// to 99. A null or larger unit leaves the Tag unchanged.
void TdmKoebKvaelstoffiksering::SetYieldUnit(const Variant& unit) {
    if (unit.IsNull() || unit.AsInt() < 0 || unit.AsInt() > 99) {
        return;
    }
    TField& yield = Detail.cds.FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha");
    int32_t tag = yield.Tag;
    SetDecimalDigit(tag, 3, 4, int(unit.AsInt()));
    yield.Tag = tag;
}

// Empties what belonged to the former crop, fills in the new crop's norm values and ends with the
// locking for its type. With an unknown crop the fields are only cleared and locked.
void TdmKoebKvaelstoffiksering::ChooseCrop() {
    TClientDataSet& d = Detail.cds;
    const TCrop* c = CropOf(d.FieldByName("f_kvd_kva_id").Value());
    // Must be reset on every way out, also when a field refuses its value; left true, it would
    // stop all later recomputation.
    choosing_ = true;
    try {
        for (const char* f : kCleared) {
            d.FieldByName(f).Clear();
        }
        if (c) {
            d.FieldByName("f_kvd_fikseret_andet_pct").SetAsInteger(c->share1to4);
            // For type 66 the figure per hectare is the input from which the total is computed, so
            // it has to be there before the area is typed.
            if (c->type == 66) {
                d.FieldByName("f_kvd_kg_n_fikseret_pr_ha").SetAsInteger(KonsInteger(c->kgPerHa, "kg N pr ha"));
            }
            d.FieldByName("f_kvd_niveau").SetValue(c->level);
            d.FieldByName("f_kvd_udbytteenhed_id").SetValue(c->unit);
        }
    } catch (...) {
        choosing_ = false;
        throw;
    }
    choosing_ = false;
    actLaasFelter();
}

// Works from the current field values and rounds once the rule is done. An unknown crop, or a type
// without a rule, returns early and leaves the earlier figures standing.
void TdmKoebKvaelstoffiksering::actBeregnVaerdier() {
    TClientDataSet& d = Detail.cds;
    const Variant cropId = d.FieldByName("f_kvd_kva_id").Value();
    const TCrop* c = CropOf(cropId);
    if (!c) {
        return;
    }
    const double y = Num(d.FieldByName("f_kvd_udbytte_kg_el_fe_pr_ha"));
    const double a = Num(d.FieldByName("f_kvd_antal_ha"));
    const Variant soil = d.FieldByName("f_kvd_jordtype_id").Value();
    // The line stores the soil type's id, but the shares go by JB number. Without a soil type, or
    // with the norm table closed, the number is null and the share 0.
    const Variant jb = soil.IsNull() || !crops_.NormJordtype.cds.Active()
                           ? Variant()
                           : crops_.NormJordtype.cds.Lookup("f_jrd_id", {soil}, "f_jrd_jb_nr");
    double r = 0;
    switch (c->type) {
    case 66:
        r = Num(d.FieldByName("f_kvd_kg_n_fikseret_pr_ha")) * a;
        break;
    case 273:
        // 3000 kg on 2 ha with 85 % dry matter, 4 % N, a 70 % share and factor 1 gives 142.8,
        // stored as 143.
        r = y * a * c->dryMatterPct / 100 * c->nPctOfDryMatter / 100 * FixedShareForSoil(cropId, jb) / 100 *
            c->nFactor;
        break;
    case 284:
        // The yield is in FE here and becomes dry matter through kg per FE; only the legume part
        // of it counts. 5000 FE on 1 ha at 1.2 kg, 30 % legumes, 4 % N, a 70 % share and factor 1
        // gives 50.4.
        r = y * a * c->kgDryMatterPerFe * Num(d.FieldByName("f_kvd_kloeverprocent_pct_af_ts")) / 100 *
            c->nPctOfDryMatter / 100 * FixedShareForSoil(cropId, jb) / 100 * c->nFactor;
        break;
    case 285: {
        const double p = Num(d.FieldByName("f_kvd_udsaed_kg_pr_ha"));
        // With 4000 kg, 60 plants and 5 ha: (18.76 + 1.232 + 0.935 × 60) × 5 = 380.46, stored as
        // 380. The constant term means an area alone already gives a figure: 5 ha makes 6.
        r = (y * 0.00469 + 1.232 + (y * 0.000256 - 0.089) * p) * a;
        break;
    }
    case 286: {
        Variant k1, k2, k3;
        // The three constants come from the norms by type, not by crop; one left null counts as 0.
        crops_.Beregningskonstant(286, 1, k1);
        crops_.Beregningskonstant(286, 2, k2);
        crops_.Beregningskonstant(286, 3, k3);
        const double n = Num(d.FieldByName("f_kvd_n_goedskning_kg_n_pr_ha")) +
                         Num(d.FieldByName("f_kvd_n_goedsk_kg_n_pr_ha_husd"));
        // Fertiliser and manure N are added before the quadratic. With 6000 kg, n = 150 and
        // constants 0.02742, 0.0001 and 0.0000001111, a hectare gives 164.52 - 90 + 15.0, so 10 ha
        // give 895.
        r = a * (y * Num(k1) - y * Num(k2) * n + y * Num(k3) * n * n);
        break;
    }
    default:
        return;
    }
    const int32_t total = KonsInteger(r, "Kg N fikseret");
    d.FieldByName("f_kvd_kg_n_fikseret").SetAsInteger(total);
    // Type 66 is left out because its figure per hectare is the input: 101 kg on 0.25 ha is stored
    // as 25, and dividing back would turn 101 into 100. An area of 0 can't be divided by.
    if (a > 0 && c->type != 66) {
        d.FieldByName("f_kvd_kg_n_fikseret_pr_ha").SetAsInteger(KonsInteger(total / a, "Kg N fikseret pr ha"));
    }
}

// Locks everything first and then opens what the crop's type needs, so nothing is left over from
// the line shown before.
void TdmKoebKvaelstoffiksering::actLaasFelter() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    // Field 0 keeps its Tag and Required, which makes the order in which the fields are added
    // matter.
    for (int i = 1; i < d.FieldCount(); ++i) {
        TField& f = d.Fields(i);
        f.Tag = LockFieldTag(f.Tag);
        if (f.FieldName() != "f_kvd_kva_id") {
            f.Required = false;
        }
    }
    // Open for every crop type and also before a crop is chosen, as the soil type survives a
    // change of crop.
    TField& soilColumn = d.FieldByName("lf_kvd_jordtype");
    soilColumn.Tag = UnlockFieldTag(soilColumn.Tag);
    const TCrop* c = CropOf(d.FieldByName("f_kvd_kva_id").Value());
    std::vector<const char*> open, required;
    switch (c ? c->type : 0) {
    case 66:
        open = required = {"f_kvd_antal_ha"};
        break;
    case 273:
        open = {"f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha"};
        // The required field is the stored soil id, not the lookup column the user sees; the share
        // can't be found without it.
        required = {"f_kvd_jordtype_id", "f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha"};
        break;
    case 284:
        open = {"f_kvd_kloeverprocent_pct_af_ts", "f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha"};
        required = {"f_kvd_kloeverprocent_pct_af_ts", "f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha",
                    "f_kvd_jordtype_id"};
        break;
    case 285:
        open = required = {"f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha", "f_kvd_udsaed_kg_pr_ha"};
        break;
    case 286:
        // The share and the total can be typed for this type. A typed total stands until one of
        // the inputs changes and the rule writes it again.
        open = {"f_kvd_antal_ha",
                "f_kvd_udbytte_kg_el_fe_pr_ha",
                "cf_kvd_udbytte_kg_el_fe_pr_ha_1000",
                "cf_kvd_udbytte_kg_el_fe_pr_ha_100",
                "f_kvd_n_goedskning_kg_n_pr_ha",
                "f_kvd_n_goedsk_kg_n_pr_ha_husd",
                "f_kvd_fikseret_andet_pct",
                "f_kvd_kg_n_fikseret"};
        // The calculated twins cannot be required: the yield itself stands for them.
        required = {"f_kvd_antal_ha", "f_kvd_udbytte_kg_el_fe_pr_ha", "f_kvd_n_goedskning_kg_n_pr_ha",
                    "f_kvd_n_goedsk_kg_n_pr_ha_husd", "f_kvd_fikseret_andet_pct", "f_kvd_kg_n_fikseret"};
        break;
    default:
        break;
    }
    for (const char* f : open) {
        TField& field = d.FieldByName(f);
        field.Tag = UnlockFieldTag(field.Tag);
    }
    for (const char* f : required) {
        d.FieldByName(f).Required = true;
    }
}

// The order matters: setting a changed share fires its OnChange, which puts the level at 3, so the
// norm's level has to be written last. A line being browsed is put into edit state first.
void TdmKoebKvaelstoffiksering::actBasisVaerdi() {
    TClientDataSet& d = Detail.cds;
    const TCrop* c = CropOf(d.FieldByName("f_kvd_kva_id").Value());
    if (!c) {
        return;
    }
    if (d.State() == TDataSetState::dsBrowse) {
        d.Edit();
    }
    d.FieldByName("f_kvd_fikseret_andet_pct").SetAsInteger(c->share1to4);
    d.FieldByName("f_kvd_niveau").SetValue(c->level);
}

// Adds up the lines' rounded kg N, so the total agrees with what the lines show: 250, 380 and 895
// make 1525.
TKonsFigures TdmKoebKvaelstoffiksering::ComputeKons() {
    // Without lines the total is 0.
    return {{"f_kvk_kg_n_fikseret",
             Figure("f_kvk_kg_n_fikseret", Variant::Int(KonsInteger(AggregateOrZero("agN"), "f_kvk_kg_n_fikseret")))}};
}

} // namespace kv
