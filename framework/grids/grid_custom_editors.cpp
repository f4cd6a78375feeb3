// The in-cell editors that paint themselves.
#include "framework/grids/grid_custom_editors.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "datalayer/general/missing_values.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_symbols.h"

namespace kv {

namespace {

const QColor Gray(128, 128, 128);
const QColor Silver(192, 192, 192);

} // namespace

TKvGridCustomControl::TKvGridCustomControl(QWidget* parent) : TKvCustomControl(parent) {
    TFontProperty font = kvSmallFont;
    SetFontProperty(kvSmallFont, font, this);
    // Focus comes by mouse click or by code, not by the Tab key.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(false);
}

// Questions about the grid, its popup menu and shortcuts are passed on to the linked grid window,
// so a caller can treat the editor as part of the grid. Everything else goes to the base control.
KvParam TKvGridCustomControl::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_GETGRID:
    case KV_POPUPMENU:
    case KV_SHORTCUT:
        return CPerform(Link.GridWindow, msg, wParam, lParam);
    case KV_GETGRIDWINDOW:
        return reinterpret_cast<KvParam>(Link.GridWindow.data());
    case KV_GETTABPARENT:
        // The tab parent is the parent of the grid window, not the editor's own parent, and 0 when
        // no grid window is linked.
        return Link.GridWindow ? reinterpret_cast<KvParam>(Link.GridWindow->parentWidget()) : 0;
    default:
        return TKvCustomControl::Perform(msg, wParam, lParam);
    }
}

// Paints a two-pixel frame along the edge of the whole widget and shrinks r by the same two
// pixels, so callers pass rect() and get the inner area back. For a widget of 100 by 20, r becomes
// 96 by 16 starting at (2, 2).
void TKvGridCustomControl::DrawSunkenFrame(QPainter& p, QRect& r) const {
    const int w = width();
    const int h = height();
    p.fillRect(QRect(0, 0, w, 1), Gray);
    p.fillRect(QRect(0, 0, 1, h), Gray);
    p.fillRect(QRect(0, h - 1, w, 1), Qt::white);
    p.fillRect(QRect(w - 1, 0, 1, h), Qt::white);
    p.fillRect(QRect(1, 1, w - 2, 1), Qt::black);
    p.fillRect(QRect(1, 1, 1, h - 2), Qt::black);
    p.fillRect(QRect(1, h - 2, w - 2, 1), Silver);
    p.fillRect(QRect(w - 2, 1, 1, h - 2), Silver);
    r.adjust(2, 2, -2, -2);
}

// A pressed button is the raised one with light and dark swapped in both one-pixel rings. The
// rectangle is shrunk by two pixels on each side, so a caller that still needs the full area must
// keep a copy.
void TKvGridCustomControl::DrawEditorButton(QPainter& p, QRect& r, bool raised) {
    p.fillRect(r, Silver);
    const QColor outerTopLeft = raised ? QColor(Qt::white) : QColor(Qt::black);
    const QColor outerBottomRight = raised ? QColor(Qt::black) : QColor(Qt::white);
    const QColor innerTopLeft = raised ? Silver : Gray;
    const QColor innerBottomRight = raised ? Gray : Silver;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), outerTopLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), outerTopLeft);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), outerBottomRight);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), outerBottomRight);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, r.width() - 2, 1), innerTopLeft);
    p.fillRect(QRect(r.left() + 1, r.top() + 1, 1, r.height() - 2), innerTopLeft);
    p.fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1), innerBottomRight);
    p.fillRect(QRect(r.right() - 1, r.top() + 1, 1, r.height() - 2), innerBottomRight);
    r.adjust(2, 2, -2, -2);
}

// Draws only the dotted focus rectangle. The check box and the spin editor call it after their own
// painting, as their white fill would otherwise cover it.
void TKvGridCustomControl::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    QPainter p(this);
    QPen pen(QColor(128, 128, 0));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.drawRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)));
}

void TKvGridCustomControl::keyPressEvent(QKeyEvent* event) {
    // The grid gets the first chance at a key, and the base control sees only what EditorKeyToGrid
    // did not take.
    if (EditorKeyToGrid(this, Link.GridWindow, *event, true))
        return;
    TKvCustomControl::keyPressEvent(event);
}

void TKvGridCustomControl::mousePressEvent(QMouseEvent* event) {
    TKvCustomControl::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (Link.GridWindow)
        CSetFocus(Link.GridWindow, true);
    // Derived editors set buttonClick_ around their call to this handler, so a press on their
    // button moves the focus but is not reported as a click on the cell.
    if (!buttonClick_) {
        const QPoint p = event->position().toPoint();
        // Cell and point are each packed into one number. Column 3, row 12 gives 3000012, and a
        // press at (15, 7) gives 15000007.
        CPost(Link.GridWindow, KV_GRIDCLICK, Link.Col * 1000000 + Link.Row, p.x() * 1000000 + p.y());
    }
}

void TKvGridCustomControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        const QPoint p = event->globalPosition().toPoint();
        // The popup position is sent in screen coordinates, unlike the left click, which is
        // relative to the editor.
        CPerform(Link.GridWindow, KV_GRIDPOPUP, p.x(), p.y());
        return;
    }
    TKvCustomControl::mouseReleaseEvent(event);
}

void TKvGridCustomControl::focusOutEvent(QFocusEvent* event) {
    // The focus rectangle depends on hasFocus(), so a repaint is needed to remove it.
    update();
    TKvCustomControl::focusOutEvent(event);
}

// ---- check box and radio button ---------------------------------------------------------------

void TKvGridCheckBox::SetChecked(bool value) {
    // An unchanged value returns before the messages, so setting the same state again does not
    // mark the cell as modified.
    if (value == checked_)
        return;
    checked_ = value;
    // A parked editor (the pool's scratch or a released one) never reports.
    if (Notify && x() > 0) {
        CPost(Link.GridWindow, KV_GRIDCELLMODIFIED);
        CPost(Link.GridWindow, KV_GRIDACCEPTCELL);
    }
    update();
}

void TKvGridCheckBox::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QRect r = rect();
        DrawSunkenFrame(p, r);
        const KvSymbols symbols(font());
        const QString symbol = Symbol();
        const int w = symbols.Width(symbol);
        const int h = symbols.Height();
        // QRect::right() is the last pixel inside, hence the + 1. With r from 2 to 97 and a symbol
        // 10 wide, x is (2 + 97 + 1 - 10) / 2 = 45, which leaves 43 pixels on either side.
        const int x = LeftAligned ? 3 : (r.left() + r.right() + 1 - w) / 2;
        const int y = (r.top() + r.bottom() + 1 - h) / 2;
        p.setPen(Qt::black);
        p.setClipRect(QRect(x, y, w, h));
        symbols.Draw(p, QPointF(x, y), symbol);
    }
    TKvGridCustomControl::paintEvent(event);
}

void TKvGridCheckBox::keyPressEvent(QKeyEvent* event) {
    // Space is handled before the base class, so it toggles the box and does not reach the grid.
    if (event->key() == Qt::Key_Space) {
        UserToggle();
        return;
    }
    TKvGridCustomControl::keyPressEvent(event);
}

// A click toggles only: no focus move, no click on the cell.
void TKvGridCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        UserToggle();
}

// ---- modal popup ------------------------------------------------------------------------------

void TKvGridModalPopup::SetText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    update();
}

// The text can be copied, which keyPressEvent does itself, but it cannot be changed in place, so
// cut and paste are refused.
KvParam TKvGridModalPopup::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_CANCOPY:
        return 1;
    case KV_CANCUT:
    case KV_CANPASTE:
        return 0;
    default:
        return TKvGridCustomControl::Perform(msg, wParam, lParam);
    }
}

void TKvGridModalPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QRect r = rect();
    DrawSunkenFrame(p, r);
    // The button is a square as high as the inner area. In an editor of 100 by 20 the side is 16
    // and the button covers x 82 to 97.
    const int side = r.height();
    const QRect text(r.left() + 1, r.top(), width() - side - 1 - (r.left() + 1), r.height());
    // The highlight is as wide as the text but no wider than the text area, and must be painted
    // before the text.
    if (hasFocus() && !text_.isEmpty())
        p.fillRect(QRect(text.topLeft(), QSize(std::min(text.width(), fontMetrics().horizontalAdvance(text_)),
                                               text.height())),
                   palette().color(QPalette::Highlight));
    p.setPen(hasFocus() ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    QRect button(r.right() + 1 - side, r.top(), side, r.height());
    DrawEditorButton(p, button, !buttonDown_);
    // Three dots in the middle of the button.
    const int h = height() / 2;
    // DrawEditorButton has moved the left edge in by two pixels, and this takes it back to the
    // outer edge. At a height of 20 and a button from 82, the dots start at x 84, 87 and 90.
    const int b = button.left() - 2;
    const QColor dot = hasFocus() ? QColor(Qt::black) : Gray;
    for (int dx : {-8, -5, -2})
        p.fillRect(QRect(b + h + dx, h, 2, 2), dot);
}

void TKvGridModalPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // Row and column travel in one number: row 2, column 5 gives 2 * 256 + 5 = 517. The column
        // can be read back only while it is below 256.
        CPost(Link.GridWindow, KV_GRIDMODALPOPUP, 0, Link.Row * 256 + Link.Col);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(text_);
        return;
    }
    TKvGridCustomControl::keyPressEvent(event);
}

void TKvGridModalPopup::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().x() > width() - ButtonWidth()) {
        // captured_ says that the press began on the button, and buttonDown_ whether the button is
        // drawn pressed at the moment. They differ when the pointer is dragged away with the mouse
        // button held.
        captured_ = true;
        buttonDown_ = true;
        update();
        buttonClick_ = true;
    }
    TKvGridCustomControl::mousePressEvent(event);
    // The flag holds only for the call above; left set, it would silence later clicks on the text
    // as well.
    buttonClick_ = false;
}

void TKvGridModalPopup::mouseMoveEvent(QMouseEvent* event) {
    if (!captured_) {
        TKvGridCustomControl::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // Qt keeps sending moves to the pressed widget even outside its area, so the button rises when
    // the pointer leaves it and sinks again on return.
    const bool down = p.x() > width() - ButtonWidth() && p.x() < width() && p.y() > 0 && p.y() < height();
    if (down != buttonDown_) {
        buttonDown_ = down;
        update();
    }
}

// The dialog opens only when the press is released on the button.
void TKvGridModalPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (captured_) {
        captured_ = false;
        if (buttonDown_) {
            buttonDown_ = false;
            update();
            CPost(Link.GridWindow, KV_GRIDMODALPOPUP, 0, Link.Row * 256 + Link.Col);
        }
    }
    TKvGridCustomControl::mouseReleaseEvent(event);
}

// ---- spin -------------------------------------------------------------------------------------

void TKvGridSpinInteger::SetValue(std::int32_t value) {
    // The limits come before the comparison. With Max 10 and a current value of 10, setting 15 is
    // no change and does not repaint.
    value = std::min(std::max(value, Min), Max);
    if (value == value_)
        return;
    value_ = value;
    update();
}

void TKvGridSpinInteger::SetMissing() {
    // The value is stored directly, because SetValue would force the missing value into Min to
    // Max.
    value_ = MissingInt;
    update();
}

KvParam TKvGridSpinInteger::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_CANCOPY:
    case KV_CANPASTE:
        return 1;
    case KV_CANCUT:
        return 0;
    default:
        return TKvGridCustomControl::Perform(msg, wParam, lParam);
    }
}

bool TKvGridSpinInteger::InButtonColumn(const QPoint& p) const {
    return p.x() > width() - ButtonWidth() && p.x() < width() && p.y() > 0 && p.y() < height();
}

void TKvGridSpinInteger::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        QRect r = rect();
        DrawSunkenFrame(p, r);
        const int side = r.height();
        QRect text(r.left() + 1, r.top(), width() - side - 1 - (r.left() + 1), r.height());
        p.setPen(hasFocus() ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
        // A missing value is shown as an empty field, not as the number that stands for it.
        const QString shown = value_ == MissingInt ? QString() : QString::number(value_);
        if (hasFocus() && !shown.isEmpty())
            p.fillRect(QRect(text.topLeft(), QSize(fontMetrics().horizontalAdvance(shown), text.height())),
                       palette().color(QPalette::Highlight));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        QRect buttons(r.right() + 1 - side, r.top(), side, r.height());
        // Splits the button column into two halves. At a height of 20 the inner area is 2 to 17
        // and the middle 10, so both halves are 8 high; at 21 the lower one gets the extra pixel.
        const int middle = (buttons.top() + buttons.bottom() + 1) / 2;
        QRect up(buttons.left(), buttons.top(), buttons.width(), middle - buttons.top());
        QRect down(buttons.left(), middle, buttons.width(), buttons.bottom() + 1 - middle);
        // The full areas are kept for centring the symbols, since DrawEditorButton shrinks the
        // rectangles it gets.
        const QRect upArea = up;
        const QRect downArea = down;
        DrawEditorButton(p, up, !upPressed_);
        DrawEditorButton(p, down, !downPressed_);
        const KvSymbols symbols(font());
        p.setPen(Qt::black);
        symbols.Draw(p, QRectF(upArea), Qt::AlignCenter, "U");
        symbols.Draw(p, QRectF(downArea), Qt::AlignCenter, "D");
    }
    TKvGridCustomControl::paintEvent(event);
}

void TKvGridSpinInteger::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        CPerform(Link.GridWindow, KV_GRIDMODALPOPUP, 0, Link.Row * 256 + Link.Col);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        // Copying a missing value puts an empty text on the clipboard.
        QApplication::clipboard()->setText(value_ == MissingInt ? QString() : QString::number(value_));
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    TKvGridCustomControl::keyPressEvent(event);
}

void TKvGridSpinInteger::paste() {
    bool ok = false;
    // The conversion fails for an empty text, for a fraction such as 12.5 and for a number too
    // large for an int. A number that converts is still held to Min and Max by SetValue.
    const int pasted = QApplication::clipboard()->text().trimmed().toInt(&ok);
    // A text that is no whole number is refused: it never becomes 0 in silence.
    if (ok)
        SetValue(pasted);
    else
        MessageBeep();
}

void TKvGridSpinInteger::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && p.x() > width() - ButtonWidth()) {
        if (p.y() > ButtonWidth() / 2) {
            // The captured flag remembers which half took the press until the release, while the
            // pressed flag follows the pointer.
            capturedDown_ = true;
            downPressed_ = true;
        } else {
            capturedUp_ = true;
            upPressed_ = true;
        }
        update();
        buttonClick_ = true;
    }
    TKvGridCustomControl::mousePressEvent(event);
    buttonClick_ = false;
}

void TKvGridSpinInteger::mouseMoveEvent(QMouseEvent* event) {
    if (!capturedUp_ && !capturedDown_) {
        TKvGridCustomControl::mouseMoveEvent(event);
        return;
    }
    // The test covers both halves together, so sliding from the up half to the down half keeps the
    // up button pressed and does not switch direction.
    const bool inside = InButtonColumn(event->position().toPoint());
    const bool up = capturedUp_ && inside;
    const bool down = capturedDown_ && inside;
    if (up != upPressed_ || down != downPressed_) {
        upPressed_ = up;
        downPressed_ = down;
        update();
    }
}

void TKvGridSpinInteger::mouseReleaseEvent(QMouseEvent* event) {
    // A press on the missing value starts from 0.
    const std::int32_t from = value_ == MissingInt ? 0 : value_;
    if (capturedDown_) {
        capturedDown_ = false;
        if (downPressed_) {
            downPressed_ = false;
            // SetValue compares with value_, so the missing value must be replaced by its starting
            // point first.
            value_ = from;
            // The step is calculated in 64 bits and limited before it is narrowed, so a value near
            // the end of the 32-bit range stops at the limit instead of wrapping round.
            SetValue(static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{from} - Step, Min)));
            // SetValue does not repaint when the value stays the same. From missing with Min 0 and
            // Step 1, the result is 0 and equals the value just stored, yet the field must change
            // from empty to 0.
            update();
        }
    } else if (capturedUp_) {
        capturedUp_ = false;
        if (upPressed_) {
            upPressed_ = false;
            value_ = from;
            // With 2147483647 and Step 1 the sum is 2147483648, which fits in 64 bits and is then
            // cut to Max.
            SetValue(static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{from} + Step, Max)));
            update();
        }
    }
    TKvGridCustomControl::mouseReleaseEvent(event);
}

} // namespace kv
