// The drop-down list cell editor: the program fills its list per cell; a choice in the open list
// reports to the grid once, when the list closes; Escape in the open list undoes the cell.
#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "framework/controls/kv_combo_box.h"
#include "framework/grids/grid_text_editors.h"

namespace kv {

class TKvGridDropDownListBox : public TKvComboBox {
    Q_OBJECT

public:
    explicit TKvGridDropDownListBox(QWidget* parent);

    TGridLink Link;
    // The items the grid gives for the cell: texts and their Ids.
    std::vector<std::pair<QString, int>> PendingList;

    // Takes PendingList as the items when they differ, then selects the item with the Id.
    void LoadList(int id);
    // Selects the item with the Id. An Id the list does not offer (a stored choice outside the
    // list's filter) stays the cell's value until the user chooses an item.
    void SelectId(int id);
    // The cell's value: the chosen item's Id, or the Id the cell was given while none is chosen.
    int CellId() const;
    // The Id of the item whose name (the text before "=") is text, one pair of single quotes
    // around it removed; -1 when none.
    int IdOfName(QString text) const;

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;
    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ChoiceChange();

    bool dropped_ = false;
    bool changeWhileDropped_ = false;
    int lastItemIndex_ = -2;
    int givenId_;
};

} // namespace kv
