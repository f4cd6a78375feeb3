// The edit grid's current cell, move engine, acceptance and undo.
#include "framework/grids/kv_edit_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "framework/controls/clipboard_shortcuts.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/grid_pool.h"

namespace kv {

namespace {

// Sets a flag or counter for the duration of a call and puts it back also when a program's
// handler raises: a flag left set would stop every later acceptance.
template <class T> class ScopedValue {
public:
    // The old value is read in the initialiser, before the body overwrites the target. Nested
    // scopes on one counter therefore unwind in order: 0, 1, 2, then back to 1 and 0.
    ScopedValue(T& target, T value) : target_(target), old_(target) { target_ = value; }
    ~ScopedValue() { target_ = old_; }
    // A copy would put the old value back a second time, at the end of its own life.
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& target_;
    T old_;
};

} // namespace

TKvEditGrid::TKvEditGrid(QWidget* parent) : TKvBaseGrid(parent) {}

// Runs the base part first, then puts the grid in the state of having no current cell, no pending
// move and acceptance switched on.
void TKvEditGrid::Loaded() {
    TKvBaseGrid::Loaded();
    acceptEnabled_ = true;
    currentRow_ = -1;
    currentCol_ = -1;
    // -2 is neither a cell nor the -1 of no cell, so the first position reached counts as new in
    // SetEdit.
    lastNotifiedRow_ = -2;
    lastNotifiedCol_ = -2;
    inSetEdit_ = false;
    scrollIntoView_ = false;
    SetPendingRow(-1);
    pendingCol_ = -1;
    editorsEnabled_ = true;
    editorSuspended_ = false;
}

// Forgets the position without accepting the open value or storing the row; MoveCell(mkClose) is
// the way that does both.
void TKvEditGrid::ResetPosition() {
    currentRow_ = -1;
    currentCol_ = -1;
}

void TKvEditGrid::RebuildDisplay() {
    MoveCell(mkClose);
}

// Sizes the three copies of the current record and clears them. editRow_ holds what the program
// was last given, fieldOriginal_ the record as the cell was entered, and rowOriginal_ the record
// as the row was entered. A negative length counts as 0, which turns copying and restoring off.
void TKvEditGrid::SetRowLength(int length) {
    rowLength_ = std::max(0, length);
    editRow_.assign(static_cast<std::size_t>(rowLength_), 0);
    fieldOriginal_.assign(static_cast<std::size_t>(rowLength_), 0);
    rowOriginal_.assign(static_cast<std::size_t>(rowLength_), 0);
}

void TKvEditGrid::EditMove(const void* src, void* dst, int len) {
    if (src == nullptr || dst == nullptr)
        KvErrorAbort("Access Error in EditMove: Trying to copy nil pointers");
    // memmove allows source and target to overlap.
    if (len > 0)
        std::memmove(dst, src, static_cast<std::size_t>(len));
}

// A row without a record (the empty line, no current row) has nothing to keep.
void TKvEditGrid::CopyRecord(std::vector<char>& into) {
    if (const void* record = GetRowPtr(currentRow_); record != nullptr && rowLength_ > 0)
        EditMove(record, into.data(), rowLength_);
}

// The reverse of CopyRecord: it overwrites the live record without asking the program, so callers
// that need the program to know must write the cells or call DoCancelRow afterwards.
void TKvEditGrid::RestoreRecord(const std::vector<char>& from) {
    if (void* record = GetRowPtr(currentRow_); record != nullptr && rowLength_ > 0)
        EditMove(from.data(), record, rowLength_);
}

// The empty line is the last data row: with DataRows() 5 it is row 4, and without
// MaintainEmptyLine there is none.
bool TKvEditGrid::IsEmptyLine(int row) {
    return MaintainEmptyLine && row >= 0 && row + 1 == DataRows();
}

// Goes from the cheap tests to the ones that ask about the row, the cell and the field type.
// Negative positions are answered here, so callers may pass the -1 of no current cell.
bool TKvEditGrid::CellEditable(int row, int col) {
    if (row < 0 || col < 0)
        return false;
    // Whitening closes cells of the current row alone; the same cell in another row is judged by
    // the tests below.
    if (row == currentRow_ && Whitening && IsWhitened(row, col))
        return false;
    if (row >= DataRows())
        return false;
    // Answered ahead of the row and cell permissions, which are thus not asked about a line
    // without a record.
    if (IsEmptyLine(row))
        return true;
    if (!RowEditAllowed(row) || !CellEditAllowed(row, col))
        return false;
    TKvEditField field;
    CellEditFieldType(row, col, field);
    // A blank edit type marks a cell that is shown but has no editor.
    return field.EditType != ' ';
}

// With bit 1 of visitStrategi_ clear, moves stop at each cell; with it set, they stop at editable
// ones.
bool TKvEditGrid::Visits(int row, int col) {
    return (visitStrategi_ & 1) == 0 || CellEditable(row, col);
}

QWidget* TKvEditGrid::CurrentEditor() {
    return currentRow_ < 0 || currentCol_ < 0 ? nullptr : Pool().EditorAt(currentRow_, currentCol_);
}

// What the user typed survives a scroll: the editor is released before the picture moves and
// opened again on its cell afterwards.
void TKvEditGrid::BeforeScroll() {
    Pool().SaveValue(currentRow_, currentCol_);
    TKvBaseGrid::BeforeScroll();
}

void TKvEditGrid::AfterScroll() {
    // Re-entering the same cell changes neither row nor column, so SetEdit accepts nothing. The
    // typed text goes back after the editor is open again, or the record's value would replace it.
    MoveCell(mkReenter);
    Pool().RestoreValue(currentRow_, currentCol_);
}

// ---- acceptance -------------------------------------------------------------------------------

bool TKvEditGrid::AcceptEditField() {
    // True means the move may go on, which includes having nothing to accept. acceptEnabled_ is
    // off while MoveCell carries out a move whose field it has already accepted.
    if (!acceptEnabled_ || currentRow_ < 0 || currentCol_ < 0 || !CellEditable(currentRow_, currentCol_))
        return true;
    TKvEditField field;
    CellEditFieldType(currentRow_, currentCol_, field);
    // Taken from the pool as it hands an editor out: one parked while its cell was scrolled out
    // of view is reserved again and read, so that what was typed before the scroll is kept.
    QWidget* editor = Pool().Find(field.EditType, true, currentCol_, currentRow_, field.Precision);
    // An editor left of -950 is parked out of view and holds no value to take, so the editors are
    // released and the move is allowed.
    if (editor == nullptr || editor->x() < -950) {
        ReleaseCellEditors();
        return true;
    }
    // A text that cannot be read as a value stops here, before the program is asked.
    if (!Pool().ReadValue(field.EditType, true, true, false, field.Value, currentCol_, currentRow_,
                          field.ThousandSep, field.Decimals, field.Precision))
        return false;
    // The program gets the record as it was before this write beside the new value. editRow_ is
    // renewed after acceptance, so a refused value is not mistaken for one the program has.
    const bool accepted = CellWrite(currentRow_, currentCol_, editRow_.data());
    if (accepted) {
        CopyRecord(editRow_);
        UpdateUnitColumns();
    }
    return accepted;
}

// Accepts the row as a whole, measured against rowOriginal_. With gridField each cell stands
// alone, so there is no row step and the answer is true.
bool TKvEditGrid::StoreRow() {
    if (currentRow_ < 0 || EditType == gridField)
        return true;
    bool accepted = false;
    {
        // Both values are back before the copy below, and also when the program's acceptance
        // throws.
        const ScopedValue<int> nesting(selfCloseNesting_, selfCloseNesting_ + 1);
        const ScopedValue<bool> storing(storingRow_, true);
        accepted = AcceptRowValue(currentRow_, rowOriginal_.data());
    }
    // The accepted row becomes the new starting point, so a later CancelRow goes back to here and
    // no further.
    if (accepted && currentRow_ >= 0)
        CopyRecord(rowOriginal_);
    return accepted;
}

// Compares the record byte by byte with the copy from when the row was entered or last stored. A
// value changed and changed back counts as unmodified.
bool TKvEditGrid::RowModified() {
    const void* record = GetRowPtr(currentRow_);
    return currentRow_ >= 0 && record != nullptr && rowLength_ > 0 &&
           std::memcmp(record, rowOriginal_.data(), static_cast<std::size_t>(rowLength_)) != 0;
}

// ---- making a cell current --------------------------------------------------------------------

bool TKvEditGrid::SetEdit(int row, int col, bool write, bool scroll) {
    // The one place where a cell becomes current; MoveCell's moves end here. True means not
    // refused, also when nothing was done. Row -1 is let through with no rows, so that the
    // position can still be closed.
    if (!Started() || (row != -1 && DataRows() == 0))
        return true;
    // Told before the old cell is accepted, so it also comes for a move that is then refused.
    if (row != -1 && !IsEmptyLine(row))
        DoNewEditRow(row);
    // inSetEdit_ stops a move started from inside the program's acceptance from asking for
    // acceptance again.
    if (write && !inSetEdit_) {
        bool refused = false;
        {
            const ScopedValue<bool> inSetEdit(inSetEdit_, true);
            // Leaving the row takes two steps, field then row; changing column within the row
            // takes the field alone. From (2,1) to (3,1) both run, from (2,1) to (2,4) the first.
            if (currentRow_ != -1 && row != currentRow_) {
                if (AcceptEditField()) {
                    // The target is kept in a member while the row is stored and read back
                    // afterwards, so a target changed during the acceptance is the one moved to.
                    pendingMoveRow_ = row;
                    refused = !StoreRow();
                    row = pendingMoveRow_;
                } else {
                    refused = true;
                }
            } else if (currentCol_ != -1 && col != currentCol_) {
                refused = !AcceptEditField();
            }
        }
        if (refused) {
            // Goes to the cell the grid already stands in. Neither row nor column differs, so
            // nothing is accepted again; the editor is just scrolled into view for the user to
            // correct.
            SetEdit(currentRow_, currentCol_, true, true);
            return false;
        }
    }
    const int oldRow = currentRow_;
    const int oldCol = currentCol_;
    bool enterEmptyLine = false;
    // The empty line has no record, so no row is current; the column is kept, and DoEnterEmptyLine
    // takes over once the rest is done.
    if (IsEmptyLine(row)) {
        RepaintRowArea(currentRow_);
        currentRow_ = -1;
        currentCol_ = col;
        enterEmptyLine = true;
    } else {
        if (row != currentRow_) {
            RepaintRowArea(currentRow_);
            // A row without a record cannot be current and becomes -1.
            currentRow_ = row >= 0 && GetRowPtr(row) != nullptr ? row : -1;
            RepaintRowArea(currentRow_);
            // Clearing the column makes the test below see a change even when the same column is
            // entered in the new row. Without it editRow_ and fieldOriginal_ would still hold the
            // old row.
            currentCol_ = -1;
            // A layout change suspends the editor, leaves the row and comes back to it. Copying
            // then would take the half-edited row as the original, and CancelRow could no longer
            // undo the earlier changes.
            if (currentRow_ != oldRow && currentRow_ != -1 && !editorSuspended_)
                CopyRecord(rowOriginal_);
            // The main form's property sheet shows the new row.
            if (isVisible())
                SendPropSheetCommand(10, ToParam<QWidget>(this));
        }
        if (col != currentCol_) {
            InvalidateDataCell(currentRow_, currentCol_);
            currentCol_ = col;
            InvalidateDataCell(currentRow_, currentCol_);
            if (currentRow_ >= 0 && currentCol_ >= 0) {
                // Both copies start equal. After an accepted value editRow_ follows the record,
                // while fieldOriginal_ stays as the cell was entered, for CancelField.
                CopyRecord(editRow_);
                CopyRecord(fieldOriginal_);
            }
        }
    }
    Pool().Release(currentRow_, currentCol_);
    // An Escape counts for the cell it was pressed in; after a move the next one undoes a cell
    // again, not the row.
    if (currentRow_ != oldRow || currentCol_ != oldCol)
        cellEscaped_ = false;
    if (!enterEmptyLine) {
        // ResetPosition and the empty line change the position without an event, so coming back
        // from there to the cell last told raises no second one.
        if ((currentRow_ != oldRow || currentCol_ != oldCol) && OnNewEditField &&
            (currentRow_ != lastNotifiedRow_ || currentCol_ != lastNotifiedCol_)) {
            // Noted before the handler runs, so that a move made inside it compares with this cell
            // and leaves its own position noted.
            lastNotifiedRow_ = currentRow_;
            lastNotifiedCol_ = currentCol_;
            GuardedEvent(this,
                         TGuardTexts{{}, {}, "***** SetEdit. OnNewEditField, Unhandled App Exception: "},
                         OnNewEditField, static_cast<QObject*>(this));
        }
        // Read by ShowEditor and cleared right after, so that an editor shown later for another
        // reason does not move the picture.
        scrollIntoView_ = scroll;
        // A cell without an editor can still be current; it is then just scrolled to.
        if (CellEditable(currentRow_, currentCol_))
            ShowEditor();
        else if (scroll && currentRow_ >= 0 && currentCol_ >= 0)
            ScrollCellIntoView(currentRow_, currentCol_);
        scrollIntoView_ = false;
    }
    if (enterEmptyLine)
        DoEnterEmptyLine();
    return true;
}

// Moves the picture no further than needed. With one title row, data row 12 is grid row 13; with
// 10 rows shown and TopRow() 1 the new top is 13 - 10 + 1 = 4, which puts the cell on the last
// shown row.
void TKvEditGrid::ScrollCellIntoView(int row, int col) {
    const int gridRow = row + TitleRows();
    const int shown = std::max(1, VisibleRowCount() - ResultRows());
    if (gridRow < TopRow())
        SetTopRow(gridRow);
    else if (gridRow >= TopRow() + shown)
        SetTopRow(gridRow - shown + 1);
    // Fixed columns do not scroll, so they need no search.
    if (col >= FixedCols()) {
        if (col < LeftCol())
            SetLeftCol(col);
        // Goes right one column at a time until the cell has its full width. A cell wider than the
        // grid ends the loop by becoming the left column itself.
        while (col > LeftCol() && CellRect(col, TitleRows()).width() < ColWidth(col) - 1 &&
               LeftCol() < MaxLeftCol())
            SetLeftCol(LeftCol() + 1);
    }
}

void TKvEditGrid::ShowEditor() {
    // The flag stops a second entry: scrolling brings AfterScroll, which re-enters the cell and
    // would come back here before the first call has placed its editor.
    if (showingEditor_ || currentRow_ < 0 || currentCol_ < 0)
        return;
    showingEditor_ = true;
    // Scrolled before the editor is fetched, since its place is worked out from the cell's
    // rectangle in the final picture.
    if (scrollIntoView_)
        ScrollCellIntoView(currentRow_, currentCol_);
    TKvEditField field;
    CellEditFieldType(currentRow_, currentCol_, field);
    QWidget* editor = Pool().GetControl(field.EditType, false, field.Value, currentCol_, currentRow_,
                                        field.ThousandSep, field.Decimals, field.Precision);
    if (editor != nullptr) {
        PlaceEditor(editor);
        // The focus moves to the editor when the grid already has it, so a move made by the
        // program does not take it from another control. An editor parked left of the grid gets
        // none.
        if (parentWidget() != nullptr && parentWidget()->isVisible() && parentWidget()->isEnabled() &&
            editor->x() >= -10 && (hasFocus() || IsFocusedGrid()))
            editor->setFocus(Qt::OtherFocusReason);
    }
    showingEditor_ = false;
}

// The editor is placed in the coordinates of its own parent, which need not be the grid, so it is
// hidden here by hand.
void TKvEditGrid::hideEvent(QHideEvent* event) {
    if (QWidget* editor = CurrentEditor(); editor != nullptr && !editor->isHidden()) {
        // An open list is a window of its own and is closed before its box is hidden.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->hidePopup();
        editor->hide();
        // Remembered so that showEvent reopens an editor hidden here and not one that was hidden
        // for another reason.
        editorHiddenWithGrid_ = editor;
    }
    TKvBaseGrid::hideEvent(event);
}

void TKvEditGrid::showEvent(QShowEvent* event) {
    TKvBaseGrid::showEvent(event);
    // Placed once the grid has its layout again.
    QTimer::singleShot(0, this, [this] {
        // The current cell may have changed between the hiding and this delayed call; the editor
        // is shown when it still belongs to the current cell and is still hidden.
        if (editorHiddenWithGrid_ != nullptr && editorHiddenWithGrid_ == CurrentEditor() &&
            editorHiddenWithGrid_->isHidden())
            ShowEditor();
        editorHiddenWithGrid_ = nullptr;
    });
}

// Works out the editor's rectangle from the cell and shows it there. When the cell is not in the
// picture it returns early and leaves the editor where it is.
void TKvEditGrid::PlaceEditor(QWidget* editor) {
    const int gridRow = currentRow_ + TitleRows();
    // The result rows take the bottom of the grid, so a row that would fall behind them counts as
    // out of view.
    if (gridRow >= TopRow() + VisibleRowCount() - ResultRows())
        return;
    QRect rect = CellRect(currentCol_, gridRow);
    if (rect.isEmpty())
        return;
    TKvCellField shown;
    CellBaseFieldType(currentRow_, currentCol_, shown);
    rect.translate(2, 0);
    // Leaves 2 pixels on each side and the unit text free. A cell at x 100, 80 wide, with a unit
    // of 15 gives x 102 and width 61.
    rect.setWidth(rect.width() - 4 - (shown.UnitText.empty() ? 0 : UnitWidth(currentCol_)));
    if (shown.NormSymbol != nullptr && *shown.NormSymbol != '\0' && ShowNormSymbols() &&
        NormSymbolWidth() > 0)
        rect.setLeft(rect.left() + NormSymbolWidth() + 4);
    // Called while the rectangle is still in the grid's coordinates; the mapping to the editor's
    // parent follows.
    CellSetEditField(currentRow_, currentCol_, rect);
    const QPoint topLeft = mapTo(editor->parentWidget(), QPoint(rect.left(), rect.top() - 2));
    // Starts 2 pixels above the cell and is 3 higher, so it reaches 1 pixel below: a cell of
    // height 18 gets an editor of 21.
    const QRect target(topLeft, QSize(rect.width() - 1, rect.height() + 3));
    if (editor->geometry() != target)
        editor->setGeometry(target);
    editor->raise();
    editor->show();
}

// Loads the editor from the record again without accepting what was typed, as an undo or a refused
// value needs.
void TKvEditGrid::ReloadEditField() {
    if (currentRow_ < 0 || currentCol_ < 0)
        return;
    // The current row can lie past the end after records were removed; the position is then
    // closed.
    if (currentRow_ >= DataRows()) {
        MoveCell(mkClose);
        return;
    }
    if (!CellEditable(currentRow_, currentCol_))
        return;
    TKvEditField field;
    CellEditFieldType(currentRow_, currentCol_, field);
    if (QWidget* editor = Pool().GetControl(field.EditType, false, field.Value, currentCol_, currentRow_,
                                            field.ThousandSep, field.Decimals, field.Precision))
        PlaceEditor(editor);
}

// Any column of the current row re-enters the current cell, since a change in one cell may decide
// how another is edited. Other rows have no editor to refresh.
void TKvEditGrid::RefreshCell(int row, int col) {
    if (row >= 0 && row == currentRow_ && col >= 0)
        MoveCell(mkReenter);
}

void TKvEditGrid::ReloadRow(int row) {
    if (row < 0 || row != currentRow_)
        return;
    // Asked before the editors are released, because the focus may sit in the editor and be lost
    // with it.
    const bool wasCurrent = IsCurrentControl();
    ReleaseCellEditors();
    MoveCell(mkReenter);
    if (wasCurrent)
        SetFocus();
}

// Without force this writes another column of the current row; the current cell is left to
// AcceptEditField. True also stands for nothing written, so the caller sees no refusal.
bool TKvEditGrid::WriteCellFromCopy(int row, int col, bool force) {
    if (force || (row == currentRow_ && row >= 0 && col != currentCol_))
        return CellWrite(row, col, editRow_.data());
    return true;
}

// ---- moving by the program ---------------------------------------------------------------------

void TKvEditGrid::SetCurrentRow(int row) {
    if (row == currentRow_)
        return;
    if (!Started()) {
        // Kept until Reload, which carries the move out once there is something to move in.
        SetPendingRow(row);
        return;
    }
    if (currentRow_ >= 0) {
        // A refused field or row leaves the grid where it stands. As in SetEdit, the target is
        // read back after the row is stored.
        if (!AcceptEditField())
            return;
        pendingMoveRow_ = row;
        if (!StoreRow())
            return;
        row = pendingMoveRow_;
    }
    // With no current column the move goes to the first one.
    MoveCell(mkGotoNoScroll, row, currentCol_ >= 0 ? currentCol_ : 0);
}

void TKvEditGrid::SetCurrentCol(int col) {
    if (col == currentCol_)
        return;
    if (!Started()) {
        pendingCol_ = col;
        return;
    }
    // Without a current row there is no cell to open; the column is just remembered for the next
    // row entered.
    if (currentRow_ < 0) {
        currentCol_ = col;
        return;
    }
    MoveCell(mkGotoNoScroll, currentRow_, col);
}

// A position asked for before the start wins over the current one, each part on its own: pending
// row 4 with no column at all gives cell (4, 0). The position is read before the base reloads,
// which may change it.
void TKvEditGrid::Reload() {
    int row = currentRow_;
    int col = currentCol_;
    if (pendingRow_ != -1 || pendingCol_ != -1) {
        row = pendingRow_ != -1 ? pendingRow_ : std::max(0, currentRow_);
        col = pendingCol_ != -1 ? pendingCol_ : std::max(0, currentCol_);
        SetPendingRow(-1);
        pendingCol_ = -1;
    }
    TKvBaseGrid::Reload();
    if (row >= 0 && col >= 0)
        MoveCell(mkGoto, row, col);
}

// Must be paired with ResumeEditor, which gets the same row and column back. In between, SetEdit
// leaves rowOriginal_ alone, and the typed text waits in the pool.
void TKvEditGrid::SuspendEditor(int& row, int& col) {
    editorSuspended_ = true;
    row = currentRow_;
    col = currentCol_;
    Pool().SaveValue(row, col);
    ReleaseCellEditors();
}

void TKvEditGrid::ResumeEditor(int row, int col) {
    // The move comes while editorSuspended_ is still set, or SetEdit would take the edited row as
    // its original. The typed text is restored last, into the editor just opened.
    if (row >= 0 && col >= 0)
        MoveCell(mkGotoNoScroll, row, col);
    editorSuspended_ = false;
    Pool().RestoreValue(row, col);
}

// Column places change here, so the editor is released first and placed anew from the new cell
// rectangle.
void TKvEditGrid::RecalcLayout() {
    int row = -1;
    int col = -1;
    SuspendEditor(row, col);
    TKvBaseGrid::RecalcLayout();
    ResumeEditor(row, col);
}

// The symbol takes room from the editor in PlaceEditor, hence the same release and return.
void TKvEditGrid::SetShowNormSymbols(bool value) {
    int row = -1;
    int col = -1;
    SuspendEditor(row, col);
    TKvBaseGrid::SetShowNormSymbols(value);
    ResumeEditor(row, col);
}

// Units narrow the editor as well, so it too is opened again after the change.
void TKvEditGrid::SetShowUnits(bool value) {
    int row = -1;
    int col = -1;
    SuspendEditor(row, col);
    TKvBaseGrid::SetShowUnits(value);
    ResumeEditor(row, col);
}

// ---- undo -------------------------------------------------------------------------------------

void TKvEditGrid::CancelField() {
    if (currentRow_ < 0 || currentCol_ < 0)
        return;
    // The cell's value may have changed others of the row: the whole record goes back.
    WriteBackRestored(fieldOriginal_);
    // Follows the write-back, so that the next comparison starts from the record as restored. The
    // editor is reloaded after that and shows the old value.
    CopyRecord(editRow_);
    InvalidateDataCell(currentRow_, currentCol_);
    ReloadEditField();
    Pool().CommitNow(currentRow_, currentCol_);
    RepaintRow(currentRow_);
}

void TKvEditGrid::WriteBackRestored(const std::vector<char>& restored) {
    // What the program was given since (a choice from a list, a cell written with Return) is
    // taken back as it was given: EditRow holds what the program has, and each editable cell of
    // the restored record that differs from it is written again. A program that shows its own
    // record once a cell is written (the other cells the value set) is compared with that.
    std::vector<char> given = editRow_;
    // Say the cell held 1 and its neighbour 2, and writing 5 set the neighbour to 9. The record
    // goes back to (1, 2) while given is (5, 9), and each cell is then written against what the
    // program has.
    RestoreRecord(restored);
    // The current row is tested on each turn, so the loop ends if writing a cell leaves the grid
    // without one.
    for (int col = 0; col < ColCount() && currentRow_ >= 0; ++col) {
        if (!CellEditable(currentRow_, col))
            continue;
        // The preceding write may have left the program's own values in the record, so each cell
        // starts from the restored one.
        RestoreRecord(restored);
        CellWrite(currentRow_, col, given.data());
        const void* record = GetRowPtr(currentRow_);
        // A record that no longer equals the restored one was changed by the program; it becomes
        // what the next cells are compared with.
        if (record != nullptr && rowLength_ > 0 &&
            std::memcmp(record, restored.data(), static_cast<std::size_t>(rowLength_)) != 0)
            CopyRecord(given);
    }
}

// With gridField a row has no undo of its own, so the field's is used. Otherwise the order
// matters: the record goes back first, then the other two copies are taken from it.
void TKvEditGrid::CancelRow() {
    if (EditType == gridField) {
        CancelField();
    } else {
        if (currentRow_ < 0)
            return;
        RestoreRecord(rowOriginal_);
        CopyRecord(fieldOriginal_);
        CopyRecord(editRow_);
        ReleaseCellEditors();
        MoveCell(mkReenter);
        RepaintRow(currentRow_);
        // The program undoes what it holds of the row, a stored row as a new one: cell by cell the
        // row's values could pass through states its rules refuse.
        DoCancelRow(currentRow_);
    }
    // The property sheet shows the row's values as they are again.
    SendPropSheetCommand(10, 0);
    SendPropSheetCommand(10, ToParam<QWidget>(this));
}

// ---- the move engine --------------------------------------------------------------------------

// 1 with the target of a searching move, 0 when there is none.
int TKvEditGrid::SearchTarget(int kind, int row, int col, int& targetRow, int& targetCol) {
    // Bit 2 lets a sideways move go on into the next row and bit 4 lets a move wrap round the
    // ends. A strategy of 3 thus visits editable cells, goes on to the next row and stops at the
    // last one.
    const bool nl = (visitStrategi_ & 2) != 0;
    const bool rs = (visitStrategi_ & 4) != 0;
    const int rows = DataRows();
    const int lastCol = ColCount() - 1;
    int r = row;
    int c = col;
    switch (kind) {
    case mkRight:
    case mkLeft: {
        const int step = kind == mkRight ? 1 : -1;
        // The guard bounds the search to one round of all cells, so it ends even when Visits
        // refuses each of them.
        for (int guard = 0; guard <= rows * (lastCol + 1); ++guard) {
            c += step;
            // With 3 rows and 5 columns, right from (0, 4) gives (1, 0), and right from (2, 4)
            // gives (0, 0) if wrapping is on and no target if not.
            if (c > lastCol || c < 0) {
                if (!nl)
                    return 0;
                r += step;
                c = step > 0 ? 0 : lastCol;
                if (r >= rows || r < 0) {
                    if (!rs)
                        return 0;
                    r = step > 0 ? 0 : rows - 1;
                }
            }
            // Back at the start: no other cell takes the move.
            if (r == row && c == col)
                return 0;
            if (Visits(r, c)) {
                targetRow = r;
                targetCol = c;
                return 1;
            }
        }
        return 0;
    }
    case mkUp:
    case mkDown: {
        const int step = kind == mkDown ? 1 : -1;
        for (int guard = 0; guard <= rows; ++guard) {
            r += step;
            if (r >= rows || r < 0) {
                if (!rs)
                    return 0;
                r = step > 0 ? 0 : rows - 1;
            }
            // The column is kept, so coming round to the starting row means that no other row will
            // do.
            if (r == row)
                return 0;
            if (Visits(r, c)) {
                targetRow = r;
                targetCol = c;
                return 1;
            }
        }
        return 0;
    }
    case mkPageUp:
    case mkPageDown: {
        const int step = kind == mkPageDown ? 1 : -1;
        const int page = std::max(1, VisibleRowCount() - ResultRows());
        // Tries a full page first and then shorter steps. From row 3 of 10 with a page of 8, rows
        // 11 and 10 do not exist and row 9 is tried next, so paging stops at the end instead of
        // failing.
        for (int k = page; k >= 1; --k) {
            const int candidate = row + step * k;
            if (candidate >= 0 && candidate < rows && Visits(candidate, c)) {
                targetRow = candidate;
                targetCol = c;
                return 1;
            }
        }
        return 0;
    }
    case mkHome:
        // Starts from the row's edge and not from the current cell, so the target may be the cell
        // the grid already stands in.
        for (int k = 0; k <= lastCol; ++k)
            if (Visits(r, k)) {
                targetRow = r;
                targetCol = k;
                return 1;
            }
        return 0;
    case mkEnd:
        for (int k = lastCol; k >= 0; --k)
            if (Visits(r, k)) {
                targetRow = r;
                targetCol = k;
                return 1;
            }
        return 0;
    default:
        return 0;
    }
}

// Turns a kind of move into a target for SetEdit. The answer is 1 when SetEdit was not refused,
// and 0 when there was no target, a refusal or no rows.
int TKvEditGrid::MoveCell(int kind, int row, int col) {
    // Without rows any kind of move closes the position, and no acceptance is asked because no
    // record is left to write to.
    if (DataRows() == 0) {
        const ScopedValue<int> nesting(selfCloseNesting_, selfCloseNesting_ + 1);
        SetEdit(-1, -1, false, false);
        return 0;
    }
    // Both become Home or End in the first or last row, so they too stop at a cell the strategy
    // visits.
    if (kind == mkCtrlHome) {
        if (currentRow_ == 0 && currentCol_ == 0)
            return 0;
        kind = mkHome;
        row = 0;
    } else if (kind == mkCtrlEnd) {
        if (currentRow_ == DataRows() - 1 && currentCol_ == ColCount() - 1)
            return 0;
        kind = mkEnd;
        row = DataRows() - 1;
    }
    // The range test rests on the values from mkRight to mkPageDown; a kind added between them
    // would be searched as well.
    const bool searching = (kind >= mkRight && kind <= mkPageDown) || kind == mkHome || kind == mkEnd;
    if (searching) {
        // A row or column given by the caller replaces the current one as the start; Ctrl+Home
        // gives its row this way.
        const int fromRow = row >= 0 ? row : currentRow_;
        const int fromCol = col >= 0 ? col : currentCol_;
        if (fromRow < 0 || fromCol < 0)
            return 0;
        int targetRow = -1;
        int targetCol = -1;
        // Searched before the field is accepted, so a key that leads nowhere leaves the typed text
        // open.
        if (SearchTarget(kind, fromRow, fromCol, targetRow, targetCol) == 0)
            return 0;
        if (!AcceptEditField())
            return 0;
        if (kind == mkRight || kind == mkLeft) {
            // Continue the same move past omitted cells; a row of nothing but omitted cells stays put.
            for (int guard = DataRows() * ColCount();
                 guard > 0 && (kind == mkRight ? CellOmitted(targetRow, targetCol)
                                               : CellLeftOmitted(targetRow, targetCol));
                 --guard) {
                // The target is both the start, passed by value, and the result. Coming back to
                // the starting cell ends the move, though the field has been accepted by then.
                if (SearchTarget(kind, targetRow, targetCol, targetRow, targetCol) == 0 ||
                    (targetRow == fromRow && targetCol == fromCol))
                    return 0;
            }
        }
        // The field was accepted above, so SetEdit must not ask the program a second time. A
        // change of row still stores the row there, since StoreRow does not look at this flag.
        const ScopedValue<bool> accepting(acceptEnabled_, false);
        return SetEdit(targetRow, targetCol, true, true) ? 1 : 0;
    }
    switch (kind) {
    case mkClose:
    case mkCloseNoAccept: {
        const ScopedValue<int> nesting(selfCloseNesting_, selfCloseNesting_ + 1);
        // mkClose accepts field and row first and can be refused; mkCloseNoAccept drops what was
        // typed.
        return SetEdit(-1, -1, kind == mkClose, false) ? 1 : 0;
    }
    case mkGoto:
    case mkGotoNoScroll: {
        // When just editable cells are visited, a target that is not editable is replaced: by the
        // current column in the wanted row if it can be edited, else by the row's first editable
        // cell. A row with none is not entered.
        if ((visitStrategi_ & 1) != 0 && !CellEditable(row, col)) {
            if (currentCol_ >= 0 && CellEditable(row, currentCol_)) {
                AcceptEditField();
                col = currentCol_;
            } else {
                int first = -1;
                for (int k = 0; k < ColCount() && first < 0; ++k)
                    if (CellEditable(row, k))
                        first = k;
                if (first < 0)
                    return 0;
                col = first;
            }
        }
        // This kind leaves the acceptance of the field to SetEdit, while mkGoto asks for it here
        // and then switches it off.
        if (kind == mkGotoNoScroll)
            return SetEdit(row, col, true, false) ? 1 : 0;
        if (!AcceptEditField())
            return 0;
        const ScopedValue<bool> accepting(acceptEnabled_, false);
        return SetEdit(row, col, true, true) ? 1 : 0;
    }
    case mkRefocus:
        // Stays in the same cell, so nothing is accepted; unlike mkReenter below it also scrolls
        // the cell into view.
        return SetEdit(currentRow_, currentCol_, true, true) ? 1 : 0;
    case mkReenter:
        return SetEdit(currentRow_, currentCol_, true, false) ? 1 : 0;
    default:
        return 0;
    }
}

// ---- clicks, keys, wheel, messages ------------------------------------------------------------

void TKvEditGrid::CellClick(bool right, int x, int y) {
    int col = -1;
    int row = -1;
    // The cell is taken from the picture as it was clicked, before the base handles the click.
    MouseToCell(x, y, col, row);
    inClick_ = true;
    TKvBaseGrid::CellClick(right, x, y);
    inClick_ = false;
    if (Dragging() || DataRows() == 0)
        return;
    if (row < 0) {
        // A click below the rows goes to the first cell; one beside the titles does nothing.
        if (y >= TitleRows() * RowHeight())
            MoveCell(mkGoto, 0, 0);
        return;
    }
    // Rows from MouseToCell include the titles, hence the subtraction below. Titles and result
    // rows cannot become current.
    if (row >= TitleRows() && row < TopRow() + VisibleRowCount() - ResultRows()) {
        const int oldRow = currentRow_;
        const int oldCol = currentCol_;
        MoveCell(mkGoto, row - TitleRows(), col);
        // The editor is activated when a left click really moved to the clicked cell, not when the
        // move was refused or sent to another cell.
        if (!right && (currentRow_ != oldRow || currentCol_ != oldCol) && currentRow_ == row - TitleRows() &&
            currentCol_ == col && CellEditable(currentRow_, currentCol_))
            Pool().ActivateEditor(currentRow_, currentCol_);
    }
}

void TKvEditGrid::Wheel(int delta) {
    // One step is 120 units: -240 gives two moves down, and 60 gives none and is not carried over.
    const int steps = std::abs(delta) / 120;
    for (int i = 0; i < steps; ++i)
        MoveCell(delta > 0 ? mkUp : mkDown);
}

void TKvEditGrid::wheelEvent(QWheelEvent* event) {
    Wheel(event->angleDelta().y());
    // Accepted even when no move came of it, so the wheel does not go on to scroll the parent.
    event->accept();
}

void TKvEditGrid::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    int kind = 0;
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Enter on the keypad moves; the main Return key leaves kind at 0 and goes to the base.
        if (event->modifiers().testFlag(Qt::KeypadModifier))
            kind = shift ? mkLeft : mkRight;
        break;
    case Qt::Key_PageUp:
        kind = mkPageUp;
        break;
    case Qt::Key_PageDown:
        kind = mkPageDown;
        break;
    case Qt::Key_Home:
        kind = ctrl ? mkCtrlHome : mkHome;
        break;
    case Qt::Key_End:
        kind = ctrl ? mkCtrlEnd : mkEnd;
        break;
    case Qt::Key_Left:
        kind = mkLeft;
        break;
    case Qt::Key_Right:
        kind = mkRight;
        break;
    case Qt::Key_Up:
        kind = mkUp;
        break;
    case Qt::Key_Down:
        kind = mkDown;
        break;
    case Qt::Key_F10:
        if (shift) {
            PopupAtCurrentCell();
            MoveCell(mkRefocus);
            return;
        }
        break;
    default:
        break;
    }
    if (kind == 0) {
        TKvBaseGrid::keyPressEvent(event);
        return;
    }
    MoveCell(kind);
    // Also runs after a move that found no target or was refused, so the current cell is in view
    // with its editor open.
    MoveCell(mkRefocus);
}

// Shift+F10: the grid's menu at the centre of the current cell, then a right click there.
void TKvEditGrid::PopupAtCurrentCell() {
    if (currentRow_ < 0 || currentCol_ < 0)
        return;
    const QPoint centre = CellRect(currentCol_, currentRow_ + TitleRows()).center();
    if (TKvPopupMenu* menu = PopupMenu()) {
        menu->SetPopupComponent(this);
        menu->Popup(mapToGlobal(centre));
    }
    // Comes after the menu call and also without a menu, so the right click reaches CellClick
    // either way.
    CellClick(true, centre.x(), centre.y());
}

void TKvEditGrid::CutField() {
    if (currentRow_ >= 0 && currentCol_ >= 0 && CellEditable(currentRow_, currentCol_))
        if (QWidget* editor = CurrentEditor())
            InvokeEditCommand(editor, "cut", Qt::DirectConnection);
}

void TKvEditGrid::PasteField() {
    if (currentRow_ >= 0 && currentCol_ >= 0 && CellEditable(currentRow_, currentCol_))
        if (QWidget* editor = CurrentEditor())
            InvokeEditCommand(editor, "paste", Qt::DirectConnection);
}

void TKvEditGrid::CopyField() {
    if (currentRow_ < 0 || currentCol_ < 0)
        return;
    if (CellEditable(currentRow_, currentCol_)) {
        // In a line editor the selected text is copied; for other cells the whole shown text goes
        // to the clipboard.
        if (auto* edit = qobject_cast<QLineEdit*>(CurrentEditor())) {
            edit->copy();
            return;
        }
    }
    bool symbolFont = false;
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(CellText(currentRow_, currentCol_, symbolFont)));
}

KvParam TKvEditGrid::Perform(int msg, KvParam wParam, KvParam lParam) {
    // The message carries no key state, so Ctrl is read from the keyboard for the Home and End
    // cases.
    const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    switch (msg) {
    case KV_GRIDLEFT:
        return MoveCell(mkLeft);
    case KV_GRIDUP:
        return MoveCell(mkUp);
    case KV_GRIDRIGHT:
        return MoveCell(mkRight);
    case KV_GRIDDOWN:
        return MoveCell(mkDown);
    case KV_GRIDPAGEUP:
        return MoveCell(mkPageUp);
    case KV_GRIDPAGEDOWN:
        return MoveCell(mkPageDown);
    case KV_GRIDHOME:
        return MoveCell(ctrl ? mkCtrlHome : mkHome);
    case KV_GRIDEND:
        return MoveCell(ctrl ? mkCtrlEnd : mkEnd);
    case KV_GRIDGOTOCELL:
        // While a dialog has locked the grid, a request to go to a cell is dropped.
        if (!editorsEnabled_)
            return 0;
        // Row and column are packed as row * 256 + column: 773 is row 3, column 5. Columns above
        // 255 do not fit.
        return MoveCell(mkGoto, static_cast<int>(lParam / 256), static_cast<int>(lParam % 256));
    case KV_GRIDESCAPE:
        // Escape undoes the cell; a second one the whole row, so that a row the program refused
        // can be given up with the keys as with the undo command.
        if (cellEscaped_ && EditType != gridField) {
            cellEscaped_ = false;
            CancelRow();
        } else {
            CancelField();
            // Set after CancelField, so that a change reported during the undo cannot clear it.
            cellEscaped_ = true;
        }
        return 0;
    case KV_GRIDMODALPOPUP: {
        const int row = static_cast<int>(lParam / 256);
        const int col = static_cast<int>(lParam % 256);
        QRect rect;
        // Taking off the grid's origin turns the rectangle into the grid's coordinates: origin
        // (40, 60) and editor (100, 90) give (60, 30). With no editor the rectangle stays empty.
        if (QWidget* editor = Pool().EditorAt(row, col))
            rect = Pool().EditorRect(row, col).translated(-mapTo(editor->parentWidget(), QPoint(0, 0)));
        CellModalPopup(row, col, rect);
        MoveCell(mkRefocus);
        // Looked up again, because the dialog and the refocus may have changed which editor the
        // cell has.
        if (QWidget* editor = Pool().EditorAt(row, col))
            editor->update();
        return 0;
    }
    case KV_GRIDCURRENTEDITOR:
        return reinterpret_cast<KvParam>(CurrentEditor());
    case KV_GRIDCELLMODIFIED:
        // Typing after an Escape starts afresh: the next Escape undoes the cell, not the row.
        cellEscaped_ = false;
        return 0;
    case KV_GRIDACCEPTCELL:
        // 1 when the cell was accepted (the editors post it and ignore the answer; Tab asks).
        if (!AcceptEditField())
            return 0;
        InvalidateDataCell(currentRow_, currentCol_);
        // The form can keep the property sheet from being told by answering non-zero; a grid
        // without a form tells it.
        if (QWidget* form = OwnerForm(this); form == nullptr || CPerform(form, KV_IGNOREPROPSHEET) == 0)
            SendPropSheetCommand(12, ToParam<QWidget>(this));
        return 1;
    case KV_GRIDCURRENTCELL:
        return wParam == 0 ? currentRow_ : currentCol_;
    case KV_GRIDWHEEL:
        // The step is the signed high word: 0xFF88 becomes -120, one move down.
        Wheel(static_cast<std::int16_t>((wParam >> 16) & 0xFFFF));
        return 1;
    case KV_CANUNDO:
        return 1;
    case KV_GRIDRELAYOUT:
        // A form that is not active skips the new layout, and the open editor is left untouched.
        if (QWidget* form = OwnerForm(this); form != nullptr && CPerform(form, KV_ISFORMACTIVE) == 0)
            return 0;
        // The typed text is put aside before the layout changes and goes back last, after SetEdit
        // has placed the editor in the new layout.
        Pool().SaveValue(currentRow_, currentCol_);
        TKvBaseGrid::Perform(msg, wParam, lParam);
        SetEdit(currentRow_, currentCol_, true, true);
        Pool().RestoreValue(currentRow_, currentCol_);
        return 0;
    case KV_DIALOGLOCK:
        // Switched off before the release, so that a request to go to a cell cannot open an editor
        // again meanwhile.
        editorsEnabled_ = false;
        ReleaseCellEditors();
        return 0;
    case KV_DIALOGUNLOCK:
        // The editor returns before requests are let in again, so one that arrives during the
        // refocus is still dropped.
        MoveCell(mkRefocus);
        editorsEnabled_ = true;
        return 0;
    case KV_VISIBLECHANGED:
        if (Started()) {
            // A hidden grid closes its cell with acceptance. Shown again, it opens the first cell
            // if it has no position, and otherwise keeps the one it has.
            if (!isVisible())
                MoveCell(mkClose);
            else if (currentRow_ < 0 && currentCol_ < 0)
                MoveCell(mkGoto, 0, 0);
        }
        return 0;
    default:
        return TKvBaseGrid::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
