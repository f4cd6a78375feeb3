// The mineral fertiliser area.
#include "evledger/registration/dm_koeb_beholdning_handels_goedning.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/registration/two_stock_carry.h"
#include "evledger/shell/field_rules.h"
#include "platform/dataset/database_error.h"

namespace kv {

namespace {

// Keeps the period's mineral fertiliser lines and turns them into whole kg of seven nutrients
// bought, held and applied. The constructor builds the Detail, Sum and Kons datasets and wires the
// events that check quantities and copy contents from the norm table. Detail gives kg times
// percent through aggregates, Sum gives nutrient kg directly, and ComputeKons joins the two and
// works out what was applied. The norm table is opened for the session's period before Detail
// opens and closed ahead of it, because the type lookup and the copying both read it.
const char* const kNutrients[] = {"n", "p", "k", "mg", "s", "cu", "zn"};
const char* const kSymbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};

// The five quantities of a line, their aggregates' stems and their twins.
const char* const kQuantities[] = {"f_khd_maengde_indkoebt_kg", "f_khd_beholdning_start_kg",
                                   "f_khd_beholdning_slut_kg", "f_khd_jordbeholdning_start_kg",
                                   "f_khd_jordbeholdning_slut_kg"};
// Stem and quantity are paired by index, so this array must keep the order of kQuantities; a swap
// would book one stock's nutrients under another.
const char* const kStems[] = {"agIndkoebt_", "agBeholdningStart_", "agBeholdningSlut_", "agJordbeholdningStart_",
                              "agJordbeholdningSlut_"};

std::string Pct(int i) { return std::string("f_khd_") + kNutrients[i] + "_pct"; }

} // namespace

// The wiring calls come before the event handlers below are set, because the new handlers save the
// ones already in place and call them too.
TdmKoebBeholdningHandelsGoedning::TdmKoebBeholdningHandelsGoedning(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                                   TdmNormerAfgroeder& crops, TdmNormerAndet& andet)
    : TFeedArea(dbEvEjendom, session, "KoebBeholdningHandelsgoedning", andet, "khd", 3), crops_(crops) {
    WireDetail("tbl_koeb_beh_handelsg_detail", "khd");
    TClientDataSet& d = Detail.cds;
    TField& type = Design(d.AddField<TStringField>("lf_khd_handelsgoedning", 40, TFieldKind::fkLookup), "Type", 200,
                          "", 10011);
    // The type name is looked up, not stored: the norm row whose f_han_id equals the line's
    // f_khd_han_id supplies it.
    type.LookupDataSet = &crops_.NormHandelsgoedning.cds;
    type.LookupKeyFields = "f_han_id";
    type.LookupResultField = "f_han_handelsgoedning";
    type.KeyFields = "f_khd_han_id";
    // The ton twins hold the kg figure itself; their formats show it as tonnes. The twins of the
    // stock in store are named crosswise: the captions tell which is which.
    const struct {
        const char* kg;
        const char* kgLabel;
        const char* kgFormat;
        const char* twin;
        const char* twinLabel;
        const char* twinFormat;
    } amounts[] = {
        {"f_khd_maengde_indkoebt_kg", "Mængde, kg", "######", "cf_khd_maengde_indkoebt_ton", "Mængde, ton", "###,###"},
        {"f_khd_beholdning_start_kg", "Beholdning, kg|Start", "#####", "cf_khd_beholdning_slut_ton",
         "Beholdning, ton|Start", "##,###"},
        {"f_khd_beholdning_slut_kg", "Beholdning, kg|Slut", "#####", "cf_khd_beholdning_start_ton",
         "Beholdning, ton|Slut", "##,###"},
        {"f_khd_jordbeholdning_start_kg", "Jordbeholdning, kg|Start", "#####", "cf_khd_jordbeholdning_start_ton",
         "Jordbeholdning, ton|Start", "##,###"},
        {"f_khd_jordbeholdning_slut_kg", "Jordbeholdning, kg|Slut", "#####", "cf_khd_jordbeholdning_slut_ton",
         "Jordbeholdning, ton|Slut", "##,###"},
    };
    for (const auto& a : amounts) {
        TField& kg = Design(d.AddField<TIntegerField>(a.kg), a.kgLabel, 70, a.kgFormat, 1);
        kg.MinValue = 0;
        // A purchase may have six digits, a stock five, which matches the number of places in
        // their display formats.
        kg.MaxValue = std::string(a.kg) == "f_khd_maengde_indkoebt_kg" ? 999999 : 99999;
        kg.ConstraintErrorMessage = QuantityMessage;
        // The quantity rule spans five fields, so a change in one of them runs the check again for
        // them all. Values put back while Restoring() holds do not trigger it.
        kg.OnChange = [this](TField&) {
            if (!Restoring()) {
                actCheckFelter();
            }
        };
    }
    // A second pass places the ton fields after all five kg fields in the dataset's field order.
    for (const auto& a : amounts) {
        Design(d.AddField<TIntegerField>(a.twin, TFieldKind::fkCalculated), a.twinLabel, 70, a.twinFormat, 1);
        WireKgTwin(d, a.kg, a.twin);
    }
    for (int i = 0; i < 7; ++i) {
        TField& pct = Design(d.AddField<TFloatField>(Pct(i)), std::string("Indhold, %|") + kSymbols[i], 55,
                             i < 5 ? "##,#" : i == 5 ? "##,###" : "#,###", 1);
        pct.Required = true;
        pct.ConstraintErrorMessage = std::string("Der er ikke angivet indhold for ") + kSymbols[i];
        // A percentage changed outside CopyNorm moves the line to level 3, so it no longer carries
        // the level of its norm row. The copying_ test keeps the norm's own figures from counting
        // as such a change.
        pct.OnChange = [this](TField&) {
            if (!copying_ && !Restoring()) {
                Detail.cds.FieldByName("f_khd_niveau").SetAsInteger(3);
            }
        };
    }
    Design(d.AddField<TIntegerField>("f_khd_niveau"), "Niveau", 10, "", 10000).Visible = false;
    TField& typeId = d.AddField<TIntegerField>("f_khd_han_id");
    typeId.Visible = false;
    typeId.Required = true;
    typeId.ConstraintErrorMessage = "Der er ikke valgt type";
    // Choosing another type overwrites all seven percentages and the level, including percentages
    // typed in before. While a line is being restored its stored contents must stay, so no copy is
    // made then.
    typeId.OnChange = [this](TField&) {
        if (!Restoring()) {
            CopyNorm();
        }
    };
    AddKeyAndPeriod(d, "khd");
    d.AddField<TIntegerField>("f_khd_opr_id").Visible = false;
    for (int q = 0; q < 5; ++q) {
        for (int i = 0; i < 7; ++i) {
            // Five quantities times seven nutrients give 35 aggregates. For example, agIndkoebt_N
            // sums f_khd_maengde_indkoebt_kg * f_khd_n_pct / 100, so a line of 1000 kg with 27
            // percent N adds 270 kg.
            AddAggregate(d, std::string(kStems[q]) + kSymbols[i],
                         std::string("sum(") + kQuantities[q] + " * " + Pct(i) + " / 100)");
        }
    }
    // The handler already in place is copied first and runs first, so its defaults are set before
    // the link field gets 0 and the quantities are checked.
    auto newLine = d.OnNewRecord;
    d.OnNewRecord = [this, newLine](TDataSet& ds) {
        newLine(ds);
        ds.FieldByName("f_khd_opr_id").SetAsInteger(0);
        actCheckFelter();
    };
    d.AfterScroll = [this](TDataSet&) { actCheckFelter(); };
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        TNormTable& norm = crops_.NormHandelsgoedning;
        // The norm table is closed before its period is changed, so that the following Open reads
        // the rows of the session's current period and not those of an earlier one.
        norm.cds.Close();
        norm.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
        norm.cds.Open();
    };
    auto closing = d.BeforeClose;
    // The norm table goes first, then the earlier handler runs. The Active test covers a table
    // that has already been closed elsewhere, since crops_ is held by reference and shared.
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (crops_.NormHandelsgoedning.cds.Active()) {
            crops_.NormHandelsgoedning.cds.Close();
        }
        closing(ds);
    };

    // Sum lines hold the kg of each nutrient as entered, so their aggregates are plain sums with
    // no percentage. Only purchases are recorded here; stocks exist on Detail lines alone.
    TEvChain& sum = KoebBeholdningHandelsGoedningSum;
    WireSum(sum, "tbl_koeb_beh_handelsg_sum", "khs");
    TClientDataSet& s = sum.cds;
    AddGoodsLookup(s, "khs", "Type");
    Design(s.AddField<TIntegerField>("f_khs_indkoebt_maengde_kg"), "Mængde, kg", 70, "######", 1);
    Design(s.AddField<TIntegerField>("cf_khs_indkoebt_maengde_ton", TFieldKind::fkCalculated), "Mængde, ton", 70,
           "###,###", 1);
    WireKgTwin(s, "f_khs_indkoebt_maengde_kg", "cf_khs_indkoebt_maengde_ton");
    for (int i = 0; i < 7; ++i) {
        Design(s.AddField<TIntegerField>(std::string("f_khs_kg_") + kNutrients[i] + "_ialt"),
               std::string("Indhold, kg|") + kSymbols[i], 55, i == 0 ? "######" : "#####", 1);
        AddAggregate(s, std::string("agSum_") + kSymbols[i],
                     std::string("sum(f_khs_kg_") + kNutrients[i] + "_ialt)");
    }
    AddGoodsKeys(s, "khs", "Der er ikke angivet type");

    WireKons("tbl_koeb_beh_handelsg_kons", "khk");
    const struct {
        const char* stem;
        const char* caption;
        int tag;
    } blocks[] = {{"indk_mgd_kg", "Indkøbt mængde", 100},        {"beholdn_start_kg", "Start beholdning", 111},
                  {"jordbeholdn_start_kg", "Start jordbeholdning   ", 122}, {"beholdn_slut_kg", "Slut beholdning", 133},
                  {"jordbeholdn_slut_kg", "Slut jordbeholdning", 144},  {"udbragt_mgd_kg", "Udbragt i alt", 155}};
    for (const auto& b : blocks) {
        for (int i = 0; i < 7; ++i) {
            // The field name is built from stem and nutrient, such as f_khk_indk_mgd_kg_n, and
            // ComputeKons must build the same names. The first nutrient of a block gets the full
            // tag and the other six its last two digits: 111 for N, then 11.
            Design(Kons.cds.AddField<TIntegerField>(std::string("f_khk_") + b.stem + "_" + kNutrients[i]),
                   std::string(b.caption) + "|" + kSymbols[i] + "|kg", 10, "", i == 0 ? b.tag : b.tag % 100);
        }
    }
    AddKeyAndPeriod(Kons.cds, "khk");
}

// The Sum chain is a member of this class and is destroyed before the base destructor runs, so its
// data must be stored here while the dataset still exists.
TdmKoebBeholdningHandelsGoedning::~TdmKoebBeholdningHandelsGoedning() {
    StoreAsItStands(cdsKoebBeholdningHandelsGoedningSum);
}

// Runs after a quantity change, on a new line and on every scroll, so the rule follows the current
// line. A closed dataset has no line to check.
void TdmKoebBeholdningHandelsGoedning::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    if (!d.Active()) {
        return;
    }
    RequireOneOfFive(d.FieldByName("f_khd_maengde_indkoebt_kg"), d.FieldByName("f_khd_beholdning_start_kg"),
                     d.FieldByName("f_khd_beholdning_slut_kg"), d.FieldByName("f_khd_jordbeholdning_slut_kg"),
                     d.FieldByName("f_khd_jordbeholdning_start_kg"));
}

// Finds the norm row by the line's type and copies its seven percentages and level. With no type
// chosen, the norm table closed or the type absent from the period, the line keeps what it has.
// The dataset must already be in an editing state, as it is when a field change leads here.
void TdmKoebBeholdningHandelsGoedning::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    TClientDataSet& norm = crops_.NormHandelsgoedning.cds;
    const Variant id = d.FieldByName("f_khd_han_id").Value();
    if (id.IsNull() || !norm.Active() || !norm.Locate("f_han_id", {id})) {
        return;
    }
    copying_ = true;
    try {
        for (int i = 0; i < 7; ++i) {
            d.FieldByName(Pct(i)).SetValue(norm.FieldByName(std::string("f_han_") + kNutrients[i] + "_pct").Value());
        }
        d.FieldByName("f_khd_niveau").SetValue(norm.FieldByName("f_han_niv_id").Value());
    } catch (...) {
        // The flag must be cleared on failure too; left set, later changes by hand would no longer
        // move the line to level 3.
        copying_ = false;
        throw;
    }
    copying_ = false;
}

void TdmKoebBeholdningHandelsGoedning::actBasisVaerdi() {
    TClientDataSet& d = Detail.cds;
    // Field values can only be set in an editing state, so a line that is merely being browsed is
    // put into edit first. A line already being edited or inserted is left in its state.
    if (d.State() == TDataSetState::dsBrowse && !d.IsEmpty()) {
        d.Edit();
    }
    CopyNorm();
}

// Each aggregate is made whole before anything is added, so the applied figure agrees exactly with
// the whole numbers shown in the other blocks. Decimals are not carried from one step to the next.
TKonsFigures TdmKoebBeholdningHandelsGoedning::ComputeKons() {
    TKonsFigures figures;
    const TClientDataSet& sum = cdsKoebBeholdningHandelsGoedningSum;
    const bool sumOpen = sum.Active();
    std::vector<int64_t> bought, startStore, startSoil, endStore, endSoil;
    for (int i = 0; i < 7; ++i) {
        const std::string n = kNutrients[i];
        // A closed Sum dataset counts as 0, so the figures can be computed from the Detail lines
        // alone.
        const double sumKg = sumOpen ? AggregateOrZero(sum, std::string("agSum_") + kSymbols[i]) : 0.0;
        bought.push_back(Whole(sumKg, "f_khk_indk_mgd_kg_" + n) +
                         Whole(AggregateOrZero(std::string("agIndkoebt_") + kSymbols[i]), "f_khk_indk_mgd_kg_" + n));
        startStore.push_back(Whole(AggregateOrZero(std::string("agBeholdningStart_") + kSymbols[i]), n));
        startSoil.push_back(Whole(AggregateOrZero(std::string("agJordbeholdningStart_") + kSymbols[i]), n));
        endStore.push_back(Whole(AggregateOrZero(std::string("agBeholdningSlut_") + kSymbols[i]), n));
        endSoil.push_back(Whole(AggregateOrZero(std::string("agJordbeholdningSlut_") + kSymbols[i]), n));
    }
    auto block = [&](const char* stem, const std::vector<int64_t>& v) {
        for (int i = 0; i < 7; ++i) {
            const std::string field = std::string("f_khk_") + stem + "_" + kNutrients[i];
            figures.push_back({field, Figure(field, Variant::Int(KonsInteger(double(v[size_t(i)]), field)))});
        }
    };
    block("indk_mgd_kg", bought);
    block("beholdn_start_kg", startStore);
    block("jordbeholdn_start_kg", startSoil);
    block("beholdn_slut_kg", endStore);
    block("jordbeholdn_slut_kg", endSoil);
    std::vector<int64_t> applied;
    for (size_t i = 0; i < 7; ++i) {
        // Applied is what came in less what is left. With 300 kg bought, 50 in store and 20 in the
        // soil at the start, and 40 and 10 at the end, it is 300 + 50 + 20 - 40 - 10 = 320. End
        // stocks larger than the supply give a negative figure.
        applied.push_back(bought[i] + startStore[i] + startSoil[i] - endStore[i] - endSoil[i]);
    }
    block("udbragt_mgd_kg", applied);
    return figures;
}

void TdmKoebBeholdningHandelsGoedning::SletBeholdningerPeriode(int periodeId) {
    CutLinks("tbl_koeb_beh_handelsg_detail", "f_khd_opr_id", "f_khd_per_id", periodeId);
}

void TdmKoebBeholdningHandelsGoedning::HentBeholdninger(int periodeId, int forrigePeriodeId) {
    TClientDataSet& d = Detail.cds;
    // The carry works on the database and not on this dataset, so pending changes are applied
    // first. ApplyUpdates returns the number of errors, and a single one stops the carry before it
    // starts.
    if (d.Active() && d.ChangeCount() > 0 && d.ApplyUpdates(0) > 0) {
        throw EDatabaseError("Linjen kunne ikke gemmes");
    }
    // The members are filled by position: the two end stocks come before the two start stocks they
    // feed, each pair with store before soil.
    TTwoStockCarry c{"tbl_koeb_beh_handelsg_detail",
                     "f_khd_id",
                     "f_khd_per_id",
                     "f_khd_opr_id",
                     "f_khd_beholdning_slut_kg",
                     "f_khd_jordbeholdning_slut_kg",
                     "f_khd_beholdning_start_kg",
                     "f_khd_jordbeholdning_start_kg",
                     {"f_khd_niveau", "f_khd_han_id"}};
    // The percentages are stored on the line and may differ from the norm, so they must follow the
    // stock into the new period along with type and level.
    for (int i = 0; i < 7; ++i) {
        c.copied.push_back(Pct(i));
    }
    CarryTwoStocks(db_, c, periodeId, forrigePeriodeId);
    // The carry has written behind the open dataset, so it is read again to show the new start
    // stocks.
    if (d.Active()) {
        d.Refresh();
    }
}

} // namespace kv
