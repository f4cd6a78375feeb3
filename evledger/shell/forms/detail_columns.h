// The generic registration page's design from a dataset's fields: the row layout of every field,
// the grid column of every visible one, the row records the grid shows and the cells written back
// into the fields, and the key figures of a Kons dataset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TDataSet;
class TField;
class TKvGridColumnArray;
class TKvKeyNumberArray;
class TKvKeyNumberDatArray;

// One field's place in the row record: the value's offset (a norm symbol lies 2 bytes, a unit
// index 4 bytes before it) and the bytes it takes with its prefix.
struct TFieldLayout {
    int32_t Offset = 0;
    int16_t Size = 0;
};

class TFieldList {
public:
    std::vector<TFieldLayout> Items;
    int32_t RecordSize = 0;
};

struct TDetailTypeDef {
    bool HasUnits = false;       // a column has a unit (the "Enheder" view action is offered)
    bool HasNormSymbols = false; // a column has a norm symbol ("Referencesymboler")
};

// The unit number (Tag digits 3-4), whether the field carries a norm symbol (digit 5 is 1), and
// the bytes of the field's value in a row record.
int FieldUnitNumber(const TField& field);
bool FieldHasNormSymbol(const TField& field);
int FieldValueSize(const TField& field);

// Clears columns and layout and builds both from every field of ds, in field order.
TDetailTypeDef DefineDetailColumns(const TDataSet& ds, TFieldList& layout, TKvGridColumnArray& columns);

// The edit type of a cell of the field: blank when the field's lock digit is set, except for the
// level column ("Niveau") of a norm administrator; otherwise `editType` as given.
char CellEditType(const TField& field, bool normAdministrator, char editType);

// Writes the current record of ds into the zeroed row record (record size bytes): norm symbols,
// unit indexes and values in the encodings the grid reads, texts in Windows-1252.
void FillRowRecord(const TDataSet& ds, const TFieldList& layout, uint8_t* row);
// The values a new line starts with: those of the numbers, Booleans and dates of the current
// (new) record; texts start empty.
void FillNewRowRecord(const TDataSet& ds, const TFieldList& layout, uint8_t* row);
// The field grid column idxNo (1-based over the visible fields, as the columns are defined)
// shows; nullptr when there is none. ColumnOfField is its inverse; 0 for an invisible field.
TField* FieldOfColumn(const TDataSet& ds, int idxNo);
int ColumnOfField(const TDataSet& ds, const TField& field);
// Moves the value of column idxNo (a lookup field's key field takes its place) from the row
// record into the field of the record being edited. The missing markers become NULL.
void WriteCellToField(TDataSet& ds, const TFieldList& layout, const uint8_t* row, int idxNo);
// True when some visible field of the current record holds a value.
bool AnyVisibleValue(const TDataSet& ds);

// The key figures of the Kons dataset: a field whose Tag has a hundreds digit or more starts a
// group (its index the Tag's tens digit, its title the label before the first "|"); every visible
// field becomes a figure of the current group, numbered by its index among all fields. Without a
// dataset one group 1 "1" with one figure 1 "1". A group index used twice raises
// "Duplicate keynumber group index: <index>".
void DefineKonsKeyNumbers(const TDataSet* kons, TKvKeyNumberArray& numbers);
// The value record of figure keyNo of group grpIdx from the first row of the open Kons dataset.
void FillKonsData(TDataSet* kons, int keyNo, int grpIdx, TKvKeyNumberDatArray& data);

// The unit names by id (0 to 1000, at most 10 characters each, Windows-1252 in the table) as
// the grid's unit table: 1001 entries of 11 bytes, so that id 1000 has its entry too.
std::vector<char> UnitTable(const std::vector<std::string>& unitNames);
inline constexpr int UnitTableEntries = 1001;
inline constexpr int UnitTableEntrySize = 11;

} // namespace kv
