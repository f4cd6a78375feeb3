// The area-and-production page.
#include "evledger/registration/pages/areal_page.h"

#include <QEvent>
#include <QGridLayout>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/pages/area_kons_page.h"
#include "evledger/registration/pages/figure_edits.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_real.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

namespace {

using E = TArealBalance;

// One row of the table that BuildEdits walks. Row order decides only the placement on the panel;
// edit decides the slot in edits_, so rows can be moved without mixing up the values.
struct TEditDesign {
    E::TEdit edit;
    const char* name;
    const char* label;
    const char* unit;
};

// Areas in the first two groups of four, the production figures in the third.
constexpr TEditDesign kEdits[] = {
    {E::DyrketAreal, "edtDyrketAreal", "Dyrket areal ialt", "ha"},
    {E::Graes, "edtGraes", "Heraf areal med varig græs", "ha"},
    {E::Skov, "edtSkov", "Areal med skov", "ha"},
    {E::IkkeDyrket, "edtIkkeDyrket", "Ikke dyrket areal", "ha"},
    {E::SamletAreal, "edtSamletAreal", "Bedriftens samlede areal", "ha"},
    {E::Forpagtet, "edtForpagtet", "Heraf forpagtet areal", "ha"},
    {E::Harmoni, "edtHarmoni", "Harmoniareal", "ha"},
    {E::Vanding, "edtVanding", "Areal der kan markvandes", "ha"},
    {E::AntalSmaaGrise, "edtAntalSmaaGrise", "Antal smågrise pr årsso", ""},
    {E::FoderUdnyttelse, "edtFoderUdnyttelse", "Foderudnyttelse slagtesvin", "FE pr kg tilvækst"},
    {E::Maelkeydelse, "edtMaelkeydelse", "Mælkeydelse, kg pr årsko", ""},
};

} // namespace

TfrmArealOgProduktion::TfrmArealOgProduktion(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                             TdmArealOgProduktion& dm, TdmNormerAndet& norms, int treeNode)
    : TSubjectPage(main, owner, parentWindow, "frmArealOgProduktion", "cbxGrids",
                   {"Afgrøder", "Jordtyper", "Områdeudpegninger"}, 0),
      dm_(dm), norms_(norms), balance_(dm, main.Session.Dialogs) {
    SetHelpContext(AreaHelpContext(RegistrationHelpContext, treeNode));
    QWidget* figures = BuildEdits();
    // Runs when the page opens its data: figures are loaded first, then the list is chosen. The
    // panel is captured because enabling it switches all its edits at once.
    actAabnCDS = [this, figures] {
        // Without a period there is no row to store a figure in.
        figures->setEnabled(main_.Session.CurrentPeriodId != 0);
        try {
            // Putting loaded values into the edits also fires textChanged; the flag keeps the
            // handlers from reporting them to balance_ as typing.
            loading_ = true;
            balance_.Load();
            for (int e = 0; e < E::EditCount; ++e) {
                ShowBalance(E::TEdit(e));
            }
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        // Cleared outside the try, since a failed load would otherwise leave the flag set and
        // later typing would be ignored.
        loading_ = false;
        ChooseSubject(Subject());
    };
    // The detail list is saved before anything closes. Each close has its own try, so an error
    // from the area row is reported and the list is still closed.
    actLukCDS = [this] {
        SaveDetail();
        // The area row closes while the page is still the active one: its areas are handed on.
        try {
            balance_.Close();
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        if (DetailCDS() && DetailCDS()->Active()) {
            try {
                DetailCDS()->Close();
            } catch (const std::exception& e) {
                main_.Session.Dialogs.Fail(e.what());
            }
        }
    };
}

// Creates an edit with its labels for each table row, wires it to balance_ and returns the panel,
// which the open action enables or disables.
QWidget* TfrmArealOgProduktion::BuildEdits() {
    QGridLayout* grid = FigurePanel(panDetail_, "panArealer", 1);
    QWidget* pan = grid->parentWidget();
    std::vector<TFigureRow> figures;
    for (const TEditDesign& d : kEdits) {
        TKvEdit* edit = nullptr;
        switch (d.edit) {
        case E::SamletAreal:
            edit = RealEdit(pan, d.name, 1, 6, 99999.0);
            // The total can't be typed; it is filled from balance_ by ShowBalance whenever another
            // figure changes or is left.
            edit->setEnabled(false);
            break;
        case E::AntalSmaaGrise:
            edit = RealEdit(pan, d.name, 1, 3, 99.9);
            break;
        case E::FoderUdnyttelse:
            // Hundredths of a feed unit: 0.00 to 9.99.
            edit = FixedEdit(pan, d.name, 2, 3, 999);
            break;
        case E::Maelkeydelse:
            edit = WholeEdit(pan, d.name, 5, 99999);
            break;
        default:
            edit = RealEdit(pan, d.name, 1, 5, 9999.9);
            break;
        }
        // Indexed by the enum value, which ShowBalance, eventFilter and the handlers below rely
        // on.
        edits_[d.edit] = edit;
        // Placed by the flow below.
        TKvLabel* label = FigureLabel(grid, d.label, 0, 0);
        label->SetFocusControl(edit);
        // A row without unit text passes a null unit label to the flow.
        figures.push_back({label, edit, *d.unit != '\0' ? FigureLabel(grid, d.unit, 0, 0) : nullptr});
        const E::TEdit which = d.edit;
        connect(edit, &QLineEdit::textChanged, this, [this, which] {
            // A text outside the edit's limits stays for the user to correct and leaving refuses
            // it; meanwhile the value from before the typing stands.
            if (loading_) {
                return;
            }
            if (WithinLimits(edits_[which])) {
                balance_.Change(which, EditValue(edits_[which]));
            } else {
                balance_.OutsideLimits(which);
            }
            ShowBalance(E::SamletAreal);
        });
        // balance_ decides whether the edit may be left. The total is shown again whether or not
        // leaving is accepted.
        edit->OnCanExit = [this, which](bool& accept, QObject*) {
            accept = balance_.Exit(which);
            ShowBalance(E::SamletAreal);
        };
        edit->installEventFilter(this);
    }
    // With four to a group, the eleven rows fall into groups of 4, 4 and 3.
    FlowFigures(grid, std::move(figures), 4);
    return pan;
}

// Tells balance_ which figure gets the focus, the counterpart of Exit in OnCanExit. The event is
// then passed on to the base class, so the edit's normal focus handling isn't replaced here.
bool TfrmArealOgProduktion::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int e = 0; e < E::EditCount; ++e) {
            if (edits_[e] == watched) {
                balance_.Enter(E::TEdit(e));
            }
        }
    }
    return TSubjectPage::eventFilter(watched, event);
}

// Copies a value from balance_ to its edit, and leaves the text alone when it already stands for
// that value.
void TfrmArealOgProduktion::ShowBalance(E::TEdit edit) {
    const std::optional<double> v = balance_.Value(edit);
    if (v == EditValue(edits_[edit])) {
        return;
    }
    // The earlier state is restored rather than simply cleared, because the open action calls this
    // in a loop with the flag already set.
    const bool was = loading_;
    loading_ = true;
    ShowValue(edits_[edit], v);
    loading_ = was;
}

// Does nothing unless the area data set is open and holds pending changes.
void TfrmArealOgProduktion::actOpdaterArealer() {
    if (dm_.cdsAreal.Active() && dm_.cdsAreal.ChangeCount() > 0) {
        dm_.cdsAreal.ApplyUpdates(0);
    }
}

// Switches the grid to another list. The subject is an index into lists, whose order must match
// the captions given in the constructor, and DesignatedAreas must be the last index, 2, for the
// range check to fit.
void TfrmArealOgProduktion::ShowSubject(int subject) {
    if (subject < 0 || subject > DesignatedAreas) {
        return;
    }
    TClientDataSet* const lists[] = {&dm_.cdsAfgroeder, &dm_.cdsJordtype, &dm_.cdsOmraadeudpegning};
    TClientDataSet* list = lists[subject];
    // Only a different list is closed; choosing the current one again leaves it open.
    if (DetailCDS() && DetailCDS() != list && DetailCDS()->Active()) {
        DetailCDS()->Close();
    }
    grdChildDetail()->SetHelpContext(GridHelpContext + std::uint32_t(subject));
    SetDetailCDS(list);
    if (!list->Active()) {
        list->Open();
    }
    if (subject == DesignatedAreas) {
        FilterTexts(norms_.cdsNormTekster, "f_tek_teg_id = 89");
    }
    // Set before BindListSetup, which reads it to decide on the setup actions.
    list_ = subject;
    if (active_) {
        BindListSetup();
    }
}

// Rebuilds the setup object for the list now in the grid. The old one is freed first, so this can
// be called at each change of list.
void TfrmArealOgProduktion::BindListSetup() {
    FreeSetupObject();
    CreateSetupObject();
    main_.BindPageSetup(this, grdChildDetail(), nullptr);
    SetSetupActionsEnabled(list_ != DesignatedAreas);
}

void TfrmArealOgProduktion::Activated(bool active, bool first) {
    // Kept false during the base call, so a ShowSubject reached from there doesn't bind the setup;
    // it is bound once below, when the base class is done.
    active_ = false;
    TSubjectPage::Activated(active, first);
    if (!active) {
        FreeSetupObject();
        return;
    }
    active_ = true;
    BindListSetup();
    const std::string notice = balance_.ActivationNotice();
    if (!notice.empty()) {
        main_.Session.Dialogs.Inform(notice);
    }
}

} // namespace kv
