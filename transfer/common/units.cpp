// Unit letters and unit conversion.
#include "transfer/common/units.h"

#include <cmath>
#include <string>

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

fr::TRec_M_ENHEDER Unit(int32_t id) {
    auto* units = BufferOf<TDBBEnheder>(SlotOfTable(M_ENHEDER));
    if (units == nullptr)
        throw EKvFatalErr("Enhedstabellen er ikke indlæst");
    fr::TRec_M_ENHEDER rec;
    units->GetById(id, &rec);
    return rec;
}

} // namespace

int32_t UnitOfLetter(char letter) {
    switch (letter) {
    case 'A': return 15;
    case 'D': return 30;
    case 'E': return 44;
    case 'F': return 4;
    case 'G': return 7;
    case 'H': return 2;
    case 'K': return 1;
    case 'L': return 8;
    case 'N': return 20;
    case 'O': return 5;
    case 'P': return 24;
    case 'Q': return 12;
    case 'S': return 9;
    case 'T': return 3;
    case 'V': return 14;
    case '-': return 44;
    case 'B': case 'C': case 'I': case 'J': case 'M': case 'R': case 'U': case 'Z':
        return MissingInt;
    default:
        throw EKvFatalErr(Format("Ukendt enhedsbetegnelse: '%s'", {Cp1252ToUtf8(std::string(1, letter))}));
    }
}

bool SameBaseUnit(int32_t unitA, int32_t unitB) {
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
    return x * from.ENH_FAKTOR / to.ENH_FAKTOR;
}

double UndefScale(int32_t value, int32_t digits) {
    if (IsMissingInt(value))
        return MissingFloat;
    return value / std::pow(10.0, digits);
}

} // namespace kv
