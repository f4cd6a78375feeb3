// The binder rule's data: how each column of a record is declared to ODBC as a parameter and as a result
// column.
//
// Every column goes out with the C type of its column type, scale 0, no length indicator, and as
// precision the field's size in bytes (not ODBC's precision of the SQL type); a result column is
// bound with the same size as buffer length. Dates and timestamps are both declared as
// SQL_TIMESTAMP. The codes are ODBC's published values (ODBC 2 numbering for the date and
// timestamp types); they carry no names of sql.h so that this header never meets its macros.
#pragma once

#include "datalayer/catalogue/catalogue.h"

#include <cstdint>

namespace kv {

namespace odbc_code {
inline constexpr int16_t CChar = 1;
inline constexpr int16_t CLong = 4;
inline constexpr int16_t CDouble = 8;
inline constexpr int16_t CDate = 9;
inline constexpr int16_t CTimestamp = 11;
inline constexpr int16_t SqlChar = 1;
inline constexpr int16_t SqlInteger = 4;
inline constexpr int16_t SqlDouble = 8;
inline constexpr int16_t SqlTimestamp = 11;
inline constexpr int16_t SqlLongVarChar = -1;
} // namespace odbc_code

struct TBindRule {
    int16_t CType;
    int16_t SqlType;      // of the parameter
    uint32_t Precision;   // of the parameter: the field's size
    int32_t BufferLength; // of the result column: the field's size
};

constexpr TBindRule BindRuleOf(const TColumnDesc& c) {
    using namespace odbc_code;
    switch (c.Type) {
    case TColumnType::Integer:
        return {CLong, SqlInteger, c.Size, int32_t(c.Size)};
    case TColumnType::Double:
        return {CDouble, SqlDouble, c.Size, int32_t(c.Size)};
    case TColumnType::Char:
        return {CChar, SqlChar, c.Size, int32_t(c.Size)};
    case TColumnType::Memo:
        return {CChar, SqlLongVarChar, c.Size, int32_t(c.Size)};
    case TColumnType::Date:
        return {CDate, SqlTimestamp, c.Size, int32_t(c.Size)};
    case TColumnType::Timestamp:
        return {CTimestamp, SqlTimestamp, c.Size, int32_t(c.Size)};
    }
    return {0, 0, 0, 0};
}

} // namespace kv
