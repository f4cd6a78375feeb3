// The suite's own grid: geometry, scrolling, painting order, clicks and the focus protocol.
#include "framework/grids/kv_grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/controls/control_messages.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/virtual_keys.h"
#include "framework/grids/grid_pool.h"

namespace kv {

namespace {

// Milliseconds on a clock that does not jump when the system time is changed. It is the default
// for clock_, which ClickOrDoubleClick uses to measure the gap between two presses.
std::chrono::milliseconds SteadyNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Rows and columns are drawn as rectangles with exclusive right and bottom edges.
QRect EdgeRect(int left, int top, int right, int bottom) {
    // Reversed or zero-sized edges give a null rectangle, which callers test with isEmpty() or by
    // its zero height, so a cell pushed wholly past the border counts as not shown.
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

} // namespace

TKvGridScrollBar::TKvGridScrollBar(Qt::Orientation orientation, TKvGrid* grid)
    : QScrollBar(orientation, grid) {
    // The bar's value is directly a grid row or column number, so it goes to the grid unconverted.
    // Changes made while the bar is hidden are ignored and leave the grid's position alone.
    connect(this, &QScrollBar::valueChanged, grid, [this, grid](int value) {
        if (!isVisible())
            return;
        if (this->orientation() == Qt::Vertical)
            grid->SetTopRow(value);
        else
            grid->SetLeftCol(value);
    });
}

// Asks the style where the thumb stands for the present value, range and size. On a long range,
// several neighbouring values can give the same pixels.
QRect TKvGridScrollBar::SliderRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

// Skips the bar's repaint when a new value leaves the thumb on the pixels it was last painted on.
// Changes of range, steps or orientation still go through to Qt.
void TKvGridScrollBar::sliderChange(SliderChange change) {
    if (change == SliderValueChange && SliderRect() == paintedSlider_)
        return;
    QScrollBar::sliderChange(change);
}

void TKvGridScrollBar::paintEvent(QPaintEvent* event) {
    // Remembered for sliderChange, which compares the next thumb position with what is really on
    // the screen.
    paintedSlider_ = SliderRect();
    QScrollBar::paintEvent(event);
}

TKvGrid::TKvGrid(QWidget* parent)
    : TKvCustomControl(parent), clock_(SteadyNow), pool_(std::make_unique<GridPool>(this)) {
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // update rectangle itself, even when it then returns early.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a pressed button must arrive too, because mouseMoveEvent shows the split
    // cursor over a column border before any drag begins.
    setMouseTracking(true);
    SetKvFont(kvSmallFont);
}

// Defined here, where grid_pool.h is included, because unique_ptr needs the complete GridPool type
// to delete it.
TKvGrid::~TKvGrid() = default;

// Sets the font and derives the row height from it. For example, 9 points at 96 dpi make 12
// pixels, and with ScalePercent() at 100 the row becomes 12 + 11 - 4 = 19. The cached counts are
// dropped here, while the scroll bars follow at the next layout.
void TKvGrid::SetKvFont(TFontProperty value) {
    SetFontProperty(value, kvFont_, this);
    // The font's height in points at the screen's resolution, plus the cell's padding, which
    // shrinks a little as the scaling grows.
    const QFont& f = font();
    // A font set in pixels reports a point size of -1. Its pixels are then converted at 96 dpi, so
    // 16 pixels count as 12 points.
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    rowHeight_ = static_cast<int>(std::lround(points * dpi / 72.0)) + 11 - ScalePercent() / 25;
    InvalidateCaches();
}

// Brings the grid to its smallest state of one column and one row. The bars are created on the
// first call and kept on later ones. They come before the setters, because UpdateScrollBars
// returns at once without them.
void TKvGrid::Loaded() {
    if (horzBar_ == nullptr) {
        horzBar_ = new TKvGridScrollBar(Qt::Horizontal, this);
        vertBar_ = new TKvGridScrollBar(Qt::Vertical, this);
        horzBar_->hide();
        vertBar_->hide();
    }
    SetFixedCols(0);
    SetTitleRows(0);
    SetColCount(1);
    SetTotalRows(1);
    dataRows_ = MaintainEmptyLine ? 1 : 0;
    lastClickTime_ = std::chrono::milliseconds{0};
    lastClickX_ = -1;
    lastClickY_ = -1;
}

void TKvGrid::Guarded(std::string_view failure, const TKvGridNoParam& handler) {
    GuardedEvent(this, TGuardTexts{{}, {}, failure}, handler, static_cast<QObject*>(this));
}

// ---- virtual operations -----------------------------------------------------------------------

void TKvGrid::PaintTitleCell(int, int, const QRect& rect) {
    canvas_->fillRect(rect, PaletteColor(PalTitle));
    canvas_->setPen(PaletteColor(PalText));
}

// The row is a data row index without the titles, or ResultRow for the result line, which takes
// the title colour. Text is drawn transparently over the fill, and the same colour stays set as
// background for a painter that switches to opaque mode.
void TKvGrid::PaintDataCell(int row, int, bool, const QRect& rect) {
    const QColor fill = PaletteColor(row == ResultRow ? PalTitle : PalDataCell);
    canvas_->fillRect(rect, fill);
    canvas_->setBackground(fill);
    canvas_->setBackgroundMode(Qt::TransparentMode);
}

// Besides recomputing the bars, this scrolls horizontally back to the first column after the fixed
// ones. A resize or move of the widget therefore loses the horizontal position but keeps the top
// row where it still fits.
void TKvGrid::RecalcLayout() {
    InvalidateCaches();
    UpdateScrollBars();
    SetLeftCol(fixedCols_);
    InvalidateAll();
}

// Returns true when the focus must stay. OnCanExit is asked first, and a handler that leaves
// accept untouched agrees to the exit. Otherwise the parent decides through KV_CANLEAVEGROUP. With
// no target window the handler is skipped and the parent alone is asked.
bool TKvGrid::KvIgnoreKillFocus(QWidget* window) {
    if (window != nullptr && OnCanExit) {
        bool accept = true;
        GuardedEvent(this,
                     TGuardTexts{{}, {}, "***** KvIgnoreKillFocus. FOnCanExit, Unhandled App Exception: "},
                     OnCanExit, accept, window);
        if (!accept)
            return true;
    }
    return CPerform(parent(), KV_CANLEAVEGROUP, reinterpret_cast<KvParam>(window)) != 0;
}

void TKvGrid::DblClick(int, int) {
    // The counter tells mouseDoubleClickEvent that the press was already handled as a double
    // click. Clearing the time makes a quick third press start over as a single click.
    ++doubleClicks_;
    lastClickTime_ = std::chrono::milliseconds{0};
    DoCustomDoubleClick();
}

void TKvGrid::Reload() {
    InvalidateCaches();
    UpdateScrollBars();
    RecalcLayout();
}

void TKvGrid::DoCustomSingleClick() {
    Guarded("***** DoCustomSingleClick. FOnCustomSingleClick, Unhandled App Exception: ",
            OnCustomSingleClick);
}

void TKvGrid::DoCustomDoubleClick() {
    // The handler takes precedence. Without one, a double click triggers the popup menu's default
    // action, and with neither it does nothing.
    if (OnCustomDoubleClick) {
        Guarded("***** DoCustomDoubleClick. FOnCustomDoubleClick, Unhandled App Exception: ",
                OnCustomDoubleClick);
        return;
    }
    if (TKvPopupMenu* menu = PopupMenu(); menu != nullptr && menu->defaultAction() != nullptr)
        menu->defaultAction()->trigger();
}

// The count excludes the trailing empty line. With MaintainEmptyLine set and dataRows_ at 1, a
// count of 5 adds 5 rows and gives dataRows_ 6.
void TKvGrid::SetRowCount(int count) {
    AddDataRows(count + (MaintainEmptyLine ? 1 : 0) - dataRows_);
    InvalidateDataArea();
}

// SetTopRow and SetLeftCol call this before they change the offset, so the editors are released
// while the cells still stand at their old places.
void TKvGrid::BeforeScroll() {
    ReleaseCellEditors();
}

void TKvGrid::ReleaseCellEditors() {
    pool_->Release(-1, -1);
}

// A resize takes precedence over a column move. When neither is running the release does nothing,
// so it may be called for any button release.
void TKvGrid::EndColumnDrag(bool, int x, int) {
    if (resizeCol_ >= 0)
        EndResize(x);
    else if (moveCol_ >= 0)
        EndMove(x);
}

void TKvGrid::CellClick(bool right, int x, int y) {
    unsetCursor();
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    // Outside the cells, or with the right button, only the cursor is reset.
    if (col < 0 || right)
        return;
    // The border test comes first, so a press on a column border inside a title row starts a
    // resize and not a move of the column.
    if (const int resize = ResizeColAt(x, y); resize >= 0)
        StartResize(resize, x);
    else if (row < titleRows_)
        StartMove(TitleColAt(x, y), x, row);
}

void TKvGrid::TypeDefDone() {
    // Until this flag is set paintEvent fills the background only, and KV_GRIDRELAYOUT is ignored.
    typeDefined_ = true;
    InvalidateAll();
    UpdateScrollBars();
}

void TKvGrid::DoReadyData() {
    // Set before the event runs, so a handler that looks at the grid already finds its data marked
    // as ready.
    dataReady_ = true;
    Guarded("***** DoReadyData. FOnReadyData, Unhandled App Exception: ", OnReadyData);
}

// Clears the start flags, so the next paint or KV_GRIDSTART runs the start sequence again. The
// type definition remains in force.
void TKvGrid::ReInit() {
    dataReady_ = false;
    started_ = false;
    ready_ = false;
}

// ---- framework messages -----------------------------------------------------------------------

KvParam TKvGrid::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_GRIDCLICK: {
        // Both parameters pack two numbers with the factor 1000000. A wParam of 2000005 means
        // column 2 and data row 5, which is grid row 6 under one title row. An lParam of 3000007
        // puts the click 4 + 3 pixels right of the cell's left edge and 7 below its top.
        const int col = static_cast<int>(wParam / 1000000);
        const int row = static_cast<int>(wParam % 1000000) + titleRows_;
        const QRect cell = CellRect(col, row);
        CellClick(false, cell.left() + 4 + static_cast<int>(lParam / 1000000),
                  cell.top() + static_cast<int>(lParam % 1000000));
        return 0;
    }
    case KV_GRIDHIDEEDITORS:
        ReleaseCellEditors();
        return 0;
    case KV_SCALED:
        RecalcLayout();
        return 0;
    case KV_GRIDRELAYOUT:
        if (typeDefined_)
            Reload();
        return 0;
    case KV_CANEXIT:
        // The answer is 1 when the grid keeps the focus and 0 when it lets it go.
        return KvIgnoreKillFocus(reinterpret_cast<QWidget*>(wParam)) ? 1 : 0;
    case KV_ENTER:
        Guarded("***** WMEnterControl. FOnEnter, Unhandled App Exception: ", OnEnter);
        return 0;
    case KV_EXIT:
        Guarded("***** WMExitControl. FOnExit, Unhandled App Exception: ", OnExit);
        return 0;
    case KV_FORMINITDONE:
        TypeDefDone();
        return 0;
    case KV_ISGRID:
        return 1;
    case KV_GETGRID:
        return reinterpret_cast<KvParam>(this);
    case KV_GRIDSTART:
        // Starts the grid without waiting for its first paint, which would otherwise do it.
        Startup();
        return 0;
    case KV_ISSUITECONTROL:
        return 3;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

// ---- public operations ------------------------------------------------------------------------

void TKvGrid::Startup() {
    if (started_)
        return;
    // Set before the rebuild, so a start request or paint that arrives during RebuildDisplay does
    // not begin the sequence a second time. ready_ follows only when the display is built.
    started_ = true;
    if (rebuildOnStart_)
        RebuildDisplay();
    ready_ = true;
    RestorePosition(true);
}

void TKvGrid::EndUpdate() {
    // Locks nest, and only the call that brings the count to zero lays out again. That full
    // repaint makes up for the invalidations dropped while the lock was held. Calls beyond the
    // last lock have no effect.
    if (paintLock_ > 0 && --paintLock_ == 0)
        RecalcLayout();
}

// Takes over the grid's shape, while the number of data rows comes from dataRows_ as set earlier.
// The total is set before the title rows, because SetTitleRows scrolls to the top and SetTopRow
// limits that by totalRows_.
void TKvGrid::Dimensions(int titleRows, int resultRows, int fixedCols, int dataCols) {
    resultRows_ = resultRows;
    fixedCols_ = std::max(0, fixedCols);
    // leftCol_ must not point into the fixed columns, or CellRect would add their widths twice and
    // push the scrolled columns to the right.
    if (fixedCols_ != leftCol_ && leftCol_ == 0) {
        leftCol_ = fixedCols_;
        Guarded("***** Dimensions. FOnTopLeftChange, Unhandled App Exception: ", OnTopLeftChanged);
    }
    SetColCount(fixedCols_ + dataCols);
    SetFixedCols(fixedCols_);
    // A grid with neither data nor result rows still gets one row below the titles. One title, one
    // result and ten data rows make 12, while one title alone makes 2.
    SetTotalRows(resultRows_ + dataRows_ == 0 ? titleRows + 1 : titleRows + resultRows_ + dataRows_);
    SetTitleRows(titleRows);
    InvalidateCaches();
}

void TKvGrid::SetTopRow(int row) {
    // Rows are numbered with the titles first, so the smallest top row is titleRows_. That lower
    // limit is applied last and wins over the upper one.
    row = std::max(titleRows_, std::min(row, MaxTopRow()));
    if (row == topRow_)
        return;
    BeforeScroll();
    const int old = topRow_;
    if (started_ && paintLock_ == 0 && isVisible()) {
        // The data rows between the titles and the result line move; the result line stays.
        const int shown = std::max(0, VisibleRowCount() - resultRows_);
        // Measured while topRow_ still holds the old value, since the picture to be moved is the
        // old one.
        const QRect area = DataScrollRect(false);
        if (std::abs(row - old) >= shown) {
            // After a jump of a full page or more no shown row can be reused, so the whole area is
            // repainted.
            InvalidateRect(area);
        } else {
            // Qt copies the picture only while nothing in it waits to be painted: what was marked
            // before the move (the current row's frame) is painted first, where it still stands.
            if (!inPaint_)
                QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
            // The picture moves against the row number: going from row 5 to row 7 with rows of 20
            // pixels shifts it by -40, that is upwards.
            scroll(0, (old - row) * rowHeight_, area);
        }
    }
    // Changed only now, because the paint forced above must still place its rows by the old top
    // row.
    topRow_ = row;
    if (vertShown_ && vertBar_ != nullptr) {
        // Without the block, setValue would emit valueChanged and call back into SetTopRow.
        const QSignalBlocker block(vertBar_);
        vertBar_->setValue(row);
    }
    visRows_ = NotComputed;
    // The row that turns first or stops being first repaints (whitening depends on it).
    if (started_) {
        // This is the larger of the two numbers. Going from 5 to 7 repaints row 7, which has
        // become first, and going back repaints row 7 again, because it no longer is.
        const int extra = row > old ? row : old;
        InvalidateRows(extra, extra);
    }
    AfterScroll();
    Guarded("***** SetTopRow. FOnTopLeftChange, Unhandled App Exception: ", OnTopLeftChanged);
}

void TKvGrid::SetLeftCol(int col) {
    // MaxLeftCol is at least fixedCols_, so the result always lies outside the fixed columns.
    col = std::max(fixedCols_, std::min(col, MaxLeftCol()));
    if (col == leftCol_)
        return;
    BeforeScroll();
    int fixedWidth = 0;
    for (int c = 0; c < fixedCols_; ++c)
        fixedWidth += ColWidth(c);
    const QRect strip = ClipToDataArea(QRect(fixedWidth, 0, width() - fixedWidth, height()));
    if (!inLayout_) {
        // dx is the total width of the columns passed over, negative when moving to the right.
        // From column 2 to column 4, with widths 50 and 60, the picture moves by -110 pixels. The
        // fixed columns are left out of the moved strip.
        int dx = 0;
        for (int c = std::min(col, leftCol_); c < std::max(col, leftCol_); ++c)
            dx += ColWidth(c);
        if (col > leftCol_)
            dx = -dx;
        if (started_ && paintLock_ == 0 && isVisible())
            ScrollColsPicture(fixedWidth, dx);
        else
            InvalidateRect(strip);
    }
    leftCol_ = col;
    if (horzShown_ && horzBar_ != nullptr) {
        const QSignalBlocker block(horzBar_);
        horzBar_->setValue(col);
    }
    visCols_ = NotComputed;
    if (!inLayout_) {
        // This is the first column after those shown whole. It and its left neighbour, the ones at
        // the right edge, are redrawn once leftCol_ has its new value and the count is fresh.
        const int last = leftCol_ + VisibleColCount();
        InvalidateCol(last);
        InvalidateCol(last - 1);
        InvalidateResultLine();
    }
    AfterScroll();
    Guarded("***** SetLeftCol. FOnTopLeftChange, Unhandled App Exception: ", OnTopLeftChanged);
}

void TKvGrid::ScrollColsPicture(int x, int dx) {
    if (paintLock_ > 0 || !isVisible() || dx == 0)
        return;
    // The strip excludes the scroll bars, so their pixels are not copied along with the cells.
    const QRect strip = ClipToDataArea(QRect(x, 0, width() - x, height()));
    // QWidget::scroll has no defined result for an empty rectangle.
    if (strip.isEmpty())
        return;
    // Qt copies the picture and repaints only the strip it uncovers.
    if (std::abs(dx) < strip.width())
        scroll(dx, 0, strip);
    else
        InvalidateRect(strip);
}

// Gives the visible part of a cell in widget coordinates, or a null rectangle for a cell out of
// range, scrolled away or past the edge. VisibleRowCount, VisibleColCount and PaintCell recognise
// cut cells by comparing this size with the full one.
QRect TKvGrid::CellRect(int col, int row) {
    if (col < 0 || col >= colCount_ || row < 0 || row >= totalRows_)
        return {};
    if (col >= fixedCols_ && col < leftCol_)
        return {};
    if (row >= titleRows_ && row < topRow_)
        return {};
    int left = 0;
    for (int c = 0; c < std::min(col, fixedCols_); ++c)
        left += ColWidth(c);
    for (int c = leftCol_; c < col; ++c)
        left += ColWidth(c);
    // Scrolled rows start right under the titles. With one title row, topRow_ 5 and a height of
    // 20, row 7 stands at (1 + 7 - 5) * 20 = 60.
    const int top = row < titleRows_ ? row * rowHeight_ : (titleRows_ + row - topRow_) * rowHeight_;
    int right = left + ColWidth(col);
    int bottom = top + rowHeight_;
    const int maxRight = width() - 1 - (vertShown_ && vertBar_ ? vertBar_->width() : 0);
    const int maxBottom = height() - 1 - (horzShown_ && horzBar_ ? horzBar_->height() : 0);
    right = std::min(right, maxRight);
    bottom = std::min(bottom, maxBottom);
    return EdgeRect(left, top, right, bottom);
}

// The reverse of CellRect. Both results are -1 unless a column and a row are found, so callers
// need to test only one of them.
void TKvGrid::MouseToCell(int x, int y, int& col, int& row) {
    col = -1;
    row = -1;
    // Widths are subtracted column by column, jumping from the fixed columns to leftCol_. With a
    // fixed column of 30 and column 4 leftmost at 50 wide, x = 45 leaves 15 and hits column 4.
    int cx = x;
    int found = -1;
    for (int c = 0; c < fixedCols_ && found < 0; ++c) {
        if (cx < ColWidth(c))
            found = c;
        else
            cx -= ColWidth(c);
    }
    for (int c = leftCol_; c < colCount_ && found < 0; ++c) {
        if (cx < ColWidth(c))
            found = c;
        else
            cx -= ColWidth(c);
    }
    // A negative x is smaller than any ordinary width and would have matched the first column, so
    // it is rejected here. The same holds for y below.
    if (x < 0 || found < 0)
        return;
    int cy = y;
    int foundRow = -1;
    for (int r = 0; r < titleRows_ && foundRow < 0; ++r) {
        if (cy < rowHeight_)
            foundRow = r;
        else
            cy -= rowHeight_;
    }
    for (int r = topRow_; r < totalRows_ && foundRow < 0; ++r) {
        if (cy < rowHeight_)
            foundRow = r;
        else
            cy -= rowHeight_;
    }
    if (y < 0 || foundRow < 0)
        return;
    col = found;
    row = foundRow;
}

void TKvGrid::InvalidateRect(const QRect& rect) {
    // Requests made under a paint lock are dropped, not queued. EndUpdate repaints everything
    // instead.
    if (paintLock_ > 0 || rect.isEmpty())
        return;
    update(ClipToDataArea(rect));
}

void TKvGrid::InvalidateCell(int col, int row) {
    InvalidateRect(CellRect(col, row));
}

void TKvGrid::InvalidateCol(int col) {
    int first = col;
    int last = col;
    // A true result means the span replaces the single column, so columns that share a caption are
    // repainted together. Otherwise both ends go back to col, whatever the call wrote into them.
    if (!SuperCaptionSpan(first, last, col)) {
        first = col;
        last = col;
    }
    for (int c = first; c <= last; ++c) {
        // Only the left edge and width of this cell matter, as the strip runs the full height.
        // Columns scrolled out of view come back empty and are skipped.
        const QRect top = CellRect(c, 0);
        if (!top.isEmpty())
            InvalidateRect(QRect(top.left(), 0, top.width(), height()));
    }
}

// Takes grid row numbers, titles included. Rows above the view are skipped and those below it are
// clipped away by InvalidateRect, so last may lie past the final row.
void TKvGrid::InvalidateRows(int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (row >= titleRows_ && row < topRow_)
            continue;
        const int top = row < titleRows_ ? row * rowHeight_ : (titleRows_ + row - topRow_) * rowHeight_;
        InvalidateRect(QRect(0, top, width(), rowHeight_));
    }
}

void TKvGrid::InvalidateAll() {
    if (paintLock_ == 0)
        update();
}

void TKvGrid::InvalidateDataArea() {
    InvalidateRect(QRect(0, titleRows_ * rowHeight_, width(), height()));
}

void TKvGrid::InvalidateResultLine() {
    if (!HasResultLine())
        return;
    // The result line is bound to the last whole row on the screen and not to a grid row of its
    // own. With topRow_ 5 and 10 visible rows it is addressed as row 14.
    const int last = topRow_ + VisibleRowCount() - 1;
    for (int c = 0; c < fixedCols_; ++c)
        InvalidateCell(c, last);
    for (int c = leftCol_; c <= std::min(colCount_ - 1, leftCol_ + VisibleColCount()); ++c)
        InvalidateCell(c, last);
}

void TKvGrid::InvalidateXRange(int x1, int x2) {
    InvalidateRect(QRect(x1, 0, x2 - x1, height()));
}

// Counts the rows shown at full height below the titles, the result line included. The number is
// cached, so a change of size, row height, bars or top row must reset visRows_ first.
int TKvGrid::VisibleRowCount() {
    if (visRows_ != NotComputed)
        return visRows_;
    const int first = std::max(titleRows_, topRow_);
    const int last = std::min(first + height() / std::max(1, rowHeight_) + 1, totalRows_ - 1);
    int count = 0;
    // One column is enough to measure a row: column 0 if there are fixed columns, else the
    // leftmost scrolled one, since a column scrolled away would give an empty rectangle.
    for (int row = first; row <= last; ++row)
        if (CellRect(std::min(std::max(fixedCols_ > 0 ? 0 : leftCol_, 0), colCount_ - 1), row).height() ==
            rowHeight_)
            ++count;
    visRows_ = count;
    return count;
}

int TKvGrid::VisibleColCount() {
    if (visCols_ != NotComputed)
        return visCols_;
    const int row = titleRows_ > 0 ? 0 : topRow_;
    int count = 0;
    for (int col = fixedCols_; col < colCount_; ++col) {
        const QRect cell = CellRect(col, row);
        // CellRect stops one pixel short of the edge. A 50 pixel column ending exactly at the
        // border measures 49 and still counts as whole.
        if (!cell.isEmpty() && std::abs(cell.width() - ColWidth(col)) <= 1)
            ++count;
    }
    visCols_ = count;
    return count;
}

// Walks up from the last row while rows still fit. With a height of 101, one title, rows of 20 and
// 50 rows in total, 81 pixels hold four rows and the result is 46. If not even one row fits, it
// returns totalRows_.
int TKvGrid::MaxTopRow() {
    int space = height() - titleRows_ * rowHeight_ - (horzShown_ && horzBar_ ? horzBar_->height() : 0);
    int row = totalRows_;
    // The comparison is strict because CellRect gives up the last pixel: 80 pixels hold only three
    // rows of 20 at full height.
    while (row - 1 >= titleRows_ && space > rowHeight_) {
        --row;
        space -= rowHeight_;
    }
    return row == totalRows_ ? totalRows_ : std::max(row, titleRows_);
}

// The same walk from the right, over column widths. When no column fits, the last one may still
// become the leftmost, so a column wider than the view can be reached.
int TKvGrid::MaxLeftCol() {
    int space = width() - (vertShown_ && vertBar_ ? vertBar_->width() : 0);
    for (int c = 0; c < fixedCols_; ++c)
        space -= ColWidth(c);
    int col = colCount_;
    while (col - 1 >= fixedCols_ && ColWidth(col - 1) < space) {
        --col;
        space -= ColWidth(col);
    }
    if (col == colCount_)
        col = colCount_ - 1;
    return std::max(col, fixedCols_);
}

// Decides which bars are needed, pulls the offsets back into their limits, then sets ranges and
// positions. It must run after changes to the size, columns or rows.
void TKvGrid::UpdateScrollBars() {
    if (horzBar_ == nullptr || vertBar_ == nullptr)
        return;
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int w = 0;
    for (int c = 0; c < colCount_; ++c)
        w += ColWidth(c);
    const int h = totalRows_ * rowHeight_;
    const int cw = width();
    const int ch = height();
    bool horz = false;
    bool vert = false;
    if (cw < w) {
        horz = true;
        vert = ch - barExtent < h;
    } else if (cw - barExtent < w) {
        // The columns fit, but not beside a vertical bar. With 300 pixels, columns of 290 and a
        // bar of 17, needing the vertical bar leaves 283 and so brings in the horizontal one too.
        vert = ch < h || (ch - barExtent < h && HorzScrollType == scAlways);
        horz = vert || VertScrollType == scAlways;
    } else {
        vert = h >= ch || (h >= ch - barExtent && HorzScrollType == scAlways);
    }
    if (cw < rowHeight_ || ch < rowHeight_) {
        horz = false;
        vert = false;
    }
    // A bar set to scAlways shows even when there is nothing to scroll, and is then disabled
    // below. A type other than scAlways and scNeeded keeps it hidden.
    auto shown = [](TGridScrollTypes type, bool needed) {
        return type == scAlways || (type == scNeeded && needed);
    };
    horzShown_ = shown(HorzScrollType, horz);
    vertShown_ = shown(VertScrollType, vert);
    // The thickness is set ahead of the final geometry, because MaxLeftCol, MaxTopRow and CellRect
    // subtract it in the calculations that follow.
    horzBar_->resize(horzBar_->width(), barExtent);
    vertBar_->resize(barExtent, vertBar_->height());
    InvalidateCaches();

    if (leftCol_ > MaxLeftCol())
        SetLeftCol(MaxLeftCol());
    {
        // Changing range and value would otherwise emit valueChanged and scroll the grid while its
        // layout is still being worked out.
        const QSignalBlocker block(horzBar_);
        // A page is one less than the columns shown whole, so one of them stays in view: six shown
        // give a step of five.
        const int large = VisibleColCount() - 1;
        if (horz)
            horzBar_->setRange(fixedCols_, MaxLeftCol());
        else
            horzBar_->setRange(0, 0);
        horzBar_->setValue(horz ? leftCol_ : 0);
        horzBar_->setPageStep(horz && large > 1 ? large : 0);
    }
    if (topRow_ > MaxTopRow()) {
        const int old = topRow_;
        SetTopRow(MaxTopRow());
        // After the move back the rows at the bottom are redrawn. From top row 10 to 8 with six
        // rows visible, this starts at 8 + 6 - 2 - 1 = row 11.
        InvalidateRows(topRow_ + std::max(0, VisibleRowCount() - (old - topRow_) - 1), totalRows_);
    }
    {
        const QSignalBlocker block(vertBar_);
        const int large = VisibleRowCount() - 1;
        if (vert)
            vertBar_->setRange(titleRows_, MaxTopRow());
        else
            vertBar_->setRange(0, 0);
        vertBar_->setValue(vert ? topRow_ : 0);
        vertBar_->setPageStep(vert && large > 1 ? large : 0);
    }
    horzBar_->setEnabled(horz);
    vertBar_->setEnabled(vert);
    // With both bars shown, each is shortened by the other's thickness so that they do not overlap
    // in the corner.
    if (horzShown_ && vertShown_) {
        horzBar_->setGeometry(0, ch - barExtent, cw - barExtent, barExtent);
        vertBar_->setGeometry(cw - barExtent, 0, barExtent, ch - barExtent);
    } else {
        horzBar_->setGeometry(0, ch - barExtent, cw, barExtent);
        vertBar_->setGeometry(cw - barExtent, 0, barExtent, ch);
    }
    horzBar_->setVisible(horzShown_);
    vertBar_->setVisible(vertShown_);
    InvalidateCaches();
}

// Also scrolls to the top. titleRows_ is stored first because SetTopRow uses it as its lower
// limit.
void TKvGrid::SetTitleRows(int count) {
    titleRows_ = count;
    SetTopRow(count);
    if (topRow_ < count)
        topRow_ = count;
    InvalidateAll();
}

void TKvGrid::SetFixedCols(int count) {
    // Zero or less only stores 0. leftCol_ and the picture stay as they are.
    if (count <= 0) {
        fixedCols_ = 0;
        return;
    }
    if (count != fixedCols_) {
        fixedCols_ = count;
        SetLeftCol(count);
        if (leftCol_ < count)
            leftCol_ = count;
        InvalidateAll();
    }
}

void TKvGrid::SetTotalRows(int count) {
    if (count == totalRows_)
        return;
    totalRows_ = count;
    visRows_ = NotComputed;
    UpdateScrollBars();
    InvalidateAll();
}

void TKvGrid::SetColCount(int count) {
    if (count == colCount_)
        return;
    colCount_ = count;
    visCols_ = NotComputed;
    UpdateScrollBars();
    InvalidateAll();
}

// Changes the counts only. Scroll bars and repainting are left to the caller, as in
// ShiftDisplayRows.
void TKvGrid::AddDataRows(int delta) {
    dataRows_ += delta;
    totalRows_ = resultRows_ + dataRows_ == 0 ? titleRows_ : titleRows_ + resultRows_ + dataRows_;
    visRows_ = NotComputed;
}

void TKvGrid::InsertDisplayRow(int dataRow) {
    ShiftDisplayRows(dataRow, 1);
}

void TKvGrid::DeleteDisplayRow(int dataRow) {
    ShiftDisplayRows(dataRow, -1);
}

// Shows an inserted (+1) or deleted (-1) data row by moving the rows below it instead of
// repainting them all. A grid that is not started, locked or hidden gets only its counts and bars
// adjusted.
void TKvGrid::ShiftDisplayRows(int dataRow, int delta) {
    if (started_ && paintLock_ == 0 && isVisible()) {
        const int gridRow = dataRow + titleRows_;
        const QRect area = DataScrollRect(false);
        const int top = (titleRows_ + gridRow - topRow_) * rowHeight_;
        if (gridRow < topRow_) {
            // Every shown row now stands for another record: the whole picture is stale.
            InvalidateRect(area);
        } else if (top < area.bottom()) {
            // Limits the move to the changed row and those below it, so the rows above stay put.
            // The 1 is added because QRect::bottom() is the last pixel inside the rectangle.
            const QRect below(area.left(), top, area.width(), area.bottom() + 1 - top);
            scroll(0, delta * rowHeight_, below);
            // The row that now follows the change has a new row above it, so its whitening may
            // change; a deletion uncovers the bottom row, which scroll repaints.
            const int next = delta > 0 ? gridRow + 1 : gridRow;
            InvalidateRows(next, next);
        }
        // The result line lies outside the moved area and has to be repainted separately.
        if (resultRows_ > 0)
            InvalidateResultLine();
    }
    // The counts change after the picture has moved, since the area above was measured for the
    // rows as they were on the screen.
    AddDataRows(delta);
    UpdateScrollBars();
}

bool TKvGrid::IsCurrentControl() const {
    return CurrentControl() == this;
}

// Also true while the current control is another widget that names this grid in its answer to
// KV_GETGRID. A grid in a minimized window does not count as focused.
bool TKvGrid::IsFocusedGrid() const {
    QWidget* current = CurrentControl();
    if (current == nullptr)
        return false;
    if (current != this && reinterpret_cast<QWidget*>(CPerform(current, KV_GETGRID)) != this)
        return false;
    const QWidget* form = window();
    return form == nullptr || !form->isMinimized();
}

void TKvGrid::ClickOrDoubleClick(int x, int y) {
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    if (row >= titleRows_) {
        const std::chrono::milliseconds now = clock_();
        // A zero time means there is no earlier press. A second press counts as double within the
        // system's interval and 2 pixels: after x = 100, a press at 102 qualifies and one at 103
        // starts a new single click.
        if (lastClickTime_.count() != 0 &&
            now - lastClickTime_ < std::chrono::milliseconds(QApplication::doubleClickInterval()) &&
            std::abs(x - lastClickX_) <= 2 && std::abs(y - lastClickY_) <= 2) {
            DblClick(x, y);
        } else {
            // A clock reading of 0 is stored as 1, because 0 is the mark for no earlier press.
            lastClickTime_ = now.count() == 0 ? std::chrono::milliseconds{1} : now;
            DoCustomSingleClick();
        }
    }
    lastClickX_ = x;
    lastClickY_ = y;
}

QRect TKvGrid::RectToFormClient(const QRect& rect) const {
    const QWidget* form = window();
    return {mapTo(form, rect.topLeft()), rect.size()};
}

void TKvGrid::DoGetUserData(std::string& text) {
    // Cleared first, so the caller gets an empty text and not its old one when there is no
    // handler.
    text.clear();
    if (OnGetUserData)
        OnGetUserData(text);
}

void TKvGrid::DoSetUserData(const std::string& text) {
    if (OnSetUserData)
        OnSetUserData(text);
}

void TKvGrid::SetFocus() {
    // Qt's keyboard focus moves to the grid only if it was accepted as the current control and the
    // current cell is not editable.
    if (SetFocusWindow(this) && !CurrentCellEditable())
        setFocus(Qt::OtherFocusReason);
}

// ---- painting ---------------------------------------------------------------------------------

void TKvGrid::DrawCellText(const QRect& room, Qt::Alignment align, const QString& text) {
    if (text.isEmpty())
        return;
    // A room without width draws nothing, but its text still goes on to be noted as cut.
    if (room.width() > 0)
        canvas_->drawText(room, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
    if (cutTexts_ == nullptr)
        return;
    const int needed = canvas_->fontMetrics().horizontalAdvance(text);
    int left = room.left();
    // Works out where the whole text would begin if nothing cut it. A right-aligned text of 70
    // pixels in a room from 100 to 149 would start at 80, so its beginning is hidden.
    if (align & Qt::AlignRight)
        left = room.right() + 1 - needed;
    else if (align & Qt::AlignHCenter)
        left = room.left() + (room.width() - needed) / 2;
    NoteCellText(text, QRect(left, room.top(), needed, room.height()), room);
}

void TKvGrid::NoteCellText(const QString& text, const QRect& drawn, const QRect& room) {
    // A cell the edge cuts scrolls into view whole.
    if (cutTexts_ == nullptr || text.trimmed().isEmpty() || (!paintedWhole_ && horzShown_))
        return;
    if (room.width() > 0 && drawn.left() >= room.left() && drawn.right() <= room.right())
        return;
    cutTexts_->push_back({paintedCol_, paintedRow_, text.toStdString(), drawn.width(), std::max(0, room.width())});
}

// Takes away the shown scroll bars and two more pixels beside them, so cells are neither painted
// nor scrolled over the bars.
QRect TKvGrid::ClipToDataArea(const QRect& rect) const {
    int right = width();
    int bottom = height();
    if (vertShown_ && vertBar_ != nullptr)
        right -= vertBar_->width() + 2;
    if (horzShown_ && horzBar_ != nullptr)
        bottom -= horzBar_->height() + 2;
    return rect.intersected(QRect(0, 0, right, bottom));
}

QRect TKvGrid::DataScrollRect(bool withResult) {
    // VisibleRowCount includes the result line, so it is subtracted unless asked for. Ten visible
    // rows with one result row leave nine rows to scroll.
    const int rows = VisibleRowCount() - (withResult ? 0 : resultRows_);
    return ClipToDataArea(QRect(0, titleRows_ * rowHeight_, width(), std::max(0, rows) * rowHeight_));
}

void TKvGrid::InvalidateCaches() {
    visRows_ = NotComputed;
    visCols_ = NotComputed;
}

void TKvGrid::paintEvent(QPaintEvent* event) {
    // Resets inPaint_ on every way out. SetTopRow reads the flag so as not to force a nested paint
    // when the position is restored from here.
    struct Painting {
        bool& flag;
        explicit Painting(bool& f) : flag(f) { flag = true; }
        ~Painting() { flag = false; }
    } const painting(inPaint_);
    QPainter painter(this);
    painter.fillRect(event->rect(), PaletteColor(PalDataCell));
    if (!typeDefined_ || moving_ || paintLock_ > 0)
        return;
    // The first paint starts the grid instead of drawing it. It asks for a full repaint and
    // returns, so the cells appear with the next paint event.
    if (!started_) {
        ResetPosition();
        started_ = true;
        if (rebuildOnStart_)
            RebuildDisplay();
        ready_ = true;
        RestorePosition(false);
        InvalidateAll();
        return;
    }
    painter.setFont(font());
    painter.setPen(PaletteColor(PalText));
    // The cell painting methods draw through canvas_, which is valid only until the end of this
    // method.
    canvas_ = &painter;
    const QRegion area = event->region();
    // Reaches past the whole columns so that the one cut by the right edge is painted too.
    const int lastCol = std::min(colCount_ - 1, leftCol_ + VisibleColCount() + 1);
    auto paintRow = [&](int row) {
        for (int col = 0; col < fixedCols_; ++col)
            PaintCell(col, row, CellRect(col, row), area);
        for (int col = leftCol_; col <= lastCol; ++col)
            PaintCell(col, row, CellRect(col, row), area);
    };
    for (int row = 0; row < titleRows_; ++row)
        paintRow(row);
    const int lastRow = std::min(totalRows_ - 1, topRow_ + VisibleRowCount() + 1);
    for (int row = topRow_; row <= lastRow; ++row)
        paintRow(row);
    // The drag feedback lines.
    const QColor silver(192, 192, 192);
    // Drawn last so that the lines lie over the cells. A negative position means there is no line.
    if (resizeLineX_ >= 0)
        painter.fillRect(QRect(resizeLineX_, 0, 2, DragLineBottom()), silver);
    if (moveLineX_ >= 0)
        painter.fillRect(QRect(moveLineX_, 0, 4, DragLineBottom()), silver);
    canvas_ = nullptr;
}

// Qt's update region is exact, so the cell is tested against it without a margin.
void TKvGrid::PaintCell(int col, int row, const QRect& rect, const QRegion& area) {
    QRect r = ClipToDataArea(rect);
    // A row cut by the bottom edge is left out altogether, while a column cut at the right is
    // painted as far as it shows. Null rectangles of hidden cells drop out here as well.
    if (r.height() < rowHeight_ || !area.intersects(r))
        return;
    if (row >= titleRows_ && row >= topRow_ + VisibleRowCount())
        return;
    // The pen, clip and background set while painting one cell must not carry over to the next.
    canvas_->save();
    canvas_->setClipRect(r);
    paintedCol_ = col;
    paintedRow_ = row;
    paintedWhole_ = r.width() >= ColWidth(col);
    if (row < titleRows_) {
        PaintTitleCell(row, col, r);
    } else if (row >= topRow_ + VisibleRowCount() - resultRows_) {
        // The last visible rows show the result whatever their grid number. With topRow_ 5, ten
        // visible rows and one result row, row 14 is painted as the result line even if a data row
        // has that number.
        PaintDataCell(ResultRow, col, true, r);
    } else if (row - titleRows_ < dataRows_) {
        int border = 0;
        bool fixedLine = false;
        // The last fixed column ends in a black line of 2 pixels. Other columns follow their
        // divider style: 1 gives 1 pixel, 2 gives 3 pixels and other values give none.
        if (col == fixedCols_ - 1 && !HideFixedLine) {
            border = 2;
            fixedLine = true;
        } else {
            const std::uint8_t style = ColumnDividerStyle(col);
            border = style == 1 ? 1 : style == 2 ? 3 : 0;
        }
        const QRect inner(r.left(), r.top(), std::max(0, r.width() - border), r.height());
        // With MaintainEmptyLine the last data row is the empty one: of six data rows, index 5 is
        // passed as false.
        const bool notEmptyLine = !(MaintainEmptyLine && row - titleRows_ == dataRows_ - 1);
        if (col < colCount_)
            PaintDataCell(row - titleRows_, col, notEmptyLine, inner);
        if (border > 0) {
            // PaintDataCell may have narrowed the clip, so it is widened to the whole cell again
            // before the divider is drawn.
            canvas_->setClipRect(r);
            canvas_->fillRect(QRect(r.right() + 1 - border, r.top(), border, r.height()),
                              fixedLine ? QColor(Qt::black) : PaletteColor(PalFormBackground));
        }
    }
    canvas_->restore();
}

void TKvGrid::resizeEvent(QResizeEvent*) {
    RecalcLayout();
}

void TKvGrid::moveEvent(QMoveEvent*) {
    RecalcLayout();
}

// ---- keys and mouse ---------------------------------------------------------------------------

void TKvGrid::keyPressEvent(QKeyEvent* event) {
    if (Dragging())
        EndDragByKey();
    // Tab moves forward. Shift+Tab, which Qt usually reports as Key_Backtab, moves back.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        FocusNextControl(this, event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    int key = VirtualKeyOf(event->key());
    // The key goes to the owner first. It counts as used up only if the call returns true and has
    // set key to 0, otherwise normal handling goes on.
    if (key != 0 && FormKeyToOwner(Owner(), key, ShiftBitsOf(event->modifiers())) && key == 0)
        return;
    TKvCustomControl::keyPressEvent(event);
}

void TKvGrid::keyReleaseEvent(QKeyEvent* event) {
    if (Dragging())
        EndDragByKey();
    TKvCustomControl::keyReleaseEvent(event);
}

void TKvGrid::LeftButtonDown(int x, int y) {
    SetFocusWindow(this);
    CellClick(false, x, y);
    // When the click leaves the grid as current control, the keyboard focus is fetched too, unless
    // it is already on the grid or on a control that names this grid as its own.
    if (CurrentControl() == this) {
        QWidget* focused = QApplication::focusWidget();
        if (focused != this && reinterpret_cast<QWidget*>(CPerform(focused, KV_GETGRID)) != this)
            CSetFocus(this, true);
    }
}

void TKvGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        LeftButtonDown(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        CellClick(true, p.x(), p.y());
        CSetFocus(this, true);
    }
}

// Qt's double click is a press too. On a data row it is the grid's double click, unless the
// grid's own click counting (that of the key-figure table) has seen it already.
void TKvGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int before = doubleClicks_;
    // Handlers run by the press may delete the grid, so its members are touched afterwards only if
    // this pointer is still set.
    const QPointer<TKvGrid> self(this);
    mousePressEvent(event);
    if (self == nullptr || event->button() != Qt::LeftButton || doubleClicks_ != before)
        return;
    const QPoint p = event->position().toPoint();
    int col = -1;
    int row = -1;
    MouseToCell(p.x(), p.y(), col, row);
    if (row >= titleRows_)
        DblClick(p.x(), p.y());
}

void TKvGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        EndColumnDrag(event->button() == Qt::RightButton, p.x(), p.y());
}

void TKvGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (Dragging()) {
        DragTo(p.x(), p.y());
        return;
    }
    if (ResizeColAt(p.x(), p.y()) >= 0)
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

bool TKvGrid::event(QEvent* event) {
    // A key bound to a shortcut does not arrive in keyPressEvent. Qt announces it here first, so a
    // running column drag is ended for those keys as well.
    if (event->type() == QEvent::ShortcutOverride && Dragging())
        EndDragByKey();
    return TKvCustomControl::event(event);
}

} // namespace kv
