// A form's named setups.
#include "framework/setups/kv_setup.h"

#include <cstdio>

#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_perform.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/forms/kv_message_box.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/kv_custom_table_grid.h"
#include "framework/setups/setup_dialog.h"
#include "framework/setups/setup_text_format.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// Saves the state of a form's grids and split bars as one text per named setup, restores it, and
// keeps a combo box in step with the names. The text is a header of four-digit cells followed by
// the grids' own texts and user data; writing and applying use the same offsets and must change
// together. Grids are gathered once, in the constructor, and their order ties them to their cells.
// A choice in the combo box comes back through a hidden window to SelectSetup, which posts rows,
// loads the text, tells the form and applies the text.
std::string FourDigits(int value) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%04d", value < 0 ? 0 : value > 9999 ? 9999 : value);
    return cell;
}

// The counterpart of FourDigits: "0042" gives 42. A cell that is cut short or holds anything but
// digits counts as 0, so a damaged length reads as no text.
int Cell(const std::string& text, size_t at) {
    if (text.size() < at + 4)
        return 0;
    int value = 0;
    for (size_t i = at; i < at + 4; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

QString Shown(const std::string& cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

// Both kinds of setup grid write and read their texts the same way.
std::string GridText(TKvGrid* grid) {
    std::vector<char> buffer(SetupTextRoom * 2 + 1);
    const int size = static_cast<int>(buffer.size());
    int length = 0;
    if (auto* table = dynamic_cast<TKvTitleGrid*>(grid))
        length = table->GetSetupText(buffer.data(), size);
    else if (auto* keys = dynamic_cast<TKvConsequenceTable*>(grid))
        length = keys->GetSetupText(buffer.data(), size);
    // A text too long for the room is written nowhere; its length still counts.
    return length < size ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string(length, ' ');
}

bool ApplyGridText(TKvGrid* grid, const std::string& text) {
    if (auto* table = dynamic_cast<TKvTitleGrid*>(grid))
        return table->ApplySetupText(text);
    if (auto* keys = dynamic_cast<TKvConsequenceTable*>(grid))
        return keys->ApplySetupText(text);
    return false;
}

} // namespace

TKvNotifyWin::TKvNotifyWin(QWidget* parent, TKvSetup& setup)
    : QWidget(parent), TKvControl(this), setup_(setup) {
    setObjectName(QStringLiteral("KvNotifyWin"));
    hide();
}

// The combo box reports a change with this message, and the hidden window passes it on to the
// setup; other messages go to the base class.
KvParam TKvNotifyWin::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_SETUPCHANGED) {
        setup_.OnComboChange();
        return 0;
    }
    return TKvControl::Perform(msg, wParam, lParam);
}

TKvSetup::TKvSetup(int fag, int setupId, TKvBasisForm* form) : form_(form) {
    identity_.Fag = fag;
    identity_.SetupId = setupId;
    if (form_ != nullptr) {
        // The search takes in nested children, but only those that exist now; a grid made later
        // has no part in the setups.
        for (QWidget* child : form_->findChildren<QWidget*>()) {
            auto* grid = dynamic_cast<TKvGrid*>(child);
            if (grid == nullptr || grid->IgnoreSetup ||
                (dynamic_cast<TKvCustomTableGrid*>(grid) == nullptr &&
                 dynamic_cast<TKvConsequenceTable*>(grid) == nullptr))
                continue;
            // The header has cells for five grids: a sixth would write its lengths at 52 and 57,
            // over the cells of the split bars.
            if (grids_.size() == MaxGrids)
                throw ERangeError("A form has more than five setup grids");
            grids_.push_back(grid);
        }
    }
    // Without a form there are no grids either, so -1 is chosen and form_ is not touched.
    identity_.ContextNumber =
        grids_.empty() ? -1 : static_cast<int32_t>(form_->HelpContext() + grids_.front()->HelpContext());
}

TKvSetup::~TKvSetup() {
    // The combo box must let go of the window before it is deleted, or it would keep a pointer to
    // nothing.
    if (comboBox_ != nullptr)
        comboBox_->SetNotifyWindow(nullptr);
    delete notifyWindow_.data();
}

void TKvSetup::SetComboBox(TKvComboBox* combo) {
    if (notifyWindow_ != nullptr && combo != comboBox_) {
        if (comboBox_ != nullptr)
            comboBox_->SetNotifyWindow(nullptr);
        // The test for a null notifyWindow_ further down counts on the pointer reading null once
        // its window is deleted; that is how a new combo box gets a new window.
        delete notifyWindow_.data();
    }
    comboBox_ = combo;
    if (comboBox_ == nullptr)
        return;
    if (notifyWindow_ == nullptr) {
        QWidget* owner = IsLocalApplication() && HostMainForm() != nullptr ? HostMainForm() : form_;
        notifyWindow_ = new TKvNotifyWin(owner, *this);
    }
    comboBox_->SetNotifyWindow(notifyWindow_);
    FillComboBox();
}

TKvComboBox* TKvSetup::ComboBox() const {
    return comboBox_;
}

int32_t TKvSetup::SetupIndex(const std::string& name) {
    if (form_ == nullptr)
        return -1;
    return TSetupStore(identity_).SetupIndex(name);
}

const std::vector<std::string>& TKvSetup::SetupNames() {
    // The caller gets a reference to the member list, which the next call fills again; keep a copy
    // to hold on to the names.
    nameList_.clear();
    if (form_ != nullptr)
        nameList_ = TSetupStore(identity_).SetupNames();
    return nameList_;
}

void TKvSetup::FillComboBox() {
    if (comboBox_ == nullptr)
        return;
    // Clearing and filling change the current entry of the combo box. Unsuppressed, that would
    // count as a choice by the user and load a setup.
    comboBox_->SetSuppressChange(true);
    comboBox_->clear();
    for (const std::string& name : SetupNames())
        comboBox_->addItem(Shown(name));
    comboBox_->SetSuppressChange(false);
    SelectCurrentInCombo();
}

void TKvSetup::SelectCurrentInCombo() {
    if (comboBox_ == nullptr)
        return;
    // Stays -1 when no entry has the current name, which leaves the combo box with nothing
    // selected.
    int index = -1;
    for (int i = 0; i < comboBox_->count(); ++i)
        if (comboBox_->itemText(i) == Shown(currentName_))
            index = i;
    if (index != comboBox_->currentIndex()) {
        comboBox_->SetSuppressChange(true);
        comboBox_->setCurrentIndex(index);
        comboBox_->SetSuppressChange(false);
    }
}

void TKvSetup::TellForm(int setupType) {
    if (form_ != nullptr)
        CPerform(form_, KV_SETUPLOADED, setupType);
}

// Needs a form, which the callers have checked. With two grids of 120 and 80 characters and user
// data of 30 and 0, the text begins with '2', has "0120" at 2, "0030" at 7, "0080" at 12 and
// "0000" at 17, and the grid texts follow the header in that order.
bool TKvSetup::WriteSetupText(std::string& text) {
    text = EmptySetupHeader();
    text[0] = static_cast<char>('0' + grids_.size());
    for (size_t i = 0; i < grids_.size(); ++i) {
        const std::string own = GridText(grids_[i]);
        std::string user;
        grids_[i]->DoGetUserData(user);
        // A cell is replaced by exactly four characters, so the header keeps its length and the
        // later offsets stay right.
        text.replace(10 * i + 2, 4, FourDigits(static_cast<int>(own.size())));
        text.replace(10 * i + 7, 4, FourDigits(static_cast<int>(user.size())));
        text += own;
        text += user;
    }
    if (static_cast<int>(text.size()) > SetupTextRoom) {
        KvInformation(Translate("¤0 Opsætningen kan ikke gemmes, da den fylder mere end 6000 tegn"));
        return false;
    }
    // There are five cells for split bars, at 54, 59, 64, 69 and 74. The digit at 52 may tell of
    // more bars, so the reader limits the count to five again.
    const int bars = std::min(form_->SplitbarCount(), 5);
    text[52] = static_cast<char>('0' + std::min(form_->SplitbarCount(), 9));
    for (int j = 1; j <= bars; ++j)
        text.replace(static_cast<size_t>(5 * (j - 1) + 54), 4, FourDigits(form_->GetSplitbarPosition(j)));
    return true;
}

// The text "*" stands for a reset: each grid is handed its own "*" and empty user data, and the
// split bars are left alone. A grid that refuses its part does not stop the rest; it only makes
// the result false.
bool TKvSetup::ApplySetupText(const std::string& text) {
    const bool reset = text == "*";
    bool compatible = true;
    size_t pos = SetupHeaderLength;
    for (size_t i = 0; i < grids_.size(); ++i) {
        const int own = reset ? 1 : Cell(text, 10 * i + 2);
        const int user = reset ? 0 : Cell(text, 10 * i + 7);
        // A length of 0 leaves the grid as it is, user data included. When singleGrid_ is set,
        // only that grid is given its part.
        if (own > 0 && (singleGrid_ == nullptr || singleGrid_ == grids_[i])) {
            const std::string part =
                reset ? "*" : (pos < text.size() ? text.substr(pos, static_cast<size_t>(own)) : "");
            if (ApplyGridText(grids_[i], part)) {
                const size_t at = pos + static_cast<size_t>(own);
                grids_[i]->DoSetUserData(
                    reset || at >= text.size() ? std::string() : text.substr(at, static_cast<size_t>(user)));
            } else {
                compatible = false;
            }
        }
        if (!reset)
            pos += static_cast<size_t>(own + user);
    }
    // The digit at 52 needs at least 53 characters. The number of bars is the smallest of the
    // stored count, the form's own and five, so a form that now has fewer bars gets only those it
    // has.
    if (!reset && text.size() >= 53) {
        const int digit = text[52] >= '0' && text[52] <= '9' ? text[52] - '0' : 0;
        const int bars = std::min({digit, form_->SplitbarCount(), 5});
        for (int j = 1; j <= bars; ++j)
            form_->SetSplitbarPosition(j, Cell(text, static_cast<size_t>(5 * (j - 1) + 54)));
    }
    return compatible;
}

// Stops at the first table whose row cannot be posted; the tables before it have been posted by
// then and stay so.
bool TKvSetup::PostRows() {
    for (TKvGrid* grid : grids_)
        if (auto* table = dynamic_cast<TKvCustomTableGrid*>(grid); table != nullptr && !table->PostRow())
            return false;
    return true;
}

void TKvSetup::SaveSetup(const std::string& name) {
    if (form_ == nullptr)
        return;
    if (name.empty()) {
        SaveSetupAs();
        return;
    }
    TSetupStore store(identity_);
    store.Mode = TSetupStore::ModeSaveAs;
    store.CurrentName = currentName_;
    // The user has already been told that the text is too long, so nothing more is said here.
    if (!WriteSetupText(store.Text))
        return;
    store.SetupType = store.SetupIndex(currentName_);
    // A database that cannot be written was reported; the dialog could not store it either.
    if (!store.StoreSetup(name) && !store.DatabaseFailed)
        SaveSetupAs();
}

void TKvSetup::SaveSetupAs() {
    if (form_ == nullptr)
        return;
    TSetupStore store(identity_);
    store.Mode = TSetupStore::ModeSaveAs;
    store.CurrentName = currentName_;
    if (!WriteSetupText(store.Text))
        return;
    store.SetupType = store.SetupIndex(currentName_);
    TSetupDialog dialog(form_, store);
    // The new name is taken over only on OK, before the combo box is filled, so that the filling
    // selects it.
    if (dialog.ShowModal() == mrOk)
        currentName_ = store.Name;
    FillComboBox();
}

// False means only that a row could not be posted, and nothing was loaded. A name that does not
// exist changes nothing and still gives true.
bool TKvSetup::SelectSetup(const std::string& name, bool showDialog) {
    if (form_ == nullptr)
        return true;
    if (singleGrid_ == nullptr) {
        if (!PostRows())
            return false;
        for (TKvGrid* grid : grids_)
            if (dynamic_cast<TKvCustomTableGrid*>(grid) != nullptr)
                grid->SetLeftCol(0);
    }
    std::string incompatible;
    {
        // The store lives in this inner block only, so it is gone before DeleteSetup below opens
        // one of its own.
        TSetupStore store(identity_);
        store.Mode = TSetupStore::ModeChoose;
        store.CurrentName = currentName_;
        store.Name = name;
        store.SetupType = store.SetupIndex(name);
        if (showDialog) {
            TSetupDialog dialog(form_, store);
            if (dialog.ShowModal() == mrOk) {
                const std::string chosen = store.Name;
                TellForm(store.SetupIndex(chosen));
                if (!ApplySetupText(store.Text))
                    incompatible = chosen;
                currentName_ = chosen;
                SelectCurrentInCombo();
            }
        } else if (store.SetupExists(name)) {
            store.LoadSetupText(name);
            // The form hears of the setup before its grids change, but not while a single grid is
            // being loaded. The dialog branch has no such test: LoadStartSetup, which sets
            // singleGrid_, asks for no dialog.
            if (singleGrid_ == nullptr)
                TellForm(store.SetupIndex(name));
            if (!ApplySetupText(store.Text))
                incompatible = name;
            currentName_ = name;
            SelectCurrentInCombo();
        }
    }
    // Answered with its default (Nej) in batch mode: the setup is kept.
    if (!incompatible.empty() &&
        KvQuestion(Format(Translate("¤0 Slet opsætning: %0:s ?"), {Cp1252ToUtf8(incompatible)})) == mrYes)
        DeleteSetup(incompatible, false);
    return true;
}

void TKvSetup::DeleteSetup(const std::string& name, bool confirm) {
    if (form_ == nullptr)
        return;
    TSetupStore store(identity_);
    store.Mode = TSetupStore::ModeDelete;
    store.CurrentName = currentName_;
    store.Name = name;
    store.SetupType = store.SetupIndex(name);
    if (confirm) {
        // With confirm the removal is left to the dialog, whose answer is not looked at; the list
        // of names is read again either way.
        TSetupDialog dialog(form_, store);
        dialog.ShowModal();
    } else {
        store.RemoveSetup(name, false);
    }
    FillComboBox();
}

void TKvSetup::ResetSetup() {
    if (form_ == nullptr || !PostRows())
        return;
    for (TKvGrid* grid : grids_)
        if (auto* keys = dynamic_cast<TKvConsequenceTable*>(grid))
            keys->RefreshData();
}

void TKvSetup::LoadStartSetup(QWidget* grid) {
    if (form_ == nullptr)
        return;
    // Limits SelectSetup to one grid for the length of this call; null means all of them. It must
    // be cleared on the way out, also after an exception, or later choices would reach that grid
    // alone.
    singleGrid_ = grid;
    try {
        const std::string start = TSetupStore(identity_).StartSetupName();
        if (start.empty())
            ResetSetup();
        else
            SelectSetup(start, false);
    } catch (...) {
        singleGrid_ = nullptr;
        throw;
    }
    singleGrid_ = nullptr;
}

void TKvSetup::OnComboChange() {
    if (comboBox_ == nullptr)
        return;
    // The names are kept in code page 1252 and shown as Unicode, so the entry is converted back
    // first. When a row could not be posted, the refill puts the combo box back on the setup still
    // in use.
    if (!SelectSetup(Utf8ToCp1252(comboBox_->currentText().toStdString()), false))
        FillComboBox();
}

} // namespace kv
