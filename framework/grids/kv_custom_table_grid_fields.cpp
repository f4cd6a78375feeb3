// The table grid's field operations: types, values and limits of a cell from its column
// definition and the program's per-row events, the default comparison, and the property-sheet
// view of the current row.
#include "framework/grids/kv_custom_table_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "datalayer/general/date_records.h"
#include "framework/controls/field_format.h"
#include "framework/grids/grid_display_text.h"
#include "platform/code_page.h"

namespace kv {

namespace {

// Compares instead of subtracting, so large values of opposite sign cannot overflow; the bool,
// integer and double columns share it.
template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Fields lie at any byte offset of a record, so the value is copied out instead of reading through
// a cast pointer that may be misaligned. The caller must make sure that sizeof(T) bytes can be
// read at p.
template <typename T> T Read(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// One letter covers two layouts: with a positive bitNo the field is a 32-bit integer and that bit
// is tested, otherwise the first character decides, and anything but 'J' counts as false.
bool BoolValue(const char* field, int bitNo) {
    if (bitNo > 0)
        return IsBitSet(Read<std::int32_t>(field), bitNo);
    return *field == 'J';
}

// The bytes a field of the type letter takes in the record (at least one for a text).
int FieldBytes(char letter, int decimals) {
    switch (letter) {
    case 'R':
        return 8;
    case 'I':
    case 'N':
    case 'U':
    case 'L':
        return 4;
    case 'B':
        // A positive decimals means the bit form that BoolValue reads as a 32-bit integer, so four
        // bytes must fit.
        return decimals > 0 ? 4 : 2;
    case 'D':
    case 'T':
        return 6;
    case 'S':
        return 16;
    // The length of a text is not known here, so a range check with this size proves just that its
    // first byte lies in the record; FieldEditTypeIdx limits the rest through the precision.
    default:
        return 1;
    }
}

// A limit scaled back to the editor's integer; the program's value must fit.
std::int32_t ToEditorLimit(double value, int decimals) {
    // The product can miss a whole number by a tiny fraction, so it is rounded before the cast.
    // For example, 12.5 with 2 decimals becomes 1250.
    const double scaled = std::round(value * std::pow(10.0, decimals));
    // The condition is written as a negated "inside" test so that a NaN, which fails both
    // comparisons, is refused too. A limit of 30000000 with 2 decimals gives 3000000000, which is
    // above 2147483647 and throws. The test has to come before the cast, whose result is undefined
    // outside the range.
    if (!(scaled >= std::numeric_limits<std::int32_t>::min() &&
          scaled <= std::numeric_limits<std::int32_t>::max()))
        throw std::range_error("Range check error");
    return static_cast<std::int32_t>(scaled);
}

} // namespace

// ---- the default comparison ---------------------------------------------------------------------

int TKvCustomTableGrid::DoEvaluate(int idxNo, const void* p1, bool cascade, const void* p2) {
    return DefaultEvaluate(idxNo, p1, cascade, p2);
}

// Compares by the column definition's own type and offset; the per-row changes of
// OnGetBaseFieldType are not asked for here. Both pointers must lead to whole records, as the
// fields are read without a check against the record size.
int TKvCustomTableGrid::DefaultEvaluate(int idxNo, const void* p1, bool cascade, const void* p2) {
    // An unknown column or a missing record counts as a tie, not as an error.
    if (idxNo < 0 || idxNo >= Columns().Count() || p1 == nullptr || p2 == nullptr)
        return 0;
    const int index1 = IndexOfRecord(p1);
    const int index2 = IndexOfRecord(p2);
    // Both hooks run before any field is read, so a value that an override fills into the records
    // is the one compared.
    DoTableGetData(index1, idxNo);
    DoTableGetData(index2, idxNo);
    const TKvGridColumnApp& app = Column(idxNo).App;
    const char* a = static_cast<const char*>(p1) + app.ShowOffset;
    const char* b = static_cast<const char*>(p2) + app.ShowOffset;
    // Stops at the terminator or after 4096 bytes, whichever comes first, so longer texts are
    // compared by that much of their start.
    const auto text = [](const char* p) { return std::string_view(p, strnlen(p, 4096)); };
    int result = 0;
    switch (app.BaseType) {
    case 'B':
        result = Sign(BoolValue(a, app.BaseDecimal), BoolValue(b, app.BaseDecimal));
        break;
    case 'C':
    case 'M':
    case 'P':
        result = CompareTextNoCase(text(a), text(b));
        break;
    case 'D': {
        const auto x = Read<TDateRec>(a);
        const auto y = Read<TDateRec>(b);
        // The most significant part that differs decides: 31 December 2023 against 1 January 2024
        // gives -1 by the year, and month and day are not looked at.
        result = x.year != y.year     ? Sign(x.year, y.year)
                 : x.month != y.month ? Sign(x.month, y.month)
                                      : Sign(x.day, y.day);
        break;
    }
    case 'T': {
        const auto x = Read<TTimeRec>(a);
        const auto y = Read<TTimeRec>(b);
        result = x.hour != y.hour       ? Sign(x.hour, y.hour)
                 : x.minute != y.minute ? Sign(x.minute, y.minute)
                                        : Sign(x.second, y.second);
        break;
    }
    case 'S': {
        const auto x = Read<TTimeStampRec>(a);
        const auto y = Read<TTimeStampRec>(b);
        // The year is cast to the type of the other parts so that one loop can compare all six,
        // from the year down to the second.
        const std::uint16_t xs[] = {
            static_cast<std::uint16_t>(x.year), x.month, x.day, x.hour, x.minute, x.second};
        const std::uint16_t ys[] = {
            static_cast<std::uint16_t>(y.year), y.month, y.day, y.hour, y.minute, y.second};
        for (int i = 0; i < 6 && result == 0; ++i)
            result = Sign(xs[i], ys[i]);
        // The fraction counts just when both stamps agree down to the second.
        if (result == 0)
            result = Sign(x.fraction, y.fraction);
        break;
    }
    case 'I':
    case 'N':
    case 'U':
        result = Sign(Read<std::int32_t>(a), Read<std::int32_t>(b));
        break;
    case 'R':
        result = Sign(Read<double>(a), Read<double>(b));
        break;
    case 'L': {
        // The shown name; own holds it when there is no sort's store of names.
        const auto name = [&](const void* record, int index, const char* field,
                              std::string& own) -> std::string_view {
            // While the rows are sorted the records stay as they are: each name is looked up once.
            const std::size_t columns = static_cast<std::size_t>(Columns().Count());
            // Stays null when no sort is running or the record has no place in the store; the name
            // is then looked up afresh and kept in own.
            std::optional<std::string>* known = nullptr;
            // The store holds one entry per record and column, so its size divided by the columns
            // gives the number of records. With 3 columns and 300 entries, indexes 0 to 99 fit,
            // and record 4, column 2 is entry 4 * 3 + 2 = 14. The divisor cannot be 0, because
            // idxNo has already been checked against the column count.
            if (sortNames_ != nullptr && index >= 0 &&
                static_cast<std::size_t>(index) < sortNames_->size() / columns)
                known = &(*sortNames_)[static_cast<std::size_t>(index) * columns + static_cast<std::size_t>(idxNo)];
            // An entry that holds an empty name is also an answer; just an entry without a value
            // has yet to be looked up.
            if (known != nullptr && known->has_value())
                return **known;
            TKvDropDownList list;
            DoGetDropDownData(record, index, list, idxNo);
            const std::int32_t id = Read<std::int32_t>(field);
            // The entry is created before the search, so an id without a matching item is
            // remembered as an empty name and its list is not fetched again for the next
            // comparison.
            std::string& found = known != nullptr ? known->emplace() : own;
            found.clear();
            for (const auto& [itemText, itemId] : list)
                if (itemId == id) {
                    // The name is brought to Windows-1252 before it goes to the same comparison as
                    // the text columns. The first item with the id wins.
                    found = Utf8ToCp1252(DropDownDisplayText(itemText.toStdString()));
                    break;
                }
            return found;
        };
        // Each side needs its own string: the returned views point into them, or into the store,
        // and both must stay valid until the comparison is done.
        std::string own1, own2;
        result = CompareTextNoCase(name(p1, index1, a, own1), name(p2, index2, b, own2));
        break;
    }
    // A type letter without a case gives 0, so such a column leaves the order to the cascade.
    default:
        break;
    }
    // A tie is settled by the first displayed column from the left that differs. The inner calls
    // pass cascade as false, which keeps the recursion one level deep, and they go straight to
    // DefaultEvaluate, so an override of DoEvaluate is not asked about these columns.
    if (cascade && result == 0) {
        for (int col = 0; col < DisplayedCount() && result == 0; ++col)
            if (const int k = IdxOfCol(col); k >= 0)
                result = DefaultEvaluate(k, p1, false, p2);
    }
    return result;
}

// ---- field types and values ---------------------------------------------------------------------

std::string TKvCustomTableGrid::UnitTextOf(const TKvGridColumnApp& app, const char* record) {
    // Without a unit table, a unit field or a record there is no unit text, which is not an error.
    if (units_ == nullptr || app.UnitOffset < 0 || record == nullptr)
        return {};
    const std::int32_t unit = Read<std::int32_t>(record + app.UnitOffset);
    // Units are numbered from 0 in the table; a number outside it gives an empty text instead of a
    // read beyond the table.
    if (unit < 0 || unit >= unitCount_)
        return {};
    // The number is widened before the multiplication so that the product is not formed in int.
    // Unit 3 with texts of 8 bytes starts at byte 24. The length is then bounded by the slot, so a
    // text that fills it does not run into the next one.
    const char* text = units_ + static_cast<std::ptrdiff_t>(unit) * unitSize_;
    return Cp1252ToUtf8(std::string_view(text, strnlen(text, static_cast<std::size_t>(unitSize_))));
}

void TKvCustomTableGrid::EditTypeOf(int dataIndex, int idxNo, char& editType, int& precision, int& decimals,
                                    int& offset) {
    // The column is fetched without a check, so idxNo must have been tested by the caller.
    const TKvGridColumnApp& app = Column(idxNo).App;
    editType = app.EditType;
    precision = app.EditPrecision;
    decimals = app.EditDecimal;
    offset = app.EditOffset;
    // The definition's values are handed over as starting values, so a handler that changes
    // nothing keeps them. It may change the type and place for this one record; both numbers it
    // gets count from 1.
    if (OnGetEditFieldType)
        GuardedEvent(
            this,
            TGuardTexts{{}, {}, "***** DoGetEditFieldType. FOnGetEditFieldType, Unhandled App Exception: "},
            OnGetEditFieldType, dataIndex + 1, idxNo + 1, static_cast<const void*>(RecordAt(dataIndex)),
            editType, precision, decimals, offset);
}

void TKvCustomTableGrid::FieldEditTypeIdx(int row, int idxNo, TKvEditField& field) {
    field = {};
    const int index = RowToData(row);
    // The hook runs before the record pointer is taken and the type is asked for, so both reflect
    // what the hook did.
    DoTableGetData(index, idxNo);
    char* record = static_cast<char*>(RecordAt(index));
    if (record == nullptr || idxNo < 0 || idxNo >= Columns().Count())
        return;
    int offset = 0;
    EditTypeOf(index, idxNo, field.EditType, field.Precision, field.Decimals, offset);
    field.ThousandSep = Column(idxNo).App.ShowThousandSeparator;
    // A field that does not lie inside the record is not edited: the editor would write past it.
    const bool inside = offset >= 0 && offset + FieldBytes(field.EditType, field.Decimals) <= recSize_;
    // The end may touch the record's end: with records of 40 bytes a four-byte field at offset 36
    // is inside, at 37 it is not.
    field.Value = inside ? record + offset : nullptr;
    // The blank letter leaves the cell without an editor. For the texts 'C' and 'M' the length is
    // cut to what the record can hold with a terminator: offset 30 in a 40-byte record leaves 40 -
    // 30 - 1 = 9 characters.
    if (field.Value == nullptr)
        field.EditType = ' ';
    else if (field.EditType == 'C' || field.EditType == 'M')
        field.Precision = std::min(field.Precision, recSize_ - offset - 1);
}

void TKvCustomTableGrid::FieldBaseTypeIdx(int row, int idxNo, TKvCellField& field) {
    field = {};
    if (idxNo < 0 || idxNo >= Columns().Count())
        return;
    const TKvGridColumn& column = Column(idxNo);
    const TKvGridColumnApp& app = column.App;
    const char* record = nullptr;
    int index = -1;
    // The result line has no place in the display list; its record is the program's ResultData,
    // read with the same offsets as the rows.
    if (row == ResultRow) {
        record = static_cast<const char*>(ResultData);
    } else {
        index = RowToData(row);
        record = static_cast<const char*>(RecordAt(index));
    }
    if (record == nullptr)
        return; // BaseType 'X': the cell shows nothing
    // Local copies, so that what the event changes for one record does not reach the column
    // definition and with it the other rows.
    char baseType = app.BaseType;
    int precision = app.BasePrecision;
    int decimals = app.BaseDecimal;
    int showOffset = app.ShowOffset;
    int normOffset = app.NormSymbolOffset;
    int unitOffset = app.UnitOffset;
    int attrOffset = app.TxtAttrOffset;
    // The result line has no data number to pass on, so neither the hook nor the event is called
    // for it and the definition alone applies.
    if (row != ResultRow) {
        DoTableGetData(index, idxNo);
        if (OnGetBaseFieldType)
            GuardedEvent(
                this,
                TGuardTexts{
                    {}, {}, "***** DoGetBaseFieldType. FOnGetBaseFieldType, Unhandled App Exception: "},
                OnGetBaseFieldType, index + 1, idxNo + 1, static_cast<const void*>(record), baseType,
                precision, decimals, showOffset, normOffset, unitOffset, attrOffset);
    }
    field.Alignment = app.Alignment;
    field.BaseType = baseType;
    field.Precision = precision;
    field.Decimals = decimals;
    // The separate test for '\0' is needed because strchr also finds the terminator of its string,
    // and would take a zero letter for a number type.
    field.ThousandSep =
        app.ShowThousandSeparator && std::strchr("NIR", baseType) != nullptr && baseType != '\0';
    // Gives null when the bytes do not lie wholly inside the record; a negative offset, for a part
    // the column does not have, ends up the same way.
    const auto at = [&](int offset, int size) {
        return offset >= 0 && offset + size <= recSize_ ? record + offset : nullptr;
    };
    field.Value = at(showOffset, FieldBytes(baseType, decimals));
    if (field.Value == nullptr)
        field.BaseType = 'X';
    field.NormSymbol = at(normOffset, 1);
    field.TxtAttr = reinterpret_cast<const TKvGRID_TextAttr*>(at(attrOffset, sizeof(TKvGRID_TextAttr)));
    // UnitTextOf takes its offset from a column definition, so a copy carries the one the event
    // may have changed. The four bytes of the unit number are checked against the record first.
    if (column.Usr.ShowUnit && ShowUnits() && at(unitOffset, 4) != nullptr) {
        TKvGridColumnApp unitApp = app;
        unitApp.UnitOffset = unitOffset;
        field.UnitText = UnitTextOf(unitApp, record);
    }
}

bool TKvCustomTableGrid::FieldWriteIdx(int row, int idxNo, const void* orgData, void* rowData) {
    const int index = RowToData(row);
    // With rowData the caller's edit copy is worked on, otherwise the record in the block itself.
    char* record = rowData != nullptr ? static_cast<char*>(rowData) : static_cast<char*>(RecordAt(index));
    // With no record or column there is nothing to refuse, so the write counts as accepted.
    if (record == nullptr || idxNo < 0 || idxNo >= Columns().Count())
        return true;
    const TKvGridColumnApp& app = Column(idxNo).App;
    char editType = ' ';
    int precision = 0;
    int decimals = 0;
    int offset = 0;
    EditTypeOf(index, idxNo, editType, precision, decimals, offset);
    // Such a column shows a text but is edited through a list whose id lies in another field. When
    // the 0x400 flag is set in decimals, the shown text is renewed from the chosen item, so that
    // the two fields stay in step. Both fields must start inside the record, and the id must fit
    // whole.
    if (app.BaseType == 'C' && editType == 'L' && (decimals & 0x400) != 0 && offset >= 0 &&
        offset + 4 <= recSize_ && app.ShowOffset >= 0 && app.ShowOffset < recSize_) {
        TKvDropDownList list;
        if (rowData != nullptr)
            FieldDropDownIdx(record, row, list, idxNo);
        else
            FieldDropDownListIdx(row, idxNo, list);
        const std::int32_t id = Read<std::int32_t>(record + offset);
        std::string shown;
        // No item with the id leaves shown empty, which clears the text in the record; if several
        // items have it, the last one counts.
        for (const auto& [itemText, itemId] : list)
            if (itemId == id)
                shown = Utf8ToCp1252(DropDownDisplayText(itemText.toStdString()));
        // The smaller of the column's length and the space before the record's end, less one byte
        // for the terminator. With a length of 20 at offset 50 of a 64-byte record, 13 characters
        // fit and the terminator lands on byte 63. The lower bound of 0 keeps a negative length
        // from turning into a huge unsigned one.
        const std::size_t room =
            static_cast<std::size_t>(std::max(0, std::min(app.BasePrecision, recSize_ - app.ShowOffset - 1)));
        // The text is already in Windows-1252, one byte per character, so the cut cannot split a
        // character.
        shown.resize(std::min(shown.size(), room));
        std::memcpy(record + app.ShowOffset, shown.c_str(), shown.size() + 1);
    }
    // Acceptance comes last, so the program sees the record with the id and its shown text both
    // updated.
    return DoTableEntityValue(record, orgData, idxNo, index);
}

void TKvCustomTableGrid::FieldModalPopupIdx(int row, int idxNo, const QRect& rect) {
    DoModalPopupDialog(RowToData(row), rect, idxNo, GetRowPtr(row));
}

void TKvCustomTableGrid::FieldDropDownIdx(void* rowData, int row, TKvDropDownList& list, int idxNo) {
    // The edit copy goes before the block's record, so the list can depend on values that are not
    // yet in the block.
    DoGetDropDownData(rowData != nullptr ? rowData : GetRowPtr(row), RowToData(row), list, idxNo);
}

void TKvCustomTableGrid::FieldDropDownListIdx(int row, int idxNo, TKvDropDownList& list) {
    DoGetDropDownData(GetRowPtr(row), RowToData(row), list, idxNo);
}

void TKvCustomTableGrid::FieldSetEditIdx(int row, int idxNo, QRect& rect) {
    DoTableSetEditField(RowToData(row), idxNo, rect);
}

bool TKvCustomTableGrid::SameFieldValue(int row1, int row2, int idxNo) {
    // A row without a record equals no other row, not even another one without a record. The
    // comparison goes through DoEvaluate without the cascade, so an override decides here too and
    // other columns play no part.
    const void* a = GetRowPtr(row1);
    const void* b = GetRowPtr(row2);
    return a != nullptr && b != nullptr && DoEvaluate(idxNo, a, false, b) == 0;
}

// ---- the program's answers ----------------------------------------------------------------------

bool TKvCustomTableGrid::RowEditAllowed(int row) {
    if (row < 0)
        return false;
    if (!OnRowEditAllowed)
        return true;
    const int index = RowToData(row);
    // The answer for the last record asked about is kept under its data number, so repeated
    // questions do not fire the event again. When the answer may have changed,
    // ForgetRowEditAllowed must be called, or the old one stays in use.
    if (index + 1 == allowedCacheDataNo_ && index >= 0)
        return allowedCacheAnswer_;
    bool allowed = true;
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** RowEditAllowed. FOnRowEditAllowed, Unhandled App Exception: "},
                 OnRowEditAllowed, index + 1, static_cast<const void*>(RecordAt(index)), allowed);
    // An answer given for a row without a record is not kept; -1 marks the cache as empty.
    allowedCacheDataNo_ = index >= 0 ? index + 1 : -1;
    allowedCacheAnswer_ = allowed;
    return allowed;
}

bool TKvCustomTableGrid::EditFieldAllowed(int row, int idxNo) {
    // Starts as true, so a handler that does not touch the flag allows the edit.
    bool allowed = true;
    const int index = RowToData(row);
    GuardedEvent(
        this, TGuardTexts{{}, {}, "***** EditFieldAllowed. OnFieldEditAllowed, Unhandled App Exception: "},
        OnFieldEditAllowed, index + 1, idxNo + 1, static_cast<const void*>(RecordAt(index)), allowed);
    return allowed;
}

bool TKvCustomTableGrid::DoOmitField(int row, int idxNo) {
    // Starts as true, the opposite of the edit questions: a handler has to set it to false for the
    // field to be kept.
    bool omit = true;
    const int index = RowToData(row);
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoOmitField. OnOmitField, Unhandled App Exception: "},
                 OnOmitField, omit, index + 1, idxNo + 1, static_cast<const void*>(RecordAt(index)));
    return omit;
}

bool TKvCustomTableGrid::DoLeftOmitField(int row, int idxNo) {
    // As in DoOmitField, the handler must clear the flag to keep the field.
    bool omit = true;
    const int index = RowToData(row);
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoLeftOmitField. OnLeftOmitField, Unhandled App Exception: "},
                 OnLeftOmitField, omit, index + 1, idxNo + 1, static_cast<const void*>(RecordAt(index)));
    return omit;
}

bool TKvCustomTableGrid::DoCheckAutoSkip(bool forward, int row, const void* rowData, int idxNo) {
    // The direction is the starting answer: going forward the field is skipped unless the handler
    // objects, going back it is not skipped unless the handler asks for it.
    bool skip = forward;
    const int index = RowToData(row);
    // The handler gets two pointers: the record as it stands in the block, and the row data the
    // caller passed in.
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoCheckAutoSkip. OnAutoSkip, Unhandled App Exception: "},
                 OnAutoSkip, skip, index + 1, idxNo + 1, static_cast<const void*>(RecordAt(index)), rowData);
    return skip;
}

void TKvCustomTableGrid::DoGetMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin,
                                     std::int32_t& normMax, std::int32_t& normMin) {
    if (!OnGetMaxMin || idxNo < 0 || idxNo >= Columns().Count())
        return;
    const int decimals = Column(idxNo).App.EditDecimal;
    // The editor keeps its limits as whole numbers scaled by the decimals, while the program sees
    // real values: with 2 decimals, 1250 is passed on as 12.5.
    const double factor = std::pow(10.0, decimals);
    double aMax = absMax / factor;
    double aMin = absMin / factor;
    double nMax = normMax / factor;
    double nMin = normMin / factor;
    const int index = RowToData(row);
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoGetMaxMin. OnGetMaxMin, Unhandled App Exception: "},
                 OnGetMaxMin, index + 1, idxNo + 1, static_cast<const void*>(RecordAt(index)), aMax, aMin,
                 nMax, nMin);
    // The conversion happens outside the guarded call, so a limit that does not fit throws from
    // here to the caller; limits after it keep their old values.
    absMax = ToEditorLimit(aMax, decimals);
    absMin = ToEditorLimit(aMin, decimals);
    normMax = ToEditorLimit(nMax, decimals);
    normMin = ToEditorLimit(nMin, decimals);
}

void TKvCustomTableGrid::DoRealGetMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax,
                                         double& normMin) {
    // Uses the same event as DoGetMaxMin, but the limits are real numbers already and need no
    // scaling.
    const int index = RowToData(row);
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoRealGetMaxMin. OnGetMaxMin, Unhandled App Exception: "},
                 OnGetMaxMin, index + 1, idxNo + 1, static_cast<const void*>(RecordAt(index)), absMax, absMin,
                 normMax, normMin);
}

void TKvCustomTableGrid::DoSpinGetMaxMin(int row, int idxNo, std::int32_t& step, std::int32_t& maxValue,
                                         std::int32_t& minValue) {
    // The spin limits go to the program as the editor's plain integers, without the decimal
    // scaling of DoGetMaxMin.
    const int index = RowToData(row);
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoSpinGetMaxMin. OnSpinGetMaxMin, Unhandled App Exception: "},
                 OnSpinGetMaxMin, index + 1, idxNo + 1, static_cast<const void*>(RecordAt(index)), step,
                 maxValue, minValue);
}

void TKvCustomTableGrid::DoDataRightClick(int x, int y, int row, int idxNo) {
    const int index = RowToData(row);
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoDataRightClick. FOnDataRightClick, Unhandled App Exception: "},
                 OnDataRightClick, x, y, idxNo + 1, index + 1, RecordAt(index));
}

// ---- the property-sheet view ----------------------------------------------------------------------

void TKvCustomTableGrid::FieldValue(int colNo, std::string& normSymbol, TKvGRID_TextAttr& txtAttr,
                                    bool& useKvFont, std::string& units, std::string& value) {
    const char* record = static_cast<const char*>(GetRowPtr(CurrentRow()));
    // On this early return the caller's variables are left as they were.
    if (record == nullptr || colNo < 1 || colNo > Columns().Count())
        return;
    const TKvGridColumnApp& app = Column(colNo - 1).App;
    if (app.ShowOffset < 0 || app.ShowOffset >= recSize_)
        return;
    value = FormatField(app.BaseType, record + app.ShowOffset, app.BasePrecision, app.BaseDecimal);
    // The id is replaced by its item's text; when no item has the id, the formatted value stays.
    if (app.BaseType == 'L' && !value.empty()) {
        TKvDropDownList list;
        FieldDropDownListIdx(CurrentRow(), colNo - 1, list);
        const std::int32_t id = Read<std::int32_t>(record + app.ShowOffset);
        for (const auto& [itemText, itemId] : list)
            if (itemId == id)
                value = DropDownDisplayText(itemText.toStdString());
    }
    useKvFont = app.BaseType == 'B' || app.BaseType == 'M';
    normSymbol.clear();
    // A zero byte means no symbol. The field is a single character without a terminator, so the
    // length of 1 is given explicitly.
    if (app.NormSymbolOffset >= 0 && app.NormSymbolOffset < recSize_ && record[app.NormSymbolOffset] != '\0')
        normSymbol = Cp1252ToUtf8(std::string_view(record + app.NormSymbolOffset, 1));
    units = UnitTextOf(app, record);
    // Copied just when the whole structure lies in the record; otherwise txtAttr keeps what the
    // caller put there, so it must be initialised beforehand.
    if (app.TxtAttrOffset >= 0 && app.TxtAttrOffset + static_cast<int>(sizeof txtAttr) <= recSize_)
        std::memcpy(&txtAttr, record + app.TxtAttrOffset, sizeof txtAttr);
}

void TKvCustomTableGrid::FieldEditInfo(int colNo, char& editType, int& precision, int& decimals) {
    if (CurrentRow() < 0 || colNo < 1 || colNo > Columns().Count())
        return;
    const TKvGridColumnApp& app = Column(colNo - 1).App;
    // These come from the column definition; OnGetEditFieldType is not asked here, unlike in
    // EditTypeOf.
    editType = app.EditType;
    precision = app.EditPrecision;
    decimals = app.EditDecimal;
    // The row is asked first, and the field's event is fired just when the row may be edited. The
    // blank letter means no editor, as in FieldEditTypeIdx.
    if (!RowEditAllowed(CurrentRow()) || !EditFieldAllowed(CurrentRow(), colNo - 1))
        editType = ' ';
}

} // namespace kv
