// Resizing a column by its right border and moving a column, or a super-caption span, by its
// title. The grid draws its own silver feedback lines; Qt's implicit grab keeps the mouse.
#include <algorithm>
#include <cstdlib>

#include "framework/grids/kv_grid.h"

namespace kv {

namespace {

// x of a displayed column's left border, -1 when it is scrolled out.
int ColLeft(TKvGrid& grid, int col) {
    // A fixed column does not scroll, so only a column past FixedCols can be hidden to the left of
    // LeftCol.
    if (col < 0 || col >= grid.ColCount() || (col >= grid.FixedCols() && col < grid.LeftCol()))
        return -1;
    int left = 0;
    for (int c = 0; c < std::min(col, grid.FixedCols()); ++c)
        left += grid.ColWidth(c);
    // Columns between the fixed ones and LeftCol are scrolled out and add nothing. With fixed
    // widths 30 and 40, LeftCol 5 and column 5 being 50 wide, column 6 starts at 30 + 40 + 50 =
    // 120.
    for (int c = grid.LeftCol(); c < col; ++c)
        left += grid.ColWidth(c);
    return left;
}

} // namespace

int TKvGrid::ResizeColAt(int x, int y) {
    if (titleRows_ == 0 || Dragging() || y < 0 || y >= titleRows_ * rowHeight_)
        return -1;
    // Fixed borders are tested first, so they win where a scrolled column's border lies just as
    // near.
    for (int c = 0; c < fixedCols_; ++c) {
        const int right = ColLeft(*this, c) + ColWidth(c);
        if (std::abs(x - right) <= 2)
            return c;
    }
    int lastNonZero = -1;
    for (int c = leftCol_; c < colCount_; ++c)
        if (ColWidth(c) > 0)
            lastNonZero = c;
    for (int c = leftCol_; c < colCount_; ++c) {
        const int right = ColLeft(*this, c) + ColWidth(c);
        // The last column with a width has no upper limit, so the empty area to its right grabs it
        // too. With a border at 200 it answers from 196 onwards, another column only from 198 to
        // 202. A zero-width column shares the border of the one before it, and the ascending order
        // lets the earlier one win.
        if (c == lastNonZero ? x >= right - 4 : std::abs(x - right) < 3)
            return c;
    }
    return -1;
}

int TKvGrid::TitleColAt(int x, int y) {
    if (titleRows_ == 0 || Dragging())
        return -1;
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    return row >= 0 && row < titleRows_ ? col : -1;
}

int TKvGrid::DragLineBottom() const {
    return height() - (HorzBarShown() && HorzBar() != nullptr ? HorzBar()->height() : 0);
}

void TKvGrid::StartResize(int col, int x) {
    const int left = ColLeft(*this, col);
    resizeCol_ = col;
    // The distance between pointer and border is taken off again in EndResize. With left 50, width
    // 70 and a press at 122 the offset is 2, and a release at 122 gives 122 - 50 - 2 = 70, the old
    // width.
    resizeOffset_ = x - (left + ColWidth(col));
    dragPoint_ = QPoint(x, 0);
    resizeLineX_ = x - 1;
    update(QRect(resizeLineX_, 0, 2, DragLineBottom()));
}

void TKvGrid::StartMove(int col, int x, int titleRow) {
    if (col < 0 || !AcceptEditField())
        return;
    moveCol_ = col;
    // A press only arms the move. DragTo replaces this x by -10 once the drag has really begun,
    // and EndMove tells a click from a drag by that value.
    moveStartX_ = x;
    moveTitleRow_ = titleRow;
    dragPoint_ = QPoint(x, titleRow * rowHeight_);
    ReleaseCellEditors();
}

void TKvGrid::DragTo(int x, int y) {
    if (resizeCol_ >= 0) {
        // The border stays at least 5 pixels right of the column's left edge, inside the grid.
        x = std::clamp(x, ColLeft(*this, resizeCol_) + 5, std::max(ColLeft(*this, resizeCol_) + 5, width()));
        dragPoint_ = QPoint(x, y);
        // The old place must be invalidated before resizeLineX_ changes, or the previous line
        // would stay on the screen.
        update(QRect(resizeLineX_, 0, 2, DragLineBottom()));
        resizeLineX_ = x - 1;
        update(QRect(resizeLineX_, 0, 2, DragLineBottom()));
        return;
    }
    if (moveCol_ < 0)
        return;
    dragPoint_ = QPoint(x, std::clamp(y, 0, std::max(0, titleRows_ * rowHeight_ - 1)));
    if (moveStartX_ != -10) {
        if (std::abs(x - moveStartX_) < 4 || !ColMovingAllowed)
            return;
        BuildDropCandidates();
        moveStartX_ = -10;
    }
    int best = -1;
    int distance = 9999;
    // The line snaps to the nearest candidate. On a tie the one added first wins, because the
    // comparison is strict.
    for (std::size_t i = 0; i < dropX_.size(); ++i) {
        if (std::abs(dropX_[i] - x) < distance) {
            distance = std::abs(dropX_[i] - x);
            best = dropX_[i];
        }
    }
    if (best != moveLineX_) {
        if (moveLineX_ >= 0)
            update(QRect(moveLineX_, 0, 4, DragLineBottom()));
        moveLineX_ = best;
        if (moveLineX_ >= 0)
            update(QRect(moveLineX_, 0, 4, DragLineBottom()));
    }
}

// Fills two parallel lists: dropX_[i] is where the line is drawn and dropTarget_[i] the index the
// dragged column is to be inserted before. EndMove finds the target again by the line's x.
void TKvGrid::BuildDropCandidates() {
    dropX_.clear();
    dropTarget_.clear();
    auto add = [this](int x, int target) {
        dropX_.push_back(x);
        dropTarget_.push_back(target);
    };
    std::vector<int> shown;
    for (int c = 0; c < fixedCols_; ++c)
        shown.push_back(c);
    const int lastShown = std::min(colCount_ - 1, leftCol_ + VisibleColCount());
    for (int c = leftCol_; c <= lastShown; ++c)
        shown.push_back(c);
    const int dragged = moveCol_;
    int first = dragged;
    int last = dragged;
    const bool hasSpan = SuperCaptionSpan(first, last, dragged) && last > first;
    // Without a span of at least two columns the range falls back to the dragged column alone,
    // whatever the call left in first and last.
    if (!hasSpan) {
        first = dragged;
        last = dragged;
    }
    if (hasSpan && titleRows_ > 1 && moveTitleRow_ == titleRows_ - 1) {
        // Inside its span only.
        bool firstVisible = true;
        for (int c : shown) {
            if (c < first || c > last)
                continue;
            const int left = ColLeft(*this, c);
            if (firstVisible && c != dragged)
                add(left, c);
            firstVisible = false;
            if (c == dragged)
                add(left + ColWidth(c) / 2 - 2, c);
            else if (c != dragged - 1)
                add(left + ColWidth(c) - 2, c + 1);
        }
        return;
    }
    if (first != 0)
        add(0, 0);
    for (int c : shown) {
        const int left = ColLeft(*this, c);
        if (c == first) {
            add(ColLeft(*this, dragged) + ColWidth(dragged) / 2 - 2, first);
            continue;
        }
        if (c >= first && c <= last)
            continue;
        int spanFirst = c;
        int spanLast = c;
        // A border inside another span is no candidate, so a drop cannot split that span. For a
        // span 5 to 7 only the border after 7 is offered, with target 8.
        const bool inSpan = SuperCaptionSpan(spanFirst, spanLast, c) && spanLast > spanFirst && c != spanLast;
        if (!inSpan && c != first - 1)
            add(left + ColWidth(c) - 2, c + 1);
    }
    // This line and the one at leftCol_ can have the same target but differ in x. With 80 pixels
    // of fixed columns they lie at 76 and 82, and EndMove reads from that whether the column
    // becomes fixed.
    if (fixedCols_ > 0)
        add(ColLeft(*this, fixedCols_ - 1) + ColWidth(fixedCols_ - 1) - 4, fixedCols_);
    if (dragged != leftCol_) {
        int spanFirst = leftCol_;
        int spanLast = leftCol_;
        // When the first scrolled column lies within a span, the target is the start of that span,
        // even if it is scrolled out.
        if (!SuperCaptionSpan(spanFirst, spanLast, leftCol_))
            spanFirst = leftCol_;
        add(ColLeft(*this, leftCol_) + 2, spanFirst);
    }
}

void TKvGrid::EndResize(int x) {
    const int col = resizeCol_;
    const int left = ColLeft(*this, col);
    x = std::clamp(x, left + 5, std::max(left + 5, width()));
    update(QRect(resizeLineX_, 0, 2, DragLineBottom()));
    resizeLineX_ = -1;
    // The drag state is cleared before ColumnResized runs, so that call finds no resize in
    // progress.
    resizeCol_ = -1;
    unsetCursor();
    ColumnResized(col, x - left - resizeOffset_);
    SetFocus();
}

void TKvGrid::EndMove(int x) {
    const int from = moveCol_;
    const bool begun = moveStartX_ == -10;
    const int startX = moveStartX_;
    moveCol_ = -1;
    moveStartX_ = -1;
    int first = from;
    int last = from;
    const bool hasSpan = SuperCaptionSpan(first, last, from) && last > first;
    if (!hasSpan) {
        first = from;
        last = from;
    }
    if (!begun) {
        // A release within one pixel of the press counts as a title click, but not on the upper
        // title row above a span. A shift of two or three pixels is neither click nor move.
        if (std::abs(x - startX) <= 1 && (moveTitleRow_ == 1 || titleRows_ == 1 || !hasSpan))
            TitleClicked(from);
        return;
    }
    const int lineX = moveLineX_;
    if (lineX >= 0)
        update(QRect(lineX, 0, 4, DragLineBottom()));
    moveLineX_ = -1;
    int target = -1;
    for (std::size_t i = 0; i < dropX_.size(); ++i)
        if (dropX_[i] == lineX)
            target = dropTarget_[i];
    dropX_.clear();
    dropTarget_.clear();
    // With no line shown no candidate matches, and the columns stay as they are.
    if (target < 0)
        return;
    int fixedWidth = 0;
    for (int c = 0; c < fixedCols_; ++c)
        fixedWidth += ColWidth(c);
    const bool intoFixed = lineX < fixedWidth;
    if (first == last || (target >= first && target <= last + 1)) {
        MoveColumn(from, target, intoFixed);
    } else if (target < first) {
        // Moving left, each column inserted in front leaves the indexes of the rest of the span
        // unchanged. Span 4 to 5 with target 1 gives the moves 4 to 1 and 5 to 2.
        for (int k = first; k <= last; ++k)
            MoveColumn(k, target + k - first, intoFixed);
    } else {
        // Moving right, taking out the first column shifts the next one into its index, so the
        // same move is repeated. Span 1 to 2 before 5 turns 0 1 2 3 4 5 into 0 2 3 4 1 5 and then
        // 0 3 4 1 2 5.
        for (int k = first; k <= last; ++k)
            MoveColumn(first, target, intoFixed);
    }
    const int oldLeft = leftCol_;
    moving_ = true;
    RecalcLayout();
    moving_ = false;
    SetLeftCol(oldLeft);
    InvalidateAll();
    SetFocus();
}

void TKvGrid::EndDragByKey() {
    // A key brings no pointer position, so the drag ends at the last point stored by StartResize,
    // StartMove or DragTo.
    EndColumnDrag(false, dragPoint_.x(), dragPoint_.y());
}

} // namespace kv
