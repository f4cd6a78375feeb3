// The start dialog's doors to the user and member lists, the lock list, the backup and the restore.
#include "menu/admin_dialog_set.h"

#include "menu/backup_dialogs.h"
#include "menu/kv_menu.h"
#include "menu/lock_list.h"
#include "menu/member_list.h"
#include "menu/start_popup.h"
#include "menu/user_list.h"
#include "platform/code_page.h"

namespace kv {

namespace {

// The menu database is closed while the files are read or replaced, and the member table is read
// again afterwards: a restore may have replaced it.
TBackupConnections Connections(TStart_Popup& owner) {
    TBackupConnections connections;
    connections.close = [&owner] { owner.Menu().CloseMenuDb(); };
    connections.reopen = [&owner] {
        if (!owner.Menu().ReopenMenuDb())
            return;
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
    dialogs.memberList = [](TStart_Popup& owner, TMEMedlem& exchange, std::string& currentMemberNo) {
        TTMedlemliste list(&owner, owner.MemberBuffer(), owner.Menu().MenuDb(),
                           Cp1252ToUtf8(owner.CallerData().User.initialer), exchange,
                           owner.Menu().ModuleManager());
        list.ShowModal();
        currentMemberNo = list.CurrentMemberNo();
        return list.CurrentMemberEdited();
    };
    dialogs.lockList = [](TStart_Popup& owner) {
        if (ODBCdbCl* menuDb = owner.Menu().MenuDb(); menuDb != nullptr) {
            TTAdgangliste list(&owner, *menuDb);
            list.ShowModal();
        }
    };
    dialogs.backup = [](TStart_Popup& owner) {
        TSikUd_ME_udlaes dialog(&owner, Connections(owner));
        dialog.ShowModal();
    };
    dialogs.restore = [](TStart_Popup& owner) {
        TSikInd_ME_indlaes dialog(&owner, Connections(owner));
        return dialog.ShowModal() == mrOk;
    };
    return dialogs;
}

} // namespace kv
