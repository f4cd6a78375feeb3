// Dockings one after the other, as the tray starts the Pocksync program for each: Marvik's side
// played by the fake handheld, the import by the project's pdabridge.so. What the handheld made
// reaches the property's field database once, whatever the docking before it did.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "framework/membertesting/handheld_transfer_database.h"
#include "platform/code_page.h"
#include "platform/ipc/child_process.h"
#include "testing/child_process.h"
#include "transfer/pocksync/forms/bridge_run_test_support.h"
#include "transfer/pocksync/forms/sync_run_test_support.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

// A run that a failing test leaves waiting is not left behind it.
struct TKillOnExit {
    ipc::ChildProcess& child;
    ~TKillOnExit() {
        if (child.Running()) {
            child.Kill(SIGKILL);
            child.WaitForExit(5000);
        }
    }
};

class PocksyncDocking : public test::BridgeRunFolder {
protected:
    void SetUp() override {
        BridgeRunFolder::SetUp();
        environment.Set("XDG_RUNTIME_DIR", (folder.Home() / "run").string());
        fs::create_directories(folder.Home() / "run");
        fs::permissions(folder.Home() / "run", fs::perms::owner_all);
        environment.Set("QT_QPA_PLATFORM", "offscreen");
        // The installed layout: the program beside the remote API and the table filter.
        fs::copy_file(KV_POCKSYNC_PROGRAM, programFolder / "Pocksync");
        for (const char* library : {"RAPI.so", "adofiltr.so"})
            fs::copy_file(kvtest::HandheldDevice::LibraryFolder() / library, programFolder / library);
        Marvik({"ident", "{G5}"});
        Marvik({"ready"});
    }
    std::string Marvik(std::vector<std::string> args) const {
        args.insert(args.begin(), device.Root().string());
        const kvtest::ChildResult result = kvtest::RunChild(KV_FAKEHANDHELD, args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        return result.Out;
    }
    // One docking: the tray's run of the program to its end.
    void Dock() const {
        const kvtest::ChildResult run = kvtest::RunChild(programFolder / "Pocksync", {});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
    }
    // The treatments of the handheld's day, with their packages and consumptions: "1|1|1" once.
    std::string HandheldWork() const {
        return OnFieldValue(
            "select (select count(*) from M_BEHANDLING where BHD_DATO = '2004-06-01') || '|' || "
            "(select count(*) from M_MARKFORBRUGSPAKKE, M_BEHANDLING where MFP_BEHANDLING_ID = BHD_ID "
            "and BHD_DATO = '2004-06-01') || '|' || "
            "(select count(*) from M_MARKFORBRUG, M_MARKFORBRUGSPAKKE, M_BEHANDLING "
            "where MFB_FORBRUGSPAKKE_ID = MFP_ID and MFP_BEHANDLING_ID = BHD_ID and BHD_DATO = "
            "'2004-06-01')");
    }
    // How many imports the log tells of.
    int Imports() const {
        const std::string log = Log();
        const std::string line = " S\xF8ger efter behandlinger ...\r\n";
        int imports = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++imports;
        return imports;
    }
};

// The docking is killed once the handheld's 1234.cdb has been replaced by the fresh one, before
// what the handheld's ids became is dropped. In the file it was given the handheld then makes a
// treatment of its own in August that reuses the ids 90/91/92 the June treatment had in its old
// file: it is a new treatment, and the June one stays as it came in.
TEST_F(PocksyncDocking, AfterAKillBetweenTheSendAndTheDropTheNewFilesIdsAreNotTheOldRecords) {
    AddHandheldTreatment();
    Marvik({"changed", "1234"});
    const kvtest::ChildResult killed =
        kvtest::RunChild(programFolder / "Pocksync", {}, {{"KORVANE_KILL_AT", "pocksync-sendt"}});
    ASSERT_EQ(killed.ExitCode, -1) << "the run is killed at the step";
    ASSERT_EQ(HandheldWork(), "1|1|1");
    ASSERT_EQ(OnFieldValue("select count(*) from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 14 "
                           "and DVP_PARAMETERNR >= 100"),
              "3")
        << "the kill left the kept ids behind";

    Marvik({"take", "1234"});
    MemberBaseFolder::Execute(
        Cdb(), "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_OPTID, BHD_REDIGERETAF, "
               "BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, BHD_AREAL, BHD_REGISTRERET) values "
               "(90, 2, '2005-02-01 00:00:00', 'HH', '1234', 2004, '2004-08-01', 7.7, 'N');"
               "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
               "MFP_FORBRUGSTYPENR, MFP_LOBENR) values (91, 90, 2, 2004, 30, 1);"
               "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
               "MFB_LOBENR, MFB_MAENGDE, MFB_FORBRUGSTYPEREF) values (92, 91, 2, 2004, 1, 222, 'N1');"
               "insert into M_SYNC values ('BHD', 90, 2), ('MFP', 91, 2), ('MFB', 92, 2)");
    Marvik({"changed", "1234"});
    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    const std::string treatment =
        "select BHD_AREAL || '|' || MFB_MAENGDE from M_BEHANDLING, M_MARKFORBRUGSPAKKE, M_MARKFORBRUG "
        "where MFP_BEHANDLING_ID = BHD_ID and MFB_FORBRUGSPAKKE_ID = MFP_ID and BHD_DATO = ";
    EXPECT_EQ(OnFieldValue(treatment + "'2004-06-01'"), "3.5|150.0") << Log();
    EXPECT_EQ(OnFieldValue(treatment + "'2004-08-01'"), "7.7|222.0") << Log();
    EXPECT_EQ(HandheldWork(), "1|1|1");
}

// A treatment of 1e308 ha is no figure the field database can hold: the import is refused with
// the record and the field named, nothing of it is saved, and the handheld hears that not
// everything came in.
TEST_F(PocksyncDocking, AnAreaOutsideItsFieldsRangeIsRefusedAndNothingIsSaved) {
    AddHandheldTreatment();
    MemberBaseFolder::Execute(Cdb(), "update M_BEHANDLING set BHD_AREAL = 1e308 where BHD_ID = 90");
    Marvik({"changed", "1234"});
    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl") << Log();
    EXPECT_NE(
        Boxes().find("1234, Transmissionsfejl: Behandlingen fra Marvik vedrørende [1-1, 1.6.2004] har i "
                     "arealet (BHD_AREAL) 1E308 ha, som ligger uden for 0 til 10000 ha."),
        std::string::npos)
        << Boxes();
    EXPECT_EQ(HandheldWork(), "0|0|0") << Log();
    EXPECT_EQ(OnFieldValue("select count(*) from M_BEHANDLING where BHD_AREAL > 10000"), "0");
}

// A tray run whose box is an error (a line of the change list over 8 characters) tells the
// handheld everything first and then shows its box without waiting for it: the next docking runs
// to its end while that box is still up, and the box's text is in the run's log as well.
TEST_F(PocksyncDocking, ATrayRunsErrorBoxWaitsForNobodyAndTheNextDockingRuns) {
    environment.Set("KORVANE_TEST_ANSWERS", "");
    AddHandheldTreatment();
    Marvik({"changed", "123456789", "1234"});
    ipc::ChildProcess first((programFolder / "Pocksync").string(), {});
    const TKillOnExit reap{first};
    const auto signedOff = [&] { return device.Has("My Documents/mvDone.txt"); };
    for (int waited = 0; !signedOff() && waited < 30000 && first.Running(); waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(signedOff()) << "the box holds the handheld";
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    EXPECT_EQ(HandheldWork(), "1|1|1");

    fs::remove(device.Root() / "My Documents" / "mvDone.txt");
    Marvik({"changed", "<Empty>"});
    Dock();
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført") << "the second docking ran";
    EXPECT_EQ(Text("mvRead.txt"), "Ingen data");
    EXPECT_TRUE(first.Running()) << "the first run's box is up still";
    first.Kill(SIGTERM);
    ASSERT_TRUE(first.WaitForExit(30000).has_value());
    EXPECT_NE(Log().find(" Registreringsdata kunne ikke l\xE6ses fra PDA. F\xF8lgende bedrifter blev ikke "
                         "indl\xE6st: Linje 1 i mvChanged.txt har over 8 tegn "),
              std::string::npos)
        << Log();
}

// A property listed twice in the handheld's change list is imported once.
TEST_F(PocksyncDocking, APropertyListedTwiceIsImportedOnce) {
    AddHandheldTreatment();
    Marvik({"changed", "1234", "1234"});
    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_EQ(Imports(), 1) << Log();
    EXPECT_EQ(HandheldWork(), "1|1|1") << Log();
}

class PocksyncRedocking : public PocksyncDocking, public ::testing::WithParamInterface<bool> {};

// 5678 is linked as 1234 is, but its database cannot be fetched: the handheld hears that not
// everything came in and keeps its marks, so it offers 1234's new treatment again at the next
// docking, where 5678 fails once more or (true) comes in too. The treatment, its package and its
// consumption are there once, and what the handheld changed in it meanwhile is taken in. The
// treatment is registered on the handheld: that the first import registered it in the field
// database asks nothing the second time.
TEST_P(PocksyncRedocking, ATreatmentOfferedAgainAfterAnotherPropertyFailedComesInOnce) {
    const bool secondSucceeds = GetParam();
    AddLinkedProperty("5678");
    const fs::path cdb5678 = folder.Home() / "5678.cdb";
    ASSERT_EQ(MakeHandheldTransferDatabase(folder, cdb5678), "");
    AddHandheldTreatment();
    MemberBaseFolder::Execute(Cdb(), "update M_BEHANDLING set BHD_REGISTRERET = 'J'");
    ASSERT_EQ(HandheldWork(), "0|0|0");
    Marvik({"changed", "5678", "1234"});
    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl") << Log();
    EXPECT_NE(Boxes().find("\\n\\r5678, Transmissionsfejl: Fejl under overførsel af data: "), std::string::npos)
        << Boxes();
    EXPECT_EQ(HandheldWork(), "1|1|1") << Log();
    EXPECT_FALSE(device.Has("My Documents/mvWrite.txt")) << "nothing is sent after a failure";

    MemberBaseFolder::Execute(Cdb(), "update M_BEHANDLING set BHD_AREAL = 4.5 where BHD_ID = 90");
    if (secondSucceeds)
        fs::copy_file(cdb5678, Cdb("5678"));
    const std::size_t firstBoxes = Boxes().size();
    Dock();
    EXPECT_EQ(Boxes().find("overskrive", firstBoxes), std::string::npos) << Boxes();
    EXPECT_EQ(Text("mvRead.txt"), secondSucceeds ? "Data indlæst" : "Data indlæst med fejl") << Log();
    EXPECT_EQ(HandheldWork(), "1|1|1") << Log();
    EXPECT_EQ(OnFieldValue("select BHD_AREAL from M_BEHANDLING where BHD_DATO = '2004-06-01'"), "4.5");
    // Once the handheld has its fresh data, what its ids became is no longer kept.
    EXPECT_EQ(OnFieldValue("select count(*) from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 14 "
                           "and DVP_PARAMETERNR >= 100"),
              secondSucceeds ? "0" : "3");
    EXPECT_EQ(device.Has("My Documents/mvWrite.txt"), secondSucceeds) << Log();
}

INSTANTIATE_TEST_SUITE_P(SecondDocking, PocksyncRedocking, ::testing::Bool());

// The handheld deletes, between dockings, the treatment that came in while 5678 failed, with its
// package and consumption: the three go from the field database without a box, and what their
// handheld ids became is no longer kept.
TEST_F(PocksyncDocking, ATreatmentDeletedOnTheHandheldAfterAFailedDockingGoesWithoutABox) {
    AddLinkedProperty("5678");
    AddHandheldTreatment();
    Marvik({"changed", "5678", "1234"});
    Dock();
    ASSERT_EQ(HandheldWork(), "1|1|1") << Log();
    const std::size_t firstBoxes = Boxes().size();
    MemberBaseFolder::Execute(Cdb(), "update M_SYNC set SNC_STATUS = 3");
    Marvik({"changed", "1234"});
    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_EQ(Boxes().substr(firstBoxes), "") << Boxes();
    EXPECT_EQ(HandheldWork(), "0|0|0") << Log();
    EXPECT_EQ(OnFieldValue("select count(*) from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 14 "
                           "and DVP_PARAMETERNR >= 100"),
              "0");
}

// The handheld's handshake files are read with a bound: a list of changed properties larger
// than 64 KB is refused with its name in the box and nothing is imported; one of 64 KB is taken,
// its property once. A ready file too large to copy still tells that the handheld is ready.
TEST_F(PocksyncDocking, AHandshakeFileAboveItsBoundIsRefusedWithItsName) {
    AddHandheldTreatment();
    std::string list;
    while (list.size() + 6 <= 64 * 1024)
        list += "1234\r\n";
    list += std::string(64 * 1024 - list.size(), '\n');
    ASSERT_EQ(list.size(), 64u * 1024);
    device.Put("My Documents/mvReady.txt", std::string(64 * 1024 + 1, 'x'));
    device.Put("My Documents/mvChanged.txt", list + "\n");
    Dock();
    EXPECT_EQ(Boxes(), "Pocksync | Fejl: mvChanged.txt på PDA er for stor (over 64 KB) | OK\n-> OK\n");
    EXPECT_EQ(HandheldWork(), "0|0|0");
    EXPECT_FALSE(device.Has("My Documents/mvRead.txt"));
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel udført");
    EXPECT_NE(Log().find(" mvReady.txt p\xE5 PDA er for stor til at blive kopieret\r\n"), std::string::npos)
        << Log();

    device.Put("My Documents/mvChanged.txt", list);
    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_EQ(HandheldWork(), "1|1|1");
}

// A property number has at most 8 characters: a longer line is refused, named by its line in the
// handheld's list, and the handheld hears that not everything came in; a line of 8 is a property.
TEST_F(PocksyncDocking, ALineOfTheChangeListLongerThanAPropertyNumberIsRefused) {
    // Eight characters, one of them æ: two bytes in UTF-8, one in the handheld's file.
    AddLinkedProperty("1234567æ");
    AddHandheldTreatment();
    Marvik({"changed", "1234567æ", "123456789", "1234"});
    Dock();
    const std::string boxes = Boxes();
    EXPECT_NE(boxes.find("Registreringsdata kunne ikke læses fra PDA. Følgende bedrifter blev ikke indlæst:"
                         "\\n\\r1234567æ, Transmissionsfejl: "),
              std::string::npos)
        << boxes;
    EXPECT_NE(boxes.find("\\n\\rLinje 2 i mvChanged.txt har over 8 tegn\\n\\r"), std::string::npos) << boxes;
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst med fejl");
    EXPECT_EQ(HandheldWork(), "1|1|1") << "the properties around it are taken in";
}

// An identity file longer than any identity leaves the tray run nothing to answer: it ends with
// the cause in its log and in a box after its end, without waiting for the identity dialog nobody
// sees, and the handheld hears that no transfer takes place.
TEST_F(PocksyncDocking, AnIdentityLongerThanAnyEndsTheTrayRunWithoutADialog) {
    device.Put("My Documents/mvIdent.txt", test::Utf16Le(std::string(41, 'A')) + std::string(200000, 'B'));
    ipc::ChildProcess run((programFolder / "Pocksync").string(), {});
    const TKillOnExit reap{run};
    // Well inside the test's own time limit, so that a run that waits fails here.
    const auto& status = run.WaitForExit(30000);
    ASSERT_TRUE(status.has_value()) << "the run waits";
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
    const std::string cause = "Fejl: mvIdent.txt på PDA er ingen identitet (over 40 tegn)";
    EXPECT_EQ(Boxes(),
              "Pocksync | " + cause + " Start Pocksync med /M for at navngive PDA'en. | OK\n-> OK\n");
    EXPECT_NE(Log().find(" Fejl: mvIdent.txt p\xE5 PDA er ingen identitet (over 40 tegn) Start"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(device.Has("My Documents/mvStart.txt"));
    EXPECT_EQ(Text("mvDone.txt"), "Overførsel afbrudt: PDA ukendt");
    EXPECT_EQ(Value(folder.Base() / "Arbejd" / "admin" / "kvSettings.mdb", "select count(*) from PDAID"),
              "1");
}

class PocksyncTidyUp : public PocksyncDocking {
protected:
    // Beside the handheld's treatment with its consumption, one without a package (2 July) and
    // one whose package is empty (3 July).
    void AddTreatmentsWithoutAConsumption() const {
        AddHandheldTreatment();
        MemberBaseFolder::Execute(
            Cdb(),
            "insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_OPTID, BHD_REDIGERETAF, "
            "BHD_EJENDOM_ID, BHD_HOSTAAR, BHD_DATO, BHD_AREAL, BHD_REGISTRERET) values "
            "(93, 2, '2005-01-01 00:00:00', 'HH', '1234', 2004, '2004-07-02', 1, 'N'),"
            "(94, 2, '2005-01-01 00:00:00', 'HH', '1234', 2004, '2004-07-03', 1, 'J');"
            "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
            "MFP_FORBRUGSTYPENR, MFP_LOBENR) values (95, 94, 2, 2004, 30, 1);"
            "insert into M_SYNC values ('BHD', 93, 2), ('BHD', 94, 2), ('MFP', 95, 2)");
    }
    std::string July() const {
        return OnFieldValue(
            "select count(*) from M_BEHANDLING where BHD_DATO in ('2004-07-02', '2004-07-03')");
    }
};

class PocksyncUnknownHandheld : public PocksyncDocking, public ::testing::WithParamInterface<bool> {};

// A handheld the settings do not know (false), or one that cannot be reached at all (true): the
// tray run ends by itself, as soon as it knows, without the identity dialog, the cause in its log
// and in its box after the end; a handheld that can hear it is told that no transfer takes place.
TEST_P(PocksyncUnknownHandheld, TheTrayRunEndsWithoutTheIdentityDialog) {
    const bool unreachable = GetParam();
    if (unreachable)
        device.Undock();
    else
        Marvik({"ident", "{G9}"});
    ipc::ChildProcess run((programFolder / "Pocksync").string(), {});
    const TKillOnExit reap{run};
    const auto& status = run.WaitForExit(30000);
    ASSERT_TRUE(status.has_value()) << "the run waits";
    EXPECT_TRUE(status->exited && status->code == 0) << status->Describe();
    const std::string cause = unreachable
                                  ? "PDA'en kan ikke nås, eller den har ingen identitet (mvIdent.txt)."
                                  : "PDA'en med identiteten {G9} er ukendt.";
    EXPECT_EQ(Boxes(),
              "Pocksync | " + cause + " Start Pocksync med /M for at navngive PDA'en. | OK\n-> OK\n");
    EXPECT_NE(Log().find(Utf8ToCp1252(" " + cause + " Start Pocksync")), std::string::npos) << Log();
    EXPECT_FALSE(device.Has("My Documents/mvStart.txt"));
    if (unreachable)
        device.Dock();
    EXPECT_EQ(device.Has("My Documents/mvDone.txt"), !unreachable);
    EXPECT_EQ(Value(folder.Base() / "Arbejd" / "admin" / "kvSettings.mdb", "select count(*) from PDAID"),
              "1");
}

INSTANTIATE_TEST_SUITE_P(Identity, PocksyncUnknownHandheld, ::testing::Bool());

// Treatments the handheld made without a consumption are removed by the tidy-up after the save:
// the run's box names them and says why; the treatment with its consumption is kept.
TEST_F(PocksyncTidyUp, TreatmentsWithoutAConsumptionAreNamedInTheRunsBoxAsNotKept) {
    AddTreatmentsWithoutAConsumption();
    Marvik({"changed", "1234"});
    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_EQ(HandheldWork(), "1|1|1");
    EXPECT_EQ(July(), "0");
    EXPECT_EQ(Boxes(), "(Bedrift 1234) PDA -> Zuzi | Disse behandlinger fra Marvik gemmes ikke i Zuzi, da de "
                       "ikke indeholder noget markforbrug:\\r\\n   [1-1, 2.7.2004]\\r\\n   [1-1, 3.7.2004, "
                       "registreret] | OK\n-> OK\n");
}

// The docking is killed after the import was saved and before its tidy-up ran, which the run
// was to tell that the two treatments without a consumption are not kept. The redocking
// recognises the handheld's records and makes nothing anew, and still tidies the saved import:
// the two go.
TEST_F(PocksyncTidyUp, AnImportSavedWithoutItsTidyUpIsTidiedAtTheRedocking) {
    AddTreatmentsWithoutAConsumption();
    Marvik({"changed", "1234"});
    const kvtest::ChildResult killed =
        kvtest::RunChild(programFolder / "Pocksync", {}, {{"KORVANE_KILL_AT", "pdabridge-gemt"}});
    ASSERT_EQ(killed.ExitCode, -1) << "the run is killed at the step";
    ASSERT_EQ(July(), "2") << "saved, not tidied";

    Dock();
    EXPECT_EQ(Text("mvRead.txt"), "Data indlæst") << Log();
    EXPECT_EQ(July(), "0") << Log();
    EXPECT_EQ(HandheldWork(), "1|1|1");
    EXPECT_EQ(OnFieldValue("select count(*) from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 11 and "
                           "DVP_PARAMETERNR = 5"),
              "0")
        << "nothing left to tidy";
}

} // namespace
} // namespace kv::pocksync
