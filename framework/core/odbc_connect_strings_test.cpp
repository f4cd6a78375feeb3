// Tests of the ODBC connect strings of CONFIG.INI.
#include <gtest/gtest.h>

#include "framework/core/suite_config.h"
#include "framework/core/suite_test_fixture.h"

namespace kv {
namespace {

// Checks how connect strings are looked up, completed with a login and remembered, using a
// CONFIG.INI that each test writes for itself. The strings are cached by the TSuiteConfig object
// at the first successful reading, so the tests change the file behind a living configuration to
// see which answers follow it. The switch for SQLite through ODBC is the contrast: it is read from
// the file at each call.
class OdbcConnectStringsTest : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
    }
};

TEST_F(OdbcConnectStringsTest, TheUserAndPasswordAreAddedWhenTheStringLacksThem) {
    WriteFile("CONFIG.INI", "[ODBCConnectStrings]\n"
                            "menudb=DSN=menudb;uid=bob\n"
                            "opsdb=Driver=SQLite3;Database=opsdb.mdb\n"
                            "markdb=DSN=markdb;Pwd=own\n"
                            "m_norm=DSN=m_norm;UID=u;PWD=p\n");
    TSuiteConfig config(Program("menu"));
    // The cases cover the four mixtures of a login part present or absent. A part that is already
    // there wins over the caller's, whatever the case of its key: "uid=bob" stays and only PWD is
    // added. "OPSDB" also shows that the name is matched without regard to case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"menudb", "DSN=menudb;uid=bob;PWD=hemmeligt"},
        {"OPSDB", "Driver=SQLite3;Database=opsdb.mdb;UID=admin;PWD=hemmeligt"},
        {"markdb", "DSN=markdb;Pwd=own;UID=admin"},
        {"m_norm", "DSN=m_norm;UID=u;PWD=p"},
    };
    for (const auto& [name, expected] : cases) {
        std::string dest;
        EXPECT_TRUE(config.GetODBCConnectString(dest, name, "admin", "hemmeligt")) << name;
        EXPECT_EQ(dest, expected);
    }
    // An unknown name must leave the caller's string alone, so it starts with a text that would
    // show a change.
    std::string dest = "unchanged";
    EXPECT_FALSE(config.GetODBCConnectString(dest, "impexp", "admin", "hemmeligt"));
    EXPECT_EQ(dest, "unchanged");
}

TEST_F(OdbcConnectStringsTest, AMissingConfigIniIsNotRemembered) {
    TSuiteConfig config(Program("menu"));
    std::string dest;
    // With no file the method returns before it marks the strings as read, which is why the next
    // call finds the file written in between.
    EXPECT_FALSE(config.GetODBCConnectString(dest, "menudb", "admin", ""));
    WriteFile("CONFIG.INI", "[ODBCConnectStrings]\nmenudb=DSN=menudb\n");
    EXPECT_TRUE(config.GetODBCConnectString(dest, "menudb", "admin", ""));
    EXPECT_EQ(dest, "DSN=menudb;UID=admin") << "no password is set, so none is sent";
}

TEST_F(OdbcConnectStringsTest, TheSectionIsReadOnceUntilForgotten) {
    WriteFile("CONFIG.INI", "[ODBCConnectStrings]\nmenudb=DSN=old\n");
    TSuiteConfig config(Program("menu"));
    std::string dest;
    ASSERT_TRUE(config.GetODBCConnectString(dest, "menudb", "admin", "p"));
    WriteFile("CONFIG.INI", "[ODBCConnectStrings]\nopsdb=DSN=ops\nmenudb=DSN=new\n");
    ASSERT_TRUE(config.GetODBCConnectString(dest, "menudb", "admin", "p"));
    EXPECT_EQ(dest, "DSN=old;UID=admin;PWD=p");
    // The new entry is in the file but not in the cache, so the name is unknown until
    // ForgetConnectStrings clears the cache.
    EXPECT_FALSE(config.GetODBCConnectString(dest, "opsdb", "admin", "p"));

    config.ForgetConnectStrings();
    ASSERT_TRUE(config.GetODBCConnectString(dest, "menudb", "admin", "p"));
    EXPECT_EQ(dest, "DSN=new;UID=admin;PWD=p");
    ASSERT_TRUE(config.GetODBCConnectString(dest, "opsdb", "admin", "p"));
    EXPECT_EQ(dest, "DSN=ops;UID=admin;PWD=p");
}

TEST_F(OdbcConnectStringsTest, SQLiteGoesThroughTheDriverOnlyWhenTheConfigurationSaysSo) {
    TSuiteConfig config(Program("menu"));
    EXPECT_FALSE(config.SQLiteThroughODBC()) << "no CONFIG.INI";
    const std::vector<std::pair<std::string, bool>> cases = {
        {"[ODBCConnectStrings]\nmenudb=DSN=menudb\n", false},
        {"[ODBC]\nSQLiteThroughODBC=0\n", false},
        {"[ODBC]\nSQLiteThroughODBC=Nej\n", false},
        {"[ODBC]\nSQLiteThroughODBC=1\n", true},
        {"[odbc]\nsqlitethroughodbc=ja\n", true},
    };
    // One configuration serves all the cases, which works only because the setting is not cached.
    // The last case has section, key and value in lower case and must still count as yes.
    for (const auto& [ini, through] : cases) {
        WriteFile("CONFIG.INI", ini);
        EXPECT_EQ(config.SQLiteThroughODBC(), through) << ini;
    }
}

} // namespace
} // namespace kv
