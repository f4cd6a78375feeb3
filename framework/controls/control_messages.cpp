// The framework's small helpers that ask or tell a control by message.
#include "framework/controls/control_messages.h"

#include <QPointer>

#include <exception>
#include <vector>

#include "framework/controls/control_tree.h"
#include "framework/controls/kv_perform.h"

namespace kv {

namespace {

void SendToWindowedChildren(QWidget* control, int msg, bool skipForms) {
    CPerform(control, msg);
    // A message may free children on the way (a grid closing its editors): each child is looked
    // at only while it lives.
    std::vector<QPointer<QWidget>> children;
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        children.emplace_back(child);
    for (const QPointer<QWidget>& child : children) {
        if (child != nullptr && IsWindowed(child) && !(skipForms && IsForm(child)))
            SendToWindowedChildren(child, msg, skipForms);
    }
}

} // namespace

bool FormKeyToOwner(QObject* owner, int& key, KvParam keyData) {
    if (!IsControl(owner))
        return false;
    key = static_cast<int>(CPerform(owner, KV_FORMKEY, key, keyData));
    return true;
}

void UpdateDefaultButtons(QObject* component) {
    if (IsControl(component))
        CPerform(component, KV_UPDATEDEFAULT);
}

bool ControlShowing(const QWidget* control) {
    return control != nullptr && control->isVisible();
}

bool ControlEnabled(const QWidget* control) {
    return control != nullptr && control->isEnabled();
}

void BroadcastUpdateDisabled(QWidget* control) {
    if (control != nullptr)
        SendToWindowedChildren(control, KV_UPDATEDISABLED, false);
}

void BroadcastVisibleChanged(QWidget* control) {
    if (control == nullptr)
        return;
    try {
        SendToWindowedChildren(control, KV_VISIBLECHANGED, true);
    } catch (const std::exception&) {
        // A failing receiver must not stop the visibility change that caused the broadcast.
    }
}

} // namespace kv
