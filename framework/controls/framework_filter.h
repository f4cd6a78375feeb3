// The framework's application-wide event filter: it sees every event before its receiver, so
// that keys, clicks and focus go the framework's way before Qt's focus chain and shortcuts act.
#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace kv {

// Installs the filter on the application once, and the suite's menu font (ApplySuiteMenuFont);
// every suite control's constructor calls it.
void EnsureFrameworkFilter();

// What the filter does (for widgets in windows that are suite forms):
// - posted framework messages (CPost) run in their receiver's dispatch;
// - the recorder sees every event first (FrameworkHooks().recordEvent);
// - a left or right press goes through CWndProc before Qt moves the focus (the press reaches the
//   window first); the right button never moves the focus by itself;
// - the right button's release shows the control's popup menu; Qt's context-menu event is
//   dropped;
// - Qt's shortcuts are overridden, so every key arrives as a key press: the application's key
//   routing and then the control's CWndProc see it first, once however far Qt passes it on;
// - Qt's focus on a suite control is reported to the framework (SetFocusWindow);
// - enabling, disabling, showing and hiding a suite control reach CWndProc;
// - opening the first and closing the last menu sets and clears MenuActive.
// In a hosted module the host's filter does all of it. An exception on the way goes to the
// application's exception handler and the event is dropped.
class TKvFrameworkFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool Filter(QObject* receiver, QEvent* event);
    bool WindowMousePress(QWindow* window, QMouseEvent* event);
    bool WindowRightRelease(QMouseEvent* event);
    static void SendToWidget(QWidget* target, QWidget* top, QMouseEvent* event);
    bool KeyPress(QWidget* receiver, QKeyEvent* event);
    void MenuShown(QObject* menu, bool shown);

    // The key press routed last, so that it is routed once while Qt passes it on to parents.
    const QEvent* routedKey_ = nullptr;
    QPointer<QWidget> routedReceiver_;
    // The widget under a right press the framework took from Qt, which gets the release as well.
    QPointer<QWidget> rightPressTarget_;
    // A suite control that lost Qt's focus because it was disabled.
    QPointer<QWidget> disabledWithFocus_;
    QSet<const QObject*> openMenus_;
};

} // namespace kv
