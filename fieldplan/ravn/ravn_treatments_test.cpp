// The treatment classification over the field database's year buffers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "fieldplan/ravn/ravn_field_fixture.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv::test {
namespace {

std::vector<TIntPair> Pairs(const TIntPairList& list) {
    std::vector<TIntPair> out;
    for (int32_t i = 1; i <= list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

class RavnTreatmentsTest : public RavnFieldTest {};

TEST_F(RavnTreatmentsTest, ACropsTreatmentsOfTheYearBuffersFillTheWorkingLists) {
    LoadFixture("treatments.txt");
    conversion->Context.HostAar = 2003;
    conversion->Context.CurrentSubField.Mark.MAR_MARKNR = 7;
    conversion->Context.CurrentSubField.Delmark.DMK_DELMARKNR = 1;
    auto crop = NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
    crop.MAF_ID = 1;
    crop.MAF_TERMIN = 1;
    TSubFieldWorkLists lists;
    EXPECT_TRUE(conversion->ClassifyTreatments(crop, lists));

    const int32_t may2 = RavnDateToDayNo(20030502) * 10000;
    // Treatment 2 is visited before treatment 1: consumption 2's pair comes first and ends last.
    EXPECT_EQ(Pairs(lists.IncorporationList), (std::vector<TIntPair>{{20030502, 1}, {20030502, 2}}));
    EXPECT_EQ(Pairs(lists.OperationList), (std::vector<TIntPair>{{may2 + 5002, 1}, {may2 + 5002, 1}}));
    // The other crop's fertiliser stays out.
    EXPECT_EQ(Pairs(lists.FertiliserApplicationList),
              (std::vector<TIntPair>{{RavnDateToDayNo(20030410) * 10000 + 3, 4}}));
    EXPECT_THAT(logLines,
                testing::Contains(testing::HasSubstr(
                    "Kunne ikke finde post i LK_MASKINER:    999  0LQV Pr. 20030502 på mark: 7-1")));
}

} // namespace
} // namespace kv::test
