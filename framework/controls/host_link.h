// Where the framework state shared by a host program and the library modules it loads lives: the
// host link of a hosted module, the host's main form, and the requests sent to it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <cstdint>

#include "framework/controls/framework_messages.h"

namespace kv {

class TTranslationDictionary;

using THostIdentifyProc = bool (*)(QObject* component, const char* className);
using THostPerformProc = KvParam (*)(QObject* target, int msg, KvParam wParam, KvParam lParam);

// Handed to a module by its host (DLLSetMLR) and kept by reference for the module's life. Host
// and modules are builds of the same sources on one platform, so the record has that platform's
// natural layout. Qt keeps one application object per process, which host and module share;
// what the module needs of the host's application is the host's main form.
struct THostLinkRecord {
    std::int32_t Reserved; // the host's own; never read
    std::int32_t ScalePercent;
    TTranslationDictionary* Dictionary; // forms of the module translate with the host's
    QWidget* MainForm;
    std::int32_t ModuleNumber;
    THostIdentifyProc Identify; // the host's class identification
    THostPerformProc Perform;   // the host's CPerform: the module's requests to the host's main form
};
static_assert(sizeof(void*) != 8 ||
                  (offsetof(THostLinkRecord, ScalePercent) == 4 &&
                   offsetof(THostLinkRecord, Dictionary) == 8 && offsetof(THostLinkRecord, MainForm) == 16 &&
                   offsetof(THostLinkRecord, ModuleNumber) == 24 &&
                   offsetof(THostLinkRecord, Identify) == 32 && offsetof(THostLinkRecord, Perform) == 40 &&
                   sizeof(THostLinkRecord) == 48),
              "the host link record is read by other modules");

// Set once by DLLSetMLR; nullptr in a module that is not hosted.
void SetHostLink(const THostLinkRecord* link);
const THostLinkRecord* HostLink();

// The program's own main form, set by the main form when it is created and cleared when it goes.
void SetApplicationMainForm(QWidget* form);
QWidget* ApplicationMainForm();

// The host's main form in a hosted module, else the program's own (nullptr without one).
QWidget* HostMainForm();
// True unless the module runs hosted inside another program's process.
bool IsLocalApplication();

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
