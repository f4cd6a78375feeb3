/*
 * Checks the code chosen for a crop and the green cover its sub-field ends up with. The code tests
 * pass several crops through one Section, because each answer depends on the flags left by the
 * crops before it. The green-cover tests add a main crop, then possibly a catch crop with field
 * operations, and finally let CoverRest hand out the remaining area.
 */
#include "fieldplan/ravn/crop_section.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fieldplan/ravn/ravn_values.h"

namespace kv {
namespace {

// Stands for one sub-field year: flags and log last from call to call, while after holds only the
// latest crop's message. A new sub-field needs a new Section.
struct Section {
    TCropSectionFlags flags;
    std::vector<std::pair<int, std::string>> log;
    std::string after;
    int32_t Code(int32_t termin, int32_t group) {
        return CropConversionCode(
            termin, group, "7-1", flags,
            [this](int kind, const std::string& text) { log.emplace_back(kind, text); }, after);
    }
};

TEST(CropSection, MainCropsAndCatchCrops) {
    Section s;
    EXPECT_EQ(s.Code(1, 1), 20);
    EXPECT_TRUE(s.after.empty());
    EXPECT_EQ(s.Code(2, 1), 22);
    EXPECT_TRUE(s.log.empty());
    // A second catch crop is refused.
    EXPECT_EQ(s.Code(2, 1), 0);
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_EQ(s.log[0],
              (std::pair<int, std::string>{
                  2, "EfterAfgrøde efter efterafgrøde på mark: 7-1 -> Afgrøde IKKE oprettet i RAVN"}));
}

TEST(CropSection, ACatchCropAsFirstCropIsOneAndRefusesTheNext) {
    Section s;
    EXPECT_EQ(s.Code(1, 100), 22);
    EXPECT_EQ(s.after, "Efterafgrøde som første afgrøde på mark: 7-1");
    EXPECT_EQ(s.Code(2, 1), 0);
    // The single line is the refusal of the second crop; the message about the first was handed
    // back in after and not logged.
    EXPECT_EQ(s.log.size(), 1u);
}

TEST(CropSection, AnOtherCropGetsNoRowButTheCatchCropAfterItDoes) {
    Section s;
    EXPECT_EQ(s.Code(1, 9), 0);
    EXPECT_EQ(s.Code(2, 1), 22);
    ASSERT_EQ(s.log.size(), 2u);
    EXPECT_EQ(s.log[0].second, "ANDEN Afgrøde (med termin = 1) på mark: 7-1 -> Afgrøde IKKE oprettet i RAVN");
    EXPECT_EQ(s.log[1].second, "EfterAfgrøde efter ANDEN afgrøde på mark: 7-1");
    // Group 9 in termin 2 gets no row and no line; termin 3 is logged.
    Section t;
    EXPECT_EQ(t.Code(2, 9), 0);
    EXPECT_TRUE(t.log.empty());
    EXPECT_EQ(t.Code(3, 1), 0);
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_EQ(t.log[0].second, "Afgrøde med termin > 2 på mark: 7-1 -> Afgrøde IKKE oprettet i RAVN");
    // A refused crop must not block a later catch crop.
    EXPECT_FALSE(t.flags.CatchCropConverted);
}

// Builds operation keys of the form day number * 10000 + 5000 + code, so code 2 ends in 5002 and
// the keys sort by date first. Sorting is switched on before the first Add.
struct Operations : TIntPairList {
    explicit Operations(std::initializer_list<std::pair<int32_t, int32_t>> dateCodes) : TIntPairList(5) {
        SetSorted(true);
        Duplicates = 1;
        for (const auto& [date, code] : dateCodes)
            Add({RavnDateToDayNo(date) * 10000 + 5000 + code, 1});
    }
};

TEST(CropSection, GreenCoverOfTheMainCropAndOfACatchCropWithoutAutumnSoilWork) {
    TGreenCover green;
    green.AddCrop(1, 3, "MAIN", Operations{}, 2003);
    EXPECT_EQ(green.State, 0);
    EXPECT_TRUE(green.GreenGroup);
    EXPECT_EQ(green.Refs[2], "MAIN");
    // With 4 of 10 ha already covered, the remaining 6 go to group 3, at index 2.
    green.Covered = 4;
    green.CoverRest(10);
    EXPECT_EQ(green.Areas[2], 6.0);
    EXPECT_EQ(green.Covered, 10.0);

    // A main crop outside the green groups: the catch crop after it covers as group 6, unless
    // the soil was worked from July to 20 October.
    TGreenCover catchCrop;
    catchCrop.AddCrop(1, 1, "BYG", Operations{}, 2003);
    EXPECT_FALSE(catchCrop.GreenGroup);
    // 21 October is one day too late to count as autumn soil work. The crop's own group 0 is not
    // used; a catch crop is placed in group 6, index 5.
    catchCrop.AddCrop(2, 0, "RAJGRÆS", Operations{{20031021, 2}}, 2003);
    EXPECT_TRUE(catchCrop.GreenGroup);
    EXPECT_EQ(catchCrop.MainGroup, 6);
    EXPECT_EQ(catchCrop.Refs[5], "RAJGRÆS");
    catchCrop.CoverRest(10);
    EXPECT_EQ(catchCrop.Areas[5], 10.0);

    TGreenCover worked;
    worked.AddCrop(1, 1, "BYG", Operations{}, 2003);
    // 20 October is the last day that counts, so the same crop now gives no green cover and
    // CoverRest leaves all areas at 0.
    worked.AddCrop(2, 0, "RAJGRÆS", Operations{{20031020, 2}}, 2003);
    EXPECT_EQ(worked.State, 1);
    EXPECT_FALSE(worked.GreenGroup);
    worked.CoverRest(10);
    EXPECT_EQ(worked.Areas, (std::array<double, 12>{}));
}

} // namespace
} // namespace kv
