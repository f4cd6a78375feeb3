// The start dialog: its controls, the sign-on of another user, the level and member choice, and
// the administration dialogs under their locks.
#include "menu/start_popup.h"

#include <QMenu>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/hourglass.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/scaling.h"
#include "framework/controls/trace_hook.h"
#include "framework/core/member_lookups.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "menu/admin_dialogs.h"
#include "menu/kv_menu.h"
#include "menu/lock_register.h"
#include "menu/member_selection.h"
#include "menu/module_manager.h"
#include "menu/user_settings_database.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/win_path.h"

namespace kv {

namespace {

constexpr unsigned FormHelpContext = 536870912;
// The sort key of a member without a name: after every name.
const std::string NamelessKey = "\xC3\xBF";

// Texts inside the dialog are UTF-8 strings. Q and S convert at the controls, while Field and
// SetField convert at the records, whose bytes are in code page 1252.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string S(const QString& text) {
    return text.toStdString();
}

std::string Trim(const std::string& text) {
    // Only spaces are cut, not tabs. A text of nothing but spaces is answered here, since substr
    // from npos would throw. For "  7 " the first and last positions are both 2, which leaves "7".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A text field of a record: the bytes up to its terminator, as UTF-8.
template <std::size_t N> std::string Field(const char (&field)[N]) {
    // strnlen stops at the array's size, so a field filled to its last byte is not read beyond its
    // end.
    return Cp1252ToUtf8(std::string(field, strnlen(field, N)));
}

template <std::size_t N> void SetField(char (&field)[N], const std::string& utf8) {
    // Converted before it is cut: in code page 1252 a character is one byte, so the limit of N - 1
    // bytes cannot split one. Clearing the whole field first leaves a terminator and no remains of
    // a longer value.
    const std::string bytes = Utf8ToCp1252(utf8);
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), N - 1));
}

// Texts that differ only in case count as equal, so the member lists use a stable sort to keep
// such rows in buffer order.
bool UpperLess(const std::string& a, const std::string& b) {
    return AnsiUpperCase(a) < AnsiUpperCase(b);
}

// Returns the control with its own type, so that a call can go on with SetCaption or be stored in
// a member. A help number of 0 means that none is set.
template <class T> T* Place(T* control, const char* name, int x, int y, int w, int h, unsigned help = 0) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(x, y, w, h);
    if (help != 0)
        control->SetHelpContext(help);
    control->setVisible(true);
    return control;
}

} // namespace

std::string NumberPart(const std::string& itemText) {
    // Member items are built as number, tab, name: "123\tJens" gives "123". A text without a tab,
    // such as that of an empty choice, gives an empty string, which the callers take as no member.
    const std::size_t tab = itemText.find('\t');
    return tab == std::string::npos ? std::string() : itemText.substr(0, tab);
}

// The dialog works on callerData_, while snapshot_ keeps the values it was opened with;
// btnLukClick compares the two. Only the last two digits of the focus request count, so 203 is
// handled as 3.
TStart_Popup::TStart_Popup(TKvMenu& menu, int focusRequest, TPopupData& popupData)
    : TKvModalPopupDialog(&menu), menu_(menu), focusRequest_(focusRequest % 100), callerData_(popupData),
      snapshot_(popupData) {
    BuildForm();
    memberBuffer_ = std::make_unique<TDBBuffer>(menu.MenuDbVar(), MENUDB_MEDLEM, "Medlemmer", 100,
                                                menu.MenuDb()->Layer());
    // Rows can be read only from an open database. The member combos later refer to this buffer by
    // row number.
    if (*menu.MenuDbVar() != nullptr)
        memberBuffer_->ReadODBC("", 100);
}

TStart_Popup::~TStart_Popup() {
    // Closing is the last loss of activation: what is left goes back to the user's file.
    try {
        // A destructor must not let an exception out, since that would end the program, so a
        // failed last save is swallowed here.
        StoreUserDatabase();
    } catch (...) {
    }
    const int scaling = callerData_.User.skalering;
    // The user's scaling is applied on the way out, and only from 50 to 150 inclusive; any other
    // value, such as 0, leaves the current scaling alone.
    if (callerData_.IsSignedOn() && scaling >= 50 && scaling <= 150)
        SetScalePercent(scaling);
}

void TStart_Popup::BuildForm() {
    setObjectName("Start_Popup");
    setWindowTitle(QStringLiteral("Administration"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetHelpContext(FormHelpContext);

    mmnuAdministation = new TKvMainMenu(this);
    mmnuAdministation->setObjectName("mmnuAdministation");
    QMenu* help = mmnuAdministation->addMenu(QStringLiteral("Hjælp"));
    help->setObjectName("pmnuHjaelp");
    for (const char* caption : {"Indhold", "Søg efter hjælp om...", "Om MENU..."})
        help->addAction(new TKvMenuItem(QString::fromUtf8(caption), help));
    SetMenu(mmnuAdministation);
    // All controls below are placed relative to the height of the menu bar, so they move down
    // together when the bar is taller.
    const int top = mmnuAdministation->sizeHint().height();
    mmnuAdministation->setGeometry(0, 0, 490, top);

    Place(new TKvLabel(this), "lblBruger", 8, top + 12, 100, 17)->SetCaption(QStringLiteral("Bruger:"));
    cmbBruger = Place(new TKvComboBox(this), "cmbBruger", 128, top + 8, 64, 21, 1);
    cmbBruger->SetStyle(csDropDownList);
    cmbBruger->OnChange = [this](QObject*) { cmbBrugerChange(); };
    ftBrugernavn = Place(new TKvFreeText(this), "ftBrugernavn", 200, top + 8, 282, 21, 1);
    ftBrugernavn->SetMaxNumberChar(30);
    // Display only: the name is filled in by ShowUserSettings and cannot be typed over here.
    ftBrugernavn->setEnabled(false);

    Place(new TKvLabel(this), "lblDerArbejdesPaa", 8, top + 44, 200, 17)
        ->SetCaption(QStringLiteral("Benyt systemet på:"));
    rbMedlemsniveau = Place(new TKvRadioButton(this), "rbMedlemsniveau", 16, top + 66, 160, 17, 3);
    rbMedlemsniveau->SetCaption(QStringLiteral("Medlems-niveau, medlem:"));
    rbMedlemsniveau->OnChange = [this](QObject*) { rbMedlemsniveauChange(); };
    cmbMedlem = Place(new TKvComboBox(this), "cmbMedlem", 180, top + 64, 302, 21, 2);
    cmbMedlem->SetStyle(csDropDownList);
    cmbMedlem->OnChange = [this](QObject*) { cmbMedlemChange(); };
    cmbMedlemsnavn = Place(new TKvComboBox(this), "cmbMedlemsnavn", 180, top + 90, 302, 21);
    cmbMedlemsnavn->SetStyle(csDropDownList);
    cmbMedlemsnavn->OnChange = [this](QObject*) { cmbMedlemsnavnChange(); };
    rbVejlederniveau = Place(new TKvRadioButton(this), "rbVejlederniveau", 16, top + 120, 160, 17, 4);
    rbVejlederniveau->SetCaption(QStringLiteral("Vejleder-niveau"));
    rbVejlederniveau->OnChange = [this](QObject*) { rbVejlederniveauChange(); };
    rbLandsniveau = Place(new TKvRadioButton(this), "rbLandsniveau", 16, top + 142, 160, 17, 5);
    rbLandsniveau->SetCaption(QStringLiteral("Lands-niveau"));
    rbLandsniveau->OnChange = [this](QObject*) { rbLandsniveauChange(); };
    btnadgang = Place(new TKvButton(this), "btnadgang", 372, top + 136, 110, 25, 16);
    btnadgang->SetCaption(QStringLiteral("&Adgangskontrol"));
    btnadgang->OnClick = [this](QObject*) { btnadgangClick(); };

    Place(new TKvLabel(this), "lblRediger", 8, top + 172, 120, 17)->SetCaption(QStringLiteral("Redigering:"));
    auto* grpRediger = Place(new TKvGroupPanel(this), "grpRediger", 8, top + 190, 232, 44);
    // The group panel is the parent, so these coordinates count from the panel's corner and not
    // from the dialog's.
    btnBruger = Place(new TKvButton(grpRediger), "btnBruger", 8, 10, 104, 25, 6);
    btnBruger->SetCaption(QStringLiteral("&Brugere..."));
    btnBruger->OnClick = [this](QObject*) { btnBrugerClick(); };
    btnMedlem = Place(new TKvButton(grpRediger), "btnMedlem", 120, 10, 104, 25, 7);
    btnMedlem->SetCaption(QStringLiteral("&Medlemmer..."));
    btnMedlem->OnClick = [this](QObject*) { btnMedlemClick(); };

    Place(new TKvLabel(this), "lblSikkerhed", 250, top + 172, 160, 17)
        ->SetCaption(QStringLiteral("Sikkerhedskopiering:"));
    auto* grpSikkerhed = Place(new TKvGroupPanel(this), "grpSikkerhed", 250, top + 190, 232, 44);
    btnIndlaes = Place(new TKvButton(grpSikkerhed), "btnIndlaes", 8, 10, 104, 25, 8);
    btnIndlaes->SetCaption(QStringLiteral("&Indlæsning..."));
    btnIndlaes->OnClick = [this](QObject*) { btnIndlaesClick(); };
    btnUdlaes = Place(new TKvButton(grpSikkerhed), "btnUdlaes", 120, 10, 104, 25, 9);
    btnUdlaes->SetCaption(QStringLiteral("&Udlæsning..."));
    btnUdlaes->OnClick = [this](QObject*) { btnUdlaesClick(); };

    chbLogin = Place(new TKvCheckBox(this), "chbLogin", 8, top + 246, 330, 17, 12);
    chbLogin->SetCaption(QStringLiteral("Undertryk dette billede ved programstart"));
    // The box says "suppress" while the setting says "show", hence the negation here and in
    // ShowUserSettings. The loading_ test keeps a box that is only being filled in from writing
    // the setting back.
    chbLogin->OnChange = [this](QObject*) {
        if (!loading_)
            SuiteConfig().SetVisLogin(!chbLogin->Checked());
    };
    chbHovedmenu = Place(new TKvCheckBox(this), "chbHovedmenu", 8, top + 268, 330, 17, 13);
    chbHovedmenu->SetCaption(QStringLiteral("Undertryk hovedmenu  ved programstart"));
    chbHovedmenu->OnChange = [this](QObject*) {
        if (!loading_)
            SuiteConfig().SetVisMenu(!chbHovedmenu->Checked());
    };

    btnLuk = Place(new TKvButton(this), "btnLuk", 304, top + 292, 86, 25, 14);
    btnLuk->SetCaption(QStringLiteral("&Luk"));
    // Default and cancel button in one: no button of the dialog discards edits, because the
    // handlers put them into callerData_ at once.
    btnLuk->SetDefault(true);
    btnLuk->SetCancel(true);
    btnLuk->OnClick = [this](QObject*) { btnLukClick(); };
    KvHelp = Place(new TKvButton(this), "KvHelp", 396, top + 292, 86, 25, 15);
    KvHelp->SetCaption(QStringLiteral("&Hjælp"));
    KvHelp->OnClick = [this](QObject*) { ShowHelp(); };

    setFixedSize(490, top + 324);
    SetActiveControl(cmbBruger);
}

const TAdminDialogs& TStart_Popup::Dialogs() const {
    // The entries are functions that may be empty, so each click handler tests its entry before
    // calling it.
    return menu_.AdminDialogs();
}

void TStart_Popup::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    // While loading_ is set, SaveUserRecord returns without writing; from here on changes by the
    // user are stored.
    loading_ = false;
    // Every activation rebuilds the lists, and every loss of activation writes unsaved settings
    // back. The lists come before the first-time part because ShowUserSettings looks up the
    // default member in the filled combo.
    if (active) {
        FillUserCombo();
        FillMemberCombos();
    } else {
        StoreUserDatabase();
    }
    if (first) {
        if (callerData_.IsSignedOn())
            ShowUserSettings();
        else
            EnableLevelControls(false);
        QWidget* target = focusRequest_ == sfUser     ? static_cast<QWidget*>(cmbBruger)
                          : focusRequest_ == sfLevel  ? static_cast<QWidget*>(rbMedlemsniveau)
                          : focusRequest_ == sfMember ? static_cast<QWidget*>(cmbMedlem)
                                                      : nullptr;
        // A request for a control that is disabled, for example the member combo when the level is
        // another, is dropped without a message.
        if (target != nullptr && target->isEnabled()) {
            SetActiveControl(target);
            // The list is opened through the event queue, so that it drops down only after this
            // activation has been dealt with.
            if (auto* combo = qobject_cast<TKvComboBox*>(target))
                QMetaObject::invokeMethod(
                    combo, [combo] { combo->showPopup(); }, Qt::QueuedConnection);
        }
        EnableButtons(callerData_.IsSignedOn());
        const bool log = SuiteConfig().GetLogLevel() > 1;
        if (log)
            Trace("TStart_Popup.KvActivate før SetForegroundWindow " + std::to_string(winId()));
        raise();
        activateWindow();
        if (log)
            Trace("TStart_Popup.KvActivate efter SetForegroundWindow");
    }
    userDirty_ = false;
}

void TStart_Popup::FillUserCombo() {
    TSuiteConfig& config = SuiteConfig();
    cmbBruger->clear();
    // In per-user mode the configuration fixes the user: the combo gets that one name and is
    // disabled, and the folder is not searched.
    if (config.IsPerUserMode()) {
        const std::string name = config.GetPerUserName();
        const std::string file = UserDatabaseName(Utf8ToCp1252(name));
        if (!FileExists(file))
            KvSysError(Format(Translate("¤0 Brugerfilen: \"%0:s\" findes ikke"), {file}));
        cmbBruger->setEnabled(false);
        cmbBruger->AddItem(Q(AnsiUpperCase(name)), 0);
        cmbBruger->SetItemIndex(0);
        SetField(callerData_.User.initialer, AnsiUpperCase(name)); // at most 3 characters
        return;
    }
    std::vector<std::string> initials;
    std::error_code ec;
    const std::filesystem::path folder = ResolvePath(config.GetBrugerDir());
    // With the error code a folder that cannot be opened gives no entries instead of an exception,
    // and the combo stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Nine is the length of "brug_" and ".mdb" together. The length is tested before the
        // substr calls because a name shorter than four characters would make size() - 4 wrap
        // around and substr throw.
        if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec) || name.size() < 9 ||
            !AnsiSameText(name.substr(0, 5), "brug_") || !AnsiSameText(name.substr(name.size() - 4), ".mdb"))
            continue;
        if (std::string user = AnsiUpperCase(InitialsFromUserFileName(name)); !user.empty())
            initials.push_back(user);
    }
    std::sort(initials.begin(), initials.end(), UpperLess);
    // On a file system that tells case apart, two files can yield the same upper-cased initials.
    // unique removes only neighbours, so the list has to be sorted first.
    initials.erase(std::unique(initials.begin(), initials.end()), initials.end());
    const std::string current = Field(callerData_.User.initialer);
    // Stays -1, no selection, when nobody is signed on or the current user has no file in the
    // folder.
    int selected = -1;
    for (std::size_t i = 0; i < initials.size(); ++i) {
        cmbBruger->AddItem(Q(initials[i]), static_cast<int>(i));
        if (!current.empty() && AnsiSameText(initials[i], current))
            selected = static_cast<int>(i);
    }
    cmbBruger->SetItemIndex(selected);
}

void TStart_Popup::FillMemberCombos() {
    // The selection belongs to the user, so this method has to run again after another user has
    // signed on. When a selection is in force, members outside it are left out of both combos.
    const bool filtering = LoadMemberSelection(Field(callerData_.User.initialer));
    cmbMedlem->clear();
    cmbMedlemsnavn->clear();
    struct Entry {
        std::string text;
        int row;
    };
    std::vector<Entry> numbers, names;
    const int count = memberBuffer_->RecCount();
    // Buffer rows count from 1. The row number becomes the item's id in both combos and is what
    // TakeMemberRow expects.
    for (int i = 1; i <= count; ++i) {
        TRec_MENUDB_MEDLEM row{};
        memberBuffer_->GetRec(&row, i);
        const std::string number = Field(row.MED_MEDLEMNUMMER);
        if (filtering && MemberSelection().IndexOf(number) < 0)
            continue;
        const std::string name = Field(row.MED_NAVN);
        // This text is both sort key and item text, so numbers are ordered as text: "10" comes
        // before "9".
        numbers.push_back({AnsiUpperCase(number) + "\t" + name, i});
        names.push_back({name.empty() ? NamelessKey : name, i});
    }
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const Entry& a, const Entry& b) { return UpperLess(a.text, b.text); });
    for (const Entry& e : numbers)
        cmbMedlem->AddItem(Q(e.text), e.row);
    // Must come before the last line of the method, which copies the chosen id from this combo to
    // the name combo.
    SelectDefaultMember();
    std::stable_sort(names.begin(), names.end(),
                     [](const Entry& a, const Entry& b) { return UpperLess(a.text, b.text); });
    for (const Entry& e : names) {
        TRec_MENUDB_MEDLEM row{};
        // The row is read again because the entry holds only the sort key, which for a nameless
        // member is not a name to show. The item reads "123\t*Jens", or "123\t* " without a name.
        memberBuffer_->GetRec(&row, e.row);
        const std::string name = Field(row.MED_NAVN);
        cmbMedlemsnavn->AddItem(
            Q(AnsiUpperCase(Field(row.MED_MEDLEMNUMMER)) + "\t" + (name.empty() ? "* " : "*" + name)), e.row);
    }
    // Matched by row id and not by position, since the two combos list the same rows in different
    // orders.
    cmbMedlemsnavn->SetId(cmbMedlem->Id());
}

int TStart_Popup::FindMemberItem(const std::string& memberNo) const {
    // Upper-cased because the items are, and compared with the whole number: " a12 " becomes "A12"
    // and matches "A12\tJens" but not "A123\tJens". An empty number gives -1, as does one that is
    // not listed.
    const std::string wanted = AnsiUpperCase(Trim(memberNo));
    if (wanted.empty())
        return -1;
    for (int i = 0; i < cmbMedlem->count(); ++i)
        if (NumberPart(S(cmbMedlem->itemText(i))) == wanted)
            return i;
    return -1;
}

void TStart_Popup::SelectDefaultMember() {
    // A default member who is not in the list clears the choice, whereas ShowUserSettings keeps
    // the present one in that case.
    cmbMedlem->SetItemIndex(FindMemberItem(Field(callerData_.User.defaultmedlem)));
}

void TStart_Popup::ShowUserSettings() {
    if (!callerData_.IsSignedOn()) {
        EnableLevelControls(false);
        userDirty_ = false;
        return;
    }
    TSuiteConfig& config = SuiteConfig();
    // Setting the buttons and boxes runs their change handlers; the flag stops these from saving
    // what was just loaded.
    loading_ = true;
    // Only the first character decides. Any other value than L, V or E leaves the level buttons as
    // they are.
    switch (callerData_.User.defaultniveau[0]) {
    case 'L':
        rbLandsniveau->SetChecked(true);
        break;
    case 'V':
        rbVejlederniveau->SetChecked(true);
        break;
    case 'E':
        rbMedlemsniveau->SetChecked(true);
        break;
    default:
        break;
    }
    ftBrugernavn->setText(Q(Field(callerData_.User.brugernavn)));
    chbLogin->SetChecked(!config.GetVisLogin());
    chbHovedmenu->SetChecked(!config.GetVisMenu());
    loading_ = false;
    const int item = FindMemberItem(Field(callerData_.User.defaultmedlem));
    if (item >= 0) {
        cmbMedlem->SetItemIndex(item);
        cmbMedlemsnavn->SetId(cmbMedlem->Id());
    }
    // Comes after the level buttons have been set, because the member combo is enabled according
    // to rbMedlemsniveau.
    EnableLevelControls(true);
    userDirty_ = false;
}

void TStart_Popup::EnableLevelControls(bool signedOn) {
    std::error_code ec;
    // The level is offered only when a file or folder qv_ap exists in the configuration directory.
    // With the error code a failed look-up counts as absent and does not throw.
    rbLandsniveau->setVisible(
        signedOn && std::filesystem::exists(ResolvePath(SuiteConfig().GetConfigDir() + "qv_ap"), ec));
    for (QWidget* control :
         std::initializer_list<QWidget*>{rbVejlederniveau, rbMedlemsniveau, chbLogin, chbHovedmenu})
        control->setEnabled(signedOn);
    cmbMedlem->setEnabled(signedOn && rbMedlemsniveau->Checked());
    cmbMedlemsnavn->setEnabled(true);
}

// A door opens only for a signed-on user who came without a focus request, and only once the
// administration code has filled it in.
void TStart_Popup::EnableButtons(bool signedOn) {
    TSuiteConfig& config = SuiteConfig();
    const bool allowed = signedOn && focusRequest_ == sfNone;
    const TAdminDialogs& dialogs = Dialogs();
    btnBruger->setEnabled(allowed && dialogs.userList != nullptr);
    btnMedlem->setEnabled(allowed && dialogs.memberList != nullptr);
    // Restore and backup are also closed on a workstation of a central installation.
    btnIndlaes->setEnabled(allowed && !config.IsNodeway() && dialogs.restore != nullptr);
    btnUdlaes->setEnabled(allowed && !config.IsNodeway() && dialogs.backup != nullptr);
    btnadgang->setVisible(config.IsFlerbruger());
    // Does not use allowed: this button depends on multi-user mode and on its dialog, not on a
    // signed-on user or the focus request.
    btnadgang->setEnabled(config.IsFlerbruger() && dialogs.lockList != nullptr);
}

// First of two steps in saving: the record goes into the user's row at once, and userDirty_ notes
// that the user's file is behind until StoreUserDatabase has run.
void TStart_Popup::SaveUserRecord() {
    if (loading_)
        return;
    userDirty_ = true;
    if (!UpdateUserRow(callerData_.User))
        KvError(Translate("¤0 Databasefejl ved opdatering af bruger"));
}

void TStart_Popup::StoreUserDatabase() {
    // Costs nothing when no change is pending, so the handlers call it freely before they open a
    // dialog or change user. After a failed save the flag stays set here, so a later call can try
    // again.
    if (!userDirty_)
        return;
    std::string error;
    if (SaveUserDatabase(callerData_.User.initialer, error))
        userDirty_ = false;
    else
        KvError(Translate("¤0 Fejl ved lagring af ændringer i brugerfil"));
}

void TStart_Popup::cmbBrugerChange() {
    const std::string chosen = S(cmbBruger->Text());
    const std::string current = Field(callerData_.User.initialer);
    if (chosen.empty()) {
        FillUserCombo();
        return;
    }
    // Choosing the present user again is ignored; going on would try to lock a user this menu
    // already holds.
    if (Trim(chosen) == Trim(current))
        return;
    // The old user's changes must be in the file before ReadUserRecord brings the new user's data
    // into the working database.
    StoreUserDatabase();
    THourglass hourglass;
    // The new user is locked while the old lock is still held, and the old one is released only
    // after the new record has been read. Whatever fails in between, the old user is still locked.
    if (!menu_.LockUser(chosen)) {
        FillUserCombo(); // back to the current user; the main window asks about the lock
        return;
    }
    TMEBruger user;
    std::string message;
    if (!ReadUserRecord(user, Utf8ToCp1252(chosen), message)) {
        // The new user is not signed on after all: the old one keeps the working database.
        menu_.UnlockUser(chosen);
        if (!current.empty()) {
            std::string error;
            LoadUserDatabase(Utf8ToCp1252(current), error);
        }
        if (!message.empty())
            KvError(message);
        FillUserCombo();
        return;
    }
    // A message can come with a successful read as well; it is then shown as information and the
    // sign-on goes on.
    if (!message.empty())
        KvInformation(message);
    if (!current.empty())
        menu_.UnlockUser(current);
    callerData_.User = user;
    // The member record follows the new user's default member, so that callerData_ never pairs
    // this user with the previous user's member.
    ReadMemberRecord(*menu_.MenuDb(), callerData_.Member, Field(user.defaultmedlem));
    SuiteConfig().SetLastUser(Field(user.initialer));
    ShowUserSettings();
    EnableButtons(true);
    // Last, because the member filter is read for the initials now in callerData_. It also sets
    // the member choice anew, as the combo ShowUserSettings searched was still filled for the
    // previous user.
    FillMemberCombos();
}

// The member of the chosen item's row: the combo's text is upper-cased, the row is not.
bool TStart_Popup::TakeMemberRow(int row) {
    // Rows run from 1 to RecCount; an id outside that range, as when no item is chosen, changes
    // nothing and gives false.
    if (row < 1 || row > memberBuffer_->RecCount())
        return false;
    TRec_MENUDB_MEDLEM rec{};
    memberBuffer_->GetRec(&rec, row);
    // A byte copy: it relies on Member having the layout of the row record and being at least as
    // large, so a change to one has to follow in the other.
    std::memcpy(static_cast<void*>(&callerData_.Member), &rec, sizeof rec);
    // Copies as many bytes as defaultmedlem holds, so the row's number field must not be the
    // narrower of the two. The bytes keep the case they have in the row.
    std::memcpy(callerData_.User.defaultmedlem, rec.MED_MEDLEMNUMMER, sizeof callerData_.User.defaultmedlem);
    SaveUserRecord();
    return true;
}

void TStart_Popup::cmbMedlemChange() {
    const std::string number = NumberPart(S(cmbMedlem->Text()));
    // Stops when the number is already the user's default, so that choosing the same item again
    // does not write the user row.
    if (number.empty() || number == Trim(Field(callerData_.User.defaultmedlem)))
        return;
    THourglass hourglass;
    // The name combo follows only when the row was taken, so both combos keep showing the same
    // member.
    if (TakeMemberRow(cmbMedlem->Id()))
        cmbMedlemsnavn->SetId(cmbMedlem->Id());
}

void TStart_Popup::cmbMedlemsnavnChange() {
    // The choice by name is carried over to the number combo by row id and then handled there, so
    // both ways of choosing store the member through the same code.
    cmbMedlem->SetId(cmbMedlemsnavn->Id());
    cmbMedlemChange();
}

void TStart_Popup::rbMedlemsniveauChange() {
    // Runs also when the button is switched off and while settings are loaded, so the combo always
    // follows the level; only a choice by the user is saved.
    cmbMedlem->setEnabled(rbMedlemsniveau->Checked());
    if (rbMedlemsniveau->Checked() && !loading_) {
        SetField(callerData_.User.defaultniveau, "E");
        SaveUserRecord();
    }
}

void TStart_Popup::rbVejlederniveauChange() {
    // The button being switched off must not save, or it could overwrite the level just chosen;
    // hence the test for Checked.
    if (rbVejlederniveau->Checked() && !loading_) {
        SetField(callerData_.User.defaultniveau, "V");
        SaveUserRecord();
    }
}

void TStart_Popup::rbLandsniveauChange() {
    if (rbLandsniveau->Checked() && !loading_) {
        // The letter stored here is the one ShowUserSettings reads back when it sets the level
        // buttons.
        SetField(callerData_.User.defaultniveau, "L");
        SaveUserRecord();
    }
}

void TStart_Popup::btnBrugerClick() {
    if (!Dialogs().userList)
        return;
    StoreUserDatabase();
    // The dialog gets a copy, so a dialog that returns false leaves the signed-on user's record as
    // it was.
    TMEBruger exchange = callerData_.User;
    if (Dialogs().userList(*this, exchange)) {
        callerData_.User = exchange;
        ShowUserSettings();
    }
    // Filled again whatever the dialog returned, since user files may have been added or removed
    // in it.
    FillUserCombo();
}

void TStart_Popup::btnMedlemClick() {
    if (!Dialogs().memberList)
        return;
    StoreUserDatabase();
    TMEMedlem exchange = callerData_.Member;
    std::string chosen;
    if (Dialogs().memberList(*this, exchange, chosen))
        callerData_.Member = exchange;
    FillMemberCombos();
    cmbMedlem->SetItemIndex(FindMemberItem(chosen));
    // The member chosen last in the list becomes the current one, also when only its case differs.
    const std::string number = NumberPart(S(cmbMedlem->Text()));
    // Goes straight to TakeMemberRow: cmbMedlemChange would stop at a number that is already the
    // default, and the member record would not be fetched again.
    if (!number.empty() && TakeMemberRow(cmbMedlem->Id()))
        cmbMedlemsnavn->SetId(cmbMedlem->Id());
}

std::unique_ptr<TAdgang> TStart_Popup::MenuLock(char subject, const char* type) const {
    // Only builds the lock object, which the caller owns; the lock itself is taken by LaasDatabase
    // or LaasFag and given back by SletLaas. The type text is converted to code page 1252, and the
    // initials are already in it.
    return std::make_unique<TAdgang>(*menu_.MenuDb(), menu_.LockMode(), MenuLockModule, subject, "",
                                     std::string(callerData_.User.initialer), Utf8ToCp1252(Translate(type)),
                                     GetNowTimestamp());
}

void TStart_Popup::RunUnderDatabaseLock(const char* type, const char* refusedText,
                                        const std::function<void()>& dialog) {
    // Pending settings are written before the lock and the dialog, so that a backup includes them.
    StoreUserDatabase();
    std::unique_ptr<TAdgang> lock = MenuLock('D', type);
    // True means refused: another user holds a lock. The dialog is then not opened and there is
    // nothing to release.
    if (lock->LaasDatabase()) {
        KvInformation(Translate(refusedText));
        return;
    }
    dialog();
    lock->SletLaas();
}

// A running module holds the base's files open: it writes them back when it closes, over whatever
// a restore put there, and a backup could copy one halfway through a write. Without multi-user
// mode no lock tells of it. refusal names the module as %0:s.
bool TStart_Popup::RefusedWhileAModuleRuns(const char* refusal) const {
    // Without a module manager, or with no module running, the answer is false and the caller goes
    // on.
    const TModuleManager* manager = menu_.ModuleManager();
    const TModule* running = manager != nullptr ? manager->RunningModule() : nullptr;
    if (running == nullptr)
        return false;
    KvInformation(Format(Translate(refusal), {running->Name()}));
    return true;
}

void TStart_Popup::btnIndlaesClick() {
    if (!Dialogs().restore)
        return;
    // Becomes true only when the lock was granted, no module was running and the dialog reported a
    // restore. In all other cases the menu carries on as before.
    bool restored = false;
    RunUnderDatabaseLock(
        "¤1 Sikkerhedskopi ind",
        "¤0 Indlæsning af Sikkerhedskopi kan ikke foretages, da en bruger har låsninger i databasen", [&] {
            if (!RefusedWhileAModuleRuns(
                    "¤0 Sikkerhedskopien kan ikke indlæses, mens %0:s kører. Afslut %0:s først."))
                restored = Dialogs().restore(*this);
        });
    if (!restored)
        return;
    // The user and member records held here are those from before the restore: written back
    // they would overwrite the restored ones, so the menu ends without storing anything.
    userDirty_ = false;
    // With userDirty_ cleared, the StoreUserDatabase calls on deactivation and in the destructor
    // return at once, so nothing reaches the restored files while the dialog closes.
    endRequested_ = true;
    SetModalResult(mrAbort);
}

void TStart_Popup::btnUdlaesClick() {
    if (!Dialogs().backup)
        return;
    // The dialog's result is not needed: a backup does not replace the records held here, so this
    // dialog stays open, unlike after a restore.
    RunUnderDatabaseLock("¤1 Sikkerhedskopi ud",
                         "¤0 Sikkerhedskopi kan ikke foretages, da en bruger har låsninger i databasen", [&] {
                             if (!RefusedWhileAModuleRuns("¤0 Sikkerhedskopi kan ikke foretages, mens %0:s "
                                                          "kører. Afslut %0:s først."))
                                 Dialogs().backup(*this);
                         });
}

void TStart_Popup::btnadgangClick() {
    if (!Dialogs().lockList)
        return;
    StoreUserDatabase();
    std::unique_ptr<TAdgang> lock = MenuLock('A', "¤1 Redigering");
    // True again means that another user holds the lock. Unlike the database lock it can be
    // broken: only an explicit yes leads to ForcerLaas, and any other answer leaves without
    // opening the dialog.
    if (lock->LaasFag()) {
        if (KvQuestion(
                Translate("¤0 Adgangskontrollen er låst af en anden bruger, Ønsker du at bryde låsen og "
                          "redigere samtidig ?")) != mrYes)
            return;
        lock->ForcerLaas();
    }
    Dialogs().lockList(*this);
    lock->SletLaas();
}

void TStart_Popup::btnLukClick() {
    StoreUserDatabase();
    // Without complete user and member data the menu cannot go on, so closing ends it through the
    // same flag and result as after a restore.
    if (!callerData_.IsComplete()) {
        endRequested_ = true;
        SetModalResult(mrAbort);
        return;
    }
    // Compared by value with the state at opening, so a user who picks another member and then the
    // first one again leaves with StartUnchanged.
    SetModalResult(callerData_.SameAs(snapshot_) ? StartUnchanged : StartChanged);
    menu_.SetKvRotelMenu();
}

} // namespace kv
