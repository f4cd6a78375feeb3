// The grid of a norm page.
#include "evledger/norms/pages/norm_grid_page.h"

#include "evledger/norms/norm_page.h"
#include "evledger/shell/forms/child_detail_form.h"

namespace kv {

// The handlers keep plain pointers to the page and the grid, so the page must live as long as the
// grid can call them. A given parent owns the grid; with a null parent the caller must delete it.
TKvChildDetailForm* MakeNormGridPage(TfrmEvMain& main, TNormPage& page, QWidget* parent) {
    auto* grid = new TKvChildDetailForm(main, parent, parent);
    grid->setObjectName(QStringLiteral("frmNormerGrid"));
    TNormPage* p = &page;
    grid->actAabnCDS = [grid, p] {
        p->OpenTable();
        grid->grdChildDetail()->MaintainEmptyLine = p->KeepEmptyLine();
    };
    grid->actLukCDS = [p] { p->CloseTable(); };
    grid->OnEmptyLineAppended = [p] { p->EmptyLineAppended(); };
    grid->OnCommitNewRow = [p](bool copyUnchanged) { return p->AllowCommit(copyUnchanged); };
    // A look-up column offers the rows the page's filter for it lets through.
    grid->grdChildDetail()->OnGetDropDownData = [p](const void*, int, int idxNo, TKvDropDownList& list) {
        list.clear();
        TNormTable* shown = p->Shown();
        if (!shown) {
            return;
        }
        // Column numbers count visible fields from 1. If the first field is hidden and the next
        // two are visible, column 2 is the third field. A column that is no look-up leaves the
        // list empty.
        int visible = 0;
        for (int i = 0; i < shown->cds.FieldCount(); ++i) {
            const TField& f = shown->cds.Fields(i);
            if (f.Visible && ++visible == idxNo) {
                if (f.FieldKind() == TFieldKind::fkLookup && f.LookupDataSet) {
                    for (const TDropDownRow& row : p->DropDownRows(f)) {
                        // A row without a key is offered with 0.
                        list.emplace_back(QString::fromStdString(row.Text),
                                          row.Key.IsNull() ? 0 : int(row.Key.AsInt()));
                    }
                }
                return;
            }
        }
    };
    grid->SetDetailCDS(page.Shown() ? &page.Shown()->cds : nullptr);
    grid->grdChildDetail()->MaintainEmptyLine = page.KeepEmptyLine();
    return grid;
}

void ShowNormTable(QWidget* grid, TNormPage& page) {
    // Any other widget, or null, is ignored.
    if (auto* g = qobject_cast<TKvChildDetailForm*>(grid)) {
        g->SetDetailCDS(page.Shown() ? &page.Shown()->cds : nullptr);
        // Only a table the user may change keeps an empty input line.
        g->grdChildDetail()->MaintainEmptyLine = page.KeepEmptyLine();
        // Comes last, so the grid is set up again with the new dataset and empty-line setting in
        // place.
        g->grdChildDetail()->ReInit();
    }
}

} // namespace kv
