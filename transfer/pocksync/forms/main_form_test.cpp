// Pocksync's run end to end: the form on the tests' base folder, a handheld of the test's own
// playing Marvik's side of the handshake, the boxes answered from a file.
#include "transfer/pocksync/forms/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/registry.h"
#include "tools/handheld_device/testing/handheld_fixture.h"
#include "transfer/pocksync/forms/create_identity.h"
#include "transfer/pocksync/forms/modal_answer_test_support.h"
#include "transfer/pocksync/forms/relation_dialog.h"
#include "transfer/pocksync/forms/sync_run_test_support.h"
#include "transfer/pocksync/forms/term_list.h"
#include "transfer/pocksync/sync_base_test_support.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

class SyncRun : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        // The handheld's registry is the one in force: the base folder goes into it too.
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30")
                        .WriteString("BaseDirectory", base.string() + "/"));
        AddProperty();
        AddExtractionFiles();
        MakeLinkSettings("INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');");
        fs::create_directories(programFolder);
        environment.Set("KORVANE_TEST_ANSWERS", (temp / "answers.txt").string());
        device.Put("My Documents/mvIdent.txt", test::Utf16Le("{G5}"));
        device.Put("My Documents/mvReady.txt", "");
    }
    void Link(const std::string& p = "1234") const {
        Exec(Settings(), "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
                         "VALUES (5, '" +
                             p + "', 2004, 2005, 'J')");
    }
    void Run() const { test::RunTrayRun(programFolder); }
    // The run by hand, the one that names a handheld and answers pdabridge's questions.
    void RunManual() const { test::RunManualRun(programFolder); }
    // pdabridge, answering from script, asks its question with buttons ("Ja|Nej") during the import
    // of 1234's changes, and the boxes get answer.
    void AskDuringTheImport(const fs::path& script, const char* buttons, const std::string& answer) {
        // Windows-1252, as pdabridge writes its texts.
        environment.Set("KV_PDABRIDGE_ASK",
                        Utf8ToCp1252(std::string("Import|Skal ændringerne gemmes?|") + buttons));
        ReplaceFileContents(script, "-1\n");
        fs::remove(temp / "bridge.txt.log");
        fs::remove(temp / "answers.txt.log");
        ReplaceFileContents(temp / "answers.txt", answer + "\n");
        device.Put("My Documents/mvChanged.txt", "1234\r\n");
        PutChangedDatabase();
    }
    // 1234 linked, in the settings and in its field database, and pdabridge answering from the
    // script file that this gives (one answer a line; none: done).
    fs::path LinkWithScriptedBridge() {
        fs::create_directories(base / "mark" / "exe");
        fs::copy_file(KV_PDABRIDGE_DOUBLE, base / "mark" / "exe" / "pdabridge.so");
        environment.Set("KV_PDABRIDGE_SCRIPT", (temp / "bridge.txt").string());
        Link();
        AddParameter(14, 0, 2, "5", "2004-01-01 08:00:00.000");
        return temp / "bridge.txt";
    }
    // The handheld's database of a property with one changed treatment, as far as the fetch
    // reads it.
    void PutChangedDatabase(const std::string& p = "1234") const {
        fs::remove(device.Root() / "My Documents" / (p + ".cdb"));
        kvtest::MakeDatabase(
            device.Root() / "My Documents" / (p + ".cdb"),
            "CREATE TABLE M_SYNC (SNC_MT_NAVN TEXT(3), SNC_MT_REFID INTEGER, SNC_STATUS INTEGER);"
            "CREATE TABLE M_ADMEJDDATA (AED_EJENDOM_ID TEXT(8));"
            "CREATE TABLE M_ADMEJDDATA2 (AE2_EJENDOM_ID TEXT(8));"
            "CREATE TABLE M_NORMSAET (NST_VEJLEDER TEXT(6));"
            "CREATE TABLE M_BEHANDLING (BEH_ID INTEGER);"
            "CREATE TABLE M_MARKFORBRUGSPAKKE (MFP_ID INTEGER);"
            "CREATE TABLE M_MARKFORBRUG (MFB_ID INTEGER);"
            "INSERT INTO M_SYNC VALUES ('BEH', 1, 1)");
    }
    std::string Text(const std::string& name) const { return test::HandheldText(device, name); }
    std::string Boxes() const { return test::FileText(temp / "answers.txt.log"); }

    kvtest::HandheldDevice device;
    const fs::path programFolder = temp / "program";
};

TEST_F(SyncRun, NoChangesSendsTheLinkedPropertyAndSignsOff) {
    Link();
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    // The conversions are not in the journal: their databases are on the handheld once the
    // property is sent, between mvRead.txt and mvWrite.txt.
    std::vector<std::string> atSent;
    test::RunTrayRun(programFolder, [&](TfrmMain& form) {
        test::OnLogLine(form, "Dyrkningsdata sendt", [&] {
            for (const char* name : {"mvRead.txt", "1234.cdb", "Norm1234.cdb", "mvWrite.txt"})
                if (device.Has(std::string("My Documents/") + name))
                    atSent.push_back(name);
        });
    });
    EXPECT_EQ(atSent, (std::vector<std::string>{"mvRead.txt", "1234.cdb", "Norm1234.cdb"}));
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create \\My Documents\\mvStart.txt",
                                                          "create \\My Documents\\mvRead.txt",
                                                          "create \\My Documents\\mvWrite.txt",
                                                          "create \\My Documents\\mvBedrifter.txt",
                                                          "create \\My Documents\\mvDone.txt"}));
    EXPECT_EQ(Text("mvRead.txt"), "Ingen data");
    EXPECT_EQ(Text("mvWrite.txt"), "Data udlæst");
    EXPECT_EQ(device.Get("My Documents/mvBedrifter.txt"), "1234\r\n");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    EXPECT_TRUE(device.Has("My Documents/1234.cdb"));
    EXPECT_TRUE(device.Has("My Documents/Norm1234.cdb"));
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Rows(Settings(), "SELECT TvingNormOpd FROM PDABedrift"), "N");
    std::string logBytes;
    ASSERT_EQ(ReadWholeFile(programFolder / "log.txt", logBytes), 0);
    EXPECT_NE(logBytes.find(" Opdatering f\xE6rdig\r\n"), std::string::npos) << "Windows-1252, CR LF";
    EXPECT_NE(logBytes.find(" SendData finder at normfil for 1234 ikke findes og tvinger send af normer\r\n"),
              std::string::npos)
        << logBytes;
    EXPECT_FALSE(fs::exists(programFolder / "mvChanged.txt"));
}

TEST_F(SyncRun, AFailedExtractionSendsNothingOfThatProperty) {
    Link();
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    device.Put("My Documents/1234.cdb", "gammel");
    device.Put("My Documents/Norm1234.cdb", "gamle normer");
    fs::remove(Templates() / "kvMarkPDA.mdb");
    Run();
    EXPECT_EQ(device.Get("My Documents/1234.cdb"), "gammel");
    EXPECT_EQ(device.Get("My Documents/Norm1234.cdb"), "gamle normer");
    EXPECT_EQ(Boxes(), "Pocksync | Det lykkedes ikke at sende nye Korvane data til Marvik | OK\n-> OK\n");
    EXPECT_EQ(device.Get("My Documents/mvBedrifter.txt"), "1234\r\n");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// The handheld lacks the norms, so pdabridge is asked for the norm file first; when that run
// fails, the property's databases on the handheld stay as they are.
TEST_F(SyncRun, AFailedNormFileRunSendsNothingOfThatProperty) {
    const fs::path script = LinkWithScriptedBridge();
    ReplaceFileContents(script, "850300 Normfilen kunne ikke dannes\n");
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    device.Put("My Documents/1234.cdb", "gammel");
    Run();
    EXPECT_EQ(test::FileText(temp / "bridge.txt.log"), "PD1 1234 1 -1\n");
    EXPECT_EQ(device.Get("My Documents/1234.cdb"), "gammel");
    EXPECT_FALSE(device.Has("My Documents/Norm1234.cdb"));
    EXPECT_NE(test::FileText(programFolder / "log.txt").find(" Fejl ved eksport af bedrift 1234\r\n"),
              std::string::npos);
    EXPECT_EQ(Boxes(), "Pocksync | Det lykkedes ikke at sende nye Korvane data til Marvik | OK\n-> OK\n");
    EXPECT_EQ(device.Get("My Documents/mvBedrifter.txt"), "1234\r\n");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

TEST_F(SyncRun, AFetchThatFailsTwiceIsTriedOnceMoreAndReportedOnce) {
    Link();
    AddParameter(14, 0, 2, "5", "2004-01-01 08:00:00.000");
    device.Put("My Documents/mvChanged.txt", "1234\r\n");
    device.FailNext(0x80040E19u, 2);
    Run();
    EXPECT_FALSE(device.Has(".fail_next")) << "both calls answered";
    const std::string runLog = test::FileText(programFolder / "log.txt");
    // One line of the conversion's outcome (the box's text, logged too, names it once more).
    const std::string outcome = " Uspecificeret Access database fejl\r\n";
    EXPECT_EQ(runLog.find(outcome), runLog.rfind(outcome));
    EXPECT_NE(runLog.find(outcome), std::string::npos);
    EXPECT_NE(Boxes().find(
                  "Registreringsdata kunne ikke l\xC3\xA6ses fra PDA. F\xC3\xB8lgende bedrifter blev ikke "
                  "indl\xC3\xA6st:\\n\\r1234, Transmissionsfejl: Uspecificeret Access database fejl\\n\\r"),
              std::string::npos)
        << Boxes();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// A fetch answered "unspecified Access engine error" resets the link once and is tried once
// more; any other answer, or a fetch that goes through, leaves the link alone.
TEST_F(SyncRun, OnlyAnUnspecifiedFetchErrorResetsTheLinkOnceBeforeTheSecondTry) {
    const struct {
        const char* name;
        std::uint32_t code;
        int failing; // calls answered code
        int resets;  // CeRapiUninit calls during the fetch
        const char* read;
    } cases[] = {
        {"twice unspecified", 0x80040E19u, 2, 1, "Data indlæst med fejl"},
        {"once unspecified", 0x80040E19u, 1, 1, "Data indlæst"},
        {"access denied", 0x80070005u, 1, 0, "Data indlæst med fejl"},
        {"no error", 0, 0, 0, "Data indlæst"},
    };
    LinkWithScriptedBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.Put("My Documents/mvChanged.txt", "1234\r\n");
        PutChangedDatabase();
        if (c.failing > 0)
            device.FailNext(c.code, c.failing);
        fs::remove(device.Root() / ".links");
        std::vector<std::string> atFetchEnd;
        test::RunTrayRun(programFolder, [&](TfrmMain& form) {
            test::OnLogLine(form, "Ændrede dyrkningsdata hentet", [&] { atFetchEnd = device.LinkEvents(); });
        });
        EXPECT_FALSE(device.Has(".fail_next")) << "every failing answer was asked for";
        EXPECT_EQ(std::count(atFetchEnd.begin(), atFetchEnd.end(), "uninit"), c.resets)
            << ::testing::PrintToString(atFetchEnd);
        EXPECT_EQ(Text("mvRead.txt"), c.read);
        EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    }
}

// The handheld's database breaks while it is fetched: its change table, the last one fetched,
// has damaged pages, so the tables before it are already copied. The desktop keeps the file of
// the last fetch, the handheld its database, nothing reaches the property, and the run ends with
// the fetch's box and the sign-off.
TEST_F(SyncRun, AFetchThatBreaksPartWayLeavesBothSidesWholeAndSignsOff) {
    LinkWithScriptedBridge();
    device.Put("My Documents/mvChanged.txt", "1234\r\n");
    const fs::path cdb = device.Root() / "My Documents" / "1234.cdb";
    PutChangedDatabase();
    kvtest::MakeDatabase(cdb,
                         "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                         "INSERT INTO M_SYNC SELECT 'BEH', i, 1 FROM n");
    std::string bytes = test::FileText(cdb);
    ASSERT_GT(bytes.size(), 16u * 4096);
    // The change table's rows went in last: its leaves are the file's last pages.
    std::fill(bytes.end() - 3 * 4096, bytes.end() - 100, '\xA5');
    ReplaceFileContents(cdb, bytes);
    const fs::path desktop = Ejendom() / "1234" / "Zuzi" / "Pocksync.mdb";
    ReplaceFileContents(desktop, "the last fetch");
    const std::string field = test::FileText(FieldDatabase());

    Run();
    EXPECT_EQ(test::FileText(desktop), "the last fetch");
    for (const auto& entry : fs::directory_iterator(desktop.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(".Pocksync", 0), 0u) << entry.path();
    EXPECT_TRUE(test::FileText(cdb) == bytes) << "the handheld's database changed";
    EXPECT_TRUE(test::FileText(FieldDatabase()) == field) << "the property file changed";
    EXPECT_FALSE(fs::exists(temp / "bridge.txt.log")) << "pdabridge ran on a broken fetch";
    EXPECT_EQ(Boxes(), "Pocksync | Registreringsdata kunne ikke læses fra PDA. Følgende bedrifter blev ikke "
                       "indlæst:\\n\\r1234, Transmissionsfejl: Fejl under overførsel af data: "
                       "-2147467259\\n\\rOverførslen afbrydes nu. Prøv igen. Hvis overførslen stadig fejler, "
                       "kontakt Ostrelund | OK\n-> OK\n");
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
    EXPECT_FALSE(device.Has("My Documents/mvWrite.txt"));
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// A property that fails, followed by one that imports: the later import is kept, yet the run
// stands failed. The handheld hears that not all was taken in (it keeps its change marks), the
// box names the failed property, and nothing is sent back over the changes it still holds.
TEST_F(SyncRun, AFailedPropertyFollowedByAnImportedOneLeavesTheRunFailed) {
    const struct {
        const char* name;
        bool firstOnHandheld; // whether the handheld holds a database of the first property
        const char* answers;  // pdabridge's, one a call
        const char* imports;  // pdabridge's calls
        const char* box;
    } cases[] = {
        {"fetch fails", false, "", "PD1 1234 3 2\n",
         "Pocksync | Registreringsdata kunne ikke læses fra PDA. Følgende bedrifter blev ikke "
         "indlæst:\\n\\r5678, Transmissionsfejl: Fejl under overførsel af data: "},
        {"import fails", true, "850401 Normerne afviger\n", "PD1 5678 3 2\nPD1 1234 3 2\n",
         "Pocksync | PDA normversionen afviger fra Korvane. Følgende bedrifter blev ikke "
         "indlæst:\\n\\r5678, Transmissionsfejl: Normerne afviger\\n\\rOverførslen afbrydes nu."},
    };
    const fs::path script = LinkWithScriptedBridge();
    AddProperty("5678");
    AddParameter(14, 0, 2, "5", "2004-01-01 08:00:00.000", "5678");
    Link("5678");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplaceFileContents(script, c.answers);
        fs::remove(temp / "bridge.txt.log");
        fs::remove(temp / "answers.txt.log");
        fs::remove(device.Root() / "My Documents" / "mvWrite.txt");
        fs::remove(device.Root() / "My Documents" / "5678.cdb");
        if (c.firstOnHandheld)
            PutChangedDatabase("5678");
        PutChangedDatabase();
        device.Put("My Documents/mvChanged.txt", "5678\r\n1234\r\n");
        const std::string handheld1234 = device.Get("My Documents/1234.cdb");
        Run();
        EXPECT_EQ(test::FileText(temp / "bridge.txt.log"), c.imports) << "1234 still imported";
        EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
        const std::string shown = Boxes();
        EXPECT_EQ(shown.substr(0, std::string(c.box).size()), c.box) << shown;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2) << "one box";
        EXPECT_FALSE(device.Has("My Documents/mvWrite.txt")) << "nothing sent over the changes it holds";
        EXPECT_TRUE(device.Get("My Documents/1234.cdb") == handheld1234);
        EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    }
}

TEST_F(SyncRun, AnEmptyChangeListSendsNothingAndSaysSo) {
    Link();
    device.Put("My Documents/mvChanged.txt", "");
    Run();
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create \\My Documents\\mvStart.txt",
                                                          "create \\My Documents\\mvDone.txt"}));
    EXPECT_FALSE(device.Has("My Documents/1234.cdb"));
    EXPECT_EQ(Boxes(), "Pocksync | Det lykkedes ikke at sende nye Korvane data til Marvik | OK\n-> OK\n");
}

TEST_F(SyncRun, WithoutLinkedPropertiesTheHandheldIsToldItsDataAreDeleted) {
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    Run();
    EXPECT_EQ(Text("mvWrite.txt"), "Data slettet");
    EXPECT_TRUE(device.Has("My Documents/mvBedrifter.txt"));
    EXPECT_EQ(device.Get("My Documents/mvBedrifter.txt"), "");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    EXPECT_EQ(Boxes(), "");
}

TEST_F(SyncRun, AChangedPropertyWithoutPdabridgeFailsItsImportWithTheCause) {
    Link();
    AddParameter(14, 0, 2, "5", "2004-01-01 08:00:00.000");
    device.Put("My Documents/mvChanged.txt", "../x\r\na/b\r\n1234\r\n");
    PutChangedDatabase();
    const std::string before = Rows(FieldDatabase(), "SELECT COUNT(*) FROM M_BEHANDLING");
    Run();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
    EXPECT_NE(Boxes().find("Data fra PDA kunne ikke indl\xC3\xA6ses. F\xC3\xB8lgende bedrifter blev ikke "
                           "indl\xC3\xA6st:\\n\\r1234, Transmissionsfejl: \\n\\r"),
              std::string::npos)
        << Boxes();
    // The lines that name other folders are passed over: no box or log line of their own.
    const std::string shown = Boxes();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2) << shown;
    // The test's folder has a random name that may itself hold "a/b": it is taken out first.
    std::string runLog = test::FileText(programFolder / "log.txt");
    const std::string folder = temp.Path().string();
    for (std::size_t at; (at = runLog.find(folder)) != std::string::npos;)
        runLog.erase(at, folder.size());
    EXPECT_EQ(runLog.find("../x"), std::string::npos) << runLog;
    EXPECT_EQ(runLog.find("a/b"), std::string::npos) << runLog;
    EXPECT_EQ(Rows(FieldDatabase(), "SELECT COUNT(*) FROM M_BEHANDLING"), before);
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// The mark module's library folder serves when its program folder holds no pdabridge.so.
TEST_F(SyncRun, PdabridgeIsFoundInTheMarkModulesLibraryFolderToo) {
    const fs::path script = LinkWithScriptedBridge();
    fs::create_directories(base / "mark" / "dll" / "pdabridge");
    fs::rename(base / "mark" / "exe" / "pdabridge.so", base / "mark" / "dll" / "pdabridge" / "pdabridge.so");
    ReplaceFileContents(script, "-1\n");
    device.Put("My Documents/mvChanged.txt", "1234\r\n");
    PutChangedDatabase();
    Run();
    const std::string calls = test::FileText(temp / "bridge.txt.log");
    EXPECT_EQ(calls.substr(0, calls.find('\n')), "PD1 1234 3 2") << calls;
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst");
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// Whatever pdabridge says, the run's log kept for later runs holds short lines: a text of 5000
// characters is shown whole in its box and cut in the log.
TEST_F(SyncRun, ALongTextFromPdabridgeIsCutInTheRunsLog) {
    const fs::path script = LinkWithScriptedBridge();
    ReplaceFileContents(script, "-1\n");
    environment.Set("KV_PDABRIDGE_ASK", "PDA -> Zuzi|" + std::string(5000, 'x') + "|Ok|");
    device.Put("My Documents/mvChanged.txt", "1234\r\n");
    PutChangedDatabase();
    Run();
    EXPECT_NE(Boxes().find(std::string(5000, 'x') + " | OK"), std::string::npos);
    const std::string runLog = test::FileText(programFolder / "log.txt");
    EXPECT_NE(runLog.find(" Pdabridge siger: " + std::string(983, 'x') + "...\r\n"), std::string::npos) << runLog;
    for (std::size_t start = 0, end; (end = runLog.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 20u + 1000u + 3u) << runLog.substr(start, 80);
}

struct TBridgeAnswerCase {
    const char* name;
    const char* forceNorms; // the link's TvingNormOpd
    const char* answers;    // pdabridge's answers, one a call
    const char* importCall; // how pdabridge was called for the import
    const char* read;       // mvRead.txt
    const char* logged;     // a line of the run's log (Windows-1252)
    const char* box;        // the start of the run's box ("" none)
};

// pdabridge's answers to the import and the flags it is called with, through the whole run.
TEST_F(SyncRun, TheImportTakesPdabridgesAnswer) {
    const TBridgeAnswerCase cases[] = {
        {"norms changed, norms forced", "J", "850550\n", "PD1 1234 3 2", "Data indlæst",
         " DLL rapporterer normer \xE6ndrede\r\n", ""},
        {"norms changed, norms not forced", "N", "850550\n", "PD1 1234 6 2", "Data indlæst",
         " Import giver IncludeNorm=1\r\n", ""},
        {"done, norms not forced", "N", "-1\n", "PD1 1234 6 2", "Data indlæst",
         " Import giver IncludeNorm=0\r\n", ""},
        {"declined", "J", "850300 Indl\xE6sning afvist\n", "PD1 1234 3 2", "Data indlæst med fejl",
         " DLL rapporterer anden fejl end normer \xE6ndrede\r\n",
         "Pocksync | Data fra PDA kunne ikke indlæses. Følgende bedrifter blev ikke "
         "indlæst:\\n\\r1234, Transmissionsfejl: Indlæsning afvist\\n\\r"},
    };
    const fs::path script = LinkWithScriptedBridge();
    for (const TBridgeAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(Settings(), std::string("UPDATE PDABedrift SET TvingNormOpd = '") + c.forceNorms + "'");
        ReplaceFileContents(script, c.answers);
        fs::remove(temp / "bridge.txt.log");
        fs::remove(temp / "answers.txt.log");
        fs::remove(programFolder / "log.txt");
        device.Put("My Documents/mvChanged.txt", "1234\r\n");
        PutChangedDatabase();
        Run();
        // Any later call is the export's, for Lnorm.xml, as the send decision asks.
        const std::string calls = test::FileText(temp / "bridge.txt.log");
        EXPECT_EQ(calls.substr(0, calls.find('\n')), c.importCall) << calls;
        EXPECT_EQ(Text("mvRead.txt"), c.read);
        const std::string runLog = test::FileText(programFolder / "log.txt");
        EXPECT_NE(runLog.find(c.logged), std::string::npos) << runLog;
        EXPECT_EQ(Boxes().substr(0, std::string(c.box).size()), c.box) << Boxes();
        if (*c.box == '\0') {
            EXPECT_EQ(Boxes(), "");
        }
        EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    }
}

// pdabridge's questions during the import of a run by hand: the box's buttons by the two button
// texts, its title naming the property, and the user's answer handed back as 1 (OK, Yes) or 2.
TEST_F(SyncRun, PdabridgesQuestionsAreAskedWithTheirButtonsAndAnswered) {
    const struct {
        const char* buttons; // button 1|button 2 as pdabridge passes them
        const char* answer;  // the user's
        const char* shown;   // the box's buttons
        const char* chosen;
        int handedBack;
    } cases[] = {
        {"Ja|Nej", "Nej", "Ja/Nej", "Nej", 2},
        {"Ja|Nej", "Ja", "Ja/Nej", "Ja", 1},
        {"OK|Annuller", "Annuller", "OK/Annuller", "Annuller", 2},
        {"OK|Annuller", "OK", "OK/Annuller", "OK", 1},
        {"OK|", "", "OK", "OK", 1},
        {"Fortsæt|Stop", "", "OK", "OK", 1},
    };
    const fs::path script = LinkWithScriptedBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        AskDuringTheImport(script, c.buttons, c.answer);
        RunManual();
        const std::string calls = test::FileText(temp / "bridge.txt.log");
        // The import's call is the first; a later one is the export's, which asks again.
        const std::string importCall = calls.substr(0, calls.find('\n'));
        EXPECT_EQ(importCall.substr(importCall.find(" asked")), " asked " + std::to_string(c.handedBack));
        const std::string firstBox = Boxes().substr(0, Boxes().find("\n-> ") + 4);
        EXPECT_EQ(firstBox,
                  std::string("(Bedrift 1234) Import | Skal ændringerne gemmes? | ") + c.shown + "\n-> ");
        EXPECT_EQ(Boxes().substr(firstBox.size(), std::string(c.chosen).size() + 1),
                  std::string(c.chosen) + "\n");
        EXPECT_NE(test::FileText(programFolder / "log.txt")
                      .find(" Pdabridge siger: Skal \xE6ndringerne gemmes?\r\n"),
                  std::string::npos);
    }
}

// A tray run puts no question to anyone: pdabridge hears No (Cancel) at once, the property counts
// as not taken in, so the handheld keeps its changes and nothing is sent, and the question comes
// in a box when the run has ended, with what to do. A box with OK alone waits for nothing either.
TEST_F(SyncRun, ATrayRunAnswersNoQuestionAndTheHandheldKeepsItsChanges) {
    const fs::path script = LinkWithScriptedBridge();
    const struct {
        const char* buttons;
        int handedBack;
        const char* read;
        const char* box;
    } cases[] = {
        {"Ja|Nej", 2, "Data indlæst med fejl",
         "(Bedrift 1234) Import | Skal ændringerne gemmes?\\r\\n\\r\\nSpørgsmålet besvares ved en overførsel "
         "startet med /M. Indtil da indlæses data ikke. | OK\n-> OK\n"},
        {"OK|", 1, "Data indlæst", "(Bedrift 1234) Import | Skal ændringerne gemmes? | OK\n-> OK\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttons);
        AskDuringTheImport(script, c.buttons, "Ja");
        fs::remove(device.Root() / "My Documents" / "mvWrite.txt");
        std::string boxesAtDone = "not signed off";
        test::RunTrayRun(programFolder, [&](TfrmMain& form) {
            test::OnLogLine(form, "Opdatering færdig", [&] { boxesAtDone = Boxes(); });
        });
        const std::string calls = test::FileText(temp / "bridge.txt.log");
        const std::string importCall = calls.substr(0, calls.find('\n'));
        EXPECT_EQ(importCall.substr(importCall.find(" asked")), " asked " + std::to_string(c.handedBack));
        EXPECT_EQ(Text("mvRead.txt"), c.read);
        EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
        EXPECT_EQ(boxesAtDone, "") << "no box before the handheld has heard the end";
        EXPECT_EQ(Boxes().substr(0, std::string(c.box).size()), c.box) << Boxes();
        EXPECT_EQ(device.Has("My Documents/mvWrite.txt"), c.handedBack == 1);
    }
}

// Answers the identity dialog as the user does once it shows: "Ja", then a name typed, then "Gem".
void NameWhenAsked(const QString& name, const fs::path& picture = {}) {
    test::WhenModal<TfrmCreateIdentity>([name, picture](TfrmCreateIdentity* dialog) {
        QTest::mouseClick(dialog->btnJa(), Qt::LeftButton);
        QTest::keyClicks(dialog->edtIdentity(), name);
        if (!picture.empty())
            kvtest::SaveCheckedPicture(dialog, picture.parent_path().string(), picture.filename().string());
        QTest::mouseClick(dialog->btnJa(), Qt::LeftButton);
    });
    // Then the link editor for the new handheld: linked to 1234.
    test::WhenModal<TfrmTermList>([](TfrmTermList* editor) {
        test::WhenModal<TfmNewEditRelationData>([](TfmNewEditRelationData* dialog) {
            const int index = dialog->SelBedrift()->findText("1234 - Jens Ærø");
            ASSERT_GE(index, 0);
            dialog->SelBedrift()->setCurrentIndex(index);
            emit dialog->SelBedrift()->activated(index);
            QTest::mouseClick(dialog->btnGem(), Qt::LeftButton);
            QTimer::singleShot(0, [] {
                if (auto* list = qobject_cast<TfrmTermList*>(QApplication::activeModalWidget()))
                    QTest::mouseClick(list->Button1(), Qt::LeftButton);
            });
        });
        editor->acNew()->trigger();
    });
}

TEST_F(SyncRun, AnUnknownHandheldIsNamedAndGetsANewGuid) {
    fs::remove(device.Root() / "My Documents" / "mvIdent.txt");
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    NameWhenAsked("Marks \"æøå\"", fs::path(KV_POCKSYNC_RENDER_DIR) / "pocksync_identity.png");
    RunManual();
    const std::string rows = Rows(Settings(), "SELECT ID, Navn FROM PDAID ORDER BY ID");
    EXPECT_EQ(rows, "5,Mark-PDA|6,Marks \"æøå\"");
    const std::string guid = Text("mvIdent.txt");
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid, QString::fromStdString(guid).toUpper().toStdString());
    EXPECT_EQ(Rows(Settings(), "SELECT PDAID FROM PDAID WHERE ID = 6"), guid);
    EXPECT_EQ(Rows(Settings(), "SELECT PDAID_ID, Bedrift, TvingNormOpd FROM PDABedrift"), "6,1234,N");
    EXPECT_EQ(device.Get("My Documents/mvBedrifter.txt"), "1234\r\n");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// Two handhelds carry the same GUID (one was copied from the other): the handheld named anew gets
// a GUID of its own, and the two rows keep theirs.
TEST_F(SyncRun, ANewNameGetsANewGuidThoughSeveralHandheldsSharedTheOldOne) {
    Exec(Settings(), "INSERT INTO PDAID VALUES (6, '{G5}', 'Stald-PDA')");
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    NameWhenAsked("Ny-PDA");
    RunManual();
    const std::string guid = Text("mvIdent.txt");
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_NE(guid, "{G5}");
    EXPECT_EQ(Rows(Settings(), "SELECT ID, PDAID, Navn FROM PDAID ORDER BY ID"),
              "5,{G5},Mark-PDA|6,{G5},Stald-PDA|7," + guid + ",Ny-PDA");
    EXPECT_EQ(Rows(Settings(), "SELECT PDAID_ID, Bedrift FROM PDABedrift"), "7,1234");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

TEST_F(SyncRun, AResetHandheldTakesBackItsOldNameAndGuid) {
    fs::remove(device.Root() / "My Documents" / "mvIdent.txt");
    Link();
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    test::WhenModal<TfrmCreateIdentity>([](TfrmCreateIdentity* dialog) {
        QTest::mouseClick(dialog->btnJa(), Qt::LeftButton);
        ASSERT_EQ(dialog->cbIdentity()->count(), 2);
        dialog->cbIdentity()->setCurrentIndex(1);
        emit dialog->cbIdentity()->activated(1);
        EXPECT_EQ(dialog->edtIdentity()->text(), "Mark-PDA");
        QTest::mouseClick(dialog->btnJa(), Qt::LeftButton);
    });
    RunManual();
    EXPECT_EQ(Text("mvIdent.txt"), "{G5}");
    EXPECT_EQ(Rows(Settings(), "SELECT ID, PDAID, Navn FROM PDAID"), "5,{G5},Mark-PDA");
    EXPECT_EQ(device.Get("My Documents/mvBedrifter.txt"), "1234\r\n");
}

TEST_F(SyncRun, DecliningTheIdentityEndsTheRunWithoutTouchingTheHandheld) {
    fs::remove(device.Root() / "My Documents" / "mvIdent.txt");
    test::WhenModal<TfrmCreateIdentity>(
        [](TfrmCreateIdentity* dialog) { QTest::mouseClick(dialog->btnNej(), Qt::LeftButton); });
    RunManual();
    EXPECT_EQ(device.Journal(), std::vector<std::string>{});
    EXPECT_EQ(Rows(Settings(), "SELECT COUNT(*) FROM PDAID"), "1");
}

// No handheld answers at all (no device root): in a run by hand the identity file counts as
// absent only after every wait, and a handheld that cannot be reached is never told a name, nor
// is one stored.
TEST_F(SyncRun, WithoutAHandheldRootTheIdentityDialogComesAfterTheWaits) {
    fs::remove_all(device.Root());
    for (const char* answer : {"Nej", "Ja"}) {
        SCOPED_TRACE(answer);
        fs::remove(temp / "answers.txt.log");
        TfrmMain* running = nullptr;
        std::string logAtDialog;
        test::WhenModal<TfrmCreateIdentity>([&running, &logAtDialog, answer](TfrmCreateIdentity* dialog) {
            logAtDialog = running->Memo1()->toPlainText().toStdString();
            if (std::string(answer) == "Nej") {
                QTest::mouseClick(dialog->btnNej(), Qt::LeftButton);
                return;
            }
            QTest::mouseClick(dialog->btnJa(), Qt::LeftButton);
            QTest::keyClicks(dialog->edtIdentity(), "Ny-PDA");
            QTest::mouseClick(dialog->btnJa(), Qt::LeftButton);
        });
        test::RunManualRun(programFolder, [&](TfrmMain& form) { running = &form; });
        EXPECT_NE(logAtDialog.find("Checker PDA identitet..."), std::string::npos) << logAtDialog;
        EXPECT_EQ(logAtDialog.find("Hent identitet..."), std::string::npos) << logAtDialog;
        EXPECT_FALSE(fs::exists(device.Root())) << "nothing written for a handheld that is not there";
        EXPECT_NE(test::FileText(programFolder / "log.txt").find(" Opdatering f\xE6rdig\r\n"),
                  std::string::npos);
    }
    EXPECT_EQ(Boxes(), "Pocksync | Fejl: Kan ikke skrive mvIdent.txt på PDA | OK\n-> OK\n");
    // The name the handheld never got is not stored, so no later docking can pick it.
    EXPECT_EQ(Rows(Settings(), "SELECT ID, PDAID, Navn FROM PDAID"), "5,{G5},Mark-PDA");
    EXPECT_EQ(Rows(Settings(), "SELECT COUNT(*) FROM PDABedrift"), "0");
}

// A tray run has nobody at the screen to name a handheld: one that cannot be reached, one whose
// identity the settings do not know and one whose identity two handhelds share are told so where
// they can hear it, the cause is logged, and its box comes when the run has ended; no dialog
// opens and nothing is exchanged.
TEST_F(SyncRun, ATrayRunNeverOpensTheIdentityDialog) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string cause;
        bool told;
    } cases[] = {
        {"unknown", [this] { device.Put("My Documents/mvIdent.txt", test::Utf16Le("{G6}")); },
         "PDA'en med identiteten {G6} er ukendt.", true},
        {"shared",
         [this] {
             device.Put("My Documents/mvIdent.txt", test::Utf16Le("{G5}"));
             Exec(Settings(), "INSERT INTO PDAID VALUES (6, '{G5}', 'Stald-PDA')");
         },
         "Flere PDA'er har identiteten {G5}.", true},
        {"unreachable", [this] { fs::remove_all(device.Root()); },
         "PDA'en kan ikke nås, eller den har ingen identitet (mvIdent.txt).", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        fs::remove(temp / "answers.txt.log");
        fs::remove(programFolder / "log.txt");
        Run();
        const std::string box = c.cause + " Start Pocksync med /M for at navngive PDA'en.";
        EXPECT_EQ(Boxes(), "Pocksync | " + box + " | OK\n-> OK\n");
        EXPECT_NE(test::FileText(programFolder / "log.txt").find(Utf8ToCp1252(" " + box + "\r\n")),
                  std::string::npos)
            << test::FileText(programFolder / "log.txt");
        if (c.told) {
            EXPECT_EQ(device.Journal(), std::vector<std::string>{"create \\My Documents\\mvDone.txt"});
            EXPECT_EQ(Text("mvDone.txt"), "Overførsel afbrudt: PDA ukendt");
            fs::remove(device.Root() / ".journal");
            fs::remove(device.Root() / "My Documents" / "mvDone.txt");
        }
        EXPECT_EQ(Rows(Settings(), "SELECT COUNT(*) FROM PDAID WHERE Navn <> 'Stald-PDA'"), "1");
    }
}

// A manual run that stops on an error at its start can be started again once the cause is gone.
TEST_F(SyncRun, AManualRunStoppedByAReadOnlySettingsDatabaseCanBeStartedAgain) {
    Link();
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    fs::permissions(Settings(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    TfrmMain form(true, programFolder, kvtest::HandheldDevice::LibraryFolder(), TSyncTiming{0, 0, 1, 0});
    form.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
    EXPECT_EQ(Boxes(),
              "Pocksync | Fejl: Kunne ikke forbinde til Settings databasen - kvSettings.mdb. | OK\n-> OK\n");
    EXPECT_EQ(device.Journal(), std::vector<std::string>{});

    fs::permissions(Settings(), fs::perms::owner_write, fs::perm_options::add);
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create \\My Documents\\mvStart.txt",
                                                          "create \\My Documents\\mvDone.txt"}));
}

// A log.txt without its write bit (root writes it all the same): the run still exchanges
// everything, the old log stays as it was and the user is told, in the window or, for the tray
// run whose window is never shown, in a box.
TEST_F(SyncRun, AReadOnlyRunLogIsReportedAndTheRunStillSucceeds) {
    Link();
    const fs::path runLog = programFolder / "log.txt";
    const std::string told =
        "Kan ikke skrive " + runLog.string() + ": filen er skrivebeskyttet. Kørslens log er ikke gemt.";
    for (const bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "tray");
        fs::remove(temp / "answers.txt.log");
        fs::remove(device.Root() / "My Documents" / "mvDone.txt");
        device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
        fs::remove(runLog);
        ReplaceFileContents(runLog, "gammel linje\r\n");
        fs::permissions(runLog, fs::perms(0444), fs::perm_options::replace);
        std::string memo;
        if (manual) {
            TfrmMain form(true, programFolder, kvtest::HandheldDevice::LibraryFolder(),
                          TSyncTiming{0, 0, 1, 0});
            form.Start();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            QTest::mouseClick(form.cbSend(), Qt::LeftButton);
            QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
            memo = form.Memo1()->toPlainText().toStdString();
            EXPECT_EQ(Boxes(), "");
        } else {
            test::RunTrayRun(programFolder, [&](TfrmMain& form) {
                QObject::connect(&form, &TfrmMain::RunFinished,
                                 [&] { memo = form.Memo1()->toPlainText().toStdString(); });
            });
            EXPECT_EQ(Boxes(), "Pocksync | " + told + " | OK\n-> OK\n");
        }
        EXPECT_EQ(memo.substr(20, memo.find('\n') - 20), told) << memo;
        EXPECT_EQ(test::FileText(runLog), "gammel linje\r\n");
        EXPECT_EQ((fs::status(runLog).permissions() & fs::perms::all), fs::perms(0444));
        EXPECT_EQ(Text("mvWrite.txt"), "Data udlæst");
        EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    }
}

// What a read-only log.txt could not take goes into it with the next manual run of the window.
TEST_F(SyncRun, TheLinesALogCouldNotTakeGoIntoItWithTheNextRun) {
    Link();
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    const fs::path runLog = programFolder / "log.txt";
    ReplaceFileContents(runLog, "gammel linje\r\n");
    fs::permissions(runLog, fs::perms(0444), fs::perm_options::replace);
    TfrmMain form(true, programFolder, kvtest::HandheldDevice::LibraryFolder(), TSyncTiming{0, 0, 1, 0});
    form.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
    ASSERT_EQ(test::FileText(runLog), "gammel linje\r\n");

    fs::permissions(runLog, fs::perms(0644), fs::perm_options::replace);
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
    const std::string written = test::FileText(runLog);
    const std::string told = " Kan ikke skrive " + runLog.string() +
                             ": filen er skrivebeskyttet. K\xF8rslens log er ikke gemt.\r\n";
    const std::size_t first = written.find(" Checker PDA identitet...\r\n");
    const std::size_t second = written.find(" Checker PDA identitet...\r\n", first + 1);
    ASSERT_NE(second, std::string::npos) << written;
    EXPECT_EQ(written.find(" Checker PDA identitet...\r\n", second + 1), std::string::npos) << written;
    EXPECT_LT(first, written.find(told)) << "the second run's lines above the first's";
    EXPECT_LT(written.find(told), second) << written;
    EXPECT_EQ(written.substr(written.size() - 14), "gammel linje\r\n");
}

// The window activated in the middle of a manual run (the user clicks it, the tray icon raises
// it): the run goes on to its sign-off and the button is ready again.
TEST_F(SyncRun, AnActivationDuringAManualRunLeavesTheRunGoing) {
    Link();
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    TfrmMain form(true, programFolder, kvtest::HandheldDevice::LibraryFolder(), TSyncTiming{0, 0, 1, 0});
    form.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.cbSend(), Qt::LeftButton);
    int stateAtActivation = -2;
    test::OnLogLine(form, "Ingen ændrede bedrifter", [&] {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activate);
        form.activateWindow();
        form.raise();
        QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
        QCoreApplication::processEvents();
        stateAtActivation = form.State();
    });
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
    EXPECT_EQ(stateAtActivation, 2);
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create \\My Documents\\mvStart.txt",
                                                          "create \\My Documents\\mvRead.txt",
                                                          "create \\My Documents\\mvWrite.txt",
                                                          "create \\My Documents\\mvBedrifter.txt",
                                                          "create \\My Documents\\mvDone.txt"}));
    EXPECT_EQ(form.State(), 0);
    EXPECT_EQ(Boxes(), "");
}

// A handheld's name may be as long as its column: the window shows it whole, over the lines it
// takes, each line within the label, and whole in the label's tip too. The run's last status is
// Danish like the rest.
TEST_F(SyncRun, TheLongestHandheldNameShowsWhole) {
    for (const QString& longest : {QString("Håndholdt i Østergårds stald og marker 2"), QString(40, 'W')}) {
        SCOPED_TRACE(longest.toStdString());
        ASSERT_EQ(longest.size(), PdaNameLength);
        Exec(Settings(), "UPDATE PDAID SET Navn = '" + longest.toStdString() + "' WHERE ID = 5");
        Exec(Settings(), "DELETE FROM PDABedrift");
        Link();
        device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
        TfrmMain form(true, programFolder, kvtest::HandheldDevice::LibraryFolder(), TSyncTiming{0, 0, 1, 0});
        form.Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
        EXPECT_EQ(form.lblPDAID()->toolTip(), longest);
        const QStringList lines = form.lblPDAID()->text().split('\n');
        EXPECT_EQ(lines.join(longest.contains(' ') ? " " : ""), longest);
        EXPECT_LE(lines.size() * form.lblPDAID()->fontMetrics().lineSpacing(), form.lblPDAID()->height());
        for (const QString& line : lines)
            EXPECT_LE(form.lblPDAID()->fontMetrics().horizontalAdvance(line), form.lblPDAID()->width())
                << line.toStdString();
        EXPECT_EQ(form.lblStatus()->text(), "Afslutter overførslen");
        kvtest::SaveCheckedPicture(&form, KV_POCKSYNC_RENDER_DIR,
                                   longest.contains(' ') ? "pocksync_main_longest_name.png"
                                                         : "pocksync_main_widest_name.png");
    }
}

TEST_F(SyncRun, AManualRunWithSendDataClearedOnlyStartsAndSignsOff) {
    Link();
    device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    TfrmMain form(true, programFolder, kvtest::HandheldDevice::LibraryFolder(), TSyncTiming{0, 0, 1, 0});
    form.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.cbHent()->isChecked());
    EXPECT_FALSE(form.cbSend()->isChecked());
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
    EXPECT_EQ(device.Journal(), (std::vector<std::string>{"create \\My Documents\\mvStart.txt",
                                                          "create \\My Documents\\mvDone.txt"}));

    // Ready for the next click: now with "Send data".
    QTest::mouseClick(form.cbSend(), Qt::LeftButton);
    QTest::mouseClick(form.btnDoIt(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.btnDoIt()->isEnabled(); }, 120000)) << form.State();
    EXPECT_EQ(Text("mvWrite.txt"), "Data udlæst");
    EXPECT_TRUE(device.Has("My Documents/1234.cdb"));
    EXPECT_EQ(form.lblPDAID()->text(), "Mark-PDA");
    EXPECT_EQ(Boxes(), "");
    kvtest::SaveCheckedPicture(&form, KV_POCKSYNC_RENDER_DIR, "pocksync_main.png");
    // Each run's lines go into log.txt once, though the window shows both runs.
    const std::string runLog = test::FileText(programFolder / "log.txt");
    auto count = [](const std::string& text, const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(runLog, " Checker PDA identitet...\r\n"), 2u) << runLog;
    EXPECT_EQ(count(runLog, " Opdatering f\xE6rdig\r\n"), 2u) << runLog;
    EXPECT_EQ(count(form.Memo1()->toPlainText().toStdString(), " Opdatering færdig"), 2u);
    const QRegularExpression stamped("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d ");
    for (const QString& line : form.Memo1()->toPlainText().split('\n'))
        EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
}

} // namespace
} // namespace kv::pocksync
