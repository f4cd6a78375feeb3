// Who may change what on a norm page, and the "Ny norm" copy of a row.
#pragma once

#include <optional>
#include <string>

namespace kv {

class TDataSet;
class TNormTable;

// The dataset is read-only on the norm pages: never for the norm administrator; for others at
// work level E always, else when it is declared read-only.
bool NormTableReadOnly(const std::string& userLevel, bool normAdministrator, bool declaredReadOnly);

struct TNormRowRights {
    bool Editable = false;
    bool DeleteEnabled = false;
    bool NewNormEnabled = false;
};

// The rights on one row of a norm page's dataset: read-only datasets allow nothing; in a
// levelled dataset a level-1 row is edited and deleted only by the norm administrator, and
// every row may be copied; other datasets allow editing and deleting every row.
TNormRowRights NormRowRights(bool tableReadOnly, bool levelled, std::optional<int> rowLevel,
                             bool normAdministrator);

// The level column is editable for the norm administrator, and for others while its lock flag
// is clear.
bool NormLevelColumnEditable(int levelColumnTag, bool normAdministrator);

// The level a copy made with "Ny norm" takes in the dataset: 1 for the tables of national rows,
// 2 for every other.
int NormCopyLevel(const std::string& datasetName);

// Appends a copy of the current row: every data field but those whose ten-millions Tag digit
// is set (the id and the start date keep the new row's values) and the level, which becomes
// NormCopyLevel. The new row is left in insert state for the user to change and commit.
void NewNormFromCurrentRow(TNormTable& table);

} // namespace kv
