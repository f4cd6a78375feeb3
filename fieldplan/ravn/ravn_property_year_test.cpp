// A property-year converted as far as its fields go, against the expected tables and log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

class RavnPropertyYearTest : public RavnFieldTest {
protected:
    void Start(const std::string& fixture, const char* removeFirst = nullptr) {
        LoadFixture(fixture);
        if (removeFirst != nullptr) {
            Exec(*connections->MarkdbConn, removeFirst);
            FreeDBBuffers();
            CreateDBBuffers();
        }
        StartConversion();
        info = NullRec<fr::TRec_M_WMT_EJENDOMINFO>(M_WMT_EJENDOMINFO);
        PutFieldText(info.DMEIF_EJENDOM_ID, "4711");
        info.DMEIF_HOSTAAR = 2003;
        info.DMEIF_OPLANDSNR = 12;
    }

    fr::TRec_M_WMT_EJENDOMINFO info{};
};

TEST_F(RavnPropertyYearTest, TheMinimalPropertyYear) {
    Start("minimal.txt");
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    ExpectTables("minimal");
    EXPECT_EQ(logLines, ExpectedLines("expected/minimal/log.txt"));
}

TEST_F(RavnPropertyYearTest, ARerunAfterTheCleanUpWritesTheSameRowsUnderTheSameIds) {
    Start("minimal.txt");
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    conversion->DeletePriorConversion("4711", 12, 2003);
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 0);
    ASSERT_TRUE(conversion->ConvertPropertyYear(info));
    ExpectTables("minimal");
}

TEST_F(RavnPropertyYearTest, AYearWithoutPropertyInformationWritesNothing) {
    Start("minimal.txt", "delete from M_EJENDOMINFO");
    EXPECT_FALSE(conversion->ConvertPropertyYear(info));
    ExpectTables("empty");
    EXPECT_THAT(logLines, testing::Contains(
                              testing::EndsWith("*** Ejendom: 4711 mangler ejendomsinfo for høstår 2003")));
}

TEST_F(RavnPropertyYearTest, ARefusedSubFieldEndsTheYearUnconverted) {
    Start("minimal.txt");
    conversion->AcceptSubField = [](const fr::TRec_M_DELMARKAAR&) { return false; };
    EXPECT_FALSE(conversion->ConvertPropertyYear(info));
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 0);
    EXPECT_EQ(logLines.size(), 2u);
}

TEST_F(RavnPropertyYearTest, AnErrorInsideTheYearRollsBackToTheEarlierConversion) {
    Start("minimal.txt");
    ASSERT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("minimal");

    // Without a municipality the crop's norm row raises after its crop row was written.
    Exec(*connections->MarkdbConn, "update M_EJENDOMINFO set EIF_KOMMUNENR = NULL");
    FreeDBBuffers();
    CreateDBBuffers();
    logLines.clear();
    EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
    EXPECT_THAT(logLines, testing::Contains(
                              testing::AllOf(testing::StartsWith("### "), testing::HasSubstr("kommune"))));
    EXPECT_THAT(logLines, testing::Not(testing::Contains(testing::HasSubstr("SLUT"))));
    ExpectTables("minimal");

    // The next conversion goes on from the reloaded buffers.
    Exec(*connections->MarkdbConn, "update M_EJENDOMINFO set EIF_KOMMUNENR = 791");
    FreeDBBuffers();
    CreateDBBuffers();
    EXPECT_TRUE(conversion->ConvertPropertyYearInTransaction("4711", info));
    ExpectTables("minimal");
}

TEST_F(RavnPropertyYearTest, ARowTheTargetRefusesLeavesNothingOfTheYear) {
    Start("minimal.txt");
#ifdef KV_ODBC_TEST_POSTGRES
    Exec(Target(), "create function refuse_norm() returns trigger as $$ begin raise exception 'nej'; end $$ "
                   "language plpgsql");
    Exec(Target(), "create trigger refuse_norm before insert on AAD_NORMER for each row execute function "
                   "refuse_norm()");
#else
    Exec(Target(),
         "create trigger refuse_norm before insert on AAD_NORMER begin select raise(abort, 'nej'); end");
#endif
    EXPECT_FALSE(conversion->ConvertPropertyYearInTransaction("4711", info));
    EXPECT_THAT(logLines, testing::Contains(
                              testing::AllOf(testing::StartsWith("### "), testing::HasSubstr("AAD_NORMER"))));
    ExpectTables("empty");
}

} // namespace
} // namespace kv::test
