// The documentation pages' subject choice.
#include "evledger/registration/pages/subject_page.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

#include "evledger/registration/pages/area_kons_page.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_menu_item.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

TSubjectPage::TSubjectPage(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const std::string& name,
                           const std::string& comboName, const std::vector<std::string>& subjects, int first,
                           const std::string& caption)
    : TKvChildDetailForm(main, owner, parentWindow), subject_(first) {
    setObjectName(QString::fromStdString(name));
    SetHelpContext(RegistrationHelpContext);
    auto* bar = new QWidget(panDetail_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto* label = new TKvLabel(bar);
    label->SetCaption(QString::fromStdString(caption));
    label->setMinimumWidth(60);
    row->addWidget(label);
    combo_ = new TKvComboBox(bar);
    combo_->setObjectName(QString::fromStdString(comboName));
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        combo_->AddItem(QString::fromStdString(subjects[i]), int(i));
    }
    // The first subject is set before OnChange is hooked up below, so building the page does not
    // call ShowSubject, which the derived page has yet to supply.
    combo_->SetItemIndex(first);
    row->addWidget(combo_, 1);
    // Without a vertical box layout in the panel the bar is not put into it.
    if (auto* layout = qobject_cast<QVBoxLayout*>(panDetail_->layout())) {
        layout->insertWidget(0, bar);
    }
    combo_->OnChange = [this](QObject*) { ChooseSubject(combo_->ItemIndex()); };
}

void TSubjectPage::FilterTexts(TClientDataSet& texts, const std::string& filter) {
    texts.SetFiltered(false);
    texts.SetFilter(filter);
    texts.SetFiltered(true);
}

void TSubjectPage::ChooseSubject(int index) {
    // The line is stored while its list is still the one shown. With no open dataset there is
    // nothing to store.
    if (DetailCDS() && DetailCDS()->Active() && !SaveDetail()) {
        combo_->SetItemIndex(subject_);
        return;
    }
    try {
        ShowSubject(index);
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
        // ShowSubject failed, so the combo goes back to the subject last shown and subject_ stays
        // as it was.
        combo_->SetItemIndex(subject_);
        return;
    }
    // Recorded only after ShowSubject succeeded, because the two ways back above rely on it.
    subject_ = index;
    // Brings the combo along when the call came from code and not from the combo itself.
    if (combo_->ItemIndex() != index) {
        combo_->SetItemIndex(index);
    }
    grdChildDetail()->ReInit();
}

void TSubjectPage::SetSetupActionsEnabled(bool on) {
    for (const char* a :
         {"actMainOpsVaelg", "actMainOpsRediger", "actMainOpsGem", "actMainOpsGemSom", "actMainOpsSlet"}) {
        if (TKvMenuItem* item = main_.Action(a)) {
            item->setEnabled(on);
        }
    }
}

void TSubjectPage::Activated(bool active, bool first) {
    TKvChildDetailForm::Activated(active, first);
    // The actions go off while the page is active and on again when it is left.
    SetSetupActionsEnabled(!active);
}

} // namespace kv
