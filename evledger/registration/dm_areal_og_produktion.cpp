// The area and production area.
#include "evledger/registration/dm_areal_og_produktion.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_vand_stald_mark.h"
#include "evledger/registration/registration_area.h"
#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"

namespace kv {

namespace {

// Holds the period's area, irrigation, crop, livestock, designation and soil rows, and passes the
// areas on to the totals that depend on them. A posted area row is applied at once and updates the
// deposition totals; closing it while the area page is active runs HandAreasOn. The cultivated
// area is also cached with its period id, so DyrketArealOf can often answer without a query.
// Connect supplies the areas to be updated, and a null one just has its step skipped. The lists
// with norm choices open their norm tables before their own rows, and the prints run separate
// queries on the stored tables.
double ValueOrZero(const TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

void ApplyPending(TDataSet& ds) {
    // The cast relies on this being hung on client datasets only, as it is throughout the code
    // below.
    auto& c = static_cast<TClientDataSet&>(ds);
    if (c.ChangeCount() > 0) {
        // A limit of 0 errors stops the update at the first refused row.
        c.ApplyUpdates(0);
    }
}

} // namespace

TdmArealOgProduktion::TdmArealOgProduktion(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops,
                                           TdmNormerAndet& andet)
    : TPeriodListArea(dbEvEjendom, session), crops_(crops), andet_(andet) {
    // The lists in the order the period deletion takes them.
    WireAreal();
    AddList(VandetAreal, "tbl_vandet_areal", "vaa", "par_periode_id", "Vandet areal ID", "qryVandetArealSletPeriode");
    Design(cdsVandetAreal.AddField<TFloatField>("f_vaa_areal_vandet_ha"), "Vandet areal, ha", 100, "", 1);
    cdsVandetAreal.BeforeClose = ApplyPending;
    WireCrops();
    AddList(Husdyr, "tbl_husdyr", "hus", "par_periode_id", "Husdyr ID", "qryHusdyrSletPeriode");
    Design(cdsHusdyr.AddField<TFloatField>("f_hus_antal_smaagr_pr_aarsso"), "Smågrise pr. årsso", 100, "", 1);
    Design(cdsHusdyr.AddField<TIntegerField>("f_hus_fdrud_slsv_fe_pr_kg_tilv"),
           "Foderudnyttelse slagtesvin, FE pr. kg tilvækst", 100, "", 1);
    Design(cdsHusdyr.AddField<TIntegerField>("f_hus_maelkeudn_kg_pr_aarsso"), "Mælkeudnyttelse, kg mælk pr. årsko",
           100, "", 1);
    cdsHusdyr.BeforeClose = ApplyPending;

    AddList(Omraadeudpegning, "tbl_omraadeudpegning", "udp", "par_periode_id", "Områdeudpegning ID",
            "qryOmraadeudpegningSletPeriode");
    TextLookup(cdsOmraadeudpegning, "lf_udp_omraadeudpegning", "Områdeudpegning", 200, 1, andet_.cdsNormTekster,
               "f_udp_tek_omrudpegn_id");
    TField& text = cdsOmraadeudpegning.AddField<TIntegerField>("f_udp_tek_omrudpegn_id");
    text.DisplayLabel = "Norm områdeudpegning ID";
    text.Visible = false;
    auto opening = cdsOmraadeudpegning.BeforeOpen;
    cdsOmraadeudpegning.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        // The lookup column reads its names from these texts, so they are opened for the session's
        // period before the lines are.
        andet_.NormTekster.OpenForPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    };
    cdsOmraadeudpegning.BeforeClose = [this](TDataSet& ds) {
        // The pending lines are applied while the texts they refer to are still open.
        ApplyPending(ds);
        if (andet_.cdsNormTekster.Active()) {
            andet_.cdsNormTekster.Close();
        }
    };
    WireSoil();
    WirePrints();
}

TdmArealOgProduktion::~TdmArealOgProduktion() {
    // These two handlers reach the objects given to Connect, which this class does not own and
    // which may already be gone. Cleared first, they cannot fire when the dataset closes during
    // destruction.
    cdsAreal.BeforeClose = nullptr;
    cdsAreal.AfterPost = nullptr;
}

void TdmArealOgProduktion::Connect(TdmDepositionVanding* deposition, TdmVandStaldMark* otherWater,
                                   TFieldAreaHandoff* handoff) {
    // Plain pointers without ownership: each object must outlive its use here, or Connect must be
    // called again with null in its place.
    deposition_ = deposition;
    otherWater_ = otherWater;
    handoff_ = handoff;
}

void TdmArealOgProduktion::WireAreal() {
    AddList(Areal, "tbl_areal", "are", "par_periode_id", "ID", "qryArealSletPeriode");
    for (const auto& [name, label] : {std::pair{"f_are_forpagtet_ha", "Forpagtet areal, ha"},
                                      {"f_are_dyrket_ha", "Dyrket areal, ha"},
                                      {"f_are_skov_ha", "Skov, ha"},
                                      {"f_are_varig_graes_ha", "Varig græs, ha"},
                                      {"f_are_udyrket_ha", "Ikke dyrket areal, ha"},
                                      {"f_are_samlet_ha", "Samlet areal, ha"},
                                      {"f_are_harmoniareal", "Harmoniareal, ha"}}) {
        Design(cdsAreal.AddField<TFloatField>(name), label, 100, "", 1);
    }
    // The period is taken from the parameter the row was opened with, not from the session, which
    // may already have moved on to another period. Without one it is 0.
    auto rowPeriod = [this] {
        const Variant& p = cdsAreal.Params.ParamByName("par_periode_id").Value;
        return p.IsNull() ? 0 : int(p.AsInt());
    };
    // The cache follows the field while it is edited, so DyrketArealOf gives the new area before
    // the row is posted.
    cdsAreal.FieldByName("f_are_dyrket_ha").OnChange = [this, rowPeriod](TField& f) {
        SetDyrketAreal(ValueOrZero(f), rowPeriod());
    };
    cdsAreal.AfterOpen = [this, rowPeriod](TDataSet& ds) {
        // A period without a row caches 0, so the area of the period before does not linger.
        SetDyrketAreal(ds.IsEmpty() ? 0.0 : ValueOrZero(ds.FieldByName("f_are_dyrket_ha")), rowPeriod());
    };
    // The deposition row of the period is made, when missing, as the area row opens.
    auto opening = cdsAreal.BeforeOpen;
    cdsAreal.BeforeOpen = [this, opening](TDataSet& ds) {
        if (deposition_) {
            // The row is made by the opening, so a dataset that is already open has to be closed
            // first.
            deposition_->cdsDeposition.Close();
            deposition_->cdsDeposition.Open();
        }
        opening(ds);
    };
    cdsAreal.AfterPost = [this](TDataSet& ds) {
        auto& c = static_cast<TClientDataSet&>(ds);
        // With -1 there is no limit on errors: a refused change stays in the log, and the count
        // below tells whether the row got through.
        c.ApplyUpdates(-1);
        if (c.ChangeCount() == 0) {
            // A client dataset cannot be refreshed with changes pending, so this waits until the
            // log is empty.
            c.Refresh();
        }
        if (deposition_) {
            try {
                // The area row has been posted by now, so a failure in the deposition totals is
                // shown to the user instead of being thrown out of the post.
                deposition_->actUpdateKons();
            } catch (const std::exception& e) {
                session_.Dialogs.Fail(e.what());
            }
        }
    };
    cdsAreal.BeforeClose = [this](TDataSet&) {
        // The hook is optional; when it is unset, or another page is active, closing the row
        // passes nothing on.
        if (AreaPageActive && AreaPageActive()) {
            HandAreasOn();
        }
    };
}

void TdmArealOgProduktion::SetDyrketAreal(double hectares, int periodId) {
    dyrketAreal_ = hectares;
    dyrketArealPeriod_ = periodId;
}

double TdmArealOgProduktion::DyrketArealOf(int periodId) {
    // One period is cached at a time, so asking for another reads its first area row and moves the
    // cache there. Asking for 7, then 9, then 7 again queries anew at each switch. No row or an
    // empty area counts as 0.
    if (periodId != dyrketArealPeriod_) {
        TDAOQuery q;
        q.SetDatabase(&db_);
        q.SetSQL("SELECT f_are_dyrket_ha FROM tbl_areal WHERE f_are_per_id = :par_per_id ORDER BY f_are_id");
        q.ParamByName("par_per_id").SetAsInteger(periodId);
        q.Open();
        SetDyrketAreal(q.IsEmpty() || q.Fields(0).IsNull() ? 0.0 : q.Fields(0).AsFloat(), periodId);
    }
    return dyrketAreal_;
}

void TdmArealOgProduktion::HandAreasOn() {
    // The dependent totals are recomputed again when their own pages open, so nothing here may
    // keep the area page from closing.
    try {
        // If this fails, the figures below are still taken from the row in memory.
        ApplyPending(cdsAreal);
    } catch (...) {
    }
    // A row closed after the period changed belongs to the period before: its areas would
    // land in the new period's totals.
    if (cdsAreal.Params.ParamByName("par_periode_id").Value.AsInt() != session_.CurrentPeriodId) {
        return;
    }
    // An empty period hands on zeros, so the dependent totals do not keep figures from areas that
    // no longer exist.
    const bool empty = cdsAreal.IsEmpty();
    const double harmony = empty ? 0.0 : ValueOrZero(cdsAreal.FieldByName("f_are_harmoniareal"));
    const double cultivated = empty ? 0.0 : ValueOrZero(cdsAreal.FieldByName("f_are_dyrket_ha"));
    // Each group of steps has its own try, so a failure in one does not stop the next. Within this
    // group, a failure in the first call also skips the second.
    try {
        if (handoff_) {
            handoff_->BeregnDEPrHa(harmony);
        }
        if (deposition_) {
            deposition_->SaetDyrketAreal(cultivated);
        }
    } catch (...) {
    }
    if (otherWater_) {
        // Remembered so that a detail opened only for this calculation is closed again, while one
        // already in use stays open.
        const bool detailOpen = otherWater_->cdsVandOevrigtDetail.Active();
        try {
            if (!detailOpen) {
                otherWater_->cdsVandOevrigtDetail.Open();
            } else {
                // A detail that was already open may hold bases from before the area changed, so
                // they are read again before the totals are computed.
                otherWater_->ReadBases();
            }
            otherWater_->actUpdateKons();
        } catch (...) {
        }
        try {
            // Kept apart from the calculation, so the datasets opened above are closed even when
            // it failed.
            if (!detailOpen) {
                otherWater_->cdsVandOevrigtDetail.Close();
                otherWater_->cdsVandOevrigtKons.Close();
            }
        } catch (...) {
        }
    }
    try {
        if (handoff_) {
            handoff_->SaetDyrketAreal(cultivated);
        }
    } catch (...) {
    }
}

void TdmArealOgProduktion::WireCrops() {
    AddList(Afgroeder, "tbl_afgroeder", "agr", "par_periode_id", "Afgrøde ID", "qryAfgroederSletPeriode");
    TClientDataSet& d = cdsAfgroeder;
    TField& crop = Design(d.AddField<TStringField>("lf_agr_afgroede", 50, TFieldKind::fkLookup), "Afgrøde", 200, "", 1);
    crop.LookupDataSet = &crops_.NormAfgroeder.cds;
    crop.LookupKeyFields = "f_afg_id";
    crop.LookupResultField = "f_afg_afgroede";
    crop.KeyFields = "f_agr_afg_id";
    TField& area = Design(d.AddField<TFloatField>("f_agr_areal_ha"), "Areal, ha", 60, "##0,#", 1);
    // Required is not set here: AreaOrYieldRule turns it on and off as the line changes, and this
    // is the message shown when it stops a post.
    area.ConstraintErrorMessage = NoAreaOrYieldMessage;
    TField& yield =
        Design(d.AddField<TFloatField>("f_agr_udbytte_kg_el_fe_pr_ha"), "Udbytte pr ha|kg eller FE", 120, "#####", 1);
    TField& hkg = Design(d.AddField<TFloatField>("cf_agr_udbytte_kg_el_fe_pr_ha_100", TFieldKind::fkCalculated),
                         "Udbytte pr ha|hkg eller ae", 120, "###,##", 1);
    TField& ton = Design(d.AddField<TFloatField>("cf_agr_udbytte_kg_el_fe_pr_ha_1000", TFieldKind::fkCalculated),
                         "Udbytte pr ha|ton eller 1000 FE", 120, "##,###", 1);
    TField& cropId = d.AddField<TIntegerField>("f_agr_afg_id");
    cropId.DisplayLabel = "Norm afgrøde ID";
    cropId.Required = true;
    cropId.ConstraintErrorMessage = NoCropMessage;
    cropId.Visible = false;
    TField& unit = d.AddField<TIntegerField>("f_agr_enhed");
    unit.Visible = false;

    d.OnCalcFields = [](TDataSet& ds) {
        const TField& y = ds.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha");
        // A yield of 6500 gives 65 here and 6.5 in the next column. An empty yield leaves both
        // empty instead of 0.
        ds.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_100").SetValue(y.IsNull() ? Variant() : Variant::Float(y.AsFloat() / 100));
        ds.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_1000").SetValue(y.IsNull() ? Variant() : Variant::Float(y.AsFloat() / 1000));
    };
    // A twin column typed into sets the yield before the columns are calculated again.
    hkg.OnValidate = [this](TField& f) { YieldTwin(f, 100); };
    ton.OnValidate = [this](TField& f) { YieldTwin(f, 1000); };
    area.OnChange = [this](TField&) { AreaOrYieldRule(); };
    yield.OnChange = [this](TField&) { AreaOrYieldRule(); };
    // Required belongs to the field and not to the row, so it has to be worked out again for each
    // line the cursor reaches.
    d.AfterScroll = [this](TDataSet&) { AreaOrYieldRule(); };
    auto newRecord = d.OnNewRecord;
    d.OnNewRecord = [this, newRecord](TDataSet& ds) {
        newRecord(ds);
        // Runs after the earlier handler has filled in its values. A new line with neither area
        // nor yield starts with the area required.
        AreaOrYieldRule();
    };
    cropId.OnChange = [this](TField& f) {
        TClientDataSet& norm = crops_.NormAfgroeder.cds;
        // The unit is copied from the norm when the crop is chosen. With no crop, closed norms or
        // an unknown crop, the line keeps the unit it had.
        if (!f.IsNull() && norm.Active() && norm.Locate("f_afg_id", {f.Value()})) {
            cdsAfgroeder.FieldByName("f_agr_enhed").SetValue(norm.FieldByName("f_afg_enh_id").Value());
        }
    };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        TNormTable& norm = crops_.NormAfgroeder;
        // Closed before the period is set, so that the opening below reads the crops of the new
        // period.
        norm.cds.Close();
        norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.cds.Open();
        // The norm table is reached through crops_ and may be used elsewhere, and a filter left on
        // it would hide crops from the lookup column.
        norm.cds.SetFiltered(false);
        norm.cds.First();
    };
    d.BeforeClose = [this](TDataSet& ds) {
        ApplyPending(ds);
        if (crops_.NormAfgroeder.cds.Active()) {
            crops_.NormAfgroeder.cds.Close();
        }
    };
}

void TdmArealOgProduktion::YieldTwin(TField& twin, double factor) {
    // Setting the yield can lead back to the twin columns, whose validation calls this method
    // again. The flag ends that round.
    if (twinning_) {
        return;
    }
    twinning_ = true;
    try {
        TField& yield = cdsAfgroeder.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha");
        if (twin.IsNull()) {
            // Emptying either twin empties the yield itself, and thereby the other twin at the
            // next calculation.
            yield.Clear();
        } else if (yield.IsNull() || twin.AsFloat() != yield.AsFloat() / factor) {
            // 65 typed as hkg stores 6500, and so does 6.5 typed as ton. When the yield already
            // corresponds to the twin nothing is written, which spares it a needless change.
            yield.SetValue(Variant::Float(twin.AsFloat() * factor));
        }
    } catch (...) {
        // The flag is put back when the yield refuses the value too; left set, it would make later
        // entries in the twins go unheeded.
        twinning_ = false;
        throw;
    }
    twinning_ = false;
}

void TdmArealOgProduktion::AreaOrYieldRule() {
    TClientDataSet& d = cdsAfgroeder;
    // The change and scroll handlers can fire while the list is closed, when there is no current
    // line to judge.
    if (!d.Active()) {
        return;
    }
    // One of the two figures is enough. With both empty the area becomes required and the post is
    // refused; as soon as either is filled it is optional. The test is for empty, so an area of 0
    // counts as filled.
    d.FieldByName("f_agr_areal_ha").Required =
        d.FieldByName("f_agr_areal_ha").IsNull() && d.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").IsNull();
}

void TdmArealOgProduktion::WireSoil() {
    AddList(Jordtype, "tbl_jordtype", "jrt", "par_periode_id", "Jordtype ID", "qryJordtypeSletPeriode");
    TClientDataSet& d = cdsJordtype;
    TField& jb = Design(d.AddField<TIntegerField>("lf_jrt_jbnr", TFieldKind::fkLookup), "JB nr", 50, "", 1);
    jb.LookupDataSet = &crops_.NormJordtype.cds;
    jb.LookupKeyFields = "f_jrd_id";
    jb.LookupResultField = "f_jrd_jb_nr";
    jb.KeyFields = "f_jrt_jrd_id";
    Design(d.AddField<TStringField>("f_jrt_jordtype", 50), "Jordtype", 200, "", 1000001);
    TField& ha = Design(d.AddField<TFloatField>("f_jrt_antal_ha"), "Antal ha", 60, "###0,#", 1);
    ha.Required = true;
    ha.ConstraintErrorMessage = "Der skal indtastet areal";
    TField& soil = d.AddField<TIntegerField>("f_jrt_jrd_id");
    soil.DisplayLabel = "Norm jordtype ID";
    soil.Required = true;
    soil.ConstraintErrorMessage = "Der skal vælges jordtype";
    soil.Visible = false;
    // A soil type that is not among the period's norm rows gets no name.
    soil.OnChange = [this](TField& f) {
        TClientDataSet& norm = crops_.NormJordtype.cds;
        // The name is copied into a stored column of the line, from which the soil print reads it
        // without the norms. Closed norms give an empty name, just like an unknown soil type.
        const Variant name = f.IsNull() || !norm.Active() ? Variant()
                                                          : norm.Lookup("f_jrd_id", {f.Value()}, "f_jrd_jordtype");
        cdsJordtype.FieldByName("f_jrt_jordtype").SetValue(name);
    };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        TNormTable& norm = crops_.NormJordtype;
        // Closed first so that the soil types are read again for the session's period, before the
        // lines that look them up are opened.
        norm.cds.Close();
        norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.cds.Open();
    };
    d.BeforeClose = [this](TDataSet& ds) {
        // Pending soil lines are applied before their norm table is closed.
        ApplyPending(ds);
        if (crops_.NormJordtype.cds.Active()) {
            crops_.NormJordtype.cds.Close();
        }
    };
}

void TdmArealOgProduktion::WirePrints() {
    // A table missing from the database would make the whole print query fail, so its columns and
    // join are added only when it exists. This is settled once, at wiring; without a connection
    // both tables are left out.
    const bool livestock = db_.Connected() && db_.TableExists("tbl_besaetning_kons");
    const bool manure = db_.Connected() && db_.TableExists("tbl_salg_beh_org_goedn_kons");
    std::string sql = "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, ar.f_are_forpagtet_ha, "
                      "ar.f_are_dyrket_ha, ar.f_are_skov_ha, ar.f_are_varig_graes_ha, ar.f_are_udyrket_ha, "
                      "ar.f_are_samlet_ha, ar.f_are_harmoniareal, va.f_vaa_areal_vandet_ha, "
                      "hu.f_hus_antal_smaagr_pr_aarsso, hu.f_hus_fdrud_slsv_fe_pr_kg_tilv, "
                      "hu.f_hus_maelkeudn_kg_pr_aarsso";
    sql += livestock ? ", bk.f_bek_antal_de_ialt, bk.f_bek_antal_de_afsat_hsdg, bk.f_bek_antal_de_modtg_hsdg, "
                       "bk.f_bek_antal_de_afs_modt, bk.f_bek_ant_de_afsat_modt_pr_ha"
                     : "";
    sql += manure ? ", so.f_sok_de_start_beh, so.f_sok_de_slut_beh" : "";
    // The left joins keep a period in this print even when it has no area, irrigation or livestock
    // row. The soil and crop prints use inner joins, so a period without such lines drops out of
    // them.
    sql += " FROM tbl_periode tp LEFT JOIN tbl_areal ar ON ar.f_are_per_id = tp.f_per_id "
           "LEFT JOIN tbl_vandet_areal va ON va.f_vaa_per_id = tp.f_per_id "
           "LEFT JOIN tbl_husdyr hu ON hu.f_hus_per_id = tp.f_per_id";
    // Must follow the same flag as the bk columns above, since columns without their join would be
    // invalid SQL. The same holds for the so table.
    sql += livestock ? " LEFT JOIN tbl_besaetning_kons bk ON bk.f_bek_per_id = tp.f_per_id" : "";
    sql += manure ? " LEFT JOIN tbl_salg_beh_org_goedn_kons so ON so.f_sok_per_id = tp.f_per_id" : "";
    // The two parameter names must match those created and filled in the loop below. All three
    // prints share this condition and order, so they cover the same periods.
    const std::string where = " WHERE " + ThreeLatestPeriodsCondition("tp", "par_Slutdato", "par_per_med_id");
    const std::string order = " ORDER BY " + ThreeLatestPeriodsOrder("tp");
    sql += where + order;
    const struct {
        TEvChain& chain;
        std::string sql;
    } prints[] = {
        {ArealProdUdskrift, sql},
        {APUdskriftJordtype,
         "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, jt.f_jrt_jrd_id, jt.f_jrt_antal_ha, "
         "jt.f_jrt_jordtype FROM tbl_periode tp INNER JOIN tbl_jordtype jt ON jt.f_jrt_per_id = tp.f_per_id" +
             where + order + ", jt.f_jrt_id"},
        {APUdskriftAfgroeder,
         "SELECT tp.f_per_id, tp.f_per_periode_start, tp.f_per_periode_slut, ag.f_agr_afg_id, ag.f_agr_areal_ha, "
         "ag.f_agr_udbytte_kg_el_fe_pr_ha FROM tbl_periode tp INNER JOIN tbl_afgroeder ag "
         "ON ag.f_agr_per_id = tp.f_per_id" +
             where + order + ", ag.f_agr_id"},
    };
    for (const auto& p : prints) {
        p.chain.Wire(db_, p.sql);
        TClientDataSet& c = p.chain.cds;
        c.Params.CreateParam(TFieldType::ftDateTime, "par_Slutdato");
        c.Params.CreateParam(TFieldType::ftInteger, "par_per_med_id");
        // The handler outlives both the loop variable and the local array, so it captures a
        // pointer to the chain, which is a member of this object.
        TEvChain* chain = &p.chain;
        c.BeforeOpen = [this, chain](TDataSet&) {
            // Filled at each opening, so a print opened after a change of period or member follows
            // the session.
            chain->cds.Params.ParamByName("par_Slutdato").SetAsDateTime(session_.CurrentPeriodEnd);
            chain->cds.Params.ParamByName("par_per_med_id").SetAsInteger(session_.CurrentMemberId);
        };
    }
}

} // namespace kv
