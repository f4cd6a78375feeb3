// What the property sheet of a main form asks of the edit grid it follows: the titles of the
// grid's columns and where the user stands in it. The table grid implements it.
#pragma once

#include <string>

namespace kv {

class IPropertySheetGrid {
public:
    virtual ~IPropertySheetGrid() = default;
    // The titles of column colNo (1-based); false past the last column.
    virtual bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) = 0;
    // The current data row and the identifier of the current column.
    virtual int CurrentDataNo() = 0;
    virtual int CurrentIdxNo() = 0;
};

} // namespace kv
