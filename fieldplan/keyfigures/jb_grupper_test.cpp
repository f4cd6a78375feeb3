/*
 * Checks the soil-type rules twice: first as plain functions on tables of layers and years, then
 * through the figures that fetch their input from rows put in by the fixture. In the data tests
 * the rows go in first, CreateAtE follows, and the figures are then asked through the engine. The
 * host's harvest year is set where a figure depends on it. The log is checked along with the
 * values, since several answers differ only in whether they were reported.
 */
#include "fieldplan/keyfigures/jb_grupper.h"

#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "fieldplan/keyfigures/n_norm_regler.h"

namespace kv {
namespace {

TEST(JBGrupper, RulesByRegulationYear) {
    const struct {
        TJBLag jb;
        int32_t year, grundlForProg, lov;
    } cases[] = {
        {{1, 1, 3, 6}, 2003, 3, 1},      {{2, 4, 11, 12}, 1999, 4, 2}, {{2, 4, 11, 12}, 2001, 4, 2},
        {{11, 12, 11, 12}, 2001, 11, 4}, {{5, 6, 7, 10}, 2001, 5, 3},  {{1, 3, 2, 7}, 2001, 4, 2},
        {{2, 2, 2, 7}, 2001, 6, 3},      {{7, 1, 1, 1}, 2004, 7, 5},   {{10, 0, 0, 0}, 2004, 10, 4},
        {{6, 0, 0, 0}, 2004, 6, 3},      {{0, 0, 0, 0}, 2004, 0, 2},
    };
    // Layers {2, 4, 11, 12} give group 2 in both 1999 and 2001, but by different paths: first
    // through the joint set, then through the last tests for mixed profiles. Layers {1, 1, 3, 6}
    // are decided by layer three in both rules.
    for (const auto& c : cases) {
        EXPECT_EQ(JBnrGrundlForProgRule(c.jb, c.year), c.grundlForProg) << c.jb[0] << " " << c.year;
        EXPECT_EQ(JBGruppeLovRule(c.jb, c.year), c.lov) << c.jb[0] << " " << c.year;
    }
    const std::pair<int32_t, int32_t> lag1[] = {{1, 1}, {4, 2}, {9, 3}, {10, 10}, {12, 12}, {13, MissingInt}};
    for (auto [jb, g] : lag1)
        EXPECT_EQ(JBGruppeLag1Rule(jb), g) << jb;
    const struct {
        int32_t g, year, maxN;
    } maxN[] = {{10, 1997, 2},         {4, 1997, MissingInt}, {4, 2001, 2},
                {5, 2003, MissingInt}, {5, 2004, 5},          {3, 2004, 3}};
    // Group 4 is unknown in 1997, when layer-1 groups are expected, and gives 2 in 2001, when it
    // is a regulation group.
    for (auto c : maxN)
        EXPECT_EQ(JBGruppeMaxNRule(c.g, c.year), c.maxN) << c.g << " " << c.year;
    const struct {
        int32_t g, year;
        bool irrigated;
        int32_t geo;
        bool unknown;
    } geo[] = {{10, 1996, false, MissingInt, false},
               {10, 1997, false, 2, false},
               {2, 1997, true, 6, false},
               {2, 1996, true, 2, false},
               {2, 2004, true, 6, false},
               {3, 2004, true, 3, false},
               {4, 2004, false, MissingInt, true},
               {13, 1996, false, MissingInt, true}};
    for (auto c : geo) {
        bool unknown = false;
        EXPECT_EQ(JBGruppeGeoNMinRule(c.g, c.year, c.irrigated, unknown), c.geo) << c.g << " " << c.year;
        // Checked apart from the result because MissingInt comes both with and without it: group
        // 10 in 1996 is known but has no group, group 4 in 2004 is not known.
        EXPECT_EQ(unknown, c.unknown) << c.g << " " << c.year;
    }
    // The numbers 45 and 0 lie just outside the 1 to 44 that the lists cover.
    const std::pair<int32_t, int32_t> areas[] = {{14, 1}, {1, 2}, {44, 3}, {45, MissingInt}, {0, MissingInt}};
    for (auto [grid, area] : areas)
        EXPECT_EQ(PrognoseOmraade(grid), area) << grid;
}

class JBGrupperTest : public test::KeyFigureDataTest {
protected:
    // Puts one row per layer; layers count from 1 and the array from 0.
    void PutSoil(int32_t field, int32_t year, const TJBLag& jb) {
        for (int soilLayer = 1; soilLayer <= 4; ++soilLayer) {
            auto b = test::NullRec<fr::TRec_M_BONITET>(M_BONITET);
            b.BON_MARK_ID = field;
            b.BON_JORDLAG = soilLayer;
            b.BON_HOSTAAR = year;
            b.BON_JB_NUMMER = jb[static_cast<size_t>(soilLayer - 1)];
            PutFieldText(b.BON_EJENDOM_ID, "1234");
            PutMark(M_BONITET, b);
        }
    }
};

TEST_F(JBGrupperTest, GroupsOfASubFieldFromItsFieldsLayers) {
    if (IsSkipped())
        return;
    PutField(1, 1);
    PutField(2, 2);
    PutFieldYear(1, 2000);
    PutFieldYear(2, 2000);
    PutSubField(11, 1, 1, 2000, MissingInt);
    PutSubField(21, 2, 1, 2000, MissingInt);
    // Belongs to field 3, which gets no soil rows at all; the last check needs that.
    PutSubField(31, 3, 1, 2000, MissingInt);
    PutSubFieldYear(11, 2003, 1.0);
    PutSubFieldYear(11, 2004, 1.0);
    auto irrigated = test::NullRec<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR);
    // Sub-field 21 is the irrigated one, and its field has 2 in all layers, so its group 2 turns
    // into 6.
    irrigated.DMA_DELMARK_ID = 21;
    irrigated.DMA_HOSTAAR = 2004;
    PutFieldText(irrigated.DMA_VANDING, "J");
    PutFieldText(irrigated.DMA_EJENDOM_ID, "1234");
    PutMark(M_DELMARKAAR, irrigated);
    // There is no soil row for 2003, so that year is answered from these of 2001. The rows of 2004
    // take over from then on, and their top layer 7 gives group 5.
    PutSoil(1, 2001, {1, 1, 3, 6});
    PutSoil(1, 2004, {7, 1, 1, 1});
    PutSoil(2, 2000, {2, 2, 2, 2});
    auto geoRow = test::NullRec<fr::TRec_M_GEO_N_MIN>(M_GEO_N_MIN);
    geoRow.GNM_NORMTID = test::D(2000, 1, 1);
    geoRow.GNM_SLUTTID = test::D(2099, 12, 31);
    geoRow.GNM_GRIDELEMENT = 44;
    geoRow.GNM_JB_GRUPPE = 1;
    geoRow.GNM_GEO_N_MIN1 = 35;
    PutNorm(M_GEO_N_MIN, geoRow);
    CreateAtE();

    EXPECT_EQ(engine->ntJBnrGrundlForProg().Value(11, 2003), 3);
    EXPECT_EQ(engine->ntJBGruppe_lov().ValueForYear(11, 2003), 1);
    EXPECT_EQ(engine->ntJBGruppe_lov().ValueForYear(11, 2004), 5);
    // Group 5 without irrigation passes through unchanged.
    EXPECT_EQ(engine->ntJBGruppe_MaxN().Value(11, 1000, 2004), 5);
    EXPECT_EQ(engine->ntJBGruppe_MaxN().Value(21, 1000, 2004), 6) << "irrigated, group 2";
    // The layer-1 figure's Value takes no year and uses the host's.
    engine->Host().SetAar(2003);
    EXPECT_EQ(engine->ntJBGruppe_lag1().Value(11), 1);
    EXPECT_EQ(engine->ntJBGruppe_GeoNMin().Value(11, 2003), 1);
    EXPECT_EQ(engine->ntJBGruppe_GeoNMin().Value(21, 2004), 6) << "irrigated, group 2";
    EXPECT_EQ(engine->ntJBGruppeProg().Value(11, 2003), 1) << "by JB number 3";
    EXPECT_EQ(engine->ntJBGruppeProg().Value(11, 2004), 3) << "by JB number 7";
    auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
    PutFieldText(saf.SAF_NPROGKORREKTION, "J");
    // Set directly on the engine, so the N-min look-ups need no municipality rows.
    engine->KommuneGridElement = 44;
    // Group 1 and grid element 44 match the row put above, whose value is 35.
    EXPECT_DOUBLE_EQ(GeoNMin(*engine, 11, 2003, 1, saf), 35.0);
    EXPECT_DOUBLE_EQ(GeoNMin(*engine, 11, 2003, 2, saf), 0.0) << "a catch crop";
    engine->KommuneGridElement = 45;
    EXPECT_DOUBLE_EQ(GeoNMin(*engine, 11, 2003, 1, saf), 0.0) << "no row for the grid element";
    PutFieldText(saf.SAF_NPROGKORREKTION, "N");
    // Back to the element that has a row, so the 0 can come from the correction flag alone.
    engine->KommuneGridElement = 44;
    EXPECT_DOUBLE_EQ(GeoNMin(*engine, 11, 2003, 1, saf), 0.0);
    // The zeros above are ordinary answers and leave no log line, which also makes the next entry
    // the first one.
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(engine->ntJBGruppe_lag1().ValueForYear(99, 2004), MissingInt);
    ASSERT_EQ(log.size(), 1u);
    // The figure's name takes the place of the leading mark in the message text.
    EXPECT_EQ(log[0].second, "ntJBGruppe_lag1: DelMark(år) ID 99 Høstår 2004 findes ikke!");
    // A field without any soil-quality row stops the caller, and nothing is kept.
    EXPECT_THROW(engine->ntJBGruppe_lov().ValueForYear(31, 2004), EKvFatalErr);
    // The exception left Recalculate before its base call, so the figure is still waiting to be
    // calculated.
    EXPECT_TRUE(engine->ntJBGruppe_lov().IsDirty());
}

TEST_F(JBGrupperTest, PrognosisConditionsOfAMainCrop) {
    if (IsSkipped())
        return;
    auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
    test::OpenHead(saf, 101, 0, 'L', "QV");
    PutFieldText(saf.SAF_NPROGKORREKTION, "J");
    PutNorm(M_STDAFGR, saf);
    PutField(1, 1);
    PutFieldYear(1, 2003);
    auto maa = test::NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
    maa.MAA_MARK_ID = 1;
    maa.MAA_HOSTAAR = 2004;
    PutFieldText(maa.MAA_GDNPLAN, "J");
    PutFieldText(maa.MAA_EJENDOM_ID, "1234");
    PutMark(M_MARKAAR, maa);
    PutSubField(11, 1, 1, 2000, MissingInt);
    PutSubFieldYear(11, 2003, 1.0);
    PutSubFieldYear(11, 2004, 1.0);
    // The next three crops each differ from this one in a single point: the term, the harvest year
    // or the standard crop.
    PutCrop(110, 11, 1, 2004, MakeNormRef(101, 0, 'L', "QV"));
    PutCrop(120, 11, 2, 2004, MakeNormRef(101, 0, 'L', "QV"));
    PutCrop(130, 11, 1, 2003, MakeNormRef(101, 0, 'L', "QV"));
    PutCrop(140, 11, 1, 2004, MakeNormRef(999, 0, 'L', "QV"));
    CreateAtE();
    TntPrognoseBetingelser& figure = engine->ntPrognoseBetingelser();
    EXPECT_TRUE(figure.Value(110, 2004));
    EXPECT_FALSE(figure.Value(120, 2004)) << "a catch crop";
    EXPECT_FALSE(figure.Value(130, 2003)) << "a field year without fertiliser plan";
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(figure.Value(140, 2004));
    ASSERT_EQ(log.size(), 1u);
    // The date is the start of harvest year 2004, which lies in the calendar year before.
    EXPECT_EQ(log[0].second,
              "ntPrognoseBetingelser: MarkAfgr 140: StdAfgr \"   999  0LQV\" Dato 2003-8-1 ikke fundet!");
    EXPECT_FALSE(figure.Value(999, 2004));
    EXPECT_EQ(log.back().second, "ntPrognoseBetingelser: MarkAfgrøde 999 Høstår 2004 findes ikke!");
}

TEST_F(JBGrupperTest, PrognosisAreaByTheMunicipalitysGridElement) {
    if (IsSkipped())
        return;
    // Element 44 belongs to area 3 while 45 is in no list, so the second municipality brings out
    // the log line.
    for (auto [no, grid] : {std::pair{101, 44}, {102, 45}}) {
        auto k = test::NullRec<fr::TRec_M_STDKOMMUNE>(M_STDKOMMUNE);
        k.SKM_KOMMUNENR = no;
        k.SKM_GRIDELEMENT = grid;
        PutFieldText(k.SKM_KOMMUNETEKST, no == 101 ? "Århus" : "Ærø");
        PutNorm(M_STDKOMMUNE, k);
    }
    auto info = test::NullRec<fr::TRec_M_EJENDOMINFO>(M_EJENDOMINFO);
    info.EIF_GYLDIGFRA = 2000;
    info.EIF_KOMMUNENR = 101;
    PutFieldText(info.EIF_EJENDOM_ID, "1234");
    PutMark(M_EJENDOMINFO, info);
    // The same record is put a second time with a new start year and municipality; the first row
    // then holds from 2000 to 2003.
    info.EIF_GYLDIGFRA = 2004;
    info.EIF_KOMMUNENR = 102;
    PutMark(M_EJENDOMINFO, info);
    CreateAtE();
    // The host's year chooses the info row, so it is moved together with the year asked for.
    engine->Host().SetAar(2003);
    EXPECT_EQ(engine->ntEjendomOmraade().Value(2003).GridElement, 44);
    EXPECT_EQ(engine->ntEjendomOmraade().Value(2003).PrognoseOmraade, 3);
    // No standard-area row was put in, and the empty log shows that this is not reported.
    EXPECT_TRUE(log.empty());
    engine->Host().SetAar(2004);
    EXPECT_EQ(engine->ntEjendomOmraade().Value(2004).PrognoseOmraade, MissingInt);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, "ntEjendomOmraade: Ukendt Grid-nummer = 45 i Kommune nr 102 (Ærø)");
    // The last year for which nothing is looked up, whatever the host's year is.
    EXPECT_EQ(engine->ntEjendomOmraade().Value(1993).GridElement, MissingInt);
}

} // namespace
} // namespace kv
