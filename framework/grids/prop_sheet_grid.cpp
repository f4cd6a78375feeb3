// The property-sheet grid.
#include "framework/grids/prop_sheet_grid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <exception>

#include "framework/controls/clipboard_shortcuts.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/kv_symbols.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/trace_hook.h"
#include "framework/controls/virtual_keys.h"
#include "framework/core/translate.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_pool.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Shows a list of properties as two columns, title and value, and keeps at most one field open for
// editing. Keys, clicks and messages end in SetEditField(), which has the old field written, gives
// its editor back to the pool, and then makes, places and fills the editor of the new row. The
// program supplies titles, values, editor types and limits through events, and it stores what was
// typed; the sheet holds no values but the open field's undo value. currentRow_ counts data rows
// from 0 and is -1 when nothing is open, while the base grid's rows include the title rows, so
// TitleRows() is added or subtracted wherever the two meet.
const QColor Silver(192, 192, 192);
const QColor Grey(128, 128, 128);

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TKvPropertySheet::TKvPropertySheet(QWidget* parent) : TKvGrid(parent) {
    // Column 0 is taken as the title and column 1 as the value throughout this class, so the two
    // must not change places.
    ColMovingAllowed = false;
    // The sheet does not wait for its form's start message.
    Startup();
}

TKvPropertySheet::~TKvPropertySheet() = default;

void TKvPropertySheet::Loaded() {
    // The sheet's window may load after its rows were given (a sheet not shown yet).
    const int rows = DataRows();
    TKvGrid::Loaded();
    // The row count is read before the base class loads and the dimensions are set, and is put
    // back afterwards; read later, the rows given earlier could be lost.
    Dimensions(1, 0, 1, 1);
    if (rows > 0)
        SetRowCount(rows);
}

// ---- geometry ---------------------------------------------------------------------------------

int TKvPropertySheet::ColWidth(int col) {
    // The title's share is kept in thousandths of the width left beside the scroll bar. With 400
    // pixels left and a share of 400 the title gets 160 and the value 400 - 160 - 2 = 238. Any
    // other column has width 0.
    const int w = width() - (VertBarShown() && VertBar() != nullptr ? VertBar()->width() : 0);
    const int title = w * TitleWidthPermille / 1000;
    if (col == 0)
        return title;
    if (col == 1)
        return w - title - 2;
    return 0;
}

// The reverse of ColWidth(): 160 of 400 pixels is stored as 400. Both divisions cut off, so 133 of
// 400 is stored as 332 and read back as 132. The value column stores nothing, since it takes what
// the title leaves, and a width of 0 or less is skipped to avoid dividing by it.
void TKvPropertySheet::StoreColWidth(int col, int width) {
    const int w = this->width() - (VertBarShown() && VertBar() != nullptr ? VertBar()->width() : 0);
    if (col == 0 && w > 0)
        TitleWidthPermille = width * 1000 / w;
}

void TKvPropertySheet::ColumnResized(int col, int width) {
    StoreColWidth(col, width);
    RecalcLayout();
}

// The base class goes first, because PlaceEditor() reads the cell's new rectangle.
void TKvPropertySheet::RecalcLayout() {
    TKvGrid::RecalcLayout();
    PlaceEditor();
}

// Each column is a span of its own, so the two titles are never joined under one box.
bool TKvPropertySheet::SuperCaptionSpan(int& first, int& last, int col) {
    first = col;
    last = col;
    return true;
}

// With count 3 an open field on row 3 is dropped without being written, while one on row 2 stays
// open and is placed again by RecalcLayout().
void TKvPropertySheet::SetRowCount(int count) {
    // A field on a row that is gone cannot be written back.
    if (currentRow_ >= count)
        DiscardEditField();
    TKvGrid::SetRowCount(count);
    RecalcLayout();
}

// Counts whole rows in the full height, title included; the lower bound of 1 keeps a row height of
// 0 from dividing by zero.
int TKvPropertySheet::RowsPerPage() const {
    return height() / std::max(1, RowHeight());
}

// ---- the open field ---------------------------------------------------------------------------

void TKvPropertySheet::InvalidateAround(int row) {
    if (row < 0)
        return;
    // The frame of the current row is partly drawn in the rows above and below it (see
    // PaintCurrentRowFrame()), so all three are repainted. For row 0 the lower bound keeps the
    // title rows out.
    InvalidateRows(std::max(TitleRows(), row + TitleRows() - 1), row + TitleRows() + 1);
}

// Makes a cell the current one and returns false only when the program refuses the old value; the
// old field is then still open and current. Asking for the cell that is already current does
// nothing, so typed text survives. A negative row or column closes the field. With writeFirst
// false a changed value is first put back to the undo value.
bool TKvPropertySheet::SetEditField(int row, int col, bool writeFirst) {
    if (row == currentRow_ && col == currentCol_)
        return true;
    InvalidateAround(currentRow_);
    if (editor_) {
        if (writeFirst) {
            if (!DoWriteField(editor_, currentRow_))
                return false;
        } else if (EditorValue(editor_) != undoValue_) {
            // The program hears of the value the field had before.
            UndoEditor();
            DoWriteField(editor_, currentRow_);
        }
        FreeEditor();
    }
    currentRow_ = -1;
    currentCol_ = col;
    currentDtp_ = ' ';
    // Closing ends here, before the focus is set: focus arriving at a sheet without a current row
    // makes focusInEvent() open a field.
    if (row < 0 || col < 0) {
        currentCol_ = -1;
        return true;
    }
    InvalidateAround(row);
    // Set before CreateEditor(), because the pool asks for limits while it makes the editor and
    // EditorLimits() passes currentRow_ on to the program. Column 0 gets no editor, only the
    // dotted frame.
    currentRow_ = row;
    if (col == 1)
        CreateEditor(row);
    // The row is scrolled into view.
    const int gridRow = row + TitleRows();
    // A row above the view becomes the top row, and a row below it the last one shown. With one
    // title row and 10 rows shown, row 12 is grid row 13; the top becomes 12 - 10 + 2 = 4, and
    // grid rows 4 to 13 are in view.
    const int shown = std::max(1, VisibleRowCount());
    if (gridRow < TopRow())
        SetTopRow(gridRow);
    else if (gridRow >= TopRow() + shown)
        SetTopRow(row - shown + 2);
    if (editor_) {
        PlaceEditor();
        DoInitField(editor_, row);
        // Read back after the program has filled the editor, so that a later difference from it
        // means the user has typed.
        undoValue_ = EditorValue(editor_);
    }
    // The sheet takes the focus first, and the editor gets it only if the sheet really has it or
    // passes it on in focusInEvent().
    CSetFocus(this, true);
    if (editor_ && editor_->isVisible() && hasFocus())
        editor_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Asks the program for the type letter and two numbers and gets a matching editor from the pool.
// editor_ stays null for an unknown letter, for 'B' with a first number other than 0 or 1, and for
// 'C' outside 0 to 255; the row is then current without an editor.
void TKvPropertySheet::CreateEditor(int row) {
    char dtp = ' ';
    int tp1 = 0;
    int tp2 = 0;
    DoGetEditInfo(row, dtp, tp1, tp2);
    currentDtp_ = dtp;
    // The pool makes the editor of the letter on the sheet's form, tells it the sheet, the row and
    // the value column, presets its limits from the precision (10^tp1 - 1, clamped to a field's
    // range; a spin editor +-10^tp2 by tp2) and asks the sheet for the program's (KV_GRIDLIMITS).
    int precision = tp1;
    int decimals = tp2;
    switch (dtp) {
    case 'B':
        if (tp1 != 0 && tp1 != 1)
            return;
        decimals = 0;
        break;
    case 'C':
        if (tp1 < 0 || tp1 > 255)
            return;
        break;
    case 'D':
        decimals = 0;
        break;
    case 'I':
    case 'N':
    case 'R':
    case 'U':
    case 'P':
    case 'S':
    case 'T':
        break;
    case 'L':
        precision = 0;
        break;
    default:
        return;
    }
    editor_ = Pool().GetControl(dtp, true, nullptr, 1, row, false, decimals, precision);
    // The editor is told the sheet's scale after it is made and before SetEditField() places it.
    if (editor_)
        CPerform(editor_, KV_SCALED, ScalePercent());
}

// Lays the editor over the value cell of the current row, or parks it when that cell is out of
// view.
void TKvPropertySheet::PlaceEditor() {
    if (!editor_ || currentRow_ < 0)
        return;
    const QRect cell = CellRect(1, currentRow_ + TitleRows());
    QWidget* form = editor_->parentWidget();
    if (cell.isEmpty() || form == nullptr) {
        HideEditor();
        return;
    }
    // The editor is a child of the form, not of the sheet, so the cell's place is converted to the
    // form's coordinates. It starts 2 pixels above the cell and is 3 taller: a cell at y 40 with
    // height 18 gets an editor at y 38 with height 21, ending one pixel below the cell.
    const QPoint topLeft = mapTo(form, QPoint(cell.left(), cell.top() - 2));
    const QRect target(topLeft, QSize(cell.width(), cell.height() + 3));
    if (editor_->geometry() != target)
        editor_->setGeometry(target);
    editor_->raise();
    editor_->show();
}

// Moved out of sight rather than hidden, so that it keeps the focus.
void TKvPropertySheet::HideEditor() {
    // An editor at ParkedLeft still counts as visible to Qt, so focusInEvent() also compares x()
    // with ParkedLeft to tell a parked editor from a placed one.
    if (editor_ && editor_->x() > ParkedLeft)
        editor_->move(ParkedLeft, ParkedLeft);
}

void TKvPropertySheet::FreeEditor() {
    if (!editor_)
        return;
    QPointer<QWidget> editor = editor_;
    // Cleared before the focus moves: setFocus() below can run focusInEvent() at once, which would
    // hand the focus straight back to an editor still held here.
    editor_ = nullptr;
    undoValue_ = QVariant();
    // The sheet keeps the focus the editor had (a freed editor holding it would wait, out of
    // sight, for the keys).
    if (editor->hasFocus() && isVisible()) {
        // Keeps focusInEvent() from opening a new field while this one is being closed.
        keepingFocus_ = true;
        setFocus(Qt::OtherFocusReason);
        keepingFocus_ = false;
    }
    // The editor came from the pool and is given back to it, not deleted here.
    Pool().Release(-1, -1);
}

// Closes the field without DoWriteField(), so typed text is lost. The repaint is asked for first,
// while currentRow_ still tells which rows carry the frame.
void TKvPropertySheet::DiscardEditField() {
    InvalidateAround(currentRow_);
    FreeEditor();
    currentRow_ = -1;
    currentCol_ = -1;
    currentDtp_ = ' ';
}

// Changes the editor alone; the program isn't told, and the field stays open.
void TKvPropertySheet::UndoEditor() {
    SetEditorValue(editor_, undoValue_);
}

// Hands the value to the program and leaves the field open whatever the answer is, unlike
// SetEditField(), which stops on a refusal.
void TKvPropertySheet::WriteEditField() {
    if (editor_)
        DoWriteField(editor_, currentRow_);
}

// rowNo counts from 1, and -1 means the current row. With one title row, rowNo 3 is data row 2 and
// grid row 3. Other rows are just repainted, but the open field is filled again from the program,
// which replaces typed text and sets a new undo value.
void TKvPropertySheet::RefreshRow(int rowNo) {
    if (rowNo != -1 && rowNo != currentRow_ + 1) {
        InvalidateCell(1, rowNo - 1 + TitleRows());
        return;
    }
    if (editor_) {
        DoInitField(editor_, currentRow_);
        undoValue_ = EditorValue(editor_);
    }
}

void TKvPropertySheet::ReloadValues() {
    InvalidateCol(1);
    if (!editor_)
        return;
    char dtp = ' ';
    int tp1 = 0;
    int tp2 = 0;
    DoGetEditInfo(currentRow_, dtp, tp1, tp2);
    // The program may now want another type for this row, and the open editor can't show it, so
    // the field is closed unwritten. With the same letter the editor is kept and filled again.
    if (dtp != currentDtp_) {
        DiscardEditField();
        return;
    }
    DoInitField(editor_, currentRow_);
    undoValue_ = EditorValue(editor_);
}

void TKvPropertySheet::SetFocus() {
    if (editor_ && editor_->isVisible() && CSetFocus(editor_, true))
        return;
    CSetFocus(this, true);
}

void TKvPropertySheet::focusInEvent(QFocusEvent* event) {
    TKvGrid::focusInEvent(event);
    if (editor_) {
        // A parked editor is not given the focus; the sheet keeps it and goes on receiving the
        // keys.
        if (editor_->isVisible() && editor_->x() > ParkedLeft)
            editor_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Tabbing into a sheet with nothing open starts at the first data row in view: with one title
    // row and a top row of 1, that is row 0.
    if (currentRow_ < 0 && DataRows() > 0 && !keepingFocus_)
        SetEditField(TopRow() - TitleRows(), 1, true);
}

// Answers the pool's request for limits. It comes while the editor is being made, before editor_
// is set, so the editor is taken from the argument. The current limits go to the program as
// starting values, and those it leaves alone are set back unchanged.
void TKvPropertySheet::EditorLimits(char letter, QWidget* editor) {
    if (auto* e = qobject_cast<TKvIntegerMax*>(editor); e != nullptr && (letter == 'I' || letter == 'N')) {
        std::int32_t absMax = e->KvAbsMax();
        std::int32_t absMin = e->KvAbsMin();
        std::int32_t normMax = e->KvNormMax();
        std::int32_t normMin = e->KvNormMin();
        DoGetMaxMin('N', editor, currentRow_, absMax, absMin, normMax, normMin);
        // The program has been asked before this point, so an error from its handler can't leave
        // the editor in the middle of a limit update.
        e->SetLimitUpdate(true);
        e->SetKvAbsMax(absMax);
        e->SetKvAbsMin(absMin);
        e->SetKvNormMax(normMax);
        e->SetKvNormMin(normMin);
        e->SetLimitUpdate(false);
    } else if (auto* r = qobject_cast<TKvReal*>(editor); r != nullptr && letter == 'R') {
        double absMax = r->KvAbsMax();
        double absMin = r->KvAbsMin();
        double normMax = r->KvNormMax();
        double normMin = r->KvNormMin();
        DoRealGetMaxMin('R', editor, currentRow_, absMax, absMin, normMax, normMin);
        r->SetLimitUpdate(true);
        r->SetKvAbsMax(absMax);
        r->SetKvAbsMin(absMin);
        r->SetKvNormMax(normMax);
        r->SetKvNormMin(normMin);
        r->SetLimitUpdate(false);
    } else if (auto* spin = qobject_cast<TKvGridSpinInteger*>(editor); spin != nullptr && letter == 'U') {
        // The spin editor's fields are passed by reference, so the program changes them directly
        // and no update bracket is used.
        DoSpinGetMaxMin('U', editor, currentRow_, spin->Step, spin->Max, spin->Min);
    }
}

void TKvPropertySheet::ModalPopupActivate() {
    if (!editor_ || editor_->parentWidget() == nullptr)
        return;
    // The editor's position is relative to the form; the event gets it relative to the sheet.
    const QRect inSheet(mapFrom(editor_->parentWidget(), editor_->pos()), editor_->size());
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** WMModalPopupActivate. FOnModalPopup, Unhandled App Exception: "},
                 OnModalPopup, currentRow_, inSheet);
}

// ---- guarded calls ----------------------------------------------------------------------------

void TKvPropertySheet::DoGetEditInfo(int row, char& dtp, int& tp1, int& tp2) {
    // Without a handler the letter stays blank, and CreateEditor() then makes no editor.
    dtp = ' ';
    if (!OnGetEditInfo)
        return;
    // Here the raised error carries the handler's own message, not the whole line.
    try {
        // A fatal error passes through as it is; caught first, it isn't traced and wrapped a
        // second time by the general case.
        OnGetEditInfo(row, dtp, tp1, tp2);
    } catch (const EKvFatalErr&) {
        throw;
    } catch (const std::exception& e) {
        Trace(ComponentPrefix(this) +
              "***** DoGetEditInfo. FOnGetEditInfo, Unhandled App Exception: " + e.what());
        throw EKvFatalErr(Format("Original error: %0:s", {std::string(e.what())}));
    }
}

void TKvPropertySheet::DoInitField(QWidget* editor, int row) {
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoInitField. FOnInitField, Unhandled App Exception: "},
                 OnInitField, editor, row);
}

void TKvPropertySheet::DoGetMaxMin(char fieldType, QWidget* field, int row, std::int32_t& absMax,
                                   std::int32_t& absMin, std::int32_t& normMax, std::int32_t& normMin) {
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoGetMaxMin. FOnGetMaxMin, Unhandled App Exception: "},
                 OnGetMaxMin, fieldType, field, row, absMax, absMin, normMax, normMin);
}

void TKvPropertySheet::DoRealGetMaxMin(char fieldType, QWidget* field, int row, double& absMax,
                                       double& absMin, double& normMax, double& normMin) {
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoRealGetMaxMin. FOnRealGetMaxMin, Unhandled App Exception: "},
                 OnRealGetMaxMin, fieldType, field, row, absMax, absMin, normMax, normMin);
}

void TKvPropertySheet::DoSpinGetMaxMin(char fieldType, QWidget* field, int row, std::int32_t& spin,
                                       std::int32_t& maxVal, std::int32_t& minVal) {
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoSpinGetMaxMin. FOnSpinGetMaxMin, Unhandled App Exception: "},
                 OnSpinGetMaxMin, fieldType, field, row, spin, maxVal, minVal);
}

bool TKvPropertySheet::DoWriteField(QWidget* editor, int row) {
    // Starts as true, so a handler that doesn't touch accept has accepted the value.
    bool accept = true;
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoWriteField. FOnWriteField, Unhandled App Exception: "},
                 OnWriteField, editor, row, accept);
    return accept;
}

// ---- moves ------------------------------------------------------------------------------------

void TKvPropertySheet::MoveLeft() {
    // Goes to the value of the row above, even from a title; MoveUp() stays in the same column
    // instead.
    if (currentRow_ > 0)
        SetEditField(currentRow_ - 1, 1, true);
}

void TKvPropertySheet::MoveUp() {
    if (currentRow_ > 0)
        SetEditField(currentRow_ - 1, currentCol_, true);
}

void TKvPropertySheet::MoveRight() {
    // From a title the step goes to the value beside it, otherwise to the next row's value. With
    // nothing open, currentRow_ is -1 and the step opens row 0.
    if (currentCol_ == 0)
        SetEditField(currentRow_, 1, true);
    else if (currentRow_ < LastRow())
        SetEditField(currentRow_ + 1, 1, true);
}

void TKvPropertySheet::MoveDown() {
    if (currentRow_ < LastRow())
        SetEditField(currentRow_ + 1, currentCol_, true);
}

void TKvPropertySheet::MovePage(int direction) {
    if (currentRow_ < 0)
        return;
    // One row less than a page, so that consecutive pages overlap. At height 200 and row height 20
    // the step is 9: from row 3 up it stops at row 0, and from row 8 down with last row 14 it
    // stops at 14.
    const int step = RowsPerPage() - 1;
    const int row = direction < 0 ? std::max(0, currentRow_ - step) : std::min(LastRow(), currentRow_ + step);
    SetEditField(row, currentCol_, true);
}

// Ends on a title, so the open value is written and no new editor is made. Without first it stays
// on the current row; MoveEnd() mirrors this on the value column, where an editor does open.
void TKvPropertySheet::MoveHome(bool first) {
    if (first)
        SetEditField(0, 0, true);
    else if (currentRow_ >= 0)
        SetEditField(currentRow_, 0, true);
}

void TKvPropertySheet::MoveEnd(bool last) {
    if (last)
        SetEditField(LastRow(), 1, true);
    else if (currentRow_ >= 0)
        SetEditField(currentRow_, 1, true);
}

bool TKvPropertySheet::MoveKey(int key, Qt::KeyboardModifiers modifiers) {
    // An empty sheet has no row to go to, but the move keys still count as used, so
    // keyPressEvent() doesn't pass them to the base grid.
    if (DataRows() == 0)
        return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home ||
               key == Qt::Key_End || key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
               key == Qt::Key_Down;
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
    case Qt::Key_PageUp:
        MovePage(-1);
        return true;
    case Qt::Key_PageDown:
        MovePage(1);
        return true;
    case Qt::Key_Home:
        MoveHome(ctrl);
        return true;
    case Qt::Key_End:
        MoveEnd(ctrl);
        return true;
    case Qt::Key_Left:
        MoveLeft();
        return true;
    case Qt::Key_Up:
        MoveUp();
        return true;
    case Qt::Key_Right:
        MoveRight();
        return true;
    case Qt::Key_Down:
        MoveDown();
        return true;
    default:
        return false;
    }
}

void TKvPropertySheet::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        int key = VirtualKeyOf(event->key());
        // ClipboardShortCut() takes the key by reference; a key that comes back as 0 has been used
        // up.
        ClipboardShortCut(key, ShiftBitsOf(event->modifiers()));
        if (key == 0)
            return;
    }
    const bool enter = event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return;
    if (enter && event->modifiers().testFlag(Qt::KeypadModifier)) {
        const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
        // Enter on the keypad steps like Right, or Left with Shift. The new key is posted and so
        // handled after this event has returned, and it carries no modifiers. Qt deletes a posted
        // event itself, which is why it is made with new.
        QApplication::postEvent(
            this, new QKeyEvent(QEvent::KeyPress, shift ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier));
        return;
    }
    if (MoveKey(event->key(), event->modifiers()))
        return;
    TKvGrid::keyPressEvent(event);
}

void TKvPropertySheet::CellClick(bool right, int x, int y) {
    TKvGrid::CellClick(right, x, y);
    // A right click leaves the open field alone.
    if (right)
        return;
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    // A click on the title row or beside the columns closes the field, after writing it; if the
    // program refuses the value, the field stays open.
    if (col < 0 || row < TitleRows())
        SetEditField(-1, -1, true);
    else
        SetEditField(row - TitleRows(), col, true);
}

// ---- scrolling --------------------------------------------------------------------------------

void TKvPropertySheet::BeforeScroll() {
    // The editor is a child of the form and doesn't scroll with the sheet's contents, so it is
    // parked during the scroll and AfterScroll() lays it over the cell's new place.
    if (isVisible())
        HideEditor();
}

void TKvPropertySheet::AfterScroll() {
    if (isVisible())
        PlaceEditor();
}

void TKvPropertySheet::Reload() {
    // Column 1 being current is enough of a test, since HideEditor() and PlaceEditor() both do
    // nothing without an editor.
    const bool valueOpen = currentCol_ == 1;
    if (valueOpen)
        HideEditor();
    TKvGrid::Reload();
    if (valueOpen)
        PlaceEditor();
}

// ---- messages ---------------------------------------------------------------------------------

KvParam TKvPropertySheet::Perform(int msg, KvParam wParam, KvParam lParam) {
    // The Home and End messages carry no modifiers here, so the state of Ctrl is read from the
    // keyboard.
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    switch (msg) {
    case KV_GETGRIDWINDOW:
        // The window is returned as a number, and the caller has to cast it back to a pointer.
        return reinterpret_cast<KvParam>(this);
    case KV_GRIDACCEPTCELL:
        WriteEditField();
        return 0;
    case KV_GRIDLEFT:
        MoveLeft();
        return 0;
    case KV_GRIDUP:
        MoveUp();
        return 0;
    case KV_GRIDRIGHT:
        MoveRight();
        return 0;
    case KV_GRIDDOWN:
        MoveDown();
        return 0;
    case KV_GRIDPAGEUP:
        MovePage(-1);
        return 0;
    case KV_GRIDPAGEDOWN:
        MovePage(1);
        return 0;
    case KV_GRIDHOME:
        MoveHome(modifiers.testFlag(Qt::ControlModifier));
        return 0;
    case KV_GRIDEND:
        MoveEnd(modifiers.testFlag(Qt::ControlModifier));
        return 0;
    case KV_GRIDESCAPE:
        UndoEditor();
        return 0;
    case KV_GRIDMODALPOPUP:
        ModalPopupActivate();
        return 0;
    case KV_GRIDLIMITS:
        // wParam holds the type letter and lParam the editor's address, which must point to a
        // living widget.
        EditorLimits(static_cast<char>(wParam), reinterpret_cast<QWidget*>(lParam));
        return 0;
    case KV_GRIDHIDEEDITORS:
        // The one editor belongs to the open field, not to the pool's cells.
        return 0;
    default:
        return TKvGrid::Perform(msg, wParam, lParam);
    }
}

// ---- painting ---------------------------------------------------------------------------------

void TKvPropertySheet::PaintTitleCell(int titleRow, int col, const QRect& rect) {
    TKvGrid::PaintTitleCell(titleRow, col, rect);
    QPainter& p = *Canvas();
    // White above and to the left, with black and an inner grey line below and to the right, make
    // the cell look raised. Black is drawn after white and therefore wins in the two corners where
    // they meet.
    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), Qt::white);
    p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), Qt::white);
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Qt::black);
    p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), Qt::black);
    p.fillRect(QRect(rect.left() + 1, rect.bottom() - 1, rect.width() - 2, 1), Grey);
    p.fillRect(QRect(rect.right() - 1, rect.top() + 1, 1, rect.height() - 2), Grey);
    p.setPen(PaletteColor(PalText));
    p.setFont(font());
    DrawCellText(rect.adjusted(2, 0, -2, 0), Qt::AlignHCenter,
             Q(Translate(col == 0 ? "¤1 Titel" : "¤1 Værdi")));
}

// Draws the part of the sunken frame that falls in this row. With row 5 current, row 4 carries the
// dark upper lines along its bottom, row 5 the left, lower and right lines, and row 6 one white
// line at its top. A cell that doesn't start at x 0 is the value cell and gets the right edge.
void TKvPropertySheet::PaintCurrentRowFrame(int row, const QRect& r) {
    QPainter& p = *Canvas();
    const bool rightmost = r.left() > 0;
    if (row == currentRow_ - 1) {
        p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 1), Grey);
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), Qt::black);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Silver);
        if (rightmost)
            p.fillRect(QRect(r.right(), r.bottom() - 2, 1, 3), Qt::white);
    } else if (row == currentRow_) {
        if (r.left() == 0) {
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), Grey);
            p.fillRect(QRect(r.left() + 1, r.top(), 1, r.height()), Qt::black);
        }
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), Silver);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::white);
        if (rightmost) {
            p.fillRect(QRect(r.right() - 1, r.top(), 1, r.height()), Silver);
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), Qt::white);
        }
    } else if (row == currentRow_ + 1) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    }
}

void TKvPropertySheet::PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect) {
    TKvGrid::PaintDataCell(row, col, notEmptyLine, rect);
    if (row == ResultRow)
        return;
    QPainter& p = *Canvas();
    // Drawn before the frame, whose lines replace this divider around the current row.
    p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Silver);
    // Without this test a currentRow_ of -1 would make row 0 look like the row below the current
    // one and give it a white line.
    if (currentRow_ >= 0) {
        PaintCurrentRowFrame(row, rect);
        // A field with a type gets a white ground, inset so that the frame's two lines at the
        // bottom and at the right stay visible.
        if (row == currentRow_ && col == 1 && currentDtp_ != ' ')
            p.fillRect(QRect(rect.left() + 2, rect.top() + 1, rect.width() - 4, rect.height() - 3),
                       Qt::white);
    }
    const bool current = row == currentRow_ && col == currentCol_;
    if (col == 0)
        PaintTitle(row, rect, current);
    else if (col == 1)
        PaintValue(row, rect, current);
}

std::string TKvPropertySheet::TitleText(int row) {
    std::string text;
    if (!OnGetTitle)
        return Format(Translate("¤3 Titel %0:s"), {std::to_string(row)});
    GuardedEvent(this, TGuardTexts{{}, {}, "***** PaintTitle. FOnGetTitle, Unhandled App Exception: "},
                 OnGetTitle, row, text);
    return text;
}

// Without a handler fixed sample texts are shown. With one, whatever it leaves alone keeps the
// initial value in TKvPropSheetCellValue.
TKvPropSheetCellValue TKvPropertySheet::CellValue(int row) {
    TKvPropSheetCellValue shown;
    if (!OnGetValue) {
        shown.NormSymbol = "V";
        shown.Value = "Unknown";
        shown.Units = "??";
        return shown;
    }
    GuardedEvent(this, TGuardTexts{{}, {}, "***** PaintValue. FOnGetValue, Unhandled App Exception: "},
                 OnGetValue, row, shown.NormSymbol, shown.Value, shown.Units, shown.UseKvFont, shown.TxtAttr);
    return shown;
}

void TKvPropertySheet::PaintTitle(int row, const QRect& rect, bool current) {
    QPainter& p = *Canvas();
    const std::string text = TitleText(row);
    const QRect area = rect.adjusted(3, 0, -3, 0);
    p.setFont(font());
    p.setPen(PaletteColor(PalText));
    DrawCellText(area, Qt::AlignLeft, Q(text));
    if (current) {
        QPen pen(QColor(128, 128, 0));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Stops 2 pixels above the cell's bottom to keep clear of the current row's frame lines.
        p.drawRect(QRect(QPoint(area.left() - 1, rect.top()), QPoint(area.right() + 1, rect.bottom() - 2)));
    }
}

// The units are placed at the right and the symbol at the left, and the value gets what remains.
// In a cell from x 100 to 299 the text area is 103 to 296; units 20 wide move its right end to
// 274, a symbol 15 wide moves its left end to 120, and the value is drawn from 120 to 274.
void TKvPropertySheet::PaintValue(int row, const QRect& rect, bool current) {
    QPainter& p = *Canvas();
    const TKvPropSheetCellValue shown = CellValue(row);
    const std::string& normSymbol = shown.NormSymbol;
    const std::string& value = shown.Value;
    const std::string& units = shown.Units;
    const bool useKvFont = shown.UseKvFont;
    const TKvGRID_TextAttr& attr = shown.TxtAttr;
    const QRect textArea = rect.adjusted(3, 0, -3, 0);
    QRect area = textArea;
    p.setFont(font());
    p.setPen(PaletteColor(PalText));
    if (!units.empty()) {
        const int w = QFontMetrics(font()).horizontalAdvance(Q(units));
        DrawCellText(area, Qt::AlignRight, Q(units));
        area.setRight(area.right() - w - 2);
    }
    if (!normSymbol.empty()) {
        const KvSymbols symbols(font());
        const int w = symbols.Width(Q(normSymbol));
        symbols.Draw(p, QRectF(area.left(), area.top(), w, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     Q(normSymbol));
        area.setLeft(area.left() + w + 2);
    }
    // The program's font attributes and colour apply to the value alone; units and symbol have
    // already been drawn in the sheet's own font and text colour.
    const QFont valueFont = AttrFont(font(), &attr);
    p.setPen(TextAttrColor(attr.Colour));
    if (useKvFont) {
        KvSymbols(valueFont).Draw(p, QRectF(area), Qt::AlignLeft | Qt::AlignVCenter, Q(value));
    } else {
        p.setFont(valueFont);
        DrawCellText(area, Qt::AlignLeft, Q(value));
    }
    if (current) {
        QPen pen(QColor(128, 128, 0));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Uses the full text area and not the narrowed one, so the dotted frame also encloses the
        // symbol and the units.
        p.drawRect(
            QRect(QPoint(textArea.left() - 1, rect.top()), QPoint(textArea.right() + 1, rect.bottom() - 2)));
    }
}

} // namespace kv
