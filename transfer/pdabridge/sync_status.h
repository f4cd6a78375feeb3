// The words for the synchronisation statuses of M_SYNC rows.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// 1 "eks. ændret", 2 "nyoprettet", 3 "slettet", -1 "ignoreres", any other value "uændret".
std::string SyncStatusText(int32_t status);

} // namespace kv
