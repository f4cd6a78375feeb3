// The area of organic manure sold and in stock.
#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"

#include <array>
#include <cctype>
#include <map>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/organic_manure_norm.h"
#include "evledger/shell/field_rules.h"
#include "evledger/shell/field_tags.h"
#include "platform/dao/dao_database.h"
#include "platform/dataset/database_error.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// N must stay first: the Kons columns give the first nutrient of each livestock block its own tag.
// The names are also parts of column and parameter names, so they have to match the tables.
const std::array<const char*, 7> kNutrients = {"n", "p", "k", "mg", "s", "cu", "zn"};


struct TQuantity {
    const char* field;     // the Detail's quantity, tonnes
    const char* livestock; // Kons stem of livestock manure
    const char* other;     // Kons stem of other organic manure
    const char* caption;
    const char* livestockCaption;
    int tag; // of the livestock N column; the other block's is tag % 100
};

// The order is part of the logic, because StemOfKind finds an entry by its position. Moving a row
// would send the Sum lines' kg to another quantity's columns.
const std::array<TQuantity, 5> kQuantities = {{
    {"f_sod_solgt_mgd_ton", "husdg_solgt", "and_org_solgt", "Solgt   ", "Husdyrgødning", 100},
    {"f_sod_start_beholdn_ton", "husdg_start_beh", "and_org_start_beh", "Start beholdn.   ", "Husdyrgødning",
     111},
    {"f_sod_start_jordbeholdn_ton", "husdg_start_jordb", "and_org_start_jord", "Start jordbeh.   ",
     "Husdyrgødn.", 122},
    {"f_sod_slut_beholdn_ton", "husdg_slut_beh", "and_org_slut_beh", "Slut beholdn.   ", "Husdyrgødn.", 133},
    {"f_sod_slut_jordbeholdn_ton", "husdg_slut_jordb", "and_org_slut_jord", "Slut jordbeh.   ", "Husdyrgødn.",
     144},
}};

// Builds the Kons column name, so "husdg_solgt" and "n" give f_sok_husdg_solgt_kg_n. The
// constructor and ComputeKons both go through here, which keeps the fields and the figures on the
// same names.
std::string Column(const std::string& stem, const char* nutrient) {
    return "f_sok_" + stem + "_kg_" + nutrient;
}

// The cast is needed because toupper is undefined for a negative char. "cu" becomes "Cu"; the
// format choices in the constructor compare against this spelling.
std::string Symbol(const char* nutrient) {
    std::string s = nutrient;
    s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// The Kons stem a Sum line's kind of goods adds to; null for the kinds that count nowhere.
const char* StemOfKind(int64_t kind) {
    if (kind < 20 || kind > 29) {
        return nullptr;
    }
    // Kinds come in pairs, the even one livestock manure and the odd one other organic manure.
    // Kind 25 gives (25 - 20) / 2 = 2, the start stock in soil, and being odd it takes
    // and_org_start_jord.
    const TQuantity& q = kQuantities[std::size_t((kind - 20) / 2)];
    return kind % 2 == 0 ? q.livestock : q.other;
}

bool IsEmpty(const Variant& v) {
    return v.IsNull();
}
// Reads null as zero. Where a missing figure must leave the whole line out instead, the callers
// test IsEmpty first.
double Num(const Variant& v) {
    return v.IsNull() ? 0.0 : v.AsFloat();
}

// Runs one statement with named parameters. The list should hold just the names the SQL uses,
// which is why HentBeholdninger adds the start stocks only in the branches that write them.
void Run(TDAODatabase& db, const std::string& sql,
         const std::vector<std::pair<std::string, Variant>>& params) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    for (const auto& [name, value] : params) {
        q.ParamByName(name).Value = value;
    }
    q.ExecSQL();
}

} // namespace

TdmSalgBeholdningOrganinskGoedning::TdmSalgBeholdningOrganinskGoedning(TDAODatabase& dbEvEjendom,
                                                                       TEvSession& session,
                                                                       TdmNormerHusdyr& husdyr,
                                                                       TdmNormerAndet& andet)
    : TRegistrationArea(dbEvEjendom, session, "SalgBeholdningOrganiskGoedning"), husdyr_(husdyr),
      andet_(andet), manures_("f_org_id", "f_org_niv_id", OrganicManureNormFields()) {
    // Comes before the handlers below, which save the dataset's existing handler and call it
    // without testing that there is one.
    WireDetail("tbl_salg_beh_org_goedn_detail", "sod");
    TClientDataSet& d = Detail.cds;
    TField& type =
        Design(d.AddField<TStringField>("lf_sod_type", 200, TFieldKind::fkLookup), "Type", 200, "", 10011);
    type.LookupDataSet = &husdyr_.NormOrganiskGoedning.cds;
    type.LookupKeyFields = "f_org_id";
    type.LookupResultField = "f_org_goedning";
    type.KeyFields = "f_sod_org_id";
    const std::array<const char*, 5> captions = {"Solgt, ton", "Beholdning, ton|Start",
                                                 "Beholdning, ton|Slut", "Jordbeholdning, ton|Start",
                                                 "Jordbeholdning, ton|Slut"};
    const std::array<const char*, 5> order = {"f_sod_solgt_mgd_ton", "f_sod_start_beholdn_ton",
                                              "f_sod_slut_beholdn_ton", "f_sod_start_jordbeholdn_ton",
                                              "f_sod_slut_jordbeholdn_ton"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        TField& q = Design(d.AddField<TFloatField>(order[i]), captions[i], 70, "####0,#", 1);
        q.ConstraintErrorMessage = "Der er ikke indtastet mængde/beholdning";
        // The five quantities share one rule, so a change in one of them can alter what is
        // required of the other four.
        q.OnChange = [this](TField&) { actCheckFelter(); };
    }
    for (const char* n : kNutrients) {
        const std::string sym = Symbol(n);
        const std::string format = sym == "K" || sym == "S"     ? "##0,##"
                                   : sym == "Cu" || sym == "Zn" ? "0,###"
                                                                : "#0,##";
        Design(d.AddField<TFloatField>(std::string("f_sod_kg_") + n + "_pr_ton"), "Indhold, kg pr ton|" + sym,
               60, format, 1)
            .OnChange = [this](TField&) {
            // A content typed by hand sets the level to 3. Restoring a line or copying a norm also
            // changes these fields, but must keep the level that came with the values.
            if (!Restoring() && !copying_) {
                Detail.cds.FieldByName("f_sod_niveau").SetAsInteger(3);
            }
        };
    }
    Design(d.AddField<TIntegerField>("f_sod_kg_n_pr_de"), "Kg N pr DE", 60, "###", 1).OnChange =
        [this](TField&) {
            if (!Restoring() && !copying_) {
                Detail.cds.FieldByName("f_sod_niveau").SetAsInteger(3);
            }
        };
    AddKeyAndPeriod(d, "sod");
    TField& org = d.AddField<TIntegerField>("f_sod_org_id");
    org.DisplayLabel = "Type ID";
    org.Visible = false;
    org.Required = true;
    org.ConstraintErrorMessage = "Der er ikke valgt type";
    // Choosing a type overwrites the contents with the norm's. During a restore that would replace
    // the line's own figures, so the copy is skipped then.
    org.OnChange = [this](TField&) {
        if (!Restoring()) {
            CopyNorm();
        }
    };
    TField& group = d.AddField<TIntegerField>("f_sod_goedningsgruppe");
    group.DisplayLabel = "Gødningsgruppe";
    group.Visible = false;
    Design(d.AddField<TIntegerField>("f_sod_niveau"), "Niveau", 10, "", 10000).Visible = false;
    TField& link = d.AddField<TIntegerField>("f_sod_opr_id");
    link.DisplayLabel = "Oprindelig ID";
    link.Visible = false;
    // The two effect percentages are calculated, not typed: OnCalcFields fills them from the norm
    // of the line's type, and DetailFieldLoss reads them to find the N lost.
    d.AddField<TIntegerField>("cf_sod_n_virkning_aar1_pct", TFieldKind::fkInternalCalc).Visible = false;
    d.AddField<TIntegerField>("cf_sod_n_virkning_aar2_pct", TFieldKind::fkInternalCalc).Visible = false;
    d.OnCalcFields = [this](TDataSet& ds) {
        if (const TNutrientNorms::TRow* row = manures_.Find(ds.FieldByName("f_sod_org_id").Value())) {
            ShowOrganicManureEffects(ds, "sod", *row);
        }
    };
    auto newRecord = d.OnNewRecord;
    d.OnNewRecord = [this, newRecord](TDataSet& ds) {
        newRecord(ds);
        // Zero marks a line that was not carried from an earlier period. HentBeholdninger looks
        // carried lines up by this link, so a line entered by hand is left alone by it.
        ds.FieldByName("f_sod_opr_id").SetAsInteger(0);
        actCheckFelter();
    };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        // The norms are loaded before the lines open, because OnCalcFields looks up each line's
        // type in them. They are loaded again at each opening, as the session may have changed
        // period in between.
        manures_.Load(husdyr_.NormOrganiskGoedning, session_);
    };
    d.AfterOpen = [this](TDataSet& ds) {
        if (!ds.IsEmpty()) {
            ds.First();
        }
        actCheckFelter();
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        closing(ds);
        // The reference figures take the sold livestock manure's field loss as the lines leave
        // the screen.
        if (SaetMarktabSolgt && !quiet_ && OfCurrentPeriod(Detail.cds)) {
            try {
                const Variant loss = DetailFieldLoss();
                // -1 says that no line had the figures for a loss, which the receiver can then
                // tell apart from a calculated loss of 0.
                SaetMarktabSolgt(loss.IsNull() ? -1.0 : loss.AsFloat());
            } catch (const std::exception& e) {
                session_.Dialogs.Fail(e.what());
            }
        }
    };
    d.AfterScroll = [this](TDataSet&) { actCheckFelter(); };

    WireSum(SalgBeholdningOrganiskGoedningSum, "tbl_salg_beh_org_goedn_sum", "sos");
    TClientDataSet& s = SalgBeholdningOrganiskGoedningSum.cds;
    TField& kind = Design(s.AddField<TStringField>("lf_sos_varetype", 200, TFieldKind::fkLookup), "Varetype",
                          200, "", 11);
    kind.LookupDataSet = &andet_.NormVaretype.cds;
    kind.LookupKeyFields = "f_var_id";
    kind.LookupResultField = "f_var_varetype";
    kind.KeyFields = "f_sos_var_id";
    Design(s.AddField<TIntegerField>("f_sos_solgt_mgd_ton"), "Mængde, ton", 60, "#####", 1);
    for (const char* n : kNutrients) {
        const std::string sym = Symbol(n);
        Design(s.AddField<TIntegerField>(std::string("f_sos_kg_") + n), "Indhold, kg|" + sym, 60,
               sym == "Cu" || sym == "Zn" ? "####" : "#####", 1);
    }
    Design(s.AddField<TIntegerField>("f_sos_kg_n_pr_de"), "Kg N pr DE", 60, "###", 1);
    Design(s.AddField<TFloatField>("f_UdnKrav"), "N udnyttelseskrav, %|1. år", 80, "###", 1);
    Design(s.AddField<TFloatField>("f_EftVirkKrav"), "N udnyttelseskrav, %|2. år", 80, "###", 1);
    AddKeyAndPeriod(s, "sos");
    TField& var = s.AddField<TIntegerField>("f_sos_var_id");
    var.DisplayLabel = "Varetype ID";
    var.Visible = false;
    var.Required = true;
    var.ConstraintErrorMessage = "Der er ikke valgt varetype";
    Design(s.AddField<TIntegerField>("f_sos_niveau"), "Niveau", 10, "", 10000).Visible = false;
    TField& sumLink = s.AddField<TIntegerField>("f_sos_opr_id");
    sumLink.DisplayLabel = "Oprindelig ID";
    sumLink.Visible = false;
    auto sumNew = s.OnNewRecord;
    s.OnNewRecord = [sumNew](TDataSet& ds) {
        sumNew(ds);
        ds.FieldByName("f_sos_opr_id").SetAsInteger(0);
    };
    // Only manure sold (kinds 20 and 21) has a receiver whose requirements count.
    s.AfterScroll = [this](TDataSet&) { LockRequirements(); };
    // Scrolling alone is not enough: a new kind on the same line can also change whether the
    // requirements may be edited.
    var.OnChange = [this](TField&) { LockRequirements(); };
    auto sumOpening = s.BeforeOpen;
    s.BeforeOpen = [this, sumOpening](TDataSet& ds) {
        sumOpening(ds);
        TNormTable& kinds = andet_.NormVaretype;
        // The table of kinds is closed first, so that it takes the session's period and the filter
        // on group 7 when it next opens.
        if (kinds.cds.Active()) {
            kinds.cds.Close();
        }
        kinds.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        kinds.cds.SetFilter("f_var_gruppenr = 7");
        kinds.cds.SetFiltered(true);
    };
    auto sumClosing = s.BeforeClose;
    s.BeforeClose = [this, sumClosing](TDataSet& ds) {
        TClientDataSet& kinds = andet_.NormVaretype.cds;
        if (kinds.Active()) {
            kinds.Close();
        }
        // The table of kinds belongs to andet_, not to this area, so the filter is taken off again
        // for its other users.
        kinds.SetFiltered(false);
        sumClosing(ds);
    };

    WireKons("tbl_salg_beh_org_goedn_kons", "sok");
    TClientDataSet& k = Kons.cds;
    for (const TQuantity& q : kQuantities) {
        for (bool livestock : {true, false}) {
            // Livestock columns start at the quantity's full tag and the others at its last two
            // digits: 111 and 11 for the start stock, 100 and 0 for the manure sold.
            int tag = livestock ? q.tag : (q.tag == 100 ? 0 : q.tag % 100);
            for (const char* n : kNutrients) {
                const std::string middle = livestock
                                               ? q.livestockCaption
                                               : (q.tag == 100 ? "Anden org. gødning" : "Anden org. gødn.");
                Design(k.AddField<TIntegerField>(Column(livestock ? q.livestock : q.other, n)),
                       std::string(q.caption) + "|" + middle + ", " + Symbol(n) + "|kg", 10, "", tag);
                // Only the first nutrient of a livestock block keeps the tag above 99. The
                // remaining six fall back to the plain one, for instance N with 133 and then P to
                // Zn with 33.
                tag = q.tag == 100 ? 0 : q.tag % 100;
            }
        }
    }
    Design(k.AddField<TFloatField>("f_sok_de_svarende_til_hsdgmgd"), "DE i afsat gødning|", 10,
           "#########0.#", 155);
    Design(k.AddField<TFloatField>("f_sok_de_start_beh"), "DE i gødn., Start beholdn.|", 10, "#########0.#",
           166);
    Design(k.AddField<TFloatField>("f_sok_de_slut_beh"), "DE i gødn., Slut beholdn.|", 10, "#########0.#",
           177);
    AddKeyAndPeriod(k, "sok");
    k.FieldByName("f_sok_per_id").Required = true;
    auto konsClosing = k.BeforeClose;
    k.BeforeClose = [this, konsClosing](TDataSet& ds) {
        konsClosing(ds);
        // The herd takes the DE of the manure sold as the totals leave the screen.
        if (SaetDEAfsat && !ds.IsEmpty() && OfCurrentPeriod(Kons.cds)) {
            try {
                SaetDEAfsat(Num(ds.FieldByName("f_sok_de_svarende_til_hsdgmgd").Value()));
            } catch (const std::exception& e) {
                session_.Dialogs.Fail(e.what());
            }
        }
    };

    qrySletBeholdningerPeriode.SetDatabase(&db_);
    qrySletBeholdningerPeriode.SetSQL(
        "UPDATE tbl_salg_beh_org_goedn_detail SET f_sod_opr_id = 0 WHERE f_sod_per_id = :par_per_id");
}

// Datasets that close during destruction must not call out to other areas. Dropping the Kons
// handler silences SaetDEAfsat, and clearing SaetMarktabSolgt makes the Detail's close handler
// skip its call. Both come before the Sum is stored.
TdmSalgBeholdningOrganinskGoedning::~TdmSalgBeholdningOrganinskGoedning() {
    Kons.cds.BeforeClose = nullptr;
    SaetMarktabSolgt = nullptr;
    StoreAsItStands(SalgBeholdningOrganiskGoedningSum.cds);
}

// Fills the current line from the norm of its type. A type without a norm leaves the line as it
// is, old contents included.
void TdmSalgBeholdningOrganinskGoedning::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* row = manures_.Find(d.FieldByName("f_sod_org_id").Value());
    if (!row) {
        return;
    }
    // Held for the whole copy, so that the change handlers of the contents do not set the level to
    // 3 while the norm's values are written.
    TFlag copying(copying_);
    CopyOrganicManureNorm(d, "sod", *row);
}

// Puts the norm's values back on the current line on request, replacing contents typed by hand. It
// does nothing when the line cannot be brought into edit.
void TdmSalgBeholdningOrganinskGoedning::actBasisVaerdi() {
    if (EditCurrentLine(Detail.cds)) {
        CopyNorm();
    }
}

// Applies the rule that a line needs at least one of its five quantities. It is run after opening,
// on scrolling, for a new line and on each change of a quantity, since the requirement is set on
// fields that all lines share.
void TdmSalgBeholdningOrganinskGoedning::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    RequireOneOfFive(d.FieldByName("f_sod_solgt_mgd_ton"), d.FieldByName("f_sod_start_beholdn_ton"),
                     d.FieldByName("f_sod_slut_beholdn_ton"), d.FieldByName("f_sod_slut_jordbeholdn_ton"),
                     d.FieldByName("f_sod_start_jordbeholdn_ton"));
}

void TdmSalgBeholdningOrganinskGoedning::LockRequirements() {
    TClientDataSet& s = SalgBeholdningOrganiskGoedningSum.cds;
    // A closed Sum or a line without a kind counts as not sold, so the three requirement fields
    // are then locked.
    const Variant kind = s.Active() ? s.FieldByName("f_sos_var_id").Value() : Variant();
    const bool sold = !kind.IsNull() && (kind.AsInt() == 20 || kind.AsInt() == 21);
    for (const char* name : {"f_sos_kg_n_pr_de", "f_UdnKrav", "f_EftVirkKrav"}) {
        TField& f = s.FieldByName(name);
        // The lock is kept in the field's Tag, starting from its present value, so whatever else
        // the tag carries has to survive both calls.
        f.Tag = sold ? UnlockFieldTag(f.Tag) : LockFieldTag(f.Tag);
    }
}

// Gives the N lost in the field from the manure sold, Detail and Sum together. ComputeKons is run
// for the marktab_ it leaves behind; the figures it returns are dropped here.
double TdmSalgBeholdningOrganinskGoedning::CurrentFieldLoss() {
    // Quiet until the lines are closed again: they hand nothing on.
    const TFlag quiet(quiet_);
    // The loss of the session's period, whichever period's lines were left open.
    LinesOfCurrentPeriod(true);
    WithOpened({&Detail.cds, &SalgBeholdningOrganiskGoedningSum.cds}, [this] { ComputeKons(); });
    return marktab_;
}

// Adds up the N that the buyer's crops do not use, for livestock manure only (group 1). The result
// stays null until a line has tonnes, N content and both effects, so no data differs from no loss.
// The close handler and ComputeKons both use it.
Variant TdmSalgBeholdningOrganinskGoedning::DetailFieldLoss() const {
    const TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return Variant();
    }
    const TField& fGroup = d.FieldByName("f_sod_goedningsgruppe");
    const TField& fSold = d.FieldByName("f_sod_solgt_mgd_ton");
    const TField& fN = d.FieldByName("f_sod_kg_n_pr_ton");
    const TField& fEffect1 = d.FieldByName("cf_sod_n_virkning_aar1_pct");
    const TField& fEffect2 = d.FieldByName("cf_sod_n_virkning_aar2_pct");
    Variant loss;
    for (const TRecord* r : d.ViewRecords()) {
        const Variant group = d.ValueOf(fGroup, *r);
        const Variant sold = d.ValueOf(fSold, *r);
        const Variant n = d.ValueOf(fN, *r);
        const Variant e1 = d.ValueOf(fEffect1, *r);
        const Variant e2 = d.ValueOf(fEffect2, *r);
        if (!group.IsNull() && group.AsInt() == 1 && !IsEmpty(sold) && !IsEmpty(n) && !IsEmpty(e1) &&
            !IsEmpty(e2)) {
            // 100 t with 5 kg N per t and effects of 60 and 10 percent lose 500 x 30 / 100 = 150
            // kg N. Num turns the null start value into 0 on the first line.
            loss = Variant::Float(Num(loss) + sold.AsFloat() * n.AsFloat() * (100 - e1.AsFloat() - e2.AsFloat()) / 100);
        }
    }
    return loss;
}

// Builds the totals from both kinds of lines: Detail gives tonnes times content, Sum gives kg
// entered directly. The two are gathered in separate maps by column name and joined at the end.
// The field loss is found along the way and left in marktab_ for CurrentFieldLoss.
TKonsFigures TdmSalgBeholdningOrganinskGoedning::ComputeKons() {
    std::map<std::string, double> detail;
    std::map<std::string, int64_t> sums;
    double de = 0;
    double fieldLoss = Num(DetailFieldLoss());
    const TClientDataSet& d = Detail.cds;
    const TField& fGroup = d.FieldByName("f_sod_goedningsgruppe");
    const TField& fSold = d.FieldByName("f_sod_solgt_mgd_ton");
    const TField& fN = d.FieldByName("f_sod_kg_n_pr_ton");
    const TField& fPerDE = d.FieldByName("f_sod_kg_n_pr_de");
    for (const TRecord* r : d.ViewRecords()) {
        const Variant group = d.ValueOf(fGroup, *r);
        // Group 1 is counted as livestock manure and group 2 as other organic manure. Lines with
        // another group, or none, add nothing to the totals.
        if (group.IsNull() || (group.AsInt() != 1 && group.AsInt() != 2)) {
            continue;
        }
        const bool livestock = group.AsInt() == 1;
        for (const TQuantity& q : kQuantities) {
            const Variant tonnes = d.ValueOf(d.FieldByName(q.field), *r);
            for (const char* n : kNutrients) {
                const Variant content =
                    d.ValueOf(d.FieldByName(std::string("f_sod_kg_") + n + "_pr_ton"), *r);
                if (!IsEmpty(tonnes) && !IsEmpty(content)) {
                    // 100 t with 4.5 kg per t adds 450 kg. The sum is kept as a fraction over all
                    // lines and made whole only at the end, so small amounts are not rounded away
                    // line by line.
                    detail[Column(livestock ? q.livestock : q.other, n)] +=
                        tonnes.AsFloat() * content.AsFloat();
                }
            }
        }
        const Variant sold = d.ValueOf(fSold, *r);
        const Variant n = d.ValueOf(fN, *r);
        const Variant perDE = d.ValueOf(fPerDE, *r);
        // A manure without N per DE binds no animal units.
        if (!IsEmpty(sold) && !IsEmpty(n) && !IsEmpty(perDE) && perDE.AsFloat() != 0) {
            // 100 t with 5 kg N per t is 500 kg N; at 100 kg N per DE that is 5 DE.
            de += sold.AsFloat() * n.AsFloat() / perDE.AsFloat();
        }
    }
    TClientDataSet& s = SalgBeholdningOrganiskGoedningSum.cds;
    // The totals need the Sum lines even if the screen has not opened them yet. A Sum opened here
    // stays open.
    if (!s.Active()) {
        s.Open();
    }
    const TField& fKind = s.FieldByName("f_sos_var_id");
    for (const TRecord* r : s.ViewRecords()) {
        const Variant kind = s.ValueOf(fKind, *r);
        const char* stem = kind.IsNull() ? nullptr : StemOfKind(kind.AsInt());
        if (!stem) {
            continue;
        }
        for (const char* n : kNutrients) {
            const Variant kg = s.ValueOf(s.FieldByName(std::string("f_sos_kg_") + n), *r);
            // The Sum holds whole kg, so these are added as integers and need no rounding.
            sums[Column(stem, n)] += kg.IsNull() ? 0 : kg.AsInt();
        }
        const Variant kgN = s.ValueOf(s.FieldByName("f_sos_kg_n"), *r);
        const Variant perDE = s.ValueOf(s.FieldByName("f_sos_kg_n_pr_de"), *r);
        if (!IsEmpty(kgN) && !IsEmpty(perDE) && perDE.AsFloat() != 0) {
            de += kgN.AsFloat() / perDE.AsFloat();
        }
        if (kind.AsInt() == 20 || kind.AsInt() == 21) {
            // Here the loss follows the receiver's requirements in place of the norm's effects:
            // 1000 kg N at 70 and 5 percent lose 250 kg. A blank requirement counts as 0 percent,
            // which makes more of the N a loss.
            fieldLoss += Num(kgN) *
                         (100 - Num(s.ValueOf(s.FieldByName("f_UdnKrav"), *r)) -
                          Num(s.ValueOf(s.FieldByName("f_EftVirkKrav"), *r))) /
                         100;
        }
    }
    TKonsFigures figures;
    std::map<std::string, int64_t> kons;
    for (const TQuantity& q : kQuantities) {
        for (const char* stem : {q.livestock, q.other}) {
            for (const char* n : kNutrients) {
                const std::string c = Column(stem, n);
                // The Detail's part is made whole before the Sum's kg are added, and the total
                // goes through KonsInteger once more. A column without lines is created as 0 by
                // the map, so each column gets a figure.
                const int64_t v = int64_t(KonsInteger(detail[c], c)) + sums[c];
                kons[c] = KonsInteger(double(v), c);
                figures.push_back({c, Figure(c, Variant::Int(kons[c]))});
            }
        }
    }
    // Start stocks in store and in soil, livestock and other manure alike, are put together. The
    // names must match the stems in kQuantities exactly, as a misspelt one would quietly read as 0
    // from the map.
    const double startN =
        double(kons[Column("husdg_start_beh", "n")] + kons[Column("and_org_start_beh", "n")] +
               kons[Column("husdg_start_jordb", "n")] + kons[Column("and_org_start_jord", "n")]);
    const double endN =
        double(kons[Column("husdg_slut_beh", "n")] + kons[Column("and_org_slut_beh", "n")] +
               kons[Column("husdg_slut_jordb", "n")] + kons[Column("and_org_slut_jord", "n")]);
    // Stocks are turned into DE at a flat 100 kg N each, so 12345 kg N gives 123.45 DE. The manure
    // sold uses the N per DE of its own lines.
    figures.push_back({"f_sok_de_start_beh", Figure("f_sok_de_start_beh", Variant::Float(startN / 100))});
    figures.push_back({"f_sok_de_slut_beh", Figure("f_sok_de_slut_beh", Variant::Float(endN / 100))});
    figures.push_back(
        {"f_sok_de_svarende_til_hsdgmgd", Figure("f_sok_de_svarende_til_hsdgmgd", Variant::Float(de))});
    marktab_ = fieldLoss;
    return figures;
}

// Clears only the link to the earlier period; the lines and their start stocks stay. From then on
// HentBeholdninger no longer sees them as carried lines.
void TdmSalgBeholdningOrganinskGoedning::SletBeholdningerPeriode(int periodeId) {
    qrySletBeholdningerPeriode.ParamByName("par_per_id").SetAsInteger(periodeId);
    qrySletBeholdningerPeriode.ExecSQL();
}

// Carries the end stocks of the previous period into periodeId as start stocks. It works on the
// tables directly, so edits on the screen are saved first and the lines are closed afterwards. It
// can be run again: a line already carried is found by its link and updated, not added twice.
void TdmSalgBeholdningOrganinskGoedning::HentBeholdninger(int periodeId, int forrigePeriodeId) {
    TClientDataSet& d = Detail.cds;
    if (d.Active()) {
        if (Editing(d)) {
            d.Post();
        }
        // Stops the transfer if a change was refused or is still pending, because the SQL below
        // would not see it and the close at the end could lose it.
        if (d.ChangeCount() > 0 && (d.ApplyUpdates(0) > 0 || d.ChangeCount() > 0)) {
            throw EDatabaseError("Linjerne kunne ikke gemmes før overførslen af beholdninger");
        }
    }
    std::string contents;
    for (const char* n : kNutrients) {
        contents += std::string(", f_sod_kg_") + n + "_pr_ton";
    }
    TDAOQuery previous;
    previous.SetDatabase(&db_);
    // The values are read back by position: p[0] is the id, p[2] and p[3] the end stocks in store
    // and soil, p[4] to p[6] N per DE, group and level, and the contents start at p[7]. A column
    // added before the contents shifts them all.
    previous.SetSQL("SELECT f_sod_id, f_sod_org_id, f_sod_slut_beholdn_ton, f_sod_slut_jordbeholdn_ton, "
                    "f_sod_kg_n_pr_de, f_sod_goedningsgruppe, f_sod_niveau" +
                    contents +
                    " FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :par_per_id ORDER BY f_sod_id");
    previous.ParamByName("par_per_id").SetAsInteger(forrigePeriodeId);
    previous.Open();
    // The previous lines are copied to memory and the query closed before writing starts, since
    // the updates and inserts go to the same table.
    std::vector<std::vector<Variant>> lines;
    for (previous.First(); !previous.Eof(); previous.Next()) {
        std::vector<Variant> row;
        for (int i = 0; i < previous.FieldCount(); ++i) {
            row.push_back(previous.Fields(i).Value());
        }
        lines.push_back(std::move(row));
    }
    previous.Close();
    std::string setContents, insertColumns, insertValues;
    for (const char* n : kNutrients) {
        setContents += std::string(", f_sod_kg_") + n + "_pr_ton = :par_" + n;
        insertColumns += std::string(", f_sod_kg_") + n + "_pr_ton";
        insertValues += std::string(", :par_") + n;
    }
    TDAOQuery carried;
    carried.SetDatabase(&db_);
    carried.SetSQL("SELECT COUNT(*) FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_opr_id = :par_opr_id "
                   "AND f_sod_per_id = :par_per_id");
    InTransaction(db_, [&] {
        for (const auto& p : lines) {
            // Stocks are counted in whole tonnes: 12.6 t arrives as 13 t, 2.5 t as 2 t.
            const Variant store = Variant::Int(Round(Num(p[2])));
            const Variant soil = Variant::Int(Round(Num(p[3])));
            // Tested after rounding, so an end stock of 0.4 t becomes 0 and is not carried, just
            // like an empty one.
            const bool stock = store.AsInt() > 0 || soil.AsInt() > 0;
            std::vector<std::pair<std::string, Variant>> values{
                {"par_opr_id", p[0]}, {"par_per_id", Variant::Int(periodeId)},
                {"par_org", p[1]},    {"par_perde", p[4]},
                {"par_group", p[5]},  {"par_niv", p[6]}};
            for (std::size_t i = 0; i < kNutrients.size(); ++i) {
                values.push_back({std::string("par_") + kNutrients[i], p[7 + i]});
            }
            carried.ParamByName("par_opr_id").Value = p[0];
            carried.ParamByName("par_per_id").SetAsInteger(periodeId);
            carried.Open();
            // A line counts as carried when it is in the new period and links to the id of this
            // previous line.
            const bool hasCarried = carried.Fields(0).AsInteger() > 0;
            carried.Close();
            const std::string common = "f_sod_org_id = :par_org, f_sod_kg_n_pr_de = :par_perde, "
                                       "f_sod_goedningsgruppe = :par_group, f_sod_niveau = :par_niv" +
                                       setContents;
            // A repeated transfer brings type, contents, group and level up to date along with
            // both stocks, so changes made to those on the carried line are overwritten. Its other
            // quantities, such as tonnes sold, are left as they are.
            if (hasCarried && stock) {
                values.push_back({"par_start", store});
                values.push_back({"par_start_jord", soil});
                Run(db_,
                    "UPDATE tbl_salg_beh_org_goedn_detail SET " + common +
                        ", f_sod_start_beholdn_ton = :par_start, f_sod_start_jordbeholdn_ton = "
                        ":par_start_jord "
                        "WHERE f_sod_opr_id = :par_opr_id AND f_sod_per_id = :par_per_id",
                    values);
            } else if (hasCarried) {
                // The previous stock is gone, but the line may hold sales or end stocks of its
                // own. It is therefore kept, with its start stocks emptied and its link set to 0,
                // which makes it an ordinary line.
                Run(db_,
                    "UPDATE tbl_salg_beh_org_goedn_detail SET " + common +
                        ", f_sod_start_beholdn_ton = NULL, f_sod_start_jordbeholdn_ton = NULL, f_sod_opr_id "
                        "= 0 "
                        "WHERE f_sod_opr_id = :par_opr_id AND f_sod_per_id = :par_per_id",
                    values);
            } else if (stock) {
                // The first transfer of this stock. par_opr_id stores the previous line's id, and
                // that link is what lets the next run update this line.
                values.push_back({"par_start", store});
                values.push_back({"par_start_jord", soil});
                Run(db_,
                    "INSERT INTO tbl_salg_beh_org_goedn_detail (f_sod_per_id, f_sod_org_id, "
                    "f_sod_kg_n_pr_de, "
                    "f_sod_goedningsgruppe, f_sod_niveau, f_sod_opr_id, f_sod_start_beholdn_ton, "
                    "f_sod_start_jordbeholdn_ton" +
                        insertColumns +
                        ") VALUES (:par_per_id, :par_org, :par_perde, :par_group, :par_niv, :par_opr_id, "
                        ":par_start, "
                        ":par_start_jord" +
                        insertValues + ")",
                    values);
            }
        }
    });
    // An open dataset would still show the lines from before the transfer. Once closed, it reads
    // the carried stocks at its next opening.
    if (d.Active()) {
        d.Close();
    }
}

} // namespace kv
