// The framework's small helpers that ask or tell a control by message: the owner's keys, default
// buttons, the enabled and visible state of a control and of the controls inside it.
#pragma once

#include <QWidget>

#include "framework/controls/framework_messages.h"

namespace kv {

// When owner is a control: KV_FORMKEY (key, key data) to it, its answer in key (0 when the owner
// consumed it), true. Otherwise false, key unchanged.
bool FormKeyToOwner(QObject* owner, int& key, KvParam keyData);

// KV_UPDATEDEFAULT to the component when it is a control.
void UpdateDefaultButtons(QObject* component);

// The control is visible (enabled) and so is every widget it lies in.
bool ControlShowing(const QWidget* control);
bool ControlEnabled(const QWidget* control);

// KV_UPDATEDISABLED to the control and, at any depth, to every windowed control inside it.
void BroadcastUpdateDisabled(QWidget* control);
// KV_VISIBLECHANGED the same way, leaving out forms inside the control; an exception on the way
// is swallowed.
void BroadcastVisibleChanged(QWidget* control);

} // namespace kv
