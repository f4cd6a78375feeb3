// A crop's treatments read from the field database's year buffers into the working lists.
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/conversion_classes.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/ravn_conversion.h"

namespace kv {

bool TRavnConversion::ClassifyTreatments(const fr::TRec_M_MARKAFGR& crop, TSubFieldWorkLists& lists) {
    const int32_t year = Context.HostAar;
    const auto treatments = FieldYearRecords<fr::TRec_M_BEHANDLING>(M_BEHANDLING, year);
    const auto packages = FieldYearRecords<fr::TRec_M_MARKFORBRUGSPAKKE>(M_MARKFORBRUGSPAKKE, year);
    const auto consumptions = FieldYearRecords<fr::TRec_M_MARKFORBRUG>(M_MARKFORBRUG, year);
    if (!machines_)
        machines_ = std::make_unique<TDBBLKMaskiner>();
    const TDateRec machineDate = NormDateToDate(801, year - 1);
    const TMachineLookup machine = [&](const std::string& ref) -> std::optional<fr::TRec_LK_MASKINER> {
        fr::TRec_LK_MASKINER rec;
        try {
            machines_->GetByNormRefInherited(ref, machineDate, &rec);
        } catch (const EKvMissingData&) {
            return std::nullopt;
        }
        return rec;
    };
    return kv::ClassifyTreatments(
        crop, {treatments, packages, consumptions}, machine, SubFieldLabel(),
        [this](int kind, const std::string& text) { WriteConvLog(kind, text); }, lists);
}

} // namespace kv
