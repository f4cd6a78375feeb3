// The roughage purchase and stock area.
#include "evledger/registration/dm_koeb_af_grovfoder.h"

#include <cmath>

#include "evledger/shell/field_rules.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Position i stands for the same nutrient here, in Symbols, in the caption labels and in the norm
// columns from fnProtein on, so the order cannot change in one place alone. Positions 0 to 4 are g
// per kg dry matter; 5 and 6 are mg, which the tests on i >= 5 rely on.
const char* const Contents[] = {"f_kgd_protein_gr_pr_kg_ts", "f_kgd_gr_p_pr_kg_ts", "f_kgd_gr_k_pr_kg_ts",
                                "f_kgd_gr_mg_pr_kg_ts",      "f_kgd_gr_s_pr_kg_ts", "f_kgd_mg_cu_pr_kg_ts",
                                "f_kgd_mg_zn_pr_kg_ts"};
const char* const PctOfDm[] = {"cf_kgd_pct_n_ts", "cf_kgd_pct_p_ts", "cf_kgd_pct_k_ts", "cf_kgd_pct_Mg_ts",
                               "cf_kgd_pct_S_ts"};
// Position 0 reads N although Contents has protein there: the aggregates ending in N sum kg
// protein, and ComputeKons has NutrientTotal turn it into nitrogen.
const char* const Symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
const char* const Families[] = {"agIndkoebt_", "agStart_", "agSlut_"};

} // namespace

TdmKoebAfGrovfoder::TdmKoebAfGrovfoder(TDAODatabase& dbEvEjendom, TEvSession& session,
                                       TdmNormerHusdyr& husdyr, TdmNormerAndet& andet)
    : TFeedArea(dbEvEjendom, session, "KoebAfGrovfoder", husdyr, andet, "kgd", 2) {
    WireDetail("tbl_koeb_beh_grovfoder_detail", "kgd");
    TClientDataSet& d = Detail.cds;
    // The units are kept in step by their handlers and calculated when a line is read or posted.
    d.AutoCalcFields = false;
    AddFeedColumns();
    const std::string stock = "Der er hverken indtastet mængde eller beholdning";
    auto fe = [&](const std::string& name, const std::string& label, int width) {
        TField& f = Design(d.AddField<TIntegerField>(name), label, width, "########", 1);
        f.ConstraintErrorMessage = stock;
        return &f;
    };
    auto real = [&](const std::string& name, const std::string& label, int width, const std::string& format) {
        return &Design(d.AddField<TFloatField>(name, TFieldKind::fkCalculated), label, width, format, 1);
    };
    // An ae field holds the same whole number as the FE field; the format just sets the last two
    // digits after the comma, so 2000 FE reads 20,00.
    auto whole = [&](const std::string& name, const std::string& label, int width) {
        return &Design(d.AddField<TIntegerField>(name, TFieldKind::fkCalculated), label, width, "######,##",
                       1);
    };
    TFeAmount bought{fe("f_kgd_indkoebt_maengde_fe", "Mængde, FE", 70),
                     real("cf_kgd_indkoebt_maengde_kg", "Mængde, kg", 70, "########"),
                     whole("cf_kgd_indkoebt_maengde_ae", "Mængde, ae", 70),
                     real("cf_kgd_indkoebt_maengde_hkg", "Mængde, hkg", 70, "######,##"),
                     real("cf_kgd_indkoebt_maengde_ton", "Mængde, ton", 70, "#####,###"),
                     true};
    // The other units are filled in further down, which puts start and end of a unit side by side
    // in the dataset. The pointers must be set before AddFeAmount receives the struct.
    TFeAmount start{fe("f_kgd_beholdning_start_fe", "Beholdning, FE|Start", 60),
                    nullptr,
                    nullptr,
                    nullptr,
                    nullptr,
                    false};
    TFeAmount end{
        fe("f_kgd_beholdning_slut_fe", "Beholdning, FE|Slut", 60), nullptr, nullptr, nullptr, nullptr, false};
    start.kg = real("cf_kgd_beholdning_start_kg", "Beholdning, Kg|Start", 60, "########");
    end.kg = real("cf_kgd_beholdning_slut_kg", "Beholdning, Kg|Slut", 60, "########");
    start.ae = whole("cf_kgd_beholdning_start_ae", "Beholdning, ae|Start", 60);
    end.ae = whole("cf_kgd_beholdning_slut_ae", "Beholdning, ae|Slut", 60);
    start.hkg = real("cf_kgd_beholdning_start_hkg", "Beholdning, hkg|Start", 60, "######,##");
    end.hkg = real("cf_kgd_beholdning_slut_hkg", "Beholdning, hkg|Slut", 60, "######,##");
    start.ton = real("cf_kgd_beholdning_start_ton", "Beholdning, ton|Start", 60, "#####,###");
    end.ton = real("cf_kgd_beholdning_slut_ton", "Beholdning, ton|Slut", 60, "#####,###");
    perFeField_ = "f_kgd_kg_ts_pr_fe";
    TField& dmPerFe = Design(d.AddField<TFloatField>("f_kgd_kg_ts_pr_fe"), "Kg TS pr FE", 70, "##0,##", 1);
    dmPerFe.MaxValue = 999.99;
    const char* const labels[] = {"Protein", "P", "K", "Mg", "S", "Cu", "Zn"};
    for (int i = 0; i < 7; ++i) {
        TField& c = Design(d.AddField<TFloatField>(Contents[i]),
                           std::string(i >= 5 ? "Indhold, mg pr kg TS|" : "Indhold, g pr kg TS|") + labels[i],
                           55, i == 0 ? "###0,#" : "##0,#", 1);
        // This limit and the 300 on the percent field below are the same bound: 3000 g per kg / 10
        // = 300 %.
        if (i == 0) {
            c.MaxValue = 3000;
        }
    }
    for (int i = 0; i < 5; ++i) {
        TField& p = Design(d.AddField<TFloatField>(PctOfDm[i], TFieldKind::fkCalculated),
                           std::string("Indhold, % af TS|") + labels[i], 55, i == 0 ? "##0,#" : "#0,#", 1);
        if (i == 0) {
            p.MaxValue = 300;
        }
    }
    AddFeedKeys();
    for (int f = 0; f < 3; ++f) {
        const std::string q = (f == 0 ? bought : f == 1 ? start : end).fe->FieldName();
        for (int i = 0; i < 7; ++i) {
            // FE times kg dry matter per FE times content gives g, or mg for Cu and Zn, and the
            // divisor brings both to kg. Silage: 10000 FE * 1.2 * 150 / 1000 = 1800 kg protein.
            AddAggregate(d, std::string(Families[f]) + Symbols[i],
                         "sum(" + q + "*f_kgd_kg_ts_pr_fe*" + Contents[i] + "/" +
                             (i >= 5 ? "1000000" : "1000") + ")");
        }
    }
    for (const TFeAmount& a : {bought, start, end}) {
        AddFeAmount(a);
    }
    dmPerFe.OnChange = [this](TField& f) {
        if (Restoring()) {
            return;
        }
        // With no usable dry matter per FE the weights are not recalculated and the level stays;
        // just the field check runs.
        if (f.IsNull() || f.AsFloat() == 0) {
            actCheckFelter();
            return;
        }
        // The FE stay and the weights follow: at 10000 FE, going from 1.2 to 1.0 turns 12000 kg
        // into 10000 kg. The level then becomes 3 in place of the norm's own.
        FeAmountsFromPerFe();
        Detail.cds.FieldByName("f_kgd_niveau").SetAsInteger(3);
    };
    WirePercentOfDm({Contents, Contents + 5}, {PctOfDm, PctOfDm + 5}, {Contents[5], Contents[6]},
                    "f_kgd_niveau");
    d.FieldByName("f_kgd_fdm_id").OnChange = [this](TField&) {
        if (Restoring()) {
            return;
        }
        actCheckUkendtFodermiddelLaast();
        if (!CopyNorm(true)) {
            // Roughage is counted in FE: a feed without dry matter per FE cannot be used here.
            Detail.cds.Cancel();
            // The line is cancelled before the message is raised, so the dataset has already left
            // the insert when the user reads it.
            session_.Dialogs.Fail(
                "Det valgt fodermiddel kan ikke registreres i dette skærmbillede. Linien slettes.");
        }
    };
    d.OnCalcFields = [this](TDataSet& ds) {
        // Derives the unit and percent fields from the stored ones, replacing a typed weight that
        // was not converted: 123 kg typed at 0.4 kg per FE becomes 4000 kg for 10000 FE.
        CalcFeAmounts(ds);
        CalcPercentOfDm(ds, {Contents, Contents + 5}, {PctOfDm, PctOfDm + 5});
    };
    CheckLines({"f_kgd_indkoebt_maengde_fe", "f_kgd_beholdning_start_fe", "f_kgd_beholdning_slut_fe"}, true);

    TClientDataSet& s = KoebAfGrovfoderSum.cds;
    WireSum(KoebAfGrovfoderSum, "tbl_koeb_beh_grovfoder_sum", "kgs");
    s.AutoCalcFields = false;
    AddGoodsLookup(s, "kgs", "Type");
    TField& sumFe =
        Design(s.AddField<TIntegerField>("f_kgs_indkoebt_maengde_fe"), "Mængde, FE", 70, "######", 1);
    TField& sumAe = Design(s.AddField<TIntegerField>("cf_kgs_indkoebt_maengde_ae", TFieldKind::fkCalculated),
                           "Mængde, ae", 70, "######,##", 1);
    // FE and ae write each other, and SetIfDiffers ends the exchange once both are equal. The
    // captured references name fields of the dataset, not constructor locals, so they outlive this
    // scope.
    sumFe.OnChange = [&sumAe](TField& f) { SetIfDiffers(sumAe, f.Value()); };
    sumAe.OnChange = [&sumFe](TField& f) { SetIfDiffers(sumFe, f.Value()); };
    for (int i = 0; i < 7; ++i) {
        const std::string name = "f_kgs_kg_" + NutrientSymbols()[i] + "_ialt";
        Design(s.AddField<TIntegerField>(name), std::string("Indhold, kg|") + Symbols[i], 55,
               i >= 5 ? "####" : "#####", 1);
        AddAggregate(s, std::string("ag") + Symbols[i], "sum( " + name + " )");
    }
    AddGoodsKeys(s, "kgs", "Der er ikke angivet type");
    s.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName("cf_kgs_indkoebt_maengde_ae")
            .SetValue(ds.FieldByName("f_kgs_indkoebt_maengde_fe").Value());
    };

    WireKons("tbl_koeb_beh_grovfoder_kons", "kgk", "f_kgk_periode_id");
    TClientDataSet& k = Kons.cds;
    // Of the two number texts in a row, the first goes to nitrogen and the second to the other six
    // nutrients.
    const char* const groups[][4] = {{"f_kgk_kg_", "Indkøbt grovfoder|", "100", "0"},
                                     {"f_kgk_beholdn_start_kg_", "Start beholdning|", "111", "11"},
                                     {"f_kgk_beholdn_slut_kg_", "Slut beholdning|", "122", "22"},
                                     {"f_kgk_opfodret_kg_", "Opfodret grovfoder|", "133", "33"}};
    for (const auto& g : groups) {
        for (int i = 0; i < 7; ++i) {
            Design(k.AddField<TIntegerField>(g[0] + NutrientSymbols()[i]),
                   std::string(g[1]) + Symbols[i] + "|kg", 10, "", std::stoi(i == 0 ? g[2] : g[3]));
        }
    }
    TField& id = k.AddField<TAutoIncField>("f_kgk_id");
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    id.Visible = false;
    k.AddField<TIntegerField>("f_kgk_periode_id").Visible = false;
    // The purchase is not among the copied columns, so a carried line starts with its stock, feed,
    // dry matter and contents but nothing bought.
    CarryStocks("tbl_koeb_beh_grovfoder_detail", "f_kgd_beholdning_slut_fe", "f_kgd_beholdning_start_fe",
                {"f_kgd_niveau", "f_kgd_fdm_id", "f_kgd_ukendt_foderblanding", "f_kgd_kg_ts_pr_fe"},
                Contents);
}

// The sum chain is a member of this class and is gone when the base destructor runs, so it has to
// be stored here.
TdmKoebAfGrovfoder::~TdmKoebAfGrovfoder() {
    StoreAsItStands(KoebAfGrovfoderSum.cds);
}

// False means one thing: the chosen feed's norm has no dry matter per FE. Finding no norm gives
// true and leaves the values alone. With onChoice false the typed name is kept and nothing is
// refused.
bool TdmKoebAfGrovfoder::CopyNorm(bool onChoice) {
    TClientDataSet& d = Detail.cds;
    const Variant feed = d.FieldByName("f_kgd_fdm_id").Value();
    if (onChoice && (feed.IsNull() || feed.AsInt() != -1)) {
        d.FieldByName("f_kgd_ukendt_foderblanding").Clear();
    }
    const TNutrientNorms::TRow* norm = FeedNorm(feed);
    if (!norm) {
        return true;
    }
    // The feed typed by hand gets its dry matter per FE from the user.
    if (onChoice && norm->pcts[fnDmPerFe].IsNull() && feed.AsInt() != -1) {
        return false;
    }
    d.FieldByName("f_kgd_kg_ts_pr_fe").SetValue(norm->pcts[fnDmPerFe]);
    for (int i = 0; i < 7; ++i) {
        const Variant& v = norm->pcts[fnProtein + i];
        // An empty norm value is stored as 0, not as null.
        d.FieldByName(Contents[i]).SetValue(Variant::Float(v.IsNull() ? 0.0 : v.AsFloat()));
    }
    // Has to come last: the dry matter copy above fires a handler that sets level 3, and this puts
    // the norm's level back, 1 for silage.
    d.FieldByName("f_kgd_niveau").SetValue(norm->level);
    return true;
}

void TdmKoebAfGrovfoder::actBasisVaerdi() {
    if (EditLineNaming("f_kgd_fdm_id")) {
        CopyNorm(false);
    }
}

TKonsFigures TdmKoebAfGrovfoder::ComputeKons() {
    const TClientDataSet& s = KoebAfGrovfoderSum.cds;
    const char* const prefixes[] = {"f_kgk_kg_", "f_kgk_beholdn_start_kg_", "f_kgk_beholdn_slut_kg_"};
    std::vector<int64_t> family[3];
    TKonsFigures figures;
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 7; ++i) {
            const std::string field = prefixes[f] + NutrientSymbols()[i];
            // Sum lines count towards the purchase alone. Protein is rounded to whole kg before
            // the conversion: 18 FE of silage give 18 * 1.2 * 150 / 1000 = 3.24, so 3 kg, and 3 /
            // 6.25 = 0.48 becomes 0 kg N.
            const int64_t v = NutrientTotal(
                AggregateOrZero(std::string(Families[f]) + Symbols[i]),
                f == 0 ? std::optional(AggregateOrZero(s, std::string("ag") + Symbols[i])) : std::nullopt,
                i == 0, {.proteinWholeFirst = true, .nitrogenWholeBeforeSum = true}, field);
            family[f].push_back(v);
            figures.push_back({field, Figure(field, Variant::Int(v))});
        }
    }
    // Works on the whole kg kept in family, not on the raw aggregates: 300 bought + 29 at start -
    // 12 at end = 317 kg N fed.
    for (TKonsFigure& fed : Fed(family[0], family[1], family[2], "f_kgk_opfodret_kg_")) {
        figures.push_back({fed.Field, Figure(fed.Field, fed.Value)});
    }
    return figures;
}

} // namespace kv
