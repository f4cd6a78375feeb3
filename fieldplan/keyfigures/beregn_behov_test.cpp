/*
 * Checks the fertiliser-need calculation against worked figures: first the soil water and root
 * layer functions on a TBeregnPost built in memory, then whole loads through the engine. A load
 * test fills the source tables with Put calls, makes the engine with CreateAtE, calls LoadData and
 * reads the resulting tables by record number from 1. The wheat crop reference and the
 * harvest-and-manure property are shared through the fixture class below. What a load logs ends up
 * in the fixture's log, and several tests check its exact line count, so an additional message
 * fails them too.
 */
#include "fieldplan/keyfigures/beregn_behov.h"

#include <gtest/gtest.h>

#include <map>

#include "datalayer/general/norm_reference.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// The four texture figures are in tenths of a percent: ler 100 is the 10 of the expected formulas
// and humus 200 is 20 percent. Left at zero, they make the layer untextured, and the calculation
// then has to find a texture through the JB number.
fr::TRec_M_BONITET Layer(int32_t jb, int32_t ler = 0, int32_t humus = 0, int32_t sand = 0, int32_t silt = 0) {
    fr::TRec_M_BONITET b{};
    b.BON_JB_NUMMER = jb;
    b.BON_PCTLER = ler;
    b.BON_PCTHUMUS = humus;
    b.BON_PCTSAND = sand;
    b.BON_PCTSILT = silt;
    return b;
}

TEST(BeregnBehov, SoilWaterOfTheFourLayers) {
    TBeregnPost p;
    // Layers 3 and 4 differ by a tenth of a percent of humus, 20.0 against 20.1, and so stand on
    // either side of the limit where JB 11 goes from 125 to 150 in field capacity and from 20 to
    // 40 in wilting point.
    p.Bonitet = {Layer(4), Layer(4), Layer(11, 0, 200), Layer(11, 0, 201)};
    BeregnJordVand(p);
    EXPECT_NEAR(p.MarkKapacitet[0], 75.456, 1e-9) << "JB 4 layer 1, standard texture";
    EXPECT_NEAR(p.VisnePunkt[0], 17.42725, 1e-9);
    EXPECT_NEAR(p.PloejelagsFaktor, 0.96036, 5e-6);
    EXPECT_EQ(p.JBNummerLag1, 4);
    EXPECT_DOUBLE_EQ(p.MarkKapacitet[2], 125) << "JB 11, humus exactly 20";
    EXPECT_DOUBLE_EQ(p.VisnePunkt[2], 20);
    EXPECT_DOUBLE_EQ(p.MarkKapacitet[3], 150) << "JB 11, humus above 20";
    EXPECT_DOUBLE_EQ(p.VisnePunkt[3], 40);

    // Measured clay in layer 1; layer 2 of the same JB keeps it and takes the standard humus.
    p.Bonitet = {Layer(4, 100, 30, 500, 90), Layer(4), Layer(4), Layer(4)};
    BeregnJordVand(p);
    // Layer 1 uses its own figures: humus 3, clay 10 and sand 50 give 8.688 + 8.1 + 10.6 + 2.933 =
    // 30.321, and times 2.5 that is 75.8025.
    EXPECT_NEAR(p.MarkKapacitet[0], (2.896 * 3 + 0.81 * 10 + 0.212 * 50 + 2.933) * 2.5, 1e-9);
    // Clay 10 and sand 50 are carried down from layer 1, but not its humus of 3: the standard 1.9
    // is used, which lowers the result to 67.8385.
    EXPECT_NEAR(p.MarkKapacitet[1], (2.896 * 1.9 + 0.81 * 10 + 0.212 * 50 + 2.933) * 2.5, 1e-9);
    // The top-layer factor depends on clay plus silt of layer 1: 10 + 9 = 19, 19 * -0.26 + 95.9 =
    // 90.96, and 90.96 / 95.5 is about 0.9525.
    EXPECT_NEAR(p.PloejelagsFaktor, ((10 + 9) * -0.26 + 95.9) / 95.5, 1e-12);

    p.MarkId = 7;
    // The layer above the faulty one is valid, so the message must carry the number of the layer
    // that failed and not just the first one.
    p.Bonitet = {Layer(4), Layer(13), Layer(4), Layer(4)};
    try {
        BeregnJordVand(p);
        ADD_FAILURE() << "no standard texture for JB 13";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Mark 7, jordlag 2: JB-nummer 13 har ingen standardtekstur");
    }
}

// Depth becomes layers in steps of 25, rounded up: 25 gives 1 and 26 gives 2. korr decides when it
// is present, even against a ber of 10; ber serves only when korr is missing, so 60 gives 3. With
// both missing the answer is 1. A depth of 101 is beyond the fourth layer and gives 0, not 4. The
// crop type's cap then limits the result: 100 with cap 2 gives 2, and cap 0 leaves no layer.
TEST(BeregnBehov, RootLayersByDepthCappedByTheCropType) {
    const struct {
        int32_t korr, ber, cap, layers;
    } cases[] = {
        {25, 80, 4, 1},
        {26, 80, 4, 2},
        {100, 10, 4, 4},
        {101, 10, 4, 0},
        {MissingInt, MissingInt, 4, 1},
        {MissingInt, 60, 4, 3},
        {100, 10, 2, 2},
        {50, 10, 0, 0},
    };
    for (const auto& c : cases) {
        TBeregnPost p;
        p.MarkAar.MAA_KORRRODDYBDE = c.korr;
        p.MarkAar.MAA_BERRODDYBDE = c.ber;
        p.NAfgrType.NAF_MAX_RODDYBDE = c.cap;
        BeregnRodLag(p);
        EXPECT_EQ(p.RodLag, c.layers) << c.korr << " " << c.ber << " " << c.cap;
    }
}

class BeregnBehovTest : public test::KeyFigureDataTest {
protected:
    // Soil layers are numbered from 1 and the array from 0, so layer l takes jb[l - 1].
    void PutLayers(int32_t field, std::array<int32_t, 4> jb) {
        for (int32_t l = 1; l <= 4; ++l)
            PutSoil(field, l, jb[static_cast<size_t>(l - 1)]);
    }
    // The number 10 must stay equal to the one given to PutStdCrop, or the crops that use this
    // reference find no standard crop.
    const std::string hvede = MakeNormRef(10, 0, 'L', "QV");

    // A harvest removal and two manure applications on a 10 ha wheat field of 2004; the harvest
    // and the first application cover treatedArea.
    void PutHarvestAndManure(double treatedArea) {
        // Supplies what a load refuses to run without. The tests of a missing municipality or
        // spring barley norm leave this call out and put in just the other part.
        PutLoadBasics();
        PutStdCrop(10, "Vinterhvede", test::D(1990, 1, 1));
        PutPlot(1, 2000, 2004, 10.0);
        PutCrop(41, 10, 1, 2004, hvede);
        PutHarvestNorms(hvede);
        // NormFloat in place of an amount makes the load fetch the norm amount, which the test
        // below expects to be 50.
        PutTreatment(1, 41, 2004, test::D(2004, 8, 1), treatedArea, 100, hvede, 11, NormFloat);
        PutTreatment(2, 41, 2004, test::D(2004, 4, 1), treatedArea, 40, "77", MissingInt, 15);
        // The area here is fixed at 5 ha whatever treatedArea is, and 78 has no withdrawal row,
        // since only 77 gets one. This application therefore shows the case of a known area
        // without an event.
        PutTreatment(3, 41, 2004, test::D(2004, 5, 1), 5.0, 40, "78", MissingInt, 15);
        PutManureWithdrawal(77, 2004);
    }
};

TEST_F(BeregnBehovTest, SoilTypeGroupOfAField) {
    if (IsSkipped())
        return;
    // The top layer alone does not settle the group: with JB 1 on top the answer is 1, 4, 12 or 5
    // depending on the layers beneath. Nor is the group always one of the four JB numbers: 5, 9,
    // 6, 7 gives 3.
    const struct {
        std::array<int32_t, 4> jb;
        int32_t group;
    } cases[] = {{{1, 3, 3, 1}, 1},  {{2, 4, 4, 2}, 2},    {{1, 2, 3, 4}, 4},   {{5, 9, 6, 7}, 3},
                 {{6, 10, 6, 6}, 3}, {{2, 11, 12, 2}, 11}, {{1, 12, 1, 1}, 12}, {{1, 5, 1, 1}, 5}};
    int32_t field = 0;
    for (const auto& c : cases)
        PutLayers(++field, c.jb);
    PutSoil(99, 1, 1);
    PutSoil(99, 2, 1);
    PutSoil(99, 4, 1);
    CreateAtE();
    // Fields are numbered by their place in cases, 1 for the first, so this loop has to run in the
    // same order as the one that put the layers.
    field = 0;
    for (const auto& c : cases) {
        ++field;
        EXPECT_EQ(JBGruppeAfJordlag(field, 2004), c.group) << field;
    }
    EXPECT_EQ(JBGruppeAfJordlag(99, 2004), 0) << "layer 3 missing";
    EXPECT_EQ(JBGruppeAfJordlag(1, 1980), 0) << "no layer before 1990";
}

TEST_F(BeregnBehovTest, RecordsGroupsAndPredecessors) {
    if (IsSkipped())
        return;
    PutLoadBasics();
    PutStdCrop(10, "Vinterhvede", test::D(1990, 1, 1));
    PutPlot(1, 2000, 2004, 5.0);
    PutPlot(2, 2000, 2004, 8.0);
    PutPlot(3, 2000, 2004, 2.0);
    // Field 1: last year's crop is named in the sub-field year; two crops this year share it.
    PutCrop(31, 10, 1, 2003, hvede);
    PutCrop(33, 10, 1, 2003, hvede); // a second match: the first one wins
    PutCrop(41, 10, 1, 2004, hvede);
    PutCrop(42, 10, 2, 2004, hvede);
    PutCrop(21, 10, 1, 2002, "  4711  0LQV"); // no standard crop before the year: no record
    PutSubFieldYear(10, 2004, 5.0, 10, 1);
    // Field 2: only the previous-crop look-up finds last year's crop.
    PutCrop(51, 20, 1, 2003, hvede);
    PutCrop(61, 20, 1, 2004, hvede);
    // Field 3: a crop of the year without a standard crop.
    PutCrop(71, 30, 1, 2004, "  4711  0LQV");
    // Field 4 has no soil layer 4: logged, and the load goes on.
    PutField(4, 4, 2000);
    PutStatus(4, 2000, 1);
    PutSubField(40, 4, 1, 2000, MissingInt);
    for (int32_t y = 2000; y <= 2004; ++y)
        PutSubFieldYear(40, y, 1.0);
    for (int32_t l = 1; l <= 3; ++l)
        PutSoil(4, l, 2);
    PutCrop(81, 40, 1, 2004, hvede);
    CreateAtE();
    engine->Host().SetAar(2004);
    TBeregnBehov& bb = engine->BeregnBehov();
    bb.LoadData(2004, 0);
    EXPECT_FALSE(bb.Busy());
    EXPECT_EQ(bb.Aar(), 2004);
    // Nine crops were put in; crop 21 gives no record, which leaves eight.
    ASSERT_EQ(bb.PostCount(), 8);
    // The pointers lead into the loaded table. Read everything needed through them before the next
    // LoadData, which builds the records anew.
    std::map<int32_t, const TBeregnPost*> byCrop;
    for (int32_t i = 1; i <= bb.PostCount(); ++i) {
        const TBeregnPost& p = bb.Post(i);
        EXPECT_EQ(p.PostNr, i);
        byCrop[p.MarkAfgr.MAF_ID] = &p;
    }
    // Looked up with count, because operator[] would insert a null entry for the absent crop.
    EXPECT_EQ(byCrop.count(21), 0u) << "skipped without its standard crop";
    ASSERT_EQ(byCrop.count(71), 1u);
    EXPECT_EQ(byCrop[71]->StdAfgr.SAF_NORMNR, MissingInt) << "kept in the requested year";
    EXPECT_TRUE(byCrop[71]->IAar);
    EXPECT_FALSE(byCrop[31]->IAar);

    const TBeregnPost& a = *byCrop[41];
    const TBeregnPost& b = *byCrop[42];
    // Compares the pointers, not the contents: both records must refer to the very same row.
    EXPECT_EQ(a.DelmarkAar, b.DelmarkAar) << "one sub-field-year record for two crops";
    ASSERT_NE(a.DelmarkAar, nullptr);
    EXPECT_EQ(a.DelmarkAar->DMA_HOSTAAR, 2004);
    EXPECT_EQ(a.GruppeFoersteNr, b.GruppeFoersteNr);
    EXPECT_EQ(a.GruppeSidsteNr, b.GruppeSidsteNr);
    // A group is a run of record numbers with both ends included, so a difference of 1 means two
    // crops.
    EXPECT_EQ(a.GruppeSidsteNr - a.GruppeFoersteNr, 1);
    EXPECT_EQ(a.Forfrugt, byCrop[31]);
    EXPECT_EQ(b.Forfrugt, byCrop[31]);
    EXPECT_EQ(byCrop[61]->Forfrugt, byCrop[51]) << "through the previous-crop look-up";
    EXPECT_EQ(byCrop[31]->Forfrugt, nullptr);
    EXPECT_EQ(byCrop[31]->GruppeSidsteNr, byCrop[33]->PostNr);
    EXPECT_EQ(a.JBGruppe, 2);
    EXPECT_EQ(a.RodLag, 0) << "no crop type: no root layers";
    EXPECT_DOUBLE_EQ(a.Areal, 5.0);
    EXPECT_EQ(a.NOptimeringSlutMaaned, 7);
    EXPECT_EQ(bb.DelmarkAarCount(), 6) << "sub-fields 10, 20 in 2003 and 10, 20, 30, 40 in 2004";
    EXPECT_EQ(engine->KommuneGridElement, 14);
    EXPECT_EQ(byCrop[81]->JBGruppe, 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, "bonitet problem lag = 4");

    bb.LoadData(2004, 2);
    // Crop 51 of 2003 and crop 61 of 2004: limiting the load to one field still brings in its
    // earlier years.
    ASSERT_EQ(bb.PostCount(), 2) << "field 2 only";
    for (int32_t i = 1; i <= bb.PostCount(); ++i)
        EXPECT_EQ(bb.Post(i).MarkId, 2);
}

TEST_F(BeregnBehovTest, TheMunicipalityOfTheYear) {
    if (IsSkipped())
        return;
    PutPropertyInfo(2005, 791);
    PutPropertyInfo(2006, 0);
    PutPropertyInfo(2007, 813);
    PutKommune(791, "Viborg", 14);
    PutKommune(813, "Frederikshavn", 3);
    CreateAtE();
    // The years cover each way of choosing a row. 2004 lies before the first row and takes the
    // earliest, 2005 has its own, 2006 has municipality 0, which does not count, and falls back to
    // 2005, and 2008 takes the latest row before it.
    const struct {
        int32_t year, kommune, grid;
    } cases[] = {{2004, 791, 14}, {2005, 791, 14}, {2006, 791, 14}, {2008, 813, 3}};
    for (const auto& c : cases) {
        // Cleared for each case, as the first three all expect grid element 14 and a value left
        // from the case before would hide a missing assignment.
        engine->KommuneGridElement = MissingInt;
        const TKommune k = SkafKommune(*engine, c.year);
        EXPECT_EQ(k.KommuneNr, c.kommune) << c.year;
        EXPECT_EQ(k.GridElement, c.grid) << c.year;
        EXPECT_EQ(engine->KommuneGridElement, c.grid) << c.year;
    }
    EXPECT_EQ(SkafKommune(*engine, 2004).KommuneTekst, "Viborg");
}

TEST_F(BeregnBehovTest, NoMunicipalityBuildsNothing) {
    if (IsSkipped())
        return;
    // With the spring barley norm in place, the municipality is the only thing the load lacks.
    PutStdCrop(10101, "Vårbyg", test::D(1990, 1, 1));
    PutPlot(1, 2000, 2004, 5.0);
    PutCrop(41, 10, 1, 2004, hvede);
    CreateAtE();
    TBeregnBehov& bb = engine->BeregnBehov();
    try {
        bb.LoadData(2004, 0);
        ADD_FAILURE() << "no municipality";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Der er ikke indberettet kommune");
    }
    EXPECT_FALSE(bb.Busy());
    EXPECT_EQ(bb.PostCount(), 0);
}

TEST_F(BeregnBehovTest, NoSpringBarleyAndAnUnknownSoilTypeStopTheLoad) {
    if (IsSkipped())
        return;
    PutPropertyInfo(1990, 791);
    PutKommune(791, "Viborg", 14);
    PutStdCrop(10101, "Vårbyg", test::D(2003, 1, 1)); // too late for 2004 - 2
    PutStdCrop(10, "Vinterhvede", test::D(1990, 1, 1));
    PutPlot(1, 2000, 2006, 5.0);
    PutSoil(1, 2, 13, 1995);
    PutCrop(41, 10, 1, 2006, hvede);
    CreateAtE();
    engine->Host().SetAar(2006);
    TBeregnBehov& bb = engine->BeregnBehov();
    try {
        bb.LoadData(2004, 0);
        ADD_FAILURE() << "no spring barley";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "Systemfejl, Kan ikke finde afgrødenorm for vårbyg");
    }
    EXPECT_FALSE(bb.Busy());
    try {
        // This load reaches back to 2004, where the spring barley norm is valid, so it gets past
        // that check and stops at the soil layer instead. It also shows that a failed load leaves
        // the object ready for another one.
        bb.LoadData(2006, 0);
        ADD_FAILURE() << "JB 13 has no standard texture";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Mark 1, jordlag 2: JB-nummer 13 har ingen standardtekstur");
    }
    EXPECT_FALSE(bb.Busy());
    EXPECT_EQ(bb.PostCount(), 0);
}

TEST_F(BeregnBehovTest, OrganicNitrogenOfHarvestsAndManure) {
    if (IsSkipped())
        return;
    PutHarvestAndManure(10.0);
    CreateAtE();
    engine->Host().SetAar(2004);
    TBeregnBehov& bb = engine->BeregnBehov();
    bb.LoadData(2004, 0);
    ASSERT_EQ(bb.UdbytteTab().RecCount(), 1);
    const auto& h = *static_cast<const TMarkForbrugPost*>(bb.UdbytteTab().GetRecPtr(1));
    EXPECT_DOUBLE_EQ(h.MarkForbrug.MFB_MAENGDE, 50) << "the norm amount";
    EXPECT_DOUBLE_EQ(h.OrgN1, 0.7);
    EXPECT_DOUBLE_EQ(h.OrgN2, 0.5);
    // ImmobFordeling is 0.5, so both years get the same share: -0.2 in total becomes -0.1 and
    // -0.1, and the -3 of the manure below becomes -1.5 and -1.5.
    EXPECT_DOUBLE_EQ(h.Immob1, -0.1);
    EXPECT_DOUBLE_EQ(h.Immob2, -0.1);
    ASSERT_EQ(bb.HusdyrGdnTab().RecCount(), 2);
    // Row 1 is the application of withdrawal 77 and row 2 the one of 78.
    const auto& m = *static_cast<const TMarkForbrugPost*>(bb.HusdyrGdnTab().GetRecPtr(1));
    EXPECT_DOUBLE_EQ(m.OrgN1, 11.5);
    EXPECT_DOUBLE_EQ(m.OrgN2, 21.5);
    EXPECT_DOUBLE_EQ(m.Immob1, -1.5);
    EXPECT_DOUBLE_EQ(m.Immob2, -1.5);
    const auto& none = *static_cast<const TMarkForbrugPost*>(bb.HusdyrGdnTab().GetRecPtr(2));
    EXPECT_EQ(none.OrgN1, 0) << "no event: zero values, never the previous event's";
    EXPECT_EQ(none.OrgN2, 0);
    EXPECT_DOUBLE_EQ(none.BehandlingsAreal, 5.0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, "TabHusdyrGdnHaend har ingen post med ID = 78");
}

TEST_F(BeregnBehovTest, ATreatmentWithoutAnAreaGivesMissingOrganicNitrogen) {
    if (IsSkipped())
        return;
    PutHarvestAndManure(MissingFloat);
    CreateAtE();
    engine->Host().SetAar(2004);
    TBeregnBehov& bb = engine->BeregnBehov();
    bb.LoadData(2004, 0);
    ASSERT_EQ(bb.UdbytteTab().RecCount(), 1);
    ASSERT_EQ(bb.HusdyrGdnTab().RecCount(), 2);
    for (const auto* row : {static_cast<const TMarkForbrugPost*>(bb.UdbytteTab().GetRecPtr(1)),
                            static_cast<const TMarkForbrugPost*>(bb.HusdyrGdnTab().GetRecPtr(1))}) {
        // Missing has to come out as missing. Arithmetic on the marker value would give a figure
        // that no longer tests as missing and could pass for a real one.
        EXPECT_TRUE(IsMissingFloat(row->OrgN1)) << row->OrgN1;
        EXPECT_TRUE(IsMissingFloat(row->OrgN2)) << row->OrgN2;
        EXPECT_TRUE(IsMissingFloat(row->Immob1)) << row->Immob1;
        EXPECT_TRUE(IsMissingFloat(row->Immob2)) << row->Immob2;
    }
    const auto& known = *static_cast<const TMarkForbrugPost*>(bb.HusdyrGdnTab().GetRecPtr(2));
    EXPECT_EQ(known.OrgN1, 0) << "the application with an area but no event keeps its zero values";
}

TEST_F(BeregnBehovTest, ExpectedYieldUpTo1999InTheCropsUnit) {
    if (IsSkipped())
        return;
    PutLoadBasics();
    // A unit has a number, a base unit and a factor to that base: 100 kg to the hkg, both on base
    // 2, while stk stands alone on base 0. Only units of one base can be converted.
    PutUnit(0, 0, 1, "stk");
    PutUnit(2, 2, 1, "kg");
    PutUnit(5, 2, 100, "hkg");
    PutPldCrop(34, "Kartofler", 26, 2);
    PutPldCrop(35, "Byg", 28, 2);
    // Row 26 states its yield in unit 0 but crop 34 wants unit 2, so the bases differ. Row 28
    // states 65 in unit 5, which becomes 65 * 100 / 1 = 6500 in unit 2.
    PutPld(26, 65, 0, 7, "Kartofler");
    PutPld(28, 65, 5, 7, "Korn");
    PutPlot(1, 1997, 1999, 4.0);
    PutPlot(2, 1997, 1999, 4.0);
    PutCropWithYield(201, 10, 1999, 34);
    PutCropWithYield(202, 20, 1999, 35);
    CreateAtE();
    engine->Host().SetAar(1999);
    TBeregnBehov& bb = engine->BeregnBehov();
    bb.LoadData(1999, 0);
    ASSERT_EQ(bb.PostCount(), 2);
    std::map<int32_t, double> forv;
    for (int32_t i = 1; i <= bb.PostCount(); ++i)
        forv[bb.Post(i).MarkAfgr.MAF_ID] = bb.Post(i).MarkAfgr.MAF_FORVUDBGDN;
    // A crop without a record would read as 0 from the map, which matches neither expected value.
    EXPECT_EQ(forv[201], MissingFloat) << "pieces cannot become kg";
    EXPECT_DOUBLE_EQ(forv[202], 6500) << "hkg in kg";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second, "TBeregnBehov.LoadData: Enhed 0 og enhed 2 har ikke samme basisenhed");
}

} // namespace
} // namespace kv
