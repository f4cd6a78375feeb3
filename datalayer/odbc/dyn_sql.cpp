// Running a free-form SELECT and delivering its rows into the caller's variables.
#include "datalayer/odbc/dyn_sql.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "datalayer/general/date_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/fetched_value_text.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/text_delivery.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Runs one SELECT and places its columns in the caller's variables, one row per fetch. Execute
// prepares, runs, binds and fetches the first row; Fetch takes the following ones through the same
// bindings. Texts, and on some connections numbers and dates, land in a staging buffer first and
// are converted by AfterFetch. The other values are written by the driver straight into the
// caller's records, which is why the date and timestamp records must match the ODBC structs in
// size. columns_ and staged_ run in parallel by index.
static_assert(sizeof(TDateRec) == sizeof(DATE_STRUCT) && sizeof(TTimeStampRec) == sizeof(TIMESTAMP_STRUCT));

// What SQLBindCol is told when the driver writes straight into the caller's variable. Text columns
// are bound to their staging buffer instead.
struct Binding {
    SQLSMALLINT cType;
    SQLLEN bufferSize;
};

// False marks a letter without a binding. BindColumns and AfterFetch both ask here, so they skip
// the same columns.
bool BindingOf(const TDynSQL::Column& column, Binding& binding) {
    switch (std::toupper(static_cast<unsigned char>(column.TypeLetter))) {
    case 'B':
        binding = {SQL_C_CHAR, 2};
        return true;
    case 'C':
        binding = {SQL_C_CHAR, static_cast<SQLLEN>(column.Width) + 1};
        return true;
    case 'D':
        binding = {SQL_C_DATE, sizeof(TDateRec)};
        return true;
    case 'I':
    case 'N':
        binding = {SQL_C_LONG, sizeof(int32_t)};
        return true;
    case 'R':
        binding = {SQL_C_DOUBLE, sizeof(double)};
        return true;
    case 'S':
        binding = {SQL_C_TIMESTAMP, sizeof(TTimeStampRec)};
        return true;
    default:
        return false;
    }
}

// For a text the first byte is enough, since it is the terminator of an empty string.
void SetMissing(const TDynSQL::Column& column) {
    switch (std::toupper(static_cast<unsigned char>(column.TypeLetter))) {
    case 'B':
    case 'C':
        static_cast<char*>(column.Buffer)[0] = 0;
        break;
    case 'D':
        *static_cast<TDateRec*>(column.Buffer) = MissingDate;
        break;
    case 'I':
    case 'N':
        *static_cast<int32_t*>(column.Buffer) = MissingInt;
        break;
    case 'R':
        *static_cast<double*>(column.Buffer) = MissingFloat;
        break;
    case 'S':
        *static_cast<TTimeStampRec*>(column.Buffer) = MissingTimestamp;
        break;
    default:
        break;
    }
}

bool IsText(const TDynSQL::Column& column) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(column.TypeLetter)));
    return letter == 'B' || letter == 'C';
}

// The characters a text variable holds: one for a flag.
// Room for a number or a date fetched as text (ODBCdbCl::FetchesValuesAsText).
constexpr size_t ValueTextCapacity = 64;

// A flag ignores Width, and a negative Width counts as 0, so a staging buffer has at least the
// byte for its terminator.
size_t TextWidth(const TDynSQL::Column& column) {
    return std::toupper(static_cast<unsigned char>(column.TypeLetter)) == 'B'
               ? 1
               : static_cast<size_t>(std::max(column.Width, 0));
}

} // namespace

TDynSQL::TDynSQL(const std::string& label, ODBCdbCl& conn) : label_(label), conn_(conn), stmt_(conn) {}

// The variable and the length pointer are kept as addresses and must stay valid through the last
// fetch. A C column of width 10 gets 41 staging bytes, a flag 5, and a number none until
// BindColumns finds that it comes as text.
void TDynSQL::AddColumnEx(const std::string& name, void* buffer, char typeLetter, int width, int spare,
                          SQLLEN* lenPtr) {
    columns_.push_back(Column{name, typeLetter, width, spare, lenPtr, buffer, 0});
    // Room for the column's characters as UTF-8, up to four bytes each, and the terminator.
    staged_.emplace_back(IsText(columns_.back()) ? 4 * TextWidth(columns_.back()) + 1 : 0, 0);
}

void TDynSQL::AddColumn(const std::string& name, void* buffer, char typeLetter, int width, int spare) {
    AddColumnEx(name, buffer, typeLetter, width, spare, nullptr);
}

RETCODE TDynSQL::Execute(const std::string& sql) {
    TODBCDriverManager& odbc = conn_.Layer().ODBC();
    stmt_.SetObjectText("SQLSelect (" + label_ + ")");
    deliveryReported_ = false;
    // A result still open from the previous run would make the new prepare fail.
    odbc.SQLFreeStmt(stmt_.StatementHandle(), SQL_CLOSE);
    // The text goes to the DBMS as it stands: one statement, as every text of the layer.
    if (!ODBCSucceeded(stmt_.PrepareText(sql)))
        return stmt_.LastReturnCode();
    stmt_.SetLastReturnCode(odbc.SQLExecute(stmt_.StatementHandle()));
    if (!stmt_.CheckError())
        return stmt_.LastReturnCode();
    // The binding is made anew for each run, before the first fetch, because the driver writes to
    // the bound addresses during the fetch.
    if (const RETCODE rc = BindColumns(); !ODBCSucceeded(rc)) {
        stmt_.SetLastReturnCode(rc);
        return rc;
    }
    stmt_.SetLastReturnCode(odbc.SQLFetch(stmt_.StatementHandle()));
    if (stmt_.CheckFetchError() && stmt_.Succeeded())
        AfterFetch();
    // The code is read from the statement again, since AfterFetch may have refused a value after a
    // good fetch.
    return stmt_.LastReturnCode();
}

// Needs an earlier successful Execute, whose statement and bindings it goes on using.
RETCODE TDynSQL::Fetch() {
    stmt_.SetObjectText("SQLFetch (" + label_ + ")");
    stmt_.SetLastReturnCode(conn_.Layer().ODBC().SQLFetch(stmt_.StatementHandle()));
    if (stmt_.CheckFetchError() && stmt_.Succeeded())
        AfterFetch();
    return stmt_.LastReturnCode();
}

RETCODE TDynSQL::BindColumns() {
    SQLUSMALLINT columnNo = 0;
    for (Column& column : columns_) {
        // Counted before the letter is examined, so an unbound column keeps its place: with I, X,
        // C the columns bound are 1 and 3.
        ++columnNo;
        Binding binding{};
        if (!BindingOf(column, binding))
            continue;
        SQLLEN* indicator = column.LenPtr != nullptr ? column.LenPtr : &column.Indicator;
        std::vector<char>& staged = staged_[columnNo - 1];
        // Here the connection delivers such values as text, so a staging buffer takes the place of
        // the direct binding.
        if (!IsText(column) && conn_.FetchesValuesAsText() && IsValueTextType(binding.cType))
            staged.assign(ValueTextCapacity, 0);
        // A non-empty staging buffer is the mark that the column is fetched as characters.
        const RETCODE rc =
            !staged.empty() ? stmt_.SQLBindCol(stmt_.StatementHandle(), columnNo, SQL_C_CHAR, staged.data(),
                                              static_cast<SQLLEN>(staged.size()), indicator)
                           : stmt_.SQLBindCol(stmt_.StatementHandle(), columnNo, binding.cType, column.Buffer,
                                              binding.bufferSize, indicator);
        if (!ODBCSucceeded(rc))
            return rc;
    }
    return SQL_SUCCESS;
}

// Stops at the first refused value, since refusing one ends the statement's success; later columns
// of that row are then left unconverted.
void TDynSQL::AfterFetch() {
    for (size_t i = 0; i < columns_.size() && stmt_.Succeeded(); ++i) {
        Column& column = columns_[i];
        Binding binding{};
        if (!BindingOf(column, binding))
            continue;
        SQLLEN& indicator = column.LenPtr != nullptr ? *column.LenPtr : column.Indicator;
        // The variable gets its missing marker, while the indicator keeps SQL_NULL_DATA, so the
        // caller can still tell a NULL from an empty text.
        if (indicator == SQL_NULL_DATA) {
            SetMissing(column);
            continue;
        }
        const std::vector<char>& staged = staged_[i];
        // A number or date with no staging buffer was written by the driver and is already in
        // place.
        if (!IsText(column)) {
            if (!staged.empty())
                ReadValue(i, binding.cType, binding.bufferSize);
            continue;
        }
        const bool flag = std::toupper(static_cast<unsigned char>(column.TypeLetter)) == 'B';
        // The indicator holds the full length of the value before any cut. With 41 staging bytes a
        // text of 40 fits beside its terminator, and one of 41 does not.
        const bool driverCut = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(staged.size());
        const TTextDelivery what =
            DeliverText(std::string_view(staged.data(), strnlen(staged.data(), staged.size())), driverCut,
                        TextWidth(column), static_cast<char*>(column.Buffer), !flag);
        // Replaces the driver's UTF-8 count by the length delivered: "ærø" comes in as 5 bytes and
        // is counted as 3.
        indicator = static_cast<SQLLEN>(std::strlen(static_cast<const char*>(column.Buffer)));
        // When a text is both cut and has replaced characters, the message about the cut is the
        // one shown.
        if ((what.Cut || what.Replaced) && !deliveryReported_) {
            deliveryReported_ = true;
            const char* text =
                what.Cut ? "¤0 Teksten i %0:s i forespørgslen %1:s er længere end variablen og er afkortet"
                         : "¤0 Teksten i %0:s i forespørgslen %1:s har tegn, der ikke findes i "
                           "Windows-1252; de er vist som ?";
            ShowODBCError(Format(conn_.Layer().Translate(text), {column.Name, label_}), conn_.Layer());
        }
    }
}

// Turns the staged text into the binary value that the type letter promises, or has the statement
// refuse it.
void TDynSQL::ReadValue(size_t i, int16_t cType, SQLLEN valueSize) {
    Column& column = columns_[i];
    SQLLEN& indicator = column.LenPtr != nullptr ? *column.LenPtr : column.Indicator;
    const std::vector<char>& staged = staged_[i];
    const std::string_view text(staged.data(), strnlen(staged.data(), staged.size()));
    // A text longer than any number or date is none, whatever its start reads as.
    const bool cut = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(staged.size());
    // A text of 64 bytes or more is refused without being parsed, so the variable is not written
    // here.
    const TValueFault fault = cut ? NoValueFault(cType) : ReadValueText(text, cType, column.Buffer);
    // The length becomes that of the binary value, as with a direct binding: 8 for a double, not
    // the number of digits.
    indicator = valueSize;
    // The message counts columns from 1, so index 2 named c appears as "3 (c)".
    if (fault != TValueFault::None)
        stmt_.RefuseFetchedValue(ValueFaultText(fault, std::to_string(i + 1) + " (" + column.Name + ")", text));
}

} // namespace kv
