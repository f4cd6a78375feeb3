// Arithmetic and formatting of host values that may be missing (real -1e125, integer
// 0x80000001, date 1 January 1901), as the reports print them.
#pragma once

#include "platform/date_time.h"
#include "platform/format_settings.h"

#include <cstdint>
#include <string>

namespace kv::reports {

constexpr double MissingReal = -1e125;
constexpr int32_t MissingInt = -2147483647;

bool IsMissingReal(double x); // 0.1 < x / -1e125 < 10
bool IsMissingInt(int32_t x);
bool IsMissingDate(TDateTime x); // x <= 0, or any time on 1 January 1901
// The date part as days from 1 January 0001 in the proleptic Gregorian calendar; a day count of
// 0 or less gives 0, 0, 0.
void DecodeDateM(TDateTime x, uint16_t& year, uint16_t& month, uint16_t& day);

// A missing operand is left out where the rule allows it; see each function.
double AddM(double x, double y);     // only one missing: the other
double SubM(double x, double y);     // only x missing: -y
double MulM(double x, double y);     // any missing: missing
double MulSkipM(double x, double y); // only one missing: the other
double DivM(double x, double y);     // any missing: missing; y = 0 gives 0
double MulIntRealM(int32_t n, double x);
int32_t AddIntM(int32_t a, int32_t b); // only one missing: the other
int32_t SubIntM(int32_t a, int32_t b); // only a missing: b (not -b, as the forms expect)
double IntToRealM(int32_t n);
int32_t Power10(int32_t n);           // 1 for n <= 0
double RoundToN(int32_t n, double x); // halves away from zero; missing stays missing

// Missing gives " " for the FmtReal and FmtInt family, "-" for FmtYear2 and FmtFixed, "" for
// FmtDate, FmtTwoDecimals and FmtUp2.
std::string FmtReal0(double x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtReal1(double x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtReal2(double x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtInt(int32_t x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtIntPlain(int32_t x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtIntGeneral(int32_t x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtYear2(int32_t x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtFixed0(double x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtFixed1(double x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtFixed2(double x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtFixed3(double x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtDate(TDateTime x, const FormatSettings& settings = DefaultFormatSettings());
std::string FmtJaNej(bool x);
std::string FmtTwoDecimals(double x, const FormatSettings& settings = DefaultFormatSettings());
// Up to the next hundredth in magnitude after rounding to thousandths: 1.2341 gives "1,24".
std::string FmtUp2(double x, const FormatSettings& settings = DefaultFormatSettings());
// The figure followed by its unit (" ha", "%"); a missing figure prints as it does, without the
// unit, so that no unit stands alone.
std::string WithUnit(double x, const std::string& figure, const std::string& unit);

} // namespace kv::reports
