// The feed-fed area.
#include "evledger/registration/dm_foder_opfodret.h"

namespace kv {

namespace {

// The lists below run in parallel with this one: the same index must mean the same nutrient in all
// of them, in the order of Symbols. Index 0 is protein here but N per kg of product, and indexes 5
// and 6 are in mg while the rest are in g.
const char* const DmContents[] = {"f_fod_g_protein_pr_kg_ts", "f_fod_gr_p_pr_kg_ts", "f_fod_gr_k_pr_kg_ts",
                                  "f_fod_gr_mg_pr_kg_ts",     "f_fod_gr_s_pr_kg_ts", "f_fod_mg_cu_pr_kg_ts",
                                  "f_fod_mg_zn_pr_kg_ts"};
const char* const ProductContents[] = {
    "f_fod_gr_n_pr_kg_vare", "f_fod_gr_p_pr_kg_vare",  "f_fod_gr_k_pr_kg_vare", "f_fod_gr_mg_pr_kg_vare",
    "f_fod_gr_s_pr_kg_vare", "f_fod_mg_cu_pr_kg_vare", "f_fod_mg_zn_pr_kg_vare"};
// The purchase table's columns for the same contents per kg of dry matter; the take-over copies
// them index by index into DmContents.
const char* const BoughtContents[] = {
    "f_kfd_protein_g_pr_kg_ts", "f_kfd_gr_p_pr_kg_ts",  "f_kfd_gr_k_pr_kg_ts", "f_kfd_gr_mg_pr_kg_ts",
    "f_kfd_gr_s_pr_kg_ts",      "f_kfd_mg_cu_pr_kg_ts", "f_kfd_mg_zn_pr_kg_ts"};
// Used both in captions and in the names of the sums, such as agKgN, which ComputeKons builds
// again to read them.
const char* const Symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};

// An empty quantity counts as 0 in the take-over's arithmetic.
double OrZero(const Variant& v) {
    return v.IsNull() ? 0.0 : v.AsFloat();
}

} // namespace

TdmFoderOpfodret::TdmFoderOpfodret(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr,
                                   TdmNormerAndet& andet)
    : TFeedArea(dbEvEjendom, session, "FoderOpfodret", husdyr, andet, "fod", 1) {
    WireDetail("tbl_foder_opfodret_detail", "fod");
    TClientDataSet& d = Detail.cds;
    d.AutoCalcFields = false;
    AddFeedColumns(1000001, false);
    TField& kg =
        Design(d.AddField<TIntegerField>("f_fod_opfodret_maengde_kg"), "Mængde, kg", 70, "########", 1);
    kg.Required = true;
    kg.ConstraintErrorMessage = "Der ikke indtastet mængde";
    // The hkg and ton fields hold the same number of kilos as the stored field, undivided; only
    // caption and display format differ. Code that reads them must not take the value for tons.
    TField& hkg = Design(d.AddField<TIntegerField>("cf_fod_opfodret_maengde_hkg", TFieldKind::fkCalculated),
                         "Mængde, hkg", 70, "######,##", 1);
    TField& ton = Design(d.AddField<TIntegerField>("cf_fod_opfodret_maengde_ton", TFieldKind::fkCalculated),
                         "Mængde, ton", 70, "#####,###", 1);
    WireKgTwins(kg, hkg, ton, false);
    TField& dm = Design(d.AddField<TFloatField>("f_fod_toerstofprocent"), "Tørstof %", 55, "##0,#", 1);
    dm.Required = true;
    dm.ConstraintErrorMessage = "Tørstof % skal indtastes";
    const std::vector<TFeedContent> forms = AddContentForms(DmContents, ProductContents, "% i vare|", 57);
    AddFeedKeys(false);
    // Contents are per kg of product, so kilos times g is divided by 1000 and kilos times mg by
    // 1000000: 2000 kg with 25 g N gives 50 kg, and 2000 kg with 20 mg Cu gives 0.04 kg.
    for (int i = 0; i < 7; ++i) {
        AddAggregate(d, std::string("agKg") + Symbols[i],
                     std::string("sum(f_fod_opfodret_maengde_kg*") + ProductContents[i] + "/" +
                         (i >= 5 ? "1000000" : "1000") + ")");
    }
    // This Part divides by the dry matter: a DM of 0 is an error the page shows.
    contents_ = std::make_unique<TFeedContents>(d, "f_fod_toerstofprocent", forms, true);
    // The contents are tied together through the dry matter, so a new percentage has them worked
    // out again. While Restoring() is true, the values coming back are left as they are.
    dm.OnChange = [this](TField&) {
        if (!Restoring()) {
            contents_->DryMatterChanged();
        }
    };
    // A new feed first renews the lock on the mixture's name, then clears a name that no longer
    // applies, and last brings in the norm's contents.
    d.FieldByName("f_fod_fdm_id").OnChange = [this](TField&) {
        if (Restoring()) {
            return;
        }
        actCheckUkendtFodermiddelLaast();
        const Variant feed = Detail.cds.FieldByName("f_fod_fdm_id").Value();
        // Only feed -1 keeps a typed mixture name. The null test comes first, so AsInt is not
        // asked of an empty field.
        if (feed.IsNull() || feed.AsInt() != -1) {
            Detail.cds.FieldByName("f_fod_ukendt_foderblanding").Clear();
        }
        CopyNorm();
    };
    d.OnCalcFields = [](TDataSet& ds) {
        const Variant v = ds.FieldByName("f_fod_opfodret_maengde_kg").Value();
        ds.FieldByName("cf_fod_opfodret_maengde_hkg").SetValue(v);
        ds.FieldByName("cf_fod_opfodret_maengde_ton").SetValue(v);
    };
    // A line whose percentages could not be read per kg DM is refused, not stored half-converted.
    d.BeforePost = [this](TDataSet& ds) {
        if (Restoring()) {
            return;
        }
        for (const std::string& n : NutrientSymbols()) {
            if (!ds.FieldByName("f_fod_procent_af_vare_" + n).IsNull()) {
                contents_->PctToDm(0, false);
            }
        }
    };
    d.AfterOpen = [this](TDataSet&) { actCheckUkendtFodermiddelLaast(); };
    // The lock depends on the feed of the current line, so it is set again on opening, on each
    // move to another line and when the feed changes.
    d.AfterScroll = [this](TDataSet&) { actCheckUkendtFodermiddelLaast(); };
    d.AfterEdit = [this](TDataSet&) {
        if (!Restoring()) {
            try {
                contents_->FillEmpty();
            } catch (const std::exception&) {
                // Filling what an older line lacks never stops its editing.
            }
        }
    };

    TClientDataSet& s = FoderOpfodretSum.cds;
    WireSum(FoderOpfodretSum, "tbl_foder_opfodret_sum", "fos");
    s.AutoCalcFields = false;
    AddGoodsLookup(s, "fos", "Varetype");
    // The column is spelled "maegde" in the table; the calculated fields and the take-over use the
    // same spelling, and all of them must change together.
    TField& sumKg =
        Design(s.AddField<TIntegerField>("f_fos_opfodret_maegde_kg"), "Mængde, kg", 70, "########", 1);
    sumKg.ConstraintErrorMessage = "Der er ikke indtastet mængde";
    TField& sumHkg =
        Design(s.AddField<TIntegerField>("cf_fos_opfodret_maengde_hkg", TFieldKind::fkCalculated),
               "Mængde, hkg", 70, "######,##", 1);
    TField& sumTon =
        Design(s.AddField<TIntegerField>("cf_fos_opfodret_maengde_ton", TFieldKind::fkCalculated),
               "Mængde, ton", 70, "#####,###", 1);
    WireKgTwins(sumKg, sumHkg, sumTon, false);
    // These lines hold the nutrients directly in kilos, so the sums need no factor. They carry the
    // same names as the sums on the detail lines, which lets ComputeKons fetch both with one name.
    for (int i = 0; i < 7; ++i) {
        const std::string name = "f_fos_kg_" + NutrientSymbols()[i];
        Design(s.AddField<TIntegerField>(name), std::string("Indhold, kg|") + Symbols[i], 55, "#####", 1);
        AddAggregate(s, std::string("agKg") + Symbols[i], "sum(" + name + ")");
    }
    AddGoodsKeys(s, "fos", "Der er ikke angivet varetype");
    // Set after AddGoodsKeys, which deals with the key fields, so that this choice is the one that
    // stands: a line may be stored without a goods type.
    s.FieldByName("f_fos_var_id").Required = false;
    s.OnCalcFields = [](TDataSet& ds) {
        const Variant v = ds.FieldByName("f_fos_opfodret_maegde_kg").Value();
        ds.FieldByName("cf_fos_opfodret_maengde_hkg").SetValue(v);
        ds.FieldByName("cf_fos_opfodret_maengde_ton").SetValue(v);
    };

    WireKons("tbl_foder_opfodret_kons", "fok");
    TClientDataSet& k = Kons.cds;
    // The names must match those ComputeKons returns, built from the same NutrientSymbols().
    for (int i = 0; i < 7; ++i) {
        Design(k.AddField<TIntegerField>("f_fok_kg_" + NutrientSymbols()[i]),
               std::string("Opfodret foder    |") + Symbols[i] + "|kg", 10, "", i == 0 ? 100 : 0);
    }
    AddKeyAndPeriod(k, "fok");
}

// The sum lines are stored while the members their handlers use still exist. The contents helper
// works on Detail.cds and is released before that dataset goes.
TdmFoderOpfodret::~TdmFoderOpfodret() {
    StoreAsItStands(FoderOpfodretSum.cds);
    contents_.reset();
}

// Overwrites the line's dry matter, contents and level with the feed's norm; without a norm, what
// was typed stays. The dry matter goes first because setting it runs its change handler, and the
// norm's own contents must be written after that. The loop relies on the norm's nutrients
// following fnProtein in the order of DmContents.
void TdmFoderOpfodret::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* norm = FeedNorm(d.FieldByName("f_fod_fdm_id").Value());
    if (!norm) {
        return;
    }
    d.FieldByName("f_fod_toerstofprocent").SetValue(norm->pcts[fnDryMatter]);
    for (int i = 0; i < 7; ++i) {
        d.FieldByName(DmContents[i]).SetValue(norm->pcts[fnProtein + i]);
    }
    d.FieldByName("f_fod_niveau").SetValue(norm->level);
}

// Puts the norm's values back on the line, over any corrections made by hand, provided
// EditLineNaming accepts the line.
void TdmFoderOpfodret::actBasisVaerdi() {
    if (EditLineNaming("f_fod_fdm_id")) {
        CopyNorm();
    }
}

// Each nutrient's total joins the sum over the detail lines with the sum over the sum lines; a sum
// without a value counts as 0. Index 0 is flagged because nitrogen has its own rounding steps,
// fixed by the two options.
TKonsFigures TdmFoderOpfodret::ComputeKons() {
    const TClientDataSet& s = FoderOpfodretSum.cds;
    TKonsFigures figures;
    for (int i = 0; i < 7; ++i) {
        const std::string field = "f_fok_kg_" + NutrientSymbols()[i];
        const int64_t v = NutrientTotal(AggregateOrZero(std::string("agKg") + Symbols[i]),
                                        AggregateOrZero(s, std::string("agKg") + Symbols[i]), i == 0,
                                        {.proteinWholeFirst = true, .nitrogenWholeBeforeSum = true}, field);
        figures.push_back({field, Figure(field, Variant::Int(v))});
    }
    return figures;
}

// Replaces the period's feed-fed lines with ones built from its purchases. TakeOver gets the
// question, both target tables with their period columns, and the function that fills them; its
// result is passed on.
bool TdmFoderOpfodret::HentFraKoebAfFoder() {
    return TakeOver(
        "Ønsker du at kopiere værdier fra Køb og beholdning af foder ??\n\rAllerede registrerede data i "
        "Foder "
        "opfodret slettes.",
        FoderOpfodretSum, "tbl_foder_opfodret_detail", "f_fod_per_id", "tbl_foder_opfodret_sum",
        "f_fos_per_id", [this] {
            for (const TRow& b :
                 PeriodRows("SELECT * FROM tbl_koeb_beh_foder_halm_detail WHERE f_kfd_per_id = "
                            ":par_per_id ORDER BY f_kfd_id")) {
                const Variant dm = Column(b, "f_kfd_toerstof_pct");
                // What was fed is what was bought plus the start stock less the end stock: 1000 +
                // 200 - 300 = 900 kg.
                const double fed = OrZero(Column(b, "f_kfd_indkoebt_maengde_kg")) +
                                   OrZero(Column(b, "f_kfd_beholdning_start_kg")) -
                                   OrZero(Column(b, "f_kfd_beholdning_slut_kg"));
                TRow line{{"f_fod_per_id", Variant::Int(session_.CurrentPeriodId)},
                          {"f_fod_fdm_id", Column(b, "f_kfd_fdm_id")},
                          {"f_fod_ukendt_foderblanding", Column(b, "f_kfd_ukendt_foderblanding")},
                          {"f_fod_opfodret_maengde_kg",
                           Variant::Int(KonsInteger(fed, "f_fod_opfodret_maengde_kg"))},
                          {"f_fod_toerstofprocent", dm},
                          {"f_fod_niveau", Column(b, "f_kfd_niveau")}};
                // The purchase's contents per kg DM, with the two other forms the line would compute.
                for (int i = 0; i < 7; ++i) {
                    const Variant perDm = Column(b, BoughtContents[i]);
                    line.emplace_back(DmContents[i], perDm);
                    // An unknown content stays unknown: the empty value per kg of dry matter is
                    // stored and the two other forms are left out, not set to 0.
                    if (perDm.IsNull()) {
                        continue;
                    }
                    // From dry matter to product: 180 g per kg of dry matter at 85 % dry matter is
                    // 153 g per kg of product.
                    const double product = perDm.AsFloat() * OrZero(dm) / 100;
                    line.emplace_back(ProductContents[i], Variant::Float(product));
                    // The flag tells ProductToPct that Cu and Zn are given in mg, not g.
                    line.emplace_back("f_fod_procent_af_vare_" + NutrientSymbols()[i],
                                      Variant::Float(TFeedContents::ProductToPct(product, i >= 5)));
                }
                InsertRow("tbl_foder_opfodret_detail", line);
            }
            for (const TRow& b : PeriodRows("SELECT * FROM tbl_koeb_beh_foder_halm_sum WHERE f_kfs_per_id = "
                                            ":par_per_id ORDER BY f_kfs_id")) {
                // The quantity is the purchased one alone, with no stocks in it, unlike the detail
                // lines above.
                TRow line{{"f_fos_per_id", Variant::Int(session_.CurrentPeriodId)},
                          {"f_fos_var_id", Column(b, "f_kfs_var_id")},
                          {"f_fos_opfodret_maegde_kg", Column(b, "f_kfs_indkoebt_maengde_kg")},
                          {"f_fos_niveau", Column(b, "f_kfs_niveau")}};
                // The nutrient kilos are copied as they stand, not worked out from the quantity.
                for (const std::string& n : NutrientSymbols()) {
                    line.emplace_back("f_fos_kg_" + n, Column(b, "f_kfs_kg_" + n + "_ialt"));
                }
                InsertRow("tbl_foder_opfodret_sum", line);
            }
        });
}

} // namespace kv
