// The column page's choice.
#include "framework/setups/column_choice.h"

#include <algorithm>

#include "framework/core/translate.h"
#include "platform/number_text.h"

namespace kv {

TColumnChoice::TColumnChoice(TKvGridColumnArray& columns) : columns_(columns) {
    // Copies every column's settings; the detail edits change only these copies until WriteBack.
    // columns_ itself is a reference, so the array must outlive this object.
    for (int j = 1; j <= columns_.Count(); ++j)
        details_.push_back(columns_.GetItem(j).Usr);
    valgte_ = Build(true);
    mulige_ = Build(false);
    SortMulige();
}

// Lists the definitions that belong in the tree, then folds neighbours of one super group into a
// group node.
TColumnTree TColumnChoice::Build(bool shown) const {
    std::vector<int> order;
    if (shown) {
        // ColumnAtPos of item p names the column at position p; it does not describe column p
        // itself. The visible columns are counted first because that is how many positions are in
        // use; an entry outside 1 to Count() is skipped.
        int count = 0;
        for (int j = 1; j <= columns_.Count(); ++j)
            count += columns_.GetItem(j).Usr.Visible ? 1 : 0;
        for (int p = 1; p <= count; ++p)
            if (const int j = columns_.GetItem(p).Usr.ColumnAtPos; j >= 1 && j <= columns_.Count())
                order.push_back(j);
    } else {
        for (int j = 1; j <= columns_.Count(); ++j) {
            if (columns_.GetItem(j).Usr.Visible)
                continue;
            if (columns_.GetItem(j).App.AlwaysPresent)
                Error("TEditColsDlg.BuildTreeFromColInfo, non-present/alwayspresent, 1");
            order.push_back(j);
        }
    }
    // Whether some column of the run stands in the other tree.
    const auto splitRun = [&](int superGroup) {
        for (int j = 1; j <= columns_.Count(); ++j)
            if (columns_.GetItem(j).App.SuperGroup == superGroup && columns_.GetItem(j).Usr.Visible != shown)
                return true;
        return false;
    };
    TColumnTree tree;
    // The hidden tree starts as if its separator were already placed, so it gets none.
    bool separator = !shown;
    for (size_t k = 0; k < order.size(); ++k) {
        const TKvGridColumn& c = columns_.GetItem(order[k]);
        if (!separator && !c.Usr.Fixed) {
            tree.push_back({TColumnNode::Separator, std::string(20, '-'), 0, 0, {}});
            separator = true;
        }
        // Extends the group only while its node is still last: a separator just pushed ends the
        // run, so the columns after it get a node of their own.
        if (k > 0 && !tree.empty() && tree.back().Kind == TColumnNode::Group &&
            columns_.GetItem(order[k - 1]).App.SuperGroup == c.App.SuperGroup) {
            tree.back().Children.push_back(order[k]);
            continue;
        }
        // A column opens a group when the next one shares its super group or a sibling is in the
        // other tree, even if it is alone here. With columns 2 and 3 of one super group shown, 2
        // opens the group and 3 is appended on the next turn; with 3 hidden, each tree gets a
        // group of one.
        const bool nextSame =
            k + 1 < order.size() && columns_.GetItem(order[k + 1]).App.SuperGroup == c.App.SuperGroup;
        if (nextSame || splitRun(c.App.SuperGroup))
            tree.push_back({TColumnNode::Group, c.App.SuperCaption, c.App.SuperGroup, 0, {order[k]}});
        else
            tree.push_back(
                {TColumnNode::Column, ColumnTitle(c.App), c.App.SuperGroup, order[k], {}});
    }
    // Every shown column fixed: the separator stands last.
    if (!separator)
        tree.push_back({TColumnNode::Separator, std::string(20, '-'), 0, 0, {}});
    return tree;
}

void TColumnChoice::Error(const std::string& text) const {
    if (InternalError)
        InternalError(text);
}

// Tells Move which nodes stay whole. The separator counts as always present, which keeps it in its
// tree; a group counts only when all its columns do, so a mixed group can still give up the
// others.
bool TColumnChoice::AlwaysPresent(const TColumnNode& node) const {
    switch (node.Kind) {
    case TColumnNode::Separator:
        return true;
    case TColumnNode::Column:
        return columns_.GetItem(node.Definition).App.AlwaysPresent;
    default:
        for (int j : node.Children)
            if (!columns_.GetItem(j).App.AlwaysPresent)
                return false;
        return !node.Children.empty();
    }
}

int TColumnChoice::SeparatorIndex() const {
    for (size_t i = 0; i < valgte_.size(); ++i)
        if (valgte_[i].Kind == TColumnNode::Separator)
            return static_cast<int>(i);
    return -1;
}

// Compares the bytes of the texts, not a language's alphabet; nodes of equal text keep their
// order.
void TColumnChoice::SortMulige() {
    std::stable_sort(mulige_.begin(), mulige_.end(),
                     [](const TColumnNode& a, const TColumnNode& b) { return a.Text < b.Text; });
}

// Moves a column, a group or one column of a group, and does nothing for a reference out of range
// or an always-present column. source and dest must be different trees: from refers into source
// and would dangle if a push to dest moved the same storage.
void TColumnChoice::Move(TColumnTree& source, TColumnTree& dest, TColumnRef ref) {
    if (ref.node < 0 || ref.node >= static_cast<int>(source.size()))
        return;
    TColumnNode& from = source[static_cast<size_t>(ref.node)];
    const auto groupIn = [&](const std::string& text) -> TColumnNode* {
        for (TColumnNode& n : dest)
            if (n.Kind == TColumnNode::Group && n.Text == text)
                return &n;
        return nullptr;
    };
    if (ref.child >= 0) {
        if (ref.child >= static_cast<int>(from.Children.size()))
            return;
        const int j = from.Children[static_cast<size_t>(ref.child)];
        if (columns_.GetItem(j).App.AlwaysPresent)
            return;
        // The group on the other side is found by its text, so columns parted earlier come
        // together again under one node.
        TColumnNode* into = groupIn(from.Text);
        if (into == nullptr) {
            dest.push_back({TColumnNode::Group, from.Text, from.SuperGroup, 0, {}});
            into = &dest.back();
        }
        into->Children.push_back(j);
        from.Children.erase(from.Children.begin() + ref.child);
        // An emptied group is removed; from must not be used after the erase.
        if (from.Children.empty())
            source.erase(source.begin() + ref.node);
        return;
    }
    if (AlwaysPresent(from))
        return;
    if (from.Kind == TColumnNode::Column) {
        dest.push_back(from);
        source.erase(source.begin() + ref.node);
        return;
    }
    std::vector<int> moved;
    std::vector<int> kept;
    // Always-present columns stay in the source group and the rest leave: of columns 2 and 3 with
    // 2 always present, only 3 moves.
    for (int j : from.Children)
        (columns_.GetItem(j).App.AlwaysPresent ? kept : moved).push_back(j);
    if (TColumnNode* into = groupIn(from.Text)) {
        into->Children.insert(into->Children.end(), moved.begin(), moved.end());
    } else {
        TColumnNode copy = from;
        copy.Children = moved;
        dest.push_back(copy);
    }
    if (kept.empty())
        source.erase(source.begin() + ref.node);
    else
        from.Children = kept;
}

void TColumnChoice::MoveNode(int from, int to) {
    TColumnNode node = valgte_[static_cast<size_t>(from)];
    // The target index is counted after the node is taken out, so the old last index puts the node
    // at the end.
    valgte_.erase(valgte_.begin() + from);
    valgte_.insert(valgte_.begin() + std::min(to, static_cast<int>(valgte_.size())), node);
}

bool TColumnChoice::ChooseFirst() {
    if (mulige_.empty())
        return false;
    Move(mulige_, valgte_, {0, -1});
    return true;
}

void TColumnChoice::Choose(TColumnRef node) {
    Move(mulige_, valgte_, node);
}

void TColumnChoice::ChooseAll() {
    // Runs from the back, so an erased node does not shift those still to come. The nodes
    // therefore arrive in reverse: Real, Tal in "Mulige" are appended as Tal, Real.
    for (int i = static_cast<int>(mulige_.size()) - 1; i >= 0; --i)
        Move(mulige_, valgte_, {i, -1});
}

void TColumnChoice::Unchoose(TColumnRef node) {
    Move(valgte_, mulige_, node);
    int s = SeparatorIndex();
    int last = static_cast<int>(valgte_.size()) - 1;
    // No fixed column is left. With two or more scrolling nodes the first crosses: separator, Tal,
    // Real becomes Tal, separator, Real. With fewer, a node of "Mulige" is appended and then
    // brought to the top.
    if (s == 0) {
        if (last >= 2) {
            MoveNode(1, 0);
        } else if (ChooseFirst()) {
            MoveNode(static_cast<int>(valgte_.size()) - 1, 0);
        } else {
            Error("MoveSingleSelected, Tree2->Tree1, too few columns");
        }
    }
    // Looked up again, since the step above may have moved the separator.
    s = SeparatorIndex();
    last = static_cast<int>(valgte_.size()) - 1;
    if (s == last) {
        // No scrolling column is left. With one fixed node, the first of "Mulige" is appended and
        // so scrolls. With more, the last fixed one crosses: in A, B, separator, node B goes from
        // index 1 to 2, which gives A, separator, B.
        if (last < 2) {
            if (!ChooseFirst())
                Error("MoveSingleSelected, Tree2->Tree1, too few columns");
        } else {
            MoveNode(s - 1, last);
        }
    }
    // Sorted only now: a removed node that joined no group stands at the end of "Mulige" until
    // here, so one that was there before is preferred as the replacement.
    SortMulige();
}

void TColumnChoice::UnchooseAll() {
    for (int i = static_cast<int>(valgte_.size()) - 1; i >= 0; --i)
        Move(valgte_, mulige_, {i, -1});
    // Sorted before the refill, so the first nodes by text come back.
    SortMulige();
    if (SeparatorIndex() == 0) {
        if (ChooseFirst())
            MoveNode(static_cast<int>(valgte_.size()) - 1, 0);
        else
            Error("MoveAll, Tree2->Tree1, too few columns");
    }
    // Must follow the step above: a node just brought to the top can leave the separator last, and
    // then a second node is needed to scroll.
    if (SeparatorIndex() == static_cast<int>(valgte_.size()) - 1 && !ChooseFirst())
        Error("MoveAll, Tree2->Tree1, too few columns");
    SortMulige();
}

bool TColumnChoice::CanMoveUp(TColumnRef ref) const {
    if (ref.node < 0 || ref.node >= static_cast<int>(valgte_.size()))
        return false;
    if (ref.child >= 0)
        return ref.child > 0;
    const int s = SeparatorIndex();
    const int last = static_cast<int>(valgte_.size()) - 1;
    // A swap across the separator changes whether a column is fixed, so the separator may not pass
    // the only node above it.
    if (ref.node == 0 || (ref.node == s && s == 1))
        return false;
    // The last node may not leave the scrolling side when it is alone there.
    return !(ref.node == last && s == last - 1);
}

bool TColumnChoice::CanMoveDown(TColumnRef ref) const {
    if (ref.node < 0 || ref.node >= static_cast<int>(valgte_.size()))
        return false;
    if (ref.child >= 0)
        return ref.child + 1 < static_cast<int>(valgte_[static_cast<size_t>(ref.node)].Children.size());
    const int s = SeparatorIndex();
    const int last = static_cast<int>(valgte_.size()) - 1;
    // The same two rules seen from above: the separator may not pass the only scrolling node, and
    // the only fixed node may not pass the separator.
    if (ref.node == last || (ref.node == s && s == last - 1))
        return false;
    return !(ref.node == 0 && s == 1);
}

TColumnRef TColumnChoice::MoveUp(TColumnRef ref) {
    if (!CanMoveUp(ref))
        return ref;
    if (ref.child >= 0) {
        auto& children = valgte_[static_cast<size_t>(ref.node)].Children;
        std::swap(children[static_cast<size_t>(ref.child)], children[static_cast<size_t>(ref.child - 1)]);
        return {ref.node, ref.child - 1};
    }
    // The returned reference follows the node to its new place, so the caller can keep hold of it.
    std::swap(valgte_[static_cast<size_t>(ref.node)], valgte_[static_cast<size_t>(ref.node - 1)]);
    return {ref.node - 1, -1};
}

TColumnRef TColumnChoice::MoveDown(TColumnRef ref) {
    if (!CanMoveDown(ref))
        return ref;
    if (ref.child >= 0) {
        auto& children = valgte_[static_cast<size_t>(ref.node)].Children;
        std::swap(children[static_cast<size_t>(ref.child)], children[static_cast<size_t>(ref.child + 1)]);
        return {ref.node, ref.child + 1};
    }
    std::swap(valgte_[static_cast<size_t>(ref.node)], valgte_[static_cast<size_t>(ref.node + 1)]);
    return {ref.node + 1, -1};
}

void TColumnChoice::SetWidthText(int definition, const std::string& text) {
    // Text that is not a number gives 5 as well. Definitions count from 1, details_ from 0.
    int32_t width = 0;
    details_[static_cast<size_t>(definition - 1)].Width =
        text.empty() || !TryStrToInt(text, width) ? 5 : width;
}

std::string TColumnChoice::SetNormMax(int definition, std::optional<double> value) {
    TKvGridColumnUsr& d = details_[static_cast<size_t>(definition - 1)];
    if (!value)
        return Translate("¤0 Der skal angives en værdi for NormMax");
    // Equal limits are accepted, and a refusal leaves the old value. Each limit is checked against
    // the other's current value, so going from 1 and 9 to 10 and 20 takes the maximum first.
    if (d.NormMin > *value)
        return Translate("¤0 NormMax må ikke være mindre end NormMin");
    d.NormMax = *value;
    return "";
}

std::string TColumnChoice::SetNormMin(int definition, std::optional<double> value) {
    TKvGridColumnUsr& d = details_[static_cast<size_t>(definition - 1)];
    if (!value)
        return Translate("¤0 Der skal angives en værdi for NormMin");
    if (*value > d.NormMax)
        return Translate("¤0 NormMin må ikke være større end NormMax");
    d.NormMin = *value;
    return "";
}

std::string ColumnTitle(const TKvGridColumnApp& app) {
    return app.Caption.empty() ? app.SuperCaption : app.SuperCaption + ", " + app.Caption;
}

std::string TColumnChoice::ColumnText(int definition) const {
    const TKvGridColumnApp& app = columns_.GetItem(definition).App;
    return app.Caption.empty() ? app.Name : app.Caption;
}

void TColumnChoice::SetShowUnit(int definition, bool value) {
    details_[static_cast<size_t>(definition - 1)].ShowUnit = value;
}

void TColumnChoice::SetOmit(int definition, bool value) {
    details_[static_cast<size_t>(definition - 1)].Omit = value;
}

void TColumnChoice::WriteBack() const {
    const int count = columns_.Count();
    for (int j = 1; j <= count; ++j) {
        TKvGridColumnUsr& u = columns_.GetItem(j).Usr;
        const TKvGridColumnUsr& d = details_[static_cast<size_t>(j - 1)];
        u.Width = d.Width;
        u.NormMax = d.NormMax;
        u.NormMin = d.NormMin;
        u.ShowUnit = d.ShowUnit;
        u.Omit = d.Omit;
        // Clears the old layout of every column before the trees are read, so a hidden one ends
        // with position 0.
        u.Visible = false;
        u.Fixed = false;
        u.DisplayPos = 0;
        u.ColumnAtPos = 0;
    }
    int position = 0;
    // Holds until the separator is met: the nodes before it are the fixed ones.
    bool fixed = true;
    std::vector<bool> found(static_cast<size_t>(count + 1), false);
    for (const TColumnNode& node : valgte_) {
        if (node.Kind == TColumnNode::Separator) {
            fixed = false;
            continue;
        }
        const std::vector<int> leaves =
            node.Kind == TColumnNode::Column ? std::vector<int>{node.Definition} : node.Children;
        for (int j : leaves) {
            TKvGridColumnUsr& u = columns_.GetItem(j).Usr;
            u.Visible = true;
            u.Fixed = fixed;
            // Counts columns, not nodes: a group of two takes two positions.
            u.DisplayPos = ++position;
            found[static_cast<size_t>(j)] = true;
        }
    }
    for (const TColumnNode& node : mulige_) {
        const std::vector<int> leaves =
            node.Kind == TColumnNode::Column ? std::vector<int>{node.Definition} : node.Children;
        for (int j : leaves)
            found[static_cast<size_t>(j)] = true;
    }
    // A column in neither tree, for instance a visible one that no valid ColumnAtPos named when
    // Build ran, is reported and shown last instead of being lost.
    for (int j = 1; j <= count; ++j)
        if (!found[static_cast<size_t>(j)]) {
            Error("TEditColsDlg.GetNodeByIndex idx=" + std::to_string(j));
            TKvGridColumnUsr& u = columns_.GetItem(j).Usr;
            u.Visible = true;
            u.DisplayPos = ++position;
        }
    // Turns DisplayPos around, so every position must be assigned by now: columns 2, 3 and 4 at
    // positions 1, 2 and 3 give items 1, 2 and 3 the values 2, 3 and 4.
    for (int j = 1; j <= count; ++j)
        if (const int p = columns_.GetItem(j).Usr.DisplayPos; p > 0)
            columns_.GetItem(p).Usr.ColumnAtPos = j;
}

} // namespace kv
