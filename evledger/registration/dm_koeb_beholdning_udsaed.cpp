// The seed area.
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/registration/two_stock_carry.h"
#include "evledger/shell/field_rules.h"
#include "platform/dataset/database_error.h"

namespace kv {

namespace {

// Keeps the period's seed lines and turns them into whole kg of seven nutrients bought, held and
// applied. Unlike fertiliser, a seed line stores no contents: LoadSeeds reads the norms into
// seeds_ before Detail opens, and OnCalcFields fills each line's dry matter and nutrient contents
// from there. Aggregates multiply these by the five quantities, and ComputeKons adds the purchases
// of the Sum lines and derives what was applied. Stocks are carried between periods directly in
// the database, after which an open Detail is refreshed.
const char* const kNutrients[] = {"n", "p", "k", "mg", "s", "cu", "zn"};
const char* const kSymbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
// The seed's dry matter and contents, in the order of the norm row.
const std::vector<std::string>& Contents() {
    // Index 0 is the dry matter and nutrient i sits at i + 1. The first five nutrients are in
    // grams per kg dry matter, copper and zinc in milligrams, which decides the divisor in the
    // aggregates.
    static const std::vector<std::string> names{"f_uds_toerstof_pct",   "f_uds_gr_n_pr_kg_ts",  "f_uds_gr_p_pr_kg_ts",
                                                "f_uds_gr_k_pr_kg_ts",  "f_uds_gr_mg_pr_kg_ts", "f_uds_gr_s_pr_kg_ts",
                                                "f_uds_mg_cu_pr_kg_ts", "f_uds_mg_zn_pr_kg_ts"};
    return names;
}
// ComputeKons addresses the quantities by index: 0 bought, 1 and 2 store at start and end, 3 and 4
// soil at start and end. kStems must keep the same order.
const char* const kQuantities[] = {"f_kud_indkoebt_maengde_kg", "f_kud_beholdning_start_kg", "f_kud_beholdning_slut_kg",
                                   "f_kud_jordbeholdning_start_kg", "f_kud_jordbeholdning_slut_kg"};
const char* const kStems[] = {"agKgIndkoebtUdsaed_", "agStartBeholdningUdsaed_", "agSlutBeholdningUdsaed_",
                              "agStartJordbeholdningUdsaed_", "agSlutJordbeholdningUdsaed_"};

} // namespace

// seeds_ gets the key field, the level field and the content fields in the order of Contents();
// OnCalcFields relies on that order when it copies a row by index.
TdmKoebBeholdningUdSaed::TdmKoebBeholdningUdSaed(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                 TdmNormerAfgroeder& crops)
    : TRegistrationArea(dbEvEjendom, session, "KoebBeholdningUdsaed"), crops_(crops),
      seeds_("f_uds_id", "f_uds_niv_id", Contents()) {
    WireDetail("tbl_koeb_beh_udsaed_detail", "kud");
    TClientDataSet& d = Detail.cds;
    TField& seed = Design(d.AddField<TStringField>("lf_kud_udsaed", 40, TFieldKind::fkLookup), "Udsæd", 200, "", 10011);
    seed.LookupDataSet = &crops_.NormUdsaed.cds;
    seed.LookupKeyFields = "f_uds_id";
    seed.LookupResultField = "f_uds_udsaed";
    seed.KeyFields = "f_kud_uds_id";
    const struct {
        const char* kg;
        const char* label;
        const char* hkg;
        const char* ton;
        const char* unit;
    } amounts[] = {
        {"f_kud_indkoebt_maengde_kg", "Mængde", "f_kud_indkoebt_maengde_hkg", "f_kud_indkoebt_maengde_ton", ""},
        {"f_kud_beholdning_start_kg", "Beholdning", "cf_kud_beholdning_start_hkg", "cf_kud_beholdning_start_ton",
         "Start"},
        {"f_kud_beholdning_slut_kg", "Beholdning", "cf_kud_beholdning_slut_hkg", "cf_kud_beholdning_slut_ton", "Slut"},
        {"f_kud_jordbeholdning_start_kg", "Jordbeholdning", "cf_kud_jordbeholdning_start_hkg",
         "cf_kud_jordbeholdning_start_ton", "Start"},
        {"f_kud_jordbeholdning_slut_kg", "Jordbeholdning", "cf_kud_jordbeholdning_slut_hkg",
         "cf_kud_jordbeholdning_slut_ton", "Slut"},
    };
    for (const auto& a : amounts) {
        const bool bought = std::string(a.unit).empty();
        // Builds captions such as "Beholdning, kg|Start", so that the kg, hkg and ton columns of
        // one quantity differ only in their unit.
        auto label = [&](const char* unit) {
            return std::string(a.label) + ", " + unit + (bought ? "" : std::string("|") + a.unit);
        };
        TField& kg = Design(d.AddField<TIntegerField>(a.kg), label("kg"), bought ? 70 : 60, bought ? "######" : "#####", 1);
        kg.MinValue = 0;
        // The purchase may go up to 999999 kg and each stock up to 99999 kg; the lower limit is 0
        // for them all.
        kg.MaxValue = bought ? 999999 : 99999;
        kg.ConstraintErrorMessage = "Der er hverken indtastet mængde eller beholdning";
        kg.OnChange = [this](TField&) {
            if (!Restoring()) {
                actCheckFelter();
            }
        };
        Design(d.AddField<TIntegerField>(a.hkg, TFieldKind::fkCalculated), label("hkg"), bought ? 70 : 60,
               bought ? "####,##" : "###,##", 1);
        Design(d.AddField<TIntegerField>(a.ton, TFieldKind::fkCalculated), label("ton"), bought ? 70 : 60,
               bought ? "###,###" : "##,###", 1);
        // Both twins take the same kg field as their source, so only the kg figure is entered and
        // the three cannot drift apart.
        WireKgTwin(d, a.kg, a.hkg);
        WireKgTwin(d, a.kg, a.ton);
    }
    d.AddField<TIntegerField>("f_kud_opr_id").Visible = false;
    Design(d.AddField<TIntegerField>("f_kud_niveau"), "Niveau", 10, "", 10000).Visible = false;
    AddKeyAndPeriod(d, "kud");
    TField& seedId = d.AddField<TIntegerField>("f_kud_uds_id");
    seedId.Visible = false;
    seedId.Required = true;
    seedId.ConstraintErrorMessage = "Der er ikke angivet udsæd";
    // A new seed brings its level with it. The contents need no copying, since they are calculated
    // from the seed's id.
    seedId.OnChange = [this](TField&) {
        if (!Restoring()) {
            actBasisVaerdi();
        }
    };
    for (const std::string& c : Contents()) {
        // The contents must be internally calculated fields: a client dataset keeps their values
        // with the record, which lets the aggregates below use them, whereas plain calculated
        // fields cannot appear in an aggregate.
        d.AddField<TFloatField>(c, TFieldKind::fkInternalCalc).Visible = false;
    }
    // A seed not valid in the period has no contents: its line counts 0 kg.
    auto calc = d.OnCalcFields;
    // The earlier handler runs first so that its own calculated fields are still filled. Every
    // content is written on each call, null included, so a line whose seed was changed never keeps
    // the figures of the old one.
    d.OnCalcFields = [this, calc](TDataSet& ds) {
        calc(ds);
        const TNutrientNorms::TRow* row = seeds_.Find(ds.FieldByName("f_kud_uds_id").Value());
        for (std::size_t i = 0; i < Contents().size(); ++i) {
            ds.FieldByName(Contents()[i]).SetValue(row ? row->pcts[i] : Variant());
        }
    };
    for (int q = 0; q < 5; ++q) {
        for (int i = 0; i < 7; ++i) {
            // Kg of seed times dry matter share times content gives grams or milligrams, hence the
            // division by 1000 or 1000000. For example, 2000 kg with 85 percent dry matter and 18
            // g N per kg gives 2000 * 85 / 100 * 18 / 1000 = 30.6 kg N.
            AddAggregate(d, std::string(kStems[q]) + kSymbols[i],
                         std::string("sum(") + kQuantities[q] + " * f_uds_toerstof_pct / 100 * " + Contents()[size_t(i) + 1] +
                             (i < 5 ? " / 1000)" : " / 1000000)"));
        }
    }
    auto newLine = d.OnNewRecord;
    // The earlier handler sets its defaults first; then the link field starts at 0, the same value
    // the clearing query writes, and the quantities are checked.
    d.OnNewRecord = [this, newLine](TDataSet& ds) {
        newLine(ds);
        ds.FieldByName("f_kud_opr_id").SetAsInteger(0);
        actCheckFelter();
    };
    d.AfterScroll = [this](TDataSet&) { actCheckFelter(); };
    auto opening = d.BeforeOpen;
    // The norms must be in seeds_ before the first line is read, because OnCalcFields looks every
    // line up there.
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        LoadSeeds();
    };

    TEvChain& sum = KoebBeholdningUdsaedSum;
    WireSum(sum, "tbl_koeb_beh_udsaed_sum", "kus");
    TClientDataSet& s = sum.cds;
    TField& sumSeed = Design(s.AddField<TStringField>("lf_kud_udsaed", 40, TFieldKind::fkLookup), "Udsæd", 200, "", 11);
    // The Sum lines find their seed name in the same norm dataset as Detail, but through their own
    // key f_kus_uds_id.
    sumSeed.LookupDataSet = &crops_.NormUdsaed.cds;
    sumSeed.LookupKeyFields = "f_uds_id";
    sumSeed.LookupResultField = "f_uds_udsaed";
    sumSeed.KeyFields = "f_kus_uds_id";
    Design(s.AddField<TIntegerField>("f_kus_indkoebt_maengde_kg"), "Mængde, kg", 70, "#####", 1);
    Design(s.AddField<TIntegerField>("cf_kus_indkoebt_maengde_hkg", TFieldKind::fkCalculated), "Mængde, hkg", 70,
           "###,##", 1);
    Design(s.AddField<TIntegerField>("cf_kus_indkoebt_maengde_ton", TFieldKind::fkCalculated), "Mængde, ton", 70,
           "##,###", 1);
    WireKgTwin(s, "f_kus_indkoebt_maengde_kg", "cf_kus_indkoebt_maengde_hkg");
    WireKgTwin(s, "f_kus_indkoebt_maengde_kg", "cf_kus_indkoebt_maengde_ton");
    for (int i = 0; i < 7; ++i) {
        Design(s.AddField<TIntegerField>(std::string("f_kus_kg_") + kNutrients[i]),
               std::string("Indhold, kg|") + kSymbols[i], 55, i < 5 ? "#####" : "####", 1);
        // The nutrient kg are entered on the line, so no dry matter or content enters the sum.
        // ComputeKons adds these totals to the purchases of the Detail lines.
        AddAggregate(s, std::string("agIndkoebt_") + kSymbols[i], std::string("sum(f_kus_kg_") + kNutrients[i] + ")");
    }
    s.AddField<TIntegerField>("f_kus_niveau").Visible = false;
    TField& sumSeedId = s.AddField<TIntegerField>("f_kus_uds_id");
    sumSeedId.Visible = false;
    sumSeedId.Required = true;
    sumSeedId.ConstraintErrorMessage = "Der er ikke angivet udsæd";
    AddKeyAndPeriod(s, "kus");

    WireKons("tbl_koeb_beh_udsaed_kons", "kuk");
    const struct {
        const char* stem;
        const char* caption;
        int tag;
    } blocks[] = {{"kg", "Indkøbt mængde", 100},
                  {"beholdn_start_kg", "Start beholdning", 111},
                  {"jordbeholdn_start_kg", "Start jordbeholdning   ", 122},
                  {"beholdn_slut_kg", "Slut beholdning", 133},
                  {"jordbeholdn_slut_kg", "Slut jordbeholdning", 144},
                  {"udbragt_mgd_kg", "Udbragt mængde", 155}};
    for (const auto& b : blocks) {
        for (int i = 0; i < 7; ++i) {
            // Gives names such as f_kuk_kg_n and f_kuk_beholdn_start_kg_n, which ComputeKons must
            // match letter for letter. N carries the block's full tag and the others the remainder
            // by 100, so 122 is followed by 22.
            Design(Kons.cds.AddField<TIntegerField>(std::string("f_kuk_") + b.stem + "_" + kNutrients[i]),
                   std::string(b.caption) + "|" + kSymbols[i] + "|kg", 10, "", i == 0 ? b.tag : b.tag % 100);
        }
    }
    AddKeyAndPeriod(Kons.cds, "kuk");
    qrySletBeholdningerPeriode.SetDatabase(&db_);
    // The statement is set once here and run by SletBeholdningerPeriode with the period as its
    // parameter. It resets the link on the period's lines and leaves their quantities as they are.
    qrySletBeholdningerPeriode.SetSQL(
        "UPDATE tbl_koeb_beh_udsaed_detail SET f_kud_opr_id = 0 WHERE f_kud_per_id = :par_per_id");
}

// The Sum chain belongs to this class and is gone by the time the base destructor runs, so it has
// to be stored here.
TdmKoebBeholdningUdSaed::~TdmKoebBeholdningUdSaed() { StoreAsItStands(cdsKoebBeholdningUdsaedSum); }

void TdmKoebBeholdningUdSaed::LoadSeeds() {
    // Read for the period when the lines open: the shared norm dataset may change under them.
    seeds_.Load(crops_.NormUdsaed, session_);
}

// Takes the level from the seed's norm row. The row is looked up before the line is put into edit,
// so a seed without a norm in the period leaves both the line's state and its level untouched.
void TdmKoebBeholdningUdSaed::actBasisVaerdi() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* row = seeds_.Find(d.FieldByName("f_kud_uds_id").Value());
    if (!row) {
        return;
    }
    // When the call comes from a change of seed the line is already being edited; only a call on a
    // browsed line needs Edit before the level can be set.
    if (d.State() == TDataSetState::dsBrowse && !d.IsEmpty()) {
        d.Edit();
    }
    d.FieldByName("f_kud_niveau").SetValue(row->level);
}

// Runs on each quantity change, new line and scroll, because the rule concerns the five quantities
// of the current line together. It does nothing while the dataset is closed.
void TdmKoebBeholdningUdSaed::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    RequireOneOfFive(d.FieldByName("f_kud_indkoebt_maengde_kg"), d.FieldByName("f_kud_beholdning_start_kg"),
                     d.FieldByName("f_kud_beholdning_slut_kg"), d.FieldByName("f_kud_jordbeholdning_slut_kg"),
                     d.FieldByName("f_kud_jordbeholdning_start_kg"));
}

// Every aggregate is turned into an integer before it is added, so the applied figures balance
// exactly with the blocks they come from.
TKonsFigures TdmKoebBeholdningUdSaed::ComputeKons() {
    TKonsFigures figures;
    const TClientDataSet& sum = cdsKoebBeholdningUdsaedSum;
    std::vector<int64_t> v[5];
    for (int i = 0; i < 7; ++i) {
        const std::string sym = kSymbols[i];
        // The Sum lines count as 0 when their dataset is closed. The figure is made whole
        // separately from the Detail purchase, and the two whole numbers are then added.
        const int64_t fromSum =
            sum.Active() ? KonsInteger(AggregateOrZero(sum, "agIndkoebt_" + sym), "f_kuk_kg_" + sym) : 0;
        for (int q = 0; q < 5; ++q) {
            // Sum lines hold purchases only, so their kg go into quantity 0 and leave the four
            // stocks alone.
            v[q].push_back(KonsInteger(AggregateOrZero(kStems[q] + sym), kStems[q] + sym) + (q == 0 ? fromSum : 0));
        }
    }
    auto block = [&](const char* stem, const std::vector<int64_t>& values) {
        for (int i = 0; i < 7; ++i) {
            const std::string field = std::string("f_kuk_") + stem + "_" + kNutrients[i];
            figures.push_back({field, Figure(field, Variant::Int(KonsInteger(double(values[size_t(i)]), field)))});
        }
    };
    block("kg", v[0]);
    block("beholdn_start_kg", v[1]);
    // The blocks follow the order of the Kons columns, with both start stocks before the end
    // stocks, and so the indexes run 0, 1, 3, 2, 4.
    block("jordbeholdn_start_kg", v[3]);
    block("beholdn_slut_kg", v[2]);
    block("jordbeholdn_slut_kg", v[4]);
    std::vector<int64_t> applied;
    for (size_t i = 0; i < 7; ++i) {
        // Purchases and both start stocks less both end stocks: 30 bought, 12 and 5 at the start,
        // 8 and 4 at the end give 30 + 12 + 5 - 8 - 4 = 35 kg applied. The result is negative if
        // more is left than was available.
        applied.push_back(v[0][i] + v[1][i] + v[3][i] - v[2][i] - v[4][i]);
    }
    block("udbragt_mgd_kg", applied);
    return figures;
}

void TdmKoebBeholdningUdSaed::SletBeholdningerPeriode(int periodeId) {
    qrySletBeholdningerPeriode.ParamByName("par_per_id").SetAsInteger(periodeId);
    qrySletBeholdningerPeriode.ExecSQL();
}

void TdmKoebBeholdningUdSaed::HentBeholdninger(int periodeId, int forrigePeriodeId) {
    TClientDataSet& d = Detail.cds;
    // Unsaved lines would be missed by the carry, which works on the database, so they are applied
    // first. ApplyUpdates returns its error count, and any error ends the call before a stock is
    // moved.
    if (d.Active() && d.ChangeCount() > 0 && d.ApplyUpdates(0) > 0) {
        throw EDatabaseError("Linjen kunne ikke gemmes");
    }
    CarryTwoStocks(db_,
                   {"tbl_koeb_beh_udsaed_detail", "f_kud_id", "f_kud_per_id", "f_kud_opr_id", "f_kud_beholdning_slut_kg",
                    "f_kud_jordbeholdning_slut_kg", "f_kud_beholdning_start_kg", "f_kud_jordbeholdning_start_kg",
                    {"f_kud_niveau", "f_kud_uds_id"}},
                   periodeId, forrigePeriodeId);
    if (d.Active()) {
        d.Refresh();
    }
}

} // namespace kv
