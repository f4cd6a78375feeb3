// The suite's main menu: a menu bar into which the menu of the active form is merged by group
// index.
#pragma once

#include <QList>
#include <QMenuBar>
#include <QPointer>

namespace kv {

// A form keeps its own TKvMainMenu (not shown) and the main form merges the active form's into
// its own. The merged menu's top-level items replace the items with the same group index and are
// placed in ascending group-index order; unmerging restores the own items.
class TKvMainMenu : public QMenuBar {
    Q_OBJECT

public:
    explicit TKvMainMenu(QWidget* parent = nullptr);

    // One merged menu at a time: merging another first unmerges the present one.
    void Merge(TKvMainMenu* menu);
    // Nothing unless menu is the merged one.
    void Unmerge(TKvMainMenu* menu);
    TKvMainMenu* MergedMenu() const { return merged_; }

private:
    void Show(const QList<QAction*>& items);

    QPointer<TKvMainMenu> merged_;
    QList<QPointer<QAction>> ownItems_;
};

} // namespace kv
