// The roughage-fed area.
#include "evledger/registration/dm_grovfoder_opfodret.h"

#include "evledger/shell/field_rules.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Index i means the same nutrient in this list, BoughtContents, PctOfDm and Symbols, and the loops
// also pair it with NutrientSymbols() and the norm columns from fnProtein on. Reorder them
// together or not at all. The first entry is protein, not N, and the last two are in mg where the
// others are in g.
const char* const Contents[] = {"f_god_gr_protein_pr_kg_ts", "f_god_gr_p_pr_kg_ts", "f_god_gr_k_pr_kg_ts",
                                "f_god_gr_mg_pr_kg_ts",      "f_god_gr_s_pr_kg_ts", "f_god_mg_cu_pr_kg_ts",
                                "f_god_mg_zn_pr_kg_ts"};
const char* const BoughtContents[] = {
    "f_kgd_protein_gr_pr_kg_ts", "f_kgd_gr_p_pr_kg_ts",  "f_kgd_gr_k_pr_kg_ts", "f_kgd_gr_mg_pr_kg_ts",
    "f_kgd_gr_s_pr_kg_ts",       "f_kgd_mg_cu_pr_kg_ts", "f_kgd_mg_zn_pr_kg_ts"};
// Stops after S: Cu and Zn have no percentage, hence the i < 5 tests below. The first entry is the
// protein figure divided by ten, so 150 g per kg DM shows as 15.
const char* const PctOfDm[] = {"cf_god_pct_n_ts", "cf_god_pct_p_ts", "cf_god_pct_k_ts", "cf_god_pct_mg_ts",
                               "cf_god_pct_s_ts"};
// These also form the aggregate names, "agKg_" plus symbol, which the constructor creates and
// ComputeKons looks up.
const char* const Symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
// Each twin of the FE amount: its field and how many kg DM (or FE) one unit is.
struct TTwin {
    const char* field;
    double perUnit; // kg DM per unit; 0 for ae, which is 100 FE
};
// Same order as twinLabels in the constructor, where the loop over the four entries pairs them by
// index.
const TTwin Twins[] = {{"cf_god_opfodret_maengde_kg", 1},
                       {"cf_god_opfodret_maengde_ae", 0},
                       {"cf_god_opfodret_maengde_hkg", 100},
                       {"cf_god_opfodret_maengde_ton", 1000}};

double OrZero(const Variant& v) {
    return v.IsNull() ? 0.0 : v.AsFloat();
}

// Turns FE into one twin. 5000 FE at 1.2 kg DM per FE is 6000 kg, 60 hkg and 6 t, and 50 ae
// whatever the dry matter. No FE gives null, not 0, and the test for 0 keeps ae out of the
// division by perUnit.
Variant TwinOf(const TTwin& t, const Variant& fe, double perFe) {
    if (fe.IsNull()) {
        return {};
    }
    return Variant::Float(t.perUnit == 0 ? fe.AsFloat() / 100 : fe.AsFloat() * perFe / t.perUnit);
}

} // namespace

// Sets up the columns of Detail, Sum and Kons and ties the fields together. Several handlers hold
// references or pointers to the fields, so those fields have to stay in place as long as the
// handlers can run.
TdmGrovfoderOpfodret::TdmGrovfoderOpfodret(TDAODatabase& dbEvEjendom, TEvSession& session,
                                           TdmNormerHusdyr& husdyr, TdmNormerAndet& andet)
    : TFeedArea(dbEvEjendom, session, "GrovfoderOpfodret", husdyr, andet, "god", 2,
                "f_god_fdm_kode_parti_id") {
    WireDetail("tbl_grovfoder_opfodret_detail", "god");
    TClientDataSet& d = Detail.cds;
    // Keeps OnCalcFields from running at each change during editing. A twin or percentage being
    // typed is thus left for its own handler to convert, and the handlers below must keep the
    // other forms in step.
    d.AutoCalcFields = false;
    AddFeedColumns(1000001, false);
    TField& fe =
        Design(d.AddField<TIntegerField>("f_god_opfodret_maengde_fe"), "Mængde, FE", 70, "########", 1);
    fe.Required = true;
    fe.ConstraintErrorMessage = "Der er ikke indtastet  mængde";
    const char* const twinLabels[][2] = {{"Mængde, kg", "########"},
                                         {"Mængde, ae", "######,##"},
                                         {"Mængde, hkg", "######,##"},
                                         {"Mængde, ton", "#####,###"}};
    // The twins are calculated fields and are not stored; the FE amount is what the table keeps.
    for (int i = 0; i < 4; ++i) {
        Design(d.AddField<TFloatField>(Twins[i].field, TFieldKind::fkCalculated), twinLabels[i][0], 70,
               twinLabels[i][1], 1);
    }
    TField& perFe = Design(d.AddField<TFloatField>("f_god_kg_ts_pr_fe"), "Kg TS pr FE", 70, "##0,##", 1);
    perFe.MinValue = 0;
    perFe.MaxValue = 999.99;
    const char* const labels[] = {"Protein", "P", "K", "Mg", "S", "Cu", "Zn"};
    for (int i = 0; i < 7; ++i) {
        TField& c = Design(d.AddField<TFloatField>(Contents[i]),
                           std::string(i >= 5 ? "Indhold, mg pr kg TS|" : "Indhold, g pr kg TS|") + labels[i],
                           55, "###0,#", 1);
        c.MinValue = 0;
        c.MaxValue = i == 0 ? 3000 : 1000;
    }
    for (int i = 0; i < 5; ++i) {
        TField& p = Design(d.AddField<TFloatField>(PctOfDm[i], TFieldKind::fkCalculated),
                           std::string("Indhold, % af TS|") + labels[i], 55, "##0,#", 1);
        // These limits are those of the gram fields divided by ten, so a content allowed in one
        // form is allowed in the other.
        p.MinValue = 0;
        p.MaxValue = i == 0 ? 300 : 100;
    }
    AddFeedKeys(false);
    // FE times kg DM per FE is kg dry matter, and the divisor brings the content to kg. For 5000
    // FE at 1.2 and 3 g P per kg, 5000 × 1.2 × 3 / 1000 = 18 kg P. Cu and Zn are in mg and need
    // 1000000.
    for (int i = 0; i < 7; ++i) {
        // Protein per kg DM / 1000 / 6.25 is kg N.
        AddAggregate(d, std::string("agKg_") + Symbols[i],
                     std::string("sum(f_god_opfodret_maengde_fe*f_god_kg_ts_pr_fe*") + Contents[i] + "/" +
                         (i == 0   ? "6250"
                          : i >= 5 ? "1000000"
                                   : "1000") +
                         ")");
    }
    for (int i = 0; i < 7; ++i) {
        TField& gram = d.FieldByName(Contents[i]);
        TField* pct = i < 5 ? &d.FieldByName(PctOfDm[i]) : nullptr;
        gram.OnChange = [this, pct](TField& g) {
            if (Restoring()) {
                return;
            }
            if (pct) {
                SyncDiv10(g, *pct);
            }
            // Any change of a content moves the line to level 3, also one written by CopyNorm,
            // which therefore has to set the level after the contents.
            Detail.cds.FieldByName("f_god_niveau").SetAsInteger(3);
        };
        if (pct) {
            // Writes only the gram field: 0.4 % becomes 4 g. The level follows from the gram
            // field's own handler.
            pct->OnChange = [this, &gram](TField& p) {
                if (!Restoring()) {
                    SyncMul10(gram, p);
                }
            };
        }
    }
    // The FE amount stands when the dry matter per FE changes; the weights are worked out anew
    // from it.
    perFe.OnChange = [this](TField&) {
        if (!Restoring()) {
            Detail.cds.FieldByName("f_god_niveau").SetAsInteger(3);
            TwinsFromFe();
        }
    };
    // Leaves the level alone, as the amount is no part of the norm.
    fe.OnChange = [this](TField&) {
        if (!Restoring()) {
            TwinsFromFe();
        }
    };
    for (const TTwin& t : Twins) {
        d.FieldByName(t.field).OnChange = [this, t](TField& twin) {
            if (Restoring()) {
                return;
            }
            TClientDataSet& ds = Detail.cds;
            TField& amount = ds.FieldByName("f_god_opfodret_maengde_fe");
            const TField& dmPerFe = ds.FieldByName("f_god_kg_ts_pr_fe");
            // Emptying one twin empties the FE, and the FE handler then empties the other twins.
            if (twin.IsNull()) {
                amount.Clear();
                return;
            }
            // Ends the circle. TwinsFromFe writes the twins, which calls this handler for each of
            // them; a twin that already agrees with the FE must not be converted back.
            if (SameValue(twin.Value(), TwinOf(t, amount.Value(), OrZero(dmPerFe.Value())))) {
                return;
            }
            if (t.perUnit == 0) {
                amount.SetAsInteger(Round(twin.AsFloat() * 100));
            } else if (dmPerFe.IsNull() || dmPerFe.AsFloat() == 0) {
                // Without dry matter per FE no weight gives FE.
                amount.Clear();
            } else {
                // 12 hkg at 1.2 kg DM per FE gives 12 × 100 / 1.2 = 1000 FE. FE is whole, so a
                // typed weight can shift a little: 500 kg gives 417 FE, and the kg twin is then
                // set to 500.4.
                amount.SetAsInteger(Round(twin.AsFloat() * t.perUnit / dmPerFe.AsFloat()));
            }
        };
    }
    d.FieldByName("f_god_fdm_kode_parti_id").OnChange = [this](TField&) {
        if (Restoring()) {
            return;
        }
        actCheckUkendtFodermiddelLaast();
        const Variant feed = Detail.cds.FieldByName("f_god_fdm_kode_parti_id").Value();
        // The typed name of a mixture belongs to feed code -1 only; any other feed, or none,
        // clears it.
        if (feed.IsNull() || feed.AsInt() != -1) {
            Detail.cds.FieldByName("f_god_ukendt_foderblanding").Clear();
        }
        CopyNorm();
    };
    // Fills the calculated fields from the stored ones. It uses the same TwinOf as the handlers,
    // so the comparison in the twin handler sees equal figures. A missing dry matter per FE makes
    // the weights 0, while a missing content leaves its percentage empty.
    d.OnCalcFields = [](TDataSet& ds) {
        const Variant amount = ds.FieldByName("f_god_opfodret_maengde_fe").Value();
        const double dmPerFe = OrZero(ds.FieldByName("f_god_kg_ts_pr_fe").Value());
        for (const TTwin& t : Twins) {
            ds.FieldByName(t.field).SetValue(TwinOf(t, amount, dmPerFe));
        }
        for (int i = 0; i < 5; ++i) {
            const TField& g = ds.FieldByName(Contents[i]);
            ds.FieldByName(PctOfDm[i]).SetValue(g.IsNull() ? Variant() : Variant::Float(g.AsFloat() / 10));
        }
    };
    d.AfterOpen = [this](TDataSet&) { actCheckUkendtFodermiddelLaast(); };
    // The check depends on the feed of the current line, so it is repeated when another line
    // becomes current.
    d.AfterScroll = [this](TDataSet&) { actCheckUkendtFodermiddelLaast(); };

    TClientDataSet& s = GrovfoderOpfodretSum.cds;
    WireSum(GrovfoderOpfodretSum, "tbl_grovfoder_opfodret_sum", "gos");
    s.AutoCalcFields = false;
    AddGoodsLookup(s, "gos", "Type");
    TField& sumFe =
        Design(s.AddField<TIntegerField>("f_gos_opfodret_maengde_fe"), "Mængde, FE", 70, "######", 1);
    // The Sum's ae holds its FE figure, as the purchase's Sum does.
    TField& sumAe = Design(s.AddField<TIntegerField>("cf_gos_opfodret_maengde_ae", TFieldKind::fkCalculated),
                           "Mængde, ae", 70, "######,##", 1);
    // FE and ae copy each other unchanged in the Sum; comparing first stops the two handlers from
    // calling each other without end.
    sumFe.OnChange = [&sumAe](TField& f) {
        if (!SameValue(sumAe.Value(), f.Value())) {
            sumAe.SetValue(f.Value());
        }
    };
    sumAe.OnChange = [&sumFe](TField& f) {
        if (!SameValue(sumFe.Value(), f.Value())) {
            sumFe.SetValue(f.Value());
        }
    };
    for (int i = 0; i < 7; ++i) {
        const std::string name = "f_gos_kg_" + NutrientSymbols()[i];
        // The casts give both branches the common type TField, which the conditional needs. Cu and
        // Zn are small integers, so they hold at most 32767 kg.
        TField& f = i >= 5 ? static_cast<TField&>(s.AddField<TSmallintField>(name))
                           : static_cast<TField&>(s.AddField<TIntegerField>(name));
        Design(f, std::string("Indhold, kg|") + Symbols[i], 55, i >= 5 ? "####" : "#####", 1);
        AddAggregate(s, std::string("agKg_") + Symbols[i], "sum(" + name + ")");
    }
    AddGoodsKeys(s, "gos", "");
    // Has to come after the set-up of the goods columns to have the last word: the field itself
    // accepts a Sum line without a kind of roughage.
    s.FieldByName("f_gos_var_id").Required = false;
    s.OnCalcFields = [](TDataSet& ds) {
        ds.FieldByName("cf_gos_opfodret_maengde_ae")
            .SetValue(ds.FieldByName("f_gos_opfodret_maengde_fe").Value());
    };

    WireKons("tbl_grovfoder_opfodret_kons", "gok");
    TClientDataSet& k = Kons.cds;
    for (int i = 0; i < 7; ++i) {
        Design(k.AddField<TIntegerField>("f_gok_kg_" + NutrientSymbols()[i]),
               std::string("Opfodret grovfoder|") + Symbols[i] + "|kg", 10, "", i == 0 ? 100 : 0);
    }
    AddKeyAndPeriod(k, "gok");
}

// The Sum is a member of this class and is gone by the time the base destructor runs, so it must
// be dealt with here.
TdmGrovfoderOpfodret::~TdmGrovfoderOpfodret() {
    StoreAsItStands(GrovfoderOpfodretSum.cds);
}

// Brings the twins in line with the FE amount and the dry matter per FE. Each write calls the
// twin's handler, which finds the figure in agreement and returns; twins already right are not
// written. Without FE all are emptied.
void TdmGrovfoderOpfodret::TwinsFromFe() {
    TClientDataSet& d = Detail.cds;
    const Variant amount = d.FieldByName("f_god_opfodret_maengde_fe").Value();
    const double perFe = OrZero(d.FieldByName("f_god_kg_ts_pr_fe").Value());
    for (const TTwin& t : Twins) {
        TField& f = d.FieldByName(t.field);
        const Variant v = TwinOf(t, amount, perFe);
        if (!SameValue(f.Value(), v)) {
            f.SetValue(v);
        }
    }
}

// Writes the feed's norm over the contents, dry matter per FE and level of the current line.
// Without a norm for the feed the line keeps the figures it has.
void TdmGrovfoderOpfodret::CopyNorm() {
    TClientDataSet& d = Detail.cds;
    const TNutrientNorms::TRow* norm = FeedNorm(d.FieldByName("f_god_fdm_kode_parti_id").Value());
    if (!norm) {
        return;
    }
    for (int i = 0; i < 7; ++i) {
        d.FieldByName(Contents[i]).SetValue(norm->pcts[fnProtein + i]);
    }
    d.FieldByName("f_god_kg_ts_pr_fe").SetValue(norm->pcts[fnDmPerFe]);
    // Must come last: the writes above run handlers that set the level to 3, which would otherwise
    // hide the norm's own level.
    d.FieldByName("f_god_niveau").SetValue(norm->level);
}

// Puts the norm back over contents typed by hand, once EditLineNaming has accepted the line.
void TdmGrovfoderOpfodret::actBasisVaerdi() {
    if (EditLineNaming("f_god_fdm_kode_parti_id")) {
        CopyNorm();
    }
}

// Adds the Detail's and the Sum's aggregate of the same name and makes the total a whole number
// once. 2200 FE at 1.2 with 150 g protein is 63.36 kg N, stored as 63.
TKonsFigures TdmGrovfoderOpfodret::ComputeKons() {
    const TClientDataSet& s = GrovfoderOpfodretSum.cds;
    TKonsFigures figures;
    for (int i = 0; i < 7; ++i) {
        const std::string field = "f_gok_kg_" + NutrientSymbols()[i];
        const std::string ag = std::string("agKg_") + Symbols[i];
        figures.push_back(
            {field,
             Figure(field, Variant::Int(KonsInteger(AggregateOrZero(ag) + AggregateOrZero(s, ag), field)))});
    }
    return figures;
}

// Hands TakeOver the question, the two tables with their period columns, and the step that fills
// them. The rows are inserted straight into the tables, so no field handler runs and the level has
// to be copied along with the contents.
bool TdmGrovfoderOpfodret::KopierFraKoebAfGrovfoder() {
    return TakeOver("Ønsker du at kopiere værdier fra Køb og beholdning af grovfoder ??\n\rAllerede "
                    "registrerede data i Grovfoder "
                    "opfodret slettes",
                    GrovfoderOpfodretSum, "tbl_grovfoder_opfodret_detail", "f_god_per_id",
                    "tbl_grovfoder_opfodret_sum", "f_gos_per_id", [this] {
                        for (const TRow& b :
                             PeriodRows("SELECT * FROM tbl_koeb_beh_grovfoder_detail WHERE f_kgd_per_id = "
                                        ":par_per_id ORDER BY f_kgd_id")) {
                            // Bought 2000, start 500 and end 300 give 2200 FE fed. A figure left
                            // empty counts as 0.
                            const double fed = OrZero(Column(b, "f_kgd_indkoebt_maengde_fe")) +
                                               OrZero(Column(b, "f_kgd_beholdning_start_fe")) -
                                               OrZero(Column(b, "f_kgd_beholdning_slut_fe"));
                            TRow line{{"f_god_per_id", Variant::Int(session_.CurrentPeriodId)},
                                      {"f_god_fdm_kode_parti_id", Column(b, "f_kgd_fdm_id")},
                                      {"f_god_ukendt_foderblanding", Column(b, "f_kgd_ukendt_foderblanding")},
                                      {"f_god_opfodret_maengde_fe",
                                       Variant::Int(KonsInteger(fed, "f_god_opfodret_maengde_fe"))},
                                      {"f_god_kg_ts_pr_fe", Column(b, "f_kgd_kg_ts_pr_fe")},
                                      {"f_god_niveau", Column(b, "f_kgd_niveau")}};
                            // Contents come from the purchase line, not from the norms, so figures
                            // typed there are carried over.
                            for (int i = 0; i < 7; ++i) {
                                line.emplace_back(Contents[i], Column(b, BoughtContents[i]));
                            }
                            InsertRow("tbl_grovfoder_opfodret_detail", line);
                        }
                        for (const TRow& b :
                             PeriodRows("SELECT * FROM tbl_koeb_beh_grovfoder_sum WHERE f_kgs_per_id = "
                                        ":par_per_id ORDER BY f_kgs_id")) {
                            // Sum lines take the bought amount and the nutrient totals as they
                            // are; no stock enters here.
                            TRow line{{"f_gos_per_id", Variant::Int(session_.CurrentPeriodId)},
                                      {"f_gos_var_id", Column(b, "f_kgs_var_id")},
                                      {"f_gos_opfodret_maengde_fe", Column(b, "f_kgs_indkoebt_maengde_fe")},
                                      {"f_gos_niveau", Column(b, "f_kgs_niveau")}};
                            for (const std::string& n : NutrientSymbols()) {
                                line.emplace_back("f_gos_kg_" + n, Column(b, "f_kgs_kg_" + n + "_ialt"));
                            }
                            InsertRow("tbl_grovfoder_opfodret_sum", line);
                        }
                    });
}

} // namespace kv
