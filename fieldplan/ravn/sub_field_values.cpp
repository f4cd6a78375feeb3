// The values of a sub-field year's RAVN rows that follow from its records alone.
#include "fieldplan/ravn/sub_field_values.h"

#include <cmath>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/undef_arithmetic.h"
#include "fieldplan/ravn/ravn_values.h"
#include "platform/date_time.h"

namespace kv {

// scale ends as the smallest power of ten above subFieldNo: 12 stops it at 100, giving (12 * 100 +
// 12) / 100 = 12.12. A sub-field number of 0 leaves it at 1, so the field number comes back whole.
// Sub-fields 1 and 10 of a field both give .1.
double RavnFieldNumber(int32_t fieldNo, int32_t subFieldNo) {
    double scale = 1;
    while (subFieldNo / scale >= 1)
        scale *= 10;
    // Formed as one quotient, so that 12 and 12 give the double nearest 12.12.
    return (fieldNo * scale + subFieldNo) / scale;
}

bool SoilAnalysisBelongs(const fr::TRec_M_JORDBUNDSANALYSE& analysis, int32_t markId, int32_t delmarkNr) {
    return analysis.JAN_MARK_ID == markId &&
           (analysis.JAN_DELMARKNR == delmarkNr || IsMissingInt(analysis.JAN_DELMARKNR));
}

std::vector<std::pair<int32_t, double>> SoilAnalysisValues(const fr::TRec_M_JORDBUNDSANALYSE& a) {
    std::vector<std::pair<int32_t, double>> values;
    // The place in this array decides the parameter number, index + 1, so the order must stay as
    // it is.
    const double all[] = {a.JAN_R_TAL, a.JAN_P_TAL, a.JAN_K_TAL, a.JAN_MG_TAL, a.JAN_CU_TAL, a.JAN_B_TAL};
    for (int32_t i = 0; i < 6; ++i) {
        // A measured 0 is a result and stays; a value left out does not shift the numbers of those
        // after it.
        if (!IsMissingFloat(all[i]) && all[i] >= 0)
            values.emplace_back(i + 1, RealToRavn(all[i]));
    }
    return values;
}

int32_t AddRavnDays(int32_t ravnDate, int32_t days) {
    // The sum is made on a date-time because yyyymmdd integers do not carry over months: 20040220
    // plus 10 must be 20040301, not 20040230.
    return DateRecToRavnDate(DateTimeToDateRec(DateRecToDateTime(RavnDateToDateRec(ravnDate)) + days));
}

int32_t IncorporationDate(const TIntPairList& incorporationList, int32_t applicationDate) {
    const int32_t last = AddRavnDays(applicationDate, 10);
    // The first hit in list order is returned, so it is the earliest date only when the list is
    // sorted by ascending key. Positions run from 1 to Count().
    for (int32_t i = 1; i <= incorporationList.Count(); ++i) {
        const int32_t k = incorporationList.Get(i).Key;
        if (k >= applicationDate && k <= last)
            return k;
    }
    return RavnMissing;
}

bool HasAutumnSoilWork(const TIntPairList& operationList, int32_t hostAar) {
    for (int32_t i = 1; i <= operationList.Count(); ++i) {
        const int32_t key = operationList.Get(i).Key;
        // The key is day number * 10000 + 5000 + operation code, so one ending in 5002 is code 2
        // and the division by 10000 leaves the day number.
        const int32_t code = key % 10000 - 5000;
        const int32_t date = DayNoToRavnDate(key / 10000);
        if ((code == 2 || code == 5) && date >= hostAar * 10000 + 701 && date <= hostAar * 10000 + 1020)
            return true;
    }
    return false;
}

int32_t PesticideSubject(int32_t consumptionType) {
    switch (consumptionType) {
    case 50:
        return 1;
    case 60:
        return 4;
    case 70:
        return 2;
    case 80:
        return 3;
    default:
        return RavnMissing;
    }
}

std::string PesticideRemark(const std::string& treatmentComment, const std::string& consumptionComment) {
    std::string remark = treatmentComment;
    if (!remark.empty() && !consumptionComment.empty())
        remark += " - ";
    remark += consumptionComment;
    // 80 characters, not bytes: a cut inside a letter such as "ø" would write a broken one.
    size_t at = 0;
    // Each round takes one lead byte and then the continuation bytes (10xxxxxx) after it, so at
    // stops between letters. A remark of 79 ASCII characters and several "ø" is cut after 81
    // bytes.
    for (int32_t characters = 0; at < remark.size() && characters < 80; ++characters)
        do
            ++at;
        while (at < remark.size() && (static_cast<unsigned char>(remark[at]) & 0xC0) == 0x80);
    return remark.substr(0, at);
}

double ManureContent(double nutrient, double quantity) {
    return RealToRavn0(UndefDiv(nutrient, quantity));
}

double ManureEfficiency(std::span<const double> shares,
                        const std::function<std::optional<double>(int32_t group)>& value,
                        const TConvLogSink& log) {
    double e = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        const double s = shares[i];
        if (IsMissingFloat(s) || s == 0)
            continue;
        // Groups are numbered from 1, and value is asked only for those with a share. Shares 0.75
        // and 0.25 with 60 and no value give 45 + 25 = 70.
        e += s * value(static_cast<int32_t>(i + 1)).value_or(100.0);
    }
    if (e > 100) {
        log(4, "Nyttevirkning > 100 pct.");
        e = 100;
    }
    return e;
}

} // namespace kv
