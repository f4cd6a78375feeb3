// The exports by name of every program and library that carries the framework, with or without
// its widgets: the host link, class identification for other modules, and the pool of menu
// command numbers.
#include <QObject>

#include <cstdint>

#include "framework/modulelink/class_identification.h"
#include "framework/modulelink/command_pool.h"
#include "framework/modulelink/host_link_record.h"
#include "framework/modulelink/scale_percent.h"

// No exception leaves an export: another module cannot catch ours.
extern "C" {

// Advances the module's pool of menu command numbers by (n + 1) * 1001 (nothing for n < 0), so
// that the module's new menu items take numbers the host's do not use. Qt needs no menu items
// to reserve the numbers, so none are created.
__attribute__((visibility("default"))) void DLLUpdateCommandPool(std::int32_t n) {
    if (n >= 0)
        kv::AdvanceMenuCommandPool((n + 1) * 1001);
}

// Answers another module's identification question from this module's classes.
__attribute__((visibility("default"))) bool DLLIsIdentifier(QObject* component, const char* className) {
    try {
        return kv::IdentifyForOtherModule(component, className);
    } catch (...) {
        return false;
    }
}

// Stores the host's link (kept by reference) and takes the host's screen scaling.
__attribute__((visibility("default"))) void DLLSetMLR(const kv::THostLinkRecord* link) {
    kv::SetHostLink(link);
    if (link != nullptr)
        kv::SetScalePercent(link->ScalePercent);
}

} // extern "C"
