// Create, index and drop texts in both dialects.
#include "datalayer/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kv {
namespace {

using G = TSchemaGeneration;

// The lengths in the text leave out the terminator: char(18) belongs to a field of 19 bytes. This
// table has only text, integer and timestamp columns, whose words are the same in both dialects,
// so both texts are equal.
TEST(SqlTexts, StandardTreatmentInBothDialects) {
    const TTableLayout* l = FindTableLayout(G::Gen2, M_STDBEHANDLING);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(CreateTableText(*l, TSqlDialect::Access),
                 "create table M_STDBEHANDLING (SBH_STDPLANREF char(18),SBH_ID integer,SBH_OPTID timestamp,"
                 "SBH_REDIGERETAF char(3),SBH_DATO integer,SBH_AREAL integer,SBH_VAEKSTSTADIE integer,"
                 "SBH_KOMMENTAR char(254))");
    // The other dialect keeps the time of day in a timestamp column.
    EXPECT_STREQ(CreateTableText(*l, TSqlDialect::Other),
                 "create table M_STDBEHANDLING (SBH_STDPLANREF char(18),SBH_ID integer,SBH_OPTID timestamp,"
                 "SBH_REDIGERETAF char(3),SBH_DATO integer,SBH_AREAL integer,SBH_VAEKSTSTADIE integer,"
                 "SBH_KOMMENTAR char(254))");
    EXPECT_STREQ(CreateIndexText(*l),
                 "create index M_STDBEHANDLING_I1 on M_STDBEHANDLING (SBH_STDPLANREF,SBH_ID)");
    // The blank after the table name is part of the expected text.
    EXPECT_STREQ(DropTableText(*l), "drop table M_STDBEHANDLING ");
}

// Differs from generation 2 in two ways: SBH_KOMMENTAR is char(65) instead of char(254), and it
// stands before SBH_VAEKSTSTADIE.
TEST(SqlTexts, GenerationOneHasItsOwnColumns) {
    const TTableLayout* l = FindTableLayout(G::Gen1, M_STDBEHANDLING);
    EXPECT_STREQ(CreateTableText(*l, TSqlDialect::Access),
                 "create table M_STDBEHANDLING (SBH_STDPLANREF char(18),SBH_ID integer,SBH_OPTID timestamp,"
                 "SBH_REDIGERETAF char(3),SBH_DATO integer,SBH_AREAL integer,SBH_KOMMENTAR char(65),"
                 "SBH_VAEKSTSTADIE integer)");
}

// M_BIMAAL has the types whose words differ: double against double precision, and memo against
// text. Date and timestamp read the same in both dialects.
TEST(SqlTexts, DoubleDateAndMemoWords) {
    const TTableLayout* l = FindTableLayout(G::Gen2, M_BIMAAL);
    EXPECT_STREQ(
        CreateTableText(*l, TSqlDialect::Access),
        "create table M_BIMAAL (BIM_OPTID timestamp,BIM_NORMTID date,BIM_SLUTTID date,BIM_PCPAFGR integer,"
        "BIM_UKRUDT double,BIM_SYGDOMME double,BIM_SKADEDYR double,BIM_VAEKSTREG double,"
        "BIM_KOMMENTAR memo)");
    EXPECT_STREQ(
        CreateTableText(*l, TSqlDialect::Other),
        "create table M_BIMAAL (BIM_OPTID timestamp,BIM_NORMTID date,BIM_SLUTTID date,BIM_PCPAFGR integer,"
        "BIM_UKRUDT double precision,BIM_SYGDOMME double precision,BIM_SKADEDYR double precision,"
        "BIM_VAEKSTREG double precision,BIM_KOMMENTAR text)");
}

TEST(SqlTexts, KeylessTablesHaveNoIndex) {
    const TTableLayout* l = FindTableLayout(G::Gen2, M_STRUKVERS);
    EXPECT_STREQ(CreateTableText(*l, TSqlDialect::Access),
                 "create table M_STRUKVERS (STV_STRUKVERS integer)");
    EXPECT_STREQ(CreateTableText(*l, TSqlDialect::Other), "create table M_STRUKVERS (STV_STRUKVERS integer)");
    // A table without a key gives a null pointer, not an empty text, so a caller has to test the
    // result before using it as a string.
    EXPECT_EQ(CreateIndexText(*l), nullptr);
    EXPECT_STREQ(DropTableText(*l), "drop table M_STRUKVERS ");
    for (ODBCTableNo t : GenerationTables(G::Gen2)) {
        const TTableLayout* k = FindTableLayout(G::Gen2, t);
        // Compares both ways: a keyless table must have no index text, and a table with a key must
        // have one.
        EXPECT_EQ(CreateIndexText(*k) == nullptr, k->Key.empty()) << ODBCTableNames[t];
    }
}

TEST(SqlTexts, IndexFollowsKeyOrderAndGeneration) {
    EXPECT_STREQ(
        CreateIndexText(*FindTableLayout(G::Gen2, OPSDB_OPSAET)),
        "create index OPSDB_OPSAET_I1 on OPSDB_OPSAET (OPS_FAG,OPS_BRUGER,OPS_ID,OPS_KONTEKST,OPS_NAVN)");
    // The same table is indexed on a different second column in generations 2 and 4, so the text
    // has to come from the layout of the database's own generation.
    EXPECT_STREQ(CreateIndexText(*FindTableLayout(G::Gen2, AAD_ADMEJENDOM)),
                 "create index AAD_ADMEJENDOM_I1 on AAD_ADMEJENDOM (DAADE_EJDID,DAADE_AAR)");
    EXPECT_STREQ(CreateIndexText(*FindTableLayout(G::Gen4, AAD_ADMEJENDOM)),
                 "create index AAD_ADMEJENDOM_I1 on AAD_ADMEJENDOM (DAADE_EJDID,DAADE_OPGOERELSE)");
    std::string tank = CreateIndexText(*FindTableLayout(G::Gen2, M_TANKBLANDSYG));
    // Commas stand only between the key columns, so 8 of them mean a key of nine columns.
    EXPECT_EQ(std::count(tank.begin(), tank.end(), ','), 8);
}

} // namespace
} // namespace kv
