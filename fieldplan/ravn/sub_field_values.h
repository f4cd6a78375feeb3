// The values of a sub-field year's RAVN rows that follow from its records alone: the RAVN field
// number, the soil analysis parameters, the incorporation of a manure application, the autumn
// soil work of the green cover, the pesticide's subject and remark, the manure contents and the
// manure's nitrogen efficiency.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/general/int_pair_list.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv {

// F + S / 10^k with the smallest k that makes the fraction below 1: 7 and 0 give 7.0, 12 and 3
// 12.3, 12 and 12 12.12, 7 and 10 7.1.
double RavnFieldNumber(int32_t fieldNo, int32_t subFieldNo);

// A soil analysis of the field without a sub-field number belongs to every sub-field of it.
bool SoilAnalysisBelongs(const fr::TRec_M_JORDBUNDSANALYSE& analysis, int32_t markId, int32_t delmarkNr);
// (DAJBA_PARAM, value) of the values present and not negative: R 1, P 2, K 3, Mg 4, Cu 5, B 6.
std::vector<std::pair<int32_t, double>> SoilAnalysisValues(const fr::TRec_M_JORDBUNDSANALYSE& analysis);

// yyyymmdd plus calendar days.
int32_t AddRavnDays(int32_t ravnDate, int32_t days);
// The first incorporation from the application's date to ten days after it, else -99.
int32_t IncorporationDate(const TIntPairList& incorporationList, int32_t applicationDate);
// An operation of code 2 or 5 from 1 July to 20 October of the harvest year.
bool HasAutumnSoilWork(const TIntPairList& operationList, int32_t hostAar);

// DAPLV_EMNE of the package's consumption type: 50 → 1, 60 → 4, 70 → 2, 80 → 3, else -99.
int32_t PesticideSubject(int32_t consumptionType);
// The treatment's and the consumption's comments joined by " - " (or the one present), at most
// 80 characters (UTF-8 in and out).
std::string PesticideRemark(const std::string& treatmentComment, const std::string& consumptionComment);

// DAHUG_N, _P and _K: the nutrient per unit of the event's quantity, 0 when either is missing or
// the quantity is 0.
double ManureContent(double nutrient, double quantity);

using TConvLogSink = std::function<void(int kind, const std::string& text)>;
// The efficiency of a manure of up to 20 manure groups: the sum of share × the group's value over
// the groups whose share is present and not 0, a group without value counting 100. Above 100 it
// is logged and capped.
double ManureEfficiency(std::span<const double> shares,
                        const std::function<std::optional<double>(int32_t group)>& value,
                        const TConvLogSink& log);

} // namespace kv
