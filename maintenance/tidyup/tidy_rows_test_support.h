// Test support for the tidy-up, Mendkit and their benchmark: fresh rows of member 1234's field
// database in the generation-6 records, as the field program makes them.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/catalogue/table_records.h"

namespace kv::test {

// Every column not named is missing.
gen6::TRec_M_MARKAFGR CropRow(int32_t id, int32_t subField, int32_t year);
gen6::TRec_M_BEHANDLING TreatmentRow(int32_t id, int32_t crop, int32_t year);
gen6::TRec_M_MARKFORBRUGSPAKKE PackageRow(int32_t id, int32_t treatment, int32_t crop, int32_t year,
                                          int32_t type, int32_t sequence);
gen6::TRec_M_MARKFORBRUG ConsumptionRow(int32_t id, int32_t package, int32_t crop, int32_t year,
                                        int32_t sequence);
gen6::TRec_M_HUSDYRGDNHAEND ManureEventRow(int32_t id, int32_t type, int32_t year);
gen6::TRec_M_PROBLEM ProblemRow(int32_t package, int32_t crop, int32_t year);
gen6::TRec_M_N_DELING NDistributionRow(int32_t crop, int32_t year, TDateRec day);
gen6::TRec_M_AFGRREGISTRERING RegistrationRow(int32_t crop, int32_t year, TDateRec day);
TDateRec D(int year, int month, int day);
// UTF-8 into a zero-terminated Windows-1252 field.
void SetText(char* field, size_t size, const std::string& utf8);
template <size_t N> void SetText(char (&field)[N], const std::string& utf8) {
    SetText(field, N, utf8);
}

} // namespace kv::test
