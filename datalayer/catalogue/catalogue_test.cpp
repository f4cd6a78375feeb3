// The catalogue's numbering, generation table sets, keys, key conditions, trimmed columns and memo lengths.
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

using G = TSchemaGeneration;

// Checks the catalogue's constant arrays against literal numbers and names, and against rules that
// hold across the generations. Range spells out sets of table numbers with both ends included,
// DescribedLayout picks one layout per table for the checks that visit each table once, and Names
// turns column indices into names so that keys can be compared. The tests share no state and can
// run in any order. Adding or removing a table, column or key can move several of the totals at
// once.
std::set<int> Range(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> out;
    for (auto [a, b] : ranges)
        for (int i = a; i <= b; ++i)
            out.insert(i);
    return out;
}

// The layout a table's description gives: generation 2's, or the newest generation's for the
// tables generation 2 lacks.
const TTableLayout* DescribedLayout(ODBCTableNo t) {
    // Generation 2 lacks ten numbers, M_SYNC (180) among them, and generation 6 carries all ten,
    // so each number from 0 to 431 gets a layout.
    if (const TTableLayout* l = FindTableLayout(CanonicalGeneration, t))
        return l;
    return FindTableLayout(G::Gen6, t);
}

std::vector<std::string> Names(const TTableLayout& l, std::span<const uint16_t> idx) {
    std::vector<std::string> out;
    // Keeps the order of idx, so comparing the vectors also checks the order of the key's columns.
    for (uint16_t i : idx)
        out.push_back(l.Columns[i].Name);
    return out;
}

TEST(Catalogue, NumbersNamesAndPrefixes) {
    EXPECT_EQ(ODBCTableCount, 432);
    struct Case {
        ODBCTableNo no;
        int number;
        const char* name;
        const char* prefix;
    };
    // A table inserted into or removed from the numbering shifts the later ones, and the samples
    // up to the last number, 431, catch it.
    for (const Case& c :
         {Case{M_STDBEHANDLING, 0, "M_STDBEHANDLING", "SBH"}, Case{M_VEJR, 65, "M_VEJR", "PVJR"},
          Case{M_STRUKVERS, 71, "M_STRUKVERS", "STV"}, Case{M_MIDDEL, 125, "M_MIDDEL", "PMID"},
          Case{M_SYNC, 180, "M_SYNC", "SNC"}, Case{M_ORDNING_V11a, 233, "M_ORDNING_V11a", "ORDV11a"},
          Case{OPSDB_OPSAET, 257, "OPSDB_OPSAET", "OPS"}, Case{KO_LASTWMT, 354, "KO_LASTWMT", "WMTYY"},
          Case{MRAP_SKEMAA_BILAG2_98_30, 391, "MRAP_SKEMAA_BILAG2_98_30", "SKB2_98"},
          Case{BB_BBSLUT, 431, "BB_BBSLUT", "BBX"}}) {
        EXPECT_EQ(int(c.no), c.number);
        EXPECT_STREQ(ODBCTableNames[c.no], c.name);
        EXPECT_STREQ(ODBCTablePrefixes[c.no], c.prefix);
    }
    // Shared prefixes.
    EXPECT_STREQ(ODBCTablePrefixes[M_STDPLAN], ODBCTablePrefixes[MRAP_SPRTPLAN_30]);
    EXPECT_STREQ(ODBCTablePrefixes[MENUDB_VERSION], ODBCTablePrefixes[OPSDB_VERSION]);
    EXPECT_STREQ(ODBCTablePrefixes[AAD_DELOPLAND_FORH], ODBCTablePrefixes[AAD_DELOPLFORH]);
    // Every column of every layout carries its layout's prefix.
    for (int g = 1; g <= SchemaGenerationCount; ++g)
        for (ODBCTableNo t : GenerationTables(G(g))) {
            const TTableLayout* l = FindTableLayout(G(g), t);
            // The underscore is part of the test: with DIR alone, a column starting with DIRX_
            // would pass.
            std::string p = std::string(l->Prefix) + "_";
            for (const auto& c : l->Columns)
                EXPECT_EQ(std::string(c.Name).compare(0, p.size(), p), 0) << c.Name;
        }
    // One table with two prefixes: a layout's own Prefix has to be used, since ODBCTablePrefixes
    // holds just one per number.
    EXPECT_STREQ(FindTableLayout(G::Gen5, M_DIREKTORATART)->Prefix, "DRA");
    EXPECT_STREQ(FindTableLayout(G::Gen6, M_DIREKTORATART)->Prefix, "DIR");
}

TEST(Catalogue, GenerationTableSets) {
    // Lists the numbers left out, not those carried. Generation 3 leaves out 181 to 249, which is
    // 69 numbers, and nine more: 432 - 78 = 354, its count below.
    const std::map<int, std::set<int>> notCarried = {
        {1, {25, 62, 180, 251, 265, 294, 308, 337, 377, 427, 428}},
        {2, {25, 180, 251, 265, 294, 308, 337, 377, 427, 428}},
        {3,
         []() {
             auto s = Range({{181, 249}});
             s.insert({25, 47, 265, 294, 308, 337, 377, 427, 428});
             return s;
         }()},
        {4, Range({{25, 25},
                   {47, 47},
                   {181, 249},
                   {277, 279},
                   {282, 283},
                   {299, 300},
                   {302, 303},
                   {309, 310},
                   {312, 313},
                   {316, 318},
                   {323, 324},
                   {333, 333},
                   {377, 377},
                   {427, 428}})},
        {5, Range({{17, 17},
                   {47, 47},
                   {125, 126},
                   {129, 166},
                   {168, 179},
                   {181, 249},
                   {277, 279},
                   {282, 283},
                   {299, 300},
                   {302, 303},
                   {309, 310},
                   {312, 313},
                   {316, 318},
                   {323, 324},
                   {333, 333}})},
        {6, Range({{17, 17},
                   {47, 47},
                   {125, 179},
                   {181, 249},
                   {277, 279},
                   {282, 283},
                   {299, 300},
                   {302, 303},
                   {309, 310},
                   {312, 313},
                   {316, 318},
                   {323, 324},
                   {333, 333}})},
    };
    // Each count is 432 less the numbers left out; generation 6 leaves out 2 + 55 + 69 + 19 = 145,
    // which gives 287.
    const std::map<int, size_t> counts = {{1, 421}, {2, 422}, {3, 354}, {4, 339}, {5, 290}, {6, 287}};
    for (const auto& [g, missing] : notCarried) {
        auto tables = GenerationTables(G(g));
        EXPECT_EQ(tables.size(), counts.at(g)) << "generation " << g;
        std::set<int> carried(tables.begin(), tables.end());
        // Looks at the list itself, because the set made from it is sorted whatever order the list
        // has.
        EXPECT_TRUE(std::is_sorted(tables.begin(), tables.end()));
        // Visits each number, so the list and FindTableLayout must agree both on what is carried
        // and on what is not.
        for (int t = 0; t < ODBCTableCount; ++t) {
            EXPECT_EQ(carried.count(t) == 1, missing.count(t) == 0) << "generation " << g << " table " << t;
            EXPECT_EQ(FindTableLayout(G(g), ODBCTableNo(t)) != nullptr, missing.count(t) == 0);
        }
    }
    constexpr TCatalogueGeneration Catalogue{G::Gen6};
    EXPECT_FALSE(Catalogue.Carries(M_MIDDEL));
    EXPECT_EQ(Catalogue.TableName(M_MIDDEL), nullptr);
    EXPECT_STREQ(Catalogue.TableName(M_SYNC), "M_SYNC");
    EXPECT_EQ(Catalogue.RecordSize(M_MARKAFGR), 500);
    EXPECT_EQ(Catalogue.Tables().size(), 287u);
}

TEST(Catalogue, KeysAndKeylessTables) {
    int keyed = 0, keyless = 0;
    std::set<int> keylessTables;
    for (int t = 0; t < ODBCTableCount; ++t) {
        const TTableLayout* l = DescribedLayout(ODBCTableNo(t));
        // Stops the test here, as the next line would go through a null pointer.
        ASSERT_NE(l, nullptr) << t;
        if (l->Key.empty()) {
            ++keyless;
            keylessTables.insert(t);
        } else {
            ++keyed;
        }
        // This leaves Char, Integer, Double and Date as the column types of a key.
        for (uint16_t i : l->Key)
            EXPECT_TRUE(l->Columns[i].Type != TColumnType::Timestamp &&
                        l->Columns[i].Type != TColumnType::Memo);
    }
    EXPECT_EQ(keyed, 375);
    EXPECT_EQ(keyless, 57);
    // 355 to 396 gives 42 numbers, and the fifteen added below make the 57 keyless tables; with
    // the 375 keyed ones that is all 432.
    std::set<int> expectedKeyless = Range({{355, 396}});
    expectedKeyless.insert({65, 67, 68, 71, 181, 182, 252, 254, 256, 260, 261, 333, 354, 429, 431});
    EXPECT_EQ(keylessTables, expectedKeyless);

    struct Case {
        G gen;
        ODBCTableNo table;
        std::vector<std::string> key;
    };
    // Key order is not column order by rule: M_STDPLAN has its NIVEAU before PARTINR,
    // M_MASKINTILKNYTNING the reverse. The second key column of AAD_ADMEJENDOM changes from
    // DAADE_AAR in generation 3 to DAADE_OPGOERELSE in generation 4, so a key must be looked up
    // for its own generation.
    std::vector<Case> cases = {
        {G::Gen2, M_STDPLAN, {"SPL_NORMNR", "SPL_NIVEAU", "SPL_PARTINR", "SPL_KILDE"}},
        {G::Gen2, M_MASKINTILKNYTNING, {"MTK_NORMNR", "MTK_PARTINR", "MTK_NIVEAU", "MTK_KILDE"}},
        {G::Gen2,
         M_TANKBLANDSYG,
         {"PTBS_ID", "PTBS_PCPAFGR_ID", "PTBS_MELDUG", "PTBS_RUST", "PTBS_SEPTORIA", "PTBS_BYGBLADPLET",
          "PTBS_SKOLDPLET", "PTBS_ANVEND_FRA", "PTBS_ANVEND_TIL"}},
        {G::Gen2, OPSDB_OPSAET, {"OPS_FAG", "OPS_BRUGER", "OPS_ID", "OPS_KONTEKST", "OPS_NAVN"}},
        {G::Gen2, AAD_MARKKRON, {"DAMKR_MRKID", "DAMKR_TIDL_MRKID", "DAMKR_TIDL_EJDNR", "DAMKR_TIDL_MARKNR"}},
        {G::Gen3, AAD_ADMEJENDOM, {"DAADE_EJDID", "DAADE_AAR"}},
        {G::Gen4, AAD_ADMEJENDOM, {"DAADE_EJDID", "DAADE_OPGOERELSE"}},
        {G::Gen5, M_DIREKTORATART, {"DRA_NORMNR", "DRA_NORMTID"}},
        {G::Gen6, M_DIREKTORATART, {"DIR_NORMNR", "DIR_NORMTID"}},
        {G::Gen6, M_SYNC, {"SNC_MT_NAVN", "SNC_MT_REFID"}},
    };
    for (const auto& c : cases) {
        const TTableLayout* l = FindTableLayout(c.gen, c.table);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(Names(*l, l->Key), c.key) << ODBCTableNames[c.table];
    }
    const TTableLayout* kron = FindTableLayout(G::Gen2, AAD_MARKKRON);
    // Key[3] is DAMKR_TIDL_MARKNR: a key can hold a real number, and code that compares or hashes
    // keys must handle it.
    EXPECT_EQ(kron->Columns[kron->Key[3]].Type, TColumnType::Double);
}

TEST(Catalogue, KeyConditions) {
    // These tables have their condition listed separately, whatever their key. OPSDB_OPSAET, for
    // one, has OPS_LOBENR in the condition but not in its generation 2 key, so the two lists
    // cannot stand in for each other.
    const std::map<ODBCTableNo, std::vector<std::string>> special = {
        {M_STDGDNPRODUKTION, {"SGP_HUSDYRTYPE_ID", "SGP_STALDSYSTEMNR", "SGP_GDNTYPE", "SGP_NORMTID"}},
        {M_FROAVLSDATA, {"FRO_MARKAFGR_ID", "FRO_EJENDOM_ID", "FRO_HOSTAAR"}},
        {M_HUSDYRGDN_REGNSKAB, {"DGR_EJENDOM_ID", "DGR_LAGER_ID", "DGR_AAR"}},
        {M_BMVAERDI, {"VAE_ID"}},
        {M_BMKUNDER, {"BMK_ID"}},
        {OPSDB_OPSAET, {"OPS_FAG", "OPS_BRUGER", "OPS_LOBENR", "OPS_ID", "OPS_KONTEKST", "OPS_NAVN"}},
    };
    for (int g = 1; g <= SchemaGenerationCount; ++g)
        for (ODBCTableNo t : GenerationTables(G(g))) {
            const TTableLayout* l = FindTableLayout(G(g), t);
            // The exceptions hold in each generation that carries the table. The other tables must
            // repeat their key exactly, so a keyless one has an empty condition.
            auto it = special.find(t);
            auto expected = it != special.end() ? it->second : Names(*l, l->Key);
            EXPECT_EQ(Names(*l, l->KeyCondition), expected) << ODBCTableNames[t];
        }
    // The condition compares in key order, not in column order.
    const TTableLayout* plan = FindTableLayout(G::Gen2, M_STDPLAN);
    EXPECT_EQ(Names(*plan, plan->KeyCondition),
              (std::vector<std::string>{"SPL_NORMNR", "SPL_NIVEAU", "SPL_PARTINR", "SPL_KILDE"}));
}

// The lists a row's checks walk hold every column they are about, and only those.
TEST(Catalogue, DateAndTrimmedColumnListsMatchTheColumns) {
    for (int g = 1; g <= SchemaGenerationCount; ++g)
        for (ODBCTableNo t : GenerationTables(G(g))) {
            const TTableLayout* l = FindTableLayout(G(g), t);
            std::vector<uint16_t> dates;
            std::vector<uint16_t> trimmed;
            // Collects the indices in column order, so the comparison fails on a missing, an extra
            // or a misplaced entry.
            for (size_t i = 0; i < l->Columns.size(); ++i) {
                const TColumnDesc& c = l->Columns[i];
                if (c.Type == TColumnType::Date || c.Type == TColumnType::Timestamp)
                    dates.push_back(static_cast<uint16_t>(i));
                if (c.Trim == TTrimKind::Trimmed)
                    trimmed.push_back(static_cast<uint16_t>(i));
            }
            EXPECT_EQ(std::vector<uint16_t>(l->Dates.begin(), l->Dates.end()), dates) << ODBCTableNames[t];
            EXPECT_EQ(std::vector<uint16_t>(l->Trimmed.begin(), l->Trimmed.end()), trimmed)
                << ODBCTableNames[t];
        }
}

TEST(Catalogue, TrimmedAndSingleCharacterColumns) {
    int oneCharText = 0, single = 0;
    std::set<ODBCTableNo> singleTables;
    for (ODBCTableNo t : GenerationTables(G::Gen2)) {
        for (const auto& c : FindTableLayout(G::Gen2, t)->Columns) {
            bool oneChar = c.Type == TColumnType::Char && c.Width == 1;
            // A char(1) column may be of either kind and its width does not tell which, so the
            // totals of both are pinned below.
            if (oneChar && c.Trim == TTrimKind::Trimmed)
                ++oneCharText;
            if (oneChar && c.Trim == TTrimKind::Kept) {
                ++single;
                // A set, so a table with several such columns counts once among the 99.
                singleTables.insert(t);
            }
            // Here type and width settle the kind; just char(1) leaves a choice.
            if (c.Type == TColumnType::Memo || (c.Type == TColumnType::Char && c.Width > 1)) {
                EXPECT_EQ(c.Trim, TTrimKind::Trimmed) << c.Name;
            }
            if (c.Type != TColumnType::Memo && c.Type != TColumnType::Char) {
                EXPECT_EQ(c.Trim, TTrimKind::NotText) << c.Name;
            }
        }
    }
    EXPECT_EQ(oneCharText, 84);
    EXPECT_EQ(single, 308);
    EXPECT_EQ(singleTables.size(), 99u);

    auto trimOf = [](G g, ODBCTableNo t, const char* name) {
        for (const auto& c : FindTableLayout(g, t)->Columns)
            if (std::string(c.Name) == name)
                return c.Trim;
        // Reached when no column has the name. The NotText returned differs from the Trimmed or
        // Kept expected below, so that line fails too.
        ADD_FAILURE() << name;
        return TTrimKind::NotText;
    };
    EXPECT_EQ(trimOf(G::Gen2, M_STDPLAN, "SPL_NIVEAU"), TTrimKind::Trimmed);
    EXPECT_EQ(trimOf(G::Gen2, M_STDPLAN, "SPL_ANVENDT"), TTrimKind::Kept);
    EXPECT_EQ(trimOf(G::Gen2, M_KLIMA, "KLI_KLIMANORMAL"), TTrimKind::Kept);
    EXPECT_EQ(trimOf(G::Gen5, M_SORTER, "SOR_GMO"), TTrimKind::Kept);
    EXPECT_EQ(trimOf(G::Gen3, M_HANDGDN_REGNSKAB, "HGR_UREA"), TTrimKind::Kept);
    EXPECT_EQ(trimOf(G::Gen2, MRAP_OKOLOGI_MARKER00_30, "OMA_TilskudTilOko"), TTrimKind::Trimmed);
    // Tables without any trimmed column.
    for (ODBCTableNo t : {M_STRUKVERS, BB_BBSLUT, M_KLIMA, M_VEJR, M_JORDMIDDELANV, M_TANKBLANDSYG})
        for (const auto& c : FindTableLayout(G::Gen2, t)->Columns)
            EXPECT_NE(c.Trim, TTrimKind::Trimmed) << c.Name;
}

TEST(Catalogue, MemoColumnsAndTheirLengths) {
    std::map<std::string, int> memos;
    for (int t = 0; t < ODBCTableCount; ++t)
        for (const auto& c : DescribedLayout(ODBCTableNo(t))->Columns)
            if (c.Type == TColumnType::Memo) {
                // Keyed by column name alone: a name found in two tables counts once, with the
                // last width seen.
                memos[c.Name] = c.Width;
                // One byte more for the terminating zero: a memo of 700 takes 701.
                EXPECT_EQ(c.Size, c.Width + 1u);
            }
    // Has to come before the look-ups below: memos[name] adds an absent name with width 0, which
    // changes the size and then fails the width check.
    EXPECT_EQ(memos.size(), 48u);
    const std::map<std::string, int> some = {
        {"BIM_KOMMENTAR", 700},
        {"FOS_TEKST", 5000},
        {"UBS_FILTER", 2000},
        {"PMID_GODKEND_TEKST", 700},
        {"PMID_FORGIFT_TEKST", 1110},
        {"PMID_ANVEND_TEKST", 1480},
        {"DKMID_ANVEND_TEKST", 1480},
        {"DKMID_NYTTEDYR_TEKST", 296},
        {"PSTK_TXT", 370},
        {"PGRV_TXT", 700},
        {"OPS_SATOP", 400},
        {"SPB_KOMMENTAR", 700},
        {"KEE_TITEL", 1480},
        {"KEE_EMNE", 1480},
        {"FLS_TEKST", 5000},
        {"PPE_TEXT", 3000},
        {"BBBEM_TEKST", 2000},
    };
    for (const auto& [name, m] : some)
        EXPECT_EQ(memos[name], m) << name;
    // Stays 0 when the column is absent, which fails the check. The same column is 5000 wide in
    // the described layout, so a memo's width also depends on the generation.
    int gen1Memo = 0;
    for (const auto& c : FindTableLayout(G::Gen1, M_FOLGESKRIVELSER)->Columns)
        if (std::string(c.Name) == "FOS_TEKST")
            gen1Memo = c.Width;
    EXPECT_EQ(gen1Memo, 2000);
}

TEST(Catalogue, RecordStructsPerGeneration) {
    // Checked by the compiler: a wrong size stops the build instead of failing the test. One
    // table's record can differ much between generations, here 312 bytes against 124.
    static_assert(sizeof(gen2::TRec_M_STDBEHANDLING) == 312);
    static_assert(sizeof(gen1::TRec_M_STDBEHANDLING) == 124);
    static_assert(sizeof(gen6::TRec_M_HUSDYRHOLD) == 580);
    static_assert(sizeof(gen6::TRec_M_DIREKTORATART) == 780);
    static_assert(sizeof(gen5::TRec_M_DIREKTORATART) == 172);
    static_assert(sizeof(gen2::TRec_M_MIDDEL) == 13920);
    // A struct's size is a multiple of its alignment, so an odd size such as 165 needs alignment
    // 1.
    static_assert(sizeof(gen2::TRec_M_RISSIK) == 165 && alignof(gen2::TRec_M_RISSIK) == 1);
    gen2::TRec_M_STRUKVERS rec{};
    rec.STV_STRUKVERS = 9;
    EXPECT_EQ(rec.STV_STRUKVERS, 9);
    // The struct named without a generation has to match generation 2, the canonical one.
    EXPECT_EQ(FindTableLayout(G::Gen2, M_STDBEHANDLING)->RecordSize, int32_t(sizeof(TRec_M_STDBEHANDLING)));
}

} // namespace
} // namespace kv
