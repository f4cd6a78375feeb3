// The base panel of the suite.
#include "framework/controls/kv_custom_panel.h"

#include <QPainter>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/tab_navigation.h"

namespace kv {

namespace {

// A bevel of one pixel: raised is light above and left, dark below and right; lowered the
// reverse.
void DrawBevel(QPainter& painter, QRect& rect, TPanelBevel bevel, const QPalette& palette) {
    // The rectangle stays as it is, so the next bevel is drawn at the same edge instead of one
    // pixel further in.
    if (bevel == bvNone)
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor& topLeft = bevel == bvRaised ? light : dark;
    const QColor& bottomRight = bevel == bvRaised ? dark : light;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    // Drawn after the light or dark upper edges, so the shared top right and bottom left corners
    // take this colour.
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    // Shrinks the caller's rectangle so that a second bevel nests inside this one: 100 by 50
    // becomes 98 by 48.
    rect.adjust(1, 1, -1, -1);
}

} // namespace

TKvCustomPanel::TKvCustomPanel(QWidget* parent) : QWidget(parent), TKvControl(this) {
    SetFontProperty(kvSmallFont, kvFont_, this);
}

void TKvCustomPanel::FreePanelForm() {
    QWidget* form = frm_;
    // Forgotten before it is freed, so that HostedForm already answers null while the form is
    // being destroyed.
    frm_ = nullptr;
    CFree(form);
}

void TKvCustomPanel::SetBevelInner(TPanelBevel value) {
    bevelInner_ = value;
    update();
}

void TKvCustomPanel::SetBevelOuter(TPanelBevel value) {
    bevelOuter_ = value;
    update();
}

KvParam TKvCustomPanel::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_FOCUSENTRY:
        return ContainerFocusEntry(this);
    case KV_FOCUSNEXT:
        ContainerFocusNext(this, static_cast<int>(wParam), TContainerEnd::LeaveToParent);
        return 0;
    case KV_FOCUSPREV:
        ContainerFocusPrev(this, static_cast<int>(wParam), TContainerEnd::LeaveToParent);
        return 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void TKvCustomPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background covers the whole panel and must come first, or it would paint over the
    // bevels.
    painter.fillRect(rect(), FormColor(this));
    // One rectangle passes through both calls, outer before inner, because each drawn bevel moves
    // it inwards.
    QRect frame = rect();
    DrawBevel(painter, frame, bevelOuter_, palette());
    DrawBevel(painter, frame, bevelInner_, palette());
}

void TKvCustomPanel::focusInEvent(QFocusEvent* event) {
    // Qt's own focus handling runs just when the focus machinery accepts the panel as the focus
    // window.
    if (SetFocusWindow(this))
        QWidget::focusInEvent(event);
}

} // namespace kv
