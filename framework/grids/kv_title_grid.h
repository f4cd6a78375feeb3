// The title grid: the edit grid's columns as definitions the program gives in OnGetTypeDef, one or
// two title rows (super captions over groups, captions below), a fixed block at the left, the
// user's resizing and moving of columns, and the grid's setup text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "framework/grids/grid_column.h"
#include "framework/grids/kv_edit_grid.h"

namespace kv {

// A drop-down list: the item texts and their Ids.
using TKvDropDownList = std::vector<std::pair<QString, int>>;

class TKvTitleGrid : public TKvEditGrid {
    Q_OBJECT

public:
    using TKvTitleGridGetTypeDefEvent = std::function<void(TKvGridColumnArray& gca)>;
    using TKvTitleGridRightClickEvent =
        std::function<void(int x, int y, const std::string& title, int idx, int aCol)>;
    using TKvTitleGridNewColWidth = std::function<void(int idx, int w)>;

    explicit TKvTitleGrid(QWidget* parent = nullptr);

    TKvTitleGridGetTypeDefEvent OnGetTypeDef;
    TKvTitleGridRightClickEvent OnTitleRightClick;
    TKvTitleGridNewColWidth OnNewColWidth;
    // A result line is shown as the last visible row.
    bool ResultLine = false;

    TKvGridColumnArray& Columns() { return columns_; }

    // The field operations by definition number (counted from 0 here); Row is a display row.
    virtual bool FieldWriteIdx(int /*row*/, int /*idxNo*/, const void* /*orgData*/, void* /*data*/) {
        return true;
    }
    virtual void FieldModalPopupIdx(int row, int idxNo, const QRect& rect) = 0;
    // Fills a drop-down list for the given row data.
    virtual void FieldDropDownIdx(void* data, int row, TKvDropDownList& list, int idxNo) = 0;
    virtual bool EditFieldAllowed(int row, int idxNo) = 0;
    virtual void FieldBaseTypeIdx(int row, int idxNo, TKvCellField& field) = 0;
    virtual void FieldEditTypeIdx(int row, int idxNo, TKvEditField& field) = 0;
    virtual void FieldSetEditIdx(int row, int idxNo, QRect& rect) = 0;
    virtual void FieldDropDownListIdx(int row, int idxNo, TKvDropDownList& list) = 0;
    virtual bool SameFieldValue(int /*row1*/, int /*row2*/, int /*idxNo*/) { return false; }
    virtual void DoGetTypeDef();
    virtual void DoTitleRightClick(int x, int y, int col);
    virtual void DoDataRightClick(int x, int y, int row, int idxNo) = 0;
    virtual bool DoOmitField(int row, int idxNo) = 0;
    virtual bool DoLeftOmitField(int row, int idxNo) = 0;
    virtual bool DoCheckAutoSkip(bool forward, int row, const void* data, int idxNo) = 0;
    virtual void DoGetMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin,
                             std::int32_t& normMax, std::int32_t& normMin) = 0;
    virtual void DoRealGetMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax,
                                 double& normMin) = 0;
    virtual void DoSpinGetMaxMin(int row, int idxNo, std::int32_t& step, std::int32_t& maxValue,
                                 std::int32_t& minValue) = 0;
    // A title click asks for a sort by the definition (counted from 1).
    virtual void SortColumn(int /*idxNo*/) {}

    // The display-column forms of the field operations.
    bool CellWrite(int row, int col, const void* oldRow) override;
    void CellModalPopup(int row, int col, const QRect& rect) override;
    void CellEditFieldType(int row, int col, TKvEditField& field) override;
    void CellSetEditField(int row, int col, QRect& rect) override;
    bool CellEditAllowed(int row, int col) override;
    void CellBaseFieldType(int row, int col, TKvCellField& field) override;
    void CellDropDownList(int row, int col, std::vector<std::pair<QString, int>>& list) override;
    bool SameCellValue(int row1, int row2, int col) override;
    bool CellOmitted(int row, int col) override;
    bool CellLeftOmitted(int row, int col) override;
    void CheckAutoSkip(bool forward, int row, int col) override;
    void CellIntegerMaxMin(int row, int col, std::int32_t& absMax, std::int32_t& absMin,
                           std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits) override;
    void CellIntegerFixMaxMin(int row, int col, std::int32_t& absMax, std::int32_t& absMin,
                              std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits) override;
    void CellRealMaxMin(int row, int col, double& absMax, double& absMin, double& normMax, double& normMin,
                        bool& checkLimits) override;
    void CellSpinMaxMin(int row, int col, std::int32_t& step, std::int32_t& maxValue,
                        std::int32_t& minValue) override;
    bool ColumnWhitening(int col) override;
    int ColWidth(int col) override;
    void StoreColWidth(int col, int width) override;
    void ColumnResized(int col, int width) override;
    void TitleClicked(int col) override;
    void MoveColumn(int fromCol, int toCol, bool intoFixed) override;
    void PaintTitleCell(int titleRow, int col, const QRect& rect) override;
    bool SuperCaptionSpan(int& first, int& last, int col) override;
    void CellClick(bool right, int x, int y) override;
    void RecalcLayout() override;
    void ReInit() override;
    void RepaintNormSymbolColumns() override;
    void RepaintUnitColumns() override;
    void Loaded() override;

    // Copies of the columns for the column setup dialogs, and back (closing the editor first).
    void GetColumns(TKvGridColumnArray& gca);
    void SetColumns(const TKvGridColumnArray& gca);
    // False past the last definition (colNo counted from 1).
    bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption);
    int GetSetupText(char* buf, int maxLen);
    // "*" puts every column back as the program declared it; a text for another column count shows "Inkompatible opsætninger" and
    // changes nothing (false).
    bool ApplySetupText(const std::string& text);
    // Repaints one field of a row and, for the current cell's row, reopens its editor; with write
    // the field is accepted from the edit copy.
    bool RefreshFieldIdx(int row, int idxNo, bool write);
    int TitleRowCount();
    int DisplayedCount();
    int FixedDisplayedCount();
    // Width of a definition (counted from 1); a negative width raises.
    void SetColumnWidth(int idxNo, int width);

    // The definition (counted from 0) shown at a display column; -1 when none.
    int IdxOfCol(int col);
    // The limits of a definition (counted from 0), shown or not: its own when it has them, else the
    // program's.
    void IdxIntegerMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin,
                          std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits);
    void IdxRealMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax, double& normMin,
                       bool& checkLimits);
    // The display column of a definition (counted from 0); -1 when it is not displayed.
    int ColOfIdx(int idxNo);
    TKvGridColumn& Column(int idxNo) { return columns_.GetItem(idxNo + 1); }

protected:
    void NormalizeFixedColumns();
    void ApplyDimensions();

private:
    TKvGridColumnArray columns_;
    // The columns' setup as the type definition left it, for the "*" setup.
    std::vector<TKvGridColumnUsr> designUsr_;
};

} // namespace kv
