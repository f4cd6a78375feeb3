// The work-block setup: a table grid and the key-figure table of its form panel set up in one
// modal dialog with a column, a filter and a key-figure page, on copies that reach the grid and
// the table only on OK.
#pragma once

#include <memory>

#include "framework/forms/kv_popup_dialogs.h"
#include "framework/grids/grid_column.h"
#include "framework/grids/key_numbers.h"

namespace kv {

class TEditColsDlg;
class TEditKeysDlg;
class TFilterDlg;
class TKvButton;
class TKvConsequenceTable;
class TKvCustomTableGrid;
class TKvNoteBook;

class TKvWorkBlockSetup : public TKvModalPopupDialog {
    Q_OBJECT

public:
    TKvWorkBlockSetup(QWidget* owner, TKvCustomTableGrid* grid, TKvConsequenceTable* keyTable,
                      bool withFilter);
    ~TKvWorkBlockSetup() override;

    TKvNoteBook* KvNoteBook1;
    TKvButton* btnOK;
    TKvButton* btnAnnuller;
    TKvButton* btnHjaelp;

    TEditColsDlg* ColumnPage() const { return columnPage_; }
    TFilterDlg* FilterPage() const { return filterPage_; }
    TEditKeysDlg* KeyPage() const { return keyPage_; }
    TKvGridColumnArray* Columns() const { return columns_.get(); }
    TKvKeyNumberArray* KeyNumbers() const { return keyNumbers_.get(); }

    // The copies given back to the grid and the table (after OK).
    void Apply();

private:
    TKvCustomTableGrid* grid_;
    TKvConsequenceTable* keyTable_;
    bool withFilter_;
    std::unique_ptr<TKvGridColumnArray> columns_;
    std::unique_ptr<TKvKeyNumberArray> keyNumbers_;
    TEditColsDlg* columnPage_ = nullptr;
    TFilterDlg* filterPage_ = nullptr;
    TEditKeysDlg* keyPage_ = nullptr;
};

// False when the grid refuses to post its row, or the dialog is not closed with OK; either may
// be nullptr.
bool ExecWorkBlockSetup(TKvCustomTableGrid* grid, TKvConsequenceTable* keyTable, bool withFilter);
bool ShowWorkBlockSetup(TKvCustomTableGrid* grid, TKvConsequenceTable* keyTable);

} // namespace kv
