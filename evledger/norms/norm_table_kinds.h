// The kinds of norm table the norm modules hold, each with the settings its tables share: a table
// states its names and what it does otherwise.
#pragma once

#include <initializer_list>
#include <string>

#include "evledger/norms/norm_table.h"

namespace kv {

// The stem of the table's component names (qry…, prv…, cds…), the table, and its column tag.
struct TNormTableNames {
    std::string Stem;
    std::string Table;
    std::string ColumnTag;
};

// What a table does otherwise than its kind.
using TNormTableAdjust = void (*)(TNormTableDef&);
using TNormTableAdjusts = std::initializer_list<TNormTableAdjust>;

// Rows of levels 1 and 2: the national norms and the user's own. An empty orderBy orders nothing.
TNormTableDef LevelledNorms(TNormTableNames names, std::string orderBy, std::string idLabel,
                            TNormTableAdjusts adjusts = {});
// National norms only, which only the norm administrator changes; a new row's level look-up is
// unlocked.
TNormTableDef NationalNorms(TNormTableNames names, std::string orderBy, std::string idLabel,
                            TNormTableAdjusts adjusts = {});
// Rows without levels, read for the period.
TNormTableDef UnlevelledRows(TNormTableNames names, TNormTableAdjusts adjusts = {});
// A list without levels or periods, every row read.
TNormTableDef UnlevelledList(TNormTableNames names, std::string orderBy = {}, std::string idLabel = "ID",
                             TNormTableAdjusts adjusts = {});

// Adjustments more than one table makes.
// Only the norm administrator changes the table.
void AdministratorsOnly(TNormTableDef& def);
// A new row's level column stays locked.
void LevelKeptLocked(TNormTableDef& def);
// An empty start date is told with the dataset's own message.
void NoStartMessage(TNormTableDef& def);
// A row may leave its start date and its level empty.
void StartAndLevelOptional(TNormTableDef& def);
// The level look-up stays unlocked, and a row may leave its start date and its level empty.
void LevelOpen(TNormTableDef& def);
// AfterClose switches the filter off.
void UnfilteredAfterClose(TNormTableDef& def);

} // namespace kv
