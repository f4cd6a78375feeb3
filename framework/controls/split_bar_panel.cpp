// The bar between two stretching panels, and the drag bar.
#include "framework/controls/split_bar_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstdint>

#include "framework/controls/control_tree.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/suite_palette.h"

namespace kv {

namespace {

// The palette's dark grey: a bar of the form's own colour would show only as the gap between
// its panels.
constexpr int PalSplitBar = 29;

} // namespace

// A bar with no bevel and no keyboard focus, whose children and layout play no part in its
// drawing; it only paints one colour and reports the mouse.
TKvSplitBarPanel::TKvSplitBarPanel(QWidget* parent) : TKvCustomPanel(parent) {
    setObjectName(QStringLiteral("SplitBar"));
    setFocusPolicy(Qt::NoFocus);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    // Without tracking, Qt delivers move events only while a button is held.
    setMouseTracking(true);
}

void TKvSplitBarPanel::SetDragBar(bool value) {
    dragBar_ = value;
    // With this attribute Qt hands the mouse to whatever lies beneath the widget, so the drag bar
    // gets none of the events handled below.
    setAttribute(Qt::WA_TransparentForMouseEvents, value);
    update();
}

KvParam TKvSplitBarPanel::PackSplitPoint(QPoint point) {
    // Each coordinate is cut to 16 bits before widening, so a negative y cannot spread its sign
    // bits into the half of x: the point (3, -2) gives 0x3FFFE. Whoever unpacks it must read each
    // half as a signed 16-bit number.
    return static_cast<KvParam>(static_cast<std::uint16_t>(point.y())) |
           (static_cast<KvParam>(static_cast<std::uint16_t>(point.x())) << 16);
}

void TKvSplitBarPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), PaletteColor(dragBar_ ? PalText : PalSplitBar));
}

void TKvSplitBarPanel::Tell(int msg, QPoint point) {
    CPerform(OwnerForm(this), msg, splitNumber_, PackSplitPoint(point));
}

void TKvSplitBarPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    Tell(KV_SPLITDOWN, event->position().toPoint());
}

void TKvSplitBarPanel::mouseMoveEvent(QMouseEvent* event) {
    Tell(KV_SPLITMOVE, event->position().toPoint());
}

void TKvSplitBarPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A release is reported only after a left press on this same bar.
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    Tell(KV_SPLITUP, event->position().toPoint());
}

void TKvSplitBarPanel::keyPressEvent(QKeyEvent* event) {
    // Accepting the event keeps Qt from offering the key to the parent widget.
    event->accept();
}

void TKvSplitBarPanel::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

} // namespace kv
