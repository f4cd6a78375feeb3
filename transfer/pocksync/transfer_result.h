// The outcome texts of a table conversion between the desktop and the handheld.
#pragma once

#include <cstdint>
#include <string>

namespace kv::pocksync {

struct TTransferTexts {
    std::string Log;    // the run log's line (Danish)
    std::string Status; // the status line (Danish too)
};

TTransferTexts TransferResultTexts(std::int32_t code);

} // namespace kv::pocksync
