// Deleting and updating rows for the tidy-up, all or nothing.
#include "maintenance/tidyup/orphan_rows.h"

#include <cstring>
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// The key condition of the buffer's row with every key text compared without its trailing
// blanks, and whether a stored key text has such blanks; empty when the key has no text or a
// column that is neither a text nor a whole number.
struct TPaddedKey {
    std::string Condition;
    std::string Padded;
};

TPaddedKey PaddedKeyCondition(const TDBBuffer& buffer, const char* rec) {
    const TTableLayout* layout = buffer.Layer().Catalogue.Layout(buffer.GetTableNo());
    if (layout == nullptr)
        return {};
    TPaddedKey key;
    for (uint16_t column : layout->KeyCondition) {
        const TColumnDesc& c = layout->Columns[column];
        const char* field = rec + c.Offset;
        if (!key.Condition.empty())
            key.Condition += " and ";
        if (c.Type == TColumnType::Char && std::memchr(field, '\0', c.Size) != nullptr) {
            key.Condition += std::string("rtrim(") + c.Name + ")=" + SQLQuote(Cp1252ToUtf8(field));
            key.Padded += std::string(key.Padded.empty() ? "" : " or ") + c.Name + "<>rtrim(" + c.Name + ")";
        } else if (c.Type == TColumnType::Integer) {
            int32_t value = 0;
            std::memcpy(&value, field, sizeof value);
            key.Condition += std::string(c.Name) + "=" + std::to_string(value);
        } else {
            return {};
        }
    }
    return key.Padded.empty() ? TPaddedKey{} : key;
}

// A key text that another program stored with trailing blanks is read without them, so the
// keyed delete would find no row (and doom the run's transaction): such a row goes by its key
// with those blanks ignored, when that is exactly the one row. False for every other row.
bool DeletedRowOfPaddedKey(TDBBuffer& buffer, int32_t index) {
    const auto* rec = static_cast<const char*>(buffer.GetRecPtr(index));
    TConnVar connection = buffer.GetConnVar();
    if (rec == nullptr || connection == nullptr || *connection == nullptr)
        return false;
    const TPaddedKey key = PaddedKeyCondition(buffer, rec);
    if (key.Condition.empty())
        return false;
    const std::string where = " from " + buffer.GetTableName() + " where " + key.Condition;
    int32_t rows = 0;
    {
        TDynSQL count("DeleteTidyRow", **connection);
        count.AddColumn("n", &rows, 'I');
        // The first row comes with the execute.
        count.Execute("select count(*) as n" + where + " and (" + key.Padded + ")");
        if (!count.Succeeded() || rows != 1)
            return false;
    }
    ODBCSTMT stmt(**connection);
    stmt.SQLExecDirect("delete" + where);
    if (!stmt.Succeeded())
        throw EKvFatalErr(Format(Translate("¤0 Kunne ikke slette en række i %0:s"), {buffer.GetTableName()}));
    buffer.TakeOutRec(index);
    return true;
}

} // namespace

void DeleteTidyRow(TDBBuffer& buffer, int32_t index) {
    if (!DeletedRowOfPaddedKey(buffer, index) && !buffer.SQLDelete(index))
        throw EKvFatalErr(Format(Translate("¤0 Kunne ikke slette en række i %0:s"), {buffer.GetTableName()}));
}

void UpdateTidyRow(TDBBuffer& buffer, const void* rec, int32_t index) {
    if (!buffer.SQLUpdate(rec, index))
        throw EKvFatalErr(Format(Translate("¤0 Kunne ikke rette en række i %0:s"), {buffer.GetTableName()}));
}

} // namespace kv
