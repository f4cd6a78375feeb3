// Where the framework state shared by a host program and its library modules lives.
#include "framework/controls/host_link.h"

#include "framework/controls/kv_perform.h"

namespace kv {

namespace {

const THostLinkRecord* hostLink = nullptr;
QPointer<QWidget> applicationMainForm;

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

void SetHostLink(const THostLinkRecord* link) {
    hostLink = link;
}

const THostLinkRecord* HostLink() {
    return hostLink;
}

void SetApplicationMainForm(QWidget* form) {
    applicationMainForm = form;
}

QWidget* ApplicationMainForm() {
    return applicationMainForm;
}

QWidget* HostMainForm() {
    return hostLink != nullptr ? hostLink->MainForm : applicationMainForm.data();
}

bool IsLocalApplication() {
    return hostLink == nullptr || hostLink->MainForm == nullptr;
}

KvParam PerformOnHostMainForm(int msg, KvParam wParam, KvParam lParam) {
    QWidget* mainForm = HostMainForm();
    if (mainForm == nullptr)
        return 0;
    if (!IsLocalApplication() && hostLink->Perform != nullptr)
        return hostLink->Perform(mainForm, msg, wParam, lParam);
    return CPerform(mainForm, msg, wParam, lParam);
}

KvParam SendMainForm(int msg, KvParam wParam, KvParam lParam) {
    QWidget* mainForm = HostMainForm();
    if (mainForm == nullptr)
        return -1;
    if (IsSentRequest(msg, wParam))
        return PerformOnHostMainForm(msg, wParam, lParam);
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
