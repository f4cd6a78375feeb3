// What the column page of the work-block setup edits: the columns shown ("Valgte", in display
// order, the fixed ones above a separator) and those not shown ("Mulige"), grouped by their super
// caption, with each column's width, norm limits, unit display and skip mark; taken from a copy of
// a grid's columns and written back into it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/grids/grid_column.h"

namespace kv {

struct TColumnNode {
    enum TKind { Column, Group, Separator };
    TKind Kind = Column;
    std::string Text;
    int SuperGroup = 0;
    int Definition = 0;        // a column: its definition (1-based)
    std::vector<int> Children; // a group: its columns' definitions, in order
};

using TColumnTree = std::vector<TColumnNode>;

// A column's title on one line, as the property sheet shows it: the super caption, then ", " and
// the caption when it has one ("Areal, ha").
std::string ColumnTitle(const TKvGridColumnApp& app);

// A level-0 node, or (child 0 or more) a column inside a group.
struct TColumnRef {
    int node = -1;
    int child = -1;
};

class TColumnChoice {
public:
    // "Valgte" from the shown columns in display order, the separator before the first that is
    // not fixed (last when all are); "Mulige" from the hidden ones in definition order, sorted.
    explicit TColumnChoice(TKvGridColumnArray& columns);

    const TColumnTree& Valgte() const { return valgte_; }
    const TColumnTree& Mulige() const { return mulige_; }
    int SeparatorIndex() const;

    // ">" and ">>": into "Valgte", at its end (scrolling).
    void Choose(TColumnRef node);
    void ChooseAll();
    // "<" and "<<": into "Mulige"; "Valgte" keeps a fixed and a scrolling column (the nearest
    // one moves across the separator, or the first of "Mulige" comes back). Always-present
    // columns and the separator stay.
    void Unchoose(TColumnRef node);
    void UnchooseAll();

    bool CanMoveUp(TColumnRef node) const;
    bool CanMoveDown(TColumnRef node) const;
    TColumnRef MoveUp(TColumnRef node);
    TColumnRef MoveDown(TColumnRef node);

    // The detail edits of a column (definition 1-based). An empty width is 5. A norm limit that is
    // missing, or on the wrong side of the other one, is refused with its message (translated;
    // empty when taken).
    void SetWidthText(int definition, const std::string& text);
    std::string SetNormMax(int definition, std::optional<double> value);
    std::string SetNormMin(int definition, std::optional<double> value);
    void SetShowUnit(int definition, bool value);
    void SetOmit(int definition, bool value);
    const TKvGridColumnApp& App(int definition) const { return columns_.GetItem(definition).App; }
    // A column's node text: its caption, or its name without one.
    std::string ColumnText(int definition) const;
    const TKvGridColumnUsr& Detail(int definition) const {
        return details_[static_cast<size_t>(definition - 1)];
    }

    // Visible, Fixed, DisplayPos, ColumnAtPos and the details of every definition from the trees.
    void WriteBack() const;

    // The framework's internal errors (shown by the dialog; the operation goes on).
    std::function<void(const std::string& text)> InternalError;

private:
    TColumnTree Build(bool shown) const;
    bool AlwaysPresent(const TColumnNode& node) const;
    void Move(TColumnTree& source, TColumnTree& dest, TColumnRef ref);
    void SortMulige();
    void Error(const std::string& text) const;
    // The first node of "Mulige" into "Valgte"; false when "Mulige" is empty.
    bool ChooseFirst();
    void MoveNode(int from, int to);

    TKvGridColumnArray& columns_;
    std::vector<TKvGridColumnUsr> details_;
    TColumnTree valgte_;
    TColumnTree mulige_;
};

} // namespace kv
