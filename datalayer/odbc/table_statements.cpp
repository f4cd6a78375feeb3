// Building the per-table SQL texts and the key condition.
#include "datalayer/odbc/table_statements.h"

#include <cmath>
#include <cstring>

#include "datalayer/general/date_records.h"
#include "datalayer/general/record_field.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"

namespace kv {

// Builds the SQL texts of one table from its layout. Insert and update have one marker per column
// in the layout's order, so values must be bound in that order too. KeyCondition instead reads the
// record and writes its key values into the text as literals, ready to follow the word where.
std::string SelectText(const TTableLayout& layout) {
    return std::string("select * from ") + layout.Name + " ";
}

std::string InsertText(const TTableLayout& layout) {
    std::string text = std::string("insert into ") + layout.Name + " values (";
    for (size_t i = 0; i < layout.Columns.size(); ++i)
        text += i == 0 ? "?" : ",?";
    return text + ")";
}

std::string UpdateText(const TTableLayout& layout) {
    std::string text = std::string("update ") + layout.Name + " set ";
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        if (i > 0)
            text += ',';
        text += layout.Columns[i].Name;
        text += "=?";
    }
    return text + " ";
}

const TColumnDesc* KeyCondition(const TTableLayout& layout, const void* rec, const ODBCdbCl& db,
                                std::string& condition) {
    const char* bytes = static_cast<const char*>(rec);
    // Built apart from condition, which keeps its old content when a column is refused halfway.
    std::string text;
    // The key lists indexes into Columns, and its order is the order of the comparisons.
    for (uint16_t index : layout.KeyCondition) {
        const TColumnDesc& c = layout.Columns[index];
        const char* field = bytes + c.Offset;
        if (!text.empty())
            text += " and ";
        text += c.Name;
        text += '=';
        switch (c.Type) {
        case TColumnType::Integer:
            text += std::to_string(ReadRecordField<int32_t>(field));
            break;
        case TColumnType::Double:
            if (!std::isfinite(ReadRecordField<double>(field)))
                return &c;
            // Rounded first, so the literal equals the stored value: at 15 digits 0.1 + 0.2 is
            // written 0.3.
            text += SQLRealLiteral(RoundToSignificantDigits(ReadRecordField<double>(field), db.RealDigits()));
            break;
        case TColumnType::Date: {
            std::string literal;
            db.SQLDate(ReadRecordField<TDateRec>(field), literal);
            text += literal;
            break;
        }
        case TColumnType::Char:
        case TColumnType::Memo:
        case TColumnType::Timestamp: {
            // strnlen stops at the field's end, so a length of c.Size means no terminator; the
            // longest text that passes has c.Size - 1 bytes.
            const size_t length = strnlen(field, c.Size);
            if (c.Type == TColumnType::Timestamp || length == c.Size)
                return &c;
            text += SQLQuote(Cp1252ToUtf8(std::string_view(field, length)));
            break;
        }
        }
    }
    condition = std::move(text);
    return nullptr;
}

} // namespace kv
