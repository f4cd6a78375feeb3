// How the framework classifies and climbs the widget tree.
#include "framework/controls/control_tree.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_perform.h"

namespace kv {

namespace {

// Searches depth first: the form's own quasi-modal dialog, then the forms hosted by the widgets
// below it, each searched the same way. A null form gives false, so KvasiModalDialogOpen needs no
// check of its own.
bool OpenIn(const QWidget* form) {
    if (form == nullptr)
        return false;
    if (KvasiModalDialogOf(form) != nullptr)
        return true;
    const QList<QWidget*> descendants = form->findChildren<QWidget*>();
    for (const QWidget* widget : descendants) {
        const QWidget* hosted = HostedFormOf(widget);
        // A widget that names the form being searched as its hosted form would otherwise recurse
        // without end.
        if (hosted != nullptr && hosted != form && OpenIn(hosted))
            return true;
    }
    return false;
}

} // namespace

bool IsControl(const QObject* object) {
    // Null counts as no control, and IsWindowed and IsForm inherit that answer from here.
    return object != nullptr && object->isWidgetType() && qobject_cast<const QMenu*>(object) == nullptr &&
           qobject_cast<const QMenuBar*>(object) == nullptr;
}

bool IsWindowed(const QObject* object) {
    return IsControl(object) && qobject_cast<const QLabel*>(object) == nullptr;
}

bool IsForm(const QObject* object) {
    // IsControl comes first because it proves the object is a widget, which the static_cast relies
    // on.
    return IsControl(object) &&
           (static_cast<const QWidget*>(object)->isWindow() || HasClassNamed(object, "TKvBasisForm"));
}

QWidget* OwnerForm(const QWidget* widget) {
    if (widget == nullptr)
        return nullptr;
    // The climb ends at the window even when that window has a parent widget, as a dialog may; the
    // parent's forms lie outside it.
    for (QWidget* p = widget->isWindow() ? nullptr : widget->parentWidget(); p != nullptr;
         p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (IsForm(p))
            return p;
    }
    return nullptr;
}

QWidget* HostForm(const QWidget* widget) {
    return widget != nullptr ? widget->window() : nullptr;
}

QWidget* HostedFormOf(const QWidget* widget) {
    const TKvControl* control = AsKvControl(widget);
    return control != nullptr ? control->HostedForm() : nullptr;
}

QWidget* KvasiModalDialogOf(const QWidget* widget) {
    const TKvControl* control = AsKvControl(widget);
    return control != nullptr ? control->KvasiModalDialog() : nullptr;
}

bool LiesInside(const QWidget* control, const char* className) {
    // The window itself is still tested before the climb stops.
    for (const QWidget* w = control; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (IsIdentifier(w, className))
            return true;
    }
    return false;
}

bool KvasiModalDialogOpen() {
    return OpenIn(HostMainForm());
}

QWidget* ActiveModalDialog() {
    // Without a focus widget the loop never starts and the result is nullptr.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr;
         w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (IsIdentifier(w, "TKvModalPopupDialog"))
            return w;
    }
    return nullptr;
}

} // namespace kv
