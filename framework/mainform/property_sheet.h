// The property sheet of a main form ("Egenskabsblok"): a modeless tool window that follows the
// edit grid the user works in and lists its columns, one row each, grouped by super caption. The
// main form shows, hides and focuses it and passes the other KV_PROPSHEET commands on.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "framework/forms/kv_popup_dialogs.h"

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

    bool IgnorePropertySheet() override { return true; }
    bool UseMargins() override { return false; }
    // KV_PROPSHEET 10 (follow the grid in lParam), 11 (rebuild the rows), 13 (close the editor:
    // 1 while one stays open).
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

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

    QPointer<QWidget> requestedGrid_;
    QPointer<QWidget> currentGrid_;
    int lastRow_ = -1;
    int lastColumn_ = -1;
    int propertyCount_ = -1;
    std::vector<TPropRecord> properties_;
};

// The table grid of a window handle: nullptr for a handle of a destroyed window or of anything
// but a grid the sheet can follow.
IPropertySheetGrid* GridOfWindow(QWidget* handle);

} // namespace kv
