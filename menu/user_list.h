// The user list: the users by their initials, created from the template or another user, edited
// and deleted. Another user's file is worked on in the working settings database, which holds the
// current user's file again before any operation returns.
#pragma once

#include <string>

#include "framework/core/me_records.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class ODBCdbCl;
class TKvButton;
class TKvListBox;
class TKvMenuItem;
class TKvPopupMenu;

class TTBrugerListe : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // currentUser is the start dialog's user (CurrentUserExchange), replaced when it is edited;
    // menuDb holds the lock register (nullptr: no locks).
    TTBrugerListe(QWidget* owner, ODBCdbCl* menuDb, TMEBruger& currentUser);

    bool CurrentUserEdited() const { return currentUserEdited_; }

    TKvListBox* List() const { return list_; }
    TKvButton* Button(const char* name) const;
    TKvMenuItem* PopupItem(const char* name) const;

    void Activated(bool active, bool first) override;
    void FillUserList(const std::string& select);
    // Source empty: a new user from the template; else a copy of that user (UTF-8 initials).
    void CreateOrCopyUser(const std::string& source);
    void EditUser();
    void DeleteUser();

private:
    // The selected item's initials, trimmed and upper-cased (UTF-8); empty without one.
    std::string Selected() const;
    std::string CurrentInitials() const;
    // The current user's file back in the working settings database; fatal when it fails.
    void ReloadCurrentUser();

    ODBCdbCl* menuDb_;
    TMEBruger& currentUser_;
    bool currentUserEdited_ = false;
    TKvListBox* list_ = nullptr;
    TKvPopupMenu* popup_ = nullptr;
};

} // namespace kv
