// Sets of integers over a range that widens when a member outside it is stored.
#pragma once

#include <cstdint>
#include <vector>

namespace kv {

using TKvBooleanArray = std::vector<bool>;

// Low <= High always; the set has one place per integer of Low..High. A range with High < Low
// raises ERangeError; one wider than 2147483647 places raises EIntOverflow.
class TExtSet {
public:
    TExtSet(int32_t low, int32_t high, bool value);
    virtual ~TExtSet() = default;
    TExtSet(const TExtSet&) = default;
    TExtSet& operator=(const TExtSet&) = default;

    int32_t Low() const { return low_; }
    int32_t High() const { return high_; }

    // False outside Low..High.
    virtual bool Contains(int32_t i) const;
    // Widens the range to take in i when needed.
    virtual void SetMember(int32_t i, bool value);
    // Both answer whether i was a member before; Exclude widens the range like Include.
    virtual bool Include(int32_t i);
    virtual bool Exclude(int32_t i);
    // The range becomes low..high with every place value.
    virtual void Init(int32_t low, int32_t high, bool value);
    // Integers in both ranges keep their membership; new places are false.
    virtual void SetRange(int32_t newLow, int32_t newHigh);
    virtual void Assign(const TExtSet& source);
    // Over the overlap of the two ranges; ranges that do not overlap give an empty set with the
    // one place max(A.Low, B.Low).
    virtual void AssignIntersection(const TExtSet& a, const TExtSet& b);
    // Over the smallest range that holds both.
    virtual void AssignUnion(const TExtSet& a, const TExtSet& b);

private:
    void Adopt(int32_t low, int32_t high, TKvBooleanArray members);

    int32_t low_ = 1;
    int32_t high_ = 1;
    TKvBooleanArray members_;
};

// A set of table numbers.
class TTableSet : public TExtSet {
public:
    using TExtSet::TExtSet;
};

// The process's table set, made on first use with the range 1..1 and no member.
TTableSet& TableSet();
// Back to the range 1..1 and no member (for tests and a fresh start).
void ResetTableSet();

} // namespace kv
