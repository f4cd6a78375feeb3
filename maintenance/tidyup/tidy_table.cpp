// Reading a tidy-up table with its rowids and writing its rows by them.
#include "maintenance/tidyup/tidy_table.h"

#include <charconv>
#include <cstring>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Holds a whole table in memory as a record buffer beside a parallel list of rowids, and changes
// single rows in the database by rowid while keeping the memory copy in step. Row indexes start at
// 1 and the vectors at 0, so row n has its rowid and its mark at n - 1. Load fills all three.
// Delete only marks a row, so the indexes stay valid until Compact closes the gaps in buffer and
// vectors together.
constexpr uint16_t BlockSize = 100;
constexpr int32_t ReadDelta = 100;
// The decimal digits of the largest rowid.
constexpr int RowIdDigits = 20;

} // namespace

TTidyTable::TTidyTable(TConnVar connection, ODBCTableNo table, std::string_view name, TODBCLayer& layer)
    : buffer_(connection, table, name, BlockSize, layer), tableName_(buffer_.GetTableName()) {}

ODBCdbCl& TTidyTable::Connection() const {
    TConnVar connection = buffer_.GetConnVar();
    if (connection == nullptr || *connection == nullptr)
        throw EKvFatalErr(Format(Translate("¤0 Ingen forbindelse til databasen for %0:s"), {tableName_}));
    return **connection;
}

void TTidyTable::Load(TTidyPace& pace) {
    // Both reads in rowid order and in the caller's transaction: the n-th rowid is the n-th row's.
    buffer_.ReadODBC("order by rowid", ReadDelta);
    rowIds_.clear();
    // Twenty characters fit even -9223372036854775808, sign included; the extra byte is for the
    // terminator.
    char text[RowIdDigits + 1] = {};
    TDynSQL ids("TidyRowIds", Connection());
    ids.AddColumn("id", text, 'C', RowIdDigits);
    for (ids.Execute("select cast(rowid as text) as id from " + tableName_ + " order by rowid");
         ids.Succeeded(); ids.Fetch()) {
        pace.Tick();
        int64_t id = 0;
        const auto [end, error] = std::from_chars(text, text + std::strlen(text), id);
        // Empty text gives an error code, and text such as "12x" stops the parse at the x, short
        // of the terminator.
        if (error != std::errc() || *end != '\0')
            throw EKvFatalErr(Format(Translate("¤0 %0:s har en række uden rækkenummer"), {tableName_}));
        rowIds_.push_back(id);
    }
    // The loop above also ends when a fetch fails, so a list cut short is caught here, before a
    // rowid can be paired with the wrong row.
    if (static_cast<int32_t>(rowIds_.size()) != buffer_.RecCount())
        throw EKvFatalErr(
            Format(Translate("¤0 Rækkerne i %0:s kunne ikke læses med deres rækkenumre"), {tableName_}));
    deleted_.assign(rowIds_.size(), false);
    deletedCount_ = 0;
}

void TTidyTable::WriteRow(int32_t index, const std::string& sqlBeforeWhere, const char* failure) {
    const std::string sql =
        sqlBeforeWhere + " where rowid = " + std::to_string(rowIds_.at(static_cast<size_t>(index - 1)));
    SQLLEN rows = 0;
    bool succeeded = false;
    try {
        ODBCSTMT stmt(Connection());
        stmt.SQLExecDirect(sql);
        if (stmt.Succeeded())
            stmt.SQLRowCount(rows);
        succeeded = stmt.Succeeded();
    } catch (const EKvFatalErr&) {
        // The layer has shown the database's reason; the report names the table.
    }
    // A failed statement leaves succeeded false; zero rows means that the rowid matched nothing.
    if (!succeeded || rows != 1)
        throw EKvFatalErr(Format(Translate(failure), {tableName_}));
}

void TTidyTable::Delete(int32_t index) {
    if (Deleted(index))
        return;
    WriteRow(index, "delete from " + tableName_, "¤0 Kunne ikke slette en række i %0:s");
    // Marked only once WriteRow has returned, so a refused delete leaves the row counted as
    // present.
    deleted_[static_cast<size_t>(index - 1)] = true;
    ++deletedCount_;
}

void TTidyTable::SetInteger(int32_t index, const char* column, int32_t value) {
    const TTableLayout& layout = *buffer_.Layer().Catalogue.Layout(buffer_.GetTableNo());
    for (const TColumnDesc& c : layout.Columns) {
        // The type check matters for the copy below, which writes exactly the four bytes of an
        // int32_t into the record.
        if (std::strcmp(c.Name, column) != 0 || c.Type != TColumnType::Integer)
            continue;
        WriteRow(index, "update " + tableName_ + " set " + column + " = " + std::to_string(value),
                 "¤0 Kunne ikke rette en række i %0:s");
        std::memcpy(static_cast<char*>(buffer_.GetRecPtr(index)) + c.Offset, &value, sizeof value);
        return;
    }
    throw EKvFatalErr(
        Format(Translate("¤0 %0:s har ingen heltalskolonne %1:s"), {tableName_, std::string(column)}));
}

void TTidyTable::Compact() {
    if (deletedCount_ == 0)
        return;
    buffer_.DeleteRecs(deleted_);
    size_t kept = 0;
    // Rowids 5, 8, 9 with the second marked become 5, 9, in the same order as the buffer's
    // remaining rows.
    for (size_t i = 0; i < rowIds_.size(); ++i)
        if (!deleted_[i])
            rowIds_[kept++] = rowIds_[i];
    rowIds_.resize(kept);
    deleted_.assign(kept, false);
    deletedCount_ = 0;
}

void TTidyTable::CheckCount() {
    int32_t rows = 0;
    TDynSQL count("TidyRowCount", Connection());
    count.AddColumn("n", &rows, 'I');
    count.Execute("select count(*) as n from " + tableName_);
    // Ten rows loaded and three marked give 7, and still 7 after Compact, when Count is 7 and no
    // marks remain.
    const int32_t held = Count() - deletedCount_;
    if (!count.Succeeded() || rows != held)
        throw EKvFatalErr(
            Format(Translate("¤0 Efter rettelsen har %0:s %1:d rækker, men der skulle være %2:d; "
                             "intet er ændret"),
                   {tableName_, rows, held}));
}

} // namespace kv
