// The work-block setup dialog.
#include "framework/setups/work_block_setup.h"

#include "framework/controls/hourglass.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_page_book.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/kv_custom_table_grid.h"
#include "framework/setups/work_block_pages.h"

namespace kv {

// Takes copies of the grid's columns and the table's key figures and sets up a notebook whose
// pages edit those copies. Either source may be null, and its pages are then left out. A page is
// built only when the notebook calls OnNbkCreate, so its pointer also tells Apply whether the page
// was ever made. The grid and the table themselves stay unchanged until Apply.
TKvWorkBlockSetup::TKvWorkBlockSetup(QWidget* owner, TKvCustomTableGrid* grid, TKvConsequenceTable* keyTable,
                                     bool withFilter)
    : TKvModalPopupDialog(owner), grid_(grid), keyTable_(keyTable), withFilter_(withFilter) {
    setObjectName(QStringLiteral("KvWorkblockSetup"));
    setWindowTitle(QStringLiteral("Arbejdsblokopsætning"));
    SetBorderStyle(bsDialog);
    resize(670, 399);
    SetHelpContext(0xF0F00000u);
    if (grid_ != nullptr) {
        // One copy serves both the column page and the filter page, which hold references into it,
        // so it must outlive them.
        columns_ = std::make_unique<TKvGridColumnArray>();
        grid_->GetColumns(*columns_);
    }
    if (keyTable_ != nullptr) {
        keyNumbers_ = std::make_unique<TKvKeyNumberArray>();
        keyTable_->GetKeyNumbers(*keyNumbers_);
    }
    KvNoteBook1 = new TKvNoteBook(this);
    KvNoteBook1->setObjectName(QStringLiteral("KvNoteBook1"));
    KvNoteBook1->setGeometry(4, 4, 662, 352);
    KvNoteBook1->SetHelpContext(1);
    KvNoteBook1->setVisible(true);
    const auto page = [this](int index, const char* name, const char* caption, int help) {
        TKvNoteBookPage* p = KvNoteBook1->AddPage(index, QString::fromUtf8(caption));
        p->setObjectName(QString::fromLatin1(name));
        p->SetHelpContext(static_cast<std::uint32_t>(help));
        // Apply and the OK button use plain pointers to the page forms, which would dangle if the
        // notebook freed a page.
        p->SetAllowFree(false);
        return p;
    };
    TKvNoteBookPage* rowPage = page(0, "RowPage", "Søjle", 2);
    rowPage->OnIncludeMe = [this](QObject*, bool& include) { include = grid_ != nullptr; };
    rowPage->OnNbkCreate = [this](QObject* tab, QWidget*& frm, QWidget* handle) {
        if (grid_ == nullptr)
            return;
        columnPage_ = new TEditColsDlg(static_cast<QWidget*>(tab), handle, *columns_);
        frm = columnPage_;
    };
    TKvNoteBookPage* filterPage = page(1, "FilterPage", "Filter", 3);
    // Filters need a grid as well as the caller's consent.
    filterPage->OnIncludeMe = [this](QObject*, bool& include) { include = grid_ != nullptr && withFilter_; };
    filterPage->OnNbkCreate = [this](QObject* tab, QWidget*& frm, QWidget* handle) {
        if (grid_ == nullptr)
            return;
        filterPage_ = new TFilterDlg(static_cast<QWidget*>(tab), handle, *columns_);
        frm = filterPage_;
    };
    TKvNoteBookPage* keyPage = page(2, "KeyPage", "Nøgletal", 4);
    keyPage->OnIncludeMe = [this](QObject*, bool& include) { include = keyTable_ != nullptr; };
    keyPage->OnNbkCreate = [this](QObject* tab, QWidget*& frm, QWidget* handle) {
        if (keyTable_ == nullptr)
            return;
        keyPage_ = new TEditKeysDlg(static_cast<QWidget*>(tab), handle, *keyNumbers_);
        frm = keyPage_;
    };

    btnOK = new TKvButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->SetCaption(QStringLiteral("OK"));
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnOK->SetHelpContext(5);
    // A filter text that is refused sets the result back to mrNone, so the dialog stays open with
    // the message shown and the focus in the filter edit.
    btnOK->OnClick = [this](QObject*) {
        if (filterPage_ != nullptr && !filterPage_->CheckFilterText())
            SetModalResult(mrNone);
    };
    btnAnnuller = new TKvButton(this);
    btnAnnuller->setObjectName(QStringLiteral("btnAnnuller"));
    btnAnnuller->SetCaption(QStringLiteral("Annullér"));
    btnAnnuller->SetCancel(true);
    btnAnnuller->SetModalResult(mrCancel);
    btnAnnuller->SetHelpContext(6);
    btnHjaelp = new TKvButton(this);
    btnHjaelp->setObjectName(QStringLiteral("btnHjaelp"));
    btnHjaelp->SetCaption(QStringLiteral("&Hjælp"));
    btnHjaelp->SetHelpContext(7);
    btnHjaelp->OnClick = [this](QObject*) { ShowHelp(); };
    // Three buttons of 78 with gaps of 8 start at 412, 498 and 584, so the last ends at 662, in
    // line with the notebook's right edge.
    int x = 670 - 3 * 86;
    for (TKvButton* button : {btnOK, btnAnnuller, btnHjaelp}) {
        button->setGeometry(x, 364, 78, 25);
        button->setVisible(true);
        x += 86;
    }
}

TKvWorkBlockSetup::~TKvWorkBlockSetup() = default;

// Meant for after OK. The column page and the filter page write into the same columns_, so both
// must be done before SetColumns hands it to the grid.
void TKvWorkBlockSetup::Apply() {
    const THourglass hourglass;
    if (grid_ != nullptr) {
        if (columnPage_ != nullptr)
            columnPage_->BuildColInfoFromTree();
        // A page that was never built has changed nothing. ApplyFilters both stores the texts and
        // tells whether any differs.
        const bool filtersChanged = filterPage_ != nullptr && filterPage_->ApplyFilters();
        grid_->SetColumns(*columns_);
        grid_->NewFilterDef();
        grid_->RecalcLayout();
        // Changed filters call for a rebuilt display; otherwise it is enough to go to row 0.
        if (filtersChanged)
            grid_->RebuildDisplay();
        else
            grid_->GotoRow(0);
    }
    // KeysChanged is asked before the trees are written back, and without a change the table is
    // neither set nor refreshed.
    if (keyTable_ != nullptr && keyPage_ != nullptr && keyPage_->KeysChanged()) {
        keyPage_->BuildKeyInfoFromTree();
        keyTable_->SetKeyNumbers(*keyNumbers_);
        keyTable_->RefreshData();
    }
}

bool ExecWorkBlockSetup(TKvCustomTableGrid* grid, TKvConsequenceTable* keyTable, bool withFilter) {
    // The row being edited must be posted first; if the grid refuses, the setup is not opened at
    // all.
    if (grid != nullptr && !grid->PostRow())
        return false;
    TKvWorkBlockSetup dialog(nullptr, grid, keyTable, withFilter);
    // Leaving without OK needs no undoing, since the pages worked on copies that go with the
    // dialog.
    if (dialog.ShowModal() != mrOk)
        return false;
    dialog.Apply();
    return true;
}

// The setup with the filter page included; true only when the user pressed OK and the changes were
// applied.
bool ShowWorkBlockSetup(TKvCustomTableGrid* grid, TKvConsequenceTable* keyTable) {
    return ExecWorkBlockSetup(grid, keyTable, true);
}

} // namespace kv
