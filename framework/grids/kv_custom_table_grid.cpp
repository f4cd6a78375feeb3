// The table grid's block of records, display list, groups, filters, sorting and navigation.
#include "framework/grids/kv_custom_table_grid.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "datalayer/general/user_message_hooks.h"
#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/host_link.h"
#include "framework/controls/hourglass.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/grid_display_text.h"
#include "framework/grids/grid_drop_down.h"
#include "platform/code_page.h"

namespace kv {

// Keeps a table grid's view of a block of fixed-size records supplied by the program. The block is
// reached through data_, recSize_ and recCount_, while displayRows_ lists the record index behind
// each display row, so filtering, sorting and grouping rearrange that list and leave the records
// in place. maps_ speeds up the lookups between row and record and must be rebuilt after a change
// to the list. Rows, columns and record indexes count from 0 inside, while the RowNo, DataNo and
// IdxNo numbers count from 1, with -1 for none. A sort or a move that cannot run now is kept as
// pending and carried out by RestorePosition.
TKvCustomTableGrid::TKvCustomTableGrid(QWidget* parent) : TKvTitleGrid(parent) {
    SetRebuildOnStart(true);
    ResultLine = true;
}

void TKvCustomTableGrid::Loaded() {
    TKvTitleGrid::Loaded();
    data_ = nullptr;
    ResultData = nullptr;
}

// Gives a pointer into the program's block, so it goes stale when the block is replaced or its
// records shift. A null result covers both a missing block and an index outside 0 to recCount_ -
// 1.
void* TKvCustomTableGrid::RecordAt(int dataIndex) const {
    if (data_ == nullptr || dataIndex < 0 || dataIndex >= recCount_)
        return nullptr;
    return data_ + static_cast<std::ptrdiff_t>(dataIndex) * recSize_;
}

// The inverse of RecordAt. The pointer must hit the start of a record: with 40-byte records,
// offset 80 gives index 2, while offset 90 gives -1.
int TKvCustomTableGrid::IndexOfRecord(const void* record) const {
    const char* p = static_cast<const char*>(record);
    if (p == nullptr || data_ == nullptr || recSize_ <= 0 || p < data_)
        return -1;
    const std::ptrdiff_t offset = p - data_;
    if (offset % recSize_ != 0 || offset / recSize_ >= recCount_)
        return -1;
    return static_cast<int>(offset / recSize_);
}

// Returns 0 when there is no record, no key offset or no room for four bytes inside the record, so
// such records compare as one group.
int TKvCustomTableGrid::GroupKey(int dataIndex) const {
    const char* record = static_cast<const char*>(RecordAt(dataIndex));
    if (record == nullptr || GroupKeyOffset < 0 || GroupKeyOffset + 4 > recSize_)
        return 0;
    std::int32_t key;
    // The key is copied out because its offset in the record need not be aligned for a 32-bit
    // read.
    std::memcpy(&key, record + GroupKeyOffset, sizeof key);
    return key;
}

// A grid without an owner form counts as active, so its rebuilds and sorts are not held back.
bool TKvCustomTableGrid::FormActive() {
    QWidget* form = OwnerForm(this);
    return form == nullptr || CPerform(form, KV_ISFORMACTIVE) != 0;
}

// ---- maps -------------------------------------------------------------------------------------

void TKvCustomTableGrid::RebuildMaps() {
    // Has to run after displayRows_ or recCount_ changes; until then mapsValid_ should be false,
    // which makes the lookups read displayRows_ directly.
    maps_.Rebuild(displayRows_, recCount_);
    mapsValid_ = true;
}

// A negative row comes back unchanged and a row past the end gives -1, so callers test for a
// result below 0 before using it as an index.
int TKvCustomTableGrid::RowToData(int row) {
    if (row < 0)
        return row;
    if (row >= static_cast<int>(displayRows_.size()))
        return -1;
    const int index = mapsValid_ ? maps_.RowToData(row) : displayRows_[static_cast<std::size_t>(row)];
    // An entry past the record count is treated as no record, which covers a list that is longer
    // lived than the count.
    return index < recCount_ ? index : -1;
}

// Gives -1 for a record that has no display row, for example one that is filtered out or hidden in
// a collapsed group.
int TKvCustomTableGrid::DataToRow(int dataIndex) {
    if (dataIndex < 0)
        return -1;
    if (mapsValid_) {
        const int row = maps_.DataToRow(dataIndex);
        // The row found must lead back to the same record; a mismatch means displayRows_ was
        // changed without RebuildMaps.
        if (row >= 0 && RowToData(row) != dataIndex)
            KvErrorAbort("inconsistent DataIdx2FysList");
        return row;
    }
    // While the maps are stale the list is searched from the start, which is slower but stays
    // right in the middle of a change.
    const auto found = std::find(displayRows_.begin(), displayRows_.end(), dataIndex);
    return found == displayRows_.end() ? -1 : static_cast<int>(found - displayRows_.begin());
}

// Takes over the new block address and renumbers the display list for one removed or one added
// record; -1 means none. With rows 0, 2, 4, deleting index 2 gives 0, -1, 3, and inserting at
// index 2 gives 0, 3, 5. The result tells whether the deleted record was on display. The caller
// still has to adjust recCount_, erase the -1 entry and rebuild the maps.
bool TKvCustomTableGrid::RebaseData(void* block, int deletedIndex, int insertedIndex) {
    // The property sheet's open value may be another record's now.
    ++dataStamp_;
    bool deleted = false;
    if (!displayRows_.empty()) {
        for (int& index : displayRows_) {
            if (index < 0)
                continue;
            if (index == deletedIndex) {
                index = -1;
                deleted = true;
                continue;
            }
            if (deletedIndex >= 0 && index > deletedIndex)
                --index;
            if (insertedIndex >= 0 && index >= insertedIndex)
                ++index;
        }
    }
    mapsValid_ = false;
    data_ = static_cast<char*>(block);
    return deleted;
}

// ---- the program's block ----------------------------------------------------------------------

void TKvCustomTableGrid::SetData(void* block, int recSize, bool show, int count) {
    ForgetRowEditAllowed();
    const bool focused = IsCurrentControl();
    MoveCell(mkCloseNoAccept);
    RaiseSelfClose();
    ReleaseCellEditors();
    RebaseData(block, -1, -1);
    recSize_ = std::max(0, recSize);
    SetRowLength(recSize_);
    recCount_ = block == nullptr ? 0 : std::max(0, count);
    displayRows_.clear();
    ClearStarted();
    // The new list starts as one row per record in block order; filters, sorting and groups are
    // applied to it afterwards.
    displayRows_.resize(static_cast<std::size_t>(recCount_));
    for (int i = 0; i < recCount_; ++i)
        displayRows_[static_cast<std::size_t>(i)] = i;
    RebuildMaps();
    try {
        NewDataList(ndlNewData);
    } catch (...) {
        // The self-close count has to be lowered before the exception goes on, or later calls
        // would see a nesting above 0 and skip their moves to a row.
        LowerSelfClose();
        throw;
    }
    SetRowCount(recCount_);
    InvalidateDataArea();
    if (show && recSize_ > 0) {
        if (Started() && RebuildsOnStart()) {
            RebuildDisplay();
            Resort();
        }
        if (Started())
            InvalidateAll();
        // Lowered before the test below, so that the move to row 1 is skipped just when an outer
        // caller still holds the count.
        LowerSelfClose();
        if (SelfCloseNesting() == 0)
            GotoRow(1);
    } else {
        LowerSelfClose();
    }
    if (focused && recSize_ > 0)
        SetFocus();
    UpdateUnitColumns();
    if (!groupsExpanded_) {
        // The list is first expanded and then collapsed, which also leaves groupsExpanded_ false
        // again, as it was.
        ExpandGroups(true);
        ExpandGroups(false);
    }
}

void TKvCustomTableGrid::AddRecord(void* block, int rowNo, bool show) {
    // The number one past the last record makes the insert an append: with 5 records the new one
    // is number 6.
    InsertRecord(block, rowNo, show, recCount_ + 1);
}

// Expects a block that already holds the new record at dataNo, with recCount_ + 1 records in the
// current record size. With show false the records are renumbered and counted, but no row is
// added.
void TKvCustomTableGrid::InsertRecord(void* block, int rowNo, bool show, int dataNo) {
    // A number outside the block would shift the wrong records: nothing changes.
    if (block == nullptr || dataNo < 1 || dataNo > recCount_ + 1) {
        KvError("InsertRecord: DataNo " + std::to_string(dataNo) + " is out of range (1-" +
                std::to_string(recCount_ + 1) + ")");
        return;
    }
    ForgetRowEditAllowed();
    const int index = dataNo - 1;
    // Reads keys from the block passed in, since data_ still points to the old one here. Index
    // recCount_ is valid because the new block holds one more record.
    auto keyIn = [&](int i) {
        std::int32_t key = 0;
        if (i >= 0 && i <= recCount_ && GroupKeyOffset >= 0)
            std::memcpy(&key,
                        static_cast<const char*>(block) + static_cast<std::ptrdiff_t>(i) * recSize_ +
                            GroupKeyOffset,
                        sizeof key);
        return key;
    };
    const bool collapsed = GroupKeyOffset >= 0 && !groupsExpanded_;
    // In a collapsed grid, a record inserted just before one of its own group takes over that
    // group's row instead of getting a second one. For dataNo 3, the old record 3 becomes 4, and
    // the row that showed 4 is then switched to 3.
    if (collapsed && show && rowNo > 0 && index + 1 <= recCount_ && keyIn(index) == keyIn(index + 1)) {
        InsertRecord(block, rowNo, false, dataNo);
        ReplaceRecord(dataNo + 1, dataNo);
        return;
    }
    const bool focused = IsCurrentControl();
    const int column = CurrentIdxNo();
    RebaseData(block, -1, index);
    if (!show) {
        ++recCount_;
        return;
    }
    MoveCell(mkCloseNoAccept);
    NewRow = true;
    // The count goes up before GroupKey and the maps are used, as an index equal to the old count
    // would otherwise be refused.
    ++recCount_;
    if (Started())
        InvalidateDataArea();
    // The row above the wanted place belongs to the same collapsed group, so the new record stays
    // hidden behind it. With rowNo 4 the row compared is 2, counted from 0.
    if (collapsed && rowNo >= 2 && rowNo - 2 < RowCount() &&
        GroupKey(index) == GroupKey(RowToData(rowNo - 2))) {
        RebuildMaps();
        return;
    }
    // A row number outside the list is pulled to its ends: 0 inserts at the top and a number past
    // the last row appends.
    const int at = std::clamp(rowNo - 1, 0, RowCount());
    displayRows_.insert(displayRows_.begin() + at, index);
    // The maps are rebuilt before the event and the display change, so code run from either can
    // look up the new row.
    RebuildMaps();
    NewDataList(ndlInserted);
    InsertDisplayRow(at);
    GotoColumn(column > 0 ? column : 1);
    GotoRecord(dataNo);
    // If the move did not give a current row, it is tried again from column after column until one
    // lets the row become current.
    for (int k = 1; k <= Columns().Count() && CurrentRow() < 0; ++k) {
        GotoColumn(k);
        GotoRecord(dataNo);
    }
    if (focused)
        SetFocus();
    MoveCell(mkRefocus);
}

// Expects a block from which the record is already gone; dataNo is the number it had before.
void TKvCustomTableGrid::DeleteRecord(void* block, int dataNo) {
    if (dataNo < 1 || dataNo > recCount_) {
        KvError("DeleteRecord: DataNo " + std::to_string(dataNo) + " is out of range (1-" +
                std::to_string(recCount_) + ")");
        return;
    }
    ForgetRowEditAllowed();
    const bool focused = IsCurrentControl();
    const int column = CurrentIdxNo();
    // A record without a display row needs no change on screen, just the lower count and new maps.
    if (!RebaseData(block, dataNo - 1, -1)) {
        recCount_ = std::max(0, recCount_ - 1);
        RebuildMaps();
        return;
    }
    int target = CurrentRowNo();
    // The position is kept, so the following record moves into it; at the last row the target is
    // the one above. Of 5 rows, current row 3 stays 3 and current row 5 becomes 4. Without a
    // current row the target ends as 1.
    if (target == RowCount())
        --target;
    target = std::max(1, target);
    MoveCell(mkCloseNoAccept);
    NewRow = false;
    recCount_ = std::max(0, recCount_ - 1);
    const auto gone = std::find(displayRows_.begin(), displayRows_.end(), -1);
    const int row = static_cast<int>(gone - displayRows_.begin());
    displayRows_.erase(gone);
    // A move under way counts rows as they were before the deletion: with row 2 gone, a move to
    // row 5 must go to row 4.
    if (PendingMoveRow() >= row)
        SetPendingMoveRow(PendingMoveRow() - 1);
    RebuildMaps();
    DeleteDisplayRow(row);
    NewDataList(ndlDeleted);
    if (SelfCloseNesting() == 0) {
        GotoRow(target);
        GotoColumn(column);
    }
    RefreshResultLine();
    if (focused)
        SetFocus();
}

// Lets the display row of record oldNo show record newNo; the records stay where they are. Nothing
// happens when oldNo has no row or newNo is outside the block.
void TKvCustomTableGrid::ReplaceRecord(int oldNo, int newNo) {
    const int row = DataToRow(oldNo - 1);
    if (row < 0 || newNo < 1 || newNo > recCount_)
        return;
    displayRows_[static_cast<std::size_t>(row)] = newNo - 1;
    RebuildMaps();
    NewDataList(ndlReplaced);
    RefreshRecord(newNo);
}

void TKvCustomTableGrid::SetUnitTable(const char* units, int unitSize, int unitCount) {
    units_ = units;
    unitSize_ = units == nullptr ? 0 : std::max(0, unitSize);
    unitCount_ = units == nullptr ? 0 : std::max(0, unitCount);
    // The stored widths were measured from the previous unit texts, so they are dropped before the
    // columns are painted again.
    ClearUnitWidths();
    RepaintUnitColumns();
}

// The grid cannot take a record out of the program's block, and renumbering the records after it
// would show each row another's record: the current row leaves the display and its record stays.
bool TKvCustomTableGrid::DeleteCurrentRow() {
    const int row = CurrentRow();
    if (row < 0 || row >= RowCount())
        return false;
    // The target counts from 1 while row counts from 0. Deleting row 2 of 5 gives target 3, the
    // same place with the next record in it; deleting the last, row 4, gives target 4, the row
    // above.
    int target = row + 1 == RowCount() ? row : row + 1;
    MoveCell(mkCloseNoAccept);
    NewRow = false;
    // recCount_ is left as it is because the record is still in the block. A later RebuildDisplay
    // goes through the whole block and can bring the row back.
    displayRows_.erase(displayRows_.begin() + row);
    RebuildMaps();
    DeleteDisplayRow(row);
    NewDataList(ndlDeleted);
    GotoRow(std::max(1, target));
    RefreshResultLine();
    return true;
}

// ---- groups -----------------------------------------------------------------------------------

void TKvCustomTableGrid::ExpandGroups(bool value) {
    groupsExpanded_ = value;
    if (GroupKeyOffset < 0)
        return;
    const bool focused = IsCurrentControl();
    const int dataNo = CurrentDataNo();
    const int column = CurrentIdxNo();
    MoveCell(mkCloseNoAccept);
    const auto key = [this](int index) { return GroupKey(index); };
    displayRows_.erase(std::remove(displayRows_.begin(), displayRows_.end(), -1), displayRows_.end());
    // The namespace is needed because this method's own name would hide the free function.
    displayRows_ = value ? kv::ExpandGroups(displayRows_, recCount_, key) : CollapseGroups(displayRows_, key);
    RebuildMaps();
    SetRowCount(RowCount());
    // The record that was current may have lost its row, so the search goes back to the nearest
    // earlier one on display: from record 7, with 7 and 6 hidden and 5 shown, it ends at 5.
    for (int d = dataNo; d >= 1; --d) {
        if (DataToRow(d - 1) >= 0) {
            GotoRecord(d);
            break;
        }
    }
    GotoColumn(column);
    if (focused)
        SetFocus();
}

// Answers true when it cannot tell, that is without group keys or when either row has no record.
bool TKvCustomTableGrid::RowsInDifferentGroups(int row1, int row2) {
    if (GroupKeyOffset < 0)
        return true;
    const int a = RowToData(row1);
    const int b = RowToData(row2);
    if (a < 0 || b < 0)
        return true;
    return GroupKey(a) != GroupKey(b);
}

bool TKvCustomTableGrid::RowStartsGroup(int row) {
    // The offset is tested here as well, because RowsInDifferentGroups answers true without keys
    // and would make each row start a group. Row 0 is not reported as a start.
    if (GroupKeyOffset < 0 || row <= 0)
        return false;
    return RowsInDifferentGroups(row - 1, row);
}

// ---- filters ----------------------------------------------------------------------------------

std::vector<TKvCustomTableGrid::FilterColumn> TKvCustomTableGrid::FilterColumns() {
    std::vector<FilterColumn> result;
    // The order of the type strings is the order in which filters are tried. RebuildDisplay stops
    // at the first one that refuses a record, so the list columns, which fetch their items for
    // each record, are left to the end.
    for (const char* types : {"BINRU", "DST", "CMP", "L"}) {
        for (int k = 0; k < Columns().Count(); ++k) {
            const TKvGridColumn& column = Column(k);
            // The zero type needs its own test, since strchr also finds a string's closing zero
            // and would report a match.
            if (column.Usr.Filter.empty() || std::strchr(types, column.App.BaseType) == nullptr ||
                column.App.BaseType == '\0' || !SupportsFilter(column.App))
                continue;
            result.push_back({k, ParseFilter(column.Usr.Filter)});
        }
    }
    return result;
}

TKvFilterCompare TKvCustomTableGrid::FilterCompare(int idxNo, int dataIndex) {
    const TKvGridColumnApp& app = Column(idxNo).App;
    const void* record = RecordAt(dataIndex);
    if (app.BaseType != 'L')
        return FieldFilterCompare(app, record);
    // A list column is filtered by its items' names, as the user sees them.
    std::string name;
    // Without a readable four-byte Id, or with an Id that is not in the list, the name stays
    // empty.
    if (app.ShowOffset >= 0 && app.ShowOffset + 4 <= recSize_) {
        std::int32_t id;
        std::memcpy(&id, static_cast<const char*>(record) + app.ShowOffset, sizeof id);
        TKvDropDownList list;
        DoGetDropDownData(record, dataIndex, list, idxNo);
        for (const auto& [text, itemId] : list)
            if (itemId == id)
                name = Utf8ToCp1252(DropDownDisplayText(text.toStdString()));
    }
    // The name is captured by value because the comparison is called after this method has
    // returned.
    return [name](const std::string& value) -> std::optional<int> {
        // A lone question mark stands for the empty name. Quotes around the value are removed, so
        // 'Byg' is compared as Byg; the length test keeps a single quote mark as it is.
        std::string wanted = value == "?" ? std::string() : value;
        if (wanted.size() >= 2 && wanted.front() == '\'' && wanted.back() == '\'')
            wanted = wanted.substr(1, wanted.size() - 2);
        return CompareTextNoCase(Utf8ToCp1252(wanted), name);
    };
}

// Returns true when the record is to be left out, the opposite of what the name suggests. The
// handler gets include as true, so a handler that leaves it alone keeps the record.
bool TKvCustomTableGrid::QuickFilterInclude(const void* record) {
    if (!OnFilterInclude)
        return false;
    bool include = true;
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** QuickFilterInclude. FOnFilterInclude, Unhandled App Exception: "},
                 OnFilterInclude, record, include);
    return !include;
}

// Builds the display list again from the filters and the program's own filter event. On an
// inactive form it just clears the started state.
void TKvCustomTableGrid::RebuildDisplay() {
    if (!FormActive()) {
        ClearStarted();
        return;
    }
    if (!Started())
        return;
    const THourglass hourglass;
    MoveCell(mkClose);
    const std::vector<FilterColumn> filters = FilterColumns();
    // With nothing to filter and no record missing from display, the list is left alone and keeps
    // its order. Otherwise it is filled in block order, so an earlier sort has to be repeated, as
    // SetData does with Resort.
    if (!filters.empty() || OnFilterInclude || RowCount() < recCount_) {
        std::vector<int> rows;
        rows.reserve(static_cast<std::size_t>(recCount_));
        for (int i = 0; i < recCount_; ++i) {
            const void* record = RecordAt(i);
            if (QuickFilterInclude(record))
                continue;
            bool keep = true;
            for (const FilterColumn& filter : filters) {
                // Runs before the comparison, so that the filter reads the record as it is after
                // this call.
                DoTableGetData(i, filter.idxNo);
                if (!FilterAccepts(filter.conditions, FilterCompare(filter.idxNo, i))) {
                    keep = false;
                    break;
                }
            }
            if (keep)
                rows.push_back(i);
        }
        displayRows_ = std::move(rows);
        // ExpandGroups looks up the current record through the maps, so they must match the list
        // before it is called.
        RebuildMaps();
        if (GroupKeyOffset >= 0) {
            displayRows_ = CollapseGroups(displayRows_, [this](int index) { return GroupKey(index); });
            RebuildMaps();
            SetRowCount(RowCount());
            ExpandGroups(groupsExpanded_);
        }
        SetRowCount(RowCount());
    }
    // An empty display takes part just when an empty line is maintained; GotoRow then enters that
    // line as row 0.
    const bool goFirst =
        (RowCount() > 0 && Ready()) || (RowCount() == 0 && recSize_ > 0 && MaintainEmptyLine && Ready());
    if (goFirst && SelfCloseNesting() == 0)
        GotoRow(1);
    NewDataList(ndlRebuilt);
}

void TKvCustomTableGrid::NewFilterDef() {
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** NewFilterDef. OnNewFilterDefinition, Unhandled App Exception: "},
                 OnNewFilterDefinition, static_cast<QObject*>(this));
}

void TKvCustomTableGrid::NewDataList(TKvNewDataListReason reason) {
    GuardedEvent(this, TGuardTexts{{}, {}, "***** NewDataList. FOnDataList, Unhandled App Exception: "},
                 OnDataList, reason);
}

// ---- sorting ----------------------------------------------------------------------------------

void TKvCustomTableGrid::SortColumn(int idxNo) {
    if (idxNo < 1 || idxNo > Columns().Count())
        return;
    // Uses the direction stored in the column, which Sort turns round after sorting, so repeated
    // calls alternate between ascending and descending.
    Sort(idxNo, Column(idxNo - 1).Usr.SortDirection, false);
}

// Posts the current row, closes the cell and sorts by a column number counted from 1. If the row
// cannot be posted, the order stays as it is.
void TKvCustomTableGrid::Sort(int idxNo, bool ascending, bool fromRestore) {
    if (idxNo < 1 || idxNo > Columns().Count())
        return;
    // A sort that cannot run now is remembered for RestorePosition. That call passes fromRestore,
    // so that a row being stored does not postpone the same sort again.
    if (!FormActive() || (!fromRestore && StoringRow()) || !Started()) {
        pendingSortIdx_ = idxNo;
        pendingSortAscending_ = ascending;
        ClearStarted();
        return;
    }
    if (!PostRow())
        return;
    MoveCell(mkClose);
    lastSortIdx_ = idxNo;
    lastSortAscending_ = ascending;
    SortRows(idxNo - 1, ascending);
    Column(idxNo - 1).Usr.SortDirection = !ascending;
    NewDataList(ndlSorted);
    InvalidateDataArea();
}

void TKvCustomTableGrid::Resort() {
    // Uses the direction last sorted by, not the column's stored one, which has already been
    // turned round for the next SortColumn.
    if (lastSortIdx_ > 0)
        Sort(lastSortIdx_, lastSortAscending_, false);
}

// Takes a column index counted from 0, unlike Sort. The maps are marked stale first, because
// lookups made during sorting must not use the old order.
void TKvCustomTableGrid::SortRows(int idxNo, bool ascending) {
    const THourglass hourglass;
    mapsValid_ = false;
    displayRows_.erase(std::remove(displayRows_.begin(), displayRows_.end(), -1), displayRows_.end());
    const auto compare = [this, idxNo](int a, int b) {
        return DoEvaluate(idxNo, RecordAt(a), true, RecordAt(b));
    };
    bool lists = false;
    for (int k = 0; k < Columns().Count() && !lists; ++k)
        lists = Column(k).App.BaseType == 'L';
    std::vector<std::optional<std::string>> names;
    // One slot for each record and column, so 1000 records and 8 columns take 8000 slots. An unset
    // slot differs from one holding an empty text.
    if (lists)
        names.resize(static_cast<std::size_t>(recCount_) * static_cast<std::size_t>(Columns().Count()));
    // Clears sortNames_ on each way out, an exception included. It is declared after names and
    // therefore destroyed before it, so the pointer does not outlive the vector.
    struct NamesFor {
        std::vector<std::optional<std::string>>*& slot;
        ~NamesFor() { slot = nullptr; }
    } const namesFor{sortNames_};
    sortNames_ = lists ? &names : nullptr;
    if (GroupKeyOffset < 0)
        StableSortRows(displayRows_, compare, ascending);
    else
        SortGroupedRows(
            displayRows_, [this](int index) { return GroupKey(index); }, compare, ascending);
    RebuildMaps();
    if (SelfCloseNesting() == 0 && (RowCount() > 0 || (recSize_ > 0 && MaintainEmptyLine && Ready())))
        GotoRow(1);
}

// ---- position ---------------------------------------------------------------------------------

int TKvCustomTableGrid::CurrentRowNo() {
    return CurrentRow() >= 0 ? CurrentRow() + 1 : -1;
}

int TKvCustomTableGrid::CurrentDataNo() {
    const int index = CurrentRow() >= 0 ? RowToData(CurrentRow()) : -1;
    return index >= 0 ? index + 1 : -1;
}

int TKvCustomTableGrid::CurrentIdxNo() {
    const int k = CurrentCol() >= 0 ? IdxOfCol(CurrentCol()) : -1;
    return k >= 0 ? k + 1 : -1;
}

// Goes to a display row counted from 1. Without rows it enters the empty line, if one is
// maintained and no row is being stored.
void TKvCustomTableGrid::GotoRow(int rowNo) {
    if (!displayRows_.empty()) {
        const bool wasCurrent = IsCurrentControl();
        const int row = rowNo - 1;
        SetCurrentRow(row);
        // The move may not succeed from the current column, so the others are tried in turn. A
        // move that is now pending for this row counts as done.
        for (int k = 1; k <= Columns().Count() && CurrentRow() != row && PendingRow() != row; ++k) {
            GotoColumn(k);
            SetCurrentRow(row);
        }
        MoveCell(mkRefocus);
        if (wasCurrent)
            SetFocus();
    } else if (MaintainEmptyLine && !StoringRow()) {
        SetCurrentRow(0);
    }
}

void TKvCustomTableGrid::GotoRecord(int dataNo) {
    if (recCount_ == 0)
        return;
    // The record is looked up through the display list, so a record without a row leaves the
    // position unchanged.
    const int row = DataToRow(dataNo - 1);
    if (row >= 0)
        GotoRow(row + 1);
}

void TKvCustomTableGrid::GotoColumn(int idxNo) {
    if (const int col = ColOfIdx(idxNo - 1); col >= 0)
        SetCurrentCol(col);
}

int TKvCustomTableGrid::MoveTargetDataNo() {
    if (!StoringRow() || PendingMoveRow() < 0)
        return -1;
    const int index = RowToData(PendingMoveRow());
    return index >= 0 ? index + 1 : -1;
}

// Leaves the point at 0,0 when there is no current cell or its rectangle is empty. Title rows come
// first in the grid: with 2 of them, data row 0 is grid row 2.
void TKvCustomTableGrid::GetGridCellOrigin(QPoint& p) {
    p = QPoint(0, 0);
    if (CurrentRow() < 0 || CurrentCol() < 0)
        return;
    const QRect cell = CellRect(CurrentCol(), CurrentRow() + TitleRows());
    if (!cell.isEmpty())
        p = cell.topLeft();
}

void TKvCustomTableGrid::SetPendingRow(int row) {
    TKvTitleGrid::SetPendingRow(row);
    // The record number is kept along with the row, because a sort before RestorePosition may move
    // the record to another row.
    const int index = row >= 0 ? RowToData(row) : -1;
    pendingDataNo_ = index >= 0 ? index + 1 : -1;
}

void TKvCustomTableGrid::RestorePosition(bool fromRestore) {
    if (recSize_ == 0)
        return;
    // Read before SetPendingRow(-1), which resets pendingDataNo_ too.
    const int pending = pendingDataNo_;
    SetPendingRow(-1);
    ClearPendingCol();
    const int sortIdx = pendingSortIdx_;
    // Cleared before sorting, because Sort sets it again if it has to postpone the sort once more.
    pendingSortIdx_ = -1;
    if (sortIdx > 0)
        Sort(sortIdx, pendingSortAscending_, fromRestore);
    if (SelfCloseNesting() == 0) {
        if (pending < 2)
            GotoRow(1);
        else
            GotoRecord(pending);
    }
}

// ---- posting ----------------------------------------------------------------------------------

bool TKvCustomTableGrid::PostField() {
    SetPendingMoveRow(-1);
    if (CurrentRow() < 0 || !Started())
        return true;
    if (!AcceptEditField()) {
        MoveCell(mkRefocus);
        return false;
    }
    return true;
}

bool TKvCustomTableGrid::PostRow() {
    // Drops the remembered row move, so that posting does not carry on to another row.
    SetPendingMoveRow(-1);
    if (CurrentRow() < 0 || !Started())
        return true;
    // The row is stored only after the open field has been accepted.
    return AcceptEditField() && StoreRow();
}

// ---- refreshing -------------------------------------------------------------------------------

void TKvCustomTableGrid::RefreshRecord(int dataNo) {
    if (dataNo == ResultRow) {
        RefreshResultLine();
        return;
    }
    const int row = DataToRow(dataNo - 1);
    if (row < 0)
        return;
    RepaintRow(row);
    ReloadRow(row);
    SendPropSheetCommand(9, reinterpret_cast<KvParam>(this));
}

void TKvCustomTableGrid::RefreshField(int dataNo, int colNo) {
    const int row = DataToRow(dataNo - 1);
    if (row < 0)
        return;
    RefreshFieldIdx(row, colNo - 1, false);
    SendPropSheetCommand(9, reinterpret_cast<KvParam>(this));
}

bool TKvCustomTableGrid::WriteField(int dataNo, int colNo) {
    const int row = DataToRow(dataNo - 1);
    // A record without a display row has no field to write here, and that counts as success.
    return row < 0 || RefreshFieldIdx(row, colNo - 1, true);
}

void TKvCustomTableGrid::RefreshResultLine() {
    InvalidateResultLine();
}

// ---- the rest of the grid family's operations --------------------------------------------------

void* TKvCustomTableGrid::GetRowPtr(int row) {
    return row < 0 ? nullptr : RecordAt(RowToData(row));
}

bool TKvCustomTableGrid::AcceptRowValue(int row, const void* oldRow) {
    void* record = GetRowPtr(row);
    // A row without a record has nothing to be refused, so it is accepted without asking the
    // program.
    return record == nullptr || DoTableNewValue(record, oldRow, RowToData(row));
}

void TKvCustomTableGrid::DoEnterEmptyLine() {
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoEnterEmptyLine. FOnEnterEmptyLine, Unhandled App Exception: "},
                 OnEnterEmptyLine, static_cast<QObject*>(this));
    // Without a row to go to, going to row 1 would enter the empty line again, and again.
    if (CurrentRow() < 0 && SelfCloseNesting() == 0 && RowCount() > 0)
        GotoRow(1);
}

std::uint8_t TKvCustomTableGrid::ColumnDividerStyle(int col) {
    const int k = IdxOfCol(col);
    return k >= 0 ? Column(k).App.DividerStyle : 0;
}

bool TKvCustomTableGrid::HasResultLine() {
    // The flag alone is not enough: the line also needs a result record to read from.
    return ResultLine && ResultData != nullptr;
}

void TKvCustomTableGrid::RecalcLayout() {
    // The full layout needs at least one row besides the titles and the result line: with 2 title
    // rows and a result line, that means 4 rows or more.
    if (FormActive() && TotalRows() > TitleRows() + (ResultLine ? 1 : 0))
        TKvTitleGrid::RecalcLayout();
    else
        ApplyDimensions();
}

void TKvCustomTableGrid::EditSetup() {
    auto* form = qobject_cast<TKvBasisForm*>(OwnerForm(this));
    if (form == nullptr)
        return;
    QWidget* keyTable = nullptr;
    if (QWidget* panel = parentWidget(); panel != nullptr && IsIdentifier(panel, "TKvFormPanel")) {
        // Looks among the other controls on the same panel for a key table to go with the grid; if
        // there are several, the last one is used, and with none the form gets a null pointer.
        for (QObject* child : panel->children())
            if (child != this && HasClassNamed(child, "TKvConsequenceTable"))
                keyTable = static_cast<QWidget*>(child);
    }
    form->EditGridSetup(this, keyTable);
}

void TKvCustomTableGrid::DoInit() {
    recCount_ = 0;
    TKvTitleGrid::DoInit();
}

void TKvCustomTableGrid::ReInit() {
    const THourglass hourglass;
    MoveCell(mkCloseNoAccept);
    // Lets go of the program's block before the base class starts over, so nothing is read through
    // the old pointer.
    SetData(nullptr, 0, true, 0);
    displayRows_.clear();
    RebuildMaps();
    SetRowCount(0);
    TKvTitleGrid::ReInit();
    DoReadyData();
    if (RebuildsOnStart())
        RebuildDisplay();
    if (auto* form = qobject_cast<TKvBasisForm*>(OwnerForm(this)); form != nullptr && TypeDefined())
        form->LoadGridSetup(this);
}

KvParam TKvCustomTableGrid::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_GETGRID:
    case KV_GETGRIDWINDOW:
        // The pointer is turned into a QWidget pointer first, so a receiver has to cast the number
        // back to that same type.
        return reinterpret_cast<KvParam>(static_cast<QWidget*>(this));
    case KV_GRIDCOLUMNLIST:
        if (auto* list = reinterpret_cast<TKvGridDropDownListBox*>(lParam); list != nullptr) {
            const int row = list->Link.Row;
            // The items go to the list box's PendingList for the cell named in its Link; a row
            // without a record passes a null record.
            DoGetDropDownData(GetRowPtr(row), RowToData(row), list->PendingList, IdxOfCol(list->Link.Col));
        }
        return 0;
    case KV_GRIDPOPUP: {
        const QPoint at(static_cast<int>(wParam), static_cast<int>(lParam));
        // The grid's own menu opens whenever it has one, while the form's menu is used just when
        // it allows automatic popup. Either way the grid is set as the menu's component first.
        if (TKvPopupMenu* menu = PopupMenu()) {
            menu->SetPopupComponent(this);
            menu->Popup(at);
        } else if (TKvControl* form = AsKvControl(OwnerForm(this));
                   form != nullptr && form->PopupMenu() != nullptr && form->PopupMenu()->AutoPopup()) {
            form->PopupMenu()->SetPopupComponent(this);
            form->PopupMenu()->Popup(at);
        }
        return 0;
    }
    default:
        return TKvTitleGrid::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
