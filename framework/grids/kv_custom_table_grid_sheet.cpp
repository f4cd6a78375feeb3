// The table grid's side of the property sheet: the sheet's editor loaded from a field of the
// current row and written back into it, the program's dialog and the limits of a column.
#include "framework/grids/kv_custom_table_grid.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/general/user_message_hooks.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/grid_pool.h"

namespace kv {

namespace {

// The letters a property-sheet editor is made for.
bool TakesEditor(char letter) {
    return letter != '\0' && std::string_view("BCDILMNPRSTU").find(letter) != std::string_view::npos;
}

} // namespace

// Tries the column's edit description first and its base description second, so a column that can
// only be shown still fills the control. idxNo counts from 0. False means nothing was loaded.
bool TKvCustomTableGrid::DoFieldInit(QWidget* control, int row, const void* rowData, int idxNo) {
    if (control == nullptr || rowData == nullptr || idxNo < 0 || idxNo >= Columns().Count())
        return false;
    const TKvGridColumnApp& app = Column(idxNo).App;
    const char* record = static_cast<const char*>(rowData);
    // Answers false before it touches the control, so a failed first try leaves nothing behind for
    // the second. The offset must lie inside the record of recSize_ bytes.
    const auto load = [&](char letter, int offset, int precision, int decimals) {
        // For the letter B the precision also takes part in the class check; the other letters
        // pass 0.
        const int subKind = letter == 'B' ? precision : 0;
        if (!TakesEditor(letter) || offset < 0 || offset >= recSize_ ||
            !ClassMatches(control, letter, subKind))
            return false;
        // The list is filled before the value is loaded below, so the choices are in place when
        // the value arrives.
        if (auto* list = qobject_cast<TKvGridDropDownListBox*>(control)) {
            TKvDropDownList items;
            FieldDropDownIdx(const_cast<char*>(record), row, items, idxNo);
            list->PendingList = items;
        }
        LoadEditorValue(control, letter, record + offset, decimals, precision);
        return true;
    };
    if (load(app.EditType, app.EditOffset, app.EditPrecision, app.EditDecimal) ||
        load(app.BaseType, app.ShowOffset, app.BasePrecision, app.BaseDecimal))
        return true;
    KvError("Cannot DoFieldInit: ColNo = " + std::to_string(idxNo));
    return false;
}

// Writes straight into rowData at the edit offset, with no fall-back to the base description as in
// DoFieldInit. A caller that may have to undo the write must keep its own copy, as FieldWrite
// does.
bool TKvCustomTableGrid::ControlToField(QWidget* control, void* rowData, int idxNo) {
    if (control == nullptr || rowData == nullptr || idxNo < 0 || idxNo >= Columns().Count())
        return false;
    const TKvGridColumnApp& app = Column(idxNo).App;
    const char letter = app.EditType;
    if (letter == 'M' || !TakesEditor(letter) || app.EditOffset < 0 || app.EditOffset >= recSize_ ||
        !ClassMatches(control, letter, letter == 'B' ? app.EditPrecision : 0))
        return false;
    // Nothing is stored for P, yet the answer is true, so FieldWrite goes on to WriteField with
    // the record unchanged.
    if (letter == 'P')
        return true;
    return StoreEditorValue(control, app.CheckLimits, true, static_cast<char*>(rowData) + app.EditOffset,
                            app.EditDecimal);
}

// colNo counts from 1 here and in FieldWrite; the index passed on counts from 0. Without a current
// record the control is left as it is.
void TKvCustomTableGrid::FieldInit(QWidget* control, int colNo) {
    if (void* record = GetRowPtr(CurrentRow()))
        DoFieldInit(control, CurrentRow(), record, colNo - 1);
}

bool TKvCustomTableGrid::FieldWrite(QWidget* control, int colNo) {
    char* record = static_cast<char*>(GetRowPtr(CurrentRow()));
    // With no record or no such column there is nothing to refuse, so the answer is true.
    if (record == nullptr || colNo < 1 || colNo > Columns().Count())
        return true;
    // The whole record is copied, not just the field, because the program's acceptance may change
    // other fields too.
    const std::vector<char> before(record, record + recSize_);
    if (!ControlToField(control, record, colNo - 1))
        return false;
    // ForceNewValue is off while WriteField runs and gets its old value back on each way out:
    // accepted, refused or thrown.
    const bool force = ForceNewValue;
    ForceNewValue = false;
    bool accepted = false;
    try {
        accepted = WriteField(CurrentDataNo(), colNo);
    } catch (...) {
        ForceNewValue = force;
        std::memcpy(record, before.data(), before.size());
        throw;
    }
    ForceNewValue = force;
    if (!accepted) {
        // The record keeps the value last accepted; the sheet keeps the refused one to correct.
        std::memcpy(record, before.data(), before.size());
        RepaintRow(CurrentRow());
        ReloadEditField();
    }
    return accepted;
}

void TKvCustomTableGrid::FieldModalPopup(QWidget*, int colNo, const QRect& rect) {
    // Data numbers count from 1, so below 1 there is no record to open the dialog for; the dialog
    // gets record and column counted from 0.
    const int dataNo = CurrentDataNo();
    if (dataNo < 1 || colNo < 1 || colNo > Columns().Count())
        return;
    DoModalPopupDialog(dataNo - 1, rect, colNo - 1, GetRowPtr(CurrentRow()));
}

void TKvCustomTableGrid::FieldGetMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin,
                                        std::int32_t& normMax, std::int32_t& normMin) {
    // The call needs somewhere to put this answer, but the sheet's caller has no parameter for it,
    // so it is dropped.
    bool checkLimits = false;
    IdxIntegerMaxMin(row, idxNo, absMax, absMin, normMax, normMin, checkLimits);
}

void TKvCustomTableGrid::FieldRealGetMaxMin(int row, int idxNo, double& absMax, double& absMin,
                                            double& normMax, double& normMin) {
    bool checkLimits = false;
    IdxRealMaxMin(row, idxNo, absMax, absMin, normMax, normMin, checkLimits);
}

void TKvCustomTableGrid::FieldSpinGetMaxMin(int row, int idxNo, std::int32_t& step, std::int32_t& maxVal,
                                            std::int32_t& minVal) {
    // For an index outside the columns the three values stay as the caller set them.
    if (idxNo >= 0 && idxNo < Columns().Count())
        DoSpinGetMaxMin(row, idxNo, step, maxVal, minVal);
}

} // namespace kv
