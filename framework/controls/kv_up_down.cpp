// The suite's up-down arrows and spin box.
#include "framework/controls/kv_up_down.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <qdrawutil.h>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_symbols.h"
#include "framework/controls/suite_palette.h"

namespace kv {

// Turns clicks and arrow keys into steps of a bounded whole number. Both end in Step, where
// OnChanging can refuse the change; otherwise the next value, wrapped or held at the limit, goes
// to SetPosition, which calls PositionChanged only if the value differs. TKvSpinBox uses that call
// to write the number into its associated widget.
TKvUpDown::TKvUpDown(QWidget* parent) : QWidget(parent), TKvControl(this) {
    SetFontProperty(kvSmallFont, kvFont_, this);
    setFocusPolicy(Qt::StrongFocus);
    resize(16, 22);
}

void TKvUpDown::SetPosition(int value) {
    // std::clamp needs its lower bound first, so limits given the wrong way round are swapped: 10
    // and 0 allow 0 to 10.
    value = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (value == position_)
        return;
    position_ = value;
    PositionChanged();
}

void TKvUpDown::SetOrientation(TUDOrientation value) {
    orientation_ = value;
    update();
}

void TKvUpDown::Step(TUDBtnType button) {
    // Starts as true, so the step goes ahead unless a handler clears it.
    bool allow = true;
    GuardedEvent(this,
                 {">> TKvUpDown.OnChanging", "<< TKvUpDown.OnChanging",
                  "***** TKvUpDown.OnChanging, Unhandled App Exception: "},
                 OnChanging, static_cast<QObject*>(this), allow);
    if (allow) {
        // With a maximum of 100, a step up from 100 gives 101 and becomes the minimum when
        // wrapping, else 100 again, which SetPosition ignores.
        int next = position_ + (button == btNext ? 1 : -1);
        if (next > max_)
            next = wrap_ ? min_ : max_;
        else if (next < min_)
            next = wrap_ ? max_ : min_;
        SetPosition(next);
    }
    // OnClick follows each step, even a refused one or one that left the position as it was.
    GuardedEvent(this,
                 {">> TKvUpDown.OnClick", "<< TKvUpDown.OnClick", "***** TKvUpDown.OnClick, Unhandled App Exception: "},
                 OnClick, static_cast<QObject*>(this), button);
}

KvParam TKvUpDown::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return 1;
    return TKvControl::Perform(msg, wParam, lParam);
}

void TKvUpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FormColor(this));
    const bool vertical = orientation_ == udVertical;
    const QRect first = vertical ? QRect(0, 0, width(), height() / 2) : QRect(0, 0, width() / 2, height());
    // The second half takes the odd pixel: a height of 23 is split into 11 and 12.
    const QRect second = vertical ? QRect(0, height() / 2, width(), height() - height() / 2)
                                  : QRect(width() / 2, 0, width() - width() / 2, height());
    const KvSymbols symbols(FontOfProperty(kvFont_, true));
    painter.setPen(isEnabled() ? PaletteColor(PalText) : QColor(0x80, 0x80, 0x80));
    for (const auto& [area, letter] : {std::pair{first, QStringLiteral("u")}, std::pair{second, QStringLiteral("d")}}) {
        qDrawWinButton(&painter, area, palette(), false, nullptr);
        // Draw uses the pen colour set above and restores the painter, so the second arrow gets
        // the same colour.
        symbols.Draw(painter, QRectF(area), Qt::AlignCenter, letter);
    }
}

void TKvUpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // Halved by the same whole-number division as in paintEvent, so a click always meets the
    // button drawn under it.
    const bool firstHalf = orientation_ == udVertical ? p.y() < height() / 2 : p.x() < width() / 2;
    // The upper (or left) half steps up.
    Step(firstHalf ? btNext : btPrev);
}

void TKvUpDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Right)
        Step(btNext);
    else if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Left)
        Step(btPrev);
    else
        QWidget::keyPressEvent(event);
}

void TKvUpDown::focusInEvent(QFocusEvent* event) {
    if (SetFocusWindow(this))
        QWidget::focusInEvent(event);
}

void TKvSpinBox::SetAssociate(QWidget* widget) {
    associate_ = widget;
    // Called directly so that the new widget shows the number at once, although the position has
    // not changed.
    PositionChanged();
}

void TKvSpinBox::PositionChanged() {
    if (associate_ != nullptr)
        associate_->setProperty("text", QString::number(Position()));
}

} // namespace kv
