// The sales areas' norm percentages.
#include "evledger/registration/nutrient_norms.h"

#include "evledger/norms/norm_table.h"

namespace kv {

TNutrientNorms::TNutrientNorms(std::string idField, std::string levelField,
                               std::vector<std::string> pctFields)
    : idField_(std::move(idField)), levelField_(std::move(levelField)), pctFields_(std::move(pctFields)) {}

void TNutrientNorms::Load(TNormTable& norm, const TEvSession& session) {
    TClientDataSet& n = norm.cds;
    // An open table is closed before the new period is set, so the Open below reads it for the
    // session's current period instead of keeping rows from an earlier one.
    if (n.Active()) {
        n.Close();
    }
    norm.SetPeriod(session.CurrentPeriodStart, session.CurrentPeriodEnd);
    n.Open();
    rows_.clear();
    const TField& id = n.FieldByName(idField_);
    const TField& level = n.FieldByName(levelField_);
    for (const TRecord* r : n.ViewRecords()) {
        const Variant key = n.ValueOf(id, *r);
        // A row without a key could never be found by Find, so it is left out.
        if (key.IsNull()) {
            continue;
        }
        TRow row;
        for (const std::string& p : pctFields_) {
            row.pcts.push_back(n.ValueOf(n.FieldByName(p), *r));
        }
        row.level = n.ValueOf(level, *r);
        // If two rows share a key, the later one in view order replaces the earlier.
        rows_[key.AsInt()] = std::move(row);
    }
}

// The pointer leads into rows_, which Load clears, so it must not be kept across a Load.
const TNutrientNorms::TRow* TNutrientNorms::Find(const Variant& id) const {
    if (id.IsNull()) {
        return nullptr;
    }
    const auto it = rows_.find(id.AsInt());
    return it == rows_.end() ? nullptr : &it->second;
}

} // namespace kv
