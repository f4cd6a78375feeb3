// The livestock area: the herd's lines, their animal units and the period's totals.
#include "evledger/registration/dm_besaetning.h"

#include <cctype>
#include <tuple>

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/shell/dataset_helpers.h"
#include "evledger/shell/field_rules.h"
#include "evledger/shell/field_tags.h"
#include "platform/dao/dao_database.h"
#include "platform/dataset/database_error.h"

namespace kv {

namespace {

// The animal type's norm values, in the order the cache holds them.
enum : std::size_t {
    // These are positions in a cached row's pcts, and they must follow the order in which
    // TypeFields lists its columns. Nine single values take positions 0 to 8, the seven nutrients
    // per DE start at 9 and the seven percentages at 16, so a row holds 23 values. A column added
    // in one place but not the other shifts each value after it.
    kCategory,
    kCalcType,
    kAnimalsPerDE,
    kStdEntry,
    kStdExit,
    kK1,
    kK2,
    kK3,
    kFePerDE,
    kKgPerDE,            // 7 nutrients ex animal, kg per DE
    kPct = kKgPerDE + 7, // 7 nutrients, % of live weight
};
// The stable system's.
enum : std::size_t { kLossPct, kManureId, kEffect1, kEffect2 };
// The manure type's.
enum : std::size_t { kKgNPerDE, kManureName };

// ComputeKons compares these ids with the type's category to split the DE. An id outside the
// three, or a line without a known type, counts under "andet".
constexpr int kCattle = 257;
constexpr int kPigs = 258;
constexpr int kPoultry = 259;
// The calculation type picks the formula in BeregnAntalDE. With a value other than these three the
// DE field is left as it stands.
constexpr int kTypeCount = 268;   // "1": DE from the count alone
constexpr int kTypeWeights = 269; // "2": DE from entry and exit weight
constexpr int kTypeFeed = 253;    // "3": DE from the feed units of the growth
// The largest 32-bit signed integer. The pasture field's OnChange turns it into an empty field, so
// it is not taken for a percentage.
constexpr int32_t kMissingInt = 2147483647;

// The order is shared: kKgPerDE + i, kPct + i and the arrays in ComputeKons use the same index i,
// and the field names are built from these texts. A new order here needs the norm columns to
// follow, which they do as long as TypeFields loops over this list.
const char* const kNutrients[] = {"n", "p", "k", "mg", "s", "cu", "zn"};

// Builds the column list for the animal type cache. The list's order decides which position each
// value gets, so it has to match the first enum above.
std::vector<std::string> TypeFields() {
    std::vector<std::string> f{"f_hsa_tek_kategori_id",
                               "f_hsa_tek_type_id",
                               "f_hsa_antal_de_pr_dyr",
                               "f_hsa_standard_indg_vaegt_kg",
                               "f_hsa_standard_afg_vaegt_kg",
                               "f_hsa_konstant_1",
                               "f_hsa_konstant_2",
                               "f_hsa_konstant_3",
                               "f_hsa_fe_pr_de"};
    for (const char* n : kNutrients) {
        f.push_back(std::string("f_hsa_kg_") + n + "_pr_de_ab_dyr");
    }
    for (const char* n : kNutrients) {
        f.push_back(std::string("f_hsa_") + n + "_pct");
    }
    return f;
}

// A stored real of an older file may hold the missing-value marker: it counts as empty.
bool Missing(const Variant& v) {
    // The null test comes first, so that AsFloat is not asked of an empty value. The limit is a
    // huge negative number rather than an exact one, so a marker that is slightly off after
    // conversion is still caught, while ordinary negative figures pass as values.
    return v.IsNull() || v.AsFloat() <= -1e124;
}
// For sums, where an empty figure should add nothing. Code that has to tell empty from 0 asks
// Missing first.
double Num(const Variant& v) {
    return Missing(v) ? 0.0 : v.AsFloat();
}

// The caller chooses what an empty value becomes. The callers here pass 0, which matches none of
// the category or calculation type constants and so leads to the default branch.
int IntOf(const Variant& v, int none) {
    return v.IsNull() ? none : int(v.AsInt());
}

// The rows of a query with its parameters bound by name.
std::vector<std::vector<Variant>> Rows(TDAOQuery& q,
                                       const std::vector<std::pair<std::string, Variant>>& params) {
    // The member queries are used again and again. One that is still open is closed first, so that
    // the new parameter values take effect when it opens below.
    if (q.Active()) {
        q.Close();
    }
    for (const auto& [name, value] : params) {
        q.ParamByName(name).Value = value;
    }
    q.Open();
    std::vector<std::vector<Variant>> rows;
    // The values are copied out by column position, so callers index a row by the order of the
    // SELECT list. The query can then be closed before the caller works on the rows, and other
    // statements may run in between.
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<Variant> row;
        for (int i = 0; i < q.FieldCount(); ++i) {
            row.push_back(q.Fields(i).Value());
        }
        rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// Executes one statement that returns no rows. Each name in params has to occur in the SQL, since
// it is looked up with ParamByName; callers therefore add a value only for the statements that
// mention it.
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

// The column lists given to stables_ and manures_ follow the second and third enum in the same way
// as TypeFields follows the first. Each cache also gets a level column, which is read back as the
// row's level and copied to f_bed_niveau.
TdmBesaetning::TdmBesaetning(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer)
    : TRegistrationArea(dbEvEjendom, session, "Besaetning"), normer_(normer),
      types_("f_hsa_id", "f_hsa_niv_id", TypeFields()),
      stables_("f_sta_id", "f_sta_niv_id",
               {"f_sta_stald_lager_tab_pct", "f_sta_org_id", "f_sta_n_virkning_aar1_pct",
                "f_sta_n_virkning_aar2_pct"}),
      manures_("f_org_id", "f_org_niv_id", {"f_org_kg_n_pr_de", "f_org_goedning"}) {
    WireDetail("tbl_besaetning_detail", "bed");
    TClientDataSet& d = Detail.cds;
    // The line stores only the id in f_bed_hsa_id; the name shown is looked up in the norm table
    // by that id. The table therefore has to be open while lines are on screen, which BeforeOpen
    // sees to through LoadNorms.
    TField& art =
        Design(d.AddField<TStringField>("lf_bed_husdyrart", 50, TFieldKind::fkLookup), "Art", 200, "", 10011);
    art.LookupDataSet = &normer_.NormHusdyrart.cds;
    art.LookupKeyFields = "f_hsa_id";
    art.LookupResultField = "f_hsa_husdyrart";
    art.KeyFields = "f_bed_hsa_id";
    // The choice list comes from the table of stable systems for livestock, while the figures for
    // a chosen system come from the stables_ cache, which is loaded from NormStaldsystem. Both are
    // keyed by the stable system's id.
    TField& stald = Design(d.AddField<TStringField>("lf_bed_staldsystem", 50, TFieldKind::fkLookup),
                           "Staldsystem", 200, "", 11);
    stald.LookupDataSet = &normer_.NormHusdyrStaldsystemBesaetning.cds;
    stald.LookupKeyFields = "f_sta_id";
    stald.LookupResultField = "f_sta_staldsystem";
    stald.KeyFields = "f_bed_sta_id";
    TField& count =
        Design(d.AddField<TFloatField>("f_bed_ant_aarsdyr_el_dyr_prod"), "Antal", 55, "######,#", 1);
    count.Required = true;
    count.ConstraintErrorMessage = "Antal skal være udfyldt";
    // Required is not set here for the two weights, because it depends on the animal type.
    // actCheckFelter switches it on and off, and the message is used while it is on.
    TField& entry =
        Design(d.AddField<TFloatField>("f_bed_indgangsvaegt_kg"), "Vægt, kg|Indgang", 60, "####,##", 1);
    entry.ConstraintErrorMessage = "Indgangsvægt skal oplyses";
    TField& exit =
        Design(d.AddField<TFloatField>("f_bed_afgangsvaegt_kg"), "Vægt, kg|Afgang", 60, "####,##", 1);
    exit.ConstraintErrorMessage = "Afgangsvægt skal oplyses";
    TField& pasture =
        Design(d.AddField<TIntegerField>("f_bed_andel_aar_paa_graes_pct"), "Tid på græs, %", 80, "###", 1);
    // A share of the year: the format's three digits would let 101 to 999 in.
    pasture.MinValue = 0;
    pasture.MaxValue = 100;
    Design(d.AddField<TFloatField>("f_bed_antal_de"), "Antal DE", 50, "####,#", 1);
    Design(d.AddField<TStringField>("f_bed_husdyrgoedningstype", 50), "Husdyrgødning", 150, "", 1000001);
    TField& loss = Design(d.AddField<TFloatField>("f_bed_stald_lagertab_pct_af_n"),
                          "Stald- og lagertab|% af N", 90, "##,#", 1);
    Design(d.AddField<TFloatField>("f_bed_antal_dyr_per_start"), "Start periode|Antal", 60, "######,#", 1);
    Design(d.AddField<TFloatField>("f_bed_gns_vaegt_per_start_kg"), "Start periode|Gns. vægt, kg", 75,
           "####,#", 1);
    Design(d.AddField<TFloatField>("f_bed_antal_dyr_per_slut"), "Slut periode|Antal", 60, "######,#", 1);
    Design(d.AddField<TFloatField>("f_bed_gns_vaegt_per_slut_kg"), "Slut periode|Gns. vægt, kg", 75, "####,#",
           1);
    // The level tells where the line's figures come from. Choosing a type or stable system copies
    // the norm row's level, actBasisVaerdi sets 1, and a change to a weight or to the loss
    // percentage sets 3.
    Design(d.AddField<TIntegerField>("f_bed_niveau"), "Niveau", 10, "", 10000).Visible = false;
    AddKeyAndPeriod(d, "bed");
    TField& type = d.AddField<TIntegerField>("f_bed_hsa_id");
    type.DisplayLabel = "Husdyrart ID";
    type.Visible = false;
    type.Required = true;
    type.ConstraintErrorMessage = "Husdyrart skal være udfyldt";
    TField& system = d.AddField<TIntegerField>("f_bed_sta_id");
    system.DisplayLabel = "Staldsystem ID";
    system.Visible = false;
    system.Required = true;
    system.ConstraintErrorMessage = "Staldsystem skal være udfyldt";
    TField& link = d.AddField<TIntegerField>("f_bed_opr_id");
    link.DisplayLabel = "Oprindelig ID";
    link.Visible = false;
    // Internally calculated fields are stored with the record in a client dataset, and that is
    // what lets the aggregates below sum them. Ordinary calculated fields cannot be used in an
    // aggregate expression.
    for (const char* n : kNutrients) {
        Design(d.AddField<TFloatField>(std::string("cf_bed_kg_") + n + "_pr_de_ab_dyr",
                                       TFieldKind::fkInternalCalc),
               "", 10, "####0,###", 0)
            .Visible = false;
    }
    for (const char* name : {"cf_bed_kg_n_pr_de", "cf_bed_konstant1", "cf_bed_konstant2", "cf_bed_konstant3",
                             "cf_bed_FE_pr_DE"}) {
        d.AddField<TFloatField>(name, TFieldKind::fkInternalCalc).Visible = false;
    }
    for (const char* name : {"cf_bed_n_virkning_aar1_pct", "cf_bed_n_virkning_aar2_pct"}) {
        d.AddField<TIntegerField>(name, TFieldKind::fkInternalCalc).Visible = false;
    }
    // With automatic calculation off, editing a field does not by itself run OnCalcFields.
    // AnimalTypeChosen and StableSystemChosen therefore call FillNormFields themselves after the
    // id has changed.
    d.AutoCalcFields = false;

    // Nitrogen lost in stable and store, in kg. A line with 10 DE, 100 kg N per DE and a loss of
    // 12 % gives 10 * 12 * 100 / 100 = 120 kg.
    AddAggregate(d, "agStaldLagertab",
                 "sum(f_bed_antal_de * f_bed_stald_lagertab_pct_af_n * cf_bed_kg_n_pr_de_ab_dyr / 100)");
    // Takes what is left after the stable and store loss, and of that the share that has no effect
    // in year 1 or 2. With 10 DE, 100 kg N per DE, a 12 % loss and effects of 60 % and 10 %, 880
    // kg remain and 30 % of them, 264 kg, are counted.
    AddAggregate(
        d, "agMarktabHusdyrgoedning",
        "sum( f_bed_antal_de * cf_bed_kg_n_pr_de_ab_dyr * ( 100 - f_bed_stald_lagertab_pct_af_n ) / 100 * "
        "( 100 - cf_bed_n_virkning_aar1_pct - cf_bed_n_virkning_aar2_pct ) / 100 )");
    AddAggregate(d, "agNVirkning",
                 "100 - sum( cf_bed_n_virkning_aar1_pct ) - sum ( cf_bed_n_virkning_aar2_pct )");
    AddAggregate(d, "agStaldLager",
                 "sum( f_bed_antal_de *f_bed_stald_lagertab_pct_af_n *cf_bed_kg_n_pr_de_ab_dyr / 100)");
    AddAggregate(d, "LagertabN", "sum(f_bed_stald_lagertab_pct_af_n )");
    AddAggregate(d, "AbDyr", "sum(cf_bed_kg_n_pr_de_ab_dyr ) ");
    for (const char* n : kNutrients) {
        std::string upper = n;
        // Only the first letter is raised, so "mg" gives agKgMgAbDE. The aggregate is found by
        // this exact name.
        upper[0] = char(std::toupper(static_cast<unsigned char>(upper[0])));
        AddAggregate(d, "agKg" + upper + "AbDE",
                     std::string("sum(cf_bed_kg_") + n + "_pr_de_ab_dyr*f_bed_antal_de)");
    }

    // Nothing is derived while Restoring() holds. Otherwise setting the id would clear the stable
    // system and put the norm weights over the line's own values.
    type.OnChange = [this](TField&) {
        if (!Restoring()) {
            AnimalTypeChosen();
        }
    };
    system.OnChange = [this](TField&) {
        if (!Restoring()) {
            StableSystemChosen();
        }
    };
    count.OnChange = [this](TField&) {
        if (!Restoring()) {
            BeregnAntalDE();
            actCheckFelter();
        }
    };
    // A weight changes the DE and also marks the line as level 3. Code that writes norm weights
    // fires this handler too, and so has to set the level it wants afterwards.
    for (TField* w : {&entry, &exit}) {
        w->OnChange = [this](TField&) {
            if (!Restoring()) {
                BeregnAntalDE();
                Detail.cds.FieldByName("f_bed_niveau").SetAsInteger(3);
            }
        };
    }
    loss.OnChange = [this](TField&) {
        if (!Restoring()) {
            Detail.cds.FieldByName("f_bed_niveau").SetAsInteger(3);
        }
    };
    // Clear changes the field and so may fire this handler again. The IsNull test ends that second
    // call before AsInteger is read.
    pasture.OnChange = [](TField& f) {
        if (!f.IsNull() && f.AsInteger() == kMissingInt) {
            f.Clear();
        }
    };

    auto newRecord = d.OnNewRecord;
    // The handler already on the dataset runs first and is extended, not replaced. An origin id of
    // 0 means that the line was not carried over from a line of the previous period.
    d.OnNewRecord = [this, newRecord](TDataSet& ds) {
        newRecord(ds);
        ds.FieldByName("f_bed_opr_id").SetAsInteger(0);
        actCheckFelter();
    };
    d.OnCalcFields = [this](TDataSet& ds) { FillNormFields(ds); };
    // An exception thrown in BeforePost stops the post, so the row stays in edit mode and the user
    // can fill in what is missing.
    d.BeforePost = [this](TDataSet& ds) { CheckStockPairs(ds); };
    auto opening = d.BeforeOpen;
    // Loading the norms opens other datasets. The flag makes an open request that comes back here
    // meanwhile return at once instead of loading the norms a second time. It is reset on failure
    // as well, or the next attempt would skip the loading.
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        if (opening_) {
            return;
        }
        opening_ = true;
        try {
            opening(ds);
            LoadNorms();
        } catch (...) {
            opening_ = false;
            throw;
        }
        opening_ = false;
    };
    // The field locks depend on the animal type of the current line, so they are set after the
    // move to the first line. AfterScroll repeats this for each later move.
    d.AfterOpen = [this](TDataSet& ds) {
        opening_ = false;
        if (!ds.IsEmpty()) {
            ds.First();
        }
        actCheckFelter();
    };
    d.AfterClose = [this](TDataSet&) { opening_ = false; };
    d.AfterScroll = [this](TDataSet&) { actCheckFelter(); };
    auto closing = d.BeforeClose;
    // The handover comes first because its aggregates need the lines while the dataset is still
    // open. An error from the earlier handler is shown rather than thrown, so that the norm tables
    // are closed in that case too.
    d.BeforeClose = [this, closing](TDataSet& ds) {
        HandOverOnClose();
        try {
            closing(ds);
        } catch (const std::exception& e) {
            session_.Dialogs.Fail(e.what());
        }
        CloseNorms();
    };

    WireKons("tbl_besaetning_kons", "bek");
    TClientDataSet& k = Kons.cds;
    const std::string de = "#########0.0";
    Design(k.AddField<TFloatField>("f_bek_antal_de_ialt"), "Antal DE|I alt|", 10, de, 100);
    Design(k.AddField<TFloatField>("f_bek_antal_de_kvaeg"), "Antal DE|Kvæg|", 10, de, 0);
    Design(k.AddField<TFloatField>("f_bek_antal_de_svin"), "Antal DE|Svin|", 10, de, 0);
    Design(k.AddField<TFloatField>("f_bek_antal_de_fjerkrae"), "Antal DE|Fjerkræ|", 10, de, 0);
    Design(k.AddField<TFloatField>("f_bek_antal_de_andet"), "Antal DE|Andet|", 10, de, 0);
    Design(k.AddField<TFloatField>("f_bek_antal_de_afsat_hsdg"), "Antal DE|Afsat|", 10, de, 0);
    Design(k.AddField<TFloatField>("f_bek_antal_de_modtg_hsdg"), "Antal DE|Modtaget|", 10, de, 0);
    // Holds the DE after sales, receipts and stock changes. It is hidden, but it is the figure
    // that BeregnDEPrHa divides by the area.
    Design(k.AddField<TFloatField>("f_bek_antal_de_afs_modt"), "", 10, "#########0.00", 0).Visible = false;
    Design(k.AddField<TFloatField>("f_bek_ant_de_afsat_modt_pr_ha"), "Antal DE|DE pr. ha|", 10, de, 0);
    int tag = 111;
    for (const char* n : kNutrients) {
        std::string upper = n;
        upper[0] = char(std::toupper(static_cast<unsigned char>(upper[0])));
        Design(k.AddField<TIntegerField>(std::string("f_bek_besaetnforsk_kg_") + n),
               "Besætningsændr.|" + upper + "|kg", 10, "", tag);
        tag = 11;
    }
    tag = 122;
    for (const char* n : kNutrients) {
        std::string upper = n;
        upper[0] = char(std::toupper(static_cast<unsigned char>(upper[0])));
        Design(k.AddField<TIntegerField>(std::string("f_bek_husdg_afsat_kg_") + n),
               "Afsat på græs|" + upper + "|kg", 10, "", tag);
        tag = 22;
    }
    AddKeyAndPeriod(k, "bek");
    // The field exists only after AddKeyAndPeriod has added it, so this line has to follow that
    // call.
    k.FieldByName("f_bek_per_id").Required = true;

    // The harmony area of the area and production row of the period; none counts as 0.
    Neighbours.Harmoniareal = [this](int periodeId) {
        // Without the table the area counts as 0, and the callers turn an area of 0 into 0 DE per
        // ha instead of dividing by it.
        if (!db_.TableExists("tbl_areal")) {
            return 0.0;
        }
        TDAOQuery q;
        q.SetDatabase(&db_);
        q.SetSQL(
            "SELECT f_are_harmoniareal FROM tbl_areal WHERE f_are_per_id = :par_per_id ORDER BY f_are_id");
        const auto rows = Rows(q, {{"par_per_id", Variant::Int(periodeId)}});
        return rows.empty() ? 0.0 : Num(rows.front()[0]);
    };

    // The DE in the stocks of the organic-manure sale area's totals of the period.
    Neighbours.ManureStockDE = [this](int periodeId) {
        // The pair is the stock at the start and at the end of the period, in that order. Two
        // zeros mean that the stock does not move the DE.
        if (!db_.TableExists("tbl_salg_beh_org_goedn_kons")) {
            return std::pair{0.0, 0.0};
        }
        TDAOQuery q;
        q.SetDatabase(&db_);
        q.SetSQL("SELECT f_sok_de_start_beh, f_sok_de_slut_beh FROM tbl_salg_beh_org_goedn_kons "
                 "WHERE f_sok_per_id = :par_per_id ORDER BY f_sok_id");
        const auto rows = Rows(q, {{"par_per_id", Variant::Int(periodeId)}});
        return rows.empty() ? std::pair{0.0, 0.0} : std::pair{Num(rows.front()[0]), Num(rows.front()[1])};
    };

    // The SQL is set once and the period is bound at each use. Callers read the columns by
    // position: 0 is sold, 1 received and 2 the total, so a new column belongs at the end of the
    // list.
    qryKonsTransfers.SetDatabase(&db_);
    qryKonsTransfers.SetSQL(
        "SELECT f_bek_antal_de_afsat_hsdg, f_bek_antal_de_modtg_hsdg, f_bek_antal_de_ialt, "
        "f_bek_antal_de_afs_modt FROM tbl_besaetning_kons WHERE f_bek_per_id = :par_per_id "
        "ORDER BY f_bek_id");
    qryBesaetningVisDialog.SetDatabase(&db_);
    qryBesaetningVisDialog.SetSQL("SELECT f_bek_per_id, f_bek_vis_ikke_dialog FROM tbl_besaetning_kons "
                                  "WHERE f_bek_per_id = :par_per_id");
    qrySletBeholdningerPeriode.SetDatabase(&db_);
    qrySletBeholdningerPeriode.SetSQL(
        "UPDATE tbl_besaetning_detail SET f_bed_opr_id = 0 WHERE f_bed_per_id = :par_per_id");
}

// The handlers capture this. They are removed before the rest of the object is torn down, so that
// a close during destruction cannot run code that uses members already gone.
TdmBesaetning::~TdmBesaetning() {
    // Closing hands nothing over once the program ends.
    Detail.cds.BeforeClose = nullptr;
    Detail.cds.AfterClose = nullptr;
}

// Fills the three caches and opens the list of stable systems for the session's period. It must
// run before anything looks up a norm row. BeforeOpen calls it for the page, and HentBeholdninger
// calls it itself because the page may be closed then.
void TdmBesaetning::LoadNorms() {
    types_.Load(normer_.NormHusdyrart, session_);
    const bool old = normer_.LivestockOpening;
    // The flag belongs to the shared norm module, so its earlier value is put back on both the
    // normal and the failing path. Leaving it set would affect users of the module outside this
    // area.
    normer_.LivestockOpening = true;
    try {
        stables_.Load(normer_.NormStaldsystem, session_);
        // A stable system names its manure type whatever the type's own validity.
        TEvSession anyDate = session_;
        // The dates are cleared in a copy of the session. The real session keeps its period, which
        // the code below still needs for the list of stable systems.
        anyDate.CurrentPeriodStart = anyDate.CurrentPeriodEnd = 0;
        manures_.Load(normer_.NormOrganiskGoedning, anyDate);
    } catch (...) {
        normer_.LivestockOpening = old;
        throw;
    }
    normer_.LivestockOpening = old;
    TNormTable& allowed = normer_.NormHusdyrStaldsystemBesaetning;
    // An open table still shows the rows of the period it was opened for. It is closed before the
    // new period is set, so that Open reads the right ones.
    if (allowed.cds.Active()) {
        allowed.cds.Close();
    }
    allowed.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    allowed.cds.Open();
}

void TdmBesaetning::CloseNorms() {
    for (TNormTable* n :
         {&normer_.NormHusdyrart, &normer_.NormStaldsystem, &normer_.NormHusdyrStaldsystemBesaetning}) {
        // Each table has its own try block. An error while closing one is shown to the user, and
        // the loop still goes on to the next.
        try {
            if (n->cds.Active()) {
                n->cds.Close();
            }
        } catch (const std::exception& e) {
            session_.Dialogs.Fail(e.what());
        }
    }
}

// Copies the norm values of the line's type, stable system and manure type into the calculated
// fields. An id that is not found writes empty values, so figures from an earlier choice do not
// stay behind in the sums.
void TdmBesaetning::FillNormFields(TDataSet& ds) {
    const TNutrientNorms::TRow* type = types_.Find(ds.FieldByName("f_bed_hsa_id").Value());
    for (std::size_t i = 0; i < 7; ++i) {
        ds.FieldByName(std::string("cf_bed_kg_") + kNutrients[i] + "_pr_de_ab_dyr")
            .SetValue(type ? type->pcts[kKgPerDE + i] : Variant());
    }
    ds.FieldByName("cf_bed_konstant1").SetValue(type ? type->pcts[kK1] : Variant());
    ds.FieldByName("cf_bed_konstant2").SetValue(type ? type->pcts[kK2] : Variant());
    ds.FieldByName("cf_bed_konstant3").SetValue(type ? type->pcts[kK3] : Variant());
    ds.FieldByName("cf_bed_FE_pr_DE").SetValue(type ? type->pcts[kFePerDE] : Variant());
    const TNutrientNorms::TRow* stable = stables_.Find(ds.FieldByName("f_bed_sta_id").Value());
    // The effect percentages are stored on the stable system but count only when it names a manure
    // type. The kg N per DE comes from the manure row itself, and so also needs that row to be
    // found.
    const bool withManure = stable && !stable->pcts[kManureId].IsNull();
    const TNutrientNorms::TRow* manure = withManure ? manures_.Find(stable->pcts[kManureId]) : nullptr;
    ds.FieldByName("cf_bed_n_virkning_aar1_pct").SetValue(withManure ? stable->pcts[kEffect1] : Variant());
    ds.FieldByName("cf_bed_n_virkning_aar2_pct").SetValue(withManure ? stable->pcts[kEffect2] : Variant());
    ds.FieldByName("cf_bed_kg_n_pr_de").SetValue(manure ? manure->pcts[kKgNPerDE] : Variant());
}

// Computes the DE of the line being edited with the formula of its animal type. Outside editing,
// or with an unknown type, the stored DE is kept, so moving through the lines does not overwrite a
// figure the user typed.
void TdmBesaetning::BeregnAntalDE() {
    TClientDataSet& d = Detail.cds;
    if (!Editing(d)) {
        return;
    }
    const TNutrientNorms::TRow* type = types_.Find(d.FieldByName("f_bed_hsa_id").Value());
    if (!type) {
        return;
    }
    const Variant n = d.FieldByName("f_bed_ant_aarsdyr_el_dyr_prod").Value();
    const Variant wi = d.FieldByName("f_bed_indgangsvaegt_kg").Value();
    const Variant wa = d.FieldByName("f_bed_afgangsvaegt_kg").Value();
    const Variant& k1 = type->pcts[kK1];
    const Variant& k2 = type->pcts[kK2];
    TField& de = d.FieldByName("f_bed_antal_de");
    switch (IntOf(type->pcts[kCalcType], 0)) {
    case kTypeCount: {
        // With 30 animals per DE, a count of 45 gives 1.5 DE. A norm that is empty or 0 gives 0 DE
        // rather than a division by zero.
        const double perDE = Num(type->pcts[kAnimalsPerDE]);
        if (Missing(n)) {
            de.Clear();
        } else {
            de.SetAsFloat(perDE > 0 ? n.AsFloat() / perDE : 0.0);
        }
        break;
    }
    case kTypeWeights:
        // An empty input leaves the DE empty: it counts in no total until the user gives it.
        if (Missing(k1) || Missing(k2) || Missing(wi) || Missing(wa) || Missing(n)) {
            de.Clear();
        } else {
            // For 600 animals from 30 to 100 kg with constants 0.5 and 0.01, the rate is 0.5 +
            // 0.01 * 130 = 1.8. The result is 600 * 1.8 * 70 / 6000 = 12.6 DE.
            de.SetAsFloat(n.AsFloat() * (k1.AsFloat() + k2.AsFloat() * (wi.AsFloat() + wa.AsFloat())) *
                          (wa.AsFloat() - wi.AsFloat()) / 6000);
        }
        break;
    case kTypeFeed: {
        const Variant& fe = type->pcts[kFePerDE];
        if (Missing(fe) || Missing(k1) || Missing(k2) || Missing(wi) || Missing(wa) || Missing(n)) {
            de.Clear();
        } else if (fe.AsFloat() == 0) {
            // An empty norm just clears the DE, but a 0 here would be a division by zero. The user
            // is told, and no result is written.
            session_.Dialogs.Fail("Husdyrarten har 0 foderenheder pr. DE; antal DE kan ikke beregnes");
        } else {
            // The third constant cancels out of the difference.
            auto f = [&](double w) { return k1.AsFloat() * w + k2.AsFloat() * w * w; };
            // f gives the feed units up to a weight, so the difference is what the growth takes.
            // With constants 2 and 0.01, f(100) = 300 and f(30) = 69; 100 animals then need 23100
            // units, which at 2310 units per DE is 10 DE.
            de.SetAsFloat(n.AsFloat() * (f(wa.AsFloat()) - f(wi.AsFloat())) / fe.AsFloat());
        }
        break;
    }
    default:
        break;
    }
}

// Fits the weight fields to the current line's animal type. While no type is found, for example on
// a new line, the fields keep the state they had.
void TdmBesaetning::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    const TNutrientNorms::TRow* type = types_.Find(d.FieldByName("f_bed_hsa_id").Value());
    if (!type) {
        return;
    }
    const bool fromCount = IntOf(type->pcts[kCalcType], 0) == kTypeCount;
    for (const char* name : {"f_bed_indgangsvaegt_kg", "f_bed_afgangsvaegt_kg"}) {
        TField& f = d.FieldByName(name);
        // The tag is unlocked before it is locked, so repeated calls for the same type give the
        // same tag. This matters because the method runs on every scroll.
        f.Tag = fromCount ? LockFieldTag(UnlockFieldTag(f.Tag)) : UnlockFieldTag(f.Tag);
        // A type whose DE comes from the count alone does not use the weights. Requiring them
        // there would block the post on fields that the user finds locked.
        f.Required = !fromCount;
    }
}

// Resets the line to the norms of the new type. The stable system is cleared first, so the user
// has to choose one again for this type.
void TdmBesaetning::AnimalTypeChosen() {
    TClientDataSet& d = Detail.cds;
    d.FieldByName("f_bed_sta_id").Clear();
    d.FieldByName("f_bed_husdyrgoedningstype").SetValue(Variant::Text(""));
    const TNutrientNorms::TRow* type = types_.Find(d.FieldByName("f_bed_hsa_id").Value());
    FillNormFields(d);
    if (type) {
        // Setting the weights fires their OnChange, which calculates the DE and sets level 3.
        // After the first weight that DE mixes new and old weights; the calls that follow replace
        // it.
        d.FieldByName("f_bed_indgangsvaegt_kg").SetValue(type->pcts[kStdEntry]);
        d.FieldByName("f_bed_afgangsvaegt_kg").SetValue(type->pcts[kStdExit]);
    }
    BeregnAntalDE();
    if (type) {
        // Written after the weights, because their OnChange sets the level to 3. Moved up, a line
        // with pure norm values would look as if the user had changed it.
        d.FieldByName("f_bed_niveau").SetValue(type->level);
    }
    actCheckFelter();
}

// Takes over the loss percentage and manure name of the chosen system. When the id is empty, as
// after a change of animal type, those two fields are left alone and only the calculated fields
// are refreshed.
void TdmBesaetning::StableSystemChosen() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* stable = stables_.Find(d.FieldByName("f_bed_sta_id").Value());
    if (stable) {
        d.FieldByName("f_bed_stald_lagertab_pct_af_n").SetValue(stable->pcts[kLossPct]);
        const TNutrientNorms::TRow* manure = manures_.Find(stable->pcts[kManureId]);
        d.FieldByName("f_bed_husdyrgoedningstype")
            .SetValue(manure ? manure->pcts[kManureName] : Variant::Text(""));
        // Has to follow the loss percentage, whose OnChange sets level 3.
        d.FieldByName("f_bed_niveau").SetValue(stable->level);
    }
    FillNormFields(d);
    actCheckFelter();
}

// Puts the norm values back on the current line. An empty dataset gives nothing to reset, except
// when a new line is being entered; that one passes the test because it is in editing.
void TdmBesaetning::actBasisVaerdi() {
    TClientDataSet& d = Detail.cds;
    if (d.IsEmpty() && !Editing(d)) {
        return;
    }
    if (!Editing(d)) {
        d.Edit();
    }
    if (const TNutrientNorms::TRow* stable = stables_.Find(d.FieldByName("f_bed_sta_id").Value())) {
        d.FieldByName("f_bed_stald_lagertab_pct_af_n").SetValue(stable->pcts[kLossPct]);
        const TNutrientNorms::TRow* manure = manures_.Find(stable->pcts[kManureId]);
        d.FieldByName("f_bed_husdyrgoedningstype")
            .SetValue(manure ? manure->pcts[kManureName] : Variant::Text(""));
    }
    // Writing the weights also recalculates the DE through their OnChange, so no separate call is
    // needed here.
    if (const TNutrientNorms::TRow* type = types_.Find(d.FieldByName("f_bed_hsa_id").Value())) {
        d.FieldByName("f_bed_indgangsvaegt_kg").SetValue(type->pcts[kStdEntry]);
        d.FieldByName("f_bed_afgangsvaegt_kg").SetValue(type->pcts[kStdExit]);
    }
    // Comes last for the same reason as in the handlers above: the writes before it set level 3.
    d.FieldByName("f_bed_niveau").SetAsInteger(1);
}

// A stock needs both its number of animals and their average weight, or neither. Only empty counts
// as missing: 0 is accepted as an answer, while 20 animals without a weight stop the post with a
// message naming the period's start or end.
void TdmBesaetning::CheckStockPairs(TDataSet& ds) {
    for (const auto& [count, weight, when] :
         {std::tuple{"f_bed_antal_dyr_per_start", "f_bed_gns_vaegt_per_start_kg", "Start periode"},
          {"f_bed_antal_dyr_per_slut", "f_bed_gns_vaegt_per_slut_kg", "Slut periode"}}) {
        const bool noCount = ds.FieldByName(count).IsNull();
        const bool noWeight = ds.FieldByName(weight).IsNull();
        if (noCount && !noWeight) {
            throw EDatabaseError(std::string("Antal skal være udfyldt i ") + when);
        }
        if (noWeight && !noCount) {
            throw EDatabaseError(std::string("Gns. vægt skal være udfyldt i ") + when);
        }
    }
}

// The open lines may belong to another period than the one the session has moved on to. Totals
// have to follow the lines, so their own parameter wins while the dataset is open.
int TdmBesaetning::LinesPeriod() {
    const Variant& p = Detail.cds.Params.ParamByName("par_per_id").Value;
    return Detail.cds.Active() && !p.IsNull() ? int(p.AsInt()) : session_.CurrentPeriodId;
}

// The hook can be replaced or unset from outside. Without one the area is 0, which the callers
// take as no figure per ha.
double TdmBesaetning::Harmony(int periodeId) const {
    return Neighbours.Harmoniareal ? Neighbours.Harmoniareal(periodeId) : 0.0;
}

std::pair<double, double> TdmBesaetning::StockDE(int periodeId) const {
    return Neighbours.ManureStockDE ? Neighbours.ManureStockDE(periodeId) : std::pair{0.0, 0.0};
}

// Works out the totals from the lines in memory and returns them as field and value pairs, without
// writing to the totals row. The records are read through ViewRecords, so the current line does
// not move and no scroll handler runs.
TKonsFigures TdmBesaetning::ComputeKons() {
    const TClientDataSet& d = Detail.cds;
    const int periode = LinesPeriod();
    double total = 0;
    double category[4] = {0, 0, 0, 0};
    double herd[7] = {0, 0, 0, 0, 0, 0, 0};
    double pasture[7] = {0, 0, 0, 0, 0, 0, 0};
    const TField& fType = d.FieldByName("f_bed_hsa_id");
    const TField& fDE = d.FieldByName("f_bed_antal_de");
    const TField& fShare = d.FieldByName("f_bed_andel_aar_paa_graes_pct");
    const TField& fStartCount = d.FieldByName("f_bed_antal_dyr_per_start");
    const TField& fStartWeight = d.FieldByName("f_bed_gns_vaegt_per_start_kg");
    const TField& fEndCount = d.FieldByName("f_bed_antal_dyr_per_slut");
    const TField& fEndWeight = d.FieldByName("f_bed_gns_vaegt_per_slut_kg");
    for (const TRecord* r : d.ViewRecords()) {
        const TNutrientNorms::TRow* type = types_.Find(d.ValueOf(fType, *r));
        const double de = Num(d.ValueOf(fDE, *r));
        total += de;
        // An unknown type still adds its DE to the total and to the last group. The four groups
        // therefore sum to the total.
        switch (type ? IntOf(type->pcts[kCategory], 0) : 0) {
        case kCattle:
            category[0] += de;
            break;
        case kPigs:
            category[1] += de;
            break;
        case kPoultry:
            category[2] += de;
            break;
        default:
            category[3] += de;
            break;
        }
        const double sc = Num(d.ValueOf(fStartCount, *r));
        const double sw = Num(d.ValueOf(fStartWeight, *r));
        const double ec = Num(d.ValueOf(fEndCount, *r));
        const double ew = Num(d.ValueOf(fEndWeight, *r));
        // Change in live weight over the period, in kg. From 100 animals of 30 kg to 120 of 35 kg
        // it is 4200 - 3000 = 1200 kg, and at 2.5 % N that adds 30 kg N to the herd. A side
        // without figures counts as 0, so a herd that is gone gives a negative change.
        const double change = (sc != 0 && sw != 0) || (ec != 0 && ew != 0) ? ec * ew - sc * sw : 0.0;
        // The share of the year on grass decides how much manure is dropped there. With 10 DE and
        // 40 % this is 4 DE, and at 100 kg N per DE it makes 400 kg N.
        const double pastureDE = de * Num(d.ValueOf(fShare, *r)) / 100;
        if (type) {
            for (std::size_t i = 0; i < 7; ++i) {
                herd[i] += Num(type->pcts[kPct + i]) * change / 100;
                pasture[i] += Num(type->pcts[kKgPerDE + i]) * pastureDE;
            }
        }
    }
    // Sold and received DE cannot be worked out from the livestock lines. They are read from the
    // saved totals row, where SaetDEAfsat and SaetDEModtaget put them.
    const auto rows = Rows(qryKonsTransfers, {{"par_per_id", Variant::Int(periode)}});
    const double sold = rows.empty() ? 0.0 : Num(rows.front()[0]);
    const double received = rows.empty() ? 0.0 : Num(rows.front()[1]);
    const auto [startStock, endStock] = StockDE(periode);
    const double harmony = Harmony(periode);
    // A falling stock means more manure to spread. With 100 DE in total, 20 sold, 5 received and a
    // stock going from 10 to 4, the result is 100 - 20 + 5 + 6 = 91 DE; on 65 ha that is 1.4 DE
    // per ha.
    const double afterTransfers = total - sold + received + (startStock - endStock);

    TKonsFigures figures;
    auto real = [&](const std::string& field, double v) {
        figures.push_back({field, Figure(field, Variant::Float(v))});
    };
    real("f_bek_antal_de_ialt", total);
    real("f_bek_antal_de_kvaeg", category[0]);
    real("f_bek_antal_de_svin", category[1]);
    real("f_bek_antal_de_fjerkrae", category[2]);
    real("f_bek_antal_de_andet", category[3]);
    real("f_bek_antal_de_afs_modt", afterTransfers);
    real("f_bek_ant_de_afsat_modt_pr_ha", harmony > 0 ? afterTransfers / harmony : 0.0);
    for (std::size_t i = 0; i < 7; ++i) {
        const std::string h = std::string("f_bek_besaetnforsk_kg_") + kNutrients[i];
        figures.push_back({h, Figure(h, Variant::Int(KonsInteger(herd[i], h)))});
    }
    for (std::size_t i = 0; i < 7; ++i) {
        const std::string p = std::string("f_bek_husdg_afsat_kg_") + kNutrients[i];
        figures.push_back({p, Figure(p, Variant::Int(KonsInteger(pasture[i], p)))});
    }
    return figures;
}

// Opens the totals if needed, brings the period down to a single row, lets the caller set fields
// on it and saves. Afterwards the dataset is open or closed as it was found, unless it showed
// another period: then it ends up closed.
void TdmBesaetning::UpdateKonsRow(const std::function<void(TDataSet& k)>& set) {
    TClientDataSet& k = Kons.cds;
    const Variant& shown = k.Params.ParamByName("par_per_id").Value;
    if (k.Active() && (shown.IsNull() || shown.AsInt() != session_.CurrentPeriodId)) {
        k.Close();
    }
    const bool wasOpen = k.Active();
    try {
        if (!wasOpen) {
            // Only a dataset without pending changes is read again, since a refresh must not meet
            // edits that have not been saved. Without it, a row made directly in the database
            // would be missed and a second one appended.
            k.Open();
        } else if (k.ChangeCount() == 0 && !Editing(k)) {
            // Another writer may have made the row since the dataset was read.
            k.Refresh();
        }
        InTransaction(db_, [&] {
            // Deletes from the end until one row is left, so the first row of the dataset is the
            // one that survives. This happens in the same transaction as the update.
            while (k.RecordCount() > 1) {
                k.Last();
                k.Delete();
            }
            if (k.IsEmpty()) {
                k.Append();
            } else {
                k.First();
                k.Edit();
            }
            PostWhenChanged(k, set);
            // ApplyUpdates returns the number of failed records. The change count is tested too,
            // so that a change left unsaved without a counted error also fails. The exception
            // leaves InTransaction and reaches the clean-up below.
            if (k.ApplyUpdates(0) > 0 || k.ChangeCount() > 0) {
                throw EDatabaseError("Periodens totaler kunne ikke gemmes");
            }
        });
    } catch (...) {
        // Drops the open edit and the pending changes, so that a later save does not send them
        // again. Its own errors are swallowed, and the rethrow below passes on the one that caused
        // the failure.
        try {
            if (Editing(k)) {
                k.Cancel();
            }
            k.CancelUpdates();
            if (!wasOpen) {
                k.Close();
            } else {
                k.Refresh();
            }
        } catch (...) {
            // The first error is the one the user sees.
        }
        throw;
    }
    if (!wasOpen) {
        k.Close();
    }
}

// Stores the DE sold and brings the two figures that depend on it up to date. Stock and area are
// read before the update starts, so those queries stay outside its transaction.
void TdmBesaetning::SaetDEAfsat(double antalDE) {
    const auto [start, end] = StockDE(session_.CurrentPeriodId);
    const double harmony = Harmony(session_.CurrentPeriodId);
    UpdateKonsRow([&](TDataSet& k) {
        // The total and the DE received are taken from the row itself; on a newly made row they
        // are empty and count as 0. The formula must stay the same as in ComputeKons and
        // SaetDEModtaget, or the figure would depend on which of them ran last.
        const double after = Num(k.FieldByName("f_bek_antal_de_ialt").Value()) - antalDE +
                             Num(k.FieldByName("f_bek_antal_de_modtg_hsdg").Value()) + (start - end);
        k.FieldByName("f_bek_antal_de_afsat_hsdg").SetAsFloat(antalDE);
        k.FieldByName("f_bek_antal_de_afs_modt").SetAsFloat(after);
        k.FieldByName("f_bek_ant_de_afsat_modt_pr_ha").SetAsFloat(harmony > 0 ? after / harmony : 0.0);
    });
}

// The counterpart for DE received: here the argument replaces the received figure, and the DE sold
// is what comes from the row.
void TdmBesaetning::SaetDEModtaget(double antalDE) {
    const auto [start, end] = StockDE(session_.CurrentPeriodId);
    const double harmony = Harmony(session_.CurrentPeriodId);
    UpdateKonsRow([&](TDataSet& k) {
        const double after = Num(k.FieldByName("f_bek_antal_de_ialt").Value()) -
                             Num(k.FieldByName("f_bek_antal_de_afsat_hsdg").Value()) + antalDE +
                             (start - end);
        k.FieldByName("f_bek_antal_de_modtg_hsdg").SetAsFloat(antalDE);
        k.FieldByName("f_bek_antal_de_afs_modt").SetAsFloat(after);
        k.FieldByName("f_bek_ant_de_afsat_modt_pr_ha").SetAsFloat(harmony > 0 ? after / harmony : 0.0);
    });
}

// A change of area leaves the DE untouched, so only the figure per ha is renewed. The area comes
// from the caller and not from the hook: 91 DE on 50 ha gives 1.82.
void TdmBesaetning::BeregnDEPrHa(double harmoniareal) {
    UpdateKonsRow([&](TDataSet& k) {
        const double after = Num(k.FieldByName("f_bek_antal_de_afs_modt").Value());
        k.FieldByName("f_bek_ant_de_afsat_modt_pr_ha")
            .SetAsFloat(harmoniareal > 0 ? after / harmoniareal : 0.0);
    });
}

// Gives the saved total of the session's period, not a sum over the open lines. Changes to the
// lines count here once the totals row has been saved.
double TdmBesaetning::AntalDEIalt() {
    const auto rows = Rows(qryKonsTransfers, {{"par_per_id", Variant::Int(session_.CurrentPeriodId)}});
    return rows.empty() ? 0.0 : Num(rows.front()[2]);
}

void TdmBesaetning::VisDEAdvarsel(int periodeId) {
    const auto rows = Rows(qryBesaetningVisDialog, {{"par_per_id", Variant::Int(periodeId)}});
    for (const auto& row : rows) {
        // One row with the flag set is enough to keep the message away for this period.
        if (!row[1].IsNull() && row[1].AsInt() != 0) {
            return;
        }
    }
    const std::string text =
        "Dyreenheder og afvigende vægtgrænser:\rVed indtastning i Evledger bliver dyreenheder (DE) beregnet "
        "forkert "
        "ved afvigende vægtgrænser for smågrise, slagtesvin, tyrekalve, ungtyre og slagtekyllinger fra 2003. "
        "Overskriv med det korrekte antal DE.\r\n\r\nFra ZUZI overføres antal DE korrekt ved afvigende "
        "vægtgrænser.\r\n\r\nTryk JA hvis denne information ikke skal vises mere for aktuelle periode? ";
    // The answer is stored only on yes. After a no, the question comes again the next time this is
    // called for the period.
    if (!session_.Dialogs.Ask(text)) {
        return;
    }
    InTransaction(db_, [&] {
        const std::vector<std::pair<std::string, Variant>> per{{"par_per_id", Variant::Int(periodeId)}};
        // The totals row may not exist yet. The insert then makes one with just the period and the
        // flag, and UpdateKonsRow later fills in that same row.
        if (rows.empty()) {
            Run(db_,
                "INSERT INTO tbl_besaetning_kons (f_bek_per_id, f_bek_vis_ikke_dialog) VALUES (:par_per_id, "
                "1)",
                per);
        } else {
            Run(db_,
                "UPDATE tbl_besaetning_kons SET f_bek_vis_ikke_dialog = 1 WHERE f_bek_per_id = :par_per_id",
                per);
        }
    });
    TClientDataSet& k = Kons.cds;
    // The row was written past the dataset, so an open one is read again. Pending changes or an
    // edit in progress are left in peace.
    if (k.Active() && k.ChangeCount() == 0 && !Editing(k)) {
        k.Refresh();
    }
}

// Clears the link to the previous period's lines but keeps the lines and their start stock.
// HentBeholdninger then no longer recognises them as carried over.
void TdmBesaetning::SletBeholdningerPeriode(int periodeId) {
    qrySletBeholdningerPeriode.ParamByName("par_per_id").SetAsInteger(periodeId);
    qrySletBeholdningerPeriode.ExecSQL();
}

void TdmBesaetning::HentBeholdninger(int periodeId, int forrigePeriodeId) {
    TClientDataSet& d = Detail.cds;
    if (d.Active()) {
        if (Editing(d)) {
            d.Post();
        }
        // The statements below write straight to the table, so the user's edits must be saved
        // first. If any of them cannot be, nothing is carried over.
        if (d.ChangeCount() > 0 && (d.ApplyUpdates(0) > 0 || d.ChangeCount() > 0)) {
            throw EDatabaseError("Linjerne kunne ikke gemmes før overførslen af beholdninger");
        }
    }
    LoadNorms();
    TDAOQuery previous;
    previous.SetDatabase(&db_);
    previous.SetSQL(
        "SELECT f_bed_id, f_bed_hsa_id, f_bed_sta_id, f_bed_husdyrgoedningstype, f_bed_antal_dyr_per_slut, "
        "f_bed_gns_vaegt_per_slut_kg, f_bed_niveau FROM tbl_besaetning_detail "
        "WHERE f_bed_per_id = :par_per_id ORDER BY f_bed_id");
    const auto lines = Rows(previous, {{"par_per_id", Variant::Int(forrigePeriodeId)}});
    TDAOQuery carried;
    carried.SetDatabase(&db_);
    carried.SetSQL("SELECT COUNT(*) FROM tbl_besaetning_detail WHERE f_bed_opr_id = :par_opr_id "
                   "AND f_bed_per_id = :par_per_id");
    InTransaction(db_, [&] {
        for (const auto& p : lines) {
            const Variant& id = p[0];
            const Variant& endCount = p[4];
            const Variant& endWeight = p[5];
            // One positive figure is enough to count as stock. Empty values and the missing-value
            // marker both count as 0 here.
            const bool stock = Num(endCount) > 0 || Num(endWeight) > 0;
            const std::vector<std::pair<std::string, Variant>> keys{{"par_opr_id", id},
                                                                    {"par_per_id", Variant::Int(periodeId)}};
            // A COUNT query returns one row even when nothing matches, so front() has a row to
            // read.
            const bool hasCarried = Rows(carried, keys).front()[0].AsInt() > 0;
            // Values that each of the three statements below uses. Count and weight are added only
            // in the branches whose SQL names them.
            std::vector<std::pair<std::string, Variant>> values{
                {"par_hsa", p[1]}, {"par_sta", p[2]}, {"par_type", p[3]}, {"par_niv", p[6]}};
            values.insert(values.end(), keys.begin(), keys.end());
            if (hasCarried) {
                if (stock) {
                    values.push_back({"par_count", endCount});
                    values.push_back({"par_weight", endWeight});
                    Run(db_,
                        "UPDATE tbl_besaetning_detail SET f_bed_hsa_id = :par_hsa, f_bed_sta_id = :par_sta, "
                        "f_bed_husdyrgoedningstype = :par_type, f_bed_antal_dyr_per_start = :par_count, "
                        "f_bed_gns_vaegt_per_start_kg = :par_weight, f_bed_niveau = :par_niv "
                        "WHERE f_bed_opr_id = :par_opr_id AND f_bed_per_id = :par_per_id",
                        values);
                } else {
                    // The previous line no longer has an end stock. The carried line stays, since
                    // the user may have filled in other fields, but it loses its start figures and
                    // its link.
                    Run(db_,
                        "UPDATE tbl_besaetning_detail SET f_bed_hsa_id = :par_hsa, f_bed_sta_id = :par_sta, "
                        "f_bed_husdyrgoedningstype = :par_type, f_bed_antal_dyr_per_start = NULL, "
                        "f_bed_gns_vaegt_per_start_kg = NULL, f_bed_niveau = :par_niv, f_bed_opr_id = 0 "
                        "WHERE f_bed_opr_id = :par_opr_id AND f_bed_per_id = :par_per_id",
                        values);
                }
            } else if (stock) {
                // A new line gets the standard weights and the loss percentage from the norms of
                // this period, which LoadNorms has just read. An update of a carried line leaves
                // those three as they are, so that the user's own figures survive.
                const TNutrientNorms::TRow* type = types_.Find(p[1]);
                const TNutrientNorms::TRow* stable = stables_.Find(p[2]);
                values.push_back({"par_count", endCount});
                values.push_back({"par_weight", endWeight});
                values.push_back({"par_entry", type ? type->pcts[kStdEntry] : Variant()});
                values.push_back({"par_exit", type ? type->pcts[kStdExit] : Variant()});
                values.push_back({"par_loss", stable ? stable->pcts[kLossPct] : Variant()});
                Run(db_,
                    "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_hsa_id, f_bed_sta_id, "
                    "f_bed_husdyrgoedningstype, f_bed_indgangsvaegt_kg, f_bed_afgangsvaegt_kg, "
                    "f_bed_stald_lagertab_pct_af_n, f_bed_antal_dyr_per_start, f_bed_gns_vaegt_per_start_kg, "
                    "f_bed_niveau, f_bed_opr_id) VALUES (:par_per_id, :par_hsa, :par_sta, :par_type, "
                    ":par_entry, "
                    ":par_exit, :par_loss, :par_count, :par_weight, :par_niv, :par_opr_id)",
                    values);
            }
        }
    });
    // The page reads the carried lines again when it opens.
    if (d.Active()) {
        d.Close();
    }
}

// Passes the nitrogen losses and the total DE to the neighbouring area. It is skipped when nobody
// listens or when the lines belong to another period, whose figures must not end up in the current
// one.
void TdmBesaetning::HandOverOnClose() {
    if (!Neighbours.SaetStaldLagertab || !OfCurrentPeriod(Detail.cds)) {
        return;
    }
    try {
        const double loss = AggregateOrZero("agStaldLager");
        const double fieldLoss = AggregateOrZero("agMarktabHusdyrgoedning");
        // The total comes from the saved totals row, while the two losses are sums over the lines
        // that are still open.
        const auto rows = Rows(qryKonsTransfers, {{"par_per_id", Variant::Int(LinesPeriod())}});
        const double total = rows.empty() ? 0.0 : Num(rows.front()[2]);
        Neighbours.SaetStaldLagertab(loss, total, fieldLoss);
    } catch (const std::exception& e) {
        // The error is shown and not passed on, so that a failed handover does not stop the
        // dataset from closing.
        session_.Dialogs.Fail(e.what());
    }
}

} // namespace kv
