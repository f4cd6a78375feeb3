/*
 * Builds the table that describes the balance section for one nutrient: which bands it has, in
 * which order, with what label, text, number format and figure. Three small helpers make the rows,
 * one for figures whose label name follows from the band, one for figures with a label name of
 * their own and one for headers, texts and efficiencies. No figures are read here; a row just
 * names the StaldFigure to ask the source for. The table has the same bands for every nutrient and
 * differs in the texts. The comment field names are built from the same nutrient symbol.
 */
#include "evledger/reports/stald_og_mark_rows.h"

#include "evledger/reports/nutrient_series.h"

#include <array>

namespace kv {

namespace {

// The position in the array is the nutrient's number, so the order must stay as it is. A number
// out of range gives an empty name.
std::string NutrientName(int nutrient) {
    // The array's size is NutrientCount. Raising the count without adding a name would leave a
    // null pointer at the end, which must not be turned into a std::string.
    static const std::array<const char*, NutrientCount> names = {"Kvælstof", "Fosfor", "Kalium", "Magnesium",
                                                                 "Svovl",    "Kobber", "Zink"};
    return nutrient >= 0 && nutrient < NutrientCount ? names[std::size_t(nutrient)] : "";
}

// Maps A to Z by hand, so the result does not depend on the locale: "Cu" gives "cu". Other
// characters pass unchanged.
std::string LowerSymbol(int nutrient) {
    std::string symbol = NutrientSymbol(nutrient);
    for (char& c : symbol)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return symbol;
}

// Makes a figure row and derives the label name from the band: "chbUdsaed" gives "lblUdsaed". A
// band without the chb prefix is kept whole, so "ChildBand5" gives "lblChildBand5". The bands and
// labels are found by these names, so renaming a band here renames its label too.
StaldRow Value(std::string band, std::string text, StaldFigure figure, bool bold = false,
               KeptColumn kept = KeptColumn::None, std::string format = "#,#0") {
    StaldRow row;
    row.format = std::move(format);
    // Copied and not moved, because the next line still reads band.
    row.band = band;
    // rfind with position 0 can match only at the start, so a chb further inside a name is not
    // cut.
    row.label = "lbl" + band.substr(band.rfind("chb", 0) == 0 ? 3 : 0);
    row.text = std::move(text);
    row.figure = figure;
    row.bold = bold;
    row.kept = kept;
    return row;
}

// For rows whose label does not follow from the band name, such as "chbRefTalPrHA" with
// "lblReftalPrHA". The derived label is overwritten. These rows are bold and keep Value's default
// format and KeptColumn::None.
StaldRow Named(std::string band, std::string label, std::string text, StaldFigure figure) {
    StaldRow row = Value(std::move(band), std::move(text), figure, true);
    row.label = std::move(label);
    return row;
}

// For the kinds that are not plain figures. The figure member keeps its default, FoderOpfodret,
// which means nothing here, so a reader of the table must look at kind before figure. The format
// is empty unless given, replacing the struct's "#,#0"; the two efficiency rows pass their own.
StaldRow Other(StaldRowKind kind, std::string band, std::string label = {}, std::string text = {},
               std::string format = {}) {
    StaldRow row;
    row.kind = kind;
    row.format = std::move(format);
    // Among these kinds only the two headers are bold.
    row.bold = kind == StaldRowKind::StableHeader || kind == StaldRowKind::FieldHeader;
    row.band = std::move(band);
    row.label = std::move(label);
    row.text = std::move(text);
    return row;
}

} // namespace

// Expects 0 to 6. For 1 the field header reads "Fosforregnskab - marken, kg P": the name is joined
// directly to the Danish compound and the symbol follows the unit.
std::vector<StaldRow> StaldOgMarkRows(int nutrient) {
    const std::string kg = "kg " + NutrientSymbol(nutrient);
    const std::string name = NutrientName(nutrient);
    // Nutrients 0, 1 and 2 name their own symbol in the text; 3 to 6 share the "N/P/K" wording. So
    // 2 gives "K-effektivitet i husdyrproduktion, %", and 3 gives the shared one.
    const std::string efficiency = nutrient <= 2
                                       ? NutrientSymbol(nutrient) + "-effektivitet i husdyrproduktion, %"
                                       : "N/P/K-effektivitet i husdyrproduktion, %";
    using F = StaldFigure;
    using K = KeptColumn;
    // The list order is the print order. HusdyrgoedningUdbragt and
    // HusdyrgoedningAfsatUnderGraesning stand in both the stable part and the field part, but only
    // the field rows carry a KeptColumn, so each is marked once for the plant efficiencies. A new
    // row that feeds those efficiencies needs its mark as well. The corrected efficiency row is in
    // the list for every nutrient, but its text is empty unless the nutrient is 0.
    return {
        Other(StaldRowKind::Introduction, "ChildBand2", "rtfIndledning"),
        Other(StaldRowKind::StableHeader, "ChildBand1", "lblKvaelstofIHusdyrgoedning",
              name + " i husdyrgødning, " + kg),
        Value("chbFoderIAlt", "Foder opfodret", F::FoderOpfodret),
        Value("chbDyrIndkoebt", "Dyr indkøbt", F::DyrIndkoebt),
        Value("chbDyrSolgt", "Dyr solgt", F::DyrSolgt),
        Value("chbMaelkSolgt", "Mælk solgt", F::MaelkSolgt),
        Value("chbAegSolgt", "Æg solgt", F::AegSolgt),
        Named("chbAbDyrTotal", "lblAbDyrTotal", "Husdyrgødning ab dyr, " + kg + " i alt",
              F::HusdyrgoedningAbDyr),
        Named("chbHusdyrgoedningAbDyrkgNPrDe", "lblAbDyrTotalPrDE", "Husdyrgødning ab dyr, " + kg + " pr. DE",
              F::HusdyrgoedningAbDyrPrDE),
        Named("chbReftalKgNPrDE", "lblReftalPrDe", "Referencetal, " + kg + " pr. DE", F::ReftalPrDE),
        Value("chbNaeringsstofeffektivitet_i_husdyrproduktion", efficiency, F::NaeringsstofeffektivitetHusdyr,
              false, K::None, "#,#"),
        Value("chbStroelse", "Strøelse", F::Stroelse),
        Value("chbStaldogLagertab", "Stald og lagertab", F::StaldOgLagertab),
        Value("chbHusdyrgoedningAfsatUnderGraesning", "Husdyrgødning afsat under afgræsning",
              F::HusdyrgoedningAfsatUnderGraesning),
        Named("chbHusdyrgoedningAbLager", "lblHusdyrgoedningAbLager",
              "Husdyrgødning ab lager, " + kg + " i alt", F::HusdyrgoedningAbLager),
        Named("chbHusdyrGoedningAbLagerNPrDE", "lblHusdyrgoedningAbLagerPrDe",
              "Husdyrgødning ab lager, " + kg + " pr. DE", F::HusdyrgoedningAbLagerPrDE),
        Named("ChildBand3", "lblReftalStaldPrDe", "Referencetal, " + kg + " pr. DE", F::ReftalStaldPrDE),
        Value("chbHusdyrGoedningIndkoebt", "Husdyrgødning indkøbt", F::HusdyrgoedningIndkoebt),
        Value("chbHusdyrGoedningBehStartPeriode", "Husdyrgødning, start beholdning",
              F::HusdyrgoedningBehStart),
        Value("chbHusdyrgoedningSolgt", "Husdyrgødning solgt", F::HusdyrgoedningSolgt),
        Value("chbHusdyrgoedningBehSlutPeriode", "Husdyrgødning, slut beholdning", F::HusdyrgoedningBehSlut),
        Named("chbHusdyrgoedningUdbragtKgNIalt", "lblHusdyrgoedningUdbragtKgNIalt",
              "Husdyrgødning udbragt, " + kg + " i alt (beregnet)", F::HusdyrgoedningUdbragt),
        Named("chbHusdyrgoedningUdbragtKgNIaltOpgjort", "lblHusdyrgoedningUdbragtKgNIaltOpgjort",
              "Husdyrgødning udbragt, " + kg + " i alt (registreret)", F::HusdyrgoedningUdbragtRegistreret),
        Value("ChildBand5", "Tab fra ammoniakbehandling af halm", F::AmmoniakTab),
        Other(StaldRowKind::StableText, "chbFritekst", "dbtStald"),
        Other(StaldRowKind::FieldHeader, "chbKvaelstofRegnskabMarken", "lblRegnskabMarken",
              name + "regnskab - marken, " + kg),
        Value("chbHandelsGoedning", "Handelsgødning", F::HandelsGoedning),
        Value("chbHusdyrgoedningUdbragt", "Husdyrgødning udbragt (beregnet)", F::HusdyrgoedningUdbragt, false,
              K::HusdyrgoedningUdbragt),
        Value("chbHusdyrgoedningAfsatUnderAfgraesning", "Husdyrgødning afsat under afgræsning",
              F::HusdyrgoedningAfsatUnderGraesning, false, K::AfsatUnderAfgraesning),
        Value("chbAndenOrganiskGodningUdbragt", "Anden organisk gødning udbragt",
              F::AndenOrganiskGoedningUdbragt, false, K::AndenOrgGoedning),
        Value("chbUdsaed", "Udsæd", F::Udsaed),
        Value("chbKvaelstoffiksering", "Kvælstoffiksering", F::Kvaelstoffiksering),
        Value("chbDeposition", "Deposition", F::Deposition),
        Value("chbMarkvanding", "Markvanding", F::Markvanding),
        Value("chbTilfoertMarkenIalt", "Tilført til marken i alt", F::TilfoertMarkenIalt, true,
              K::TilfoertMarken),
        Value("chbAfgroederProduceret", "Afgrøder produceret (netto)", F::AfgroederProduceret, false,
              K::AfgroederProduceret),
        Named("chbKvaelstofOverskudKgNIalt", "lblKvaelstofOverskudKgNIalt",
              name + "overskud, " + kg + " i alt", F::Overskud),
        Named("chbKvaelstofOverskudKgNPrHA", "lblKvaelstofOverskudKgNPrHA",
              name + "overskud, " + kg + " pr. ha", F::OverskudPrHa),
        Named("chbRefTalPrHA", "lblReftalPrHA", "Referencetal, " + kg + " pr. ha", F::ReftalPrHa),
        Other(StaldRowKind::PlantEfficiency, "chbEffektivitetIPlanteproduktion",
              "lblEffektivitetIPlanteproduktion",
              NutrientSymbol(nutrient) + "-effektivitet i planteproduktion, %", "0"),
        Other(StaldRowKind::CorrectedEfficiency, "chbEffektivitetIPlanteproduktionKorrigeret",
              "lblEffektivitetIPlanteproduktionKorrigeret",
              nutrient == 0 ? "N-effektivitet i planteproduktion (korr.), %" : "", "#,#"),
        Other(StaldRowKind::FieldText, "chbFritekst3", "dbtMark"),
        Other(StaldRowKind::Closing, "ChildBand4", "rtfAfslutning"),
    };
}

// Nutrient 0 gives "f_per_bem_ns_stald_n" and 5 gives "f_per_bem_ns_stald_cu". The result is a
// database field name, so a changed symbol would point to another field.
std::string StaldCommentField(int nutrient) {
    return "f_per_bem_ns_stald_" + LowerSymbol(nutrient);
}

// Differs from the stable comment's field in the middle part alone: nutrient 0 gives
// "f_per_bem_ns_mark_n".
std::string MarkCommentField(int nutrient) {
    return "f_per_bem_ns_mark_" + LowerSymbol(nutrient);
}

} // namespace kv
