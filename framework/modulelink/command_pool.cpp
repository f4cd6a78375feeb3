// The module's pool of menu command numbers.
#include "framework/modulelink/command_pool.h"

namespace kv {

namespace {
int nextCommand = 1;
} // namespace

int TakeMenuCommand() {
    return nextCommand++;
}

void AdvanceMenuCommandPool(int count) {
    nextCommand += count;
}

} // namespace kv
