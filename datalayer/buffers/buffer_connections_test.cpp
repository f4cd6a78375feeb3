// Tests of the buffers' connections: the rule per table and level, and opening and closing on SQLite.
#include "datalayer/buffers/buffer_connections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/buffers/norm_table_sets.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Tests the table rule by itself and then the opening and closing of real connections. The rule
// tests compare addresses of variables and need no database. The connection tests replace the
// layer's connect string callback, which records each request, sends it to an SQLite file in a
// temporary folder or makes it fail on demand. Failure texts, message boxes and trace lines are
// collected in the fixture, so a test can check both what was opened and what was reported.
enum class Conn { None, Markdb, MNorm, Source, Target };

class ConnectionRuleTest : public ::testing::Test {
protected:
    Conn Rule(ODBCTableNo table, char level) const {
        // The address is compared and not the connection, because all four variables are empty
        // here and their contents would look alike.
        const TConnVar v = connections.TableToODBCNiv(table, level);
        if (v == nullptr)
            return Conn::None;
        if (v == &connections.MarkdbConn)
            return Conn::Markdb;
        if (v == &connections.MNormConn)
            return Conn::MNorm;
        if (v == &connections.ConvSourceConn)
            return Conn::Source;
        if (v == &connections.ConvTargetConn)
            return Conn::Target;
        // This fails the test but does not leave the function, so a value must still be returned.
        ADD_FAILURE() << "an address of none of the four variables";
        return Conn::None;
    }

    TODBCLayer layer;
    // The connections keep a reference to layer, so layer must be declared first and thereby
    // destroyed last.
    TBufferConnections connections{layer, TODBCLogin{}};
};

TEST_F(ConnectionRuleTest, TablesAtLevels) {
    struct Case {
        ODBCTableNo table;
        char level;
        Conn expected;
    };
    const std::vector<Case> cases = {
        // The norm database's own tables at every level.
        {M_SORTSGRUPPER, 'E', Conn::MNorm},
        {M_STRUKVERS, 'E', Conn::MNorm},
        {M_NORMSAET, 'X', Conn::MNorm},
        // A norm table: the property's copy at E, the norm database at L and V.
        {M_SORTSINDEKS, 'E', Conn::Markdb},
        {M_SORTSINDEKS, 'V', Conn::MNorm},
        {M_SORTSINDEKS, 'L', Conn::MNorm},
        {M_SORTSINDEKS, 'e', Conn::None},
        {M_VEJR, 'L', Conn::MNorm},
        {M_STDPLAN, 'V', Conn::MNorm},
        // Property and plant-protection tables only at E.
        {M_MARK, 'L', Conn::None},
        {M_MARK, 'V', Conn::None},
        {M_MARK, 'E', Conn::Markdb},
        {M_MIDDELAFGR, 'L', Conn::None},
        {M_MIDDELAFGR, 'E', Conn::Markdb},
        {M_MARK, 'X', Conn::None},
        // The conversion's databases, whatever the letter.
        {AAD_DELOPLAND, 'L', Conn::Source},
        {AAD_DELOPLAND, 'Q', Conn::Source},
        {AAD_ADMMARK, 'E', Conn::Source},
        {AAD_EJENDOM, 'E', Conn::Target},
        {AAD_EJENDOM, 'L', Conn::Target},
        {AAD_ADMEJENDOM, 'V', Conn::Target},
        {AAD_TILLEDNING, 'E', Conn::Target},
        {AAD_DELOPLFORH, 'E', Conn::Target},
        {KO_KV3_PARAMETER, 'L', Conn::Target},
        {KO_RAVN_PARAMETER, 'L', Conn::Source},
        {KO_INTERV, 'E', Conn::Target},
        {KO_LASTWMT, 'E', Conn::Source},
        {LK_MASKINER, 'E', Conn::Source},
        {LK_BEHANDLING, 'V', Conn::Target},
        // Beyond the table list.
        {ODBCTableNo(ODBCTableCount), 'E', Conn::None},
    };
    // The name table has no entry for the number beyond the list, so the failure message must not
    // look it up.
    for (const Case& c : cases)
        EXPECT_EQ(Rule(c.table, c.level), c.expected)
            << (c.table < ODBCTableCount ? ODBCTableNames[c.table] : "beyond") << " at " << c.level;
}

TEST(NormTableSets, TheNormDatabaseHoldsSeventyTables) {
    int n = 0;
    for (uint16_t t = 0; t < ODBCTableCount; ++t)
        n += IsNormDatabaseTable(ODBCTableNo(t)) ? 1 : 0;
    EXPECT_EQ(n, 70);
    // The two sets together are five short of the 70 above, so IsNormDatabaseTable also accepts
    // tables that are in neither set.
    EXPECT_EQ(ClosedNormTables().size() + OpenNormTables().size(), 65u);
    EXPECT_FALSE(IsNormDatabaseTable(M_DIREKTORATART));
    EXPECT_FALSE(IsNormDatabaseTable(M_MIDDEL));
}

// The four data sources as SQLite files in a fresh folder; a source can be made to fail.
class ConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are shared by the whole process and capture this fixture, which is why
        // TearDown must reset them.
        MessageHooks().error = [this](const std::string& text) { boxes.push_back(text); };
        MessageHooks().log = [](const std::string&) {};
        // SQLite accepts an empty file as a database without tables, so creating the files is
        // enough to connect.
        for (const char* dsn : {"markdb", "m_norm", "wmt_fra", "wmt_til"})
            std::ofstream(folder / (std::string(dsn) + ".mdb")).close();
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string& uid,
                                            const std::string& pwd) -> std::optional<std::string> {
            // Recorded before the failure test, so that asked counts attempts and not successes.
            asked.push_back(dsn);
            logins.emplace_back(uid, pwd);
            if (failing.count(dsn) != 0)
                return "DRIVER=NoSuchDriverKv;Database=/nonexistent/x.mdb";
            return SQLiteConnectString(folder / (dsn + ".mdb"));
        };
        connections.LogMsg = [this](const std::string& name, const std::string& text) {
            log.push_back(name + ": " + text);
        };
    }

    void TearDown() override {
        // Closed here because temp is declared after connections and is therefore destroyed first,
        // which would leave connections open on files in a folder already given up.
        connections.CloseMarkdb();
        connections.CloseMNorm();
        connections.CloseConvConnections();
        ResetMessageHooks();
    }

    static std::string Raised(const std::function<void()>& open) {
        try {
            // Only EKvFatalErr is turned into text. Another exception passes through and fails the
            // test, and a call that raises nothing gives a text that no expectation uses.
            open();
        } catch (const EKvFatalErr& e) {
            return e.what();
        }
        return "nothing raised";
    }

    TODBCLayer layer;
    TBufferConnections connections{layer, TODBCLogin{"admin", "hemmeligt"}};
    kvtest::TempFolder temp{"kv_conns_"};
    // Initialised from temp, so it must be declared after it.
    const std::filesystem::path folder = temp.Path();
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, std::string>> logins;
    std::set<std::string> failing;
    std::vector<std::string> boxes;
    std::vector<std::string> log;
};

TEST_F(ConnectionsTest, OpeningTwiceOpensOneConnection) {
    connections.OpenMarkdb();
    ASSERT_NE(connections.MarkdbConn, nullptr);
    EXPECT_TRUE(connections.MarkdbConn->Succeeded());
    const ODBCdbCl* first = connections.MarkdbConn.get();
    connections.OpenMarkdb();
    EXPECT_EQ(connections.MarkdbConn.get(), first);
    // One request for two calls shows that the second open did not even try to connect.
    EXPECT_EQ(asked, (std::vector<std::string>{"markdb"}));
    EXPECT_EQ(layer.ODBCEnvUsers, 1);

    connections.CloseMarkdb();
    EXPECT_EQ(connections.MarkdbConn, nullptr);
    // The environment's user count falls back to 0, so the connection was really released and not
    // merely forgotten by the variable.
    EXPECT_EQ(layer.ODBCEnvUsers, 0);
    // Closing an empty variable does nothing. It leaves no line in the log, which therefore holds
    // three lines for the five calls.
    connections.CloseMarkdb();
    connections.OpenMarkdb();
    EXPECT_NE(connections.MarkdbConn, nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"markdb", "markdb"}));
    EXPECT_EQ(log,
              (std::vector<std::string>{"OpenMarkdb: markdb", "CloseMarkdb: markdb", "OpenMarkdb: markdb"}));
}

TEST_F(ConnectionsTest, EachConnectsWithTheSuitesUserAndPasswordSetting) {
    connections.OpenMarkdb();
    connections.OpenMNorm();
    connections.OpenConvConnections();
    EXPECT_EQ(asked, (std::vector<std::string>{"markdb", "m_norm", "wmt_fra", "wmt_til"}));
    for (const auto& [uid, pwd] : logins) {
        EXPECT_EQ(uid, "admin");
        EXPECT_EQ(pwd, "hemmeligt");
    }
    // The loop goes over addresses because the variables are unique_ptr and cannot be copied into
    // a list.
    for (const auto* conn : {&connections.MarkdbConn, &connections.MNormConn, &connections.ConvSourceConn,
                             &connections.ConvTargetConn})
        EXPECT_TRUE(*conn != nullptr && (*conn)->Succeeded());
    connections.CloseConvConnections();
    EXPECT_EQ(connections.ConvSourceConn, nullptr);
    EXPECT_EQ(connections.ConvTargetConn, nullptr);
    // Closing the conversion's pair must leave the other connections alone.
    EXPECT_NE(connections.MNormConn, nullptr);
}

TEST_F(ConnectionsTest, AFailedOpenIsFreedSoTheNextOpenReportsAgain) {
    failing = {"m_norm"};
    EXPECT_EQ(Raised([&] { connections.OpenMNorm(); }), "Kunne ikke åbne ODBC-forbindelse til m_norm");
    EXPECT_EQ(connections.MNormConn, nullptr);
    EXPECT_FALSE(boxes.empty()) << "the driver's diagnostics were reported";

    EXPECT_EQ(Raised([&] { connections.OpenMNorm(); }), "Kunne ikke åbne ODBC-forbindelse til m_norm");
    // The second request proves that the failed object was freed. Had it stayed in the variable,
    // the second open would have returned without a word.
    EXPECT_EQ(asked.size(), 2u);

    failing.clear();
    connections.OpenMNorm();
    ASSERT_NE(connections.MNormConn, nullptr);
    EXPECT_TRUE(connections.MNormConn->Succeeded());
}

TEST_F(ConnectionsTest, FailureTextsAreTranslated) {
    // The brackets show that the text passed through Translate, and that Translate receives it
    // whole, with its leading ¤0.
    layer.Translate = [](const std::string& text) { return "[" + text + "]"; };
    failing = {"markdb", "wmt_til"};
    EXPECT_EQ(Raised([&] { connections.OpenMarkdb(); }), "[¤0 Kunne ikke åbne ODBC-forbindelsen markdb]");
    EXPECT_EQ(Raised([&] { connections.OpenConvConnections(); }),
              "[¤0 Kunne ikke åbne ODBC-forbindelsen wmt_til]");
    // The source was opened before the target failed and is kept.
    EXPECT_TRUE(connections.ConvSourceConn->Succeeded());
}

TEST_F(ConnectionsTest, AFailingSourceRaisesBeforeTheTargetIsTried) {
    failing = {"wmt_fra"};
    EXPECT_EQ(Raised([&] { connections.OpenConvConnections(); }),
              "Kunne ikke åbne ODBC-forbindelsen wmt_fra");
    EXPECT_EQ(asked, (std::vector<std::string>{"wmt_fra"}));
    EXPECT_EQ(connections.ConvTargetConn, nullptr);
}

TEST_F(ConnectionsTest, BuffersUseTheVariableTheRuleGave) {
    // The buffer is made while MarkdbConn is still empty. It keeps the variable's address, so the
    // connection opened later reaches it without a new buffer.
    TDBBuffer marks(connections.TableToODBCNiv(M_MARK, 'E'), M_MARK, "mark", 1, layer);
    const auto failure = [&] { return Raised([&] { marks.ReadODBC("", 10); }); };
    EXPECT_EQ(failure(), "TDBBuffer.ReadODBC: The following table does not have an ODBC-connection: M_MARK");

    connections.OpenMarkdb();
    {
        // The block ends the statement before the buffer reads over the same connection.
        ODBCSTMT stmt(*connections.MarkdbConn);
        ASSERT_EQ(stmt.SQLCreateTable(M_MARK), 0);
    }
    marks.ReadODBC("", 10);
    // The new table has no rows, yet the buffer counts as loaded: an empty result is a result.
    EXPECT_TRUE(marks.IsLoaded());

    // Closing leaves the buffer pointing at an empty variable.
    connections.CloseMarkdb();
    EXPECT_EQ(failure(), "TDBBuffer.ReadODBC: The following table does not have an ODBC-connection: M_MARK");
}

} // namespace
} // namespace kv
