// One record bound to one statement by the catalogue's column descriptors: its columns as the
// parameters of an insert or update, or as the result columns of a select.
//
// The binder rule (datalayer/catalogue/column_binding.h) gives each column's C type, SQL type and
// size; timestamps go out with column size 19, so that their seconds are kept. The record holds
// Windows-1252 text and the database UTF-8: text columns are bound to UTF-8 buffers of this
// object, large enough for any value of the column, and converted after every fetch and before
// every execution. Reals are written from buffers of their own too, rounded to the digits the
// connection reads back, negative zero as zero; time stamps in whole seconds. Every result
// column has an indicator: a NULL becomes the column's missing-value marker. No value is ever
// written as NULL.
//
// The statement owns the binding and keeps it at its address while the statement may be
// executed or fetched from: the driver holds pointers into it and into the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/date_records.h"
#include "datalayer/odbc/fetched_value_text.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_types.h"
#include "datalayer/odbc/text_delivery.h"

namespace kv {

// A fetched value its field cannot hold, refused (only when the values come as text).
struct TValueRefusal {
    TValueFault Fault = TValueFault::None;
    std::string ColumnLabel; // "3 (DMA_X)"
    std::string Text;
};

struct TDeliveryFault {
    const TColumnDesc* Column = nullptr;
    TTextDelivery What;
    TValueRefusal Refused;
};

class TRecordBinding {
public:
    // Takes rec's columns as parameters: makes the buffers; nothing is bound yet.
    void ForParams(const TTableLayout& layout, void* rec, int realDigits);
    // Copies the record's texts (as UTF-8) and reals into the parameter buffers. Answers the
    // first text column whose field holds no terminator (its value would run past the field) or
    // real column that holds NaN, and then nothing may be executed. Else nullptr.
    const TColumnDesc* StageParams();
    // SetParamChecked for every column in order, stopping at the first failure; CheckODBC once
    // more on the last result, which is answered.
    RETCODE BindParams(HSTMT hstmt, const TODBCLayer& layer);

    // Takes rec's columns as result columns: makes the buffers; nothing is bound yet. With
    // valuesAsText every number and date is fetched as text and read by the layer, checked. With
    // realsInPlace the reals are fetched straight into their fields, which lie at 4 bytes: for a
    // driver that writes a real to any address (the direct SQLite backend copies its bytes).
    void ForColumns(const TTableLayout& layout, void* rec, bool valuesAsText = false, bool realsInPlace = false);
    // BindColChecked for every column in order, as BindParams.
    RETCODE BindColumns(HSTMT hstmt, const TODBCLayer& layer);
    // After a fetch into the zero-filled record: NULLs become markers and texts arrive as
    // Windows-1252, cut to their field at a character, the trimmed ones without trailing blanks. Answers the first text column that was
    // longer than its field or had characters outside Windows-1252, and what it had, and the
    // first value fetched as text that its field cannot hold (valid until the next row).
    const TDeliveryFault& DeliverRow();

    bool HasParams() const { return direction_ == Direction::Params; }
    bool HasColumns() const { return direction_ == Direction::Columns; }
    const TTableLayout* Layout() const { return layout_; }
    void* Record() const { return rec_; }
    // Forgets the record and the buffers; the statement unbinds them from its handle first.
    void Reset();

private:
    enum class Direction : uint8_t { None, Params, Columns };

    void Take(Direction direction, const TTableLayout& layout, void* rec, bool valuesAsText = false,
              bool realsInPlace = false);
    bool StagedAsText(const TColumnDesc& c) const;
    void* ValueBuffer(size_t column);
    SQLLEN ValueBufferSize(size_t column) const;

    Direction direction_ = Direction::None;
    const TTableLayout* layout_ = nullptr;
    char* rec_ = nullptr;
    int realDigits_ = 17;
    bool valuesAsText_ = false;
    bool realsInPlace_ = false;
    // The layout and direction the buffers below were made for; kept over Reset.
    const TTableLayout* shapeLayout_ = nullptr;
    Direction shapeDirection_ = Direction::None;
    bool shapeValuesAsText_ = false;
    bool shapeRealsInPlace_ = false;
    // Per column: where its buffer lies in text_ (texts), reals_ (reals) or stamps_ (time stamps
    // written), or none.
    std::vector<int32_t> slot_;
    // The columns with a buffer of their own, in order: all of them (the parameters' staging), and
    // by what their buffer holds (the result columns' delivery).
    std::vector<uint16_t> staged_;
    std::vector<uint16_t> stagedTexts_;
    std::vector<uint16_t> stagedValueTexts_;
    std::vector<uint16_t> stagedReals_;
    std::vector<SQLLEN> indicators_;
    std::vector<char> text_;
    std::vector<double> reals_;
    std::vector<TTimeStampRec> stamps_;
    // The last row's faults, made once rather than a row: a row that has none changes nothing.
    TDeliveryFault fault_;
    // Whether the last row fetched held a NULL.
    bool nullsInLastRow_ = false;
};

} // namespace kv
