// One synchroniser at a time: the named mutex "KvUpdateMutex", held until released.
#pragma once

namespace kv::pocksync {

// False while another instance holds the mutex (also one earlier in this program that has not
// released it); true when this call took it, and also when the mutex cannot be made at all.
bool singleInstanceGuard();
void releaseSingleInstanceGuard();

} // namespace kv::pocksync
