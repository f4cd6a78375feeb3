// The small rules that keep mutually computed fields of a registration line in step, the
// required-one-of groups, the period date check and the percent helpers. Empty means NULL;
// comparisons are exact comparisons of doubles.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace kv {

class TField;

// Amount := Pct x Base / 100, when that differs from Amount.
void SyncAmountFromPct(TField& amount, TField& pct, double base);
// When Amount differs from Pct x Base / 100: Pct := Amount x 100 / Base (left alone for base 0).
void SyncPctFromAmount(TField& pct, TField& amount, double base);
// N := Protein x Base / 100 / 6.25 (kg protein per kg nitrogen), when that differs from N.
void SyncNFromProteinPct(TField& n, TField& protein, double base);
// Target := Source / 10 while Source has a value or Target is empty; NULL when Source is emptied.
void SyncDiv10(TField& source, TField& target);
// Target := Source x 10 while Target is empty or Source has a value; NULL when Source is emptied.
void SyncMul10(TField& target, TField& source);

// Every field Required while all are NULL, else none.
void RequireOneOf(std::initializer_list<TField*> fields);
void RequireOneOfTwo(TField& a, TField& b);
void RequireOneOfThree(TField& a, TField& b, TField& c);
void RequireOneOfFour(TField& a, TField& b, TField& c, TField& d);
void RequireOneOfFive(TField& a, TField& b, TField& c, TField& d, TField& e);

// Raises EDatabaseError "Slutdato ligger før startdato" when both have a value and Start's day
// is after Slut's.
void CheckPeriodDates(const TField& start, const TField& slut);

double PctOf(double value, double pct);
double AsPctOf(double part, double whole);
// Grams per kg of product to percent of product; the second argument is not used.
double GPerKgToPct(double gPerKg, double unused);
// Percent of product to grams per kg of dry matter.
double PctToGPerKgTS(double pct, double tsPct);
// 0 for the missing integer -2147483647 / the missing real -1e125, else the value.
int32_t NullIntToZero(int32_t value);
double NullRealToZero(double value);

} // namespace kv
