/*
 * Runs the translation tables against SQLite files in a temporary folder. The fixture creates
 * Evledger's databases and the field program's two norm databases, seeds a few rows on both sides,
 * and then builds TdmEvMain and TdmOversaettelse on top of them. The tests first call Activate,
 * which decides whether anything opens, and then work on the client datasets as the page would.
 * What was stored is read back with plain SQL on the norm connection, so the check does not rest
 * on rows held by the dataset.
 */
#include "evledger/norms/dm_oversaettelse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "evledger/schema/ev_schema.h"
#include "evledger/shell/dm_ev_main.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A base folder with Evledger's databases and the field program's two norm databases.
class TranslationTablesTest : public ::testing::Test {
protected:
    // The files must exist and hold their rows before TdmEvMain is made, because the tests expect
    // it to be Ready at once.
    void SetUp() override {
        // The hook captures the fixture, so TearDown resets it before the fixture goes away.
        MessageHooks().error = [this](const std::string& text) { messages.push_back(text); };
        EvMainSettings s;
        s.arbejdDir = (base / "Arbejd").string();
        s.normerDir = (base / "Normer").string();
        s.ejendomDir = (base / "Ejendom").string();
        s.intervalDir = (base / "Interval").string();
        s.moduleDir = (base / "EvLedger").string();
        s.memberNumber = "4711";
        s.copyBackDelay = std::chrono::milliseconds(0);
        // Activate needs this right; the last test leaves it out and gets false.
        s.translationAdministrator = true;
        std::string error;
        fs::create_directories(base / "EvLedger" / "Data");
        ASSERT_TRUE(CreateEvDatabase(EvDatabase::Property, base / "EvLedger" / "Data" / "ev.mdb", error))
            << error;
        fs::create_directories(base / "Normer" / "EvLedger");
        ASSERT_TRUE(CreateEvDatabase(EvDatabase::Norm, base / "Normer" / "EvLedger" / "Ev_NORM.MDB", error))
            << error;
        fs::create_directories(base / "Normer" / "Zuzi");
        // Both field program databases get the same structure, that of the kind m_norm, although
        // only lnorm.MDB is given rows.
        for (const char* name : {"lnorm.MDB", "M_norm.MDB"}) {
            ASSERT_TRUE(CreateSchemaDatabase(*FindDatabaseKind("m_norm"), TSchemaGeneration::Gen6,
                                             base / "Normer" / "Zuzi" / name, error))
                << error;
        }
        // The field program's unit 2 is 'hkg' while Evledger's only unit is 'kg', so a test can
        // tell which side a look-up text came from. The connection is a temporary that ends with
        // the statement, before TdmEvMain is made.
        SqliteDatabase(base / "Normer" / "Zuzi" / "lnorm.MDB", SqliteOpenMode::ExistingOnly, 1000)
            .Exec("INSERT INTO M_ENHEDER (ENH_ID, ENH_BETEGNELSE) VALUES (1, 'kg'), (2, 'hkg');"
                  "INSERT INTO M_HUSDYRTYPE (HDT_NORMNR, HDT_BESKRIVELSE, HDT_KATEGORI, HDT_PRODTYPE, "
                  "HDT_OPTID,"
                  " HDT_NORMTID, HDT_SLUTTID) VALUES (1101, 'Malkeko', 1, 9, '2003-02-01 10:00:00', "
                  "'2003-08-01',"
                  " '2099-12-31');");
        // The rows have a start date but no end date; the livestock list therefore ends in an
        // empty part.
        SqliteDatabase(base / "Normer" / "EvLedger" / "Ev_NORM.MDB", SqliteOpenMode::ExistingOnly, 1000)
            .Exec("INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_niv_id, f_enh_enhed, f_enh_startdato) VALUES"
                  " (100000001, 1, 'kg', '2000-01-01 00:00:00');"
                  "INSERT INTO tbl_norm_husdyrart (f_hsa_id, f_hsa_niv_id, f_hsa_husdyrart, f_hsa_startdato) "
                  "VALUES"
                  " (100000001, 1, 'Malkeko, stor race', '2000-01-01 00:00:00');");
        evMain = std::make_unique<TdmEvMain>(s);
        ASSERT_TRUE(evMain->Ready()) << evMain->CreateError();
        dm = std::make_unique<TdmOversaettelse>(*evMain);
    }
    // The module was built on a reference to evMain, so it must go first.
    void TearDown() override {
        dm.reset();
        evMain.reset();
        ResetMessageHooks();
    }
    // Gives the first column of the first row; no row and a NULL value both come back as "<null>".
    std::string Scalar(const std::string& sql) {
        SqliteStatement st(evMain->dbEvNormer.Connection(), sql);
        return st.Step() && !st.ColumnIsNull(0) ? std::string(st.ColumnText(0)) : "<null>";
    }

    // Declared first and so destroyed last: the folder outlives the objects that have files open
    // in it.
    kvtest::TempFolder base{"kv_oversaet_"};
    std::unique_ptr<TdmEvMain> evMain;
    std::unique_ptr<TdmOversaettelse> dm;
    std::vector<std::string> messages;
};

// Posts a row with one code, completes it and posts again, then looks for it in the database while
// the page is still active.
TEST_F(TranslationTablesTest, ARowNeedsBothCodesAndIsStoredAtOnce) {
    EXPECT_THAT(TdmOversaettelse::TableNames(),
                ElementsAre("Enheder", "Husdyrarter", "Sprøjtemidler", "Staldsystem"));
    ASSERT_TRUE(dm->Activate(0));
    TClientDataSet& units = dm->XferevEnhed.cds;
    units.Append();
    units.FieldByName("f_xferevneh_evid").SetAsInteger(100000001);
    // FAIL leaves the test when Post does not raise, so the lines below run only after the
    // expected refusal.
    try {
        units.Post();
        FAIL() << "posted without the field program's unit";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Der skal vælges normer fra både Evledger og Zuzi");
    }
    // There is no new Append: the refused row is still being entered, and the missing code
    // completes it.
    units.FieldByName("f_xferevneh_markid").SetAsInteger(2);
    units.Post();
    // Nothing has been closed or deactivated yet, so finding the row here proves that Post itself
    // stored it.
    EXPECT_EQ(Scalar("SELECT f_xferevneh_markid || '>' || f_xferevneh_evid FROM tbl_xferev_norm_enhed"),
              "2>100000001");
    // Code 2 resolves to 'hkg' in the field program's units and 100000001 to 'kg' in Evledger's.
    EXPECT_EQ(units.FieldByName("lf_mark_enhed").AsString(), "hkg");
    EXPECT_EQ(units.FieldByName("lf_ev_enhed").AsString(), "kg");
    EXPECT_FALSE(units.FieldByName("f_xferevneh_id").IsNull()); // read again with its counter
}

TEST_F(TranslationTablesTest, TheFieldProgramsLivestockListHasSevenTabSeparatedParts) {
    ASSERT_TRUE(dm->Activate(1));
    const auto mark = dm->DropDownItems("lf_mark_husdyrart");
    ASSERT_EQ(mark.size(), 1u);
    // The parts are description, norm number, three dates, category and production type. Dates
    // have two-digit years here and the time of day is dropped: 2003-02-01 10:00:00 becomes
    // 01-02-03.
    EXPECT_EQ(mark[0].Text, "Malkeko\t1101\t01-02-03\t01-08-03\t31-12-99\t1\t9");
    EXPECT_EQ(mark[0].Key.AsInt(), 1101);
    const auto ev = dm->DropDownItems("lf_ev_husdyrart");
    ASSERT_EQ(ev.size(), 1u);
    // Evledger's list writes four-digit years, and the missing end date leaves a trailing tab.
    EXPECT_EQ(ev[0].Text, "Malkeko, stor race\t01-01-2000\t");
}

TEST_F(TranslationTablesTest, LeavingThePageClosesTheFieldProgramsDatabasesAndComingBackOpensThem) {
    ASSERT_TRUE(dm->Activate(0));
    EXPECT_TRUE(evMain->dbMarkLNormer.Connected());
    EXPECT_TRUE(evMain->dbMarkMNormer.Connected());
    dm->Deactivate();
    EXPECT_FALSE(evMain->dbMarkLNormer.Connected());
    EXPECT_FALSE(evMain->dbMarkMNormer.Connected());
    EXPECT_FALSE(dm->XferevEnhed.cds.Active());
    // Coming back with another index shows that the databases open again whichever table is
    // chosen.
    ASSERT_TRUE(dm->Activate(3));
    EXPECT_TRUE(evMain->dbMarkLNormer.Connected());
    EXPECT_TRUE(dm->XferevStaldSystem.cds.Active());
    // Choose swaps the shown table without a Deactivate between: the stable systems close and the
    // pesticides open.
    dm->Choose(2);
    EXPECT_FALSE(dm->XferevStaldSystem.cds.Active());
    EXPECT_TRUE(dm->XferevSproejteMidler.cds.Active());
    dm->Deactivate();
}

// Rebuilds both objects over the same files with translationAdministrator left at its default, so
// the refusal comes from the right and not from a missing database.
TEST_F(TranslationTablesTest, WithoutTheTranslationRightThePageStaysInactive) {
    dm.reset();
    evMain.reset();
    EvMainSettings s;
    s.arbejdDir = (base / "Arbejd").string();
    s.normerDir = (base / "Normer").string();
    s.ejendomDir = (base / "Ejendom").string();
    s.intervalDir = (base / "Interval").string();
    s.moduleDir = (base / "EvLedger").string();
    s.memberNumber = "4711";
    evMain = std::make_unique<TdmEvMain>(s);
    dm = std::make_unique<TdmOversaettelse>(*evMain);
    EXPECT_FALSE(dm->Activate(0));
    EXPECT_FALSE(dm->XferevEnhed.cds.Active());
    EXPECT_FALSE(evMain->dbMarkLNormer.Connected());
}

} // namespace
} // namespace kv
