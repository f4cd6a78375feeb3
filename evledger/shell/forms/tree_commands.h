// The main window's collapse and expand commands: they act on the tree that the active dialog
// registered and are disabled while none is; the same four make that tree's popup menu.
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTreeWidget>

#include <array>

class QAction;

namespace kv {

enum class TTreeCommand { CollapseLine, CollapseAll, ExpandLine, ExpandAll };

class TTreeCommands {
public:
    struct TCommandName {
        TTreeCommand Command;
        const char* Name;
        const char* Caption;
    };
    // The commands in the order of their menu.
    static const std::array<TCommandName, 4> Names;

    TTreeCommands() = default;
    TTreeCommands(const TTreeCommands&) = delete;
    TTreeCommands& operator=(const TTreeCommands&) = delete;
    ~TTreeCommands();

    // The actions of the commands, in the order of Names; disabled until a tree is registered.
    void SetActions(const std::array<QAction*, 4>& actions);
    // The commands act on tree from now on; nullptr (or the tree going away): on none, disabled.
    void Register(QTreeWidget* tree);
    QTreeWidget* Tree() const { return tree_; }
    // The command on the registered tree; a line command on its current line. Nothing without one.
    void Run(TTreeCommand command);

private:
    void Enable(bool enabled);

    std::array<QPointer<QAction>, 4> actions_{};
    QPointer<QTreeWidget> tree_;
    QMetaObject::Connection treeGone_;
};

} // namespace kv
