// The deposition and irrigation-water area.
#include "evledger/registration/dm_deposition_vanding.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {

namespace {

// These spellings go into the column names. The aggregates, labels and captions are matched to
// them by index, so all must keep the order N, P, K, Mg, S.
const char* const kNutrients[] = {"n", "p", "k", "mg", "s"};
const char* const kAggregates[] = {"ag_N", "ag_P", "ag_K", "ag_Mg", "ag_S"};

// The missing value of an empty real edit.
constexpr double kMissing = -1e125;

} // namespace

// Wires three lists: the irrigation lines, the totals, and the deposition rates per hectare. The
// handlers set here tie them together: opening the lines opens the water norm, a new line copies
// it, and a stored rate recomputes the totals.
TdmDepositionVanding::TdmDepositionVanding(TDAODatabase& dbEvEjendom, TEvSession& session,
                                           TdmArealOgProduktion& area, TdmNormerAfgroeder& crops,
                                           TdmNormerAndet& andet)
    : TRegistrationArea(dbEvEjendom, session, "Vanding"), area_(area), crops_(crops), andet_(andet) {
    WireDetail("tbl_vanding_detail", "vad");
    TClientDataSet& d = Detail.cds;
    Design(d.AddField<TIntegerField>("f_vad_vandmaengde_m3"), "Vand til markvanding|m³", 150, "######", 1);
    const char* labels[] = {"Indhold, mg pr. l|N", "|P", "|K", "|Mg", "|S"};
    for (int i = 0; i < 5; ++i) {
        Design(d.AddField<TFloatField>(std::string("f_vad_mg_") + kNutrients[i] + "_pr_l"), labels[i], 55, "##0,#", 1);
    }
    AddKeyAndPeriod(d, "vad");
    TField& water = d.AddField<TIntegerField>("f_vad_van_id");
    water.DisplayLabel = "Vand ID";
    water.Visible = false;
    d.AddField<TIntegerField>("f_vad_niveau").Visible = false;
    // One m³ is 1000 litres, so mg per litre times m³ gives grams, and dividing by 1000 gives kg.
    // For example, 50 mg/l in 2000 m³ is 100 kg.
    for (int i = 0; i < 5; ++i) {
        AddAggregate(d, kAggregates[i],
                     std::string("sum(f_vad_mg_") + kNutrients[i] + "_pr_l * f_vad_vandmaengde_m3 / 1000)");
    }
    auto newLine = d.OnNewRecord;
    // The earlier handler runs first, and the norm's contents are then filled in as a starting
    // value.
    d.OnNewRecord = [this, newLine](TDataSet& ds) {
        newLine(ds);
        CopyWaterNorm(ds);
    };
    auto opening = d.BeforeOpen;
    // The norm is closed and reopened so that it follows the current period, and it is ready
    // before a new line needs it.
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        TNormTable& norm = crops_.NormVandingsvand;
        norm.cds.Close();
        norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.cds.Open();
    };

    WireKons("tbl_vanding_kons", "vak");
    TClientDataSet& k = Kons.cds;
    const char* names[] = {"N", "P", "K", "Mg", "S"};
    for (int i = 0; i < 5; ++i) {
        Design(k.AddField<TIntegerField>(std::string("f_vak_vanding_kg_") + kNutrients[i]),
               std::string("Vandingsvand   |") + names[i] + "|kg", 10, "", i == 0 ? 100 : 0);
    }
    for (int i = 0; i < 5; ++i) {
        Design(k.AddField<TIntegerField>(std::string("f_vak_deposition_") + kNutrients[i]),
               std::string("Deposition|") + names[i] + "|kg", 10, "", i == 0 ? 122 : 22);
    }
    AddKeyAndPeriod(k, "vak");

    Deposition.Wire(db_, "SELECT * FROM tbl_deposition WHERE f_ded_per_id = :par_per_id");
    TClientDataSet& r = Deposition.cds;
    r.Params.CreateParam(TFieldType::ftInteger, "par_per_id");
    r.AddField<TIntegerField>("f_ded_kg_n_pr_ha").DisplayLabel = "N, kg pr. ha";
    r.AddField<TFloatField>("f_ded_kg_p_pr_ha").DisplayLabel = "P, kg pr. ha";
    r.AddField<TIntegerField>("f_ded_kg_k_pr_ha").DisplayLabel = "K, kg pr. ha";
    r.AddField<TFloatField>("f_ded_kg_mg_pr_ha").DisplayLabel = "Mg, kg pr. ha";
    r.AddField<TIntegerField>("f_ded_kg_s_pr_ha").DisplayLabel = "S, kg pr. ha";
    AddKeyAndPeriod(r, "ded");
    TField& level = r.AddField<TIntegerField>("f_ded_niveau");
    level.DisplayLabel = "Niveau";
    level.Visible = false;
    r.OnNewRecord = [this](TDataSet& ds) { ds.FieldByName("f_ded_per_id").SetAsInteger(session_.CurrentPeriodId); };
    // The period is bound at each opening, so the list has to be reopened to follow a change of
    // period.
    r.BeforeOpen = [this](TDataSet&) {
        Deposition.cds.Params.ParamByName("par_per_id").SetAsInteger(session_.CurrentPeriodId);
    };
    // Copies the handler as it is now, so this must come after WireDetail, and a later change to
    // the detail's handler does not reach this list.
    r.BeforeClose = Detail.cds.BeforeClose;
    // The totals follow the stored rates, so they are recomputed once a rate is stored, and only
    // then: a rate the database refused leaves the totals of the stored ones.
    r.AfterPost = [this](TDataSet& ds) {
        auto& c = static_cast<TClientDataSet&>(ds);
        c.ApplyUpdates(-1);
        // Changes still pending mean that the database refused the rate. Returning here also skips
        // the refresh.
        if (c.ChangeCount() != 0) {
            return;
        }
        c.Refresh();
        // The rate is already stored at this point, so a failure in the totals is shown to the
        // user instead of making the post look failed.
        try {
            actUpdateKons();
        } catch (const std::exception& e) {
            session_.Dialogs.Fail(e.what());
        }
    };
    // Opening the list for a period without rates writes a line from the municipality's norm. Its
    // post then runs the handler above, so merely opening can both store data and recompute the
    // totals.
    r.AfterOpen = [this](TDataSet& ds) {
        if (ds.IsEmpty() && FindMunicipalityNorm(true)) {
            WriteRates();
        }
    };
    AddDeleteStatement("qryDepositionSletPeriode", "tbl_deposition", "f_ded_per_id");
}

// The handlers use this object, so they are removed before the members are destroyed; a dataset
// closing during that would otherwise call into a half-destroyed module.
TdmDepositionVanding::~TdmDepositionVanding() {
    cdsDeposition.AfterPost = cdsDeposition.AfterOpen = cdsDeposition.BeforeClose = nullptr;
}

// Goes from the member to the municipality, from there to its deposition norm id, and then to the
// norm itself. On success the deposition norm set is left open on the found row, which WriteRates
// reads. Returns false if any link is missing.
bool TdmDepositionVanding::FindMunicipalityNorm(bool wide) {
    TDAOQuery member;
    member.SetDatabase(&db_);
    member.SetSQL("SELECT f_med_kom_id FROM tbl_medlem WHERE f_med_id = :par_med_id");
    member.ParamByName("par_med_id").SetAsInteger(session_.CurrentMemberId);
    member.Open();
    // An unknown member and a member without a municipality both end as null and are handled
    // alike.
    const Variant municipality = member.IsEmpty() ? Variant() : member.Fields(0).Value();
    member.Close();
    if (municipality.IsNull()) {
        return false;
    }
    // The wide search covers 36500 days, about 100 years, on either side of today, so a norm is
    // found even if none is valid in the current period.
    const TDateTime from = wide ? Date() - 36500 : session_.CurrentPeriodStart;
    const TDateTime to = wide ? Date() + 36500 : session_.CurrentPeriodEnd;
    TNormTable& kommune = andet_.NormKommune;
    kommune.cds.Close();
    kommune.SetPeriod(from, to);
    kommune.cds.Open();
    const Variant norm = kommune.cds.Lookup("f_kom_id", {municipality}, "f_kom_dep_id");
    kommune.cds.Close();
    if (norm.IsNull()) {
        return false;
    }
    TNormTable& deposition = crops_.NormDeposition;
    deposition.cds.Close();
    deposition.SetPeriod(from, to);
    deposition.cds.Open();
    return deposition.cds.Locate("f_dep_id", {norm});
}

// Call only after FindMunicipalityNorm has returned true, since the rates come from the row it
// stopped on. An existing first line is overwritten, so repeated calls do not add lines.
void TdmDepositionVanding::WriteRates() {
    TClientDataSet& r = cdsDeposition;
    const TDataSet& norm = crops_.NormDeposition.cds;
    if (r.IsEmpty()) {
        r.Append();
    } else {
        r.First();
        r.Edit();
    }
    for (const char* n : kNutrients) {
        // The column names differ only in their prefix: f_dep_kg_n_pr_ha goes to f_ded_kg_n_pr_ha.
        r.FieldByName(std::string("f_ded_kg_") + n + "_pr_ha")
            .SetValue(norm.FindField(std::string("f_dep_kg_") + n + "_pr_ha")->Value());
    }
    // Posting runs the AfterPost handler, which stores the line and recomputes the totals.
    r.Post();
}

// Opening an empty list may already have filled it through the wide search. False therefore means
// that no norm was found for the period itself, not that there are no rates.
bool TdmDepositionVanding::actBasisVaerdiDeposition() {
    if (!cdsDeposition.Active()) {
        cdsDeposition.Open();
    }
    if (!FindMunicipalityNorm(false)) {
        return false;
    }
    WriteRates();
    return true;
}

// Copies from the norm set's current row. Without an open, non-empty norm the five contents are
// set to null, so old values do not remain on the line.
void TdmDepositionVanding::CopyWaterNorm(TDataSet& line) {
    TClientDataSet& norm = crops_.NormVandingsvand.cds;
    const bool has = norm.Active() && !norm.IsEmpty();
    for (const char* n : kNutrients) {
        const std::string suffix = std::string("mg_") + n + "_pr_l";
        line.FieldByName("f_vad_" + suffix).SetValue(has ? norm.FieldByName("f_van_" + suffix).Value() : Variant());
    }
}

// Resets the current line to the norm but does not post it, so the change can still be cancelled.
void TdmDepositionVanding::actBasisVaerdi() {
    TClientDataSet& d = cdsVandingDetail;
    if (!d.Active() || d.IsEmpty()) {
        return;
    }
    TNormTable& norm = crops_.NormVandingsvand;
    if (!norm.cds.Active()) {
        norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.cds.Open();
    }
    // A line already being edited or inserted keeps its state and its other unsaved values.
    if (d.State() == TDataSetState::dsBrowse) {
        d.Edit();
    }
    CopyWaterNorm(d);
}

// The area is stored before the totals are computed, because ComputeKons reads it back. An empty
// edit counts as 0 ha, which makes the deposition figures 0.
void TdmDepositionVanding::SaetDyrketAreal(double dyrketAreal) {
    area_.SetDyrketAreal(dyrketAreal == kMissing ? 0.0 : dyrketAreal, session_.CurrentPeriodId);
    std::vector<TClientDataSet*> opened;
    // Remembers which lists were closed, so that only those are closed again, whether the
    // computation succeeds or throws.
    for (TClientDataSet* c : {&cdsDeposition, &cdsVandingDetail, &cdsVandingKons}) {
        if (!c->Active()) {
            c->Open();
            opened.push_back(c);
        }
    }
    try {
        actUpdateKons();
    } catch (...) {
        for (TClientDataSet* c : opened) {
            c->Close();
        }
        throw;
    }
    for (TClientDataSet* c : opened) {
        c->Close();
    }
}

// Adds the deposition rates to the base class's sources, as the totals depend on them as well as
// on the irrigation lines.
std::vector<TClientDataSet*> TdmDepositionVanding::TotalsSources() {
    std::vector<TClientDataSet*> sources = TRegistrationArea::TotalsSources();
    sources.push_back(&cdsDeposition);
    return sources;
}

// Returns ten figures, five for irrigation and five for deposition. Missing lines, rates or area
// give 0, not null.
TKonsFigures TdmDepositionVanding::ComputeKons() {
    TKonsFigures figures;
    const bool lines = !cdsVandingDetail.IsEmpty();
    for (int i = 0; i < 5; ++i) {
        const std::string field = std::string("f_vak_vanding_kg_") + kNutrients[i];
        const double kg = lines ? AggregateOrZero(kAggregates[i]) : 0.0;
        figures.push_back({field, Figure(field, Variant::Int(KonsInteger(kg, field)))});
    }
    TClientDataSet& r = cdsDeposition;
    // The rates are opened only for the computation if they were closed, and closed again before
    // returning.
    const bool wasOpen = r.Active();
    if (!wasOpen) {
        r.Open();
    }
    // The area must belong to the same period as the rates, so the period comes from the list's
    // own parameter; the session's period is used only if that is null.
    const Variant& period = r.Params.ParamByName("par_per_id").Value;
    const double area = area_.DyrketArealOf(period.IsNull() ? session_.CurrentPeriodId : int(period.AsInt()));
    for (const char* n : kNutrients) {
        const std::string field = std::string("f_vak_deposition_") + n;
        double kg = 0;
        if (!r.IsEmpty() && area != 0) {
            const TField& rate = r.FieldByName(std::string("f_ded_kg_") + n + "_pr_ha");
            // For example, 15 kg per hectare on 40 ha gives 600 kg.
            kg = rate.IsNull() ? 0.0 : rate.AsFloat() * area;
        }
        figures.push_back({field, Figure(field, Variant::Int(KonsInteger(kg, field)))});
    }
    if (!wasOpen) {
        r.Close();
    }
    return figures;
}

} // namespace kv
