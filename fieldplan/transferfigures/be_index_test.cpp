// The treatment index of a crop and of the property: shares of the treated area, the couch-grass
// and wild-oat parts kept apart, crops that compute no index, and the treatment filter.
#include "fieldplan/transferfigures/be_index.h"

#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "datalayer/odbc/odbc_statement.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {
namespace {

using test::D;

// Runs the two treatment-index figures against a small database of one field in harvest year 2004
// and compares the results with sums that can be done by hand. SetUp lays down what the tests
// share: two standard crops, two herbicides and the field. Each test then adds sub-fields, crops
// and treatments, calls CreateAtE, and asks through Crop and Property, which go to the figures
// held in the fixture. Rows therefore have to be put before CreateAtE and questions asked after
// it. The numbers rest on a dose of 1.0 against a norm of 2.0 over 5 ha.
class BeIndexTest : public test::KeyFigureDataTest {
protected:
    void SetUp() override {
        KeyFigureDataTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested again
        // here before the engine is used.
        if (IsSkipped())
            return;
        figures = std::make_unique<TTransferKeyFigures>(*engine);
        // Standard crop 101 computes an index (plant-protection crop 5), 102 does not (6).
        for (auto [norm, pcpId, beregn] : {std::tuple{101, 5, "J"}, std::tuple{102, 6, "N"}}) {
            auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
            test::OpenHead(saf, norm, 0, 'L', "QV");
            // The standard crop only points to its plant-protection crop; the J or N that decides
            // whether an index is computed sits on that second record.
            saf.SAF_PCPAFGR_ID = pcpId;
            PutFieldText(saf.SAF_SOGETEKST, norm == 101 ? "Vårbyg" : "Kartofler");
            PutNorm(M_STDAFGR, saf);
            auto pcp = test::NullRec<fr::TRec_M_PCPAFGR>(M_PCPAFGR);
            pcp.PCP_ID = pcpId;
            PutFieldText(pcp.PCP_BEREGNBI, beregn);
            PutNorm(M_PCPAFGR, pcp);
        }
        PutProduct(501, 0);
        PutProduct(505, 5);
        PutField(1, 1);
        PutFieldYear(1, 2004);
    }
    // This also runs after a skipped SetUp, when figures is still null and reset does nothing. The
    // figures were built on the engine, so they go before the base fixture is torn down.
    void TearDown() override {
        FreeDBBuffers();
        figures.reset();
        KeyFigureDataTest::TearDown();
    }
    // A herbicide of BI dose 2.0 a hectare.
    void PutProduct(int32_t normNr, int32_t dosingType) {
        auto r = test::NullRec<fr::TRec_M_MIDDELHANDNAVN>(M_MIDDELHANDNAVN);
        test::OpenHead(r, normNr, 0, 'L', "QV");
        r.MHN_MAENGDE = 2.0;
        r.MHN_MIDDELGRUPPENR = 10;
        // The dosing type is the only difference between products 501 (0) and 505 (5), so it alone
        // moves 505 from the weeds to the couch-grass part.
        r.MHN_DOSERINGSTYPE = dosingType;
        PutNorm(M_MIDDELHANDNAVN, r);
    }
    // An area above 0 creates the sub-field with its 2004 area before the crop. Pass 0 to put a
    // further crop, with another term, on a sub-field that already exists.
    void PutCropOn(int32_t subField, double area, int32_t crop, int32_t stdNorm, int32_t term = 1) {
        if (area > 0) {
            PutSubField(subField, 1, subField, 2000, MissingInt);
            PutSubFieldYear(subField, 2004, area);
        }
        PutCrop(crop, subField, term, 2004, MakeNormRef(stdNorm, 0, 'L', "QV"));
    }
    // 1.0 a hectare of product on 5 ha, consumption id + 2000, package id + 1000.
    void PutHerbicide(int32_t id, int32_t crop, int32_t product) {
        PutTreatment(id, crop, 2004, D(2004, 5, 1), 5.0, 50, MakeNormRef(product, 0, 'L', "QV"), 0, 1.0);
    }
    // The package is the treatment's id + 1000, so problem 995 on package 1001 marks treatment 1
    // and no other. The harvest year is part of the reference and has to be the treatment's.
    void PutProblem(int32_t package, int32_t problemNorm) {
        auto r = test::NullRec<fr::TRec_M_PROBLEM>(M_PROBLEM);
        r.PRB_FORBRUGSPAKKE_ID = package;
        r.PRB_HOSTAAR = 2004;
        PutFieldText(r.PRB_PROBLEMTYPEREF, MakeNormRef(problemNorm, 0, 'L', "QV"));
        PutFieldText(r.PRB_EJENDOM_ID, "1234");
        PutMark(M_PROBLEM, r);
    }
    TntBeIndexAfgrResult Crop(int32_t crop, TBehandlingsFilter filter = TBehandlingsFilter::Alle) {
        return figures->ntBeIndexMarkAfgr().Value(crop, filter, 2004);
    }
    TntBeIndexAfgrResult Property(TBehandlingsFilter filter = TBehandlingsFilter::Alle) {
        return figures->ntBeIndexEjendom().Value(filter, 2004);
    }

    std::unique_ptr<TTransferKeyFigures> figures;
};

// Product index 1.0 / 2.0 = 0.5; treated share 5 / 10 ha, so crop 10 gets 0.25. For the property,
// 0.25 * 10 ha over 10 + 30 ha gives 0.0625.
TEST_F(BeIndexTest, AConsumptionCountsByItsTreatedShareAndCropsByTheirArea) {
    if (IsSkipped())
        return;
    PutCropOn(1, 10, 10, 101);
    PutCropOn(2, 30, 20, 101);
    PutHerbicide(1, 10, 501);
    CreateAtE();
    EXPECT_DOUBLE_EQ(figures->ntBeIndexMiddel().Value(2001, TBehandlingsFilter::Alle, 2004), 0.5);
    const TntBeIndexAfgrResult crop = Crop(10);
    EXPECT_EQ(crop.AfgrNavn, "Vårbyg");
    EXPECT_DOUBLE_EQ(crop.BIUkrudt, 0.25);
    EXPECT_DOUBLE_EQ(crop.BITotal, 0.25);
    EXPECT_DOUBLE_EQ(crop.Areal, 10);
    EXPECT_EQ(crop.BISkadedyr, 0);
    // An untreated crop has index 0, not missing, and so its 30 ha still dilute the property's
    // figure.
    const TntBeIndexAfgrResult clean = Crop(20);
    EXPECT_EQ(clean.BITotal, 0);
    EXPECT_DOUBLE_EQ(clean.Areal, 30);
    const TntBeIndexAfgrResult property = Property();
    EXPECT_EQ(property.AfgrNavn, "Ejendom");
    EXPECT_DOUBLE_EQ(property.BIUkrudt, 0.0625);
    EXPECT_DOUBLE_EQ(property.BITotal, 0.0625);
    EXPECT_DOUBLE_EQ(property.Areal, 40);
    // The same question is answered from the figure.
    const int32_t stamp = figures->ntBeIndexEjendom().GetChangeStamp();
    Property();
    // An unchanged stamp shows that the second, identical question did not recompute the figure.
    EXPECT_EQ(figures->ntBeIndexEjendom().GetChangeStamp(), stamp);
}

// Both treatments give 0.5 * 5 / 10 = 0.25, each to its own part: treatment 1 through its problem
// reference, treatment 2 through its product's dosing type. Weeds and total are expected as 0, not
// missing, since the crop does compute an index.
TEST_F(BeIndexTest, WildOatAndCouchGrassStayOutOfTheWeedsAndTheTotal) {
    if (IsSkipped())
        return;
    PutCropOn(1, 10, 10, 101);
    PutHerbicide(1, 10, 501);
    PutProblem(1001, 995);
    PutHerbicide(2, 10, 505);
    CreateAtE();
    const TntBeIndexAfgrResult crop = Crop(10);
    EXPECT_DOUBLE_EQ(crop.BIFlyvehavre, 0.25);
    EXPECT_DOUBLE_EQ(crop.BIKvik, 0.25);
    EXPECT_EQ(crop.BIUkrudt, 0);
    EXPECT_EQ(crop.BITotal, 0);
    const TntBeIndexAfgrResult property = Property();
    EXPECT_DOUBLE_EQ(property.BIFlyvehavre, 0.25);
    EXPECT_DOUBLE_EQ(property.BIKvik, 0.25);
    EXPECT_EQ(property.BITotal, 0);
}

// Crop 30 is treated just like crop 10, but its plant-protection crop says N. Were its 20 ha
// counted, the property would show 0.25 * 10 / 30, about 0.083, instead of 0.25 over 10 ha.
TEST_F(BeIndexTest, ACropThatComputesNoIndexIsMissingAndLeftOutOfTheArea) {
    if (IsSkipped())
        return;
    PutCropOn(1, 10, 10, 101);
    PutHerbicide(1, 10, 501);
    PutCropOn(3, 20, 30, 102);
    PutHerbicide(3, 30, 501);
    CreateAtE();
    const TntBeIndexAfgrResult potatoes = Crop(30);
    // The name is filled in even though every number is missing; with year 0 further down the name
    // is empty as well.
    EXPECT_EQ(potatoes.AfgrNavn, "Kartofler");
    for (double v : {potatoes.BITotal, potatoes.BIUkrudt, potatoes.BISkadedyr, potatoes.BISygdomme,
                     potatoes.BIVaekstreg, potatoes.Areal, potatoes.BIKvik, potatoes.BIFlyvehavre})
        EXPECT_TRUE(IsMissingFloat(v));
    const TntBeIndexAfgrResult property = Property();
    EXPECT_DOUBLE_EQ(property.Areal, 10);
    EXPECT_DOUBLE_EQ(property.BIUkrudt, 0.25);
    // No year, nothing.
    const TntBeIndexAfgrResult none = figures->ntBeIndexMarkAfgr().Value(10, TBehandlingsFilter::Alle, 0);
    EXPECT_TRUE(none.AfgrNavn.empty());
    EXPECT_TRUE(IsMissingFloat(none.BITotal));
}

// Crops 10 and 11 share sub-field 1, and both are treated. All treatments are then turned into
// registered ones, so the planned filter must find nothing and the registered filter must find
// them.
TEST_F(BeIndexTest, TwoCropsOfOneSubFieldCountItsAreaOnceAndTheFilterDecidesWhatCounts) {
    if (IsSkipped())
        return;
    PutCropOn(1, 10, 10, 101, 1);
    PutCropOn(1, 0, 11, 101, 2);
    PutHerbicide(1, 10, 501);
    PutHerbicide(2, 11, 501);
    {
        // The block ends the statement's life before CreateAtE runs. The update has no where
        // clause and so reaches both treatments.
        ODBCSTMT stmt(*connections->MarkdbConn);
        stmt.SQLExecDirect("update M_BEHANDLING set BHD_REGISTRERET = 'J'");
        ASSERT_TRUE(stmt.Succeeded());
    }
    CreateAtE();
    TntBeIndexMiddel& product = figures->ntBeIndexMiddel();
    EXPECT_TRUE(IsMissingFloat(product.Value(2001, TBehandlingsFilter::Planlagte, 2004)));
    // The refusal must not be kept as an answer: the figure stays dirty, and the next question,
    // with the registered filter, gets 0.5.
    EXPECT_TRUE(product.IsDirty()) << "a refused treatment is asked again";
    EXPECT_DOUBLE_EQ(product.Value(2001, TBehandlingsFilter::Registrerede, 2004), 0.5);

    const TntBeIndexAfgrResult planned = Crop(10, TBehandlingsFilter::Planlagte);
    // A treatment refused by the filter adds nothing to the crop; its missing product index does
    // not make the crop's sum missing, and the area stays 10 ha.
    EXPECT_EQ(planned.BIUkrudt, 0);
    EXPECT_DOUBLE_EQ(planned.Areal, 10);
    const TntBeIndexAfgrResult plannedProperty = Property(TBehandlingsFilter::Planlagte);
    EXPECT_DOUBLE_EQ(plannedProperty.Areal, 10);
    EXPECT_EQ(plannedProperty.BITotal, 0);

    const TntBeIndexAfgrResult all = Property(TBehandlingsFilter::Alle);
    EXPECT_DOUBLE_EQ(all.Areal, 10);
    // Each crop's 0.25 weighted by the sub-field's 10 ha, over the 10 ha counted once.
    EXPECT_DOUBLE_EQ(all.BIUkrudt, 0.5);
}

} // namespace
} // namespace kv
