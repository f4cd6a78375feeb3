// The outcome of a table conversion as the run's log and the window's status line tell it: both
// in Danish, the code of an unknown outcome in both.
#include "transfer/pocksync/transfer_result.h"

#include <gtest/gtest.h>

namespace kv::pocksync {
namespace {

TEST(TransferResult, EachOutcomeIsToldInDanishInTheLogAndTheStatusLine) {
    const struct {
        std::uint32_t code;
        const char* log;
        const char* status;
    } cases[] = {
        {0, "Overførsel fuldført", "Overførsel fuldført"},
        {0x80040E19u, "Uspecificeret Access database fejl", "Uspecificeret fejl i Access-databasen"},
        {0x80040E37u, "En eller flere tabeller eksisterer ikke", "En eller flere tabeller findes ikke"},
        {0x80070005u, "Fejl ved overførsel: Access denied!", "Adgang nægtet under overførslen"},
        {0x80070057u, "Forkerte argumenter!", "Et eller flere argumenter er ugyldige"},
        {0x80004005u, "Fejl under overførsel af data: -2147467259",
         "Der opstod en fejl under overførslen af data: -2147467259"},
        {65535, "Fejl under overførsel af data: 65535",
         "Der opstod en fejl under overførslen af data: 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const TTransferTexts texts = TransferResultTexts(static_cast<std::int32_t>(c.code));
        EXPECT_EQ(texts.Log, c.log);
        EXPECT_EQ(texts.Status, c.status);
    }
}

} // namespace
} // namespace kv::pocksync
