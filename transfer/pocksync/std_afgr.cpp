// Standard-crop references: the split and the look-up in the norm database.
#include "transfer/pocksync/std_afgr.h"

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/norm_reference.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"
#include "platform/number_text.h"
#include "transfer/pocksync/util_error.h"
#include "transfer/pocksync/year_interval_filter.h"

#include <cstdint>
#include <vector>

namespace kv::pocksync {

// Splits a standard-crop reference into its four parts and reads one column of the matching
// M_STDAFGR row as text. The caller carries the parts from the split to the look-up. There the
// field name is first matched to a catalogue column, whose type then decides both the buffer the
// query fills and the way the value becomes text.
void parseStdAfgrRef(const std::string& ref, int& normNr, int& partiNr, std::string& niveau,
                     std::string& kilde) {
    int32_t norm = 0, part = 0;
    char level = 0;
    SplitNormRef(ref, norm, part, level, kilde);
    normNr = norm;
    partiNr = part;
    // A level of 0 means none and gives an empty string, not a string holding one zero character.
    niveau = level == 0 ? std::string() : std::string(1, level);
}

std::string lookupStdAfgr(ODBCdbCl& db, const std::string& fieldName, int normNr, int partiNr,
                          const std::string& niveau, const std::string& kilde, int year) {
    // The column is named in the statement, so it must be one of the table's.
    const TTableLayout* layout = db.Layer().Catalogue.Layout(M_STDAFGR);
    const TColumnDesc* column = nullptr;
    // The match ignores case, and the statement below uses the catalogue's spelling instead of the
    // caller's. Without a layout the span is empty, no column is found and the look-up raises.
    for (const TColumnDesc& c : layout != nullptr ? layout->Columns : std::span<const TColumnDesc>())
        if (AnsiSameText(c.Name, fieldName))
            column = &c;
    if (column == nullptr)
        throw EKvUtilError("Fejl: M_STDAFGR har ikke feltet " + fieldName);

    std::vector<char> text;
    int32_t integer = 0;
    double real = 0;
    TDynSQL query("lookupStdAfgr", db);
    switch (column->Type) {
    case TColumnType::Char:
    case TColumnType::Memo:
        // One byte more than the width leaves room for the closing zero: width 40 gives 41. The
        // resize must come before the binding, which takes the buffer's address.
        text.resize(column->Width + 1u);
        query.AddColumn(column->Name, text.data(), 'C', column->Width);
        break;
    case TColumnType::Integer:
        query.AddColumn(column->Name, &integer, 'I');
        break;
    case TColumnType::Double:
        query.AddColumn(column->Name, &real, 'R');
        break;
    default:
        throw EKvUtilError("Fejl: feltet " + fieldName + " kan ikke vises som tekst");
    }
    // A source cut from a reference may be padded, so "QV      " has to become "QV" to equal the
    // stored value.
    std::string level = niveau, source = kilde;
    TrimBlanks(level);
    TrimBlanks(source);
    query.Execute(std::string("SELECT ") + column->Name + " FROM M_STDAFGR WHERE SAF_NORMNR = " +
                  std::to_string(normNr) + " AND SAF_PARTINR = " + std::to_string(partiNr) +
                  " AND SAF_NIVEAU = " + SQLQuote(level) + " AND SAF_KILDE = " + SQLQuote(source) + " AND " +
                  buildYearIntervalFilter(db, year, year, "M_STDAFGR.SAF_NORMTID", "M_STDAFGR.SAF_SLUTTID"));
    // No row: the end of the data is not success.
    if (!query.Succeeded())
        return "(Findes ikke)";
    // A missing number gives an empty text, which differs from "(Findes ikke)" for a missing row.
    // Only Char and Memo reach the default, as other types raised above.
    switch (column->Type) {
    case TColumnType::Integer:
        return IsMissingInt(integer) ? std::string() : IntToStr(integer);
    case TColumnType::Double:
        return IsMissingFloat(real) ? std::string() : FloatToStr(real);
    default:
        return Cp1252ToUtf8(text.data());
    }
}

} // namespace kv::pocksync
