// Connections on the stand-in driver manager: the shared environment, the two ways to connect,
// the dialect, failures, and the date literals of both dialects.
#include "datalayer/odbc/odbc_connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "datalayer/odbc/fake_odbc_fixture.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// Runs ODBCdbCl against the fixture's fake driver manager and checks handle counts, reports and
// dialect. The constructor connects and reads the DBMS name at once, so a test sets the fake's
// results, diagnostics and name before it creates a connection. Afterwards it reads the call
// counts from fake, the shared handle and user count from layer, and the reported texts from
// boxes. Checks on what freeing does need the connection destroyed first, by reset or by an inner
// scope.
class ODBCConnection : public test::FakeOdbcTest {};

TEST_F(ODBCConnection, ConnectionsShareOneEnvironmentFreedByTheLast) {
    auto first = std::make_unique<ODBCdbCl>("menudb", "admin", "", layer);
    HENV env = layer.ODBCEnvHandle;
    ASSERT_NE(env, nullptr);
    auto second = std::make_unique<ODBCdbCl>("opsdb", "admin", "", layer);
    EXPECT_EQ(layer.ODBCEnvHandle, env);
    EXPECT_EQ(layer.ODBCEnvUsers, 2);
    EXPECT_EQ(fake.Calls("SQLAllocEnv"), 1);

    // Two users fall to one here, so Release stops before SQLFreeEnv; only the second reset brings
    // the count to 0.
    first.reset();
    EXPECT_EQ(layer.ODBCEnvHandle, env);
    EXPECT_EQ(fake.Calls("SQLFreeEnv"), 0);
    second.reset();
    EXPECT_EQ(layer.ODBCEnvHandle, nullptr);
    EXPECT_EQ(layer.ODBCEnvUsers, 0);
    EXPECT_EQ(fake.Calls("SQLFreeEnv"), 1);
    EXPECT_EQ(fake.LiveHandles(), 0) << "every handle freed";

    // Release set the handle back to null, so JoinEnvironment allocates again instead of reusing a
    // freed handle.
    ODBCdbCl third("m_norm", "admin", "", layer);
    EXPECT_NE(layer.ODBCEnvHandle, nullptr);
    EXPECT_EQ(fake.Calls("SQLAllocEnv"), 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ODBCConnection, ConfiguredDataSourceUsesItsConnectStringWithoutPrompt) {
    std::vector<std::string> asked;
    layer.GetODBCConnectString = [&](const std::string& dsn, const std::string& uid,
                                     const std::string& pwd) -> std::optional<std::string> {
        asked.push_back(dsn + "|" + uid + "|" + pwd);
        // An empty optional sends the constructor on to SQLConnect with name, user and password; a
        // string selects SQLDriverConnect. The hook is asked once per connection either way.
        if (dsn != "markdb")
            return std::nullopt;
        return "DRIVER=PostgreSQL Unicode;Database=markdb;UID=" + uid + ";PWD=" + pwd;
    };
    ODBCdbCl configured("markdb", "admin", "s3cret", layer);
    EXPECT_TRUE(configured.Succeeded());
    EXPECT_EQ(fake.Calls("SQLDriverConnect"), 1);
    EXPECT_EQ(fake.Calls("SQLConnect"), 0);
    EXPECT_STREQ(fake.LastConnectString(), "DRIVER=PostgreSQL Unicode;Database=markdb;UID=admin;PWD=s3cret");
    EXPECT_EQ(fake.LastCompletion(), SQL_DRIVER_NOPROMPT);

    ODBCdbCl byName("opsdb", "admin", "s3cret", layer);
    EXPECT_TRUE(byName.Succeeded());
    EXPECT_EQ(fake.Calls("SQLConnect"), 1);
    EXPECT_EQ(asked, (std::vector<std::string>{"markdb|admin|s3cret", "opsdb|admin|s3cret"}));
}

TEST_F(ODBCConnection, OnlyTheExactNameAccessIsAccess) {
    struct Case {
        const char* dbms;
        bool access;
    };
    // The name is compared whole and case-sensitively, and is not trimmed, so "ACCESS " with its
    // trailing blank counts as the other dialect.
    for (const Case c : {Case{"ACCESS", true}, Case{"Access", false}, Case{"ACCESS ", false},
                         Case{"SQLite", false}, Case{"PostgreSQL", false}}) {
        fake.SetDbmsName(c.dbms);
        ODBCdbCl db("x", "admin", "", layer);
        EXPECT_EQ(db.DBMSName(), c.dbms);
        EXPECT_EQ(db.IsAccess(), c.access) << c.dbms;
        EXPECT_EQ(db.IsNotAccess(), !c.access) << c.dbms;
    }
}

TEST_F(ODBCConnection, ConnectWithInfoIsOpenButLearnsNoDialect) {
    fake.SetDbmsName("ACCESS");
    // SQL_SUCCESS_WITH_INFO counts as connected, but FinishConnect reads the name only after a
    // plain SQL_SUCCESS. The name stays empty, and date literals would take the {d '...'} form
    // even though the fake says ACCESS.
    fake.SetResult("SQLConnect", SQL_SUCCESS_WITH_INFO);
    fake.PushDiagnostic("01000", 0, "changed database context");
    ODBCdbCl db("menudb", "admin", "", layer);
    EXPECT_TRUE(db.Succeeded());
    EXPECT_FALSE(db.IsAccess());
    EXPECT_EQ(fake.Calls("SQLGetInfo"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("changed database context"), std::string::npos);
}

TEST_F(ODBCConnection, FailedConnectIsReportedNeverRaisedAndFreesCleanly) {
    fake.SetResult("SQLConnect", SQL_ERROR);
    fake.PushDiagnostic("IM002", 0, "Data source name not found");
    {
        ODBCdbCl db("nowhere", "admin", "", layer);
        EXPECT_FALSE(db.Succeeded());
        EXPECT_EQ(db.LastReturnCode(), SQL_ERROR);
        EXPECT_FALSE(db.IsAccess());
        // One box means FinishConnect stopped after its report; the assertion also guards the
        // boxes[0] below.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "ODBC RETCODE: SQL_ERROR\r\nSqlstate: IM002\r\nNative Error: 0\r\n"
                            "Error message: Data source name not found");
    }
    // connected_ stayed false, so Disconnect skips SQLDisconnect yet still frees the connection
    // handle allocated before the attempt.
    EXPECT_EQ(fake.Calls("SQLDisconnect"), 0) << "nothing to disconnect";
    EXPECT_EQ(fake.Calls("SQLFreeConnect"), 1);
    EXPECT_EQ(layer.ODBCEnvUsers, 0);
    EXPECT_EQ(boxes.size(), 1u) << "freeing a failed connection shows nothing";
}

TEST_F(ODBCConnection, AFailingConfigurationLeavesTheEnvironmentAsItWas) {
    layer.GetODBCConnectString = [](const std::string&, const std::string&,
                                    const std::string&) -> std::optional<std::string> {
        // The hook runs after the environment is joined and the connection handle allocated. No
        // destructor runs for an object whose constructor throws, so the constructor's own catch
        // must release both.
        throw std::runtime_error("CONFIG.INI unreadable");
    };
    EXPECT_THROW(ODBCdbCl("markdb", "admin", "", layer), std::runtime_error);
    EXPECT_EQ(layer.ODBCEnvUsers, 0);
    EXPECT_EQ(layer.ODBCEnvHandle, nullptr);
    EXPECT_EQ(fake.LiveHandles(), 0);
}

TEST_F(ODBCConnection, WithoutADriverManagerConnectingFailsWithoutACrash) {
    std::vector<std::string> reports;
    // The hook fires while none is being constructed, once for each entry that cannot be linked,
    // so the reports are complete before the connection is tried.
    TODBCDriverManager none("/nonexistent/libodbc.so.2",
                            [&](const std::string&, const std::string& text) { reports.push_back(text); });
    TODBCLayer bare(none);
    {
        ODBCdbCl db("menudb", "admin", "", bare);
        EXPECT_FALSE(db.Succeeded());
    }
    EXPECT_EQ(reports.size(), 56u);
    // The constructor carries on after each failed call and reports it, so there may be several
    // boxes. The first comes from allocating the environment, and has the return code alone with
    // no diagnostic lines.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "ODBC RETCODE: SQL_ERROR");
}

TEST_F(ODBCConnection, UnconnectedJoinsTheEnvironmentAndDriverConnectOpens) {
    fake.SetDbmsName("ACCESS");
    ODBCdbCl db(ODBCdbCl::Unconnected{}, layer);
    EXPECT_EQ(layer.ODBCEnvUsers, 1);
    EXPECT_NE(layer.ODBCEnvHandle, nullptr);
    EXPECT_EQ(db.ConnectionHandle(), nullptr);
    // Nothing is open yet, so the Disconnect inside DriverConnect returns at once. The second call
    // closes and frees the first connection, which gives one disconnect, one free and two
    // allocations.
    db.DriverConnect("DRIVER=X;PWD=y");
    EXPECT_TRUE(db.Succeeded());
    EXPECT_TRUE(db.IsAccess());
    db.DriverConnect("DRIVER=Z");
    EXPECT_EQ(fake.Calls("SQLDisconnect"), 1);
    EXPECT_EQ(fake.Calls("SQLFreeConnect"), 1);
    EXPECT_EQ(fake.Calls("SQLAllocConnect"), 2);
}

TEST_F(ODBCConnection, DateLiteralsOfBothDialects) {
    struct Case {
        TDateRec date;
        const char* access;
        const char* other;
    };
    const Case cases[] = {
        {{1999, 12, 31}, "#12-31-1999#", "{d '1999-12-31'}"},
        {{1901, 1, 1}, "#1-1-1901#", "{d '1901-01-01'}"},
        {{2001, 1, 1}, "#1-1-2001#", "{d '2001-01-01'}"},
        {{2000, 10, 9}, "#10-9-2000#", "{d '2000-10-09'}"},
        {{2004, 5, 7}, "#5-7-2004#", "{d '2004-05-07'}"},
    };
    fake.SetDbmsName("ACCESS");
    ODBCdbCl access("a", "admin", "", layer);
    // Each connection keeps the name it read when it connected, so changing the fake's answer now
    // leaves the first one on the Access dialect.
    fake.SetDbmsName("SQLite");
    ODBCdbCl other("b", "admin", "", layer);
    for (const Case& c : cases) {
        // The old text shows that SQLDate replaces the string rather than appending to it.
        std::string s = "old";
        access.SQLDate(c.date, s);
        EXPECT_EQ(s, c.access);
        other.SQLDate(c.date, s);
        EXPECT_EQ(s, c.other);
    }
    std::string s;
    // The Access branch writes month and day unpadded and unchecked, so month 13 passes through.
    // The other branch throws for 13 and 0, the values just outside the range, before it assigns
    // s.
    access.SQLDate({2004, 13, 1}, s);
    EXPECT_EQ(s, "#13-1-2004#");
    EXPECT_THROW(other.SQLDate({2004, 13, 1}, s), ERangeError);
    EXPECT_THROW(other.SQLDate({2004, 0, 1}, s), ERangeError);
}

} // namespace
} // namespace kv
