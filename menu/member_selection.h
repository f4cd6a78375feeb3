// The members a workstation offers a user: the file "<initials>.sel" in the users' folder, a
// comment line and then one member number a line, and the program-wide list read from it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/string_list.h"

namespace kv {

// The installation kind the administration consults: 0 ordinary, 2 laptop workstation,
// 3 workstation. 0 until the workplace update says otherwise.
int InstallationKind();
void SetInstallationKind(int kind);

// The members selected for the user last loaded, sorted (UTF-8).
TStringList& MemberSelection();

// The user's selection file; nothing for initials that cannot name a file in the users' folder.
std::optional<std::filesystem::path> MemberSelectionFile(const std::string& initials);

// Clears the list; at installation kind 2 or 3 reads the user's file when it exists (its first
// line is never a member) and answers true: the members are then filtered by the list. Raises
// EInOutError when the file exists but cannot be read.
bool LoadMemberSelection(const std::string& initials);
// Clears the list; when the user's file exists, memberNo becomes its new last line and the
// list's one entry. A missing file is left alone. Raises EInOutError when the append fails.
void AppendMemberSelection(const std::string& initials, const std::string& memberNo);

} // namespace kv
