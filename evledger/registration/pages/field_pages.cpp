// The field areas' pages with figures of the period beside their lines.
#include "evledger/registration/pages/field_pages.h"

#include <QEvent>
#include <QGridLayout>

#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/pages/figure_edits.h"
#include "evledger/shell/forms/control_hints.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/kv_real.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

namespace {

// The order is shared with labels, rates_, left_ and edited_, so one index means the same nutrient
// throughout. Each name completes a column name: index 3 gives f_ded_kg_mg_pr_ha. StoreRateValue
// also counts on P and Mg standing at 1 and 3.
constexpr const char* kNutrients[] = {"n", "p", "k", "mg", "s"};

// Stores one figure in the period's single row (made when missing). What the database refuses is
// undone and said; the edit keeps what was typed.
void StoreInRow(TClientDataSet& c, const std::string& field, const Variant& value, const TEvUserDialogs& dialogs) {
    try {
        if (!c.Active()) {
            c.Open();
        }
        // The dataset holds at most the period's one row, so an existing row is edited and a new
        // one is appended only when there is none. A second value for the same period therefore
        // lands in the same row.
        if (c.IsEmpty()) {
            c.Append();
        } else {
            c.First();
            c.Edit();
        }
        c.FieldByName(field).SetValue(value);
        c.Post();
        // A change still counted after Post has not reached the database. It is then dropped from
        // the dataset, which would otherwise go on holding a value that the database lacks.
        if (c.ChangeCount() == 0) {
            return;
        }
        c.CancelUpdates();
        dialogs.Fail("Værdien kunne ikke gemmes i databasen.");
    } catch (const std::exception& e) {
        // A failure may come while the row is still being edited or inserted, so that state is
        // left first and the pending changes dropped after it. The clean-up has a try of its own,
        // because a second exception here would keep the first one from being told to the user.
        try {
            if (c.State() != TDataSetState::dsBrowse) {
                c.Cancel();
            }
            c.CancelUpdates();
        } catch (...) {
        }
        dialogs.Fail(std::string("Værdien kunne ikke gemmes.\nFejl: ") + e.what());
    }
}

} // namespace

TfrmRegistreringDepositionVanding::TfrmRegistreringDepositionVanding(TfrmEvMain& main, QWidget* owner,
                                                                     QWidget* parentWindow, TdmDepositionVanding& dm,
                                                                     TdmArealOgProduktion& area, int treeNode)
    : TAreaKonsPage(main, owner, parentWindow, "frmRegistreringDepositionVanding", dm.cdsVandingDetail,
                    dm.cdsVandingKons, [&dm] { dm.actUpdateKons(); }, treeNode),
      dm_(dm), area_(area) {
    // This fills in the irrigation line. The municipality's rates have a command of their own in
    // the popup menu below, so the two basis values do not overwrite each other.
    actBasisVaerdi = [this] { dm_.actBasisVaerdi(); };
    QGridLayout* grid = FigurePanel(panDetail_, "panDeposition", 0);
    static const char* const labels[] = {"Deposition N", "Deposition P", "Deposition K", "Deposition Mg",
                                         "Deposition S"};
    QWidget* pan = grid->parentWidget();
    // P and Mg take one decimal: their fields are reals, and the national P deposition is 0,2 kg.
    rates_ = {IntegerEdit(pan, "edtNKgPrHa", 3, 999), RealEdit(pan, "edtPKgPrHa", 1, 3, 99.0),
              IntegerEdit(pan, "edtKKgPrHa", 2, 99), RealEdit(pan, "edtMgKgPrHa", 1, 3, 99.0),
              IntegerEdit(pan, "edtSKgPrHa", 2, 99)};
    // Each nutrient takes two grid columns, with the label above the edit in the even one and the
    // unit in the odd one. S, with index 4, uses columns 8 and 9, which leaves column 10 to take
    // the spare width.
    for (int i = 0; i < 5; ++i) {
        FigureLabel(grid, labels[i], 0, i * 2)->SetFocusControl(rates_[std::size_t(i)]);
        grid->addWidget(rates_[std::size_t(i)], 1, i * 2);
        FigureLabel(grid, "kg pr ha", 1, i * 2 + 1);
        // A text outside the edit's limits stays for the user to correct and leaving refuses it;
        // meanwhile the rate from before the typing stands, never the last text within them.
        connect(rates_[std::size_t(i)], &QLineEdit::textChanged, this, [this, i] {
            // ShowRates sets the texts too. Without this test, showing a row would write each rate
            // straight back as if the user had typed it.
            if (loading_) {
                return;
            }
            edited_[std::size_t(i)] = true;
            if (WithinLimits(rates_[std::size_t(i)])) {
                StoreRate(i, false);
            } else {
                // Passing true for onExit lets an empty earlier rate go back as none instead of 0.
                // left_ does not move during typing: with 15 shown, an accepted 20 followed by a
                // text outside the limits stores 15 again, not 20.
                StoreRateValue(i, left_[std::size_t(i)], true);
            }
        });
        rates_[std::size_t(i)]->OnCanExit = [this, i](bool&, QObject*) {
            // An edit left as it was writes nothing: the stored rate stands as it is.
            if (edited_[std::size_t(i)] && WithinLimits(rates_[std::size_t(i)])) {
                // The second store matters for an emptied edit, since typing stored 0 and leaving
                // replaces it with none. The value then becomes the one to fall back on the next
                // time the user types here.
                StoreRate(i, true);
                left_[std::size_t(i)] = EditValue(rates_[std::size_t(i)]);
                edited_[std::size_t(i)] = false;
            }
        };
    }
    grid->setColumnStretch(10, 1);

    pumEjendom2 = new TKvPopupMenu(this);
    pumEjendom2->setObjectName(QStringLiteral("pumEjendom2"));
    actBasisVaerdiDeposition = new TKvMenuItem(QStringLiteral("Basisværdi"), pumEjendom2);
    actBasisVaerdiDeposition->setObjectName(QStringLiteral("actBasisVaerdiDeposition"));
    actBasisVaerdiDeposition->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_B));
    // When the module reports that it has put the rates in, they are shown again under loading_,
    // which stores nothing and makes them the new fallback values. The totals are reread in either
    // case, also after a failure.
    actBasisVaerdiDeposition->OnClick = [this](QObject*) {
        try {
            if (dm_.actBasisVaerdiDeposition()) {
                ShowRates();
            }
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        KvConsequenceTable1()->RefreshData();
    };
    // The main form's own action object goes into the menu, so its state is the same here as
    // elsewhere. An action the main form does not know is left out of the menu.
    auto add = [this](QMenu* menu, const char* action) {
        if (TKvMenuItem* item = main_.Action(action)) {
            menu->addAction(item);
        }
    };
    add(pumEjendom2, "actMainRedFortrydLinie");
    pumEjendom2->addAction(actBasisVaerdiDeposition);
    pumEjendom2->addSeparator();
    QMenu* copy = pumEjendom2->addMenu(QStringLiteral("K&opiér"));
    add(copy, "actMainRedKopierLinie");
    add(pumEjendom2, "actMainRedSletLinie");
    pumEjendom2->addSeparator();
    for (const char* a : {"actMainRedKlipFelt", "actMainRedKopierFelt", "actMainRedIndsaetFelt"}) {
        add(pumEjendom2, a);
    }
    grdChildDetail()->SetPopupMenu(pumEjendom2);

    // The cultivated area is read from the area row as it opens; the row is closed again from
    // here, which hands nothing on.
    auto open = actAabnCDS;
    // The base's opener was copied before this assignment, and the lambda calls that copy. Calling
    // actAabnCDS in here instead would call itself without end. A failure to open the area or the
    // rates is told, and the lines are still opened.
    actAabnCDS = [this, open, figures = grid->parentWidget()] {
        // Without a period there is no row to store a figure in.
        figures->setEnabled(main_.Session.CurrentPeriodId != 0);
        try {
            if (!area_.cdsAreal.Active()) {
                area_.cdsAreal.Open();
                area_.cdsAreal.Close();
            }
            if (!dm_.cdsDeposition.Active()) {
                dm_.cdsDeposition.Open();
            }
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        open();
        ShowRates();
    };
    auto close = actLukCDS;
    // The base was given the irrigation lines and their totals, not the rates, so the rates have
    // to be closed here after the base has closed its own.
    actLukCDS = [this, close] {
        close();
        CloseShowingFailure(dm_.cdsDeposition);
    };
}

bool TfrmRegistreringDepositionVanding::OffersBasisValue() const {
    const TClientDataSet& d = dm_.cdsVandingDetail;
    // A line being appended counts although the dataset may have no posted rows yet. The test also
    // guards the field read in the return below, which is reached only when there is a line.
    const bool line = d.Active() && (d.State() != TDataSetState::dsBrowse || !d.IsEmpty());
    return TAreaKonsPage::OffersBasisValue() && line && !d.FieldByName("f_vad_vandmaengde_m3").IsNull();
}

// Fills the edits from the period's row and starts a new round of typing: the fallback values are
// taken from what is shown, and no edit counts as typed in. With the dataset closed or empty,
// ShowField gets a null pointer instead of a field.
void TfrmRegistreringDepositionVanding::ShowRates() {
    loading_ = true;
    TClientDataSet& r = dm_.cdsDeposition;
    const bool row = r.Active() && !r.IsEmpty();
    for (int i = 0; i < 5; ++i) {
        ShowField(rates_[std::size_t(i)],
               row ? &r.FieldByName(std::string("f_ded_kg_") + kNutrients[i] + "_pr_ha") : nullptr);
        left_[std::size_t(i)] = EditValue(rates_[std::size_t(i)]);
        edited_[std::size_t(i)] = false;
    }
    loading_ = false;
}

void TfrmRegistreringDepositionVanding::StoreRate(int nutrient, bool onExit) {
    StoreRateValue(nutrient, EditValue(rates_[std::size_t(nutrient)]), onExit);
}

void TfrmRegistreringDepositionVanding::StoreRateValue(int nutrient, std::optional<double> v, bool onExit) {
    TClientDataSet& r = dm_.cdsDeposition;
    // Leaving an edit can come after the rates have been closed. Without this return StoreInRow
    // would open the dataset again just to write the value. Typing is let through and may open it.
    if (onExit && !r.Active()) {
        return;
    }
    // While typing an empty edit counts 0; a rate left empty is stored as none.
    Variant value;
    // A value is stored as it is, an empty edit gives 0 while typing, and an empty edit on leaving
    // keeps the null Variant. P and Mg go in as reals, so 0,2 is kept; the whole-number cast would
    // make it 0.
    if (v || !onExit) {
        value = (nutrient == 1 || nutrient == 3) ? Variant::Float(v.value_or(0))
                                                 : Variant::Int(std::int32_t(v.value_or(0)));
    }
    StoreInRow(r, std::string("f_ded_kg_") + kNutrients[nutrient] + "_pr_ha", value, main_.Session.Dialogs);
    // The totals depend on the rates, so the table beside the lines is reread after each store,
    // also when the database refused the value.
    KvConsequenceTable1()->RefreshData();
}

TfrmRegistreringPesticiderBehandlingsindex::TfrmRegistreringPesticiderBehandlingsindex(
    TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmPesticiderBehandlingsindex& dm, int treeNode)
    : TAreaKonsPage(main, owner, parentWindow, "frmRegistreringPesticiderBehandlingsindex",
                    dm.cdsPesticiderBehandlingsindexDetail, dm.cdsPesticiderBehandlingsindexKons,
                    [&dm] { dm.actUpdateKons(); }, treeNode),
      dm_(dm) {
    actBasisVaerdi = [this] { dm_.actBasisVaerdi(); };
    QGridLayout* grid = FigurePanel(panDetail_, "panGlyphosat", 0);
    FigureLabel(grid, "Glyphosatmidler", 0, 0);
    FigureLabel(grid, "BI", 1, 0);
    FigureLabel(grid, "Mål", 1, 2);
    FigureLabel(grid, "Flyvehavremidler", 0, 4);
    FigureLabel(grid, "BI", 1, 4);
    edtKvikBI = RealEdit(grid->parentWidget(), "edtKvikBI", 2, 3, 999.0);
    edtKvikBI->setToolTip(QStringLiteral("Bedriftens samlede BI for glyphosatmidler"));
    edtKvikMaal = RealEdit(grid->parentWidget(), "edtKvikMaal", 2, 3, 999.0);
    edtKvikMaal->setEnabled(false);
    edtFlyvehavremidlerBI = RealEdit(grid->parentWidget(), "edtFlyvehavremidlerBI", 2, 3, 999.0);
    edtFlyvehavremidlerBI->setToolTip(QStringLiteral("Bedriftens samlede BI for flyvehavremidler"));
    grid->addWidget(edtKvikBI, 1, 1);
    grid->addWidget(edtKvikMaal, 1, 3);
    grid->addWidget(edtFlyvehavremidlerBI, 1, 5);
    grid->setColumnStretch(6, 1);
    for (TKvReal* edit : {edtKvikBI, edtKvikMaal, edtFlyvehavremidlerBI}) {
        // The filter is what brings focus events to eventFilter below, where the hint is shown or
        // hidden.
        edit->installEventFilter(this);
    }
    // The kind is both the argument StoreFarmBI takes and the index into left_: 0 for glyphosate,
    // 1 for wild oats. ShowFarmFigures fills left_ in the same order.
    for (const auto& [edit, kind] : {std::pair{edtKvikBI, 0}, {edtFlyvehavremidlerBI, 1}}) {
        const int k = kind;
        // Outside the edit's limits the figure from before the typing stands, as for the rates.
        connect(edit, &QLineEdit::textChanged, this, [this, k, edit] {
            if (loading_) {
                return;
            }
            if (WithinLimits(edit)) {
                StoreFarmBI(k);
            } else {
                // The module is called directly because the page's own StoreFarmBI would read the
                // edit, whose text is outside the limits at this point. The totals must then be
                // refreshed here as well.
                dm_.StoreFarmBI(k, left_[std::size_t(k)]);
                KvConsequenceTable1()->RefreshData();
            }
        });
        edit->OnCanExit = [this, k, edit](bool&, QObject*) {
            StoreFarmBI(k);
            left_[std::size_t(k)] = EditValue(edit);
        };
    }
    auto open = actAabnCDS;
    // Everything is closed before the base's opener runs, so a page opened again after a change of
    // period does not keep the former period's rows. The farm figures are shown last.
    actAabnCDS = [this, open, figures = grid->parentWidget()] {
        // Without a period there is no row to store a figure in.
        figures->setEnabled(main_.Session.CurrentPeriodId != 0);
        // Closed and opened again: the farm row and the totals are the period's.
        CloseShowingFailure(detailCds_);
        CloseShowingFailure(konsCds_);
        open();
        ShowFarmFigures();
    };
}

// Shows the two stored indexes and the target, which comes from the module and not from the row.
// loading_ keeps the textChanged handlers from storing what is shown; it is cleared after the
// catch, so a failed read does not stop later typing from being stored.
void TfrmRegistreringPesticiderBehandlingsindex::ShowFarmFigures() {
    loading_ = true;
    try {
        TClientDataSet& m = dm_.cdsPesticiderBehandlingsindexMaalTal;
        if (!m.Active()) {
            m.Open();
        }
        const bool row = !m.IsEmpty();
        ShowField(edtKvikBI, row ? &m.FieldByName("f_pbd_kvik_BI") : nullptr);
        ShowField(edtFlyvehavremidlerBI, row ? &m.FieldByName("f_pbd_flyvehavremidler_BI") : nullptr);
        left_ = {EditValue(edtKvikBI), EditValue(edtFlyvehavremidlerBI)};
        edtKvikMaal->SetValue(dm_.GlyphosateTarget());
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
    }
    loading_ = false;
}

// A page can be deactivated without its edit getting a focus-out event, and the hint would then
// stay up. Hiding comes before the base's own handling.
void TfrmRegistreringPesticiderBehandlingsindex::Activated(bool active, bool first) {
    if (!active) {
        for (TKvReal* edit : {edtKvikBI, edtKvikMaal, edtFlyvehavremidlerBI}) {
            HideControlHints(edit);
        }
    }
    TAreaKonsPage::Activated(active, first);
}

bool TfrmRegistreringPesticiderBehandlingsindex::eventFilter(QObject* watched, QEvent* event) {
    HintFollowsFocus(watched, event);
    // The hint code only looks at the event. The base's answer is returned, so the edits still get
    // their focus events unless the base holds them back.
    return TAreaKonsPage::eventFilter(watched, event);
}

void TfrmRegistreringPesticiderBehandlingsindex::StoreFarmBI(int kind) {
    dm_.StoreFarmBI(kind, EditValue(kind == 0 ? edtKvikBI : edtFlyvehavremidlerBI));
    KvConsequenceTable1()->RefreshData();
}

TfrmRegistreringPesticiderAktivstof::TfrmRegistreringPesticiderAktivstof(TfrmEvMain& main, QWidget* owner,
                                                                         QWidget* parentWindow,
                                                                         TdmPesticiderAktivstof& dm, int treeNode)
    : TAreaKonsPage(main, owner, parentWindow, "frmRegistreringPesticiderAktivstof", dm.cdsPesticiderAktivstofDetail,
                    dm.cdsPesticiderAktivstofKons, [&dm] { dm.actUpdateKons(); }, treeNode),
      dm_(dm) {
    QGridLayout* grid = FigurePanel(panDetail_, "panReferencetal", 0);
    FigureLabel(grid, "Referencetal aktivstof", 0, 0);
    edtReferencetalAktivstof = RealEdit(grid->parentWidget(), "edtReferencetalAktivstof", 2, 4, 99.99);
    grid->addWidget(edtReferencetalAktivstof, 0, 1);
    FigureLabel(grid, "kg pr ha", 0, 2);
    grid->setColumnStretch(3, 1);
    // Stored as the edit is left with a value within its limits.
    edtReferencetalAktivstof->OnCanExit = [this](bool&, QObject*) {
        // There is no textChanged handler on this edit, so a half-typed figure never reaches the
        // row, and showing the stored figure needs no loading flag.
        if (WithinLimits(edtReferencetalAktivstof)) {
            StoreReferencetal();
        }
    };
    auto open = actAabnCDS;
    actAabnCDS = [this, open, figures = grid->parentWidget()] {
        // Without a period there is no row to store a figure in.
        figures->setEnabled(main_.Session.CurrentPeriodId != 0);
        open();
        TClientDataSet& s = dm_.cdsPesticiderAktivstofSum;
        try {
            if (!s.Active()) {
                s.Open();
            }
            ShowField(edtReferencetalAktivstof, s.IsEmpty() ? nullptr : &s.FieldByName("f_pas_referencetal_aktivstof"));
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
    };
    auto close = actLukCDS;
    // The row with the reference figure is opened by this page and unknown to the base, so it is
    // closed here along with the base's datasets.
    actLukCDS = [this, close] {
        close();
        CloseShowingFailure(dm_.cdsPesticiderAktivstofSum);
    };
}

void TfrmRegistreringPesticiderAktivstof::StoreReferencetal() {
    const std::optional<double> v = EditValue(edtReferencetalAktivstof);
    // An empty edit clears the column and keeps the row, so the period goes on having one row
    // whether or not it has a figure.
    StoreInRow(dm_.cdsPesticiderAktivstofSum, "f_pas_referencetal_aktivstof", v ? Variant::Float(*v) : Variant(),
               main_.Session.Dialogs);
}

} // namespace kv
