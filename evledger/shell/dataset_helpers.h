// Helpers of the data modules: norm id counters, finding records, fields and parameters,
// opening a norm query over every validity, and posting only what changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dataset/variant.h"

namespace kv {

class TClientDataSet;
class TDAODatabase;
class TDAOQuery;
class TDataSet;
class TField;
struct TParam;

// The next id of the counter row of tbl_norm_diverse named counterName (case ignored), and the
// counter advanced by one, committed at once in one write transaction so that two programs on
// the file never draw one id. 0, with nothing written, when no row has the name. Raises
// EDatabaseError for a counter that holds no integer.
int32_t NextNormId(TDAODatabase& normDb, const std::string& counterName);

// The RecNo of the first record whose field equals value; 0 when none (the dataset is opened
// when closed, and left on that record or at its end).
int FindRecNo(TClientDataSet& cds, const std::string& fieldName, const Variant& value);
// The first field whose upper-cased name contains the upper-cased text; null when none.
TField* FindFieldBySuffix(const std::string& text, const TDataSet& ds);
// The first parameter whose name matches: exact 0 upper-cased and trimmed, exact 1 as written.
TParam* FindQueryParam(TDAOQuery& query, const std::string& name, uint8_t exact);
// Opens a norm query; with par_periode_startdato and par_periode_slutdato both NULL, both the
// zero date-time, or the tables banner page shown, the period becomes now -/+ 365000 days.
void OpenNormQuery(TDAOQuery& query, bool tablesBannerShown);
// Runs set on ds in edit or insert state, then posts; an edited record whose data fields all
// read as before is cancelled instead, so that recomputing equal totals writes nothing.
void PostWhenChanged(TDataSet& ds, const std::function<void(TDataSet&)>& set);

} // namespace kv
