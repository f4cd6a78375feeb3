// The pesticide treatment-index area.
#include "evledger/registration/dm_pesticider_behandlingsindex.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/shell/field_rules.h"
#include "evledger/shell/period_selection.h"

namespace kv {

namespace {

// The order is shared: the constructor pairs entry i with labels[i], and actCheckFelter passes
// entries 0 to 3 as the four fields of which one must be filled. A new category needs all three
// places changed, besides its aggregates and its totals.
const char* const kCategories[] = {"f_pbd_behindex_udkrudt", "f_pbd_behindex_sygdom", "f_pbd_behindex_skadedyr",
                                   "f_pbd_behindex_vaekstreg"};

// Null counts as 0, so an empty category adds nothing to a sum.
double Num(const TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

} // namespace

// The lookup fields and event handlers set here keep pointing at the norm tables in crops and at
// this object, so crops must outlive the area. Nothing is read from the norms until the datasets
// open.
TdmPesticiderBehandlingsindex::TdmPesticiderBehandlingsindex(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                             TdmNormerAfgroeder& crops)
    : TRegistrationArea(dbEvEjendom, session, "PesticiderBehandlingsindex"), crops_(crops) {
    // This comes first because the OnNewRecord, BeforeOpen and BeforeClose handlers saved further
    // down are taken from the wired dataset and called from the new ones.
    WireDetail("tbl_pesticider_beh_index_detail", "pbd");
    TClientDataSet& d = Detail.cds;
    TField& crop = Design(d.AddField<TStringField>("lf_pbd_afgroede", 200, TFieldKind::fkLookup), "Afgrøde", 200, "",
                          10011);
    // The crop name is not stored on the line; it is looked up by id in the crop norm, which the
    // BeforeOpen handler opens for the period.
    crop.LookupDataSet = &crops_.NormAfgroeder.cds;
    crop.LookupKeyFields = "f_afg_id";
    crop.LookupResultField = "f_afg_afgroede";
    crop.KeyFields = "f_pbd_afg_id";
    Design(d.AddField<TStringField>("f_pbd_sort", 50), "Sort", 125, "", 1);
    TField& area = Design(d.AddField<TFloatField>("f_pbd_areal_ha"), "ha", 60, "###0,#", 1);
    area.Required = true;
    area.ConstraintErrorMessage = "Der er ikke indtastet areal";
    const char* labels[] = {"Behandlingsindeks (BI)|Ukrudt", "Behandlingsindeks (BI)|Sygdom.",
                            "Behandlingsindeks (BI)|Skadedyr", "Behandlingsindeks (BI)|Vækstreg."};
    for (int i = 0; i < 4; ++i) {
        TField& f = Design(d.AddField<TFloatField>(kCategories[i]), labels[i], 60, "0,##", 1);
        f.ConstraintErrorMessage = OneIndexMessage;
        // A typed index first renews the crop's sum and then the rule that one category must be
        // filled. Both are skipped while Restoring() is true, so values written then do not start
        // a recalculation.
        f.OnChange = [this](TField&) {
            if (!Restoring()) {
                UpdateCropBI();
                actCheckFelter();
            }
        };
    }
    Design(d.AddField<TFloatField>("f_pbd_behindex_afgroede"), "Afgrøde|BI", 60, "0,##", 1000001).OnChange =
        [this](TField&) { actCheckFelter(); };
    // A target typed by the user marks the line as level 3. ChooseCrop sets choosing_ while it
    // copies the norm's target, so that a copied target keeps the norm's own level.
    Design(d.AddField<TFloatField>("f_pbd_referencetal_afgroede"), "Afgrøde|Mål", 60, "0,##", 1000001).OnChange =
        [this](TField&) {
            if (!choosing_ && !Restoring()) {
                Detail.cds.FieldByName("f_pbd_niveau").SetAsInteger(3);
            }
        };
    AddKeyAndPeriod(d, "pbd");
    TField& cropId = d.AddField<TIntegerField>("f_pbd_afg_id");
    cropId.Visible = false;
    cropId.Required = true;
    cropId.ConstraintErrorMessage = "Der er ikke valgt afgrøde";
    // Changing the crop replaces the targets at once; the indices already typed and the area are
    // left alone.
    cropId.OnChange = [this](TField&) {
        if (!Restoring()) {
            ChooseCrop();
        }
    };
    Design(d.AddField<TIntegerField>("f_pbd_niveau"), "Niveau", 10, "", 10000).Visible = false;
    // The crop's four category targets are copied to the line, out of sight, so that the
    // aggregates below can weight them by area without going to the norm.
    for (const char* t : {"f_pbd_Maal_ukrudt", "f_pbd_Maal_sygdomme", "f_pbd_Maal_skadedyr", "f_pbd_Maal_vaekstreg"}) {
        d.AddField<TFloatField>(t).Visible = false;
    }
    // Apart from this plain area sum, the aggregates are sums of value times hectares; ComputeKons
    // divides them by the area. For example, 10 ha with index 2.0 and 30 ha with 1.0 give 50, and
    // 50 / 40 is 1.25.
    AddAggregate(d, "agSamletAreal", "sum( f_pbd_areal_ha * 1 )");
    AddAggregate(d, "agBehandlingsindex", "sum( f_pbd_behindex_afgroede * f_pbd_areal_ha )");
    AddAggregate(d, "agReferencetal", "sum( f_pbd_referencetal_afgroede * f_pbd_areal_ha )");
    AddAggregate(d, "agSumBIUkrudt", "sum( f_pbd_behindex_udkrudt * f_pbd_areal_ha )");
    AddAggregate(d, "agSumBISygdomme", "sum( f_pbd_behindex_sygdom * f_pbd_areal_ha )");
    AddAggregate(d, "agSumBISkadedyr", "sum( f_pbd_behindex_skadedyr * f_pbd_areal_ha )");
    AddAggregate(d, "agSumBIVaekstreg", "sum( f_pbd_behindex_vaekstreg * f_pbd_areal_ha )");
    AddAggregate(d, "agSumMaalTalUkrudt", "sum( f_pbd_Maal_ukrudt * f_pbd_areal_ha )");
    AddAggregate(d, "agSumMaalTalSygdomme", "sum( f_pbd_Maal_sygdomme * f_pbd_areal_ha )");
    AddAggregate(d, "agSumMaalTalSkadedyr", "sum( f_pbd_Maal_skadedyr * f_pbd_areal_ha )");
    AddAggregate(d, "agSumMaalTalVaekstreg", "sum( f_pbd_Maal_vaekstreg * f_pbd_areal_ha )");
    // The earlier handler is kept and runs first. UpdateCropBI then writes a crop index of 0, as
    // the categories are still empty, and that write also makes the required check run for the new
    // line.
    auto newLine = d.OnNewRecord;
    d.OnNewRecord = [this, newLine](TDataSet& ds) {
        newLine(ds);
        UpdateCropBI();
    };
    // The Required flags sit on the fields and not on the record, so they must be set again for
    // each line the cursor comes to.
    d.AfterScroll = [this](TDataSet&) { actCheckFelter(); };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        TNormTable& norm = crops_.NormAfgroeder;
        // The norm is closed before its period is changed and opened again after, so the crops
        // offered are those of the session's current period.
        norm.cds.Close();
        norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.cds.Open();
        // The filter is switched off while its text is replaced. It also governs Locate, so a crop
        // outside the treatment index is not found by ChooseCrop.
        norm.cds.SetFiltered(false);
        norm.cds.SetFilter(CropFilter);
        norm.cds.SetFiltered(true);
        cdsPesticiderBehandlingsindexMaalTal.Close();
        cdsPesticiderBehandlingsindexMaalTal.Open();
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (crops_.NormAfgroeder.cds.Active()) {
            crops_.NormAfgroeder.cds.Close();
        }
        closing(ds);
    };

    // The farm-level figures are kept in one row per period: StoreFarmBI appends it when it is
    // missing and edits it from then on.
    TEvChain& farm = PesticiderBehandlingsindexMaalTal;
    farm.Wire(db_, "SELECT * FROM tbl_pesticider_beh_index_maaltal WHERE f_pbd_per_id = :par_per_id");
    TClientDataSet& m = farm.cds;
    m.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    AddKeyAndPeriod(m, "pbd");
    m.AddField<TFloatField>("f_pbd_kvik_BI");
    m.AddField<TFloatField>("f_pbd_flyvehavremidler_BI");
    m.AddField<TIntegerField>("f_pbd_kvik_Maal_id");
    TField& target = m.AddField<TFloatField>("lf_pbd_kvik_Maal", TFieldKind::fkLookup);
    target.LookupDataSet = &crops_.NormMaaltalGlyphosatmidler.cds;
    target.LookupKeyFields = "f_mgm_id";
    target.LookupResultField = "f_mgm_maaltal";
    target.KeyFields = "f_pbd_kvik_Maal_id";
    // The period parameter and the glyphosate norm are taken from the session at each opening.
    // After a change of period the dataset must be closed and opened again to show the right row.
    m.BeforeOpen = [this](TDataSet&) {
        cdsPesticiderBehandlingsindexMaalTal.Params.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
        TNormTable& norm = crops_.NormMaaltalGlyphosatmidler;
        norm.cds.Close();
        norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.cds.Open();
    };
    m.OnNewRecord = [this](TDataSet& ds) {
        ds.FieldByName("f_pbd_per_id").SetAsInteger(session_.CurrentPeriodId);
        TClientDataSet& norm = crops_.NormMaaltalGlyphosatmidler.cds;
        // A new farm row points at the norm row the cursor stands on. Without norm rows the id
        // stays empty, and GlyphosateTarget uses its fallback.
        if (norm.Active() && !norm.IsEmpty()) {
            ds.FieldByName("f_pbd_kvik_Maal_id").SetValue(norm.FieldByName("f_mgm_id").Value());
        }
    };
    m.BeforeClose = Detail.cds.BeforeClose;

    WireKons("tbl_pesticider_beh_index_kons", "pbk");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TFloatField>("f_pbk_samlet_areal_bedrift_ha"), "Areal i alt|ha", 10, "#########0.0", 100);
    // The names are columns of the totals table, and ComputeKons fills them by the same names, so
    // a figure added or renamed here must be changed there too.
    const struct {
        const char* name;
        const char* label;
        const char* format;
        int tag;
    } figures[] = {
        {"f_pbk_sumBI_ukrudt", "Ukrudt | BI |", "####0.00", 111},
        {"f_pbk_sumMaal_ukrudt", "Ukrudt | Mål |", "####0.00", 11},
        {"f_pbk_sumBI_sygdomme", "Sygdomme | BI |", "####0.00", 222},
        {"f_pbk_sumMaal_sygdomme", "Sygdomme | Mål |", "####0.00", 22},
        {"f_pbk_sumBI_skadedyr", "Skadedyr | BI |", "####0.00", 333},
        {"f_pbk_sumMaal_skadedyr", "Skadedyr | Mål |", "####0.00", 33},
        {"f_pbk_sumBI_vaekstreg", "Vækstreg. | BI |", "####0.00", 444},
        {"f_pbk_sumMaal_vaekstreg", "Vækstreg. | Mål |", "####0.00", 44},
        {"f_pbk_BI_ialt_Bedrift", "I alt | BI | ", "#########0.00", 555},
        {"f_pbk_Maal_ialt_Bedrift", "I alt | Mål | ", "#########0.00", 55},
        {"f_pbk_sumBI_incl_Kvik", "I alt inkl. glyph. | BI |", "#########0.00", 666},
        {"f_pbk_sumMaal_incl_Kvik", "I alt inkl. glyph. | Mål | ", "#########0.00", 66},
        {"f_pbk_BI_forhold_Maal", "BI/Mål |", "#########0.00", 777},
    };
    for (const auto& f : figures) {
        Design(k.AddField<TFloatField>(f.name), f.label, 10, f.format, f.tag);
    }
    AddKeyAndPeriod(k, "pbk");
    // The totals follow the farm-level figures as they are stored.
    m.AfterPost = [this](TDataSet& ds) {
        auto& c = static_cast<TClientDataSet&>(ds);
        // An error or a change left over means the row did not reach the database. The change is
        // dropped and Post fails, so no totals are computed from an unsaved figure.
        if (c.ApplyUpdates(0) > 0 || c.ChangeCount() > 0) {
            c.CancelUpdates();
            throw EDatabaseError("Bedriftens tal kunne ikke gemmes");
        }
        // The row is read again before the totals, because ComputeKons takes the glyphosate index
        // from this dataset.
        c.Refresh();
        actUpdateKons();
    };
    // The farm row lies outside the detail and totals tables, so deleting a period needs this
    // extra statement to remove it.
    AddDeleteStatement("qryPesticiderBehandlingsindexMaalTalSletPeriode", "tbl_pesticider_beh_index_maaltal",
                       "f_pbd_per_id");

    // The left join keeps a period that has no totals yet; its figures then come out empty.
    WirePrint(PesticiderBehIndexUdskriftIndledning,
              "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, pk.f_pbk_sumBI_incl_Kvik, "
              "pk.f_pbk_referencetal_bedrift FROM tbl_periode tp "
              "LEFT JOIN tbl_pesticider_beh_index_kons pk ON pk.f_pbk_per_id = tp.f_per_id "
              "WHERE tp.f_per_med_id = :par_per_med_id AND tp.f_per_periode_slut IN " +
                  LatestThreeEnds("par_Slutdato", "par_per_med_id") + " ORDER BY " +
                  ThreeLatestPeriodsOrder("tp"),
              "par_Slutdato", "par_per_med_id");
}

// Both handlers capture this object. They are cleared first so that closing the dataset during
// destruction cannot run them on a half-destroyed area.
TdmPesticiderBehandlingsindex::~TdmPesticiderBehandlingsindex() {
    cdsPesticiderBehandlingsindexMaalTal.AfterPost = nullptr;
    cdsPesticiderBehandlingsindexMaalTal.BeforeClose = nullptr;
}

// Copies the crop's targets and level from the norm to the current line. With no crop chosen, the
// norm closed or the crop not among the filtered rows, the line keeps the values it has.
void TdmPesticiderBehandlingsindex::ChooseCrop() {
    TClientDataSet& d = Detail.cds;
    TClientDataSet& norm = crops_.NormAfgroeder.cds;
    const Variant id = d.FieldByName("f_pbd_afg_id").Value();
    if (id.IsNull() || !norm.Active() || !norm.Locate("f_afg_id", {id})) {
        return;
    }
    // While the flag is set, the target's OnChange does not set level 3. The catch resets it,
    // since a flag left on would stop later typed targets from being marked.
    choosing_ = true;
    try {
        // Values are copied as they are, empty ones included, so a target missing from the new
        // crop's norm clears the one left by the previous crop.
        d.FieldByName("f_pbd_referencetal_afgroede").SetValue(norm.FieldByName("f_afg_referencetal").Value());
        d.FieldByName("f_pbd_Maal_ukrudt").SetValue(norm.FieldByName("f_afg_maaltal_ukrudt").Value());
        d.FieldByName("f_pbd_Maal_sygdomme").SetValue(norm.FieldByName("f_afg_maaltal_sygdomme").Value());
        d.FieldByName("f_pbd_Maal_skadedyr").SetValue(norm.FieldByName("f_afg_maaltal_skadedyr").Value());
        d.FieldByName("f_pbd_Maal_vaekstreg").SetValue(norm.FieldByName("f_afg_maaltal_vaekstreg").Value());
        d.FieldByName("f_pbd_niveau").SetValue(norm.FieldByName("f_afg_niv_id").Value());
    } catch (...) {
        choosing_ = false;
        throw;
    }
    choosing_ = false;
}

// Undoes a typed target. The line is left in edit state, so the caller must post it.
void TdmPesticiderBehandlingsindex::actBasisVaerdi() {
    TClientDataSet& d = Detail.cds;
    TClientDataSet& norm = crops_.NormAfgroeder.cds;
    const Variant id = d.FieldByName("f_pbd_afg_id").Value();
    if (id.IsNull() || !norm.Active() || !norm.Locate("f_afg_id", {id})) {
        return;
    }
    // A line already being edited or inserted is continued; calling Edit is needed just when it is
    // at rest.
    if (d.State() == TDataSetState::dsBrowse) {
        d.Edit();
    }
    // The order matters: choosing_ is not set here, so writing the target makes its OnChange set
    // level 3, and the next line then replaces that with the norm's level. Swapped, the line would
    // end at level 3.
    d.FieldByName("f_pbd_referencetal_afgroede").SetValue(norm.FieldByName("f_afg_referencetal").Value());
    d.FieldByName("f_pbd_niveau").SetValue(norm.FieldByName("f_afg_niv_id").Value());
}

// Adds the four categories, so 1.5 for weeds and 0.5 for diseases give 2.0. It writes to the
// current line, which must therefore be in edit or insert state.
void TdmPesticiderBehandlingsindex::UpdateCropBI() {
    TClientDataSet& d = Detail.cds;
    double sum = 0;
    for (const char* c : kCategories) {
        sum += Num(d.FieldByName(c));
    }
    d.FieldByName("f_pbd_behindex_afgroede").SetAsFloat(sum);
}

// Keeps the four fields required as long as all are empty, which makes Post refuse the line; one
// filled field lifts the demand from the others. It does nothing while the lines are closed.
void TdmPesticiderBehandlingsindex::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    RequireOneOfFour(d.FieldByName(kCategories[0]), d.FieldByName(kCategories[1]), d.FieldByName(kCategories[2]),
                     d.FieldByName(kCategories[3]));
}

bool TdmPesticiderBehandlingsindex::StoreFarmBI(int kind, std::optional<double> value) {
    TClientDataSet& m = cdsPesticiderBehandlingsindexMaalTal;
    try {
        if (!m.Active()) {
            m.Open();
        }
        // The dataset holds the current period's row alone, so empty means that the period has no
        // farm row yet.
        m.IsEmpty() ? m.Append() : m.Edit();
        m.FieldByName("f_pbd_per_id").SetAsInteger(session_.CurrentPeriodId);
        m.FieldByName(kind == 0 ? "f_pbd_kvik_BI" : "f_pbd_flyvehavremidler_BI")
            .SetValue(value ? Variant::Float(*value) : Variant());
        // Post runs AfterPost, which saves the row and renews the totals before true is returned.
        m.Post();
        return true;
    } catch (const std::exception& e) {
        // Brings the dataset back to the stored row. A second failure here is swallowed so that
        // the user is shown the first error, which is the cause.
        try {
            if (m.State() != TDataSetState::dsBrowse) {
                m.Cancel();
            }
            m.CancelUpdates();
            m.Refresh();
        } catch (...) {
        }
        session_.Dialogs.Fail(std::string("Der opstod en fejl under opdatering af Behandlingsindeks.\nFejl: ") + e.what());
        return false;
    }
}

double TdmPesticiderBehandlingsindex::GlyphosateTarget() {
    TClientDataSet& norm = crops_.NormMaaltalGlyphosatmidler.cds;
    TClientDataSet& m = cdsPesticiderBehandlingsindexMaalTal;
    // The norm may still be closed when the totals are asked for. It is opened for the current
    // period and left open.
    if (!norm.Active()) {
        crops_.NormMaaltalGlyphosatmidler.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.Open();
    }
    if (m.Active() && !m.IsEmpty() && !m.FieldByName("f_pbd_kvik_Maal_id").IsNull()) {
        // An id that no norm row of the period has gives an empty result, and the search goes on
        // to the last row.
        const Variant v = norm.Lookup("f_mgm_id", {m.FieldByName("f_pbd_kvik_Maal_id").Value()}, "f_mgm_maaltal");
        if (!v.IsNull()) {
            return v.AsFloat();
        }
    }
    if (norm.IsEmpty()) {
        return 0;
    }
    norm.Last();
    const TField& f = norm.FieldByName("f_mgm_maaltal");
    return f.IsNull() ? 0.0 : f.AsFloat();
}

// Computes area-weighted means and adds the glyphosate figures. With 10 ha at index 2.0 and target
// 2.2, and 30 ha at 1.0 and 1.5, a is 40, b is 50 and r is 67, so bi is 1.25 and target 1.675. A
// glyphosate index of 0.2 and target of 0.3 make them 1.45 and 1.975, with ratio 0.734.
TKonsFigures TdmPesticiderBehandlingsindex::ComputeKons() {
    TClientDataSet& m = cdsPesticiderBehandlingsindexMaalTal;
    // If the farm row was closed it is opened for this calculation and closed again, so both
    // figures that depend on it must be read before the Close.
    const bool farmOpen = m.Active();
    if (!farmOpen) {
        m.Open();
    }
    const bool lines = !Detail.cds.IsEmpty();
    const double a = lines ? AggregateOrZero("agSamletAreal") : 0.0;
    const double b = lines ? AggregateOrZero("agBehandlingsindex") : 0.0;
    const double r = lines ? AggregateOrZero("agReferencetal") : 0.0;
    // No area gives 0 rather than a division by zero.
    const double bi = a > 0 ? b / a : 0.0;
    const double target = a > 0 ? r / a : 0.0;
    const double glyphosate = GlyphosateTarget();
    const double kvik = m.IsEmpty() ? 0.0 : Num(m.FieldByName("f_pbd_kvik_BI"));
    if (!farmOpen) {
        m.Close();
    }
    // The glyphosate figures apply to the farm as a whole and are added without weighting, so they
    // count even when there are no crop lines.
    const double biAll = bi + kvik;
    const double targetAll = target + glyphosate;
    TKonsFigures figures;
    auto add = [&](const char* field, double v) { figures.push_back({field, Figure(field, Variant::Float(v))}); };
    add("f_pbk_BI_ialt_Bedrift", bi);
    add("f_pbk_Maal_ialt_Bedrift", target);
    add("f_pbk_samlet_areal_bedrift_ha", a);
    add("f_pbk_sumBI_incl_Kvik", biAll);
    add("f_pbk_sumMaal_incl_Kvik", targetAll);
    add("f_pbk_BI_forhold_Maal", targetAll > 0 ? biAll / targetAll : 0.0);
    const char* const perCategory[][2] = {
        {"f_pbk_sumBI_ukrudt", "agSumBIUkrudt"},         {"f_pbk_sumBI_sygdomme", "agSumBISygdomme"},
        {"f_pbk_sumBI_skadedyr", "agSumBISkadedyr"},     {"f_pbk_sumBI_vaekstreg", "agSumBIVaekstreg"},
        {"f_pbk_sumMaal_ukrudt", "agSumMaalTalUkrudt"},  {"f_pbk_sumMaal_sygdomme", "agSumMaalTalSygdomme"},
        {"f_pbk_sumMaal_skadedyr", "agSumMaalTalSkadedyr"}, {"f_pbk_sumMaal_vaekstreg", "agSumMaalTalVaekstreg"},
    };
    // Each category is divided by the whole area, also the hectares of crops that have no value in
    // it.
    for (const auto& c : perCategory) {
        add(c[0], lines && a > 0 ? AggregateOrZero(c[1]) / a : 0.0);
    }
    return figures;
}

} // namespace kv
