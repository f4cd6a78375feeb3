// The administration dialogs the start dialog opens: filled in by the administration code, each
// one left empty keeps its button disabled.
#pragma once

#include <functional>
#include <string>

#include "framework/core/me_records.h"

namespace kv {

class TStart_Popup;

struct TAdminDialogs {
    // The user list, modal over owner. exchange holds the current user record on the way in;
    // true when the current user was edited, exchange then holding the edited record. The list
    // leaves the signed-on user's settings database as the working one when it closes.
    std::function<bool(TStart_Popup& owner, TMEBruger& exchange)> userList;
    // The member list over owner.MemberBuffer(), for the current user's initials. exchange holds
    // the current member record on the way in; currentMemberNo gets the number of the list's
    // current row (empty without one); true when the current member was edited, exchange then
    // holding the edited record.
    std::function<bool(TStart_Popup& owner, TMEMedlem& exchange, std::string& currentMemberNo)> memberList;
    // Restore and backup, run while the start dialog holds the menu's database lock. restore
    // answers true when it put the backup's files in place: what the menu holds is stale then.
    std::function<bool(TStart_Popup& owner)> restore;
    std::function<void(TStart_Popup& owner)> backup;
    // The lock list, run while the start dialog holds the access-control lock.
    std::function<void(TStart_Popup& owner)> lockList;
};

} // namespace kv
