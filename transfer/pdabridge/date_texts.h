// The short date text of the import's log lines and boxes.
#pragma once

#include <string>

#include "datalayer/general/date_records.h"

namespace kv {

// Day "." month "." year without leading zeros: 5.3.2004.
std::string DatoTekst(const TDateRec& date);

} // namespace kv
