// The edit grid: a current cell with a pooled editor laid over it, one move engine for every
// key, click and editor message, acceptance of each field and (line mode) each row, and undo of
// a field or a row from copies of the row record.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QPointer>

#include "framework/grids/kv_base_grid.h"

namespace kv {

// Which cells the moves stop at: bit 0 only editable cells, bit 1 on to the next or previous
// row at a row's end, bit 2 round from the last row to the first and back.
enum TKvEditGridVisitStrategi : std::uint8_t {
    vsAll,
    vsEdit,
    vsNL,
    vsEdit_NL,
    vsRS,
    vsEdit_RS,
    vsNL_RS,
    vsEdit_NL_RS
};

// The editor side of a cell: its edit-type letter, format and the field in the row record.
struct TKvEditField {
    char EditType = ' ';
    int Precision = 0;
    int Decimals = 0;
    bool ThousandSep = false;
    void* Value = nullptr;
};

class TKvEditGrid : public TKvBaseGrid {
    Q_OBJECT

public:
    // The moves of MoveCell.
    enum MoveKind : int {
        mkRight = 1,
        mkLeft = 2,
        mkUp = 3,
        mkDown = 4,
        mkPageUp = 5,
        mkPageDown = 6,
        mkClose = 7,
        mkCloseNoAccept = 8,
        mkGoto = 9,
        mkGotoNoScroll = 10,
        mkRefocus = 11,
        mkReenter = 12,
        mkHome = 13,
        mkEnd = 14,
        mkCtrlHome = 15,
        mkCtrlEnd = 16
    };

    explicit TKvEditGrid(QWidget* parent = nullptr);

    std::function<void(QObject* sender)> OnNewEditField;
    // The current row was just inserted and is not yet accepted.
    bool NewRow = false;

    TKvEditGridVisitStrategi VisitStrategi() const { return visitStrategi_; }
    void SetVisitStrategi(TKvEditGridVisitStrategi value) { visitStrategi_ = value; }

    // Copies len bytes of a row record; a nil pointer is the error box and a silent abort.
    virtual void EditMove(const void* src, void* dst, int len);
    virtual void DoNewEditRow(int /*row*/) {}
    virtual void DoCancelRow(int row) = 0;
    virtual void DoEnterEmptyLine() = 0;
    virtual bool RowEditAllowed(int /*row*/) { return true; }
    virtual bool CellEditAllowed(int row, int col) = 0;
    virtual void CellEditFieldType(int row, int col, TKvEditField& field) = 0;
    // The program may change the editor's rectangle.
    virtual void CellSetEditField(int /*row*/, int /*col*/, QRect& /*rect*/) {}
    virtual void* GetRowPtr(int /*row*/) { return nullptr; }
    // Opens the program's modal dialog for the cell; rect is the editor's, in grid coordinates.
    virtual void CellModalPopup(int row, int col, const QRect& rect) = 0;
    virtual bool AcceptRowValue(int /*row*/, const void* /*oldRow*/) { return true; }
    // A Right move (CellOmitted) or Left move (CellLeftOmitted) passes over such a cell.
    virtual bool CellOmitted(int /*row*/, int /*col*/) { return false; }
    virtual bool CellLeftOmitted(int /*row*/, int /*col*/) { return false; }
    // Deletes the current row's record; true when one was deleted. This grid keeps no records of
    // its own, so here nothing is deleted and the row, its editor and what was typed stay.
    virtual bool DeleteCurrentRow() { return false; }
    // Remembers the row to go to once the grid is started.
    virtual void SetPendingRow(int row) { pendingRow_ = row; }

    void Loaded() override;
    bool AcceptEditField() override;
    void ResetPosition() override;
    void RebuildDisplay() override;
    void CellClick(bool right, int x, int y) override;
    void RecalcLayout() override;
    void SetShowNormSymbols(bool value) override;
    void SetShowUnits(bool value) override;
    void Reload() override;
    int CurrentRow() override { return currentRow_; }
    int CurrentCol() override { return currentCol_; }
    void ReloadEditField() override;
    bool CellEditable(int row, int col) override;
    void BeforeScroll() override;
    void AfterScroll() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    void SetRowLength(int length);
    int RowLength() const { return rowLength_; }
    // The current row as it was when it was entered.
    const void* RowOriginalData() const { return rowOriginal_.data(); }
    // Set while StoreRow asks for row acceptance.
    bool StoringRow() const { return storingRow_; }
    // The row a move in progress goes to; row acceptance may change it.
    int PendingMoveRow() const { return pendingMoveRow_; }
    void SetPendingMoveRow(int row) { pendingMoveRow_ = row; }
    // Above 0 while the grid closes its own editor.
    int SelfCloseNesting() const { return selfCloseNesting_; }
    // For the current row: reopens the editor (without scrolling), reloading it from the record.
    void RefreshCell(int row, int col);
    void ReloadRow(int row);
    // Hands the edit copy to CellWrite for another column of the current row, or always with force.
    bool WriteCellFromCopy(int row, int col, bool force);
    // Undo of the current cell: the record as it was when the cell was entered, and the program
    // given it back wherever it was given another value since.
    void CancelField();
    // Undo of the current row: the record as it was when the row was entered, and DoCancelRow.
    void CancelRow();
    bool RowModified();
    bool StoreRow();
    int MoveCell(int kind, int row = -1, int col = -1);
    bool SetEdit(int row, int col, bool write, bool scroll);
    void SetCurrentRow(int row);
    void SetCurrentCol(int col);
    int PendingRow() const { return pendingRow_; }
    int PendingCol() const { return pendingCol_; }
    // Around a change of layout: the typed value and the cell survive, the row stays as entered.
    void SuspendEditor(int& row, int& col);
    void ResumeEditor(int row, int col);
    bool EditorsEnabled() const { return editorsEnabled_; }
    // The current cell's display text on the clipboard, or the editor's copy of its selection.
    void CopyField();
    QWidget* CurrentEditor();
    // Cut and paste reach the editor of an editable current cell only.
    void CutField();
    void PasteField();

public slots:
    // The edit commands of the framework's menus and shortcuts (Ctrl+Z undoes the cell).
    void copy() { CopyField(); }
    void cut() { CutField(); }
    void paste() { PasteField(); }
    void undo() { CancelField(); }

protected:
    void RaiseSelfClose() { ++selfCloseNesting_; }
    void LowerSelfClose() { --selfCloseNesting_; }
    void ClearPendingCol() { pendingCol_ = -1; }
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The editors lie on the form, not inside the grid: the open one goes and comes back with
    // the grid (a page switched away hides the grid, not the form's children).
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool Visits(int row, int col);
    bool IsEmptyLine(int row);
    int SearchTarget(int kind, int row, int col, int& targetRow, int& targetCol);
    void ShowEditor();
    void PlaceEditor(QWidget* editor);
    void ScrollCellIntoView(int row, int col);
    void CopyRecord(std::vector<char>& into);
    void RestoreRecord(const std::vector<char>& from);
    // The current record made restored again, and the program given each cell of it that
    // differs from what it was given.
    void WriteBackRestored(const std::vector<char>& restored);
    void Wheel(int delta);
    void PopupAtCurrentCell();

    QPointer<QWidget> editorHiddenWithGrid_;
    TKvEditGridVisitStrategi visitStrategi_ = vsAll;
    int currentRow_ = -1;
    int currentCol_ = -1;
    int pendingMoveRow_ = -1;
    int pendingRow_ = -1;
    int pendingCol_ = -1;
    bool editorSuspended_ = false;
    bool editorsEnabled_ = true;
    int lastNotifiedRow_ = -2;
    // The last Escape undid the cell and nothing was typed since: the next one undoes the row.
    bool cellEscaped_ = false;
    int lastNotifiedCol_ = -2;
    int rowLength_ = 0;
    std::vector<char> editRow_;
    std::vector<char> fieldOriginal_;
    std::vector<char> rowOriginal_;
    bool acceptEnabled_ = true;
    bool inSetEdit_ = false;
    bool inClick_ = false;
    bool showingEditor_ = false;
    bool scrollIntoView_ = false;
    int selfCloseNesting_ = 0;
    bool storingRow_ = false;
};

} // namespace kv
