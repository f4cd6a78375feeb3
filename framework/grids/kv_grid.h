// The suite's own grid: title rows, a fixed block of columns, one row height, an optional result
// line pinned to the bottom, its own scroll bars, and column resizing and moving by the titles.
// It paints itself; descendants give the column widths and paint the cells.
#pragma once

#include <QPointer>
#include <QScrollBar>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/controls/font_property.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_custom_control.h"

class QPainter;

namespace kv {

enum TGridScrollTypes : std::uint8_t { scNeeded, scAlways, scNever };

class TKvGrid;
class GridPool;

// A text a cell drew wider than the room it has there: the layout check's view into a grid.
struct TKvGridCutText {
    int Col = 0;
    int Row = 0; // the grid's row, title rows first
    std::string Text;
    int Needed = 0;
    int Room = 0;
};

// A grid's scroll bar: a changed position scrolls the grid while the bar is shown. A new
// position that leaves the slider where it was painted (a step of one row among thousands) does
// not paint the bar again.
class TKvGridScrollBar : public QScrollBar {
    Q_OBJECT

public:
    TKvGridScrollBar(Qt::Orientation orientation, TKvGrid* grid);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect SliderRect() const;

    QRect paintedSlider_;
};

class TKvGrid : public TKvCustomControl {
    Q_OBJECT

public:
    using TKvGridNoParam = std::function<void(QObject* sender)>;
    using Clock = std::function<std::chrono::milliseconds()>;

    // "Not computed" of the visible-count caches.
    static constexpr int NotComputed = -2147483647;
    // The data row of the result line.
    static constexpr int ResultRow = -10;

    explicit TKvGrid(QWidget* parent = nullptr);
    ~TKvGrid() override;

    // Events, each called guarded.
    TKvGridNoParam OnTopLeftChanged;
    TKvGridNoParam OnEnter;
    TKvGridNoParam OnExit;
    TKvGridNoParam OnReadyData;
    TKvGridNoParam OnCustomSingleClick;
    TKvGridNoParam OnCustomDoubleClick;
    std::function<void(bool& accept, QWidget* control)> OnCanExit;
    std::function<void(std::string& text)> OnGetUserData;
    std::function<void(const std::string& text)> OnSetUserData;

    TGridScrollTypes VertScrollType = scNeeded;
    TGridScrollTypes HorzScrollType = scNeeded;
    bool IgnoreSetup = false;
    // A grid placed on a form may move its columns; the program switches it off.
    bool ColMovingAllowed = true;
    bool HideFixedLine = false;
    bool MaintainEmptyLine = false;

    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value);

    // The time source of double-click detection, for tests.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Virtual operations.
    virtual bool AcceptEditField() { return true; }
    virtual bool CurrentCellEditable() { return false; }
    virtual void ResetPosition() = 0;
    virtual int ColWidth(int col) = 0;
    virtual void RebuildDisplay() {}
    virtual void RestorePosition(bool /*reposition*/) {}
    virtual void StoreColWidth(int /*col*/, int /*width*/) {}
    virtual void TitleClicked(int /*col*/) {}
    virtual void MoveColumn(int /*fromCol*/, int /*toCol*/, bool /*intoFixed*/) {}
    virtual bool RowsInDifferentGroups(int /*row1*/, int /*row2*/) { return false; }
    virtual std::uint8_t ColumnDividerStyle(int /*col*/) { return 0; }
    virtual void PaintTitleCell(int titleRow, int col, const QRect& rect);
    virtual void PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect);
    virtual void ColumnResized(int /*col*/, int /*width*/) {}
    virtual void RecalcLayout();
    virtual bool KvIgnoreKillFocus(QWidget* window);
    virtual void DblClick(int x, int y);
    virtual void Reload();
    virtual void DoCustomSingleClick();
    virtual void DoCustomDoubleClick();
    virtual void EditSetup() {}
    virtual bool HasResultLine() { return false; }
    virtual void SetRowCount(int count);
    virtual void BeforeScroll();
    virtual void AfterScroll() {}
    // Releases every in-cell editor (the pool's release of all cells).
    void ReleaseCellEditors();
    virtual bool SuperCaptionSpan(int& /*first*/, int& /*last*/, int /*col*/) { return false; }
    virtual void EndColumnDrag(bool right, int x, int y);
    virtual void CellClick(bool right, int x, int y);
    virtual void TypeDefDone();
    virtual void DoReadyData();
    virtual void ReInit();

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;
    void Loaded() override;

    void Startup();
    void BeginUpdate() { ++paintLock_; }
    void EndUpdate();
    void Dimensions(int titleRows, int resultRows, int fixedCols, int dataCols);
    void SetTopRow(int row);
    void SetLeftCol(int col);
    QRect CellRect(int col, int row);
    void MouseToCell(int x, int y, int& col, int& row);
    void InvalidateCell(int col, int row);
    void InvalidateCol(int col);
    void InvalidateRows(int first, int last);
    void InvalidateAll();
    void InvalidateDataArea();
    void InvalidateResultLine();
    void InvalidateXRange(int x1, int x2);
    // Moves the picture right of x sideways by dx (titles included); only the strip it uncovers
    // repaints. Nothing while painting is locked or the grid is not shown.
    void ScrollColsPicture(int x, int dx);
    int VisibleRowCount();
    int VisibleColCount();
    int MaxTopRow();
    int MaxLeftCol();
    void UpdateScrollBars();
    void SetTitleRows(int count);
    void SetFixedCols(int count);
    void SetTotalRows(int count);
    void SetColCount(int count);
    void AddDataRows(int delta);
    // A data row appeared or went at dataRow: the picture below it moves by one row.
    void InsertDisplayRow(int dataRow);
    void DeleteDisplayRow(int dataRow);
    bool IsCurrentControl() const;
    bool IsFocusedGrid() const;
    void ClickOrDoubleClick(int x, int y);
    QRect RectToFormClient(const QRect& rect) const;
    void DoGetUserData(std::string& text);
    void DoSetUserData(const std::string& text);
    // Takes the framework focus and, unless an editor takes it, Qt's focus.
    void SetFocus();

    // Column resizing and moving in the title rows.
    int ResizeColAt(int x, int y);
    int TitleColAt(int x, int y);

    int TitleRows() const { return titleRows_; }
    int TopRow() const { return topRow_; }
    int TotalRows() const { return totalRows_; }
    int FixedCols() const { return fixedCols_; }
    int LeftCol() const { return leftCol_; }
    int ColCount() const { return colCount_; }
    int DataRows() const { return dataRows_; }
    int ResultRows() const { return resultRows_; }
    int RowHeight() const { return rowHeight_; }
    bool Started() const { return started_; }
    bool Ready() const { return ready_; }
    bool TypeDefined() const { return typeDefined_; }
    bool DataReady() const { return dataReady_; }
    bool HorzBarShown() const { return horzShown_; }
    bool VertBarShown() const { return vertShown_; }
    bool Dragging() const { return resizeCol_ >= 0 || moveCol_ >= 0; }
    TKvGridScrollBar* HorzBar() const { return horzBar_; }
    TKvGridScrollBar* VertBar() const { return vertBar_; }
    GridPool& Pool() { return *pool_; }
    // Set while the grid paints (and starts at its first paint): widgets Qt is painting must not
    // be freed then.
    bool InPaint() const { return inPaint_; }
    // While set, every cell text the grid paints that does not fit its room is added to it.
    void SetCutTextSink(std::vector<TKvGridCutText>* sink) { cutTexts_ = sink; }

protected:
    // The painter of the running paint; descendants draw their cells with it.
    QPainter* Canvas() const { return canvas_; }
    // The rectangle less the shown bars and a 2-pixel gap.
    QRect ClipToDataArea(const QRect& rect) const;
    // Draws a cell's one-line text in room at the canvas's font. A text wider than its room is
    // noted for the layout check, unless the grid's edge cuts the cell and the grid scrolls.
    void DrawCellText(const QRect& room, Qt::Alignment align, const QString& text);
    // Notes a text drawn at its own place (lined up on the decimal separator) that leaves room.
    void NoteCellText(const QString& text, const QRect& drawn, const QRect& room);
    // The painted cell shows its whole column; false while the grid's edge cuts it.
    bool PaintedCellWhole() const { return paintedWhole_; }
    // A cell drawing a text over several cells (a group's caption, the result line's text)
    // tells whether one of them is cut by the edge or scrolled out.
    void SetPaintedCellWhole(bool whole) { paintedWhole_ = whole; }
    void SetRebuildOnStart(bool value) { rebuildOnStart_ = value; }
    bool RebuildsOnStart() const { return rebuildOnStart_; }
    // Back to the state before Startup: the next KV_GRIDSTART or paint starts the grid again.
    void ClearStarted() {
        started_ = false;
        ready_ = false;
    }
    // A descendant's own layout work: SetLeftCol then copies no picture.
    void SetInLayout(bool value) { inLayout_ = value; }
    // Runs a handler guarded with the failure text of the operation.
    void Guarded(std::string_view failure, const TKvGridNoParam& handler);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PaintCell(int col, int row, const QRect& rect, const QRegion& area);
    void InvalidateRect(const QRect& rect);
    void InvalidateCaches();
    QRect DataScrollRect(bool withResult);
    void ShiftDisplayRows(int dataRow, int delta);
    void LeftButtonDown(int x, int y);
    // Column drag.
    void StartResize(int col, int x);
    void StartMove(int col, int x, int y);
    void DragTo(int x, int y);
    void EndResize(int x);
    void EndMove(int x);
    void BuildDropCandidates();
    void EndDragByKey();
    int DragLineBottom() const;

    TFontProperty kvFont_ = kvSmallFont;
    Clock clock_;

    int titleRows_ = 0;
    int topRow_ = 0;
    int totalRows_ = 1;
    int fixedCols_ = 0;
    int leftCol_ = 0;
    int colCount_ = 1;
    int visRows_ = NotComputed;
    int visCols_ = NotComputed;
    bool dataReady_ = false;
    std::chrono::milliseconds lastClickTime_{0};
    int lastClickX_ = -1;
    int lastClickY_ = -1;
    // Counts DblClick, so that Qt's double click is handled once.
    int doubleClicks_ = 0;
    bool horzShown_ = false;
    bool vertShown_ = false;
    // Resize: the mouse's offset from the column's right border, the column, x of the line.
    int resizeOffset_ = 0;
    int resizeCol_ = -1;
    int resizeLineX_ = -1;
    // Move: the dragged title column, the start x (-10 once the move has begun), the drop line,
    // the title row the drag began in, and the drop candidates.
    int moveCol_ = -1;
    int moveStartX_ = -1;
    int moveLineX_ = -1;
    int moveTitleRow_ = 0;
    std::vector<int> dropX_;
    std::vector<int> dropTarget_;
    QPoint dragPoint_;
    int dataRows_ = 0;
    int resultRows_ = 0;
    bool started_ = false;
    bool ready_ = false;
    bool moving_ = false;
    TKvGridScrollBar* horzBar_ = nullptr;
    TKvGridScrollBar* vertBar_ = nullptr;
    int paintLock_ = 0;
    bool inLayout_ = false;
    int rowHeight_ = 0;
    bool typeDefined_ = false;
    bool rebuildOnStart_ = false;
    bool inPaint_ = false;
    QPainter* canvas_ = nullptr;
    // The cell being painted, for the notes of cut texts.
    int paintedCol_ = 0;
    int paintedRow_ = 0;
    bool paintedWhole_ = true;
    std::vector<TKvGridCutText>* cutTexts_ = nullptr;
    std::unique_ptr<GridPool> pool_;
};

} // namespace kv
