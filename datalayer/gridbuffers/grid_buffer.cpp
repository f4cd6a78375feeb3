// Clearing, empty tests and the row life of a grid-bound buffer.
#include "datalayer/gridbuffers/grid_buffer.h"

#include <cstring>

#include "datalayer/general/date_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "platform/number_text.h"

namespace kv {

namespace {

// Keeps the rows of a table grid in a record buffer and reads their bytes through the grid's
// column list: a type letter is mapped to a kind of value, and clearing and empty tests work on
// that kind at the column's offsets. AddEmptyRec clears a row before inserting it, EntityValue
// uses the whole-row empty test to choose between dropping and storing, and Reload refills through
// the virtual Fill. LastRowSaved ties them together: it tells a stored last row from a new one.
// The column list, grid and owner pointers are set from outside and checked for null before use.
enum class TValue { Text, YesNo, Integer, Real, Date, Time, Timestamp, ReadOnly, Unknown };

// What a letter stores as an edit value (edit) or as a shown value.
TValue ValueOf(char letter, bool edit) {
    switch (letter) {
    case ' ':
        // A blank letter is legal only for the edit value; as a shown value it is reported as
        // unknown.
        return edit ? TValue::ReadOnly : TValue::Unknown;
    case 'B':
        return TValue::YesNo;
    case 'C':
    case 'P':
        return TValue::Text;
    case 'L':
        // An L column edits a number but shows a text, so the same letter needs the edit flag to
        // be resolved.
        return edit ? TValue::Integer : TValue::Text;
    case 'I':
    case 'N':
    case 'U':
        return TValue::Integer;
    case 'R':
        return TValue::Real;
    case 'D':
        return TValue::Date;
    case 'T':
        return TValue::Time;
    case 'S':
        return TValue::Timestamp;
    default:
        return TValue::Unknown;
    }
}

// Writes through memcpy, so offsets need no alignment. Text gets only its terminator; older bytes
// after it stay. Read-only and unknown kinds leave the record untouched.
void ClearValue(uint8_t* p, TValue v) {
    switch (v) {
    case TValue::Text:
        p[0] = 0;
        break;
    case TValue::YesNo:
        p[0] = 'N';
        p[1] = 0;
        break;
    case TValue::Integer:
        std::memcpy(p, &MissingInt, sizeof MissingInt);
        break;
    case TValue::Real:
        std::memcpy(p, &MissingFloat, sizeof MissingFloat);
        break;
    case TValue::Date:
        std::memcpy(p, &MissingDate, sizeof MissingDate);
        break;
    case TValue::Time:
        std::memcpy(p, &MissingTime, sizeof MissingTime);
        break;
    case TValue::Timestamp:
        std::memcpy(p, &MissingTimestamp, sizeof MissingTimestamp);
        break;
    default:
        break;
    }
}

// lValue: an L edit value, for which -1 is empty as well.
bool EmptyValue(const uint8_t* p, TValue v, bool lValue) {
    switch (v) {
    case TValue::Text:
        return p[0] == 0;
    case TValue::YesNo:
        // Only 'J' counts as filled, so the 'N' written by ClearValue and a zero byte are both
        // empty.
        return p[0] != 'J';
    case TValue::Integer: {
        int32_t i;
        std::memcpy(&i, p, 4);
        return IsMissingInt(i) || (lValue && i == -1);
    }
    case TValue::Real: {
        double x;
        std::memcpy(&x, p, 8);
        return x == MissingFloat;
    }
    case TValue::Date: {
        TDateRec d;
        std::memcpy(&d, p, sizeof d);
        return IsMissingDate(d);
    }
    case TValue::Time: {
        TTimeRec t;
        std::memcpy(&t, p, sizeof t);
        return IsMissingTime(t);
    }
    case TValue::Timestamp: {
        TTimeStampRec s;
        std::memcpy(&s, p, sizeof s);
        return IsMissingTimestamp(s);
    }
    default:
        return true;
    }
}

std::string Address(const void* p) {
    char text[32];
    // Pads to eight hex digits; a longer address is printed in full.
    std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

std::string Bool(bool b) {
    return b ? " (True)" : " (False)";
}

} // namespace

std::function<void(const std::string& line)>& GridTrace() {
    static std::function<void(const std::string&)> trace;
    return trace;
}

TKvGridBuffer::TKvGridBuffer(int32_t recSize, const std::string& name, uint16_t headerWord)
    : TKvBuffer(recSize, name.substr(0, 9), headerWord), FullName(name) {}

void TKvGridBuffer::Trace(const std::string& line) const {
    if (GridTrace())
        GridTrace()("TKvGridBuffer." + line);
}

void* TKvGridBuffer::RowRec(int32_t n) {
    return n >= 1 && n <= RecCount() ? GetRecPtr(n) : nullptr;
}

void TKvGridBuffer::SetReloadPending(bool value) {
    ReloadPending = value;
}

bool TKvGridBuffer::ListsSortedAlphabetically() {
    return Owner != nullptr && Owner->ListsSortedAlphabetically();
}

bool TKvGridBuffer::ShowNormSymbols() {
    return BoundGrid != nullptr && BoundGrid->ShowNormSymbols();
}

// Bytes outside the listed columns are not touched, and without a column list the record stays as
// it was.
void TKvGridBuffer::ClearRec(void* rec) {
    Trace("ClearRec Rec: " + Address(rec));
    auto* p = static_cast<uint8_t*>(rec);
    const int n = CurCGA != nullptr ? CurCGA->Count() : 0;
    for (int i = 1; i <= n; ++i) {
        const TGridColumnDef& c = CurCGA->Column(i);
        auto clear = [&](char letter, int32_t offset, bool edit) {
            const TValue v = ValueOf(letter, edit);
            if (v == TValue::Unknown)
                KvError("TKvGridBuffer.ClearRec: Ukendt søjletype \"" + std::string(1, letter) + "\" i søjle nr. " +
                        IntToStr(i));
            else
                ClearValue(p + offset, v);
        };
        clear(c.EditType, c.EditOffset, true);
        // A value shared by both sides is cleared once. For L at offset 0 on both sides, a second
        // pass would treat it as text and zero the first byte of the integer just written.
        if (c.EditOffset != c.BaseOffset || c.EditType != c.BaseType)
            clear(c.BaseType, c.BaseOffset, false);
    }
    Trace("ClearRec");
}

void TKvGridBuffer::AddEmptyRec(int32_t atIndex) {
    Trace("AddEmptyRec AtIndex: " + IntToStr(atIndex));
    if (CurCGA == nullptr) {
        KvError("TKvGridBuffer.AddEmptyRec: Uinitialiseret CurCGA");
    } else {
        // Starts from zeros so that bytes no column covers have a defined value.
        std::vector<uint8_t> row(static_cast<size_t>(GetRecSize()), 0);
        ClearRec(row.data());
        // The first row goes in through InitWithRec, which is why atIndex has no effect in an
        // empty buffer.
        if (RecCount() == 0)
            InitWithRec(row.data(), 10);
        else
            InsertRec(row.data(), atIndex);
    }
    Trace("AddEmptyRec");
}

// Stops at the first filled column. With no columns the row counts as empty, which lets
// EntityValue drop it if it is new.
bool TKvGridBuffer::IsEmpty(const void* rec) {
    Trace("IsEmpty Rec: " + Address(rec));
    bool empty = true;
    const int n = CurCGA != nullptr ? CurCGA->Count() : 0;
    for (int i = 1; i <= n && empty; ++i)
        empty = IsEmpty(rec, i);
    Trace("IsEmpty" + Bool(empty));
    return empty;
}

bool TKvGridBuffer::IsEmpty(const void* rec, int fieldNo) {
    Trace("IsEmpty Rec: " + Address(rec) + ", FieldNo: " + IntToStr(fieldNo));
    bool empty = true;
    if (CurCGA != nullptr && fieldNo >= 1 && fieldNo <= CurCGA->Count()) {
        const TGridColumnDef& c = CurCGA->Column(fieldNo);
        const auto* p = static_cast<const uint8_t*>(rec);
        auto test = [&](char letter, int32_t offset, bool edit) {
            const TValue v = ValueOf(letter, edit);
            // A read-only edit value holds nothing to test, so it passes as empty and the shown
            // value decides.
            if (v == TValue::ReadOnly)
                return true;
            if (v == TValue::Unknown) {
                KvError(c.Name + ".IsEmpty: Ukendt søjletype \"" + std::string(1, letter) + "\" i søjle nr. " +
                        IntToStr(fieldNo));
                return true;
            }
            return EmptyValue(p + offset, v, edit && letter == 'L');
        };
        empty = test(c.EditType, c.EditOffset, true);
        // The shown value is tested only when the edit value is empty and is stored separately or
        // under another letter.
        if (empty && (c.EditOffset != c.BaseOffset || c.EditType != c.BaseType))
            empty = test(c.BaseType, c.BaseOffset, false);
    }
    Trace("IsEmpty" + Bool(empty));
    return empty;
}

bool TKvGridBuffer::IsSaved(int32_t i) {
    Trace("IsSaved i: " + IntToStr(i));
    const int32_t n = RecCount();
    // With 3 rows, rows 1 and 2 are saved, row 3 follows LastRowSaved and row 4 is not saved.
    const bool saved = i < n || (i == n && LastRowSaved);
    Trace("IsSaved" + Bool(saved));
    return saved;
}

void TKvGridBuffer::Reload() {
    Trace("Reload");
    // The position is read before Fill, which may change the rows.
    const int32_t row = BoundGrid != nullptr ? BoundGrid->CurrentRow() : 1;
    const int32_t column = BoundGrid != nullptr ? BoundGrid->CurrentColumnId() : 1;
    ReloadMark = -1;
    Fill(Owner != nullptr ? Owner->CurrentHarvestYear() : MissingInt);
    if (BoundGrid != nullptr) {
        if (!BoundGrid->Started())
            BoundGrid->Start();
        const int32_t rows = BoundGrid->RowCount();
        // A row past the end moves to the last one: 7 with 3 rows becomes 3, and with no rows 1. A
        // negative row is treated the same way; 0 is passed on unchanged.
        if (row > rows || row < 0)
            BoundGrid->SetCurrentRow(rows > 0 ? rows : 1);
        else
            BoundGrid->SetCurrentRow(row);
        BoundGrid->SetCurrentColumn(column > 0 ? column : 1);
    }
    // Cleared last, so the reload stays pending if Fill throws.
    ReloadPending = false;
    Trace("Reload");
}

// Loads nothing itself. An override that does not call it must set LastRowSaved and trigger the
// recalculation on its own.
void TKvGridBuffer::Fill(int32_t) {
    LastRowSaved = true;
    if (Owner != nullptr && Owner->IsWorkBlockForm())
        Owner->RecalculateKeyFigures();
}

// Accepts without storing; an override returns false to make EntityValue refuse the row.
bool TKvGridBuffer::StoreRow(const void*) {
    return true;
}

void TKvGridBuffer::RowStored(int32_t) {}

void TKvGridBuffer::DeleteRow(int32_t rowNo) {
    if (void* p = RowRec(rowNo))
        DeleteRecAt(p);
}

void TKvGridBuffer::FieldEditAllowed(int32_t, int, const void*, bool& allowed) {
    allowed = true;
}

void TKvGridBuffer::DataList(int) {}

void TKvGridBuffer::EntityValue(const void* newData, const void*, int32_t rowNo, bool& accept) {
    Trace("EntityValue RowNo: " + IntToStr(rowNo));
    accept = true;
    // All three conditions are needed: an emptied row that was already stored goes to StoreRow
    // instead of being dropped.
    if (IsEmpty(newData) && rowNo == RecCount() && !LastRowSaved) {
        // The grid is told while the record still exists under rowNo.
        if (BoundGrid != nullptr)
            BoundGrid->RecordDeleted(rowNo);
        if (void* p = RowRec(rowNo))
            DeleteRecAt(p);
    } else if (StoreRow(newData)) {
        RowStored(rowNo);
        if (Owner != nullptr && Owner->IsWorkBlockForm())
            Owner->RecalculateKeyFigures();
    } else {
        accept = false;
    }
    // Never turns the flag off. Storing row 3 of 3 sets it, storing row 1 of 3 does not. Dropping
    // row 3 leaves 2 rows, so 3 >= 2 sets it for the remaining last row.
    LastRowSaved = LastRowSaved || (accept && rowNo >= RecCount());
    Trace("EntityValue" + Bool(accept));
}

void TKvGridBuffer::GetDropDownData(void*, int32_t, int, void*) {}

void TKvGridBuffer::NewValue(const void*, const void*, int32_t, int, bool& accept) {
    accept = true;
}

} // namespace kv
