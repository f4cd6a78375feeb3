// The single-instance guard on the suite's named mutexes.
#include "transfer/pocksync/single_instance.h"

#include "platform/ipc/named_mutex.h"

#include <memory>

namespace kv::pocksync {

namespace {

std::unique_ptr<ipc::NamedMutex>& Held() {
    static std::unique_ptr<ipc::NamedMutex> held;
    return held;
}

} // namespace

bool singleInstanceGuard() {
    if (Held())
        return false;
    try {
        auto mutex = std::make_unique<ipc::NamedMutex>("KvUpdateMutex");
        if (!mutex->TryLock())
            return false;
        Held() = std::move(mutex);
    } catch (...) {
        // As on Windows, a mutex that cannot be made does not stop the program.
    }
    return true;
}

void releaseSingleInstanceGuard() {
    Held().reset();
}

} // namespace kv::pocksync
