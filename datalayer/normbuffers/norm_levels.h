// Norm levels and their sources: national L, adviser V and property E, ordered E < V < L.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datalayer/general/date_records.h"

namespace kv {

// Stores the three sources upper-cased and sets the current level to the user's level.
void SetKilde(const std::string& national, const std::string& adviser, const std::string& property);
// The current source of E, L or V; empty for any other letter.
std::string GetKilde(char level);
// Blank-padded on the right to 8 characters when shorter.
std::string PadKilde(const std::string& source);
void SetNiveau(char level);
char GetNiveau();
// -1, 0 or 1 by rank (E 1, V 2, L 3, any other letter 0).
int CompareNiveau(char a, char b);
// Text equals the current source of the level, ignoring letter case; false for another letter.
bool IsKilde(char level, std::string_view text);
bool StrEquals(std::string_view a, std::string_view b);
// The harvest year: the date's year in January to July, the next year from August.
int32_t DatoToHostAar(const TDateRec& date);
int32_t GetIntFelt(const void* rec, int32_t offset);
TDateRec GetDatoFelt(const void* rec, int32_t offset);

// Grows with every change of level or sources, so look-up caches keyed by references can tell
// that their answers no longer hold.
uint32_t NormLevelGeneration();
// The start values: level L, sources "QV", "vejleder", "ejendom" (tests).
void ResetNormLevels();

} // namespace kv
