// The main window's collapse and expand commands on the tree a dialog registered.
#include "evledger/shell/forms/tree_commands.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/test_application.h"

namespace kv {
namespace {

// The fixture hands over the actions before any tree is registered, so each test starts with the
// commands disabled. Members are destroyed in reverse order: the tree goes first, while the
// commands that listen for its end still exist, and the actions go last.
class TreeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < actions.size(); ++i) {
            owned[i] = std::make_unique<QAction>(TTreeCommands::Names[i].Caption);
            actions[i] = owned[i].get();
        }
        commands.SetActions(actions);
        tree = std::make_unique<QTreeWidget>();
        for (const char* name : {"Forside", "Næringsstoffer"}) {
            auto* top = new QTreeWidgetItem(tree.get(), QStringList{QString::fromUtf8(name)});
            for (const char* child : {"N", "P"})
                new QTreeWidgetItem(top, QStringList{QString::fromUtf8(child)});
        }
    }
    // Also checks that the four actions agree. A mixed state fails the test here, whatever the
    // caller expects of the result.
    bool Enabled() const {
        bool all = true, none = true;
        for (QAction* a : actions) {
            all = all && a->isEnabled();
            none = none && !a->isEnabled();
        }
        EXPECT_TRUE(all || none) << "the four commands are enabled together";
        return all;
    }
    QTreeWidgetItem* Top(int i) const { return tree->topLevelItem(i); }

    std::array<std::unique_ptr<QAction>, 4> owned;
    std::array<QAction*, 4> actions{};
    TTreeCommands commands;
    std::unique_ptr<QTreeWidget> tree;
};

// Follows one tree through no registration, registration and withdrawal. The line commands are
// tried on the second top line while the first is watched, to show that they leave other lines
// alone.
TEST_F(TreeCommandsTest, TheCommandsActOnTheRegisteredTreeOnly) {
    EXPECT_EQ(TTreeCommands::Names[0].Name, std::string("actMainVisSamfoldEnLinie"));
    EXPECT_EQ(TTreeCommands::Names[3].Caption, std::string("U&dfold alle linier"));
    EXPECT_FALSE(Enabled());
    commands.Run(TTreeCommand::ExpandAll); // no tree: nothing
    EXPECT_FALSE(Top(0)->isExpanded());

    commands.Register(tree.get());
    EXPECT_TRUE(Enabled());
    commands.Run(TTreeCommand::ExpandAll);
    EXPECT_TRUE(Top(0)->isExpanded() && Top(1)->isExpanded());
    tree->setCurrentItem(Top(1));
    commands.Run(TTreeCommand::CollapseLine);
    EXPECT_TRUE(Top(0)->isExpanded());
    EXPECT_FALSE(Top(1)->isExpanded());
    commands.Run(TTreeCommand::ExpandLine);
    EXPECT_TRUE(Top(1)->isExpanded());
    commands.Run(TTreeCommand::CollapseAll);
    EXPECT_FALSE(Top(0)->isExpanded() || Top(1)->isExpanded());

    commands.Register(nullptr);
    EXPECT_FALSE(Enabled());
    // After the withdrawal the tree still exists, so an unchanged first line proves that the
    // command no longer reaches it.
    commands.Run(TTreeCommand::ExpandAll);
    EXPECT_FALSE(Top(0)->isExpanded());
}

TEST_F(TreeCommandsTest, ATreeThatGoesAwayLeavesTheCommandsDisabled) {
    commands.Register(tree.get());
    ASSERT_TRUE(Enabled());
    // Destroys the tree without a Register(nullptr) before it, as when a dialog is freed while
    // active. The Run below must then return without touching the old tree.
    tree.reset();
    EXPECT_EQ(commands.Tree(), nullptr);
    EXPECT_FALSE(Enabled());
    commands.Run(TTreeCommand::CollapseAll);

    // Actions given later follow the registration as it stands.
    auto other = std::make_unique<QTreeWidget>();
    commands.Register(other.get());
    // Passing the actions again with a tree registered must leave them enabled, not reset them.
    commands.SetActions(actions);
    EXPECT_TRUE(Enabled());
}

} // namespace
} // namespace kv
