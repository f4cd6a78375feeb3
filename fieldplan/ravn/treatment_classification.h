// The sorting of a crop's treatments into the sub-field conversion's working lists: operations,
// incorporations, irrigations, the treatment-technique and application-method packages, and the
// pesticide, fertiliser and manure applications.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "datalayer/general/int_pair_list.h"
#include "datalayer/normbuffers/field_records.h"

namespace kv {

// The eight lists of one sub-field year, sorted by key. Equal keys are kept, a later pair before
// the earlier ones, except in the two package lists, which keep the first pair of a key.
struct TSubFieldWorkLists {
    TSubFieldWorkLists();
    void Clear();

    TIntPairList OperationList{5};
    TIntPairList IncorporationList{5};
    TIntPairList IrrigationList{5};
    TIntPairList TreatmentTechniquePackages{5};
    TIntPairList ApplicationMethodPackages{5};
    TIntPairList PesticideApplicationList{5};
    TIntPairList FertiliserApplicationList{5};
    TIntPairList ManureApplicationList{5};
};

// The field-database year buffers of the harvest year in buffer order; the record number of a
// record is its position from 1.
struct TYearTreatmentRecords {
    std::span<const fr::TRec_M_BEHANDLING> Treatments;
    std::span<const fr::TRec_M_MARKFORBRUGSPAKKE> Packages;
    std::span<const fr::TRec_M_MARKFORBRUG> Consumptions;
};

// The LK_MASKINER row of a machine reference valid at the machine date; nullopt when there is none.
using TMachineLookup = std::function<std::optional<fr::TRec_LK_MASKINER>(const std::string& normRef)>;
using TConvLogSink = std::function<void(int kind, const std::string& text)>;

// Adds the crop's pairs to lists; subFieldLabel names the sub-field in log lines. Always true.
bool ClassifyTreatments(const fr::TRec_M_MARKAFGR& crop, const TYearTreatmentRecords& year,
                        const TMachineLookup& machine, const std::string& subFieldLabel,
                        const TConvLogSink& log, TSubFieldWorkLists& lists);

// Whether a machine of the crop's sowing packages (machine packages of type 15, by running
// number) on a treatment of the harvest year up to 20 August, in date order, sows a catch crop
// (L1MAS_OPERATION 1). A machine without LK_MASKINER row is logged and passed over.
bool SowsCatchCrop(const fr::TRec_M_MARKAFGR& crop, const TYearTreatmentRecords& year, int32_t hostAar,
                   const TMachineLookup& machine, const std::string& subFieldLabel, const TConvLogSink& log);

} // namespace kv
