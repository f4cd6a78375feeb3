// The organic manure types' norm values.
#include "evledger/registration/organic_manure_norm.h"

#include <array>

#include "platform/dataset/data_set.h"

namespace kv {

namespace {

// The order fixes both the field names and the positions 0 to 6 in the cached row, so reading and
// copying must share this one list.
const std::array<const char*, 7> kNutrients = {"n", "p", "k", "mg", "s", "cu", "zn"};

// Positions in TRow::pcts: the seven nutrients fill 0 to 6, then 7, 8, 9 and 10 follow in the
// order OrganicManureNormFields appends them.
enum : std::size_t { kKgPerTon = 0, kKgNPerDE = 7, kGroup, kEffect1, kEffect2 };

} // namespace

std::vector<std::string> OrganicManureNormFields() {
    std::vector<std::string> f;
    for (const char* n : kNutrients) {
        f.push_back(std::string("f_org_kg_") + n + "_pr_ton_ab_lager");
    }
    f.insert(f.end(),
             {"f_org_kg_n_pr_de", "f_org_gdg_id", "f_org_n_virkning_aar1_pct", "f_org_n_virkning_aar2_pct"});
    return f;
}

// The row must have been loaded with OrganicManureNormFields, since positions 9 and 10 are read
// unchecked.
void ShowOrganicManureEffects(TDataSet& line, const std::string& tag, const TNutrientNorms::TRow& row) {
    line.FieldByName("cf_" + tag + "_n_virkning_aar1_pct").SetValue(row.pcts[kEffect1]);
    line.FieldByName("cf_" + tag + "_n_virkning_aar2_pct").SetValue(row.pcts[kEffect2]);
}

void CopyOrganicManureNorm(TDataSet& line, const std::string& tag, const TNutrientNorms::TRow& row) {
    for (std::size_t i = 0; i < kNutrients.size(); ++i) {
        // For i = 3 and tag "x", pcts[3] goes into f_x_kg_mg_pr_ton.
        line.FieldByName("f_" + tag + "_kg_" + kNutrients[i] + "_pr_ton").SetValue(row.pcts[kKgPerTon + i]);
    }
    line.FieldByName("f_" + tag + "_kg_n_pr_de").SetValue(row.pcts[kKgNPerDE]);
    line.FieldByName("f_" + tag + "_goedningsgruppe").SetValue(row.pcts[kGroup]);
    ShowOrganicManureEffects(line, tag, row);
    line.FieldByName("f_" + tag + "_niveau").SetValue(row.level);
}

} // namespace kv
