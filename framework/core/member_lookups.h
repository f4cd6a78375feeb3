// The two look-ups on the menu database that fill member records: the town of a post number and
// the row of a member number.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/me_records.h"

namespace kv {

class ODBCdbCl;

// The town of the MENUDB_POSTNR row whose PNR_POSTNR is postNo, as UTF-8; empty when there is
// none or no statement can be opened on menuDb.
void TownOfPostcode(ODBCdbCl& menuDb, int32_t postNo, std::string& town);

// True when a MENUDB_MEDLEM row has MED_MEDLEMNUMMER equal to memberNo (UTF-8; it enters the
// statement as a quoted literal); rec then holds the row. Otherwise rec is left as it was.
bool ReadMemberRecord(ODBCdbCl& menuDb, TMEMedlem& rec, const std::string& memberNo);

} // namespace kv
