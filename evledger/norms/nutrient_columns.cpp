// The columns the crop and the livestock norm tables share.
#include "evledger/norms/nutrient_columns.h"

namespace kv {

// The pointers come back in the order of kNutrients, so a caller can reach a nutrient's column by
// its index there. With the tag afg, index 5 gives f_afg_mg_cu_pr_kg_ts.
std::vector<TField*> ContentsPerKgDryMatter(TNormTable& t, const char* format, bool nitrogenAsProtein) {
    std::vector<TField*> fields;
    for (std::size_t i = 0; i < kNutrients.size(); ++i) {
        // Only index 0, nitrogen, can turn into protein, and it does so in both the column name
        // and the caption.
        const bool protein = i == 0 && nitrogenAsProtein;
        const bool trace = i >= kFirstTraceElement;
        const std::string nutrient = protein ? "protein" : kNutrients[i];
        fields.push_back(
            &t.Real("f_" + t.Def().ColumnTag + (trace ? "_mg_" : "_gr_") + nutrient + "_pr_kg_ts",
                    std::string(trace ? "Indhold, mg pr kg TS|" : "Indhold, g pr kg TS|") +
                        (protein ? "Protein" : kNutrientLabels[i]),
                    format));
    }
    return fields;
}

// The end of the range is exclusive and must not exceed 7, the size of kNutrients; from equal to
// to adds no column.
void PercentContents(TNormTable& t, std::size_t from, std::size_t to, const char* format, double max) {
    for (std::size_t i = from; i < to; ++i) {
        t.Real("f_" + t.Def().ColumnTag + "_" + kNutrients[i] + "_pct",
               std::string("Procentvis indhold|") + kNutrientLabels[i], format)
            .MaxValue = max;
    }
}

void AlfaAndLevelIndexes(TNormTable& t, const std::string& nameField) {
    t.cds.AddIndex("idx_alfa", nameField);
    t.cds.AddIndex("idx_niveau", "f_" + t.Def().ColumnTag + "_niv_id;" + nameField);
}

} // namespace kv
