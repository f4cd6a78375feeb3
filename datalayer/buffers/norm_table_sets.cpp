// The norm database's table sets by name.
#include "datalayer/buffers/norm_table_sets.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {

// Holds the membership of the norm database as three fixed lists built at compile time. The closed
// and open sets are handed out as spans for callers that go through them table by table. The third
// list serves only the membership test, which searches all three. No table stands in two lists, so
// their sizes add up to the total: 44 + 21 + 5 = 70.
constexpr std::array ClosedNorms{M_HOVEDFORH,
                                 M_BIHSPEC,
                                 M_SORTSINDEKS,
                                 M_N_AFGRTYPE,
                                 M_N_AFGRTYPEMDATA,
                                 M_N_FIKSERINGTYPE,
                                 M_PCPAFGR,
                                 M_BIMAAL,
                                 M_PLDBEKENDTGORELSE,
                                 M_REFORMTYPE,
                                 M_EUARTER,
                                 M_OKOLOGIARTER,
                                 M_RAPSKODER,
                                 M_UDBTYPE,
                                 M_BASIS_N_MIN,
                                 M_GEO_N_MIN,
                                 M_KLIMA,
                                 M_NSNEDBOR,
                                 M_PROGNOSE_N_MIN,
                                 M_STDKOMMUNE,
                                 M_STDOMRAADE,
                                 M_LOVGDNTYPE,
                                 M_HUSDYRPRODPARAM,
                                 M_HUSDYRTYPE,
                                 M_LOVEFTERVIRKKRAV,
                                 M_LOVKRAV,
                                 M_MODTAGETGDNTYPE,
                                 M_STDGDNPRODUKTION,
                                 M_TILLEDNINGSTYPER,
                                 M_DIVERSENORMER,
                                 M_ENHEDER,
                                 M_FASTETEKSTER,
                                 M_HEKTARTILSKUD,
                                 M_JBPARAMETRE,
                                 M_NSTOFAFVSTRAF,
                                 M_OPTIMERINGSKONST,
                                 M_PRAEMIEBELOB,
                                 M_RAPPORTER,
                                 M_REGLER,
                                 M_REGLERAFGR,
                                 M_NMODELNIVEAU,
                                 M_UDTAGORDNING,
                                 M_VAEKSTSTADIER,
                                 M_ADMLUKNORMDATA};
// The array takes its length from the initialiser, so a dropped or extra entry would otherwise
// compile unnoticed. The count does not catch a table that was swapped for another or listed
// twice.
static_assert(ClosedNorms.size() == 44);

constexpr std::array OpenNorms{M_STDBEHANDLING, M_STDMARKFORBRUG,    M_STDMARKFBPAKKE, M_STDPLAN,
                               M_STDPROBLEM,    M_BI_ANDRE,          M_ANDREFORBRUG,   M_HANDGDN,
                               M_MASKINER,      M_MASKINTILKNYTNING, M_BI_UKRUDT,      M_MIDDELHANDNAVN,
                               M_PRISER,        M_PROBLEMTYPE,       M_SORTER,         M_SORTSGRUPPER,
                               M_STDAFGR,       M_STDN_DELING,       M_STDUDBLINIE,    M_PRODUKTIONSGRENE,
                               M_BMOPGAVETYPE};
// A table moved between the two sets changes both counts, so both assertions must be adjusted
// together.
static_assert(OpenNorms.size() == 21);

// Not available as a span: code that goes through the closed and open sets does not meet these
// five.
constexpr std::array ReadWhole{M_VEJR, M_NORMSAET, M_ADMNORMDATA, M_NORMRELEASE, M_STRUKVERS};

// A linear search, since the lists are not kept in numeric order; a binary search would miss
// entries. N lets one routine serve arrays of different lengths.
template <size_t N> bool Holds(const std::array<ODBCTableNo, N>& set, ODBCTableNo table) {
    return std::find(set.begin(), set.end(), table) != set.end();
}

} // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run and
// callers may keep it.
std::span<const ODBCTableNo> ClosedNormTables() {
    return ClosedNorms;
}

std::span<const ODBCTableNo> OpenNormTables() {
    return OpenNorms;
}

// A table outside the norm database costs the full 70 comparisons; one in the closed set is found
// within the first 44.
bool IsNormDatabaseTable(ODBCTableNo table) {
    return Holds(ClosedNorms, table) || Holds(OpenNorms, table) || Holds(ReadWhole, table);
}

} // namespace kv
