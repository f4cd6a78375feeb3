// The hint windows of the registration pages' controls.
#include "evledger/shell/forms/control_hints.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "framework/controls/kv_edit.h"

namespace kv {

// Passing the control as parent makes it the owner, and Qt::ToolTip makes the label a window of
// its own, so move() takes screen coordinates.
TControlHintWindow::TControlHintWindow(QWidget* control) : QLabel(control, Qt::ToolTip) {
    setObjectName("HintWindow");
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMargin(2);
    setWordWrap(true);
    // Showing the hint must leave the focus in the edit: a lost focus would reach HintFollowsFocus
    // and delete the hint at once.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void ShowControlHint(QWidget* control) {
    if (!control || control->toolTip().isEmpty()) {
        return;
    }
    try {
        // Releasing earlier hints first keeps a second call from stacking windows.
        HideControlHints(control);
        const QPoint topRight = control->mapToGlobal(QPoint(control->width(), 0));
        const QScreen* screen = control->screen() ? control->screen() : QGuiApplication::primaryScreen();
        const int screenRight = screen ? screen->geometry().right() + 1 : topRight.x() + 200;
        // With the screen ending at 1920, a control ending at 1800 gets 120 pixels and one ending
        // at 1600 gets 200. The floor of 40 wins over the screen edge: 1900 gives 40, not 20.
        const int width = std::max(40, std::min(200, screenRight - topRight.x()));
        auto* hint = new TControlHintWindow(control);
        hint->setText(control->toolTip());
        // The height is measured at the font the window shows with.
        hint->ensurePolished();
        hint->setFixedWidth(width);
        hint->setFixedHeight(hint->heightForWidth(width));
        hint->move(topRight);
        hint->show();
    } catch (...) {
    }
}

void HideControlHints(QWidget* control) {
    if (!control) {
        return;
    }
    // findChildren returns a separate list, so deleting the children while looping does not
    // disturb it.
    for (TControlHintWindow* hint : control->findChildren<TControlHintWindow*>(Qt::FindDirectChildrenOnly)) {
        delete hint;
    }
}

void HintFollowsFocus(QObject* watched, const QEvent* event) {
    if (auto* edit = qobject_cast<TKvEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            ShowControlHint(edit);
        } else if (event->type() == QEvent::FocusOut) {
            HideControlHints(edit);
        }
    }
}

} // namespace kv
