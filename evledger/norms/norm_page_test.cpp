/*
 * Drives the norm pages against real databases opened from templates in a temporary folder, with
 * messages and questions caught in a log instead of shown. The page tests build a page over the
 * fixture's norm modules, session and database manager, then choose, edit and close tables. They
 * check the client dataset for what the user would see and plain SQL for what was stored. Rights
 * and the answer to questions live in the fixture, so a test sets them before the step that reads
 * them. The last test leaves the pages out and checks the counters that new ids are drawn from.
 */
#include "evledger/norms/norm_page.h"

#include <gtest/gtest.h>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/norms/norm_rights.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_template_databases_test_support.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The database manager on a fresh base folder, the norm modules and the three pages.
class NormPageTest : public ::testing::Test {
protected:
    // The error hook is set before the databases are opened, so that a message raised while
    // opening already lands in the log. A fatal failure in the opening helper ends SetUp at once,
    // before dm is used.
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { log.push_back("fejl: " + text); };
        ASSERT_NO_FATAL_FAILURE(OpenOnTemplateDatabases(base, dm));
        // The text rows differ in f_tek_teg_id (83, 84 and 1), so a drop-down filter that lets too
        // much through shows up as an extra text in the tests below. The rows are at level 1, and
        // the crop refers to unit 1, inserted in the same batch.
        dm->dbEvNormer.Execute(
            "INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_startdato, f_enh_niv_id, f_enh_enhed) VALUES"
            " (1, '2000-01-01 00:00:00', 1, 'kg');"
            "INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, "
            "f_tek_tekst) VALUES"
            " (60, '2000-01-01 00:00:00', 1, 83, 'Herbicid'), (61, '2000-01-01 00:00:00', 1, 83, 'Fungicid'),"
            " (66, '2000-01-01 00:00:00', 1, 84, 'Kløvergræs'), (10, '2000-01-01 00:00:00', 1, 1, "
            "'Spildolie');"
            "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, "
            "f_afg_enh_id)"
            " VALUES (1, '2000-01-01 00:00:00', 1, 'Vinterhvede', 1);"
            "INSERT INTO tbl_norm_husdyr (f_hsd_id, f_hsd_startdato, f_hsd_niv_id, f_hsd_husdyr) VALUES"
            " (1, '2000-01-01 00:00:00', 1, 'Kalve')");
        session.TablesPageShown = true;
        session.UserLevel = "V";
        session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        session.Dialogs.Information = [this](const std::string& t) { log.push_back("info: " + t); };
        // The lambda captures the fixture, so yes is read when the question is asked and a test
        // can change the answer between two commits.
        session.Dialogs.Question = [this](const std::string& t) {
            log.push_back("spørgsmål: " + t);
            return yes;
        };
        norms = std::make_unique<TEvNormModules>(dm->dbEvNormer, session);
    }
    // The norm modules work on the database inside dm and therefore go first. The hooks are reset
    // last because the error hook captures this fixture and must not outlive it.
    void TearDown() override {
        norms.reset();
        dm.reset();
        ResetMessageHooks();
    }
    TNormPage Page(TNormPageKind kind) { return TNormPage(kind, norms->Set(), session, *dm); }
    std::string Scalar(const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&dm->dbEvNormer);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? "<none>" : q.Fields(0).AsString();
    }

    kvtest::TempFolder base{"kv_normpage_"};
    std::unique_ptr<TdmEvMain> dm;
    TEvSession session;
    std::unique_ptr<TEvNormModules> norms;
    std::vector<std::string> log;
    bool yes = false;
};

TEST_F(NormPageTest, AUserAtLevelEOpensEveryTableReadOnlyAndTheAdministratorNone) {
    for (bool admin : {false, true}) {
        // The level stays E in both rounds: for the administrator NormTableReadOnly returns false
        // before it looks at the level.
        session.UserLevel = "E";
        session.NormAdministrator = admin;
        for (TNormPageKind kind : {TNormPageKind::Afgroeder, TNormPageKind::Husdyr, TNormPageKind::Andet}) {
            TNormPage page = Page(kind);
            for (int i = 0; i < static_cast<int>(page.Choices().size()); ++i) {
                SCOPED_TRACE(page.Choices()[static_cast<std::size_t>(i)].Item);
                ASSERT_TRUE(page.Choose(i));
                EXPECT_EQ(page.Shown()->cds.ReadOnly, !admin);
                EXPECT_EQ(page.KeepEmptyLine(), admin);
                EXPECT_TRUE(page.Shown()->cds.Active());
            }
            // Choose closes a table on the way to the next one, but the last table of the page
            // must be closed here so that the next round opens it with the new rights.
            page.CloseTable();
        }
    }
}

TEST_F(NormPageTest, SwitchingFromCropsToPesticidesStoresTheCropsAndOffersOnlyPesticideTypes) {
    TNormPage page = Page(TNormPageKind::Afgroeder);
    EXPECT_EQ(page.Choices()[0].Item, "Afgrøder");
    EXPECT_EQ(page.PageHelpContext(), 21000000);
    page.OpenTable();
    TClientDataSet& afg = page.Shown()->cds;
    afg.Append();
    afg.FieldByName("f_afg_afgroede").SetAsString("Rådgivers rug");
    afg.FieldByName("f_afg_enh_id").SetAsInteger(1);
    afg.Post();
    // Removes a copy left by an earlier step, so that the file found after Choose can only come
    // from the table switch.
    fs::remove(base / "Interval" / "Ev_NORM.BAK");
    ASSERT_TRUE(page.Choose(8));
    EXPECT_EQ(page.ItemHelpContext(), 9);
    // The row was posted without an id. NewRecord gave it level 2, so BeforePost drew the number
    // from the counter tbl_norm_afgroeder_v.
    EXPECT_EQ(Scalar("SELECT f_afg_id FROM tbl_norm_afgroeder WHERE f_afg_afgroede = 'Rådgivers rug'"),
              "1000001");
    EXPECT_TRUE(fs::exists(base / "Interval" / "Ev_NORM.BAK"));
    EXPECT_TRUE(dm->dbEvNormer.Connected());
    const TField& type = page.Shown()->cds.FieldByName("lf_spr_type");
    std::vector<std::string> texts;
    for (const TDropDownRow& r : page.DropDownRows(type)) {
        texts.push_back(r.Text);
    }
    // Fungicid comes first although Herbicid was inserted first. Kløvergræs (84) and Spildolie (1)
    // are filtered away.
    EXPECT_EQ(texts, (std::vector<std::string>{"Fungicid", "Herbicid"}));
    // The level drop-down offers the two norm levels only.
    std::vector<std::string> levels;
    for (const TDropDownRow& r : page.DropDownRows(*page.Shown()->LevelLookupField())) {
        levels.push_back(r.Text);
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"L", "V"}));
}

TEST_F(NormPageTest, TheOtherPageStartsOnWasteDisposalAndRefusesAnUnknownTable) {
    TNormPage page = Page(TNormPageKind::Andet);
    EXPECT_EQ(page.Choices()[0].Item, "Affald - bortskaffelse");
    EXPECT_EQ(page.Choices()[0].Id, 5);
    page.OpenTable();
    // Ids and list positions differ here: the list is sorted by text, which puts id 5 at position
    // 0.
    ASSERT_TRUE(page.ChooseId(3));
    EXPECT_EQ(page.Shown()->cds.Name, "cdsNormTekster");
    EXPECT_FALSE(page.ChooseId(9));
    EXPECT_EQ(log.back(), "info: Der er ikke valgt normtabel.");
    // A refused id leaves the earlier table shown.
    EXPECT_EQ(page.Shown()->cds.Name, "cdsNormTekster");
    ASSERT_TRUE(page.ChooseId(5));
    std::vector<std::string> types;
    for (const TDropDownRow& r : page.DropDownRows(page.Shown()->cds.FieldByName("lf_afb_affald_type"))) {
        types.push_back(r.Text);
    }
    EXPECT_EQ(types, std::vector<std::string>{"Spildolie"});
}

TEST_F(NormPageTest, AnUnchangedLivestockCopyIsStoredOnlyOnYes) {
    TNormPage page = Page(TNormPageKind::Husdyr);
    ASSERT_TRUE(page.Choose(2));
    TNormTable& hsd = *page.Shown();
    NewNormFromCurrentRow(hsd);
    yes = false;
    EXPECT_FALSE(page.CommitRow(true));
    EXPECT_EQ(log.back(), "spørgsmål: Der er ikke ændret i kopien af landsnormen, ønsker du at gemme den");
    // The No cancelled the copy, so the delivered row is alone again and the dataset is back in
    // browse state, which the next NewNormFromCurrentRow needs.
    EXPECT_EQ(hsd.cds.RecordCount(), 1);
    NewNormFromCurrentRow(hsd);
    yes = true;
    EXPECT_TRUE(page.CommitRow(true));
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_norm_husdyr WHERE f_hsd_husdyr = 'Kalve'"), "2");
    EXPECT_EQ(Page(TNormPageKind::Afgroeder).CopyQuestion(),
              "Der er ikke ændret i kopien af normen, ønsker du at gemme den");
}

TEST_F(NormPageTest, TheGridsEmptyInputLineIsDroppedWhenTheTableCloses) {
    TNormPage page = Page(TNormPageKind::Husdyr);
    page.OpenTable();
    // The line is appended but not posted, as the grid leaves it. Posting it would run the checks
    // on required fields.
    page.Shown()->cds.Append();
    EXPECT_TRUE(page.Choose(2));
    // log.back() is evaluated only when the expectation fails, that is when the log has an entry.
    EXPECT_TRUE(log.empty()) << log.back();
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_norm_foderhalm"), "0");
}

TEST_F(NormPageTest, ARowThatCannotBeStoredKeepsTheTableOpenWithItsChanges) {
    TNormPage page = Page(TNormPageKind::Afgroeder);
    page.OpenTable();
    TClientDataSet& afg = page.Shown()->cds;
    afg.Append();
    // A preset id keeps BeforePost from drawing a number. Post succeeds because it changes the
    // client dataset alone; the clash with id 1 appears when Choose tries to store the row.
    afg.FieldByName("f_afg_id").SetAsInteger(1); // the id of the delivered row
    afg.FieldByName("f_afg_afgroede").SetAsString("Dublet");
    afg.FieldByName("f_afg_enh_id").SetAsInteger(1);
    afg.Post();
    EXPECT_FALSE(page.Choose(1));
    EXPECT_EQ(log.back(), "fejl: Programmet fejlede. Data blev ikke gemt.");
    EXPECT_TRUE(afg.Active());
    // The refused row is still pending, and the chooser stays on position 0.
    EXPECT_EQ(afg.ChangeCount(), 1);
    EXPECT_EQ(page.ChosenIndex(), 0);
}

TEST_F(NormPageTest, ANewNationalLineHasItsLevelLockedAndACropPageOfAnOldDatabaseShowsNothing) {
    session.NormAdministrator = true;
    TNormPage page = Page(TNormPageKind::Afgroeder);
    ASSERT_TRUE(page.Choose(2));
    TNormTable& dep = *page.Shown();
    dep.cds.Append();
    // False is passed although the session belongs to an administrator, because an administrator's
    // right would hide the state of the lock flag.
    EXPECT_TRUE(NormLevelColumnEditable(dep.LevelLookupField()->Tag, false));
    page.EmptyLineAppended();
    EXPECT_FALSE(NormLevelColumnEditable(dep.LevelLookupField()->Tag, false));
    dep.cds.Cancel();
    // With this version the choice itself succeeds, but the table stays closed.
    dm->NormVersion = 12;
    ASSERT_TRUE(page.Choose(0));
    EXPECT_FALSE(page.Shown()->cds.Active());
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST_F(NormPageTest, TheStartsCounterRecomputeSetsTheFuelKindsAndWasteDisposalCounters) {
    dm->dbEvNormer.Execute(
        "INSERT INTO tbl_norm_braendstofart VALUES (3, 'Vind');"
        "INSERT INTO tbl_norm_affald_bortskaffelse (f_afb_id, f_afb_niv_id) VALUES (1000005, 2),"
        " (100000007, 1)");
    // The waste counters become the highest id of their level plus one: 1000005 gives 1000006 and
    // 100000007 gives 100000008. The fuel kind with id 3 does not pull its counter below
    // 100000001.
    dm->RecomputeNormCounters();
    EXPECT_EQ(
        Scalar(
            "SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_braendstofart'"),
        "100000001");
    EXPECT_EQ(Scalar("SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = "
                     "'tbl_norm_affald_bortskaffelse_v'"),
              "1000006");
    EXPECT_EQ(Scalar("SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = "
                     "'tbl_norm_affald_bortskaffelse_l'"),
              "100000008");
    // A new fuel kind draws from that one counter.
    session.NormAdministrator = true;
    TClientDataSet& brt = norms->dmNormerAndet.cdsNormBraendstofart;
    // No page opens this table, so the test lifts the write protection itself.
    brt.ReadOnly = false;
    brt.Open();
    brt.Append();
    brt.FieldByName("f_brt_art").SetAsString("Sol");
    brt.Post();
    EXPECT_EQ(brt.FieldByName("f_brt_id").AsInteger(), 100000001);
}

} // namespace
} // namespace kv
