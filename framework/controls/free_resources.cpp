// The free system, GDI and user resources that Windows 9x counted in percent.
#include "framework/controls/free_resources.h"

#include "framework/controls/trace_hook.h"

namespace kv {

bool FreeSystemRess(int& /*sys*/, int& /*gdi*/, int& /*user*/) {
    Trace("Start GetFreeSystemResources");
    return false;
}

} // namespace kv
