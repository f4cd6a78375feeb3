// The animal sale area.
#include "evledger/registration/dm_salg_dyr.h"

#include <cmath>
#include <limits>

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/animal_norms.h"
#include "evledger/shell/field_rules.h"
#include "evledger/shell/field_tags.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Both tables share one order with AnimalPctFields() and the norm row's pcts, because every loop
// below uses the same index for all four. Adding or moving a nutrient in one of them alone would
// put one nutrient's kilos under another's name.
const char* const Symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
const char* const Lowers[] = {"n", "p", "k", "mg", "s", "cu", "zn"};

// An empty factor counts as 0, so a line without a count, weight or growth gets a total of 0
// instead of reading a NULL as a number.
double OrZero(const TField& f) {
    return f.IsNull() ? 0.0 : f.AsFloat();
}
bool Empty(const TField& f) {
    return f.IsNull();
}

// Only the field's Tag changes. The Tag belongs to the field and not to a row, so a lock stays in
// force for the next row until LockState sets it anew.
void Lock(TField& f) {
    f.Tag = LockFieldTag(f.Tag);
}
void Unlock(TField& f) {
    f.Tag = UnlockFieldTag(f.Tag);
}

// count × per animal in whole kg; false when it does not fit a 32-bit integer.
bool WholeKg(double value, Variant& out) {
    // NaN, infinity and anything beyond ±2147483647 are refused before Round makes an integer of
    // them: 100000 animals at 30000 kg give 3000000000 and return false. On refusal out is left
    // untouched, so callers must not store it.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    const int64_t r = Round(value);
    if (r > std::numeric_limits<int32_t>::max() || r < -std::numeric_limits<int32_t>::max()) {
        return false;
    }
    out = Variant::Int(r);
    return true;
}

} // namespace

TdmSalgDyr::TdmSalgDyr(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer)
    : TRegistrationArea(dbEvEjendom, session, "SalgDyr"), normer_(normer), norms_(AnimalNorms()) {
    // Must come before the event handlers below are assigned: the constructor copies the handlers
    // already present on the data set and calls them from inside its own.
    WireDetail("tbl_salg_dyr_detail", "sdd");
    TClientDataSet& d = Detail.cds;
    AddAnimalLookup(d, normer_, "lf_sdd_husdyrart", "f_sdd_hsd_id", 10011);
    TField& count = Design(d.AddField<TIntegerField>("f_sdd_antal_dyr_stk"), "Antal, stk", 60, "######", 1);
    count.Required = true;
    count.ConstraintErrorMessage = "Der er ikke indtastet antal dyr";
    const std::string pairMessage = "Der er ikke indtastet afgangsvægt/tilvækst";
    TField& weight =
        Design(d.AddField<TFloatField>("f_sdd_afgangsvaegt_kg"), "Vægt, levende|kg", 80, "###0,#", 1);
    weight.ConstraintErrorMessage = pairMessage;
    TField& growth = Design(d.AddField<TFloatField>("f_sdd_tilvaekst_pr_prod_dyr_kg"),
                            "Tilvækst pr|prod.dyr, kg", 80, "###0,#", 1);
    growth.ConstraintErrorMessage = pairMessage;
    // The two totals are derived from count times weight or growth by the OnChange handlers.
    Design(d.AddField<TIntegerField>("f_sdd_solgt_ialt_kg"), "Solgt i alt|kg", 60, "#########", 1000001);
    Design(d.AddField<TIntegerField>("f_sdd_tilvaekst_ialt_kg"), "Tilvækst i alt|kg", 80, "#########",
           1000001);
    // The percentages come from the norms and not from the user. They are internal calculated
    // fields because the client data set's aggregates can sum over those, but not over plain
    // calculated ones.
    for (int i = 0; i < 7; ++i) {
        TField& p = Design(d.AddField<TFloatField>(AnimalPctFields()[i], TFieldKind::fkInternalCalc),
                           std::string("Procentvis indhold|") + Symbols[i], 10, "0,###", 0);
        p.Visible = false;
    }
    Design(d.AddField<TIntegerField>("f_sdd_niveau"), "Niveau", 10, "", 10000).Visible = false;
    TField& animal = d.AddField<TIntegerField>("f_sdd_hsd_id");
    animal.DisplayLabel = "Husdyr ID";
    animal.Visible = false;
    animal.Required = true;
    animal.ConstraintErrorMessage = "Husdyr er ikke valgt";
    AddKeyAndPeriod(d, "sdd");
    // The aggregates multiply the unrounded inputs, not the whole-kg totals: 10 animals at 100 kg
    // with 2.5 % N add 25 kg. ComputeKons builds the same names from the prefix and symbol, so
    // both places must change together.
    for (int i = 0; i < 7; ++i) {
        const std::string& pct = AnimalPctFields()[i];
        AddAggregate(d, std::string("AgSolgte") + Symbols[i],
                     "sum(f_sdd_antal_dyr_stk*f_sdd_afgangsvaegt_kg*" + pct + "/100)");
        AddAggregate(d, std::string("AgTilvaekst") + Symbols[i],
                     "sum(f_sdd_antal_dyr_stk * f_sdd_tilvaekst_pr_prod_dyr_kg * " + pct + "/100)");
    }
    const std::string overflow = "Der er indtastet for store værdier for antal dyr og tilvækst";
    // The message is captured by value because the local string is gone when the handler runs. The
    // field that changed is passed first and its partner second, which is why the growth handler
    // below has them the other way round.
    weight.OnChange = [this, overflow](TField&) {
        PairChanged(Detail.cds, "f_sdd_afgangsvaegt_kg", "f_sdd_tilvaekst_pr_prod_dyr_kg",
                    "f_sdd_solgt_ialt_kg", overflow);
    };
    growth.OnChange = [this, overflow](TField&) {
        PairChanged(Detail.cds, "f_sdd_tilvaekst_pr_prod_dyr_kg", "f_sdd_afgangsvaegt_kg",
                    "f_sdd_tilvaekst_ialt_kg", overflow);
    };
    // A new count affects both totals, so both are worked out before either is stored. With 10
    // animals at 95.5 kg and no growth, the sold total becomes 955 and the growth total 0.
    count.OnChange = [this](TField& n) {
        if (Restoring()) {
            return;
        }
        TClientDataSet& ds = Detail.cds;
        Variant sold, grown;
        if (!WholeKg(OrZero(n) * OrZero(ds.FieldByName("f_sdd_afgangsvaegt_kg")), sold) ||
            !WholeKg(OrZero(n) * OrZero(ds.FieldByName("f_sdd_tilvaekst_pr_prod_dyr_kg")), grown)) {
            session_.Dialogs.Fail("Der er indtastet for store værdier for antal dyr og tilvækst/afgangsvægt");
            ds.FieldByName("f_sdd_solgt_ialt_kg").Clear();
            ds.FieldByName("f_sdd_tilvaekst_pr_prod_dyr_kg").Clear();
            n.Clear();
            return;
        }
        ds.FieldByName("f_sdd_solgt_ialt_kg").SetValue(sold);
        ds.FieldByName("f_sdd_tilvaekst_ialt_kg").SetValue(grown);
    };
    // Changing the animal is the one place that writes the line's level along with the
    // percentages.
    animal.OnChange = [this](TField&) {
        if (!Restoring()) {
            Percentages(Detail.cds, "f_sdd_hsd_id", true);
        }
    };
    // Runs without the level, since an OnCalcFields handler may assign calculated fields only and
    // the level is an ordinary column.
    d.OnCalcFields = [this](TDataSet& ds) { Percentages(ds, "f_sdd_hsd_id", false); };
    // The earlier handler runs first. A new line has both pair fields empty, and the locks left by
    // the previous line must be lifted before the user can choose which one to fill.
    auto newRecord = d.OnNewRecord;
    d.OnNewRecord = [this, newRecord](TDataSet& ds) {
        newRecord(ds);
        LockState(Detail.cds, "f_sdd_afgangsvaegt_kg", "f_sdd_tilvaekst_pr_prod_dyr_kg");
        actCheckFelter();
    };
    d.AfterScroll = [this](TDataSet&) {
        LockState(Detail.cds, "f_sdd_afgangsvaegt_kg", "f_sdd_tilvaekst_pr_prod_dyr_kg");
        actCheckFelter();
    };
    // Copied after AfterScroll is set, so the first line shown gets its locks and its check just
    // as later ones do.
    d.AfterOpen = d.AfterScroll;
    // The norms are reloaded at each opening, before any row is read, because the calculated
    // percentages look them up. The Sum lines use the same norms_ but have no load here, so the
    // Detail lines need to be opened first.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        norms_.Load(normer_.NormHusdyr, session_);
    };
    auto closing = d.BeforeClose;
    // The norm data set is closed together with the lines, and only if it is open, before the
    // earlier handler does its part.
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (normer_.NormHusdyr.cds.Active()) {
            normer_.NormHusdyr.cds.Close();
        }
        closing(ds);
    };

    // Sum lines hold typed totals in kg with no count of animals, so there is nothing to multiply:
    // 2000 kg sold at 2.5 % N adds 50 kg.
    TClientDataSet& s = SalgDyrSum.cds;
    WireSum(SalgDyrSum, "tbl_salg_dyr_sum", "sds");
    AddAnimalLookup(s, normer_, "lf_sds_husdyrart", "f_sds_hsd_id", 11);
    TField& sold =
        Design(s.AddField<TIntegerField>("f_sds_solgt_ialt_kg"), "Solgt i alt|kg", 80, "######", 1);
    sold.ConstraintErrorMessage = pairMessage;
    TField& grown =
        Design(s.AddField<TIntegerField>("f_sds_tilvaekst_ialt_kg"), "Tilvækst i alt|kg", 80, "######", 1);
    grown.ConstraintErrorMessage = pairMessage;
    for (int i = 0; i < 7; ++i) {
        s.AddField<TFloatField>(AnimalPctFields()[i], TFieldKind::fkInternalCalc).Visible = false;
        const std::string& pct = AnimalPctFields()[i];
        AddAggregate(s, std::string("AgSolgte") + Symbols[i],
                     "sum( f_sds_solgt_ialt_kg * " + pct + " / 100)");
        AddAggregate(s, std::string("AgTilvaekst") + Symbols[i],
                     "sum( f_sds_tilvaekst_ialt_kg * " + pct + " / 100)");
    }
    AddKeyAndPeriod(s, "sds");
    TField& sumAnimal = s.AddField<TIntegerField>("f_sds_hsd_id");
    sumAnimal.DisplayLabel = "Art ID";
    sumAnimal.Visible = false;
    sumAnimal.Required = true;
    sumAnimal.ConstraintErrorMessage = "Der er ikke angivet husdyrart";
    s.AddField<TIntegerField>("f_sds_niveau").Visible = false;
    sold.OnChange = [this](TField&) {
        PairChanged(SalgDyrSum.cds, "f_sds_solgt_ialt_kg", "f_sds_tilvaekst_ialt_kg", "", "");
    };
    grown.OnChange = [this](TField&) {
        PairChanged(SalgDyrSum.cds, "f_sds_tilvaekst_ialt_kg", "f_sds_solgt_ialt_kg", "", "");
    };
    // The level is left out because Percentages writes it to f_sdd_niveau, a Detail column that
    // this data set does not have.
    sumAnimal.OnChange = [this](TField&) {
        if (!Restoring()) {
            Percentages(SalgDyrSum.cds, "f_sds_hsd_id", false);
        }
    };
    s.OnCalcFields = [this](TDataSet& ds) { Percentages(ds, "f_sds_hsd_id", false); };
    auto sumNew = s.OnNewRecord;
    s.OnNewRecord = [this, sumNew](TDataSet& ds) {
        sumNew(ds);
        LockState(SalgDyrSum.cds, "f_sds_solgt_ialt_kg", "f_sds_tilvaekst_ialt_kg");
        actCheckFelterSum();
    };
    s.AfterScroll = [this](TDataSet&) {
        LockState(SalgDyrSum.cds, "f_sds_solgt_ialt_kg", "f_sds_tilvaekst_ialt_kg");
        actCheckFelterSum();
    };
    s.AfterOpen = s.AfterScroll;

    WireKons("tbl_salg_dyr_kons", "sdk");
    TClientDataSet& k = Kons.cds;
    // The column names are put together from Lowers here and again in ComputeKons, which finds its
    // figures by them.
    for (int i = 0; i < 7; ++i) {
        Design(k.AddField<TIntegerField>(std::string("f_sdk_solgt_kg_") + Lowers[i]),
               std::string("Solgte dyr   |") + Symbols[i] + "|kg", 10, "", i == 0 ? 100 : 0);
    }
    for (int i = 0; i < 7; ++i) {
        Design(k.AddField<TIntegerField>(std::string("f_sdk_tilvaekst_kg_") + Lowers[i]),
               std::string(i == 6 ? "Tilvækst|" : "Tilvækst   |") + Symbols[i] + "|kg", 10, "",
               i == 0 ? 111 : 11);
    }
    AddKeyAndPeriod(k, "sdk");
}

TdmSalgDyr::~TdmSalgDyr() {
    // The Sum lines are stored while the object is still whole, since its members are destroyed
    // once this body ends.
    StoreAsItStands(SalgDyrSum.cds);
}

void TdmSalgDyr::Percentages(TDataSet& ds, const std::string& animal, bool withLevel) {
    // An animal not valid in the period has no percentages: its line adds nothing.
    const TNutrientNorms::TRow* row = norms_.Find(ds.FieldByName(animal).Value());
    // All seven are written even when no row is found, so that switching to an animal without
    // norms clears the previous animal's percentages. The level keeps its old value in that case.
    for (int i = 0; i < 7; ++i) {
        ds.FieldByName(AnimalPctFields()[i]).SetValue(row ? row->pcts[i] : Variant());
    }
    if (withLevel && row) {
        ds.FieldByName("f_sdd_niveau").SetValue(row->level);
    }
}

// Keeps a line to one of two figures: filling one empties and locks the other, and emptying both
// opens both again. A changed field that is empty beside a filled partner takes neither branch and
// only has the check rerun.
void TdmSalgDyr::PairChanged(TClientDataSet& ds, const std::string& changed, const std::string& other,
                             const std::string& total, const std::string& overflowMessage) {
    if (Restoring()) {
        return;
    }
    TField& c = ds.FieldByName(changed);
    TField& o = ds.FieldByName(other);
    // The name of the total column doubles as the switch: with one, the line is a Detail line
    // whose total must be computed; without one, the typed figure is itself the total.
    const bool detail = !total.empty();
    if (Empty(c) && Empty(o)) {
        Unlock(c);
        Unlock(o);
        if (detail) {
            ds.FieldByName(total).SetAsInteger(0);
        }
    } else if (!Empty(c) && c.AsFloat() != 0) {
        bool fits = true;
        if (detail) {
            Variant kg;
            // 12 animals at 110.4 kg make 1324.8, stored as 1325.
            fits = WholeKg(OrZero(ds.FieldByName("f_sdd_antal_dyr_stk")) * c.AsFloat(), kg);
            if (fits) {
                ds.FieldByName(total).SetValue(kg);
            } else {
                session_.Dialogs.Fail(overflowMessage);
                ds.FieldByName(total).Clear();
                c.Clear();
            }
        }
        // A growth too large leaves the weight; a weight too large still empties the growth.
        if (fits || changed == "f_sdd_afgangsvaegt_kg") {
            o.Clear();
        }
        Lock(o);
    }
    detail ? actCheckFelter() : actCheckFelterSum();
}

// Works out the locks from the values the line already holds and writes no value, so moving
// between lines does not change them. The empty one of the pair is locked and the filled one stays
// open; clearing it is the way to switch.
void TdmSalgDyr::LockState(TClientDataSet& ds, const std::string& a, const std::string& b) {
    TField& fa = ds.FieldByName(a);
    TField& fb = ds.FieldByName(b);
    if (Empty(fa) && Empty(fb)) {
        Unlock(fa);
        Unlock(fb);
    } else if (Empty(fa)) {
        Lock(fa);
        Unlock(fb);
    } else if (Empty(fb)) {
        Unlock(fa);
        Lock(fb);
    }
}

// Called after a pair change and whenever another line becomes current, because the requirement
// sits on the fields and must follow the line shown.
void TdmSalgDyr::actCheckFelter() {
    TClientDataSet& d = Detail.cds;
    RequireOneOfTwo(d.FieldByName("f_sdd_afgangsvaegt_kg"), d.FieldByName("f_sdd_tilvaekst_pr_prod_dyr_kg"));
}

void TdmSalgDyr::actCheckFelterSum() {
    TClientDataSet& s = SalgDyrSum.cds;
    RequireOneOfTwo(s.FieldByName("f_sds_solgt_ialt_kg"), s.FieldByName("f_sds_tilvaekst_ialt_kg"));
}

TKonsFigures TdmSalgDyr::ComputeKons() {
    const TClientDataSet& s = SalgDyrSum.cds;
    TKonsFigures figures;
    for (const auto& [prefix, ag] :
         {std::pair{"f_sdk_solgt_kg_", "AgSolgte"}, {"f_sdk_tilvaekst_kg_", "AgTilvaekst"}}) {
        for (int i = 0; i < 7; ++i) {
            const std::string field = prefix + std::string(Lowers[i]);
            const std::string name = ag + std::string(Symbols[i]);
            // Detail and Sum are each brought to whole kg before they are added, so 10.4 and 5.4
            // give 15. Adding as doubles cannot overflow the way integers could, and the result
            // then passes through KonsInteger once more.
            const double v = double(KonsInteger(AggregateOrZero(name), field)) +
                             double(KonsInteger(AggregateOrZero(s, name), field));
            figures.push_back({field, Figure(field, Variant::Int(KonsInteger(v, field)))});
        }
    }
    return figures;
}

} // namespace kv
