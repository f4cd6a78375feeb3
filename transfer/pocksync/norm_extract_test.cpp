// The norm phase on the demo norm set, member 1234's own norms and a closed-norm file of the
// test's own, read back from the norm template copy.
#include "transfer/pocksync/norm_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "transfer/pocksync/sync_base_test_support.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_error.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Runs the extraction steps against real SQLite files and compares the rows they leave with
// literal texts. The fixture copies the built templates, loads this closed-norm text through the
// data module and opens the norm copy as target. Each test then adds its own norms to the source
// databases, makes a TNormExtract and calls the steps in an order that respects their
// dependencies. Results are read back by file path, and messages are collected in extractionLog.
const char* const ClosedNormFile =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><MARKDB><M_ENHEDER>"
    "<ENH>\r\n<ID>5</ID>\r\n<BETEGNELSE> hkg "
    "</BETEGNELSE>\r\n<BASISENHED_ID>2</BASISENHED_ID>\r\n<FAKTOR>100</FAKTOR>"
    "\r\n<ENHANVTIL>1</ENHANVTIL>\r\n</ENH>\r\n"
    "<ENH>\r\n<ID>150</ID>\r\n<BETEGNELSE>ton</BETEGNELSE>\r\n<ENHANVTIL>1</ENHANVTIL>\r\n</ENH>\r\n"
    "</M_ENHEDER><M_FASTETEKSTER>"
    "<FTK>\r\n<TEKSTGRUPPE>5</TEKSTGRUPPE>\r\n<TEKSTNR>1002</TEKSTNR>\r\n<TEKST> (egen) "
    "</TEKST>\r\n</FTK>\r\n"
    "<FTK>\r\n<TEKSTGRUPPE>18</TEKSTGRUPPE>\r\n<TEKSTNR>1</TEKSTNR>\r\n<TEKST>Planteavl</TEKST>\r\n</FTK>\r\n"
    "</M_FASTETEKSTER><M_UDBTYPE>"
    "<UDB>\r\n<NORMNR>20</NORMNR>\r\n<NORMTID>36526</NORMTID>\r\n<SLUTTID>0</SLUTTID>\r\n<NAVN>Kerne "
    "</NAVN>\r\n"
    "<ENHED_ID>5</ENHED_ID>\r\n</UDB>\r\n"
    "<UDB>\r\n<NORMNR>29</NORMNR>\r\n<NORMTID>36526</NORMTID>\r\n<NAVN>Halm</NAVN>\r\n</UDB>\r\n"
    "<UDB>\r\n<NORMNR>31</NORMNR>\r\n<NORMTID>40000</NORMTID>\r\n<NAVN>Senere</NAVN>\r\n</UDB>\r\n"
    "</M_UDBTYPE></MARKDB>";

// Each test gets fresh template copies. A TNormExtract made in a test body is destroyed before
// these members, so it can still detach its databases from target.
class NormExtract : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        AddProperty();
        fs::copy_file(fs::path(KV_HANDHELD_TEMPLATE_DIR) / "PDANorm.mdb", Extract());
        fs::copy_file(fs::path(KV_HANDHELD_TEMPLATE_DIR) / "kvMarkPDA.mdb", FieldPlan());
        fs::create_directories(Arbejd() / "mark");
        // The text has to be on disk before OpenLukketNorm reads it.
        ReplaceFileContents(Arbejd() / "mark" / "Lnorm.xml", ClosedNormFile);
        dtm->OpenLukketNorm(addLog);
        // Drops what loading the closed norms may have logged, so the tests see the lines of the
        // extraction alone.
        extractionLog.clear();
        std::string error;
        ASSERT_TRUE(target.Open(Extract(), error, true)) << error;
    }
    fs::path Extract() const { return Ejendom() / "1234" / "Zuzi" / "PDANorm.mdb"; }
    fs::path FieldPlan() const { return Ejendom() / "1234" / "Zuzi" / "kvMarkPDA.mdb"; }
    // The class cannot be copied; returning the new object directly builds it in the caller's
    // variable. "ABC12301" is the norm set whose level V norms are let through.
    TNormExtract Make() {
        return TNormExtract(target, NormDatabase(), FieldDatabase(), FieldPlan(), dtm->ClosedNorms,
                            "ABC12301", addLog);
    }
    // An open norm row of table (prefix p) in the database file.
    static void Norm(const fs::path& file, const std::string& table, const std::string& p, int number,
                     int part, const std::string& level, const std::string& source, const std::string& from,
                     const std::string& to, const std::string& extraColumns = "",
                     const std::string& extra = "") {
        // extraColumns and extra are joined in as they are, so each begins with a comma and they
        // must list equally many columns and values. The selection flag is set to 'J' for every
        // row, as the extraction skips others.
        Exec(file, "INSERT INTO " + table + " (" + p + "_NORMNR, " + p + "_PARTINR, " + p + "_NIVEAU, " + p +
                       "_KILDE, " + p + "_NORMTID, " + p + "_SLUTTID, " + p + "_UDVALG" + extraColumns +
                       ") VALUES (" + std::to_string(number) + ", " + std::to_string(part) + ", '" + level +
                       "', '" + source + "', '" + from + "', '" + to + "', 'J'" + extra + ")");
    }
    // Lists all eleven columns, fields parted by commas and rows by '|'. The sort fixes the order,
    // so that one string can be compared.
    std::string Items(const std::string& where) const {
        return Rows(Extract(),
                    "SELECT StdForbRef, Normtid, Sluttid, GruppeNr, Tekst, Maengde, Enhed_ID, Maskinstation, "
                    "Sortsgruppenr, Enhed, IBrug FROM StdForbrug WHERE " +
                        where + " ORDER BY GruppeNr, StdForbRef, Normtid, Tekst");
    }

    TSyncDatabase target;
    std::vector<std::string> extractionLog;
    // Captures the fixture, which outlives every extraction that calls it.
    const TNormExtract::TAddLog addLog = [this](const std::string& line) { extractionLog.push_back(line); };
};

// Tries each reason to keep or drop a norm. Number 12 is level L with a foreign source, 13 level V
// of the property's set, 14 level V of another set and 15 level E; 16 ends in 2002 and 17 starts
// in 2005.
TEST_F(NormExtract, CropNormsOfTheLinkYearsGoWithTheirKeysAndValidity) {
    for (const auto& [number, level, source] : std::vector<std::tuple<int, std::string, std::string>>{
             {12, "L", "QVQVQVQV"}, {13, "V", "ABC12301"}, {14, "V", "XYZ00001"}, {15, "E", "ANDEN"}})
        Norm(NormDatabase(), "M_STDAFGR", "SAF", number, number == 12 ? 3 : 0, level, source, "2000-01-01",
             "1901-01-01", ", SAF_SOGETEKST, SAF_UDBENHED_ID",
             ", ' Afgrøde " + std::to_string(number) + " ', 5");
    Norm(NormDatabase(), "M_STDAFGR", "SAF", 16, 0, "L", "QV", "2000-01-01", "2002-12-31");
    Norm(NormDatabase(), "M_STDAFGR", "SAF", 17, 0, "L", "QV", "2005-01-02", "1901-01-01");
    // The same key as norm 12 above but in the property's database. Both rows are expected, since
    // the two passes do not merge.
    Norm(FieldDatabase(), "M_STDAFGR", "SAF", 12, 3, "L", "QVQVQVQV", "2000-01-01", "1901-01-01",
         ", SAF_SOGETEKST", ", 'Egen'");
    TNormExtract extract = Make();
    // Without this first step the unit text "hkg" in the rows below would be empty.
    extract.ExtractEnheder();
    extract.ExtractStdAfgr(2003, 2004);
    // The number range keeps the demo set's own norms, such as 10, out of the comparison. "Egen"
    // was given no unit and so shows NULL and an empty name.
    EXPECT_EQ(Items("GruppeNr = -1 AND CAST(substr(StdForbRef, 1, 6) AS INTEGER) BETWEEN 12 AND 99"),
              "    12  3LQVQVQVQV,2000-01-01,9999-12-31,-1,Afgrøde 12,0.0,5,0,NULL,hkg,0|"
              "    12  3LQVQVQVQV,2000-01-01,9999-12-31,-1,Egen,0.0,NULL,0,NULL,,0|"
              "    13  0VABC12301,2000-01-01,9999-12-31,-1,Afgrøde 13,0.0,5,0,NULL,hkg,0|"
              "    15  0EANDEN,2000-01-01,9999-12-31,-1,Afgrøde 15,0.0,5,0,NULL,hkg,0")
        << "another adviser's norm, one ended before 2003 and one starting after 2004 stay out";
    EXPECT_EQ(extractionLog, std::vector<std::string>{"Enhed ikke medtaget: 150(ton)"});
    // Unit 150 is stored although it was logged, and the blanks around "hkg" are gone.
    EXPECT_EQ(Rows(Extract(), "SELECT * FROM Enheder ORDER BY Id"), "5,hkg,2,100.0|150,ton,NULL,NULL");
}

// The mask is read for group 90 only. Product 100 has mask 5 and appears in groups 5 and 15,
// product 101 has mask 0 and disappears, and product 102 has the same mask as 100 but stays once
// in group 7.
TEST_F(NormExtract, PesticidesGoOncePerUseAndMachineGroupsAreMapped) {
    const std::string columns = ", MHN_MIDDELGRUPPENR, MHN_ANVENDESTIL, MHN_TEKST";
    Norm(NormDatabase(), "M_MIDDELHANDNAVN", "MHN", 100, 0, "L", "QV", "2000-01-01", "1901-01-01", columns,
         ", 90, 5, 'Middel'");
    Norm(NormDatabase(), "M_MIDDELHANDNAVN", "MHN", 101, 0, "L", "QV", "2000-01-01", "1901-01-01", columns,
         ", 90, 0, 'Ingen brug'");
    Norm(NormDatabase(), "M_MIDDELHANDNAVN", "MHN", 102, 0, "L", "QV", "2000-01-01", "1901-01-01", columns,
         ", 7, 5, 'Anden gruppe'");
    // Machine group 60 is mapped to 90; 35 is not in the mapping and must come through unchanged.
    Norm(NormDatabase(), "M_MASKINER", "MAS", 200, 0, "L", "QV", "2000-01-01", "1901-01-01",
         ", MAS_MASKINGRUPPENR, MAS_MASKINSTATION", ", 60, 'J'");
    Norm(NormDatabase(), "M_MASKINER", "MAS", 201, 0, "L", "QV", "2000-01-01", "1901-01-01",
         ", MAS_MASKINGRUPPENR, MAS_MASKINSTATION", ", 35, 'N'");
    TNormExtract extract = Make();
    extract.ExtractMiddelHandNavn(2003, 2004);
    extract.ExtractMaskiner(2003, 2004);
    EXPECT_EQ(Rows(Extract(),
                   "SELECT CAST(substr(StdForbRef, 1, 6) AS INTEGER), GruppeNr, Maskinstation FROM "
                   "StdForbrug WHERE CAST(substr(StdForbRef, 1, 6) AS INTEGER) >= 100 ORDER BY 1, 2"),
              "100,5,0|100,15,0|102,7,0|200,90,J|201,35,N");
    // A failing pass is logged and not raised, so an empty log is what shows that all the
    // statements ran.
    EXPECT_EQ(extractionLog, std::vector<std::string>{});
}

// Follows yield types and lines through their work groups to the finished group-100 items.
TEST_F(NormExtract, ClosedYieldTypesNameTheYieldLinesOfEachExtractedCrop) {
    Norm(NormDatabase(), "M_STDAFGR", "SAF", 12, 0, "L", "QV", "2000-01-01", "1901-01-01");
    // A four-digit number checks the padding: the key is "  1234  0LQV", and the yield line must
    // match it character by character.
    Norm(NormDatabase(), "M_STDAFGR", "SAF", 1234, 0, "L", "QV", "2000-01-01", "1901-01-01");
    // The line of norm 99 has no crop norm to belong to.
    Exec(NormDatabase(),
         "INSERT INTO M_STDUDBLINIE (SUL_STDAFGRREF, SUL_STDAFGRTID, SUL_UDBTYPENR, SUL_MAENGDE, "
         "SUL_ENHED_ID) VALUES ('    12  0LQV', '2000-01-01', 20, 55, 5), "
         "('  1234  0LQV', '2000-01-01', 20, 66, 5), ('    99  0LQV', '2000-01-01', 20, 1, 5)");
    TNormExtract extract = Make();
    extract.ExtractEnheder();
    // The types are checked here because the combination deletes them. Type 29 has neither unit
    // nor end in the closed-norm text, so both substitute values show.
    extract.ExtractUdbytteTyper(2003, 2004);
    EXPECT_EQ(Items("GruppeNr = -10"), "    20,2000-01-01,1899-12-30,-10,Kerne,0.0,5,N,20,hkg,0|"
                                       "    29,2000-01-01,9999-12-31,-10,Halm,0.0,-2147483647,N,29,,0")
        << "end 0 is day 0, a missing end none; type 31 starts after 1 August 2004";
    // The crop norms must be in place before the lines are combined, or every line would be
    // deleted as having no crop.
    extract.ExtractStdAfgr(2003, 2004);
    extract.ExtractUdbytteLinier();
    EXPECT_EQ(Rows(Extract(), "SELECT StdForbRef, Tekst, Maengde, Enhed FROM StdForbrug WHERE GruppeNr = 100 "
                              "AND StdForbRef IN ('    10  0LQV', '    12  0LQV', '  1234  0LQV', "
                              "'    99  0LQV') ORDER BY StdForbRef, Tekst"),
              "    10  0LQV,Halm,40.0,|    10  0LQV,Kerne,72.5,|    12  0LQV,Kerne,55.0,hkg|  1234  "
              "0LQV,Kerne,66.0,hkg")
        << "the line of norm 99, which is not extracted, goes";
    // Both work groups must be empty, or the handheld would be offered their rows as items.
    EXPECT_EQ(Rows(Extract(), "SELECT count(*) FROM StdForbrug WHERE GruppeNr IN (-10, -11)"), "0");
}

// Covers all four sources of a reference: the field's crop, the package, the consumption item and
// the numeric specification. The empty reference and the specification 0 stand for rows that must
// flag nothing.
TEST_F(NormExtract, ItemsTheFieldPlanUsesAreFlaggedInUse) {
    Exec(FieldPlan(), "INSERT INTO MarkPlan (Id, StdAfgrRef) VALUES (1, '    10  0LQV'), (2, '');"
                      "INSERT INTO MarkForbrugsPakke (Mfp_id, Mfp_OpgaveTypeRef) VALUES (1, '    20  0LQV');"
                      "INSERT INTO MarkForbrug (Mfb_id, Mfb_ForbrugsTypeRef, Mfb_ForbrugsSpec) VALUES "
                      "(1, '   100  0LQV', 7), (2, '', 0)");
    // Mask 3 has bits 0 and 1 set, giving groups 5 and 10 under one key, and both rows have to be
    // flagged.
    Norm(NormDatabase(), "M_MIDDELHANDNAVN", "MHN", 100, 0, "L", "QV", "2000-01-01", "1901-01-01",
         ", MHN_MIDDELGRUPPENR, MHN_ANVENDESTIL", ", 90, 3");
    // Variety group 7 is used by the field plan and 8 is not, so only the first may be flagged.
    Exec(NormDatabase(),
         "INSERT INTO M_SORTSGRUPPER (SOG_NORMNR, SOG_NORMTID, SOG_SLUTTID, SOG_NAVN, SOG_UDVALG) "
         "VALUES (7, '2000-01-01', '1901-01-01', ' Hvede ', 'J'), (8, '2000-01-01', '1901-01-01', "
         "'Byg', 'J')");
    TNormExtract extract = Make();
    extract.ExtractStdAfgr(2003, 2004);
    extract.ExtractMiddelHandNavn(2003, 2004);
    extract.ExtractMaskiner(2003, 2004);
    extract.ExtractSortsgrupper(2003, 2004);
    extract.ExtractFasteTekster();
    // Comes after the inserting steps, because it flags only rows that are already there.
    extract.MarkerNormerIBrug();
    EXPECT_EQ(
        Rows(Extract(), "SELECT StdForbRef, GruppeNr, IBrug FROM StdForbrug WHERE IBrug = 1 ORDER BY 1, 2"),
        "    10  0LQV,-1,1|    20  0LQV,-2147483647,1|   100  0LQV,5,1|   100  0LQV,10,1|7,-2,1");
    // A count of 3 proves that the unused items were extracted and left unflagged; a missing row
    // would lower it.
    EXPECT_EQ(Rows(Extract(),
                   "SELECT count(*) FROM StdForbrug WHERE IBrug = 0 AND StdForbRef IN ('    11  0LQV', "
                   "'    21  0LQV', '8')"),
              "3");
    EXPECT_EQ(Rows(Extract(), "SELECT Tekst FROM StdForbrug WHERE GruppeNr = -2 AND StdForbRef IN ('7', '8') "
                              "ORDER BY 1"),
              "Byg|Hvede");
    // The text of group 18 in the closed-norm file is absent here. The step itself filters
    // nothing, so the data set does not offer that row.
    EXPECT_EQ(Rows(Extract(), "SELECT * FROM FasteTekster"), "5,1002,(egen)");
}

// Shows the two ways of failing: an ordinary pass logs and goes on, while the flag step raises.
TEST_F(NormExtract, NoYearsOfTheLinkAreLoggedErrorsAndAFailingFlagStatementRaises) {
    TNormExtract extract = Make();
    // A first year after the last leaves no years to select. The norm pass and the property pass
    // each fail and log one line, and nothing is thrown.
    extract.ExtractStdAfgr(2005, 2004);
    ASSERT_EQ(extractionLog.size(), 2u) << "one per pass";
    EXPECT_EQ(extractionLog[0].rfind("Fejl: ", 0), 0u);
    // Without this table the flag statement cannot run, which must reach the caller as an
    // exception.
    Exec(FieldPlan(), "DROP TABLE MarkForbrug");
    EXPECT_THROW(extract.MarkerNormerIBrug(), EKvUtilError);
}

} // namespace
} // namespace kv::pocksync
