// The id counters of the handheld import on the demo member's field database.
#include "transfer/pdabridge/unique_ids.h"

#include <gtest/gtest.h>

#include "datalayer/general/kv_exceptions.h"
#include "transfer/pdabridge/pdabridge_fixture.h"

namespace kv {
namespace {

// Checks the id counters against a real field database by changing its tables between calls and
// watching when the change shows. The cases cover counting on from the highest id, empty tables,
// rereading after Clear and a select that fails. PutTreatment adds a row with a chosen id and
// Execute runs plain SQL on the same connection the counters read, while ids is new for each test.
class UniqueIdsTest : public test::PdaBridgeTest {
protected:
    void PutTreatment(int32_t id) {
        auto r = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        r.BHD_ID = id;
        r.BHD_HOSTAAR = 2004;
        PutFieldText(r.BHD_EJENDOM_ID, "1234");
        PutMark(M_BEHANDLING, r);
    }
    void Execute(const std::string& sql) {
        ODBCSTMT stmt(*connections->MarkdbConn);
        stmt.SQLExecDirect(sql);
        // ASSERT_TRUE returns from Execute alone; the calling test records the failure and goes
        // on.
        ASSERT_TRUE(stmt.Succeeded()) << sql;
    }
    TUniqueIds ids;
};

TEST_F(UniqueIdsTest, EachKindCountsOnFromItsTablesHighestId) {
    PutTreatment(41);
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 42);
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 43);
    // After the insert and the delete the table's highest id is 41 again, so 44 can only come from
    // the counter held at 43.
    PutTreatment(43);
    Execute("delete from M_BEHANDLING where BHD_ID = 43");
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 44) << "an id handed out is not handed out again";
    // The demo member's packages 1-3, consumptions 1-4 and manure event 1.
    EXPECT_EQ(ids.GET_UNIK_MFP_ID(), 4);
    EXPECT_EQ(ids.GET_UNIK_MFB_ID(), 5);
    EXPECT_EQ(ids.GET_UNIK_GHN_ID(), 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UniqueIdsTest, AnEmptyTableStartsAtOne) {
    for (const char* table : {"M_BEHANDLING", "M_MARKFORBRUGSPAKKE", "M_MARKFORBRUG", "M_HUSDYRGDNHAEND"})
        Execute(std::string("delete from ") + table);
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 1);
    EXPECT_EQ(ids.GET_UNIK_MFP_ID(), 1);
    EXPECT_EQ(ids.GET_UNIK_MFB_ID(), 1);
    EXPECT_EQ(ids.GET_UNIK_GHN_ID(), 1);
}

TEST_F(UniqueIdsTest, ClearingReadsTheNextPropertysHighestIdAgain) {
    // The demo member's highest treatment id is 3, so the first answer is 4.
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 4);
    Execute("delete from M_BEHANDLING");
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 5) << "held while the database stays";
    ids.Clear();
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 1);
}

TEST_F(UniqueIdsTest, ASelectThatCannotBePreparedShowsTheBoxAndRaises) {
    layer.ShowODBCErrors = false;
    Execute("drop table M_MARKFORBRUG");
    // Caught by hand because the text is compared too, which EXPECT_THROW doesn't do.
    try {
        ids.GET_UNIK_MFB_ID();
        FAIL() << "no error";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "DBfejl i GET_UNIK_MFB_ID");
    }
    EXPECT_EQ(boxes, std::vector<std::string>{"PDA -> Zuzi | DBfejl i GET_UNIK_MFB_ID | Ok"});
    EXPECT_EQ(log, (std::vector<std::pair<std::string, int>>{{"DBfejl i GET_UNIK_MFB_ID", 100}}));
    EXPECT_EQ(ids.GET_UNIK_BHD_ID(), 4) << "the other kinds still count";
}

} // namespace
} // namespace kv
