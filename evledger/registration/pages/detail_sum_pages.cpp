// The generic Detail, Sum and Kons pages.
#include "evledger/registration/pages/detail_sum_pages.h"

#include "evledger/registration/pages/area_kons_page.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_note_book_page.h"
#include "framework/controls/kv_page_book.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

namespace {

// Whether a dataset has rows, opening it for the look when it is closed.
bool HasRows(TClientDataSet* c) {
    // A null dataset counts as empty, so an area that registered just some of its datasets can
    // still be asked.
    if (!c) {
        return false;
    }
    // The state found is put back afterwards: a dataset that was closed is closed again, and one
    // that another part holds open stays open.
    const bool wasOpen = c->Active();
    if (!wasOpen) {
        c->Open();
    }
    const bool rows = !c->IsEmpty();
    if (!wasOpen) {
        c->Close();
    }
    return rows;
}

} // namespace

const TDetailSumArea* TDetailSumAreas::Find(int areaNo) const {
    // The pointer goes to the map's own entry, which stays put while other areas register. The
    // pages keep it, so the table must outlive them.
    const auto it = areas_.find(areaNo);
    return it == areas_.end() ? nullptr : &it->second;
}

// The constructor mainly hangs behaviour on the base form: actAabnCDS binds and opens the area's
// datasets, actLukCDS closes them, and the grid's handlers are wrapped so that the earlier ones
// still run. An unregistered number leaves area_ null, which is why the handlers test it.
TfrmDetailSumKons::TfrmDetailSumKons(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                     const TDetailSumAreas& areas, int areaNo, bool sum, int treeNode)
    : TKvChildDetailKonsForm(main, owner, parentWindow), area_(areas.Find(areaNo)), sum_(sum) {
    setObjectName(sum ? QStringLiteral("frmSumKons") : QStringLiteral("frmDetailKons"));
    SetHelpContext(AreaHelpContext(sum ? 11300000 : RegistrationHelpContext, treeNode));
    if (!sum && area_ && area_->BasisVaerdi) {
        actBasisVaerdi = area_->BasisVaerdi;
    }
    actAabnCDS = [this] {
        // A failing notice is shown and the datasets are opened all the same.
        if (!sum_ && area_ && area_->OnDetailOpen) {
            try {
                area_->OnDetailOpen();
            } catch (const std::exception& e) {
                main_.Session.Dialogs.Fail(e.what());
            }
        }
        TClientDataSet* lines = area_ ? (sum_ ? area_->Sum : area_->Detail) : nullptr;
        TClientDataSet* kons = area_ ? area_->Kons : nullptr;
        if (!lines || !kons) {
            // An area without its module shows the empty placeholder.
            TdmGrundoplysninger* g = main_.dmGrundoplysninger();
            // Both grids then share one dataset; without the module both pointers are null, and
            // the loops below skip them.
            lines = kons = g ? &g->cdsTomDataset : nullptr;
        }
        SetDetailCDS(lines);
        SetKonsCDS(kons);
        try {
            // Both datasets are closed before either is opened again, so the lines and the totals
            // are read afresh together.
            if (!sum_ && area_ && area_->ReadDetailAgain) {
                for (TClientDataSet* c : {lines, kons}) {
                    if (c && c->Active()) {
                        c->Close();
                    }
                }
            }
            // One failure ends the loop: if the lines do not open, the Kons row is not tried
            // either.
            for (TClientDataSet* c : {lines, kons}) {
                if (c && !c->Active()) {
                    c->Open();
                }
            }
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        // This runs after a failed open too, so the table is rebuilt on whatever the datasets now
        // hold.
        KvConsequenceTable1()->Redefine();
        KvConsequenceTable1()->RefreshData();
        // The take-over follows the page's datasets.
        if (main_.ActiveDetailForm() == this) {
            main_.UpdateEditCommands();
        }
    };
    actLukCDS = [this] {
        if (!area_) {
            return;
        }
        // The try stands inside the loop, so a dataset that fails to close does not keep the other
        // one open.
        for (TClientDataSet* c : {sum_ ? area_->Sum : area_->Detail, area_->Kons}) {
            try {
                if (c && c->Active()) {
                    c->Close();
                }
            } catch (const std::exception& e) {
                main_.Session.Dialogs.Fail(e.what());
            }
        }
        if (main_.ActiveDetailForm() == this) {
            main_.UpdateEditCommands();
        }
    };
    // The handler already on the grid is kept and called first; the consequence table is refreshed
    // after it, so that it reads the figures the commit has left.
    auto commit = grdChildDetail()->OnEntityValue;
    grdChildDetail()->OnEntityValue = [this, commit](void* sender, const void* original, int rowNo,
                                                     bool& accept) {
        if (commit) {
            commit(sender, original, rowNo, accept);
        }
        KvConsequenceTable1()->RefreshData();
    };
    // The wrapper is set only where there is something to do before a drop-down. A Sum page with
    // no SumLists but with a BeforeSumDropDown gets it; a Detail page in the same position does
    // not. Inside it area_ is known to be set.
    if (area_ && ((sum ? !area_->SumLists.empty() : !area_->DetailLists.empty()) ||
                  (sum && area_->BeforeSumDropDown))) {
        auto fill = grdChildDetail()->OnGetDropDownData;
        grdChildDetail()->OnGetDropDownData = [this, fill](const void* record, int rowNo, int idxNo,
                                                           TKvDropDownList& list) {
            try {
                // The order and the narrowing must be in place before fill reads the norms. If
                // either throws, the list is still filled from the norms as they stand.
                OrderLists(idxNo);
                if (sum_ && area_->BeforeSumDropDown) {
                    area_->BeforeSumDropDown();
                }
            } catch (const std::exception& e) {
                main_.Session.Dialogs.Fail(e.what());
            }
            if (fill) {
                fill(record, rowNo, idxNo, list);
            }
        };
    }
}

// Needs area_ to be set, which the condition around its caller ensures.
void TfrmDetailSumKons::OrderLists(int idxNo) {
    TKvMenuItem* alpha = main_.Action("actMainVisListerSortAlfa");
    // A missing menu action counts as not alphabetical, so the norm level decides.
    const bool byName = alpha && alpha->isChecked();
    const TField* column = ColumnField(idxNo);
    for (const TListOrder& list : sum_ ? area_->SumLists : area_->DetailLists) {
        // A list with an empty Field is ordered for each column. When the column has no field, the
        // lists that name one are left alone.
        if (list.Norms && (list.Field.empty() || (column && SameName(column->FieldName(), list.Field)))) {
            list.Norms->SetIndexName(byName ? list.Alfa : list.Niveau);
        }
    }
}

void TfrmDetailSumKons::ExtraDeleteAction() {
    try {
        // An area without UpdateKons recomputes by itself, so here the table is just refreshed.
        if (area_ && area_->UpdateKons) {
            area_->UpdateKons();
        }
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
    }
    KvConsequenceTable1()->RefreshData();
}

bool TfrmDetailSumKons::OffersCommand(const std::string& action) const {
    if (!area_ || !area_->TakeOver || action != area_->TakeOverAction) {
        return false;
    }
    TClientDataSet* lines = sum_ ? area_->Sum : area_->Detail;
    // The area's own lines must be on show and open. An area with lines but no Kons shows the
    // placeholder instead, and so does not offer the command.
    return lines && DetailCDS() == lines && lines->Active();
}

void TfrmDetailSumKons::RunCommand(const std::string& action) {
    // The line being typed is stored first; refused, it stays and nothing is taken over.
    if (!OffersCommand(action) || !SaveDetail()) {
        return;
    }
    try {
        area_->TakeOver();
    } catch (const std::exception&) {
        main_.Session.Dialogs.Inform("Der blev ikke overført data");
    }
    // The grid and the table are reloaded after a failure as well, so they show what the datasets
    // hold.
    grdChildDetail()->ReInit();
    KvConsequenceTable1()->RefreshData();
}

int TfrmRegistreringDetailSum::FirstSubPage(const TDetailSumArea* area) {
    if (!area) {
        return 0;
    }
    try {
        // Sum is looked at only when Detail is empty. No lines but some sums gives 1; lines
        // present, or both empty, gives 0.
        return !HasRows(area->Detail) && HasRows(area->Sum) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

TfrmRegistreringDetailSum::TfrmRegistreringDetailSum(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                                     const TDetailSumAreas& areas, int areaNo, int treeNode)
    : TKvChildForm(owner, parentWindow) {
    setObjectName(QStringLiteral("frmRegistreringDetailSum"));
    nbpDetailSum = new TKvNoteBook(this);
    nbpDetailSum->setObjectName(QStringLiteral("nbpDetailSum"));
    nbpDetailSum->SetPageSize(psText);
    nbpDetailSum->SetOrientation(pageHorizontal);
    // The index uses the same numbers as the AddPage calls below, 0 for Detail and 1 for Sum.
    nbpDetailSum->SetDefaultPageIndex(FirstSubPage(areas.Find(areaNo)));
    TKvNoteBookPage* nbpDetail = nbpDetailSum->AddPage(0, QStringLiteral("Detail"));
    nbpDetail->setObjectName(QStringLiteral("nbpDetail"));
    // The page is built when the notebook asks for it, so DetailPage() is null until then. The
    // handler holds main and areas by reference, and both must still exist at that time.
    nbpDetail->OnNbkCreate = [this, &main, &areas, areaNo, treeNode](QObject*, QWidget*& frm,
                                                                     QWidget* handle) {
        detail_ = new TfrmDetailKons(main, nbpDetailSum, handle, areas, areaNo, treeNode);
        frm = detail_;
    };
    TKvNoteBookPage* nbpSum = nbpDetailSum->AddPage(1, QStringLiteral("Sum"));
    nbpSum->setObjectName(QStringLiteral("nbpSum"));
    nbpSum->OnNbkCreate = [this, &main, &areas, areaNo, treeNode](QObject*, QWidget*& frm, QWidget* handle) {
        sum_ = new TfrmSumKons(main, nbpDetailSum, handle, areas, areaNo, treeNode);
        frm = sum_;
    };
}

void TfrmRegistreringDetailSum::resizeEvent(QResizeEvent* event) {
    TKvChildForm::resizeEvent(event);
    // The notebook is sized by hand to fill the form.
    nbpDetailSum->setGeometry(rect());
}

} // namespace kv
