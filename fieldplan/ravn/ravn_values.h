// The RAVN database's value conventions: -99 for a missing value, dates as yyyymmdd integers, yes
// and no as 1 and 2, and the RAVN ids that combine catchment, harvest year and sequence numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"
#include "platform/date_time.h"

namespace kv {

inline constexpr int32_t RavnMissing = -99;
inline constexpr double RavnMissingReal = -99.0;
// An id that does not fit the id columns (a catchment of 2148 or more).
inline constexpr int32_t RavnIdOverflow = -3;

int32_t IntToRavn(int32_t i);
int32_t IntToRavn0(int32_t i);
// MissingFloat for |x| > 1e9, for 0 < |x| < 1e-9 and for -99.0; else x.
double RealRangeCheck(double x);
double RealToRavn(double x);
double RealToRavn0(double x);
double RavnToReal(double x);

int32_t DateRecToRavnDate(const TDateRec& date);
TDateRec RavnDateToDateRec(int32_t ravnDate);
// (year - 1900) × 416 + month × 32 + day: orders dates, is no day count.
int32_t RavnDateToDayNo(int32_t ravnDate);
int32_t DayNoToRavnDate(int32_t dayNo);
int32_t RavnToday();
// The day of a time as yyyymmdd.
int32_t RavnDateOf(TDateTime t);
int32_t RavnJaNej(bool b);
int32_t RavnDyrGrp(int32_t n);

// The ids as the link tables form them, in 64 bits so that a caller sees one too large for the
// id columns (RavnIdFits) instead of a wrapped number.
int64_t RavnPropertyId(int32_t oplandNr, int32_t year, int32_t propertyNo);
int64_t RavnSubId(int32_t oplandNr, int32_t year, int32_t propertyNo, int32_t ownNo);
int64_t RavnSampleId(int32_t oplandNr, int32_t year, int32_t propertyNo, int32_t fieldNo, int32_t sampleNo);
bool RavnIdFits(int64_t id);

// A property-level id (catchment, year, property) and a field-level one (…, own number).
bool MatchEjdKey(int32_t ejdLbnr, int32_t year, int32_t oplandNr, int32_t key);
bool MatchSubKey(int32_t ejdLbnr, int32_t year, int32_t oplandNr, int32_t key);

// A monitoring remark is kept only when its first three characters (all when shorter) are
// letters, the Danish ones included; else it is empty. UTF-8 in and out.
std::string RavnRemark(const std::string& remark);

// The four numbers of a version text "a.b.c.d" (trimmed; split at the first three points). A part
// that is no number raises EConvertError.
std::array<int32_t, 4> SplitProgramVersion(const std::string& version);

} // namespace kv
