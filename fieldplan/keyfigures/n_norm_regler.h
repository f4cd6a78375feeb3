// The regulation's N-norm row of a crop chosen by the types of the crops grown before it.
#pragma once

#include <cstdint>
#include <vector>

#include "datalayer/normbuffers/field_records.h"

namespace kv {

class TKeyFigureEngine;
struct TBeregnPost;

// One number to try: base + Offset; a try that does not count is looked up and passed over.
struct TNormForsoeg {
    int32_t Offset;
    bool Counts;
    friend bool operator==(const TNormForsoeg&, const TNormForsoeg&) = default;
};

// The tries for an odd base by previous crop type t, the type before it t2 and the harvest year;
// forPost chooses the calculation record's table (lines 103 and 107-110, and the 500s before a
// crop of type 1-99). Empty: no norm.
std::vector<TNormForsoeg> NormForsoeg(int32_t t, int32_t t2, int32_t year, bool forPost);

// The regulation row of key's number (its date the first day of the host's year when missing),
// the quota factors from the property's standard-area row when missing. True when none.
bool FindPLDBekendtgorelse(TKeyFigureEngine& engine, fr::TRec_M_PLDBEKENDTGORELSE& key);

// The crop type of the record's predecessor; 0 without one.
int32_t ForfrugtType(const TBeregnPost& post);

// True with the row's N need when a row was found; valgtNormNr is the last number tried and the
// engine's SidstFundneNormNr the found one (MissingInt when none).
bool UdbytteNormForPost(TKeyFigureEngine& engine, const TBeregnPost& post, int32_t normNr,
                        int32_t& valgtNormNr, int32_t& nBehov);
bool UdbytteNorm(TKeyFigureEngine& engine, int32_t year, int32_t jbGruppe, int32_t forfrugtType,
                 int32_t forforfrugtType, int32_t normNr, int32_t& valgtNormNr, int32_t& nBehov);

// The geological N-min of a main crop's sub-field in the municipality's grid element (the
// engine's KommuneGridElement); 0 for another term, a sub-field without group, a crop without N
// prognosis correction, and when the table holds no row.
double GeoNMin(TKeyFigureEngine& engine, int32_t delmarkId, int32_t year, int32_t termin,
               const fr::TRec_M_STDAFGR& stdAfgr);

} // namespace kv
