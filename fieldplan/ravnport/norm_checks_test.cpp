// The norm checks of Ravnport's start and the structure upgrade through the converter libraries,
// on the tests' converters (one source, a version pair and an answer each): Ravnport as a process
// for the start, the upgrade's chain in the test's own process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "fieldplan/ravnport/ravnport_base_folder_test_support.h"
#include "fieldplan/ravnport/structure_upgrade.h"
#include "framework/core/suite_config.h"
#include "framework/membertesting/member_base_folder.h"
#include "platform/platform_errors.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Puts a base folder into a given state, lets Ravnport start on it and checks the exit code, the
// boxes, the files and the norm database's version. Install and SetNormDbVersion prepare the
// state, Start runs the program as a child process, and Runs and Boxes read what the converters
// and the program left behind. UpgradeChainTest reuses the helpers but calls UpgradeStructure
// directly, which needs the suite configuration set up in the test's own process. The state must
// be complete before Start or Upgrade is called, as nothing can be changed while they run.
const std::string WrongNormDb = "Zuzi-programmet kan desværre ikke arbejde på grund af forkert version af "
                                "norm-database. Forsøg geninstallation eller søg assistance";

class NormCheckTest : public ::testing::Test {
protected:
    // The case folder's converters into exe/konvert/ of the field module.
    void Install(const std::string& testCase, std::initializer_list<int> versions) {
        // The number gives the file name, 16 becoming upg16.so, while testCase picks the source
        // folder. A test can therefore mix converters from several folders, and a later call
        // replaces a file of the same name.
        for (int v : versions) {
            const std::string name = "upg" + std::to_string(v) + ".so";
            fs::copy_file(fs::path(KV_RAVNPORT_TEST_CONVERTERS) / testCase / name,
                          base_.ConverterFolder() / name, fs::copy_options::overwrite_existing);
        }
    }
    void InstallChain() { Install("chain", {15, 16, 17, 18}); }

    void SetNormDbVersion(int version) {
        RavnportBaseFolder::Execute(base_.NormDatabase(),
                                    "UPDATE M_STRUKVERS SET STV_STRUKVERS = " + std::to_string(version));
    }
    std::string NormDbVersion() const {
        return RavnportBaseFolder::Scalar(base_.NormDatabase(), "SELECT STV_STRUKVERS FROM M_STRUKVERS");
    }

    // Ravnport to the end of its start: it ends itself once its window is up.
    ChildResult Start(const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        // The run log is the file Runs reads. The watched path is the backup of the norm database:
        // with it set, a converter that finds the backup logs "upg16 1 findes"; the in-process
        // tests leave it unset and get "upg16 1".
        std::vector<std::pair<std::string, std::string>> env = {
            {"KORVANE_CHOOSE_AT_START", "mmnuAfslut"},
            {"KORVANE_TEST_UPG_RUNLOG", RunLog().string()},
            {"KORVANE_TEST_UPG_WATCH", (base_.NormFolder() / "m_norm.idb").string()}};
        env.insert(env.end(), extra.begin(), extra.end());
        return base_.RunRavnport({}, env);
    }

    fs::path RunLog() const { return base_.Home() / "upg.log"; }
    // A log that was never written gives an empty list, so IsEmpty on the result means that no
    // converter recorded a run.
    std::vector<std::string> Runs() const {
        std::vector<std::string> lines;
        std::ifstream in(RunLog());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> Boxes() const { return base_.BatchLines(); }

    RavnportBaseFolder base_;
};

TEST_F(NormCheckTest, ANormDatabaseAtSevenIsRaisedByUpg16AloneAndTheOpenNormFilesAreRebuilt) {
    InstallChain();
    SetNormDbVersion(7);
    // The old content is a marker: a file that still reads "gammel" afterwards was not rebuilt.
    // m_aan99.bin belongs to no norm set in use here, so it shows the deletion alone.
    std::ofstream(base_.AdviserOpenNorms(), std::ios::trunc) << "gammel";
    std::ofstream(base_.NationalOpenNorms(), std::ios::trunc) << "gammel";
    std::ofstream(base_.NormFolder() / "m_aan99.bin") << "gammel";
    const ChildResult run = Start();
    EXPECT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    // The backup existed while the step ran and is gone since it succeeded.
    EXPECT_THAT(Runs(), ElementsAre("upg16 1 findes"));
    EXPECT_FALSE(fs::exists(base_.NormFolder() / "m_norm.idb"));
    EXPECT_EQ(NormDbVersion(), "8");
    // Every m_aan*.bin went; the national file and the norm set's adviser file came back.
    EXPECT_FALSE(fs::exists(base_.NormFolder() / "m_aan99.bin"));
    // The existence check is an ASSERT so that the bytes are not read from a file that is missing.
    for (const fs::path& file : {base_.NationalOpenNorms(), base_.AdviserOpenNorms()}) {
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_NE(RavnportBaseFolder::Bytes(file), "gammel") << file;
    }
    // Other boxes are allowed in a successful start; only the wording of the fatal ones is ruled
    // out.
    for (const std::string& line : Boxes())
        EXPECT_THAT(line, Not(HasSubstr("kan desværre ikke")));
}

TEST_F(NormCheckTest, ANormDatabaseAtSixIsRestoredAndTheFailedCopyKept) {
    InstallChain();
    SetNormDbVersion(6);
    // Read before the start, so that the comparison below would show both a deleted and a rebuilt
    // file.
    const std::string national = RavnportBaseFolder::Bytes(base_.NationalOpenNorms());
    const std::string adviser = RavnportBaseFolder::Bytes(base_.AdviserOpenNorms());
    const ChildResult run = Start();
    // The open-norm files fit the restored database: they stay as they were.
    EXPECT_EQ(RavnportBaseFolder::Bytes(base_.NationalOpenNorms()), national);
    EXPECT_EQ(RavnportBaseFolder::Bytes(base_.AdviserOpenNorms()), adviser);
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(Runs(), IsEmpty());
    EXPECT_EQ(NormDbVersion(), "6");
    // m_normx.mdb is the copy the upgrade was tried on, set aside when the backup was put back as
    // the norm database.
    EXPECT_TRUE(fs::exists(base_.NormFolder() / "m_normx.mdb"));
    EXPECT_THAT(Boxes(), Contains(HasSubstr(WrongNormDb)));
}

TEST_F(NormCheckTest, ANormDatabaseAtNineFailsWithoutABackup) {
    InstallChain();
    // 9 lies above the 8 that the start accepts, and converters only raise a version. The start
    // gives up before it makes a backup, so neither the backup nor a failed copy may exist.
    SetNormDbVersion(9);
    const ChildResult run = Start();
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(Runs(), IsEmpty());
    EXPECT_FALSE(fs::exists(base_.NormFolder() / "m_norm.idb"));
    EXPECT_FALSE(fs::exists(base_.NormFolder() / "m_normx.mdb"));
    EXPECT_THAT(Boxes(), Contains(HasSubstr(WrongNormDb)));
}

TEST_F(NormCheckTest, AFailedStepIsReportedWithItsCodeAndTheShortfall) {
    InstallChain();
    SetNormDbVersion(7);
    // The number before the colon picks the converter that is to fail, and the rest is the error
    // text it reports, which must come back inside the angle brackets of the box.
    const ChildResult run = Start({{"KORVANE_TEST_UPG_FAIL", "16:Tabellen M_TEST mangler"}});
    EXPECT_NE(run.ExitCode, 0);
    // Kept in one local vector because the iterators found below point into it; Boxes returns a
    // new vector on each call.
    const std::vector<std::string> boxes = Boxes();
    auto at = [&boxes](const std::string& text) {
        return std::find_if(boxes.begin(), boxes.end(),
                            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // Searches only as far as the opening bracket, so that a wrong error text is reported by the
    // HasSubstr check with the whole line instead of as a missing box.
    const auto error = at("DLL error code 3: <");
    const auto shortfall =
        at("Konvertering af m_norm databasen mellem strukversion 7 og version 8 kan ikke udføres");
    ASSERT_NE(error, boxes.end());
    EXPECT_THAT(*error, HasSubstr("DLL error code 3: <Tabellen M_TEST mangler>"));
    ASSERT_NE(shortfall, boxes.end());
    // Both iterators point into the same vector, so this compares the order of the boxes: the
    // converter's own error comes before the message that the upgrade fell short.
    EXPECT_LT(error, shortfall);
    EXPECT_NE(at(WrongNormDb), boxes.end());
    EXPECT_EQ(NormDbVersion(), "7");
    EXPECT_TRUE(fs::exists(base_.NormFolder() / "m_normx.mdb"));
}

TEST_F(NormCheckTest, TwoConvertersWithOnePairEndTheStartBeforeAnyRuns) {
    InstallChain();
    // The copy has another name but the same version pair, and it is the pair that must be unique.
    fs::copy_file(base_.ConverterFolder() / "upg16.so", base_.ConverterFolder() / "upg16kopi.so");
    SetNormDbVersion(7);
    const ChildResult run = Start();
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(Runs(), IsEmpty());
    EXPECT_EQ(NormDbVersion(), "7");
    // The backup stays for the next start's question.
    EXPECT_TRUE(fs::exists(base_.NormFolder() / "m_norm.idb"));
    // The text is that of a sorted list refusing an equal key, the EListError that ListConverters
    // throws in the chain test further down.
    EXPECT_THAT(Boxes(), Contains(HasSubstr("duplicates")));
}

TEST_F(NormCheckTest, ABackupLeftByAnEarlierUpgradeIsAskedAboutAndNoEndsTheStartQuietly) {
    // The content is no database; it only serves to show below that the file was left untouched.
    std::ofstream(base_.NormFolder() / "m_norm.idb") << "backup";
    // In batch mode the question gets its default answer, Nej.
    const ChildResult run = Start();
    EXPECT_NE(run.ExitCode, 0);
    const std::vector<std::string> boxes = Boxes();
    EXPECT_THAT(boxes,
                Contains(HasSubstr("Der forefindes allerede en backup-fil m_norm.idb (for m_norm.mdb). "
                                   "Ønsker du at fortsætte?")));
    // After a No the follow-up question must not be asked, and the next check makes sure that no
    // fatal box is shown either.
    EXPECT_THAT(boxes, Not(Contains(HasSubstr("Skal m_norm.mdb bruges som den er"))));
    EXPECT_THAT(boxes, Not(Contains(HasSubstr("kan desværre ikke"))));
    EXPECT_EQ(RavnportBaseFolder::Bytes(base_.NormFolder() / "m_norm.idb"), "backup");
    // The test sets no version itself: 8 is what the base folder's norm database comes with.
    EXPECT_EQ(NormDbVersion(), "8");
}

TEST_F(NormCheckTest, ClosedNormsOfAnotherStructureVersionEndTheStart) {
    MemberBaseFolder::SetClosedNormVersion(base_.ClosedNorms(), 12);
    const ChildResult run = Start();
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(Boxes(), Contains(HasSubstr(
                             "Konverteringsprogrammet kan desværre ikke arbejde på grund af forkert "
                             "version af lukkede normer. Forsøg geninstallation eller søg assistance")));
}

// A start that fails its checks only makes its marker and the conversion log: the start file, the
// user's setups and every other file are as they were.
TEST_F(NormCheckTest, AStartThatFailsItsChecksChangesNoFileButItsMarkerAndTheLog) {
    MemberBaseFolder::SetClosedNormVersion(base_.ClosedNorms(), 12);
    const auto others = [this] {
        std::vector<std::string> files = base_.Snapshot();
        // rfind with position 0 is a starts-with test, so an entry is dropped by its path whatever
        // the snapshot appends to it.
        std::erase_if(files, [](const std::string& f) {
            return f.rfind("Normer/ZUZI/Ravnport.log", 0) == 0 || f.rfind("Arbejd/mark", 0) == 0;
        });
        return files;
    };
    // Taken after the closed norms were altered, so the test's own change does not count as a
    // difference.
    const std::vector<std::string> before = others();
    const ChildResult run = Start();
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_EQ(others(), before);
}

TEST_F(NormCheckTest, ANormDatabaseThatOpensButCannotBeReadIsNamed) {
    // The database file itself stays valid and can be opened; only the read of the version fails.
    // That must give the cursor error and not the box for missing version information.
    RavnportBaseFolder::Execute(base_.NormDatabase(), "DROP TABLE M_STRUKVERS");
    const ChildResult run = Start();
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(Boxes(), Contains(HasSubstr("Fejl: Kunne ikke åbne ODBC-markør til m_norm>")));
    EXPECT_THAT(Boxes(), Not(Contains(HasSubstr("manglende versions informationer"))));
}

TEST_F(NormCheckTest, AMissingAdviserOpenNormFileEndsTheStartWithItsName) {
    // Unlike the national file, which a later test removes and gets back, the adviser's file is
    // not rebuilt when it is missing.
    fs::remove(base_.AdviserOpenNorms());
    const ChildResult run = Start();
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_THAT(Boxes(), Contains(HasSubstr("Konverteringsprogrammet kan desværre ikke arbejde fordi filen " +
                                            base_.AdviserOpenNorms().string() +
                                            " med de åbne normer i normsættet ABC03 mangler")));
}

// The files that cannot be built anew from the norm database are read through at the start: a
// damaged one ends it, named with the reason, before any property is touched.
TEST_F(NormCheckTest, ADamagedClosedOrAdviserNormFileEndsTheStartNamingItAndWhy) {
    const auto others = [this] {
        std::vector<std::string> files = base_.Snapshot();
        std::erase_if(files, [](const std::string& f) {
            return f.rfind("Normer/ZUZI/Ravnport.log", 0) == 0 || f.rfind("Arbejd/mark", 0) == 0;
        });
        return files;
    };
    // One round of the loop: the file to damage, the bytes it is given and the box expected for
    // it.
    struct Case {
        fs::path file;
        std::string bytes;
        std::string box;
    };
    const std::string closed = RavnportBaseFolder::Bytes(base_.ClosedNorms());
    const std::string adviser = RavnportBaseFolder::Bytes(base_.AdviserOpenNorms());
    // The two cases damage a file at either end. Replacing all of it is reported from byte 0;
    // adding "rest" after the whole content leaves that content valid, so the damage begins at the
    // old size: a file of 1000 bytes is reported from byte 1000.
    for (const Case& c :
         {Case{base_.AdviserOpenNorms(), "Ikke en normfil",
               "Konverteringsprogrammet kan desværre ikke arbejde på grund af fejl i filen " +
                   base_.AdviserOpenNorms().string() +
                   " for åbne normer i normsættet ABC03: filen er beskadiget fra byte 0"},
          Case{base_.ClosedNorms(), closed + "rest",
               "Konverteringsprogrammet kan desværre ikke arbejde på grund af fejl i filen " +
                   base_.ClosedNorms().string() + " for de lukkede normer: filen er beskadiget fra byte " +
                   std::to_string(closed.size())}}) {
        SCOPED_TRACE(c.file.string());
        // Both files are made whole before one is damaged. Otherwise the adviser file spoilt in
        // the first round would still be there in the second and could end the start with the
        // wrong box.
        std::ofstream(base_.ClosedNorms(), std::ios::binary | std::ios::trunc) << closed;
        std::ofstream(base_.AdviserOpenNorms(), std::ios::binary | std::ios::trunc) << adviser;
        std::ofstream(c.file, std::ios::binary | std::ios::trunc) << c.bytes;
        const std::vector<std::string> before = others();
        // Clears the boxes of the round before, so that the check below can only be met by this
        // run.
        fs::remove(base_.BatchLog());
        const ChildResult run = Start();
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_THAT(Boxes(), Contains(HasSubstr(c.box))) << run.Err;
        EXPECT_EQ(others(), before);
    }
}

TEST_F(NormCheckTest, ADamagedNationalOpenNormFileIsRebuilt) {
    const std::string whole = RavnportBaseFolder::Bytes(base_.NationalOpenNorms());
    // Opened for appending: the norms in the file stay intact and only four surplus bytes follow
    // them, which must be enough for a rebuild.
    std::ofstream(base_.NationalOpenNorms(), std::ios::binary | std::ios::app) << "rest";
    const ChildResult run = Start();
    EXPECT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    // Compares sizes only, so the surplus must be gone but the rebuilt file need not equal the old
    // one byte for byte.
    EXPECT_EQ(RavnportBaseFolder::Bytes(base_.NationalOpenNorms()).size(), whole.size());
}

TEST_F(NormCheckTest, AMissingNationalOpenNormFileIsRebuilt) {
    fs::remove(base_.NationalOpenNorms());
    const ChildResult run = Start();
    EXPECT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    EXPECT_TRUE(fs::exists(base_.NationalOpenNorms()));
}

TEST_F(NormCheckTest, ANationalOpenNormFileOfAnotherVersionIsRebuiltOnceThenChecked) {
    MemberBaseFolder::SetOpenNormVersion(base_.NationalOpenNorms(), 'L', 7);
    // Read after the version was changed, so a difference later on comes from the start and not
    // from the test.
    const std::string old = RavnportBaseFolder::Bytes(base_.NationalOpenNorms());
    const ChildResult run = Start();
    EXPECT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    EXPECT_NE(RavnportBaseFolder::Bytes(base_.NationalOpenNorms()), old);
}

// The chain in the test's own process, on the base folder's configuration.
class UpgradeChainTest : public NormCheckTest {
protected:
    // The child processes of the other tests configure themselves; here the calls into the
    // converter code run in this process and need the configuration in place. base_ is a member
    // and so already exists when SetUp runs.
    void SetUp() override {
        kv::SetUpSuiteConfig(kv::SuiteProgram{"Ravnport", {}, false, std::string("tester")});
    }
    // The variable and the configuration belong to the whole process and would otherwise reach the
    // next test.
    void TearDown() override {
        ::unsetenv("KORVANE_TEST_UPG_RUNLOG");
        kv::ResetSuiteConfig();
    }

    bool Upgrade(int from, int dbType) {
        ::setenv("KORVANE_TEST_UPG_RUNLOG", RunLog().c_str(), 1);
        kv::TUpgradeHooks hooks;
        // Both hooks write to errors_, so an empty errors_ means that neither an error nor an
        // information text was given.
        hooks.Error = [this](const std::string& text) { errors_.push_back(text); };
        hooks.Information = [this](const std::string& text) { errors_.push_back(text); };
        hooks.Initials = "ABC";
        return kv::UpgradeStructure(from, dbType, hooks);
    }

    std::vector<std::string> errors_;
};

TEST_F(UpgradeChainTest, AGapInTheChainStopsBeforeAnyLibraryRuns) {
    // The library for 15 is there and could run, but 16 is missing. An empty run log shows that
    // the whole chain is checked before the first step is taken.
    Install("chain", {15, 17});
    EXPECT_FALSE(Upgrade(15, 2));
    EXPECT_THAT(Runs(), IsEmpty());
    EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(UpgradeChainTest, ALibraryWhoseInfoDiffersFromItsVersionTextsStopsTheCheckPass) {
    Install("chain", {15, 17, 18});
    // Fills the gap at 16 with a library whose file name fits, so the chain looks complete by its
    // names and only the comparison of the library's info with its version texts can stop it.
    Install("mismatch", {16});
    EXPECT_FALSE(Upgrade(15, 2));
    EXPECT_THAT(Runs(), IsEmpty());
}

TEST_F(UpgradeChainTest, WithoutLibrariesTheUpgradeAnswersFalseSilently) {
    EXPECT_FALSE(Upgrade(7, 1));
    EXPECT_THAT(errors_, IsEmpty());
}

TEST_F(UpgradeChainTest, TheChainKeysPassOverFilesWithoutVersionTextsAndRefuseTwoOfAPair) {
    InstallChain();
    std::ofstream(base_.ConverterFolder() / "upg19.so") << "ingen ELF-fil";
    std::ofstream(base_.ConverterFolder() / "readme.txt") << "tekst";
    // The keys come in ascending order, and neither the text file nor the upg19.so that is no
    // library adds one.
    EXPECT_THAT(kv::ListConverters(kv::ConverterFolder()), ElementsAre(15000, 16007, 17008, 18008));
    // Filled beforehand to show that a failed read empties both texts instead of leaving the
    // caller's values.
    std::string norm = "x", ejd = "x";
    EXPECT_FALSE(kv::ReadConverterVersions((base_.ConverterFolder() / "upg19.so").string(), norm, ejd));
    EXPECT_EQ(norm + ejd, "");
    // The copy repeats the key 18008. Its upper-case name also shows that the extension is matched
    // without regard to case, since the file would otherwise be passed over and nothing thrown.
    fs::copy_file(base_.ConverterFolder() / "upg18.so", base_.ConverterFolder() / "UPG18B.SO");
    EXPECT_THROW(kv::ListConverters(kv::ConverterFolder()), kv::EListError);
}

TEST_F(UpgradeChainTest, TheNormStepRunsAgainstTheConfiguredNormDatabase) {
    InstallChain();
    SetNormDbVersion(7);
    // One step takes the norm database from 7 to 8, and the other three libraries stay unused.
    EXPECT_TRUE(Upgrade(7, 1));
    EXPECT_THAT(Runs(), ElementsAre("upg16 1"));
    EXPECT_EQ(NormDbVersion(), "8");
}

} // namespace
} // namespace kvtest
