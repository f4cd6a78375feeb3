// Pocksync's run with the project's pdabridge.so in the mark module's exe/ folder, on the
// transfer libraries' member base folder, the handheld playing Marvik with a changed property.
#include "transfer/pocksync/forms/main_form.h"

#include <QTest>

#include <gtest/gtest.h>

#include "framework/controls/test_application.h"
#include "platform/file_bytes.h"
#include "transfer/pocksync/forms/bridge_run_test_support.h"
#include "transfer/pocksync/forms/sync_run_test_support.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

class SyncRunWithBridge : public test::BridgeRunFolder {
protected:
    void Run() const { test::RunTrayRun(programFolder); }
    // A run in which the handheld is undocked once the log shows a line holding text.
    void RunUndockingAt(const std::string& text) const {
        test::RunTrayRun(programFolder,
                         [&](TfrmMain& form) { test::OnLogLine(form, text, [&] { device.Undock(); }); });
        device.Dock();
    }
};

TEST_F(SyncRunWithBridge, AnImportedPropertyIsSentBackWithFreshNorms) {
    Run();
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_NE(Log().find(" K\xF8rsel af dll giver -1. Fejlstreng: \r\n"), std::string::npos) << Log();
    EXPECT_EQ(Text("mvWrite.txt"), "Data udlæst") << Log();
    EXPECT_TRUE(fs::exists(folder.WorkingFolder() / "mark" / "Lnorm.xml"));
    EXPECT_TRUE(device.Has("My Documents/Norm1234.cdb"));
    // The handheld shows its amounts in the demo norms' units.
    EXPECT_EQ(Value(Cdb().parent_path() / "Norm1234.cdb", "select group_concat(Betegnelse, '|') from Enheder"),
              "stk|kg|hkg|tim");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
}

// A treatment made on the handheld, with a package of two consumptions, reaches the member's
// field database through the whole run and the import is marked there.
TEST_F(SyncRunWithBridge, ATreatmentMadeOnTheHandheldIsSavedInTheFieldDatabaseAndMarked) {
    AddHandheldTreatment();
    Run();
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    // The demo property's treatments end at 3 and its packages at 2: the handheld's ids are not kept.
    EXPECT_EQ(OnFieldValue("select count(*) from M_BEHANDLING where BHD_ID = 90"), "0");
    EXPECT_EQ(OnFieldValue("select BHD_AREAL || '|' || BHD_REDIGERETAF from M_BEHANDLING where BHD_ID = 4"),
              "3.5|PD1");
    EXPECT_EQ(OnFieldValue("select MFB_MAENGDE || '|' || MFB_FORBRUGSTYPEREF || '|' || MFB_REDIGERETAF "
                           "from M_MARKFORBRUG, M_MARKFORBRUGSPAKKE "
                           "where MFB_FORBRUGSPAKKE_ID = MFP_ID and MFP_BEHANDLING_ID = 4"),
              "150.0|N1|PD1");
    EXPECT_EQ(OnFieldValue("select DVP_TEKST || '|' || DVP_VAERDI || '|' || DVP_REDIGERETAF from "
                           "M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 11 and DVP_PARAMETERNR = 2 "
                           "and DVP_PLANNR = 0"),
              "Marvik|0.0|PD1");
    // What was saved goes back out: the handheld's new database carries the treatment.
    EXPECT_EQ(Text("mvWrite.txt"), "Data udlæst") << Log();
    EXPECT_EQ(Value(Cdb(), "select count(*) from Behandling where Bhd_id = 4"), "1");
}

TEST_F(SyncRunWithBridge, ANormSetThatDiffersStopsTheImportWithTheBridgesBoxAndTheCause) {
    MemberBaseFolder::Execute(Cdb(), "update M_ADMEJDDATA set AED_NORMSAET = 'XYZ07'");
    const std::string before = [&] {
        std::string bytes;
        ReadWholeFile(folder.PropertyMarkdb(), bytes);
        return bytes;
    }();
    Run();
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("(Bedrift 1234) PDA -> Zuzi | Normsættet er skiftet"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("PDA normversionen afviger fra Korvane. Følgende bedrifter blev ikke indlæst:"
                         "\\n\\r1234, Transmissionsfejl: "),
              std::string::npos)
        << boxes;
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
    EXPECT_FALSE(device.Has("My Documents/mvWrite.txt"));
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    std::string after;
    ReadWholeFile(folder.PropertyMarkdb(), after);
    EXPECT_TRUE(after == before) << "the property file changed";
}

// The handheld undocked while its changes are fetched: the fetch's outcome is the cause in the
// box and the log, nothing reaches the member's field database, and the handheld is not told of
// a transfer that never was.
TEST_F(SyncRunWithBridge, AHandheldUndockedWhileItsChangesAreFetchedLeavesThePropertyFile) {
    const std::string before = test::FileText(folder.PropertyMarkdb());
    RunUndockingAt("Henter ændrede dyrkningsdata");
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("Registreringsdata kunne ikke læses fra PDA. Følgende bedrifter blev ikke indlæst:"
                         "\\n\\r1234, Transmissionsfejl: Fejl under overførsel af data: -2147467259"),
              std::string::npos)
        << boxes;
    const std::string log = Log();
    EXPECT_NE(log.find(" Fejl under overf\xF8rsel af data: -2147467259\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Fejl: Kan ikke skrive mvDone.txt p\xE5 PDA (-2)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Opdatering f\xE6rdig\r\n"), std::string::npos) << log;
    EXPECT_TRUE(test::FileText(folder.PropertyMarkdb()) == before) << "the property file changed";
    EXPECT_EQ(OnFieldValue("select count(*) from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 11"), "0");
    for (const char* file : {"mvRead.txt", "mvWrite.txt", "mvDone.txt", "Norm1234.cdb"})
        EXPECT_FALSE(device.Has(std::string("My Documents/") + file)) << file;
}

// The handheld undocked before its new database is sent: the one it has is kept whole, no norms
// go out, the norm flag stays and the run ends with the send's box.
TEST_F(SyncRunWithBridge, AHandheldUndockedBeforeItsDatabaseIsSentKeepsTheOneItHas) {
    const std::string handheldBefore = device.Get("My Documents/1234.cdb");
    RunUndockingAt("Udtræk dyrkningsdata for 1234 til PDA");
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_EQ(Boxes(), "Pocksync | Det lykkedes ikke at sende nye Korvane data til Marvik | OK\n-> OK\n");
    const std::string log = Log();
    EXPECT_NE(log.find(" Fejl under overf\xF8rsel af data: -2147467259\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Dyrkningsdata sendt (med fejl!)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Fejl: Kan ikke skrive mvDone.txt p\xE5 PDA (-2)\r\n"), std::string::npos) << log;
    EXPECT_TRUE(device.Get("My Documents/1234.cdb") == handheldBefore) << "the handheld's database changed";
    EXPECT_FALSE(device.Has("My Documents/Norm1234.cdb"));
    EXPECT_FALSE(device.Has("My Documents/mvWrite.txt"));
    EXPECT_FALSE(device.Has("My Documents/mvDone.txt"));
    EXPECT_EQ(
        Value(folder.Base() / "Arbejd" / "admin" / "kvSettings.mdb", "select TvingNormOpd from PDABedrift"),
        "J");
}

} // namespace
} // namespace kv::pocksync
