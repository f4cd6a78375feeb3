// The reference figures area.
#include "evledger/registration/dm_referencetal.h"

#include <algorithm>
#include <cmath>

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {

namespace {

// The figures handed to the Kons row by the neighbour areas, in the order they are read back.
const char* const kInputs[] = {"f_rek_areal_dyrket",        "f_rek_staldlagertab",
                               "f_rek_staldlagertab_kg_n_pr_de", "f_rek_marktab_indk_husdyr",
                               "f_rek_antal_de_besaet",     "f_ref_marktab_indk_org",
                               "f_rek_marktab_solgt_husdyr"};

// NULL counts as 0 here so that sums can go without null checks. Where missing must stay distinct
// from 0, the Variant itself is kept alongside, as keep does in ComputeKons.
double Num(const Variant& v) {
    return v.IsNull() ? 0.0 : v.AsFloat();
}

// A handed figure below 0 is the missing value.
Variant Handed(double value) {
    // Zero is a figure of its own and stays 0; only a value such as -1 turns into NULL.
    return value < 0 ? Variant() : Variant::Float(value);
}

// Gives the first column of the first row. No row and a stored NULL both come back as NULL, so a
// caller cannot tell them apart.
Variant QueryValue(TDAODatabase& db, const std::string& sql, const std::string& param, const Variant& value) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    q.ParamByName(param).Value = value;
    q.Open();
    Variant result = q.IsEmpty() ? Variant() : q.Fields(0).Value();
    q.Close();
    return result;
}

} // namespace

TdmReferencetal::TdmReferencetal(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops,
                                 TdmNormerAndet& andet)
    : TRegistrationArea(dbEvEjendom, session, "Referencetal"), crops_(crops), andet_(andet) {
    WireDetail("tbl_reftal_n_overskud_detail", "rnd");
    TClientDataSet& d = Detail.cds;
    TField& crop = Design(d.AddField<TStringField>("lf_rnd_afgroede", 200, TFieldKind::fkLookup),
                          "Afgrøde (gødningsnormafgrøder)", 200, "", 10011);
    // The lookup shows the crop's name from the norm table while the line stores only its id.
    // KeyFields refers by name to f_rnd_gna_id, which is added further down.
    crop.LookupDataSet = &crops_.NormGoednnormAfgroede.cds;
    crop.LookupKeyFields = "f_gna_id";
    crop.LookupResultField = "f_gna_afgroede";
    crop.KeyFields = "f_rnd_gna_id";
    TField& group = Design(d.AddField<TStringField>("lf_rnd_normgruppe", 200, TFieldKind::fkLookup),
                           "Normgruppe", 200, "", 1);
    group.LookupDataSet = &crops_.NormGoedningsnormgruppe.cds;
    group.LookupKeyFields = "f_gdn_id";
    group.LookupResultField = "f_gdn_jordtype_vanding";
    group.KeyFields = "f_rnd_gdn_id";
    TField& second = Design(d.AddField<TBooleanField>("f_rnd_afgroede_2_termin"), "2. termin", 60, "", 1);
    second.Alignment = TAlignment::taCenter;
    Design(d.AddField<TFloatField>("f_rnd_areal_ha"), "Areal, ha", 60, "##0,#", 1);
    TField& straw = Design(d.AddField<TBooleanField>("f_rnd_halm_top_fjernet"), "Halm/top|fjernet", 60, "", 1);
    straw.Alignment = TAlignment::taCenter;
    Design(d.AddField<TIntegerField>("f_rnd_afgr_kvaelsstofbalance"), "Kvælstofoverskud|kg N pr ha", 150, "###",
           1000001);
    TField& cropId = d.AddField<TIntegerField>("f_rnd_gna_id");
    cropId.DisplayLabel = "Afgrøde ID";
    cropId.Required = true;
    cropId.ConstraintErrorMessage = NoCropMessage;
    cropId.Visible = false;
    TField& groupId = d.AddField<TIntegerField>("f_rnd_gdn_id");
    groupId.DisplayLabel = "Normgruppe ID";
    groupId.Required = true;
    groupId.ConstraintErrorMessage = NoGroupMessage;
    groupId.Visible = false;
    TField& level = d.AddField<TIntegerField>("f_rnd_niveau");
    level.DisplayLabel = "Niveau";
    level.Tag = 10000;
    level.Visible = false;
    AddKeyAndPeriod(d, "rnd");
    AddAggregate(d, "agSamletAreal", "sum( f_rnd_areal_ha )");
    // Weights each line's surplus by its area, second crops included. ComputeKons divides this sum
    // by the main crops' area alone.
    AddAggregate(d, "agKvaelstofoverskudSaedskiftet", "Sum( f_rnd_afgr_kvaelsstofbalance * f_rnd_areal_ha )");
    // The stored surplus follows the line's crop, group, straw and season; fetching leaves it be.
    for (TField* f : {&cropId, &groupId, &straw, &second}) {
        f->OnChange = [this](TField&) {
            if (!Restoring()) {
                BeregnKvaelstofoverskud();
            }
        };
    }
    // The handler already in place is copied and run first, since assigning a new one would
    // otherwise drop it. The norm tables are opened before the lines, so the lookup fields have
    // rows to read from.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        OpenNorms();
    };

    WireSum(ReferencetalOevrigeNaeringsstoffer, "tbl_reftal_oevrige_ns_detail", "rod");
    TClientDataSet& o = cdsReferencetalOevrigeNaeringsstoffer;
    o.AddField<TIntegerField>("f_rod_n_overskud_bedr_kg_pr_ha").DisplayLabel = "Kvælstofoverskud, kg N pr ha";
    o.AddField<TIntegerField>("f_rod_p_overskud_kg_pr_ha").DisplayLabel = "Fosforoverskud, kg P pr ha";
    o.AddField<TIntegerField>("f_rod_k_overskud_kg_pr_ha").DisplayLabel = "Kaliumoverskud, kg K pr ha";
    o.AddField<TIntegerField>("f_rod_mg_overskud_kg_pr_ha").DisplayLabel = "Magnesiumoverskud, kg Mg pr ha";
    o.AddField<TIntegerField>("f_rod_s_overskud_kg_pr_ha").DisplayLabel = "Svovloverskud, kg S pr ha";
    o.AddField<TFloatField>("f_rod_cu_overskud_kg_pr_ha").DisplayLabel = "Kobberoverskud, kg Cu pr ha";
    o.AddField<TFloatField>("f_rod_zn_overskud_kg_pr_ha").DisplayLabel = "Zinkoverskud, kg Zn pr ha";
    o.AddField<TIntegerField>("f_rod_n_overskud_mark_kg_pr_ha").DisplayLabel = "Kvælstofoverskud mark, kg N pr ha";
    AddKeyAndPeriod(o, "rod");

    WireKons("tbl_reftal_kons", "rek");
    TClientDataSet& k = Kons.cds;
    Design(k.AddField<TFloatField>("f_rek_sum_dyrket_areal_ha"), "Areal (gødningsnormafgrøder)   ||ha", 10, "",
           100);
    Design(k.AddField<TIntegerField>("f_rek_n_oversk_bedr_kg_pr_ha"),
           "Referencetal for kvælstofoverskud|Bedrift|kg N pr ha", 10, "", 111);
    Design(k.AddField<TIntegerField>("f_rek_n_oversk_mark_kg_pr_ha"),
           "Referencetal for kvælstofoverskud|Zuzi|kg N pr ha", 10, "", 11);
    Design(k.AddField<TFloatField>("f_rek_staldlagertab_kg_n_pr_de"), "Stald- og lagertab||kg N pr DE", 10,
           "#########0.0", 122);
    // Six of the seven names in kInputs plus the rotation surplus, carried on the row without a
    // visible column. The seventh input, the loss per DE, has its own column above.
    for (const char* name : {"f_rek_staldlagertab", "f_rek_marktab_indk_husdyr", "f_ref_marktab_indk_org",
                             "f_rek_marktab_solgt_husdyr", "f_rek_antal_de_besaet", "f_rek_areal_dyrket",
                             "f_rek_n_overskud_saedskifte"}) {
        k.AddField<TFloatField>(name).Visible = false;
    }
    AddKeyAndPeriod(k, "rek");
}

// This dataset is a member of this class and is gone by the time the base destructor runs, so it
// has to be stored here.
TdmReferencetal::~TdmReferencetal() {
    StoreAsItStands(cdsReferencetalOevrigeNaeringsstoffer);
}

// Closes and reopens the three tables even when they are open, so that they follow the session's
// current period. SetPeriod sits between Close and Open so that the new period applies to the rows
// fetched.
void TdmReferencetal::OpenNorms() {
    for (TNormTable* n : {&crops_.NormGoednnormAfgroede, &crops_.NormGoedningsnormgruppe,
                          &crops_.NormKvaelstofoverskud}) {
        n->cds.Close();
        n->SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        n->cds.Open();
    }
}

// Goes from the current member to the municipality and from there to the climate area in the norm
// table. A gap at either step gives 0, which BeregnKvaelstofoverskud takes as no norm to be found.
int TdmReferencetal::ClimateArea() {
    const Variant municipality = QueryValue(db_, "SELECT f_med_kom_id FROM tbl_medlem WHERE f_med_id = :par_med_id",
                                            "par_med_id", Variant::Int(session_.CurrentMemberId));
    if (municipality.IsNull()) {
        return 0;
    }
    TNormTable& kommune = andet_.NormKommune;
    // Opened only when closed, so editing one line after another reuses the same table.
    if (!kommune.cds.Active()) {
        kommune.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        kommune.cds.Open();
    }
    const Variant climate = kommune.cds.Lookup("f_kom_id", {municipality}, "f_kom_klimaomraade");
    return climate.IsNull() ? 0 : int(climate.AsInt());
}

double TdmReferencetal::DepositionN() {
    // The lines' own period comes first; the session's period stands in while the dataset's
    // parameter is still NULL. A period without a deposition row gives 0 through Num.
    const Variant& period = Detail.cds.Params.ParamByName("par_per_id").Value;
    return Num(QueryValue(db_, "SELECT f_ded_kg_n_pr_ha FROM tbl_deposition WHERE f_ded_per_id = :par_per_id",
                          "par_per_id", period.IsNull() ? Variant::Int(session_.CurrentPeriodId) : period));
}

// Works on the current record and runs at each change of crop, group, straw or season, so on a new
// line it also meets half-filled keys. With a norm of 61 and a deposition of 15, a main crop gets
// 76; with the straw removed and a norm of 45 it gets 60, and as a second crop 45.
void TdmReferencetal::BeregnKvaelstofoverskud() {
    TClientDataSet& d = Detail.cds;
    const Variant cropId = d.FieldByName("f_rnd_gna_id").Value();
    const Variant groupId = d.FieldByName("f_rnd_gdn_id").Value();
    const int crop = cropId.IsNull() ? 0 : int(cropId.AsInt());
    const int group = groupId.IsNull() ? 0 : int(groupId.AsInt());
    const int climate = ClimateArea();
    // The state of one table is checked for all three, as OpenNorms opens them together. The level
    // lookup at the end needs the crop table too.
    if (!crops_.NormKvaelstofoverskud.cds.Active()) {
        OpenNorms();
    }
    double surplus = 0;
    // With any key unknown the surplus stays 0. A combination without a norm row ends the same
    // way, because Num turns the NULL from Lookup into 0.
    if (crop > 0 && group > 0 && climate > 0) {
        const TField& straw = d.FieldByName("f_rnd_halm_top_fjernet");
        const bool removed = !straw.IsNull() && straw.AsBoolean();
        surplus = Num(crops_.NormKvaelstofoverskud.cds.Lookup(
            "f_kvo_gna_id;f_kvo_gdn_id;f_kvo_klimaomraade",
            {Variant::Int(crop), Variant::Int(group), Variant::Int(climate)},
            removed ? "f_kvo_n_ovs_top_fj_kg_pr_ha" : "f_kvo_n_ovs_top_ej_fj_kg_pr_ha"));
    }
    const TField& second = d.FieldByName("f_rnd_afgroede_2_termin");
    // An unset season counts as a main crop. ComputeKons uses the same test when it sums the area;
    // the two must agree, or deposition would be counted on hectares that are not in the divisor.
    if (second.IsNull() || !second.AsBoolean()) {
        surplus += DepositionN();
    }
    d.FieldByName("f_rnd_afgr_kvaelsstofbalance").SetAsInteger(KonsInteger(surplus, "f_rnd_afgr_kvaelsstofbalance"));
    // The level is copied from the crop's norm row onto the line; without a crop it is cleared to
    // NULL.
    d.FieldByName("f_rnd_niveau").SetValue(
        crop > 0 ? crops_.NormGoednnormAfgroede.cds.Lookup("f_gna_id", {cropId}, "f_gna_niv_id") : Variant());
}

// A pending figure wins even when it is NULL, which is how handing over a negative area erases the
// stored one. The stored vector must have the length and order of kInputs, as the index is shared.
Variant TdmReferencetal::Input(const std::string& field, const std::vector<Variant>& stored) const {
    for (const auto& [name, value] : pending_) {
        if (name == field) {
            return value;
        }
    }
    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
        if (field == kInputs[i]) {
            return stored[i];
        }
    }
    return Variant();
}

// Lists the row's figures as name and value: the handed ones, the neighbours' losses, the main
// area, the rotation surplus and the two results. It writes nothing to the table itself, so an
// exception on the way leaves the stored row alone.
TKonsFigures TdmReferencetal::ComputeKons() {
    // The handed figures as stored for the lines' period, overlaid by the one being handed now.
    std::string columns;
    // The columns are selected in the order of kInputs, so column i of the query, stored[i] and
    // kInputs[i] belong together.
    for (const char* c : kInputs) {
        columns += (columns.empty() ? "" : ", ") + std::string(c);
    }
    TDAOQuery q;
    q.SetDatabase(&db_);
    q.SetSQL("SELECT " + columns + " FROM tbl_reftal_kons WHERE f_rek_per_id = :par_per_id");
    q.ParamByName("par_per_id").Value = Detail.cds.Params.ParamByName("par_per_id").Value;
    q.Open();
    // Sized up front, so a period without a row yet leaves every entry NULL and Input can still
    // index it.
    std::vector<Variant> stored(std::size(kInputs));
    if (!q.IsEmpty()) {
        for (std::size_t i = 0; i < stored.size(); ++i) {
            stored[i] = q.Fields(int(i)).Value();
        }
    }
    q.Close();

    TKonsFigures figures;
    // The row receives the Variant, so missing stays NULL there, while the sums receive a number
    // with 0 for missing.
    auto keep = [&](const char* field) {
        Variant v = Input(field, stored);
        figures.push_back({field, Figure(field, v)});
        return Num(v);
    };
    const double areal = keep("f_rek_areal_dyrket");
    const double staldLagertab = keep("f_rek_staldlagertab");
    // This figure and the DE count take no part in the sums; they are listed so that a newly
    // handed value reaches the row.
    keep("f_rek_staldlagertab_kg_n_pr_de");
    const double ownLoss = keep("f_rek_marktab_indk_husdyr");
    keep("f_rek_antal_de_besaet");
    auto fromNeighbour = [&](const char* field, const std::function<double()>& read) {
        // The order of precedence is the figure being handed now, then the neighbour's reader,
        // then the stored value. If the reader raises, the error passes through and no totals are
        // returned.
        const bool handedNow = std::any_of(pending_.begin(), pending_.end(),
                                           [field](const auto& p) { return p.first == field; });
        if (!read || handedNow) {
            return keep(field);
        }
        const Variant v = Handed(read());
        figures.push_back({field, Figure(field, v)});
        return Num(v);
    };
    const double boughtLoss = fromNeighbour("f_ref_marktab_indk_org", Neighbours.MarktabIndkoebtGoedning);
    const double soldLoss = fromNeighbour("f_rek_marktab_solgt_husdyr", Neighbours.MarktabSolgtGoedning);

    // The main crops' area; second crops add their surplus but no area.
    TClientDataSet& d = Detail.cds;
    double mainArea = 0;
    // The loop moves the dataset's cursor, so the position is noted and put back. A position of 0
    // or less means there was no record to return to.
    const int at = d.RecNo();
    for (d.First(); !d.Eof(); d.Next()) {
        const TField& second = d.FieldByName("f_rnd_afgroede_2_termin");
        if (second.IsNull() || !second.AsBoolean()) {
            mainArea += Num(d.FieldByName("f_rnd_areal_ha").Value());
        }
    }
    if (at > 0) {
        d.SetRecNo(at);
    }
    // Second crops count here but not in mainArea: 10 ha at 76 and a second crop of 10 ha at 20
    // give 960, which over 10 ha makes 96.
    const double weighted = AggregateOrZero("agKvaelstofoverskudSaedskiftet");
    // Without a main crop the rotation surplus is 0, whereas a missing cultivated area below
    // leaves the results NULL.
    const double rotation = mainArea > 0 ? weighted / mainArea : 0.0;
    // Only the stored area is rounded to one decimal, 12.34 to 12.3; the division above uses the
    // unrounded sum.
    figures.push_back({"f_rek_sum_dyrket_areal_ha",
                       Figure("f_rek_sum_dyrket_areal_ha", Variant::Float(std::round(mainArea * 10) / 10))});
    figures.push_back({"f_rek_n_overskud_saedskifte", Figure("f_rek_n_overskud_saedskifte", Variant::Float(rotation))});
    Variant farm, field;
    if (areal > 0) {
        // With a rotation surplus of 76 on 100 ha, 500 kg lost in stable and storage, and field
        // losses of 200 own, 300 bought and 100 sold, fieldLosses is 400. The farm gets 76 +
        // 900/100 = 85 and the field 76 + 400/100 = 80. The sum may be negative when much manure
        // is sold, and then lowers both.
        const double fieldLosses = ownLoss + boughtLoss - soldLoss;
        farm = Variant::Int(KonsInteger(rotation + (staldLagertab + fieldLosses) / areal, "f_rek_n_oversk_bedr_kg_pr_ha"));
        field = Variant::Int(KonsInteger(rotation + fieldLosses / areal, "f_rek_n_oversk_mark_kg_pr_ha"));
    }
    figures.push_back({"f_rek_n_oversk_bedr_kg_pr_ha", Figure("f_rek_n_oversk_bedr_kg_pr_ha", farm)});
    figures.push_back({"f_rek_n_oversk_mark_kg_pr_ha", Figure("f_rek_n_oversk_mark_kg_pr_ha", field)});
    return figures;
}

// The figures reach Input and ComputeKons through pending_, which is filled only while this
// recomputation runs. It is emptied on failure as well, or the next recomputation would take up
// figures that had been refused.
void TdmReferencetal::SetInputs(std::vector<std::pair<std::string, Variant>> inputs) {
    pending_ = std::move(inputs);
    try {
        actUpdateKons();
    } catch (...) {
        pending_.clear();
        throw;
    }
    pending_.clear();
}

std::string TdmReferencetal::MissingAreaMessage(TDateTime start, TDateTime end) {
    return "Referencetal for kvælstofoverskud kan i den valgte periode (" + DateToStr(start) + " - " +
           DateToStr(end) + ") ikke beregnes, på grund at manglende registrering af det dyrkede areal.";
}

// Reads the stored area of the session's period; no row, NULL and 0 all count as missing. The flag
// is set only when the notice is shown, so a period that has its area is checked again at the next
// call.
void TdmReferencetal::ShowMissingAreaOnce() {
    if (missingAreaShown_) {
        return;
    }
    const Variant areal = QueryValue(db_, "SELECT f_rek_areal_dyrket FROM tbl_reftal_kons WHERE f_rek_per_id = :par_per_id",
                                     "par_per_id", Variant::Int(session_.CurrentPeriodId));
    if (areal.IsNull() || areal.AsFloat() <= 0) {
        // Set before the dialog opens, so a call made while it is showing returns at once.
        missingAreaShown_ = true;
        session_.Dialogs.Inform(MissingAreaMessage(session_.CurrentPeriodStart, session_.CurrentPeriodEnd));
    }
}

void TdmReferencetal::SaetDyrketAreal(double areal) {
    SetInputs({{"f_rek_areal_dyrket", Handed(areal)}});
}

void TdmReferencetal::SaetMarktabSolgt(double kg) {
    SetInputs({{"f_rek_marktab_solgt_husdyr", Handed(kg)}});
}

void TdmReferencetal::SaetMarktabIndkoebtOrg(double kg) {
    SetInputs({{"f_ref_marktab_indk_org", Handed(kg)}});
}

void TdmReferencetal::SaetStaldLagertab(double staldLagertab, double antalDE, double marktab) {
    // All four go in one call, so there is one recomputation and they are stored together or not
    // at all. The loss per DE is 500 / 50 = 10, and 0 for a herd without DE, which avoids the
    // division by zero.
    SetInputs({{"f_rek_staldlagertab", Variant::Float(staldLagertab)},
               {"f_rek_staldlagertab_kg_n_pr_de", Variant::Float(antalDE > 0 ? staldLagertab / antalDE : 0.0)},
               {"f_rek_marktab_indk_husdyr", Handed(marktab)},
               {"f_rek_antal_de_besaet", Handed(antalDE)}});
}

} // namespace kv
