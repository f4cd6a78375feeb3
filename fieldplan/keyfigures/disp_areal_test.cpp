/*
 * Checks how the area of a harvest year is put together under the rules of different periods:
 * before 1996, up to 2002, 2002 itself and from 2003 on. The fixture lays out six fields that
 * differ in area, permission and status, and each test adds the crops or rows that make one rule
 * visible. The records are put first, then CreateAtE is called, and after that the figures are
 * asked through the engine. The expected sums are built from the areas 4, 3, 2, 5, 6 and 1 ha of
 * fields 1 to 6, so a wrong total shows which field was counted.
 */
#include "fieldplan/keyfigures/disp_areal.h"

#include <gtest/gtest.h>

#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/propertybuffers/property_classes.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

class DispArealTest : public test::KeyFigureDataTest {
protected:
    // Field n with sub-field 10n of area ha in every year from 1994 to 2004.
    void PutArea(int32_t n, double area, const char* gdnTilladt = "J", int32_t status = 1) {
        // The field gets a single field year, 1994. Later years find it by searching backwards,
        // while the sub-field gets a row of its own for every year.
        PutField(n, n, 1994);
        auto r = test::NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
        r.MAA_MARK_ID = n;
        r.MAA_HOSTAAR = 1994;
        r.MAA_STATUS = status;
        PutFieldText(r.MAA_GDNTILLADT, gdnTilladt);
        PutFieldText(r.MAA_EJENDOM_ID, "1234");
        PutMark(M_MARKAAR, r);
        PutSubField(n * 10, n, 1, 1994, MissingInt);
        for (int32_t y = 1994; y <= 2004; ++y)
            PutSubFieldYear(n * 10, y, area);
    }
    void PutReformCrop(int32_t id, int32_t subField, int32_t term, int32_t year, int32_t normNr, int32_t main,
                       int32_t sub, const char* graesRoer = "N") {
        auto r = test::NullRec<fr::TRec_M_MARKAFGR>(M_MARKAFGR);
        r.MAF_ID = id;
        r.MAF_DELMARK_ID = subField;
        r.MAF_TERMIN = term;
        r.MAF_HOSTAAR = year;
        r.MAF_REFORMHOVEDTYPENR = main;
        r.MAF_REFORMUNDERTYPENR = sub;
        PutFieldText(r.MAF_GRAESROER, graesRoer);
        // The norm number decides whether the crop has a need: 40 has one and 42 has none.
        PutFieldText(r.MAF_STDAFGRREF, Ref(normNr));
        PutFieldText(r.MAF_EJENDOM_ID, "1234");
        PutMark(M_MARKAFGR, r);
    }
    void PutScheme(int32_t year, const char* overfort, double area) {
        auto r = test::NullRec<fr::TRec_M_ORDNING>(M_ORDNING);
        r.ORD_HOSTAAR = year;
        PutFieldText(r.ORD_OVERFORT, overfort);
        r.ORD_AREAL = area;
        PutFieldText(r.ORD_EJENDOM_ID, "1234");
        PutMark(M_ORDNING, r);
    }
    void SetUp() override {
        KeyFigureDataTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // before records are put.
        if (IsSkipped())
            return;
        PutPldCrop(40, "Hvede", 40, 5);
        PutPldCrop(42, "Brak", 42, 5);
        PutPld(40, 70, 5, 7, "Korn", 100);
        PutPld(42, 0, 5, 8, "Brak", 0);
        PutArea(1, 4.0);
        PutArea(2, 3.0);
        // Field 3 may not take manure and field 5 has status 3, so each is left out of the
        // disposable area for a different reason. Field 6 is for sub-fields without crops.
        PutArea(3, 2.0, "N");
        PutArea(4, 5.0);
        PutArea(5, 6.0, "J", 3);
        PutArea(6, 1.0);
    }
};

// A sub-field moved to another field takes that field's facts: the sub-field buffer is a source
// of the sub-field facts as well.
TEST_F(DispArealTest, ASubFieldMovedToAnotherFieldTakesItsFacts) {
    if (IsSkipped())
        return;
    PutReformCrop(1, 10, 1, 2002, 40, 0, 0);
    CreateAtE();
    engine->Host().SetAar(2002);
    // Asking before the change makes the engine keep an answer for 2002, so the last expectation
    // fails if the update does not discard it.
    EXPECT_DOUBLE_EQ(engine->nxDispAreal().Value(2002), 4.0);
    auto* subFields = BufferOf<TExDbBuffer>(SlotOfTable(M_DELMARK));
    ASSERT_NE(subFields, nullptr);
    fr::TRec_M_DELMARK dmk{};
    dmk.DMK_ID = 10;
    int32_t index = 0;
    // Find answers false when the row exists, and index is then the position that Update needs.
    ASSERT_FALSE(subFields->Find(&dmk, index));
    dmk.DMK_MARK_ID = 3;
    ASSERT_TRUE(subFields->Update(&dmk, index));
    EXPECT_EQ(engine->nxDelmarkInfo().Info(10, 2002).MarkId, 3);
    EXPECT_DOUBLE_EQ(engine->nxDispAreal().Value(2002), 0.0) << "field 3 may not take manure";
}

TEST_F(DispArealTest, From2003TermOneCropsWithANeedOnAllowedFields) {
    if (IsSkipped())
        return;
    PutReformCrop(1, 10, 1, 2003, 40, 0, 0, "J");
    PutReformCrop(2, 20, 1, 2003, 42, 0, 0);
    PutReformCrop(3, 30, 1, 2003, 40, 0, 0);
    PutReformCrop(4, 40, 1, 2003, 42, 0, 0, "J"); // grass, but not the last term
    PutReformCrop(5, 40, 2, 2003, 40, 0, 0);
    PutReformCrop(6, 50, 1, 2003, 40, 0, 0, "J"); // status 3
    CreateAtE();
    engine->Host().SetAar(2003);
    // Only sub-field 10 passes. Sub-field 20 has no need, 30 is not permitted, 40 has its need in
    // term 2 and 50 lies on a field with status 3.
    EXPECT_DOUBLE_EQ(engine->nxDispAreal().Value(2003), 4.0);
    EXPECT_DOUBLE_EQ(engine->ntArealHarmoni().Value(2003), 4.0);
    EXPECT_DOUBLE_EQ(engine->nxDispAreal().ArealPrReformType[0], 4 + 3 + 2 + 5) << "no crop on sub-field 60";
    // The grass on sub-field 40 is followed by a term 2 crop and that on 50 falls to status 3,
    // which leaves the 4 ha of sub-field 10.
    EXPECT_DOUBLE_EQ(engine->ntHarmoniGraesRoer().Value(2003), 4.0);
    EXPECT_EQ(engine->ntHarmoniGraesRoer().Value(1998), MissingFloat);
    // 1999 is the first year with a figure, so a year without crops gives 0 rather than
    // MissingFloat.
    EXPECT_DOUBLE_EQ(engine->ntHarmoniGraesRoer().Value(1999), 0);
    const TDelmarkInfo none = engine->nxDelmarkInfo().Info(60, 2003);
    EXPECT_FALSE(none.HarAfgroede);
    EXPECT_FALSE(none.Dyrket);
    EXPECT_TRUE(engine->nxDelmarkInfo().Info(10, 2003).Dyrket);
    EXPECT_FALSE(engine->nxDelmarkInfo().Info(50, 2003).Dyrket) << "status 3";
}

TEST_F(DispArealTest, In2002AllowedSubFieldsWithoutSetAsideAndATwelfthOfTheSetAside) {
    if (IsSkipped())
        return;
    PutReformCrop(1, 10, 1, 2002, 40, 0, 0);
    PutReformCrop(2, 20, 1, 2002, 42, 5, 0);
    PutReformCrop(3, 30, 1, 2002, 40, 0, 0);
    CreateAtE();
    TnxDispAreal& disp = engine->nxDispAreal();
    // Sub-field 10 gives 4 ha and 30 is not permitted. Sub-field 20 is kept out by main type 5,
    // but its 3 ha return as a twelfth.
    EXPECT_DOUBLE_EQ(disp.Value(2002), 4.0 + 3.0 / 12);
    EXPECT_DOUBLE_EQ(disp.BrakAreal, 3.0);
    // 4 + 2: the area per type also takes in sub-field 30, since permission plays no part in that
    // sum.
    EXPECT_DOUBLE_EQ(disp.ArealPrReformType[0], 6.0);
    EXPECT_DOUBLE_EQ(disp.ArealPrReformType[5], 3.0);
}

TEST_F(DispArealTest, SetAsideBefore1996AndTheSchemeAfter) {
    if (IsSkipped())
        return;
    for (int32_t year : {1995, 1996, 1997}) {
        // The three years get the same crops, so differences in the result come from the year
        // rules and the scheme rows.
        PutReformCrop(year * 10 + 1, 10, 1, year, 40, 5, -1);
        PutReformCrop(year * 10 + 2, 20, 1, year, 40, 6, -3);
        PutReformCrop(year * 10 + 3, 30, 1, year, 40, 5, 0);
    }
    PutScheme(1995, "M", 99);
    PutScheme(1996, "M", 9);
    PutScheme(1997, "N", 9);
    PutReformCrop(19981, 10, 1, 1998, 40, 8, 0);
    CreateAtE();
    TnxDispAreal& disp = engine->nxDispAreal();
    const struct {
        // 1995 sums the crops, 4 + 3, and ignores the 99 ha of its scheme row. 1996 takes the 9 ha
        // of the row marked "M", and 1997 gives 0 because its row is marked "N".
        int32_t year;
        double udtaget;
    } cases[] = {{1995, 7.0}, {1996, 9.0}, {1997, 0.0}};
    for (const auto& c : cases) {
        // The call is made for its effect: it moves the public sums to the year before
        // UdtagetAreal is read.
        disp.Value(c.year);
        EXPECT_DOUBLE_EQ(disp.UdtagetAreal, c.udtaget) << c.year;
    }
    EXPECT_THROW(disp.Value(1998), ERangeError) << "reform main type 8";
}

TEST_F(DispArealTest, ASubFieldWithoutAYearRowTakesAnEarlierOne) {
    if (IsSkipped())
        return;
    // Sub-field 70 has one row, in 2001, and 80 has none at all. The field year of field 6 serves
    // both, so neither question raises an error.
    PutSubField(70, 6, 2, 1994, MissingInt);
    PutSubFieldYear(70, 2001, 2.5);
    PutSubField(80, 6, 3, 1994, MissingInt);
    CreateAtE();
    const TDelmarkInfo earlier = engine->nxDelmarkInfo().Info(70, 2003);
    EXPECT_DOUBLE_EQ(earlier.Areal, 2.5);
    EXPECT_EQ(earlier.DelmarkAarAar, 2001);
    EXPECT_FALSE(earlier.Dyrket);
    const TDelmarkInfo never = engine->nxDelmarkInfo().Info(80, 2003);
    EXPECT_EQ(never.Areal, MissingFloat);
    EXPECT_EQ(never.DelmarkAarAar, 2003);
    EXPECT_EQ(never.DelmarkAarPos, 0);
}

} // namespace
} // namespace kv
