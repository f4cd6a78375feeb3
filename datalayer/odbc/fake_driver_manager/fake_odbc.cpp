// A stand-in ODBC driver manager for the layer's tests: every entry but SQLSetScrollOptions,
// answering with scripted codes and diagnostics and counting its calls.
//
// Written without the ODBC headers on purpose: the entries the layer never calls are exported
// by name only. The used ones take the unixODBC types as plain C types (64-bit SQLLEN).
#include <cstring>
#include <deque>
#include <map>
#include <string>

// Acts as an ODBC driver manager without a database behind it. A test scripts return codes and
// diagnostics through the FakeOdbc functions, runs the layer, and then reads back the call counts,
// the log and the number of live handles. Both sides meet in one state object for the whole
// process, so a test should reset it before scripting. The export macro gives the functions plain
// C names and default visibility, so that they can be found by name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One record for SQLError to hand out: the five-character state, the native code and the message.
struct Diagnostic {
    std::string state;
    int native;
    std::string message;
};

// Everything a test can script or read back; the initial values here are also what a reset
// restores.
struct State {
    std::map<std::string, short> results;
    // A code for one call only: entry and call number (from 1).
    std::map<std::pair<std::string, int>, short> resultsAt;
    std::string log;
    std::map<std::string, int> calls;
    std::deque<Diagnostic> diagnostics;
    std::string dbmsName = "FAKE";
    std::string lastConnectString;
    // Stays -1 until SQLDriverConnect is called, which sets it apart from a completion value of 0.
    int lastCompletion = -1;
    // Goes up with a new handle and down with a freed one, so 0 at the end of a test means that
    // nothing was left open.
    int liveHandles = 0;
    long rowCount = 0;
};

// The state is made at the first use and then shared by the controls and the entries. It has no
// lock, so calls must come from one thread at a time.
State& S() {
    static State state;
    return state;
}

// The call is counted first, then a code for exactly this call wins over the entry's standing
// code, and that over the default. With 0 standing for SQLExecute and -1 set at call 2, three
// calls answer 0, -1, 0.
short Answer(const char* entry, short byDefault = 0) {
    const int call = ++S().calls[entry];
    auto at = S().resultsAt.find({entry, call});
    if (at != S().resultsAt.end())
        return at->second;
    auto it = S().results.find(entry);
    return it != S().results.end() ? it->second : byDefault;
}

// A handle is a small heap object of its own, so two live handles never have the same address.
void* NewHandle() {
    ++S().liveHandles;
    return new int(0);
}

// A null handle is counted as a call and answers -2, SQL_INVALID_HANDLE. A scripted failure is
// returned too, but the handle is deleted all the same and must not be used again.
short FreeHandle(const char* entry, void* handle) {
    const short rc = Answer(entry);
    if (handle == nullptr)
        return -2;
    delete static_cast<int*>(handle);
    --S().liveHandles;
    return rc;
}

std::string Text(const unsigned char* text, short length) {
    const char* p = reinterpret_cast<const char*>(text);
    if (p == nullptr)
        return {};
    // The length -3 is SQL_NTS, a text that ends at its null byte; another length is taken as a
    // count of bytes.
    return length == -3 ? std::string(p) : std::string(p, static_cast<size_t>(length));
}

} // namespace

// Control of the stand-in.
FAKE_EXPORT void FakeOdbcReset() {
    // Also forgets scripted codes, call counts and queued diagnostics. Handles still open are not
    // freed but drop out of the count, so freeing one afterwards takes liveHandles to -1.
    S() = State();
}
// Holds for the entry's calls until it is set again or reset, except where a code for a single
// call exists.
FAKE_EXPORT void FakeOdbcSetResult(const char* entry, short rc) {
    S().results[entry] = rc;
}
// The call number counts from the last reset, not from this line: after three calls, the next one
// is number 4.
FAKE_EXPORT void FakeOdbcSetResultAt(const char* entry, int call, short rc) {
    S().resultsAt[{entry, call}] = rc;
}
// One line per call of the entries that take SQL texts or bind: the entry and its arguments.
FAKE_EXPORT const char* FakeOdbcLog() {
    // The pointer belongs to the log and is good until another entry writes to the log or the
    // state is reset.
    return S().log.c_str();
}
// An entry that was not called answers 0.
FAKE_EXPORT int FakeOdbcCalls(const char* entry) {
    return S().calls[entry];
}
// Diagnostics queue up and are handed out in the order they were pushed.
FAKE_EXPORT void FakeOdbcPushDiagnostic(const char* state, int native, const char* message) {
    S().diagnostics.push_back(Diagnostic{state, native, message});
}
FAKE_EXPORT void FakeOdbcSetDbmsName(const char* name) {
    S().dbmsName = name;
}
FAKE_EXPORT void FakeOdbcSetRowCount(long rows) {
    S().rowCount = rows;
}
FAKE_EXPORT const char* FakeOdbcLastConnectString() {
    return S().lastConnectString.c_str();
}
FAKE_EXPORT int FakeOdbcLastCompletion() {
    return S().lastCompletion;
}
FAKE_EXPORT int FakeOdbcLiveHandles() {
    return S().liveHandles;
}

// The entries the layer calls.
FAKE_EXPORT short SQLAllocEnv(void** env) {
    // Only the code 0 yields a handle; a scripted 1, success with information, leaves it null as
    // well.
    const short rc = Answer("SQLAllocEnv");
    *env = rc == 0 ? NewHandle() : nullptr;
    return rc;
}
FAKE_EXPORT short SQLAllocConnect(void* env, void** dbc) {
    // A null environment is counted and then answered with -2, whatever code was scripted.
    const short rc = Answer("SQLAllocConnect");
    *dbc = rc == 0 && env != nullptr ? NewHandle() : nullptr;
    return env == nullptr ? -2 : rc;
}
FAKE_EXPORT short SQLAllocStmt(void* dbc, void** stmt) {
    const short rc = Answer("SQLAllocStmt");
    *stmt = rc == 0 && dbc != nullptr ? NewHandle() : nullptr;
    return dbc == nullptr ? -2 : rc;
}
FAKE_EXPORT short SQLConnect(void*, unsigned char*, short, unsigned char*, short, unsigned char*, short) {
    return Answer("SQLConnect");
}
FAKE_EXPORT short SQLDriverConnect(void*, void*, unsigned char* connStr, short length,
                                   unsigned char* completed, short completedSize, short* completedLength,
                                   unsigned short completion) {
    // Kept before the answer is chosen, so a test can examine the string of a connection that was
    // made to fail.
    S().lastConnectString = Text(connStr, length);
    S().lastCompletion = completion;
    // The driver's completed string is played by the incoming one. With a buffer of 10 it gets 9
    // characters and the terminator, while the length reported below stays that of the whole
    // string.
    if (completed != nullptr && completedSize > 0) {
        std::strncpy(reinterpret_cast<char*>(completed), S().lastConnectString.c_str(),
                     static_cast<size_t>(completedSize) - 1);
        // strncpy writes no terminator when it cuts, so it is set by hand.
        completed[completedSize - 1] = 0;
    }
    if (completedLength != nullptr)
        *completedLength = static_cast<short>(S().lastConnectString.size());
    return Answer("SQLDriverConnect");
}
// The kind of information asked for is ignored: the answer is the DBMS name, also when the
// scripted code is a failure.
FAKE_EXPORT short SQLGetInfo(void*, unsigned short, void* buffer, short size, short* length) {
    const short rc = Answer("SQLGetInfo");
    if (buffer != nullptr && size > 0) {
        std::strncpy(static_cast<char*>(buffer), S().dbmsName.c_str(), static_cast<size_t>(size) - 1);
        static_cast<char*>(buffer)[size - 1] = 0;
    }
    if (length != nullptr)
        *length = static_cast<short>(S().dbmsName.size());
    return rc;
}
FAKE_EXPORT short SQLDisconnect(void*) {
    return Answer("SQLDisconnect");
}
FAKE_EXPORT short SQLFreeConnect(void* dbc) {
    return FreeHandle("SQLFreeConnect", dbc);
}
FAKE_EXPORT short SQLFreeEnv(void* env) {
    return FreeHandle("SQLFreeEnv", env);
}
FAKE_EXPORT short SQLFreeStmt(void* stmt, unsigned short option) {
    // Option 1 is SQL_DROP, the one that ends the handle. Both ways count under the same name, so
    // a call number set for SQLFreeStmt must include the closes.
    if (option != 1) // SQL_CLOSE and the others keep the handle
        return Answer("SQLFreeStmt");
    return FreeHandle("SQLFreeStmt", stmt);
}
FAKE_EXPORT short SQLCancel(void*) {
    return Answer("SQLCancel");
}
FAKE_EXPORT short SQLExecDirect(void*, unsigned char* sql, int length) {
    // Logged before the answer, so a statement scripted to fail still appears in the log.
    S().log += "SQLExecDirect " + Text(sql, static_cast<short>(length)) + "\n";
    return Answer("SQLExecDirect");
}
FAKE_EXPORT short SQLPrepare(void*, unsigned char* sql, int length) {
    S().log += "SQLPrepare " + Text(sql, static_cast<short>(length)) + "\n";
    return Answer("SQLPrepare");
}
FAKE_EXPORT short SQLExecute(void*) {
    return Answer("SQLExecute");
}
FAKE_EXPORT short SQLFetch(void*) {
    // The default 100 means no more data, so a result is empty unless scripted. Setting 0 at call
    // 1 gives one row and then the end.
    return Answer("SQLFetch", 100);
}
FAKE_EXPORT short SQLRowCount(void*, long* rows) {
    *rows = S().rowCount;
    return Answer("SQLRowCount");
}
FAKE_EXPORT short SQLTransact(void*, void*, unsigned short) {
    return Answer("SQLTransact");
}
// The variable's address is not kept, so a scripted fetch leaves bound variables as they were.
// Column 1 with C type 1, size 41 and a length pointer is logged as "SQLBindCol 1 1 41 indicator".
FAKE_EXPORT short SQLBindCol(void*, unsigned short column, short cType, void*, long size, long* lenPtr) {
    S().log += "SQLBindCol " + std::to_string(column) + " " + std::to_string(cType) + " " +
               std::to_string(size) + (lenPtr != nullptr ? " indicator" : "") + "\n";
    return Answer("SQLBindCol");
}
// The log shows the types, precision and scale of the parameter, but not its value.
FAKE_EXPORT short SQLSetParam(void*, unsigned short param, short cType, short sqlType,
                              unsigned long precision, short scale, void*, long* lenPtr) {
    S().log += "SQLSetParam " + std::to_string(param) + " " + std::to_string(cType) + " " +
               std::to_string(sqlType) + " " + std::to_string(precision) + " " + std::to_string(scale) +
               (lenPtr != nullptr ? " length" : "") + "\n";
    return Answer("SQLSetParam");
}
FAKE_EXPORT short SQLError(void*, void*, void*, unsigned char* state, int* native, unsigned char* message,
                           short messageSize, short* messageLength) {
    // Counted here without Answer, so a code scripted for SQLError has no effect. Reading two
    // diagnostics until 100 comes back makes three calls.
    ++S().calls["SQLError"];
    if (S().diagnostics.empty())
        return 100;
    // Copied out before the queue drops it; a diagnostic is delivered once.
    const Diagnostic d = S().diagnostics.front();
    S().diagnostics.pop_front();
    // The state buffer must hold 6 bytes, five characters and the terminator.
    std::strncpy(reinterpret_cast<char*>(state), d.state.c_str(), 5);
    state[5] = 0;
    *native = d.native;
    std::strncpy(reinterpret_cast<char*>(message), d.message.c_str(), static_cast<size_t>(messageSize) - 1);
    message[messageSize - 1] = 0;
    *messageLength = static_cast<short>(d.message.size());
    return 0;
}

// Entries the layer binds but never calls: present by name, answering SQL_ERROR.
#define FAKE_UNUSED_ENTRY(name)                                                                              \
    FAKE_EXPORT short name() {                                                                               \
        return Answer(#name, -1);                                                                            \
    }
// The macro turns the name into the key for Answer, so these entries too can be scripted and
// counted. They take no parameters, as they are looked up by name and read no arguments.
FAKE_UNUSED_ENTRY(SQLColAttributes)
FAKE_UNUSED_ENTRY(SQLDescribeCol)
FAKE_UNUSED_ENTRY(SQLGetCursorName)
FAKE_UNUSED_ENTRY(SQLNumResultCols)
FAKE_UNUSED_ENTRY(SQLSetCursorName)
FAKE_UNUSED_ENTRY(SQLColumns)
FAKE_UNUSED_ENTRY(SQLGetConnectOption)
FAKE_UNUSED_ENTRY(SQLGetData)
FAKE_UNUSED_ENTRY(SQLGetFunctions)
FAKE_UNUSED_ENTRY(SQLGetStmtOption)
FAKE_UNUSED_ENTRY(SQLGetTypeInfo)
FAKE_UNUSED_ENTRY(SQLParamData)
FAKE_UNUSED_ENTRY(SQLPutData)
FAKE_UNUSED_ENTRY(SQLSetConnectOption)
FAKE_UNUSED_ENTRY(SQLSetStmtOption)
FAKE_UNUSED_ENTRY(SQLSpecialColumns)
FAKE_UNUSED_ENTRY(SQLStatistics)
FAKE_UNUSED_ENTRY(SQLTables)
FAKE_UNUSED_ENTRY(SQLBrowseConnect)
FAKE_UNUSED_ENTRY(SQLColumnPrivileges)
FAKE_UNUSED_ENTRY(SQLDataSources)
FAKE_UNUSED_ENTRY(SQLDescribeParam)
FAKE_UNUSED_ENTRY(SQLExtendedFetch)
FAKE_UNUSED_ENTRY(SQLForeignKeys)
FAKE_UNUSED_ENTRY(SQLMoreResults)
FAKE_UNUSED_ENTRY(SQLNativeSql)
FAKE_UNUSED_ENTRY(SQLNumParams)
FAKE_UNUSED_ENTRY(SQLParamOptions)
FAKE_UNUSED_ENTRY(SQLPrimaryKeys)
FAKE_UNUSED_ENTRY(SQLProcedureColumns)
FAKE_UNUSED_ENTRY(SQLProcedures)
FAKE_UNUSED_ENTRY(SQLSetPos)
FAKE_UNUSED_ENTRY(SQLTablePrivileges)
FAKE_UNUSED_ENTRY(SQLDrivers)
FAKE_UNUSED_ENTRY(SQLBindParameter)
