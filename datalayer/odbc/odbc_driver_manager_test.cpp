// Binding the driver manager: the report of missing entries, calls through missing and bound ones.
#include "datalayer/odbc/odbc_driver_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/odbc/fake_odbc_fixture.h"

namespace kv {
namespace {

// The fake library leaves one entry out, so the constructor's binding pass makes exactly one
// report. The expected string shows how the fixture records it: caption, a bar, then the text.
TEST(ODBCDriverManager, OneMissingEntryIsReportedOnceAndAnswersSqlError) {
    test::FakeDriverManager fake;
    ASSERT_TRUE(fake.binding.Loaded());
    EXPECT_EQ(fake.reports,
              std::vector<std::string>{"Error|Unable to link function SQLSetScrollOptions in ODBC32"});
    EXPECT_FALSE(fake.binding.Bound(ODBCEntry::SQLSetScrollOptions));
    // SQLBindParameter stands just before the missing entry in the extension list; that it is
    // bound shows that one gap does not spoil its neighbours.
    EXPECT_TRUE(fake.binding.Bound(ODBCEntry::SQLBindParameter));

    // The class has no named method for this entry, so the test goes through Call itself. The
    // entry's pointer is null, so Call answers SQL_ERROR and never touches the report hook.
    EXPECT_EQ(fake.binding.Call<ODBCEntry::SQLSetScrollOptions>(SQLHSTMT(nullptr), SQLUSMALLINT(1), SQLLEN(1),
                                                                SQLUSMALLINT(1)),
              SQL_ERROR);
    EXPECT_EQ(fake.reports.size(), 1u) << "calling the missing entry reports nothing more";
}

TEST(ODBCDriverManager, BoundEntriesPassArgumentsAndCodesThrough) {
    test::FakeDriverManager fake;
    fake.SetResult("SQLExecute", SQL_SUCCESS_WITH_INFO);
    fake.SetResult("SQLCancel", SQL_INVALID_HANDLE);
    // The null handle must not count as a handle of the SQLite backend, or the call would be
    // answered there and the fake's prepared code would never come back.
    EXPECT_EQ(fake.binding.SQLExecute(nullptr), SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(fake.binding.SQLCancel(nullptr), SQL_INVALID_HANDLE);
    EXPECT_EQ(fake.Calls("SQLExecute"), 1);

    SQLCHAR connStr[] = "DRIVER=X;Database=y";
    SQLCHAR completed[64];
    SQLSMALLINT completedLength = 0;
    // SQL_NTS makes the terminator mark the end of the connect string. The completion argument
    // travels only on the driver manager's path; the backend's branch drops it.
    fake.binding.SQLDriverConnect(nullptr, nullptr, connStr, SQL_NTS, completed, sizeof completed,
                                  &completedLength, SQL_DRIVER_NOPROMPT);
    EXPECT_STREQ(fake.LastConnectString(), "DRIVER=X;Database=y");
    EXPECT_EQ(fake.LastCompletion(), SQL_DRIVER_NOPROMPT);
}

// A library that does not load leaves all entries unbound, and each is still reported: 23 core and
// 33 extension entries give 56. Indexes 22 and 23 therefore sit on the border between the groups.
TEST(ODBCDriverManager, MissingLibraryReportsEveryEntryInListOrder) {
    std::vector<std::string> reports;
    TODBCDriverManager binding("/nonexistent/libodbc-missing.so.2",
                               [&](const std::string&, const std::string& text) { reports.push_back(text); });
    EXPECT_FALSE(binding.Loaded());
    EXPECT_FALSE(binding.LoadError().empty());
    // This must be an ASSERT: the lines below index into the vector and would read past its end if
    // reports were missing.
    ASSERT_EQ(reports.size(), 56u);
    EXPECT_EQ(reports.front(), "Unable to link function SQLAllocConnect in ODBC32");
    EXPECT_EQ(reports[22], "Unable to link function SQLSetParam in ODBC32") << "last of the core group";
    EXPECT_EQ(reports[23], "Unable to link function SQLColumns in ODBC32") << "first of the extension group";
    EXPECT_EQ(reports.back(), "Unable to link function SQLSetScrollOptions in ODBC32");

    SQLHENV env = nullptr;
    EXPECT_EQ(binding.SQLAllocEnv(&env), SQL_ERROR);
    // No function ran, so the output argument keeps the value the caller gave it.
    EXPECT_EQ(env, nullptr);
}

// Runs against the real driver manager, so libodbc.so.2 must be installed on the machine;
// otherwise the first ASSERT fails with the loader's reason.
TEST(ODBCDriverManager, UnixOdbcExportsEveryEntry) {
    std::vector<std::string> reports;
    TODBCDriverManager binding("libodbc.so.2",
                               [&](const std::string&, const std::string& text) { reports.push_back(text); });
    ASSERT_TRUE(binding.Loaded()) << binding.LoadError();
    // The streamed front() is evaluated only when the expectation fails, which means the vector
    // has an element by then.
    EXPECT_TRUE(reports.empty()) << reports.front();
    SQLHENV env = nullptr;
    ASSERT_EQ(binding.SQLAllocEnv(&env), SQL_SUCCESS);
    EXPECT_EQ(binding.SQLFreeEnv(env), SQL_SUCCESS);
}

TEST(ODBCDriverManager, TraceNamesEachCallAndItsCodeOnlyWhileSwitchedOn) {
    test::FakeDriverManager fake;
    std::vector<std::string> lines;
    fake.binding.SetTrace([&](const std::string& line) { lines.push_back(line); });
    fake.SetResult("SQLFetch", SQL_NO_DATA_FOUND);
    fake.binding.SQLFetch(nullptr);
    // An unbound entry is traced too, with a suffix that tells its SQL_ERROR (-1) from one the
    // driver manager gave.
    fake.binding.Call<ODBCEntry::SQLSetScrollOptions>(SQLHSTMT(nullptr), SQLUSMALLINT(1), SQLLEN(1),
                                                      SQLUSMALLINT(1));
    // A null hook becomes an empty std::function, which Call tests before tracing, so the fetch
    // after it adds no third line.
    fake.binding.SetTrace(nullptr);
    fake.binding.SQLFetch(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"ODBC SQLFetch -> 100",
                                               "ODBC SQLSetScrollOptions -> -1 (not bound)"}));
}

} // namespace
} // namespace kv
