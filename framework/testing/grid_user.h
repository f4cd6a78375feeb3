// Drives a table grid as a user does: a click into a cell, keys typed into the cell editor that
// opens, a drop-down item chosen with the keys, Enter and Tab; the grid's own events do the rest.
#pragma once

#include <QString>
#include <QWidget>

namespace kv {
class TKvCustomTableGrid;
}

namespace kvtest {

class GridUser {
public:
    explicit GridUser(kv::TKvCustomTableGrid& grid) : grid_(grid) {}

    // Clicks the cell of record dataNo (1-based; 0 is the empty line after the last record) in
    // column idxNo (1-based, as the grid's columns are defined), scrolled into view first. False
    // when the cell cannot be reached; the grid's current cell shows where the click went.
    bool Click(int dataNo, int idxNo);
    // The open cell editor; nullptr when none.
    QWidget* Editor() const;
    // Its text for a line edit, its current item for a drop-down; empty for others.
    QString EditorText() const;
    // Types into the open editor (the widget its focus goes to); the grid when none is open.
    void Type(const QString& text);
    // Types over all the open editor holds, as after a double click that selects it.
    void TypeOver(const QString& text);
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Chooses item in the open drop-down editor: drops the list when it is closed, moves to the item
    // with the arrow keys and takes it with Enter. False when the editor is no drop-down or the item
    // is not in its list.
    bool Choose(const QString& item);
    // Runs what the keys and clicks posted.
    static void Settle();

private:
    QWidget* KeyTarget() const;

    kv::TKvCustomTableGrid& grid_;
};

} // namespace kvtest
