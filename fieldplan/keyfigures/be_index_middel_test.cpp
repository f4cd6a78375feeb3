/*
 * Tests the plant-protection dose and the treatment index that TntBeIndexMiddel gives for a
 * consumption, using rows put into a test database. The rows form a chain: a consumption belongs
 * to a package, the package to a treatment, and the treatment to crop 10. Beside it stand norm
 * rows for the crop, the products, the date windows and the herbicide doses. Each test puts its
 * rows first, then calls CreateAtE and asks the engine for the figure. Value with only a year
 * gives the dose and leaves the index to BehandlingsIndeks, while Value with a filter gives the
 * index itself.
 */
#include "fieldplan/keyfigures/be_index_middel.h"

#include <gtest/gtest.h>

#include "datalayer/general/norm_reference.h"
#include "datalayer/odbc/odbc_statement.h"
#include "fieldplan/keyfigures/key_figure_data_fixture.h"

namespace kv {
namespace {

class BeIndexMiddelTest : public test::KeyFigureDataTest {
protected:
    // Standard crop 101 with plant-protection crop 5, which computes an index.
    void PutCropComputingBI() {
        auto saf = test::NullRec<fr::TRec_M_STDAFGR>(M_STDAFGR);
        test::OpenHead(saf, 101, 0, 'L', "QV");
        // This 5 ties the crop to its plant-protection crop. PutHerbicideDose writes the same
        // number in BIU_PCPAFGR_ID, so the two must change together.
        saf.SAF_PCPAFGR_ID = 5;
        PutNorm(M_STDAFGR, saf);
        auto pcp = test::NullRec<fr::TRec_M_PCPAFGR>(M_PCPAFGR);
        pcp.PCP_ID = 5;
        PutFieldText(pcp.PCP_BEREGNBI, "J");
        PutNorm(M_PCPAFGR, pcp);
    }
    void PutTreatment(int32_t id, int32_t crop, TDateRec date) {
        auto r = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        r.BHD_ID = id;
        r.BHD_MARKAFGR_ID = crop;
        r.BHD_HOSTAAR = 2004;
        r.BHD_DATO = date;
        PutFieldText(r.BHD_EJENDOM_ID, "1234");
        PutMark(M_BEHANDLING, r);
    }
    // The tests vary type and machine: type 50 gives dose and index, type 65 gives the dose but
    // logs that no index can be made, and machine "J" gives neither.
    void PutPackage(int32_t id, int32_t treatment, int32_t type, const char* machine = "N") {
        auto r = test::NullRec<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE);
        r.MFP_ID = id;
        r.MFP_BEHANDLING_ID = treatment;
        r.MFP_HOSTAAR = 2004;
        r.MFP_FORBRUGSTYPENR = type;
        PutFieldText(r.MFP_MASKINPAKKE, machine);
        PutFieldText(r.MFP_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUGSPAKKE, r);
    }
    void PutConsumption(int32_t id, int32_t package, const std::string& product, double amount) {
        auto r = test::NullRec<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG);
        r.MFB_ID = id;
        r.MFB_FORBRUGSPAKKE_ID = package;
        r.MFB_MARKAFGR_ID = 10;
        r.MFB_HOSTAAR = 2004;
        r.MFB_LOBENR = id;
        r.MFB_MAENGDE = amount;
        PutFieldText(r.MFB_FORBRUGSTYPEREF, product);
        PutFieldText(r.MFB_EJENDOM_ID, "1234");
        PutMark(M_MARKFORBRUG, r);
    }
    // With 4.0 and 3.0, maengde is the dose expected when no herbicide dose applies, and
    // anbMaengde is the amount that stands in for a consumption of NormFloat.
    void PutProduct(int32_t normNr, int32_t dosingType, double maengde, double anbMaengde) {
        auto r = test::NullRec<fr::TRec_M_MIDDELHANDNAVN>(M_MIDDELHANDNAVN);
        test::OpenHead(r, normNr, 0, 'L', "QV");
        r.MHN_MAENGDE = maengde;
        r.MHN_ANBMAENGDE = anbMaengde;
        r.MHN_MIDDELGRUPPENR = 10;
        r.MHN_DOSERINGSTYPE = dosingType;
        PutNorm(M_MIDDELHANDNAVN, r);
    }
    // The window ends are month times 100 plus day, so 415 is 15 April. MissingInt in both makes
    // an undated row.
    void PutSpec(int32_t type, int32_t from, int32_t to, int32_t problem) {
        auto r = test::NullRec<fr::TRec_M_BIHSPEC>(M_BIHSPEC);
        r.BHS_NORMDOSISTYPE = type;
        r.BHS_DATOFRA = from;
        r.BHS_DATOTIL = to;
        r.BHS_SPTRNR_PROBL_ID = problem;
        PutNorm(M_BIHSPEC, r);
    }
    void PutHerbicideDose(const std::string& product, int32_t problem, double dose) {
        auto r = test::NullRec<fr::TRec_M_BI_UKRUDT>(M_BI_UKRUDT);
        PutFieldText(r.BIU_MIDDELHANDNAVNREF, product);
        r.BIU_MIDDELHANDNAVNTID = test::D(2000, 1, 1);
        r.BIU_PCPAFGR_ID = 5;
        r.BIU_SPRTID_ID = problem;
        r.BIU_BIDOS = dose;
        PutNorm(M_BI_UKRUDT, r);
    }
};

TEST_F(BeIndexMiddelTest, DoseAndIndexOfEachKindOfConsumption) {
    if (IsSkipped())
        return;
    const std::string crop = MakeNormRef(101, 0, 'L', "QV");
    const std::string p1 = MakeNormRef(501, 0, 'L', "QV");
    const std::string p9 = MakeNormRef(509, 0, 'L', "QV");
    PutCropComputingBI();
    PutProduct(501, 1, 4.0, 3.0);
    PutProduct(509, 9, 4.0, 3.0);
    // The undated row's problem comes before the dated one's.
    PutSpec(1, 401, 1231, 8);
    PutSpec(1, MissingInt, MissingInt, 7);
    PutHerbicideDose(p1, 7, 2.5);
    PutHerbicideDose(p1, 8, 1.0);
    PutSubField(1, 1, 1, 2000, MissingInt);
    PutSubFieldYear(1, 2004, 1.0);
    PutCrop(10, 1, 1, 2004, crop);
    PutTreatment(100, 10, test::D(2004, 5, 10));
    PutPackage(200, 100, 50);
    PutPackage(201, 100, 65);
    PutPackage(202, 100, 50, "J");
    PutConsumption(300, 200, p1, 2.0);
    PutConsumption(301, 201, p1, 2.0);
    PutConsumption(302, 202, p1, 2.0);
    PutConsumption(303, 200, p9, 2.0);
    PutConsumption(304, 200, p1, NormFloat);
    CreateAtE();

    TntBeIndexMiddel& figure = engine->ntBeIndexMiddel();
    EXPECT_EQ(&engine->ntBeIndexMiddel(), &figure);
    // Consumption 300 uses 2.0 against the dose 2.5 of problem 7, so its index is 0.8. For 304 the
    // amount is NormFloat, the product's 3.0 takes its place, and 3.0 / 2.5 gives 1.2. Consumption
    // 303 differs from 300 in its product, whose dosing type 9 leaves both figures missing.
    const struct {
        int32_t forbrug;
        double dose;
        double index;
        const char* logged;
    } cases[] = {
        {300, 2.5, 0.8, nullptr},
        {304, 2.5, 1.2, nullptr},
        {301, 4.0, MissingFloat, "ntBeIndexMiddel: Kan ikke beregnes for anvendelse 65"},
        {302, MissingFloat, MissingFloat, nullptr},
        {303, MissingFloat, MissingFloat, nullptr},
        {999, MissingFloat, MissingFloat, "ntBeIndexMiddel: Forbrug ID 999 Høstår 2004 ikke fundet"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count of one below means one line from this case.
        log.clear();
        EXPECT_DOUBLE_EQ(figure.Value(c.forbrug, 2004), c.dose) << c.forbrug;
        // Read after Value because the index belongs to the consumption Value was last asked
        // about.
        EXPECT_DOUBLE_EQ(figure.BehandlingsIndeks(), c.index) << c.forbrug;
        if (c.logged) {
            ASSERT_EQ(log.size(), 1u) << c.forbrug;
            EXPECT_EQ(log[0].second, c.logged);
        } else {
            EXPECT_TRUE(log.empty()) << c.forbrug << ": " << (log.empty() ? "" : log[0].second);
        }
    }
    EXPECT_EQ(figure.Value(300, 0), MissingFloat) << "no year, nothing";
}

TEST_F(BeIndexMiddelTest, ADateWindowHoldsItsEndsAndTheFilterRefusesByRegistration) {
    if (IsSkipped())
        return;
    const std::string p1 = MakeNormRef(501, 0, 'L', "QV");
    PutCropComputingBI();
    PutProduct(501, 1, 4.0, 3.0);
    PutSpec(1, 301, 415, 8);
    PutHerbicideDose(p1, 8, 1.0);
    PutSubField(1, 1, 1, 2000, MissingInt);
    PutSubFieldYear(1, 2004, 1.0);
    PutCrop(10, 1, 1, 2004, MakeNormRef(101, 0, 'L', "QV"));
    // 15 March of the harvest year has the key 315, inside 301-415; of the year before -9685.
    PutTreatment(100, 10, test::D(2004, 3, 15));
    PutTreatment(101, 10, test::D(2003, 3, 15));
    PutPackage(200, 100, 50);
    PutPackage(201, 101, 50);
    PutConsumption(300, 200, p1, 2.0);
    PutConsumption(301, 201, p1, 2.0);
    {
        // The update comes before CreateAtE and marks treatment 100 as registered; treatment 101
        // is left to count as planned.
        ODBCSTMT stmt(*connections->MarkdbConn);
        stmt.SQLExecDirect("update M_BEHANDLING set BHD_REGISTRERET = 'J' where BHD_ID = 100");
        ASSERT_TRUE(stmt.Succeeded());
    }
    CreateAtE();
    TntBeIndexMiddel& figure = engine->ntBeIndexMiddel();
    // Consumption 300 falls inside the window and takes the dose 1.0 of problem 8. Consumption 301
    // falls outside it and gets the product's own 4.0.
    EXPECT_DOUBLE_EQ(figure.Value(300, 2004), 1.0);
    EXPECT_DOUBLE_EQ(figure.Value(301, 2004), 4.0);
    // The filter overload returns the index: 2.0 used against a dose of 1.0 is 2.0.
    EXPECT_DOUBLE_EQ(figure.Value(300, TBehandlingsFilter::Alle, 2004), 2.0);
    EXPECT_DOUBLE_EQ(figure.Value(300, TBehandlingsFilter::Registrerede, 2004), 2.0);
    EXPECT_TRUE(IsMissingFloat(figure.Value(300, TBehandlingsFilter::Planlagte, 2004)));
    // A consumption refused by the filter leaves the figure dirty; the next one that passes, with
    // 2.0 / 4.0 = 0.5, makes it clean again.
    EXPECT_TRUE(figure.IsDirty());
    EXPECT_DOUBLE_EQ(figure.Value(301, TBehandlingsFilter::Planlagte, 2004), 0.5);
    EXPECT_FALSE(figure.IsDirty());
    EXPECT_TRUE(IsMissingFloat(figure.Value(301, TBehandlingsFilter::Registrerede, 2004)));
}

} // namespace
} // namespace kv
