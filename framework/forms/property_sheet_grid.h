// What the property sheet of a main form asks of the edit grid it follows: the titles of the
// grid's columns, where the user stands in it, and the current row's fields by column: their
// shown values, editors, limits and write-back. The table grid implements it.
#pragma once

#include <cstdint>
#include <string>

class QRect;
class QWidget;

namespace kv {

struct TKvGRID_TextAttr; // framework/grids/kv_base_grid.h

class IPropertySheetGrid {
public:
    virtual ~IPropertySheetGrid() = default;
    // The titles of column colNo (1-based); false past the last column.
    virtual bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) = 0;
    // The current data row and the identifier of the current column.
    virtual int CurrentDataNo() = 0;
    virtual int CurrentIdxNo() = 0;
    // The current display row + 1; -1 without one.
    virtual int CurrentRowNo() = 0;
    // Changes whenever the grid's records change under their data numbers (a new block, a record
    // put in or taken out), so that a data number may name another record than before.
    virtual std::uint64_t DataStamp() { return 0; }

    // Column colNo of the current row as the grid shows it.
    virtual void FieldValue(int colNo, std::string& normSymbol, TKvGRID_TextAttr& txtAttr, bool& useKvFont,
                            std::string& units, std::string& value) = 0;
    // The column's editor letter, precision and decimals; the letter is blank when the current
    // row or the column may not be edited.
    virtual void FieldEditInfo(int colNo, char& editType, int& precision, int& decimals) = 0;
    // Loads an editor from column colNo of the current row.
    virtual void FieldInit(QWidget* control, int colNo) = 0;
    // Writes the editor into column colNo of the current row; false when the value or the
    // program refuses it.
    virtual bool FieldWrite(QWidget* control, int colNo) = 0;
    // The program's dialog for the column's value; rect is the editor's, in the sheet's coordinates.
    virtual void FieldModalPopup(QWidget* sheet, int colNo, const QRect& rect) = 0;
    // The program's limits for a field: 0-based display row and column.
    virtual void FieldGetMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin,
                                std::int32_t& normMax, std::int32_t& normMin) = 0;
    virtual void FieldRealGetMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax,
                                    double& normMin) = 0;
    virtual void FieldSpinGetMaxMin(int row, int idxNo, std::int32_t& step, std::int32_t& maxVal,
                                    std::int32_t& minVal) = 0;
};

} // namespace kv
