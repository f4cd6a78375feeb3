// Tests of the integer sets over a widening range.
#include "datalayer/general/ext_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks the sets through their public methods only: each test builds a set, changes it, then
// compares its bounds and the list of its members. Bounds and members are compared separately,
// because a set can widen without gaining a member. The table set is shared by the whole process,
// so its test resets it before and after use.
std::vector<int32_t> Members(const TExtSet& set) {
    std::vector<int32_t> out;
    // The 64-bit counter lets the loop end even when High is 2147483647.
    for (int64_t i = set.Low(); i <= set.High(); ++i) {
        if (set.Contains(static_cast<int32_t>(i)))
            out.push_back(static_cast<int32_t>(i));
    }
    return out;
}

TExtSet SetOf(int32_t low, int32_t high, std::initializer_list<int32_t> members) {
    TExtSet set(low, high, false);
    // A member outside low..high would widen the range, so callers list members within it.
    for (int32_t m : members)
        set.Include(m);
    return set;
}

void ExpectRange(const TExtSet& set, int32_t low, int32_t high) {
    EXPECT_EQ(set.Low(), low);
    EXPECT_EQ(set.High(), high);
}

TEST(ExtSet, IncludeWidensTheRangeAndAnswersTheOldMembership) {
    TExtSet set(1, 1, false);
    EXPECT_EQ(Members(set), std::vector<int32_t>{});
    // Answers false because 5 was no member before, though it is one now.
    EXPECT_FALSE(set.Include(5));
    ExpectRange(set, 1, 5);
    EXPECT_EQ(Members(set), std::vector<int32_t>{5});
    EXPECT_FALSE(set.Include(0));
    ExpectRange(set, 0, 5);
    EXPECT_EQ(Members(set), (std::vector<int32_t>{0, 5}));
    EXPECT_TRUE(set.Include(5));
}

TEST(ExtSet, ExcludeOutsideTheRangeWidensItWithoutMembers) {
    TExtSet set = SetOf(0, 5, {2});
    EXPECT_FALSE(set.Exclude(10));
    ExpectRange(set, 0, 10);
    EXPECT_EQ(Members(set), std::vector<int32_t>{2});
    EXPECT_TRUE(set.Exclude(2));
    EXPECT_EQ(Members(set), std::vector<int32_t>{});
}

TEST(ExtSet, ContainsOutsideTheRangeIsFalseAndLeavesTheRange) {
    // Every place is true, so a false answer can only come from the range test.
    TExtSet set(3, 6, true);
    EXPECT_FALSE(set.Contains(2));
    EXPECT_FALSE(set.Contains(7));
    EXPECT_FALSE(set.Contains(std::numeric_limits<int32_t>::min()));
    EXPECT_TRUE(set.Contains(3));
    EXPECT_TRUE(set.Contains(6));
    ExpectRange(set, 3, 6);
}

TEST(ExtSet, SetRangeKeepsTheMembersOfTheCommonPart) {
    struct Case {
        int32_t low, high;
        std::vector<int32_t> members;
    };
    const Case cases[] = {
        {10, 12, {}},          // no common part: all places false
        {3, 8, {3, 4, 5}},     // entries move down
        {-2, 5, {1, 3, 4, 5}}, // entries move up
        {1, 3, {1, 3}},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, as SetRange drops members outside the new range for good.
        TExtSet set = SetOf(1, 5, {1, 3, 4, 5});
        set.SetRange(c.low, c.high);
        ExpectRange(set, c.low, c.high);
        EXPECT_EQ(Members(set), c.members) << c.low << ".." << c.high;
    }
}

TEST(ExtSet, UnionSpansBothRanges) {
    TExtSet result(1, 1, false);
    result.AssignUnion(SetOf(1, 4, {2, 3}), SetOf(6, 8, {7}));
    // 5 lies in neither source range but still gets a place, which is false.
    ExpectRange(result, 1, 8);
    EXPECT_EQ(Members(result), (std::vector<int32_t>{2, 3, 7}));
}

TEST(ExtSet, IntersectionOfOverlappingSetsHoldsTheCommonMembers) {
    // Starts with a true place to show that nothing of the old content remains.
    TExtSet result(1, 1, true);
    result.AssignIntersection(SetOf(1, 6, {2, 4, 6}), SetOf(3, 9, {4, 5, 6, 9}));
    ExpectRange(result, 3, 6);
    EXPECT_EQ(Members(result), (std::vector<int32_t>{4, 6}));
}

TEST(ExtSet, IntersectionOfDisjointRangesIsAnEmptySetOfOnePlace) {
    TExtSet result(1, 1, true);
    result.AssignIntersection(SetOf(1, 4, {1, 4}), SetOf(6, 8, {6, 8}));
    // The larger low bound, max(1, 6), gives the single place 6, although 6 is a member of the
    // second set.
    ExpectRange(result, 6, 6);
    EXPECT_EQ(Members(result), std::vector<int32_t>{});
    // The one-place result is an ordinary set: storing 2 widens 6..6 to 2..6.
    EXPECT_FALSE(result.Include(2));
    ExpectRange(result, 2, 6);
    EXPECT_EQ(Members(result), std::vector<int32_t>{2});
}

TEST(ExtSet, AssignmentsMayReadTheSetItself) {
    TExtSet a = SetOf(1, 4, {1, 2});
    const TExtSet b = SetOf(2, 6, {2, 6});
    // The target is also a source, so the result must be complete before the old places are
    // replaced.
    a.AssignUnion(a, b);
    ExpectRange(a, 1, 6);
    EXPECT_EQ(Members(a), (std::vector<int32_t>{1, 2, 6}));
    a.AssignIntersection(a, b);
    ExpectRange(a, 2, 6);
    EXPECT_EQ(Members(a), (std::vector<int32_t>{2, 6}));
    a.Assign(a);
    EXPECT_EQ(Members(a), (std::vector<int32_t>{2, 6}));
}

// A set whose membership is computed, to show that the assignments ask the source.
class EvenNumbers : public TExtSet {
public:
    // No place is stored as true, so a copy of the stored places alone would come out empty.
    EvenNumbers() : TExtSet(0, 9, false) {}
    bool Contains(int32_t i) const override { return i >= Low() && i <= High() && i % 2 == 0; }
};

TEST(ExtSet, AssignCopiesTheRangeAndTheSourcesAnswers) {
    TExtSet copy(100, 200, true);
    copy.Assign(EvenNumbers());
    ExpectRange(copy, 0, 9);
    EXPECT_EQ(Members(copy), (std::vector<int32_t>{0, 2, 4, 6, 8}));
}

TEST(ExtSet, InvalidOrOversizedRangesRaiseAndLeaveTheSet) {
    TExtSet set = SetOf(1, 3, {2});
    EXPECT_THROW(set.Init(5, 4, false), ERangeError);
    EXPECT_THROW(set.SetRange(5, 4), ERangeError);
    EXPECT_THROW(set.Init(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), false),
                 EIntOverflow);
    TExtSet wide(0, 0, false);
    // The range down to -2147483648 would need 2147483649 places. The widening raises before
    // anything is stored, so the set stays 0..0.
    EXPECT_THROW(wide.Include(std::numeric_limits<int32_t>::min()), EIntOverflow);
    ExpectRange(wide, 0, 0);
    ExpectRange(set, 1, 3);
    EXPECT_EQ(Members(set), std::vector<int32_t>{2});
}

TEST(TableSet, ProcessSetStartsAtOneToOneAndCanBeReset) {
    // Another test in the same process may have left members behind.
    ResetTableSet();
    ExpectRange(TableSet(), 1, 1);
    EXPECT_FALSE(TableSet().Contains(1));
    TableSet().Include(42);
    EXPECT_TRUE(TableSet().Contains(42));
    ResetTableSet();
    ExpectRange(TableSet(), 1, 1);
    EXPECT_EQ(Members(TableSet()), std::vector<int32_t>{});
}

} // namespace
} // namespace kv
