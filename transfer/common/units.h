// The economy program's unit letters, and conversion between the field database's units.
#pragma once

#include <cstdint>

namespace kv {

// The unit id a letter stands for; MissingInt for B, C, I, J, M, R, U and Z. Any other character
// raises EKvFatalErr "Ukendt enhedsbetegnelse: '<letter>'".
int32_t UnitOfLetter(char letter);
// The base unit of a unit id; an unknown id raises EKvMissingData.
int32_t BaseUnit(int32_t unit);
// False when either id is MissingInt; else whether both units have one base unit. An unknown id
// raises EKvMissingData.
bool SameBaseUnit(int32_t unitA, int32_t unitB);
// x in toUnit: x × factor(from) / factor(to). MissingFloat for a missing id or value;
// EKvFatalErr "Kan ikke konvertere mellem enhederne <from> og <to>" for different base units.
double ConvertUnit(int32_t fromUnit, int32_t toUnit, double x);
// value / 10^digits; MissingFloat for MissingInt (prices in hundredths become kroner with 2).
double UndefScale(int32_t value, int32_t digits);

} // namespace kv
