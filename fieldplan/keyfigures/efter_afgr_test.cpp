/*
 * Checks the sub-field counts and the catch-crop figure against rows the tests put into the
 * buffers themselves. Each test puts its rows through the fixture and the two helpers, calls
 * CreateAtE, and then asks the figures of the engine. The cases of a test go to one and the same
 * figure object, so a later case also shows that nothing of an earlier answer leaks into it. Where
 * IsSkipped() holds, a test returns before it touches a buffer.
 */
#include "fieldplan/keyfigures/efter_afgr.h"

#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

class EfterAfgrTest : public test::KeyFigureDataTest {
protected:
    // The crop is of term 1, the term the catch-crop figure and the crop count work from, so a
    // test varies only sub-field, year and catch-crop type.
    void PutCatchCropCrop(int32_t id, int32_t subField, int32_t year, int32_t type) {
        auto r = test::NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
        r.MAF_ID = id;
        r.MAF_DELMARK_ID = subField;
        r.MAF_TERMIN = 1;
        r.MAF_HOSTAAR = year;
        r.MAF_EFTERAFGRTYPE = type;
        PutFieldText(r.MAF_BEVOKSET_I_AAR, "J");
        PutFieldText(r.MAF_EJENDOM_ID, "1234");
        PutMark(M_MARKAFGR, r);
    }
    // The effect is a percentage of the area: 40 on 2.0 ha gives 0.8. The end date is the same far
    // day for each rule, so type and start date are what tell rules apart.
    void PutRule(int32_t type, TDateRec from, int32_t virkning) {
        auto r = test::NullRec<fr::TRec_M_REGLERAFGR>(M_REGLERAFGR);
        r.RGA_EFTERAFGRTYPE = type;
        r.RGA_NORMTID = from;
        r.RGA_SLUTTID = test::D(2099, 12, 31);
        r.RGA_VIRKNING = virkning;
        PutNorm(M_REGLERAFGR, r);
    }
};

// In 2002 sub-fields 11 and 12 exist, in 2003 11 and 13, and in 1999 none. Sub-field 21 belongs to
// field 2 and must stay out of the counts of field 1.
TEST_F(EfterAfgrTest, SubFieldCounts) {
    if (IsSkipped())
        return;
    PutField(1, 1);
    PutSubField(11, 1, 1, 2000, MissingInt);
    // The last year is inclusive: 12 still counts in 2002 and is gone in 2003.
    PutSubField(12, 1, 2, 2000, 2002);
    PutSubField(13, 1, 3, 2003, MissingInt);
    PutSubField(21, 2, 1, 2000, MissingInt);
    PutCrop(120, 12, 1, 2003); // a crop on a sub-field abolished the year before counts too
    // A crop of term 2 does not count, so 2003 stays at one sub-field with a crop although 11
    // exists then.
    PutCrop(110, 11, 2, 2003);
    CreateAtE();
    const struct { int32_t year, antal, withAfgr; } cases[] = {{2002, 2, 0}, {2003, 2, 1}, {1999, 0, 0}};
    for (auto c : cases) {
        EXPECT_EQ(engine->ntDelmarkAntal().Antal(1, c.year), c.antal) << c.year;
        EXPECT_EQ(engine->ntDelmarkAntalWithAfgr().Antal(1, c.year), c.withAfgr) << c.year;
    }
}

TEST_F(EfterAfgrTest, CatchCropAreaAndTheRuleOfItsYear) {
    if (IsSkipped())
        return;
    PutField(1, 1);
    PutField(2, 2);
    PutSubField(11, 1, 1, 1990, MissingInt);
    PutSubField(21, 2, 1, 1990, MissingInt);
    // 1998 gets the same status, area and crop as the other years, so its missing result cannot
    // come from a missing row of these kinds.
    for (int32_t year : {1998, 2002, 2004}) {
        PutStatus(1, year, 1);
        PutSubFieldYear(11, year, 2.0);
        PutCatchCropCrop(year * 10, 11, year, 1);
    }
    // Field 2 has an area and a crop in 2002 just as field 1 has; status 3 instead of 1 is what
    // leaves its result missing.
    PutStatus(2, 2002, 3);
    PutSubFieldYear(21, 2002, 3.0);
    PutCatchCropCrop(21, 21, 2002, 1);
    // The rule starts on the first day of harvest year 2002, and the same row must also serve
    // 2004, where no newer one exists.
    PutRule(1, test::D(2001, 8, 1), 40);
    CreateAtE();
    TntEfterAfgrDelmark& figure = engine->ntEfterAfgrDelmark();
    const struct {
        const char* what;
        int32_t delmark, year;
        double areal, type1;
    } cases[] = {
        {"rule found at the first step", 11, 2002, 2.0, 0.8},
        {"rule found at the third step", 11, 2004, 2.0, 0.8},
        {"before 1999", 11, 1998, MissingFloat, MissingFloat},
        {"field status 3", 21, 2002, MissingFloat, MissingFloat},
        {"no sub-field", 99, 2002, MissingFloat, MissingFloat},
    };
    for (const auto& c : cases) {
        const TEfterAfgrResultat r = figure.Value(c.delmark, c.year);
        EXPECT_DOUBLE_EQ(r.EfterAfgrAreal, c.areal) << c.what;
        EXPECT_DOUBLE_EQ(r.VirkningType1, c.type1) << c.what;
        EXPECT_EQ(r.VirkningType2, MissingFloat) << c.what;
    }
    // This rests on the order of the cases: sub-field 99 is the last one asked for, and its
    // missing row is what keeps the figure dirty.
    EXPECT_TRUE(figure.IsDirty()) << "a missing sub-field leaves the figure to be worked out again";
}

// A rule without an effect gives no effect, never the missing marker times the area.
TEST_F(EfterAfgrTest, ARuleWithoutAnEffectGivesAMissingEffect) {
    if (IsSkipped())
        return;
    PutField(1, 1);
    PutField(2, 2);
    PutSubField(11, 1, 1, 1990, MissingInt);
    PutSubField(21, 2, 1, 1990, MissingInt);
    PutStatus(1, 2002, 1);
    PutStatus(2, 2002, 1);
    PutSubFieldYear(11, 2002, 24.6);
    PutSubFieldYear(21, 2002, 2.0);
    PutCatchCropCrop(11, 11, 2002, 2);
    PutCatchCropCrop(21, 21, 2002, 1);
    PutRule(2, test::D(2001, 8, 1), MissingInt);
    PutRule(1, test::D(2001, 8, 1), 50);
    CreateAtE();
    TntEfterAfgrDelmark& figure = engine->ntEfterAfgrDelmark();
    // Sub-field 21 is the counterpart with a real effect, 2.0 * 50 / 100 = 1.0. It is asked for
    // after 11, so the missing effect must not carry over.
    const struct {
        int32_t delmark;
        double type1, type2;
    } cases[] = {{11, MissingFloat, MissingFloat}, {21, 1.0, MissingFloat}};
    for (const auto& c : cases) {
        const TEfterAfgrResultat r = figure.Value(c.delmark, 2002);
        EXPECT_DOUBLE_EQ(r.VirkningType1, c.type1) << c.delmark;
        EXPECT_DOUBLE_EQ(r.VirkningType2, c.type2) << c.delmark;
    }
}

TEST_F(EfterAfgrTest, CatchCropAreaFromTheYieldTreatments) {
    if (IsSkipped())
        return;
    const std::string byg = MakeNormRef(101, 0, 'L', "QV");
    const TDateRec normTid = test::D(2000, 1, 1);
    PutStdCrop(101, "Vårbyg", normTid);
    PutYieldLine(byg, normTid, 1, "J"); // grain
    PutYieldLine(byg, normTid, 2, "N"); // straw
    PutRule(1, test::D(2001, 8, 1), 40);
    // Each field has one sub-field with a crop of 2002 on 2.0 ha.
    for (int32_t f : {1, 2, 3}) {
        // The keys follow from the field number: field 2 has sub-field 20 and crop 200, and the
        // treatments below refer to the crop.
        PutField(f, f);
        PutSubField(f * 10, f, 1, 1990, MissingInt);
        PutStatus(f, 2002, 1);
        PutSubFieldYear(f * 10, 2002, 2.0);
        PutCatchCropCrop(f * 100, f * 10, 2002, 1);
    }
    // Field 1: the earliest grain treatment counts (a straw one first in the list, a later grain
    // one, and the earliest of all being fertiliser, not yield).
    PutTreatment(1, 100, 2002, test::D(2002, 8, 10), 1.5, 100, byg, 2);
    PutTreatment(2, 100, 2002, test::D(2002, 8, 1), 1.25, 100, byg, 1);
    // This one gives field 1 its 0.5: of the grain treatments of 20 July, 1 August and 5 August it
    // is the earliest, though it stands third in the list.
    PutTreatment(3, 100, 2002, test::D(2002, 7, 20), 0.5, 100, byg, 1);
    PutTreatment(4, 100, 2002, test::D(2002, 8, 5), 1.75, 100, byg, 1);
    PutTreatment(5, 100, 2002, test::D(2002, 7, 1), 1.9, 30, byg, 1);
    // Field 2: straw only, so the last in the list.
    PutTreatment(6, 200, 2002, test::D(2002, 8, 10), 1.5, 100, byg, 2);
    // Last in the list but earlier by date than the one before it, so the expected 1.75 shows that
    // position decides here, not the date.
    PutTreatment(7, 200, 2002, test::D(2002, 8, 1), 1.75, 100, byg, 2);
    // Field 3: a yield line that does not exist, so the sub-field's area.
    PutTreatment(8, 300, 2002, test::D(2002, 8, 1), 1.5, 100, byg, 3);
    CreateAtE();
    TntEfterAfgrDelmark& figure = engine->ntEfterAfgrDelmark();
    const struct {
        int32_t delmark;
        double areal;
    } cases[] = {{10, 0.5}, {20, 1.75}, {30, 2.0}};
    for (const auto& c : cases) {
        const TEfterAfgrResultat r = figure.Value(c.delmark, 2002);
        EXPECT_DOUBLE_EQ(r.EfterAfgrAreal, c.areal) << c.delmark;
        // The effect follows the area that was chosen, not that of the sub-field: 0.5 gives 0.2,
        // 1.75 gives 0.7 and 2.0 gives 0.8.
        EXPECT_DOUBLE_EQ(r.VirkningType1, c.areal * 0.4) << c.delmark;
    }
}

} // namespace
} // namespace kv
