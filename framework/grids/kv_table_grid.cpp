// The published table grid's events and its drop-down cache.
#include "framework/grids/kv_table_grid.h"

#include <cstring>
#include <string>

#include "framework/controls/field_format.h"

namespace kv {

namespace {

// The field as its editor type shows it: two values that show the same are the same to the user.
std::string EditText(char editType, const char* field, int precision, int decimals) {
    switch (editType) {
    case 'M':
        return FormatField('C', field, precision, decimals);
    case 'U':
        return FormatField('L', field, precision, 0);
    default:
        return FormatField(editType, field, precision, decimals);
    }
}

} // namespace

TKvTableGrid::TKvTableGrid(QWidget* parent) : TKvCustomTableGrid(parent) {}

// A negative data index means that the row has no record to fill, so no event fires. Handlers
// count records from 1, hence index + 1.
void TKvTableGrid::DoNewEditRow(int row) {
    const int index = RowToData(row);
    if (index < 0)
        return;
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoNewEditRow. FOnGetData, Unhandled App Exception: "},
                 OnGetData, index + 1, -1, RecordAt(index));
}

void TKvTableGrid::DoCancelRow(int row) {
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoCancelRow. FOnCancelRow, Unhandled App Exception: "},
                 OnCancelRow, RowToData(row) + 1);
}

void TKvTableGrid::DoTableGetData(int dataIndex, int idxNo) {
    if (dataIndex < 0 || !OnGetData)
        return;
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoTableGetData. FOnGetData, Unhandled App Exception: "},
                 OnGetData, dataIndex + 1, idxNo + 1, RecordAt(dataIndex));
}

void TKvTableGrid::DoTableSetEditField(int dataIndex, int idxNo, QRect& rect) {
    if (dataIndex < 0)
        return;
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoTableSetEditField. FOnSetEditField, Unhandled App Exception: "},
                 OnSetEditField, dataIndex + 1, idxNo + 1, rect);
}

// Asks the program to accept a whole row and returns its answer. A null buffer, or an existing row
// whose bytes are all unchanged, is accepted without asking; a new row is asked for even when
// unchanged.
bool TKvTableGrid::DoTableNewValue(void* newData, const void* orgData, int dataIndex) {
    bool accept = true;
    if (newData == nullptr || orgData == nullptr)
        return accept;
    if (!NewRow && std::memcmp(newData, orgData, static_cast<std::size_t>(RecSize())) == 0)
        return accept;
    const bool wasNew = NewRow;
    // Cleared before the event, so the handler already sees an ordinary row. An exception or a
    // refusal sets it back only for a row that was new: a refused old row does not become new.
    NewRow = false;
    try {
        GuardedEvent(this,
                     TGuardTexts{{}, {}, "***** DoTableNewValue. FOnEntityValue, Unhandled App Exception: "},
                     OnEntityValue, newData, orgData, dataIndex + 1, accept);
    } catch (...) {
        // A row whose acceptance failed is not accepted: a new one stays new.
        NewRow = wasNew;
        throw;
    }
    if (wasNew && !accept)
        NewRow = true;
    return accept;
}

bool TKvTableGrid::DoTableEntityValue(void* newData, const void* orgData, int idxNo, int dataIndex) {
    if (newData == nullptr || orgData == nullptr || idxNo < 0 || idxNo >= Columns().Count())
        return true;
    char editType = ' ';
    int precision = 0;
    int decimals = 0;
    int offset = 0;
    // The type is looked up per record as well as per column. A field whose offset falls outside
    // the record cannot be compared and counts as accepted.
    EditTypeOf(dataIndex, idxNo, editType, precision, decimals, offset);
    if (offset < 0 || offset >= RecSize())
        return true;
    char* now = static_cast<char*>(newData) + offset;
    const char* before = static_cast<const char*>(orgData) + offset;
    // Compared as shown, not as bytes: a stored real a hair above 2.5 and a typed 2,5 both show
    // 2,50 with two decimals, so the stored bytes are put back and OnNewValue stays silent unless
    // forced.
    const bool same =
        EditText(editType, now, precision, decimals) == EditText(editType, before, precision, decimals);
    // A real that shows the same keeps its exact stored value.
    if (editType == 'R' && same && offset + 8 <= RecSize())
        std::memcpy(now, before, 8);
    // Taken and cleared before the event, so the flag forces one call at most and a handler can
    // set it again for the next.
    const bool force = ForceNewValue;
    ForceNewValue = false;
    bool accept = true;
    if ((!same || force) && OnNewValue) {
        ForgetRowEditAllowed();
        GuardedEvent(this,
                     TGuardTexts{{}, {}, "***** DoTableEntityValue. FOnNewValue, Unhandled App Exception: "},
                     OnNewValue, newData, orgData, dataIndex + 1, idxNo + 1, accept);
    }
    // Only a refused 'B' field is put back here; for other types the refused value stays in
    // newData and the false result leaves the rest to the caller.
    if (!accept && editType == 'B') {
        // The whole field goes back: a bit field is 4 bytes, a "J"/"N" character field 2.
        const int size = decimals > 0 ? 4 : 2;
        if (offset + size <= RecSize())
            std::memcpy(now, before, static_cast<std::size_t>(size));
        RefreshField(dataIndex + 1, idxNo + 1);
    }
    return accept;
}

void TKvTableGrid::DoModalPopupDialog(int dataIndex, const QRect& rect, int idxNo, void* rowp) {
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoModalPopupDialog. FOnModalPopup, Unhandled App Exception: "},
                 OnModalPopup, dataIndex + 1, idxNo + 1, rowp, rect);
}

// The cached list belongs to a column and the exact bytes of a record, so a change in any field
// fetches it anew. dataIndex is not part of the key: another record with identical bytes gets the
// same list.
void TKvTableGrid::DoGetDropDownData(const void* rowData, int dataIndex, TKvDropDownList& list, int idxNo) {
    const std::size_t size = static_cast<std::size_t>(RecSize());
    const bool cached = rowData != nullptr && idxNo == dropDownIdx_ && dropDownRowCopy_.size() == size &&
                        std::memcmp(rowData, dropDownRowCopy_.data(), size) == 0;
    if (!cached) {
        dropDownList_.clear();
        GuardedEvent(
            this,
            TGuardTexts{{}, {}, "***** DoGetDropDownData. FOnGetDropDownData, Unhandled App Exception: "},
            OnGetDropDownData, rowData, dataIndex + 1, idxNo + 1, dropDownList_);
    }
    if (rowData != nullptr) {
        dropDownRowCopy_.assign(static_cast<const char*>(rowData), static_cast<const char*>(rowData) + size);
        dropDownIdx_ = idxNo;
    } else {
        ClearDropDownCache();
    }
    list = dropDownList_;
}

// Drops only the key. The list must survive, because for a null row DoGetDropDownData calls this
// before it copies the list out.
void TKvTableGrid::ClearDropDownCache() {
    dropDownRowCopy_.clear();
    dropDownIdx_ = -1;
}

void TKvTableGrid::ResetDropDownCache() {
    int row = -1;
    int col = -1;
    // The editor's place is kept in row and col while the cache is emptied, so an editor that is
    // resumed cannot pick up the old list.
    SuspendEditor(row, col);
    ClearDropDownCache();
    dropDownList_.clear();
    ResumeEditor(row, col);
}

int TKvTableGrid::DoEvaluate(int idxNo, const void* p1, bool cascade, const void* p2) {
    if (!OnCompare)
        return DefaultEvaluate(idxNo, p1, cascade, p2);
    int res = 0;
    bool sorted = false;
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoEvaluate. FOnCompare, Unhandled App Exception: "},
                 OnCompare, idxNo + 1, p1, p2, res, sorted);
    // The handler's result counts only if it sets sorted. A res of -1 then stands; a res of 0
    // stands without cascade, but with cascade the default order breaks the tie.
    if (!sorted || (res == 0 && cascade))
        res = DefaultEvaluate(idxNo, p1, cascade, p2);
    return res;
}

void TKvTableGrid::ReInit() {
    ClearDropDownCache();
    dropDownList_.clear();
    TKvCustomTableGrid::ReInit();
}

KvParam TKvTableGrid::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_GETEDITGRID:
        // The cast to QWidget* comes first because the receiver gets a bare number and must turn
        // it back into that same pointer type.
        return reinterpret_cast<KvParam>(static_cast<QWidget*>(this));
    case KV_FORMINITDATA:
        ReInit();
        return 0;
    case KV_HASSETUP:
        return IgnoreSetup ? 0 : 1;
    case KV_POSTEDIT:
        return PostRow() ? 1 : -1;
    default:
        return TKvCustomTableGrid::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
