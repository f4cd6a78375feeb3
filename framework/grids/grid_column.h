// The column model of the suite's grids: what a program declares per column and the user's setup of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// The user's setup of a column. ColumnAtPos of list item i describes display position i; every
// other field describes definition i itself.
struct TKvGridColumnUsr {
    double NormMax = 0;
    double NormMin = 0;
    bool Visible = true;
    bool Fixed = false;
    std::int32_t ColumnAtPos = 0;
    std::int32_t DisplayPos = 0;
    std::int32_t Width = 0;
    std::string Filter;
    bool ShowUnit = false;
    bool SortDirection = false;
    bool Omit = false;
};

// What the program declares in OnGetTypeDef, plus SuperGroup that the title grid fills in.
struct TKvGridColumnApp {
    std::string Caption;
    std::string Name;
    std::string SuperCaption;
    std::int32_t SuperGroup = 0;
    std::int32_t DefWidth = 0;
    bool AlwaysPresent = false;
    bool FixedDefault = false;
    bool AutoSkip = false;
    bool LeftOmit = false;
    std::uint8_t DividerStyle = 0; // 0 none, 1 thin line, 2 wide line
    bool OmitAllowed = false;
    bool Sortable = true;
    bool Filterable = true;
    bool Whitening = false;
    bool CheckLimits = false;
    bool OwnLimits = false;
    bool HasUnit = false;
    bool ShowUnitDefault = false;
    double AbsMax = 0;
    double AbsMin = 0;
    std::int32_t UnitOffset = -1;
    char BaseType = 'C';
    char EditType = ' ';        // blank: read-only
    std::uint8_t Alignment = 1; // 0 left, 1 right, 2 centre
    std::int32_t BasePrecision = 1;
    std::int32_t EditPrecision = 0;
    std::int32_t BaseDecimal = 0;
    std::int32_t EditDecimal = 0;
    std::int32_t ShowOffset = 0;
    std::int32_t EditOffset = 0;
    std::int32_t NormSymbolOffset = -1;
    std::int32_t TxtAttrOffset = -1;
    bool ShowThousandSeparator = false;
    std::string IllegalChars;
};

class TKvGridColumn {
public:
    TKvGridColumnUsr Usr;
    TKvGridColumnApp App;

    void Assign(const TKvGridColumn& source) {
        Usr = source.Usr;
        App = source.App;
    }
};

// The 1-based list of a grid's columns; it owns them.
class TKvGridColumnArray {
public:
    TKvGridColumnArray() = default;
    TKvGridColumnArray(const TKvGridColumnArray&) = delete;
    TKvGridColumnArray& operator=(const TKvGridColumnArray&) = delete;

    // The column at the 1-based index; an index past the count appends default columns up to it,
    // so a program fills column k by asking for it. Below 1: EKvFatalErr.
    TKvGridColumn& GetItem(int index);
    int Count() const { return static_cast<int>(columns_.size()); }
    void Clear() { columns_.clear(); }
    // A new list of new columns filled by Assign.
    std::unique_ptr<TKvGridColumnArray> Copy() const;

    // A program's own pointer, never read by the grids.
    void* Data = nullptr;

private:
    std::vector<std::unique_ptr<TKvGridColumn>> columns_;
};

} // namespace kv
