// The host's main form as the framework's widgets reach it: the program's own, or in a hosted
// module the one the host link names, and the requests sent to it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "framework/controls/framework_messages.h"
#include "framework/modulelink/host_link_record.h"

namespace kv {

// The program's own main form, set by the main form when it is created and cleared when it goes.
void SetApplicationMainForm(QWidget* form);
QWidget* ApplicationMainForm();

// The host's main form in a hosted module, else the program's own (nullptr without one).
QWidget* HostMainForm();

// A request sent to HostMainForm, through the host's own dispatch in a hosted module; 0 without a
// main form.
KvParam PerformOnHostMainForm(int msg, KvParam wParam = 0, KvParam lParam = 0);

// -1 without a main form. Sent with the answer returned: KV_PROPSHEET with WParam 1, 2, 3 or 13,
// KV_GETSTARTOPTION and the three KV_MENUSETUP requests; every other request is posted and
// answers -1.
KvParam SendMainForm(int msg, KvParam wParam = 0, KvParam lParam = 0);
KvParam SendPropSheetCommand(int code, KvParam grid);

// KV_RUNSWITHOUTMENU; false without a main form.
bool ModuleRunsWithoutMenu();

} // namespace kv
