// The harvest year: which one a date belongs to, where one begins, and the host of the figures
// that depend on the chosen one.
#pragma once

#include <cstdint>
#include <vector>

#include "datalayer/general/date_records.h"
#include "platform/date_time.h"

namespace kv {

class TNoegleTal;

// The signed 16-bit year of a date, widened.
int32_t DatoAar(const TDateRec& date);
// DatoToHostAar of a 6-byte date is the norm buffers' (datalayer/normbuffers/norm_levels.h).
int32_t DateTimeToHostAar(TDateTime dateTime);
// ERangeError when the year of now is outside 0..65535.
int32_t CurrentHostAar();
// 1 August of year - 1; MissingDate for MissingInt. ERangeError when the year does not fit a date.
TDateRec HostAarStart(int32_t year);
// HostAarStart under the name the export libraries give it.
inline TDateRec HostAarStartOrMissing(int32_t year) {
    return HostAarStart(year);
}
// 31 July of year; MissingDate for MissingInt. ERangeError when the year does not fit a date.
TDateRec SlutDato(int32_t year);
// The first and last day of harvest year as date-times at midnight; for MissingInt the missing
// date's (1 January 1901).
TDateTime StartDag(int32_t year);
TDateTime SlutDag(int32_t year);
// The first year of a list of harvest years offered around a and b.
int32_t HostAarListStart(int32_t a, int32_t b);

// The figures and agents that depend on the harvest year; it does not own them.
class TntHostAar {
public:
    int32_t Aar() const { return aar_; }
    // Another year executes every agent member and invalidates every member, in list order; the
    // same year does nothing.
    void SetAar(int32_t year);

    void Add(TNoegleTal& member);
    int Count() const { return static_cast<int>(members_.size()); }
    TNoegleTal& Items(int index) const { return *members_.at(static_cast<size_t>(index)); }
    // The members go, the year stays.
    void Clear() { members_.clear(); }

private:
    std::vector<TNoegleTal*> members_;
    int32_t aar_ = 0;
};

} // namespace kv
