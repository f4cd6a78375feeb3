// The generic registration page's design from a dataset's fields.
#include "evledger/shell/forms/detail_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "evledger/shell/qv_mem.h"
#include "framework/grids/grid_column.h"
#include "framework/grids/key_numbers.h"
#include "platform/code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/number_text.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// These markers stand for NULL in a record's numbers, since the slots have no null flag.
// WriteValue writes them and WriteCellToField compares for exact equality, so both must use the
// same constants; a real value equal to a marker would come back as NULL.
constexpr int32_t MissingInteger = -2147483647;
constexpr double MissingReal = -1e125;

// Positions count from the right, starting at 1: Digit(122, 2) drops the last 2 and gives 2, and a
// position beyond the number gives 0. The abs is there because % keeps the sign of a negative tag.
int Digit(int tag, int pos) {
    for (int i = 1; i < pos; ++i) {
        tag /= 10;
    }
    return std::abs(tag % 10);
}

// The display format alone separates a 6-byte date from a 16-byte timestamp. The layout, the
// writing and the reading each ask here, so a format changed after the layout was built would make
// them disagree about the slot.
bool IsDate(const TField& f) {
    return f.DisplayFormat == "ddmmyy";
}

// Auto-increment fields count as numbers here; Precision, Decimals and the limits exclude them
// again themselves.
bool IsNumber(const TField& f) {
    const TFieldType t = f.DataType();
    return t == TFieldType::ftInteger || t == TFieldType::ftSmallint || t == TFieldType::ftAutoInc ||
           t == TFieldType::ftFloat;
}

char BaseLetter(const TField& f) {
    switch (f.DataType()) {
    case TFieldType::ftString:
        return 'C';
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return 'I';
    case TFieldType::ftBoolean:
        return 'B';
    case TFieldType::ftFloat:
        return 'R';
    case TFieldType::ftDateTime:
        return 'D';
    case TFieldType::ftMemo:
        return 'P';
    default:
        return 'X';
    }
}

int Precision(const TField& f) {
    // A text column takes as many characters as its field holds; its record slot has one byte
    // more for the terminating zero.
    if (f.DataType() == TFieldType::ftString) {
        return f.Size;
    }
    if (!IsNumber(f) || f.DataType() == TFieldType::ftAutoInc) {
        return 0;
    }
    if (f.DisplayFormat.empty()) {
        // A field the grid sizes itself (width 0) still takes the ten digits a number field
        // starts with.
        return f.DisplayWidth > 0 ? f.DisplayWidth : 10;
    }
    // Every character but the separators counts as a digit place: "##0,#" gives 4 and "###0.#"
    // gives 5, decimals included.
    int n = 0;
    for (char c : f.DisplayFormat) {
        n += c != ',' && c != '.';
    }
    return n;
}

int Decimals(const TField& f) {
    if (f.DataType() == TFieldType::ftBoolean) {
        return 1;
    }
    if (!IsNumber(f) || f.DataType() == TFieldType::ftAutoInc) {
        return 0;
    }
    // A point is the format's decimal point ("###0.#"); formats without one write it as a comma
    // ("##0,#"). Read as a thousand separator, the point left the column without decimals and a
    // typed 7,5 could not be kept.
    const auto point = f.DisplayFormat.rfind('.');
    // The decimals are what follows the last separator: "##0,#" has 5 characters with the comma at
    // index 3, so 5 - 3 - 1 = 1.
    const auto separator = point != std::string::npos ? point : f.DisplayFormat.rfind(',');
    return separator == std::string::npos ? 0 : int(f.DisplayFormat.size() - separator - 1);
}

// A label without a bar is returned whole, so it becomes the super caption and the column's own
// caption stays empty.
std::string SuperPart(const std::string& label) {
    const auto bar = label.rfind('|');
    return bar == std::string::npos ? label : label.substr(0, bar);
}

// The field whose value a cell of field f edits: a lookup field's key field.
const TField& EditField(const TDataSet& ds, const TField& f) {
    // Only the first name in KeyFields is used. If it names no field of the dataset, the lookup
    // field itself is edited.
    if (f.FieldKind() == TFieldKind::fkLookup && !f.KeyFields.empty()) {
        if (const TField* key = ds.FindField(SplitFieldNames(f.KeyFields).front())) {
            return *key;
        }
    }
    return f;
}

// The level that a field's norm symbol shows: the first invisible field with digit 5 set to 1.
Variant NormLevel(const TDataSet& ds) {
    // The search stops at the first match even if its value is NULL; with no such field the result
    // is a null Variant, which FillRecord turns into an empty level.
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        if (!f.Visible && FieldHasNormSymbol(f)) {
            return f.Value();
        }
    }
    return {};
}

// Writes one value in the encoding of its slot. Field types that reach the default, memos among
// them, leave their bytes as they were.
void WriteValue(TQVMem& mem, const TField& f, std::size_t at, bool texts) {
    const Variant v = f.Value();
    switch (f.DataType()) {
    case TFieldType::ftString:
        if (texts) {
            std::string bytes = Utf8ToCp1252(v.AsString());
            // The cut comes after the conversion, when one character is one byte; cutting the
            // UTF-8 text could split a letter such as æ. At most Size bytes are kept, one less
            // than the slot, which leaves room for the terminating zero.
            bytes.resize(std::min<std::size_t>(bytes.size(), std::size_t(std::max(0, f.Size))));
            mem.SetText(bytes, at);
        }
        break;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftSmallint:
        // A smallint takes 4 bytes like an integer, so the grid can show and edit it.
        mem.SetInt(v.IsNull() ? MissingInteger : int32_t(v.AsInt()), at);
        break;
    case TFieldType::ftBoolean:
        mem.SetBool(!v.IsNull() && v.AsBool(), at);
        break;
    case TFieldType::ftFloat:
        mem.SetReal(at, v.IsNull() ? MissingReal : v.AsFloat());
        break;
    case TFieldType::ftDateTime:
        if (IsDate(f)) {
            // Dates use 0 as their missing value, and WriteCellToField turns 0 back into NULL.
            mem.SetDate(at, v.IsNull() ? 0 : v.AsDateTime());
        } else {
            mem.SetTimestamp(at, v.IsNull() ? 0 : v.AsDateTime());
        }
        break;
    default:
        break;
    }
}

void FillRecord(const TDataSet& ds, const TFieldList& layout, uint8_t* row, bool texts) {
    TQVMem mem(std::size_t(layout.RecordSize));
    // Starting from the caller's bytes keeps whatever is not written below, such as the text slots
    // of a new row, since the whole record is copied back at the end.
    std::memcpy(mem.GetData(), row, std::size_t(layout.RecordSize));
    const Variant level = NormLevel(ds);
    for (int i = 0; i < ds.FieldCount() && std::size_t(i) < layout.Items.size(); ++i) {
        const TField& f = ds.Fields(i);
        const std::size_t at = std::size_t(layout.Items[std::size_t(i)].Offset);
        // The unit is tested before the symbol, the same order in which DefineDetailColumns
        // chooses the prefix. The two must agree, or the write would land in the preceding field's
        // bytes.
        if (const int unit = FieldUnitNumber(f)) {
            mem.SetInt(unit, at - 4);
        } else if (FieldHasNormSymbol(f)) {
            // The level is the same for the whole record, so each field with a symbol, the hidden
            // level field included, gets the same one.
            mem.SetLevelSymbol(level.IsNull() ? std::nullopt : std::optional<int>(int(level.AsInt())),
                               at - 2);
        }
        WriteValue(mem, f, at, texts);
    }
    std::memcpy(row, mem.GetData(), std::size_t(layout.RecordSize));
}

} // namespace

// The remainder drops the digits above the fourth and the division the two lowest: 101 gives 1,
// while 10011 leaves 11 and gives 0. Zero means no unit.
int FieldUnitNumber(const TField& field) {
    return std::abs((field.Tag % 10000) / 100);
}

// Only the fifth digit counts: 10011 has a symbol, while 10000011 leaves 11 after the remainder
// and has none.
bool FieldHasNormSymbol(const TField& field) {
    return std::abs((field.Tag % 100000) / 10000) == 1;
}

// This is the size without a prefix. It sets the slot in the layout and also bounds the text read
// in WriteCellToField, so a type's size must fit what WriteValue stores for it.
int FieldValueSize(const TField& field) {
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftBoolean:
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return 4;
    case TFieldType::ftDateTime:
        return IsDate(field) ? 6 : 16;
    case TFieldType::ftFloat:
        return 8;
    case TFieldType::ftString:
        return std::max(0, field.Size) + 1;
    default:
        return 1;
    }
}

// Works in two passes. The first lays out every field, hidden ones too, because a lookup column
// needs the offset of its key, which may be hidden or come later. The second defines columns for
// the visible fields only, so column numbers and field indexes differ as soon as a hidden field
// comes first.
TDetailTypeDef DefineDetailColumns(const TDataSet& ds, TFieldList& layout, TKvGridColumnArray& columns) {
    columns.Clear();
    layout = TFieldList{};
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        const int prefix = FieldUnitNumber(f) ? 4 : FieldHasNormSymbol(f) ? 2 : 0;
        const int size = FieldValueSize(f);
        // The offset points past the prefix while the size includes it. With 46 bytes used, a
        // float with a unit gets offset 50 and size 12, and the next field starts at 58.
        layout.Items.push_back({layout.RecordSize + prefix, int16_t(prefix + size)});
        layout.RecordSize += prefix + size;
    }
    TDetailTypeDef def;
    int column = 0;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        if (!f.Visible) {
            continue;
        }
        TKvGridColumnApp& c = columns.GetItem(++column).App;
        TKvGridColumnUsr& u = columns.GetItem(column).Usr;
        const std::string label = f.DisplayName();
        const auto bar = label.rfind('|');
        c.SuperCaption = SuperPart(label);
        // The super caption is replaced by "-" when the preceding field's label starts with the
        // same text: "Periode|Til" after "Periode|Fra". The comparison is with the preceding
        // field, visible or not.
        if (bar != std::string::npos && i > 0 &&
            ds.Fields(i - 1).DisplayName().rfind(c.SuperCaption, 0) == 0) {
            c.SuperCaption = "-";
        }
        c.Caption = bar == std::string::npos ? std::string() : label.substr(bar + 1);
        c.Name = f.FieldName();
        c.DefWidth = f.DisplayWidth;
        c.BaseType = BaseLetter(f);
        const bool lookup = f.FieldKind() == TFieldKind::fkLookup;
        const bool aggregate = f.FieldKind() == TFieldKind::fkAggregate;
        c.EditType = lookup ? 'L' : aggregate ? 'C' : c.BaseType;
        // Read-only is tested last so that it overrides the letter chosen above, for lookups and
        // aggregates too.
        if (f.ReadOnly) {
            c.EditType = ' ';
        }
        c.Alignment = uint8_t(f.Alignment);
        c.BasePrecision = Precision(f);
        c.BaseDecimal = Decimals(f);
        c.EditPrecision = lookup || aggregate ? 0 : c.BasePrecision;
        c.EditDecimal = lookup || aggregate ? 1024 : c.BaseDecimal;
        const int32_t offset = layout.Items[std::size_t(i)].Offset;
        c.ShowOffset = offset;
        // A lookup column shows the text in its own slot but edits its key's slot; for other
        // columns both offsets are the same.
        c.EditOffset = layout.Items[std::size_t(EditField(ds, f).Index())].Offset;
        c.UnitOffset = offset - 4;
        // The two flags in def are set by visible fields only, so a hidden level field does not
        // turn on HasNormSymbols although its slot has the prefix.
        if (FieldUnitNumber(f)) {
            c.HasUnit = c.ShowUnitDefault = true;
            def.HasUnits = true;
        }
        if (FieldHasNormSymbol(f)) {
            c.NormSymbolOffset = offset - 2;
            def.HasNormSymbols = true;
        } else {
            c.NormSymbolOffset = -1;
        }
        double lo = 0, hi = 0;
        if (IsNumber(f) && !lookup && f.DataType() != TFieldType::ftAutoInc) {
            // Equal minimum and maximum mean the field sets no limits of its own. The range then
            // follows from the digits: "##0,#" has 4 with 1 decimal, so the top is 10^3 - 0.1 =
            // 999.9 and the bottom 0. Columns without a number value keep 0 to 0.
            if (f.MinValue != f.MaxValue) {
                lo = f.MinValue;
                hi = f.MaxValue;
            } else {
                const double scale = std::pow(10.0, c.BaseDecimal);
                hi = std::pow(10.0, c.BasePrecision - c.BaseDecimal) - 1 / scale;
            }
        }
        c.AbsMin = u.NormMin = lo;
        c.AbsMax = u.NormMax = hi;
        c.CheckLimits = c.OwnLimits = true;
        // Digit 2 of the tag makes the column fixed by default. Digit 9 works the other way round:
        // setting it removes the thousand separator, as for a year.
        c.FixedDefault = Digit(f.Tag, 2) != 0;
        c.ShowThousandSeparator = Digit(f.Tag, 9) == 0;
        c.Sortable = true;
        c.Whitening = false;
        c.AutoSkip = false;
        c.DividerStyle = 0;
    }
    return def;
}

// The exception is tested before the lock and goes by the whole display label, not the field name.
// Tag 1000011 has digit 7 set and locks the cell; tag 11 does not.
char CellEditType(const TField& field, bool normAdministrator, char editType) {
    if (normAdministrator && field.DisplayName() == "Niveau") {
        return editType;
    }
    return Digit(field.Tag, 7) ? ' ' : editType;
}

void FillRowRecord(const TDataSet& ds, const TFieldList& layout, uint8_t* row) {
    FillRecord(ds, layout, row, true);
}

// Leaving the texts out means their slots keep the caller's bytes, which is why the row must come
// in zeroed.
void FillNewRowRecord(const TDataSet& ds, const TFieldList& layout, uint8_t* row) {
    FillRecord(ds, layout, row, false);
}

TField* FieldOfColumn(const TDataSet& ds, int idxNo) {
    int visible = 0;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        // The counter moves only on visible fields because && stops at a hidden one. With two
        // hidden fields first, column 1 is field index 2. Zero or a negative number matches
        // nothing.
        if (ds.Fields(i).Visible && ++visible == idxNo) {
            return const_cast<TField*>(&ds.Fields(i));
        }
    }
    return nullptr;
}

int ColumnOfField(const TDataSet& ds, const TField& field) {
    if (!field.Visible) {
        return 0;
    }
    int visible = 0;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        visible += ds.Fields(i).Visible;
        // Fields are compared by address, so the field must belong to this very dataset; one from
        // another dataset gives 0.
        if (&ds.Fields(i) == &field) {
            return visible;
        }
    }
    return 0;
}

void WriteCellToField(TDataSet& ds, const TFieldList& layout, const uint8_t* row, int idxNo) {
    // The grid numbers its columns over the visible fields only; a key or period field before
    // them must not take a cell's value.
    const TField* shown = FieldOfColumn(ds, idxNo);
    if (!shown) {
        throw ERangeError("Kolonne " + std::to_string(idxNo) + " findes ikke i " + ds.Name);
    }
    // For a lookup both the slot read and the field set are the key's, so the grid must have put
    // the chosen key at EditOffset.
    TField& f = const_cast<TField&>(EditField(ds, *shown));
    TQVMem mem(std::size_t(layout.RecordSize));
    std::memcpy(mem.GetData(), row, std::size_t(layout.RecordSize));
    const std::size_t at = std::size_t(layout.Items[std::size_t(f.Index())].Offset);
    switch (f.DataType()) {
    case TFieldType::ftString: {
        const std::string text = Cp1252ToUtf8(mem.GetText(at, std::size_t(FieldValueSize(f))));
        // An empty text is stored as NULL, so the two cannot be told apart after a cell is written
        // back.
        f.SetValue(text.empty() ? Variant() : Variant::Text(text));
        break;
    }
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftSmallint: {
        const int32_t v = mem.GetInt(at);
        f.SetValue(v == MissingInteger ? Variant() : Variant::Int(v));
        break;
    }
    case TFieldType::ftBoolean:
        // Booleans have no missing marker: a NULL goes out as false and comes back as false.
        f.SetValue(Variant::Bool(mem.GetBool(at)));
        break;
    case TFieldType::ftFloat: {
        const double v = mem.GetReal(at);
        f.SetValue(v == MissingReal ? Variant() : Variant::Float(v));
        break;
    }
    case TFieldType::ftDateTime: {
        const TDateTime v = IsDate(f) ? mem.GetDate(at) : mem.GetTimestamp(at);
        f.SetValue(v == 0 ? Variant() : Variant::Date(v));
        break;
    }
    default:
        break;
    }
}

// A lookup counts through its key. A Boolean holding false counts as a value, since only NULL is
// empty.
bool AnyVisibleValue(const TDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TField& f = ds.Fields(i);
        if (f.Visible && !EditField(ds, f).IsNull()) {
            return true;
        }
    }
    return false;
}

void DefineKonsKeyNumbers(const TDataSet* kons, TKvKeyNumberArray& numbers) {
    if (kons == nullptr) {
        numbers.DefineGroup(1, "1");
        numbers.DefineKeyNumber(1, "1");
        return;
    }
    std::vector<int> groups;
    for (int i = 0; i < kons->FieldCount(); ++i) {
        const TField& f = kons->Fields(i);
        if (!f.Visible) {
            continue;
        }
        const std::string label = f.DisplayName();
        // Tag 122 starts group 2, because 122 / 100 is 1 and the tens digit is 2. Tag 22 stays in
        // the group already open, and tag 100 starts group 0.
        if (f.Tag / 100 != 0) {
            const int group = Digit(f.Tag, 2);
            if (std::find(groups.begin(), groups.end(), group) != groups.end()) {
                throw Exception("Duplicate keynumber group index: " + std::to_string(group));
            }
            groups.push_back(group);
            numbers.DefineGroup(group, label.substr(0, label.find('|')));
        }
        const auto first = label.find('|');
        const auto last = label.rfind('|');
        // The title is the part between the first and last bar: "Slut beholdning|N|kg" gives "N".
        // With a single bar the length wraps round to the largest size_t, so substr takes the rest
        // of the label.
        numbers.DefineKeyNumber(i, first == std::string::npos ? label
                                                              : label.substr(first + 1, last - first - 1));
    }
}

// Returns without touching data when the dataset is null or closed or keyNo is out of range.
// Otherwise the cursor moves to the first row, even if the figure then proves hidden or in another
// group.
void FillKonsData(TDataSet* kons, int keyNo, int grpIdx, TKvKeyNumberDatArray& data) {
    if (kons == nullptr || !kons->Active() || keyNo < 0 || keyNo >= kons->FieldCount()) {
        return;
    }
    kons->First();
    const TField& f = kons->Fields(keyNo);
    // Membership is decided by the field's own tens digit, not by its place after a group start,
    // so a figure that joins a group must repeat that group's digit in its tag.
    if (!f.Visible || Digit(f.Tag, 2) != grpIdx) {
        return;
    }
    const std::string label = f.DisplayName();
    const auto first = label.find('|');
    const auto last = label.rfind('|');
    TKvKeyNumberDat& d = data.GetItem(1);
    d.Label = first == std::string::npos ? label : label.substr(first + 1, last - first - 1);
    // Only a float with a value takes the display format: 1234.4 with "#,##0" becomes "1.234".
    // NULL and the other types use their plain text.
    if (f.DataType() == TFieldType::ftFloat && !f.IsNull()) {
        d.Value = FormatFloat(f.DisplayFormat, f.AsFloat());
    } else {
        d.Value = f.AsString();
    }
    d.Unit = last == std::string::npos ? std::string() : label.substr(last + 1);
}

std::vector<char> UnitTable(const std::vector<std::string>& unitNames) {
    std::vector<char> table(std::size_t(UnitTableEntries * UnitTableEntrySize), '\0');
    for (std::size_t id = 0; id < unitNames.size() && id < std::size_t(UnitTableEntries); ++id) {
        std::string bytes = Utf8ToCp1252(unitNames[id]);
        // Cutting to 10 bytes leaves the entry's eleventh byte at the zero the table was filled
        // with, so each name ends inside its own entry. Ids without a name stay empty.
        bytes.resize(std::min<std::size_t>(bytes.size(), 10));
        std::memcpy(table.data() + id * UnitTableEntrySize, bytes.data(), bytes.size());
    }
    return table;
}

} // namespace kv
