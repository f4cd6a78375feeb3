// A free-form SELECT whose result columns are bound to the caller's variables by type letter.
//
// Letters (either case): B a one-character flag (2 bytes with terminator), C a text of Width
// characters (Width + 1 bytes), D a date (TDateRec), I and N a 32-bit integer, R a double,
// S a timestamp (TTimeStampRec). Any other letter leaves its column unbound; the columns after
// it keep their numbers. A NULL reads as the type's missing-value marker (an empty text). Texts
// arrive in Windows-1252, as every record holds them, one byte a character (a given length
// pointer gets the bytes delivered); C texts lose their trailing blanks. A text longer than its
// variable is cut at a character, and the first such column, or one with characters outside
// Windows-1252 (they become '?'), is reported once per Execute in the layer's error box.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_types.h"

namespace kv {

class TDynSQL {
public:
    struct Column {
        std::string Name;
        char TypeLetter;
        int Width;
        int Spare;
        SQLLEN* LenPtr;
        void* Buffer;
        SQLLEN Indicator; // used when the caller gives no LenPtr
    };

    // label names the query in the statement's failure messages.
    TDynSQL(const std::string& label, ODBCdbCl& conn);

    // Appends the binding of the next result column. Name and Spare are kept, not used.
    void AddColumnEx(const std::string& name, void* buffer, char typeLetter, int width, int spare,
                     SQLLEN* lenPtr);
    void AddColumn(const std::string& name, void* buffer, char typeLetter, int width = 0, int spare = 0);

    // Prepares and runs sql, binds the columns and fetches the first row. May be called again
    // with a new text; the cursor of the previous run is closed first.
    RETCODE Execute(const std::string& sql);
    // The next row; 100 at the end of the data.
    RETCODE Fetch();
    bool Succeeded() const { return stmt_.Succeeded(); }

    const std::string& Label() const { return label_; }
    const std::deque<Column>& Columns() const { return columns_; }
    ODBCSTMT& Stmt() { return stmt_; }

private:
    RETCODE BindColumns();
    void AfterFetch();
    // A number or date fetched as text into staged_[column], read into the caller's variable or
    // refused.
    void ReadValue(size_t column, int16_t cType, SQLLEN valueSize);

    std::string label_;
    std::deque<Column> columns_; // a deque keeps the bound indicators in place as columns are added
    // Per column: the UTF-8 buffer a text column is bound to, the text buffer of a number or a
    // date the layer reads itself (ODBCdbCl::FetchesValuesAsText), empty for the others.
    std::deque<std::vector<char>> staged_;
    bool deliveryReported_ = false;
    ODBCdbCl& conn_;
    ODBCSTMT stmt_;
};

} // namespace kv
