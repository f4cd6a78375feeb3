// The period list page and the period dialog.
#include "evledger/shell/forms/period_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QVBoxLayout>
#include <cstring>

#include "evledger/shell/dataset_helpers.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/qv_mem.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

// Wires the generic grid page to the period table. SetDetailCDS names the dataset that the
// inherited grid and save calls work on, and actAabnCDS replaces the way it is opened, so that a
// reopening also ends on the current period's row.
TfrmPeriode::TfrmPeriode(TfrmEvMain& main, TdmGrundoplysninger& g, QWidget* owner, QWidget* parentWindow)
    : TKvChildDetailForm(main, owner, parentWindow), g_(g) {
    setObjectName("frmPeriode");
    setWindowTitle(QStringLiteral("Periode"));
    SetHelpContext(11111111);
    grdChildDetail()->SetHelpContext(1);
    SetDetailCDS(&g_.cdsPeriode());
    actAabnCDS = [this] { actAabenDetailCDS(); };
    auto* menu = new TKvPopupMenu(this);
    menu->setObjectName("mnuPeriode");
    auto* slet = new TKvMenuItem(QStringLiteral("Slet"), menu);
    slet->setObjectName("mnuPeriodeSlet");
    slet->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_D));
    slet->OnClick = [this](QObject*) { mnuPeriodeSletClick(); };
    menu->addAction(slet);
    grdChildDetail()->SetPopupMenu(menu);
}

// The grid is rebuilt only once the set is open, and the jump comes last because ReInit lays the
// rows out anew. A set that is already open is used as it stands and not read again.
void TfrmPeriode::actAabenDetailCDS() {
    TClientDataSet& c = g_.cdsPeriode();
    if (!c.Active()) {
        c.Open();
    }
    grdChildDetail()->ReInit();
    GotoCurrentPeriod();
}

// Turns the session's period id into a grid row number. If the current period is the third record
// in natural order, dataNo becomes 3. It stays 0 when no record carries the id, and the grid then
// keeps its row.
void TfrmPeriode::GotoCurrentPeriod() {
    // Data numbers count the records in their natural order.
    TClientDataSet& c = g_.cdsPeriode();
    if (!c.Active()) {
        return;
    }
    const TField& id = c.FieldByName("f_per_id");
    int dataNo = 0;
    std::vector<const TRecord*> natural;
    {
        const std::string fields = c.IndexFieldNames();
        // With the index fields cleared, ViewRecords gives the records unsorted. The sorted view
        // would give positions that do not match the grid's data numbers.
        c.SetIndexFieldNames("");
        for (const TRecord* r : c.ViewRecords()) {
            natural.push_back(r);
        }
        for (std::size_t i = 0; i < natural.size(); ++i) {
            const Variant v = c.ValueOf(id, *natural[i]);
            if (!v.IsNull() && v.AsInt() == main_.Session.CurrentPeriodId) {
                dataNo = int(i) + 1;
            }
        }
        // The sort order is put back before the grid moves, since the period arrays of the data
        // module are filled in that order.
        c.SetIndexFieldNames(fields);
    }
    if (dataNo > 0) {
        grdChildDetail()->GotoRecord(dataNo);
    }
}

// Posts the row first, which runs the data module's period checks, then reads its dates, saves and
// confirms. After a true result the period set is closed, because ConfirmPeriods closes it.
bool TfrmPeriode::actLukPeriodeCDS() {
    if (!grdChildDetail()->PostRow()) {
        return false;
    }
    TClientDataSet& c = g_.cdsPeriode();
    if (!c.Active()) {
        // The dates stay as they were: nothing is read back from the box's text.
        main_.Session.Dialogs.Fail("Der opstod en fejl - seneste ændringer gemmes ikke.");
        c.CancelUpdates();
        main_.FillPeriodCombo();
        return false;
    }
    const uint8_t* row = RowRecord(grdChildDetail()->CurrentDataNo());
    if (!row) {
        return false;
    }
    // The dates are read from a copy of the row's raw bytes. The first two layout items have to be
    // the start and end date, in that order, as BuildPeriode adds them.
    TQVMem mem(std::size_t(RowLayout().RecordSize));
    std::memcpy(mem.GetData(), row, std::size_t(RowLayout().RecordSize));
    const TDateTime start = mem.GetDate(std::size_t(RowLayout().Items[0].Offset));
    const TDateTime end = mem.GetDate(std::size_t(RowLayout().Items[1].Offset));
    // A date of 0 means that the cell is empty. SaveDetail stands last so that nothing is saved
    // for a row without both dates or while the dialog is not active.
    if (start == 0 || end == 0 || !DialogActive || !SaveDetail()) {
        return false;
    }
    g_.ConfirmPeriods(start, end);
    // The combo is filled after ConfirmPeriods so that it shows the new selection and the stored
    // periods.
    main_.FillPeriodCombo();
    return true;
}

// The period is identified by its two dates, not by an id. DeletePeriod gives false when the
// period is unknown, is the current one or the user declines, and the grid is then left alone.
void TfrmPeriode::mnuPeriodeSletClick() {
    const uint8_t* row = RowRecord(grdChildDetail()->CurrentDataNo());
    if (!row) {
        return;
    }
    TQVMem mem(std::size_t(RowLayout().RecordSize));
    std::memcpy(mem.GetData(), row, std::size_t(RowLayout().RecordSize));
    const TDateTime start = mem.GetDate(std::size_t(RowLayout().Items[0].Offset));
    const TDateTime end = mem.GetDate(std::size_t(RowLayout().Items[1].Offset));
    if (g_.DeletePeriod(start, end)) {
        grdChildDetail()->ReInit();
        grdChildDetail()->GotoColumn(1);
    }
}

TfrmPeriodeBasis::TfrmPeriodeBasis(TfrmEvMain& main, TdmGrundoplysninger& g)
    : TKvBasisForm(&main), main_(main), g_(g) {
    setObjectName("frmPeriodeBasis");
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral(" Vælg periode"));
    resize(320, 300);
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName("rfpPeriodeBasis");
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    page_ = new TfrmPeriode(main_, g_, this, panel);
    pl->addWidget(page_);
    layout->addWidget(panel, 1);
    auto* buttons = new QHBoxLayout;
    btnOK_ = new QPushButton(QStringLiteral("OK"), this);
    btnOK_->setObjectName("btnOK");
    btnOK_->setDefault(true);
    btnAnnuller_ = new QPushButton(QStringLiteral("Annuller"), this);
    btnAnnuller_->setObjectName("btnAnnuller");
    btnHjaelp_ = new QPushButton(QStringLiteral("&Hjælp"), this);
    btnHjaelp_->setObjectName("btnHjaelp");
    buttons->addStretch();
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnAnnuller_);
    buttons->addWidget(btnHjaelp_);
    layout->addLayout(buttons);
    connect(btnOK_, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnAnnuller_, &QPushButton::clicked, this, [this] { btnAnnullerClick(); });
    // Set before the page is used, because actLukPeriodeCDS refuses to save or confirm while it is
    // false.
    page_->DialogActive = true;
    page_->actAabenDetailCDS();
}

// The page is a child widget and so still exists here; Qt deletes the children after this body.
// Pending changes are stored before the set is closed, and the catch is needed because an
// exception leaving a destructor ends the program.
TfrmPeriodeBasis::~TfrmPeriodeBasis() {
    page_->DialogActive = false;
    try {
        if (g_.cdsPeriode().Active()) {
            g_.cdsPeriode().ApplyUpdates(0);
            g_.cdsPeriode().Close();
        }
    } catch (...) {
    }
}

int TfrmPeriodeBasis::ShowModalDialog() {
    return ShowModal();
}

void TfrmPeriodeBasis::btnOKClick() {
    try {
        if (page_->grdChildDetail()->CurrentDataNo() < 1 ||
            !page_->RowRecord(page_->grdChildDetail()->CurrentDataNo())) {
            main_.Session.Dialogs.Fail(
                "Det er ikke muligt at forlade Vælg Periode uden at vælge en periode.");
            return;
        }
        // Raised before the attempt and lowered by a failed check or a refused store. Both this
        // flag and the result of actLukPeriodeCDS must be true, since a refused store is reported
        // through the flag and not by an exception.
        g_.PeriodPostChecked = true;
        if (page_->actLukPeriodeCDS() && g_.PeriodPostChecked) {
            SetModalResult(1);
        }
    } catch (const std::exception&) {
        // The dialog stays open; the refusal was shown where it happened.
    }
}

// Only the row being edited is undone. Rows posted earlier have already been sent to the database
// by PeriodAfterPost.
void TfrmPeriodeBasis::btnAnnullerClick() {
    page_->UndoCurrentRow();
    page_->GotoCurrentPeriod();
    SetModalResult(2);
}

} // namespace kv
