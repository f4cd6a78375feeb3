// The framework's application-wide event filter.
#include "framework/controls/framework_filter.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QMenu>
#include <QWindow>

#include "framework/controls/cwnd_proc.h"
#include "framework/controls/event_loop_guard.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/font_property.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/host_link.h"
#include "framework/controls/host_services.h"
#include "framework/controls/key_routing.h"
#include "framework/controls/kv_perform.h"

namespace kv {

namespace {

bool InSuiteWindow(const QWidget* widget) {
    return AsKvControl(widget->window()) != nullptr;
}

bool IsSuiteControl(const QWidget* widget) {
    return AsKvControl(widget) != nullptr;
}

QWidget* ComboOfOpenList(QWidget* receiver) {
    auto* combo = qobject_cast<QComboBox*>(receiver->window()->parentWidget());
    if (combo == nullptr || combo->view() == nullptr || !combo->view()->isVisible())
        return nullptr;
    return combo->view()->window() == receiver->window() ? combo : nullptr;
}

QWidget* WidgetOfWindow(const QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            return top;
    }
    return nullptr;
}

// The suite control a mouse event on a widget belongs to: the widget itself, or the plain suite
// control it is a part of (the edit of a combo box, the viewport of a grid). A foreign widget on
// a suite container belongs to none.
QWidget* MouseControl(QWidget* target) {
    for (QWidget* w = target; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (IsSuiteControl(w))
            return w == target || CPerform(w, KV_FOCUSENTRY) == 0 ? w : nullptr;
    }
    return nullptr;
}

} // namespace

void EnsureFrameworkFilter() {
    static QPointer<TKvFrameworkFilter> filter;
    if (filter != nullptr || QCoreApplication::instance() == nullptr)
        return;
    filter = new TKvFrameworkFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    ApplySuiteMenuFont();
}

bool TKvFrameworkFilter::eventFilter(QObject* receiver, QEvent* event) {
    if (!IsLocalApplication())
        return false;
    bool swallowed = false;
    const bool ranThrough = RunFromEventLoop([&] { swallowed = Filter(receiver, event); });
    return ranThrough ? swallowed : true;
}

bool TKvFrameworkFilter::Filter(QObject* receiver, QEvent* event) {
    // The recorder sees the framework's posted messages too, before they are delivered.
    if (FrameworkHooks().recordEvent && FrameworkHooks().recordEvent(receiver, event))
        return true;
    if (event->type() == TKvPostedMessage::EventType) {
        DeliverPostedMessage(receiver, *static_cast<TKvPostedMessage*>(event));
        return true;
    }
    if (receiver->isWindowType()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            return WindowMousePress(static_cast<QWindow*>(receiver), static_cast<QMouseEvent*>(event));
        if (type == QEvent::MouseButtonRelease)
            return WindowRightRelease(static_cast<QMouseEvent*>(event));
        return false;
    }
    if (!receiver->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(receiver);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        if (qobject_cast<QMenu*>(widget) != nullptr)
            MenuShown(widget, event->type() == QEvent::Show);
        return false;
    case QEvent::ContextMenu:
        return InSuiteWindow(widget);
    case QEvent::ShortcutOverride:
        if (!InSuiteWindow(widget))
            return false;
        event->accept();
        return true;
    case QEvent::KeyPress:
        return KeyPress(widget, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        routedKey_ = nullptr;
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton || !InSuiteWindow(widget))
            return false;
        if (QWidget* control = MouseControl(widget))
            return CWndProcRightButtonUp(control,
                                         static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    case QEvent::FocusIn:
        if (QWidget* control = FindWinControl(widget); control != nullptr && IsSuiteControl(control))
            SetFocusWindow(control);
        return false;
    case QEvent::FocusOut:
        if (IsSuiteControl(widget) && !widget->isEnabled())
            disabledWithFocus_ = widget;
        return false;
    case QEvent::EnabledChange:
        if (IsSuiteControl(widget)) {
            const bool lostFocus = disabledWithFocus_ == widget && !widget->isEnabled();
            if (lostFocus)
                disabledWithFocus_ = nullptr;
            CWndProcEnabledChanged(widget, lostFocus);
        }
        return false;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (IsSuiteControl(widget))
            CWndProcVisibilityChanged(widget);
        return false;
    default:
        return false;
    }
}

bool TKvFrameworkFilter::WindowMousePress(QWindow* window, QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if ((button != Qt::LeftButton && button != Qt::RightButton) || QWidget::mouseGrabber() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return false;
    QWidget* top = WidgetOfWindow(window);
    if (top == nullptr || !IsSuiteControl(top))
        return false;
    const QPoint at = event->position().toPoint();
    QWidget* target = top->childAt(at);
    if (target == nullptr)
        target = top;
    QWidget* control = MouseControl(target);
    if (control == nullptr)
        return false;
    const bool swallowed = CWndProcMousePress(control, button);
    if (button == Qt::LeftButton)
        return swallowed;
    // The right button never moves the focus: the press goes to the widget without Qt's focus on
    // click, and as Qt then drops the release, the framework delivers that too.
    rightPressTarget_ = target;
    if (!swallowed)
        SendToWidget(target, top, event);
    return true;
}

bool TKvFrameworkFilter::WindowRightRelease(QMouseEvent* event) {
    if (event->button() != Qt::RightButton || rightPressTarget_ == nullptr)
        return false;
    QWidget* target = rightPressTarget_;
    rightPressTarget_ = nullptr;
    SendToWidget(target, target->window(), event); // which shows the popup menu, as below
    return true;
}

void TKvFrameworkFilter::SendToWidget(QWidget* target, QWidget* top, QMouseEvent* event) {
    QMouseEvent local(event->type(), target->mapFrom(top, event->position()), event->scenePosition(),
                      event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                      event->pointingDevice());
    QCoreApplication::sendEvent(target, &local);
}

bool TKvFrameworkFilter::KeyPress(QWidget* receiver, QKeyEvent* event) {
    // A combo box's open list is a popup window of its own: a key with Ctrl or Alt there is the
    // combo's (the main form closes the list); the list keeps its other keys.
    if (QWidget* combo = ComboOfOpenList(receiver)) {
        if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0)
            return false;
        receiver = combo;
    }
    if (!InSuiteWindow(receiver))
        return false;
    if (event == routedKey_ && routedReceiver_ != nullptr && receiver != routedReceiver_ &&
        receiver->isAncestorOf(routedReceiver_))
        return false; // passed on by Qt to a parent: already routed
    routedKey_ = event;
    routedReceiver_ = receiver;
    if (QWidget::mouseGrabber() != nullptr)
        return false;
    if (RouteApplicationKey(receiver, event))
        return true;
    QWidget* control = FindWinControl(receiver);
    return control != nullptr && IsSuiteControl(control) && CWndProcKeyPress(control, receiver, event);
}

void TKvFrameworkFilter::MenuShown(QObject* menu, bool shown) {
    const bool wasOpen = !openMenus_.isEmpty();
    if (shown)
        openMenus_.insert(menu);
    else
        openMenus_.remove(menu);
    const bool isOpen = !openMenus_.isEmpty();
    if (wasOpen == isOpen)
        return;
    SetMenuActive(isOpen);
    if (FrameworkHooks().menuMode)
        FrameworkHooks().menuMode(isOpen);
}

} // namespace kv
