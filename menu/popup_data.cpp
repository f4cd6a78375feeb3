// The signed-on state of the menu.
#include "menu/popup_data.h"

#include "platform/code_page.h"

namespace kv {

// Both functions hinge on the first character of User.defaultniveau; a member counts only at level
// E, and at L or V the Member record is ignored.
bool TPopupData::IsComplete() const {
    if (!IsSignedOn())
        return false;
    const char level = User.defaultniveau[0];
    return (level == 'E' && Member.medlemnummer[0] != 0) || level == 'L' || level == 'V';
}

std::string TPopupData::MemberCaption() const {
    if (User.defaultniveau[0] != 'E' || (Member.navn[0] == 0 && Member.medlemnummer[0] == 0))
        return {};
    return Cp1252ToUtf8(Member.navn) + " - " + Cp1252ToUtf8(Member.medlemnummer);
}

} // namespace kv
