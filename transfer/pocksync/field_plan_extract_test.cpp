// The field phase on member 1234's demo field database, read back from the template copy.
#include "transfer/pocksync/field_plan_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "transfer/pocksync/sync_base_test_support.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_error.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Each test works on its own copy of the template kvMarkPDA.mdb, held open in target, after
// changing the field and norm databases with Exec. RunPhase fills the copy, Rows reads it back by
// path, and the log lines are collected in extractionLog.
class FieldPlanExtract : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        AddProperty();
        fs::copy_file(fs::path(KV_HANDHELD_TEMPLATE_DIR) / "kvMarkPDA.mdb", Extract());
        std::string error;
        ASSERT_TRUE(target.Open(Extract(), error, true)) << error;
    }
    fs::path Extract() const { return Ejendom() / "1234" / "Zuzi" / "kvMarkPDA.mdb"; }
    // Runs the field phase's steps over the years.
    std::string RunPhase(int first, int last) {
        // The extractor lives only for this call, so its destructor detaches both databases before
        // the test reads the results.
        TFieldPlanExtract extract(target, FieldDatabase(), NormDatabase(), addLog);
        extract.ExtractMarkPlan("1234", first, last);
        extract.ExtractSorter(first, last);
        extract.ExtractDyrkningsplan(first, last);
        extract.ExtractGdnLager(first, last);
        extract.ExtractBM(first, last);
        std::string normSaet;
        EXPECT_TRUE(extract.ExtractAdmTabeller(normSaet));
        return normSaet;
    }
    // coalesce shows a crop without seed lines as an empty variety instead of NULL.
    std::string Plan() const {
        return Rows(Extract(),
                    "SELECT Id, Hostaar, Marknr, Delmarknr, Afgroede, coalesce(sort, ''), MarkNedlagt, "
                    "DmkNedlagt, Status, Navn, Forfrugt FROM MarkPlan ORDER BY Id");
    }

    TSyncDatabase target;
    std::vector<std::string> extractionLog;
    const TFieldPlanExtract::TAddLog addLog = [this](const std::string& line) {
        extractionLog.push_back(line);
    };
};

TEST_F(FieldPlanExtract, TheCropsOfTheLinkYearsGetTheirNamesFieldsAndVarieties) {
    // Number 500, part 0, level L and source QV are the parts of the reference '   500  0LQV' set
    // below; the blanks around Tokyo must be trimmed away.
    Exec(NormDatabase(),
         "INSERT INTO M_SORTER (SOR_NORMNR, SOR_PARTINR, SOR_NIVEAU, SOR_NORMTID, SOR_SLUTTID, "
         "SOR_KILDE, SOR_TEKST) VALUES (500, 0, 'L', '2000-01-01', '1901-01-01', 'QV', ' Tokyo ')");
    // Both 2004 crops are given id 1, term 1 as their previous crop, which is the crop of 2003, so
    // they expect its name Vårbyg. Crop 3's reference reads as number 12, part 3, level E and
    // source QVQVQVQV, so its name must come from the field database.
    Exec(FieldDatabase(),
         "UPDATE M_MARK SET MAR_NEDLAGT = -1; UPDATE M_DELMARK SET DMK_NEDLAGT = 0;"
         "UPDATE M_DELMARKAAR SET DMA_NAVN = ' Ærø ', DMA_FORFRUGT_ID = 1, DMA_FORFRUGT_TERMIN = 1 "
         "WHERE DMA_HOSTAAR = 2004;"
         // The crop of 2003 has one seed line, crop 2 two of one variety, crop 3 none.
         "UPDATE M_MARKFORBRUGSPAKKE SET MFP_FORBRUGSTYPENR = 20;"
         "UPDATE M_MARKFORBRUG SET MFB_FORBRUGSTYPEREF = '   500  0LQV';"
         // An own norm of the property for crop 3.
         "INSERT INTO M_STDAFGR (SAF_NORMNR, SAF_PARTINR, SAF_NIVEAU, SAF_NORMTID, SAF_SLUTTID, SAF_KILDE, "
         "SAF_SOGETEKST) VALUES (12, 3, 'E', '2004-01-01', '1901-01-01', 'QVQVQVQV', 'Egen kløver');"
         "UPDATE M_MARKAFGR SET MAF_STDAFGRREF = '    12  3EQVQVQVQV' WHERE MAF_ID = 3");
    EXPECT_EQ(RunPhase(2003, 2004), "ABC03   ");
    EXPECT_EQ(Plan(), "1,2003,1,1,Vårbyg,Tokyo,99999,0,1,Bag gården,|"
                      "2,2004,1,1,Vinterhvede,Sortblanding,99999,0,1,Ærø,Vårbyg|"
                      "3,2004,1,1,Egen kløver,,99999,0,1,Ærø,Vårbyg")
        << "field closing -1 is 99999, 0 stays; the 2004 crops follow the 2003 crop";
    EXPECT_EQ(extractionLog, std::vector<std::string>{});
}

TEST_F(FieldPlanExtract, ACropWithoutItsNormIsAnErrorLineAndAClosedFieldYearSendsNothing) {
    // Crop 1 gets a number without a norm and crop 3 an empty reference; both must end as not
    // found. Crop 4 has status 3 in its field's 2005 row, which drops that crop but not those of
    // 2003 and 2004, as a later year row is not used for them.
    Exec(FieldDatabase(),
         "UPDATE M_MARKAFGR SET MAF_STDAFGRREF = '    99  0LQV' WHERE MAF_ID = 1;"
         "UPDATE M_MARKAFGR SET MAF_STDAFGRREF = '' WHERE MAF_ID = 3;"
         "INSERT INTO M_DELMARKAAR (DMA_DELMARK_ID, DMA_HOSTAAR, DMA_NAVN) VALUES (1, 2005, 'x');"
         "INSERT INTO M_MARKAFGR (MAF_ID, MAF_DELMARK_ID, MAF_TERMIN, MAF_HOSTAAR, "
         "MAF_STDAFGRREF) VALUES (4, 1, 1, 2005, '    10  0LQV');"
         "INSERT INTO M_MARKAAR (MAA_MARK_ID, MAA_HOSTAAR, MAA_STATUS) VALUES (1, 2005, 3)");
    RunPhase(2003, 2005);
    EXPECT_EQ(Rows(Extract(), "SELECT Id, Afgroede FROM MarkPlan ORDER BY Id"),
              "1,(Findes ikke)|2,Vinterhvede|3,(Findes ikke)")
        << "the field's latest year row, 2005, has status 3";
    EXPECT_EQ(extractionLog,
              (std::vector<std::string>{"Fejl: 1234: Afgrøde ikke fundet i norm for mark 1-1 Høstår:2003",
                                        "Fejl: 1234: Afgrøde ikke fundet i norm for mark 1-1 Høstår:2004"}));
}

TEST_F(FieldPlanExtract, TreatmentsPackagesAndLinesOfTheLinkYearsAreCopiedWhole) {
    // The doubled quotes are SQL for single ones, so the comment keeps its inner quotes and loses
    // only the outer blanks. Consumption 3 has a comment of three blanks, which must arrive as
    // one.
    Exec(FieldDatabase(),
         "UPDATE M_BEHANDLING SET BHD_KOMMENTAR = '  Sprøjtet ''ved'' skel  ' WHERE BHD_ID = 2;"
         "UPDATE M_MARKFORBRUG SET MFB_KOMMENTAR = '   ' WHERE MFB_ID = 3");
    RunPhase(2004, 2004);
    EXPECT_EQ(Rows(Extract(), "SELECT Bhd_id, Bhd_HostAar, Bhd_Dato, Bhd_Optid, Bhd_Kommentar, Bhd_PDA FROM "
                              "Behandling ORDER BY 1"),
              "2,2004,2004-04-12,2004-01-05 08:00:00.000,Sprøjtet 'ved' skel,0|"
              "3,2004,2004-05-02,2004-01-05 08:00:00.000, ,0");
    EXPECT_EQ(Rows(Extract(), "SELECT Mfp_id, Mfp_PDA FROM MarkForbrugsPakke ORDER BY 1"), "2,0|3,0");
    EXPECT_EQ(
        Rows(Extract(), "SELECT Mfb_id, Mfb_Maengde, Mfb_Kommentar, Mfb_PDA FROM MarkForbrug ORDER BY 1"),
        "2,150.0, ,0|3,80.0, ,0|4,6.0, ,0");
}

TEST_F(FieldPlanExtract, StoresAndMachinesInUseInALinkYearAreSentWithTheirDates) {
    // Store 3 opens after 2005 and store 4 closed in 2002, so neither is sent. Store 5 has a
    // negative opening year and goes with a NULL start. Store 1, opened for harvest 2003, is dated
    // from 2002-08-01.
    Exec(FieldDatabase(),
         "INSERT INTO M_GDNLAGER (GLG_ID, GLG_EJENDOM_ID, GLG_OPRETTET, GLG_NEDLAGT, GLG_NAVN) VALUES "
         "(1, '1234', 2003, -1, ' Gylle '), (2, '1234', 2001, 2005, 'Møg'), (3, '1234', 2006, -1, 'Ny'),"
         "(4, '1234', 1999, 2002, 'Gammel'), (5, '1234', -1, 2004, 'Ukendt start');"
         "INSERT INTO M_BMPRODSAET (PRS_ID, PRS_NAVN, PRS_ANVENDESTIL) VALUES (7, ' Traktor ', 2);"
         "INSERT INTO M_BMAKTIV (AKT_ID, AKT_DATOFRA, AKT_DATOTIL) VALUES (1, '2000-03-01', '1901-01-01'),"
         "(2, '2000-03-01', '2002-07-31'), (3, '2000-03-01', '2002-08-01'), (4, '2005-08-02', '1901-01-01');"
         "INSERT INTO M_BMPRODSAETAKTIV (PAK_PRODSAET_ID, PAK_AKTIV_ID, PAK_LOBENR) VALUES (7, 1, 1), (7, 2, "
         "2),"
         "(7, 3, 3), (7, 4, 4)");
    RunPhase(2003, 2005);
    EXPECT_EQ(
        Rows(Extract(), "SELECT * FROM GdnLager ORDER BY ID"),
        "1,1234,2002-08-01,9999-12-31,Gylle|2,1234,2000-08-01,2005-07-31,Møg|5,1234,NULL,2004-07-31,Ukendt "
        "start");
    // Asset 3 ended on 2002-08-01, one day after the limit for harvest 2003, and so is still sent.
    EXPECT_EQ(Rows(Extract(), "SELECT * FROM BM ORDER BY LobeNr"),
              "P7A1,Traktor,1,2,2000-03-01,9999-12-31|P7A3,Traktor,3,2,2000-03-01,2002-08-01")
        << "asset 2 ended the summer before the first year, asset 4 starts after the last";
}

TEST_F(FieldPlanExtract, NoYearsInTheLinkAreErrorsAndSendNoPlan) {
    // The last year lies before the first, so YearList returns nothing and the steps by year stop
    // before their SQL.
    RunPhase(2005, 2004);
    EXPECT_EQ(Rows(Extract(), "SELECT count(*) FROM MarkPlan"), "0");
    EXPECT_EQ(Rows(Extract(), "SELECT count(*) FROM Behandling"), "0");
    EXPECT_EQ(Rows(Extract(), "SELECT count(*) FROM GdnLager"), "0");
    EXPECT_EQ(Rows(Extract(), "SELECT count(*) FROM M_AdmEjdData"), "1")
        << "the administrative rows have no year";
    ASSERT_EQ(extractionLog.size(), 5u) << "one line from each step that reads by year";
    EXPECT_EQ(extractionLog[0], "Fejl: Ingen høstår fra 2005 til 2004");
}

TEST_F(FieldPlanExtract, AFailingCopyIsLoggedAndTheOthersGoOn) {
    Exec(FieldDatabase(), "DROP TABLE M_BEHANDLING; DROP TABLE M_ADMEJDDATA2");
    // Built directly, as RunPhase expects ExtractAdmTabeller to succeed.
    TFieldPlanExtract extract(target, FieldDatabase(), NormDatabase(), addLog);
    // Only the first of the three copies fails here; packages and consumptions have their own
    // transactions.
    extract.ExtractDyrkningsplan(2003, 2004);
    // The old text must be replaced: the norm set is read from the first administrative table,
    // whose copy succeeds, although the call returns false for the second.
    std::string normSaet = "old";
    EXPECT_FALSE(extract.ExtractAdmTabeller(normSaet));
    EXPECT_EQ(normSaet, "ABC03   ");
    ASSERT_EQ(extractionLog.size(), 2u);
    EXPECT_NE(extractionLog[0].find("M_BEHANDLING"), std::string::npos) << extractionLog[0];
    EXPECT_EQ(Rows(Extract(), "SELECT count(*) FROM MarkForbrug"), "4");
    EXPECT_EQ(Rows(Extract(), "SELECT count(*) FROM M_Normsaet"), "1");

    // The missing file is found before any ATTACH is tried, so the names ejd and norm, still held
    // by extract, do not clash.
    EXPECT_THROW(TFieldPlanExtract(target, Ejendom() / "9999" / "markdb.mdb", NormDatabase(), addLog),
                 EKvUtilError);
}

} // namespace
} // namespace kv::pocksync
