// A crop's treatments read from the field database's year buffers into the working lists, and
// the machine links they are sorted by.
#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/conversion_classes.h"
#include "fieldplan/ravn/field_year_records.h"
#include "fieldplan/ravn/ravn_conversion.h"

namespace kv {

// The buffer is created on the first call and kept for later ones. The returned function holds
// this, so it must not outlive the conversion.
TMachineLookup TRavnConversion::MachineLink() {
    if (!machines_)
        machines_ = std::make_unique<TDBBLKMaskiner>();
    // Fixed from the harvest year as it stands now; after a change of Context.HostAar a new
    // function is needed.
    const TDateRec machineDate = NormDateToDate(801, Context.HostAar - 1);
    return [this, machineDate](const std::string& ref) -> std::optional<fr::TRec_LK_MASKINER> {
        fr::TRec_LK_MASKINER rec;
        try {
            machines_->GetByNormRefInherited(ref, machineDate, &rec);
        } catch (const EKvMissingData&) {
            // Only missing data becomes an empty result; other errors pass on to the caller.
            return std::nullopt;
        }
        return rec;
    };
}

TConvLogSink TRavnConversion::LogSink() {
    return [this](int kind, const std::string& text) { WriteConvLog(kind, text); };
}

// While this object lives, year buffers are reused between calls. Anything read earlier is dropped
// first, so the scope starts from fresh data.
TRavnConversion::TKeptYearTreatments::TKeptYearTreatments(TRavnConversion& conversion)
    : conversion_(conversion) {
    conversion_.yearTreatments_.reset();
    conversion_.keepYearTreatments_ = true;
}

// Ends the reuse and frees the buffers, so references from YearTreatments end here as well.
TRavnConversion::TKeptYearTreatments::~TKeptYearTreatments() {
    conversion_.keepYearTreatments_ = false;
    conversion_.yearTreatments_.reset();
}

const TYearTreatmentBuffers& TRavnConversion::YearTreatments(int32_t year) {
    // Outside a keeping scope each call reads anew, even for the same year. Inside one, the years
    // 2003, 2003, 2004 cause two reads. A new read invalidates the reference returned before.
    if (!keepYearTreatments_ || !yearTreatments_ || yearTreatments_->Year != year)
        yearTreatments_ = std::make_unique<TYearTreatmentBuffers>(year);
    return *yearTreatments_;
}

bool TRavnConversion::ClassifyTreatments(const fr::TRec_M_MARKAFGR& crop, TSubFieldWorkLists& lists) {
    const TYearTreatmentBuffers& year = YearTreatments(Context.HostAar);
    return kv::ClassifyTreatments(crop, year.Records(), MachineLink(), SubFieldLabel(), LogSink(), lists);
}

} // namespace kv
