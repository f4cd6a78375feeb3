// A handheld that did not hear that its changes came in offers its new treatment again: the
// import takes it as the record it made before, per handheld, and judges what the field database
// did to that record since.
#include "transfer/pdabridge/handheld_identities.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_run_test_support.h"

namespace kv {
namespace {

struct TBetween {
    const char* name;
    // What happens to the record the first import made, before the handheld offers it again.
    std::string onField;
    std::deque<int> answers;
    int32_t plan;
    // Treatments of the handheld's day afterwards and their area, and the questions asked.
    std::string saved;
    size_t boxes;
    // What the handheld's transfer database holds at the first import, and what else it changed
    // before the second.
    std::string onTransferFirst = {};
    std::string onTransferBetween = {};
};

class OfferedAgain : public test::PdaRunTest, public ::testing::WithParamInterface<TBetween> {
protected:
    void SetUp() override {
        MakeTransfer();
        OnTransfer("insert into M_BEHANDLING (BHD_ID, BHD_MARKAFGR_ID, BHD_OPTID, BHD_REDIGERETAF, BHD_EJENDOM_ID, "
                   "BHD_HOSTAAR, BHD_DATO, BHD_AREAL, BHD_REGISTRERET) values "
                   "(77, 2, '2005-01-01 00:00:00', 'HH', '1234', 2004, '2004-06-01', 3.5, 'N');"
                   "insert into M_MARKFORBRUGSPAKKE (MFP_ID, MFP_BEHANDLING_ID, MFP_MARKAFGR_ID, MFP_HOSTAAR, "
                   "MFP_FORBRUGSTYPENR, MFP_LOBENR) values (78, 77, 2, 2004, 30, 1);"
                   "insert into M_MARKFORBRUG (MFB_ID, MFB_FORBRUGSPAKKE_ID, MFB_MARKAFGR_ID, MFB_HOSTAAR, "
                   "MFB_LOBENR, MFB_MAENGDE, MFB_FORBRUGSTYPEREF) values (79, 78, 2, 2004, 1, 150, 'N1');"
                   "insert into M_SYNC values ('BHD', 77, 2), ('MFP', 78, 2), ('MFB', 79, 2)");
    }
    std::string Saved(const std::string& sql) const {
        SqliteDatabase db(folder.PropertyMarkdb(), SqliteOpenMode::ExistingOnly, 5000);
        SqliteStatement stmt(db, sql);
        return stmt.Step() ? std::string(stmt.ColumnText(0)) : std::string("<no row>");
    }
};

TEST_P(OfferedAgain, TheRecordTheFirstImportMadeIsJudgedNotMadeAgain) {
    const TBetween& c = GetParam();
    if (!c.onTransferFirst.empty())
        OnTransfer(c.onTransferFirst);
    ASSERT_EQ(Run(PDA_FLAG_IMPORT).Code, PDA_OK);
    ASSERT_EQ(boxes, std::vector<std::string>{});
    ASSERT_EQ(Saved("select count(*) from M_DIVERSEPARAMETRE where DVP_PARAMETERGRUPPE = 14 and DVP_PLANNR = 1 "
                    "and DVP_PARAMETERNR >= 100"),
              "3")
        << "the treatment, its package and its consumption";
    if (!c.onField.empty())
        OnField(c.onField);
    OnTransfer("update M_BEHANDLING set BHD_AREAL = 4.5");
    if (!c.onTransferBetween.empty())
        OnTransfer(c.onTransferBetween);
    answers = c.answers;
    ASSERT_EQ(Run(PDA_FLAG_IMPORT, c.plan).Code, PDA_OK);
    EXPECT_EQ(boxes.size(), c.boxes) << (boxes.empty() ? "" : boxes.front());
    EXPECT_EQ(Saved("select count(*) || '|' || ifnull(group_concat(BHD_AREAL, ','), '') from M_BEHANDLING "
                    "where BHD_DATO = '2004-06-01' and BHD_REDIGERETAF = 'PD1'"),
              c.saved);
    EXPECT_EQ(Saved("select count(*) from M_MARKFORBRUG, M_MARKFORBRUGSPAKKE, M_BEHANDLING where "
                    "MFB_FORBRUGSPAKKE_ID = MFP_ID and MFP_BEHANDLING_ID = BHD_ID and BHD_DATO = '2004-06-01' "
                    "and BHD_REDIGERETAF = 'PD1'"),
              c.saved.substr(0, 1))
        << "one consumption with each treatment";
}

INSTANTIATE_TEST_SUITE_P(
    Between, OfferedAgain,
    ::testing::Values(
        // Untouched in the field database: the handheld's later area is taken in.
        TBetween{"Untouched", "", {}, 1, "1|4.5", 0},
        // Changed in the field database since: the user is asked, and "Nej" keeps it.
        TBetween{"ChangedInTheFieldDatabase",
                 "update M_BEHANDLING set BHD_OPTID = '2099-01-01 00:00:00', BHD_AREAL = 2 "
                 "where BHD_DATO = '2004-06-01'",
                 {2},
                 1,
                 "1|2.0",
                 1},
        // Deleted in the field database since: the handheld does not bring it back.
        TBetween{
            "DeletedInTheFieldDatabase",
            "delete from M_MARKFORBRUG where MFB_FORBRUGSPAKKE_ID in (select MFP_ID from "
            "M_MARKFORBRUGSPAKKE, M_BEHANDLING where MFP_BEHANDLING_ID = BHD_ID and BHD_DATO = '2004-06-01');"
            "delete from M_MARKFORBRUGSPAKKE where MFP_BEHANDLING_ID in (select BHD_ID from M_BEHANDLING "
            "where BHD_DATO = '2004-06-01');"
            "delete from M_BEHANDLING where BHD_DATO = '2004-06-01'",
            {},
            1,
            "0|",
            0},
        // Another handheld's record 77 is its own.
        TBetween{"FromAnotherHandheld", "", {}, 2, "2|3.5,4.5", 0},
        // The handheld was given a new file since, stamped when the desktop made it: its 77 is a
        // record of that file, not the one the first import made.
        TBetween{"InTheHandheldsNextFile",
                 "",
                 {},
                 1,
                 "2|3.5,4.5",
                 0,
                 "",
                 "update M_ADMEJDDATA set AED_OPTID = '2005-03-01 10:00:00.123'"},
        // Registered on the handheld, and so in the field database by the first import only: no
        // question whether to overwrite the plan's registration.
        TBetween{"RegisteredByTheFirstImport",
                 "",
                 {},
                 1,
                 "1|4.5",
                 0,
                 "update M_BEHANDLING set BHD_REGISTRERET = 'J'"},
        // Registered in the field database after the first import: the user is asked, "Nej" keeps it.
        TBetween{"RegisteredInTheFieldDatabaseSince",
                 "update M_BEHANDLING set BHD_OPTID = '2099-01-01 00:00:00', BHD_REGISTRERET = 'J' "
                 "where BHD_DATO = '2004-06-01'",
                 {1, 2},
                 1,
                 "1|3.5",
                 2,
                 "update M_BEHANDLING set BHD_REGISTRERET = 'J'"}),
    [](const ::testing::TestParamInfo<TBetween>& test) { return std::string(test.param.name); });

} // namespace
} // namespace kv
