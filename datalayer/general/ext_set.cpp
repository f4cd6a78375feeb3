// Sets of integers over a range that widens when a member outside it is stored.
#include "datalayer/general/ext_set.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/platform_errors.h"

namespace kv {

namespace {

// The number of places of low..high.
size_t PlaceCount(int32_t low, int32_t high) {
    if (high < low)
        throw ERangeError("Invalid set range (" + std::to_string(low) + ".." + std::to_string(high) + ")");
    // Counted in 64 bits, since the full int32_t range has 4294967296 places.
    const int64_t places = static_cast<int64_t>(high) - low + 1;
    if (places > std::numeric_limits<int32_t>::max())
        throw EIntOverflow("Integer overflow");
    return static_cast<size_t>(places);
}

} // namespace

TExtSet::TExtSet(int32_t low, int32_t high, bool value) {
    TExtSet::Init(low, high, value);
}

// Bounds and places change together here. Callers finish the array, with high - low + 1 places,
// before the call, so a range that raises leaves the set as it was.
void TExtSet::Adopt(int32_t low, int32_t high, TKvBooleanArray members) {
    low_ = low;
    high_ = high;
    members_ = std::move(members);
}

bool TExtSet::Contains(int32_t i) const {
    // Needed before the lookup, as operator[] of the vector checks no bounds.
    if (i < low_ || i > high_)
        return false;
    return members_[static_cast<size_t>(static_cast<int64_t>(i) - low_)];
}

void TExtSet::SetMember(int32_t i, bool value) {
    // Only the end that i lies beyond moves: storing 0 in 1..5 gives 0..5. Each widening copies
    // the places, so when the bounds are known it is cheaper to set the range first.
    if (i < low_)
        SetRange(i, high_);
    else if (i > high_)
        SetRange(low_, i);
    members_[static_cast<size_t>(static_cast<int64_t>(i) - low_)] = value;
}

bool TExtSet::Include(int32_t i) {
    // Asked before SetMember, which overwrites the answer.
    const bool was = Contains(i);
    SetMember(i, true);
    return was;
}

bool TExtSet::Exclude(int32_t i) {
    const bool was = Contains(i);
    SetMember(i, false);
    return was;
}

void TExtSet::Init(int32_t low, int32_t high, bool value) {
    Adopt(low, high, TKvBooleanArray(PlaceCount(low, high), value));
}

void TExtSet::SetRange(int32_t newLow, int32_t newHigh) {
    if (newLow == low_ && newHigh == high_)
        return;
    TKvBooleanArray members(PlaceCount(newLow, newHigh), false);
    // The common part of both ranges, empty when from > to. Going from 1..5 to 3..8 copies 3..5
    // from places 2..4 to places 0..2.
    const int64_t from = std::max(low_, newLow);
    const int64_t to = std::min(high_, newHigh);
    for (int64_t i = from; i <= to; ++i)
        members[static_cast<size_t>(i - newLow)] = members_[static_cast<size_t>(i - low_)];
    Adopt(newLow, newHigh, std::move(members));
}

void TExtSet::Assign(const TExtSet& source) {
    if (&source == this)
        return;
    const int32_t low = source.Low();
    const int32_t high = source.High();
    TKvBooleanArray members(PlaceCount(low, high), false);
    // Asks Contains instead of copying the array, so a derived source that computes its members is
    // copied by its answers. The 64-bit counter can pass a High of 2147483647.
    for (int64_t i = low; i <= high; ++i)
        members[static_cast<size_t>(i - low)] = source.Contains(static_cast<int32_t>(i));
    Adopt(low, high, std::move(members));
}

void TExtSet::AssignIntersection(const TExtSet& a, const TExtSet& b) {
    const int32_t low = std::max(a.Low(), b.Low());
    const int32_t high = std::min(a.High(), b.High());
    if (high < low) {
        Adopt(low, low, TKvBooleanArray(1, false));
        return;
    }
    // Built aside first: a or b may be this set.
    TKvBooleanArray members(PlaceCount(low, high), false);
    for (int64_t i = low; i <= high; ++i) {
        const auto n = static_cast<int32_t>(i);
        members[static_cast<size_t>(i - low)] = a.Contains(n) && b.Contains(n);
    }
    Adopt(low, high, std::move(members));
}

void TExtSet::AssignUnion(const TExtSet& a, const TExtSet& b) {
    const int32_t low = std::min(a.Low(), b.Low());
    const int32_t high = std::max(a.High(), b.High());
    // Two valid ranges that lie far apart can still raise EIntOverflow here, because the gap
    // between them takes places too.
    TKvBooleanArray members(PlaceCount(low, high), false);
    for (int64_t i = low; i <= high; ++i) {
        const auto n = static_cast<int32_t>(i);
        members[static_cast<size_t>(i - low)] = a.Contains(n) || b.Contains(n);
    }
    Adopt(low, high, std::move(members));
}

TTableSet& TableSet() {
    static TTableSet set(1, 1, false);
    return set;
}

void ResetTableSet() {
    // Resets the set in place, so references obtained earlier from TableSet stay valid.
    TableSet().Init(1, 1, false);
}

} // namespace kv
