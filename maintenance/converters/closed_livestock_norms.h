// The closed livestock norms of data\m_lnorm.bin that Upg18 reads: the defaults of production
// parameters 1, 2 and 9 per livestock type and start date (table M_HUSDYRPRODPARAM, 700-byte
// records of generation 6).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "datalayer/general/date_records.h"

namespace kv::upg {

struct TClosedLivestockNorm {
    int32_t NormNr; // the livestock type
    TDateRec NormTid;
    double Param1Def, Param2Def, Param9Def;
};

// The file's M_HUSDYRPRODPARAM records; nothing when there is no file. A file whose block holds
// records of another size (another generation's file) raises EKvFatalErr.
std::optional<std::vector<TClosedLivestockNorm>> ReadClosedLivestockNorms(const std::filesystem::path& file);

// The norm of the livestock type that starts on the given date.
const TClosedLivestockNorm* FindClosedLivestockNorm(const std::vector<TClosedLivestockNorm>& norms,
                                                    int32_t livestockType, const TDateRec& start);

} // namespace kv::upg
