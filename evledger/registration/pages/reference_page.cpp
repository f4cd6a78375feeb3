// The reference figures' page.
#include "evledger/registration/pages/reference_page.h"

#include <QEvent>
#include <QGridLayout>

#include <cstring>
#include <string>

#include "datalayer/general/missing_values.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_referencetal.h"
#include "evledger/registration/pages/figure_edits.h"
#include "evledger/shell/forms/control_hints.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_real.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

namespace {

// One row per edit. Its index is also the index into edits_ and left_, and Field names the column
// of the typed figures' row that the edit stores into.
struct TEditSpec {
    const char* Name;
    const char* Label;
    const char* Field;
    // Decides which control MakeEdit creates. LoadEdits and StoreEdit cast the edit by this flag
    // without checking, so the three must agree.
    bool Real;
    int Max; // whole kg per ha; the real edits take one decimal, at most 9.9
    // The nutrient of the hint of a figure Evledger does not compute; empty for nitrogen.
    const char* Nutrient;
};

// The order is the one Edit(index) promises, and it also places the edits: the first four fill the
// left column, the last four the right one. Nutrient must be an empty text and never null, since
// HintOf reads its first character.
const TEditSpec kEdits[TfrmRegistreringReferencetal::EditCount] = {
    {"edtNKgPrHaBedrift", "Kvælstofoverskud", "f_rod_n_overskud_bedr_kg_pr_ha", false, 999, ""},
    {"edtPKgPrHa", "Fosforoverskud", "f_rod_p_overskud_kg_pr_ha", false, 99, "fosforoverskud"},
    {"edtKKgPrHa", "Kaliumoverskud", "f_rod_k_overskud_kg_pr_ha", false, 99, "kaliumoverskud"},
    {"edtMgKgPrHa", "Magnesiumoverskud", "f_rod_mg_overskud_kg_pr_ha", false, 99, "magnesiumoverskud"},
    {"edtSKgPrHa", "Svovloverskud", "f_rod_s_overskud_kg_pr_ha", false, 99, "svovloverskud"},
    {"edtCuKgPrHa", "Kobberoverskud", "f_rod_cu_overskud_kg_pr_ha", true, 0, "kobberoverskud"},
    {"edtZnKgPrHa", "Zinkoverskud", "f_rod_zn_overskud_kg_pr_ha", true, 0, "zinkoverskud"},
    {"edtNKgPrHaMark", "Kvælstofoverskud, mark", "f_rod_n_overskud_mark_kg_pr_ha", false, 999, ""},
};

std::string HintOf(const TEditSpec& spec) {
    if (*spec.Nutrient) {
        return std::string("Evledger beregner ikke et referencetal for ") + spec.Nutrient +
               ". Du kan indtaste et referencetal i \"" + spec.Label + "\".";
    }
    // The field's nitrogen edit is named with a dash in its hint, though its label has a comma, so
    // the name is written out here and not taken from Label.
    const std::string label = std::strcmp(spec.Name, "edtNKgPrHaMark") == 0 ? "Kvælstofoverskud - mark"
                                                                             : "Kvælstofoverskud";
    return "Hvis du indtaster et referencetal i \"" + label +
           "\", så bliver det vist på udskriften. Hvis du ikke indtaster noget i \"" + label +
           "\", så bliver det beregnede referencetal vist på udskriften.";
}

// Makes the control with its limits, name and hint text, but without a value or any connection;
// the constructor adds the connections and LoadEdits the values.
TKvEdit* MakeEdit(const TEditSpec& spec, QWidget* parent) {
    TKvEdit* edit = nullptr;
    if (spec.Real) {
        auto* real = new TKvReal(parent);
        real->SetLimitUpdate(true);
        // A copper or zinc surplus is mostly below 1 kg per ha: one decimal, up to 9,9.
        real->SetKvPrecision(2);
        real->SetKvNoOfDecimals(1);
        real->SetKvAbsMin(0);
        real->SetKvNormMin(0);
        real->SetKvNormMax(9.9);
        real->SetKvAbsMax(9.9);
        real->SetLimitUpdate(false);
        edit = real;
    } else {
        auto* integer = new TKvInteger(parent);
        integer->SetLimitUpdate(true);
        // The precision is the number of digits Max needs: 999 gives three, 99 gives two. A new
        // Max above 999 would need another case here.
        integer->SetKvPrecision(spec.Max > 99 ? 3 : 2);
        integer->SetKvAbsMin(0);
        integer->SetKvNormMin(0);
        integer->SetKvNormMax(spec.Max);
        integer->SetKvAbsMax(spec.Max);
        integer->SetLimitUpdate(false);
        edit = integer;
    }
    edit->setObjectName(spec.Name);
    // The hint window shown beside the focused edit carries this same text.
    edit->setToolTip(QString::fromStdString(HintOf(spec)));
    edit->setFixedWidth(48);
    return edit;
}

} // namespace

// The page keeps references and plain pointers to the modules in its actions, so dm, and herd and
// bought where given, must outlive the last call of actAabnCDS or actLukCDS.
TfrmRegistreringReferencetal::TfrmRegistreringReferencetal(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                                           TdmReferencetal& dm, TdmBesaetning* herd,
                                                           TdmKoebOrganiskGoedning* bought, int treeNode)
    : TAreaKonsPage(
          main, owner, parentWindow, "frmRegistreringReferencetal", dm.cdsReferencetalNOverskudDetail,
          dm.cdsReferencetalKons, [&dm] { dm.actUpdateKons(); }, treeNode),
      dm_(dm) {
    panel_ = new TKvGroupPanel(panDetail_);
    panel_->setObjectName("pnlReferencetal");
    auto* grid = new QGridLayout(panel_);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(6);
    for (int i = 0; i < EditCount; ++i) {
        const TEditSpec& spec = kEdits[i];
        // Two columns of four.
        const int row = i % 4;
        // Each group takes four grid columns: label, edit, unit and a spare one. For i = 5 this
        // gives row 1 and column 4, so the edit stands in column 5 and the unit in column 6.
        // Column 3 is the gap between the groups and column 7 takes the spare width.
        const int col = (i / 4) * 4;
        auto* label = new TKvLabel(panel_);
        label->SetCaption(QString::fromUtf8(spec.Label));
        label->setMinimumSize(label->fontMetrics().horizontalAdvance(label->Caption()) + 8, 16);
        TKvEdit* edit = MakeEdit(spec, panel_);
        label->SetFocusControl(edit);
        auto* unit = new TKvLabel(panel_);
        unit->SetCaption(QStringLiteral("kg pr ha"));
        unit->setMinimumSize(unit->fontMetrics().horizontalAdvance(unit->Caption()) + 8, 16);
        grid->addWidget(label, row, col);
        grid->addWidget(edit, row, col + 1);
        grid->addWidget(unit, row, col + 2);
        edits_[std::size_t(i)] = edit;
        // The filter lets the page see the edit's focus events, which show and remove its hint.
        edit->installEventFilter(this);
        // A text outside the edit's limits stays for the user to correct and leaving refuses it;
        // meanwhile the figure from before the typing stands, never the last text within them.
        connect(edit, &QLineEdit::textChanged, this, [this, i, edit] {
            if (loading_) {
                return;
            }
            if (WithinLimits(edit)) {
                StoreEdit(i);
                HideControlHints(edit);
            } else {
                // With no figure before, typing 123 into the phosphorus edit stores 1, then 12,
                // and at 123, above 99, puts the null from left_ back. Deleting the 3 stores 12
                // again. left_ is not touched while typing.
                StoreFigure(i, left_[std::size_t(i)]);
            }
        });
        // Leaving makes the current figure the one to fall back on. It is read back from the
        // dataset and not from the edit, so that after a refused store left_ holds what the
        // dataset really has.
        edit->OnCanExit = [this, i](bool&, QObject*) {
            StoreEdit(i);
            TClientDataSet& typed = dm_.cdsReferencetalOevrigeNaeringsstoffer;
            left_[std::size_t(i)] =
                typed.Active() && !typed.IsEmpty() ? typed.FieldByName(kEdits[i].Field).Value() : Variant();
        };
    }
    grid->setColumnMinimumWidth(3, 40);
    grid->setColumnStretch(7, 1);
    panDetail_->layout()->addWidget(panel_);

    actAabnCDS = [this] {
        TClientDataSet& lines = dm_.cdsReferencetalNOverskudDetail;
        TClientDataSet& kons = dm_.cdsReferencetalKons;
        try {
            lines.Close();
            SetDetailCDS(&lines);
            kons.Close();
            SetKonsCDS(&kons);
            // Read again: a recomputation elsewhere may have left it open on another period.
            TClientDataSet& typed = dm_.cdsReferencetalOevrigeNaeringsstoffer;
            typed.Close();
            typed.Open();
            // Loaded before the lines and the totals open, so that a failure there still leaves
            // this period's typed figures in the edits.
            LoadEdits();
            lines.Open();
            kons.Open();
            // The totals are computed last, when both the lines and the totals are open.
            dm_.actUpdateKons();
        } catch (const std::exception& e) {
            // No figures of another period stay in the edits.
            if (!dm_.cdsReferencetalOevrigeNaeringsstoffer.Active()) {
                LoadEdits();
            }
            main_.Session.Dialogs.Fail(e.what());
        }
        // Outside the try, so the table is drawn again from the datasets' present state after a
        // failure too.
        KvConsequenceTable1()->Redefine();
        KvConsequenceTable1()->RefreshData();
        try {
            // Has its own try, so that the notice is still attempted when opening or computing
            // failed. It is given once, until actLukCDS resets it.
            dm_.ShowMissingAreaOnce();
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
    };
    actLukCDS = [this, herd, bought] {
        // The neighbours first: closing them hands their figures over, which reopens ours.
        std::vector<TClientDataSet*> sets;
        if (herd) {
            sets.push_back(&herd->cdsBesaetningKons);
        }
        if (bought) {
            sets.push_back(&bought->cdsKoebBeholdningOrganiskGoedningDetail);
        }
        for (TClientDataSet* c : {&dm_.cdsReferencetalNOverskudDetail, &dm_.cdsReferencetalKons,
                                  &dm_.cdsReferencetalOevrigeNaeringsstoffer}) {
            sets.push_back(c);
        }
        for (TClientDataSet* c : sets) {
            CloseShowingFailure(*c);
        }
        dm_.ResetMissingAreaShown();
    };
}

// Compares the texts and not the pointers, so any equal name finds its edit; an unknown name gives
// nullptr.
TKvEdit* TfrmRegistreringReferencetal::EditByName(const char* name) const {
    for (int i = 0; i < EditCount; ++i) {
        if (std::strcmp(kEdits[i].Name, name) == 0) {
            return edits_[std::size_t(i)];
        }
    }
    return nullptr;
}

void TfrmRegistreringReferencetal::LoadEdits() {
    TClientDataSet& typed = dm_.cdsReferencetalOevrigeNaeringsstoffer;
    // Reading the row never raises (its fields exist); the flag keeps the edits from storing it back.
    loading_ = true;
    for (int i = 0; i < EditCount; ++i) {
        TKvEdit* edit = edits_[std::size_t(i)];
        // A closed dataset or a period without a row counts as null for each figure, which empties
        // all the edits.
        const Variant v = typed.Active() && !typed.IsEmpty() ? typed.FieldByName(kEdits[i].Field).Value() : Variant();
        left_[std::size_t(i)] = v;
        if (v.IsNull()) {
            edit->SetText(QString());
        } else if (kEdits[i].Real) {
            const double x = v.AsFloat();
            // A figure can be absent in two ways: null when it was never stored, or the missing
            // value of its kind when the edit was cleared. Both show as an empty edit.
            IsMissingFloat(x) ? edit->SetText(QString()) : static_cast<TKvReal*>(edit)->SetValue(x);
        } else {
            const auto x = std::int32_t(v.AsInt());
            x == TKvIntegerMax::MissingIntValue ? edit->SetText(QString())
                                                : static_cast<TKvIntegerMax*>(edit)->SetValue(x);
        }
        edit->SaveData();
    }
    // Had the loop been left by an exception, the flag would stay set and nothing typed afterwards
    // would be stored.
    loading_ = false;
}

void TfrmRegistreringReferencetal::StoreEdit(int index) {
    TKvEdit* edit = edits_[std::size_t(index)];
    // An empty edit stores the missing value of its kind, as the reports read it.
    StoreFigure(index, kEdits[index].Real ? Variant::Float(static_cast<TKvReal*>(edit)->GetValue())
                                          : Variant::Int(static_cast<TKvIntegerMax*>(edit)->GetValue()));
}

// Brings the dataset into a state that can be written to from wherever it stands: opened if
// closed, a row appended if there is none, the row put into edit if it is only browsed. A row
// already being edited is carried on with. Post then stores it at once, so the period keeps a
// single row for all eight figures.
void TfrmRegistreringReferencetal::StoreFigure(int index, const Variant& value) {
    const TEditSpec& spec = kEdits[index];
    TClientDataSet& typed = dm_.cdsReferencetalOevrigeNaeringsstoffer;
    try {
        if (!typed.Active()) {
            typed.Open();
        }
        if (typed.IsEmpty()) {
            typed.Append();
        } else if (typed.State() == TDataSetState::dsBrowse) {
            typed.Edit();
        }
        typed.FieldByName(spec.Field).SetValue(value);
        typed.Post();
    } catch (const std::exception& e) {
        // Cancelling brings the dataset back to browsing, so the next keystroke starts a fresh
        // store. A failure of the cancelling itself is swallowed, so that the user sees the first
        // error, which is the cause.
        try {
            if (typed.Active() && typed.State() != TDataSetState::dsBrowse) {
                typed.Cancel();
            }
        } catch (const std::exception&) {
        }
        main_.Session.Dialogs.Fail(e.what());
    }
}

void TfrmRegistreringReferencetal::HideAllHints() {
    for (TKvEdit* edit : edits_) {
        HideControlHints(edit);
    }
}

void TfrmRegistreringReferencetal::Activated(bool active, bool first) {
    if (!active) {
        HideAllHints();
    }
    TAreaKonsPage::Activated(active, first);
}

bool TfrmRegistreringReferencetal::eventFilter(QObject* watched, QEvent* event) {
    HintFollowsFocus(watched, event);
    // The event is passed on whatever the hint did with it, so the edit still handles its own
    // focus changes.
    return TAreaKonsPage::eventFilter(watched, event);
}

} // namespace kv
