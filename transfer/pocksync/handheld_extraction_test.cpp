// A property's extraction end to end on the demo set, with a progress that the test scripts.
#include "transfer/pocksync/handheld_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/sqlite/sqlite_database.h"
#include "transfer/pocksync/extraction_progress.h"
#include "transfer/pocksync/sync_base_test_support.h"
#include "transfer/pocksync/util_error.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Records what the window would show; "Afbryd" is pressed at the cancel check numbered cancelAt.
class ScriptedProgress : public TExtractionProgress {
public:
    // shown keeps the latest of Show and Close, so a test can check after a return or an exception
    // that the window was closed again.
    void Show() override { shown = true; }
    void Close() override { shown = false; }
    // Main and detail captions go into one list in the order they arrive, so a test finds a
    // caption without saying which of the two lines showed it.
    void SetMainText(const std::string& text) override { captions.push_back(text); }
    void SetDetailText(const std::string& text) override { captions.push_back(text); }
    void SetMainMax(int n) override { mainMax = n; }
    void SetDetailMax(int n) override { detailMax = n; }
    void SetMainPos(int n) override { mainPos = n; }
    // Held at detailMax - 1: with a maximum of 5, position 5 is kept as 4. While the maximum is 0,
    // position 0 becomes -1. The main position has no such limit.
    void SetDetailPos(int n) override { detailPos = n < detailMax ? n : detailMax - 1; }
    int MainPos() const override { return mainPos; }
    int DetailPos() const override { return detailPos; }
    // Counts the check before comparing, so cancelAt 2 lets the first check pass and cancels at
    // the second. Because of >=, later checks stay cancelled too, until a test resets checks.
    bool Cancelled() override { return ++checks >= cancelAt; }

    bool shown = false;
    std::vector<std::string> captions;
    int mainMax = 0, detailMax = 0, mainPos = 0, detailPos = 0, checks = 0;
    // High enough that a run which sets no cancelAt goes through uncancelled.
    int cancelAt = 1000;
};

// A file that cannot be read gives "(none)", which matches neither of the old texts, so a vanished
// extract fails the comparison and shows in its message.
std::string Bytes(const fs::path& file) {
    std::string bytes;
    return ReadWholeFile(file, bytes) == 0 ? bytes : "(none)";
}

// Runs TfrmUdtraek on the demo property 1234 with the scripted progress, and keeps the status
// lines in log. The log is not emptied between runs in one test, so a check on a later run needs
// log.clear() or a line that an earlier run could not have written.
class HandheldExtraction : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        AddProperty();
        AddExtractionFiles();
        extraction.OnLog = [this](const std::string& line) { log.push_back(line); };
    }
    fs::path FieldPlan() const { return Ejendom() / "1234" / "Zuzi" / "kvMarkPDA.mdb"; }
    fs::path Norms() const { return Ejendom() / "1234" / "Zuzi" / "PDANorm.mdb"; }
    // True when a line begins with start; rfind with position 0 tries the match at the line's
    // beginning alone. For lines whose tail the tests leave open.
    bool LoggedStart(const std::string& start) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }
    // Old extracts that a failed or cancelled extraction must leave.
    void OldExtracts() const {
        // Plain text instead of a database: an extract that was rebuilt, or even partly written,
        // can no longer equal it.
        ReplaceFileContents(FieldPlan(), "gammel markplan");
        ReplaceFileContents(Norms(), "gamle normer");
    }
    void ExpectOldExtracts() const {
        EXPECT_EQ(Bytes(FieldPlan()), "gammel markplan");
        EXPECT_EQ(Bytes(Norms()), "gamle normer");
        // The new databases grow under the extract's name plus ".ny"; an unfinished one must be
        // gone again when the extraction ends.
        EXPECT_FALSE(fs::exists(FieldPlan().string() + ".ny"));
        EXPECT_FALSE(fs::exists(Norms().string() + ".ny"));
    }

    // Declared before extraction, which holds a reference to it: members are built in this order
    // and destroyed in reverse.
    ScriptedProgress progress;
    TfrmUdtraek extraction{*dtm, progress};
};

TEST_F(HandheldExtraction, BothDatabasesAreBuiltAndReplaceTheOldOnes) {
    OldExtracts();
    // False is the good outcome here: the return value tells whether the extraction was cancelled
    // or failed.
    EXPECT_FALSE(extraction.ExtractEjendom("1234", 2003, 2004, true));
    EXPECT_EQ(Rows(FieldPlan(), "SELECT Id, Afgroede FROM MarkPlan ORDER BY Id"),
              "1,Vårbyg|2,Vinterhvede|3,Vinterhvede");
    // The field plan's two crops are the crops in use; the demo's other crops go unflagged.
    EXPECT_EQ(Rows(Norms(), "SELECT StdForbRef FROM StdForbrug WHERE GruppeNr = -1 AND IBrug = 1 ORDER BY 1"),
              "    10  0LQV|    11  0LQV");
    // The same two references must not occur unflagged as well, which a second copy of a crop row
    // would show.
    EXPECT_EQ(Rows(Norms(), "SELECT count(*) FROM StdForbrug WHERE GruppeNr = -1 AND IBrug = 0 AND StdForbRef "
                            "IN ('    10  0LQV', '    11  0LQV')"),
              "0");
    EXPECT_EQ(Rows(Norms(), "SELECT Tekst, Maengde FROM StdForbrug WHERE GruppeNr = 100 ORDER BY 1"),
              "Halm,40.0|Kerne,72.5");
    EXPECT_EQ(Rows(Norms(), "SELECT * FROM Enheder"), "5,hkg,NULL,NULL");
    EXPECT_FALSE(fs::exists(FieldPlan().string() + ".ny"));
    // The norm set keeps its blank padding to eight characters: "ABC03" and three blanks.
    EXPECT_EQ(extraction.NormSaet(), "ABC03   ");
    EXPECT_EQ(extraction.FejlAntal(), 0);
    for (const char* line : {"Udtræk startet: ", "Normer startet: ", "Udtræk afsluttet: "})
        EXPECT_TRUE(LoggedStart(line)) << line;
    for (const char* line : {"OpenLukketNorm done", "Ejendom 1234 OK", "Normdata OK", "CloseLukketNorm done"})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_FALSE(progress.shown) << "closed at the end";
    // The closed norms are loaded into dtm's shared data sets, so they must be closed again when
    // the extraction is over.
    EXPECT_FALSE(dtm->ClosedNorms.cdStdUdbytter.Active());
    EXPECT_EQ(progress.mainMax, 12);
    // The position is back at 0 after the run, while the maximum of 12 stays.
    EXPECT_EQ(progress.mainPos, 0);
    for (const char* caption : {"Ejendom: 1234", "Markplan", "Administrative tabeller",
                                "Lukket norm: Enheder", "Normer: Markering af normer i brug"})
        EXPECT_NE(std::find(progress.captions.begin(), progress.captions.end(), caption),
                  progress.captions.end())
            << caption;
}

TEST_F(HandheldExtraction, TheSummaryCountsTheErrorLinesBeforeIt) {
    // Points two crop rows at a norm reference that gives one error line each. Such errors are
    // counted but do not fail the extraction, so the call below still returns false.
    Exec(FieldDatabase(), "UPDATE M_MARKAFGR SET MAF_STDAFGRREF = '    99  0LQV' WHERE MAF_ID IN (1, 2)");
    EXPECT_FALSE(extraction.ExtractEjendom("1234", 2003, 2004, false));
    EXPECT_TRUE(Logged("Ejendom 1234 Antal fejl: 2"));
    EXPECT_EQ(extraction.FejlAntal(), 2) << "the summary's own \"fejl\" does not count";
    // Narrowed to 2004, the run meets one of the two bad rows. A count carried over from the first
    // run would give 3.
    EXPECT_FALSE(extraction.ExtractEjendom("1234", 2004, 2004, false));
    EXPECT_EQ(extraction.FejlAntal(), 1) << "each extraction counts its own";
}

TEST_F(HandheldExtraction, AfbrydLeavesTheOldExtractsAndTheNextExtractionRebuilds) {
    OldExtracts();
    progress.cancelAt = 2; // after the first step
    EXPECT_TRUE(extraction.ExtractEjendom("1234", 2003, 2004, true));
    ExpectOldExtracts();
    EXPECT_FALSE(LoggedStart("Udtræk afsluttet"));
    EXPECT_FALSE(progress.shown);
    // A cancel must still pass through the closing of the norms, or they would stay loaded for the
    // next run.
    EXPECT_TRUE(Logged("CloseLukketNorm done"));

    // Between the phases the cancel is logged.
    progress.checks = 0;
    // Must be the check between the field and the norm phase, counted from the reset above. A
    // cancel check added to or removed from the field phase moves this number.
    progress.cancelAt = 8;
    EXPECT_TRUE(extraction.ExtractEjendom("1234", 2003, 2004, true));
    EXPECT_TRUE(Logged("Afbrudt af bruger"));
    ExpectOldExtracts();

    // Without this reset the count would go on from the cancelled run. The same extraction object
    // is used again, so this also shows that a cancel leaves nothing behind that stops the next
    // run.
    progress.checks = 0;
    progress.cancelAt = 1000;
    EXPECT_FALSE(extraction.ExtractEjendom("1234", 2003, 2004, true));
    EXPECT_EQ(Rows(FieldPlan(), "SELECT count(*) FROM MarkPlan"), "3");
    EXPECT_NE(Rows(Norms(), "SELECT count(*) FROM StdForbrug"), "0");
}

// withNorms decides about PDANorm.mdb alone: the field plan is replaced, and the closed norms are
// opened and closed as in a full run.
TEST_F(HandheldExtraction, WithoutNormsTheNormDatabaseIsUntouchedYetTheClosedNormsAreLoaded) {
    OldExtracts();
    EXPECT_FALSE(extraction.ExtractEjendom("1234", 2003, 2004, false));
    EXPECT_EQ(Bytes(Norms()), "gamle normer");
    EXPECT_EQ(Rows(FieldPlan(), "SELECT count(*) FROM MarkPlan"), "3");
    EXPECT_TRUE(Logged("OpenLukketNorm done"));
    EXPECT_TRUE(Logged("CloseLukketNorm done"));
    EXPECT_FALSE(LoggedStart("Normer startet"));
}

TEST_F(HandheldExtraction, WhatCannotBeReadRaisesOrFailsAndLeavesTheOldExtracts) {
    OldExtracts();
    fs::remove(Templates() / "PDANorm.mdb");
    // A missing template raises instead of returning true. Neither extract may be replaced, not
    // even the field plan, whose own template is still there.
    EXPECT_THROW(extraction.ExtractEjendom("1234", 2003, 2004, true), EInOutError);
    ExpectOldExtracts();
    EXPECT_FALSE(progress.shown);

    {
        SqliteDatabase other(NormDatabase(), SqliteOpenMode::ExistingOnly, 0);
        // The exclusive transaction of a second connection keeps the extraction from reading the
        // norm database until the ROLLBACK below.
        other.Exec("BEGIN EXCLUSIVE");
        // Caught by hand instead of with EXPECT_THROW because the start of the message is checked
        // too. The norm template is still missing here, so this message also shows that the
        // connections are tried before that template is needed.
        try {
            extraction.ExtractEjendom("1234", 2003, 2004, true);
            ADD_FAILURE() << "a locked norm database";
        } catch (const EKvUtilError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Programmet kan ikke åbne ", 0), 0u) << e.what();
        }
        other.Exec("ROLLBACK");
    }
    EXPECT_TRUE(Logged("makeConnections kan ikke åbne normfil"));
    ExpectOldExtracts();

    // A field phase that cannot run sends no empty field plan.
    fs::remove(Arbejd() / "mark" / "Lnorm.xml");
    // Run without norms because PDANorm.mdb's template was removed above; what raises here is the
    // missing closed-norm file, which the field phase needs as well.
    EXPECT_THROW(extraction.ExtractEjendom("1234", 2003, 2004, false), EKvUtilError);
    ExpectOldExtracts();
}

TEST_F(HandheldExtraction, AFailedFieldPhaseFailsTheExtraction) {
    OldExtracts();
    Exec(FieldDatabase(), "DROP TABLE M_ADMEJDDATA");
    // A failure inside the field phase comes back as true and not as an exception, and the norm
    // phase's result must not replace the old norms either.
    EXPECT_TRUE(extraction.ExtractEjendom("1234", 2003, 2004, true)) << "no administrative rows, no norm set";
    ExpectOldExtracts();

    fs::remove(FieldDatabase());
    // Emptied so that the error line checked below can only come from the run without a field
    // database.
    log.clear();
    EXPECT_TRUE(extraction.ExtractEjendom("1234", 2003, 2004, true));
    ExpectOldExtracts();
    EXPECT_TRUE(LoggedStart("Fejl: Kunne ikke forbinde til ")) << "the field database's failure is logged";
}

TEST_F(HandheldExtraction, TheLinkEditorListsTheMembersWithAFieldDatabase) {
    AddProperty("5678");
    Exec(Arbejd() / "admin" / "menudb.mdb", "INSERT INTO MENUDB_MEDLEM VALUES ('5678', ' Anne Bech ')");
    AddProperty("9999"); // no member
    // The old entry must disappear: the list is replaced, not added to. The expected names also
    // show that blanks around a member's name are trimmed, and that 9999, which has a folder but
    // no member, is left out.
    std::vector<std::string> list{"old"};
    extraction.GetEjendomsListe(list);
    EXPECT_EQ(list, (std::vector<std::string>{"1234 - Jens Ærø", "5678 - Anne Bech"}));
    fs::remove(Arbejd() / "admin" / "menudb.mdb");
    EXPECT_THROW(extraction.GetEjendomsListe(list), EKvUtilError);
    EXPECT_TRUE(Logged("makeConnections kan ikke åbne menufil"));
}

TEST_F(HandheldExtraction, NoYearsOfTheLinkAreLoggedErrors) {
    // The first year lies after the last, so no year fits. The run still completes with false, and
    // its empty field plan is put in place; the errors are the sign that something was wrong.
    EXPECT_FALSE(extraction.ExtractEjendom("1234", 2004, 2003, true));
    // A lower bound, so the test does not depend on the exact number of error lines.
    EXPECT_GE(extraction.FejlAntal(), 5);
    EXPECT_EQ(Rows(FieldPlan(), "SELECT count(*) FROM MarkPlan"), "0");
}

} // namespace
} // namespace kv::pocksync
