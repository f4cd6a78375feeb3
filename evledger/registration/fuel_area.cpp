// The fuel areas' shared lines and totals.
#include "evledger/registration/fuel_area.h"

#include "evledger/norms/dm_normer_andet.h"
#include "platform/dao/dao_database.h"

namespace kv {

// Gives a fuel area the fuel types of its group and turns its lines into Kons totals. Opening
// Detail runs LoadTypes, which reads the period's norm rows into types_; the calculated fields of
// each line then take factor and unit from that map. Aggregates over the lines feed ComputeKons.
// AddTypeFields has to run before Detail opens, since it stores the field names and hooks the
// handlers that the rest relies on.
TFuelArea::TFuelArea(TDAODatabase& db, TEvSession& session, const std::string& area, TdmNormerAndet& normer,
                     const std::string& tag, const std::string& konsTag, int group)
    : TRegistrationArea(db, session, area), normer_(normer), tag_(tag), konsTag_(konsTag),
      filter_("f_bra_brt_id = " + std::to_string(group)) {
    // The single-type query is wired only when the norm query has a database; without one,
    // BraendstofUdskrift gets neither SQL nor parameter.
    if (TDAODatabase* norms = normer_.NormBraendstoftype.qry.Database()) {
        BraendstofUdskrift.Wire(*norms,
                                "SELECT f_bra_id, f_bra_braendstof, f_bra_omregningsfaktor, f_enh_enhed "
                                "FROM tbl_norm_braendstoftype INNER JOIN tbl_norm_enheder ON "
                                "f_bra_enh_id = f_enh_id WHERE f_bra_id = :par_bra_id");
        BraendstofUdskrift.cds.Params.CreateParam(TFieldType::ftInteger, "par_bra_id");
    }
}

// The norm dataset belongs to normer_, not to this area, so the area puts its own group filter on
// it again at each load. Filtering is off while the expression changes.
void TFuelArea::ApplyFuelFilter() {
    TClientDataSet& n = normer_.cdsNormBraendstoftype;
    n.SetFiltered(false);
    n.SetFilter(filter_);
    n.SetFiltered(true);
}

void TFuelArea::LoadTypes() {
    TClientDataSet& n = normer_.cdsNormBraendstoftype;
    // Closed first so that the Open below reads with the period set in between.
    if (n.Active()) {
        n.Close();
    }
    normer_.NormBraendstoftype.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    normer_.NormEnheder.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    ApplyFuelFilter();
    n.Open();
    types_.clear();
    const TField& id = n.FieldByName("f_bra_id");
    const TField& factor = n.FieldByName("f_bra_omregningsfaktor");
    const TField& unit = n.FieldByName("f_bra_enh_id");
    for (const TRecord* r : n.ViewRecords()) {
        const Variant key = n.ValueOf(id, *r);
        const Variant f = n.ValueOf(factor, *r);
        if (!key.IsNull()) {
            // A type without a conversion factor is kept with 0, so it still counts as known and
            // shows its unit. A row without an id is skipped.
            types_[key.AsInt()] = {f.IsNull() ? 0.0 : f.AsFloat(), n.ValueOf(unit, *r)};
        }
    }
}

// Null for an empty id or one not loaded for the period. The pointer leads into types_, so it must
// not be kept across LoadTypes, which clears the map.
const TFuelArea::TFuelType* TFuelArea::TypeOf(const Variant& id) const {
    if (id.IsNull()) {
        return nullptr;
    }
    const auto it = types_.find(id.AsInt());
    return it == types_.end() ? nullptr : &it->second;
}

void TFuelArea::ShowUnit(const Variant& unit) {
    if (unit.IsNull() || quantities_.empty()) {
        return;
    }
    // The hundreds and thousands of a quantity's Tag are the unit the grid shows with it.
    const int64_t u = unit.AsInt();
    // The unit has only two digits in the Tag; 100 or more would spill into the ten-thousands.
    if (u < 0 || u > 99) {
        return;
    }
    const int first = Detail.cds.FieldByName(quantities_.front()).Tag;
    // With a first Tag of 1000011 and unit 7: 1000000 + 700 + 11 = 1000711. All quantities get
    // this same Tag.
    const int tag = (first / 10000) * 10000 + int(u) * 100 + first % 100;
    for (const std::string& q : quantities_) {
        Detail.cds.FieldByName(q).Tag = tag;
    }
}

void TFuelArea::AddTypeLookup() {
    TField& type = Detail.cds.AddField<TStringField>("lf_" + tag_ + "_type", 200, TFieldKind::fkLookup);
    type.DisplayLabel = "Type";
    type.DisplayWidth = 200;
    type.Tag = 11;
    type.LookupDataSet = &normer_.cdsNormBraendstoftype;
    type.LookupKeyFields = "f_bra_id";
    type.LookupResultField = "f_bra_braendstof";
    // This key field is created by AddTypeFields, so the lookup needs both calls.
    type.KeyFields = "f_" + tag_ + "_bra_id";
}

void TFuelArea::AddTypeFields(const std::vector<std::string>& quantities, const std::string& factorField,
                              const std::string& unitField,
                              const std::vector<std::pair<std::string, std::string>>& aggregates) {
    quantities_ = quantities;
    factorField_ = factorField;
    unitField_ = unitField;
    TClientDataSet& d = Detail.cds;
    AddKeyAndPeriod(d, tag_);
    TField& type = d.AddField<TIntegerField>("f_" + tag_ + "_bra_id");
    type.DisplayLabel = "Type ID";
    type.Visible = false;
    type.Required = true;
    type.ConstraintErrorMessage = "Der er ikke valgt type";
    TField& level = d.AddField<TIntegerField>("f_" + tag_ + "_niveau");
    level.DisplayLabel = "Niveau";
    level.Visible = false;
    // Internally calculated, unlike plain calculated fields, so that aggregate expressions can use
    // the factor and unit.
    d.AddField<TFloatField>(factorField, TFieldKind::fkInternalCalc).Visible = false;
    d.AddField<TIntegerField>(unitField, TFieldKind::fkInternalCalc).Visible = false;
    for (const auto& [name, expression] : aggregates) {
        AddAggregate(d, name, expression);
    }
    type.OnChange = [this](TField& f) {
        // An unknown or cleared type leaves the unit alone here; OnCalcFields sets it to null.
        if (const TFuelType* t = TypeOf(f.Value())) {
            Detail.cds.FieldByName(unitField_).SetValue(t->unit);
            ShowUnit(t->unit);
        }
    };
    // A line whose type is not valid in the period shows no type and adds nothing.
    d.OnCalcFields = [this](TDataSet& ds) {
        const TFuelType* t = TypeOf(ds.FieldByName("f_" + tag_ + "_bra_id").Value());
        ds.FieldByName(factorField_).SetValue(t ? Variant::Float(t->factor) : Variant());
        ds.FieldByName(unitField_).SetValue(t ? t->unit : Variant());
        if (t) {
            ShowUnit(t->unit);
        }
    };
    // The handler already in place is kept and called first, without a check, so one must be set
    // by now. The types are loaded before Detail opens because its calculated fields look them up.
    auto opening = d.BeforeOpen;
    d.BeforeOpen = [this, opening](TDataSet& ds) {
        opening(ds);
        LoadTypes();
    };
    auto closing = d.BeforeClose;
    d.BeforeClose = [this, closing](TDataSet& ds) {
        for (TClientDataSet* n : {&normer_.cdsNormBraendstoftype, &normer_.cdsNormEnheder}) {
            if (n->Active()) {
                n->Close();
            }
        }
        closing(ds);
    };
}

TKonsFigures TFuelArea::ComputeKons() {
    TKonsFigures figures;
    // Each pair is an aggregate name and the ending of its Kons column: with konsTag_ "x",
    // agForbrugMark goes to f_x_forbrug_mark_mj. Renaming an aggregate in an area means changing
    // it here too.
    static const char* const pairs[][2] = {
        {"agForbrugBedrift", "forbrug_bedrift_mj"},     {"agForbrugStald", "forbrug_stald_mj"},
        {"agForbrugMark", "forbrug_mark_mj"},           {"agReferencetalStald", "referencetal_stald_mj"},
        {"agReferencetalMark", "referencetal_mark_mj"},
    };
    for (const auto& p : pairs) {
        const std::string field = "f_" + konsTag_ + "_" + p[1];
        figures.push_back({field, Figure(field, Variant::Int(KonsInteger(AggregateOrZero(p[0]), field)))});
    }
    return figures;
}

} // namespace kv
