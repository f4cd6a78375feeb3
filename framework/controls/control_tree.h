// How the framework classifies and climbs the widget tree: controls, windowed controls, forms,
// the form that owns a control, and the forms that containers host.
#pragma once

#include <QWidget>

namespace kv {

// A widget other than a menu (a VCL TControl).
bool IsControl(const QObject* object);
// A control that can take the focus or hold controls. Labels, Qt's counterpart of the VCL's
// graphic controls, are not windowed.
bool IsWindowed(const QObject* object);
// A window, or a TKvBasisForm shown inside another widget (a child form in a form panel or on the
// page of a page book).
bool IsForm(const QObject* object);

// The nearest form above the widget inside its window (for a form in a panel: the panel's form);
// nullptr for a window.
QWidget* OwnerForm(const QWidget* widget);
// The window the widget lies in (itself for a window).
QWidget* HostForm(const QWidget* widget);

// TKvControl::HostedForm and TKvControl::KvasiModalDialog of a suite widget; nullptr for others.
QWidget* HostedFormOf(const QWidget* widget);
QWidget* KvasiModalDialogOf(const QWidget* widget);

// The control or a widget above it in its window is of the named class (IsIdentifier).
bool LiesInside(const QWidget* control, const char* className);

// A quasi-modal dialog is open on the main form or on a form that one of its page books or
// panels hosts, at any depth.
bool KvasiModalDialogOpen();

// From the widget with the focus up to the first TKvModalPopupDialog of its window; nullptr when
// none holds the focus.
QWidget* ActiveModalDialog();

} // namespace kv
