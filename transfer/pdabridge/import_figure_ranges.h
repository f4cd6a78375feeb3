// The figures a handheld record brings into the field database, each with the range its field
// can hold: a figure outside it (an area of 1e308 ha, a value that is no number) is refused with
// the record and the field named, so that nothing of the import is saved and every export after
// it reads only figures that are numbers. The suite's markers of a missing value and of an amount
// taken from the norm are no figures and pass.
#pragma once

#include <string>

#include "datalayer/normbuffers/field_records.h"

namespace kv {

// Raise EKvNonFatalErr, with the record label of the import's boxes, at the first figure outside
// its range.
void CheckTreatmentFigures(const fr::TRec_M_BEHANDLING& treatment, const std::string& label);
void CheckConsumptionFigures(const fr::TRec_M_MARKFORBRUG& consumption, const std::string& label);

} // namespace kv
