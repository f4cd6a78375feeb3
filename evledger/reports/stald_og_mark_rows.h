// The rows of the stable and field balance section: band names, texts per nutrient, the balance
// figure each row prints and its format, in print order.
#pragma once

#include <string>
#include <vector>

namespace kv {

enum class StaldFigure {
    FoderOpfodret,
    DyrIndkoebt,
    DyrSolgt,
    MaelkSolgt,
    AegSolgt,
    HusdyrgoedningAbDyr,
    HusdyrgoedningAbDyrPrDE,
    ReftalPrDE,
    NaeringsstofeffektivitetHusdyr,
    Stroelse,
    StaldOgLagertab,
    HusdyrgoedningAfsatUnderGraesning,
    HusdyrgoedningAbLager,
    HusdyrgoedningAbLagerPrDE,
    ReftalStaldPrDE,
    HusdyrgoedningIndkoebt,
    HusdyrgoedningBehStart,
    HusdyrgoedningSolgt,
    HusdyrgoedningBehSlut,
    HusdyrgoedningUdbragt,
    HusdyrgoedningUdbragtRegistreret,
    AmmoniakTab,
    HandelsGoedning,
    AndenOrganiskGoedningUdbragt,
    Udsaed,
    Kvaelstoffiksering,
    Deposition,
    Markvanding,
    TilfoertMarkenIalt,
    AfgroederProduceret,
    Overskud,
    OverskudPrHa,
    ReftalPrHa,
};

// The figures of the field balance that the plant efficiencies use again.
enum class KeptColumn {
    None,
    HusdyrgoedningUdbragt,
    AfsatUnderAfgraesning,
    AndenOrgGoedning,
    TilfoertMarken,
    AfgroederProduceret
};

enum class StaldRowKind {
    Introduction, // rich text of the period's introduction
    StableHeader, // bold title and the period dates
    Value,        // one figure in three columns
    StableText,   // the period's stable comment
    FieldHeader,
    PlantEfficiency,
    CorrectedEfficiency,
    FieldText, // the period's field comment
    Closing,   // rich text of the period's closing text
};

struct StaldRow {
    StaldRowKind kind = StaldRowKind::Value;
    std::string band;  // band name
    std::string label; // name of the row-text label
    std::string text;  // row text for the nutrient
    StaldFigure figure = StaldFigure::FoderOpfodret;
    std::string format = "#,#0";
    bool bold = false;
    KeptColumn kept = KeptColumn::None;
};

// The rows in print order with their texts for the nutrient (0 N … 6 Zn).
std::vector<StaldRow> StaldOgMarkRows(int nutrient);

// The period-text fields of the stable and the field comment of the nutrient.
std::string StaldCommentField(int nutrient);
std::string MarkCommentField(int nutrient);
inline const char* StaldIntroductionField = "f_per_bem_ns_staldmark_n_indl";
inline const char* StaldClosingField = "f_per_bem_ns_staldmark_afslutn";

} // namespace kv
