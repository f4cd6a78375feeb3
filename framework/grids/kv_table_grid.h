// The table grid that programs place on their forms: the events through which the program fills
// records, accepts or refuses fields and rows, compares records and supplies drop-down lists,
// with a cache of the last list.
#pragma once

#include <functional>
#include <vector>

#include "framework/grids/kv_custom_table_grid.h"

namespace kv {

class TKvTableGrid : public TKvCustomTableGrid {
    Q_OBJECT

public:
    // RowNo is the record's data number (from 1), IdxNo the column definition number (from 1;
    // -1 in OnGetData: the whole row).
    using TKvTableGridGetData = std::function<void(int rowNo, int idxNo, void* rowp)>;
    using TKvTableGridSetEditField = std::function<void(int rowNo, int idxNo, QRect& rect)>;
    using TKvTableGridModalPopup = std::function<void(int rowNo, int idxNo, void* rowp, const QRect& rect)>;
    using TKvTableGridNewValue =
        std::function<void(void* newData, const void* orgData, int rowNo, int idxNo, bool& accept)>;
    using TKvTableGridCancelRow = std::function<void(int rowNo)>;
    using TKvTableGridEntityValue =
        std::function<void(void* newData, const void* orgData, int rowNo, bool& accept)>;
    using TKvTableGridCompare =
        std::function<void(int idxNo, const void* p1, const void* p2, int& res, bool& sorted)>;
    using TKvTableGridGetDropDownData =
        std::function<void(const void* data, int rowNo, int idxNo, TKvDropDownList& list)>;

    explicit TKvTableGrid(QWidget* parent = nullptr);

    TKvTableGridGetData OnGetData;
    TKvTableGridSetEditField OnSetEditField;
    TKvTableGridModalPopup OnModalPopup;
    TKvTableGridNewValue OnNewValue;
    TKvTableGridEntityValue OnEntityValue;
    TKvTableGridCompare OnCompare;
    TKvTableGridGetDropDownData OnGetDropDownData;
    TKvTableGridCancelRow OnCancelRow;

    // Programs call it after they changed the content or order of a list.
    void ResetDropDownCache();

    void DoNewEditRow(int row) override;
    void DoCancelRow(int row) override;
    void DoTableGetData(int dataIndex, int idxNo) override;
    void DoTableSetEditField(int dataIndex, int idxNo, QRect& rect) override;
    bool DoTableNewValue(void* newData, const void* orgData, int dataIndex) override;
    bool DoTableEntityValue(void* newData, const void* orgData, int idxNo, int dataIndex) override;
    void DoModalPopupDialog(int dataIndex, const QRect& rect, int idxNo, void* rowp) override;
    void DoGetDropDownData(const void* rowData, int dataIndex, TKvDropDownList& list, int idxNo) override;
    int DoEvaluate(int idxNo, const void* p1, bool cascade, const void* p2) override;
    void ReInit() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

private:
    void ClearDropDownCache();

    std::vector<char> dropDownRowCopy_;
    int dropDownIdx_ = -1;
    TKvDropDownList dropDownList_;
};

} // namespace kv
