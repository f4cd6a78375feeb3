// The setup dialog.
#include "framework/setups/setup_dialog.h"

#include <QListWidget>

#include <algorithm>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/scaling.h"
#include "framework/core/translate.h"
#include "framework/forms/screen_placement.h"
#include "framework/forms/kv_message_box.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Lets the user pick, name or delete a stored setup, with the store's Mode deciding which. The
// constructor builds the controls once; the first activation fills the list from the store, sets
// the title and sizes the window to the number of names. Selecting a name copies it to ftName, and
// the Ok handler reads it from there, even in the modes where the field is hidden. The handler
// then calls the store, and a failure resets the modal result so that the dialog stays open.
constexpr int DialogWidth = 255;
// Height of one list row at design size, before ScaleSize.
constexpr int RowHeight = 15;

// The store keeps names in Windows-1252; these two helpers convert at the border, so the controls
// work in Unicode throughout.
QString Shown(const std::string& cp1252) {
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

std::string Stored(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

// Letters a-z, A-Z, the Danish æøå ÆØÅ, digits and blanks.
bool ValidName(const QString& name) {
    // Every accepted letter exists in Windows-1252, so a valid name survives Stored unchanged.
    static const QString danish = QStringLiteral("æøåÆØÅ");
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' ||
              danish.contains(c)))
            return false;
    }
    // An empty name passes as well; btnOkClick then falls back on the selected list entry.
    return true;
}

} // namespace

// Keeps the list usable at both ends: 2 names still get 5 rows, 12 get 12, and 50 get 30 with the
// rest reached by scrolling.
int TSetupDialog::ListRows(int count) {
    return std::clamp(count, 5, 30);
}

TSetupDialog::TSetupDialog(QWidget* owner, TSetupStore& store) : TKvModalPopupDialog(owner), store_(store) {
    setObjectName(QStringLiteral("SetupDialog"));
    setWindowTitle(QStringLiteral("Opsætning"));
    resize(DialogWidth, 388);
    SetHelpContext(0xF0E00000u);

    lbOpsaetninger = new TKvListBox(this);
    lbOpsaetninger->setObjectName(QStringLiteral("lbOpsaetninger"));
    // Sorting means a row number says nothing about the store's order, so names are looked up by
    // their text.
    lbOpsaetninger->setSortingEnabled(true);
    lbOpsaetninger->SetHelpContext(1);
    // There is no current item while the list is empty, and the name field then keeps its text.
    lbOpsaetninger->OnChange = [this](QObject*) {
        if (QListWidgetItem* item = lbOpsaetninger->currentItem())
            ftName->SetText(item->text());
    };
    connect(lbOpsaetninger, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item == nullptr)
            return;
        // The name is set before the click, because the Ok handler reads it from the field.
        ftName->SetText(item->text());
        btnOk->Click();
    });

    ftName = new TKvFreeText(this);
    ftName->setObjectName(QStringLiteral("ftName"));
    ftName->SetMaxNumberChar(18);
    ftName->setMaxLength(18);
    ftName->SetHelpContext(2);

    BtnPanel = new TKvGroupPanel(this);
    BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
    BtnPanel->SetBevelOuter(bvNone);
    btnOk = new TKvButton(BtnPanel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->SetCaption(QStringLiteral("Ok"));
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);
    btnOk->SetHelpContext(3);
    btnOk->OnClick = [this](QObject*) { btnOkClick(); };
    btnAnnuller = new TKvButton(BtnPanel);
    btnAnnuller->setObjectName(QStringLiteral("btnAnnuller"));
    btnAnnuller->SetCaption(QStringLiteral("Annullér"));
    btnAnnuller->SetCancel(true);
    btnAnnuller->SetModalResult(mrCancel);
    btnAnnuller->SetHelpContext(4);
    btnHelp = new TKvButton(BtnPanel);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->SetCaption(QStringLiteral("&Hjælp"));
    btnHelp->SetHelpContext(5);
    btnHelp->OnClick = [this](QObject*) { ShowHelp(); };
    // The buttons start at 6, 87 and 168, each 75 wide with a gap of 6, so the last ends at 243
    // within the 255 of the dialog.
    int x = 6;
    for (TKvButton* button : {btnOk, btnAnnuller, btnHelp}) {
        button->setGeometry(x, 6, 75, 25);
        button->setVisible(true);
        x += 81;
    }
    for (QWidget* control : std::initializer_list<QWidget*>{lbOpsaetninger, ftName, BtnPanel})
        control->setVisible(true);
}

void TSetupDialog::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    // Later activations must not refill the list or wipe a name the user has begun to type.
    if (!active || !first)
        return;
    FillList();
    // Must follow FillList, whose preselection can write the name into the field through OnChange.
    // With the field empty, Ok uses the selected entry.
    ftName->SetText(QString());
    switch (store_.Mode) {
    case TSetupStore::ModeSaveAs:
        SetActiveControl(ftName);
        setWindowTitle(QString::fromStdString(Translate("¤1 Gem opsætning som")));
        break;
    case TSetupStore::ModeChoose:
        ftName->setVisible(false);
        setWindowTitle(QString::fromStdString(Translate("¤1 Vælg opsætning")));
        break;
    // Here the default case is deletion, whereas in btnOkClick it is saving; a new mode needs its
    // own case in both.
    default:
        ftName->setVisible(false);
        setWindowTitle(QString::fromStdString(Translate("¤1 Slet opsætning")));
        break;
    }
}

void TSetupDialog::FillList() {
    lbOpsaetninger->clear();
    for (const std::string& name : store_.SetupNames())
        lbOpsaetninger->addItem(Shown(name));
    const QList<QListWidgetItem*> named = lbOpsaetninger->findItems(Shown(store_.Name), Qt::MatchExactly);
    // A remembered name that is no longer in the list leaves nothing selected.
    if (!store_.Name.empty() && !named.isEmpty())
        lbOpsaetninger->setCurrentItem(named.front());
    if (store_.Mode != TSetupStore::ModeSaveAs) {
        const bool any = lbOpsaetninger->count() > 0;
        btnOk->SetDefault(true);
        // With no setups there is nothing to choose or delete, so Ok is disabled; otherwise some
        // row is selected, so Ok has a name to work on.
        btnOk->setEnabled(any);
        if (any && lbOpsaetninger->currentItem() == nullptr)
            lbOpsaetninger->setCurrentRow(0);
    }
    // Laid out again for the list's rows, at the user's scaling as the form layout placed it.
    const int rows = ListRows(lbOpsaetninger->count());
    const int width = ScaleSize(DialogWidth);
    // The 70 covers a margin of 8 above the list, 8 below it and the 54 reserved for the buttons.
    // Unscaled, 5 rows give 145: the list spans 8 to 83 and the panel starts at 91. Saving adds
    // 29, the name field's 21 plus a gap of 8, so the field lies at 91 and the panel at 120.
    int height = ScaleSize(rows * RowHeight + 70);
    if (store_.Mode == TSetupStore::ModeSaveAs)
        height += ScaleSize(29);
    // The list decides the height, below the designed one too.
    setMinimumSize(width, height);
    ResizeKeepingCentre(this, QSize(width, height));
    lbOpsaetninger->setGeometry(ScaleSize(8), ScaleSize(8), width - ScaleSize(16), ScaleSize(rows * RowHeight));
    if (store_.Mode == TSetupStore::ModeSaveAs) {
        ftName->setGeometry(ScaleSize(8), height - ScaleSize(83), width - ScaleSize(16), ScaleSize(21));
        setTabOrder(ftName, lbOpsaetninger);
    }
    BtnPanel->setGeometry(0, height - ScaleSize(54), width, ScaleSize(38));
}

void TSetupDialog::btnOkClick() {
    std::string name = Stored(ftName->Text().trimmed());
    // The rule applies to new names; when choosing or deleting, a stored name with other
    // characters must remain reachable.
    if (store_.Mode == TSetupStore::ModeSaveAs && !ValidName(ftName->Text().trimmed())) {
        KvInformation(
            Translate("¤0 Navnet på opsætningen må kun bestå af store og små bogstaver samt cifre"));
        SetModalResult(mrNone);
        return;
    }
    // When saving, this means an empty field stores under the selected name.
    if (name.empty()) {
        QListWidgetItem* item = lbOpsaetninger->currentItem();
        if (item == nullptr) {
            SetModalResult(mrNone);
            return;
        }
        name = Stored(item->text());
    }
    // Set before the outcome is known, so the store keeps this name even if the action below
    // fails.
    store_.Name = name;
    bool done = true;
    switch (store_.Mode) {
    case TSetupStore::ModeChoose:
        // The name is checked again because it is looked up by text, not by a reference to the
        // stored setup.
        if (store_.SetupExists(name)) {
            store_.LoadSetupText(name);
        } else {
            KvInformation(Format(Translate("¤0 Opsætning (%0:s) findes ikke"), {Cp1252ToUtf8(name)}));
            done = false;
        }
        break;
    case TSetupStore::ModeDelete:
        done = store_.RemoveSetup(name, true);
        break;
    default:
        done = store_.StoreSetup(name);
        break;
    }
    // btnOk carries mrOk, so the result is taken back to keep the dialog open for another try.
    if (!done)
        SetModalResult(mrNone);
}

} // namespace kv
