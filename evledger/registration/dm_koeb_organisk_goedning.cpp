// The area of organic manure bought.
#include "evledger/registration/dm_koeb_organisk_goedning.h"

#include <array>
#include <cctype>

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/organic_manure_norm.h"

namespace kv {

namespace {

// Turns bought organic manure into totals per nutrient, animal units and nitrogen lost in the
// field. The constructor wires columns and handlers, and dataset events drive the rest: choosing a
// manure copies its norm figures into the line, closing the lines hands on their loss, and closing
// the totals hands on the DE. Norms must be in manures_ before the lines are calculated, so they
// are loaded as the lines open. ComputeKons combines tonne lines with group lines and leaves the
// whole loss in marktab_. The flags quiet_ and copying_ keep handlers from reacting to the class's
// own work.
const std::array<const char*, 7> kNutrients = {"n", "p", "k", "mg", "s", "cu", "zn"};


// Raises just the first letter, so "cu" becomes "Cu". The cast matters because std::toupper is
// undefined for negative char values.
std::string Symbol(const char* nutrient) {
    std::string s = nutrient;
    s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// NULL counts as 0 here, so code that must tell a missing figure from a zero has to test IsNull
// first.
double Num(const Variant& v) {
    return v.IsNull() ? 0.0 : v.AsFloat();
}

} // namespace

TdmKoebOrganiskGoedning::TdmKoebOrganiskGoedning(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                 TdmNormerHusdyr& husdyr)
    : TRegistrationArea(dbEvEjendom, session, "KoebBeholdningOrganiskGoedning"), husdyr_(husdyr),
      manures_("f_org_id", "f_org_niv_id", OrganicManureNormFields()) {
    WireDetail("tbl_koeb_organisk_goedning_detail", "kod");
    TClientDataSet& d = Detail.cds;
    TField& type = Design(d.AddField<TStringField>("lf_kod_organiskgoedning", 40, TFieldKind::fkLookup),
                          "Type", 200, "", 10011);
    type.LookupDataSet = &husdyr_.NormOrganiskGoedning.cds;
    type.LookupKeyFields = "f_org_id";
    type.LookupResultField = "f_org_goedning";
    type.KeyFields = "f_kod_org_id";
    TField& bought =
        Design(d.AddField<TFloatField>("f_kod_indkoebt_maengde_ton"), "Købt, ton", 70, "#####,#", 1);
    bought.Required = true;
    bought.ConstraintErrorMessage = "Der er ikke indtastet mængde";
    // The column name is built from the lower-case symbol, as in f_kod_kg_cu_pr_ton. ComputeKons
    // builds the same names from kNutrients, so a changed spelling must match the table in both
    // places.
    for (const char* n : kNutrients) {
        const std::string sym = Symbol(n);
        const std::string format = sym == "K" || sym == "S"     ? "##0,##"
                                   : sym == "Cu" || sym == "Zn" ? "#,###"
                                                                : "##,##";
        Design(d.AddField<TFloatField>(std::string("f_kod_kg_") + n + "_pr_ton"), "Indhold, kg pr ton|" + sym,
               60, format, 1)
            .OnChange = [this](TField&) {
            // A content typed by the user moves the line to level 3. Without the copying_ test,
            // figures written by CopyNorm would be taken for typed ones.
            if (!Restoring() && !copying_) {
                Detail.cds.FieldByName("f_kod_niveau").SetAsInteger(3);
            }
        };
    }
    Design(d.AddField<TIntegerField>("f_kod_kg_n_pr_de"), "Kg N pr DE", 60, "###", 1);
    AddKeyAndPeriod(d, "kod");
    TField& org = d.AddField<TIntegerField>("f_kod_org_id");
    org.DisplayLabel = "Type ID";
    org.Visible = false;
    org.Required = true;
    org.OnChange = [this](TField&) {
        // While old values are being restored the norm is not copied, as it would overwrite the
        // contents being put back.
        if (!Restoring()) {
            CopyNorm();
        }
    };
    d.AddField<TIntegerField>("f_kod_goedningsgruppe").Visible = false;
    TField& level = Design(d.AddField<TIntegerField>("f_kod_niveau"), "Niveau", 10, "", 10000);
    level.Visible = false;
    level.Required = true;
    d.AddField<TIntegerField>("cf_kod_n_virkning_aar1_pct", TFieldKind::fkInternalCalc).Visible = false;
    d.AddField<TIntegerField>("cf_kod_n_virkning_aar2_pct", TFieldKind::fkInternalCalc).Visible = false;
    // A manure that is not found gets no percentages here, and DetailFieldLoss leaves out lines
    // where either percentage is NULL.
    d.OnCalcFields = [this](TDataSet& ds) {
        if (const TNutrientNorms::TRow* row = manures_.Find(ds.FieldByName("f_kod_org_id").Value())) {
            ShowOrganicManureEffects(ds, "kod", *row);
        }
    };
    // The handler already in place is kept and run first, so its defaults for a new line are not
    // lost; level 1 is then set on top.
    auto newRecord = d.OnNewRecord;
    d.OnNewRecord = [newRecord](TDataSet& ds) {
        newRecord(ds);
        ds.FieldByName("f_kod_niveau").SetAsInteger(1);
    };
    // The norms are loaded before the records are read, because OnCalcFields looks each line's
    // manure up in manures_.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        manures_.Load(husdyr_.NormOrganiskGoedning, session_);
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        closing(ds);
        // The reference figures take the lines' field loss as the lines leave the screen.
        if (SaetMarktabIndkoebtOrg && !quiet_ && OfCurrentPeriod(Detail.cds)) {
            try {
                const Variant loss = DetailFieldLoss();
                SaetMarktabIndkoebtOrg(loss.IsNull() ? -1.0 : loss.AsFloat());
            } catch (const std::exception& e) {
                // A failure in the receiver is shown to the user and stops here, so it does not
                // break off the closing of the lines.
                session_.Dialogs.Fail(e.what());
            }
        }
    };

    WireSum(KoebBeholdningOrganiskGoedningSum, "tbl_koeb_organisk_goedning_sum", "kos");
    TClientDataSet& s = KoebBeholdningOrganiskGoedningSum.cds;
    TField& group =
        Design(s.AddField<TStringField>("lf_kos_goedning", 40, TFieldKind::fkLookup), "Type", 200, "", 11);
    group.LookupDataSet = &husdyr_.NormGoedningsgruppe.cds;
    group.LookupKeyFields = "f_gdg_id";
    group.LookupResultField = "f_gdg_goedningsgruppe";
    group.KeyFields = "f_kos_gdg_id";
    Design(s.AddField<TIntegerField>("f_kos_indkoebt_maengde_ton"), "Mængde, ton", 60, "#####", 1);
    for (const char* n : kNutrients) {
        const std::string sym = Symbol(n);
        Design(s.AddField<TIntegerField>(std::string("f_kos_kg_") + n), "Indkøbt, kg|" + sym, 60,
               sym == "Cu" || sym == "Zn" ? "####" : "#####", 1);
    }
    Design(s.AddField<TIntegerField>("f_kos_kg_n_pr_de"), "Kg N pr DE", 60, "###", 1);
    Design(s.AddField<TFloatField>("f_UdnKrav"), "N udnyttelseskrav, %| 1. år", 80, "###", 1);
    Design(s.AddField<TFloatField>("f_EftVirkKrav"), "N udnyttelseskrav, %| 2. år", 80, "###", 1);
    AddKeyAndPeriod(s, "kos");
    TField& gdg = s.AddField<TIntegerField>("f_kos_gdg_id");
    gdg.DisplayLabel = "Gødningsgruppe ID";
    gdg.Visible = false;
    gdg.Required = true;
    gdg.ConstraintErrorMessage = "Der er ikke angivet type";
    Design(s.AddField<TIntegerField>("f_kos_niveau"), "Niveau", 10, "", 10000).Visible = false;

    WireKons("tbl_koeb_organisk_goedning_kons", "kok");
    TClientDataSet& k = Kons.cds;
    // The first nutrient column takes the starting tag and the rest take 0. The second group below
    // works the same way, with 122 first and then 22.
    int tag = 100;
    for (const char* n : kNutrients) {
        Design(k.AddField<TIntegerField>(std::string("f_kok_husdg_kg_") + n),
               "Modt. husdyrgødning    |" + Symbol(n) + "|kg", 10, "", tag);
        tag = 0;
    }
    Design(k.AddField<TFloatField>("f_kok_de_svarende_til_hsdgmgd"), "DE i modt. gødning|", 10,
           "#########0.0", 111);
    tag = 122;
    for (const char* n : kNutrients) {
        Design(k.AddField<TIntegerField>(std::string("f_kok_anden_org_goedn_kg_") + n),
               "Anden organisk gødn.    |" + Symbol(n) + "|kg", 10, "", tag);
        tag = 22;
    }
    AddKeyAndPeriod(k, "kok");
    k.FieldByName("f_kok_per_id").Required = true;
    auto konsClosing = k.BeforeClose;
    k.BeforeClose = [this, konsClosing](TDataSet& ds) {
        konsClosing(ds);
        // The herd takes the DE of the manure received as the totals leave the screen.
        if (SaetDEModtaget && !ds.IsEmpty() && OfCurrentPeriod(Kons.cds)) {
            try {
                SaetDEModtaget(Num(ds.FieldByName("f_kok_de_svarende_til_hsdgmgd").Value()));
            } catch (const std::exception& e) {
                session_.Dialogs.Fail(e.what());
            }
        }
    };
}

TdmKoebOrganiskGoedning::~TdmKoebOrganiskGoedning() {
    // Kons belongs to the base class and outlives this class's own members. Its handler uses
    // SaetDEModtaget, so it is taken off before that member is destroyed.
    Kons.cds.BeforeClose = nullptr;
    SaetMarktabIndkoebtOrg = nullptr;
    StoreAsItStands(KoebBeholdningOrganiskGoedningSum.cds);
}

// A manure type without a norm row leaves the line as it stands, including contents copied from an
// earlier type.
void TdmKoebOrganiskGoedning::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* row = manures_.Find(d.FieldByName("f_kod_org_id").Value());
    if (!row) {
        return;
    }
    // Must be set before the copy starts, since the content columns' OnChange handlers read it.
    TFlag copying(copying_);
    CopyOrganicManureNorm(d, "kod", *row);
}

// Copies the norm again although the type is unchanged, which replaces contents the user has
// typed.
void TdmKoebOrganiskGoedning::actBasisVaerdi() {
    if (EditCurrentLine(Detail.cds)) {
        CopyNorm();
    }
}

double TdmKoebOrganiskGoedning::CurrentFieldLoss() {
    // Quiet until the lines are closed again: they hand nothing on.
    const TFlag quiet(quiet_);
    // The loss of the session's period, whichever period's lines were left open.
    LinesOfCurrentPeriod(true);
    // The figures returned by ComputeKons are dropped; what is wanted is marktab_, which
    // MarktabIndkoebtGoedning then also returns.
    WithOpened({&Detail.cds, &KoebBeholdningOrganiskGoedningSum.cds}, [this] { ComputeKons(); });
    return marktab_;
}

Variant TdmKoebOrganiskGoedning::DetailFieldLoss() const {
    const TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return Variant();
    }
    const TField& fBought = d.FieldByName("f_kod_indkoebt_maengde_ton");
    const TField& fN = d.FieldByName("f_kod_kg_n_pr_ton");
    const TField& fEffect1 = d.FieldByName("cf_kod_n_virkning_aar1_pct");
    const TField& fEffect2 = d.FieldByName("cf_kod_n_virkning_aar2_pct");
    Variant loss;
    // Every line counts, whatever its group.
    for (const TRecord* r : d.ViewRecords()) {
        const Variant bought = d.ValueOf(fBought, *r);
        const Variant n = d.ValueOf(fN, *r);
        const Variant e1 = d.ValueOf(fEffect1, *r);
        const Variant e2 = d.ValueOf(fEffect2, *r);
        if (!bought.IsNull() && !n.IsNull() && !e1.IsNull() && !e2.IsNull()) {
            // The share of N not covered by the two years' effects: 100 tonnes at 5 kg with
            // effects of 70 and 10 lose 500 * 20 / 100 = 100 kg. Num makes the first addition
            // start from 0, while loss stays NULL until a line has all four operands.
            loss = Variant::Float(Num(loss) + bought.AsFloat() * n.AsFloat() * (100 - e1.AsFloat() - e2.AsFloat()) / 100);
        }
    }
    return loss;
}

TKonsFigures TdmKoebOrganiskGoedning::ComputeKons() {
    std::array<std::array<double, 7>, 2> detail{};
    std::array<std::array<int64_t, 7>, 2> sums{};
    double de = 0;
    // Taken before the group filter below, so lines outside groups 1 and 2 still count in the loss
    // though not in the nutrient totals.
    double fieldLoss = Num(DetailFieldLoss());
    const TClientDataSet& d = Detail.cds;
    const TField& fBought = d.FieldByName("f_kod_indkoebt_maengde_ton");
    const TField& fN = d.FieldByName("f_kod_kg_n_pr_ton");
    const TField& fPerDE = d.FieldByName("f_kod_kg_n_pr_de");
    for (const TRecord* r : d.ViewRecords()) {
        const Variant bought = d.ValueOf(fBought, *r);
        const Variant n = d.ValueOf(fN, *r);
        const Variant group = d.ValueOf(d.FieldByName("f_kod_goedningsgruppe"), *r);
        // Group 1 is totalled as livestock manure and group 2 as other organic manure. The check
        // also keeps the index group - 1 within the two rows.
        if (group.IsNull() || (group.AsInt() != 1 && group.AsInt() != 2)) {
            continue;
        }
        for (std::size_t i = 0; i < kNutrients.size(); ++i) {
            const Variant c =
                d.ValueOf(d.FieldByName(std::string("f_kod_kg_") + kNutrients[i] + "_pr_ton"), *r);
            if (!bought.IsNull() && !c.IsNull()) {
                detail[std::size_t(group.AsInt() - 1)][i] += bought.AsFloat() * c.AsFloat();
            }
        }
        // A manure without N per DE binds no animal units.
        const Variant perDE = d.ValueOf(fPerDE, *r);
        // Kg N divided by kg N per DE: 20 tonnes at 5 kg with 100 kg per DE add 1 DE. Lines of
        // both groups add to the same figure.
        if (!bought.IsNull() && !n.IsNull() && !perDE.IsNull() && perDE.AsFloat() != 0) {
            de += bought.AsFloat() * n.AsFloat() / perDE.AsFloat();
        }
    }
    TClientDataSet& s = KoebBeholdningOrganiskGoedningSum.cds;
    // The group lines are opened if needed and are not closed again here; CurrentFieldLoss names
    // them in WithOpened for that reason.
    if (!s.Active()) {
        s.Open();
    }
    for (const TRecord* r : s.ViewRecords()) {
        // A Sum line belongs to the group it names.
        const Variant group = s.ValueOf(s.FieldByName("f_kos_gdg_id"), *r);
        if (group.IsNull() || (group.AsInt() != 1 && group.AsInt() != 2)) {
            continue;
        }
        for (std::size_t i = 0; i < kNutrients.size(); ++i) {
            const Variant kg = s.ValueOf(s.FieldByName(std::string("f_kos_kg_") + kNutrients[i]), *r);
            sums[std::size_t(group.AsInt() - 1)][i] += kg.IsNull() ? 0 : kg.AsInt();
        }
        const Variant kgN = s.ValueOf(s.FieldByName("f_kos_kg_n"), *r);
        const Variant perDE = s.ValueOf(s.FieldByName("f_kos_kg_n_pr_de"), *r);
        if (!kgN.IsNull() && !perDE.IsNull() && perDE.AsFloat() != 0) {
            de += kgN.AsFloat() / perDE.AsFloat();
        }
        // A missing requirement counts as 0, so more of the N is lost, where a Detail line lacking
        // a percentage is left out. With 1000 kg and requirements of 60 and 10, 300 kg are lost.
        fieldLoss += Num(kgN) *
                     (100 - Num(s.ValueOf(s.FieldByName("f_UdnKrav"), *r)) -
                      Num(s.ValueOf(s.FieldByName("f_EftVirkKrav"), *r))) /
                     100;
    }
    TKonsFigures figures;
    for (std::size_t g = 0; g < 2; ++g) {
        for (std::size_t i = 0; i < kNutrients.size(); ++i) {
            const std::string c =
                std::string(g == 0 ? "f_kok_husdg_kg_" : "f_kok_anden_org_goedn_kg_") + kNutrients[i];
            // The tonne lines' total is made whole before the group lines' kg are added, and the
            // result goes through KonsInteger again for the same column.
            const int64_t v = int64_t(KonsInteger(detail[g][i], c)) + sums[g][i];
            figures.push_back({c, Figure(c, Variant::Int(KonsInteger(double(v), c)))});
        }
    }
    figures.push_back(
        {"f_kok_de_svarende_til_hsdgmgd", Figure("f_kok_de_svarende_til_hsdgmgd", Variant::Float(de))});
    // Set last, so an exception earlier in the computation leaves the previous loss in place.
    marktab_ = fieldLoss;
    return figures;
}

} // namespace kv
