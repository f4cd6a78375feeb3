// The user edit dialog.
#include "menu/user_edit_dialog.h"

#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_double_radio_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_label.h"
#include "framework/core/translate.h"
#include "menu/user_database_files.h"
#include "menu/user_settings_database.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Left edge of the entry controls. The labels start at 10 and are 150 - 14 = 136 wide, so they end
// at 146, 4 pixels short of it.
constexpr int EditX = 150;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

void Label(QWidget* parent, const char* caption, int y, QWidget* focus) {
    auto* label = new TKvLabel(parent);
    label->SetCaption(QString::fromUtf8(caption));
    label->setGeometry(10, y + 3, EditX - 14, 17);
    label->SetFocusControl(focus);
    label->setVisible(true);
}

TKvDoubleRadioButton* DoubleRadio(QWidget* parent, const char* name, const char* left, const char* right,
                                  int y, unsigned help) {
    auto* radio = new TKvDoubleRadioButton(parent);
    radio->setObjectName(name);
    radio->setGeometry(EditX, y, 170, 21);
    radio->SetLeftText(QString::fromUtf8(left));
    radio->SetRightText(QString::fromUtf8(right));
    radio->SetHelpContext(help);
    radio->Loaded();
    radio->setVisible(true);
    return radio;
}

// Clears the whole field first, so no bytes of a longer old value remain, then copies at most size
// - 1 bytes to keep the closing zero. With a size of 4, "ABCD" is stored as "ABC".
void SetText(char* field, std::size_t size, const std::string& value) {
    std::memset(field, 0, size);
    std::memcpy(field, value.data(), std::min(value.size(), size - 1));
}

// "J" for the left button; a change from the backup's letter counts.
bool StoreJN(char* field, std::size_t size, bool left, const char* backup) {
    const char* value = left ? "J" : "N";
    SetText(field, size, value);
    // A backup that held neither letter differs from both, so an empty field that becomes "N"
    // counts as a change.
    return std::strcmp(value, backup) != 0;
}

} // namespace

// Builds the controls without values: the first Activated fills them from the record, and
// btnOKClick writes them back. The record is held by reference and must outlive the dialog.
TBruger_MP_Rediger::TBruger_MP_Rediger(QWidget* owner, TMEBruger& record, bool initialsEditable)
    : TKvModalPopupDialog(owner), record_(record), initialsEditable_(initialsEditable) {
    setObjectName("Bruger_MP_Rediger");
    setWindowTitle(QStringLiteral("Redigér Bruger"));
    setFixedSize(332, 210);
    SetHelpContext(588251136);
    initials_ = new TKvFreeText(this);
    initials_->setObjectName("ftINITIALER");
    initials_->SetMaxNumberChar(3);
    initials_->setMaxLength(3);
    initials_->SetHelpContext(4);
    initials_->setGeometry(EditX, 10, 40, 21);
    initials_->setVisible(true);
    connect(initials_, &QLineEdit::textChanged, this, [this] { ftINITIALERChange(); });
    initials_->OnCanExit = [this](bool& accept, QObject*) { accept = ftINITIALERCanExit(); };
    Label(this, "Initialer:", 10, initials_);
    name_ = new TKvFreeText(this);
    name_->setObjectName("ftBRUGERNAVN");
    name_->SetMaxNumberChar(30);
    name_->setMaxLength(30);
    name_->SetHelpContext(5);
    name_->setGeometry(EditX, 36, 170, 21);
    name_->setVisible(true);
    Label(this, "Navn:", 36, name_);
    toolbar_ = DoubleRadio(this, "drbTOOLBAR", "Ja", "Nej", 62, 7);
    Label(this, "Ønsker værktøjslinie:", 62, toolbar_);
    normSymbols_ = DoubleRadio(this, "drbNORMSYMBOLER", "Ja", "Nej", 86, 8);
    Label(this, "Ønsker refsymboler:", 86, normSymbols_);
    listOption_ = DoubleRadio(this, "drbLISTEOPTION", "Alfabetisk", "Niveau", 110, 9);
    Label(this, "Liste sorteringer:", 110, listOption_);
    scaling_ = new TKvComboBox(this);
    scaling_->setObjectName("cmbSKALERING");
    // The percentage serves as the item's id too, so the record's size can be passed to SetId and
    // taken from Id without conversion.
    for (const int percent : {75, 100, 125})
        scaling_->AddItem(QString::number(percent), percent);
    scaling_->SetHelpContext(10);
    scaling_->setGeometry(EditX, 134, 60, 21);
    scaling_->setVisible(true);
    Label(this, "Tekststørrelse:", 134, scaling_);
    ok_ = new TKvButton(this);
    ok_->setObjectName("btnOK");
    ok_->SetCaption(QStringLiteral("OK"));
    ok_->SetDefault(true);
    ok_->SetHelpContext(1);
    ok_->OnClick = [this](QObject*) { btnOKClick(); };
    cancel_ = new TKvButton(this);
    cancel_->setObjectName("btnAnnuler");
    cancel_->SetCaption(QStringLiteral("Annullér"));
    cancel_->SetCancel(true);
    cancel_->SetHelpContext(2);
    cancel_->OnClick = [this](QObject*) { btnAnnulerClick(); };
    help_ = new TKvButton(this);
    help_->setObjectName("KvHelp");
    help_->SetCaption(QStringLiteral("&Hjælp"));
    help_->SetHelpContext(3);
    help_->OnClick = [this](QObject*) { ShowHelp(); };
    // Starts at 332 - 258 - 6 = 68. With a step of 86 the buttons stand at 68, 154 and 240, and
    // the last ends at 318, inside the width of 332.
    int x = 332 - 3 * 86 - 6;
    for (TKvButton* button : {ok_, cancel_, help_}) {
        button->setGeometry(x, 172, 78, 25);
        button->setVisible(true);
        x += 86;
    }
}

// Loads the record at the first activation only; a later one leaves what the user has typed and
// just sets the OK button's state again.
void TBruger_MP_Rediger::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    if (first) {
        // The record as it was before editing, against which btnOKClick decides whether anything
        // changed.
        backup_ = record_;
        initials_->SetText(Q(Cp1252ToUtf8(record_.initialer)));
        initials_->setEnabled(initialsEditable_);
        name_->SetText(Q(Cp1252ToUtf8(record_.brugernavn)));
        // Checked means the left button. Any value other than "J", an empty one included, shows as
        // the right button.
        listOption_->SetChecked(std::strcmp(record_.listeoption, "J") == 0);
        normSymbols_->SetChecked(std::strcmp(record_.normsymboler, "J") == 0);
        toolbar_->SetChecked(std::strcmp(record_.toolbar, "J") == 0);
        // A missing size is shown as 100. A size outside the three choices, such as 90, leaves the
        // box without a selection, which btnOKClick takes as a sign to keep it.
        if (record_.skalering == MissingInt)
            scaling_->SetId(100);
        else if (record_.skalering == 75 || record_.skalering == 100 || record_.skalering == 125)
            scaling_->SetId(record_.skalering);
        else
            scaling_->SetItemIndex(-1);
        (initialsEditable_ ? initials_ : name_)->setFocus();
    }
    ftINITIALERChange();
}

// OK needs some initials. Whether their characters are allowed is tested later, in
// ftINITIALERCanExit.
void TBruger_MP_Rediger::ftINITIALERChange() {
    ok_->setEnabled(!initials_->text().isEmpty());
}

// Empty initials may be left, as ftINITIALERChange keeps OK disabled for them. The test is made on
// the Windows-1252 bytes, the form in which they are stored.
bool TBruger_MP_Rediger::ftINITIALERCanExit() {
    const std::string initials = Utf8ToCp1252(initials_->text().toStdString());
    if (initials.empty() || ValidUserInitials(initials))
        return true;
    KvError(Translate("¤0 Bruger initialier skal bestå af alfanumeriske tegn, dvs. a-Å eller 0-9."));
    return false;
}

// Checks the initials first and then moves the controls' values into the record. A refusal returns
// before the record is touched, with the focus back on the initials.
void TBruger_MP_Rediger::btnOKClick() {
    const std::string initials = Utf8ToCp1252(initials_->text().toStdString());
    // Skipped for an existing user, whose own settings file would otherwise make the initials
    // count as taken.
    if (initialsEditable_ && !initials.empty()) {
        // The initials name a file: they are checked here too, not only when the focus leaves.
        if (!ftINITIALERCanExit()) {
            SetModalResult(mrNone);
            initials_->setFocus();
            return;
        }
        if (UserDatabaseExists(initials)) {
            KvError(Format(Translate("¤0 Brugeren med initialer %0:s er allerede oprettet"),
                           {initials_->text().toStdString()}));
            SetModalResult(mrNone);
            initials_->setFocus();
            return;
        }
    }
    userChanged_ = false;
    SetModalResult(mrOk);
    // Compares the text as it would be stored, cut to size - 1 bytes, so input that differs only
    // beyond the field's end is no change. An unchanged field is not rewritten.
    const auto text = [this](char* field, std::size_t size, const char* backup, const QString& value) {
        const std::string bytes = Utf8ToCp1252(value.toStdString());
        if (bytes.substr(0, size - 1) == backup)
            return;
        SetText(field, size, bytes);
        userChanged_ = true;
    };
    text(record_.initialer, sizeof record_.initialer, backup_.initialer, initials_->text());
    text(record_.brugernavn, sizeof record_.brugernavn, backup_.brugernavn, name_->text());
    SetText(record_.brugertype, sizeof record_.brugertype, "E");
    // The type is set to "E" whatever it was, and a record that had another type counts as changed
    // even if the user altered nothing.
    userChanged_ = std::strcmp(backup_.brugertype, "E") != 0 || userChanged_;
    // StoreJN must stand to the left of ||. With userChanged_ first, an earlier change would
    // short-circuit the expression and the letter would not be stored. The same holds for the two
    // fields below.
    userChanged_ = StoreJN(record_.listeoption, sizeof record_.listeoption, listOption_->Checked(),
                           backup_.listeoption) ||
                   userChanged_;
    userChanged_ = StoreJN(record_.normsymboler, sizeof record_.normsymboler, normSymbols_->Checked(),
                           backup_.normsymboler) ||
                   userChanged_;
    userChanged_ = StoreJN(record_.toolbar, sizeof record_.toolbar, toolbar_->Checked(), backup_.toolbar) ||
                   userChanged_;
    // No item chosen (a stored size other than 75, 100, 125) keeps the stored size.
    if (scaling_->ItemIndex() >= 0 && scaling_->Text() != QString::number(backup_.skalering)) {
        record_.skalering = scaling_->Id();
        userChanged_ = true;
    }
    // Set only along with a real change; OK on an untouched record leaves this field as it was.
    if (userChanged_)
        SetText(record_.redig30, sizeof record_.redig30, "J");
}

// The edits live in the controls until OK, so the caller's record still holds what it came with.
// CreateOrCopyUser relies on this to recognise a cancelled dialog by the initials.
void TBruger_MP_Rediger::btnAnnulerClick() {
    SetModalResult(mrIgnore);
    userChanged_ = false;
}

} // namespace kv
