// Statements on the stand-in driver manager: registry, checks, cancel in both dialects,
// re-execution and commit, the console form of failures and EvLedger's trace.
#include "datalayer/odbc/odbc_statement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/fake_odbc_fixture.h"
#include "datalayer/odbc/odbc_errors.h"

namespace kv {
namespace {

// Checks the codes, raised messages, driver call counts and trace lines that statements produce
// when a fake driver manager answers as scripted. A test usually connects under a DBMS name,
// scripts a result in fake, runs an operation and then looks at the statement, at boxes for what
// was reported, and at the registry in layer. A result set with SetResult stays in force for later
// calls, and call counts add up over the whole test, so the order of the steps matters.
class ODBCStatement : public test::FakeOdbcTest {
protected:
    // The name is set first, so that the connection is made to the DBMS the test wants. A
    // statement keeps a reference to its connection, so tests declare the connection before the
    // statements and it is destroyed after them.
    std::unique_ptr<ODBCdbCl> Connect(const char* dbms) {
        fake.SetDbmsName(dbms);
        return std::make_unique<ODBCdbCl>("x", "admin", "", layer);
    }

    // Only EKvFatalErr is caught; another exception escapes and fails the test. The closing text
    // makes a missing exception readable in the comparison.
    std::string RaisedText(const std::function<void()>& action) {
        try {
            action();
        } catch (const EKvFatalErr& e) {
            return e.what();
        }
        return "(nothing raised)";
    }
};

TEST_F(ODBCStatement, IdsAreNeverReusedAndCountTellsTheLiveStatements) {
    auto db = Connect("SQLite");
    auto first = std::make_unique<ODBCSTMT>(*db);
    auto second = std::make_unique<ODBCSTMT>(*db);
    auto third = std::make_unique<ODBCSTMT>(*db);
    EXPECT_EQ(first->StatementId(), 0);
    EXPECT_EQ(second->StatementId(), 1);
    EXPECT_EQ(third->StatementId(), 2);
    EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 3);
    second.reset();
    EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 2);
    // The id comes from the layer's counter, which deleting does not turn back: the freed id 1 is
    // not given out again.
    ODBCSTMT fourth(*db);
    EXPECT_EQ(fourth.StatementId(), 3);
    EXPECT_EQ(layer.ODBCStmtRegistry.IndexOfInfo(1), -1);
    // The entries now hold ids 0, 2 and 3, so id 2 has moved to index 1.
    EXPECT_EQ(layer.ODBCStmtRegistry.IndexOfInfo(2), 1);
    first.reset();
    third.reset();
    EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 1);
}

TEST_F(ODBCStatement, RegistryRefusesUnknownIdsWithAPlainException) {
    TODBCStmtReg reg;
    reg.AddInfo(5);
    try {
        reg.DeleteInfo(7);
        FAIL();
    } catch (const EKvException&) {
        FAIL() << "not one of the suite's own exceptions";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "index out of bounds in TODBCStmtReg.DeleteInfo(7)");
    }
    try {
        reg.LogInfo(8, "x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "index out of bounds in TODBCStmtReg.LogInfo");
    }
    for (int i = 0; i < 12; ++i)
        reg.LogInfo(5, "line " + std::to_string(i));
    ASSERT_EQ(reg.Entries()[0].trace.size(), 10u);
    EXPECT_EQ(reg.Entries()[0].trace.back(), "line 9");
    EXPECT_EQ(reg.AddInfo(5), 1) << "a second entry with the same id is not looked for";
}

TEST_F(ODBCStatement, FailedAllocationIsRegisteredAndReportedButNotRaised) {
    auto db = Connect("SQLite");
    // Scripted after the connection is made, so that only the statement's own allocation fails.
    fake.SetResult("SQLAllocStmt", SQL_ERROR);
    {
        ODBCSTMT stmt(*db);
        EXPECT_FALSE(stmt.Succeeded());
        EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 1);
        EXPECT_EQ(boxes, std::vector<std::string>{"ODBC RETCODE: SQL_ERROR"});
    }
    EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "ODBC RETCODE: Invalid Handle") << "freeing a statement without a handle";
}

TEST_F(ODBCStatement, RefusedTextRaisesWithCodeAndWholeTextOrReturnsTheCode) {
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    fake.SetResult("SQLExecDirect", SQL_ERROR);
    fake.PushDiagnostic("42000", 1, "syntax error");
    // The failure is both reported in a box and raised, and the message carries the whole SQL text
    // as its object.
    EXPECT_EQ(RaisedText([&] { stmt.SQLExecDirect("SELEC * FROM t"); }),
              "ODBC fejl sted: 2 kode: -1 Objekt: SELEC * FROM t");
    EXPECT_EQ(boxes.size(), 1u);

    // The scripted failure is still in force; with raising off, the same error comes back as a
    // code.
    SetRaiseODBCErrors(false, layer);
    EXPECT_EQ(stmt.SQLExecDirect("SELEC 1"), SQL_ERROR);
    EXPECT_FALSE(stmt.Succeeded());
    EXPECT_EQ(stmt.ObjectText(), "SELEC 1");
}

TEST_F(ODBCStatement, TheEndOfTheDataIsNoErrorButNotSuccess) {
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    // Setting the code directly tests the check alone, without a driver call.
    stmt.SetLastReturnCode(SQL_NO_DATA_FOUND);
    EXPECT_TRUE(stmt.CheckFetchError());
    EXPECT_FALSE(stmt.Succeeded());
    EXPECT_TRUE(boxes.empty());
    // The driver was not even asked for diagnostics.
    EXPECT_EQ(fake.Calls("SQLError"), 0);

    stmt.SetObjectText("M_KLIMA");
    stmt.SetLastReturnCode(SQL_ERROR);
    EXPECT_EQ(RaisedText([&] { stmt.CheckFetchError(); }), "ODBC fejl sted: 3 kode: -1 Objekt: M_KLIMA");
    SetRaiseODBCErrors(false, layer);
    // The code is still -1 from above, so both checks answer false where they would otherwise
    // raise.
    EXPECT_FALSE(stmt.CheckFetchError());
    EXPECT_FALSE(stmt.CheckError());
}

TEST_F(ODBCStatement, ReplacedCodeIsWhatTheStatementKeepsAndTheMessageNames) {
    auto db = Connect("ACCESS");
    ODBCSTMT stmt(*db);
    fake.SetResult("SQLExecDirect", SQL_ERROR);
    // Reporting replaces -1 with 101 before the message is formatted, so the message and the kept
    // code agree.
    fake.PushDiagnostic("S1000", -1605, "locked");
    EXPECT_EQ(RaisedText([&] { stmt.SQLExecDirect("DELETE FROM t"); }),
              "ODBC fejl sted: 2 kode: 101 Objekt: DELETE FROM t");
    EXPECT_EQ(stmt.LastReturnCode(), ODBCNative1605Code);
}

TEST_F(ODBCStatement, CancelOnAccessKeepsTheHandle) {
    auto db = Connect("ACCESS");
    ODBCSTMT stmt(*db);
    HSTMT before = stmt.StatementHandle();
    EXPECT_EQ(stmt.SQLCancel(), SQL_SUCCESS);
    EXPECT_EQ(stmt.ObjectText(), "SQLCancel");
    EXPECT_EQ(stmt.StatementHandle(), before);
    EXPECT_EQ(fake.Calls("SQLCancel"), 1);
    // Counted while the statement is alive, since its destructor frees the handle.
    EXPECT_EQ(fake.Calls("SQLFreeStmt"), 0);
}

TEST_F(ODBCStatement, CancelElsewhereFreesAndAllocatesKeepingTheId) {
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    const int32_t id = stmt.StatementId();
    EXPECT_EQ(stmt.SQLCancel(), SQL_SUCCESS);
    // The text names the last step reached, the allocation, and not the free before it.
    EXPECT_EQ(stmt.ObjectText(), "SQLCancel-allocstmt");
    EXPECT_NE(stmt.StatementHandle(), nullptr);
    EXPECT_EQ(stmt.StatementId(), id);
    EXPECT_EQ(fake.Calls("SQLFreeStmt"), 1);
    // One allocation by the constructor and one by the cancel.
    EXPECT_EQ(fake.Calls("SQLAllocStmt"), 2);
    EXPECT_EQ(fake.Calls("SQLCancel"), 0);
    EXPECT_EQ(layer.ODBCStmtRegistry.Count(), 1);

    // Scripted only now, so the constructor and the first cancel had their handles. Unlike in the
    // constructor, a failed allocation here goes through CheckError and raises.
    fake.SetResult("SQLAllocStmt", SQL_ERROR);
    EXPECT_EQ(RaisedText([&] { stmt.SQLCancel(); }),
              "ODBC fejl sted: 2 kode: -1 Objekt: SQLCancel-allocstmt");
}

TEST_F(ODBCStatement, ExecuteRepreparesTheRecordAndCommitsOnlyOutsideAccess) {
    TRec_M_STDBEHANDLING record{};
    // A zero date does not exist and would be refused before the insert; the missing-value marker
    // is a real date.
    record.SBH_OPTID = MissingTimestamp;
    auto access = Connect("ACCESS");
    ODBCSTMT onAccess(*access);
    ASSERT_EQ(onAccess.SQLInsert(M_STDBEHANDLING, &record), SQL_SUCCESS);
    // Changes the record that the insert left bound; the execute below must pick up the new value
    // without another insert.
    std::strcpy(record.SBH_REDIGERETAF, "AB ");
    EXPECT_EQ(onAccess.SQLExecute(), SQL_SUCCESS);
    // Four bytes are compared to show that the trailing blank itself was overwritten with a null,
    // not merely passed over.
    EXPECT_EQ(std::string(record.SBH_REDIGERETAF, 4), std::string("AB\0\0", 4)) << "prepared for writing";
    // One execute belongs to the insert and one to the re-execution.
    EXPECT_EQ(fake.Calls("SQLExecute"), 2);
    EXPECT_EQ(fake.Calls("SQLTransact"), 0);

    auto other = Connect("PostgreSQL");
    ODBCSTMT elsewhere(*other);
    ASSERT_EQ(elsewhere.SQLInsert(M_STDBEHANDLING, &record), SQL_SUCCESS);
    EXPECT_EQ(fake.Calls("SQLTransact"), 0) << "an insert never commits";
    EXPECT_EQ(elsewhere.SQLExecute(), SQL_SUCCESS);
    EXPECT_EQ(fake.Calls("SQLTransact"), 1);
    // The commit ran last and left its own object text on the statement.
    EXPECT_EQ(elsewhere.ObjectText(), "SQLCommit");

    // Raising is switched off so that the failures below come back as codes and the test can go on
    // to the counts.
    SetRaiseODBCErrors(false, layer);
    fake.SetResult("SQLExecute", SQL_ERROR);
    EXPECT_EQ(elsewhere.SQLExecute(), SQL_ERROR);
    EXPECT_EQ(fake.Calls("SQLTransact"), 1) << "no commit after a failure";

    fake.SetResult("SQLTransact", SQL_ERROR);
    EXPECT_EQ(elsewhere.SQLCommit(), SQL_ERROR);
    EXPECT_FALSE(elsewhere.Succeeded());
}

TEST_F(ODBCStatement, RowCountAfterAStatement) {
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    fake.SetRowCount(3);
    // Starts at a value the fake does not give, so a call that wrote nothing would show.
    SQLLEN rows = -1;
    EXPECT_EQ(stmt.SQLRowCount(rows), SQL_SUCCESS);
    EXPECT_EQ(rows, 3);
}

TEST_F(ODBCStatement, ConsoleProgramPutsTheDiagnosticsInFrontOfTheRaisedText) {
    // Failures now go into the raised text instead of a box, which is why boxes stays empty to the
    // end.
    layer.ConsoleProgram = true;
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    fake.SetResult("SQLExecDirect", SQL_ERROR);
    fake.PushDiagnostic("42S02", 1, "no such table: t");
    EXPECT_EQ(
        RaisedText([&] { stmt.SQLExecDirect("SELECT * FROM t"); }),
        "ODBC RETCODE: SQL_ERROR\r\nSqlstate: 42S02\r\nNative Error: 1\r\nError message: no such table: t"
        "\r\n\r\nODBC fejl sted: 2 kode: -1 Objekt: SELECT * FROM t");
    // The single queued diagnostic went with the first failure. Only the return code is left, and
    // it runs straight into the message because the line breaks came with the diagnostic.
    EXPECT_EQ(RaisedText([&] { stmt.SQLExecDirect("SELECT 2"); }),
              "ODBC RETCODE: SQL_ERRORODBC fejl sted: 2 kode: -1 Objekt: SELECT 2");
    EXPECT_TRUE(boxes.empty());

    SetRaiseODBCErrors(false, layer);
    EXPECT_EQ(stmt.SQLExecDirect("SELECT 3"), SQL_ERROR);
    EXPECT_TRUE(boxes.empty()) << "a console program's failures are silent when raising is off";
}

TEST_F(ODBCStatement, EvLedgerTraceKeepsTheFirstTenLines) {
    std::vector<std::string> recorder;
    // Switched on before the statement exists, because the constructor writes the first trace
    // line.
    layer.StatementTrace = true;
    layer.RecorderLog = [&](const std::string& line) { recorder.push_back(line); };
    auto db = Connect("SQLite");
    {
        ODBCSTMT stmt(*db);
        for (int i = 0; i < 6; ++i)
            stmt.SQLExecDirect("UPDATE t SET a = " + std::to_string(i));
        // Read inside the block, as the destructor removes the entry and its trace.
        const auto& trace = layer.ODBCStmtRegistry.Entries().at(0).trace;
        // The statement offers 1 + 6 * 2 = 13 lines and ten are kept. The opening line of update i
        // stands at index 1 + 2 * i, so index 9 is the opening of i = 4 and its closing line is
        // lost.
        ASSERT_EQ(trace.size(), 10u);
        EXPECT_EQ(trace[0].rfind("Created : ", 0), 0u) << trace[0];
        EXPECT_EQ(trace[1], "(>) SQLExecDirect: UPDATE t SET a = 0");
        EXPECT_EQ(trace[2], "(<) SQLExecDirect");
        EXPECT_EQ(trace[9], "(>) SQLExecDirect: UPDATE t SET a = 4");
    }
    // The recorder gets only creation and destruction; the SQL lines go to the registry.
    EXPECT_EQ(recorder, (std::vector<std::string>{"Statement Create: 0", "Statement Destroy: 0"}));
}

TEST_F(ODBCStatement, TraceLinesAfterTheWorkOnlyWhenItDidNotRaise) {
    layer.StatementTrace = true;
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    fake.SetResult("SQLExecDirect", SQL_ERROR);
    EXPECT_THROW(stmt.SQLExecDirect("SELEC"), EKvFatalErr);
    const auto& trace = layer.ODBCStmtRegistry.Entries().at(0).trace;
    // The exception leaves ExecText before its closing line, so an opening without a closing marks
    // the call that raised.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1], "(>) SQLExecDirect: SELEC");
}

TEST_F(ODBCStatement, EvLedgerTracesTheTableOperations) {
    layer.StatementTrace = true;
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    TRec_OPSDB_OPSAET ops{};
    SetRaiseODBCErrors(false, layer);
    // Only the first prepare fails, so the select ends early with its closing line while the
    // update after it can run.
    fake.SetResultAt("SQLPrepare", 1, SQL_ERROR);
    EXPECT_EQ(stmt.SQLSelect(OPSDB_OPSAET, &ops, " WHERE (OPS_LOBENR = 1)"), SQL_ERROR);
    stmt.SQLUpdate(OPSDB_OPSAET, &ops);
    stmt.SQLDelete(OPSDB_OPSAET, &ops);
    const auto& trace = layer.ODBCStmtRegistry.Entries().at(0).trace;
    ASSERT_EQ(trace.size(), 10u) << "the first ten lines";
    EXPECT_EQ(trace[0].rfind("Created : ", 0), 0u);
    // The first line holds the time of creation and is left out of the exact comparison. The
    // nested lines show SQLUpdate working through DoSQLUpdate and SQLDelete through direct
    // execution. The key values are 0 and '' because ops is zero-filled, and the two blanks after
    // "Where:" arise because the where text brings its own.
    EXPECT_EQ(std::vector<std::string>(trace.begin() + 1, trace.end()),
              (std::vector<std::string>{"(>) SQLSelect: OPSDB_OPSAET Where:  WHERE (OPS_LOBENR = 1)",
                                        "(<) SQLSelect", "(>) SQLUpdate: OPSDB_OPSAET",
                                        "(>) DoSQLUpdate: OPSDB_OPSAET", "(<) DoSQLUpdate", "(<) SQLUpdate",
                                        "(>) SQLDelete: OPSDB_OPSAET",
                                        "(>) SQLExecDirect: delete from OPSDB_OPSAET where OPS_FAG=0 and "
                                        "OPS_BRUGER='' and OPS_LOBENR=0 and OPS_ID=0 and OPS_KONTEKST=0 and "
                                        "OPS_NAVN='' ",
                                        "(<) SQLExecDirect"}));
}

TEST_F(ODBCStatement, AConsoleProgramCarriesARefusalInTheRaisedText) {
    layer.ConsoleProgram = true;
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    std::vector<char> rec(64, 0);
    // The table is not in the schema generation in use, so the refusal comes from the layer
    // itself: its reason stands where a driver's diagnostic would, and no prepare is made.
    EXPECT_EQ(RaisedText([&] { stmt.SQLInsert(M_MIDDEL, rec.data()); }),
              "ODBC RETCODE: SQL_ERROR\r\nTabellen M_MIDDEL findes ikke i programmets tabelsæt\r\n\r\n"
              "ODBC fejl sted: 2 kode: -1 Objekt: M_MIDDEL");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(fake.Calls("SQLPrepare"), 0);
}

TEST_F(ODBCStatement, WithoutTraceNothingIsKept) {
    auto db = Connect("SQLite");
    ODBCSTMT stmt(*db);
    stmt.SQLExecDirect("SELECT 1");
    stmt.SQLCancel();
    // The entry itself exists without the trace switch; only its lines are missing.
    EXPECT_TRUE(layer.ODBCStmtRegistry.Entries().at(0).trace.empty());
}

} // namespace
} // namespace kv
