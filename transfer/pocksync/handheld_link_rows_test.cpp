// The handheld's link rows in member 1234's demo field database.
#include "transfer/pocksync/handheld_link_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/sqlite/sqlite_database.h"
#include "transfer/pocksync/sync_base_test_support.h"
#include "transfer/pocksync/util_error.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Runs THandheldLinkRows on real database files and checks the rows, messages and log lines it
// leaves. The fixture seeds norm versions and a settings database that knows handheld 5 but links
// it to no property; the tests then add link rows with AddParameter, which takes group, number,
// plan, text and time. Where nothing may be written, the whole file is compared byte for byte
// through Bytes, which also fails the test when the file cannot be read.
std::string Bytes(const fs::path& file) {
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(file, bytes), 0) << file;
    return bytes;
}

class LinkRows : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        AddProperty();
        // Together with the norm rows below, this gives the version text 12-7-ABC12301/4: the two
        // versions from M_ADMNORMDATA, the norm set, and NST_VNORM_VERS after the slash.
        Exec(FieldDatabase(), "UPDATE M_ADMEJDDATA SET AED_NORMSAET = 'ABC12301'");
        Exec(NormDatabase(), "INSERT INTO M_ADMNORMDATA (ADN_LNORM_VERS, ADN_AANLA_VERS) VALUES (12, 7);"
                             "INSERT INTO M_NORMSAET (NST_VEJLEDER, NST_VEJL_NR, NST_VNORM_VERS) "
                             "VALUES ('ABC123', 1, 4)");
        MakeSettings("CREATE TABLE PDAID (ID INTEGER PRIMARY KEY, PDAID TEXT(40), Navn TEXT(40));"
                     "CREATE TABLE PDABedrift (ID INTEGER PRIMARY KEY, PDAID_ID INTEGER, Bedrift TEXT(8), "
                     "Startaar INTEGER, Slutaar INTEGER, TvingNormOpd TEXT(1) DEFAULT 'J');"
                     "INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');");
        // The ID of the PDAID row as text, not its PDAID column '{G5}'; this is what number-0 rows
        // store and what PDABedrift refers to.
        links.PdaId = "5";
        links.PdaName = "Mark-PDA";
        links.CurrentBedrift = "1234";
        // Counts the calls instead of ending the program, so the test goes on and can check them.
        links.OnCloseProgram = [this] { ++closes; };
    }
    // The group-14 rows as "number,plan,text".
    std::string LinkRowsText() const {
        // Sorted by plan and then number, so the rows of one link stand together:
        // "0,1,5|1,1,Normdato" is plan 1 with its id row first.
        return Rows(FieldDatabase(), "SELECT DVP_PARAMETERNR, DVP_PLANNR, DVP_TEKST FROM M_DIVERSEPARAMETRE "
                                     "WHERE DVP_PARAMETERGRUPPE = 14 ORDER BY DVP_PLANNR, DVP_PARAMETERNR");
    }

    THandheldLinkRows links{*dtm};
    int closes = 0;
};

TEST_F(LinkRows, TheFirstLinkGetsPlanOneAndALaterSendRefreshesItsRows) {
    int32_t plan = -1;
    // Before the first send there is no number-0 row, so the lookup fails with a message instead
    // of raising.
    EXPECT_FALSE(links.FindLinkPlanNo(plan));
    EXPECT_EQ(boxes,
              std::vector<std::string>{"PDA'en med identifikationen: 5 (Mark-PDA) er ikke tilknyttet bedrift "
                                       "1234. Data kan ikke importeres!"});

    links.UpdateLinkRows("1234");
    // The group was empty, so the new plan is 1, and the four rows are numbered 0 to 3.
    EXPECT_EQ(LinkRowsText(), "0,1,5|1,1,Normdato|2,1,Dyrkningsplandato|3,1,12-7-ABC12301/4");
    // DISTINCT folds the four rows into one when they agree in these columns. A time such as
    // 2000-01-01 00:00:00.000 has 23 characters.
    EXPECT_EQ(Rows(FieldDatabase(), "SELECT DISTINCT DVP_REDIGERETAF, DVP_EJENDOM_ID, DVP_VAERDI, "
                                    "length(DVP_OPTID) FROM M_DIVERSEPARAMETRE"),
              "PD1,1234,0.0,23");
    EXPECT_TRUE(Logged("Bedriftstilknytning oprettet/tilpasset"));
    ASSERT_TRUE(links.FindLinkPlanNo(plan));
    EXPECT_EQ(plan, 1);

    // Sets all times back so that the next send shows which rows it touches. The times have a
    // fixed width with the largest unit first, so comparing them as text compares them as times.
    Exec(FieldDatabase(), "UPDATE M_DIVERSEPARAMETRE SET DVP_OPTID = '2000-01-01 00:00:00.000'");
    // Moves the first part of the version text from 12 to 13; the second send must put it into the
    // existing row 3 without adding rows or a plan.
    Exec(NormDatabase(), "UPDATE M_ADMNORMDATA SET ADN_LNORM_VERS = 13");
    links.UpdateLinkRows("1234");
    EXPECT_EQ(LinkRowsText(), "0,1,5|1,1,Normdato|2,1,Dyrkningsplandato|3,1,13-7-ABC12301/4");
    EXPECT_EQ(Rows(FieldDatabase(),
                   "SELECT DVP_PARAMETERNR FROM M_DIVERSEPARAMETRE WHERE DVP_PARAMETERGRUPPE = 14 "
                   "AND DVP_OPTID > '2000-01-01 00:00:00.000' ORDER BY 1"),
              "1|2|3")
        << "the link's own row keeps its time";
}

TEST_F(LinkRows, AHandheldLinkedTwiceIsRefusedAndGetsANewLink) {
    AddParameter(14, 0, 1, "5", "2004-01-01 08:00:00.000");
    AddParameter(14, 0, 4, "5", "2004-01-01 08:00:00.000");
    // Another handheld's link: it must not count as a third one for handheld 5, yet its plan
    // number is taken.
    AddParameter(14, 0, 2, "6", "2004-01-01 08:00:00.000");
    int32_t plan = -1;
    EXPECT_FALSE(links.FindLinkPlanNo(plan));
    EXPECT_EQ(boxes,
              std::vector<std::string>{"Der er flere PDA'er med identifikationen: 5 (Mark-PDA)! Der må kun "
                                       "være én!"});
    // Two links count as no usable one, so a full set is added. The highest plan is 4, which makes
    // the new one 5, and the three old rows stay.
    links.UpdateLinkRows("1234");
    EXPECT_EQ(LinkRowsText(),
              "0,1,5|0,2,6|0,4,5|0,5,5|1,5,Normdato|2,5,Dyrkningsplandato|3,5,12-7-ABC12301/4");
}

TEST_F(LinkRows, AnEmptyNormVersionIsStoredEmptyAndAMissingNumberThreeRowIsAdded) {
    // A link made of row 0 alone. The send adds row 3, but not rows 1 and 2, which it merely
    // updates where they exist.
    AddParameter(14, 0, 3, "5", "2004-01-01 08:00:00.000");
    // Without a matching norm set the version text is empty, and row 3 is still written, with
    // empty text.
    Exec(NormDatabase(), "DELETE FROM M_NORMSAET");
    links.UpdateLinkRows("1234");
    EXPECT_EQ(LinkRowsText(), "0,3,5|3,3,");
}

TEST_F(LinkRows, AReportedChangeRefreshesALinkedPropertyAndUnlinksARemovedOne) {
    // The property's change time, outside the link group; an old value makes the renewal visible.
    AddParameter(11, 2, 0, "", "2000-01-01 00:00:00.000");
    AddParameter(14, 0, 1, "5", "2004-01-01 08:00:00.000");
    AddParameter(14, 3, 1, "12-7-ABC12301/4", "2004-01-01 08:00:00.000");
    AddParameter(14, 0, 2, "6", "2004-01-01 08:00:00.000");
    AddParameter(14, 3, 2, "12-7-ABC12301/4", "2004-01-01 08:00:00.000");

    // While this row exists the property counts as linked, and the link rows are not touched.
    Exec(Settings(), "INSERT INTO PDABedrift (PDAID_ID, Bedrift) VALUES (5, '1234')");
    links.CheckPropertyLink("1234");
    EXPECT_EQ(Rows(FieldDatabase(), "SELECT DVP_OPTID > '2000-01-01 00:00:00.000' FROM M_DIVERSEPARAMETRE "
                                    "WHERE DVP_PARAMETERGRUPPE = 11"),
              "1");
    EXPECT_TRUE(Logged("Opdateret bedrift ændret tid"));

    // With the link gone from the settings, the same call now removes plan 1 whole, including row
    // 3, which does not name the handheld. Handheld 6's identical version row under plan 2 stays.
    Exec(Settings(), "DELETE FROM PDABedrift");
    links.CheckPropertyLink("1234");
    EXPECT_EQ(LinkRowsText(), "0,2,6|3,2,12-7-ABC12301/4") << "only handheld 5's rows go";
    EXPECT_TRUE(Logged("Gammel bedriftstilknytning ophævet"));
    EXPECT_EQ(closes, 0);

    // Linked in neither database: nothing is written.
    const std::string settings = Bytes(Settings()), field = Bytes(FieldDatabase());
    // Leaves room for an exact comparison: the one line allowed is the property number, since
    // neither branch has anything to do.
    log.clear();
    links.CheckPropertyLink("1234");
    EXPECT_EQ(Bytes(Settings()), settings);
    EXPECT_EQ(Bytes(FieldDatabase()), field);
    EXPECT_EQ(log, std::vector<std::string>{"Bedrift: 1234"});

    // An empty number is logged and then dropped before a database is opened.
    links.CheckPropertyLink("");
    EXPECT_EQ(log, (std::vector<std::string>{"Bedrift: 1234", "Bedrift: "}));

    // Two links and no settings row: the user is told, and the program is asked to close once.
    AddParameter(14, 0, 7, "5", "2004-01-01 08:00:00.000");
    AddParameter(14, 0, 8, "5", "2004-01-01 08:00:00.000");
    links.CheckPropertyLink("1234");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(boxes.back(), "Der er flere PDA'er med identifikationen: 5 (Mark-PDA)! Der må kun være én!");
}

TEST_F(LinkRows, AReportedPropertyNumberReachesTheSettingsQueryAsAValue) {
    Exec(Settings(), "INSERT INTO PDABedrift (PDAID_ID, Bedrift) VALUES (5, '1234')");
    AddParameter(14, 0, 1, "5", "2004-01-01 08:00:00.000");
    const std::string field = Bytes(FieldDatabase());
    // The settings row and the link for 1234 are there to be hit by mistake. The quotes in the
    // value have to stay part of the literal; the call then ends because no property has that
    // number.
    EXPECT_THROW(links.CheckPropertyLink("1234' OR ''='"), EKvUtilError) << "no such property folder";
    // A number that leads out of the property's folder is refused in the same way, before the
    // field database is opened.
    EXPECT_THROW(links.CheckPropertyLink("../1234"), EKvUtilError);
    EXPECT_EQ(Bytes(FieldDatabase()), field);
}

TEST_F(LinkRows, ALockedFieldDatabaseRaisesAndKeepsItsRows) {
    AddParameter(14, 0, 1, "5", "2004-01-01 08:00:00.000");
    const std::string field = Bytes(FieldDatabase());
    {
        SqliteDatabase other(FieldDatabase(), SqliteOpenMode::ExistingOnly, 0);
        // Holds the field database from a second connection, so the send cannot get its lock and
        // has to raise.
        other.Exec("BEGIN EXCLUSIVE");
        EXPECT_THROW(links.UpdateLinkRows("1234"), EKvUtilError);
        // Released before the file is compared, so that the bytes are read without the other
        // connection's lock.
        other.Exec("ROLLBACK");
    }
    EXPECT_EQ(Bytes(FieldDatabase()), field);
    // A read-only file has to raise as well: the send opens the field database for writing.
    fs::permissions(FieldDatabase(), fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_THROW(links.UpdateLinkRows("1234"), EKvUtilError);
    EXPECT_EQ(Bytes(FieldDatabase()), field);
}

TEST_F(LinkRows, TheSyncTableIsEmptyWhenTheImportHadNothingToDo) {
    const fs::path pocksync = Arbejd() / "Zuzi" / "Pocksync.mdb";
    // A missing Pocksync.mdb raises, so it cannot pass for an import without changes.
    EXPECT_THROW(links.SyncTableEmpty(), EKvUtilError) << "no working copy";
    {
        SqliteDatabase db(pocksync, SqliteOpenMode::Create, 1000);
        db.Exec("CREATE TABLE M_SYNC (SNC_MT_NAVN TEXT(3), SNC_MT_REFID INTEGER, SNC_STATUS INTEGER)");
    }
    EXPECT_TRUE(links.SyncTableEmpty());
    // One row is enough to make the answer false; its contents are not looked at.
    Exec(pocksync, "INSERT INTO M_SYNC VALUES ('MAR', 1, 2)");
    EXPECT_FALSE(links.SyncTableEmpty());
}

} // namespace
} // namespace kv::pocksync
