// The direct SQLite backend's statement handle.
#include "datalayer/odbc/sqlite_backend_statement.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "datalayer/general/date_records.h"
#include "datalayer/odbc/fetched_value_text.h"
#include "datalayer/odbc/odbc_escapes.h"
#include "datalayer/odbc/sqlite_backend.h"
#include "datalayer/odbc/sqlite_backend_connection.h"
#include "datalayer/odbc/sqlite_backend_values.h"
#include "platform/few_bytes_copy.h"
#include "platform/sqlite/sqlite_error.h"

namespace kv {

namespace {

// The caller's buffer need not be aligned for T, so the bytes are copied out rather than read
// through a cast pointer. It must hold at least sizeof(T) bytes.
template <class T> T Read(const void* buffer) {
    T value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

// For values of fixed size only: sizeof value bytes are written whatever size the column was bound
// with, and the same number goes into the indicator if there is one.
template <class T> void Write(void* buffer, const T& value, SQLLEN* indicator) {
    std::memcpy(buffer, &value, sizeof value);
    if (indicator != nullptr)
        *indicator = sizeof value;
}

// The SQL type of a declared column type, by SQLite's affinity rules for the words that fix it,
// with dates and time stamps as the suite creates them (ODBC 2 codes, as the layer speaks).
int16_t SqlTypeOfDeclared(std::string declared) {
    std::transform(declared.begin(), declared.end(), declared.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The first test that finds its word decides, so the longer words stand before those they
    // contain: datetime before date, varchar before char. "VARCHAR(20)" gives SQL_VARCHAR, and
    // "POINT" gives SQL_INTEGER since it contains "int".
    const auto has = [&](const char* word) { return declared.find(word) != std::string::npos; };
    if (declared.empty())
        return SQL_UNKNOWN_TYPE;
    if (has("int"))
        return SQL_INTEGER;
    if (has("timestamp") || has("datetime"))
        return SQL_TIMESTAMP;
    if (has("date"))
        return SQL_DATE;
    if (has("varchar"))
        return SQL_VARCHAR;
    if (has("char"))
        return SQL_CHAR;
    if (has("text") || has("clob"))
        return SQL_LONGVARCHAR;
    if (has("real") || has("floa") || has("doub"))
        return SQL_DOUBLE;
    return SQL_UNKNOWN_TYPE;
}

// Takes the column from 0 and names it from 1, as the caller bound it: column 0 called id becomes
// "1 (id)".
std::string ColumnLabel(const SqliteStatement& statement, int column) {
    return std::to_string(column + 1) + " (" + statement.ColumnName(column) + ")";
}

// The value as SQLite writes it out as text.
std::string TextOf(const SqliteColumnValue& value) {
    switch (value.type) {
    case SqliteType::Integer:
        return std::to_string(value.integer);
    case SqliteType::Float:
        return SqliteRealText(value.real);
    case SqliteType::Text:
    case SqliteType::Blob:
        return std::string(value.text);
    case SqliteType::Null:
        break;
    }
    return {};
}

// Only for an Integer or a Float, which Number makes sure of first. An integer beyond 2^53 may be
// rounded to the nearest double.
double RealOf(const SqliteColumnValue& value) {
    return value.type == SqliteType::Integer ? static_cast<double>(value.integer) : value.real;
}

// The value as a real: a number, or a text that is a number written out.
bool Number(const SqliteColumnValue& value, double& real) {
    if (value.type == SqliteType::Integer || value.type == SqliteType::Float) {
        real = RealOf(value);
        return true;
    }
    // A blob or a NULL is no number, and real is then left untouched.
    return value.type == SqliteType::Text && ParseNumberText(value.text, real);
}

// The value as a whole number: an integer, a real without a fraction inside the range of 64 bits,
// or a text that is one of those written out; false for anything else.
bool WholeNumber(const SqliteColumnValue& value, std::int64_t& whole) {
    // Taken as it is, not by way of a double, which holds whole numbers exactly only up to 2^53.
    if (value.type == SqliteType::Integer) {
        whole = value.integer;
        return true;
    }
    if (value.type == SqliteType::Text)
        return ParseWholeNumberText(value.text, whole);
    double real = 0;
    // The bound lies just under 2^63, about 9.223e18, so the cast below cannot overflow. 3.0 gives
    // 3 and 3.5 is refused; so is a NaN, which is unequal to itself, and an infinity, which fails
    // the bound.
    if (!Number(value, real) || real != std::trunc(real) || std::fabs(real) >= 9.2e18)
        return false;
    whole = static_cast<std::int64_t>(real);
    return true;
}

// The statement's current row as a row to deliver: each bound column read straight from SQLite
// as it is delivered, with no copy of the row in between.
struct TSteppedRow {
    // Good only while the statement stands on this row: the next step or reset takes it away.
    // Value has the same form as that of a row in rows_, so DeliverRow takes either.
    const SqliteStatement& statement;
    SqliteColumnValue Value(size_t column) const { return statement.ColumnValue(static_cast<int>(column)); }
};

} // namespace

// Adds to the diagnostics and clears none, so several columns of one row can each leave theirs.
// The return value lets a caller report and leave in one expression.
RETCODE TSQLiteStatementHandle::Fail(const char* sqlState, const std::string& message) {
    diagnostics_.Add(SQLiteBackendFailure(sqlState, message));
    return SQL_ERROR;
}

RETCODE TSQLiteStatementHandle::FailSqlite(const SqliteError& error) {
    diagnostics_.Add(SQLiteFailure(error, connection_.BusyTimeoutMs()));
    return SQL_ERROR;
}

// Ends the reading from SQLite but leaves the rows already in rows_. Needs current_ set.
// ReleaseStepped is also reached for a statement that was not held, as when Execute goes straight
// on to ReadRest.
void TSQLiteStatementHandle::LetGo() {
    if (stepping_)
        connection_.ReleaseStepped(*this);
    stepping_ = false;
    rowPending_ = false;
    current_->Reset();
}

void TSQLiteStatementHandle::ReadRest() {
    // A failure after the first row is the fetch's that comes to it.
    try {
        // A pending row has been stepped to but not delivered, so it is appended before the next
        // step. Of three rows with the first already fetched, rows_ gets the second and third, and
        // next_, still 0, points at the second. With stepping_ false nothing is stepped, since a
        // step past the end would run the select again.
        for (bool row = stepping_ && (rowPending_ || current_->Step()); row; row = current_->Step())
            rows_.AppendRow(*current_, resultColumns_);
    } catch (const SqliteError& e) {
        stepFailure_ = SQLiteFailure(e, connection_.BusyTimeoutMs());
    } catch (const std::bad_alloc&) {
        // A result larger than the memory left: the rows read so far are fetched, then the fetch
        // after them says why there are no more, so that no caller takes them for the whole.
        stepFailure_ =
            SQLiteBackendFailure("S1001", "Der er ikke hukommelse nok til hele resultatet af forespørgslen");
    }
    // After a failure too: with stepping_ false, Fetch turns to rows_ and, when those are used up,
    // to stepFailure_.
    LetGo();
}

void TSQLiteStatementHandle::CloseCursor() {
    // After GiveBackPrepared there is no current_ for LetGo to reset, so both conditions are
    // needed.
    if (current_ != nullptr && cursorOpen_)
        LetGo();
    cursorOpen_ = false;
    // next_ counts into rows_, so the two start over together.
    rows_.Clear();
    next_ = 0;
    stepFailure_.reset();
}

// The connection must drop its hold on this handle before the handle is gone. Nothing may be
// thrown out of a destructor, as that would end the program, hence the catch of everything.
TSQLiteStatementHandle::~TSQLiteStatementHandle() {
    if (stepping_)
        connection_.ReleaseStepped(*this);
    try {
        GiveBackPrepared();
    } catch (...) {
        // The statement is finalised with the handle instead.
    }
}

// Brings the handle back to its first state for another use. The cursor is closed while current_
// still points at the statement; after GiveBackPrepared it could no longer be reset. The vectors
// keep their memory.
void TSQLiteStatementHandle::Recycle() {
    if (stepping_)
        connection_.ReleaseStepped(*this);
    CloseCursor();
    GiveBackPrepared();
    liftedCount_ = 0;
    params_.clear();
    columns_.clear();
    plan_.made = false;
    rowsAsFetched_ = false;
    resultColumns_ = 0;
    rowCount_ = -1;
    diagnostics_.Clear();
}

void TSQLiteStatementHandle::GiveBackPrepared() {
    // current_ points into *prepared_, so it is cleared before its owner moves away.
    current_ = nullptr;
    // A prepared statement belongs to the opening of the database it was made in. If the
    // connection has been closed or opened again since, it is not handed on but destroyed by the
    // reset below.
    if (prepared_ != nullptr && connection_.Connected() && preparedOpening_ == connection_.Opening())
        connection_.Statements().GiveBack(std::move(prepared_));
    prepared_.reset();
}

// Turns the text into the one SQLite is to see, without ODBC escapes and with literals lifted out,
// then looks for a statement with that text: this handle's own first, then the connection's store,
// and only then is a new one prepared. Selects that differ only in lifted literals can so share
// one statement.
RETCODE TSQLiteStatementHandle::Prepare(std::string_view sql) {
    diagnostics_.Clear();
    CloseCursor();
    rowCount_ = -1;
    std::string unescaped;
    std::string_view text = sql;
    // A text without a brace holds no escape and is used without a copy. Otherwise text views
    // unescaped, which must therefore live as long as the function.
    if (sql.find('{') != std::string_view::npos) {
        unescaped = WithoutODBCEscapes(sql);
        text = unescaped;
    }
    // The count alone says whether values are to be bound, so whatever lifted_ holds after a
    // refusal is ignored. The values stay in lifted_ because BindParams binds its texts by
    // reference.
    liftedCount_ = LiftLiterals(text, lifted_) ? lifted_.values.size() : 0;
    const std::string_view prepared = liftedCount_ > 0 ? std::string_view(lifted_.sql) : text;
    // The text this handle ran last, as an insert runs for every row: its statement stays.
    if (prepared_ != nullptr && prepared_->sql == prepared && preparedOpening_ == connection_.Opening() &&
        connection_.Connected()) {
        current_ = &prepared_->statement;
        return SQL_SUCCESS;
    }
    // From here on the handle has no statement until a new one is found. If that fails, current_
    // stays null and Execute answers S1010 rather than running the former text.
    GiveBackPrepared();
    if (!connection_.Connected())
        return Fail("08003", "Forbindelsen til databasen er ikke åben");
    prepared_ = connection_.Statements().Take(prepared);
    if (prepared_ == nullptr) {
        try {
            // The text is copied, since prepared only views lifted_.sql, unescaped or the caller's
            // own characters, none of which the statement can rely on later.
            prepared_ = std::make_unique<TPreparedStatement>(std::string(prepared),
                                                             SqliteStatement(connection_.Database(), prepared));
        } catch (const SqliteError& e) {
            return FailSqlite(e);
        }
    }
    preparedOpening_ = connection_.Opening();
    current_ = &prepared_->statement;
    return SQL_SUCCESS;
}

// The description lies with the prepared statement, not the handle, and is made again only when
// TimesPrepared has changed since it was made. Needs current_ set; the reference holds until the
// columns are described anew or the statement is given up.
const std::vector<TDescribedColumn>& TSQLiteStatementHandle::DescribedColumns() {
    const int times = current_->TimesPrepared();
    if (prepared_->describedForPrepare != times) {
        prepared_->columns.clear();
        for (int i = 0; i < current_->ColumnCount(); ++i)
            prepared_->columns.push_back({current_->ColumnName(i), SqlTypeOfDeclared(current_->ColumnDeclType(i))});
        // Set after the columns are read: if reading one throws, the old number stays and the next
        // call starts over instead of using half a list.
        prepared_->describedForPrepare = times;
        // Of every connection's statements alike: a number names one description only.
        static std::atomic<std::uint64_t> descriptions{0};
        // Counted up before use, so the first description is number 1 and 0 is not handed out at
        // the start.
        prepared_->description = ++descriptions;
    }
    return prepared_->columns;
}

// Settled once when a column or parameter is bound, so that each row need not sort out the older
// and newer codes of the same type. An unsupported type is not refused here: BindParams or
// DeliverChecked tells of it when it is used.
TSQLiteStatementHandle::CKind TSQLiteStatementHandle::CKindOf(int16_t cType) {
    using Kind = CKind;
    switch (cType) {
    case SQL_C_LONG:
    case SQL_C_SLONG:
        return Kind::Long;
    case SQL_C_SHORT:
    case SQL_C_SSHORT:
        return Kind::Short;
    case SQL_C_DOUBLE:
        return Kind::Double;
    case SQL_C_CHAR:
        return Kind::Text;
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
        return Kind::Date;
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        return Kind::Timestamp;
    default:
        return Kind::Unsupported;
    }
}

bool TSQLiteStatementHandle::BindParams() {
    // A select's own values, in place of its literals; it has no parameters besides.
    if (liftedCount_ > 0) {
        // SQLite numbers its parameters from 1, so value 0 goes to parameter 1.
        for (size_t i = 0; i < liftedCount_; ++i) {
            const TLiftedValue& value = lifted_.values[i];
            if (value.isText)
                current_->BindTextReference(static_cast<int>(i + 1), value.text);
            else
                current_->BindInt64(static_cast<int>(i + 1), value.integer);
        }
        return true;
    }
    // Every parameter is bound anew below; texts by reference to the caller's buffers, which
    // stay put until the step that follows has run.
    const int count = current_->ParameterCount();
    // Held here: every bind is a call that could change the members, and they would be read anew.
    Param* params = params_.data();
    // The statement decides how many are bound. Slots beyond its count are left alone, so three
    // set for a statement with two do no harm, while one set for two gives 07001 for the second.
    const size_t supplied = params_.size();
    for (int i = 0; i < count; ++i) {
        // A null value marks a slot not set, or cleared by SQL_RESET_PARAMS. The test comes before
        // the length is looked at, so a NULL needs a value pointer as well.
        if (static_cast<size_t>(i) >= supplied || params[i].value == nullptr) {
            Fail("07001", "Parameter " + std::to_string(i + 1) + " har ingen værdi");
            return false;
        }
        Param& p = params[i];
        const int index = i + 1;
        // The length is read through its pointer at each execute, so the caller can turn the same
        // parameter to NULL and back without a new SetParam.
        if (p.length != nullptr && *p.length == SQL_NULL_DATA) {
            current_->BindNull(index);
            continue;
        }
        switch (p.kind) {
        case CKind::Long:
            current_->BindInt64(index, Read<int32_t>(p.value));
            break;
        case CKind::Short:
            current_->BindInt64(index, Read<int16_t>(p.value));
            break;
        case CKind::Double:
            current_->BindDouble(index, Read<double>(p.value));
            break;
        case CKind::Text: {
            const char* text = static_cast<const char*>(p.value);
            // Without a length, or with SQL_NTS, the text ends at its first zero byte; with a
            // length, that many bytes are taken and no zero is needed.
            const size_t length = p.length == nullptr || *p.length == SQL_NTS
                                      ? std::strlen(text)
                                      : static_cast<size_t>(*p.length);
            current_->BindTextReference(index, std::string_view(text, length));
            break;
        }
        case CKind::Date:
            // The text is bound by reference, so it is kept in the parameter's slot, where it
            // outlives this function; a local string would be gone before the step.
            p.text = SQLiteDateText(Read<TDateRec>(p.value));
            current_->BindTextReference(index, p.text);
            break;
        case CKind::Timestamp: {
            // A column size without room for a fraction cuts it, as the drivers do.
            TTimeStampRec stamp = Read<TTimeStampRec>(p.value);
            // Date and time to the second take 19 characters, as in 2024-01-31 12:30:00, and a
            // point with one digit makes 21. A precision of 19 thus stores whole seconds.
            if (p.precision < 21)
                stamp.fraction = 0;
            p.text = SQLiteTimestampText(stamp);
            current_->BindTextReference(index, p.text);
            break;
        }
        case CKind::Unsupported:
            Fail("S1003", "Parameter " + std::to_string(index) + " har en type, som ikke understøttes (" +
                              std::to_string(p.cType) + ")");
            return false;
        }
    }
    return true;
}

RETCODE TSQLiteStatementHandle::Execute() {
    diagnostics_.Clear();
    if (current_ == nullptr)
        return Fail("S1010", "Der er ingen forberedt SQL-sætning at udføre");
    // Must come before the binds: SQLite accepts no new values for a statement that is still in
    // the middle of its rows.
    CloseCursor();
    connection_.SettleStepped();
    rowCount_ = -1;
    try {
        if (!BindParams())
            return SQL_ERROR;
        if (!connection_.BeginIfNeeded()) {
            // The caller asks this handle what went wrong, so the connection's diagnostics are
            // moved over to it, in their order.
            while (!connection_.Diagnostics().Empty())
                diagnostics_.Add(connection_.Diagnostics().TakeFirst());
            return SQL_ERROR;
        }
        // The first step is taken here, so that a failure of it is the execute's and a statement
        // without rows has done its work. A row it yields waits as pending.
        bool row = current_->Step();
        if (current_->ColumnCount() > 0) {
            cursorOpen_ = true;
            resultColumns_ = current_->ColumnCount();
            // An empty select leaves nothing to step: ReadRest then appends no row and only resets
            // the statement, while the cursor stays open for Fetch to answer SQL_NO_DATA_FOUND.
            stepping_ = row;
            rowPending_ = row;
            // A select left on a row keeps SQLite's read transaction open. Within a transaction,
            // or when the caller chose rows as fetched, that is accepted; otherwise the rest is
            // read at once and the statement let go.
            if (row && (rowsAsFetched_ || connection_.InTransaction()))
                connection_.HoldStepped(*this);
            else
                ReadRest();
        } else {
            rowCount_ = static_cast<SQLLEN>(connection_.Database().Changes());
            // No cursor is open for this statement, so CloseCursor would not reset it later.
            current_->Reset();
        }
        return SQL_SUCCESS;
    } catch (const SqliteError& e) {
        return FailSqlite(e);
    }
}

RETCODE TSQLiteStatementHandle::ExecDirect(std::string_view sql) {
    const RETCODE rc = Prepare(sql);
    // Execute clears the diagnostics, so running it after a failed Prepare would replace the
    // reason with S1010.
    return rc == SQL_SUCCESS ? Execute() : rc;
}

// Rows come from one of two places: straight from SQLite while stepping_ holds, otherwise from
// rows_ by way of next_. ReadRest may move the cursor from the first to the second between two
// fetches without a row being lost or repeated.
RETCODE TSQLiteStatementHandle::Fetch() {
    diagnostics_.Clear();
    if (!cursorOpen_)
        return Fail("24000", "Der er intet resultat at hente rækker fra");
    if (stepping_) {
        // Execute has already stepped to the first row; stepping again here would skip it.
        if (!rowPending_) {
            bool row = false;
            try {
                row = current_->Step();
            } catch (const SqliteError& e) {
                LetGo();
                return FailSqlite(e);
            }
            if (!row) {
                // Stepping once more after the end would start the select over. With the statement
                // let go and rows_ empty, further fetches answer SQL_NO_DATA_FOUND.
                LetGo();
                return SQL_NO_DATA_FOUND;
            }
        }
        // The row counts as fetched before it is delivered, so one whose values fail does not come
        // again at the next fetch; next_ below moves on in the same way.
        rowPending_ = false;
        return DeliverRow(TSteppedRow{*current_});
    }
    if (next_ < rows_.RowCount())
        return DeliverRow(rows_.Row(next_++));
    // Told once, after the rows read before the failure; the fetch after that finds no more data.
    if (stepFailure_) {
        diagnostics_.Add(std::move(*stepFailure_));
        stepFailure_.reset();
        return SQL_ERROR;
    }
    return SQL_NO_DATA_FOUND;
}

// Sorts the bound columns by the way they are delivered, so that DeliverRow runs through one kind
// at a time without a switch for each value. The plan holds copies of the buffers and indicators,
// so BindCol, SQL_UNBIND and Recycle must clear plan_.made, or rows would be written to the old
// places.
void TSQLiteStatementHandle::PlanDelivery(size_t inResult) {
    // Emptied, their memory kept: a statement recycled plans the same columns again.
    plan_.longs.clear();
    plan_.doubles.clear();
    plan_.texts.clear();
    plan_.checked.clear();
    for (size_t i = 0; i < inResult; ++i) {
        const Column& c = columns_[i];
        if (c.buffer == nullptr)
            continue;
        const PlannedColumn planned{c.buffer, c.indicator, c.bufferSize, static_cast<uint16_t>(i)};
        if (c.kind == CKind::Long)
            plan_.longs.push_back(planned);
        else if (c.kind == CKind::Double)
            plan_.doubles.push_back(planned);
        else if (c.kind == CKind::Text)
            plan_.texts.push_back(planned);
        else
            plan_.checked.push_back(planned.column);
    }
    // The plan depends on the result's width too: with five columns bound, a select of three plans
    // three, and a following one of five must plan again.
    plan_.width = inResult;
    plan_.made = true;
}

// The buffer keeps what it held, so only the indicator tells the caller of a NULL.
void TSQLiteStatementHandle::DeliverNull(const PlannedColumn& c) {
    if (c.indicator != nullptr)
        *c.indicator = SQL_NULL_DATA;
}

template <class Row> RETCODE TSQLiteStatementHandle::DeliverRow(const Row& row) {
    const size_t inResult = std::min(columns_.size(), static_cast<size_t>(resultColumns_));
    if (!plan_.made || plan_.width != inResult)
        PlanDelivery(inResult);
    // Held here: a write into a bound buffer could alias the members, and they would be read anew.
    const Column* columns = columns_.data();
    // What the layer's own rows hold goes at once, a kind at a time: a whole number of 32 bits
    // into a long, a number into a double, a text into a buffer with room for it, and a NULL,
    // which another program's rows hold often. Every other pair takes the checked way after them.
    checkedInRow_.clear();
    for (const PlannedColumn& c : plan_.longs) {
        const SqliteColumnValue value = row.Value(c.column);
        if (value.type == SqliteType::Integer) [[likely]] {
            // The cast keeps the low 32 bits, so a number that does not fit comes back different:
            // 3000000000 becomes -1294967296. It then goes the checked way, which reports 22003.
            if (value.integer == static_cast<int32_t>(value.integer)) [[likely]] {
                Write(c.buffer, static_cast<int32_t>(value.integer), c.indicator);
                continue;
            }
        } else if (value.type == SqliteType::Null) {
            DeliverNull(c);
            continue;
        }
        checkedInRow_.push_back(c.column);
    }
    for (const PlannedColumn& c : plan_.doubles) {
        const SqliteColumnValue value = row.Value(c.column);
        if (value.type == SqliteType::Float || value.type == SqliteType::Integer) [[likely]] {
            Write(c.buffer, value.type == SqliteType::Integer ? static_cast<double>(value.integer) : value.real,
                  c.indicator);
            continue;
        }
        if (value.type == SqliteType::Null) {
            DeliverNull(c);
            continue;
        }
        checkedInRow_.push_back(c.column);
    }
    for (const PlannedColumn& c : plan_.texts) {
        const SqliteColumnValue value = row.Value(c.column);
        if (value.type == SqliteType::Text) [[likely]] {
            const std::string_view text = value.text;
            // Strictly greater, for the closing zero: ten characters need a buffer of eleven. A
            // longer text goes the checked way, where it is cut and reported.
            if (c.bufferSize > static_cast<SQLLEN>(text.size())) [[likely]] {
                CopyFewBytes(static_cast<char*>(c.buffer), text.data(), text.size());
                static_cast<char*>(c.buffer)[text.size()] = 0;
                if (c.indicator != nullptr)
                    *c.indicator = static_cast<SQLLEN>(text.size());
                continue;
            }
        } else if (value.type == SqliteType::Null) {
            DeliverNull(c);
            continue;
        }
        checkedInRow_.push_back(c.column);
    }
    // In column order, as their diagnostics are told.
    const std::vector<uint16_t>* checked = &plan_.checked;
    if (!checkedInRow_.empty()) {
        // The columns this row sent on are joined with those planned as checked and sorted: a long
        // in column 4 and a date in column 2 are taken as 2, 4. The planned list alone is already
        // in order.
        checkedInRow_.insert(checkedInRow_.end(), plan_.checked.begin(), plan_.checked.end());
        std::sort(checkedInRow_.begin(), checkedInRow_.end());
        checked = &checkedInRow_;
    }
    RETCODE rc = SQL_SUCCESS;
    // A column that fails does not stop the ones after it. The result so far is passed through
    // each call, so that a later success does not hide an earlier error.
    for (const uint16_t i : *checked)
        rc = DeliverChecked(columns[i], row.Value(i), i, rc);
    // A column bound beyond the result makes each fetch an error, though the columns that do exist
    // have been delivered by then.
    for (size_t i = inResult; i < columns_.size(); ++i)
        if (columns_[i].buffer != nullptr)
            rc = Fail("S1002", "Kolonne " + std::to_string(i + 1) + " findes ikke i resultatet");
    return rc;
}

// Delivers one value with conversion and range checks, taking the column from 0. It returns rc
// unchanged when all goes well; when a value is refused, the buffer and indicator are left as they
// were.
RETCODE TSQLiteStatementHandle::DeliverChecked(const Column& c, const SqliteColumnValue& value, int column,
                                               RETCODE rc) {
    const SqliteType type = value.type;
    if (type == SqliteType::Null) {
        if (c.indicator != nullptr)
            *c.indicator = SQL_NULL_DATA;
        return rc;
    }
    switch (c.cType) {
    case SQL_C_LONG:
    case SQL_C_SLONG:
    case SQL_C_SHORT:
    case SQL_C_SSHORT: {
        // What another program left in the column is read only as the whole number it is.
        std::int64_t whole = 0;
        if (!WholeNumber(value, whole)) {
            rc = Fail("22018", ValueFaultText(TValueFault::NotWholeNumber, ColumnLabel(*current_, column),
                                              TextOf(value)));
            break;
        }
        const bool isShort = c.cType == SQL_C_SHORT || c.cType == SQL_C_SSHORT;
        // Both bounds are compared in 64 bits before the value is narrowed: 40000 for a short
        // gives 22003, not -25536.
        const std::int64_t low =
            isShort ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
        const std::int64_t high =
            isShort ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
        if (whole < low || whole > high) {
            rc = Fail("22003", ValueFaultText(TValueFault::NumberTooLarge, ColumnLabel(*current_, column),
                                              std::to_string(whole)));
        } else if (isShort) {
            Write(c.buffer, static_cast<int16_t>(whole), c.indicator);
        } else {
            Write(c.buffer, static_cast<int32_t>(whole), c.indicator);
        }
        break;
    }
    case SQL_C_DOUBLE: {
        double real = 0;
        if (!Number(value, real)) {
            rc = Fail("22018",
                      ValueFaultText(TValueFault::NotNumber, ColumnLabel(*current_, column), TextOf(value)));
            break;
        }
        Write(c.buffer, real, c.indicator);
        break;
    }
    case SQL_C_CHAR: {
        const std::string text = TextOf(value);
        if (c.bufferSize <= 0) {
            rc = Fail("S1090", "Kolonne " + ColumnLabel(*current_, column) + " har ingen plads");
            break;
        }
        // One byte is set aside for the closing zero. Seven characters into a buffer of five give
        // four characters and the zero, and the indicator gets 7, the full length, so the caller
        // can see that text is missing.
        const size_t room = static_cast<size_t>(c.bufferSize) - 1;
        const size_t length = std::min(text.size(), room);
        std::memcpy(c.buffer, text.data(), length);
        static_cast<char*>(c.buffer)[length] = 0;
        if (c.indicator != nullptr)
            *c.indicator = static_cast<SQLLEN>(text.size());
        // An earlier error in the row is not lowered to a mere notice, and several cut columns in
        // one row give a single 01004.
        if (text.size() > room && rc == SQL_SUCCESS) {
            diagnostics_.Add(SQLiteBackendFailure("01004", "Teksten er afkortet"));
            rc = SQL_SUCCESS_WITH_INFO;
        }
        break;
    }
    case SQL_C_DATE:
    case SQL_C_TYPE_DATE:
        if (const auto date = ParseSQLiteDate(value.text))
            Write(c.buffer, *date, c.indicator);
        else
            rc = Fail("22007",
                      ValueFaultText(TValueFault::NotDate, ColumnLabel(*current_, column), TextOf(value)));
        break;
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        if (const auto stamp = ParseSQLiteTimestamp(value.text))
            Write(c.buffer, *stamp, c.indicator);
        else
            rc = Fail("22007", ValueFaultText(TValueFault::NotTimestamp, ColumnLabel(*current_, column),
                                              TextOf(value)));
        break;
    default:
        // Reached for a type that BindCol accepted without a word. A NULL in such a column has
        // already been delivered above without error.
        rc = Fail("S1003", "Kolonne " + ColumnLabel(*current_, column) +
                               " er bundet til en type, som ikke "
                               "understøttes (" +
                               std::to_string(c.cType) + ")");
        break;
    }
    return rc;
}

RETCODE TSQLiteStatementHandle::FreeStmt(uint16_t option) {
    diagnostics_.Clear();
    switch (option) {
    case SQL_CLOSE:
        // The prepared statement and the bindings stay, so Execute can follow without a new
        // Prepare.
        CloseCursor();
        return SQL_SUCCESS;
    // The slots stay allocated: the layer binds the same record's columns again and again.
    case SQL_UNBIND:
        for (Column& column : columns_)
            column.buffer = nullptr;
        // The plan has its own copies of the buffers just cleared and would still write to them.
        plan_.made = false;
        return SQL_SUCCESS;
    case SQL_RESET_PARAMS:
        // Until a parameter is set again, BindParams refuses it with 07001.
        for (Param& param : params_)
            param.value = nullptr;
        return SQL_SUCCESS;
    default:
        return Fail("S1092", "Ukendt valg for SQLFreeStmt: " + std::to_string(option));
    }
}

RETCODE TSQLiteStatementHandle::RowCount(SQLLEN* rows) {
    diagnostics_.Clear();
    // The count is -1 before an execute and after a select; only a statement without result
    // columns sets it.
    if (rows != nullptr)
        *rows = rowCount_;
    return SQL_SUCCESS;
}

RETCODE TSQLiteStatementHandle::NumResultCols(int16_t* count) {
    diagnostics_.Clear();
    if (current_ == nullptr)
        return Fail("HY010", "no statement is prepared");
    // Answered from the prepared statement, so it can be asked before Execute; 0 means a statement
    // that returns no rows.
    if (count != nullptr)
        *count = static_cast<int16_t>(current_->ColumnCount());
    return SQL_SUCCESS;
}

RETCODE TSQLiteStatementHandle::DescribeCol(uint16_t column, char* name, int16_t nameSize,
                                            int16_t* nameLength, int16_t* sqlType) {
    diagnostics_.Clear();
    if (current_ == nullptr)
        return Fail("HY010", "no statement is prepared");
    // Columns count from 1 here, and the check keeps the index into the described columns within
    // bounds.
    if (column < 1 || column > current_->ColumnCount())
        return Fail("07009", "no result column " + std::to_string(column));
    const TDescribedColumn& described = DescribedColumns()[column - 1];
    const std::string& columnName = described.name;
    if (nameLength != nullptr)
        *nameLength = static_cast<int16_t>(columnName.size());
    if (name != nullptr && nameSize > 0) {
        // The name "amount" with a nameSize of 5 is given as "amou" and a zero, with nameLength 6
        // and SQL_SUCCESS_WITH_INFO.
        const size_t length = std::min(columnName.size(), static_cast<size_t>(nameSize - 1));
        std::memcpy(name, columnName.data(), length);
        name[length] = 0;
    }
    if (sqlType != nullptr)
        *sqlType = described.sqlType;
    // A size of zero or less counts as 1; a negative one cast to size_t would look like room for
    // any name.
    return columnName.size() < static_cast<size_t>(std::max<int16_t>(nameSize, 1)) ? SQL_SUCCESS
                                                                                   : SQL_SUCCESS_WITH_INFO;
}

// Only the pointers are kept: buffer and indicator are written at each later fetch and must stay
// valid until the column is bound anew or unbound. A null buffer unbinds this one column.
RETCODE TSQLiteStatementHandle::BindCol(uint16_t column, int16_t cType, void* buffer, SQLLEN bufferSize,
                                        SQLLEN* indicator) {
    diagnostics_.Clear();
    if (column == 0)
        return Fail("S1002", "Kolonne 0 kan ikke bindes");
    // Grows only: binding column 2 after column 5 leaves the other slots as they were.
    if (columns_.size() < column)
        columns_.resize(column);
    columns_[column - 1] = Column{cType, CKindOf(cType), buffer, bufferSize, indicator};
    plan_.made = false;
    return SQL_SUCCESS;
}

RETCODE TSQLiteStatementHandle::SetOption(uint16_t option, SQLULEN value) {
    diagnostics_.Clear();
    if (option != sqlite_backend::RowsAsFetchedOption)
        return Fail("S1092", "Valg " + std::to_string(option) + " understøttes ikke af SQLite-sætningen");
    // Execute reads this when it decides how to take the rows, so a change does not affect a
    // cursor already open. Recycle sets it back to false.
    rowsAsFetched_ = value != 0;
    return SQL_SUCCESS;
}

RETCODE TSQLiteStatementHandle::GetOption(uint16_t option, void* value) {
    diagnostics_.Clear();
    if (option != sqlite_backend::ResultDescriptionOption)
        return Fail("S1092", "Valg " + std::to_string(option) + " understøttes ikke af SQLite-sætningen");
    if (current_ == nullptr)
        return Fail("HY010", "no statement is prepared");
    // Called for its effect: it renews the description if the statement was prepared again, so
    // that the number read below belongs to the present columns. The same number twice tells the
    // caller that it need not describe them again.
    DescribedColumns();
    const SQLULEN description = prepared_->description;
    // value must have room for a whole SQLULEN; it is copied bytewise, so it need not be aligned.
    std::memcpy(value, &description, sizeof description);
    return SQL_SUCCESS;
}

// Nothing is read from value or length here; BindParams reads them at each execute. A caller can
// therefore set its parameters once, change the buffers and execute again for every row. The
// precision matters only for time stamps.
RETCODE TSQLiteStatementHandle::SetParam(uint16_t param, int16_t cType, SQLULEN precision, void* value,
                                         SQLLEN* length) {
    diagnostics_.Clear();
    if (param == 0)
        return Fail("S1093", "Parameter 0 findes ikke");
    if (params_.size() < param)
        params_.resize(param);
    Param& p = params_[param - 1];
    p.cType = cType;
    p.kind = CKindOf(cType);
    p.precision = precision;
    p.value = value;
    p.length = length;
    return SQL_SUCCESS;
}

} // namespace kv
