/*
 * Describes the farm-gate accounts as data: texts, rows and dataset column names, all derived from
 * the nutrient number. FarmGateNutrientOf holds the fixed table and checks the number; the other
 * two functions ask it for the suffix first, so they reject a bad number in the same way. The
 * suffix then goes into the column names, which must match the fields of the farm-gate dataset
 * exactly.
 */
#include "evledger/reports/farm_gate_rows.h"

#include "evledger/reports/nutrient_series.h"

#include <array>
#include <stdexcept>

namespace kv {

namespace {

// Builds all texts from the element name and the symbol. For Magnesium this gives
// "Magnesiumregnskab - bedriften, kg Mg" and "Magnesiumoverskud, Kg Mg i alt": kgWord reaches only
// the two surplus texts, while the title and the reference keep a small "kg".
FarmGateNutrient Make(int nutrient, const char* className, const char* element, const char* titleTail,
                      const char* kgWord) {
    FarmGateNutrient n;
    n.nutrient = nutrient;
    n.className = className;
    n.formName = FarmGateReportName(nutrient);
    const std::string symbol = NutrientSymbol(nutrient);
    // Only A to Z are changed, independent of the locale: "Mg" becomes "mg", as the column names
    // have it.
    for (char c : symbol)
        n.suffix += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    n.title = std::string(element) + "regnskab - " + titleTail + ", kg " + symbol;
    n.surplusTotal = std::string(element) + "overskud, " + kgWord + " " + symbol + " i alt";
    n.surplusPerHa = std::string(element) + "overskud, " + kgWord + " " + symbol + " pr. ha";
    n.reference = "Referencetal, kg " + symbol + " pr. ha";
    n.remarkField = "f_per_bem_ns_bedr_" + n.suffix;
    return n;
}

FarmGateRow Row(const char* band, const char* text, bool removed, std::vector<std::string> columns) {
    FarmGateRow row;
    row.band = band;
    // Skips the first two characters of the band name, so "cbUdsaed" gives "lblUdsaed". A band
    // name must therefore start with a two-letter prefix.
    row.label = std::string("lbl") + (band + 2);
    row.text = text;
    row.removed = removed;
    row.columns = std::move(columns);
    return row;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. An entry is found by its position, which must equal the number given to Make as its
// first argument.
const FarmGateNutrient& FarmGateNutrientOf(int nutrient) {
    // The texts as the accounts have always printed them, "Kg" and "bedrift" included.
    static const std::array<FarmGateNutrient, NutrientCount> nutrients = {
        Make(0, "TqrEvKvaelstofregnskab", "Kvælstof", "bedriften", "kg"),
        Make(1, "TqrFosforregnskab", "Fosfor", "bedriften", "kg"),
        Make(2, "TqrEvKaliumregnskab", "Kalium", "bedriften", "kg"),
        Make(3, "TqrEvMagnesiumregnskab", "Magnesium", "bedriften", "Kg"),
        Make(4, "TqrEvSvovlregnskab", "Svovl", "bedrift", "Kg"),
        Make(5, "TqrEvKobberregnskab", "Kobber", "bedriften", "Kg"),
        Make(6, "TqrEvZinkregnskab", "Zink", "bedrift", "Kg"),
    };
    if (nutrient < 0 || nutrient >= NutrientCount)
        throw std::out_of_range("nutrient " + std::to_string(nutrient));
    return nutrients[std::size_t(nutrient)];
}

// The order of the calls is the print order, and the removed flag has to follow it: all rows with
// false come before the first with true. A new row belongs inside its own side, not at the end of
// the list.
std::vector<FarmGateRow> FarmGateRows(int nutrient) {
    const std::string x = FarmGateNutrientOf(nutrient).suffix;
    const bool n = nutrient == 0;
    const bool waterAndAir = nutrient <= 4; // deposition and irrigation carry no Cu or Zn
    std::vector<FarmGateRow> rows;
    rows.push_back(Row("cbFoderOgHalmIndkoebt", "Foder og halm indkøbt", false,
                       {"f_kfk_opfodret_kg_" + x, "f_kgk_opfodret_kg_" + x}));
    rows.push_back(Row("cbHandelsgoedning", "Handelsgødning", false, {"f_khk_udbragt_mgd_kg_" + x}));
    rows.push_back(Row("cbHusdyrgoednIndkoebt", "Husdyrgødning indkøbt", false, {"f_kok_husdg_kg_" + x}));
    rows.push_back(Row("cbOrgansikGoednIndkoebt", "Anden organisk gødning indkøbt", false,
                       {"f_kok_anden_org_goedn_kg_" + x}));
    rows.push_back(Row("cbUdsaed", "Udsæd", false, {"f_kuk_udbragt_mgd_kg_" + x}));
    rows.push_back(Row("cbDyrIndkoebt", "Dyr indkøbt", false, {"f_kdk_kg_" + x}));
    // Rows for nitrogen alone name their column in full, without the suffix.
    if (n)
        rows.push_back(Row("cbKvaelstoffiksering", "Kvælstoffiksering", false, {"f_kvk_kg_n_fikseret"}));
    if (waterAndAir) {
        rows.push_back(Row("cbDeposition", "Deposition", false, {"f_vak_deposition_" + x}));
        rows.push_back(Row("cbMarkvanding", "Markvanding", false, {"f_vak_vanding_kg_" + x}));
    }
    if (n)
        rows.push_back(Row("cbAmmoniakTilHalm", "Ammoniak til halm", false, {"f_amh_kg_n"}));
    // Opening stocks count as supplied and closing stocks as removed, so the balance covers what
    // was used in the period. With 100 kg at the start, 50 bought, 30 sold and 80 left, 100 + 50 -
    // 30 - 80 gives 40 kg.
    rows.push_back(Row("cbAfgroederStartBehold", "Afgrøder, start beholdning", false,
                       {"f_sak_beholdn_start_kg_" + x, "f_sgk_start_beholdn_kg_" + x}));
    rows.push_back(Row("cbHusdyrGoednStartBehold", "Husdyrgødning, start beholdning", false,
                       {"f_sok_husdg_start_beh_kg_" + x, "f_sok_husdg_start_jordb_kg_" + x,
                        "f_sok_and_org_start_beh_kg_" + x, "f_sok_and_org_start_jord_kg_" + x}));
    rows.push_back(Row("cbDyrSolgt", "Dyr solgt", true,
                       {"f_sdk_solgt_kg_" + x, "f_sdk_tilvaekst_kg_" + x, "f_bek_besaetnforsk_kg_" + x}));
    rows.push_back(Row("cbMaelkSolgt", "Mælk solgt", true, {"f_smk_kg_" + x}));
    rows.push_back(Row("cbAegSolgt", "Æg solgt", true, {"f_sek_kg_" + x}));
    rows.push_back(Row("cbAfgroederSolgt", "Afgrøder solgt", true,
                       {"f_sak_solgt_mgd_kg_" + x, "f_sgk_solgt_mgd_kg_" + x}));
    rows.push_back(Row("cbHusdyrGoednSolgt", "Husdyrgødning solgt", true, {"f_kok_husdg_solgt_" + x}));
    rows.push_back(Row("cbAfgroederSlutBehold", "Afgrøder, slut beholdning", true,
                       {"f_sak_beholdn_slut_kg_" + x, "f_sgk_slut_beholdn_kg_" + x}));
    rows.push_back(Row("cbHusdyrGoednSlutBehold", "Husdyrgødning, slut beholdning", true,
                       {"f_sok_husdg_slut_beh_kg_" + x, "f_sok_husdg_slut_jordb_kg_" + x,
                        "f_sok_and_org_slut_beh_kg_" + x, "f_sok_and_org_slut_jord_kg_" + x}));
    return rows;
}

// The order of the columns matters, since the first one with a value wins. Nitrogen has a second
// column to fall back on and names that do not fit the pattern of the others. Nutrient 5 gives the
// single column "f_rod_cu_overskud_kg_pr_ha", read as a real.
FarmGateReferenceColumns FarmGateReferenceOf(int nutrient) {
    const std::string x = FarmGateNutrientOf(nutrient).suffix;
    if (nutrient == 0)
        return {{"f_rod_n_overskud_bedr_kg_pr_ha", "f_rek_n_oversk_bedr_kg_pr_ha"}, false};
    return {{"f_rod_" + x + "_overskud_kg_pr_ha"}, nutrient >= 5};
}

} // namespace kv
