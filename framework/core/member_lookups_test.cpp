// The menu database's post-number and member look-ups on a fresh SQLite file.
#include "framework/core/member_lookups.h"

#include <gtest/gtest.h>

#include <cstring>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/odbc_backend_fixture.h"

namespace kv {
namespace {

// Each test starts with both tables created and filled with two post numbers and one member.
class MemberLookups : public test::OdbcBackendTest {
protected:
    void SetUp() override {
        OdbcBackendTest::SetUp();
        db = Connect();
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(MENUDB_POSTNR), 0);
        ASSERT_EQ(stmt.SQLCreateTable(MENUDB_MEDLEM), 0);
        // The literal is split before "bing" because b is a hexadecimal digit and would otherwise
        // be taken into the \xF8 escape.
        for (TRec_MENUDB_POSTNR post : {TRec_MENUDB_POSTNR{5970, "\xC6r\xF8sk\xF8"
                                                                 "bing"},
                                        TRec_MENUDB_POSTNR{6000, "Kolding"}})
            ASSERT_EQ(stmt.SQLInsert(MENUDB_POSTNR, &post), 0);
        // Starts as all zero bytes, so the columns not set below are inserted from zeroed fields.
        TRec_MENUDB_MEDLEM member{};
        std::strcpy(member.MED_MEDLEMNUMMER, "12345678");
        std::strcpy(member.MED_NAVN, "S\xF8ren Hansen");
        std::strcpy(member.MED_ADRESSE1, "Vestergade 1");
        member.MED_POSTNR = 5970;
        member.MED_OPTID = {2004, 5, 7, 12, 34, 56, 0};
        member.MED_PLAN_NR = MissingInt;
        std::strcpy(member.MED_REDIG3_0, "J");
        ASSERT_EQ(stmt.SQLInsert(MENUDB_MEDLEM, &member), 0);
    }

    std::unique_ptr<ODBCdbCl> db;
};

TEST_F(MemberLookups, TownOfAPostNumber) {
    // A value from before shows that the town is replaced on a hit and, further down, emptied on a
    // miss.
    std::string town = "old";
    TownOfPostcode(*db, 5970, town);
    // The table holds Windows-1252 bytes, while this literal is UTF-8, so the conversion is
    // checked along with the look-up.
    EXPECT_EQ(town, "Ærøskøbing");
    TownOfPostcode(*db, 1234, town);
    EXPECT_EQ(town, "") << "a post number that is not there";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MemberLookups, TheRowOfAMemberNumber) {
    TMEMedlem rec;
    ASSERT_TRUE(ReadMemberRecord(*db, rec, "12345678"));
    EXPECT_STREQ(rec.medlemnummer, "12345678");
    EXPECT_STREQ(rec.navn, "S\xF8ren Hansen");
    EXPECT_STREQ(rec.adresse1, "Vestergade 1");
    EXPECT_EQ(rec.postnr, 5970);
    EXPECT_EQ(rec.optid, (TTimeStampRec{2004, 5, 7, 12, 34, 56, 0}));
    EXPECT_EQ(rec.plan_nr, MissingInt);
    EXPECT_STREQ(rec.redig30, "J");

    TMEMedlem other;
    std::strcpy(other.navn, "unchanged");
    // A number one digit short, one that would match every row if it entered the statement
    // unquoted, a lone quote and an empty text must all find nothing.
    for (const char* number : {"1234567", "12345678' OR '1'='1", "'", ""})
        EXPECT_FALSE(ReadMemberRecord(*db, other, number)) << number;
    // rec is written only when a row is found, so the name put in beforehand is still there after
    // four misses.
    EXPECT_STREQ(other.navn, "unchanged");
    EXPECT_TRUE(boxes.empty()) << "a quote in the number is a character like any other";
}

TEST_F(MemberLookups, NothingWhenTheMenuDatabaseDidNotOpen) {
    // Points the connection at a file that was never made; the assertion below makes sure the
    // look-ups really meet a connection that failed.
    connectString = SQLiteConnectString(folder / "missing.mdb");
    ODBCdbCl closed(DataSource, "admin", "", layer);
    ASSERT_FALSE(closed.Succeeded());
    std::string town = "old";
    TownOfPostcode(closed, 6000, town);
    // The town is cleared before the statement is opened, so the old value does not remain even
    // here.
    EXPECT_EQ(town, "");
    TMEMedlem rec;
    EXPECT_FALSE(ReadMemberRecord(closed, rec, "12345678"));
}

} // namespace
} // namespace kv
