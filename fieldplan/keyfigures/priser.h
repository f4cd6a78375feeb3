// Norm prices of an item at the user's level, cached until the price table changes.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"

namespace kv {

class TKeyFigureEngine;

// The mother reference of an item of the subject's item table; subject 2 (variety group) is its
// own mother. Empty when the item or the subject is unknown.
std::string FindMorRef(const std::string& ref, int32_t subject);

struct TPrisRefs {
    std::string E, V, L1, L2;
};
// The candidate references by the item's level letter and the user's level.
TPrisRefs PrisNiveauRefs(int32_t subject, const std::string& ref, char userLevel);

// The price of the item, MissingInt when no row fits; the engine's SidstePrisIndex is the row's
// position (MissingInt when none).
int32_t Pris(TKeyFigureEngine& engine, char userLevel, const std::string& ref, int32_t subject, int32_t spec,
             const TDateRec& date);
// Pris, and the chosen row's level letter (a blank without one).
int32_t PrisMedNiveau(TKeyFigureEngine& engine, char userLevel, const std::string& ref, int32_t subject,
                      int32_t spec, const TDateRec& date, char& niveau);

// Fills a from-norm price of one consumption of package type type from the norms; a price of
// its own, an empty reference and a time-priced work type keep the price. A missing norm gives
// MissingInt and a blank level; other errors reach the caller.
void SkafPris(TKeyFigureEngine& engine, char userLevel, int32_t& price, char& niveau,
              const std::string& normRef, int32_t spec, const TDateRec& date, int32_t type, int32_t mafPos,
              int32_t aar);

} // namespace kv
