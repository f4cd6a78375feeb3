// The table grid: shows the records a program keeps in one block of fixed-size records (a table
// buffer's records lie so), through a display list that filters, sorting and groups rearrange,
// and implements the field operations from the column definitions and the program's events.
#pragma once

#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/forms/property_sheet_grid.h"
#include "framework/grids/kv_title_grid.h"
#include "framework/grids/table_grid_filter.h"
#include "framework/grids/table_grid_order.h"

namespace kv {

// Why the display list changed (OnDataList).
enum TKvNewDataListReason : std::uint8_t {
    ndlNewData,
    ndlSorted,
    ndlRebuilt,
    ndlInserted,
    ndlDeleted,
    ndlReplaced
};

class TKvCustomTableGrid : public TKvTitleGrid, public IPropertySheetGrid {
    Q_OBJECT

public:
    // In every event RowNo is the record's data number (from 1), rowp points to the record and
    // IdxNo (colNo) is the column definition number (from 1).
    using TKvTableGridFilterInclude = std::function<void(const void* p, bool& include)>;
    using TKvTableGridFieldEditAllowed =
        std::function<void(int rowNo, int colNo, const void* p, bool& allowed)>;
    using TKvTableGridDataList = std::function<void(TKvNewDataListReason reason)>;
    using TKvTableGridDataRightClickEvent = std::function<void(int x, int y, int idx, int rowNo, void* rowp)>;
    using TKvTableGridRowEditAllowedEvent = std::function<void(int rowNo, const void* rowp, bool& allowed)>;
    using TKvTableAutoSkip =
        std::function<void(bool& skip, int rowNo, int colNo, const void* rowp, const void* data)>;
    using TKvTableOmitField = std::function<void(bool& omit, int rowNo, int colNo, const void* rowp)>;
    using TKvTableGridMaxMin = std::function<void(int rowNo, int colNo, const void* rowp, double& absMax,
                                                  double& absMin, double& normMax, double& normMin)>;
    using TKvTableGridSpinMaxMin =
        std::function<void(int rowNo, int colNo, const void* rowp, std::int32_t& step, std::int32_t& maxValue,
                           std::int32_t& minValue)>;
    using TKvTableGridEditFieldType =
        std::function<void(int rowNo, int idxNo, const void* rowp, char& editType, int& editPrecision,
                           int& editDecimal, int& editOffset)>;
    using TKvTableGridBaseFieldType = std::function<void(
        int rowNo, int idxNo, const void* rowp, char& baseType, int& basePrecision, int& baseDecimal,
        int& showOffset, int& normSymbolOffset, int& unitOffset, int& txtAttrOffset)>;

    explicit TKvCustomTableGrid(QWidget* parent = nullptr);

    TKvTableGridFilterInclude OnFilterInclude;
    TKvTableGridFieldEditAllowed OnFieldEditAllowed;
    TKvTableGridDataList OnDataList;
    TKvTableGridDataRightClickEvent OnDataRightClick;
    TKvTableGridRowEditAllowedEvent OnRowEditAllowed;
    TKvTableAutoSkip OnAutoSkip;
    TKvTableOmitField OnOmitField;
    TKvTableOmitField OnLeftOmitField;
    TKvTableGridMaxMin OnGetMaxMin;
    TKvTableGridSpinMaxMin OnSpinGetMaxMin;
    TKvTableGridEditFieldType OnGetEditFieldType;
    TKvTableGridBaseFieldType OnGetBaseFieldType;
    TKvGridNoParam OnNewFilterDefinition;
    TKvGridNoParam OnEnterEmptyLine;

    // Byte offset of a 32-bit group key in every record; -1: no groups. Adjacent equal keys form
    // a group.
    int GroupKeyOffset = -1;
    bool GroupsExpanded() const { return groupsExpanded_; }
    // The record the result line shows (the rows' layout); nullptr: none.
    const void* ResultData = nullptr;

    // ---- the program's block --------------------------------------------------------------------
    // The block changed as a whole.
    void SetData(void* block, int recSize, bool show, int count);
    void AddRecord(void* block, int rowNo, bool show);
    // A record was put at data number dataNo (the later ones moved up; data may have moved); it is
    // shown at display row number rowNo.
    void InsertRecord(void* block, int rowNo, bool show, int dataNo);
    // Record dataNo was removed (the later ones moved down; data may have moved).
    void DeleteRecord(void* block, int dataNo);
    // The display row of record oldNo now shows record newNo.
    void ReplaceRecord(int oldNo, int newNo);
    // unitCount zero-terminated Windows-1252 texts of unitSize bytes each.
    void SetUnitTable(const char* units, int unitSize, int unitCount);
    void ExpandGroups(bool value);
    void ForgetRowEditAllowed() { allowedCacheDataNo_ = -1; }

    void* Data() const { return data_; }
    int RecSize() const { return recSize_; }
    int RecCount() const { return recCount_; }
    void* RecordAt(int dataIndex) const;

    // ---- position -------------------------------------------------------------------------------
    int CurrentRowNo() override;
    int CurrentDataNo() override;
    int CurrentIdxNo() override;
    std::uint64_t DataStamp() override { return dataStamp_; }
    int RowCount() const { return static_cast<int>(displayRows_.size()); }
    // The data index of a display row (the row itself when negative, -1 beyond the last).
    int RowToData(int row);
    // The display row of a data index; -1 when the record is not shown.
    int DataToRow(int dataIndex);
    void GotoRow(int rowNo);
    void GotoRecord(int dataNo);
    void GotoColumn(int idxNo);
    // While row acceptance runs, the data number of the row the user is moving to; else -1.
    int MoveTargetDataNo();
    void GetGridCellOrigin(QPoint& p);

    // ---- posting before a form closes or saves ---------------------------------------------------
    bool PostField();
    bool PostRow();

    // ---- sorting --------------------------------------------------------------------------------
    void Sort(int idxNo, bool ascending, bool fromRestore);
    void Resort();
    void SortColumn(int idxNo) override;
    // idxNo counted from 0 here.
    virtual void SortRows(int idxNo, bool ascending);

    // ---- refreshing -----------------------------------------------------------------------------
    void RefreshRecord(int dataNo);
    void RefreshField(int dataNo, int colNo);
    bool WriteField(int dataNo, int colNo);
    void RefreshResultLine();

    // ---- guarded calls of the program's events --------------------------------------------------
    void NewFilterDef();
    void NewDataList(TKvNewDataListReason reason);
    // True when the program leaves the record out.
    bool QuickFilterInclude(const void* record);

    // ---- the property-sheet view of the current row (colNo counted from 1) ------------------------
    bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) override {
        return TKvTitleGrid::GetColumnTitles(colNo, superCaption, caption);
    }
    void FieldValue(int colNo, std::string& normSymbol, TKvGRID_TextAttr& txtAttr, bool& useKvFont,
                    std::string& units, std::string& value) override;
    void FieldEditInfo(int colNo, char& editType, int& precision, int& decimals) override;
    // The sheet's editor loaded from the current row's field, and written back into it: the
    // program accepts the field (its OnNewValue), and a refused value leaves the record as it
    // was.
    void FieldInit(QWidget* control, int colNo) override;
    bool FieldWrite(QWidget* control, int colNo) override;
    void FieldModalPopup(QWidget* sheet, int colNo, const QRect& rect) override;
    // The column's own limits when it has them, else the program's (row and idxNo from 0).
    void FieldGetMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin, std::int32_t& normMax,
                        std::int32_t& normMin) override;
    void FieldRealGetMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax,
                            double& normMin) override;
    void FieldSpinGetMaxMin(int row, int idxNo, std::int32_t& step, std::int32_t& maxVal,
                            std::int32_t& minVal) override;
    // An editor of the property-sheet view loaded from definition idxNo (from 0) of a record: by
    // its edit letter and offset, else by its base letter and offset; false (after the error box)
    // when neither fits the editor.
    bool DoFieldInit(QWidget* control, int row, const void* rowData, int idxNo);
    // The editor's value into the record's field by the definition's edit letter; false when the
    // value is invalid or the letter takes no editor.
    bool ControlToField(QWidget* control, void* rowData, int idxNo);
    // Field acceptance asked even when the value did not change (the property sheet's writes).
    bool ForceNewValue = false;

    // ---- what the published grid fires (TKvTableGrid); dataIndex counted from 0 -------------------
    virtual void DoTableGetData(int /*dataIndex*/, int /*idxNo*/) {}
    virtual void DoTableSetEditField(int /*dataIndex*/, int /*idxNo*/, QRect& /*rect*/) {}
    // Row acceptance of the record newData against the row as entered.
    virtual bool DoTableNewValue(void* /*newData*/, const void* /*orgData*/, int /*dataIndex*/) {
        return true;
    }
    // Field acceptance of one field of newData against the edit copy.
    virtual bool DoTableEntityValue(void* /*newData*/, const void* /*orgData*/, int /*idxNo*/,
                                    int /*dataIndex*/) {
        return true;
    }
    virtual void DoModalPopupDialog(int /*dataIndex*/, const QRect& /*rect*/, int /*idxNo*/, void* /*rowp*/) {
    }
    virtual void DoGetDropDownData(const void* /*data*/, int /*dataIndex*/, TKvDropDownList& list,
                                   int /*idxNo*/) {
        list.clear();
    }
    // The sign of (p1 - p2) by column idxNo (from 0); with cascade, ties go to the displayed
    // columns from the left.
    virtual int DoEvaluate(int idxNo, const void* p1, bool cascade, const void* p2);
    int DefaultEvaluate(int idxNo, const void* p1, bool cascade, const void* p2);

    // ---- the field operations --------------------------------------------------------------------
    bool FieldWriteIdx(int row, int idxNo, const void* orgData, void* rowData) override;
    void FieldModalPopupIdx(int row, int idxNo, const QRect& rect) override;
    void FieldDropDownIdx(void* rowData, int row, TKvDropDownList& list, int idxNo) override;
    bool EditFieldAllowed(int row, int idxNo) override;
    void FieldBaseTypeIdx(int row, int idxNo, TKvCellField& field) override;
    void FieldEditTypeIdx(int row, int idxNo, TKvEditField& field) override;
    void FieldSetEditIdx(int row, int idxNo, QRect& rect) override;
    void FieldDropDownListIdx(int row, int idxNo, TKvDropDownList& list) override;
    bool SameFieldValue(int row1, int row2, int idxNo) override;
    void DoDataRightClick(int x, int y, int row, int idxNo) override;
    bool DoOmitField(int row, int idxNo) override;
    bool DoLeftOmitField(int row, int idxNo) override;
    bool DoCheckAutoSkip(bool forward, int row, const void* rowData, int idxNo) override;
    void DoGetMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin, std::int32_t& normMax,
                     std::int32_t& normMin) override;
    void DoRealGetMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax,
                         double& normMin) override;
    void DoSpinGetMaxMin(int row, int idxNo, std::int32_t& step, std::int32_t& maxValue,
                         std::int32_t& minValue) override;

    // ---- inherited operations ------------------------------------------------------------------
    void SetPendingRow(int row) override;
    void DoEnterEmptyLine() override;
    bool RowEditAllowed(int row) override;
    void* GetRowPtr(int row) override;
    bool AcceptRowValue(int row, const void* oldRow) override;
    bool DeleteCurrentRow() override;
    void RebuildDisplay() override;
    void RestorePosition(bool fromRestore) override;
    bool RowsInDifferentGroups(int row1, int row2) override;
    bool RowStartsGroup(int row) override;
    std::uint8_t ColumnDividerStyle(int col) override;
    bool HasResultLine() override;
    void RecalcLayout() override;
    void EditSetup() override;
    void DoInit() override;
    void ReInit() override;
    void Loaded() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    // The data index of a record pointer into the block; -1 outside it.
    int IndexOfRecord(const void* record) const;
    bool FormActive();
    // The field editor type of a column for a record: definition defaults, then the program's.
    void EditTypeOf(int dataIndex, int idxNo, char& editType, int& precision, int& decimals, int& offset);

private:
    bool RebaseData(void* block, int deletedIndex, int insertedIndex);
    void RebuildMaps();
    int GroupKey(int dataIndex) const;
    std::string UnitTextOf(const TKvGridColumnApp& app, const char* record);
    struct FilterColumn {
        int idxNo;
        std::vector<TKvFilterCondition> conditions;
    };
    // The columns with a filter, cheap numeric ones first and list look-ups last; columns whose
    // type has no filter (dates and times) are left out.
    std::vector<FilterColumn> FilterColumns();
    TKvFilterCompare FilterCompare(int idxNo, int dataIndex);

    char* data_ = nullptr;
    int recSize_ = 0;
    int recCount_ = 0;
    std::uint64_t dataStamp_ = 0;
    const char* units_ = nullptr;
    int unitSize_ = 0;
    int unitCount_ = 0;
    bool groupsExpanded_ = true;
    std::vector<int> displayRows_; // a data index per display row; -1 for a record that went
    TKvDisplayMaps maps_;
    bool mapsValid_ = false;
    int pendingSortIdx_ = -1;
    bool pendingSortAscending_ = true;
    int lastSortIdx_ = 0;
    bool lastSortAscending_ = true;
    int pendingDataNo_ = -1;
    int allowedCacheDataNo_ = -1;
    bool allowedCacheAnswer_ = true;
    // While rows are sorted: the list item names of each record and column (record by record, a
    // column each), looked up once.
    std::vector<std::optional<std::string>>* sortNames_ = nullptr;
};

} // namespace kv
