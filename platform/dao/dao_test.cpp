#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <future>
#include <thread>

#include <fstream>

#include "platform/dao/dao_database.h"
#include "platform/dao/dao_engine.h"
#include "platform/dao/dao_query.h"
#include "platform/platform_errors.h"
#include "platform/dao/statement_cache.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_error.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

const char* kSchema =
    "CREATE TABLE tbl_periode (f_per_id INTEGER PRIMARY KEY AUTOINCREMENT, f_per_med_id INTEGER,"
    " f_per_periode_start DATETIME, f_per_periode_slut DATETIME, f_per_tekst varchar(50) COLLATE NOCASE,"
    " f_per_aktiv BIT, f_per_areal DOUBLE);";

class DaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir / "Ev.MDB";
        SqliteDatabase db(file, SqliteOpenMode::Create, 1000);
        db.Exec(kSchema);
        db.Exec(
            "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut, f_per_tekst, "
            "f_per_aktiv, f_per_areal) VALUES (7, '2024-01-01 00:00:00', '2024-12-31 00:00:00', 'Første', 1, "
            "12.5),"
            " (7, '2025-01-01 00:00:00', '2025-12-31 00:00:00', 'Anden ''år''', 0, NULL),"
            " (8, '2025-01-01 00:00:00', NULL, 'æøå', NULL, 3)");
        database.DatabaseName = file;
        database.BusyTimeoutMs = 50;
        database.Open();
        query.SetDatabase(&database);
    }
    // A statement without rows, through a query of its own.
    void ExecSql(const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&database);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (query.First(); !query.Eof(); query.Next()) {
            out.push_back(query.FieldByName("f_per_tekst").AsString());
        }
        return out;
    }
    kvtest::TempFolder dir{"kv_dao_"};
    fs::path file;
    TDAODatabase database{"dbEvEjendom"};
    TDAOQuery query{"qryPeriode"};
};

TEST_F(DaoTest, OpeningNeverCreatesAFileAndReportsWhatFailed) {
    TDAODatabase missing;
    missing.DatabaseName = dir / "mangler.mdb";
    EXPECT_THROW(missing.Open(), EDAOError);
    EXPECT_FALSE(fs::exists(missing.DatabaseName));

    std::ofstream(dir / "tekst.mdb") << "dette er ingen database, men en tekst der er lang nok til en side";
    TDAODatabase garbage;
    garbage.DatabaseName = dir / "tekst.mdb";
    try {
        garbage.Open();
        FAIL();
    } catch (const EDAOError& e) {
        EXPECT_NE(std::string(e.what()).find("not a database"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(garbage.Connected());
}

// Another program's dates held as text: the files' Danish form reads as the day it names, any
// other spelling is refused, never read as some other day (31-01-2024 was year 31).
TEST_F(DaoTest, ADateStoredAsTextIsReadOnlyInTheFilesForms) {
    SqliteDatabase(file, SqliteOpenMode::ExistingOnly, 1000)
        .Exec("UPDATE tbl_periode SET f_per_periode_slut = CASE f_per_id WHEN 1 THEN '31-01-2024' "
              "WHEN 2 THEN '31-01-2024 12:00:00' ELSE '31-01-24' END");
    query.SetSQL("SELECT * FROM tbl_periode WHERE f_per_id <= 2 ORDER BY f_per_id");
    query.Open();
    TField& slut = query.FieldByName("f_per_periode_slut");
    EXPECT_EQ(slut.AsDateTime(), EncodeDate(2024, 1, 31));
    query.Next();
    EXPECT_EQ(slut.AsDateTime(), EncodeDate(2024, 1, 31) + 0.5);
    query.Close();
    query.SetSQL("SELECT * FROM tbl_periode WHERE f_per_id = 3");
    try {
        query.Open();
        ADD_FAILURE() << "read as " << query.FieldByName("f_per_periode_slut").AsDateTime();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'31-01-24' is not a valid date and time");
    }
}

// No field holds an infinity or NaN: a parameter holding one is refused before the statement
// runs, named with its value, and the row keeps what it had.
TEST_F(DaoTest, AParameterNoFieldCanHoldIsRefusedAndNamed) {
    query.SetSQL("UPDATE tbl_periode SET f_per_areal = :areal WHERE f_per_id = 1");
    for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()}) {
        query.ParamByName("areal").SetAsFloat(value);
        try {
            query.ExecSQL();
            ADD_FAILURE() << "stored " << value;
        } catch (const EDAOError& e) {
            EXPECT_NE(std::string(e.what()).find("Parameter 'areal' holds "), std::string::npos) << e.what();
        }
    }
    query.SetSQL("SELECT f_per_areal FROM tbl_periode WHERE f_per_id = 1");
    query.Open();
    EXPECT_DOUBLE_EQ(query.FieldByName("f_per_areal").AsFloat(), 12.5);
}

// A float field typed as text takes only a finite number: an infinity or NaN in any spelling,
// or a number beyond a double, is refused naming the field and the text, and nothing is
// stored; nor does a text parameter reach a number column as an infinity.
TEST_F(DaoTest, ATextThatIsNoFiniteNumberIsRefusedByAFloatFieldAndAParameter) {
    query.SetSQL("SELECT * FROM tbl_periode WHERE f_per_id = 1");
    query.Open();
    query.Edit();
    TField& areal = query.FieldByName("f_per_areal");
    for (const char* text : {"inf", "-Infinity", " INF ", "nan", "NaN(1)", "1e999", "-1e999", "abc"}) {
        try {
            areal.SetAsString(text);
            ADD_FAILURE() << "took " << text << " as " << areal.AsFloat();
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(text) + "' is not a valid floating point value for field 'f_per_areal'");
        }
    }
    EXPECT_DOUBLE_EQ(areal.AsFloat(), 12.5) << "a refused text leaves the field";
    areal.SetAsString(" 1e308 ");
    EXPECT_DOUBLE_EQ(areal.AsFloat(), 1e308);
    areal.SetAsString("2,5");
    EXPECT_DOUBLE_EQ(areal.AsFloat(), 2.5) << "the regional form";
    query.Cancel();
    query.Close();

    TDAOQuery update;
    update.SetDatabase(&database);
    update.SetSQL("UPDATE tbl_periode SET f_per_areal = :areal WHERE f_per_id = 1");
    for (const char* text : {"1e999", " -1E400"}) {
        update.ParamByName("areal").SetAsString(text);
        try {
            update.ExecSQL();
            ADD_FAILURE() << "stored " << text;
        } catch (const EDAOError& e) {
            EXPECT_EQ(std::string(e.what()), "Parameter 'areal' holds '" + std::string(text) + "', which no field can hold");
        }
    }
    query.Open();
    EXPECT_DOUBLE_EQ(query.FieldByName("f_per_areal").AsFloat(), 12.5);
}

TEST_F(DaoTest, NamedParametersAndTypedForwardReading) {
    query.SetSQL(
        "SELECT * FROM tbl_periode WHERE f_per_med_id = :medlemsID AND (f_per_periode_slut <= :periodeSlut "
        "OR :PERIODESLUT IS NULL) ORDER BY f_per_id");
    ASSERT_EQ(query.Params.Count(), 2);
    query.ParamByName("medlemsid").SetAsInteger(7);
    query.ParamByName("periodeSlut").SetAsDateTime(EncodeDate(2024, 12, 31));
    query.Open();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Første"}));
    query.First();
    EXPECT_EQ(query.FieldByName("f_per_id").DataType(), TFieldType::ftInteger);
    EXPECT_TRUE(query.FieldByName("f_per_id").ProviderFlags & pfInKey);
    EXPECT_EQ(query.FieldByName("f_per_periode_start").AsDateTime(), EncodeDate(2024, 1, 1));
    EXPECT_TRUE(query.FieldByName("f_per_aktiv").AsBoolean());
    EXPECT_DOUBLE_EQ(query.FieldByName("f_per_areal").AsFloat(), 12.5);
    EXPECT_EQ(query.FieldByName("f_per_tekst").Size, 50);

    query.Close();
    query.ParamByName("periodeSlut").Clear();
    query.Open();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Første", "Anden 'år'"}));
    // A text compared with '=' ignores case, as the databases' own engine did.
    query.Close();
    query.SetSQL("SELECT f_per_tekst FROM tbl_periode WHERE f_per_tekst = :t");
    query.ParamByName("t").SetAsString("ANDEN 'år'");
    query.Open();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Anden 'år'"}));
}

TEST_F(DaoTest, AKeptStatementIsBoundAfreshAtEveryOpenAndSurvivesAReconnect) {
    query.KeepPrepared = true;
    query.SetSQL("SELECT f_per_tekst FROM tbl_periode WHERE f_per_med_id = :m ORDER BY f_per_id");
    for (int round = 0; round < 2; ++round) {
        query.ParamByName("m").SetAsInteger(7);
        query.Open();
        EXPECT_EQ(Texts(), (std::vector<std::string>{"Første", "Anden 'år'"}));
        query.Close();
        query.ParamByName("m").SetAsInteger(8);
        query.Open();
        EXPECT_EQ(Texts(), (std::vector<std::string>{"æøå"}));
        query.Close();
        // A write between two reads is seen by the kept statement.
        database.Execute("UPDATE tbl_periode SET f_per_tekst = 'ændret' WHERE f_per_med_id = 8");
        query.Open();
        EXPECT_EQ(Texts(), (std::vector<std::string>{"ændret"}));
        query.Close();
        database.Execute("UPDATE tbl_periode SET f_per_tekst = 'æøå' WHERE f_per_med_id = 8");
        // The statement goes with the connection; the next open prepares on the new one.
        database.Close();
        database.Open();
    }
    // A kept write runs again with new values.
    TDAOQuery update;
    update.KeepPrepared = true;
    update.SetDatabase(&database);
    update.SetSQL("UPDATE tbl_periode SET f_per_areal = :a WHERE f_per_id = :id");
    for (int id = 1; id <= 3; ++id) {
        update.ParamByName("a").SetAsFloat(id * 10.0);
        update.ParamByName("id").SetAsInteger(id);
        update.ExecSQL();
        EXPECT_EQ(update.RowsAffected(), 1);
    }
    query.SetSQL("SELECT sum(f_per_areal) AS s FROM tbl_periode");
    query.Open();
    EXPECT_DOUBLE_EQ(query.Fields(0).AsFloat(), 60.0);
}

TEST_F(DaoTest, ExecSqlCountsRowsAndRefusedStatementsCarrySqlitesMessage) {
    query.SetSQL("UPDATE tbl_periode SET f_per_areal = :a WHERE f_per_med_id = :m");
    query.ParamByName("a").SetAsFloat(1.5);
    query.ParamByName("m").SetAsInteger(7);
    query.ExecSQL();
    EXPECT_EQ(query.RowsAffected(), 2);
    query.SetSQL("SELECT f_ukendt FROM tbl_periode");
    try {
        query.Open();
        FAIL();
    } catch (const EDAOError& e) {
        EXPECT_NE(std::string(e.what()).find("no such column: f_ukendt"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(query.Active());
}

TEST_F(DaoTest, PostsAndDeletesReachTheirRowByKeyOnly) {
    query.SetSQL("SELECT * FROM tbl_periode ORDER BY f_per_id");
    query.Open();
    query.Append();
    query.FieldByName("f_per_med_id").SetAsInteger(9);
    query.FieldByName("f_per_tekst").SetAsString("Ny");
    query.Post();
    EXPECT_EQ(query.FieldByName("f_per_id").AsInteger(), 4);

    query.First();
    query.Edit();
    query.FieldByName("f_per_tekst").SetAsString("Rettet");
    query.Post();
    query.Next();
    query.Delete();

    TDAOQuery check("qryCheck");
    check.SetDatabase(&database);
    check.SetSQL("SELECT group_concat(f_per_id || '=' || f_per_tekst, ',') AS alle FROM tbl_periode");
    check.Open();
    EXPECT_EQ(check.FieldByName("alle").AsString(), "1=Rettet,3=æøå,4=Ny");

    // Another program deleted the row: the edit reaches no row and is refused, nothing else changes.
    database.Execute("DELETE FROM tbl_periode WHERE f_per_id = 3");
    query.Locate("f_per_id", {Variant::Int(3)});
    query.Edit();
    query.FieldByName("f_per_tekst").SetAsString("Forsvundet");
    EXPECT_THROW(query.Post(), EDatabaseError);
    EXPECT_EQ(query.State(), TDataSetState::dsEdit);
    query.Cancel();
    check.Close();
    check.Open();
    EXPECT_EQ(check.FieldByName("alle").AsString(), "1=Rettet,4=Ny");
}

TEST_F(DaoTest, ALockedDatabaseRefusesTheWriteAndKeepsTheRecord) {
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 50);
    other.Exec("BEGIN IMMEDIATE");
    query.SetSQL("SELECT * FROM tbl_periode");
    query.Open();
    query.Edit();
    query.FieldByName("f_per_tekst").SetAsString("Låst");
    try {
        query.Post();
        FAIL();
    } catch (const EDAOError& e) {
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    other.Exec("ROLLBACK");
    query.Cancel();
    EXPECT_EQ(query.FieldByName("f_per_tekst").AsString(), "Første");
}

TEST_F(DaoTest, OnlyAPlainSelectFromOneTableCanWrite) {
    const struct {
        const char* sql;
        const char* table;
    } cases[] = {
        {"SELECT * FROM tbl_periode WHERE f_per_id = :id", "tbl_periode"},
        {"select tp.* from [tbl_periode] tp order by f_per_id", "tbl_periode"},
        {"SELECT * FROM tbl_periode tp LEFT JOIN tbl_periode tq ON tp.f_per_id = tq.f_per_id", ""},
        {"SELECT * FROM tbl_periode, tbl_periode AS b", ""},
        {"SELECT * FROM (SELECT * FROM tbl_periode)", ""},
        {"SELECT f_per_med_id, count(*) FROM tbl_periode GROUP BY f_per_med_id", ""},
        {"UPDATE tbl_periode SET f_per_areal = 1", ""},
    };
    for (const auto& c : cases) {
        query.SetSQL(c.sql);
        EXPECT_EQ(query.TableName(), c.table) << c.sql;
    }
    query.SetSQL("SELECT * FROM (SELECT * FROM tbl_periode)");
    query.Open();
    query.Edit();
    query.FieldByName("f_per_tekst").SetAsString("x");
    EXPECT_THROW(query.Post(), EDatabaseError);
}

TEST_F(DaoTest, TheCatalogueListsTablesColumnsAndKeys) {
    database.Execute("CREATE TABLE tbl_diverse (f_div_beskrivelse varchar(50), f_div_vaerdi varchar(50))");
    EXPECT_EQ(database.TableNames(), (std::vector<std::string>{"tbl_diverse", "tbl_periode"}));
    EXPECT_TRUE(database.TableExists("TBL_PERIODE"));
    EXPECT_FALSE(database.TableExists("tbl_ingen"));
    EXPECT_EQ(database.KeyColumn("tbl_periode"), "f_per_id");
    EXPECT_TRUE(database.IsAutoIncrement("tbl_periode"));
    EXPECT_EQ(database.KeyColumn("tbl_diverse"), "");
    EXPECT_EQ(database.Columns("tbl_periode").size(), 7u);
    EXPECT_THROW(database.Columns("tbl_ingen"), EDAOError);
    // A table without a key cannot take a post, so no unkeyed write can reach several rows.
    query.SetSQL("SELECT * FROM tbl_diverse");
    query.Open();
    query.Append();
    query.FieldByName("f_div_vaerdi").SetAsString("9");
    EXPECT_THROW(query.Post(), EDatabaseError);
}

// Statements and the catalogue are kept between opens; a change of the file's structure, made on
// this connection or on another, must show at the next open all the same.
TEST_F(DaoTest, AStructureChangedBetweenTwoOpensIsReadAsItNowStands) {
    query.SetSQL("SELECT * FROM tbl_periode ORDER BY 1");
    query.Open();
    EXPECT_EQ(query.FieldCount(), 7);
    EXPECT_FALSE(database.TableExists("tbl_ny"));
    query.Close();

    database.Execute("ALTER TABLE tbl_periode ADD COLUMN f_per_note varchar(20)");
    database.Execute("UPDATE tbl_periode SET f_per_note = 'ny' WHERE f_per_id = 1");
    query.Open();
    ASSERT_EQ(query.FieldCount(), 8);
    EXPECT_EQ(query.FieldByName("f_per_note").AsString(), "ny");
    EXPECT_EQ(database.Columns("tbl_periode").size(), 8u);
    query.Close();

    {
        // Another program replaces the table with one keyed on another column, and adds one.
        SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("CREATE TABLE tbl_ny (f_ny_id INTEGER PRIMARY KEY); DROP TABLE tbl_periode;"
                   "CREATE TABLE tbl_periode (f_per_nr INTEGER PRIMARY KEY, f_per_tekst varchar(50));"
                   "INSERT INTO tbl_periode VALUES (41, 'genskabt')");
    }
    EXPECT_TRUE(database.TableExists("tbl_ny"));
    EXPECT_EQ(database.KeyColumn("tbl_periode"), "f_per_nr");
    query.Open();
    ASSERT_EQ(query.FieldCount(), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"genskabt"}));
    // The key the post finds is the new table's.
    query.First();
    query.Edit();
    query.FieldByName("f_per_tekst").SetAsString("rettet");
    query.Post();
    query.Close();
    query.Open();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"rettet"}));
}

TEST(StatementCache, AStatementIsLentToOneUserAtATimeAndComesBackResetAndUnbound) {
    kvtest::TempFolder dir{"kv_statement_cache_"};
    SqliteDatabase db(dir / "c.db", SqliteOpenMode::Create, 1000);
    db.Exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2)");
    TStatementCache cache(2);
    const std::string sql = "SELECT v FROM t WHERE v >= ? ORDER BY v";
    SqliteStatement* first = nullptr;
    {
        TBorrowedStatement a = cache.Take(db, sql);
        TBorrowedStatement b = cache.Take(db, sql);
        EXPECT_NE(&*a, &*b) << "two users of one text share no statement";
        first = &*a;
        a->BindInt64(1, 2);
        ASSERT_TRUE(a->Step()); // left in the middle of its rows
    }
    EXPECT_EQ(cache.IdleCount(), 2u);
    {
        TBorrowedStatement again = cache.Take(db, sql);
        EXPECT_EQ(&*again, first) << "the one given back last is lent first";
        // Unbound: NULL matches no row; reset: it runs from the start.
        EXPECT_FALSE(again->Step());
    }
    // Full, the least recently given back goes.
    { TBorrowedStatement other = cache.Take(db, "SELECT count(*) FROM t"); }
    EXPECT_EQ(cache.IdleCount(), 2u);
    // A statement lent before the cache is cleared is not kept after it.
    TBorrowedStatement lent = cache.Take(db, sql);
    cache.Clear();
    EXPECT_EQ(cache.IdleCount(), 0u);
    { TBorrowedStatement moved = std::move(lent); }
    EXPECT_EQ(cache.IdleCount(), 0u);
}

// What the catalogue read of a table holds only while the schema is the same: a table made, altered
// or dropped, by this connection or by another program's, is read anew; a change rolled back too.
TEST_F(DaoTest, TheCatalogueFollowsEverySchemaChange) {
    EXPECT_FALSE(database.TableExists("tbl_diverse"));
    EXPECT_THROW(database.Columns("tbl_diverse"), EDAOError);
    database.Execute("CREATE TABLE tbl_diverse (f_div_id INTEGER PRIMARY KEY, f_div_vaerdi varchar(50))");
    EXPECT_TRUE(database.TableExists("tbl_diverse"));
    EXPECT_EQ(database.KeyColumn("tbl_diverse"), "f_div_id");
    EXPECT_FALSE(database.IsAutoIncrement("tbl_diverse"));
    {
        SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("ALTER TABLE tbl_diverse ADD COLUMN f_div_tekst varchar(20)");
    }
    EXPECT_EQ(database.Columns("TBL_DIVERSE").size(), 3u) << "another connection's column";
    database.StartTransaction();
    database.Execute("DROP TABLE tbl_diverse");
    EXPECT_FALSE(database.TableExists("tbl_diverse"));
    database.Rollback();
    EXPECT_TRUE(database.TableExists("tbl_diverse")) << "the drop was rolled back";
    EXPECT_EQ(database.Columns("tbl_diverse").size(), 3u);
    {
        SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec(
            "DROP TABLE tbl_diverse; CREATE TABLE tbl_diverse (f_div_nr INTEGER PRIMARY KEY AUTOINCREMENT)");
    }
    EXPECT_EQ(database.KeyColumn("tbl_diverse"), "f_div_nr");
    EXPECT_TRUE(database.IsAutoIncrement("tbl_diverse"));
    database.Close();
    database.Open();
    EXPECT_EQ(database.Columns("tbl_diverse").size(), 1u);
}

// A statement a query ran is used again by the next query of the same text, which still reads
// the rows as they are now, binds only its own values, and sees a column another program added.
TEST_F(DaoTest, AStatementUsedAgainReadsWhatTheDatabaseHoldsNow) {
    const std::string sql = "SELECT * FROM tbl_periode WHERE f_per_med_id = :m ORDER BY f_per_id";
    auto open = [&](int member) {
        TDAOQuery q;
        q.SetDatabase(&database);
        q.SetSQL(sql);
        q.ParamByName("m").SetAsInteger(member);
        q.Open();
        std::vector<std::string> texts;
        for (q.First(); !q.Eof(); q.Next()) {
            texts.push_back(q.FieldByName("f_per_tekst").AsString() + " " +
                            q.FieldByName("f_per_areal").AsString());
        }
        return std::make_pair(texts, q.FieldCount());
    };
    EXPECT_EQ(open(7).first, (std::vector<std::string>{"Første 12.5", "Anden 'år' "}));
    EXPECT_EQ(open(8).first, (std::vector<std::string>{"æøå 3"}));
    {
        SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("UPDATE tbl_periode SET f_per_tekst = 'ændret' WHERE f_per_med_id = 8");
    }
    EXPECT_EQ(open(8).first, (std::vector<std::string>{"ændret 3"})) << "another program's write";
    EXPECT_EQ(open(8).second, 7);
    {
        SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("ALTER TABLE tbl_periode ADD COLUMN f_per_note varchar(20)");
    }
    EXPECT_EQ(open(8).second, 8) << "another program's column";
    {
        SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("ALTER TABLE tbl_periode DROP COLUMN f_per_aktiv");
    }
    EXPECT_EQ(open(8), std::make_pair(std::vector<std::string>{"ændret 3"}, 7))
        << "the columns after it moved";
    EXPECT_TRUE(open(9).first.empty());
}

// The fields a query made of its columns go when it closes: opened again on other columns, it finds
// only those, by any case of their names.
TEST_F(DaoTest, AReopenedQueryFindsTheFieldsOfItsNewColumnsOnly) {
    query.SetSQL("SELECT f_per_tekst FROM tbl_periode WHERE f_per_id = 1");
    query.Open();
    EXPECT_EQ(query.FieldByName("F_PER_TEKST").AsString(), "Første");
    query.Close();
    query.SetSQL("SELECT f_per_areal AS f_per_tekst_areal, f_per_med_id FROM tbl_periode WHERE f_per_id = 1");
    query.Open();
    EXPECT_EQ(query.FindField("f_per_tekst"), nullptr);
    EXPECT_DOUBLE_EQ(query.FieldByName("f_per_tekst_AREAL").AsFloat(), 12.5);
    EXPECT_EQ(query.FieldByName("f_per_med_id").AsInteger(), 7);
    EXPECT_EQ(&query.FieldByName("F_Per_Med_Id"), &query.Fields(1));
}

TEST_F(DaoTest, AClientDatasetAppliesThroughTheQueryInOneTransaction) {
    query.SetSQL("SELECT * FROM tbl_periode WHERE f_per_med_id = :par_med_id");
    TDataSetProvider provider("prvPeriode");
    provider.DataSet = &query;
    provider.BeforeUpdateRecord = [](TDataSetProvider&, TDataSet& source, TClientDataSet& delta, TUpdateKind,
                                     bool& applied) {
        source.Open();
        if (!source.Locate("f_per_id", {delta.FieldByName("f_per_id").OldValue()})) {
            throw EDatabaseError("not found");
        }
        source.Edit();
        source.FieldByName("f_per_tekst").SetValue(delta.FieldByName("f_per_tekst").Value());
        source.Post();
        applied = true;
    };
    TClientDataSet cds("cdsPeriode");
    cds.Params.CreateParam(TFieldType::ftInteger, "par_med_id").SetAsInteger(7);
    cds.SetProvider(&provider);
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 2);
    cds.Edit();
    cds.FieldByName("f_per_tekst").SetAsString("A");
    cds.Post();
    cds.Next();
    cds.Edit();
    cds.FieldByName("f_per_tekst").SetAsString(std::string(3, 'x'));
    cds.Post();
    database.Execute("DELETE FROM tbl_periode WHERE f_per_id = 2");
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_EQ(cds.ChangeCount(), 2);
    TDAOQuery check;
    check.SetDatabase(&database);
    check.SetSQL("SELECT f_per_tekst FROM tbl_periode WHERE f_per_id = 1");
    check.Open();
    EXPECT_EQ(check.FieldByName("f_per_tekst").AsString(), "Første"); // rolled back
    EXPECT_FALSE(database.InTransaction());
}

// Inside a snapshot the queries read one state of the file: another program's change goes in
// only after it ends, and waits until then.
TEST_F(DaoTest, AReadSnapshotReadsOneStateAndHoldsOffOtherWritersUntilItEnds) {
    query.SetSQL("SELECT f_per_tekst FROM tbl_periode WHERE f_per_id = 1");
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 50);
    {
        TDAOReadSnapshot outer(&database);
        {
            TDAOReadSnapshot inner(&database);
            query.Open();
            query.Close();
        }
        EXPECT_THROW(other.Exec("UPDATE tbl_periode SET f_per_tekst = 'Ændret' WHERE f_per_id = 1"), SqliteError)
            << "the outer snapshot still holds";
        query.Open();
        EXPECT_EQ(query.FieldByName("f_per_tekst").AsString(), "Første");
        query.Close();
    }
    other.Exec("UPDATE tbl_periode SET f_per_tekst = 'Ændret' WHERE f_per_id = 1");
    query.Open();
    EXPECT_EQ(query.FieldByName("f_per_tekst").AsString(), "Ændret");
    query.Close();
    // A later snapshot reads the file as it stands then, and holds off writers in its turn.
    {
        TDAOReadSnapshot again(&database);
        query.Open();
        EXPECT_EQ(query.FieldByName("f_per_tekst").AsString(), "Ændret");
        query.Close();
        EXPECT_THROW(other.Exec("UPDATE tbl_periode SET f_per_tekst = 'Tredje' WHERE f_per_id = 1"),
                     SqliteError)
            << "the later snapshot holds";
    }
    other.Exec("UPDATE tbl_periode SET f_per_tekst = 'Tredje' WHERE f_per_id = 1");

    // Closing the database ends it; the snapshot's end then finds nothing to do.
    TDAOReadSnapshot closed(&database);
    database.Close();
    other.Exec("UPDATE tbl_periode SET f_per_tekst = 'Igen' WHERE f_per_id = 1");
    TDAOReadSnapshot none(nullptr);
}

// Our own writes inside a snapshot go in at once, and wait for another program's write as
// they would without one, whichever way they are made.
TEST_F(DaoTest, AWriteInsideAReadSnapshotWaitsForAnotherProgramsWriteAndGoesIn) {
    database.BusyTimeoutMs = 5000;
    database.Close();
    database.Open();
    const std::vector<std::pair<const char*, std::function<void(int)>>> writes = {
        {"transaction",
         [&](int id) {
             database.StartTransaction();
             database.Execute("INSERT INTO tbl_periode (f_per_id) VALUES (" + std::to_string(id) + ")");
             database.Commit();
         }},
        {"Execute", [&](int id) { database.Execute("INSERT INTO tbl_periode (f_per_id) VALUES (" + std::to_string(id) + ")"); }},
        {"ExecSQL",
         [&](int id) {
             TDAOQuery insert;
             insert.SetDatabase(&database);
             insert.SetSQL("INSERT INTO tbl_periode (f_per_id) VALUES (:id)");
             insert.ParamByName("id").SetAsInteger(id);
             insert.ExecSQL();
         }},
        {"Post",
         [&](int id) {
             query.SetSQL("SELECT * FROM tbl_periode");
             query.Open();
             query.Append();
             query.FieldByName("f_per_id").SetAsInteger(id);
             query.Post();
             query.Close();
         }},
    };
    auto rows = [&] {
        TDAOQuery count;
        count.SetDatabase(&database);
        count.SetSQL("SELECT count(*) AS n FROM tbl_periode");
        count.Open();
        return count.FieldByName("n").AsInteger();
    };
    int id = 100;
    for (const auto& [how, write] : writes) {
        SCOPED_TRACE(how);
        TDAOReadSnapshot snapshot(&database);
        const int before = rows();

        std::promise<void> holding;
        std::thread writer([&, otherId = ++id] {
            SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 5000);
            other.Exec("BEGIN IMMEDIATE");
            other.Exec("INSERT INTO tbl_periode (f_per_id) VALUES (" + std::to_string(otherId) + ")");
            holding.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            other.Exec("COMMIT");
        });
        holding.get_future().wait();
        EXPECT_NO_THROW(write(++id));
        writer.join();
        EXPECT_EQ(rows(), before + 2) << "both writes went in";
    }
}

// A declared field takes the first column of its name, in any case, in a narrow select and a wide
// one; a declared field the select lacks is refused by name.
TEST_F(DaoTest, DeclaredFieldsFindTheirColumnInANarrowOrAWideSelect) {
    for (const int width : {2, 20}) {
        SCOPED_TRACE(width);
        std::string sql = "SELECT f_per_tekst AS Navn";
        for (int c = 0; c < width; ++c) {
            sql += ", " + std::to_string(c) + " AS c" + std::to_string(c);
        }
        TDAOQuery q;
        q.SetDatabase(&database);
        q.SetSQL(sql + ", f_per_med_id AS NAVN, f_per_areal FROM tbl_periode WHERE f_per_id = 1");
        TField& name = q.AddFieldOfType(TFieldType::ftString, "navn", 50);
        TField& area = q.AddFieldOfType(TFieldType::ftFloat, "F_PER_AREAL");
        TField& last = q.AddFieldOfType(TFieldType::ftInteger, "c" + std::to_string(width - 1));
        q.Open();
        EXPECT_EQ(name.AsString(), "Første");
        EXPECT_EQ(area.AsFloat(), 12.5);
        EXPECT_EQ(last.AsInteger(), width - 1);
        q.Close();
        const std::string missing = "c" + std::to_string(width);
        q.AddFieldOfType(TFieldType::ftInteger, missing);
        try {
            q.Open();
            FAIL() << "opened without " << missing;
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("Field '" + missing + "' not found"), std::string::npos)
                << e.what();
        }
    }
}

// Each row of a dataset as "kind=value|" per field, NULL for none.
std::vector<std::string> RowTexts(TDataSet& ds) {
    std::vector<std::string> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string row;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const Variant v = ds.Fields(i).Value();
            row +=
                (v.IsNull() ? std::string("NULL") : std::to_string(int(v.Kind())) + "=" + v.AsString()) + "|";
        }
        rows.push_back(row);
    }
    return rows;
}

// A provider copies a closed query's rows without opening it when nobody could tell: the
// client gets the same fields, types and values as through an opened query.
TEST_F(DaoTest, AProviderGivesTheSameRowsWhetherItOpensItsQueryOrNot) {
    query.SetSQL("SELECT f_per_id, f_per_tekst, f_per_periode_start, f_per_areal, f_per_aktiv, "
                 "f_per_med_id AS medlem, f_per_periode_slut FROM tbl_periode ORDER BY f_per_id");
    TDataSetProvider provider("prvPeriode");
    provider.DataSet = &query;
    auto client = [&] {
        TClientDataSet cds("cdsPeriode");
        cds.SetProvider(&provider);
        cds.Open();
        std::vector<std::string> out;
        for (int i = 0; i < cds.FieldCount(); ++i) {
            const TField& f = cds.Fields(i);
            out.push_back(f.FieldName() + ":" + std::to_string(int(f.DataType())) + ":" +
                          std::to_string(f.Size) + ":" + std::to_string(f.ProviderFlags));
        }
        const std::vector<std::string> rows = RowTexts(cds);
        out.insert(out.end(), rows.begin(), rows.end());
        return out;
    };
    const std::vector<std::string> unopened = client();
    EXPECT_FALSE(query.Active());
    int opened = 0;
    query.AfterOpen = [&](TDataSet&) { ++opened; };
    const std::vector<std::string> throughOpen = client();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(unopened, throughOpen);
    ASSERT_EQ(unopened.size(), 7u + 3u);
    // The dates read as dates, a missing end as NULL.
    EXPECT_NE(unopened[7].find("|5=2024-01-01 00:00:00|"), std::string::npos) << unopened[7];
    EXPECT_NE(unopened[9].find("|NULL|"), std::string::npos) << unopened[9];
}

// A client over a provider holds the values an opened query would have handed it, also in
// fields of other types than their columns: a REAL in an INTEGER column reaches a float field
// as the query's integer field holds it, a BIT of 2 an integer field as true; and so does a
// client over a provider over another such client.
TEST_F(DaoTest, AClientHoldsWhatAnOpenedQueryGivesWhateverItsFieldsAndProviders) {
    ExecSql("INSERT INTO tbl_periode (f_per_med_id, f_per_tekst, f_per_aktiv, f_per_areal) "
            "VALUES (7.5, '12', 2, 2.75)");
    query.SetSQL("SELECT f_per_id, f_per_med_id, f_per_tekst, f_per_aktiv, f_per_areal, f_per_periode_start, "
                 "f_per_med_id AS f_per_tekst FROM tbl_periode WHERE f_per_tekst = '12'");
    TDataSetProvider provider("prvPeriode");
    provider.DataSet = &query;
    TClientDataSet middle("cdsMellem");
    middle.SetProvider(&provider);
    TDataSetProvider overMiddle("prvMellem");
    overMiddle.DataSet = &middle;
    struct TClientCase {
        const char* name;
        TDataSetProvider* provider;
        std::vector<std::pair<TFieldType, const char*>> fields; // none: the columns' own
    };
    const std::vector<TClientCase> cases = {
        {"the columns' fields", &provider, {}},
        {"fields of other types",
         &provider,
         {{TFieldType::ftFloat, "f_per_med_id"},
          {TFieldType::ftInteger, "f_per_tekst"},
          {TFieldType::ftInteger, "f_per_aktiv"},
          {TFieldType::ftInteger, "f_per_areal"},
          {TFieldType::ftString, "f_per_periode_start"}}},
        {"over another client", &overMiddle, {}},
        {"over another client, fields of other types",
         &overMiddle,
         {{TFieldType::ftFloat, "f_per_med_id"}, {TFieldType::ftString, "f_per_aktiv"}}},
    };
    auto read = [](const TClientCase& c) {
        TClientDataSet cds("cdsPeriode");
        for (const auto& [type, name] : c.fields) {
            cds.AddFieldOfType(type, name, 30);
        }
        cds.SetProvider(c.provider);
        cds.Open();
        return RowTexts(cds);
    };
    for (const TClientCase& c : cases) {
        SCOPED_TRACE(c.name);
        query.AfterOpen = nullptr;
        middle.AfterOpen = nullptr;
        const std::vector<std::string> unopened = read(c);
        EXPECT_FALSE(query.Active());
        // A handler makes each provider open its dataset and copy what it holds.
        query.AfterOpen = [](TDataSet&) {};
        middle.AfterOpen = [](TDataSet&) {};
        const std::vector<std::string> throughOpen = read(c);
        EXPECT_EQ(unopened, throughOpen);
        EXPECT_EQ(unopened.size(), 1u);
    }
}

// While reads are kept, a client over a provider refreshed with nothing written keeps the
// records it holds; it shows every change since it read them: a write, whichever way it came,
// a change of its own taken back by its reconcile handler, and what its handler computes.
// A client over a provider of a query.
struct TClientOfQuery {
    TClientOfQuery(TDAOQuery& query, const std::string& sql) {
        query.SetSQL(sql);
        provider.DataSet = &query;
        cds.SetProvider(&provider);
    }
    TDataSetProvider provider{"prvPeriode"};
    TClientDataSet cds{"cdsPeriode"};
};

TEST_F(DaoTest, ARefreshedClientShowsEveryChangeSinceItsRead) {
    TClientOfQuery client(query, "SELECT f_per_id, f_per_tekst FROM tbl_periode WHERE f_per_id = 1");
    TDataSetProvider& provider = client.provider;
    TClientDataSet& cds = client.cds;
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
    std::string suffix;
    struct TChange {
        const char* what;
        std::function<void()> make;
        std::string shown; // f_per_tekst after the refresh
    };
    const std::vector<TChange> changes = {
        {"another program's write",
         [&] { other.Exec("UPDATE tbl_periode SET f_per_tekst = 'Anden' WHERE f_per_id = 1"); }, "Anden"},
        {"a write through the connection",
         [&] { ExecSql("UPDATE tbl_periode SET f_per_tekst = 'Egen' WHERE f_per_id = 1"); }, "Egen"},
        {"a change the reconcile handler merged, unwritten",
         [&] {
             provider.BeforeUpdateRecord = [](TDataSetProvider&, TDataSet&, TClientDataSet&, TUpdateKind,
                                              bool&) { throw EDatabaseError("afvist"); };
             cds.OnReconcileError = [](TClientDataSet&, EReconcileError&, TUpdateKind,
                                       TReconcileAction& action) { action = TReconcileAction::raMerge; };
             cds.Edit();
             cds.FieldByName("f_per_tekst").SetAsString("Ikke gemt");
             cds.Post();
             cds.ApplyUpdates(-1);
             EXPECT_EQ(cds.ChangeCount(), 0);
         },
         "Egen"},
        {"a field its handler computes from elsewhere",
         [&] {
             cds.Close();
             cds.AddFieldOfType(TFieldType::ftString, "beregnet", 20, TFieldKind::fkCalculated);
             cds.OnCalcFields = [&suffix](TDataSet& ds) {
                 ds.FieldByName("beregnet").SetAsString(ds.FieldByName("f_per_tekst").AsString() + suffix);
             };
             cds.Open();
             suffix = "!";
         },
         "Egen"},
    };
    TDAOKeptReads keep(&database);
    cds.Open();
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.what);
        const TRecord* held = cds.CurrentRecord();
        cds.Refresh();
        EXPECT_EQ(cds.CurrentRecord(), held) << "read again with nothing written";
        change.make();
        cds.Refresh();
        EXPECT_EQ(cds.FieldByName("f_per_tekst").AsString(), change.shown);
    }
    EXPECT_EQ(cds.FieldByName("beregnet").AsString(), "Egen!");
}

// While reads are kept, a client whose handler computes fields, refreshed with nothing written,
// keeps the records it holds and computes their fields again as a load of the same rows would:
// from what the handler reads now, a field the handler leaves alone empty again, the cursor kept
// on its record.
TEST_F(DaoTest, ARefreshedClientKeepsItsRecordsAndComputesTheirFieldsAgain) {
    TClientOfQuery client(query,
                          "SELECT f_per_id, f_per_tekst, f_per_areal FROM tbl_periode ORDER BY f_per_id");
    TClientDataSet& cds = client.cds;
    double factor = 2;
    int marked = 1;
    auto computing = [&](TClientDataSet& c) {
        c.AddFieldOfType(TFieldType::ftFloat, "gange", 0, TFieldKind::fkCalculated);
        c.AddFieldOfType(TFieldType::ftString, "maerke", 20, TFieldKind::fkInternalCalc);
        c.OnCalcFields = [&](TDataSet& ds) {
            const TField& area = ds.FieldByName("f_per_areal");
            ds.FieldByName("gange").SetAsFloat(area.IsNull() ? 0.0 : area.AsFloat() * factor);
            if (ds.FieldByName("f_per_id").AsInteger() == marked) {
                ds.FieldByName("maerke").SetAsString("x");
            }
        };
    };
    computing(cds);
    TAggregate& sum = cds.Aggregates.Add();
    sum.AggregateName = "agGange";
    sum.Expression = "SUM(gange)";
    sum.Active = true;
    cds.SetAggregatesActive(true);
    struct TShown {
        int id;
        double times;
        std::string mark;
        bool operator==(const TShown&) const = default;
    };
    auto shown = [&cds] {
        std::vector<TShown> out;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            out.push_back({static_cast<int>(cds.FieldByName("f_per_id").AsInteger()),
                           cds.FieldByName("gange").AsFloat(), cds.FieldByName("maerke").AsString()});
        }
        return out;
    };
    auto records = [&cds] {
        std::vector<const TRecord*> out;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            out.push_back(cds.CurrentRecord());
        }
        return out;
    };
    TDAOKeptReads keep(&database);
    cds.Open();
    ASSERT_EQ(shown(), (std::vector<TShown>{{1, 25, "x"}, {2, 0, ""}, {3, 6, ""}}));
    EXPECT_DOUBLE_EQ(sum.Value().AsFloat(), 31);
    const std::vector<const TRecord*> held = records();
    cds.Refresh();
    EXPECT_DOUBLE_EQ(sum.Value().AsFloat(), 31) << "nothing changed";
    factor = 10;
    marked = 3;
    cds.First();
    cds.Next();
    cds.Refresh();
    EXPECT_EQ(cds.FieldByName("f_per_id").AsInteger(), 2);
    EXPECT_EQ(records(), held) << "read again with nothing written";
    EXPECT_EQ(shown(), (std::vector<TShown>{{1, 125, ""}, {2, 0, ""}, {3, 30, "x"}}));
    EXPECT_DOUBLE_EQ(sum.Value().AsFloat(), 155) << "the sum of what was computed again";
    // The same rows read through a fresh client show the same.
    TClientDataSet fresh("cdsFrisk");
    fresh.SetProvider(&client.provider);
    computing(fresh);
    fresh.Open();
    EXPECT_EQ(fresh.FieldByName("maerke").AsString(), "");
    fresh.Last();
    EXPECT_EQ(fresh.FieldByName("maerke").AsString(), "x");
    EXPECT_DOUBLE_EQ(fresh.FieldByName("gange").AsFloat(), 30);
}

// While reads are kept, a query opened again reads the file only when something wrote to it
// since, whichever way the write came.
TEST_F(DaoTest, KeptReadsGiveWayToEveryWrite) {
    query.SetSQL("SELECT f_per_tekst FROM tbl_periode WHERE f_per_id = :id");
    auto text = [&](const Variant& id) {
        query.ParamByName("id").Value = id;
        query.Open();
        const std::string t = query.IsEmpty() ? "-" : query.FieldByName("f_per_tekst").AsString();
        query.Close();
        return t;
    };
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> writes = {
        {"another program", [&](const std::string& sql) { other.Exec(sql); }},
        {"Execute", [&](const std::string& sql) { database.Execute(sql); }},
        {"ExecSQL",
         [&](const std::string& sql) {
             TDAOQuery q;
             q.SetDatabase(&database);
             q.SetSQL(sql);
             q.ExecSQL();
         }},
        {"the connection itself", [&](const std::string& sql) { database.Connection().Exec(sql); }},
    };
    TDAOKeptReads keep(&database);
    int n = 0;
    for (const auto& [how, write] : writes) {
        SCOPED_TRACE(how);
        EXPECT_NE(text(Variant::Int(1)), "Ny " + std::to_string(n + 1));
        write("UPDATE tbl_periode SET f_per_tekst = 'Ny " + std::to_string(++n) + "' WHERE f_per_id = 1");
        EXPECT_EQ(text(Variant::Int(1)), "Ny " + std::to_string(n));
    }
    // Other values are other reads.
    EXPECT_EQ(text(Variant::Int(2)), "Anden 'år'");
    EXPECT_EQ(text(Variant()), "-");
    EXPECT_EQ(text(Variant::Int(1)), "Ny 4");
}

// Writes that changed no value leave the kept reads standing, unless another program wrote
// in between.
TEST_F(DaoTest, KeptReadsStandAfterWritesThatChangedNothingButNotAfterAnotherProgramsWrite) {
    query.SetSQL("SELECT f_per_tekst FROM tbl_periode WHERE f_per_id = 1");
    auto text = [&] {
        query.Open();
        const std::string t = query.FieldByName("f_per_tekst").AsString();
        query.Close();
        return t;
    };
    auto sameValue = [&] {
        TDAOQuery update;
        update.SetDatabase(&database);
        update.SetSQL("UPDATE tbl_periode SET f_per_tekst = f_per_tekst WHERE f_per_id = 1");
        update.ExecSQL();
    };
    TDAOKeptReads keep(&database);
    EXPECT_EQ(text(), "Første");
    TDatabaseChangeStamp before = database.ChangeStamp();
    sameValue();
    const auto now = database.WritesChangedNothingSince(before);
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(*now, database.ChangeStamp());

    before = database.ChangeStamp();
    sameValue();
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
    other.Exec("UPDATE tbl_periode SET f_per_tekst = 'Ændret' WHERE f_per_id = 1");
    EXPECT_FALSE(database.WritesChangedNothingSince(before).has_value());
    EXPECT_EQ(text(), "Ændret");
}

// The counts of a stamp start afresh with each opening: a stamp of an earlier opening, of this
// file or another, never equals one of the file opened again.
TEST_F(DaoTest, AFileOpenedAgainHasAnotherChangeStamp) {
    const TDatabaseChangeStamp first = database.ChangeStamp();
    EXPECT_EQ(database.ChangeStamp(), first);
    database.Close();
    database.Open();
    EXPECT_NE(database.ChangeStamp(), first);
}

// What is kept is what was read: a query that gives another answer every time gives the first
// while reads are kept, and a text that writes runs every time.
TEST_F(DaoTest, KeptReadsAreReadOnceAndWritesAlwaysRun) {
    auto first = [&](const std::string& sql) {
        query.SetSQL(sql);
        query.Open();
        const Variant v = query.Fields(0).Value();
        query.Close();
        return v.AsString();
    };
    const std::string random = "SELECT hex(randomblob(8)) AS r FROM tbl_periode WHERE f_per_id = 1";
    EXPECT_NE(first(random), first(random));
    {
        TDAOKeptReads keep(&database);
        EXPECT_EQ(first(random), first(random));
        const std::string insert = "INSERT INTO tbl_periode (f_per_tekst) VALUES ('x') RETURNING f_per_id";
        EXPECT_NE(first(insert), first(insert));
        const std::string kept = first(random);
        database.StartTransaction();
        database.Commit();
        EXPECT_EQ(first(random), kept) << "a transaction that wrote nothing changed nothing";

        // A change of structure is not counted as a change of rows, and is read all the same.
        query.SetSQL("SELECT * FROM tbl_periode WHERE f_per_id = 1");
        query.Open();
        query.Close();
        database.Execute("ALTER TABLE tbl_periode ADD COLUMN f_per_ny INTEGER");
        query.Open();
        EXPECT_NE(query.FindField("f_per_ny"), nullptr);
        query.Close();
        TDAOQuery alter;
        alter.SetDatabase(&database);
        alter.SetSQL("ALTER TABLE tbl_periode ADD COLUMN f_per_nyere INTEGER");
        alter.ExecSQL();
        query.Open();
        EXPECT_NE(query.FindField("f_per_nyere"), nullptr);
        query.Close();
    }
    EXPECT_NE(first(random), first(random)) << "read afresh once the keeping ends";
    std::string kept;
    {
        TDAOKeptReads keep(&database);
        kept = first(random);
    }
    {
        TDAOKeptReads keep(&database);
        EXPECT_EQ(first(random), kept) << "a later keeping, nothing written in between";
        database.Execute("UPDATE tbl_periode SET f_per_tekst = f_per_tekst WHERE f_per_id = 1");
        EXPECT_NE(first(random), kept) << "written in between";
    }
}

// A read of one table stands after row changes made through the connection to other tables, and
// gives way to every change of its own table, to a change that is not told row by row and to
// another program's write.
TEST_F(DaoTest, KeptReadsStandAfterTheConnectionsChangesToOtherTablesOnly) {
    database.Execute(
        "CREATE TABLE tbl_andet (id INTEGER PRIMARY KEY, v INTEGER); INSERT INTO tbl_andet VALUES "
        "(1, 1), (2, 2); CREATE TABLE tbl_log (t TEXT); CREATE TRIGGER trg_log AFTER INSERT ON "
        "tbl_log BEGIN UPDATE tbl_periode SET f_per_areal = 1 WHERE f_per_id = 3; END;");
    // Another answer at every read: the same one only when it was kept.
    query.SetSQL("SELECT hex(randomblob(8)) AS r FROM tbl_periode WHERE f_per_id = 1");
    auto read = [&] {
        query.Open();
        const std::string r = query.Fields(0).AsString();
        query.Close();
        return r;
    };
    SqliteDatabase other(file, SqliteOpenMode::ExistingOnly, 1000);
    struct TCase {
        const char* write;
        std::function<void()> run;
        bool stands;
    };
    const TCase cases[] = {
        {"another table's row, a query", [&] { ExecSql("UPDATE tbl_andet SET v = v + 1 WHERE id = 1"); },
         true},
        {"another table's row, the connection",
         [&] { database.Connection().Exec("INSERT INTO tbl_andet (v) VALUES (3)"); }, true},
        {"another table's rows in a transaction",
         [&] {
             database.StartTransaction();
             ExecSql("UPDATE tbl_andet SET v = v * 2");
             ExecSql("DELETE FROM tbl_andet WHERE id = 2");
             database.Commit();
         },
         true},
        {"another row of the table",
         [&] { ExecSql("UPDATE tbl_periode SET f_per_areal = 2 WHERE f_per_id = 2"); }, false},
        {"the table, by a trigger of another", [&] { ExecSql("INSERT INTO tbl_log VALUES ('x')"); }, false},
        {"every row of another table at once", [&] { ExecSql("DELETE FROM tbl_andet"); }, false},
        {"another table, by another program", [&] { other.Exec("INSERT INTO tbl_andet (v) VALUES (4)"); },
         false},
    };
    TDAOKeptReads keep(&database);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.write);
        const std::string before = read();
        ASSERT_EQ(read(), before) << "kept";
        c.run();
        EXPECT_EQ(read() == before, c.stands);
    }
}

// Kept reads never show a change that was undone, nor miss one made to a view's table.
TEST_F(DaoTest, KeptReadsGiveWayToAChangeUndoneAndToAViewsTable) {
    database.Execute("CREATE VIEW v_periode AS SELECT f_per_id, f_per_tekst FROM tbl_periode");
    auto text = [&](const std::string& from) {
        query.SetSQL("SELECT f_per_tekst FROM " + from + " WHERE f_per_id = 1");
        query.Open();
        const std::string t = query.Fields(0).AsString();
        query.Close();
        return t;
    };
    TDAOKeptReads keep(&database);
    EXPECT_EQ(text("tbl_periode"), "Første");
    database.StartTransaction();
    ExecSql("UPDATE tbl_periode SET f_per_tekst = 'Fortrudt' WHERE f_per_id = 1");
    EXPECT_EQ(text("tbl_periode"), "Fortrudt");
    database.Rollback();
    EXPECT_EQ(text("tbl_periode"), "Første");

    EXPECT_EQ(text("v_periode"), "Første");
    ExecSql("UPDATE tbl_periode SET f_per_tekst = 'Gennem visningen' WHERE f_per_id = 1");
    EXPECT_EQ(text("v_periode"), "Gennem visningen");
}

class EngineTest : public ::testing::Test {
protected:
    void MakeDatabase() {
        SqliteDatabase db(file, SqliteOpenMode::Create, 1000);
        db.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, navn TEXT); CREATE INDEX ix_navn ON "
                "t(navn);");
        db.Exec("BEGIN");
        SqliteStatement ins(db, "INSERT INTO t (navn) VALUES (?)");
        for (int i = 0; i < 3000; ++i) {
            ins.BindText(1, "navn nummer " + std::to_string(i) + std::string(40, 'z'));
            ins.Step();
            ins.Reset();
        }
        db.Exec("COMMIT; DELETE FROM t WHERE id > 2000 OR id = 1000; PRAGMA user_version = 13;");
    }
    int64_t Scalar(const std::string& sql) {
        SqliteDatabase db(file, SqliteOpenMode::ReadOnly, 1000);
        SqliteStatement st(db, sql);
        st.Step();
        return st.ColumnInt64(0);
    }
    // Zeroes the index's root page: the table stays readable, the file fails the check.
    void DamageIndex() { ZeroRootPage("ix_navn"); }
    void ZeroRootPage(const std::string& name) {
        const int64_t root = Scalar("SELECT rootpage FROM sqlite_master WHERE name = '" + name + "'");
        const int64_t pageSize = Scalar("PRAGMA page_size");
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((root - 1) * pageSize);
        const std::string zeros(static_cast<std::size_t>(pageSize), '\0');
        f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    kvtest::TempFolder dir{"kv_dao_engine_"};
    fs::path file = dir / "Ev_NORM.MDB";
    TDAODBEngine engine;
};

TEST_F(EngineTest, CompactShrinksTheFileAndKeepsEveryRow) {
    MakeDatabase();
    const auto before = fs::file_size(file);
    std::ofstream(fs::path(file).concat("-journal")) << "stale";
    engine.CompactDatabase(file, file);
    EXPECT_LT(fs::file_size(file), before);
    EXPECT_FALSE(fs::exists(fs::path(file).concat("-journal")));
    EXPECT_EQ(Scalar("SELECT count(*) FROM t"), 1999);
    EXPECT_EQ(Scalar("SELECT seq FROM sqlite_sequence WHERE name = 't'"), 3000);
    EXPECT_THROW(engine.CompactDatabase(dir / "mangler.mdb", dir / "ud.mdb"), EDAOError);
    EXPECT_FALSE(fs::exists(dir / "ud.mdb"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(EngineTest, RepairLeavesASoundFileAloneAndRebuildsADamagedOne) {
    MakeDatabase();
    const auto stamp = fs::last_write_time(file);
    EXPECT_EQ(engine.RepairDatabase(file), RepairOutcome::Sound);
    EXPECT_EQ(fs::last_write_time(file), stamp);

    DamageIndex();
    EXPECT_NE(engine.IntegrityReport(file), "ok");
    EXPECT_EQ(engine.RepairDatabase(file), RepairOutcome::Rebuilt);
    EXPECT_EQ(engine.IntegrityReport(file), "ok");
    EXPECT_EQ(Scalar("SELECT count(*) FROM t"), 1999);
    EXPECT_EQ(Scalar("SELECT count(*) FROM t INDEXED BY ix_navn WHERE navn > ''"), 1999);
    EXPECT_EQ(Scalar("PRAGMA user_version"), 13);
    // The next key after the deleted highest one is still new.
    {
        SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
        db.Exec("INSERT INTO t (navn) VALUES ('ny')");
        EXPECT_EQ(db.LastInsertRowid(), 3001);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(EngineTest, ATableThatCannotBeReadLeavesTheFileAsItWas) {
    MakeDatabase();
    ZeroRootPage("t");
    std::ifstream before(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(before), {});
    try {
        engine.RepairDatabase(file);
        FAIL() << "a table with a lost page was rebuilt";
    } catch (const EDAOError& e) {
        EXPECT_NE(std::string(e.what()).find("kan ikke repareres"), std::string::npos) << e.what();
    }
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(EngineTest, AFileThatCannotBeReadIsLeftAsItWas) {
    const std::string junk(8192, 'x');
    std::ofstream(file, std::ios::binary) << junk;
    EXPECT_THROW(engine.RepairDatabase(file), EDAOError);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), junk);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(EngineTest, AReadOnlyFileIsNeitherCompactedNorRebuiltInPlace) {
    MakeDatabase();
    const std::string refused = "Databasen " + file.string() + " er skrivebeskyttet og kan ikke erstattes";
    const struct {
        const char* what;
        bool damaged;
        std::function<void()> operation;
    } cases[] = {{"compact", false, [&] { engine.CompactDatabase(file, file); }},
                 {"repair", true, [&] { engine.RepairDatabase(file); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        if (c.damaged)
            DamageIndex();
        std::ifstream before(file, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(before), {});
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        try {
            c.operation();
            ADD_FAILURE() << "a read-only file was replaced";
        } catch (const EDAOError& e) {
            EXPECT_EQ(e.what(), refused);
        }
        std::ifstream after(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    }
}

} // namespace
} // namespace kv
