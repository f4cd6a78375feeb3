// The module's current user and member: the start file's records while a module runs under the
// menu, empty records without it; a library module asks its host program's main form.
#pragma once

#include <string>

#include "framework/core/me_records.h"

namespace kv {

// Neither is owned; both must outlive their use (the interface object's records, or records of
// the main form's own).
void SetCurrentRecords(TMEBruger* user, TMEMedlem* member);

// In a library module hosted by another program, the host's records (KV_HOSTRECORD); an empty
// record when there is none.
TMEBruger& CurrentUser();
TMEMedlem& CurrentMember();
// The first character of the user's defaultniveau: 'E' member, 'V' adviser, 'L' national level.
char CurrentUserLevel();
std::string CurrentUserInitials();
std::string CurrentMemberNumber();

} // namespace kv
