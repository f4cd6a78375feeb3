// The grazing of a property-year's livestock: each grazing period of a holding, cut to the part of
// the year it counts for, gives livestock-unit days that weigh the livestock type's removal
// figures into the totals of its removal group; a field's crop takes its share of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/normbuffers/field_records.h"
#include "fieldplan/ravn/ravn_conversion.h"

namespace kv {

// Calendar days from one yyyymmdd date to another, both counted.
int32_t RavnDaysInclusive(int32_t from, int32_t to);

// The part of a grazing period (yyyymmdd) within the counted period; nullopt when none.
std::optional<std::pair<int32_t, int32_t>> ClipGrazingPeriod(int32_t start, int32_t end, int32_t periodStart,
                                                             int32_t periodEnd);

// The weights (days / 365) × (hours / 24) × (animals / 10) of a grazing from..to (yyyymmdd): one
// with the holding's animals when none of its production profiles overlaps, else one per
// overlapping profile over the overlap with the profile's animals.
std::vector<double> GrazingWeights(int32_t from, int32_t to, int32_t hours, int32_t animals,
                                   std::span<const fr::TRec_M_PRODUKTIONSPROFIL> profiles);

// Adds weight × the type's livestock units, quantity, N, P and K (RAVN reals) to the group's totals.
void AddGrazing(TGrazeValues& totals, double weight, const fr::TRec_KO_HUSDYRTYPE_KV& type);

// A crop's share of its removal group: removal / UdbTot1 for group 1 (its own harvested removal,
// counted afresh for each crop), area / UdbTot2 for group 2; missing for another group.
double GrazingShare(int32_t udbindGrp, double cropRemoval, double subFieldArea, double udbTot1,
                    double udbTot2);
// The AAD_BE_UDBIND row of a field's share of the group's totals (RAVN reals or 0); nullopt when
// the share is missing or neither livestock units nor quantity is above 0.
std::optional<fr::TRec_AAD_BE_UDBIND> GrazingRemovalRow(int32_t mrkId, double share,
                                                        const TGrazeValues& totals);

// The removal group of a livestock type, 1 or 2; nullopt with the log text's reason otherwise.
std::optional<int32_t> GrazingGroup(int32_t udbindKategori, std::string& reason);

} // namespace kv
