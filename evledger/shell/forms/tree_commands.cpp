/*
 * Runs four collapse and expand commands on one registered tree and keeps their actions enabled
 * only while there is such a tree. Register and SetActions may come in either order, as both set
 * the enabled state from the tree at hand. When the tree is destroyed, its signal clears the
 * pointer and disables the actions.
 */
#include "evledger/shell/forms/tree_commands.h"

#include <QAction>

namespace kv {

const std::array<TTreeCommands::TCommandName, 4> TTreeCommands::Names = {{
    {TTreeCommand::CollapseLine, "actMainVisSamfoldEnLinie", "&Sammenfold linie"},
    {TTreeCommand::CollapseAll, "actMainVisSamfoldAlleLinier", "Sa&mmenfold alle linier"},
    {TTreeCommand::ExpandLine, "actMainVisUdfoldEnLinie", "&Udfold linie"},
    {TTreeCommand::ExpandAll, "actMainVisUdfoldAlleLinier", "U&dfold alle linier"},
}};

// The connected lambda holds this object's address, so a tree that outlives it must no longer call
// it.
TTreeCommands::~TTreeCommands() {
    QObject::disconnect(treeGone_);
}

void TTreeCommands::SetActions(const std::array<QAction*, 4>& actions) {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        actions_[i] = actions[i];
    }
    Enable(tree_ != nullptr);
}

void TTreeCommands::Register(QTreeWidget* tree) {
    // Without this, the end of an earlier tree would disable the commands for the newer one.
    QObject::disconnect(treeGone_);
    tree_ = tree;
    if (tree) {
        // A dialog freed while still active leaves no command on a tree that is gone.
        treeGone_ = QObject::connect(tree, &QObject::destroyed, [this] {
            tree_ = nullptr;
            Enable(false);
        });
    }
    Enable(tree != nullptr);
}

void TTreeCommands::Run(TTreeCommand command) {
    if (!tree_) {
        return;
    }
    QTreeWidgetItem* line = tree_->currentItem();
    switch (command) {
    case TTreeCommand::CollapseLine:
        if (line) {
            line->setExpanded(false);
        }
        break;
    case TTreeCommand::CollapseAll:
        tree_->collapseAll();
        break;
    case TTreeCommand::ExpandLine:
        if (line) {
            line->setExpanded(true);
        }
        break;
    case TTreeCommand::ExpandAll:
        tree_->expandAll();
        break;
    }
}

void TTreeCommands::Enable(bool enabled) {
    for (const QPointer<QAction>& action : actions_) {
        if (action) {
            action->setEnabled(enabled);
        }
    }
}

} // namespace kv
