// The consequence table's model: groups of key figures, their value records, the user's setup
// of them as a setup text, and the flow of titles and values over the table's columns.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TKvKeyNumberDat {
    std::string Label;
    std::string Value;
    std::string Unit;
};

// The 1-based values of one key figure.
class TKvKeyNumberDatArray {
public:
    // An index past the count appends empty records up to it; below 1: EKvFatalErr.
    TKvKeyNumberDat& GetItem(int index);
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<TKvKeyNumberDat> items_;
};

struct TKvKeyNumberApp {
    int KeyNo = 0; // -1: a group title
    int GrpIdx = 0;
    std::string Title;
    bool DefaultVisible = true;
};

struct TKvKeyNumber {
    TKvKeyNumberApp App;
    int Position = 0; // groups 1, 2, ... in display order; key figures 1, 2, ... in their group
    bool Visible = true;
    std::unique_ptr<TKvKeyNumberDatArray> Data;

    bool IsTitle() const { return App.KeyNo == -1; }
};

// The 1-based definitions in the program's order.
class TKvKeyNumberArray {
public:
    // An index past the count appends default key figures up to it; below 1: EKvFatalErr.
    TKvKeyNumber& GetItem(int index);
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear();

    // A group title; a group index used before is shown as an error and defined again.
    void DefineGroup(int grpIdx, const std::string& title);
    // A key figure of the current group; without one the error is shown and it joins group -1.
    void DefineKeyNumber(int keyNo, const std::string& title);

    int CurrentGroup = -1;

private:
    std::vector<std::unique_ptr<TKvKeyNumber>> items_;
};

// Numbers the groups and their key figures and sets their visibility from the program's
// defaults (a title is shown when one of its figures is), showing each fault of the definition
// in the error box; tableName names the table in the message about an empty list.
void CheckKeyNumberTypeDef(TKvKeyNumberArray& numbers, const std::string& tableName);

std::string BuildKeyNumberSetupText(TKvKeyNumberArray& numbers);
// Reads positions and visibility back; "*" is no setup. A text for another number of
// definitions, or one cut short, shows "Inkompatible opsætninger", answers false and changes
// nothing.
bool ReadKeyNumberSetupText(TKvKeyNumberArray& numbers, std::string_view text);

// One cell of the flowed table.
struct TKvKeyNumberCell {
    bool Empty = true;
    bool IsData = false; // false for a group title
    int KeyNo = 0;
    int GrpIdx = -1;
    std::string Title;
    TKvKeyNumberDat Dat;
};

// The visible groups in the order of their positions, each starting a row with its title in
// column 0, followed by the values of its visible key figures wrapping over columns.
class TKvKeyNumberFlow {
public:
    TKvKeyNumberFlow(TKvKeyNumberArray& numbers, int columns);
    int Columns() const { return columns_; }
    int RowCount() const { return static_cast<int>(cells_.size()) / columns_; }
    // An empty cell outside the flow.
    const TKvKeyNumberCell& Cell(int col, int row) const;

private:
    int columns_;
    std::vector<TKvKeyNumberCell> cells_;
};

// The table's columns for an available width: one of the whole width when an item does not
// fit, else as many items as fit, each (width div n) - 2 pixels wide.
std::vector<int> KeyNumberColumnWidths(int available, int itemWidth);

} // namespace kv
