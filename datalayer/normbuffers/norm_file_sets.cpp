// The norm files' block lists, from norm_file_blocks.def.
#include "datalayer/normbuffers/norm_file_sets.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "datalayer/normbuffers/field_records.h"

namespace kv {

namespace {

// Builds the block list of each norm file at compile time by including norm_file_blocks.def four
// times, each time with another of the four list macros set to take its tables. Static asserts
// hold the lists to the expected counts, to ascending order and to the range of TTableSet, so an
// entry that breaks these stops the build. The functions at the end hand the lists out as spans or
// as table sets, some without M_STRUKVERS. The property tables have a list of their own, which
// serves only the membership test.
#define KV_NONE(t)
// The comma belongs to the expansion: each taken table becomes one list element, while KV_NONE
// leaves nothing behind, not even a separator.
#define KV_TAKE(t) t,
#if KV_FIELD_GENERATION == 4
// An entry wrapped in this macro stays in generation 4 and vanishes in other generations, so one
// .def serves them all.
#define KV_GEN4(block) block
#else
#define KV_GEN4(block)
#endif

constexpr std::initializer_list<ODBCTableNo> National = {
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

constexpr std::initializer_list<ODBCTableNo> Adviser = {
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

constexpr std::initializer_list<ODBCTableNo> Closed = {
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

// May be empty: the expected count is 0 in generation 6, and users of the list must cope with
// that.
constexpr std::initializer_list<ODBCTableNo> PCP = {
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
#undef KV_GEN4

// The expected counts are kept by hand in NormFileBlockCounts, apart from the .def, so a block
// added to or removed from the .def needs the same change there. For closed norms that is 44 in
// generation 6 and 45 otherwise.
constexpr TNormFileBlockCounts Counts = NormFileBlockCounts(FieldGeneration);
static_assert(National.size() == Counts.National && Adviser.size() == Counts.Adviser &&
              Closed.size() == Counts.Closed && PCP.size() == Counts.PCP);

// The files carry no table numbers: a reader trusts that the blocks come in ascending number,
// which is the order DBTreat visits the tables in.
constexpr bool Ascending(std::initializer_list<ODBCTableNo> tables) {
    // The end test comes before t[1], so the last element is never compared with one past it.
    // Equal neighbours fail as well: 3, 5, 5 is refused at the second step, which also rules out
    // duplicates. Empty and one-element lists pass.
    for (const ODBCTableNo* t = tables.begin(); t != tables.end(); ++t)
        if (t + 1 != tables.end() && *t >= t[1])
            return false;
    return true;
}
static_assert(Ascending(National) && Ascending(Adviser) && Ascending(Closed) && Ascending(PCP));
constexpr bool InTableSet(std::initializer_list<ODBCTableNo> tables) {
    // The lists are ascending, so the last table is the highest and testing it covers the rest.
    // Places itself is already out of range. The size test comes first because an empty list has
    // no last element to read.
    return tables.size() == 0 || tables.end()[-1] < TTableSet::Places;
}
static_assert(InTableSet(National) && InTableSet(Adviser) && InTableSet(Closed) && InTableSet(PCP));

// The order carries no meaning here, unlike in the block lists, because IsPropertyTable searches
// from end to end.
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
// The length is deduced from the entries, so this catches a table dropped or added by mistake, but
// not one exchanged for another.
static_assert(Property.size() == 53);

} // namespace

// The array behind a namespace-scope initializer_list lives as long as the list, so the span stays
// valid for the whole run. The same holds for the three functions below.
std::span<const ODBCTableNo> NationalOpenNormBlocks() {
    return {National.begin(), National.size()};
}
std::span<const ODBCTableNo> AdviserOpenNormBlocks() {
    return {Adviser.begin(), Adviser.size()};
}
std::span<const ODBCTableNo> ClosedNormBlocks() {
    return {Closed.begin(), Closed.size()};
}
std::span<const ODBCTableNo> PCPNormBlocks() {
    return {PCP.begin(), PCP.size()};
}

TTableSet OpenNormSet(char level) {
    // Only 'L' selects the national list; 'V' and 'E' share the adviser list.
    return TTableSet(level == 'L' ? NationalOpenNormBlocks() : AdviserOpenNormBlocks());
}

TTableSet ClosedNormSet() {
    return TTableSet(ClosedNormBlocks());
}

TTableSet ClosedNormClearSet() {
    TTableSet s = ClosedNormSet();
    // Only this copy loses the table; ClosedNormSet still includes it, so reading and version
    // checks cover M_STRUKVERS while clearing passes it by.
    s.Exclude(M_STRUKVERS);
    return s;
}

TTableSet AdviserDeleteSet() {
    TTableSet s(AdviserOpenNormBlocks());
    // OpenNormSet keeps M_STRUKVERS for the same level, so the table is written and read with the
    // file but not deleted.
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
