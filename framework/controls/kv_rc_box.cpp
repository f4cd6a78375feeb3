// The suite's two-state boxes: check boxes and radio buttons drawn with lines, arcs and rectangles.
#include "framework/controls/kv_rc_box.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_palette.h"

namespace kv {

// Runs and draws check boxes and radio buttons. Clicks, the space key, undo and program calls meet
// in the virtual SetChecked, and a new state is stored in StoreChecked, where only a real change
// runs DoChange and repaints. The radio button unchecks its siblings through StoreChecked, because
// its own SetChecked ignores false. paintEvent places the caption, the focus frame and the mark,
// whose shape the subclass draws in DrawMark.
TKvRCBox::TKvRCBox(QWidget* parent) : TKvCustomControl(parent) {
    SetFontProperty(kvSmallFont, kvFont_, this);
    // TabStop false by default: the box is focused by clicks and the framework.
    setFocusPolicy(Qt::ClickFocus);
}

void TKvRCBox::SetChecked(bool value) {
    StoreChecked(value);
}

void TKvRCBox::StoreChecked(bool value) {
    if (value == checked_)
        return;
    // Stored before DoChange, so that OnChange reads the new state and a nested call with the same
    // value stops at the test above.
    checked_ = value;
    DoChange();
    update();
}

void TKvRCBox::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void TKvRCBox::SetAlignment(TLeftRight value) {
    alignment_ = value;
    update();
}

void TKvRCBox::SetKvFont(TFontProperty value) {
    SetFontProperty(value, kvFont_, this);
    update();
}

void TKvRCBox::DoChange() {
    QWidget* parent = parentWidget();
    // Inside such a pair only the parent is told; the box's own OnChange does not run.
    if (parent != nullptr && HasClassNamed(parent, "TKvDoubleRadioButton")) {
        CPerform(parent, KV_CONTROLSTATE);
        return;
    }
    GuardedEvent(this,
                 {">> TKvRCBox.DoChange. FOnChange", "<< TKvRCBox.DoChange. FOnChange",
                  "***** TKvRCBox.DoChange. FOnChange, Unhandled App Exception: "},
                 OnChange, static_cast<QObject*>(this));
}

void TKvRCBox::Click() {
    // The state changes before the focus moves, so OnChange runs first. A disabled box keeps its
    // state, but the focus request is still made.
    if (isEnabled())
        SetChecked(!checked_);
    CSetFocus(this, true);
}

bool TKvRCBox::CanLeave(QWidget* target) {
    // Without a parent CPerform answers 0, so the box may be left; a parent whose handler fails
    // answers 1 and holds the focus.
    return CPerform(parentWidget(), KV_CANLEAVEGROUP, ToParam(target)) == 0;
}

KvParam TKvRCBox::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 1;
    case KV_CANEXIT:
        // The answer is inverted: 1 refuses the exit and 0 allows it.
        return CanLeave(FromParam<QWidget>(wParam)) ? 0 : 1;
    case KV_SAVEDATA:
        SaveData();
        return 1;
    case KV_CANUNDO:
        return 1;
    case KV_UPDATEDISABLED:
        update();
        return 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

bool TKvRCBox::EnabledWithParents() const {
    // Qt's isEnabled already says whether every parent is enabled too.
    return isEnabled();
}

QColor TKvRCBox::BackColor() const {
    return FormColor(this);
}

void TKvRCBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor back = BackColor();
    painter.fillRect(rect(), back);
    const QFont font = FontOfProperty(kvFont_, true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int h = metrics.height();
    // Centres the mark, which is as high as the font: height 20 and font height 14 give 3.
    const int offset = (height() - h) / 2;
    const QColor text = EnabledWithParents() ? PaletteColor(PalText) : QColor(0x80, 0x80, 0x80);
    const int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter.setPen(text);
    const QPen dotted(text, 1, Qt::DotLine);
    if (alignment_ == taLeftJustify) {
        // QRect built from two points includes both corners. In a box of 100 by 20 the text spans
        // x 2 to 75, the focus frame ends at 78 and the mark starts at 80.
        painter.drawText(QRect(QPoint(2, 0), QPoint(width() - height() - 5, height() - 1)), flags, caption_);
        if (hasFocus()) {
            painter.setPen(dotted);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - height() - 2, height() - 1)));
        }
        DrawMark(painter, width() - height(), offset, h);
    } else {
        // The offset serves as the left margin too, so the mark sits centred in a square at the
        // left end. In a box of 100 by 20 the text then spans x 23 to 97 and the frame 21 to 99.
        DrawMark(painter, offset, offset, h);
        // DrawMark leaves its own pen in the painter, so the text colour has to be set again.
        painter.setPen(text);
        painter.drawText(QRect(QPoint(height() + 3, 0), QPoint(width() - 3, height() - 1)), flags, caption_);
        if (hasFocus()) {
            painter.setPen(dotted);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRect(QPoint(height() + 1, 0), QPoint(width() - 1, height() - 1)));
        }
    }
}

void TKvRCBox::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the box cancels the click, so the user can still drag away after pressing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

void TKvRCBox::keyPressEvent(QKeyEvent* event) {
    // No enabled test is needed, since Qt sends no key events to a disabled widget. Space with a
    // modifier goes to the base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        SetChecked(!checked_);
        return;
    }
    TKvCustomControl::keyPressEvent(event);
}

void TKvRCBox::focusInEvent(QFocusEvent* event) {
    // When SetFocusWindow declines, the base class does not see the event and no repaint is
    // requested.
    if (!SetFocusWindow(this))
        return;
    TKvCustomControl::focusInEvent(event);
    update();
}

void TKvRCBox::focusOutEvent(QFocusEvent* event) {
    TKvCustomControl::focusOutEvent(event);
    update();
}

void TKvCheckBox::DrawMark(QPainter& painter, int x, int y, int s) {
    const QColor gray(0x80, 0x80, 0x80);
    const QColor silver(0xC0, 0xC0, 0xC0);
    auto line = [&painter](const QColor& color, int x1, int y1, int x2, int y2) {
        painter.setPen(color);
        painter.drawLine(x1, y1, x2, y2);
    };
    // Two nested rings, dark at the top and left and light at the bottom and right, make the
    // square look sunken. The lines include their end points, so the mark covers s + 1 pixels each
    // way and later lines decide the corner colours.
    line(gray, x, y, x + s, y);
    line(Qt::white, x + s, y, x + s, y + s);
    line(Qt::white, x + s, y + s, x, y + s);
    line(gray, x, y + s, x, y);
    line(Qt::black, x + 1, y + 1, x + s - 1, y + 1);
    line(silver, x + s - 1, y + 1, x + s - 1, y + s - 1);
    line(silver, x + s - 1, y + s - 1, x + 1, y + s - 1);
    line(Qt::black, x + 1, y + s - 1, x + 1, y + 1);
    painter.fillRect(QRect(QPoint(x + 2, y + 2), QPoint(x + s - 2, y + s - 2)),
                     EnabledWithParents() ? QColor(Qt::white) : BackColor());
    if (!Checked())
        return;
    painter.setPen(PaletteColor(PalText));
    // Vertical strokes from row y + s - 1 - s/3 - i down to row y + s - 2 - i (end excluded).
    auto stroke = [&](int column, int i) {
        // Each stroke is s/3 - 1 rows high: for s = 14 and y = 0, stroke 0 covers rows 9 to 11 and
        // stroke 1 rows 8 to 10.
        const int top = y + s - 1 - s / 3 - i;
        const int bottom = y + s - 2 - i;
        // Below s = 6 the stroke has no rows, and drawLine would draw a reversed line instead of
        // nothing.
        if (bottom > top)
            painter.drawLine(column, top, column, bottom - 1);
    };
    // The short left arm climbs leftwards from the lowest point: for s = 14 it takes four columns,
    // from x + 6 to x + 3.
    if (s / 2 >= 4) {
        for (int i = 0; i < s / 2 - 3; ++i)
            stroke(x + s / 2 - 1 - i, i);
    }
    // The long right arm starts in the same column and climbs to the right: for s = 14 six
    // columns, from x + 6 to x + 11.
    for (int i = 0; i < s / 2 - 1; ++i)
        stroke(x + s / 2 - 1 + i, i);
}

void TKvRadioButton::SetChecked(bool value) {
    // Click and space pass the opposite of the current state, so choosing a checked button again
    // ends here and it stays checked.
    if (!value)
        return;
    if (QWidget* parent = parentWidget()) {
        // Only direct children of the same parent form the group. The siblings are unchecked
        // first, so their change events run while no button of the group is checked.
        for (TKvRadioButton* sibling : parent->findChildren<TKvRadioButton*>(Qt::FindDirectChildrenOnly)) {
            if (sibling != this)
                sibling->StoreChecked(false);
        }
    }
    StoreChecked(true);
}

void TKvRadioButton::DrawMark(QPainter& painter, int x, int y, int) {
    // The 12-unit grid, 5/6 as large at 75 % and 4/3 at 125 %.
    const int percent = ScalePercent();
    // Multiplies before dividing, so that integer division loses less: 11 units become 9 pixels at
    // 75 percent and 14 at 125.
    auto unit = [percent](int u) {
        if (percent == 75)
            return u * 5 / 6;
        if (percent == 125)
            return u * 4 / 3;
        return u;
    };
    auto rectOf = [&](int l, int t, int r, int b) {
        // The right and bottom units are exclusive, hence the - 1: 12 units span 12 pixels
        // unscaled, 10 at 75 percent and 16 at 125.
        return QRect(QPoint(x + unit(l), y + unit(t)), QPoint(x + unit(r) - 1, y + unit(b) - 1));
    };
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor fill = EnabledWithParents() ? QColor(Qt::white) : BackColor();
    painter.setPen(fill);
    painter.setBrush(fill);
    painter.drawEllipse(rectOf(1, 1, 11, 11));
    painter.setBrush(Qt::NoBrush);
    auto arc = [&](const QColor& color, const QRect& r, int start) {
        painter.setPen(color);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. A start of
        // 45 thus covers the upper left half and 225 the lower right, which makes the circle look
        // sunken.
        painter.drawArc(r, start * 16, 180 * 16);
    };
    arc(QColor(0x80, 0x80, 0x80), rectOf(0, 0, 12, 12), 45);
    arc(Qt::black, rectOf(1, 1, 11, 11), 45);
    arc(QColor(0xC0, 0xC0, 0xC0), rectOf(1, 1, 11, 11), 225);
    arc(Qt::white, rectOf(0, 0, 12, 12), 225);
    if (!Checked())
        return;
    // Without a pen each rectangle fills exactly its own area. Unscaled, the three make rows 2, 4,
    // 4 and 2 pixels wide, a dot with its corners cut off.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(rectOf(5, 4, 7, 5));
    painter.drawRect(rectOf(4, 5, 8, 7));
    painter.drawRect(rectOf(5, 7, 7, 8));
}

} // namespace kv
