// The generic parameter and column binder, and the conversions at the record's edge.
#include "datalayer/odbc/record_binding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "datalayer/catalogue/column_binding.h"
#include "datalayer/catalogue/missing_column_value.h"
#include "datalayer/general/record_field.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/record_preparation.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "platform/few_bytes_copy.h"

namespace kv {

namespace {

constexpr int32_t NoSlot = -1;
// A timestamp's column size: "yyyy-mm-dd hh:mm:ss". The field's 16 bytes would cut the seconds.
constexpr SQLULEN TimestampColumnSize = 19;

bool IsText(const TColumnDesc& c) {
    return c.Type == TColumnType::Char || c.Type == TColumnType::Memo;
}

// Room for any value of the column as UTF-8: up to four bytes a character, and the terminator.
size_t TextCapacity(const TColumnDesc& c) {
    return 4 * (static_cast<size_t>(c.Size) - 1) + 1;
}

// Room for a number or a date as the driver writes it; a longer text is no such value.
constexpr size_t ValueTextCapacity = 64;

// Whether a word holds a zero byte.
template <class Word> bool HoldsZeroByte(Word word) {
    constexpr Word ones = static_cast<Word>(~Word(0)) / 0xFF; // 0x01 in every byte
    return ((word - ones) & ~word & (ones << 7)) != 0;
}

// Whether count bytes (4 to 16) hold a zero byte, read as two words that may overlap.
template <class Word> bool HoldsZeroByte(const char* bytes, size_t count) {
    Word first;
    Word last;
    std::memcpy(&first, bytes, sizeof first);
    std::memcpy(&last, bytes + count - sizeof last, sizeof last);
    return HoldsZeroByte(first) || HoldsZeroByte(last);
}

// A fetched text up to its terminator, which lies at the length the driver told when that fits,
// or before it where the text holds a zero byte of its own. A short one is looked through here,
// a word at a time: most are a flag's one character or a code of a few, and a call costs more
// than the look.
std::string_view StagedText(const char* staged, SQLLEN indicator, size_t capacity) {
    constexpr SQLLEN Short = 16;
    if (indicator < 0 || indicator > Short || indicator >= static_cast<SQLLEN>(capacity))
        return {staged, strnlen(staged, capacity)};
    const auto told = static_cast<size_t>(indicator);
    const bool whole = told >= 8   ? !HoldsZeroByte<uint64_t>(staged, told)
                       : told >= 4 ? !HoldsZeroByte<uint32_t>(staged, told)
                                   : false;
    if (whole)
        return {staged, told};
    size_t length = 0;
    while (length < told && staged[length] != 0)
        ++length;
    return {staged, length};
}

} // namespace

void TRecordBinding::Take(Direction direction, const TTableLayout& layout, void* rec, bool valuesAsText,
                          bool realsInPlace) {
    direction_ = direction;
    layout_ = &layout;
    rec_ = static_cast<char*>(rec);
    valuesAsText_ = valuesAsText && direction == Direction::Columns;
    realsInPlace_ = realsInPlace && direction == Direction::Columns && !valuesAsText_;
    // The buffers of the same layout bound the same way serve again: every value is staged or
    // fetched into them anew, so a row after row insert or a reselect allocates nothing.
    if (shapeLayout_ == &layout && shapeDirection_ == direction && shapeValuesAsText_ == valuesAsText_ &&
        shapeRealsInPlace_ == realsInPlace_)
        return;
    shapeLayout_ = &layout;
    shapeDirection_ = direction;
    shapeValuesAsText_ = valuesAsText_;
    shapeRealsInPlace_ = realsInPlace_;
    slot_.assign(layout.Columns.size(), NoSlot);
    indicators_.assign(layout.Columns.size(), 0);
    size_t textSize = 0;
    size_t reals = 0;
    size_t stamps = 0;
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        const TColumnDesc& c = layout.Columns[i];
        if (IsText(c)) {
            slot_[i] = static_cast<int32_t>(textSize);
            textSize += TextCapacity(c);
        } else if (valuesAsText_) {
            slot_[i] = static_cast<int32_t>(textSize);
            textSize += ValueTextCapacity;
        } else if (c.Type == TColumnType::Double && !realsInPlace_) {
            slot_[i] = static_cast<int32_t>(reals++);
        } else if (c.Type == TColumnType::Timestamp && direction == Direction::Params) {
            slot_[i] = static_cast<int32_t>(stamps++);
        }
    }
    staged_.clear();
    stagedTexts_.clear();
    stagedValueTexts_.clear();
    stagedReals_.clear();
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        if (slot_[i] == NoSlot)
            continue;
        const uint16_t column = static_cast<uint16_t>(i);
        staged_.push_back(column);
        if (IsText(layout.Columns[i]))
            stagedTexts_.push_back(column);
        else if (valuesAsText_)
            stagedValueTexts_.push_back(column);
        else if (layout.Columns[i].Type == TColumnType::Double)
            stagedReals_.push_back(column);
    }
    text_.assign(textSize, 0);
    reals_.assign(reals, 0.0);
    stamps_.assign(stamps, TTimeStampRec{});
}

void TRecordBinding::Reset() {
    direction_ = Direction::None;
    layout_ = nullptr;
    rec_ = nullptr;
}

bool TRecordBinding::StagedAsText(const TColumnDesc& c) const {
    return IsText(c) || valuesAsText_;
}

void* TRecordBinding::ValueBuffer(size_t column) {
    const TColumnDesc& c = layout_->Columns[column];
    if (slot_[column] == NoSlot)
        return rec_ + c.Offset;
    if (StagedAsText(c))
        return &text_[static_cast<size_t>(slot_[column])];
    if (c.Type == TColumnType::Timestamp)
        return &stamps_[static_cast<size_t>(slot_[column])];
    return &reals_[static_cast<size_t>(slot_[column])];
}

SQLLEN TRecordBinding::ValueBufferSize(size_t column) const {
    const TColumnDesc& c = layout_->Columns[column];
    if (IsText(c))
        return static_cast<SQLLEN>(TextCapacity(c));
    if (valuesAsText_)
        return static_cast<SQLLEN>(ValueTextCapacity);
    return BindRuleOf(c).BufferLength;
}

void TRecordBinding::ForParams(const TTableLayout& layout, void* rec, int realDigits) {
    Take(Direction::Params, layout, rec);
    realDigits_ = realDigits;
}

const TColumnDesc* TRecordBinding::StageParams() {
    // Every other column is bound straight to its field.
    for (const uint16_t i : staged_) {
        const TColumnDesc& c = layout_->Columns[i];
        const char* field = rec_ + c.Offset;
        if (IsText(c)) {
            const size_t length = strnlen(field, c.Size);
            if (length == c.Size)
                return &c;
            const std::string_view text(field, length);
            char* staged = static_cast<char*>(ValueBuffer(i));
            if (IsAscii(text)) {
                CopyFewBytes(staged, field, length);
                staged[length] = 0;
            } else {
                const std::string utf8 = Cp1252ToUtf8(text);
                std::memcpy(staged, utf8.c_str(), utf8.size() + 1);
            }
        } else if (c.Type == TColumnType::Double) {
            // Negative zero is written as zero: SQLite keeps a whole real as an integer and would
            // give back zero anyway, so every DBMS holds the same.
            const double value = ReadRecordField<double>(field);
            // No field holds NaN or an infinity: SQLite would store NaN as NULL, PostgreSQL keeps
            // both, and the SQLite driver cannot read an infinity back; every DBMS refuses them.
            if (!std::isfinite(value))
                return &c;
            reals_[static_cast<size_t>(slot_[i])] =
                value == 0 ? 0.0 : RoundToSignificantDigits(value, realDigits_);
        } else if (c.Type == TColumnType::Timestamp) {
            // Whole seconds, as the column size 19 says; PostgreSQL's driver would keep a fraction.
            TTimeStampRec stamp = ReadRecordField<TTimeStampRec>(field);
            stamp.fraction = 0;
            stamps_[static_cast<size_t>(slot_[i])] = stamp;
        }
    }
    return nullptr;
}

RETCODE TRecordBinding::BindParams(HSTMT hstmt, const TODBCLayer& layer) {
    RETCODE rc = SQL_SUCCESS;
    for (size_t i = 0; i < layout_->Columns.size() && ODBCSucceeded(rc); ++i) {
        const TColumnDesc& c = layout_->Columns[i];
        const TBindRule rule = BindRuleOf(c);
        const SQLULEN precision = c.Type == TColumnType::Timestamp ? TimestampColumnSize : rule.Precision;
        rc = SetParamChecked(hstmt, static_cast<uint16_t>(i + 1), rule.CType, rule.SqlType, precision, 0,
                             ValueBuffer(i), nullptr, layer);
    }
    CheckODBC(rc, hstmt, layer);
    return rc;
}

void TRecordBinding::ForColumns(const TTableLayout& layout, void* rec, bool valuesAsText, bool realsInPlace) {
    Take(Direction::Columns, layout, rec, valuesAsText, realsInPlace);
}

RETCODE TRecordBinding::BindColumns(HSTMT hstmt, const TODBCLayer& layer) {
    RETCODE rc = SQL_SUCCESS;
    for (size_t i = 0; i < layout_->Columns.size() && ODBCSucceeded(rc); ++i) {
        const TColumnDesc& c = layout_->Columns[i];
        const int16_t cType = StagedAsText(c) ? odbc_code::CChar : BindRuleOf(c).CType;
        rc = BindColChecked(hstmt, static_cast<uint16_t>(i + 1), cType, ValueBuffer(i), ValueBufferSize(i),
                            &indicators_[i], layer);
    }
    CheckODBC(rc, hstmt, layer);
    return rc;
}

const TDeliveryFault& TRecordBinding::DeliverRow() {
    if (fault_.Column != nullptr || fault_.Refused.Fault != TValueFault::None)
        fault_ = TDeliveryFault();
    TDeliveryFault& fault = fault_;
    // Held here: a value written into the record could alias the members, and they would be read
    // anew for every column.
    const SQLLEN* indicators = indicators_.data();
    const size_t count = indicators_.size();
    const TColumnDesc* columns = layout_->Columns.data();
    char* rec = rec_;
    // A NULL's indicator is negative, as SQL_NO_TOTAL's is and no length is: one test for the
    // row, before a pass that looks for them. After a row that held one the test is left out:
    // where another program left values missing, nearly every row has some.
    bool nulls = nullsInLastRow_;
    if (!nulls) {
        SQLLEN negative = 0;
        for (size_t i = 0; i < count; ++i)
            negative |= indicators[i];
        nulls = negative < 0;
    }
    if (nulls) {
        nulls = false;
        for (size_t i = 0; i < count; ++i) {
            if (indicators[i] == SQL_NULL_DATA) {
                WriteMissingValue(rec + columns[i].Offset, columns[i]);
                nulls = true;
            }
        }
        nullsInLastRow_ = nulls;
    }
    // Every other column was fetched straight into its field.
    const char* texts = text_.data();
    const int32_t* slots = slot_.data();
    for (const uint16_t i : stagedTexts_) {
        const SQLLEN indicator = indicators[i];
        if (indicator == SQL_NULL_DATA)
            continue;
        const TColumnDesc& c = columns[i];
        char* field = rec + c.Offset;
        const char* staged = texts + slots[i];
        const size_t capacity = TextCapacity(c);
        // A padding DBMS (PostgreSQL's char(n)) sends trailing blanks; cut here, they leave
        // zero bytes behind the text as on every other DBMS, not blanks.
        const bool driverCut = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(capacity);
        // A single character is kept as stored, a blank too (PostgreSQL's char(1) gives an empty
        // one back as a blank, which it cannot tell from one).
        const TTextDelivery what = DeliverText(StagedText(staged, indicator, capacity), driverCut, c.Size - 1,
                                               field, c.Trim == TTrimKind::Trimmed);
        // The text came without trailing blanks; only a cut can leave some behind it.
        if (what.Cut && c.Trim == TTrimKind::Trimmed)
            TrimCharField(field, static_cast<int32_t>(c.Size));
        if ((what.Cut || what.Replaced) && fault.Column == nullptr) {
            fault.Column = &c;
            fault.What = what;
        }
    }
    for (const uint16_t i : stagedValueTexts_) {
        const SQLLEN indicator = indicators_[i];
        if (indicator == SQL_NULL_DATA)
            continue;
        const TColumnDesc& c = layout_->Columns[i];
        const char* staged = &text_[static_cast<size_t>(slot_[i])];
        const std::string_view text(staged, strnlen(staged, ValueTextCapacity));
        const bool cut = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(ValueTextCapacity);
        const int16_t cType = BindRuleOf(c).CType;
        // A text longer than any number or date is none, whatever its start reads as.
        const TValueFault refused = cut ? NoValueFault(cType) : ReadValueText(text, cType, rec_ + c.Offset);
        if (refused != TValueFault::None && fault.Refused.Fault == TValueFault::None)
            fault.Refused = {refused, std::to_string(i + 1) + " (" + c.Name + ")", std::string(text)};
    }
    for (const uint16_t i : stagedReals_)
        if (indicators_[i] != SQL_NULL_DATA)
            WriteRecordField(rec_ + layout_->Columns[i].Offset, reals_[static_cast<size_t>(slot_[i])]);
    return fault;
}

} // namespace kv
