// The two fixed trees of the registration page: the registration areas, each with the page form
// and data module it opens, and the topics of the comment texts, each with its column of the
// period row. Nodes are numbered by their absolute position in the tree.
#pragma once

#include <array>

class QTreeWidget;
class QTreeWidgetItem;
class QKeyEvent;

namespace kv {

struct TAreaNode {
    int Parent;            // -1 for a top-level node
    const char* Text;      // the tree's text
    const char* Caption;   // the header caption; empty for a group
    int PageKind;          // -1 for a group node
    const char* PageForm;  // the page form's class
    const char* Module;    // the area's data module
    const char* DetailCds; // detail/sum pages: the two datasets counted for the sub-page
    const char* SumCds;
    bool CopyFromPrevious; // the page offers "Forrige periode"
};

struct TTextNode {
    int Level;
    const char* Text;
    const char* Caption; // empty for a group or a topic without a column
    const char* Column;  // the memo column of tbl_periode; empty: no text is kept
};

inline constexpr int AreaNodeCount = 42;
inline constexpr int TextNodeCount = 103;

const std::array<TAreaNode, AreaNodeCount>& AreaNodes();
const std::array<TTextNode, TextNodeCount>& TextNodes();

// The topic's edit box is shown: the topic has a column.
bool TextNodeShowsEdit(int node);

// Fills the tree with the nodes; each item carries its absolute index (Qt::UserRole).
void BuildAreaTree(QTreeWidget& tree);
void BuildTextTree(QTreeWidget& tree);
// The fold commands of the trees: the selected node with its children, or the whole tree.
void UnfoldLine(QTreeWidget& tree);
void UnfoldAll(QTreeWidget& tree);
void FoldLine(QTreeWidget& tree);
void FoldAll(QTreeWidget& tree);

// The tree's own keys for those commands: "+" of the main keyboard unfolds the line, "/" of the
// numeric keypad folds it, Shift+F9 unfolds and Ctrl+F9 folds the whole tree. True when the
// key was one of them.
bool HandleFoldKey(QTreeWidget& tree, const QKeyEvent& key);

// The absolute index of an item of such a tree, -1 for none.
int NodeIndex(const QTreeWidgetItem* item);
// The item of an absolute index, null for none.
QTreeWidgetItem* NodeItem(QTreeWidget& tree, int index);

} // namespace kv
