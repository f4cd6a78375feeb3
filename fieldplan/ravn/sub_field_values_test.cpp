/*
 * Checks the sub-field value functions with small hand-made records and lists, without a database.
 * Each test calls the functions directly and compares with written-out results, chosen mostly at
 * the limits: the last day of a period, the 80th character, a share of 0. The incorporation and
 * soil work tests feed their pairs through a sorted list, since those functions walk a list by
 * position. The efficiency test passes lambdas for the group values and the log, so it also sees
 * which groups were asked for.
 */
#include "fieldplan/ravn/sub_field_values.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "datalayer/buffers/init_record.h"
#include "datalayer/general/missing_values.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv {
namespace {

// The working lists' order: by key, a later pair before equal keys.
struct SortedList : TIntPairList {
    SortedList() : TIntPairList(5) {
        SetSorted(true);
        Duplicates = 1;
    }
};

TEST(SubFieldValues, TheRavnFieldNumberAppendsTheSubFieldAsDecimals) {
    struct Case {
        int32_t field, sub;
        double number;
    } cases[] = {{7, 0, 7.0}, {12, 3, 12.3},   {12, 12, 12.12}, {7, 10, 7.1},
                 {7, 1, 7.1}, {3, 105, 3.105}, {0, 9, 0.9}};
    // Compared exactly, not within a tolerance: the result must be the same double as the literal,
    // which a sum of field and fraction need not give.
    for (const Case& c : cases)
        EXPECT_EQ(RavnFieldNumber(c.field, c.sub), c.number) << c.field << "/" << c.sub;
}

TEST(SubFieldValues, SoilAnalysesGiveParametersOneToSixWithoutNegatives) {
    fr::TRec_M_JORDBUNDSANALYSE a;
    InitRecord(TCatalogueGeneration{FieldGeneration}, M_JORDBUNDSANALYSE, &a);
    // JAN_DELMARKNR is left as InitRecord set it, which is missing; the first sub-field checks
    // below rest on that.
    a.JAN_MARK_ID = 40;
    a.JAN_R_TAL = 6.4;
    a.JAN_P_TAL = 2.1;
    a.JAN_F_TAL = 9.9; // not converted
    a.JAN_K_TAL = -1;
    a.JAN_MG_TAL = 0;
    a.JAN_CU_TAL = 1.5;
    a.JAN_B_TAL = 0.7;
    // K is -1 and drops out, so the numbers jump from 2 to 4, while Mg with 0 stays.
    EXPECT_EQ(SoilAnalysisValues(a),
              (std::vector<std::pair<int32_t, double>>{{1, 6.4}, {2, 2.1}, {4, 0}, {5, 1.5}, {6, 0.7}}));

    // Without a sub-field number it belongs to every sub-field of its field.
    EXPECT_TRUE(SoilAnalysisBelongs(a, 40, 1));
    EXPECT_TRUE(SoilAnalysisBelongs(a, 40, 2));
    EXPECT_FALSE(SoilAnalysisBelongs(a, 41, 1));
    a.JAN_DELMARKNR = 2;
    EXPECT_FALSE(SoilAnalysisBelongs(a, 40, 1));
    EXPECT_TRUE(SoilAnalysisBelongs(a, 40, 2));
}

TEST(SubFieldValues, AnIncorporationCountsUpToTenCalendarDaysAfter) {
    SortedList list;
    list.Add({20030411, 1});
    EXPECT_EQ(IncorporationDate(list, 20030401), 20030411);
    // Ten days after 31 March is 10 April, one day short of the incorporation; the next check has
    // the application a day after it.
    EXPECT_EQ(IncorporationDate(list, 20030331), RavnMissing);
    EXPECT_EQ(IncorporationDate(list, 20030412), RavnMissing);
    // Across a month's end: 25 April + 10 days is 5 May.
    list.Add({20030505, 2});
    // The list now also holds 11 April, which lies before the application and must be passed over.
    EXPECT_EQ(IncorporationDate(list, 20030425), 20030505);
    // 2004 is a leap year, so the same ten days end on 1 March there and on 2 March in 2003.
    EXPECT_EQ(AddRavnDays(20040220, 10), 20040301);
    EXPECT_EQ(AddRavnDays(20030220, 10), 20030302);
}

TEST(SubFieldValues, AutumnSoilWorkIsCodeTwoOrFiveFromJulyTo20October) {
    // The dates stand on and just outside both ends of the period; the last two cases fail on the
    // code alone and on the year alone.
    struct Case {
        int32_t date, code;
        bool autumn;
    } cases[] = {{20031020, 2, true},  {20031021, 2, false}, {20030701, 5, true},
                 {20030630, 2, false}, {20030915, 3, false}, {20021015, 2, false}};
    for (const Case& c : cases) {
        SortedList list;
        // Builds the key that HasAutumnSoilWork takes apart: day number, then 5000 plus the code
        // in the last four digits.
        list.Add({RavnDateToDayNo(c.date) * 10000 + 5000 + c.code, 1});
        EXPECT_EQ(HasAutumnSoilWork(list, 2003), c.autumn) << c.date << " " << c.code;
    }
}

TEST(SubFieldValues, PesticideSubjectsAndRemarks) {
    EXPECT_EQ(PesticideSubject(50), 1);
    EXPECT_EQ(PesticideSubject(60), 4);
    EXPECT_EQ(PesticideSubject(70), 2);
    EXPECT_EQ(PesticideSubject(80), 3);
    EXPECT_EQ(PesticideSubject(30), -99);
    EXPECT_EQ(PesticideRemark("Æø å", "vind"), "Æø å - vind");
    EXPECT_EQ(PesticideRemark("", "vind"), "vind");
    EXPECT_EQ(PesticideRemark("sprøjtet", ""), "sprøjtet");
    // 70 characters and the 3 of the separator leave room for 7 of the 20.
    EXPECT_EQ(PesticideRemark(std::string(70, 'a'), std::string(20, 'b')),
              std::string(70, 'a') + " - " + std::string(7, 'b'));
    // Cut by characters: the 80th is a whole "ø".
    EXPECT_EQ(PesticideRemark(std::string(76, 'a'), "øøøø"), std::string(76, 'a') + " - ø");
}

TEST(SubFieldValues, ManureContentsAreZeroWithoutQuantityOrNutrient) {
    EXPECT_EQ(ManureContent(50, 10), 5.0);
    EXPECT_EQ(ManureContent(50, 0), 0.0);
    EXPECT_EQ(ManureContent(MissingFloat, 10), 0.0);
}

TEST(SubFieldValues, ManureEfficiencyIsTheShareWeightedSumCappedAt100) {
    std::vector<std::pair<int, std::string>> log;
    const TConvLogSink sink = [&](int kind, const std::string& text) { log.emplace_back(kind, text); };
    std::vector<double> shares(20, MissingFloat);
    shares[0] = 0.75;
    shares[4] = 0.25;
    shares[7] = 0; // no share
    std::vector<int32_t> asked;
    const auto value = [&](int32_t g) -> std::optional<double> {
        asked.push_back(g);
        if (g == 5)
            return std::nullopt; // counts 100
        return 60.0;
    };
    EXPECT_DOUBLE_EQ(ManureEfficiency(shares, value, sink), 0.75 * 60 + 0.25 * 100);
    // Groups without a share, missing or 0, must not be looked up at all.
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 5}));
    EXPECT_TRUE(log.empty());

    // The shares now add up to 1.25, so 120 for each group gives 150: over the limit, logged once
    // and capped.
    shares[4] = 0.5;
    const auto high = [](int32_t) -> std::optional<double> { return 120.0; };
    EXPECT_EQ(ManureEfficiency(shares, high, sink), 100.0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (std::pair<int, std::string>{4, "Nyttevirkning > 100 pct."}));
}

} // namespace
} // namespace kv
