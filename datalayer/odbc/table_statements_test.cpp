// The per-table texts and the key condition in both dialects, on the stand-in driver manager;
// and the texts the table operations hand to it.
#include "datalayer/odbc/table_statements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/fake_odbc_fixture.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv {
namespace {

// Compares the texts of the builders and of the table operations with whole expected strings, on a
// fake driver manager. On gives the fake a DBMS name and makes a connection, and Condition builds
// a key condition over such a connection and expects no refused column. Layouts are those of Gen6
// unless a test names another generation. The last test runs a statement's operations and looks
// for their texts in the log the fake keeps.
const TTableLayout& Layout(ODBCTableNo table, TSchemaGeneration gen = TSchemaGeneration::Gen6) {
    return *FindTableLayout(gen, table);
}

class TableStatements : public test::FakeOdbcTest {
protected:
    // The name is set before the connection is made. The reference returned outlives later calls,
    // since a growing vector moves the pointers and not the connections.
    ODBCdbCl& On(const char* dbms) {
        fake.SetDbmsName(dbms);
        connections.push_back(std::make_unique<ODBCdbCl>("x", "admin", "", layer));
        return *connections.back();
    }

    // A refused column fails the test without ending it, and the text returned is then empty.
    std::string Condition(ODBCTableNo table, const void* rec, const char* dbms,
                          TSchemaGeneration gen = TSchemaGeneration::Gen6) {
        std::string condition;
        EXPECT_EQ(KeyCondition(Layout(table, gen), rec, On(dbms), condition), nullptr);
        return condition;
    }

    // Destroyed before the members of the base fixture, as a derived class's members are.
    std::vector<std::unique_ptr<ODBCdbCl>> connections;
};

TEST_F(TableStatements, SelectInsertAndUpdateTexts) {
    EXPECT_EQ(SelectText(Layout(M_STDBEHANDLING)), "select * from M_STDBEHANDLING ");
    EXPECT_EQ(InsertText(Layout(M_STDBEHANDLING)), "insert into M_STDBEHANDLING values (?,?,?,?,?,?,?,?)");
    // A single column gives one marker and no comma.
    EXPECT_EQ(InsertText(Layout(BB_BBSLUT)), "insert into BB_BBSLUT values (?)");
    EXPECT_EQ(UpdateText(Layout(M_STDBEHANDLING)),
              "update M_STDBEHANDLING set SBH_STDPLANREF=?,SBH_ID=?,SBH_OPTID=?,SBH_REDIGERETAF=?,SBH_DATO=?,"
              "SBH_AREAL=?,SBH_VAEKSTSTADIE=?,SBH_KOMMENTAR=? ");
    EXPECT_EQ(UpdateText(Layout(M_STRUKVERS)), "update M_STRUKVERS set STV_STRUKVERS=? ");
    EXPECT_LT(UpdateText(Layout(M_MARKAFGR_V10, TSchemaGeneration::Gen2)).size(), 2040u);
}

TEST_F(TableStatements, KeyConditionsOfTextIntegerAndMissingValues) {
    TRec_M_STDBEHANDLING b{};
    struct Case {
        const char* planRef;
        int32_t id;
        const char* condition;
    };
    // A quote inside a text is doubled, so the text ' alone becomes four quotes. Trailing blanks
    // stay in the literal, and MissingInt is written as its number, not as a null.
    const Case cases[] = {
        {"ABC", 7, "SBH_STDPLANREF='ABC' and SBH_ID=7"},
        {"A'B", -12, "SBH_STDPLANREF='A''B' and SBH_ID=-12"},
        {"'", 0, "SBH_STDPLANREF='''' and SBH_ID=0"},
        {"ab  ", MissingInt, "SBH_STDPLANREF='ab  ' and SBH_ID=-2147483647"},
        {"", 1, "SBH_STDPLANREF='' and SBH_ID=1"},
        {"\xC6r\xF8 \xE5", 2, "SBH_STDPLANREF='Ærø å' and SBH_ID=2"}, // Windows-1252 in, UTF-8 out
    };
    for (const Case& c : cases) {
        // strcpy leaves the tail of a longer earlier text behind the new terminator: after "ab  "
        // the empty text is followed by old bytes, which must not reach the condition.
        std::strcpy(b.SBH_STDPLANREF, c.planRef);
        b.SBH_ID = c.id;
        EXPECT_EQ(Condition(M_STDBEHANDLING, &b, "SQLite"), c.condition);
    }
}

TEST_F(TableStatements, DatesTakeTheDialectsLiteralAndConditionsTheKeyOrder) {
    TRec_M_KLIMA klima{};
    klima.KLI_GRIDELEMENT = 4;
    klima.KLI_MAANED = 12;
    std::strcpy(klima.KLI_KLIMANORMAL, "J");
    klima.KLI_NORMTID = {1999, 12, 31};
    EXPECT_EQ(Condition(M_KLIMA, &klima, "ACCESS"),
              "KLI_GRIDELEMENT=4 and KLI_MAANED=12 and KLI_KLIMANORMAL='J' and KLI_NORMTID=#12-31-1999#");
    EXPECT_EQ(Condition(M_KLIMA, &klima, "PostgreSQL"),
              "KLI_GRIDELEMENT=4 and KLI_MAANED=12 and KLI_KLIMANORMAL='J' and KLI_NORMTID={d '1999-12-31'}");
    // A missing date is a date like others to the condition: it is compared as 1901-01-01.
    klima.KLI_NORMTID = MissingDate;
    EXPECT_EQ(Condition(M_KLIMA, &klima, "access"), // only "ACCESS" itself is Access
              "KLI_GRIDELEMENT=4 and KLI_MAANED=12 and KLI_KLIMANORMAL='J' and KLI_NORMTID={d '1901-01-01'}");

    TRec_M_STDPLAN plan{};
    plan.SPL_NORMNR = 3;
    plan.SPL_PARTINR = 2;
    std::strcpy(plan.SPL_NIVEAU, "V");
    std::strcpy(plan.SPL_KILDE, "QV");
    // SPL_NIVEAU comes between the two numbers, as the layout's key has it, whatever order the
    // record was filled in.
    EXPECT_EQ(Condition(M_STDPLAN, &plan, "SQLite"),
              "SPL_NORMNR=3 and SPL_NIVEAU='V' and SPL_PARTINR=2 and SPL_KILDE='QV'");
}

TEST_F(TableStatements, RealKeysAreTheShortestTextOfTheValueTheDatabaseKeeps) {
    gen6::TRec_AAD_MARKKRON kron{};
    struct Case {
        double value;
        const char* dbms;
        const char* literal;
    };
    // The same sum is written in two ways: in full as 0.30000000000000004 for PostgreSQL, and
    // rounded to 15 digits as 0.3 for SQLite. One third needs sixteen threes to read back as the
    // same double.
    const Case cases[] = {
        {12.5, "SQLite", "12.5"},
        {3.0, "SQLite", "3"},
        {0.1 + 0.2, "PostgreSQL", "0.30000000000000004"},
        {0.1 + 0.2, "SQLite", "0.3"}, // the SQLite3 driver reads 15 digits: the layer stores 15
        {MissingFloat, "SQLite", "-1e+125"},
        {1.0 / 3.0, "ACCESS", "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        // The other three key columns keep the zeros of kron{}, so only the last comparison
        // differs from case to case.
        kron.DAMKR_TIDL_MARKNR = c.value;
        EXPECT_EQ(Condition(AAD_MARKKRON, &kron, c.dbms),
                  std::string(
                      "DAMKR_MRKID=0 and DAMKR_TIDL_MRKID=0 and DAMKR_TIDL_EJDNR=0 and DAMKR_TIDL_MARKNR=") +
                      c.literal)
            << c.dbms;
    }
}

TEST_F(TableStatements, TheSixTablesWithConditionsOfTheirOwn) {
    TRec_OPSDB_OPSAET ops{};
    ops.OPS_FAG = 1;
    std::strcpy(ops.OPS_BRUGER, "PD1");
    ops.OPS_LOBENR = 2;
    ops.OPS_ID = 3;
    ops.OPS_KONTEKST = 4;
    std::strcpy(ops.OPS_NAVN, "Mit valg");
    EXPECT_EQ(Condition(OPSDB_OPSAET, &ops, "SQLite"),
              "OPS_FAG=1 and OPS_BRUGER='PD1' and OPS_LOBENR=2 and OPS_ID=3 and OPS_KONTEKST=4 and "
              "OPS_NAVN='Mit valg'");
    struct Case {
        ODBCTableNo table;
        const char* columns; // the condition's columns, in order
    };
    // Only the names and their order are compared here; the values are cut away below.
    const Case cases[] = {
        {M_STDGDNPRODUKTION, "SGP_HUSDYRTYPE_ID SGP_STALDSYSTEMNR SGP_GDNTYPE SGP_NORMTID"},
        {M_FROAVLSDATA, "FRO_MARKAFGR_ID FRO_EJENDOM_ID FRO_HOSTAAR"},
        {M_HUSDYRGDN_REGNSKAB, "DGR_EJENDOM_ID DGR_LAGER_ID DGR_AAR"},
        {M_BMVAERDI, "VAE_ID"},
        {M_BMKUNDER, "BMK_ID"},
        {M_TANKBLANDSYG, "PTBS_ID PTBS_PCPAFGR_ID PTBS_MELDUG PTBS_RUST PTBS_SEPTORIA PTBS_BYGBLADPLET "
                         "PTBS_SKOLDPLET PTBS_ANVEND_FRA PTBS_ANVEND_TIL"},
    };
    for (const Case& c : cases) {
        const TTableLayout& layout = *FindTableLayout(TSchemaGeneration::Gen2, c.table);
        // The record is made as raw bytes of the layout's size, so one loop serves tables with
        // different record types. Zero bytes read as 0 or as an empty text, but a date of zeros is
        // no calendar day, so the dates get MissingDate.
        std::vector<char> rec(layout.RecordSize, 0);
        for (const TColumnDesc& column : layout.Columns)
            if (column.Type == TColumnType::Date)
                std::memcpy(rec.data() + column.Offset, &MissingDate, sizeof MissingDate);
        std::string columns;
        // The added " and " gives the last comparison the same ending as the others, so the loop
        // needs no case for it. In "A=0 and " the name runs up to the = at 1, " and " is found at
        // 3, and at becomes 8, the end of the text, where no further = is found. This relies on
        // values that hold neither = nor " and ", as the zeros, empty texts and missing dates do.
        std::string condition = Condition(c.table, rec.data(), "SQLite", TSchemaGeneration::Gen2) + " and ";
        for (size_t at = 0, next; (next = condition.find('=', at)) != std::string::npos;
             at = condition.find(" and ", next) + 5) {
            if (!columns.empty())
                columns += ' ';
            columns += condition.substr(at, next - at);
        }
        EXPECT_EQ(columns, c.columns) << layout.Name;
    }
}

TEST_F(TableStatements, AKeyTextWithoutTerminatorBuildsNothing) {
    TRec_M_STDBEHANDLING b{};
    // Fills the last byte too, so no terminator is left within the field.
    std::memset(b.SBH_STDPLANREF, 'x', sizeof b.SBH_STDPLANREF);
    // A text of its own shows that a refusal neither clears nor half fills the condition.
    std::string condition = "untouched";
    const TColumnDesc* bad = KeyCondition(Layout(M_STDBEHANDLING), &b, On("SQLite"), condition);
    ASSERT_NE(bad, nullptr);
    EXPECT_STREQ(bad->Name, "SBH_STDPLANREF");
    EXPECT_EQ(condition, "untouched");
}

TEST_F(TableStatements, TheOperationsHandTheirTextsToTheDriver) {
    ODBCdbCl& access = On("ACCESS");
    // One statement serves all the operations below, since what it keeps from one to the next is
    // part of the test.
    ODBCSTMT stmt(access);
    TRec_M_SORTSGRUPPER gruppe{};
    gruppe.SOG_NORMNR = 5;
    gruppe.SOG_OPTID = MissingTimestamp;
    gruppe.SOG_NORMTID = {2003, 5, 17};
    gruppe.SOG_SLUTTID = MissingDate;
    stmt.SQLUpdate(M_SORTSGRUPPER, &gruppe);
    // The where text brings a blank at both ends. After the update text's own trailing blank this
    // makes two blanks before where in the log, while the delete has one.
    EXPECT_EQ(stmt.WhereText(), " where SOG_NORMNR=5 and SOG_NORMTID=#5-17-2003# ");
    EXPECT_EQ(stmt.ObjectText(), "M_SORTSGRUPPER");
    stmt.SQLDelete(M_SORTSGRUPPER, &gruppe);
    // M_STRUKVERS has no key, so its update goes out without a where part, as the log shows;
    // WhereText still answers with that of the delete before it.
    TRec_M_STRUKVERS vers{};
    stmt.SQLUpdate(M_STRUKVERS, &vers);
    EXPECT_EQ(stmt.WhereText(), " where SOG_NORMNR=5 and SOG_NORMTID=#5-17-2003# ")
        << "a keyless update keeps it";
    // No key here either: the logged delete ends after the table's name and a blank.
    stmt.SQLDelete(M_VEJR, &vers);
    stmt.SQLCreateTable(M_STRUKVERS);
    stmt.SQLCreateTable(M_BIMAAL);
    stmt.SQLDropTable(M_BIMAAL);

    const std::string log = fake.Log();
    // The added line end ties the match to the end of a logged line, so a lost trailing blank or a
    // where part too many makes it fail.
    auto has = [&](const std::string& line) { return log.find(line + "\n") != std::string::npos; };
    EXPECT_TRUE(
        has("SQLPrepare update M_SORTSGRUPPER set SOG_NORMNR=?,SOG_OPTID=?,SOG_NORMTID=?,SOG_SLUTTID=?,"
            "SOG_NAVN=?,SOG_SOGETEKST=?,SOG_UDVALG=?,SOG_MAENGDE=?,SOG_ENHED_ID=?,SOG_GRAES=?  where "
            "SOG_NORMNR=5 and SOG_NORMTID=#5-17-2003# "))
        << log;
    EXPECT_TRUE(
        has("SQLExecDirect delete from M_SORTSGRUPPER where SOG_NORMNR=5 and SOG_NORMTID=#5-17-2003# "));
    EXPECT_TRUE(has("SQLPrepare update M_STRUKVERS set STV_STRUKVERS=? "));
    EXPECT_TRUE(has("SQLExecDirect delete from M_VEJR "));
    EXPECT_TRUE(has("SQLExecDirect create table M_STRUKVERS (STV_STRUKVERS integer)"));
    EXPECT_TRUE(
        has("SQLExecDirect create table M_BIMAAL (BIM_OPTID timestamp,BIM_NORMTID date,BIM_SLUTTID date,"
            "BIM_PCPAFGR integer,BIM_UKRUDT double,BIM_SYGDOMME double,BIM_SKADEDYR double,"
            "BIM_VAEKSTREG double,BIM_KOMMENTAR memo)"));
    // The index is a statement of its own beside the create table.
    EXPECT_TRUE(has("SQLExecDirect create index M_BIMAAL_I1 on M_BIMAAL (BIM_PCPAFGR)")) << log;
    EXPECT_TRUE(has("SQLExecDirect drop table M_BIMAAL "));
    EXPECT_EQ(log.find("create index M_STRUKVERS"), std::string::npos) << "a keyless table has no index";
}

} // namespace
} // namespace kv
