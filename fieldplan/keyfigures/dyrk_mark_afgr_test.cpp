/*
 * Checks the per-hectare costs, nutrients and N prognosis of field crops against a small property
 * built for the harvest year 2004. The fixture writes norms, four plots with one crop each and six
 * consumptions, and only then creates the engine. Each test asks the engine for a crop's record
 * and compares it with figures worked out by hand. Crop 101 carries the full case, 102 has no
 * area, 103 has no consumptions and 104 has a type the table does not know. A derived fixture
 * empties the prognosis norm before the same data is written.
 */
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"

#include <gtest/gtest.h>

#include "fieldplan/keyfigures/dyrk_func.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

class DyrkMarkAfgrTest : public test::KeyFigureDataTest {
protected:
    // The defaults describe a planned treatment of 10 ha with nothing priced, so each call names
    // just what its case is about.
    struct TForbrug {
        int32_t type;
        std::string ref;
        double maengde = MissingFloat;
        int32_t pris = MissingInt;
        int32_t timePris = MissingInt;
        double tid = MissingFloat;
        const char* registreret = "N";
        double areal = 10.0;
    };
    // A treatment of the crop in 2004 with one package and consumption (id + 2000).
    void PutForbrug(int32_t id, int32_t crop, const TForbrug& f) {
        // Treatment, package and consumption are tied together by number: for id 4 they are 4,
        // 1004 and 2004. Ids must therefore differ between calls, also across crops.
        auto bhd = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        bhd.BHD_ID = id;
        bhd.BHD_MARKAFGR_ID = crop;
        bhd.BHD_HOSTAAR = 2004;
        bhd.BHD_DATO = test::D(2004, 4, 1);
        bhd.BHD_AREAL = f.areal;
        PutFieldText(bhd.BHD_REGISTRERET, f.registreret);
        PutFieldText(bhd.BHD_EJENDOM_ID, "1234");
        PutMark(M_BEHANDLING, bhd);
        auto mfp = test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        mfp.MFP_ID = id + 1000;
        mfp.MFP_BEHANDLING_ID = id;
        mfp.MFP_HOSTAAR = 2004;
        mfp.MFP_FORBRUGSTYPENR = f.type;
        PutFieldText(mfp.MFP_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUGSPAKKE, mfp);
        auto mfb = test::NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        mfb.MFB_ID = id + 2000;
        mfb.MFB_FORBRUGSPAKKE_ID = id + 1000;
        mfb.MFB_HOSTAAR = 2004;
        mfb.MFB_LOBENR = 1;
        mfb.MFB_MAENGDE = f.maengde;
        mfb.MFB_PRISPRENHED = f.pris;
        mfb.MFB_TIMEPRIS = f.timePris;
        mfb.MFB_TID = f.tid;
        PutFieldText(mfb.MFB_FORBRUGSTYPEREF, f.ref);
        PutFieldText(mfb.MFB_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUG, mfb);
    }
    void PutFertiliser(int32_t normNr, int32_t unit, double n, double k) {
        // Only N and K are filled; P, Mg and S stay empty, which exercises the skipping of
        // contents that are not above zero.
        auto r = test::NullRec<fr::TRec_M_HANDGDN>(M_HANDGDN);
        test::OpenHead(r, normNr, 0, 'L', "QV", test::D(1990, 1, 1), test::D(2099, 12, 31));
        PutFieldText(r.HAG_TEKST, "NPK");
        r.HAG_ENHED_ID = unit;
        r.HAG_N_INDHOLD = n;
        r.HAG_K_INDHOLD = k;
        PutNorm(M_HANDGDN, r);
    }
    // The prognosis norm's N minimum of every soil-type group.
    int32_t prognosis = 45;
    // Data goes in before CreateAtE, and the host's year is set last because it needs the engine.
    void SetUp() override {
        KeyFigureDataTest::SetUp();
        // The base set-up may skip the test, and a skip does not leave this function by itself;
        // the return keeps the rest from running without data.
        if (IsSkipped())
            return;
        PutLoadBasics();
        auto area = test::NullRec<fr::TRec_M_STDOMRAADE>(M_STDOMRAADE);
        area.SOM_KOMMUNENR = 791;
        area.SOM_NORMTID = test::D(1990, 1, 1);
        area.SOM_SLUTTID = test::D(2099, 12, 31);
        area.SOM_PROG_OMRAADE = 1;
        PutNorm(M_STDOMRAADE, area);
        // A row for each group from 0 to 12 lets the prognosis be found whichever soil-type group
        // the plot gets.
        for (int32_t g = 0; g <= 12; ++g) {
            auto p = test::NullRec<fr::TRec_M_PROGNOSE_N_MIN>(M_PROGNOSE_N_MIN);
            p.PNM_NORMTID = test::D(1990, 1, 1);
            p.PNM_SLUTTID = test::D(2099, 12, 31);
            p.PNM_GRIDELEMENT = 1;
            p.PNM_JB_GRUPPE = g;
            p.PNM_PROG_N_MIN = prognosis;
            PutNorm(M_PROGNOSE_N_MIN, p);
        }
        auto hvede = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
        test::OpenHead(hvede, 10, 0, 'L', "QV", test::D(1990, 1, 1), test::D(2099, 12, 31));
        PutFieldText(hvede.SAF_NAVN, "Vinterhvede");
        PutFieldText(hvede.SAF_NPROGKORREKTION, "J");
        PutNorm(M_STDAFGR, hvede);
        // Unit 3 has another base unit than unit 1, so it cannot be converted to kg.
        PutUnit(1, 1, 1, "kg");
        PutUnit(3, 3, 1, "stk");
        PutFertiliser(300, 1, 21, 10);
        PutFertiliser(301, 3, 21, 10);
        for (int32_t n = 1; n <= 4; ++n) {
            // Plot 2 has zero hectares while its treatment keeps the default 10, which separates
            // the crop's area from the treated area.
            PutPlot(n, 2000, 2004, n == 2 ? 0.0 : 10.0);
            auto maa = test::NullRec<fr::TRec_M_MARKAAR>(M_MARKAAR);
            maa.MAA_MARK_ID = n;
            maa.MAA_HOSTAAR = 2004;
            maa.MAA_STATUS = 1;
            PutFieldText(maa.MAA_GDNPLAN, "J");
            PutFieldText(maa.MAA_EJENDOM_ID, "1234");
            PutMark(M_MARKAAR, maa);
            PutCrop(100 + n, n * 10, 1, 2004, Ref(10));
        }
        // Manure of the derived case on crops 101 and 102: 60, 18, 72, 4, 3 kg per ha.
        for (int32_t n : {1, 2}) {
            auto e = Event(50 + n, 2004, 0, test::D(2003, 9, 1), test::D(2003, 9, 1), "60");
            e.GHN_N = -1000;
            e.GHN_P = -200;
            e.GHN_K = -800;
            e.GHN_MG = -50;
            e.GHN_S = -30;
            PutEvent(e);
            // A type 40 consumption refers to its manure event by number, so the reference must
            // equal the event's id, 51 or 52.
            PutForbrug(n, 100 + n, {40, std::to_string(50 + n)});
        }
        // The only registered consumption; it is priced by the hour and therefore has neither
        // amount nor unit price.
        PutForbrug(3, 101, {5, "", MissingFloat, MissingInt, 25000, 2.0, "J"});
        PutForbrug(4, 101, {30, Ref(300), 100, 200});
        // Same contents as fertiliser 300 but in unit 3 and without a price, so it should add
        // neither nutrients nor cost.
        PutForbrug(5, 101, {30, Ref(301), 100});
        // Type 130 has no place in the type table, which makes the whole record of crop 104 fail.
        PutForbrug(6, 104, {130, ""});
        CreateAtE();
        engine->Host().SetAar(2004);
    }
};

TEST_F(DyrkMarkAfgrTest, CostsNutrientsAndThePrognosisOfACrop) {
    if (IsSkipped())
        return;
    const TDyrkMarkAfgrInfo& r = engine->nxDyrkMarkAfgr().Info(101);
    EXPECT_DOUBLE_EQ(r.Areal, 10);
    const TTreVaerdier& work = r.OmkPrType[static_cast<size_t>(ForbrugsTypeNrToEnum(5))];
    // The record holds values per hectare; multiplying by the area brings back the whole amount,
    // 25000 * 2 / 100 = 500.
    EXPECT_DOUBLE_EQ(work.Total * r.Areal, 500) << "25000 an hour for 2 hours";
    EXPECT_DOUBLE_EQ(work.Registreret * r.Areal, 500);
    EXPECT_DOUBLE_EQ(work.Planlagt, 0);
    const TTreVaerdier& fertiliser = r.OmkPrType[static_cast<size_t>(ForbrugsTypeNrToEnum(30))];
    EXPECT_DOUBLE_EQ(fertiliser.Planlagt * r.Areal, 100 * 10 * 200 / 100.0);
    // Kilograms on the treated 10 ha, so 60 per ha becomes 600.
    EXPECT_EQ(r.NaeringHusdyrGdn, (std::array<int32_t, 5>{600, 180, 720, 40, 30}));
    // 100 kg per ha on 10 ha is 1000 kg, of which 21 percent N is 210 and 10 percent K is 100.
    EXPECT_EQ(r.NaeringHandelsGdn, (std::array<int32_t, 5>{210, 0, 100, 0, 0}))
        << "only the fertiliser in kg";
    // Sum of both sources over 10 ha: N is (600 + 210) / 10 = 81 and K is (720 + 100) / 10 = 82.
    EXPECT_EQ(r.NaeringTotal, (std::array<int32_t, 5>{81, 18, 82, 4, 3}));
    EXPECT_DOUBLE_EQ(r.NPrognose, -45);
    EXPECT_EQ(engine->ntPrognosePrMarkAfgr().Value(101), -45);
    EXPECT_EQ(engine->ntGridNr().Value(2004), 14);
    // Info and the prognosis figure both asked for crop 101, so a second computation would have
    // logged the unit message twice.
    ASSERT_EQ(log.size(), 1u) << "computed once";
    EXPECT_EQ(log[0].second, "BeregnDyrkMarkAfgr: Enhed 3 og enhed 1 har ikke samme basisenhed");
}

class DyrkMarkAfgrEmptyPrognosisTest : public DyrkMarkAfgrTest {
protected:
    void SetUp() override {
        // Must precede the base set-up, which copies the value into the norm rows.
        prognosis = MissingInt;
        DyrkMarkAfgrTest::SetUp();
    }
};

// A norm row whose N minimum is empty gives no prognosis, never the missing integer negated.
TEST_F(DyrkMarkAfgrEmptyPrognosisTest, AnEmptyPrognosisNormGivesAMissingPrognosis) {
    if (IsSkipped())
        return;
    const TDyrkMarkAfgrInfo& r = engine->nxDyrkMarkAfgr().Info(101);
    EXPECT_EQ(r.NPrognose, MissingFloat);
    EXPECT_EQ(engine->ntPrognosePrMarkAfgr().Value(101), MissingInt);
}

TEST_F(DyrkMarkAfgrTest, NoAreaNoConsumptionsAndAnUnknownType) {
    if (IsSkipped())
        return;
    const TDyrkMarkAfgrInfo& none = engine->nxDyrkMarkAfgr().Info(103);
    // With 10 ha and nothing used the results are zero, not missing.
    EXPECT_EQ(none.NaeringTotal, (std::array<int32_t, 5>{}));
    EXPECT_DOUBLE_EQ(none.OmkPrType[0].Total, 0);
    EXPECT_DOUBLE_EQ(none.UdbytteVaerdi.Total, 0);

    const TDyrkMarkAfgrInfo& noArea = engine->nxDyrkMarkAfgr().Info(102);
    EXPECT_DOUBLE_EQ(noArea.Areal, 0);
    // Dividing by zero hectares is replaced by missing values, here also for types without any
    // cost.
    EXPECT_EQ(noArea.NaeringTotal[0], MissingInt);
    EXPECT_EQ(noArea.OmkPrType[0].Total, MissingFloat);
    EXPECT_EQ(noArea.MaskinOmkEgen.Total, MissingFloat);
    EXPECT_EQ(noArea.NaeringHusdyrGdn, (std::array<int32_t, 5>{600, 180, 720, 40, 30})) << "kilograms kept";

    // The second round shows that a failed computation leaves no record behind: the same crop has
    // to throw again.
    for (int round = 0; round < 2; ++round) {
        try {
            engine->nxDyrkMarkAfgr().Info(104);
            ADD_FAILURE() << "type 130";
        } catch (const EKvMissingData& e) {
            EXPECT_STREQ(e.what(), "Ukendt forbrugstype i DyrkFunc.ForbrugsTypeNrToEnum") << "nothing kept";
        }
    }
}

} // namespace
} // namespace kv
