// Standard-crop references and the look-up of one column of their M_STDAFGR row.
#pragma once

#include <string>

namespace kv {
class ODBCdbCl;
}

namespace kv::pocksync {

// Splits an 18-character reference: the norm number (positions 1-6, trimmed), the part number
// (7-9), the level letter (10) and the source (11-18, trimmed). Raises EConvertError when a
// number part is not a whole number.
void parseStdAfgrRef(const std::string& ref, int& normNr, int& partiNr, std::string& niveau,
                     std::string& kilde);

// Column fieldName (a column of M_STDAFGR) as text (UTF-8) of the row of the norm number, part
// number, level and source that is valid on 1 January of year; "(Findes ikke)" when there is
// none. Raises EKvUtilError for a field that M_STDAFGR lacks; a failing query raises as the data
// layer does.
std::string lookupStdAfgr(ODBCdbCl& db, const std::string& fieldName, int normNr, int partiNr,
                          const std::string& niveau, const std::string& kilde, int year);

} // namespace kv::pocksync
