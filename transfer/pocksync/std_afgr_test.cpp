// Standard-crop references and their look-up in M_STDAFGR.
#include "transfer/pocksync/std_afgr.h"

#include <gtest/gtest.h>

#include "datalayer/odbc/odbc_backend_fixture.h"
#include "platform/platform_errors.h"
#include "transfer/pocksync/util_error.h"

namespace kv::pocksync {
namespace {

// Checks the split on plain strings, then the look-up against a real M_STDAFGR table that the
// fixture creates and fills before each test. The rows are chosen so that number, level, source
// and period each decide whether a row is found. Bad references and unknown fields must raise,
// while a search without a match must return its fixed text.
TEST(StdAfgrRef, TheReferenceSplitsIntoItsFourParts) {
    const struct {
        const char* ref;
        int normNr, partiNr;
        const char *niveau, *kilde;
    } cases[] = {
        {"    12  3LQVQVQVQV", 12, 3, "L", "QVQVQVQV"},
        {"     1  0VDJF     ", 1, 0, "V", "DJF"},
        {"123456999E12345678", 123456, 999, "E", "12345678"},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows that the split writes both numbers, since 0 is a valid part number
        // in the second case.
        int normNr = -1, partiNr = -1;
        std::string niveau, kilde;
        parseStdAfgrRef(c.ref, normNr, partiNr, niveau, kilde);
        EXPECT_EQ(normNr, c.normNr) << c.ref;
        EXPECT_EQ(partiNr, c.partiNr) << c.ref;
        EXPECT_EQ(niveau, c.niveau) << c.ref;
        EXPECT_EQ(kilde, c.kilde) << c.ref;
    }
    // In turn: a letter in the norm number, a letter in the part number, and a norm number of
    // blanks only.
    for (const char* bad : {"    1x  3LQV", "    12  yLQV", "        3LQV"}) {
        int normNr = 0, partiNr = 0;
        std::string niveau, kilde;
        EXPECT_THROW(parseStdAfgrRef(bad, normNr, partiNr, niveau, kilde), EConvertError) << bad;
    }
}

class StdAfgrLookup : public test::ConnectedBackendTest {
protected:
    void SetUp() override {
        ConnectedBackendTest::SetUp();
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(M_STDAFGR), 0);
        // The two rows of norm 12 differ only in period and values, so the year alone picks one.
        // An end date of 1901-01-01 counts as no end: the row from 2003 is still expected in 2005.
        const char* rows[] = {
            "(12, 3, 'L', 'QVQVQVQV', {d '2003-01-01'}, {d '1901-01-01'}, 'Vårbyg', 7)",
            "(12, 3, 'L', 'QVQVQVQV', {d '2001-01-01'}, {d '2002-12-31'}, 'Gammel vårbyg', 6)",
            "(13, 0, 'L', 'QV', {d '2005-06-01'}, {d '1901-01-01'}, 'Ny afgrøde', 1)",
            "(14, 0, 'V', 'DJF', {d '2000-01-01'}, {d '2004-12-31'}, 'Udgået', 2)",
        };
        for (const char* row : rows)
            Exec(std::string(
                     "INSERT INTO M_STDAFGR (SAF_NORMNR, SAF_PARTINR, SAF_NIVEAU, SAF_KILDE, SAF_NORMTID, "
                     "SAF_SLUTTID, SAF_SOGETEKST, SAF_VAEKSTSKALA) VALUES ") +
                 row);
    }
    std::string Lookup(const char* field, int normNr, int partiNr, const char* niveau, const char* kilde,
                       int year) {
        return lookupStdAfgr(*db, field, normNr, partiNr, niveau, kilde, year);
    }
};

TEST_F(StdAfgrLookup, TheRowValidOnTheFirstOfJanuaryGivesTheValue) {
    EXPECT_EQ(Lookup("SAF_SOGETEKST", 12, 3, "L", "QVQVQVQV", 2005), "Vårbyg");
    // The lower-case name must find the column too, and 1 January 2002 lies inside the older row's
    // period of 2001 to 2002.
    EXPECT_EQ(Lookup("saf_sogetekst", 12, 3, "L", "QVQVQVQV", 2002), "Gammel vårbyg");
    EXPECT_EQ(Lookup("SAF_VAEKSTSKALA", 12, 3, "L", "QVQVQVQV", 2005), "7");
    EXPECT_EQ(Lookup("SAF_SOGETEKST", 13, 0, "L", "QV      ", 2006), "Ny afgrøde")
        << "the source as the ref holds it";
    EXPECT_EQ(Lookup("SAF_SOGETEKST", 13, 0, "L", "QV", 2005), "(Findes ikke)") << "valid only from June";
    EXPECT_EQ(Lookup("SAF_SOGETEKST", 14, 0, "V", "DJF", 2005), "(Findes ikke)") << "ended before";
    EXPECT_EQ(Lookup("SAF_SOGETEKST", 12, 3, "V", "QVQVQVQV", 2005), "(Findes ikke)") << "another level";
    // If the apostrophe ended the literal, the OR would make the condition true and some row would
    // come back. Quoted properly, it is just a source that no row has.
    EXPECT_EQ(Lookup("SAF_SOGETEKST", 12, 3, "L\"", "QV' OR '1'='1", 2005), "(Findes ikke)");
    EXPECT_TRUE(boxes.empty()) << "quotes are characters, no SQL error";
    // The text is no column name, so the look-up raises before it builds a statement.
    EXPECT_THROW(Lookup("SAF_SOGETEKST FROM M_STDAFGR; --", 12, 3, "L", "QVQVQVQV", 2005), EKvUtilError);
}

} // namespace
} // namespace kv::pocksync
