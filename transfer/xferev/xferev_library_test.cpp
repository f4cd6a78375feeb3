// Xferev.so loaded as Evledger loads it, over the demo member's base folder with rows of each
// case's own: codes, texts, the files left in the evledger folder (the demo year's byte for byte
// against stored files; KORVANE_UPDATE_GOLDEN=1 rewrites them) and the run log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "framework/membertesting/framework_exports_check.h"
#include "framework/membertesting/member_base_folder.h"
#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/file_bytes.h"
#include "testing/child_process.h"
#include "testing/environment_overrides.h"
#include "testing/file_size_limit.h"
#include "testing/library_exports.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

const fs::path TestData = KV_XFEREV_TESTDATA_DIR;

std::string Bytes(const fs::path& file) {
    std::string bytes;
    ReadWholeFile(file, bytes);
    return bytes;
}

// The library as a host binds it: its own copy for the test, unloaded when the object goes.
class XferevSo {
public:
    XferevSo() {
        std::string error;
        library_ = TDynamicLibrary::Open(KV_XFEREV_LIBRARY, error);
        if (!library_)
            throw std::runtime_error(error);
        version_ = library_->Bind<TMarkEvDllVersion>("mark_ev_DLL_Version");
        save_ = library_->Bind<TSaveToBin>("saveToBin");
        if (version_ == nullptr || save_ == nullptr)
            throw std::runtime_error(library_->ErrorText());
    }

    int32_t Version() const { return version_(); }

    struct TAnswer {
        int32_t Result;
        std::string Msg; // Windows-1252, as the host receives it
    };
    TAnswer Save(int32_t year, const std::string& member, int32_t capacity = 255) const {
        uint8_t source[256] = {3, 'A', 'B', 'C'};
        uint8_t memberText[256] = {static_cast<uint8_t>(member.size())};
        std::memcpy(memberText + 1, member.data(), member.size());
        uint8_t msg[256] = {};
        const int32_t result = save_(year, source, memberText, msg, capacity);
        return {result, std::string(reinterpret_cast<const char*>(msg + 1), msg[0])};
    }

private:
    std::unique_ptr<TDynamicLibrary> library_;
    TMarkEvDllVersion version_ = nullptr;
    TSaveToBin save_ = nullptr;
};

// The records of a transfer file as the reader takes them.
template <class TRec> std::vector<TRec> Records(const fs::path& file) {
    TRAMTable table(sizeof(TRec), RAMTableModePlain, "Test", 1);
    TBinFile bin(file.string());
    bin.OpenRead();
    table.LoadFromBinFile(bin);
    bin.Close();
    std::vector<TRec> records(static_cast<size_t>(table.RecCount()));
    for (int32_t i = 1; i <= table.RecCount(); ++i)
        table.GetRec(&records[static_cast<size_t>(i - 1)], i);
    return records;
}

constexpr const char* FileNames[] = {"EjdToEv.bin",  "MarkToEv.bin", "Besaetn.bin",
                                     "HusdrGdn.bin", "HandGdn.bin",  "Aktvstof.bin"};

class XferevLibraryTest : public ::testing::Test {
protected:
    fs::path Ev(const std::string& name) const { return folder.EvledgerFolder() / name; }
    void Property(const std::string& sql) const { MemberBaseFolder::Execute(folder.PropertyMarkdb(), sql); }
    // Every file of the folder with its bytes.
    std::map<std::string, std::string> Folder() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder.EvledgerFolder()))
            files[e.path().filename().string()] = Bytes(e.path());
        return files;
    }
    // An earlier run's six files, each "old <name>".
    void EarlierFiles() const {
        for (const char* name : FileNames)
            ReplaceFileContents(Ev(name), std::string("old ") + name);
    }
    // A holding of 2003 of livestock type `type`, 12.5 animals, weights from the norm.
    void Holding(int32_t type) const {
        Property("insert into M_HUSDYRHOLD (HDH_ID, HDH_EJENDOM_ID, HDH_HUSDYRTYPE_ID, HDH_STALDSYSTEMNR, "
                 "HDH_AAR, HDH_ANTAL, HDH_PRODPARAM1, HDH_PRODPARAM2) values (7, '1234', " +
                 std::to_string(type) + ", 3, 2003, 125, -1e123, 650)");
    }

    // Manure events, each "(id, member, store, type, start, end, year, reference, quantity)".
    void ManureEvents(const std::string& rows) const {
        Property("insert into M_HUSDYRGDNHAEND (GHN_ID, GHN_EJENDOM_ID, GHN_GDNLAGER_ID, GHN_HAENDTYPE, "
                 "GHN_STARTDATO, GHN_SLUTDATO, GHN_AAR, GHN_REF_ID, GHN_MAENGDE) values " +
                 rows);
    }

    MemberBaseFolder folder;
};

TEST_F(XferevLibraryTest, TheDemoYearGivesTheStoredFilesAndNoLog) {
    XferevSo xferev;
    EXPECT_EQ(xferev.Version(), 2);
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    EXPECT_EQ(answer.Msg, "");

    const auto files = Folder();
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    // No holding, fertiliser or pesticide in the demo year: those files are not there.
    EXPECT_EQ(names, (std::vector<std::string>{"EjdToEv.bin", "HusdrGdn.bin", "MarkToEv.bin"}));
    EXPECT_EQ(files.at("EjdToEv.bin").size(), 472u);
    EXPECT_EQ(files.at("MarkToEv.bin").size(), 3232u);
    for (const auto& [name, bytes] : files) {
        const fs::path stored = TestData / "demo_2003" / name;
        if (std::getenv("KORVANE_UPDATE_GOLDEN") != nullptr) {
            fs::create_directories(stored.parent_path());
            ReplaceFileContents(stored, bytes);
        }
        EXPECT_EQ(bytes, Bytes(stored)) << name;
    }
    // The block header: word 1, record size, count, area, table value 1, the name cut to 10.
    const std::string& header = files.at("EjdToEv.bin");
    EXPECT_EQ(header.substr(0, 32),
              std::string("\x01\x00\x00\x00\x2c\x00\x00\x00\x01\x00\x00\x00\xb8\x01\x00\x00"
                          "\x01\x00\x00\x00"
                          "EjendomInf\x00\x00",
                          32));
    EXPECT_EQ(files.at("HusdrGdn.bin").substr(20, 12), std::string("HusDGoednL\0\0", 12));

    const auto crops = Records<TMarklisteRec>(Ev("MarkToEv.bin"));
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_EQ(crops[0].MarkNr, 1);
    EXPECT_EQ(crops[0].DelmarkAreal, 4.5);
    EXPECT_EQ(crops[0].HovedafgrAreal, 4.5);
    EXPECT_EQ(crops[0].JBNr, 4);
    EXPECT_EQ(crops[0].Harmoniareal, 1);
    EXPECT_EQ(crops[0].HalmFjernet, 1);
    EXPECT_EQ(crops[0].UdbPrHa, 0.0);
    EXPECT_EQ(crops[0].UdbEnhed, MissingInt);
    EXPECT_EQ(crops[0].Aar, 2003);

    // The manure event is no application to a field: no field, sub-field or term of another.
    const auto events = Records<THusDGoednRec>(Ev("HusdrGdn.bin"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].HaendType, 6);
    EXPECT_EQ(events[0].MarkNr, MissingInt);
    EXPECT_EQ(events[0].DelmarkNr, MissingInt);
    EXPECT_EQ(events[0].Termin, MissingInt);
    EXPECT_EQ(events[0].Aar, 2003);
    EXPECT_FALSE(fs::exists(Ev("xferev.log")));
}

TEST(XferevExports, OnlyItsTwoFunctionsAndTheFrameworksThreeAreExported) {
    EXPECT_EQ(kvtest::DefinedExports(KV_XFEREV_LIBRARY),
              (std::vector<std::string>{"DLLIsIdentifier", "DLLSetMLR", "DLLUpdateCommandPool",
                                        "mark_ev_DLL_Version", "saveToBin"}));
}

TEST(XferevExports, TheFrameworkExportsAnswerFromTheLibrarysOwnClasses) {
    kvtest::ExpectFrameworkExportsAnswer(KV_XFEREV_LIBRARY);
}

TEST_F(XferevLibraryTest, KvhostPrintsTheVersionTheResultAndTheMessage) {
    Property("update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18");
    const auto child =
        kvtest::RunChild(KVHOST_PROGRAM, {"xferev", KV_XFEREV_LIBRARY, "2003", "1234", "--capacity", "40"});
    EXPECT_EQ(child.ExitCode, 0) << child.Err;
    EXPECT_EQ(child.Out,
              "mark_ev_DLL_Version: 2\nResultat: 900007\nMsg: Markdatabasens strukturversion er 18, de\n");
}

TEST_F(XferevLibraryTest, BindumpPrintsTheDemoCropFieldByField) {
    ASSERT_EQ(XferevSo().Save(2003, "1234").Result, -1);
    const auto child = kvtest::RunChild(KVHOST_PROGRAM, {"bindump", Ev("MarkToEv.bin").string()});
    EXPECT_EQ(child.ExitCode, 0) << child.Err;
    for (const char* line :
         {"Postlængde: 320\nAntal: 1\nAreal: 3200\nTabelværdi: 1\nNavn: Markliste\n--- 1\n",
          "\nDelmarkAreal=4.5\n", "\nJBNr=4\n", "\nStdAfgrRef=    11  0LQV\n", "\nUdbEnhed=-\n"})
        EXPECT_NE(child.Out.find(line), std::string::npos) << line << "\n" << child.Out;
    EXPECT_EQ(kvtest::RunChild(KVHOST_PROGRAM, {"bindump", Ev("xferev.log").string()}).ExitCode, 2);
}

TEST_F(XferevLibraryTest, RefusedRunsTouchNothing) {
    struct TCase {
        const char* name;
        std::function<void(MemberBaseFolder&)> make;
        const char* member;
        int32_t capacity;
        int32_t result;
        std::string msg; // UTF-8
        bool logStays;   // refused before the run's log is started anew
    };
    const std::string noFolder = "Bibliotek C:\\KorvaneW\\Ejendom\\12345678/evledger/ findes ikke";
    const std::string version18 =
        "Markdatabasens strukturversion er 18, dette program forventer strukturversion 19";
    const std::string closed13 =
        "Lukkede normer til markmodulet har strukturversion 13, dette program forventer strukturversion 14";
    const TCase cases[] = {
        {"no evledger folder", [](MemberBaseFolder&) {}, "12345678", 255, 0, noFolder, true},
        {"member naming a path", [](MemberBaseFolder&) {}, "../1234", 255, 0,
         "Ugyldigt medlemsnummer: '../1234'", true},
        {"field database 18",
         [](MemberBaseFolder& f) {
             f.Execute(f.PropertyMarkdb(), "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18");
         },
         "1234", 255, 900007, version18, false},
        {"capacity 40",
         [](MemberBaseFolder& f) {
             f.Execute(f.PropertyMarkdb(), "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18");
         },
         "1234", 40, 900007, version18.substr(0, 40), false},
        {"capacity 40, no folder", [](MemberBaseFolder&) {}, "12345678", 40, 0, noFolder.substr(0, 40), true},
        // The version block of a generation-4 file lies elsewhere than in one of this generation.
        {"closed norms of generation 4",
         [](MemberBaseFolder& f) {
             MemberBaseFolder::InstallGeneration4ClosedNorms(KV_KVNORMDEMO, f.ClosedNormFile(), 1);
         },
         "1234", 255, 900005, closed13, false},
        {"closed norms of generation 4 whose norm version is 14",
         [](MemberBaseFolder& f) {
             MemberBaseFolder::InstallGeneration4ClosedNorms(KV_KVNORMDEMO, f.ClosedNormFile(), 14);
         },
         "1234", 255, 900005, closed13, false},
        {"open norms 8: the text's first letter is one byte",
         [](MemberBaseFolder& f) {
             f.Execute(f.NormDatabase(), "update M_STRUKVERS set STV_STRUKVERS = 8");
         },
         "1234", 255, 900006,
         "Åbne normer (mdb-fil) til markmodulet har strukturversion 8, dette program forventer "
         "strukturversion 9",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemberBaseFolder f;
        c.make(f);
        for (const char* name : FileNames)
            ReplaceFileContents(f.EvledgerFolder() / name, std::string("old ") + name);
        ReplaceFileContents(f.EvledgerFolder() / "xferev.log", "old log");
        XferevSo xferev;
        const auto answer = xferev.Save(2003, c.member, c.capacity);
        EXPECT_EQ(answer.Result, c.result);
        EXPECT_EQ(answer.Msg, Utf8ToCp1252(c.msg));
        if (c.result == 900006) {
            EXPECT_EQ(answer.Msg.substr(0, 5), "\xc5" "bne ");
        }
        for (const char* name : FileNames)
            EXPECT_EQ(Bytes(f.EvledgerFolder() / name), std::string("old ") + name) << name;
        if (c.logStays)
            EXPECT_EQ(Bytes(f.EvledgerFolder() / "xferev.log"), "old log");
        else
            EXPECT_FALSE(fs::exists(f.EvledgerFolder() / "xferev.log")) << "each run starts a new log";
        EXPECT_FALSE(fs::exists(f.Base() / "Ejendom" / "12345678"));
        EXPECT_FALSE(fs::exists(f.Base() / "Ejendom" / ".." / "1234"));
    }
}

TEST_F(XferevLibraryTest, AFieldDatabaseOfTheOtherGenerationIsRefusedWithItsReason) {
    // The generation-4 field database of kvnormdemo, at this generation's structure version.
    const kvtest::TempFolder made("kv_xferev_g4_");
    ASSERT_EQ(kvtest::RunChild(KV_KVNORMDEMO, {"--generation", "4", (made.Path() / "demo").string()}).ExitCode, 0);
    fs::copy_file(made.Path() / "demo" / "markdb.mdb", folder.PropertyMarkdb(), fs::copy_options::overwrite_existing);
    Property("update M_ADMEJDDATA set AED_STRUKTUR_VERS = 19, AED_EJENDOM_ID = '1234'");
    EarlierFiles();
    const auto answer = XferevSo().Save(2003, "1234");
    EXPECT_EQ(answer.Result, 0);
    EXPECT_NE(answer.Msg.find("i databasen passer ikke til programmets tabels\xe6t"), std::string::npos)
        << answer.Msg;
}

TEST_F(XferevLibraryTest, AFieldWithoutSoilQualityIsNamedWithTheLayerItLacks) {
    Property("delete from M_BONITET");
    const auto answer = XferevSo().Save(2003, "1234");
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.Msg, Utf8ToCp1252("Marken 1 har ingen bonitet for jordlag 1 i høstår 2003 eller før"));
}

TEST_F(XferevLibraryTest, AYearWithoutANumberIsRefusedAndYearOneIsRun) {
    struct TCase {
        int32_t year;
        int32_t result;
        const char* msg;
    };
    for (const TCase& c : {TCase{MissingInt, 0, "Ugyldigt h\xf8st\xe5r: -2147483647"},
                           TCase{0, 0, "Ugyldigt h\xf8st\xe5r: 0"}, TCase{1, -1, ""}}) {
        SCOPED_TRACE(c.year);
        MemberBaseFolder f;
        for (const char* name : FileNames)
            ReplaceFileContents(f.EvledgerFolder() / name, std::string("old ") + name);
        ReplaceFileContents(f.EvledgerFolder() / "xferev.log", "old log");
        const auto answer = XferevSo().Save(c.year, "1234");
        EXPECT_EQ(answer.Result, c.result);
        EXPECT_EQ(answer.Msg, c.msg);
        // A refused year touches no file, the log included; a run leaves none of the old files.
        for (const char* name : FileNames)
            EXPECT_EQ(Bytes(f.EvledgerFolder() / name) == std::string("old ") + name, c.result == 0) << name;
        EXPECT_EQ(fs::exists(f.EvledgerFolder() / "xferev.log"), c.result == 0);
    }
}

TEST_F(XferevLibraryTest, AFailingWriterKeepsItsFileAndTheOthersAreWritten) {
    Holding(999); // a livestock type without production parameters
    EarlierFiles();
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.Msg, Utf8ToCp1252("M_HUSDYRPRODPARAM har intet normnr '999'"));
    EXPECT_EQ(Bytes(Ev("Besaetn.bin")), "old Besaetn.bin");
    EXPECT_EQ(fs::file_size(Ev("EjdToEv.bin")), 472u);
    EXPECT_EQ(fs::file_size(Ev("MarkToEv.bin")), 3232u);
    EXPECT_EQ(fs::file_size(Ev("HusdrGdn.bin")), 1192u);
    // Empty tables: their old files go.
    EXPECT_FALSE(fs::exists(Ev("HandGdn.bin")));
    EXPECT_FALSE(fs::exists(Ev("Aktvstof.bin")));
}

TEST_F(XferevLibraryTest, AHoldingTakesItsWeightsAndCategoryFromTheNorm) {
    Holding(1); // the demo's dairy cows: entry weight 42.5, exit weight 600, category 1
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    const auto holdings = Records<TBesaetningRec>(Ev("Besaetn.bin"));
    ASSERT_EQ(holdings.size(), 1u);
    EXPECT_EQ(holdings[0].HusdyrType, 1);
    EXPECT_EQ(holdings[0].Staldsystem, 3);
    EXPECT_EQ(holdings[0].AntalAarsdyr, 12.5);
    EXPECT_EQ(holdings[0].Indgangsvaegt, 42.5);
    EXPECT_EQ(holdings[0].Afgangsvaegt, 650.0);
    EXPECT_EQ(holdings[0].ProdKategori, 1);
    EXPECT_EQ(Bytes(Ev("Besaetn.bin")).substr(20, 12), std::string("Besaetning\0\0", 12));
}

TEST_F(XferevLibraryTest, AFileThatCannotBeReplacedStaysWholeAndIsNamed) {
    EarlierFiles();
    ASSERT_EQ(::chmod(Ev("EjdToEv.bin").c_str(), 0444), 0);
    {
        XferevSo xferev;
        const auto answer = xferev.Save(2003, "1234");
        EXPECT_EQ(answer.Result, 0);
        EXPECT_EQ(answer.Msg, Utf8ToCp1252("Kan ikke skrive filen " + Ev("EjdToEv.bin").string() + ": " +
                                           std::system_category().message(EACCES)));
    }
    EXPECT_EQ(Bytes(Ev("EjdToEv.bin")), "old EjdToEv.bin");
    EXPECT_EQ(fs::file_size(Ev("MarkToEv.bin")), 3232u);
}

// A treatment of 2003 on crop mafId with one package of type `type` holding the consumptions
// (id, reference, quantity).
struct TConsumption {
    int32_t Id;
    const char* Ref;
    const char* Maengde;
};
std::string Treatment(int32_t id, int32_t mafId, const char* date, int32_t type,
                      const std::vector<TConsumption>& consumptions) {
    const std::string ids = std::to_string(id);
    const std::string maf = std::to_string(mafId);
    std::string sql =
        "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, "
        "BHD_AREAL) values (" +
        ids + ", " + maf + ", '1234', 2003, '" + date +
        "', 4.5);"
        "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_EJENDOM_ID, "
        "MFP_HOSTAAR, MFP_LOBENR, MFP_FORBRUGSTYPENR) values (" +
        ids + ", " + ids + ", " + maf + ", '1234', 2003, 1, " + std::to_string(type) + ");";
    int lobenr = 1;
    for (const TConsumption& c : consumptions)
        sql += "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
               "MFB_LOBENR, "
               "MFB_EJENDOM_ID, MFB_MAENGDE, MFB_FORBRUGSTYPEREF) values (" +
               std::to_string(c.Id) + ", " + ids + ", " + maf + ", 2003, " + std::to_string(lobenr++) +
               ", '1234', " + c.Maengde + ", '" + c.Ref + "');";
    return sql;
}

// A fertiliser of the test's own norms, by the kg: 21 % N, 3 % P, 10 % K.
const char* const FertiliserNorm =
    "M_ENHEDER\tENH_ID=1\tENH_BETEGNELSE=kg\tENH_BASISENHED_ID=1\tENH_FAKTOR=1\tENH_ENHANVTIL=1\n"
    "M_HANDGDN\tHAG_NORMNR=950\tHAG_PARTINR=0\tHAG_NIVEAU=L\tHAG_KILDE=QV\tHAG_NORMTID=2000-01-01\t"
    "HAG_TEKST=NPK 21-3-10\tHAG_ENHED_ID=1\tHAG_N_INDHOLD=21\tHAG_P_INDHOLD=3\tHAG_K_INDHOLD=10\n";

class XferevFigures : public ::testing::TestWithParam<const char*> {
protected:
    MemberBaseFolder folder{FertiliserNorm};
};

// A fertiliser spread on a treatment whose area is 1e308 ha gives nutrients that are no finite
// number: the run fails naming the field, the record and the file, and HandGdn.bin stays as the
// earlier run left it. With an area that a field can have it is written.
TEST_P(XferevFigures, ARealThatIsNoFiniteNumberIsNeverWritten) {
    MemberBaseFolder::Execute(folder.PropertyMarkdb(),
                              Treatment(11, 1, "2003-05-01", 30, {{11, "   950  0LQV", "200"}}) +
                                  "update M_BEHANDLING set BHD_AREAL = " + GetParam() + " where BHD_ID = 11");
    const fs::path handGdn = folder.EvledgerFolder() / "HandGdn.bin";
    ReplaceFileContents(handGdn, "old HandGdn.bin");
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    if (std::string(GetParam()) == "4.5") {
        ASSERT_EQ(answer.Result, -1) << answer.Msg;
        const auto records = Records<THusDGoednRec>(handGdn);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_DOUBLE_EQ(records[0].NKg, 4.5 * 200 * 0.21);
        return;
    }
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(Cp1252ToUtf8(answer.Msg),
              "NKg i post 1 (mark 1-1) den 01-05-2003 af HandGdn.bin er ikke et endeligt "
              "tal: filen skrives ikke");
    EXPECT_EQ(Bytes(handGdn), "old HandGdn.bin");
}

INSTANTIATE_TEST_SUITE_P(Areas, XferevFigures, ::testing::Values("4.5", "1e308"));

// Read-only by its mode bits, which hold for root too. Every writer that has a file to write or
// remove fails; the last one's text stands.
TEST_F(XferevLibraryTest, AReadOnlyFolderKeepsEveryOldFileAndTheLastFailureIsNamed) {
    const struct {
        const char* name;
        bool oldLog;
        bool fertiliserWithoutNorm; // a line for the log
        const char* named;
        const char* text;
    } cases[] = {
        {"an old log: refused before any writer", true, false, "xferev.log", "Kan ikke slette filen "},
        {"no old log: the last writer's removal", false, false, "Aktvstof.bin", "Kan ikke slette filen "},
        {"a line for the log, no pesticide file", false, true, "xferev.log", "Kan ikke skrive filen "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(folder.EvledgerFolder()))
            fs::remove(e.path());
        EarlierFiles();
        if (c.oldLog)
            ReplaceFileContents(Ev("xferev.log"), "old log");
        if (c.fertiliserWithoutNorm) {
            Property(Treatment(11, 1, "2003-05-01", 30, {{11, "   901  0LQV", "200"}}));
            fs::remove(Ev("Aktvstof.bin"));
        }
        const auto before = Folder();
        ASSERT_EQ(::chmod(folder.EvledgerFolder().c_str(), 0555), 0);
        const auto answer = XferevSo().Save(2003, "1234");
        ASSERT_EQ(::chmod(folder.EvledgerFolder().c_str(), 0755), 0);
        EXPECT_EQ(answer.Result, 0);
        EXPECT_EQ(answer.Msg, Utf8ToCp1252(c.text + Ev(c.named).string() + ": " +
                                           std::system_category().message(EACCES)));
        EXPECT_EQ(Folder(), before);
    }
}

TEST_F(XferevLibraryTest, ConsumptionsWithoutANormAreListedInTheLog) {
    // A catch crop beside the main crop, so that pesticides lie on two crops.
    Property("insert into M_MARKAFGR (MAF_ID, MAF_EJENDOM_ID, MAF_DELMARK_ID, MAF_TERMIN, MAF_HOSTAAR, "
             "MAF_STDAFGRREF) values (4, '1234', 1, 2, 2003, '    10  0LQV')");
    // Two fertilisers (type 30) on the main crop, one pesticide (type 50) on each crop, no norm.
    Property(Treatment(11, 1, "2003-05-01", 30, {{11, "   901  0LQV", "200"}, {12, "   902  0LQV", "100"}}));
    Property(Treatment(12, 1, "2003-05-20", 50, {{13, "   903  0LQV", "1.5"}}));
    Property(Treatment(13, 4, "2003-09-02", 50, {{14, "   904  0LQV", "0.5"}}));
    EarlierFiles();
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    const std::string log = Bytes(Ev("xferev.log"));
    const fs::path stored = TestData / "left_out.log";
    if (std::getenv("KORVANE_UPDATE_GOLDEN") != nullptr)
        ReplaceFileContents(stored, log);
    EXPECT_EQ(log, Bytes(stored));
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
            ++n;
        return n;
    };
    // One heading for the run's fertilisers, one per crop for the pesticides; Windows-1252.
    EXPECT_EQ(count(Utf8ToCp1252("Følgende handelsgødning blev ikke overført")), 1u);
    EXPECT_EQ(count(Utf8ToCp1252("Følgende aktivstoffer blev ikke overført")), 2u);
    EXPECT_EQ(count("\tManglende normreference\r\n"), 4u);
    EXPECT_EQ(count("1-1\t01-05-2003\t"), 2u);
    EXPECT_EQ(count("\n"), count("\r\n"));
    // Nothing to transfer: the earlier files go.
    EXPECT_FALSE(fs::exists(Ev("HandGdn.bin")));
    EXPECT_FALSE(fs::exists(Ev("Aktvstof.bin")));
    EXPECT_EQ(Records<TMarklisteRec>(Ev("MarkToEv.bin")).size(), 2u);
}

// A pesticide of a norm without a quantity of its own: a line without a quantity stays missing,
// not the missing marker times the area.
TEST(XferevPesticides, AMissingQuantityStaysMissingAndAKnownOneIsPerHectareTimesTheArea) {
    const MemberBaseFolder folder("M_MIDDELHANDNAVN\tMHN_NORMNR=903\tMHN_PARTINR=0\tMHN_NIVEAU=L"
                                  "\tMHN_OPTID=2004-01-05 08:00:00\tMHN_NORMTID=2000-01-01"
                                  "\tMHN_SLUTTID=2099-12-31\tMHN_KILDE=QV\tMHN_TEKST=Svampemiddel"
                                  "\tMHN_UDVALG=J\tMHN_ENHED_ID=2\n");
    MemberBaseFolder::Execute(folder.PropertyMarkdb(),
                              Treatment(12, 1, "2003-05-20", 50,
                                        {{13, "   903  0LQV", "1.5"},
                                         {14, "   903  0LQV", "null"},
                                         {15, "   903  0LQV", "-1e123"}}));
    const auto answer = XferevSo().Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    const auto lines = Records<TAktivstofRec>(folder.EvledgerFolder() / "Aktvstof.bin");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[0].MiddelNavn, "Svampemiddel");
    EXPECT_EQ(lines[0].MiddelNormNr, 903);
    EXPECT_EQ(lines[0].Enhed, 2);
    EXPECT_EQ(lines[0].ForbrugsType, 50);
    EXPECT_DOUBLE_EQ(lines[0].Maengde, 1.5 * 4.5);
    EXPECT_EQ(lines[1].Maengde, MissingFloat) << "no quantity";
    EXPECT_EQ(lines[2].Maengde, MissingFloat) << "the norm's quantity, which it lacks";
    EXPECT_EQ(lines[2].BehAreal, 4.5);
    EXPECT_FALSE(fs::exists(folder.EvledgerFolder() / "xferev.log"));
}

TEST_F(XferevLibraryTest, UnknownVarietiesAreNamedSoAndTheStrawIsTakenOff) {
    // Sown from the norm and by hand, neither variety in the norms; the straw is taken off
    // (consumption spec 3109).
    Property(
        Treatment(21, 1, "2003-04-01", 20, {{21, "    21  0LQV", "-1e123"}, {22, "    22  0LQV", "100"}}));
    Property("update M_MARKFORBRUG set MFB_FORBRUGSSPEC = 3109 where MFB_ID = 1");
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    const auto crops = Records<TMarklisteRec>(Ev("MarkToEv.bin"));
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_STREQ(crops[0].Sorter, "(Findes ikke),(Findes ikke),");
    EXPECT_EQ(crops[0].HalmFjernet, 0);
    // The norm's quantity is unknown without the variety: only the hand-sown 100 per ha count.
    EXPECT_DOUBLE_EQ(crops[0].UdsaedMaengde, 4.5 * 100);
    EXPECT_EQ(crops[0].UdsaedEnhed, MissingInt);
}

TEST_F(XferevLibraryTest, FoundVarietiesTheYieldAndTheBranchNameCutTo18Characters) {
    // The crop becomes the demo's Christmas trees: branch 160, whose name has 25 characters.
    Property("update M_MARKAFGR set MAF_STDAFGRREF = '   510  0LQV' where MAF_ID = 1");
    // Both varieties sown at the norm's quantity: 4500 a hectare of its own, 5000 of its group.
    Property(
        Treatment(21, 1, "2003-04-01", 20, {{21, "    41  0LQV", "-1e123"}, {22, "    42  0LQV", "-1e123"}}));
    // The trees sold, at the norm's 60 a hectare.
    Property(Treatment(22, 1, "2003-11-20", 100, {{23, "   510  0LQV", "-1e123"}}));
    Property("update M_MARKFORBRUG set MFB_FORBRUGSSPEC = 21 where MFB_ID = 23;"
             "update M_MARKFORBRUG set MFB_FORBRUGSSPEC = 3109 where MFB_ID = 1");
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    const auto crops = Records<TMarklisteRec>(Ev("MarkToEv.bin"));
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_STREQ(crops[0].Sorter, "Nordmannsgran,Nobilisgran,");
    EXPECT_DOUBLE_EQ(crops[0].UdsaedMaengde, 4.5 * 4500 + 4.5 * 5000);
    EXPECT_EQ(crops[0].UdsaedEnhed, 0);
    EXPECT_EQ(crops[0].HalmFjernet, 0);
    EXPECT_EQ(crops[0].ProdgrenNr, 160);
    // 18 characters, not 18 bytes of UTF-8: "æ" is one byte of the file.
    const std::string cut = Utf8ToCp1252("Juletræer og nobil");
    EXPECT_EQ(std::string(crops[0].ProdgrenNavn), cut);
    EXPECT_EQ(std::string(crops[0].ProdgrenNavn2), cut);
    EXPECT_DOUBLE_EQ(crops[0].UdbPrHa, 60.0);
    EXPECT_EQ(crops[0].UdbEnhed, 0);
}

TEST_F(XferevLibraryTest, AQuarterGrazedHoldingHasGrazingPercent25) {
    Holding(1);
    // Production over 10 days at 10 a day; grazing over 5 days at 5 a day.
    ManureEvents("(11, '1234', 1, 0, '2003-01-01', '2003-01-10', 2003, 7, 10), "
                 "(12, '1234', 1, 7, '2003-06-01', '2003-06-05', 2003, 7, 5)");
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    const auto holdings = Records<TBesaetningRec>(Ev("Besaetn.bin"));
    ASSERT_EQ(holdings.size(), 1u);
    EXPECT_EQ(holdings[0].AntalAarsdyr, 12.5);
    EXPECT_EQ(holdings[0].GraesPct, 25);
}

// A record whose value is not found keeps none of the record before it: a crop whose
// announcement code gives nothing to try, manure events that went to no field.
TEST_F(XferevLibraryTest, EachRecordStartsMissingAndKeepsNothingOfTheOneBefore) {
    // Field 1 grows winter wheat (an even code, 4) on soil type 4; field 2, on soil type 6, spring
    // barley, whose missing code is odd and whose sub-field has no crop before it.
    Property("update M_MARKAFGR set MAF_STDAFGRREF = '    10  0LQV' where MAF_ID = 1;"
             "insert into M_MARK (MAR_ID, MAR_EJENDOM_ID, MAR_MARKNR, MAR_OPRETTET, MAR_NEDLAGT) values "
             "(2, '1234', 2, 2001, 2099);"
             "insert into M_DELMARK (DMK_ID, DMK_MARK_ID, DMK_EJENDOM_ID, DMK_DELMARKNR, DMK_OPRETTET, "
             "DMK_NEDLAGT) values (2, 2, '1234', 1, 2003, 2099);"
             "insert into M_MARKAAR (MAA_MARK_ID, MAA_EJENDOM_ID, MAA_HOSTAAR, MAA_STATUS, MAA_GDNPLAN, "
             "MAA_GDNTILLADT) values (2, '1234', 2003, 1, 'J', 'J');"
             "insert into M_BONITET (BON_MARK_ID, BON_JORDLAG, BON_EJENDOM_ID, BON_HOSTAAR, BON_JB_NUMMER) "
             "values (2, 1, '1234', 2003, 6), (2, 2, '1234', 2003, 6), (2, 3, '1234', 2003, 6), "
             "(2, 4, '1234', 2003, 6);"
             "insert into M_DELMARKAAR (DMA_DELMARK_ID, DMA_EJENDOM_ID, DMA_HOSTAAR, DMA_NAVN, DMA_AREAL) "
             "values (2, '1234', 2003, 'Ved skoven', 2.0);"
             "insert into M_MARKAFGR (MAF_ID, MAF_EJENDOM_ID, MAF_DELMARK_ID, MAF_TERMIN, MAF_HOSTAAR, "
             "MAF_STDAFGRREF) values (5, '1234', 2, 1, 2003, '    11  0LQV')");
    // An application to the first crop's consumption, then an event of type 6, then an
    // application whose consumption does not exist.
    Property("delete from M_HUSDYRGDNHAEND");
    ManureEvents("(10, '1234', 1, 3, '2003-04-01', '2003-04-01', 2003, 1, 20), "
                 "(20, '1234', 1, 6, '2003-04-15', '2003-04-15', 2003, 1, 300), "
                 "(30, '1234', 1, 3, '2003-05-01', '2003-05-01', 2003, 999, 20)");
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;

    const auto crops = Records<TMarklisteRec>(Ev("MarkToEv.bin"));
    ASSERT_EQ(crops.size(), 2u);
    ASSERT_EQ(crops[0].MarkNr, 1);
    EXPECT_EQ(crops[0].JBNr, 4);
    EXPECT_EQ(crops[0].PLDAfgrKode, 4);
    ASSERT_EQ(crops[1].MarkNr, 2);
    EXPECT_EQ(crops[1].JBNr, 6);
    EXPECT_EQ(crops[1].PLDAfgrKode, MissingInt);

    const auto events = Records<THusDGoednRec>(Ev("HusdrGdn.bin"));
    ASSERT_EQ(events.size(), 3u);
    const std::pair<int32_t, int32_t> kinds[] = {{3, 1}, {6, MissingInt}, {3, MissingInt}};
    for (size_t k = 0; k < events.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(events[k].HaendType, kinds[k].first);
        EXPECT_EQ(events[k].MarkNr, kinds[k].second);
        EXPECT_EQ(events[k].DelmarkNr, kinds[k].second);
        EXPECT_EQ(events[k].Termin, kinds[k].second);
    }
}

// The economy program's stand-in, which the run's first call loads, calls Xferev back while that
// call is on, as a second caller would.
TEST_F(XferevLibraryTest, ACallWhileARunIsOnIsRefusedAndTheRunGoesOn) {
    folder.InstallEconomyLibrary(KV_ECONOMY_DOUBLE);
    kvtest::EnvironmentOverrides environment;
    environment.Set("KV_ECONOMY_LOG", (folder.Home() / "economy.log").string());
    environment.Set("KV_ECONOMY_REENTER", KV_XFEREV_LIBRARY);
    XferevSo xferev;
    const auto answer = xferev.Save(2003, "1234");
    ASSERT_EQ(answer.Result, -1) << answer.Msg;
    EXPECT_EQ(answer.Msg, "");
    EXPECT_EQ(Bytes(folder.Home() / "economy.log"), "Reenter 0 0 Biblioteket er optaget af et andet kald\n");
    EXPECT_EQ(fs::file_size(Ev("MarkToEv.bin")), 3232u);
    EXPECT_EQ(xferev.Save(2003, "1234").Result, -1) << "free again";
}

// A disk that fills between the copy of the field database and the crops' file (a file-size
// limit, root-proof): the copy, made small, fits; the records of its 5001 crops (320 bytes each)
// do not.
TEST_F(XferevLibraryTest, AFileTheFullDiskCutsShortKeepsTheOldOneAndIsNamed) {
    Property("with recursive n(i) as (select 100 union all select i + 1 from n where i < 5099) "
             "insert into M_MARKAFGR (MAF_ID, MAF_EJENDOM_ID, MAF_DELMARK_ID, MAF_TERMIN, MAF_HOSTAAR, "
             "MAF_STDAFGRREF) select i, '1234', 1, i, 2003, '    11  0LQV' from n");
    Property("pragma page_size = 512; vacuum");
    const uintmax_t copy = fs::file_size(folder.PropertyMarkdb());
    const uintmax_t crops = 32 + 5001 * sizeof(TMarklisteRec);
    ASSERT_LT(copy + 100000, crops);
    EarlierFiles();
    XferevSo::TAnswer answer;
    {
        const kvtest::FileSizeLimit disk(copy + (crops - copy) / 2);
        answer = XferevSo().Save(2003, "1234");
    }
    EXPECT_EQ(answer.Result, 0);
    EXPECT_EQ(answer.Msg, Utf8ToCp1252("Kan ikke skrive filen " + Ev("MarkToEv.bin").string() + ": " +
                                       std::system_category().message(EFBIG)));
    EXPECT_EQ(Bytes(Ev("MarkToEv.bin")), "old MarkToEv.bin");
    EXPECT_EQ(fs::file_size(Ev("EjdToEv.bin")), 472u);
    EXPECT_EQ(fs::file_size(Ev("HusdrGdn.bin")), 1192u);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : Folder())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"EjdToEv.bin", "HusdrGdn.bin", "MarkToEv.bin"}))
        << "no half file beside them";
}

TEST_F(XferevLibraryTest, EachRunOfALoadEqualsAFreshLoadsRun) {
    std::map<int32_t, std::map<std::string, std::string>> fresh;
    for (const int32_t year : {2003, 2004}) {
        XferevSo xferev;
        ASSERT_EQ(xferev.Save(year, "1234").Result, -1);
        fresh[year] = Folder();
        for (const auto& e : fs::directory_iterator(folder.EvledgerFolder()))
            fs::remove(e.path());
    }
    EXPECT_NE(fresh[2003], fresh[2004]);
    XferevSo xferev;
    for (const int32_t year : {2003, 2004, 2003}) {
        SCOPED_TRACE(year);
        ASSERT_EQ(xferev.Save(year, "1234").Result, -1);
        EXPECT_EQ(Folder(), fresh[year]);
    }
}

} // namespace
} // namespace kv
