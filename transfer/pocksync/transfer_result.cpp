// The outcome texts of a table conversion.
#include "transfer/pocksync/transfer_result.h"

namespace kv::pocksync {

// Maps the result code of a table conversion to a pair of Danish texts, one for the log and one
// for the status line. Codes without their own text share a general one that ends in the number.
TTransferTexts TransferResultTexts(std::int32_t code) {
    // Unsigned, because labels such as 0x80040E19 do not fit a signed 32-bit integer.
    switch (static_cast<std::uint32_t>(code)) {
    case 0:
        return {"Overførsel fuldført", "Overførsel fuldført"};
    case 0x80040E19u:
        return {"Uspecificeret Access database fejl", "Uspecificeret fejl i Access-databasen"};
    case 0x80040E37u:
        return {"En eller flere tabeller eksisterer ikke", "En eller flere tabeller findes ikke"};
    case 0x80070005u:
        return {"Fejl ved overførsel: Access denied!", "Adgang nægtet under overførslen"};
    case 0x80070057u:
        return {"Forkerte argumenter!", "Et eller flere argumenter er ugyldige"};
    default:
        // The signed value is printed: 0x80004005 appears as -2147467259.
        return {"Fejl under overførsel af data: " + std::to_string(code),
                "Der opstod en fejl under overførslen af data: " + std::to_string(code)};
    }
}

} // namespace kv::pocksync
