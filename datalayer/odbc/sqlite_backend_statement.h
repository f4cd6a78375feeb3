// The direct SQLite backend's statement handle: prepared statements lent by its connection's pool
// (a select's key values bound in place of its literals, so that the next key finds the statement
// prepared), parameters and result columns bound as ODBC binds them, and every value moved with
// its own type.
//
// A select's first row is stepped at execute, so that a failure (a busy file, a missing table) is
// the execute's. Outside a transaction it then reads its whole result and resets its statement,
// so that no read lock is left behind however much of the result is fetched: another program can
// write at once, as the SQLite3 driver lets it by reading every row at execute. Inside one, whose
// lock lasts to its end anyway, and for a statement whose caller fetches to the end at once
// (sqlite_backend::RowsAsFetchedOption), each fetch steps the next row straight into the bound
// columns, until anything else runs on the connection (TSQLiteConnection::HoldStepped).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/odbc/odbc_types.h"
#include "datalayer/odbc/sqlite_backend_connection.h"
#include "datalayer/odbc/sqlite_backend_diagnostics.h"
#include "datalayer/odbc/sqlite_backend_result.h"
#include "datalayer/odbc/sqlite_backend_statement_pool.h"
#include "datalayer/odbc/sqlite_literal_parameters.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {

class TSQLiteStatementHandle final : public TSQLiteSteppedCursor {
public:
    explicit TSQLiteStatementHandle(TSQLiteConnection& connection) : connection_(connection) {}
    TSQLiteStatementHandle(const TSQLiteStatementHandle&) = delete;
    TSQLiteStatementHandle& operator=(const TSQLiteStatementHandle&) = delete;
    ~TSQLiteStatementHandle();

    RETCODE Prepare(std::string_view sql);
    RETCODE Execute();
    RETCODE ExecDirect(std::string_view sql);
    RETCODE Fetch();
    // SQL_CLOSE: the result is dropped; SQL_UNBIND and SQL_RESET_PARAMS forget the bindings.
    RETCODE FreeStmt(uint16_t option);
    RETCODE RowCount(SQLLEN* rows);
    // The result columns of the prepared statement: their number, and each one's name and the
    // SQL type of its declared type (SQL_UNKNOWN_TYPE for an expression); sizes are not told.
    RETCODE NumResultCols(int16_t* count);
    RETCODE DescribeCol(uint16_t column, char* name, int16_t nameSize, int16_t* nameLength, int16_t* sqlType);
    RETCODE BindCol(uint16_t column, int16_t cType, void* buffer, SQLLEN bufferSize, SQLLEN* indicator);
    // precision: a time stamp's column size; 19 ("yyyy-mm-dd hh:mm:ss") drops the fraction.
    RETCODE SetParam(uint16_t param, int16_t cType, SQLULEN precision, void* value, SQLLEN* length);
    // sqlite_backend::RowsAsFetchedOption; it holds for the selects executed after it.
    RETCODE SetOption(uint16_t option, SQLULEN value);
    // sqlite_backend::ResultDescriptionOption into value (an SQLULEN).
    RETCODE GetOption(uint16_t option, void* value);

    TSQLiteDiagnostics& Diagnostics() { return diagnostics_; }

    // As a handle just made, for its next use: its result, statement, bindings and options gone,
    // the memory they took kept.
    void Recycle();

    // The rest of a stepped result into memory, and the file let go.
    void ReadRest() override;

private:
    // The kind of a parameter's or a bound column's C type: found once as it is set, since an
    // insert binds every parameter of every row and a select delivers every column.
    enum class CKind : uint8_t { Long, Short, Double, Text, Date, Timestamp, Unsupported };
    static CKind CKindOf(int16_t cType);

    struct Param {
        int16_t cType = 0;
        CKind kind = CKind::Unsupported;
        SQLULEN precision = 0;
        void* value = nullptr;
        SQLLEN* length = nullptr;
        // A date's or time stamp's text while the statement runs.
        std::string text;
    };
    struct Column {
        int16_t cType = 0;
        CKind kind = CKind::Unsupported;
        void* buffer = nullptr;
        SQLLEN bufferSize = 0;
        SQLLEN* indicator = nullptr;
    };
    // A bound column of a kind delivered at once, with what its delivery writes to.
    struct PlannedColumn {
        void* buffer;
        SQLLEN* indicator;
        SQLLEN bufferSize;
        uint16_t column;
    };
    // The bound columns of the result by how their values are delivered, made again once a
    // column is bound or unbound or the result's width changes, so that a row visits only its
    // bound columns, a kind at a time.
    struct DeliveryPlan {
        std::vector<PlannedColumn> longs;
        std::vector<PlannedColumn> doubles;
        std::vector<PlannedColumn> texts;
        std::vector<uint16_t> checked; // every other kind
        size_t width = 0;
        bool made = false;
    };

    void CloseCursor();
    // The prepared statement back to the connection's pool (TSQLiteConnection::Statements).
    void GiveBackPrepared();
    // The result's columns as described, once for each time SQLite prepares the statement.
    const std::vector<TDescribedColumn>& DescribedColumns();
    // Ends the stepping of the result and resets the statement.
    void LetGo();
    RETCODE Fail(const char* sqlState, const std::string& message);
    RETCODE FailSqlite(const SqliteError& error);
    // Binds the parameters' current values; false with a record when one cannot be bound.
    bool BindParams();
    // Copies a row's cells into the bound columns: SQL_SUCCESS, SQL_SUCCESS_WITH_INFO (a text cut
    // to its buffer) or SQL_ERROR.
    // Row: a SqliteRow of the result read whole, or the statement's current row (TSteppedRow).
    template <class Row> RETCODE DeliverRow(const Row& row);
    void PlanDelivery(size_t inResult);
    static void DeliverNull(const PlannedColumn& c);
    // One value into its bound column, every pair of types checked; answers rc or what replaces it.
    RETCODE DeliverChecked(const Column& c, const SqliteColumnValue& value, int column, RETCODE rc);

    TSQLiteConnection& connection_;
    // The statement of the last prepare, lent by the connection's pool, and the opening of the
    // file it was prepared on.
    std::unique_ptr<TPreparedStatement> prepared_;
    std::uint64_t preparedOpening_ = 0;
    SqliteStatement* current_ = nullptr;
    // The values a select's text held, bound in their place (sqlite_literal_parameters.h).
    TLiftedSql lifted_;
    size_t liftedCount_ = 0;
    std::vector<Param> params_;
    std::vector<Column> columns_;
    DeliveryPlan plan_;
    // The columns of the row being delivered that take the checked way.
    std::vector<uint16_t> checkedInRow_;
    bool cursorOpen_ = false;
    // The rows come from the statement as they are fetched; rowPending_: the one stepped at
    // execute is not fetched yet.
    bool stepping_ = false;
    bool rowPending_ = false;
    bool rowsAsFetched_ = false;
    int resultColumns_ = 0;
    TSQLiteResult rows_;
    size_t next_ = 0;
    std::optional<TSQLiteDiagnostic> stepFailure_;
    SQLLEN rowCount_ = -1;
    TSQLiteDiagnostics diagnostics_;
};

} // namespace kv
