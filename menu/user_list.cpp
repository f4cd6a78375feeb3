// The user list.
#include "menu/user_list.h"

#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_list_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "menu/list_window_buttons.h"
#include "menu/lock_register.h"
#include "menu/user_database_files.h"
#include "menu/user_edit_dialog.h"
#include "menu/user_settings_database.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Lock text shared by EditUser and DeleteUser; it is translated and converted to Windows-1252
// where the lock is made.
constexpr const char* EditLockType = "¤1 Redigering";

// A new user: empty texts, level E, type E, list option, reference symbols and tool bar on,
// text size 100.
TMEBruger NewUser() {
    // The zeroed record leaves the initials empty, which is how CreateOrCopyUser sees that the
    // dialog was cancelled for a new user.
    TMEBruger user{};
    std::strcpy(user.defaultniveau, "E");
    std::strcpy(user.brugertype, "E");
    std::strcpy(user.listeoption, "J");
    user.skalering = 100;
    std::strcpy(user.normsymboler, "J");
    std::strcpy(user.toolbar, "J");
    std::strcpy(user.redig30, "J");
    return user;
}

// Strips spaces only, not tabs or other white space. Text of nothing but spaces gives an empty
// string.
std::string Trimmed(const std::string& text) {
    const auto a = text.find_first_not_of(' ');
    const auto b = text.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

} // namespace

// currentUser is held by reference, and EditUser writes to it when the signed-on user's own record
// is saved. menuDb may be null, in which case no locks are taken.
TTBrugerListe::TTBrugerListe(QWidget* owner, ODBCdbCl* menuDb, TMEBruger& currentUser)
    : TKvModalPopupDialog(owner), menuDb_(menuDb), currentUser_(currentUser) {
    setObjectName("TBrugerListe");
    setWindowTitle(QStringLiteral("Brugerliste"));
    setFixedSize(260, 250);
    SetHelpContext(587202560);
    list_ = new TKvListBox(this);
    list_->setObjectName("lbbruger");
    // The list orders its rows itself, so a row number says nothing about the order in which names
    // were added; FillUserList finds a row by its text.
    list_->setSortingEnabled(true);
    list_->SetHelpContext(1);
    list_->setGeometry(10, 28, 140, 210);
    list_->setVisible(true);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { EditUser(); });
    auto* label = new TKvLabel(this);
    label->setObjectName("KvLabel1");
    label->SetCaption(QStringLiteral("&Brugerinitialer:"));
    label->SetFocusControl(list_);
    label->setGeometry(10, 8, 140, 17);
    label->setVisible(true);
    popup_ = new TKvPopupMenu(this);
    SetPopupMenu(popup_);
    // One command with its two ways in, a button and a popup item, which share the same action.
    struct Command {
        const char* button;
        const char* caption;
        unsigned help;
        const char* item;
        const char* itemCaption;
        unsigned itemHelp;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"btnOpret", "&Opret", 2, "pmnuOpretBruger", "Opret Ny Bruger", 587202562,
         [this] { CreateOrCopyUser({}); }},
        {"btnRediger", "&Redigér", 3, "pmnuRedigerBruger", "Rediger Bruger", 587202563,
         [this] { EditUser(); }},
        {"btnKopier", "&Kopiér", 4, "pmnuKopierBruger", "Kopier Bruger", 587202564,
         [this] {
             // The test for a selection is needed here because CreateOrCopyUser takes an empty
             // source to mean a new user, not a copy.
             if (const std::string source = Selected(); !source.empty())
                 CreateOrCopyUser(source);
         }},
        {"btnSlet", "&Slet", 5, "pmnuSletBruger", "Slet Bruger", 587202565, [this] { DeleteUser(); }},
    };
    int y = 28;
    // The buttons stand at 28, 60, 92 and 124; the last ends at 149, above the 181 where the close
    // and help buttons begin.
    for (const Command& c : commands) {
        auto* button = new TKvButton(this);
        button->setObjectName(c.button);
        button->SetCaption(QString::fromUtf8(c.caption));
        button->SetHelpContext(c.help);
        button->setGeometry(165, y, 85, 25);
        button->setVisible(true);
        // Each handler keeps its own copy of run, since the commands array is gone once the
        // constructor returns.
        button->OnClick = [run = c.run](QObject*) { run(); };
        auto* item = new TKvMenuItem(QString::fromUtf8(c.itemCaption), popup_);
        item->setObjectName(c.item);
        item->SetHelpContext(c.itemHelp);
        item->OnClick = [run = c.run](QObject*) { run(); };
        popup_->addAction(item);
        y += 32;
    }
    AddCloseAndHelpButtons(*this, QRect(165, 181, 85, 25), 7, 8);
}

// Finds the button by the object name given in the constructor's table; an unknown name gives
// null.
TKvButton* TTBrugerListe::Button(const char* name) const {
    return findChild<TKvButton*>(QString::fromLatin1(name));
}

TKvMenuItem* TTBrugerListe::PopupItem(const char* name) const {
    return popup_->findChild<TKvMenuItem*>(QString::fromLatin1(name));
}

void TTBrugerListe::Activated(bool active, bool first) {
    TKvModalPopupDialog::Activated(active, first);
    if (!first)
        return;
    // The list is filled at the first activation only, with the signed-on user selected; after
    // that, creating and deleting refill it.
    FillUserList(CurrentInitials());
    if (SuiteConfig().IsPerUserMode()) {
        // Their popup items go with them: the per-user mode has one user only.
        for (const auto& [button, item] :
             {std::pair{"btnOpret", "pmnuOpretBruger"}, std::pair{"btnKopier", "pmnuKopierBruger"},
              std::pair{"btnSlet", "pmnuSletBruger"}}) {
            Button(button)->setEnabled(false);
            PopupItem(item)->setEnabled(false);
        }
    }
}

// In the same form as Selected gives, trimmed upper-case UTF-8, so the two can be compared
// directly to recognise the user's own row.
std::string TTBrugerListe::CurrentInitials() const {
    return AnsiUpperCase(Trimmed(Cp1252ToUtf8(currentUser_.initialer)));
}

// Empty when no row is current, which the commands take as nothing to do.
std::string TTBrugerListe::Selected() const {
    const QListWidgetItem* item = list_->currentItem();
    return item == nullptr ? std::string() : AnsiUpperCase(Trimmed(item->text().toStdString()));
}

// Rebuilds the list and selects the given user, ignoring case and outer spaces. In per-user mode
// the one name is listed even when its file is missing, after the error box.
void TTBrugerListe::FillUserList(const std::string& select) {
    list_->clear();
    TSuiteConfig& config = SuiteConfig();
    if (config.IsPerUserMode()) {
        const std::string name = UserDatabaseName(Utf8ToCp1252(config.GetPerUserName()));
        if (!FileExists(name))
            KvSysError(Format(Translate("¤0 Brugerfilen: \"%0:s\" findes ikke"), {name}));
        list_->AddItem(QString::fromStdString(AnsiUpperCase(config.GetPerUserName())), 0);
    } else {
        int id = 0;
        for (const std::string& initials : ListUserInitials())
            list_->AddItem(QString::fromStdString(initials), id++);
    }
    // The first row is the fallback, kept when the wanted initials are empty or not in the list.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    const QString wanted = QString::fromStdString(AnsiUpperCase(Trimmed(select)));
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text() == wanted)
            list_->setCurrentRow(i);
}

// Creating, copying and editing may load another user's file into the working settings database,
// so they end with this call to bring the signed-on user's settings back.
void TTBrugerListe::ReloadCurrentUser() {
    std::string error;
    if (!LoadUserDatabase(Utf8ToCp1252(CurrentInitials()), error))
        KvSysError(Translate("¤0 Kunne IKKE genvælge oprindelig bruger"));
}

// An empty source makes a new user from the NewUser defaults; otherwise the source's file is
// loaded and its record becomes the starting point. If that fails, no dialog opens and only the
// reload at the end remains.
void TTBrugerListe::CreateOrCopyUser(const std::string& source) {
    const std::string sourceBytes = Utf8ToCp1252(source);
    TMEBruger edited = NewUser();
    bool usable = source.empty();
    if (!usable) {
        std::string error, message;
        usable = LoadUserDatabase(sourceBytes, error) && ReadUserRecord(edited, sourceBytes, message);
        if (!message.empty())
            KvInformation(message);
    }
    if (usable) {
        TBruger_MP_Rediger dialog(this, edited, true);
        dialog.ShowModal();
        // The dialog's result is read from the record, not from ShowModal. After a cancel the
        // initials are still empty for a new user, or those read from the source for a copy, and
        // the test below then makes nothing: copying "AB" and cancelling leaves "AB", equal to the
        // source.
        const std::string newInitials = AnsiUpperCase1252(Trimmed(edited.initialer));
        if (!newInitials.empty() && newInitials != AnsiUpperCase1252(sourceBytes)) {
            std::string error;
            // The check is repeated: another menu may have made the user meanwhile.
            const bool made = !UserDatabaseExists(newInitials) &&
                              (source.empty() ? CreateUserDatabase(newInitials, error)
                                              : CopyUserDatabase(sourceBytes, newInitials, error));
            // Puts the trimmed, upper-cased initials back in the record, so the row written below
            // agrees with the file's name. At most size - 1 bytes are copied, which keeps the
            // closing zero.
            std::memset(edited.initialer, 0, sizeof edited.initialer);
            std::memcpy(edited.initialer, newInitials.data(),
                        std::min(newInitials.size(), sizeof edited.initialer - 1));
            // The order matters: the new file is loaded first, the user row and the setups' owner
            // are then changed in the working database, and the save carries both into the file.
            // The first step that fails stops the rest and leads to the message.
            if (made && LoadUserDatabase(newInitials, error) && UpdateUserRow(edited) &&
                RenameSetupsUser(newInitials, AnsiUpperCase1252(sourceBytes)) &&
                SaveUserDatabase(newInitials, error))
                FillUserList(Cp1252ToUtf8(newInitials));
            else
                KvInformation(
                    Translate("¤0 Ny brugerfil kunne IKKE oprettes, er der plads på disken, eller eksisterer "
                              "brugeren i forvejen ?"));
        }
    }
    ReloadCurrentUser();
}

// Loads the selected user, takes the lock, shows the dialog, and saves only if something changed.
void TTBrugerListe::EditUser() {
    const std::string initials = Selected();
    if (initials.empty())
        return;
    const std::string bytes = Utf8ToCp1252(initials);
    const bool own = initials == CurrentInitials();
    std::string error, message;
    TMEBruger edited{};
    // One's own settings are already the loaded ones, so the load is skipped and the record read
    // directly.
    if ((own || LoadUserDatabase(bytes, error)) && ReadUserRecord(edited, bytes, message)) {
        if (!message.empty())
            KvInformation(message);
        TSuiteConfig& config = SuiteConfig();
        // One's own record: the sign-on lock already stands for it, and must survive the edit.
        std::unique_ptr<TAdgang> lock;
        // The lock stays null for one's own record and without a menu database, so the code below
        // tests the pointer before using it.
        if (!own && menuDb_ != nullptr)
            lock = std::make_unique<TAdgang>(
                *menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()}, MenuLockModule, 'B',
                bytes, currentUser_.initialer, Utf8ToCp1252(Translate(EditLockType)), GetNowTimestamp());
        // True means that someone else holds the lock. The dialog is then not opened, and the lock
        // is not released either, as it was not obtained here.
        if (lock && lock->LaasFag()) {
            KvInformation(Translate("¤0 Brugeren kan ikke redigeres, da den er låst af en anden bruger"));
        } else {
            // The initials are not editable, because they name the settings file that the save
            // goes to.
            TBruger_MP_Rediger dialog(this, edited, false);
            dialog.ShowModal();
            if (dialog.UserChanged()) {
                if (UpdateUserRow(edited) && SaveUserDatabase(bytes, error)) {
                    // The signed-on user's record in memory follows only after the save succeeded,
                    // so it does not run ahead of the file.
                    if (own) {
                        currentUser_ = edited;
                        currentUserEdited_ = true;
                    }
                } else {
                    KvInformation(Translate("¤0 Brugerfil kunne IKKE opdateres !"));
                }
            }
            // Released after the save, so the lock covers both the dialog and the writing.
            if (lock)
                lock->SletLaas();
        }
    }
    ReloadCurrentUser();
}

// Works on the file alone and loads no other user's settings, which is why it does not end with
// ReloadCurrentUser.
void TTBrugerListe::DeleteUser() {
    const std::string initials = Selected();
    if (initials.empty())
        return;
    // Refused before a lock is made, so the signed-on user's own lock is not touched.
    if (initials == CurrentInitials()) {
        KvInformation(Translate("¤0 Den aktuelt valgte bruger kan IKKE slettes"));
        return;
    }
    const std::string bytes = Utf8ToCp1252(initials);
    TSuiteConfig& config = SuiteConfig();
    std::unique_ptr<TAdgang> lock;
    if (menuDb_ != nullptr)
        lock = std::make_unique<TAdgang>(*menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()},
                                         MenuLockModule, 'B', bytes, currentUser_.initialer,
                                         Utf8ToCp1252(Translate(EditLockType)), GetNowTimestamp());
    if (lock && lock->LaasFag()) {
        KvInformation(Translate("¤0 Brugeren kan ikke slettes, da den er låst af en anden bruger"));
        return;
    }
    // Asked with the lock already held, so it also covers the wait for the answer. Any answer but
    // yes goes straight to the release below.
    if (KvQuestion(Format(Translate("¤0 Er du SIKKER på at Brugeren %0:s skal slettes permanent?"),
                          {initials})) == mrYes) {
        // Read before the list is rebuilt. With AB, CD and EF, deleting CD selects AB again;
        // deleting AB finds no such row, and the fallback in FillUserList selects CD.
        const std::string first = list_->count() > 0 ? list_->item(0)->text().toStdString() : std::string();
        std::string error;
        if (!DeleteUserDatabase(bytes, error))
            KvInformation(error);
        // Done after a failed deletion too, so the list shows what the folder really holds.
        FillUserList(first);
    }
    if (lock)
        lock->SletLaas();
}

} // namespace kv
