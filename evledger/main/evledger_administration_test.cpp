// Evledger's Opsætning → Niveau, Medlem and Bruger, in the assembled program in the test's own
// process on the stand-in menu: each asks the menu for its Administration dialog through the menu
// call, with the focus the item names and Evledger's own answer file.
#include <gtest/gtest.h>

#include <QAction>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "evledger/reports/main_road/evledger_program_test_support.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "platform/win_path.h"

namespace kv {
namespace {

using EvledgerAdministration = EvledgerProgramTest;

TEST_F(EvledgerAdministration, TheSetupItemsAskTheMenuForItsStartDialog) {
    const std::string answerFile = ResolvePath(SuiteConfig().GetConfigDir() + "evledger.RSP").string();
    std::vector<std::pair<int, std::string>> asked;
    for (const char* item : {"actMainOpsNiveau", "actMainOpsMedlem", "actMainOpsBruger"}) {
        auto* action = form->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled() && action->isVisible()) << item;
        const std::size_t before = menu.Calls().size();
        action->trigger();
        const std::vector<kvtest::TestMenu::Call> calls = menu.Calls();
        ASSERT_EQ(calls.size(), before + 1) << item << ": one call";
        BasisCallBlock block{};
        ASSERT_EQ(calls.back().data.size(), sizeof block);
        std::memcpy(&block, calls.back().data.data(), sizeof block);
        ASSERT_EQ(block.FunctionNo, BasisFunctionPopUp) << item;
        asked.emplace_back(block.Value, std::string(block.Text, strnlen(block.Text, sizeof block.Text)));
    }
    EXPECT_EQ(asked, (std::vector<std::pair<int, std::string>>{{2, answerFile}, {3, answerFile}, {1, answerFile}}));
    ExitEvledger();
}

} // namespace
} // namespace kv
