// A PDAtoMark run on member 1234's base folder and a transfer database of its own: the checks of
// the transfer against the field database, the run's early ends, the norm check's Lnorm.xml, and
// the field database left as it was when nothing was imported. In-process and through kvhost.
#include "transfer/pdabridge/pda_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "framework/membertesting/member_base_folder.h"
#include "testing/child_process.h"
#include "transfer/pdabridge/lnorm_xml.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/pda_run_test_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::MemberBaseFolder;

using test::FileBytes;
using test::PdaRunTest;

// Runs PDAtoMarkRun on real database files and compares its code, message, boxes and log lines
// with the expected ones. A test usually builds a transfer with MakeTransfer, alters one side
// through SQL, calls Run and reads what the fixture's hooks have collected. TCheckCase varies the
// handheld's side one difference at a time; the later tests vary the field database, the norm
// database, the files or the hooks. The collected boxes and log lines pile up from run to run, so
// a test clears them before it judges the next run by them. The last test goes through a child
// process, where only the exit code and the printed text can be seen.
struct TCheckCase {
    const char* name;
    const char* transferSql; // what differs on the handheld's side
    int32_t beforeImport;    // flags 2
    int32_t exportCheck;     // flags 4
    const char* box;         // the start of the pre-import check's box text; nullptr for none
};

TEST_F(PdaRunTest, TransferDatabaseCheckedAgainstTheFieldDatabase) {
    // The two code columns differ because the import refuses only what it cannot take in, while
    // the norm check reports differences the import accepts. Lowering AE2_AANLA_VERS by one gives
    // PDA_OK for the import but PDA_OPEN_NORM_VERSION_DIFFERS for the check. The structure version
    // must match exactly: both 20 and 18 are refused, while the unchanged transfer passes.
    const TCheckCase cases[] = {
        {"transfer M_ADMEJDDATA empty", "delete from M_ADMEJDDATA", PDA_NORM_DATA_ERROR, PDA_NORM_DATA_ERROR,
         nullptr},
        {"transfer M_ADMEJDDATA2 empty", "delete from M_ADMEJDDATA2", PDA_NORM_DATA_ERROR,
         PDA_NORM_DATA_ERROR, nullptr},
        {"norm sets differ", "update M_ADMEJDDATA set AED_NORMSAET = 'XYZ07'", PDA_NORMSET_DIFFERS,
         PDA_NORMSET_DIFFERS,
         "Normsættet er skiftet eller mangler på ejendom. Normsættet på ejendom i Zuzi er ABC03 og "
         "normsættet "
         "på håndholdt PC er XYZ07."},
        {"handheld structure newer", "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 20",
         PDA_HANDHELD_VERSION_OLD, PDA_HANDHELD_VERSION_OLD, "Data kan ikke indlæses på grund af forældet"},
        {"handheld structure older", "update M_ADMEJDDATA set AED_STRUKTUR_VERS = 18",
         PDA_HANDHELD_VERSION_OLD, PDA_HANDHELD_VERSION_OLD, "Data kan ikke indlæses på grund af forældet"},
        {"closed and open norms both older in the field database",
         "update M_ADMEJDDATA2 set AE2_LNORM_VERS = AE2_LNORM_VERS + 1, "
         "AE2_AANLA_VERS = AE2_AANLA_VERS + 1",
         PDA_NORM_VERSION_OLD, PDA_NORM_VERSION_DIFFERS, "Data kan ikke indlæses da normversionen er ældre"},
        {"open norms older in the field database",
         "update M_ADMEJDDATA2 set AE2_AANLA_VERS = AE2_AANLA_VERS + 1", PDA_OPEN_NORM_VERSION_OLD,
         PDA_OPEN_NORM_VERSION_DIFFERS, "Data kan ikke indlæses da versionen af åbne normer er ældre"},
        {"open norms older on the handheld", "update M_ADMEJDDATA2 set AE2_AANLA_VERS = AE2_AANLA_VERS - 1",
         PDA_OK, PDA_OPEN_NORM_VERSION_DIFFERS, nullptr},
        {"all equal but the norm set's version", "update M_NORMSAET set NST_VNORM_VERS = NST_VNORM_VERS + 1",
         PDA_OK, PDA_NORMS_CHANGED, nullptr},
        {"set missing from the transfer's M_NORMSAET", "delete from M_NORMSAET", PDA_OK, PDA_NORM_DATA_ERROR,
         nullptr},
        {"all equal", "", PDA_OK, PDA_OK, nullptr},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The transfer is built anew for every row, since a row's SQL changes the file itself.
        // Without this, the M_ADMEJDDATA emptied by the first row would still be empty in the
        // second. In the first round there is nothing to remove, which fs::remove does not count
        // as an error.
        fs::remove(Transfer());
        MakeTransfer();
        OnTransfer(c.transferSql);
        // Both runs use the same transfer, so the expected code of the norm check also relies on
        // the import run before it leaving the compared versions as they were.
        for (const int32_t flags : {PDA_FLAG_IMPORT, PDA_FLAG_NORM_CHECK}) {
            SCOPED_TRACE(flags);
            log.clear();
            boxes.clear();
            const TPdaRunResult result = Run(flags);
            EXPECT_EQ(result.Code, flags == PDA_FLAG_IMPORT ? c.beforeImport : c.exportCheck) << result.Msg;
            // A refusal by these checks leaves Msg empty, even where a box explains it; the caller
            // has only the code to go by.
            EXPECT_EQ(result.Msg, "");
            const bool normDataError = result.Code == PDA_NORM_DATA_ERROR;
            // Compared with a bool and not just expected, so the log line must also be absent
            // whenever the code is another one.
            EXPECT_EQ(Logged("Fejl i normdata", 100), normDataError);
            // Only the import run puts up a box. The norm check meets the same differences and
            // answers with its code alone.
            if (flags == PDA_FLAG_IMPORT && c.box != nullptr) {
                // Stops here when the count is wrong, since the next lines read boxes[0].
                ASSERT_EQ(boxes.size(), 1u);
                // rfind with position 0 can match only at the very start, so this is a prefix
                // test; the rest of the box text is left open.
                EXPECT_EQ(boxes[0].rfind(std::string("PDA -> Zuzi | ") + c.box, 0), 0u) << boxes[0];
                // The hook joins a second button with "/", so an ending of " | Ok" also proves
                // that the box had one button.
                EXPECT_EQ(boxes[0].substr(boxes[0].size() - 5), " | Ok") << boxes[0];
            } else {
                // The streamed text is evaluated only when the expectation fails, and then boxes
                // holds at least one entry, so front() is not reached on an empty vector.
                EXPECT_TRUE(boxes.empty()) << boxes.front();
            }
        }
    }
}

// The field database's side of an empty administration table: without M_ADMEJDDATA the field
// database's own open refuses it, in a box; without M_ADMEJDDATA2 the check finds no norm data.
TEST_F(PdaRunTest, FieldDatabaseWithoutAdministrationData) {
    MakeTransfer();
    // Kept as raw bytes, because the SQL of each case below damages the field database for good.
    const std::string original = FileBytes(folder.PropertyMarkdb());
    // The first row fails while the field database is being opened, so code, text and box come
    // from there. The second gets past the open and ends in the norm check, with a log line in
    // place of text and box.
    const struct {
        const char* sql;
        int32_t code;
        const char* msg;
        bool normDataError;
    } cases[] = {
        {"delete from M_ADMEJDDATA", 900001, "Markdatabasen indeholder ingen strukturinformation", false},
        {"delete from M_ADMEJDDATA2", PDA_NORM_DATA_ERROR, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        OnField(c.sql);
        for (const int32_t flags : {PDA_FLAG_IMPORT, PDA_FLAG_NORM_CHECK}) {
            SCOPED_TRACE(flags);
            log.clear();
            boxes.clear();
            const TPdaRunResult result = Run(flags);
            EXPECT_EQ(result.Code, c.code) << result.Msg;
            EXPECT_EQ(result.Msg, c.msg);
            EXPECT_EQ(Logged("Fejl i normdata", 100), c.normDataError);
            if (c.normDataError)
                EXPECT_TRUE(boxes.empty()) << boxes.front();
            else
                EXPECT_EQ(boxes, std::vector<std::string>{std::string("Fejl ved åbning af markdatabase | ") + c.msg +
                                                          " | Ok"});
        }
        // Puts the undamaged file back before the next case. Otherwise the second case would still
        // lack its M_ADMEJDDATA rows and end in 900001 again. The temporary stream is closed at
        // the end of the statement, so the bytes are on file when the next SQL runs.
        std::ofstream(folder.PropertyMarkdb(), std::ios::binary | std::ios::trunc) << original;
    }
}

// Two rows of M_DIVERSEPARAMETRE decide whether the user is asked: DVP_PARAMETERNR 3 for the
// export and 4 for the return, compared by DVP_OPTID. With the export at 2005-03-01 10:00, a
// return on 2005-03-02 silences the question and one on 2005-02-01 does not.
TEST_F(PdaRunTest, ExportedPropertyAsksBeforeTheImport) {
    MakeTransfer();
    const std::string question =
        "PDA -> Zuzi | Ejendommen er udlæst fra Zuzi. Originaldata findes dermed ikke "
        "på i Zuzi. Ønsker du at indlæse data alligevel? | Ja/Nej";
    const std::string exportRow =
        "insert into M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, "
        "DVP_PARAMETERNR, DVP_PLANNR) values ('2005-03-01 10:00:00', '1234', 11, 3, 0)";
    OnField(exportRow);
    // 2 stands for the second button, here "Nej". The hook removes the answer as it uses it, so it
    // serves one box only.
    answers = {2};
    EXPECT_EQ(Run(PDA_FLAG_IMPORT).Code, PDA_IMPORT_DECLINED);
    ASSERT_EQ(boxes, std::vector<std::string>{question});

    // The answer list is empty by now, so the hook falls back to the first button, "Ja", in the
    // next run.
    boxes.clear();
    EXPECT_EQ(Run(PDA_FLAG_IMPORT).Code, PDA_OK) << "Ja goes on";
    EXPECT_EQ(boxes, std::vector<std::string>{question});

    // A return after the export asks nothing; one before it asks again.
    OnField(
        "insert into M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, "
        "DVP_PLANNR) values ('2005-03-02 08:00:00', '1234', 11, 4, 0)");
    boxes.clear();
    EXPECT_EQ(Run(PDA_FLAG_IMPORT).Code, PDA_OK);
    EXPECT_TRUE(boxes.empty());
    // Moves the existing return row to a time before the export instead of adding another, so a
    // single return row is compared.
    OnField("update M_DIVERSEPARAMETRE set DVP_OPTID = '2005-02-01 08:00:00' where DVP_PARAMETERNR = 4");
    answers = {2};
    // The code alone shows that the question came up again: unasked, the run would have ended in
    // PDA_OK like the one before, with the 2 still waiting in the list.
    EXPECT_EQ(Run(PDA_FLAG_IMPORT).Code, PDA_IMPORT_DECLINED);
}

TEST_F(PdaRunTest, EarlyEndsTouchNoFile) {
    const std::string before = FileBytes(folder.PropertyMarkdb());
    // The callbacks are checked in the order message, log, progress.
    const struct {
        bool box, logs, progress;
        int32_t code;
        const char* msg;
    } callbacks[] = {
        {false, true, true, PDA_NO_MSG_CALLBACK, "CallBack messagebox er ikke klar"},
        {false, false, false, PDA_NO_MSG_CALLBACK, "CallBack messagebox er ikke klar"},
        {true, false, true, PDA_NO_LOG_CALLBACK, "CallBack logmessage er ikke klar"},
        {true, false, false, PDA_NO_LOG_CALLBACK, "CallBack logmessage er ikke klar"},
        {true, true, false, PDA_NO_SP_CALLBACK, "CallBack showprogress er ikke klar"},
    };
    for (const auto& c : callbacks) {
        SCOPED_TRACE(c.msg);
        // Replaces the fixture's hooks for one round. TPdaHooks takes Log before Box, the reverse
        // of the table's columns. Each round reads the hooks in force again, so it depends on the
        // scope having put the full pair back; otherwise the third row would end in
        // PDA_NO_MSG_CALLBACK.
        TPdaHooksScope missing(
            TPdaHooks{c.logs ? PdaHooks().Log : nullptr, c.box ? PdaHooks().Box : nullptr});
        // Filled in by hand, as the fixture's Run has no way to set ProgressRegistered.
        TPdaRunRequest request;
        request.User = "PD1";
        request.Member = "1234";
        // All three tasks are asked for, so the checks after the loop would notice any of them
        // being started.
        request.Flags = PDA_FLAG_IMPORT | PDA_FLAG_NORM_CHECK | PDA_FLAG_LNORM_XML;
        request.PlanNo = 1;
        request.ProgressRegistered = c.progress;
        const TPdaRunResult r = PDAtoMarkRun(library, request);
        EXPECT_EQ(r.Code, c.code);
        EXPECT_EQ(r.Msg, c.msg);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(folder.WorkingMarkdb()));
    EXPECT_FALSE(fs::exists(Lnorm()));

    // MakeTransfer has not been called yet in this test, so both tasks that read the transfer find
    // none.
    const TPdaRunResult missing = Run(PDA_FLAG_IMPORT | PDA_FLAG_NORM_CHECK);
    EXPECT_EQ(missing.Code, PDA_NO_TRANSFER_DB);
    // The text names the handheld's own file, not the working copy.
    EXPECT_EQ(missing.Msg, "Outputfil " + Transfer().string() + " fra PDA findes ikke");

    // A working copy the delivery may not replace: nothing is opened, no older copy is read.
    MakeTransfer();
    // A read-only file is put where the run wants to place its copy of the transfer, so the
    // copying fails though the source is in order.
    fs::create_directories(WorkingTransfer().parent_path());
    std::ofstream(WorkingTransfer()) << "an older delivery";
    fs::permissions(WorkingTransfer(), fs::perms::owner_read);
    // Drops the lines of the earlier run, so that the check for the connection line below speaks
    // of this run only.
    log.clear();
    const TPdaRunResult notCopied = Run(PDA_FLAG_IMPORT);
    EXPECT_EQ(notCopied.Code, PDA_ERROR);
    EXPECT_EQ(notCopied.Msg.rfind("Kunne ikke kopiere ", 0), 0u) << notCopied.Msg;
    // This line is missing because the transfer is copied before the field database is connected;
    // a failed copy ends the run first.
    EXPECT_FALSE(Logged("Etablerer forbindelse til markdatabase", 60));
    EXPECT_FALSE(fs::exists(folder.WorkingMarkdb()));
    fs::permissions(WorkingTransfer(), fs::perms::owner_read | fs::perms::owner_write);
    // Must go again, since the end of the test expects no working transfer to exist.
    fs::remove(WorkingTransfer());

    // A member number that would lead out of the properties' folder names no folder at all.
    TPdaRunRequest outside;
    outside.User = "PD1";
    outside.Member = "../1234";
    outside.Flags = PDA_FLAG_IMPORT;
    outside.ProgressRegistered = true;
    const TPdaRunResult refused = PDAtoMarkRun(library, outside);
    EXPECT_EQ(refused.Code, PDA_ERROR);
    EXPECT_EQ(refused.Msg, "Ugyldigt medlemsnummer: '../1234'");

    // Removes the property's whole folder, one level above the handheld's, and the transfer with
    // it. It has to come last, because the steps above need that folder. The run asks for
    // Lnorm.xml only, which needs no transfer, so the missing folder is what ends it.
    fs::remove_all(HandheldFolder().parent_path());
    const TPdaRunResult noFolder = Run(PDA_FLAG_LNORM_XML);
    EXPECT_EQ(noFolder.Code, PDA_NO_MARK_DIR);
    EXPECT_EQ(noFolder.Msg.rfind("Bibliotek ", 0), 0u) << noFolder.Msg;
    EXPECT_FALSE(fs::exists(WorkingTransfer()));
    EXPECT_FALSE(fs::exists(Lnorm()));
}

TEST_F(PdaRunTest, FlagsChooseWhatTheRunDoes) {
    // With the folder in place, a missing Lnorm.xml means that the run chose not to write it, not
    // that it had nowhere to put it.
    fs::create_directories(Lnorm().parent_path());
    // Flags 0: opened and closed, nothing copied, nothing written.
    EXPECT_EQ(Run(0).Code, PDA_OK);
    EXPECT_FALSE(fs::exists(WorkingTransfer()));
    EXPECT_FALSE(fs::exists(Lnorm()));

    // Flags 1 needs no transfer database.
    const TPdaRunResult lnorm = Run(PDA_FLAG_LNORM_XML);
    EXPECT_EQ(lnorm.Code, PDA_OK) << lnorm.Msg;
    EXPECT_NE(FileBytes(Lnorm()).find("<MARKDB>"), std::string::npos);
    EXPECT_FALSE(fs::exists(WorkingTransfer()));

    // A norm check that finds the open norms differ writes Lnorm.xml without its flag.
    fs::remove(Lnorm());
    MakeTransfer();
    // One version lower on the handheld is enough for the norm check to report a difference.
    OnTransfer("update M_ADMEJDDATA2 set AE2_AANLA_VERS = AE2_AANLA_VERS - 1");
    log.clear();
    EXPECT_EQ(Run(PDA_FLAG_NORM_CHECK).Code, PDA_OPEN_NORM_VERSION_DIFFERS);
    EXPECT_TRUE(fs::exists(Lnorm()));
    // The line is built from the code, a blank and Msg. Msg is empty here, so the text ends in the
    // blank, and Logged compares the whole text.
    EXPECT_TRUE(Logged("Der opstod en fejl 850501 ", 110));

    // An import error writes no Lnorm.xml even with its flag.
    fs::remove(Lnorm());
    // The transfer still has the lowered AE2_AANLA_VERS from above. An import accepts that, so the
    // norm set is what stops this one.
    OnTransfer("update M_ADMEJDDATA set AED_NORMSAET = 'XYZ07'");
    EXPECT_EQ(Run(PDA_FLAG_IMPORT | PDA_FLAG_LNORM_XML).Code, PDA_NORMSET_DIFFERS);
    EXPECT_FALSE(fs::exists(Lnorm()));
}

TEST_F(PdaRunTest, ImportThatChangesNothingLeavesTheFieldDatabase) {
    MakeTransfer();
    // The transfer carries a row in M_SYNC, and the run must still end with nothing to save.
    OnTransfer("insert into M_SYNC values ('BHD', 17, 0)");
    const std::string before = FileBytes(folder.PropertyMarkdb());
    fs::create_directories(Lnorm().parent_path());
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT | PDA_FLAG_LNORM_XML);
    EXPECT_EQ(r.Code, PDA_OK) << r.Msg;
    // Comparing bytes is stricter than reading rows, since a rewrite with the same content could
    // show too. EXPECT_TRUE on the comparison keeps a failure from printing two whole database
    // files.
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == before) << "the file changed";
    EXPECT_TRUE(fs::exists(Lnorm()));
    // The line belongs to the save, so its absence shows that the step was left out.
    EXPECT_FALSE(Logged("Gemmer ejendomsdata", 60));
}

TEST_F(PdaRunTest, TransferThatIsNoDatabaseIsNoConnection) {
    fs::create_directories(HandheldFolder());
    // Any file can be copied, so the run gets past the copying and fails only when it opens the
    // transfer as a database.
    std::ofstream(Transfer(), std::ios::binary) << "Standard Jet DB, not SQLite at all";
    const std::string before = FileBytes(folder.PropertyMarkdb());
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT | PDA_FLAG_NORM_CHECK);
    EXPECT_EQ(r.Code, PDA_ERROR);
    // PDA_ERROR is also the code of a failed copy and of a bad member number, so the text is what
    // tells these ends apart.
    EXPECT_EQ(r.Msg, "Det lykkedes ikke at skabe forbindelse til PDAfil");
    EXPECT_TRUE(Logged("Der opstod en fejl 0 Det lykkedes ikke at skabe forbindelse til PDAfil", 110));
    EXPECT_TRUE(FileBytes(folder.PropertyMarkdb()) == before) << "the file changed";
}

TEST_F(PdaRunTest, FieldDatabaseThatFailsItsCheckIsReportedInABox) {
    MakeTransfer();
    // The fault lies in the norm database, yet it surfaces when the field database is opened,
    // under that box's caption.
    MemberBaseFolder::Execute(folder.NormDatabase(), "update M_STRUKVERS set STV_STRUKVERS = 8");
    const TPdaRunResult r = Run(PDA_FLAG_IMPORT);
    EXPECT_EQ(r.Code, 900006);
    EXPECT_EQ(r.Msg.rfind("Åbne normer (mdb-fil) til markmodulet har strukturversion 8", 0), 0u) << r.Msg;
    ASSERT_EQ(boxes.size(), 1u);
    // Unlike the refusals of the transfer check, an error at the open gives the same text both in
    // Msg and in the box.
    EXPECT_EQ(boxes[0], "Fejl ved åbning af markdatabase | " + r.Msg + " | Ok");
}

// The library as the synchroniser loads it: the callbacks, Msg's capacity and its code page.
TEST_F(PdaRunTest, ThroughKvhost) {
    MakeTransfer();
    // Holds for the first two child runs; the version is set back to 9 before the third.
    MemberBaseFolder::Execute(folder.NormDatabase(), "update M_STRUKVERS set STV_STRUKVERS = 8");
    // The child shares only files with this test, so HOME must point at the fixture's folder, and
    // the fixture's own log and boxes stay empty.
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "pdabridge", KV_PDABRIDGE_LIBRARY, "--user", "PD1", "--member", "1234", "--plan", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return kvtest::RunChild(KVHOST_PROGRAM, args, {{"HOME", folder.Home().string()}});
    };
    // Flags 6 is import (2) and norm check (4) together. The exit code is 0 although the run is
    // refused: kvhost reports the result in its output.
    const kvtest::ChildResult noBox = run({"--flags", "6", "--no-msg-callback"});
    EXPECT_EQ(noBox.ExitCode, 0) << noBox.Err;
    EXPECT_EQ(noBox.Out, "Resultat: 850100\nMsg: CallBack messagebox er ikke klar\n");

    // The capacity of 10 cuts Msg only; the box gets the longer text.
    const kvtest::ChildResult cut = run({"--flags", "2", "--msglen", "10"});
    EXPECT_EQ(cut.ExitCode, 0) << cut.Err;
    EXPECT_NE(cut.Out.find("60\tSøger efter ejendomsdata mm\n"), std::string::npos) << cut.Out;
    EXPECT_NE(cut.Out.find("Boks: Fejl ved åbning af markdatabase | Åbne normer (mdb-fil)"),
              std::string::npos)
        << cut.Out;
    // Ten Windows-1252 characters: "Å" is one byte there.
    EXPECT_NE(cut.Out.find("Resultat: 900006\nMsg: Åbne norme\n"), std::string::npos) << cut.Out;

    // With version 9 the open succeeds, so the run gets as far as comparing the norm sets.
    MemberBaseFolder::Execute(folder.NormDatabase(), "update M_STRUKVERS set STV_STRUKVERS = 9");
    OnTransfer("update M_ADMEJDDATA set AED_NORMSAET = 'XYZ07'");
    const fs::path answerFile = folder.Home() / "answers.txt";
    std::ofstream(answerFile) << "Ok\n";
    // Both tasks would answer 850400 for this difference; the box shows that the import's check
    // was the one that ran.
    const kvtest::ChildResult refused = run({"--flags", "6", "--answers", answerFile.string()});
    EXPECT_EQ(refused.ExitCode, 0) << refused.Err;
    EXPECT_NE(refused.Out.find("Boks: PDA -> Zuzi | Normsættet er skiftet"), std::string::npos)
        << refused.Out;
    EXPECT_NE(refused.Out.find("110\tDer opstod en fejl 850400 \n"), std::string::npos) << refused.Out;
    EXPECT_NE(refused.Out.find("Resultat: 850400\nMsg: \n"), std::string::npos) << refused.Out;
}

} // namespace
} // namespace kv
