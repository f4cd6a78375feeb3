// The current user and member records of the module.
#include "framework/mainform/current_records.h"

#include <cstring>

#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "platform/code_page.h"

namespace kv {

namespace {

// Gives the current user and member from one of two places: a local application uses the records
// set here through SetCurrentRecords, a library module asks its host's main form at each call.
// Where there is no record an empty one stands in, so callers get a reference and need no null
// check.
TMEBruger* currentUser = nullptr;
TMEMedlem* currentMember = nullptr;

// One shared object, cleared at each call: nothing written to it lasts, and a reference from an
// earlier call sees the clearing too.
TMEBruger& EmptyUser() {
    static TMEBruger empty;
    empty = TMEBruger{};
    return empty;
}

TMEMedlem& EmptyMember() {
    static TMEMedlem empty;
    empty = TMEMedlem{};
    return empty;
}

std::string FieldText(const char* field, std::size_t size) {
    // A field filled to its full size has no ending null, as with three initials in a field of 3,
    // so the length is bounded by size.
    return Cp1252ToUtf8(std::string(field, strnlen(field, size)));
}

} // namespace

void SetCurrentRecords(TMEBruger* user, TMEMedlem* member) {
    currentUser = user;
    currentMember = member;
}

TMEBruger& CurrentUser() {
    if (!IsLocalApplication()) {
        // The host answers with the record's address as the message result; the first parameter is
        // 0 for the user and 1 for the member.
        if (auto* host = reinterpret_cast<TMEBruger*>(PerformOnHostMainForm(KV_HOSTRECORD, 0, 0)))
            return *host;
        return EmptyUser();
    }
    return currentUser != nullptr ? *currentUser : EmptyUser();
}

TMEMedlem& CurrentMember() {
    if (!IsLocalApplication()) {
        if (auto* host = reinterpret_cast<TMEMedlem*>(PerformOnHostMainForm(KV_HOSTRECORD, 1, 0)))
            return *host;
        return EmptyMember();
    }
    return currentMember != nullptr ? *currentMember : EmptyMember();
}

char CurrentUserLevel() {
    return CurrentUser().defaultniveau[0];
}

std::string CurrentUserInitials() {
    const TMEBruger& user = CurrentUser();
    return FieldText(user.initialer, 3);
}

std::string CurrentMemberNumber() {
    const TMEMedlem& member = CurrentMember();
    return FieldText(member.medlemnummer, 8);
}

} // namespace kv
