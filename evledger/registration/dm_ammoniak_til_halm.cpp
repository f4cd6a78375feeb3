// The ammonia-treated straw area.
#include "evledger/registration/dm_ammoniak_til_halm.h"

#include "evledger/norms/dm_normer_husdyr.h"
#include "platform/dataset/database_error.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// The kg field and its hkg and t twins hold one whole number.
void WireTwins(TClientDataSet& ds, const std::string& kg, const std::string& hkg, const std::string& ton) {
    // The handlers below hold these fields by reference, so the fields must exist before the call
    // and live as long as the dataset's events can fire.
    TField& k = ds.FieldByName(kg);
    TField& h = ds.FieldByName(hkg);
    TField& t = ds.FieldByName(ton);
    auto chained = k.OnChange;
    k.OnChange = [&h, &t, chained](TField& f) {
        // Kg and its twins set each other, and the round ends because an equal value is not set
        // again.
        SetIfDiffers(h, f.Value());
        SetIfDiffers(t, f.Value());
        // The handler found on the kg field runs last, so work such as the N calculation of the
        // ammonia row still takes place.
        if (chained) {
            chained(f);
        }
    };
    for (TField* twin : {&h, &t}) {
        // The number crosses undivided: 1500 kg is held as 1500 in both twins, and only the
        // display masks of the columns differ.
        twin->OnChange = [&k](TField& f) { SetIfDiffers(k, f.Value()); };
    }
    auto calc = ds.OnCalcFields;
    ds.OnCalcFields = [&k, &h, &t, calc](TDataSet& d) {
        h.SetValue(k.Value());
        t.SetValue(k.Value());
        if (calc) {
            calc(d);
        }
    };
}

// Positions in the pcts of a norm row, in the order of the three field names given to straws_ in
// the constructor. The two lists must change together.
enum { stDryMatter, stBefore, stAfter };

} // namespace

TdmAmmoniakTilHalm::TdmAmmoniakTilHalm(TDAODatabase& dbEvEjendom, TEvSession& session,
                                       TdmNormerHusdyr& normer)
    : TRegistrationArea(dbEvEjendom, session, "AmmoniakTilHalm"), normer_(normer),
      straws_("f_fdh_id", "f_fdh_niv_id",
              {"f_fdh_toerstofprocent", "f_fdh_protein1_pct_af_ts", "f_fdh_protein2_pct_af_ts"}) {
    WireDetail("tbl_tab_ammoniak_halm", "tah");
    TClientDataSet& d = Detail.cds;
    // Calculated fields are not recomputed at each field change, so the change handlers keep the
    // line in step while it is edited.
    d.AutoCalcFields = false;
    TField& straw = Design(d.AddField<TStringField>("lf_tah_foderhalm", 200, TFieldKind::fkLookup),
                           "Ammoniakbehandlet halm", 200, "", 10011);
    straw.LookupDataSet = &normer_.NormFoderhalm.cds;
    straw.LookupKeyFields = "f_fdh_id";
    straw.LookupResultField = "f_fdh_art";
    straw.KeyFields = "f_tah_fdh_id";
    TField& kg = Design(d.AddField<TIntegerField>("f_tah_mgd_kg"), "Mængde, kg", 70, "#######", 1);
    kg.Required = true;
    kg.ConstraintErrorMessage = "Der er ikke indtastet mængde";
    Design(d.AddField<TIntegerField>("cf_tah_mgd_hkg", TFieldKind::fkCalculated), "Mængde, hkg", 70,
           "#####,##", 1);
    Design(d.AddField<TIntegerField>("cf_tah_mgd_ton", TFieldKind::fkCalculated), "Mængde, ton", 70,
           "####,###", 1);
    Design(d.AddField<TFloatField>("f_tah_prot_foer_beh_pct_af_ts"), "Protein, % af ts|Før behandling", 90,
           "##,#", 1);
    Design(d.AddField<TFloatField>("f_tah_prot_efter_beh_pct_af_ts"), "Protein, % af ts|Efter behandling", 90,
           "##,#", 1);
    AddKeyAndPeriod(d, "tah");
    TField& kind = d.AddField<TIntegerField>("f_tah_fdh_id");
    kind.DisplayLabel = "Foderhalm ID";
    kind.Visible = false;
    kind.Required = true;
    kind.ConstraintErrorMessage = "Der er ikke angivet ammoniakbehandlet halm";
    Design(d.AddField<TIntegerField>("f_tah_niveau"), "Niveau", 10, "", 10000).Visible = false;
    // An internally calculated field, because the aggregate below sums over it and a client
    // dataset cannot aggregate a plain calculated one.
    TField& dm = d.AddField<TFloatField>("cf_tah_toerstof_pct", TFieldKind::fkInternalCalc);
    dm.DisplayLabel = "Tørstof %";
    dm.Visible = false;
    // The sum is kg of protein, which ComputeKons turns into N. 1000 kg straw with 85 % dry matter
    // and protein rising from 4 to 9 % gives 1000 * 0.85 * 0.05 = 42.5.
    AddAggregate(d, "agOpfangetKgN",
                 "sum( f_tah_mgd_kg * cf_tah_toerstof_pct /100 * ( f_tah_prot_efter_beh_pct_af_ts - "
                 "f_tah_prot_foer_beh_pct_af_ts )  / 100 )");
    kind.OnChange = [this](TField&) {
        // While a line is being restored its own percentages must stand, so the norm is not copied
        // over them.
        if (!Restoring()) {
            CopyNorm();
        }
    };
    for (const char* p : {"f_tah_prot_foer_beh_pct_af_ts", "f_tah_prot_efter_beh_pct_af_ts"}) {
        d.FieldByName(p).OnChange = [this](TField&) {
            if (!Restoring()) {
                // A changed percentage puts the line on level 3. CopyNorm sets the percentages too
                // and so passes through here.
                Detail.cds.FieldByName("f_tah_niveau").SetAsInteger(3);
            }
        };
    }
    d.OnCalcFields = [this](TDataSet& ds) {
        const TNutrientNorms::TRow* row = straws_.Find(ds.FieldByName("f_tah_fdh_id").Value());
        ds.FieldByName("cf_tah_toerstof_pct").SetValue(row ? row->pcts[stDryMatter] : Variant());
    };
    // Has to follow the assignment of OnCalcFields above: WireTwins wraps the handler it finds,
    // while a later plain assignment would drop the twins.
    WireTwins(d, "f_tah_mgd_kg", "cf_tah_mgd_hkg", "cf_tah_mgd_ton");
    d.BeforePost = [](TDataSet& ds) {
        const TField& before = ds.FieldByName("f_tah_prot_foer_beh_pct_af_ts");
        const TField& after = ds.FieldByName("f_tah_prot_efter_beh_pct_af_ts");
        // Empty counts as 0, so 4 before with nothing after is refused, while equal figures pass.
        // A posted line therefore has no negative protein gain.
        if ((before.IsNull() ? 0.0 : before.AsFloat()) > (after.IsNull() ? 0.0 : after.AsFloat())) {
            throw EDatabaseError(
                "Proteinprocenten før behandling skal være mindre end efter efter behandling");
        }
    };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        // Loaded before the lines open, because their calculation looks the dry matter up in
        // straws_.
        straws_.Load(normer_.NormFoderhalm, session_);
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (normer_.NormFoderhalm.cds.Active()) {
            normer_.NormFoderhalm.cds.Close();
        }
        closing(ds);
    };

    TClientDataSet& a = AmmoniakHalm.cds;
    WireSum(AmmoniakHalm, "tbl_ammoniak_halm", "amh");
    a.AutoCalcFields = false;
    TField& amount = Design(a.AddField<TIntegerField>("f_amh_maengde_kg"), "Mængde, kg", 60, "#####", 1);
    amount.MinValue = 0;
    amount.MaxValue = 99999;
    Design(a.AddField<TIntegerField>("cf_amh_maengde_hkg", TFieldKind::fkCalculated), "Mængde, hkg", 60,
           "###,##", 1);
    Design(a.AddField<TIntegerField>("cf_amh_maengde_ton", TFieldKind::fkCalculated), "Mængde, ton", 60,
           "##,###", 1);
    Design(a.AddField<TIntegerField>("f_amh_kg_n"), "Kg N", 30, "#####", 1000001);
    TField& id = a.AddField<TAutoIncField>("f_amh__id");
    id.DisplayLabel = "ID";
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    id.Visible = false;
    TField& per = a.AddField<TIntegerField>("f_amh_per_id");
    per.DisplayLabel = "Periode ID";
    per.Visible = false;
    // Ammonia is 82 % nitrogen.
    amount.OnChange = [this](TField& f) {
        if (!Restoring()) {
            // 500 kg gives 410 kg N. An emptied amount empties the N as well instead of setting it
            // to 0.
            AmmoniakHalm.cds.FieldByName("f_amh_kg_n")
                .SetValue(f.IsNull() ? Variant() : Variant::Int(Round(f.AsFloat() * 82 / 100)));
        }
    };
    // Called after the N handler is assigned, so that it is wrapped; in the other order the twins
    // would no longer follow the kg.
    WireTwins(a, "f_amh_maengde_kg", "cf_amh_maengde_hkg", "cf_amh_maengde_ton");

    WireKons("tbl_ammoniak_halm_kons", "ahk", "f_akh_per_id");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TIntegerField>("f_ahk_tab_ammoniak_kg_n"), "Tabt ved ammoniakbehandling|N|kg", 10, "",
           100);
    TField& kid = k.AddField<TAutoIncField>("f_ahk_id");
    kid.DisplayLabel = "ID";
    kid.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    kid.Visible = false;
    TField& kper = k.AddField<TIntegerField>("f_akh_per_id");
    kper.DisplayLabel = "Periode ID";
    kper.Visible = false;
}

TdmAmmoniakTilHalm::~TdmAmmoniakTilHalm() {
    // The ammonia dataset is a member of this class and is gone before the base destructor runs,
    // so it has to be stored here.
    StoreAsItStands(AmmoniakHalm.cds);
}

void TdmAmmoniakTilHalm::SetAmmoniak(const Variant& kg) {
    TClientDataSet& a = AmmoniakHalm.cds;
    if (!a.Active()) {
        a.Open();
    }
    // The period has a single row: it is appended the first time and edited after that, so
    // repeated calls do not add rows.
    if (a.IsEmpty()) {
        a.Append();
    } else {
        a.First();
        a.Edit();
    }
    // Setting the amount fires its change handler, which works out the N before the row is posted.
    a.FieldByName("f_amh_maengde_kg").SetValue(kg);
    a.Post();
}

void TdmAmmoniakTilHalm::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* row = straws_.Find(d.FieldByName("f_tah_fdh_id").Value());
    // A straw that is not among the loaded norms leaves the line as it stands.
    if (!row) {
        return;
    }
    // An empty norm percentage becomes 0, so the aggregate has a number to multiply.
    auto orZero = [](const Variant& v) { return Variant::Float(v.IsNull() ? 0.0 : v.AsFloat()); };
    d.FieldByName("f_tah_prot_foer_beh_pct_af_ts").SetValue(orZero(row->pcts[stBefore]));
    d.FieldByName("f_tah_prot_efter_beh_pct_af_ts").SetValue(orZero(row->pcts[stAfter]));
    d.FieldByName("cf_tah_toerstof_pct").SetValue(orZero(row->pcts[stDryMatter]));
    // Written last, because setting the percentages above has just put the line on level 3.
    d.FieldByName("f_tah_niveau").SetValue(row->level.IsNull() ? Variant::Int(0) : row->level);
}

void TdmAmmoniakTilHalm::actBasisVaerdi() {
    if (EditLineNaming("f_tah_fdh_id")) {
        CopyNorm();
    }
}

TKonsFigures TdmAmmoniakTilHalm::ComputeKons() {
    const Variant protein = AggregateValue("agOpfangetKgN");
    // 42.5 kg protein is 6.8 kg N. Without lines, or with an empty sum, nothing counts as taken
    // up.
    const double captured = Detail.cds.IsEmpty() || protein.IsNull() ? 0.0 : protein.AsFloat() / 6.25;
    double applied = 0;
    const TClientDataSet& a = AmmoniakHalm.cds;
    if (!a.IsEmpty() && !a.FieldByName("f_amh_kg_n").IsNull()) {
        applied = a.FieldByName("f_amh_kg_n").AsFloat();
    }
    // 410 kg N applied less 6.8 captured leaves about 403 lost. With no ammonia entered, applied
    // is 0, so straw that took up N is refused below. The test is on the whole number, so a
    // deficit that becomes 0 passes.
    const int32_t loss = KonsInteger(applied - captured, "f_ahk_tab_ammoniak_kg_n");
    // Checked before anything is written: the straw cannot take up more N than the ammonia held.
    if (loss < 0) {
        throw EDatabaseError("Opfanget mængde ammoniak overstiger anvendt mængde kvælstof i ammoniak");
    }
    return {{"f_ahk_tab_ammoniak_kg_n", Figure("f_ahk_tab_ammoniak_kg_n", Variant::Int(loss))}};
}

} // namespace kv
