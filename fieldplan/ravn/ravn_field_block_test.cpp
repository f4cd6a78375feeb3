// The field of a sub-field year over member 4711's field database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "datalayer/odbc/dyn_sql.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

// Runs ConvertFieldBlock on a small loaded field database and checks the target rows, the link ids
// and the log lines it leaves. SetUp loads the fixture and then starts the conversion; most checks
// go through SQL on the target. The cases cover the field row with its samples, shares, stations
// and history, ids shared with another property, a full group, and two sub-fields with the same
// RAVN number.
class RavnFieldBlockTest : public RavnFieldTest {
protected:
    void SetUp() override {
        RavnFieldTest::SetUp();
        // The base class may have skipped the test, and then there is nothing to load into.
        if (IsSkipped())
            return;
        LoadFixture("field.txt");
        StartConversion();
    }

    static fr::TRec_M_DELMARKAAR SubFieldYear() {
        // The call to at throws when the fixture has no sub-field year for 2003, so a broken
        // fixture shows at once.
        return FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, 2003).at(0);
    }
};

// Follows sub-field 10 of field 7 into the target. Its id 12030101 reads as catchment 12, year 03,
// property 01 and field 01.
TEST_F(RavnFieldBlockTest, TheFieldRowAndEverySoilSampleOfItsField) {
    ASSERT_TRUE(conversion->ConvertFieldBlock(SubFieldYear()));
    EXPECT_EQ(conversion->Context.CurrentSubField.MrkID, 12030101);
    EXPECT_EQ(conversion->SubFieldLabel(), "7-10");

    ODBCdbCl& db = Target();
    EXPECT_EQ(Rows(db, AAD_MARKER), 1);
    EXPECT_EQ(Int(db, "select DAMRK_EJDID from AAD_MARKER"), 120301);
    // All columns are tested in one condition, so a count of 1 means that a single row has every
    // expected value. The drained area of -99 stands for a value that is missing.
    EXPECT_EQ(Int(db,
                  "select count(*) from AAD_MARKER where DAMRK_MARKNR = 7.1 and DAMRK_JORDTYPE = 4 and "
                  "DAMRK_JBGRUPPE = 2 and "
                  "DAMRK_MARKANV = 3 and DAMRK_AREAL = 10 and DAMRK_A_I_OPL = 9.5 and DAMRK_EJERFORHOLD = 1 "
                  "and DAMRK_DRAEN_AREAL = -99 and DAMRK_MARKBLOK = 612345"),
              1);
    // Room for 80 characters and the terminating zero.
    char remark[81] = {};
    TDynSQL query("remark", db);
    query.AddColumn("r", remark, 'C', 80);
    query.Execute("select DAMRK_BEMAERK from AAD_MARKER");
    EXPECT_EQ(FieldText(remark), "Ældre dræn, \"vådt\" å");

    // Sub-field 11's analysis stays out; the one of all sub-fields and sub-field 10's go in.
    EXPECT_EQ(Rows(db, AAD_JBPROEVE), 2);
    // The samples date from 2002 and 2001, yet both belong to the field row of 2003.
    EXPECT_EQ(Rows(db, AAD_JBPROEVE, "where DAJBP_MRKID = 12030101 and DAJBP_PRDATO in (20021001, 20010901)"),
              2);
    // The sample's id is read by its date, so the test does not depend on the order in which the
    // samples were numbered.
    const int32_t autumn = Int(db, "select DAJBP_PRID from AAD_JBPROEVE where DAJBP_PRDATO = 20021001");
    // Counted without conditions first, so that together with the next check no row beyond the
    // three expected ones can exist.
    EXPECT_EQ(Rows(db, AAD_JBANALYSE, "where DAJBA_PRID = " + std::to_string(autumn)), 3);
    EXPECT_EQ(
        Rows(db, AAD_JBANALYSE,
             "where DAJBA_PRID = " + std::to_string(autumn) +
                 " and ((DAJBA_PARAM = 1 and DAJBA_OBS = 6.5) or (DAJBA_PARAM = 2 and DAJBA_OBS = 2) or "
                 "(DAJBA_PARAM = 4 and DAJBA_OBS = 5))"),
        3);
    EXPECT_EQ(Rows(db, AAD_JBANALYSE, "where DAJBA_PARAM = 6 and DAJBA_OBS = 0.4"), 1);
}

// Three history records give two chronology rows, as one points to a sub-field that no longer
// exists in 2002.
TEST_F(RavnFieldBlockTest, SubCatchmentsStationsAndTheFieldsHistoryOfTheYear) {
    ASSERT_TRUE(conversion->ConvertFieldBlock(SubFieldYear()));
    ODBCdbCl& db = Target();
    EXPECT_EQ(Rows(db, AAD_DELOPLAND_FORH), 1);
    EXPECT_EQ(Rows(db, AAD_DELOPLAND_FORH,
                   "where DADOF_MRKID = 12030101 and DADOF_DELOPLID = 3 and DADOF_AREAL_I_DELOPL = 4.5"),
              1);
    EXPECT_EQ(Rows(db, AAD_MARKSTATION), 2);
    EXPECT_EQ(Int(db, "select DAMST_STTYPE from AAD_MARKSTATION where DAMST_IDST = 55"), 2);
    // Station 56 has no known code, so its type is missing but its row is still there.
    EXPECT_EQ(Int(db, "select DAMST_STTYPE from AAD_MARKSTATION where DAMST_IDST = 56"), -99);

    // Last year's sub-field 0 of field 6 and property 4800's field 3.2; the vanished sub-field
    // is logged and its history row kept.
    EXPECT_EQ(Rows(db, AAD_MARKKRON), 2);
    // The history is walked from its last row: property 4800 is the first of 2002's group.
    const int32_t earlierField =
        Int(db, "select L2MRK_MRKID from LK_MARK where L2MRK_HOSTAAR = 2002 and L2MRK_DELMARK_ID = 60");
    EXPECT_GT(earlierField, 0);
    // Property 4711 has number 02 in the 2002 group, because 4800 was met first and took 120201.
    // Field 6 with sub-field 0 gives the plain number 6.
    EXPECT_EQ(Rows(db, AAD_MARKKRON,
                   "where DAMKR_MRKID = 12030101 and DAMKR_TIDL_EJDID = 120202 and DAMKR_TIDL_MRKID = " +
                       std::to_string(earlierField) +
                       " and DAMKR_TIDL_EJDNR = 4711 and DAMKR_TIDL_MARKNR = 6 and DAMKR_DEL_AREAL = 6 and "
                       "DAMKR_FORFRUGT = 'J'"),
              1);
    // This row comes from another property, so its number 3.2 is put together from the history
    // record's own field and sub-field numbers.
    EXPECT_EQ(
        Rows(db, AAD_MARKKRON,
             "where DAMKR_TIDL_EJDID = 120201 and DAMKR_TIDL_EJDNR = 4800 and DAMKR_TIDL_MARKNR = 3.2 and "
             "DAMKR_DEL_AREAL = 1 and DAMKR_FORFRUGT = 'N'"),
        1);
    EXPECT_THAT(logLines,
                testing::Contains(testing::HasSubstr(
                    "En markhistorik record for mark: 7-10 på ejendommen: 4711 springes over, fordi den "
                    "tidligere (del-)mark ikke mere eksisterer")));
    // The conversion reads the history and leaves it alone, the skipped record included.
    EXPECT_EQ(Rows(*connections->MarkdbConn, M_MARKHISTORIK), 3);
}

// Converting 4711 for 2003 already creates the 2002 links of property 4800. Its own conversion
// must reuse them, or the chronology would point to a field id that does not exist there.
TEST_F(RavnFieldBlockTest, AnEarlierFieldOfAnotherPropertyHasTheIdThatPropertysConversionFinds) {
    ASSERT_TRUE(conversion->ConvertFieldBlock(SubFieldYear()));
    ODBCdbCl& db = Target();
    const int32_t earlier =
        Int(db, "select DAMKR_TIDL_MRKID from AAD_MARKKRON where DAMKR_TIDL_EJDNR = 4800");
    // Dividing by 100 strips the field number and leaves the property's id.
    EXPECT_EQ(earlier / 100, 120201) << "property 4800's id of 2002";
    EXPECT_EQ(Rows(db, LK_MARK, "where L2MRK_DELMARK_ID = 900 and L2MRK_EJENDOM_ID = '4800'"), 1);

    // Property 4800 converting 2002 finds its sub-field's id, and its next sub-field gets another.
    conversion->Context.EjendomId = "4800";
    conversion->Context.HostAar = 2002;
    EXPECT_EQ(conversion->LkMark(2002, "4800", 900), earlier);
    const int32_t next = conversion->LkMark(2002, "4800", 901);
    // Sub-field 901 stays under the same property id but must get a number of its own.
    EXPECT_EQ(next / 100, 120201);
    EXPECT_NE(next, earlier);
}

// Uses up numbers 1 to 99 for property 4711 in 2003, so the sub-field to be converted finds no
// free one.
TEST_F(RavnFieldBlockTest, AFullFieldGroupWritesNothing) {
    for (int32_t n = 1; n <= 99; ++n) {
        auto link = NullRec<fr::TRec_LK_MARK>(LK_MARK);
        link.L2MRK_OPLNR = 12;
        link.L2MRK_HOSTAAR = 2003;
        PutFieldText(link.L2MRK_EJENDOM_ID, "4711");
        // Ids 1001 to 1099 must not include the converted sub-field's id, since an existing link
        // would be found and returned.
        link.L2MRK_DELMARK_ID = 1000 + n;
        link.L2MRK_MRK_LBNR = n;
        link.L2MRK_MRKID = 12030100 + n;
        Put(Target(), LK_MARK, link);
    }
    EXPECT_FALSE(conversion->ConvertFieldBlock(SubFieldYear()));
    // The failing code stays in the context after the call has returned false.
    EXPECT_EQ(conversion->Context.CurrentSubField.MrkID, -2);
    EXPECT_THAT(logLines,
                testing::Contains(testing::HasSubstr("Der er for mange marker på ejendommen: 4711")));
    EXPECT_EQ(Rows(Target(), AAD_MARKER), 0);
    EXPECT_EQ(Rows(Target(), AAD_JBPROEVE), 0);
    EXPECT_EQ(Rows(Target(), AAD_MARKKRON), 0);
}

// Field 7's sub-field 10 beside another sub-field of the field in 2003: number 1 gives the same
// RAVN field number 7.1, number 2 does not.
class RavnSameFieldNumberTest : public RavnFieldBlockTest, public testing::WithParamInterface<int32_t> {};

// Adds sub-field 71 to field 7 and converts both sub-fields of the year. With number 1 both give
// 7.1, and the warning comes while 7-10 is converted, since only the higher number reports. With
// number 2 the new one gives 7.2 and nothing is logged.
TEST_P(RavnSameFieldNumberTest, ASubFieldOfTheSameNumberIsLoggedOnceForThePair) {
    const int32_t number = GetParam();
    Exec(*connections->MarkdbConn,
         "insert into M_DELMARK (DMK_ID, DMK_MARK_ID, DMK_EJENDOM_ID, DMK_DELMARKNR, DMK_OPRETTET, "
         "DMK_NEDLAGT) values (71, 7, '4711', " + std::to_string(number) + ", 2003, 2099)");
    Exec(*connections->MarkdbConn,
         "insert into M_DELMARKAAR (DMA_DELMARK_ID, DMA_EJENDOM_ID, DMA_HOSTAAR, DMA_AREAL) values "
         "(71, '4711', 2003, 2.0)");
    // The rows above were inserted by SQL behind the loaded buffers, so these are built anew
    // before the conversion starts again.
    FreeDBBuffers();
    CreateDBBuffers();
    StartConversion();
    for (const auto& subFieldYear : FieldYearRecords<fr::TRec_M_DELMARKAAR>(M_DELMARKAAR, 2003))
        ASSERT_TRUE(conversion->ConvertFieldBlock(subFieldYear));
    const auto same = testing::Contains(testing::HasSubstr("samme RAVN-marknummer"));
    if (number == 1) {
        // Contains with a plain string needs a whole log line to match, so the leading marks and
        // the decimal comma are checked as well.
        EXPECT_THAT(logLines, testing::Contains("!!! Delmark 7-1 og 7-10 får samme RAVN-marknummer 7,1"));
        EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                                [](const std::string& line) { return line.find("samme RAVN") != std::string::npos; }),
                  1);
    } else {
        EXPECT_THAT(logLines, testing::Not(same));
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, RavnSameFieldNumberTest, testing::Values(1, 2));

} // namespace
} // namespace kv::test
