// The harvest-year rule and the host's change of year.
#include "fieldplan/keyfigures/host_aar.h"

#include <algorithm>
#include <limits>

#include "datalayer/general/missing_values.h"
#include "fieldplan/keyfigures/noegle_tal.h"
#include "platform/platform_errors.h"

namespace kv {

int32_t DatoAar(const TDateRec& date) {
    return date.year;
}

int32_t DateTimeToHostAar(TDateTime dateTime) {
    int year = 0, month = 0, day = 0;
    DecodeDate(dateTime, year, month, day);
    // A harvest year runs from August to July and is named after the year it ends in: 31 July 2004
    // gives 2004, 1 August 2004 gives 2005.
    return month > 7 ? year + 1 : year;
}

int32_t CurrentHostAar() {
    const int32_t year = DateTimeToHostAar(Now());
    if (year < 0 || year > 65535)
        throw ERangeError("Range check error");
    return year;
}

TDateRec HostAarStart(int32_t year) {
    if (IsMissingInt(year))
        return MissingDate;
    // The bounds apply to year - 1, the value stored, so 32768 still passes. Without the check the
    // cast below would change the year silently.
    if (year - 1 < std::numeric_limits<int16_t>::min() || year - 1 > std::numeric_limits<int16_t>::max())
        throw ERangeError("Range check error");
    return {static_cast<int16_t>(year - 1), 8, 1};
}

TDateRec SlutDato(int32_t year) {
    if (IsMissingInt(year))
        return MissingDate;
    if (year < std::numeric_limits<int16_t>::min() || year > std::numeric_limits<int16_t>::max())
        throw ERangeError("Range check error");
    return {static_cast<int16_t>(year), 7, 31};
}

namespace {

TDateTime DayOf(const TDateRec& d) {
    return EncodeDate(d.year, d.month, d.day);
}

} // namespace

TDateTime StartDag(int32_t year) {
    return DayOf(HostAarStart(year));
}

TDateTime SlutDag(int32_t year) {
    return DayOf(SlutDato(year));
}

int32_t HostAarListStart(int32_t a, int32_t b) {
    // The lower year decides and the order of the arguments does not matter: 1995 and 2000 give
    // 1985. The limits keep the result within 1902..2082.
    const int32_t m = std::min(a, b);
    if (m > 2092)
        return 2082;
    if (m < 1912)
        return 1902;
    return m - 10;
}

void TntHostAar::SetAar(int32_t year) {
    if (year == aar_)
        return;
    // The new year is set before the members are told, so one that reads Aar() while it executes
    // sees the new year.
    aar_ = year;
    // Members that join while the year changes wait for the next change.
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        TNoegleTal& member = Items(i);
        if (auto* agent = dynamic_cast<TAgent*>(&member))
            agent->Execute();
        member.Invalidate(nullptr);
    }
}

void TntHostAar::Add(TNoegleTal& member) {
    // Duplicates are not filtered out: a member added twice is invalidated twice at each change.
    members_.push_back(&member);
}

} // namespace kv
