// What a host program hands a library module it loads (DLLSetMLR), kept by the module for its
// life, and whether the module runs hosted. Plain Qt Core: a module without widgets carries it too.
#pragma once

#include <cstddef>
#include <cstdint>

class QObject;
class QWidget;

namespace kv {

class TTranslationDictionary;

using THostIdentifyProc = bool (*)(QObject* component, const char* className);
// The framework's KvParam: wide enough for a pointer.
using THostPerformProc = std::intptr_t (*)(QObject* target, int msg, std::intptr_t wParam, std::intptr_t lParam);

// Host and modules are builds of the same sources on one platform, so the record has that
// platform's natural layout. Qt keeps one application object per process, which host and module
// share; what the module needs of the host's application is the host's main form.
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

// True unless the module runs hosted inside another program's process (a host link naming the
// host's main form).
bool IsLocalApplication();

} // namespace kv
