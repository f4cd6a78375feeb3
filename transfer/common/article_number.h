// The economy program's article numbers of field consumptions: "03", a two-character consumption
// group and two six-digit numbers, followed by the article text.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class TKeyFigureEngine;

// 0 for L, 1 for V, 2 for E; EKvFatalErr "mxbuftyp: Ukendt niveaukode <x>" otherwise.
int32_t NiveauKodeNr(char level);
// value with "0" in front up to width characters (in front of a minus sign too); width zeros for
// MissingInt; EKvNonFatalErr when the text is longer than width.
std::string IntToZeroPadStr(int32_t value, int32_t width);
// The article string (16 characters of number, then at most 30 of text) of the consumption at
// consumptionIndex under the package and treatment at those positions of hostAar. Look-up errors
// pass to the caller, except the yield's standard-crop look-up.
std::string LavVareNr(TKeyFigureEngine& engine, int32_t treatmentIndex, int32_t packageIndex, int32_t hostAar,
                      int32_t consumptionIndex);

} // namespace kv
