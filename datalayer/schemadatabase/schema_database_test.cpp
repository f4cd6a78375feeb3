// Empty databases of every kind open through the SQLite3 ODBC driver with their tables, columns and version
// rows.
#include "datalayer/schemadatabase/schema_database.h"

#include "platform/dynamic_library.h"
#include "testing/temp_folder.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

// The few driver-manager entries the test needs, bound by name; libodbc is never linked.
class TOdbc {
public:
    // Opens the driver manager at run time and fills the pointers below. The decltype expressions
    // take just the types from the ODBC headers and are not evaluated, so they create no reference
    // for the linker. False leaves the reason in error, and the tests stop there through
    // ASSERT_TRUE.
    bool Load(std::string& error) {
        lib_ = TDynamicLibrary::Open("libodbc.so.2", error);
        if (!lib_)
            return false;
        AllocHandle = lib_->Bind<decltype(&::SQLAllocHandle)>("SQLAllocHandle");
        FreeHandle = lib_->Bind<decltype(&::SQLFreeHandle)>("SQLFreeHandle");
        SetEnvAttr = lib_->Bind<decltype(&::SQLSetEnvAttr)>("SQLSetEnvAttr");
        DriverConnect = lib_->Bind<decltype(&::SQLDriverConnect)>("SQLDriverConnect");
        Disconnect = lib_->Bind<decltype(&::SQLDisconnect)>("SQLDisconnect");
        ExecDirect = lib_->Bind<decltype(&::SQLExecDirect)>("SQLExecDirect");
        NumResultCols = lib_->Bind<decltype(&::SQLNumResultCols)>("SQLNumResultCols");
        DescribeCol = lib_->Bind<decltype(&::SQLDescribeCol)>("SQLDescribeCol");
        Fetch = lib_->Bind<decltype(&::SQLFetch)>("SQLFetch");
        GetData = lib_->Bind<decltype(&::SQLGetData)>("SQLGetData");
        FreeStmt = lib_->Bind<decltype(&::SQLFreeStmt)>("SQLFreeStmt");
        Tables = lib_->Bind<decltype(&::SQLTables)>("SQLTables");
        GetDiagRec = lib_->Bind<decltype(&::SQLGetDiagRec)>("SQLGetDiagRec");
        // One check of the whole set here lets TConnection call the pointers without testing them
        // again.
        bool all = AllocHandle && FreeHandle && SetEnvAttr && DriverConnect && Disconnect && ExecDirect &&
                   NumResultCols && DescribeCol && Fetch && GetData && FreeStmt && Tables && GetDiagRec;
        if (!all)
            error = "libodbc.so.2 lacks an entry";
        return all;
    }

    // Null until Load has run, and valid as long as lib_ keeps the library open.
    decltype(&::SQLAllocHandle) AllocHandle = nullptr;
    decltype(&::SQLFreeHandle) FreeHandle = nullptr;
    decltype(&::SQLSetEnvAttr) SetEnvAttr = nullptr;
    decltype(&::SQLDriverConnect) DriverConnect = nullptr;
    decltype(&::SQLDisconnect) Disconnect = nullptr;
    decltype(&::SQLExecDirect) ExecDirect = nullptr;
    decltype(&::SQLNumResultCols) NumResultCols = nullptr;
    decltype(&::SQLDescribeCol) DescribeCol = nullptr;
    decltype(&::SQLFetch) Fetch = nullptr;
    decltype(&::SQLGetData) GetData = nullptr;
    decltype(&::SQLFreeStmt) FreeStmt = nullptr;
    decltype(&::SQLTables) Tables = nullptr;
    decltype(&::SQLGetDiagRec) GetDiagRec = nullptr;

private:
    // Owns the loaded library. Destroying it while a TConnection still exists would leave that
    // destructor calling into unloaded code, so the tests declare the TOdbc before the connection.
    std::unique_ptr<TDynamicLibrary> lib_;
};

// Success with info, such as a truncated text, counts as success. SQL_NO_DATA does not, which is
// what ends the fetch loops below.
bool Ok(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// One connection to a database file through the SQLite3 driver.
class TConnection {
public:
    // Connects at once and throws nothing on failure: the outcome is read through Connected and
    // Error. The order is fixed by ODBC: environment, its version, then the connection handle
    // allocated from it.
    TConnection(TOdbc& odbc, const fs::path& file) : odbc_(odbc) {
        odbc_.AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        // ODBC passes this integer attribute in the pointer argument itself, hence the cast; no
        // memory is pointed to. The driver manager refuses a connection handle until the version
        // is set.
        odbc_.SetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        odbc_.AllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        // NoCreat=1 keeps the driver from creating a missing file, so a wrong path shows as a
        // failed connection and not as an empty database.
        std::string cs = "DRIVER=SQLite3;Database=" + file.string() + ";NoCreat=1";
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        // SQL_NTS says the string is zero terminated, and NOPROMPT keeps the driver from opening a
        // dialog in a test run.
        connected_ = Ok(odbc_.DriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                            out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT));
        if (!connected_)
            error_ = Diagnostics(SQL_HANDLE_DBC, dbc_);
    }
    // Releases in the reverse order of the constructor: a connection handle cannot be freed while
    // connected, nor an environment while it still has a connection handle. After a failed connect
    // there is nothing to disconnect, but both handles are still freed.
    ~TConnection() {
        if (connected_)
            odbc_.Disconnect(dbc_);
        odbc_.FreeHandle(SQL_HANDLE_DBC, dbc_);
        odbc_.FreeHandle(SQL_HANDLE_ENV, env_);
    }
    bool Connected() const { return connected_; }
    const std::string& Error() const { return error_; }

    // The column names of "select * from <table>", in result order; empty with error_ set on failure.
    std::vector<std::string> SelectColumns(const std::string& table) {
        std::vector<std::string> cols;
        // One handle per query, freed on the success and the failure path alike at the end of the
        // method.
        SQLHANDLE st = Statement();
        std::string sql = "select * from " + table;
        if (!Ok(odbc_.ExecDirect(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
            // The diagnostics belong to the statement handle and must be read before it is freed.
            error_ = Diagnostics(SQL_HANDLE_STMT, st);
        } else {
            SQLSMALLINT n = 0;
            odbc_.NumResultCols(st, &n);
            // ODBC counts result columns from 1. No row is fetched: the description of the result
            // is enough, so empty tables work as well.
            for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
                SQLCHAR name[256];
                SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
                SQLULEN size = 0;
                odbc_.DescribeCol(st, i, name, sizeof name, &len, &type, &size, &digits, &nullable);
                cols.emplace_back(reinterpret_cast<char*>(name));
            }
        }
        odbc_.FreeHandle(SQL_HANDLE_STMT, st);
        return cols;
    }

    // The first column of every row of a query, as text.
    std::vector<std::string> Values(const std::string& sql) {
        std::vector<std::string> out;
        SQLHANDLE st = Statement();
        // ExecDirect takes a pointer to non-const characters, so the const query is copied first.
        std::string text = sql;
        if (Ok(odbc_.ExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
            while (Ok(odbc_.Fetch(st))) {
                char buf[256];
                SQLLEN ind = 0;
                // Asking for SQL_C_CHAR makes the driver convert, so an integer column holding 19
                // arrives as "19" and can be compared with the expected texts.
                odbc_.GetData(st, 1, SQL_C_CHAR, buf, sizeof buf, &ind);
                // A database NULL is reported through ind and not in buf, which is why it gets a
                // text of its own.
                out.emplace_back(ind == SQL_NULL_DATA ? "NULL" : buf);
            }
        } else {
            error_ = Diagnostics(SQL_HANDLE_STMT, st);
        }
        odbc_.FreeHandle(SQL_HANDLE_STMT, st);
        return out;
    }

    // The names of the user tables, as the driver reports them.
    std::set<std::string> TableNames() {
        std::set<std::string> out;
        SQLHANDLE st = Statement();
        // The type filter leaves views and system tables out of the result.
        SQLCHAR type[] = "TABLE";
        if (Ok(odbc_.Tables(st, nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS))) {
            while (Ok(odbc_.Fetch(st))) {
                char buf[256];
                SQLLEN ind = 0;
                // Column 3 of the SQLTables result is the table name; 1 and 2 are catalogue and
                // schema.
                odbc_.GetData(st, 3, SQL_C_CHAR, buf, sizeof buf, &ind);
                // A set, because the tests compare which tables exist and not the order the driver
                // lists them in.
                out.insert(buf);
            }
        }
        odbc_.FreeHandle(SQL_HANDLE_STMT, st);
        return out;
    }

private:
    // The caller frees the handle. If allocation fails it stays null, and the calls made with it
    // report failure.
    SQLHANDLE Statement() {
        SQLHANDLE st = SQL_NULL_HANDLE;
        odbc_.AllocHandle(SQL_HANDLE_STMT, dbc_, &st);
        return st;
    }
    // Takes the first diagnostic record, usually the one that tells the cause, and gives "state:
    // message". The handle must still be allocated, and no other call may have been made on it in
    // between, since that would replace its records.
    std::string Diagnostics(SQLSMALLINT type, SQLHANDLE h) {
        // An SQLSTATE is five characters, plus the terminator.
        SQLCHAR state[6], msg[512];
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (Ok(odbc_.GetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len)))
            return std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(msg);
        return "no diagnostics";
    }

    TOdbc& odbc_;
    SQLHANDLE env_ = SQL_NULL_HANDLE;
    SQLHANDLE dbc_ = SQL_NULL_HANDLE;
    bool connected_ = false;
    // The latest failure; a later success does not clear it.
    std::string error_;
};

// Googletest constructs the fixture anew for each test, so a file made in one test cannot be in
// the way of another.
class SchemaDatabase : public ::testing::Test {
protected:
    kvtest::TempFolder temp_{"kvschema_test_"};
    // Initialised from temp_, so it must stay declared after it.
    const fs::path dir_ = temp_.Path();
};

// Makes each kind in generation 6 and reads it back through ODBC, so the check does not rest on
// the SQLite wrapper that wrote the file. The expected tables and columns come from the catalogue,
// the expected versions from the map below.
TEST_F(SchemaDatabase, EveryKindOpensInTheOdbcDriverWithItsTablesAndColumns) {
    TOdbc odbc;
    std::string error;
    ASSERT_TRUE(odbc.Load(error)) << error;
    // Kind name to a query and the one value it must give, as text. The where clauses narrow the
    // parameter and version tables to a single row.
    const std::map<std::string, std::pair<std::string, std::string>> versions = {
        {"menudb", {"select VER_ADMVERSION from MENUDB_VERSION", "2"}},
        {"opsdb", {"select VER_BRUGERVERSION from OPSDB_VERSION where VER_FAG = -1", "4"}},
        {"m_norm", {"select STV_STRUKVERS from M_STRUKVERS", "9"}},
        {"markdb", {"select AED_STRUKTUR_VERS from M_ADMEJDDATA", "19"}},
        {"impexp", {"select AED_STRUKTUR_VERS from M_ADMEJDDATA", "19"}},
        {"wmt_fra", {"select DKRAVN_I_VAL from KO_RAVN_PARAMETER where DKRAVN_KODE = 0", "5"}},
        {"wmt_til", {"select DKKV3_I_VAL from KO_KV3_PARAMETER where DKKV3_KODE = 0", "14"}},
        {"pocksync", {"select AED_STRUKTUR_VERS from M_ADMEJDDATA", "19"}},
    };
    // A kind added to the catalogue without an entry here stops the test at this point, before
    // versions.at would throw.
    ASSERT_EQ(DatabaseKinds().size(), versions.size());
    for (const auto& kind : DatabaseKinds()) {
        SCOPED_TRACE(kind.Name);
        fs::path file = dir_ / (std::string(kind.Name) + ".mdb");
        ASSERT_TRUE(CreateSchemaDatabase(kind, TSchemaGeneration::Gen6, file, error)) << error;
        TConnection conn(odbc, file);
        ASSERT_TRUE(conn.Connected()) << conn.Error();
        std::set<std::string> expected;
        for (ODBCTableNo t : DatabaseTables(kind, TSchemaGeneration::Gen6)) {
            const TTableLayout* l = FindTableLayout(TSchemaGeneration::Gen6, t);
            expected.insert(l->Name);
            std::vector<std::string> want;
            for (const auto& c : l->Columns)
                want.emplace_back(c.Name);
            // Comparing vectors covers the order and the number of columns as well as their names.
            // A failed select gives an empty list and so fails here too.
            EXPECT_EQ(conn.SelectColumns(l->Name), want) << l->Name << " " << conn.Error();
        }
        // Two empty sets would be equal in the next check, so the catalogue must first yield some
        // table.
        EXPECT_FALSE(expected.empty());
        // Equality catches a surplus table as well as a missing one.
        EXPECT_EQ(conn.TableNames(), expected);
        const auto& [query, value] = versions.at(kind.Name);
        // Expects exactly one row: a second version row, or none, fails just as a wrong number
        // does.
        EXPECT_EQ(conn.Values(query), std::vector<std::string>{value}) << conn.Error();
    }
}

// Each generation's databases carry the structure version of that generation, or none is made.
TEST_F(SchemaDatabase, StructureVersionsBelongToTheGeneration) {
    TOdbc odbc;
    std::string error;
    ASSERT_TRUE(odbc.Load(error)) << error;
    const char* const property = "select AED_STRUKTUR_VERS from M_ADMEJDDATA";
    const char* const norm = "select STV_STRUKVERS from M_STRUKVERS";
    const char* const ravn = "select DKKV3_I_VAL from KO_KV3_PARAMETER where DKKV3_KODE = 0";
    const struct {
        const char* kind;
        TSchemaGeneration gen;
        const char* query;
        const char* version; // nullptr: refused
    } cases[] = {
        {"markdb", TSchemaGeneration::Gen1, property, "16"},
        {"markdb", TSchemaGeneration::Gen2, property, "17"},
        {"impexp", TSchemaGeneration::Gen3, property, "18"},
        {"markdb", TSchemaGeneration::Gen4, property, "18"},
        {"markdb", TSchemaGeneration::Gen5, property, nullptr},
        {"m_norm", TSchemaGeneration::Gen1, norm, "7"},
        {"m_norm", TSchemaGeneration::Gen2, norm, "8"},
        {"m_norm", TSchemaGeneration::Gen4, norm, "8"},
        {"m_norm", TSchemaGeneration::Gen5, norm, nullptr},
        {"wmt_til", TSchemaGeneration::Gen2, ravn, "9"},
        {"wmt_til", TSchemaGeneration::Gen3, ravn, "11"},
        {"wmt_til", TSchemaGeneration::Gen4, ravn, "14"},
        {"wmt_fra", TSchemaGeneration::Gen4, "select DKRAVN_I_VAL from KO_RAVN_PARAMETER", "5"},
        {"menudb", TSchemaGeneration::Gen3, "select VER_ADMVERSION from MENUDB_VERSION", "2"},
        {"opsdb", TSchemaGeneration::Gen3, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const int g = static_cast<int>(c.gen);
        SCOPED_TRACE(std::string(c.kind) + " generation " + std::to_string(g));
        // The generation is part of the name because a kind occurs several times in the cases;
        // with one name for them all, the second "markdb" would be refused as already existing.
        const fs::path file = dir_ / (std::string(c.kind) + std::to_string(g) + ".mdb");
        // The string is shared by the cases, and a successful creation does not clear it.
        error.clear();
        const bool made = CreateSchemaDatabase(*FindDatabaseKind(c.kind), c.gen, file, error);
        // A refused case ends here, since there is no file to connect to. For example, "markdb" in
        // generation 5 must give the message ending in "markdb i generation 5".
        if (c.version == nullptr) {
            EXPECT_FALSE(made);
            // The full text is compared to show that the version lookup refused, and not a later
            // step such as opening the file.
            EXPECT_EQ(error, "kataloget giver ingen strukturversion af " + std::string(c.kind) +
                                 " i generation " + std::to_string(g));
            EXPECT_FALSE(fs::exists(file));
            continue;
        }
        ASSERT_TRUE(made) << error;
        TConnection conn(odbc, file);
        ASSERT_TRUE(conn.Connected()) << conn.Error();
        EXPECT_EQ(conn.Values(c.query), std::vector<std::string>{c.version}) << conn.Error();
    }
    // Generations without the version table make databases without a version row.
    const fs::path old = dir_ / "menudb1.mdb";
    // Here the catalogue returns an empty list of version rows, which is a success, unlike the
    // missing list of the refused cases above.
    ASSERT_TRUE(CreateSchemaDatabase(*FindDatabaseKind("menudb"), TSchemaGeneration::Gen1, old, error))
        << error;
    TConnection conn(odbc, old);
    EXPECT_FALSE(conn.TableNames().count("MENUDB_VERSION"));
}

// Checks the division of tables between the kinds against names written out here, without creating
// a database. The two small kinds are compared in full, the larger ones by tables that must or
// must not be there.
TEST_F(SchemaDatabase, KindsHoldTheirDatabasesTables) {
    // Collects into a set, so the order of the catalogue does not matter to the comparisons.
    auto tables = [](const char* kind) {
        std::set<ODBCTableNo> out;
        for (ODBCTableNo t : DatabaseTables(*FindDatabaseKind(kind), TSchemaGeneration::Gen6))
            out.insert(t);
        return out;
    };
    EXPECT_EQ(tables("menudb"), (std::set<ODBCTableNo>{MENUDB_SYSTEM, MENUDB_VERSION, MENUDB_POSTNR,
                                                       MENUDB_MEDLEM, MENUDB_ADGANG}));
    EXPECT_EQ(tables("opsdb"), (std::set<ODBCTableNo>{OPSDB_BRUGER, OPSDB_OPSAET, OPSDB_VERSION,
                                                      OSODB_OPSSORT, OSODB_OPSSORTADMIN}));
    auto norm = tables("m_norm");
    auto mark = tables("markdb");
    auto exchange = tables("impexp");
    auto source = tables("wmt_fra");
    auto target = tables("wmt_til");
    EXPECT_TRUE(norm.count(M_STRUKVERS) && norm.count(M_NORMSAET) && norm.count(M_DIREKTORATART));
    EXPECT_FALSE(norm.count(M_SORTSINDEKS)); // generation 6 lacks it
    EXPECT_TRUE(mark.count(M_MARKAFGR) && mark.count(M_ADMEJDDATA) && mark.count(M_STDAFGR));
    EXPECT_FALSE(mark.count(M_STRUKVERS) || mark.count(M_NORMSAET) || mark.count(MENUDB_TRANSPORT));
    // The exchange kind has the transport table in addition to field tables, while "markdb" must
    // lack it.
    EXPECT_TRUE(exchange.count(MENUDB_TRANSPORT) && exchange.count(M_MARKAFGR));
    EXPECT_TRUE(source.count(AAD_DELOPLAND) && source.count(KO_RAVN_PARAMETER) &&
                source.count(NT_NORM_NFJERNET));
    EXPECT_TRUE(target.count(AAD_EJENDOM) && target.count(KO_KV3_PARAMETER) && target.count(LK_EJENDOM));
    // The two databases must share no table; the loop after this one adds that none is left out.
    for (ODBCTableNo t : source)
        EXPECT_FALSE(target.count(t)) << ODBCTableNames[t];
    // Every table of the RAVN family lives in exactly one of its two databases.
    for (int t = LK_FIRSTWMT; t <= KO_LASTWMT; ++t)
        if (FindTableLayout(TSchemaGeneration::Gen6, ODBCTableNo(t))) {
            // Each count is 0 or 1, so a sum of 0 means the table is in neither database and 2
            // that it is in both. Numbers without a layout in generation 6 are skipped.
            EXPECT_EQ(source.count(ODBCTableNo(t)) + target.count(ODBCTableNo(t)), 1u) << ODBCTableNames[t];
        }
}

// Covers two failures: a target that exists already, and a folder that does not exist.
TEST_F(SchemaDatabase, RefusesAnExistingFileAndLeavesNothingOnFailure) {
    std::string error;
    fs::path file = dir_ / "m_norm.mdb";
    // The stream is a temporary, closed at the end of this statement, so the four bytes are on
    // disk before the call.
    std::ofstream(file) << "keep";
    EXPECT_FALSE(CreateSchemaDatabase(*FindDatabaseKind("m_norm"), TSchemaGeneration::Gen6, file, error));
    EXPECT_NE(error.find("findes allerede"), std::string::npos) << error;
    // Still the length of "keep": the refusal came before anything was written.
    EXPECT_EQ(fs::file_size(file), 4u);
    fs::path missingFolder = dir_ / "no" / "such" / "menudb.mdb";
    EXPECT_FALSE(
        CreateSchemaDatabase(*FindDatabaseKind("menudb"), TSchemaGeneration::Gen6, missingFolder, error));
    // SQLite cannot create a file in a missing folder, and the function must not create the folder
    // to make it work.
    EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
}

TEST_F(SchemaDatabase, OlderGenerationsUseTheirOwnColumns) {
    TOdbc odbc;
    std::string error;
    ASSERT_TRUE(odbc.Load(error)) << error;
    fs::path file = dir_ / "wmt_til.mdb";
    ASSERT_TRUE(CreateSchemaDatabase(*FindDatabaseKind("wmt_til"), TSchemaGeneration::Gen3, file, error))
        << error;
    TConnection conn(odbc, file);
    ASSERT_TRUE(conn.Connected()) << conn.Error();
    // The columns are written out here and not taken from the catalogue, so this also checks the
    // generation 3 layout itself.
    EXPECT_EQ(conn.SelectColumns("AAD_ADMEJENDOM"),
              (std::vector<std::string>{"DAADE_EJDID", "DAADE_AAR", "DAADE_INDIKATOR"}));
    // Old layouts are read through the current tables; they are never tables of their own.
    EXPECT_FALSE(conn.TableNames().count("AAD_EJENDOM_V1"));
}

// Checks sample lines of the listing literally, tabs included, then the number of lines as a
// whole.
TEST(SchemaListing, OneLinePerColumnWithNumberNameSizeOffsetAndType) {
    std::ostringstream out;
    WriteGenerationListing(TSchemaGeneration::Gen2, out);
    std::string text = out.str();
    // Searching backwards from position 0 can match only there, so this tests that the text starts
    // with the line.
    EXPECT_EQ(text.rfind("0\tM_STDBEHANDLING\t312\tSBH_STDPLANREF\t0\tchar(18)\n", 0), 0u);
    // The leading newline ties the match to the start of a line; without it "0\t" would also match
    // the end of a number such as 10.
    EXPECT_NE(text.find("\n0\tM_STDBEHANDLING\t312\tSBH_KOMMENTAR\t56\tchar(254)\n"), std::string::npos);
    EXPECT_NE(text.find("\n71\tM_STRUKVERS\t4\tSTV_STRUKVERS\t0\tinteger\n"), std::string::npos);
    EXPECT_NE(text.find("\n23\tM_BIMAAL\t768\tBIM_KOMMENTAR\t64\tmemo(700)\n"), std::string::npos);
    EXPECT_EQ(text.find("M_DIREKTORATART"), std::string::npos); // not in generation 2
    size_t columns = 0;
    for (ODBCTableNo t : GenerationTables(TSchemaGeneration::Gen2))
        columns += FindTableLayout(TSchemaGeneration::Gen2, t)->Columns.size();
    // Each line ends in a newline, so counting newlines counts lines; a column left out or printed
    // twice changes the total.
    EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), columns);
}

} // namespace
} // namespace kv
