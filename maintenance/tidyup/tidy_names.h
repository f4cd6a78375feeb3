// The names of manure event types and consumption types that the tidy-up's report lines show.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// Translated; the empty text for a type without a name.
std::string ManureEventTypeName(int32_t type);
std::string ConsumptionTypeName(int32_t type);

} // namespace kv
