// The host's main form as the framework's widgets reach it.
#include "framework/controls/host_link.h"

#include "framework/controls/kv_perform.h"

namespace kv {

namespace {

// A QPointer turns null when its widget is deleted, so a form that goes without clearing the
// registration leaves no dangling pointer.
QPointer<QWidget> applicationMainForm;

// Picks the requests whose answer the caller of SendMainForm needs at once: KV_PROPSHEET with 2 is
// sent, with 4 it is posted.
bool IsSentRequest(int msg, KvParam wParam) {
    switch (msg) {
    case KV_PROPSHEET:
        return wParam == 1 || wParam == 2 || wParam == 3 || wParam == 13;
    case KV_GETSTARTOPTION:
    case KV_MENUSETUPLEVEL:
    case KV_MENUSETUPMEMBER:
    case KV_MENUSETUPUSER:
        return true;
    default:
        return false;
    }
}

} // namespace

void SetApplicationMainForm(QWidget* form) {
    applicationMainForm = form;
}

QWidget* ApplicationMainForm() {
    return applicationMainForm;
}

QWidget* HostMainForm() {
    // An existing host link decides even if its MainForm is null; the program's own form is not a
    // fallback then.
    return HostLink() != nullptr ? HostLink()->MainForm : applicationMainForm.data();
}

KvParam PerformOnHostMainForm(int msg, KvParam wParam, KvParam lParam) {
    QWidget* mainForm = HostMainForm();
    if (mainForm == nullptr)
        return 0;
    // HostLink() is used here without a null check, so a module that is not local must have its
    // link set.
    if (!IsLocalApplication() && HostLink()->Perform != nullptr)
        return HostLink()->Perform(mainForm, msg, wParam, lParam);
    return CPerform(mainForm, msg, wParam, lParam);
}

KvParam SendMainForm(int msg, KvParam wParam, KvParam lParam) {
    QWidget* mainForm = HostMainForm();
    if (mainForm == nullptr)
        return -1;
    if (IsSentRequest(msg, wParam))
        return PerformOnHostMainForm(msg, wParam, lParam);
    // A posted request is handled after this call has returned, so a pointer in lParam must stay
    // valid until then.
    CPost(mainForm, msg, wParam, lParam);
    return -1;
}

KvParam SendPropSheetCommand(int code, KvParam grid) {
    return SendMainForm(KV_PROPSHEET, code, grid);
}

bool ModuleRunsWithoutMenu() {
    return PerformOnHostMainForm(KV_RUNSWITHOUTMENU) != 0;
}

} // namespace kv
