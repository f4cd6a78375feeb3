// What the key-figure page of the work-block setup edits: the key-figure groups and figures shown
// ("Valgte", in order) and those not shown ("Mulige"), taken from a copy of a key-figure table's
// definitions and written back into it.
#pragma once

#include <string>
#include <vector>

#include "framework/grids/key_numbers.h"

namespace kv {

struct TKeyFigureNode {
    int KeyNo = 0;
    std::string Title;
};

struct TKeyGroupNode {
    int GrpIdx = 0;
    std::string Title;
    std::vector<TKeyFigureNode> Figures;
};

using TKeyTree = std::vector<TKeyGroupNode>;

// A node of a tree: a group, or (figure 0 or more) one of its figures.
struct TKeyNodeRef {
    int group = -1;
    int figure = -1;
};

class TKeyFigureChoice {
public:
    // The shown groups in their positions, each with its shown figures in theirs (both up to the
    // first gap); the groups with figures not shown, and those figures, in the definitions' order.
    explicit TKeyFigureChoice(TKvKeyNumberArray& numbers);

    const TKeyTree& Valgte() const { return valgte_; }
    const TKeyTree& Mulige() const { return mulige_; }

    // ">" and "<": a figure joins the group of the same title in the other tree (made when
    // missing; its group here goes when emptied); a group moves whole, or its figures join the
    // other tree's group of the same title.
    void Choose(TKeyNodeRef node);
    void Unchoose(TKeyNodeRef node);
    // ">>" and "<<".
    void ChooseAll();
    void UnchooseAll();
    // In "Valgte": a figure within its group, a group among the groups. The node's new place, or
    // the node itself when it cannot move.
    bool CanMoveUp(TKeyNodeRef node) const;
    bool CanMoveDown(TKeyNodeRef node) const;
    TKeyNodeRef MoveUp(TKeyNodeRef node);
    TKeyNodeRef MoveDown(TKeyNodeRef node);
    // Whether anything was moved since the choice was made.
    bool Changed() const { return changed_; }

    // Visible and Position of every definition from the trees: shown ones numbered in tree
    // order (groups among the groups, figures within their group), the others not visible.
    void WriteBack() const;

private:
    static void Move(TKeyTree& source, TKeyTree& dest, TKeyNodeRef node);
    static void MoveAll(TKeyTree& source, TKeyTree& dest);

    TKvKeyNumberArray& numbers_;
    TKeyTree valgte_;
    TKeyTree mulige_;
    bool changed_ = false;
};

} // namespace kv
