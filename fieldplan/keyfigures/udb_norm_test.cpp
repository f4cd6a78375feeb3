/*
 * Exercises the yield figures the engine gives for one crop (ntUdbNorm), for a documentation group
 * (ntUdbPLDAfgr) and for a list of crops gathered into groups (ntUdbGnsPLD). The main fixture puts
 * units, norms, plots, crops and harvests in first, then calls CreateAtE and sets the year; the
 * tests only ask for figures afterwards. Expected numbers follow directly from those rows, and the
 * inherited log shows which requests were refused and how often a list was computed. A second
 * fixture starts without these rows, so that a faulty harvest can be added to a crop of its own.
 */
#include "fieldplan/keyfigures/udb_norm.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "datalayer/general/norm_reference.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// Six crops of harvest year 2004, each with its own role: 101 and 102 share group 7, 103 has PLD
// number 9999, 104 lies on a sub-field of area 0, and 105 and 106 have units that cannot be
// converted. The tests depend on these rows together: a seventh crop would change the expected
// PostCount, and another harvest in group 7 would shift its mean.
class UdbNormTest : public test::KeyFigureDataTest {
protected:
    // A harvest of amount per hectare on area ha, registered as consumption id + 2000.
    void PutHarvest(int32_t id, int32_t crop, int32_t normNr, double area, double amount) {
        PutTreatment(id, crop, 2004, test::D(2004, 8, 1), area, 100, Ref(normNr), 1, amount);
    }

    void SetUp() override {
        KeyFigureDataTest::SetUp();
        // A skip in the base SetUp ends only that function, so this one has to test for it before
        // it puts any rows.
        if (IsSkipped())
            return;
        PutLoadBasics();
        // Pieces have 0 as second argument while kg and hkg share 2, which is what sets crop 105
        // apart from the others; the factor 100 makes one hkg 100 kg.
        PutUnit(0, 0, 1, "stk");
        PutUnit(2, 2, 1, "kg");
        PutUnit(5, 2, 100, "hkg");
        // The two last arguments are the PLD number and the unit. Norm 30 thus leads to PLD number
        // 20, whose row below gives the yield norm 70 in unit 5 and group 7, "Korn".
        PutPldCrop(30, "Vårhvede", 20, 5);
        PutPldCrop(31, "Græs", 9999, 2);
        PutPldCrop(32, "Raps", 22, 5);
        PutPldCrop(33, "Roer", 24, 0);
        PutPld(20, 70, 5, 7, "Korn");
        PutPld(22, 35, 5, 8, "Frø");
        PutPld(24, 600, 5, 9, "Roer");
        // Group 7: 10 ha harvested 6000 and 30 ha harvested 8000.
        PutPlot(1, 2000, 2004, 10.0);
        PutPlot(2, 2000, 2004, 30.0);
        PutCropWithYield(101, 10, 2004, 30);
        PutCropWithYield(102, 20, 2004, 30);
        PutHarvest(1, 101, 30, 10.0, 6000);
        PutHarvest(2, 102, 30, 30.0, 8000);
        // The field's own expected yield for PLD number 9999.
        PutPlot(3, 2000, 2004, 5.0);
        // No PLD row is put in for 9999, so the 55 given here is the only yield the crop can be
        // measured by.
        PutCropWithYield(103, 30, 2004, 31, 55);
        // A sub-field without area.
        PutPlot(4, 2000, 2004, 0.0);
        PutCropWithYield(104, 40, 2004, 32);
        PutHarvest(4, 104, 32, 5.0, 100);
        // Harvested in pieces, a unit the regulation's hkg cannot be reached from.
        PutPlot(5, 2000, 2004, 10.0);
        PutCropWithYield(105, 50, 2004, 33);
        PutHarvest(5, 105, 33, 10.0, 40);
        // Harvested in a unit that does not exist.
        PutPldCrop(34, "Kløver", 24, 99);
        PutPlot(6, 2000, 2004, 10.0);
        PutCropWithYield(106, 60, 2004, 34);
        PutHarvest(6, 106, 34, 10.0, 40);
        // Comes after all the rows, and the year is set on the engine it leaves behind.
        CreateAtE();
        engine->Host().SetAar(2004);
    }
};

TEST_F(UdbNormTest, OneFieldCrop) {
    if (IsSkipped())
        return;
    // Norm 30 gives PLD number 20 and so 70 hkg, while the harvest stays at the 6000 that was
    // registered. With one crop there is nothing to average, so the weighted norm equals the plain
    // one.
    const TntUdbGnsPLDResult a = engine->ntUdbNorm().Value(101, 2004);
    EXPECT_EQ(a.NormNr, 20);
    EXPECT_DOUBLE_EQ(a.UdbNorm, 70);
    EXPECT_DOUBLE_EQ(a.VejetUdbNorm, 70);
    EXPECT_EQ(a.DokGrpNr, 7);
    EXPECT_EQ(a.DokGrpTekst, "Korn");
    EXPECT_EQ(a.EnhedId, 5);
    EXPECT_DOUBLE_EQ(a.Areal, 10);
    EXPECT_DOUBLE_EQ(a.RealUdb, 6000);
    EXPECT_FALSE(a.Korrektion);
    TBeregnBehov& bb = engine->BeregnBehov();
    EXPECT_EQ(bb.Aar(), 2004) << "the records were loaded for the year";
    // One record for each of the crops 101 to 106, although only 101 was asked for.
    EXPECT_EQ(bb.PostCount(), 6) << "the crops' own requests inside the load loaded nothing more";
    EXPECT_FALSE(bb.Busy());

    const TntUdbGnsPLDResult own = engine->ntUdbNorm().Value(103, 2004);
    EXPECT_DOUBLE_EQ(own.UdbNorm, 55) << "PLD crop number 9999";
    EXPECT_DOUBLE_EQ(own.VejetUdbNorm, 55);
    EXPECT_EQ(own.EnhedId, 2);
    // The norm number is left missing for 9999 instead of being passed on, and the unit is the 2
    // given with crop norm 31.
    EXPECT_EQ(own.NormNr, MissingInt);

    // Emptied so that the count below covers this request alone: an unconvertible unit gives one
    // log line and a missing yield, never a figure in the wrong unit.
    log.clear();
    const TntUdbGnsPLDResult pieces = engine->ntUdbNorm().Value(105, 2004);
    EXPECT_EQ(pieces.RealUdb, MissingFloat);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(
        log[0].second.starts_with("ntUdbNorm: StdAfgrøde \"Roer\"     33  0LQV Udbyttetype 1 Høstår 2004"))
        << log[0].second;
    EXPECT_TRUE(log[0].second.ends_with(" enhed hkg inkompatibel med PLD_Bekendtgørelse! ")) << log[0].second;

    log.clear();
    // Unit 99 has no row, yet the outcome is the same as for crop 105: one line with the same
    // ending and no yield.
    EXPECT_EQ(engine->ntUdbNorm().Value(106, 2004).RealUdb, MissingFloat);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].second.ends_with(" enhed hkg inkompatibel med PLD_Bekendtgørelse! ")) << log[0].second;

    // A harvest of 100 per hectare is registered on crop 104, but the sub-field's area of 0 makes
    // the yield missing rather than 0 or 100.
    const TntUdbGnsPLDResult noArea = engine->ntUdbNorm().Value(104, 2004);
    EXPECT_EQ(noArea.RealUdb, MissingFloat) << "area 0";
    EXPECT_EQ(engine->ntUdbNorm().Value(999, 2004).UdbNorm, MissingFloat);
    EXPECT_EQ(log.back().second, "ntUdbNorm: MarkAfgrøde 999 Høstår 2004 findes ikke!");
}

TEST_F(UdbNormTest, ADocumentationGroupAndAListOfCrops) {
    if (IsSkipped())
        return;
    // The mean is weighted by area: (10 * 6000 + 30 * 8000) / 40 = 7500, where a plain mean would
    // give 7000. Both crops have the norm 70, so its weighted mean stays 70.
    const TntUdbGnsPLDResult g = engine->ntUdbPLDAfgr().Value(7, 2004, 2004);
    EXPECT_DOUBLE_EQ(g.RealUdb, 7500);
    EXPECT_DOUBLE_EQ(g.Areal, 40);
    EXPECT_DOUBLE_EQ(g.VejetUdbNorm, 70);
    EXPECT_EQ(g.DokGrpNr, 7);
    EXPECT_EQ(g.NormNr, 20);
    // Numbers that name no documentation group give a missing area, not an area of 0.
    for (int32_t none : {0, 9999, MissingInt})
        EXPECT_EQ(engine->ntUdbPLDAfgr().Value(none, 2004, 2004).Areal, MissingFloat) << none;
    // Crop 104 is the only one in group 8, so the total weight is 0 and both means must come out
    // missing instead of being divided by zero.
    const TntUdbGnsPLDResult zero = engine->ntUdbPLDAfgr().Value(8, 2004, 2004);
    EXPECT_EQ(zero.RealUdb, MissingFloat) << "sub-field area 0";
    EXPECT_EQ(zero.VejetUdbNorm, MissingFloat);

    TntUdbGnsPLD& list = engine->ntUdbGnsPLD();
    // Crop 104 stands between the two crops of group 7 to show that crops are gathered by group
    // even when they are not neighbours: three ids give two items.
    const std::vector<int32_t> ids{101, 104, 102};
    ASSERT_EQ(list.Count(ids, 2004), 2);
    const TntUdbGnsPLDResult& korn = list.Item(0, ids, 2004);
    EXPECT_EQ(korn.DokGrpNr, 7);
    EXPECT_DOUBLE_EQ(korn.RealUdb, 7500);
    EXPECT_DOUBLE_EQ(korn.Areal, 40);
    EXPECT_DOUBLE_EQ(korn.VejetUdbNorm, 70);
    const TntUdbGnsPLDResult& froe = list.Item(1, ids, 2004);
    EXPECT_EQ(froe.DokGrpNr, 8);
    EXPECT_EQ(froe.RealUdb, MissingFloat);
    EXPECT_EQ(froe.VejetUdbNorm, MissingFloat);
}

TEST_F(UdbNormTest, TheListRecomputesForAnotherOrderOnly) {
    if (IsSkipped())
        return;
    TntUdbGnsPLD& list = engine->ntUdbGnsPLD();
    const std::vector<int32_t> ids{101, 999, 102};
    // Crop 999 does not exist and is logged once for each computation, so the number of these
    // lines tells how often the list was worked out.
    auto missing = [this] {
        return std::count_if(log.begin(), log.end(), [](const auto& l) {
            return l.second == "ntUdbGnsPLD: MarkAfgrøde 999 Høstår 2004 findes ikke!";
        });
    };
    // The unknown crop adds no item; 101 and 102 still make up the single group 7.
    EXPECT_EQ(list.Count(ids, 2004), 1);
    EXPECT_EQ(list.Count(ids, 2004), 1);
    EXPECT_EQ(missing(), 1) << "the same list is not computed again";
    try {
        // An index beyond the list raises, and the unchanged count of log lines afterwards shows
        // that the request did not compute the list again.
        list.Item(5, ids, 2004);
        ADD_FAILURE() << "out of bounds";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_EQ(missing(), 1);
    // The order of the ids is part of what identifies a computed list, though the weighted mean is
    // 7500 either way.
    EXPECT_DOUBLE_EQ(list.Item(0, {102, 999, 101}, 2004).RealUdb, 7500);
    EXPECT_EQ(missing(), 2) << "the same ids in another order are";
    EXPECT_EQ(list.Count({}, 2004), 0);
}

TEST_F(UdbNormTest, ExpectedYieldOfTheLoadByTheYearsUnits) {
    if (IsSkipped())
        return;
    TBeregnBehov& bb = engine->BeregnBehov();
    bb.LoadData(2004, 0);
    // Records are numbered from 1, so the last one is PostCount itself.
    for (int32_t i = 1; i <= bb.PostCount(); ++i) {
        if (bb.Post(i).MarkAfgr.MAF_ID == 101) {
            EXPECT_DOUBLE_EQ(bb.Post(i).MarkAfgr.MAF_FORVUDBGDN, 70) << "after 1999 the norm as it stands";
        }
    }
}

// Has no rows of its own, because they must be in place before CreateAtE and the six crops of the
// other fixture would disturb the figures here.
class UdbNormHarvestErrorTest : public test::KeyFigureDataTest {};

TEST_F(UdbNormHarvestErrorTest, AFaultyHarvestIsLoggedByTheGroupFiguresAndRaisedForOneCrop) {
    if (IsSkipped())
        return;
    PutLoadBasics();
    PutUnit(5, 2, 100, "hkg");
    PutPldCrop(30, "Vårhvede", 20, 5);
    PutPld(20, 70, 5, 7, "Korn");
    PutPlot(1, 2000, 2004, 10.0);
    PutCropWithYield(101, 10, 2004, 30, 65);
    PutTreatment(1, 101, 2004, test::D(2004, 8, 1), 10.0, 100, Ref(30), 1, 6000);
    // Norm number 4711 has no row, which makes this second harvest of crop 101 the faulty one.
    PutTreatment(2, 101, 2004, test::D(2004, 8, 2), 10.0, 100, Ref(4711), 1, 100);
    CreateAtE();
    engine->Host().SetAar(2004);
    // Both group figures carry on with the valid harvest and log the other, each under its own
    // exception number. Had the 100 been counted, the yield would not be exactly 6000.
    const TntUdbGnsPLDResult g = engine->ntUdbPLDAfgr().Value(7, 2004, 2004);
    EXPECT_DOUBLE_EQ(g.RealUdb, 6000) << "the faulty harvest is left out";
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().second.starts_with("ntUdbPLDAfgr: Exception(2): \"")) << log.back().second;
    EXPECT_DOUBLE_EQ(engine->ntUdbGnsPLD().Item(0, {101}, 2004).RealUdb, 6000);
    EXPECT_TRUE(log.back().second.starts_with("ntUdbGnsPLD: Exception(3): \"")) << log.back().second;
    EXPECT_THROW(engine->ntUdbNorm().Value(101, 2004), EKvMissingData) << "the one-crop figure raises";
}

} // namespace
} // namespace kv
