// The member table's rows as the member dialogs use them: the search by number and the empty
// member record.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/me_records.h"

namespace kv {

class TDBBuffer;

// The 1-based position of the first row whose MED_MEDLEMNUMMER is exactly number (Windows-1252
// bytes, case counts); 0 when there is none.
int32_t FindMemberRow(TDBBuffer& memberTable, const std::string& number);

// Every text field empty, the post number and plan number missing; the edit stamps stay.
void InitEmptyMember(TMEMedlem& rec);

} // namespace kv
