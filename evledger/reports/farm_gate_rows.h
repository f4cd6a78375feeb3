// The farm-gate nutrient accounts, one per nutrient: their names and texts, the account rows that
// apply to the nutrient with the columns of the farm-gate dataset each row adds up, and the
// columns of the reference figure.
#pragma once

#include <string>
#include <vector>

namespace kv {

struct FarmGateNutrient {
    int nutrient = 0;         // 0 N … 6 Zn
    std::string className;    // "TqrEvKvaelstofregnskab"
    std::string formName;     // the section's name among the chosen reports
    std::string suffix;       // "n" … "zn"
    std::string title;        // title of the account
    std::string surplusTotal; // "Kvælstofoverskud, kg N i alt"
    std::string surplusPerHa; // "Kvælstofoverskud, kg N pr. ha"
    std::string reference;    // "Referencetal, kg N pr. ha"
    std::string remarkField;  // the period text of the nutrient's remark
};

// The nutrient's account; nutrient 0..6.
const FarmGateNutrient& FarmGateNutrientOf(int nutrient);

struct FarmGateRow {
    std::string band;  // "cbUdsaed"
    std::string label; // value labels are label + "Per1" … "Per3"; the text label is label
    std::string text;
    bool removed = false;             // the side: removed from the farm, else supplied
    std::vector<std::string> columns; // columns of the farm-gate dataset summed per period
};

// The rows that apply to the nutrient, in print order: supplied rows, then removed rows.
std::vector<FarmGateRow> FarmGateRows(int nutrient);

// Where the nutrient's reference figure per ha comes from: the first column that holds a value,
// integers for N, P, K, Mg, S and reals for Cu and Zn.
struct FarmGateReferenceColumns {
    std::vector<std::string> columns;
    bool real = false;
};
FarmGateReferenceColumns FarmGateReferenceOf(int nutrient);

inline const char* FarmGateIntroductionField = "f_per_bem_ns_indledning";
inline const char* FarmGateClosingField = "f_per_bem_ns_bedr_afslutning";

} // namespace kv
