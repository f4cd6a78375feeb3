// Executes a button, check or radio box, label or menu item as if the user had clicked it.
#include "framework/controls/exe_short_cut.h"

#include <QAction>
#include <QVariant>
#include <QWidget>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/trace_hook.h"

namespace kv {

namespace {

// Widgets answer with the form that owns them, other components such as menu items with their
// QObject parent; the answer is used in the trace line alone.
QObject* OwnerOf(QObject* component) {
    if (component->isWidgetType())
        return OwnerForm(static_cast<QWidget*>(component));
    return component->parent();
}

// Asks the current control twice: whether it may be left at all, then whether it may be left for
// this target. A refusal of the first question skips the second.
bool MayLeaveFor(QWidget* target) {
    return CanLeaveCurrent(nullptr) && CanLeaveCurrent(target);
}

} // namespace

void ExeShortCut(QObject* component) {
    if (component == nullptr)
        return;
    // Taken before anything runs, because a click may destroy the component and the closing trace
    // line still needs its name.
    const std::string name = component->objectName().toStdString();
    if (Tracing()) {
        std::string line = "Start ExeShortCut: " + name;
        if (QObject* owner = OwnerOf(component))
            line += " Owner: " + owner->objectName().toStdString();
        Trace(line);
    }
    QWidget* widget = component->isWidgetType() ? static_cast<QWidget*>(component) : nullptr;
    if (IsIdentifier(component, "TKvButton")) {
        // A button that is disabled or hidden makes CSetFocus answer false, and then no click is
        // posted.
        if (MayLeaveFor(widget) && CSetFocus(widget, true))
            CPost(widget, KV_CLICK);
    } else if (IsIdentifier(component, "TKvRCBox")) {
        if (MayLeaveFor(widget)) {
            CSetFocus(widget, true);
            if (TKvControl* box = AsKvControl(widget))
                box->Click();
        }
    } else if (IsIdentifier(component, "TKvLabel")) {
        // The leave question names the control to be focused, not the label. A label without a
        // FocusControl does nothing.
        if (QWidget* target = component->property("FocusControl").value<QWidget*>();
            target != nullptr && MayLeaveFor(target))
            CSetFocus(target, true);
    } else if (auto* item = qobject_cast<TKvMenuItem*>(component)) {
        // Tested before plain QAction, which a TKvMenuItem also is; in the other order Click would
        // never be reached.
        item->Click();
    } else if (auto* action = qobject_cast<QAction*>(component)) {
        action->trigger();
    }
    Trace("End ExeShortCut: " + name);
}

} // namespace kv
