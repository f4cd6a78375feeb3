// The outcome texts of a table conversion.
#include "transfer/pocksync/transfer_result.h"

namespace kv::pocksync {

TTransferTexts TransferResultTexts(std::int32_t code) {
    switch (static_cast<std::uint32_t>(code)) {
    case 0:
        return {"Overførsel fuldført", "Overførsel fuldført"};
    case 0x80040E19u:
        return {"Uspecificeret Access database fejl", "Unspecified Access engine error"};
    case 0x80040E37u:
        return {"En eller flere tabeller eksisterer ikke", "One or more tables doesn't exist"};
    case 0x80070005u:
        return {"Fejl ved overførsel: Access denied!", "\"Access Denied\" error during transfer"};
    case 0x80070057u:
        return {"Forkerte argumenter!", "One or more arguments are invalid"};
    default:
        return {"Fejl under overførsel af data: " + std::to_string(code),
                "An error occurred transferring the data: " + std::to_string(code)};
    }
}

} // namespace kv::pocksync
