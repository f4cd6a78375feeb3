// The key-figure page's choice.
#include "framework/setups/key_figure_choice.h"

#include <algorithm>

namespace kv {

namespace {

// Builds two trees from a table of definitions, lets nodes pass between them or change places, and
// numbers the table anew from the result. The constructor reads the table; after that the moves
// work on the trees alone, and the table stays as it was until WriteBack. Nodes are named by their
// indexes, so after a move the same reference may mean another node. A reference that fits no node
// leaves the trees unchanged. The table is held by reference and must outlive the object.
TKeyGroupNode* GroupTitled(TKeyTree& tree, const std::string& title) {
    for (TKeyGroupNode& group : tree)
        if (group.Title == title)
            return &group;
    return nullptr;
}

bool Valid(const TKeyTree& tree, TKeyNodeRef node) {
    if (node.group < 0 || node.group >= static_cast<int>(tree.size()))
        return false;
    // A negative figure names the group itself and must pass. The size is therefore cast to int:
    // compared with an unsigned size, -1 would become a huge number and the reference would be
    // refused.
    return node.figure < static_cast<int>(tree[static_cast<size_t>(node.group)].Figures.size());
}

} // namespace

TKeyFigureChoice::TKeyFigureChoice(TKvKeyNumberArray& numbers) : numbers_(numbers) {
    const int count = numbers_.Count();
    // The table counts from 1, which leaves 0 free to mean that nothing was found.
    const auto find = [&](auto match) -> int {
        for (int i = 1; i <= count; ++i)
            if (match(numbers_.GetItem(i)))
                return i;
        return 0;
    };
    // Asks for position 1, 2, 3 and so on until no shown title has it. With titles at 1, 2 and 4
    // the search for 3 fails, and the one at 4 is not reached. If two titles share a position, the
    // first in the table is taken.
    for (int position = 1;; ++position) {
        const int g =
            find([&](const TKvKeyNumber& k) { return k.IsTitle() && k.Visible && k.Position == position; });
        if (g == 0)
            break;
        const TKvKeyNumber& title = numbers_.GetItem(g);
        TKeyGroupNode group{title.App.GrpIdx, title.App.Title, {}};
        for (int figure = 1;; ++figure) {
            int f = 0;
            // Figure positions start again at 1 in each group, so GrpIdx must match too. The
            // search begins below the title, which means a group's figures have to stand after it
            // in the table.
            for (int i = g + 1; i <= count && f == 0; ++i) {
                const TKvKeyNumber& k = numbers_.GetItem(i);
                if (!k.IsTitle() && k.App.GrpIdx == group.GrpIdx && k.Visible && k.Position == figure)
                    f = i;
            }
            if (f == 0)
                break;
            group.Figures.push_back({numbers_.GetItem(f).App.KeyNo, numbers_.GetItem(f).App.Title});
        }
        valgte_.push_back(std::move(group));
    }
    for (int i = 1; i <= count; ++i) {
        const TKvKeyNumber& k = numbers_.GetItem(i);
        if (k.IsTitle()) {
            bool hiddenFigure = false;
            for (int j = i + 1; j <= count; ++j) {
                const TKvKeyNumber& f = numbers_.GetItem(j);
                if (!f.IsTitle() && f.App.GrpIdx == k.App.GrpIdx && !f.Visible)
                    hiddenFigure = true;
            }
            // A shown group needs a node here as well when one of its figures is hidden; otherwise
            // that figure would be added to the node of an earlier group below.
            if (!k.Visible || hiddenFigure)
                mulige_.push_back({k.App.GrpIdx, k.App.Title, {}});
        } else if (!k.Visible && !mulige_.empty()) {
            // The last node is the figure's own group as long as the table keeps a group's figures
            // between its title and the next one. The test for empty covers a hidden figure ahead
            // of the first title.
            mulige_.back().Figures.push_back({k.App.KeyNo, k.App.Title});
        }
    }
}

// The two trees must be different objects, since a reference into source is held while dest grows.
void TKeyFigureChoice::Move(TKeyTree& source, TKeyTree& dest, TKeyNodeRef node) {
    if (!Valid(source, node))
        return;
    TKeyGroupNode& from = source[static_cast<size_t>(node.group)];
    TKeyGroupNode* into = GroupTitled(dest, from.Title);
    if (node.figure >= 0) {
        if (into == nullptr) {
            dest.push_back({from.GrpIdx, from.Title, {}});
            // Fetched after push_back, which may move the nodes of dest to new memory.
            into = &dest.back();
        }
        into->Figures.push_back(from.Figures[static_cast<size_t>(node.figure)]);
        from.Figures.erase(from.Figures.begin() + node.figure);
        // Read before the group is erased, because from refers to the very node that erase
        // removes.
        if (from.Figures.empty())
            source.erase(source.begin() + node.group);
        return;
    }
    if (into != nullptr)
        into->Figures.insert(into->Figures.end(), from.Figures.begin(), from.Figures.end());
    else
        dest.push_back(from);
    source.erase(source.begin() + node.group);
}

void TKeyFigureChoice::MoveAll(TKeyTree& source, TKeyTree& dest) {
    // A whole group is erased from source in each round, so index 0 is the next group and the loop
    // comes to an end.
    while (!source.empty())
        Move(source, dest, {0, -1});
}

void TKeyFigureChoice::Choose(TKeyNodeRef node) {
    changed_ = true;
    Move(mulige_, valgte_, node);
}

void TKeyFigureChoice::Unchoose(TKeyNodeRef node) {
    changed_ = true;
    Move(valgte_, mulige_, node);
}

void TKeyFigureChoice::ChooseAll() {
    changed_ = true;
    MoveAll(mulige_, valgte_);
}

void TKeyFigureChoice::UnchooseAll() {
    changed_ = true;
    MoveAll(valgte_, mulige_);
}

bool TKeyFigureChoice::CanMoveUp(TKeyNodeRef node) const {
    return Valid(valgte_, node) && (node.figure >= 0 ? node.figure > 0 : node.group > 0);
}

bool TKeyFigureChoice::CanMoveDown(TKeyNodeRef node) const {
    if (!Valid(valgte_, node))
        return false;
    if (node.figure >= 0)
        return node.figure + 1 < static_cast<int>(valgte_[static_cast<size_t>(node.group)].Figures.size());
    return node.group + 1 < static_cast<int>(valgte_.size());
}

TKeyNodeRef TKeyFigureChoice::MoveUp(TKeyNodeRef node) {
    if (!CanMoveUp(node))
        return node;
    changed_ = true;
    if (node.figure >= 0) {
        auto& figures = valgte_[static_cast<size_t>(node.group)].Figures;
        std::swap(figures[static_cast<size_t>(node.figure)], figures[static_cast<size_t>(node.figure - 1)]);
        // The returned reference follows the moved node: {1, 2} becomes {1, 1}, so a caller can
        // keep it selected.
        return {node.group, node.figure - 1};
    }
    std::swap(valgte_[static_cast<size_t>(node.group)], valgte_[static_cast<size_t>(node.group - 1)]);
    return {node.group - 1, -1};
}

TKeyNodeRef TKeyFigureChoice::MoveDown(TKeyNodeRef node) {
    if (!CanMoveDown(node))
        return node;
    changed_ = true;
    if (node.figure >= 0) {
        auto& figures = valgte_[static_cast<size_t>(node.group)].Figures;
        std::swap(figures[static_cast<size_t>(node.figure)], figures[static_cast<size_t>(node.figure + 1)]);
        return {node.group, node.figure + 1};
    }
    // Whole nodes are swapped, so a group takes its figures along.
    std::swap(valgte_[static_cast<size_t>(node.group)], valgte_[static_cast<size_t>(node.group + 1)]);
    return {node.group + 1, -1};
}

// The method can be const although it changes the table, because numbers_ is a reference.
// Positions are given without gaps from 1, which is what the constructor needs to find all the
// shown nodes again.
void TKeyFigureChoice::WriteBack() const {
    for (int i = 1; i <= numbers_.Count(); ++i) {
        TKvKeyNumber& k = numbers_.GetItem(i);
        // Not in either tree (behind a gap of the positions): written back as not shown.
        k.Visible = false;
        k.Position = 0;
        for (size_t g = 0; g < valgte_.size(); ++g) {
            const TKeyGroupNode& group = valgte_[g];
            if (group.GrpIdx != k.App.GrpIdx)
                continue;
            if (k.IsTitle()) {
                k.Visible = true;
                k.Position = static_cast<int>(g + 1);
            }
            for (size_t f = 0; f < group.Figures.size(); ++f)
                if (!k.IsTitle() && group.Figures[f].KeyNo == k.App.KeyNo) {
                    k.Visible = true;
                    k.Position = static_cast<int>(f + 1);
                }
        }
    }
}

} // namespace kv
