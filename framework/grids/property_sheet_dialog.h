// The property sheet of a main form ("Egenskabsblok"): a modeless tool window that follows the
// edit grid the user works in and shows its current row turned on its side, one row a column,
// grouped by super caption, with the value edited in place. The main form shows, hides and
// focuses it and passes the other KV_PROPSHEET commands on.
#pragma once

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/forms/kv_popup_dialogs.h"
#include "framework/grids/prop_sheet_grid.h"

namespace kv {

class IPropertySheetGrid;

struct TPropRecord {
    int colNo = 0; // 1-based place in the grid's columns
    std::string superCaption;
    std::string caption;
};

class TPropertySheet : public TKvModelessPopupDialog {
    Q_OBJECT

public:
    explicit TPropertySheet(QWidget* owner = nullptr);
    ~TPropertySheet() override;

    bool IgnorePropertySheet() override { return true; }
    bool UseMargins() override { return false; }
    // KV_PROPSHEET 5 (open the value of the column in lParam), 9 (reload the values), 10 (follow
    // the grid in lParam), 11 (rebuild the rows), 12 (refresh the grid's current column), 13 (close
    // the open value, written first unless lParam is 0: 1 while it stays open) and 14 (write it).
    // A value loaded from another record than the grid's current one is never written.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    TKvPropertySheet* PropSheet() const { return propSheet_; }
    // The grid the rows show, nullptr when none (or when it is gone).
    QWidget* CurrentGrid();
    QWidget* RequestedGrid();
    // -1 without a grid.
    int PropertyCount() const { return propertyCount_; }
    const std::vector<TPropRecord>& Properties() const { return properties_; }
    int LastRow() const { return lastRow_; }
    int LastColumn() const { return lastColumn_; }

    // The rows of the requested grid's columns, sorted by super caption, then caption.
    void BuildProperties();
    void FocusGrid();

protected:
    // The window manager's close hides the sheet through the main form.
    bool SystemClose() override;

private:
    void FollowGrid(KvParam handle);
    void LoseGrid();
    void ApplyRowCount();
    // The 0-based sheet row listing column colNo; -1 when none does.
    int RowOfColumn(int colNo) const;
    // The column a sheet row lists, 0 for a row outside the list.
    int ColumnOfRow(int row) const;
    // The requested grid when it is one the sheet can follow.
    IPropertySheetGrid* Grid();
    // Whether the open editor was loaded from the grid's current record.
    bool EditorOnCurrentRecord();
    void BindSheetEvents();

    QPointer<TKvPropertySheet> propSheet_;
    QPointer<QWidget> requestedGrid_;
    QPointer<QWidget> currentGrid_;
    int lastRow_ = -1;
    int lastColumn_ = -1;
    std::uint64_t lastStamp_ = 0;
    // The record the open editor was loaded from.
    QPointer<QWidget> editGrid_;
    int editDataNo_ = -1;
    std::uint64_t editStamp_ = 0;
    int propertyCount_ = -1;
    std::vector<TPropRecord> properties_;
};

// The table grid of a window handle: nullptr for a handle of a destroyed window or of anything
// but a grid the sheet can follow.
IPropertySheetGrid* GridOfWindow(QWidget* handle);

} // namespace kv
