// Which connect strings the layer opens itself, and the file, NoCreat and Timeout it reads.
#include "datalayer/odbc/sqlite_connect_target.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv {
namespace {

// Checks which connect strings SQLiteConnectTarget claims and what it reads out of them, then the
// switch that sends SQLite through the driver all the same. The answer has two levels: no target
// means the string is not one the layer opens itself, while a target with a text in Error means
// the string is such a one but its file is refused. The tests therefore assert the target before
// they look into it. The last test changes the process environment and puts it back.
TEST(SQLiteConnectTarget, OnlyTheSQLite3DriverWithoutADataSource) {
    for (const char* other :
         {"DSN=markdb", "DRIVER=SQLite3;DSN=markdb;Database=/x.mdb", "FILEDSN=/etc/x.dsn;DRIVER=SQLite3",
          "DRIVER=PostgreSQL Unicode;Database=x", "DRIVER=SQLite;Database=/x.mdb", "Database=/x.mdb"})
        EXPECT_FALSE(SQLiteConnectTarget(other)) << other;

    // Blanks, braces and letter case round the driver's name do not matter, and the two settings
    // not read here leave Error empty.
    const auto target =
        SQLiteConnectTarget(" driver = {sqlite3} ;DATABASE=/data/markdb.mdb;NoCreat=1;Timeout=250;"
                            "JournalMode=DELETE;StepAPI=1");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->File, "/data/markdb.mdb");
    EXPECT_TRUE(target->MustExist);
    EXPECT_EQ(target->BusyTimeoutMs, 250);
    EXPECT_EQ(target->Error, "");

    const auto created = SQLiteConnectTarget("DRIVER=SQLite3;Database=/d/x.mdb;NoCreat=0");
    ASSERT_TRUE(created);
    EXPECT_FALSE(created->MustExist);
    EXPECT_EQ(created->BusyTimeoutMs, 100000) << "the SQLite3 driver's default";
}

TEST(SQLiteConnectTarget, TheFileOfEveryConnectStringTheLayerWrites) {
    for (const char* name : {"/home/ib/KorvaneW/markdb.mdb", "/tmp/ø;NoCreat=0;x}{y.mdb", "/tmp/a b%20c?.mdb",
                             "/tmp/file:x#1.mdb"}) {
        // There and back: unquoted, the ; and the braces would end the value early and NoCreat=0
        // would count as a setting, while %20, ? and # would be taken for parts of a URI.
        const auto target = SQLiteConnectTarget(SQLiteConnectString(name, false, 3000));
        ASSERT_TRUE(target) << name;
        EXPECT_EQ(target->File, name);
        EXPECT_FALSE(target->MustExist) << name;
        EXPECT_EQ(target->BusyTimeoutMs, 3000);
        EXPECT_EQ(target->Error, "");
    }
}

TEST(SQLiteConnectTarget, AUriWithOptionsOrAHostOrNoFileIsRefused) {
    for (const char* refused : {"DRIVER=SQLite3;Database=file:/x.mdb?mode=memory",
                                "DRIVER=SQLite3;Database=file://server/x.mdb", "DRIVER=SQLite3;Database=",
                                // a URI inside a URI, its options hidden by encoding
                                "DRIVER=SQLite3;Database=file:file:/tmp/x.mdb%3Fmode=memory",
                                "DRIVER=SQLite3;Database=file:FILE:/tmp/x.mdb", "DRIVER=SQLite3;Database=:memory:",
                                "DRIVER=SQLite3;Database=:memory:;NoCreat=1", "DRIVER=SQLite3;Database=file::memory:",
                                "DRIVER=SQLite3;Database=file:%3Amemory%3A"}) {
        const auto target = SQLiteConnectTarget(refused);
        ASSERT_TRUE(target) << refused;
        EXPECT_NE(target->Error, "") << refused;
    }
    // The host localhost is let through, and %C3%B8 decodes to the two UTF-8 bytes of ø.
    const auto local = SQLiteConnectTarget("DRIVER=SQLite3;Database=file://localhost/tmp/%C3%B8.mdb");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->File, "/tmp/ø.mdb");
}

TEST(SQLiteConnectTarget, TheSettingOrTheVariableSendsSQLiteThroughTheDriver) {
    TODBCLayer layer;
    const char* saved = std::getenv(SQLiteThroughODBCVariable);
    // Copied, since the setenv and unsetenv calls below may invalidate the pointer getenv gave.
    const std::string before = saved != nullptr ? saved : "";
    ::unsetenv(SQLiteThroughODBCVariable);
    EXPECT_FALSE(SendsSQLiteThroughODBC(layer));
    layer.SQLiteThroughODBC = [] { return true; };
    EXPECT_TRUE(SendsSQLiteThroughODBC(layer));
    // With the setting at false the variable decides: "0" counts as off, "1" as on.
    layer.SQLiteThroughODBC = [] { return false; };
    ::setenv(SQLiteThroughODBCVariable, "0", 1);
    EXPECT_FALSE(SendsSQLiteThroughODBC(layer));
    ::setenv(SQLiteThroughODBCVariable, "1", 1);
    EXPECT_TRUE(SendsSQLiteThroughODBC(layer));
    if (saved != nullptr)
        ::setenv(SQLiteThroughODBCVariable, before.c_str(), 1);
    else
        ::unsetenv(SQLiteThroughODBCVariable);
}

} // namespace
} // namespace kv
