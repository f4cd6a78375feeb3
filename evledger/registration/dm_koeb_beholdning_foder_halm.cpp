// The feed and straw purchase and stock area.
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"

#include "evledger/shell/field_rules.h"

namespace kv {

namespace {

// Runs in the same nutrient order as ProductContents, AggregateSymbols and the norm columns from
// fnProtein on. The last two positions are mg per kg, the others g.
const char* const DmContents[] = {"f_kfd_protein_g_pr_kg_ts", "f_kfd_gr_p_pr_kg_ts", "f_kfd_gr_k_pr_kg_ts",
                                  "f_kfd_gr_mg_pr_kg_ts",     "f_kfd_gr_s_pr_kg_ts", "f_kfd_mg_cu_pr_kg_ts",
                                  "f_kfd_mg_zn_pr_kg_ts"};
// Go by the values, not the names: the field ending in gr_n_pr_kg_vare holds protein, 174 g for
// barley with 200 g per kg dry matter at 87 %, and the Cu and Zn fields hold mg.
const char* const ProductContents[] = {
    "f_kfd_gr_n_pr_kg_vare", "f_kfd_gr_p_pr_kg_vare",  "f_kfd_gr_k_pr_kg_vare", "f_kfd_gr_mg_pr_kg_vare",
    "f_kfd_gr_s_pr_kg_vare", "f_kfd_gr_cu_pr_kg_vare", "f_kfd_gr_zn_pr_kg_vare"};
// The three stock families: the aggregate prefix and the quantity of each.
const char* const Families[][2] = {{"agIndkoebt_", "f_kfd_indkoebt_maengde_kg"},
                                   {"agStart_", "f_kfd_beholdning_start_kg"},
                                   {"agSlut_", "f_kfd_beholdning_slut_kg"}};
const char* const AggregateSymbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};

} // namespace

TdmKoebBeholdningFoderHalm::TdmKoebBeholdningFoderHalm(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                       TdmNormerHusdyr& husdyr, TdmNormerAndet& andet)
    : TFeedArea(dbEvEjendom, session, "KoebBeholdningFoderHalm", husdyr, andet, "kfd", 1) {
    WireDetail("tbl_koeb_beh_foder_halm_detail", "kfd");
    TClientDataSet& d = Detail.cds;
    // The twins and content forms are kept in step by the handlers; calculating on every change
    // would overwrite what the user typed in a twin.
    d.AutoCalcFields = false;
    AddFeedColumns();
    const std::string stock = "Der er hverken indtastet mængde eller beholdning";
    auto quantity = [&](const std::string& stem, const std::string& kgLabel, int width) {
        TField& kg =
            Design(d.AddField<TIntegerField>("f_kfd_" + stem + "_kg"), kgLabel, width, "########", 1);
        kg.ConstraintErrorMessage = stock;
        return &kg;
    };
    // A twin holds the same whole kg as its quantity, and the display format alone makes the unit:
    // 12345 kg reads 123,45 as hkg and 12,345 as ton. Copying between them therefore needs no
    // factor.
    auto twin = [&](const std::string& stem, const std::string& unit, const std::string& label,
                    const std::string& format, int width) {
        return &Design(d.AddField<TIntegerField>("cf_kfd_" + stem + "_" + unit, TFieldKind::fkCalculated),
                       label, width, format, 1);
    };
    TField* bought = quantity("indkoebt_maengde", "Mængde, kg", 70);
    TField* boughtHkg = twin("indkoebt_maengde", "hkg", "Mængde, hkg", "######,##", 70);
    TField* boughtTon = twin("indkoebt_maengde", "ton", "Mængde, ton", "#####,###", 70);
    TField* start = quantity("beholdning_start", "Beholdning, kg|Start", 60);
    TField* end = quantity("beholdning_slut", "Beholdning, kg|Slut", 60);
    TField* startHkg = twin("beholdning_start", "hkg", "Beholdning, hkg|Start", "######,##", 60);
    TField* endHkg = twin("beholdning_slut", "hkg", "Beholdning, hkg|Slut", "######,##", 60);
    TField* startTon = twin("beholdning_start", "ton", "Beholdning, ton|Start", "#####,###", 60);
    TField* endTon = twin("beholdning_slut", "ton", "Beholdning, ton|Slut", "#####,###", 60);
    WireKgTwins(*bought, *boughtHkg, *boughtTon, true);
    WireKgTwins(*start, *startHkg, *startTon, true);
    WireKgTwins(*end, *endHkg, *endTon, true);
    TField& dm = Design(d.AddField<TFloatField>("f_kfd_toerstof_pct"), "Tørstof %", 55, "##0,#", 1);
    dm.Required = true;
    dm.ConstraintErrorMessage = "Tørstof % skal indtastes";
    dm.MinValue = 0;
    dm.MaxValue = 100;
    const std::vector<TFeedContent> forms =
        AddContentForms(DmContents, ProductContents, "Indhold, % af vare|", 55);
    AddFeedKeys();
    for (const auto& [prefix, q] : Families) {
        for (int i = 0; i < 7; ++i) {
            const bool mg = i >= 5;
            // The contents are per kg dry matter, so the product weight is first reduced by the
            // dry matter share: 10000 kg barley * 200 g * 87 / 100 / 1000 = 1740 kg protein.
            AddAggregate(d, std::string(prefix) + AggregateSymbols[i],
                         std::string("sum(") + q + "*" + DmContents[i] + "*f_kfd_toerstof_pct/100/" +
                             (mg ? "1000000" : "1000") + ")");
        }
    }
    // Needs the fields and forms created above, and the handlers set below call it, so it has to
    // exist before a line is edited.
    contents_ = std::make_unique<TFeedContents>(d, "f_kfd_toerstof_pct", forms);
    dm.OnChange = [this](TField&) {
        if (Restoring()) {
            return;
        }
        Detail.cds.FieldByName("f_kfd_niveau").SetAsInteger(3);
        // The contents per kg product stay and those per kg dry matter follow: 200 g per kg
        // product is 229.9 g at 87 % dry matter and 222.2 g at 90 %.
        contents_->DryMatterChanged();
    };
    d.FieldByName("f_kfd_fdm_id").OnChange = [this](TField&) {
        if (Restoring()) {
            return;
        }
        actCheckUkendtFodermiddelLaast();
        // Nothing is refused here as it is for roughage: quantities are in kg, so a feed without
        // dry matter per FE can be used.
        CopyNorm(true);
    };
    d.OnCalcFields = [](TDataSet& ds) {
        for (const char* stem : {"indkoebt_maengde", "beholdning_start", "beholdning_slut"}) {
            const Variant kg = ds.FieldByName(std::string("f_kfd_") + stem + "_kg").Value();
            ds.FieldByName(std::string("cf_kfd_") + stem + "_hkg").SetValue(kg);
            ds.FieldByName(std::string("cf_kfd_") + stem + "_ton").SetValue(kg);
        }
    };
    // A line read from an older file may hold only some forms of its contents.
    d.AfterEdit = [this](TDataSet&) {
        if (!Restoring()) {
            contents_->FillEmpty();
        }
    };
    CheckLines({"f_kfd_indkoebt_maengde_kg", "f_kfd_beholdning_start_kg", "f_kfd_beholdning_slut_kg"}, true);

    TClientDataSet& s = KoebBeholdningFoderHalmSum.cds;
    WireSum(KoebBeholdningFoderHalmSum, "tbl_koeb_beh_foder_halm_sum", "kfs");
    s.AutoCalcFields = false;
    AddGoodsLookup(s, "kfs", "Varetype");
    TField& sumKg =
        Design(s.AddField<TIntegerField>("f_kfs_indkoebt_maengde_kg"), "Mængde, kg", 70, "########", 1);
    TField& sumHkg =
        Design(s.AddField<TIntegerField>("cf_kfs_indkoebt_maengde_hkg", TFieldKind::fkCalculated),
               "Mængde, hkg", 70, "######,##", 1);
    TField& sumTon =
        Design(s.AddField<TIntegerField>("cf_kfs_indkoebt_maengde_ton", TFieldKind::fkCalculated),
               "Mængde, ton", 70, "#####,###", 1);
    WireKgTwins(sumKg, sumHkg, sumTon, false);
    for (int i = 0; i < 7; ++i) {
        const std::string name = "f_kfs_kg_" + NutrientSymbols()[i] + "_ialt";
        Design(s.AddField<TIntegerField>(name), std::string("Indhold, kg|") + AggregateSymbols[i], 55,
               i >= 5 ? "####" : "#####", 1);
        AddAggregate(s, std::string("ag") + AggregateSymbols[i], "sum(" + name + ")");
    }
    AddGoodsKeys(s, "kfs", "Der er ikke angivet varetype");
    s.OnCalcFields = [](TDataSet& ds) {
        const Variant kg = ds.FieldByName("f_kfs_indkoebt_maengde_kg").Value();
        ds.FieldByName("cf_kfs_indkoebt_maengde_hkg").SetValue(kg);
        ds.FieldByName("cf_kfs_indkoebt_maengde_ton").SetValue(kg);
    };

    WireKons("tbl_koeb_beh_foder_halm_kons", "kfk");
    TClientDataSet& k = Kons.cds;
    const char* const groups[][4] = {{"f_kfk_kg_", "Indkøbt foder|", "100", "0"},
                                     {"f_kfk_beholdn_start_kg_", "Start beholdning   |", "111", "11"},
                                     {"f_kfk_beholdn_slut_kg_", "Slut beholdning|", "122", "22"},
                                     {"f_kfk_opfodret_kg_", "Opfodret foder|", "133", "33"}};
    for (const auto& g : groups) {
        for (int i = 0; i < 7; ++i) {
            Design(k.AddField<TIntegerField>(g[0] + NutrientSymbols()[i]),
                   std::string(g[1]) + AggregateSymbols[i] + "|kg", 10, "", std::stoi(i == 0 ? g[2] : g[3]));
        }
    }
    AddKeyAndPeriod(k, "kfk");
    // Dry matter and contents travel with the stock, so corrections made on the old line apply to
    // the new one too. The quantity bought is not copied.
    CarryStocks("tbl_koeb_beh_foder_halm_detail", "f_kfd_beholdning_slut_kg", "f_kfd_beholdning_start_kg",
                {"f_kfd_niveau", "f_kfd_fdm_id", "f_kfd_ukendt_foderblanding", "f_kfd_toerstof_pct"},
                DmContents);
}

TdmKoebBeholdningFoderHalm::~TdmKoebBeholdningFoderHalm() {
    StoreAsItStands(KoebBeholdningFoderHalmSum.cds);
    // The object was built on the Detail dataset, which belongs to the base class, and is released
    // here while that dataset still exists.
    contents_.reset();
}

void TdmKoebBeholdningFoderHalm::CopyNorm(bool withName) {
    TClientDataSet& d = Detail.cds;
    const Variant feed = d.FieldByName("f_kfd_fdm_id").Value();
    // The typed name belongs to feed -1, so another choice or an empty one clears it; the null
    // test comes first to keep AsInt away from an empty value.
    if (withName && (feed.IsNull() || feed.AsInt() != -1)) {
        d.FieldByName("f_kfd_ukendt_foderblanding").Clear();
    }
    const TNutrientNorms::TRow* norm = FeedNorm(feed);
    if (!norm) {
        return;
    }
    // Dry matter goes in before the contents. Were it set last, its handler would hold the product
    // values fixed and shift the norm: 200 g copied at an old 90 % is 180 g per kg product, which
    // at 87 % would turn back into 206.9 g.
    d.FieldByName("f_kfd_toerstof_pct").SetValue(norm->pcts[fnDryMatter]);
    for (int i = 0; i < 7; ++i) {
        // An empty norm value stays empty here, while the roughage area stores 0.
        d.FieldByName(DmContents[i]).SetValue(norm->pcts[fnProtein + i]);
    }
    // The dry matter copy has set level 3 through its handler, so the norm's level is written
    // last.
    d.FieldByName("f_kfd_niveau").SetValue(norm->level);
}

void TdmKoebBeholdningFoderHalm::actBasisVaerdi() {
    if (EditLineNaming("f_kfd_fdm_id")) {
        CopyNorm(false);
    }
}

TKonsFigures TdmKoebBeholdningFoderHalm::ComputeKons() {
    TClientDataSet& s = KoebBeholdningFoderHalmSum.cds;
    const bool lines = !Detail.cds.IsEmpty();
    std::vector<int64_t> family[3];
    TKonsFigures figures;
    const char* const prefixes[] = {"f_kfk_kg_", "f_kfk_beholdn_start_kg_", "f_kfk_beholdn_slut_kg_"};
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 7; ++i) {
            const std::string field = prefixes[f] + NutrientSymbols()[i];
            // Sum lines count as bought, not as stock, and an empty sum dataset gives nullopt.
            // Protein is converted before rounding: 18 kg barley hold 3.132 kg, and 3.132 / 6.25 =
            // 0.501 becomes 1 kg N, where rounding the protein first would give 0.
            family[f].push_back(NutrientTotal(
                lines ? AggregateOrZero(std::string(Families[f][0]) + AggregateSymbols[i]) : 0.0,
                f == 0 && !s.IsEmpty()
                    ? std::optional(AggregateOrZero(s, std::string("ag") + AggregateSymbols[i]))
                    : std::nullopt,
                i == 0, {.proteinWholeFirst = false, .nitrogenWholeBeforeSum = true}, field));
            // The plain number is kept in family for the fed totals. An exception from one figure
            // leaves the method before any are returned, so the caller gets a full set or none.
            figures.push_back({field, Figure(field, Variant::Int(family[f].back()))});
        }
    }
    // Bought + start - end on whole kg, for example 278 + 100 - 50 = 328 kg N.
    for (TKonsFigure& fed : Fed(family[0], family[1], family[2], "f_kfk_opfodret_kg_")) {
        figures.push_back({fed.Field, Figure(fed.Field, fed.Value)});
    }
    return figures;
}

} // namespace kv
