// The animal purchase area.
#include "evledger/registration/dm_koeb_af_dyr.h"

#include <map>

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/animal_norms.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Index i has to match the norm columns pcts[0] to pcts[6] and the symbols used for the headings
// in the constructor.
const char* const KonsFields[] = {"f_kdk_kg_n", "f_kdk_kg_p",  "f_kdk_kg_k", "f_kdk_kg_mg",
                                  "f_kdk_kg_s", "f_kdk_kg_cu", "f_kdk_kg_zn"};

double OrZero(const Variant& v) {
    return v.IsNull() ? 0.0 : v.AsFloat();
}

} // namespace

// Sets up the columns of Detail, Sum and Kons and ties the loading of the animal norms to the
// opening of the Detail. The norms are kept in norms_, where ComputeKons looks them up.
TdmKoebAfDyr::TdmKoebAfDyr(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer)
    : TRegistrationArea(dbEvEjendom, session, "KoebAfDyr"), normer_(normer), norms_(AnimalNorms()) {
    WireDetail("tbl_koeb_af_dyr_detail", "kdd");
    TClientDataSet& d = Detail.cds;
    AddAnimalLookup(d, normer_, "lf_kdd_husdyrart", "f_kdd_hsd_id", 10011).Required = true;
    TField& count =
        Design(d.AddField<TIntegerField>("f_kdd_antal_dyr_indkoebt_stk"), "Antal", 60, "######", 1);
    count.Required = true;
    count.ConstraintErrorMessage = "Oplysning om antal mangler";
    TField& weight = Design(d.AddField<TFloatField>("f_kdd_indgangsvaegt_kg_pr_stk"),
                            "Indgangsvægt|kg pr stk", 75, "####,##", 1);
    weight.Required = true;
    weight.ConstraintErrorMessage = "Oplysning om indgangsvægt mangler";
    Design(d.AddField<TIntegerField>("cf_kdd_total", TFieldKind::fkCalculated), "Indkøbt|kg total", 70,
           "######", 1000001);
    Design(d.AddField<TIntegerField>("f_kdd_niveau"), "Niveau", 10, "", 10000).Visible = false;
    TField& animal = d.AddField<TIntegerField>("f_kdd_hsd_id");
    animal.Visible = false;
    animal.Required = true;
    animal.ConstraintErrorMessage = "Husdyrart skal vælges";
    AddKeyAndPeriod(d, "kdd");
    // The total shown on a line is rounded, with a missing count or weight taken as 0. ComputeKons
    // does not use it but multiplies count and weight itself, so this rounding does not reach the
    // nutrients.
    d.OnCalcFields = [](TDataSet& ds) {
        const double kg = OrZero(ds.FieldByName("f_kdd_antal_dyr_indkoebt_stk").Value()) *
                          OrZero(ds.FieldByName("f_kdd_indgangsvaegt_kg_pr_stk").Value());
        ds.FieldByName("cf_kdd_total").SetValue(Variant::Int(Round(kg)));
    };
    // Keeps the handler that is already there and calls it first, so the norms are loaded in
    // addition to what it does. It is called without a check, so WireDetail must have run before.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        norms_.Load(normer_.NormHusdyr, session_);
    };
    // Closes the norm dataset before the earlier handler runs. That dataset belongs to normer_,
    // which is only referred to here, so whoever else uses it finds it closed too.
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        if (normer_.NormHusdyr.cds.Active()) {
            normer_.NormHusdyr.cds.Close();
        }
        closing(ds);
    };

    // The Sum takes a total in kg per animal where the Detail takes count and weight, so both end
    // as live weight in ComputeKons.
    TClientDataSet& s = KoebAfDyrSum.cds;
    WireSum(KoebAfDyrSum, "tbl_koeb_af_dyr_sum", "kds");
    AddAnimalLookup(s, normer_, "lf_kds_husdyrart", "f_kds_hsd_id", 1).Required = true;
    TField& total =
        Design(s.AddField<TIntegerField>("f_kds_indkoebt_ialt_kg"), "Indkøbt i alt, kg", 90, "######", 1);
    total.Required = true;
    total.ConstraintErrorMessage = "Oplysning om Indkøbt i alt, kg mangler";
    s.AddField<TIntegerField>("f_kds_niveau").Visible = false;
    TField& sumAnimal = s.AddField<TIntegerField>("f_kds_hsd_id");
    sumAnimal.Visible = false;
    sumAnimal.Required = true;
    sumAnimal.ConstraintErrorMessage = "Der er ikke angivet husdyrart";
    AddKeyAndPeriod(s, "kds");

    WireKons("tbl_koeb_af_dyr_kons", "kdk");
    TClientDataSet& k = Kons.cds;
    const char* const symbols[] = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
    for (int i = 0; i < 7; ++i) {
        Design(k.AddField<TIntegerField>(KonsFields[i]), std::string("Indkøbte dyr   |") + symbols[i] + "|kg",
               10, "", i == 0 ? 100 : 0);
    }
    AddKeyAndPeriod(k, "kdk");
}

// Done here because the Sum is a member of this class and no longer exists when the base
// destructor runs.
TdmKoebAfDyr::~TdmKoebAfDyr() {
    StoreAsItStands(KoebAfDyrSum.cds);
}

// Adds up the live weight per animal, takes the norm's percentage of it for each nutrient, and
// sums the whole kg. Because each group is made whole first, two groups of 0.4 kg Cu count as 0
// and 0, not as 0.8.
TKonsFigures TdmKoebAfDyr::ComputeKons() {
    // The live weight of each animal, the Detail's and the Sum's apart: each group is rounded alone.
    auto groups = [](const TClientDataSet& c, const std::string& animal, auto kgOf) {
        std::map<int64_t, double> kg;
        const TField& a = c.FieldByName(animal);
        for (const TRecord* r : c.ViewRecords()) {
            const Variant id = c.ValueOf(a, *r);
            // A line without an animal has no norm to be measured by and is left out.
            if (!id.IsNull()) {
                // The map starts a new animal at 0, so several lines with the same animal become
                // one weight and are rounded once.
                kg[id.AsInt()] += kgOf(*r);
            }
        }
        return kg;
    };
    const TClientDataSet& d = Detail.cds;
    const TClientDataSet& s = KoebAfDyrSum.cds;
    const TField& count = d.FieldByName("f_kdd_antal_dyr_indkoebt_stk");
    const TField& weight = d.FieldByName("f_kdd_indgangsvaegt_kg_pr_stk");
    const TField& total = s.FieldByName("f_kds_indkoebt_ialt_kg");
    int64_t totals[7] = {};
    // Goes through two maps, first the Detail's and then the Sum's. An animal found in both is
    // therefore rounded twice, once in each.
    for (const auto& g :
         {groups(
              d, "f_kdd_hsd_id",
              [&](const TRecord& r) { return OrZero(d.ValueOf(count, r)) * OrZero(d.ValueOf(weight, r)); }),
          groups(s, "f_kds_hsd_id", [&](const TRecord& r) { return OrZero(s.ValueOf(total, r)); })}) {
        for (const auto& [animal, kg] : g) {
            // An animal not valid in the period contributes nothing.
            const TNutrientNorms::TRow* norm = norms_.Find(Variant::Int(animal));
            if (!norm) {
                continue;
            }
            for (int i = 0; i < 7; ++i) {
                // The norm is a percentage of live weight: 400 kg at 2.5 % gives 400 × 2.5 / 100 =
                // 10 kg. A nutrient without a figure in the norm adds 0.
                totals[i] += KonsInteger(OrZero(norm->pcts[i]) * kg / 100, KonsFields[i]);
            }
        }
    }
    TKonsFigures figures;
    for (int i = 0; i < 7; ++i) {
        figures.push_back({KonsFields[i], Figure(KonsFields[i], Variant::Int(KonsInteger(double(totals[i]),
                                                                                         KonsFields[i])))});
    }
    return figures;
}

} // namespace kv
