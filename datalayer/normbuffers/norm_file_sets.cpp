// The norm files' block lists, from norm_file_blocks.def.
#include "datalayer/normbuffers/norm_file_sets.h"

#include <algorithm>
#include <array>

namespace kv {

namespace {

#define KV_NONE(t)
#define KV_TAKE(t) t,

constexpr ODBCTableNo National[] = {
#define KV_NATIONAL KV_TAKE
#define KV_ADVISER KV_NONE
#define KV_CLOSED KV_NONE
#define KV_PCP KV_NONE
#include "datalayer/normbuffers/norm_file_blocks.def"
#undef KV_NATIONAL
#undef KV_ADVISER
#undef KV_CLOSED
#undef KV_PCP
};

constexpr ODBCTableNo Adviser[] = {
#define KV_NATIONAL KV_NONE
#define KV_ADVISER KV_TAKE
#define KV_CLOSED KV_NONE
#define KV_PCP KV_NONE
#include "datalayer/normbuffers/norm_file_blocks.def"
#undef KV_NATIONAL
#undef KV_ADVISER
#undef KV_CLOSED
#undef KV_PCP
};

constexpr ODBCTableNo Closed[] = {
#define KV_NATIONAL KV_NONE
#define KV_ADVISER KV_NONE
#define KV_CLOSED KV_TAKE
#define KV_PCP KV_NONE
#include "datalayer/normbuffers/norm_file_blocks.def"
#undef KV_NATIONAL
#undef KV_ADVISER
#undef KV_CLOSED
#undef KV_PCP
};

constexpr ODBCTableNo PCP[] = {
#define KV_NATIONAL KV_NONE
#define KV_ADVISER KV_NONE
#define KV_CLOSED KV_NONE
#define KV_PCP KV_TAKE
#include "datalayer/normbuffers/norm_file_blocks.def"
#undef KV_NATIONAL
#undef KV_ADVISER
#undef KV_CLOSED
#undef KV_PCP
};

#undef KV_NONE
#undef KV_TAKE

static_assert(std::size(National) == 22 && std::size(Adviser) == 21 && std::size(Closed) == 45 &&
              std::size(PCP) == 2);

// The files carry no table numbers: a reader trusts that the blocks come in ascending number,
// which is the order DBTreat visits the tables in.
constexpr bool Ascending(std::span<const ODBCTableNo> tables) {
    for (size_t i = 1; i < tables.size(); ++i)
        if (tables[i - 1] >= tables[i])
            return false;
    return true;
}
static_assert(Ascending(National) && Ascending(Adviser) && Ascending(Closed) && Ascending(PCP));
static_assert(Closed[44] < TTableSet::Places && National[21] < TTableSet::Places && PCP[1] < TTableSet::Places);

constexpr std::array Property{M_AFGRREGISTRERING,
                              M_BONITET,
                              M_DELMARK,
                              M_MARKBLOK,
                              M_DELMARKAAR,
                              M_JORDBUNDSANALYSE,
                              M_MARK,
                              M_MARKAFGR,
                              M_MARKAAR,
                              M_MARK_N_MIN,
                              M_MARKPROBLEMER,
                              M_N_DELING,
                              M_FROAVLSDATA,
                              M_BEHANDLING,
                              M_MARKFORBRUG,
                              M_MARKFORBRUGSPAKKE,
                              M_PROBLEM,
                              M_GDNLAGER,
                              M_GRAESNINGSPERIODE,
                              M_HUSDYRGDNHAEND,
                              M_HUSDYRHOLD,
                              M_PRODUKTIONSPROFIL,
                              M_AARSJUSTERING,
                              M_DIVERSEPARAMETRE,
                              M_EJENDOMINFO,
                              M_EJENDOMAAR,
                              M_AFSATGDN,
                              M_NAVNLISTE,
                              M_EFTERVIRKOVERDREFTERAFGR,
                              M_HANDGDN_REGNSKAB,
                              M_HUSDYRGDN_REGNSKAB,
                              M_FOLGESKRIVELSER,
                              M_HANDGDN_PAA_EJENDOM,
                              M_NODVFODERAREAL,
                              M_ORDNING,
                              M_UDSKRIFTSBESTILLING,
                              M_GDNLAGERAAR,
                              M_GDNOVERDRAAR,
                              M_ADMEJDDATA,
                              M_BMAKTIV,
                              M_BMVAERDI,
                              M_KONTINUITET,
                              M_BMPRODSAET,
                              M_BMPRODSAETAKTIV,
                              M_BMKUNDER,
                              M_MARKHISTORIK,
                              M_WMT_DELOPLAND_MARK,
                              M_WMT_MARKSTATION,
                              M_WMT_EJENDOMINFO,
                              M_WMT_GDNLAGER,
                              M_WMT_BEMAERK,
                              M_WMT_ENSILAGE,
                              M_ADMEJDDATA2};
static_assert(Property.size() == 53);

} // namespace

std::span<const ODBCTableNo> NationalOpenNormBlocks() {
    return National;
}
std::span<const ODBCTableNo> AdviserOpenNormBlocks() {
    return Adviser;
}
std::span<const ODBCTableNo> ClosedNormBlocks() {
    return Closed;
}
std::span<const ODBCTableNo> PCPNormBlocks() {
    return PCP;
}

TTableSet OpenNormSet(char level) {
    return TTableSet(level == 'L' ? NationalOpenNormBlocks() : AdviserOpenNormBlocks());
}

TTableSet ClosedNormSet() {
    return TTableSet(ClosedNormBlocks());
}

TTableSet ClosedNormClearSet() {
    TTableSet s = ClosedNormSet();
    s.Exclude(M_STRUKVERS);
    return s;
}

TTableSet AdviserDeleteSet() {
    TTableSet s(AdviserOpenNormBlocks());
    s.Exclude(M_STRUKVERS);
    return s;
}

TTableSet PCPNormSet() {
    return TTableSet(PCPNormBlocks());
}

bool IsPropertyTable(ODBCTableNo table) {
    return std::find(Property.begin(), Property.end(), table) != Property.end();
}

} // namespace kv
