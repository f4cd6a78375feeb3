// Unit letters and unit conversion.
#include "transfer/common/units.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Looks units up in the loaded unit table and converts between those that share a base unit.
// BaseUnit, SameBaseUnit and ConvertUnit all read their records through Unit, so the table's
// buffer must exist before they are called with real ids; UnitOfLetter and UndefScale need no
// table.
fr::TRec_M_ENHEDER Unit(int32_t id) {
    auto* units = BufferOf<TDBBEnheder>(SlotOfTable(M_ENHEDER));
    if (units == nullptr)
        throw EKvFatalErr("Enhedstabellen er ikke indlæst");
    fr::TRec_M_ENHEDER rec;
    units->GetById(id, &rec);
    return rec;
}

} // namespace

int32_t BaseUnit(int32_t unit) {
    return Unit(unit).ENH_BASISENHED_ID;
}

int32_t UnitOfLetter(char letter) {
    // The economy program's letters and the unit ids of M_ENHEDER they stand for; the letters
    // without a unit of the field database answer MissingInt.
    static constexpr std::pair<char, int32_t> Units[] = {
        {'A', 15}, {'D', 30}, {'E', 44}, {'F', 4},  {'G', 7}, {'H', 2}, {'K', 1},  {'L', 8},
        {'N', 20}, {'O', 5},  {'P', 24}, {'Q', 12}, {'S', 9}, {'T', 3}, {'V', 14}, {'-', 44},
    };
    for (const auto& [l, id] : Units)
        if (l == letter)
            return id;
    // Known letters without a unit are told apart from unknown ones: 'B' answers MissingInt, while
    // a blank or a lower-case 'a' raises.
    if (std::string_view("BCIJMRUZ").find(letter) != std::string_view::npos)
        return MissingInt;
    throw EKvFatalErr(Format("Ukendt enhedsbetegnelse: '%s'", {Cp1252ToUtf8(std::string(1, letter))}));
}

bool SameBaseUnit(int32_t unitA, int32_t unitB) {
    // Tested before Unit, which would look the missing mark up as an id. Two missing units do not
    // count as equal.
    if (IsMissingInt(unitA) || IsMissingInt(unitB))
        return false;
    return Unit(unitA).ENH_BASISENHED_ID == Unit(unitB).ENH_BASISENHED_ID;
}

double ConvertUnit(int32_t fromUnit, int32_t toUnit, double x) {
    if (IsMissingInt(fromUnit) || IsMissingInt(toUnit) || IsMissingFloat(x))
        return MissingFloat;
    const fr::TRec_M_ENHEDER from = Unit(fromUnit), to = Unit(toUnit);
    if (from.ENH_BASISENHED_ID != to.ENH_BASISENHED_ID)
        throw EKvFatalErr(Format("Kan ikke konvertere mellem enhederne %0:s og %1:s",
                                 {FieldText(from.ENH_BETEGNELSE), FieldText(to.ENH_BETEGNELSE)}));
    // Both factors refer to the common base unit: 3 with factors 100 and 10 gives 3 × 100 / 10 =
    // 30.
    return x * from.ENH_FAKTOR / to.ENH_FAKTOR;
}

double UndefScale(int32_t value, int32_t digits) {
    if (IsMissingInt(value))
        return MissingFloat;
    // The power is a double, so decimals survive: 1250 with 2 digits gives 12.5.
    return value / std::pow(10.0, digits);
}

} // namespace kv
