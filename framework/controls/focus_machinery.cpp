// The framework's own focus on top of Qt's: focus window, current control, leave veto, CSetFocus.
#include "framework/controls/focus_machinery.h"

#include <QApplication>
#include <QPointer>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_messages.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/host_link.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_perform.h"

namespace kv {

namespace {

QPointer<QWidget> focusWindow;

void SetFormCurrent(QWidget* form, QWidget* control) {
    if (TKvControl* kvForm = AsKvControl(form))
        kvForm->SetFormCurrentControl(control);
}

// The nearest suite control between a child form and the form around it: the form panel or
// page book that shows it.
QWidget* HolderOf(QWidget* childForm, const QWidget* outerForm) {
    for (QWidget* w = childForm->parentWidget(); w != nullptr && w != outerForm; w = w->parentWidget()) {
        if (AsKvControl(w) != nullptr)
            return w;
    }
    return childForm;
}

// The control's form remembers it, and while a form passes its keys to its owner (a child form)
// the form around it remembers the panel or page book that shows it, and so on outwards.
void RememberCurrent(QWidget* control) {
    QWidget* form = OwnerForm(control);
    SetFormCurrent(form, control);
    while (form != nullptr && CPerform(form, KV_KEYSTOOWNER) == 1) {
        QWidget* outer = OwnerForm(form);
        if (outer == nullptr)
            break;
        SetFormCurrent(outer, HolderOf(form, outer));
        form = outer;
    }
}

bool InsideAnyDialog(const QWidget* control) {
    return LiesInside(control, "TKvKvasiModalDialog") || LiesInside(control, "TKvModalPopupDialog") ||
           LiesInside(control, "TKvModelessPopupDialog");
}

bool IgnoresPropertySheet(QWidget* form) {
    return form != nullptr && CPerform(form, KV_IGNOREPROPSHEET) == 1;
}

} // namespace

QWidget* FindWinControl(QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    // An inner widget hands its focus to the control around it, or that control to it.
    QWidget* control = widget;
    while (!control->isWindow() && control->parentWidget() != nullptr &&
           (control->focusProxy() == control->parentWidget() ||
            control->parentWidget()->focusProxy() == control))
        control = control->parentWidget();
    if (AsKvControl(control->window()) == nullptr || IsDestroying(control))
        return nullptr;
    return control;
}

QWidget* HostFindWinControl(QWidget* widget) {
    if (IsLocalApplication())
        return FindWinControl(widget);
    return FromParam<QWidget>(PerformOnHostMainForm(KV_FINDWINCONTROL, ToParam(widget)));
}

bool SetFocusWindow(QWidget* widget) {
    if (IsLocalApplication()) {
        FocusWindowChanged(widget);
        return true;
    }
    return PerformOnHostMainForm(KV_SETFOCUSWINDOW, ToParam(widget)) != 0;
}

QWidget* FocusWindow() {
    if (IsLocalApplication())
        return focusWindow;
    return FromParam<QWidget>(PerformOnHostMainForm(KV_SETFOCUSWINDOW, -1));
}

QWidget* RecordedFocusWindow() {
    return focusWindow;
}

void FocusWindowChanged(QWidget* widget) {
    if (ApplicationMainForm() == nullptr) {
        focusWindow = widget;
        return;
    }
    if (widget == focusWindow)
        return;
    const QPointer<QWidget> old = focusWindow;
    focusWindow = widget;
    QWidget* control = FindWinControl(widget);
    // The focus panel of a child form only passes the move on: it never becomes the current
    // control, so that it can tell whether the move comes from inside its form.
    if (control == nullptr || IsIdentifier(control, "TKvFocusOneLevelDown") ||
        (KvasiModalDialogOpen() && !InsideAnyDialog(control))) {
        focusWindow = old;
        return;
    }
    if (!IgnoresPropertySheet(OwnerForm(control)))
        CPerform(control, KV_SAVEDATA);
    if (QWidget* grid = FromParam<QWidget>(CPerform(control, KV_GETGRID))) {
        control = grid;
        focusWindow = grid;
    }
    QWidget* previous = FormCurrentControl(OwnerForm(control));
    if (previous != control) {
        if (previous != nullptr)
            CPerform(previous, KV_EXIT);
        CPerform(control, KV_ENTER);
        if (CurrentControl() != control) {
            // The enter handler moved the focus on.
            CPerform(control, KV_EXIT);
            return;
        }
    }
    RememberCurrent(control);
    QWidget* form = OwnerForm(control);
    CPerform(form, KV_CONTROLFOCUSED, 0, ToParam(control));
    UpdateDefaultButtons(form);
    if (!IgnoresPropertySheet(form) && !IsIdentifier(form, "TKvMessageBox"))
        SendPropSheetCommand(13, 1);
}

QWidget* CurrentControl() {
    QWidget* window = FocusWindow();
    return window != nullptr ? HostFindWinControl(window) : nullptr;
}

QWidget* CurrentGridOrControl() {
    QWidget* control = CurrentControl();
    if (QWidget* grid = FromParam<QWidget>(CPerform(control, KV_GETGRID)))
        return grid;
    return control;
}

QWidget* FormCurrentControl(const QWidget* form) {
    const TKvControl* kvForm = AsKvControl(form);
    return kvForm != nullptr ? kvForm->FormCurrentControl() : nullptr;
}

bool CanLeaveCurrent(QWidget* target) {
    QWidget* current = CurrentControl();
    if (current == nullptr || current == target || IsIdentifier(target, "TKvFocusOneLevelDown"))
        return true;
    const bool focusDone = FocusDone();
    const KvParam answer = CPerform(current, KV_CANEXIT, ToParam(target));
    SetFocusDone(focusDone);
    return answer == 0;
}

bool CanFocusControl(const QWidget* control) {
    return control != nullptr && !IsDestroying(control) && IsWindowed(control) && control->isEnabled() &&
           control->isVisible();
}

bool CSetFocus(QWidget* control, bool doIt) {
    const bool canFocus = CanFocusControl(control);
    if (!doIt || !canFocus || MenuActive())
        return canFocus;
    if (IsIdentifier(control, "TKvPageBook")) {
        QWidget* pageForm = HostedFormOf(control);
        if (control->hasFocus() && FocusIntoPage() && pageForm != nullptr)
            CSetFocus(pageForm, true);
        else
            control->setFocus(Qt::OtherFocusReason);
    } else if (IsForm(control)) {
        CPerform(control, KV_FOCUSFORM);
    } else {
        ControlSetFocus(control);
    }
    return HasWindowFocus(control);
}

bool HasWindowFocus(const QWidget* control) {
    // Qt keeps the focus of a window that is not active for when it becomes active (where Windows
    // would have activated it): the control is still the one its window's keys go to.
    const QWidget* window = control->window();
    return control->hasFocus() || (!window->isActiveWindow() && window->focusWidget() == control);
}

void ControlSetFocus(QWidget* control) {
    if (AsKvControl(control) != nullptr) {
        SetFocusDone(true);
        QWidget* focusBefore = QApplication::focusWidget();
        SetFocusWindow(control);
        if (QApplication::focusWidget() != focusBefore && QApplication::focusWidget() != control)
            return; // a handler of the change has put the focus elsewhere
    }
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace kv
