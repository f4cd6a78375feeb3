// The current user and member records that the menu window, its call dispatcher and its
// dialogs share.
#pragma once

#include <string>

#include "framework/core/me_records.h"

namespace kv {

struct TPopupData {
    TMEMedlem Member;
    TMEBruger User;

    bool IsSignedOn() const { return User.initialer[0] != 0; }
    // Signed on, at level E with a member, or at level L or V.
    bool IsComplete() const;
    // "<name> - <number>" (UTF-8) at level E when the member has a name or number, else empty.
    std::string MemberCaption() const;
    bool SameAs(const TPopupData& other) const { return Member.Equals(other.Member) && User.Equals(other.User); }
};

} // namespace kv
