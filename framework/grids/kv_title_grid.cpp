// The title grid's columns, titles, layout and setup text.
#include "framework/grids/kv_title_grid.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_symbols.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_palette.h"
#include "framework/core/translate.h"
#include "framework/grids/grid_pool.h"
#include "framework/grids/grid_setup_text.h"
#include "framework/grids/title_grid_columns.h"

namespace kv {

namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// A column limit times 10^decimals as a 32-bit editor limit; one that does not fit is a fault of
// the program's definition.
std::int32_t ScaledLimit(double value, int decimals) {
    // Rounding comes before the range test. 12.5 with 2 decimals becomes 1250, and with 2 decimals
    // the largest limit that fits is 21474836.47.
    const double scaled = std::round(value * std::pow(10.0, decimals));
    // The test is written as a negated "inside the range" so that NaN, which fails every
    // comparison, also ends in the throw instead of reaching the cast.
    if (!(scaled >= std::numeric_limits<std::int32_t>::min() &&
          scaled <= std::numeric_limits<std::int32_t>::max()))
        throw EKvFatalErr(Translate("¤0 Illegal MaxMin værdier"));
    return static_cast<std::int32_t>(scaled);
}

} // namespace

TKvTitleGrid::TKvTitleGrid(QWidget* parent) : TKvEditGrid(parent) {}

// ---- display columns and definitions ----------------------------------------------------------

int TKvTitleGrid::IdxOfCol(int col) {
    // The range is tested before GetItem because GetItem appends when asked past the count; a
    // stray display column would otherwise add a definition.
    if (col < 0 || col >= columns_.Count())
        return -1;
    // The position map lies in the column records themselves: record number col + 1 holds the
    // definition shown at that display position, not a fact about its own column. If definition 3
    // is shown first, record 1 has ColumnAtPos 3 and IdxOfCol(0) gives 2.
    const int k = columns_.GetItem(col + 1).Usr.ColumnAtPos;
    return k >= 1 && k <= columns_.Count() ? k - 1 : -1;
}

// The inverse of IdxOfCol, but read from the definition's own DisplayPos, which counts from 1. A
// hidden column, or one with position 0, has no display column and gives -1, so callers must test
// the result before using it as a column.
int TKvTitleGrid::ColOfIdx(int idxNo) {
    if (idxNo < 0 || idxNo >= columns_.Count())
        return -1;
    const TKvGridColumnUsr& usr = Column(idxNo).Usr;
    return usr.Visible && usr.DisplayPos > 0 ? usr.DisplayPos - 1 : -1;
}

// The kv:: qualifier is required here and in the wrappers below: inside the class the bare name
// finds the member and hides the free function that does the work on the column array.
int TKvTitleGrid::TitleRowCount() {
    return kv::TitleRowCount(columns_);
}

int TKvTitleGrid::DisplayedCount() {
    return kv::DisplayedCount(columns_);
}

int TKvTitleGrid::FixedDisplayedCount() {
    return kv::FixedDisplayedCount(columns_);
}

void TKvTitleGrid::NormalizeFixedColumns() {
    kv::NormalizeFixedColumns(columns_);
}

// The displayed count includes the fixed columns, so the scrolling part is the difference: 8
// displayed with 2 fixed gives 2 and 6. DoGetTypeDef and RecalcLayout normalize the fixed columns
// first, so that the two counts are taken from settled flags.
void TKvTitleGrid::ApplyDimensions() {
    const int displayed = DisplayedCount();
    const int fixed = FixedDisplayedCount();
    Dimensions(TitleRowCount(), ResultLine ? 1 : 0, fixed, displayed - fixed);
}

// ---- the type definition ----------------------------------------------------------------------

void TKvTitleGrid::DoGetTypeDef() {
    // The handler gets an empty array, so nothing of an earlier definition is left in the new one.
    columns_.Clear();
    columns_.Data = nullptr;
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoGetTypeDef. FOnGetTypeDef, Unhandled App Exception: "},
                 OnGetTypeDef, columns_);
    // The definition is checked before any count, width or position is derived from it.
    CheckTypeDef(columns_, objectName().toStdString());
    // The grid keeps at least one column even when the handler defines none; IdxOfCol then gives
    // -1 for it and the cell methods fall back to their defaults.
    SetColCount(std::max(1, columns_.Count()));
    SetTotalRows(TitleRowCount() + 1);
    ComputeColumnWidths(columns_, font());
    NormalizeFixedColumns();
    // The snapshot is taken after the widths are computed and the fixed columns normalized, so the
    // "*" setup brings back that finished state and needs no new computation.
    designUsr_.clear();
    for (int k = 1; k <= columns_.Count(); ++k)
        designUsr_.push_back(columns_.GetItem(k).Usr);
    SetInLayout(true);
    SetLeftCol(0);
    SetInLayout(false);
    ApplyDimensions();
    SendPropSheetCommand(11, reinterpret_cast<KvParam>(this));
}

// The definition is fetched anew, which drops widths, order and other setup changed since the last
// one and replaces the snapshot used by "*".
void TKvTitleGrid::ReInit() {
    TKvEditGrid::ReInit();
    DoGetTypeDef();
}

void TKvTitleGrid::Loaded() {
    TKvEditGrid::Loaded();
    SetFixedCols(0);
    ApplyDimensions();
}

// The base class runs last, so that it lays out with the dimensions just set from the columns.
void TKvTitleGrid::RecalcLayout() {
    NormalizeFixedColumns();
    ApplyDimensions();
    TKvEditGrid::RecalcLayout();
}

// After Clear, each GetItem(k) asks for one past the count and so appends the record that Assign
// then fills; the loop must run upwards from 1.
void TKvTitleGrid::GetColumns(TKvGridColumnArray& gca) {
    gca.Clear();
    for (int k = 1; k <= columns_.Count(); ++k)
        gca.GetItem(k).Assign(columns_.GetItem(k));
}

void TKvTitleGrid::SetColumns(const TKvGridColumnArray& gca) {
    // The editor is closed while the definitions it was opened on still exist. The argument must
    // be a separate array: the one from Columns() would be emptied by the Clear below before it is
    // copied. The snapshot for "*" is left alone, and the layout is not recalculated here.
    MoveCell(mkClose);
    columns_.Clear();
    auto& source = const_cast<TKvGridColumnArray&>(gca); // GetItem appends only past the count
    for (int k = 1; k <= gca.Count(); ++k)
        columns_.GetItem(k).Assign(source.GetItem(k));
}

// On false both strings keep what the caller had in them.
bool TKvTitleGrid::GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) {
    if (colNo < 1 || colNo > columns_.Count())
        return false;
    const TKvGridColumnApp& app = columns_.GetItem(colNo).App;
    superCaption = app.SuperCaption;
    caption = app.Caption;
    return true;
}

int TKvTitleGrid::GetSetupText(char* buf, int maxLen) {
    return kv::GetSetupText(columns_, buf, maxLen);
}

bool TKvTitleGrid::ApplySetupText(const std::string& text) {
    // The view goes back to the first data row and the first column after the fixed block before
    // anything is read, so this happens even when the text is then refused.
    SetTopRow(TitleRows());
    SetLeftCol(FixedCols());
    bool answer = true;
    // The snapshot is matched to the columns by number, so it is used only when both have the same
    // count. A "*" without a matching snapshot leaves the columns as they are and still answers
    // true.
    const bool reset = text == "*" && static_cast<int>(designUsr_.size()) == columns_.Count();
    if (text != "*" || reset) {
        // Closing comes before the columns change, since the open editor stands on a column that
        // may move or disappear. A refused text therefore also leaves the editor closed.
        MoveCell(mkClose);
        if (reset) {
            for (int k = 1; k <= columns_.Count(); ++k)
                columns_.GetItem(k).Usr = designUsr_[static_cast<std::size_t>(k - 1)];
        } else if (!ReadSetupText(columns_, text)) {
            return false;
        }
        // The old fixed block is dropped before the positions are renumbered; RecalcLayout sets
        // the new one from the columns through ApplyDimensions.
        SetFixedCols(0);
        SetLeftCol(1);
        NormalizePositions(columns_);
        if (RebuildsOnStart())
            RebuildDisplay();
        RecalcLayout();
    }
    if (CurrentRow() < 0)
        MoveCell(mkGotoNoScroll, 0, 0);
    return answer;
}

// ---- widths and moves -------------------------------------------------------------------------

int TKvTitleGrid::ColWidth(int col) {
    const int k = IdxOfCol(col);
    // A zero width in the first definition makes every column answer 10, whatever its own width.
    // The test on k comes first, so GetItem(1) is reached only when a definition exists and cannot
    // append one.
    if (k < 0 || columns_.GetItem(1).Usr.Width == 0)
        return 10;
    return Column(k).Usr.Width;
}

// Stores the width and nothing more: no repaint and no OnNewColWidth. Changes that must be seen go
// through SetColumnWidth, which calls this for displayed columns.
void TKvTitleGrid::StoreColWidth(int col, int width) {
    if (const int k = IdxOfCol(col); k >= 0)
        Column(k).Usr.Width = width;
}

void TKvTitleGrid::ColumnResized(int col, int width) {
    if (const int k = IdxOfCol(col); k >= 0)
        SetColumnWidth(k + 1, width);
}

void TKvTitleGrid::SetColumnWidth(int idxNo, int width) {
    if (width < 0)
        throw std::runtime_error("SetWidth, New width < 0");
    // An unchanged width returns before the event, so a handler of OnNewColWidth that sets the
    // same width again does not start a loop.
    if (idxNo < 1 || idxNo > columns_.Count() || columns_.GetItem(idxNo).Usr.Width == width)
        return;
    const int col = ColOfIdx(idxNo - 1);
    if (col >= 0) {
        int row = -1;
        int editCol = -1;
        SuspendEditor(row, editCol);
        // The old width and the cell's rectangle must be read before the new width is stored,
        // because the scroll below starts at the old right edge and moves by the difference: from
        // 80 to 100 it is given 20.
        const int oldWidth = ColWidth(col);
        const QRect cell = CellRect(col, 0);
        StoreColWidth(col, width);
        // An empty rectangle means that the column is not in view, so there is no edge to scroll
        // from and the whole grid is repainted.
        if (!cell.isEmpty() && isVisible())
            ScrollColsPicture(cell.right() + 1, width - oldWidth);
        else
            InvalidateAll();
        InvalidateCol(col);
        UpdateScrollBars();
        ResumeEditor(row, editCol);
    } else {
        // A hidden column has nothing on the screen to update; its width is kept for when it is
        // shown, and the event below is still sent.
        columns_.GetItem(idxNo).Usr.Width = width;
    }
    if (OnNewColWidth)
        OnNewColWidth(idxNo, width);
}

void TKvTitleGrid::MoveColumn(int fromCol, int toCol, bool intoFixed) {
    const int displayed = DisplayedCount();
    if (fromCol < 0 || fromCol >= displayed)
        return;
    // A column dropped on its own place keeps its position but may still enter or leave the fixed
    // block.
    if (fromCol == toCol) {
        if (const int k = IdxOfCol(fromCol); k >= 0)
            Column(k).Usr.Fixed = intoFixed;
        return;
    }
    // The order holds definition numbers, not display columns, so an entry still means the same
    // column after the list is rearranged.
    std::vector<int> order;
    for (int c = 0; c < displayed; ++c)
        order.push_back(IdxOfCol(c));
    const int moved = order[static_cast<std::size_t>(fromCol)];
    if (moved < 0)
        return;
    order.erase(order.begin() + fromCol);
    // toCol is the place counted before the column is taken out, so a move to the right loses one.
    // With A B C D, moving 0 to 3 inserts at 2 and gives B C A D, while moving 3 to 1 gives A D B
    // C. A target past the end is clamped to the last place.
    const int at = std::clamp(toCol < fromCol ? toCol : toCol - 1, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + at, moved);
    for (std::size_t pos = 0; pos < order.size(); ++pos)
        if (order[pos] >= 0)
            Column(order[pos]).Usr.DisplayPos = static_cast<int>(pos) + 1;
    Column(moved).Usr.Fixed = intoFixed;
    // Only DisplayPos was written above, while IdxOfCol reads ColumnAtPos; the positions must be
    // normalized before display columns are looked up again. That is also why the fixed flag is
    // set by definition number and not through toCol.
    NormalizePositions(columns_);
}

// Finds the lowest and highest display column among the shown definitions of the same SuperGroup:
// members at 2, 3 and 4 give 2 and 4. False means a single column, with both ends on it, or no
// definition, with both at -1.
bool TKvTitleGrid::SuperCaptionSpan(int& first, int& last, int col) {
    first = -1;
    last = -1;
    const int k = IdxOfCol(col);
    if (k < 0)
        return false;
    const int group = Column(k).App.SuperGroup;
    for (int j = 0; j < columns_.Count(); ++j) {
        if (Column(j).App.SuperGroup != group)
            continue;
        const int c = ColOfIdx(j);
        if (c < 0)
            continue;
        first = first < 0 ? c : std::min(first, c);
        last = std::max(last, c);
    }
    return first != last;
}

void TKvTitleGrid::TitleClicked(int col) {
    // The empty line kept at the end counts as a data row but holds nothing to sort, so a grid
    // with only that line ignores the click.
    if (DataRows() - (MaintainEmptyLine ? 1 : 0) <= 0)
        return;
    const int k = IdxOfCol(col);
    if (k < 0 || !Column(k).App.Sortable)
        return;
    // Focus is noted before the sort and put back only if the grid had it, so a sort does not take
    // focus from another control.
    const bool wasCurrent = IsCurrentControl();
    SortColumn(k + 1);
    if (wasCurrent)
        SetFocus();
}

// ---- titles -----------------------------------------------------------------------------------

void TKvTitleGrid::PaintTitleCell(int titleRow, int col, const QRect& rect) {
    TKvEditGrid::PaintTitleCell(titleRow, col, rect);
    const int k = IdxOfCol(col);
    if (k < 0)
        return;
    QPainter& p = *Canvas();
    const TKvGridColumnApp& app = Column(k).App;
    const int group = app.SuperGroup;
    // SuperGroup is the number, from 1, of the definition that carries the group's super caption.
    // The clamp keeps a number outside the range from making GetItem append; it is valid because k
    // >= 0 means that there is at least one column.
    const std::string& superCaption =
        columns_.GetItem(std::clamp(group, 1, columns_.Count())).App.SuperCaption;
    // Only shown columns count. When the last captioned column of a group is hidden, the group's
    // super caption takes over the full title height.
    bool groupHasCaption = false;
    for (int j = 0; j < columns_.Count() && !groupHasCaption; ++j)
        groupHasCaption =
            Column(j).App.SuperGroup == group && ColOfIdx(j) >= 0 && !Column(j).App.Caption.empty();

    std::string text;
    QRect box = rect;
    bool spanGroup = false;
    // A column's own caption is painted only in the second of two title rows. In a single title
    // row, or in a group without captions, the super caption is painted instead.
    if (TitleRows() >= 2 && titleRow == 1 && groupHasCaption) {
        text = app.Caption;
    } else {
        text = superCaption;
        spanGroup = true;
    }
    bool outLeft = false;
    bool outRight = false;
    // Each cell of the group paints the same box, spanning the group's visible cells, so the
    // caption is centred over the group and not over one column.
    if (spanGroup) {
        int first = col;
        int last = col;
        if (!SuperCaptionSpan(first, last, col)) {
            first = col;
            last = col;
        }
        QRect span;
        bool whole = true;
        for (int c = first; c <= last; ++c) {
            const QRect cell = CellRect(c, titleRow);
            // An empty rectangle means that the column is out of view. With 1 fixed column and
            // LeftCol 3, columns 1 and 2 are out at the left; others without a rectangle are taken
            // as out at the right.
            if (cell.isEmpty()) {
                if (c >= FixedCols() && c < LeftCol())
                    outLeft = true;
                else
                    outRight = true;
                continue;
            }
            // A cell narrower than its column's width is cut off, so the caption is not reported
            // as wholly shown.
            whole = whole && cell.width() >= ColWidth(c);
            span = span.isNull() ? cell : span.united(cell);
        }
        SetPaintedCellWhole(whole && !outLeft && !outRight);
        if (!span.isNull())
            box = QRect(span.left(), rect.top(), span.width(), rect.height());
        // Without captions below, the box covers both title rows from the top, for either
        // titleRow: with a row height of 20 it is 40 high.
        if (TitleRows() >= 2 && !groupHasCaption) {
            box.setTop(0);
            box.setHeight(TitleRows() * RowHeight());
        }
    }
    // A raised box, less a pixel at the right and bottom.
    const QRect r = box.adjusted(0, 0, -1, -1);
    const QColor grey(128, 128, 128);
    // Order matters at the corners: the black strips come last and overdraw the white and grey
    // ones. QRect's right() and bottom() are the last pixels inside, so grey lies one pixel within
    // black.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), Qt::white);
    p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), grey);
    p.fillRect(QRect(r.right() - 1, r.top(), 1, r.height()), grey);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), Qt::black);
    p.setPen(PaletteColor(PalText));
    p.setFont(font());
    if (!text.empty())
        DrawCellText(QRect(box.left() + 2, r.top(), box.width() - TitleCaptionMargin, r.height()), Qt::AlignHCenter,
                     Q(text));
    // The marks show on which side part of the group is out of view. They are drawn after the text
    // so that a long caption does not cover them.
    if (outLeft || outRight) {
        const QRectF marks = QRectF(r.adjusted(1, 1, -1, -1));
        const KvSymbols symbols(font());
        if (outLeft)
            symbols.Draw(p, marks, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("v"));
        if (outRight)
            symbols.Draw(p, marks, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("h"));
    }
}

void TKvTitleGrid::DoTitleRightClick(int x, int y, int col) {
    const int k = IdxOfCol(col);
    if (k < 0 || !OnTitleRightClick)
        return;
    const TKvGridColumnApp& app = Column(k).App;
    std::string title = app.Caption;
    // A column without its own caption reports its group's super caption, chosen as in
    // PaintTitleCell, so the handler gets the text the user sees.
    if (title.empty())
        title = columns_.GetItem(std::clamp(app.SuperGroup, 1, columns_.Count())).App.SuperCaption;
    GuardedEvent(
        this, TGuardTexts{{}, {}, "***** DoTitleRightClick. FOnTitleRightClick, Unhandled App Exception: "},
        OnTitleRightClick, x, y, title, k + 1, col);
}

void TKvTitleGrid::CellClick(bool right, int x, int y) {
    TKvEditGrid::CellClick(right, x, y);
    if (!right)
        return;
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    if (col < 0 || row < 0) // a click beside every column reports nothing
        return;
    // The row from the mouse counts the title rows, and the data handler's row does not: with two
    // title rows, row 5 is data row 3. The definition number goes to the data handler from 0, but
    // to OnTitleRightClick from 1.
    if (row < TitleRows())
        DoTitleRightClick(x, y, col);
    else if (const int k = IdxOfCol(col); k >= 0)
        DoDataRightClick(x, y, row - TitleRows(), k);
}

// A negative offset means that the column has no norm symbol. The loop runs over display columns,
// so hidden definitions cost nothing; RepaintUnitColumns works the same way with UnitOffset.
void TKvTitleGrid::RepaintNormSymbolColumns() {
    for (int c = 0; c < ColCount(); ++c)
        if (const int k = IdxOfCol(c); k >= 0 && Column(k).App.NormSymbolOffset >= 0)
            RepaintColumnCells(c);
}

void TKvTitleGrid::RepaintUnitColumns() {
    for (int c = 0; c < ColCount(); ++c)
        if (const int k = IdxOfCol(c); k >= 0 && Column(k).App.UnitOffset >= 0)
            RepaintColumnCells(c);
}

// ---- display-column forms of the field operations ---------------------------------------------

bool TKvTitleGrid::CellWrite(int row, int col, const void* oldRow) {
    const int k = IdxOfCol(col);
    // Having no row or no definition counts as success, as there is nothing to write that could be
    // refused.
    return row < 0 || k < 0 || FieldWriteIdx(row, k, oldRow, nullptr);
}

void TKvTitleGrid::CellModalPopup(int row, int col, const QRect& rect) {
    if (const int k = IdxOfCol(col); k >= 0)
        FieldModalPopupIdx(row, k, rect);
}

void TKvTitleGrid::CellEditFieldType(int row, int col, TKvEditField& field) {
    // The field is reset first, so a column without a definition gives an empty field and not what
    // the caller's variable held before.
    field = {};
    if (const int k = IdxOfCol(col); k >= 0)
        FieldEditTypeIdx(row, k, field);
}

void TKvTitleGrid::CellSetEditField(int row, int col, QRect& rect) {
    if (const int k = IdxOfCol(col); k >= 0)
        FieldSetEditIdx(row, k, rect);
}

bool TKvTitleGrid::CellEditAllowed(int row, int col) {
    const int k = IdxOfCol(col);
    return row >= 0 && col >= 0 && k >= 0 && EditFieldAllowed(row, k);
}

void TKvTitleGrid::CellBaseFieldType(int row, int col, TKvCellField& field) {
    if (const int k = IdxOfCol(col); k >= 0)
        FieldBaseTypeIdx(row, k, field);
}

void TKvTitleGrid::CellDropDownList(int row, int col, std::vector<std::pair<QString, int>>& list) {
    if (const int k = IdxOfCol(col); k >= 0)
        FieldDropDownListIdx(row, k, list);
}

bool TKvTitleGrid::SameCellValue(int row1, int row2, int col) {
    const int k = IdxOfCol(col);
    return k >= 0 && SameFieldValue(row1, row2, k);
}

bool TKvTitleGrid::CellOmitted(int row, int col) {
    const int k = IdxOfCol(col);
    // The program is asked about the row only when the column's omit setting is on;
    // CellLeftOmitted does the same with a flag from the definition instead of the setup.
    return k >= 0 && Column(k).Usr.Omit && DoOmitField(row, k);
}

bool TKvTitleGrid::CellLeftOmitted(int row, int col) {
    const int k = IdxOfCol(col);
    return k >= 0 && Column(k).App.LeftOmit && DoLeftOmitField(row, k);
}

bool TKvTitleGrid::ColumnWhitening(int col) {
    const int k = IdxOfCol(col);
    return k >= 0 && Column(k).App.Whitening;
}

void TKvTitleGrid::CheckAutoSkip(bool forward, int row, int col) {
    const int k = IdxOfCol(col);
    if (k < 0 || !Column(k).App.AutoSkip)
        return;
    TKvEditField field;
    FieldEditTypeIdx(row, k, field);
    // The value is read into a zero-filled copy of the record, so the check can see it without
    // changing the row. The max keeps a negative row length from turning into a huge size.
    std::vector<char> scratch(static_cast<std::size_t>(std::max(0, RowLength())), 0);
    const int offset = Column(k).App.EditOffset;
    if (const void* record = GetRowPtr(row); record != nullptr && !scratch.empty())
        EditMove(record, scratch.data(), RowLength());
    // The offset must start inside the copy before it is used as an address. An empty copy also
    // ends here, since no offset fits in it.
    if (offset < 0 || offset >= static_cast<int>(scratch.size()))
        return;
    Pool().ReadValue(field.EditType, false, false, false, scratch.data() + offset, col, row,
                     field.ThousandSep, field.Decimals, field.Precision);
    if (DoCheckAutoSkip(forward, row, scratch.data(), k))
        CPost(this, KV_GRIDRIGHT);
}

void TKvTitleGrid::CellIntegerMaxMin(int row, int col, std::int32_t& absMax, std::int32_t& absMin,
                                     std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits) {
    if (const int k = IdxOfCol(col); k >= 0)
        IdxIntegerMaxMin(row, k, absMax, absMin, normMax, normMin, checkLimits);
}

void TKvTitleGrid::IdxIntegerMaxMin(int row, int idxNo, std::int32_t& absMax, std::int32_t& absMin,
                                    std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits) {
    if (idxNo < 0 || idxNo >= columns_.Count())
        return;
    const TKvGridColumnApp* app = &Column(idxNo).App;
    const TKvGridColumnUsr* usr = &Column(idxNo).Usr;
    // Set before the choice below, so the flag follows the column also when the limits come from
    // the program.
    checkLimits = app->CheckLimits;
    if (!app->OwnLimits) {
        DoGetMaxMin(row, idxNo, absMax, absMin, normMax, normMin);
        return;
    }
    // The integer editor holds values without a decimal point, so limits are scaled by the
    // column's decimals: an AbsMax of 99.5 with 2 decimals becomes 9950. IdxRealMaxMin hands the
    // same limits on unscaled.
    const int d = app->EditDecimal;
    absMax = ScaledLimit(app->AbsMax, d);
    absMin = ScaledLimit(app->AbsMin, d);
    // A norm limit the user cleared (missing) leaves the editor's.
    if (usr->NormMax != MissingFloat)
        normMax = ScaledLimit(usr->NormMax, d);
    if (usr->NormMin != MissingFloat)
        normMin = ScaledLimit(usr->NormMin, d);
}

void TKvTitleGrid::CellIntegerFixMaxMin(int row, int col, std::int32_t& absMax, std::int32_t& absMin,
                                        std::int32_t& normMax, std::int32_t& normMin, bool& checkLimits) {
    CellIntegerMaxMin(row, col, absMax, absMin, normMax, normMin, checkLimits);
}

void TKvTitleGrid::CellRealMaxMin(int row, int col, double& absMax, double& absMin, double& normMax,
                                  double& normMin, bool& checkLimits) {
    if (const int k = IdxOfCol(col); k >= 0)
        IdxRealMaxMin(row, k, absMax, absMin, normMax, normMin, checkLimits);
}

void TKvTitleGrid::IdxRealMaxMin(int row, int idxNo, double& absMax, double& absMin, double& normMax,
                                 double& normMin, bool& checkLimits) {
    if (idxNo < 0 || idxNo >= columns_.Count())
        return;
    const TKvGridColumnApp* app = &Column(idxNo).App;
    const TKvGridColumnUsr* usr = &Column(idxNo).Usr;
    checkLimits = app->CheckLimits;
    if (!app->OwnLimits) {
        DoRealGetMaxMin(row, idxNo, absMax, absMin, normMax, normMin);
        return;
    }
    absMax = app->AbsMax;
    absMin = app->AbsMin;
    // A missing norm limit is skipped and not copied, so normMax and normMin keep the values the
    // caller passed in.
    if (usr->NormMax != MissingFloat)
        normMax = usr->NormMax;
    if (usr->NormMin != MissingFloat)
        normMin = usr->NormMin;
}

void TKvTitleGrid::CellSpinMaxMin(int row, int col, std::int32_t& step, std::int32_t& maxValue,
                                  std::int32_t& minValue) {
    if (const int k = IdxOfCol(col); k >= 0)
        DoSpinGetMaxMin(row, k, step, maxValue, minValue);
}

bool TKvTitleGrid::RefreshFieldIdx(int row, int idxNo, bool write) {
    const int col = ColOfIdx(idxNo);
    // A hidden definition has no cell to repaint or reopen, so the field is written straight from
    // here against the original row data, whatever write says.
    if (col < 0)
        return FieldWriteIdx(row, idxNo, RowOriginalData(), nullptr);
    InvalidateDataCell(row, col);
    RefreshCell(row, col);
    return WriteCellFromCopy(row, col, write);
}

} // namespace kv
