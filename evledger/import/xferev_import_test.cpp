/*
 * Runs the field import end to end against a test library and a property database in a temporary
 * folder. A test writes fixture texts of key=value lines, with records parted by ---, and the
 * library turns them into .bin transfer files in the member's evledger folder. Loaded() gives the
 * importer alone, so its computed figures can be checked, while Import() goes on to fill the
 * tbl_xferev_ tables, which Rows() reads back through SQL. Messages meant for the user are
 * collected by a hook. A fixture stays in force for later imports of the same test until it is
 * replaced or removed.
 */
#include "evledger/import/xferev_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/import/xferev_library.h"
#include "evledger/import/xferev_raadata.h"
#include "evledger/schema/ev_schema.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The harvest year the imports ask for; by HarvestYearOfPeriod it runs from August 2003 to July
// 2004.
constexpr int Y = 2004;

// A field-program folder with the library's stand-in, a property folder for member 4711 and the
// stand-in's fixtures.
class FieldImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures this, so TearDown has to reset it before the fixture object is gone.
        MessageHooks().error = [this](const std::string& text) { messages.push_back(text); };
        fs::create_directories(base / "Mark" / "exe");
        // TXferevLibrary asks for EXE and XFEREV.DLL, while the disk has exe and XFEREV.so, so
        // binding also depends on the lookup accepting another case and ending.
        fs::copy_file(KV_XFEREV_DOUBLE, base / "Mark" / "exe" / "XFEREV.so");
        fs::create_directories(dataDir);
        fs::create_directories(fixtures);
        // The last argument overwrites what an earlier test in the same process has set.
        setenv("KORVANE_XFEREV_EJENDOMDIR", (base / "Ejendom").c_str(), 1);
        setenv("KORVANE_XFEREV_FIXTURES", fixtures.c_str(), 1);
        std::string error;
        ASSERT_TRUE(CreateEvDatabase(EvDatabase::Property, base / "Ev.MDB", error)) << error;
        db.DatabaseName = base / "Ev.MDB";
        db.Open();
        // Comes after the copy above, since the constructor looks for the library file at once and
        // does not try again.
        lib = std::make_unique<TXferevLibrary>((base / "Mark").string());
    }
    void TearDown() override { ResetMessageHooks(); }
    // Replaces an earlier fixture of the same stem. The temporary stream is closed at the end of
    // the statement, so the text is on disk before the library reads it.
    void Fixture(const std::string& stem, const std::string& text) {
        std::ofstream(fixtures / (stem + ".txt"), std::ios::binary) << text;
    }
    bool Import() { return ImportFromXferev(lib.get(), db, Y, "4711", (base / "Ejendom").string()); }
    // The query must name its single column x. group_concat skips NULL, and || with a NULL operand
    // gives NULL, so a row with a NULL part vanishes from the result unless the query wraps it in
    // IFNULL. No rows give an empty string.
    std::string Rows(const std::string& sql) {
        SqliteStatement st(db.Connection(), "SELECT group_concat(x, ' ') FROM (" + sql + ")");
        st.Step();
        return st.ColumnIsNull(0) ? "" : std::string(st.ColumnText(0));
    }
    // Uses the same arguments as ImportFromXferev but leaves the database alone.
    TXferevImport Loaded() { return TXferevImport(Y, "4711", "QV", lib.get(), dataDir); }

    // Declared first because dataDir and fixtures are initialised from it; members are destroyed
    // in reverse order, so the database and the library go before the folder does.
    kvtest::TempFolder base{"kv_xferev_"};
    fs::path dataDir = base / "Ejendom" / "4711" / "evledger";
    fs::path fixtures = base / "fixtures";
    std::unique_ptr<TXferevLibrary> lib;
    TDAODatabase db{"dbEvEjendom"};
    std::vector<std::string> messages;
};

TEST_F(FieldImportTest, TheLibraryIsBoundFromTheFieldProgramsExeFolderOnly) {
    ASSERT_TRUE(lib->XferevBound()) << lib->ErrorText();
    EXPECT_NE(lib->saveToBin, nullptr);
    // A fatal check, since the next line calls through the pointer.
    ASSERT_NE(lib->mark_ev_DLL_Version, nullptr);
    EXPECT_EQ(lib->mark_ev_DLL_Version(), 2);

    // This folder exists but has no EXE folder below it, so the constructor keeps an error text
    // and leaves the library unbound.
    const TXferevLibrary none((base / "Ejendom").string());
    EXPECT_FALSE(none.XferevBound());
    EXPECT_FALSE(ImportFromXferev(&none, db, Y, "4711", (base / "Ejendom").string()));
    // Exactly one message: the failed binding itself is silent, and the import is what tells the
    // user.
    EXPECT_THAT(messages,
                ElementsAre("Kan ikke hente data fra markprogrammet, da Zuzi ikke er installeret."));
}

TEST_F(FieldImportTest, TheLibrarysErrorsComeWithAdvice) {
    // The first line is the result code and the second its text. A code of 0 or more is a failure
    // to ImportFromXferev, and 900004 alone selects the advice to open the property.
    std::ofstream(fixtures / "result.txt") << "900004\nDen binære fil med åbne normer kan ikke læses\n";
    EXPECT_FALSE(Import());
    std::ofstream(fixtures / "result.txt") << "900007\nMarkdatabasen har strukturversion 18\n";
    EXPECT_FALSE(Import());
    fs::remove(fixtures / "result.txt");
    // With no result file the failure now comes from the absent data folder.
    fs::remove_all(dataDir);
    EXPECT_FALSE(Import());
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0],
              "Den binære fil med åbne normer kan ikke læses\r\n\r\nÅbn ejendommen i markprogrammet. "
              "Vend tilbage til Evledger og prøv derefter igen at importere data");
    EXPECT_EQ(messages[1], "Markdatabasen har strukturversion 18\r\n\r\n"
                           "Ret fejlen i markprogrammet og prøv derefter igen at importere data");
    EXPECT_THAT(messages[2], HasSubstr("findes ikke\r\n\r\nRet fejlen"));
    // A completed Fill leaves one row in this table through EditOrAdd, so a count of 0 shows that
    // none of the three attempts was committed.
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_xferev_areal_og_produktion"), "0");
    // A member number that would lead out of the property folder reaches neither the library
    // nor the disk.
    EXPECT_FALSE(ImportFromXferev(lib.get(), db, Y, "../4711", (base / "Ejendom").string()));
    EXPECT_EQ(messages.back(), "Medlemsnummeret '../4711' kan ikke bruges som mappenavn");
}

TEST_F(FieldImportTest, RecordsAreReadByTheirOffsets) {
    Fixture("EjdToEv", "KommuneNr=791\nJordEjet=100\nJordForpagtet=20.5\nJordBortforpagtet=3\nBIFlyvehavre=0."
                       "25\nBIKvik=1.5\n");
    Fixture("MarkToEv",
            "MarkNr=1\nDelmarkNr=2\nTermin=1\nDelmarkAreal=12.5\nHovedafgrAreal=12.5\nHarmoniareal=1\n"
            "JBNr=4\nVanding=1\nProdgrenNr=101\nUdbPrHa=55\nUdbEnhed=3\nGdnNormGrp=7\nPLDAfgrKode=9\n"
            "Sorter=Æble,Pære,\nUdsaedMaengde=180\nUdsaedEnhed=1\nBIUkrudt=2\nBISkadedyr=0.5\n");
    Fixture("Besaetn", "HusdyrType=1101\nStaldsystem=12\nAntalAarsdyr=12.5\nGraesPct=30\nProdKategori=9\n"
                       "Indgangsvaegt=30\nAfgangsvaegt=107\nAntalDE=4.5\n");
    // Two records of one product: they are to come out as a single entry of 3 + 1.5 = 4.5.
    Fixture("Aktvstof",
            "MiddelNavn=Roundup 'Bio'\nMiddelNormNr=5001\nMaengde=3\n---\nMiddelNavn=Roundup 'Bio'\n"
            "MiddelNormNr=5001\nMaengde=1.5\n");
    TXferevImport x = Loaded();
    // A negative code means success; see the code >= 0 test in ImportFromXferev.
    ASSERT_EQ(x.ResultCode(), -1) << x.Message();
    // Record sizes in bytes, in the order of the importer's table indexes; index 1 is the field
    // list.
    const int sizes[] = {44, 320, 48, 116, 116, 104};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(x.Table(i).GetRecSize(), sizes[i]);
    }
    EXPECT_EQ(x.Table(1).RecCount(), 1);
    int32_t code = 0;
    // Records count from 1. ProdgrenNr lies at byte 64, and memcpy reads it without demanding
    // alignment.
    std::memcpy(&code, static_cast<uint8_t*>(x.Table(1).GetRecPtr(1)) + 64, 4);
    EXPECT_EQ(code, 101);
    EXPECT_DOUBLE_EQ(x.ForpagtetAreal(), 20.5);
    // Owned plus leased, less land let out and less the cultivated field: 100 + 20.5 - 3 - 12.5 =
    // 105.
    EXPECT_DOUBLE_EQ(x.EjDyrketAreal(), 100 + 20.5 - 3 - 12.5);
    // Harmoniareal=1 and Vanding=1 act as flags: what is counted is the field's 12.5, not the 1.
    EXPECT_DOUBLE_EQ(x.HarmoniAreal(), 12.5);
    EXPECT_DOUBLE_EQ(x.MarkvandingAreal(), 12.5);
    EXPECT_DOUBLE_EQ(x.JordtypeAreal(4), 12.5);
    TUdsaed seed;
    ASSERT_TRUE(x.FirstUdsaed(seed));
    EXPECT_EQ(seed.Kind, 1);
    // The quantity is taken as it stands and not multiplied by the field's 12.5.
    EXPECT_DOUBLE_EQ(seed.Quantity, 180);
    TAktivStof a;
    ASSERT_TRUE(x.FirstAktivStof(a));
    EXPECT_EQ(a.Name, "Roundup 'Bio'");
    EXPECT_DOUBLE_EQ(a.Quantity, 4.5);
    EXPECT_FALSE(x.NextAktivStof(a));

    ASSERT_TRUE(Import()) << (messages.empty() ? "" : messages.front());
    EXPECT_EQ(Rows("SELECT f_xferevbes_antal_aarsdyr || '/' || f_xferevbes_indgangs_vaegt || '/' || "
                   "f_xferevbes_graespct_pr_husdyrh AS x FROM tbl_xferev_besaetning"),
              "12.5/30.0/30");
    // The names are sorted, and the empty part after the last comma is dropped.
    EXPECT_EQ(Rows("SELECT f_xferevbix_sort AS x FROM tbl_xferev_behandlingsindex"), "Pære,Æble");
    // Type 0 carries BIFlyvehavre and type 1 BIKvik.
    EXPECT_EQ(
        Rows("SELECT f_xferevGF_type || '=' || f_xferevGF_Value AS x FROM tbl_xferev_Glyphosat_og_Flyvhavre "
             "ORDER BY f_xferevGF_type"),
        "0=0.25 1=1.5");
}

TEST_F(FieldImportTest, StepOneCases) {
    // Manure: an autumn field stock of 31 days, and two purchases whose requirements weigh by N.
    Fixture(
        "HusdrGdn",
        "Aar=2004\nHaendType=3\nAndenOrgGdn=0\nStartDato=2003-07-01\nSlutDato=2003-08-31\n"
        "NKg=2\nAntalDE=0.5\n---\n"
        "Aar=2004\nHaendType=1\nStartDato=2004-03-01\nSlutDato=2004-03-10\nNKg=1\nUdnyttelsesKrav=50\n---\n"
        "Aar=2004\nHaendType=1\nStartDato=2004-04-01\nSlutDato=2004-04-10\nNKg=3\nUdnyttelsesKrav=100\n");
    // Crops: varieties of two rows joined; a crop grown only as a second crop; reference terms.
    Fixture(
        "MarkToEv",
        "Termin=1\nDelmarkAreal=2\nProdgrenNr=101\nSorter=B,A\nUdbPrHa=50\nGdnNormGrp=1\nPLDAfgrKode=5\n---\n"
        "Termin=1\nDelmarkAreal=2\nProdgrenNr=101\nSorter=A,C\nUdbPrHa=60\nGdnNormGrp=1\nPLDAfgrKode=5\n---\n"
        "Termin=2\nDelmarkAreal=3\nProdgrenNr=202\nUdbPrHa=-\nGdnNormGrp=1\nPLDAfgrKode=5\n---\n"
        "Termin=3\nDelmarkAreal=1\nProdgrenNr=202\nGdnNormGrp=1\nPLDAfgrKode=5\n---\n"
        "Termin=4\nDelmarkAreal=1\nProdgrenNr=202\nGdnNormGrp=1\nPLDAfgrKode=5\n");
    // Livestock: production parameter 5 is not weighed, 9 is.
    Fixture("Besaetn",
            "HusdyrType=1\nStaldsystem=1\nProdKategori=5\nIndgangsvaegt=30\nAfgangsvaegt=100\n---\n"
            "HusdyrType=2\nStaldsystem=1\nProdKategori=9\nIndgangsvaegt=30\nAfgangsvaegt=100\n");
    TXferevImport x = Loaded();
    TManureTotals t;
    ASSERT_TRUE(x.ManureAutumn(1, 4, t));
    // NKg counts per day: 2 times 31 days is 62, although the record spans 62 days from 1 July to
    // 31 August. N per animal unit is 2 / 0.5 = 4.
    EXPECT_DOUBLE_EQ(t.N, 62);
    EXPECT_DOUBLE_EQ(t.NPrDE, 4);
    ASSERT_TRUE(x.ManureCalendarYear(1, 1, t));
    // Both end days count, so each purchase lasts 10 days: 10 * 1 + 10 * 3 = 40. The requirement
    // is weighted by those amounts: (10 * 50 + 30 * 100) / 40 = 87.5.
    EXPECT_DOUBLE_EQ(t.N, 40);
    EXPECT_DOUBLE_EQ(t.UdnKrav, 87.5);
    // No record has kind 2, so the call answers false and overwrites the earlier totals with
    // missing values. Fill relies on this when it ignores the answer.
    EXPECT_FALSE(x.ManureCalendarYear(2, 1, t));
    EXPECT_TRUE(IsMissingFloat(t.UdnKrav));

    ASSERT_TRUE(Import()) << (messages.empty() ? "" : messages.front());
    // Varieties A and B from one field and A and C from the other merge without duplicates. Crop
    // 202 has none and gets an empty string, not NULL, or its row would drop out here.
    EXPECT_EQ(
        Rows("SELECT f_xferevbix_afgrode || ':' || f_xferevbix_sort AS x FROM tbl_xferev_behandlingsindex"),
        "101:A,B,C 202:");
    // Crop 101 has area 2 + 2 = 4 and an area-weighted yield of (2 * 50 + 2 * 60) / 4 = 55. Crop
    // 202 appears in terms 2 to 4 alone: it is listed, but with area 0.
    EXPECT_EQ(Rows("SELECT f_xferevafg_afgroede || ':' || f_xferevafg_afgroede_areal || ':' || "
                   "f_xferevafg_udb_ho_pro_mgd_pr_ha AS x FROM tbl_xferev_afgroeder"),
              "101:4.0:55.0 202:0.0:0.0");
    EXPECT_EQ(Rows("SELECT IFNULL(f_xferevbes_indgangs_vaegt, 'NULL') || '/' || "
                   "IFNULL(f_xferevbes_afgangs_vaegt, 'NULL')"
                   " AS x FROM tbl_xferev_besaetning ORDER BY f_xferevbes_husdyrart"),
              "NULL/NULL 30.0/100.0");
    // Terms 2, 3 and 4 of one group are three rows, each with termin 1.
    EXPECT_EQ(Rows("SELECT f_xferevref_areal || '/' || f_xferevref_termin AS x FROM tbl_xferev_referencetal"),
              "4.0/0 3.0/1 1.0/1 1.0/1");
    // Without an EjendomInfo record: leased and uncultivated 0, the property's figures missing.
    EXPECT_EQ(Rows("SELECT f_xferevap_forpagt_areal || '/' || f_xferevap_ej_dyrket_areal AS x FROM "
                   "tbl_xferev_areal_og_produktion"),
              "0.0/0.0");
    // These two figures bypass Bind, so the missing-value marker itself is stored and not 0.
    EXPECT_EQ(Rows("SELECT f_xferevGF_Value AS x FROM tbl_xferev_Glyphosat_og_Flyvhavre"),
              "-1.0e+125 -1.0e+125");
    // Kind 2 has no such stock and still gets its row, with 0.
    EXPECT_EQ(Rows("SELECT f_xferevsbog_id || ',' || f_xferevsbog_type || '=' || f_xferevsbog_kg_n AS x FROM "
                   "tbl_xferev_salg_og_beh_org_goedn WHERE f_xferevsbog_type = 4"),
              "1,4=62 2,4=0");
    EXPECT_EQ(
        Rows("SELECT f_xferevkog_gdn_kg_n || '/' || f_xferevkog_udnkrav AS x FROM tbl_xferev_koeb_org_goedn "
             "WHERE f_xferevkog_id = 1"),
        "40/87.5");

    // A second import replaces the rows.
    ASSERT_TRUE(Import());
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_xferev_afgroeder"), "2");
    // One row of type 2, then types 3 to 6 for both kinds: 1 + 4 * 2 = 9.
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_xferev_salg_og_beh_org_goedn"), "9");
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_xferev_areal_og_produktion"), "1");
}

TEST_F(FieldImportTest, AFileOfTheWrongRecordSizeStopsTheImportAndKeepsTheLastOne) {
    Fixture("MarkToEv", "Termin=1\nDelmarkAreal=2\nProdgrenNr=101\n");
    ASSERT_TRUE(Import());
    // A livestock file whose records are the field list's size.
    fs::copy_file(dataDir / "MarkToEv.bin", fixtures / "copy.bin");
    TXferevImport x = Loaded();
    // The swap has to follow Loaded(), whose construction runs the transfer and writes the
    // folder's files; LoadFiles then meets records of 320 bytes where livestock is expected.
    fs::copy_file(fixtures / "copy.bin", dataDir / "Besaetn.bin", fs::copy_options::overwrite_existing);
    EXPECT_THROW(x.LoadFiles(), std::exception);
    EXPECT_EQ(Rows("SELECT f_xferevafg_afgroede AS x FROM tbl_xferev_afgroeder"), "101");
}

// A file cut short or with bytes after its last record: refused with the file and both lengths,
// and the rows of the last import stay.
TEST_F(FieldImportTest, ATransferFileOfTheWrongLengthIsRefusedWithBothLengths) {
    Fixture("MarkToEv", "Termin=1\nDelmarkAreal=2\nProdgrenNr=101\n");
    ASSERT_TRUE(Import());
    const auto size = static_cast<int64_t>(fs::file_size(dataDir / "MarkToEv.bin"));
    // Ten bytes short, three bytes too many, and a file of less than 32 bytes.
    for (const int64_t found : {size - 10, size + 3, int64_t{5}}) {
        SCOPED_TRACE(found);
        messages.clear();
        // Has the test library leave MarkToEv.bin at this length.
        std::ofstream(fixtures / "cut.txt") << "MarkToEv.bin=" << found << "\n";
        EXPECT_FALSE(Import());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0], HasSubstr((dataDir / "MarkToEv.bin").string()));
        // Below 32 bytes the message names 32 as the expected length, so the last case reads 32
        // expected, 5 found; the others name the full size.
        EXPECT_THAT(messages[0], HasSubstr(std::to_string(found < 32 ? 32 : size) + " byte ventet, " +
                                           std::to_string(found) + " byte fundet"));
        EXPECT_THAT(messages[0], HasSubstr("\r\n\r\nRet fejlen i markprogrammet"));
        EXPECT_EQ(Rows("SELECT f_xferevafg_afgroede AS x FROM tbl_xferev_afgroeder"), "101");
    }
}

// A value that is no number, or a manure record ending before it starts, stops the import before
// anything is written, naming the file and the record.
TEST_F(FieldImportTest, NonFiniteValuesAndManureEndingBeforeItStartsAreRefused) {
    Fixture("MarkToEv", "Termin=1\nDelmarkAreal=2\nProdgrenNr=101\n");
    ASSERT_TRUE(Import());
    // Covers infinity of both signs, NaN and reversed dates. The first case has a valid record
    // before the bad one, which shows that the message counts records from 1.
    const struct {
        const char* stem;
        const char* text;
        const char* fault;
    } cases[] = {
        {"MarkToEv", "Termin=1\nDelmarkAreal=2\nProdgrenNr=102\n---\nTermin=1\nDelmarkAreal=inf\nProdgrenNr=103\n",
         "MarkToEv.bin fra markprogrammet: post 2 har en værdi, der ikke er et tal"},
        {"Besaetn", "HusdyrType=1101\nStaldsystem=12\nAntalDE=nan\n",
         "Besaetn.bin fra markprogrammet: post 1 har en værdi, der ikke er et tal"},
        {"EjdToEv", "KommuneNr=791\nJordEjet=-inf\n",
         "EjdToEv.bin fra markprogrammet: post 1 har en værdi, der ikke er et tal"},
        {"HusdrGdn", "MarkNr=1\nHaendType=1\nStartDato=2004-03-01\nSlutDato=2004-02-01\nNKg=100\n",
         "HusdrGdn.bin fra markprogrammet: post 1 slutter 01-02-2004, før den begynder 01-03-2004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem);
        // Clears the previous case's fixtures, so that the message can come from this case alone.
        for (const char* stem : {"MarkToEv", "Besaetn", "EjdToEv", "HusdrGdn"}) {
            fs::remove(fixtures / (std::string(stem) + ".txt"));
        }
        // Crop 102 differs from the imported 101, so a row written despite the refusal would show.
        // When the case is MarkToEv itself, the next line replaces this text.
        Fixture("MarkToEv", "Termin=1\nDelmarkAreal=2\nProdgrenNr=102\n");
        Fixture(c.stem, c.text);
        messages.clear();
        EXPECT_FALSE(Import());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_THAT(messages[0], HasSubstr(c.fault));
        EXPECT_EQ(Rows("SELECT f_xferevafg_afgroede AS x FROM tbl_xferev_afgroeder"), "101");
    }
}

// A library that answers success having written only some files: last run's others are gone
// before it is called, so the import never mixes two runs.
TEST_F(FieldImportTest, LastRunsTransferFilesAreRemovedBeforeTheLibraryIsCalled) {
    Fixture("MarkToEv", "Termin=1\nDelmarkAreal=2\nProdgrenNr=101\n");
    Fixture("Besaetn", "HusdyrType=1101\nStaldsystem=12\nAntalAarsdyr=10\n");
    ASSERT_TRUE(Import());
    ASSERT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_xferev_besaetning"), "1");
    fs::remove(fixtures / "Besaetn.txt");
    // The presence of this file makes the test library answer success without writing a file for
    // the removed livestock fixture.
    Fixture("partial", "");
    ASSERT_TRUE(Import());
    EXPECT_FALSE(fs::exists(dataDir / "Besaetn.bin"));
    // Fill empties the table before it inserts, so an absent livestock file leaves no rows of the
    // last run.
    EXPECT_EQ(Rows("SELECT COUNT(*) AS x FROM tbl_xferev_besaetning"), "0");
    EXPECT_EQ(Rows("SELECT f_xferevafg_afgroede AS x FROM tbl_xferev_afgroeder"), "101");
}

TEST(HarvestYearTest, AugustStartsTheNextHarvestYear) {
    EXPECT_EQ(HarvestYearOfPeriod(2003, 8), 2004);
    EXPECT_EQ(HarvestYearOfPeriod(2004, 1), 2004);
    EXPECT_EQ(HarvestYearOfPeriod(2004, 7), 2004);
}

} // namespace
} // namespace kv
