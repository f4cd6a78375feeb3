// The roughage sale and stock area.
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/shell/field_rules.h"

namespace kv {

namespace {

// The order must match the norm's contents from fnProtein onwards, since CopyNorm steps through
// both with one index. Entries 0 to 4 are in g, 5 and 6 in mg.
const char* const Contents[] = {"f_sgd_gr_protein_pr_kg_ts", "f_sgd_gr_p_pr_kg_ts", "f_sgd_gr_k_pr_kg_ts",
                                "f_sgd_gr_mg_pr_kg_ts",      "f_sgd_gr_s_pr_kg_ts", "f_sgd_mg_cu_pr_kg_ts",
                                "f_sgd_mg_zn_pr_kg_ts"};
// Covers only the five contents given in g; Cu and Zn have no percentage field.
const char* const PctOfDm[] = {"cf_sgd_pct_n_ts", "cf_sgd_pct_p_ts", "cf_sgd_pct_k_ts", "cf_sgd_pct_Mg_ts",
                               "cf_sgd_pct_s_ts"};
const char* const Symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
// Same order as FeFields: sold, start, end. Both datasets use the agSolgt names, so ComputeKons
// can ask either one with the same string.
const char* const Families[] = {"agSolgt", "agStart", "agSlut"};
const char* const FeFields[] = {"f_sgd_solgt_maengde_fe", "f_sgd_start_beholdn_fe", "f_sgd_slut_beholdn_fe"};

} // namespace

TdmSalgBeholdningGrovfoder::TdmSalgBeholdningGrovfoder(TDAODatabase& dbEvEjendom, TEvSession& session,
                                                       TdmNormerHusdyr& husdyr, TdmNormerAndet& andet)
    : TFeedArea(dbEvEjendom, session, "SalgBeholdningGrovfoder", husdyr, andet, "sgd", 6) {
    perFeField_ = "f_sgd_kg_ts_pr_fe";
    perFeMustRound_ = false;
    // Only real feeds are sold: no feed typed by hand.
    feedFilter_ = "f_fdm_id > 0";
    WireDetail("tbl_salg_beh_grovfoder_detail", "sgd");
    TClientDataSet& d = Detail.cds;
    d.AutoCalcFields = false;
    TField& feed = Design(d.AddField<TStringField>("lf_sgd_fodermiddel", 200, TFieldKind::fkLookup),
                          "Fodermiddel", 200, "", 10011);
    feed.LookupDataSet = &husdyr.NormFodermiddel.cds;
    feed.LookupKeyFields = "f_fdm_id";
    feed.LookupResultField = "f_fdm_fodermiddel";
    feed.KeyFields = "f_sgd_fdm_id";
    // Feed name and lot are two lookups on the same key, f_sgd_fdm_id, and so show the same feed.
    TField& lot = Design(d.AddField<TStringField>("lf_sgd_kode_parti", 60, TFieldKind::fkLookup),
                         "Kode-parti", 70, "", 11);
    lot.LookupDataSet = &husdyr.NormFodermiddel.cds;
    lot.LookupKeyFields = "f_fdm_id";
    lot.LookupResultField = "cf_fdm_kode_parti";
    lot.KeyFields = "f_sgd_fdm_id";
    const std::string stock = "Der er hverken indtastet mængde eller beholdning";
    // The three helpers capture by reference and are used only inside this constructor. They
    // return the address of the dataset's field, which is what TFeAmount holds.
    auto fe = [&](const std::string& name, const std::string& label, int width) {
        TField& f = Design(d.AddField<TIntegerField>(name), label, width, "########", 1);
        f.ConstraintErrorMessage = stock;
        f.MinValue = 0;
        f.MaxValue = 99999999;
        return &f;
    };
    auto real = [&](const std::string& name, const std::string& label, int width, const std::string& format) {
        return &Design(d.AddField<TFloatField>(name, TFieldKind::fkCalculated), label, width, format, 1);
    };
    auto whole = [&](const std::string& name, const std::string& label, int width) {
        return &Design(d.AddField<TIntegerField>(name, TFieldKind::fkCalculated), label, width, "######,##",
                       1);
    };
    // The members run FE, kg, ae, hkg, ton. The last four are all field pointers, so a swapped
    // pair would compile and show the wrong unit. Only the FE field is stored; the others are
    // calculated.
    TFeAmount sold{fe(FeFields[0], "Solgt, FE", 75),
                   real("cf_sgd_solgt_maengde_kg", "Solgt, kg", 75, "########"),
                   whole("cf_sgd_solgt_maengde_ae", "Solgt, ae", 75),
                   real("cf_sgd_solgt_maengde_hkg", "Solgt, hkg", 75, "######,##"),
                   real("cf_sgd_solgt_maengde_ton", "Solgt, ton", 75, "#####,###"),
                   false};
    // Start and end are filled in afterwards so that their fields are added in pairs: kg start and
    // end, then hkg, ton and ae. They must be complete before AddFeAmount receives them below.
    TFeAmount start{fe(FeFields[1], "Beholdning, FE|Start", 60), nullptr, nullptr, nullptr, nullptr, false};
    TFeAmount end{fe(FeFields[2], "Beholdning, FE|Slut", 60), nullptr, nullptr, nullptr, nullptr, false};
    start.kg = real("cf_sgd_beholdning_start_kg", "Beholdning, kg|Start", 60, "########");
    end.kg = real("cf_sgd_beholdning_slut_kg", "Beholdning, kg|Slut", 60, "########");
    start.hkg = real("cf_sgd_beholdning_start_hkg", "Beholdning, hkg|Start", 60, "######,##");
    end.hkg = real("cf_sgd_beholdning_slut_hkg", "Beholdning, hkg|Slut", 60, "######,##");
    start.ton = real("cf_sgd_beholdning_start_ton", "Beholdning, ton|Start", 60, "#####,###");
    end.ton = real("cf_sgd_beholdning_slut_ton", "Beholdning, ton|Slut", 60, "#####,###");
    start.ae = whole("cf_sgd_beholdning_start_ae", "Beholdning, ae|Start", 60);
    end.ae = whole("cf_sgd_beholdning_slut_ae", "Beholdning, ae|Slut", 60);
    TField& perFe = Design(d.AddField<TFloatField>("f_sgd_kg_ts_pr_fe"), "Kg TS pr FE", 70, "#0,##", 1);
    perFe.MinValue = 0;
    perFe.MaxValue = 99.99;
    const char* const labels[] = {"Protein", "P", "K", "Mg", "S", "Cu", "Zn"};
    for (int i = 0; i < 7; ++i) {
        TField& c = Design(d.AddField<TFloatField>(Contents[i]),
                           std::string(i >= 5 ? "Indhold, mg pr kg TS|" : "Indhold, g pr kg TS|") + labels[i],
                           55, i == 0 ? "###0,#" : "##0,#", 1);
        c.MinValue = 0;
        // Protein has a wider limit than the rest, and the percentage limit further down agrees
        // with it: 3000 g per kg is 300 percent.
        c.MaxValue = i == 0 ? 3000 : 999.9;
    }
    for (int i = 0; i < 5; ++i) {
        TField& p = Design(d.AddField<TFloatField>(PctOfDm[i], TFieldKind::fkCalculated),
                           std::string("Indhold, % af TS|") + labels[i], 55, i == 0 ? "##0,#" : "#0,#", 1);
        p.MinValue = 0;
        p.MaxValue = i == 0 ? 300 : 99.9;
    }
    AddFeedKeys();
    // The field comes from AddFeedKeys, so the message can only be set after that call.
    d.FieldByName("f_sgd_fdm_id").ConstraintErrorMessage = "Der er ikke valgt afgrøde";
    // FE times kg dry matter per FE times content per kg dry matter. 1000 FE at 1.2 kg with 150 g
    // protein gives 1000*1.2*150/1000 = 180 kg. Cu and Zn are in mg and are divided by 1000000.
    // The aggregates ending in N hold protein; ComputeKons has it turned into nitrogen.
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 7; ++i) {
            AddAggregate(d, std::string(Families[f]) + Symbols[i],
                         std::string("sum(") + FeFields[f] + "*f_sgd_kg_ts_pr_fe*" + Contents[i] + "/" +
                             (i >= 5 ? "1000000" : "1000") + ")");
        }
    }
    for (const TFeAmount& a : {sold, start, end}) {
        AddFeAmount(a);
    }
    // The amounts in other units depend on dry matter per FE and are worked out anew, and the line
    // gets level 3 as changed by hand. Neither happens while a line is being restored.
    perFe.OnChange = [this](TField&) {
        if (!Restoring()) {
            FeAmountsFromPerFe();
            Detail.cds.FieldByName("f_sgd_niveau").SetAsInteger(3);
        }
    };
    // The pointer pairs are half-open ranges over indices 0 to 4, the contents that have a
    // percentage. Cu and Zn are passed separately because they have none.
    WirePercentOfDm({Contents, Contents + 5}, {PctOfDm, PctOfDm + 5}, {Contents[5], Contents[6]},
                    "f_sgd_niveau");
    d.FieldByName("f_sgd_fdm_id").OnChange = [this](TField&) {
        if (Restoring()) {
            return;
        }
        // False comes back only for a feed whose norm has no dry matter per FE. A feed with no
        // norm at all gives true and keeps its line.
        if (!CopyNorm(true)) {
            // Roughage is counted in FE: a feed without dry matter per FE cannot be used here.
            Detail.cds.Cancel();
            session_.Dialogs.Fail(
                "Det valgt fodermiddel kan ikke registreres i dette skærmbillede. Linien slettes.");
        }
    };
    // Fills the calculated amounts and percentages of the record passed in, which need not be the
    // one being edited.
    d.OnCalcFields = [this](TDataSet& ds) {
        CalcFeAmounts(ds);
        CalcPercentOfDm(ds, {Contents, Contents + 5}, {PctOfDm, PctOfDm + 5});
    };
    CheckLines({FeFields[0], FeFields[1], FeFields[2]}, false);

    TClientDataSet& s = SalgBeholdningGrovfoderSum.cds;
    WireSum(SalgBeholdningGrovfoderSum, "tbl_salg_beh_grovfoder_sum", "sgs");
    s.AutoCalcFields = false;
    AddGoodsLookup(s, "sgs", "Varetype");
    TField& sumFe = Design(s.AddField<TIntegerField>("f_sgs_solgt_maengde_fe"), "Solgt, FE", 70, "#####", 1);
    TField& sumAe = Design(s.AddField<TIntegerField>("cf_sgs_solgt_maengde_ae", TFieldKind::fkCalculated),
                           "Solgt, ae", 70, "###,##", 1);
    // FE and ae write to each other, and SetIfDiffers stops the exchange once both hold the same
    // number.
    sumFe.OnChange = [&sumAe](TField& f) { SetIfDiffers(sumAe, f.Value()); };
    sumAe.OnChange = [&sumFe](TField& f) { SetIfDiffers(sumFe, f.Value()); };
    for (int i = 0; i < 7; ++i) {
        const std::string name = "f_sgs_kg_" + NutrientSymbols()[i];
        Design(s.AddField<TIntegerField>(name), std::string("Indhold, kg|") + Symbols[i], 55,
               i >= 5 ? "####" : "#####", 1);
        AddAggregate(s, std::string("agSolgt") + Symbols[i], "sum(" + name + ")");
    }
    AddGoodsKeys(s, "sgs", "Der er ikke valgt varetype");
    // Ae is the FE number unchanged, with the comma set by the mask: 1234 FE shows as 12,34.
    s.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName("cf_sgs_solgt_maengde_ae").SetValue(ds.FieldByName("f_sgs_solgt_maengde_fe").Value());
    };

    WireKons("tbl_salg_beh_grovfoder_kons", "sgk");
    TClientDataSet& k = Kons.cds;
    const char* const groups[][4] = {{"f_sgk_solgt_mgd_kg_", "Solgt grovfoder|", "100", "0"},
                                     {"f_sgk_start_beholdn_kg_", "Start beholdning   |", "111", "11"},
                                     {"f_sgk_slut_beholdn_kg_", "Slut beholdning|", "122", "22"}};
    // Adds seven columns for each group. Within a group the first nutrient passes the third entry
    // to Design and the other six the fourth.
    for (const auto& g : groups) {
        for (int i = 0; i < 7; ++i) {
            Design(k.AddField<TIntegerField>(g[0] + NutrientSymbols()[i]),
                   std::string(g[1]) + Symbols[i] + "|kg", 10, "", std::stoi(i == 0 ? g[2] : g[3]));
        }
    }
    AddKeyAndPeriod(k, "sgk");
    // Stocks are carried in FE, so dry matter per FE has to go along with the contents; without it
    // the carried FE could not be turned into kg of nutrients.
    CarryStocks("tbl_salg_beh_grovfoder_detail", "f_sgd_slut_beholdn_fe", "f_sgd_start_beholdn_fe",
                {"f_sgd_niveau", "f_sgd_fdm_id", "f_sgd_kg_ts_pr_fe"}, Contents);
}

// Must happen in this destructor, while the sum set still exists; as a member it is destroyed
// before the base class part.
TdmSalgBeholdningGrovfoder::~TdmSalgBeholdningGrovfoder() {
    StoreAsItStands(SalgBeholdningGrovfoderSum.cds);
}

// A change to the sold amount or the start stock runs the check even when the field is emptied.
// For the end stock it runs only when there is a value.
void TdmSalgBeholdningGrovfoder::QuantityChanged(TField& fe) {
    // The end stock emptied leaves the rule as it was.
    if (fe.FieldName() != FeFields[2] || !fe.IsNull()) {
        actCheckFelter();
    }
}

// Copies the feed's norm to the line. With onChoice a norm whose dry matter per FE is empty or 0
// is refused before anything is written, and false is returned. Without it the norm is copied
// whatever it holds, and the result is true.
bool TdmSalgBeholdningGrovfoder::CopyNorm(bool onChoice) {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* norm = FeedNorm(d.FieldByName("f_sgd_fdm_id").Value());
    if (!norm) {
        return true;
    }
    if (onChoice && (norm->pcts[fnDmPerFe].IsNull() || norm->pcts[fnDmPerFe].AsFloat() == 0)) {
        return false;
    }
    d.FieldByName("f_sgd_kg_ts_pr_fe").SetValue(norm->pcts[fnDmPerFe]);
    for (int i = 0; i < 7; ++i) {
        d.FieldByName(Contents[i]).SetValue(norm->pcts[fnProtein + i]);
    }
    // Written last, because setting the dry matter per FE above runs a handler that sets the level
    // to 3.
    d.FieldByName("f_sgd_niveau").SetValue(norm->level);
    return true;
}

// Restores the norm on a line already entered. It passes false, so a norm without dry matter per
// FE does not cause a refusal here, and the result can be ignored.
void TdmSalgBeholdningGrovfoder::actBasisVaerdi() {
    if (EditLineNaming("f_sgd_fdm_id")) {
        CopyNorm(false);
    }
}

TKonsFigures TdmSalgBeholdningGrovfoder::ComputeKons() {
    const TClientDataSet& s = SalgBeholdningGrovfoderSum.cds;
    const char* const prefixes[] = {"f_sgk_solgt_mgd_kg_", "f_sgk_start_beholdn_kg_",
                                    "f_sgk_slut_beholdn_kg_"};
    TKonsFigures figures;
    // Only the sold group, f == 0, adds the directly entered sums; the sum lines hold no stocks.
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 7; ++i) {
            const std::string field = prefixes[f] + NutrientSymbols()[i];
            const std::string ag = std::string(Families[f]) + Symbols[i];
            // As in the crop area, i == 0 marks the aggregate that holds protein. The flags
            // differ, though: nitrogenWholeBeforeSum is false here and true there, so the two
            // calls cannot be merged without keeping that choice.
            const int64_t v = NutrientTotal(
                AggregateOrZero(ag), f == 0 ? std::optional(AggregateOrZero(s, ag)) : std::nullopt, i == 0,
                {.proteinWholeFirst = true, .nitrogenWholeBeforeSum = false}, field);
            figures.push_back({field, Figure(field, Variant::Int(v))});
        }
    }
    return figures;
}

} // namespace kv
