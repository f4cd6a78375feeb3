// The start dialog's doors to the user list, the backup and the restore.
#include "menu/admin_dialog_set.h"

#include "menu/backup_dialogs.h"
#include "menu/kv_menu.h"
#include "menu/start_popup.h"
#include "menu/user_list.h"

namespace kv {

namespace {

// The member table is read again after a backup or restore: a restore may have replaced it.
TBackupConnections Connections(TStart_Popup& owner) {
    TBackupConnections connections;
    connections.reopen = [&owner] {
        TDBBuffer& members = owner.MemberBuffer();
        members.Clear();
        members.ReadODBC("", 30);
    };
    return connections;
}

} // namespace

TAdminDialogs MenuAdminDialogs() {
    TAdminDialogs dialogs;
    dialogs.userList = [](TStart_Popup& owner, TMEBruger& exchange) {
        TTBrugerListe list(&owner, owner.Menu().MenuDb(), exchange);
        list.ShowModal();
        return list.CurrentUserEdited();
    };
    dialogs.backup = [](TStart_Popup& owner) {
        TSikUd_ME_udlaes dialog(&owner, Connections(owner));
        dialog.ShowModal();
    };
    dialogs.restore = [](TStart_Popup& owner) {
        TSikInd_ME_indlaes dialog(&owner, Connections(owner));
        dialog.ShowModal();
    };
    return dialogs;
}

} // namespace kv
