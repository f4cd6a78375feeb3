// The crop sale and stock area.
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/shell/field_rules.h"

namespace kv {

namespace {

// Index 0 is protein, 1 to 4 are in g and 5 to 6 in mg. PerProduct, Symbols and the norm columns
// follow the same order. The strings name fields and also go into the aggregate expressions, so a
// changed spelling must match the table.
const char* const Contents[] = {"f_sad_gr_protein_pr_kg_ts", "f_sad_gr_p_pr_kg_ts", "f_sad_gr_k_pr_gk_ts",
                                "f_sad_gr_mg_pr_gk_ts",      "f_sad_gr_s_pr_gk_ts", "f_sad_mg_cu_pr_gk_ts",
                                "f_sad_mg_zn_pr_gk_ts"};
const char* const PerProduct[] = {"cf_sad_gr_protein_pr_kg_vare", "cf_sad_gr_p_pr_kg_vare",
                                  "cf_sad_gr_k_pr_kg_vare",       "cf_sad_gr_mg_pr_kg_vare",
                                  "cf_sad_gr_s_pr_kg_vare",       "cf_sad_gr_cu_pr_kg_vare",
                                  "cf_sad_gr_zn_pr_kg_vare"};
const char* const Symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
// Each row is one quantity: the stored kg first, then its two calculated twins. Rows run sold,
// start, end, as do Families and the prefixes in ComputeKons.
const char* const Quantities[][3] = {
    {"f_sad_solgt_mgd_kg", "cf_sad_solgt_mgd_hkg", "cf_sad_solgt_mgd_ton"},
    {"f_sad_beholdn_start_kg", "cf_sad_beholdn_start_hkg", "cf_sad_beholdn_start_ton"},
    {"f_sad_beholdn_slut_kg", "cf_sad_beholdn_slut_hkg", "cf_sad_beholdn_slut_ton"}};
const char* const Families[] = {"agSolgt_", "agStart_", "agSlut_"};

// A twin shows its kg figure; nought or empty shows nothing.
Variant TwinValue(const Variant& kg) {
    return kg.IsNull() || kg.AsInt() == 0 ? Variant() : kg;
}

} // namespace

// The norm columns are listed in the order CopyNorm reads them: dry matter at index 0, the seven
// contents at 1 to 7.
TdmSalgBeholdningAfgroeder::TdmSalgBeholdningAfgroeder(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                       TdmNormerAfgroeder& afgroeder, TdmNormerAndet& andet)
    : TFeedArea(dbEvEjendom, session, "SalgBeholdningAfgroeder", andet, "sad", 5), afgroeder_(afgroeder),
      products_("f_afp_id", "f_afp_niv_id",
                {"f_afp_toerstofprocent", "f_afp_gr_protein_pr_kg_ts", "f_afp_gr_p_pr_kg_ts",
                 "f_afp_gr_k_pr_kg_ts", "f_afp_gr_mg_pr_kg_ts", "f_afp_gr_s_pr_kg_ts", "f_afp_mg_cu_pr_kg_ts",
                 "f_afp_mg_zn_pr_kg_ts"}) {
    WireDetail("tbl_salg_beh_afgroede_detail", "sad");
    TClientDataSet& d = Detail.cds;
    d.AutoCalcFields = false;
    TField& crop = Design(d.AddField<TStringField>("lf_sad_afgroede", 200, TFieldKind::fkLookup), "Afgrøde",
                          200, "", 10011);
    crop.LookupDataSet = &afgroeder_.NormAfgroedeprodukter.cds;
    crop.LookupKeyFields = "f_afp_id";
    crop.LookupResultField = "f_afp_afgroedeprodukt";
    crop.KeyFields = "f_sad_afp_id";
    const std::string stock = "Der er hverken indtastet mængde eller beholdning";
    const char* const labels[][3] = {
        {"Solgt, kg", "Solgt, hkg", "Solgt, ton"},
        {"Beholdning, kg|Start", "Beholdning, hkg|Start", "Beholdning, ton|Start"},
        {"Beholdning, kg|Slut", "Beholdning, hkg|Slut", "Beholdning, ton|Slut"}};
    // A twin holds the same whole number of kg as its stored field; only the mask moves the comma.
    // 20000 kg is 20000 in the hkg field as well, shown as 200,00.
    for (int q = 0; q < 3; ++q) {
        TField& kg = Design(d.AddField<TIntegerField>(Quantities[q][0]), labels[q][0], 70, "########", 1);
        kg.ConstraintErrorMessage = stock;
        kg.MinValue = 0;
        kg.MaxValue = 99999999;
        kg.OnChange = [this](TField&) { actCheckFelter(); };
        for (int t = 1; t < 3; ++t) {
            TField& twin = Design(d.AddField<TIntegerField>(Quantities[q][t], TFieldKind::fkCalculated),
                                  labels[q][t], 70, t == 1 ? "######,##" : "#####,###", 1);
            // A figure typed in hkg or ton goes straight back to the kg field without conversion.
            // The capture refers to the field itself, not to the loop's local name, so it holds
            // after the loop ends.
            twin.OnChange = [&kg](TField& f) { SetIfDiffers(kg, f.Value()); };
        }
    }
    TField& dm = Design(d.AddField<TFloatField>("f_sad_toerstof_pct"), "Tørstof %", 55, "#0,#", 1);
    dm.Required = true;
    dm.ConstraintErrorMessage = "Tørstof procent skal være oplyst";
    dm.MinValue = 0;
    dm.MaxValue = 99.9;
    // Calculated, yet open to typing: the handler further down turns a typed percentage into g per
    // kg dry matter, which is what the line stores.
    TField& protein = Design(d.AddField<TFloatField>("f_sad_pct_protein_af_vare", TFieldKind::fkCalculated),
                             "Indhold, % af vare|Protein", 55, "#0,#", 1);
    protein.MinValue = 0;
    protein.MaxValue = 99.9;
    const char* const contentLabels[] = {"Protein", "P", "K", "Mg", "S", "Cu", "Zn"};
    for (int i = 0; i < 7; ++i) {
        TField& c =
            Design(d.AddField<TFloatField>(Contents[i]),
                   std::string(i >= 5 ? "Indhold, mg pr kg TS|" : "Indhold, g pr kg TS|") + contentLabels[i],
                   55, "##0,#", 1);
        c.MinValue = 0;
        c.MaxValue = 999.9;
    }
    for (int i = 0; i < 7; ++i) {
        TField& c = Design(d.AddField<TFloatField>(PerProduct[i], TFieldKind::fkCalculated),
                           std::string(i >= 5 ? "Indhold, mg pr kg vare|" : "Indhold, g pr kg vare|") +
                               contentLabels[i],
                           55, "##0,#", 1);
        c.MinValue = 0;
        c.MaxValue = 999.9;
    }
    AddKeyAndPeriod(d, "sad");
    TField& product = d.AddField<TIntegerField>("f_sad_afp_id");
    product.DisplayLabel = "Afgrøde produkt ID";
    product.Visible = false;
    product.Required = true;
    product.ConstraintErrorMessage = "Der er ikke valgt afgrøde";
    Design(d.AddField<TIntegerField>("f_sad_niveau"), "Niveau", 10, "", 10000).Visible = false;
    TField& link = d.AddField<TIntegerField>("f_sad_opr_id");
    link.DisplayLabel = "Oprindelig ID";
    link.Visible = false;
    for (int f = 0; f < 3; ++f) {
        const std::string q = Quantities[f][0];
        // Protein: kg × DM % × g per kg DM / 100000 is kg × protein % of product / 100.
        AddAggregate(d, std::string(Families[f]) + "N",
                     "sum(" + q + "*f_sad_toerstof_pct*" + Contents[0] + "/100000)");
        // The remaining contents go from g or mg to kg. 100000 kg at 85 percent dry matter and 3.5
        // g P gives 100000*85/100*3.5/1000 = 297.5 kg. Cu and Zn are in mg and need 1000000.
        for (int i = 1; i < 7; ++i) {
            AddAggregate(d, std::string(Families[f]) + Symbols[i],
                         "sum(" + q + "*f_sad_toerstof_pct/100*" + Contents[i] + "/" +
                             (i >= 5 ? "1000000" : "1000") + ")");
        }
    }
    // Level 3 marks a line whose figures were changed by hand. It is not set while a line is being
    // restored, as that would overwrite the level being put back.
    auto own = [this] {
        if (!Restoring()) {
            Detail.cds.FieldByName("f_sad_niveau").SetAsInteger(3);
        }
    };
    // New dry matter changes what each kg of product holds. Going to 80 percent, protein of 110 g
    // per kg dry matter becomes 80*110/1000 = 8.8 percent of the product, and 3.5 g P becomes 2.8
    // g per kg product. An empty content gives an empty figure, not 0.
    dm.OnChange = [this, own](TField&) {
        if (Restoring()) {
            return;
        }
        TClientDataSet& ds = Detail.cds;
        const TField& perDm = ds.FieldByName(Contents[0]);
        SetIfDiffers(ds.FieldByName("f_sad_pct_protein_af_vare"),
                     perDm.IsNull() ? Variant() : Variant::Float(DryMatter() * perDm.AsFloat() / 1000));
        for (int i = 0; i < 7; ++i) {
            const TField& c = ds.FieldByName(Contents[i]);
            SetIfDiffers(ds.FieldByName(PerProduct[i]),
                         c.IsNull() ? Variant() : Variant::Float(DryMatter() * c.AsFloat() / 100));
        }
        own();
    };
    // The reverse of the percentage worked out above: 10 percent protein at 80 percent dry matter
    // is 10/80*1000 = 125 g per kg dry matter. Emptying the percentage empties the stored content
    // too.
    protein.OnChange = [this, own](TField& p) {
        if (Restoring()) {
            return;
        }
        // A DM of 0 gives 0 per kg DM rather than a division by it.
        const double dmPct = DryMatter();
        const Variant perDm =
            p.IsNull() ? Variant() : Variant::Float(dmPct == 0 ? 0.0 : p.AsFloat() / dmPct * 1000);
        SetIfDiffers(Detail.cds.FieldByName(Contents[0]), perDm);
        own();
    };
    for (int i = 0; i < 7; ++i) {
        d.FieldByName(Contents[i]).OnChange = [own](TField&) { own(); };
        TField& perDm = d.FieldByName(Contents[i]);
        // A content typed per kg product is stored per kg dry matter: 2.8 g at 80 percent gives
        // 3.5 g. Writing that field runs its own handler, which sets the level to 3.
        d.FieldByName(PerProduct[i]).OnChange = [this, &perDm](TField& perProduct) {
            if (!Restoring()) {
                SyncPctFromAmount(perDm, perProduct, DryMatter());
            }
        };
    }
    d.FieldByName("f_sad_afp_id").OnChange = [this](TField&) {
        if (!Restoring()) {
            CopyNorm();
        }
    };
    // Fills the calculated fields from the stored ones with the same formulas as the change
    // handlers. A formula changed in one place must be changed in the other, or a figure would
    // differ between typing and reading back.
    d.OnCalcFields = [](TDataSet& ds) {
        for (const auto& q : Quantities) {
            const Variant kg = TwinValue(ds.FieldByName(q[0]).Value());
            ds.FieldByName(q[1]).SetValue(kg);
            ds.FieldByName(q[2]).SetValue(kg);
        }
        const TField& dmField = ds.FieldByName("f_sad_toerstof_pct");
        // Missing dry matter counts as 0, so a line with contents but no dry matter shows 0 per
        // product, while a missing content shows nothing.
        const double dmPct = dmField.IsNull() ? 0.0 : dmField.AsFloat();
        for (int i = 0; i < 7; ++i) {
            const TField& c = ds.FieldByName(Contents[i]);
            ds.FieldByName(PerProduct[i])
                .SetValue(c.IsNull() ? Variant() : Variant::Float(dmPct * c.AsFloat() / 100));
        }
        const TField& p = ds.FieldByName(Contents[0]);
        ds.FieldByName("f_sad_pct_protein_af_vare")
            .SetValue(p.IsNull() ? Variant() : Variant::Float(dmPct * p.AsFloat() / 1000));
    };
    // The handler already in place is kept and run first; assigning without calling it would drop
    // what it does for a new line.
    auto newRecord = d.OnNewRecord;
    d.OnNewRecord = [this, newRecord](TDataSet& ds) {
        newRecord(ds);
        ds.FieldByName("f_sad_opr_id").SetAsInteger(0);
    };
    // CopyNorm searches products_, so it has to be filled before a crop can be chosen on an open
    // line.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        products_.Load(afgroeder_.NormAfgroedeprodukter, session_);
    };
    auto closing = d.BeforeClose;
    // The norm set opened for this area is closed first, and only if it is active. The earlier
    // handler follows.
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (afgroeder_.NormAfgroedeprodukter.cds.Active()) {
            afgroeder_.NormAfgroedeprodukter.cds.Close();
        }
        closing(ds);
    };
    CheckLines({Quantities[0][0], Quantities[1][0], Quantities[2][0]}, false);

    TClientDataSet& s = SalgBeholdningAfgroederSum.cds;
    WireSum(SalgBeholdningAfgroederSum, "tbl_salg_beh_afgroede_sum", "sas");
    s.AutoCalcFields = false;
    AddGoodsLookup(s, "sas", "Varetype");
    TField& sumKg = Design(s.AddField<TIntegerField>("f_sas_solgt_mgd_kg"), "Solgt, kg", 70, "#####", 1);
    TField& sumHkg = Design(s.AddField<TIntegerField>("cf_sas_solgt_mgd_hkg", TFieldKind::fkCalculated),
                            "Solgt, hkg", 70, "###,##", 1);
    TField& sumTon = Design(s.AddField<TIntegerField>("cf_sas_solgt_mgd_ton", TFieldKind::fkCalculated),
                            "Solgt, ton", 70, "##,###", 1);
    // Kg and its twins write to each other. SetIfDiffers ends the round trip, because the values
    // already agree when the first field is reached again.
    sumKg.OnChange = [&sumHkg, &sumTon](TField& f) {
        SetIfDiffers(sumHkg, f.Value());
        SetIfDiffers(sumTon, f.Value());
    };
    for (TField* t : {&sumHkg, &sumTon}) {
        t->OnChange = [&sumKg](TField& f) { SetIfDiffers(sumKg, f.Value()); };
    }
    // Here the nutrients are entered directly as kg, so the totals are plain sums. Note the prefix
    // agSolg_, which differs from agSolgt_ on the detail lines; ComputeKons asks for both by name.
    for (int i = 0; i < 7; ++i) {
        const std::string name = "f_sas_kg_" + NutrientSymbols()[i];
        Design(s.AddField<TIntegerField>(name), std::string("Indhold, kg|") + Symbols[i], 55,
               i >= 5 ? "####" : "#####", 1);
        AddAggregate(s, std::string("agSolg_") + Symbols[i], "sum(" + name + ")");
    }
    AddGoodsKeys(s, "sas", "Der er ikke valgt afgrøde");
    // Unlike the detail lines, these do not go through TwinValue, so 0 kg shows as 0 in hkg and
    // ton.
    s.OnCalcFields = [](TDataSet& ds) {
        const Variant kg = ds.FieldByName("f_sas_solgt_mgd_kg").Value();
        ds.FieldByName("cf_sas_solgt_mgd_hkg").SetValue(kg);
        ds.FieldByName("cf_sas_solgt_mgd_ton").SetValue(kg);
    };

    WireKons("tbl_salg_beh_afgroede_kons", "sak");
    TClientDataSet& k = Kons.cds;
    // The last two texts are numbers for Design: the first nutrient of a group takes the third
    // entry, the other six the fourth. They are text only because the row is an array of strings,
    // hence stoi.
    const char* const groups[][4] = {{"f_sak_solgt_mgd_kg_", "Solgte afgrøder|", "100", "0"},
                                     {"f_sak_beholdn_start_kg_", "Start beholdning   |", "111", "11"},
                                     {"f_sak_beholdn_slut_kg_", "Slut beholdning|", "122", "22"}};
    for (const auto& g : groups) {
        for (int i = 0; i < 7; ++i) {
            Design(k.AddField<TIntegerField>(g[0] + NutrientSymbols()[i]),
                   std::string(g[1]) + Symbols[i] + "|kg", 10, "", std::stoi(i == 0 ? g[2] : g[3]));
        }
    }
    AddKeyAndPeriod(k, "sak");
    // The end stock in kg becomes the start stock of the next period. Level, product, dry matter
    // and contents are listed with it because the carried stock needs them to give the same
    // nutrients there.
    CarryStocks("tbl_salg_beh_afgroede_detail", "f_sad_beholdn_slut_kg", "f_sad_beholdn_start_kg",
                {"f_sad_niveau", "f_sad_afp_id", "f_sad_toerstof_pct"}, Contents);
}

// The sum set is a member of this class and is gone before the base destructor runs, so it has to
// be stored here.
TdmSalgBeholdningAfgroeder::~TdmSalgBeholdningAfgroeder() {
    StoreAsItStands(SalgBeholdningAfgroederSum.cds);
}

// Empty dry matter reads as 0, so a caller that divides by the result must test for 0 first, as
// the protein handler does.
double TdmSalgBeholdningAfgroeder::DryMatter() const {
    const TField& f = Detail.cds.FieldByName("f_sad_toerstof_pct");
    return f.IsNull() ? 0.0 : f.AsFloat();
}

// Overwrites the line's dry matter and contents with those of the chosen product. A product
// without a norm leaves the line as it is.
void TdmSalgBeholdningAfgroeder::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* norm = products_.Find(d.FieldByName("f_sad_afp_id").Value());
    if (!norm) {
        return;
    }
    // Dry matter goes first. Its handler can write protein back through the percentage of product,
    // and the norm's own contents must be the last ones written.
    d.FieldByName("f_sad_toerstof_pct").SetValue(norm->pcts[0]);
    for (int i = 0; i < 7; ++i) {
        d.FieldByName(Contents[i]).SetValue(norm->pcts[1 + i]);
    }
    // The level has to come last: each field written above runs a handler that sets it to 3, which
    // would hide that the figures are the norm's.
    d.FieldByName("f_sad_niveau").SetValue(norm->level);
}

// Puts the norm's figures and level back over those typed by hand, provided EditLineNaming accepts
// the line and its product.
void TdmSalgBeholdningAfgroeder::actBasisVaerdi() {
    if (EditLineNaming("f_sad_afp_id")) {
        CopyNorm();
    }
}

// Gives 21 figures, seven each for sold, start and end. Only the sold ones add the directly
// entered sums, as those hold no stocks; for the others nullopt is passed instead of a 0.
TKonsFigures TdmSalgBeholdningAfgroeder::ComputeKons() {
    const TClientDataSet& s = SalgBeholdningAfgroederSum.cds;
    const char* const prefixes[] = {"f_sak_solgt_mgd_kg_", "f_sak_beholdn_start_kg_",
                                    "f_sak_beholdn_slut_kg_"};
    TKonsFigures figures;
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 7; ++i) {
            const std::string field = prefixes[f] + NutrientSymbols()[i];
            // The first nutrient's aggregate is protein, and i == 0 tells NutrientTotal so. 9350
            // kg protein becomes 9350/6.25 = 1496 kg nitrogen, and a sum line with 40 kg N makes
            // it 1536.
            const int64_t v =
                NutrientTotal(AggregateOrZero(std::string(Families[f]) + Symbols[i]),
                              f == 0 ? std::optional(AggregateOrZero(s, std::string("agSolg_") + Symbols[i]))
                                     : std::nullopt,
                              i == 0, {.proteinWholeFirst = true, .nitrogenWholeBeforeSum = true}, field);
            figures.push_back({field, Figure(field, Variant::Int(v))});
        }
    }
    return figures;
}

} // namespace kv
