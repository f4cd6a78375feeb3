// Field offsets the tables' descriptions quote, in the descriptors and in the record structs alike.
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/column_binding.h"
#include "datalayer/catalogue/table_records.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace kv {
namespace {

using G = TSchemaGeneration;

// Looks a column up by its full name, prefix included, in one generation's layout. A table the
// generation lacks and an unknown column both give nullptr, so a caller checks before it reads the
// descriptor. The result points into the layout and is not the caller's to free.
const TColumnDesc* Column(G gen, ODBCTableNo t, const std::string& name) {
    const TTableLayout* l = FindTableLayout(gen, t);
    if (!l)
        return nullptr;
    for (const auto& c : l->Columns)
        if (name == c.Name)
            return &c;
    return nullptr;
}

// The generation belongs to the case because a table's column order can change between
// generations: in generation 1 SBH_KOMMENTAR comes before SBH_VAEKSTSTADIE, in generation 2 after
// it, so 52 and 56 do not carry over.
struct TOffsetCase {
    G gen;
    ODBCTableNo table;
    const char* column;
    uint32_t offset;
};

// The offsets are literals, not sums over the descriptors, so a changed size or a moved column
// shows up here. Text fields need no alignment and may start at odd offsets: HFH_ADRESSE at 35,
// HFH_BY at 71. A double needs only 4 bytes of alignment: BIA_BIDOS lies at 36, which is no
// multiple of 8.
const TOffsetCase OffsetCases[] = {
    {G::Gen2, M_STDBEHANDLING, "SBH_ID", 20},
    {G::Gen2, M_STDBEHANDLING, "SBH_OPTID", 24},
    {G::Gen2, M_STDBEHANDLING, "SBH_REDIGERETAF", 40},
    {G::Gen2, M_STDBEHANDLING, "SBH_VAEKSTSTADIE", 52},
    {G::Gen2, M_STDBEHANDLING, "SBH_KOMMENTAR", 56},
    {G::Gen2, M_HOVEDFORH, "HFH_NAVN", 4},
    {G::Gen2, M_HOVEDFORH, "HFH_ADRESSE", 35},
    {G::Gen2, M_HOVEDFORH, "HFH_POSTNR", 66},
    {G::Gen2, M_HOVEDFORH, "HFH_BY", 71},
    {G::Gen2, M_HOVEDFORH, "HFH_TELEFONNR", 92},
    {G::Gen2, M_HOVEDFORH, "HFH_FAXNR", 105},
    {G::Gen2, M_HOVEDFORH, "HFH_EMAIL", 118},
    {G::Gen2, M_MASKINTILKNYTNING, "MTK_NIVEAU", 8},
    {G::Gen2, M_MASKINTILKNYTNING, "MTK_KILDE", 10},
    {G::Gen2, M_MASKINTILKNYTNING, "MTK_OPTID", 20},
    {G::Gen2, M_PRISER, "PRI_NORMTID", 20},
    {G::Gen2, M_PRISER, "PRI_NIVEAU", 32},
    {G::Gen2, M_PRISER, "PRI_KILDE", 34},
    {G::Gen2, M_PRISER, "PRI_PRISEMNE", 44},
    {G::Gen2, M_BI_ANDRE, "BIA_MIDDELHANDNAVNTID", 20},
    {G::Gen2, M_BI_ANDRE, "BIA_PCPAFGR_ID", 28},
    {G::Gen2, M_BI_ANDRE, "BIA_PROBLEM_NR", 32},
    {G::Gen2, M_BI_ANDRE, "BIA_BIDOS", 36},
    {G::Gen2, M_BI_UKRUDT, "BIU_BIDOS", 36},
    {G::Gen2, M_BIMAAL, "BIM_NORMTID", 16},
    {G::Gen2, M_BIMAAL, "BIM_SLUTTID", 22},
    {G::Gen2, M_BIMAAL, "BIM_PCPAFGR", 28},
    {G::Gen2, M_BIMAAL, "BIM_KOMMENTAR", 64},
    {G::Gen2, M_STDPLAN, "SPL_SIDSTEID", 80},
    {G::Gen2, M_STDPLAN, "SPL_NAVN", 84},
    {G::Gen2, M_STDPLAN, "SPL_VAEKSTSKALA", 128},
    {G::Gen2, M_STDPLAN, "SPL_UDVALG", 132},
    {G::Gen6, M_DIREKTORATART, "DIR_NORMTID", 20},
    {G::Gen6, M_DIREKTORATART, "DIR_SLUTTID", 26},
    {G::Gen6, M_DIREKTORATART, "DIR_ART", 36},
    {G::Gen6, M_DIREKTORATART, "DIR_OMFATTER", 67},
    {G::Gen6, M_DIREKTORATART, "DIR_NORMNRNYT", 120},
    {G::Gen6, M_DIREKTORATART, "DIR_N_FAKTOR", 136},
    {G::Gen6, M_DIREKTORATART, "DIR_UDB1", 148},
    {G::Gen6, M_DIREKTORATART, "DIR_NKVOTE12V", 716},
    {G::Gen6, M_DIREKTORATART, "DIR_DOK_GRP_TEKST", 744},
    {G::Gen6, M_DIREKTORATART, "DIR_EFTERAFGR", 775},
    {G::Gen2, M_STDAFGR, "SAF_NAVN", 84},
    {G::Gen2, M_STDAFGR, "SAF_SOGETEKST", 115},
    {G::Gen2, M_STDAFGR, "SAF_VAEKSTSKALA", 148},
    {G::Gen2, M_STDAFGR, "SAF_PRODGRENREF", 220},
    {G::Gen2, M_STDAFGR, "SAF_N_FAKTOR", 264},
    {G::Gen2, M_STDAFGR, "SAF_VERBAL", 336},
    {G::Gen2, M_RAPSKODER, "RKO_KODE", 4},
    {G::Gen2, M_RAPSKODER, "RKO_NAVN", 9},
    {G::Gen2, M_STDKOMMUNE, "SKM_KOMMUNETEKST", 4},
    {G::Gen2, M_STDKOMMUNE, "SKM_GRIDELEMENT", 36},
    {G::Gen2, M_HUSDYRPRODPARAM, "HPP_BESKRIVELSE1", 208},
    {G::Gen2, M_HUSDYRPRODPARAM, "HPP_BESKRIVELSE2", 229},
    {G::Gen2, M_HUSDYRPRODPARAM, "HPP_BESKRIVELSE11", 418},
    {G::Gen2, M_HUSDYRPRODPARAM, "HPP_PRODKATEGORI", 440},
    {G::Gen2, M_HUSDYRPRODPARAM, "HPP_KONST12", 444},
    {G::Gen2, M_STDN_DELING, "SND_STDAFGRTID", 20},
    {G::Gen2, M_STDN_DELING, "SND_DATO", 28},
    {G::Gen2, M_BASIS_N_MIN, "BNM_NORMTID", 16},
    {G::Gen2, M_BASIS_N_MIN, "BNM_GRIDELEMENT", 28},
    {G::Gen2, M_STDOMRAADE, "SOM_KOMMUNENR", 28},
    {G::Gen2, M_HUSDYRTYPE, "HDT_NORMTID", 20},
    {G::Gen2, M_LOVKRAV, "LVK_LOVKRAVNR", 28},
    {G::Gen2, M_MODTAGETGDNTYPE, "MGD_ID", 28},
    {G::Gen2, M_BMOPGAVETYPE, "OPT_NIVEAU", 8},
    {G::Gen2, M_BMOPGAVETYPE, "OPT_OPTID", 12},
    {G::Gen2, M_BMOPGAVETYPE, "OPT_NORMTID", 28},
    {G::Gen2, M_BMOPGAVETYPE, "OPT_TEKST", 78},
    {G::Gen2, M_BMOPGAVETYPE, "OPT_ENH_ID", 112},
    {G::Gen2, M_BMOPGAVETYPE, "OPT_NORMALDATO", 128},
    {G::Gen2, M_PRODUKTIONSGRENE, "PDG_KILDE", 2},
    {G::Gen2, M_PRODUKTIONSGRENE, "PDG_OPTID", 12},
    {G::Gen2, M_RAPPORTER, "RAP_KVREPNAVN", 73},
    {G::Gen2, M_RAPPORTER, "RAP_PRIORITET", 372},
    {G::Gen2, M_NORMSAET, "NST_VEJL_NR", 8},
    {G::Gen2, M_NORMSAET, "NST_BESKRIVELSE", 16},
    {G::Gen2, M_NORMSAET, "NST_HJEMSTED", 57},
    {G::Gen2, M_NORMSAET, "NST_VNORM_VERS", 100},
    {G::Gen2, M_ADMNORMDATA, "ADN_VEJLEDER_ID", 8},
    {G::Gen2, M_ADMNORMDATA, "ADN_KONVERTERET", 16},
    {G::Gen2, M_ADMNORMDATA, "ADN_KONVERTER_FLAG", 20},
    {G::Gen2, M_MARKAFGR, "MAF_STDAFGRREF", 48},
    {G::Gen2, M_MARKAFGR, "MAF_REFORMHOVEDTYPENR", 68},
    {G::Gen2, M_MARKAFGR, "MAF_BEVOKSET_I_AAR", 76},
    {G::Gen2, M_MARKAFGR, "MAF_BEVOKSET_SIDSTE_AAR", 78},
    {G::Gen2, M_MARKAFGR, "MAF_FORVUDBGDN", 80},
    {G::Gen2, M_N_DELING, "NDL_EJENDOM_ID", 24},
    {G::Gen2, M_N_DELING, "NDL_DATO", 34},
    {G::Gen2, M_N_DELING, "NDL_HOSTAAR", 40},
    {G::Gen2, M_N_DELING, "NDL_N_PROCENT", 44},
    {G::Gen2, M_JORDBUNDSANALYSE, "JAN_DATO", 8},
    {G::Gen2, M_JORDBUNDSANALYSE, "JAN_OPTID", 16},
    {G::Gen2, M_DELMARKAAR, "DMA_NAVN", 40},
    {G::Gen2, M_DELMARKAAR, "DMA_AREAL", 64},
    {G::Gen2, M_DELMARKAAR, "DMA_OKO_KONV_MARK", 172},
    {G::Gen2, M_BONITET, "BON_OPTID", 8},
    {G::Gen2, M_FROAVLSDATA, "FRO_BEHANDLEFTDATO", 108},
    {G::Gen2, M_FROAVLSDATA, "FRO_HOESTETAREAL", 116},
    {G::Gen2, M_RISSIK, "PRIS_RSTXT", 16},
    {G::Gen2, M_TANKBLANDSYG, "PTBS_MELDUG", 8},
    {G::Gen2, M_TANKBLANDSYG, "PTBS_SKOLDPLET", 16},
    {G::Gen2, M_TANKBLANDSYG, "PTBS_ANVEND_FRA", 20},
    {G::Gen2, M_MARKREG, "PMRG_SKADEVOLDER", 4},
    {G::Gen2, M_MARKREG, "PMRG_FRA_STADIE", 16},
    {G::Gen6, M_SYNC, "SNC_MT_REFID", 4},
    {G::Gen6, M_SYNC, "SNC_STATUS", 8},
    {G::Gen2, M_DELMARKAAR_V12, "DMAV12_OKOTILSKUD", 140},
    {G::Gen2, M_DELMARKAAR_V14, "DMAV14_VANDING", 140},
    {G::Gen2, M_DELMARKAAR_V14, "DMAV14_OKOTILSKUD", 142},
    {G::Gen2, M_MARK_V10, "MARV10_OMLAEGDATO", 48},
    {G::Gen2, MRAP_SPRTPLAN_BI_EJD_30, "SPB_KOMMENTAR", 124},
    {G::Gen2, MRAP_KEMIEMNEPCP_30, "KEE_TITEL", 8},
    {G::Gen2, MRAP_KEMIEMNEPCP_30, "KEE_EMNE", 1489},
    {G::Gen2, MRAP_PCP_EMNER_30, "PPE_TEXT", 113},
    {G::Gen2, MRAP_FOLGESKRIVELSE_30, "FLS_TEKST", 8},
    {G::Gen2, MRAP_SKEMAA_BILAG1_30, "SKB1_INDGAAR5", 60},
    {G::Gen2, MRAP_SKEMAA_BILAG1_30, "SKB1_AAR4", 64},
    {G::Gen2, BB_STD_PRODUKTIONSGRENE, "BBSPG_OPTID", 12},
    {G::Gen2, BB_TRANSPORT, "BBTRP_OPTID", 0},
    {G::Gen2, BB_TRANSPORT, "BBTRP_LANDSDATA_TID", 64},
    {G::Gen5, BB_OVERF_INVEST, "BBOIN_KOEBSPRIS", 128},
    {G::Gen6, BB_STOETTEMARK, "BBSMA_MB_TILSKUD", 280},
    {G::Gen6, BB_STOETTEMARK, "BBSMA_OMLAEGNING1", 301},
    {G::Gen6, BB_STOETTEMARK, "BBSMA_OMLAEGNING2", 322},
};

TEST(RecordLayout, QuotedOffsets) {
    for (const auto& c : OffsetCases) {
        const TColumnDesc* d = Column(c.gen, c.table, c.column);
        // A missing column ends the whole test here, since d is read next; a wrong offset is only
        // recorded and the remaining cases still run.
        ASSERT_NE(d, nullptr) << ODBCTableNames[c.table] << "." << c.column;
        EXPECT_EQ(d->Offset, c.offset)
            << ODBCTableNames[c.table] << "." << c.column << " in generation " << int(c.gen);
    }
}

// Checks in two steps. The static asserts tie the record structs to literal numbers at compile
// time, and the offsets among them are also in OffsetCases, which ties the descriptors to the same
// numbers. The loops then check the descriptors of every generation against the layout rule
// itself.
TEST(RecordLayout, StructsMatchTheDescriptors) {
    static_assert(offsetof(gen2::TRec_M_HOVEDFORH, HFH_EMAIL) == 118);
    static_assert(offsetof(gen2::TRec_M_MARKAFGR, MAF_FORVUDBGDN) == 80);
    static_assert(offsetof(gen6::TRec_M_DIREKTORATART, DIR_EFTERAFGR) == 775);
    static_assert(offsetof(gen2::TRec_M_FROAVLSDATA, FRO_HOESTETAREAL) == 116);
    static_assert(offsetof(gen2::TRec_M_DELMARKAAR_V12, DMAV12_OKOTILSKUD) == 140);
    static_assert(offsetof(gen2::TRec_M_DELMARKAAR_V14, DMAV14_OKOTILSKUD) == 142);
    // Both records take 168 bytes, so their size cannot tell them apart. The offsets do: at 140
    // the V12 record has DMAV12_OKOTILSKUD, while the V14 record has DMAV14_VANDING there and its
    // own OKOTILSKUD at 142.
    static_assert(sizeof(gen2::TRec_M_DELMARKAAR_V12) == 168 && sizeof(gen2::TRec_M_DELMARKAAR_V14) == 168);
    // MARV10_OMLAEGDATO, quoted at 48 above, starts exactly where the shorter V9 record ends.
    static_assert(sizeof(gen2::TRec_M_MARK_V9) == 48 && sizeof(gen2::TRec_M_MARK_V10) == 56);
    static_assert(sizeof(gen2::TRec_M_DELMARK_V13) == 52 && sizeof(gen2::TRec_M_DELMARK_V14) == 60);
    static_assert(sizeof(gen2::TRec_MRAP_DTYPEHUSGDN_MAGDN_30) == 96);
    // Fields never overlap and lie in record order on their alignment.
    for (int g = 1; g <= SchemaGenerationCount; ++g)
        for (ODBCTableNo t : GenerationTables(G(g))) {
            const TTableLayout* l = FindTableLayout(G(g), t);
            // One past the last byte of the previous column. Starting at 0 for each table also
            // forces the first column to offset 0, because an aligned offset smaller than its own
            // alignment can only be 0.
            uint32_t end = 0;
            for (const auto& c : l->Columns) {
                // Text is aligned to 1 byte and a date to 2; integers, doubles and timestamps all
                // take 4. Using 8 for doubles would reject valid layouts such as BIA_BIDOS at 36.
                uint32_t align = c.Type == TColumnType::Char || c.Type == TColumnType::Memo ? 1
                                 : c.Type == TColumnType::Date                              ? 2
                                                                                            : 4;
                EXPECT_EQ(c.Offset % align, 0u) << c.Name;
                EXPECT_GE(c.Offset, end) << c.Name;
                // With the two checks above this leaves a single valid offset, the first aligned
                // one at or after end. SBH_STDPLANREF ends at 19, so the integer SBH_ID can only
                // lie at 20. The subtraction is unsigned: an overlapping column wraps to a huge
                // gap and fails here as well.
                EXPECT_LT(c.Offset - end, align) << c.Name;
                end = c.Offset + c.Size;
            }
            // The record may run past its last column by at most 3 bytes of padding. If the last
            // field starts at 56 and takes 255 bytes, end is 311 and sizes from 311 to 314 pass.
            EXPECT_GE(uint32_t(l->RecordSize), end);
            EXPECT_LT(uint32_t(l->RecordSize) - end, 4u);
        }
}

// Finds the tables by their MORREF column instead of by a list, then expects the shared columns at
// the same index and offset in each, whatever the table's prefix.
TEST(RecordLayout, OpenNormBlock) {
    // The open norm tables (those with a _MORREF column) open with the same twelve columns.
    const char* const words[] = {"NORMNR", "PARTINR",     "NIVEAU",  "OPTID",     "NORMTID", "SLUTTID",
                                 "KILDE",  "REDIGERETAF", "ANVENDT", "BESKYTTET", "IKRAFT",  "MORREF"};
    // The steps follow from the field sizes: OPTID at 12 is a timestamp of 16 bytes, which puts
    // NORMTID at 28. The two dates of 6 bytes each then put SLUTTID at 34 and KILDE at 40. From
    // KILDE on the offsets need no padding.
    const uint32_t offsets[] = {0, 4, 8, 12, 28, 34, 40, 49, 53, 55, 57, 59};
    int tables = 0;
    for (ODBCTableNo t : GenerationTables(G::Gen2)) {
        const TTableLayout* l = FindTableLayout(G::Gen2, t);
        std::string prefix = std::string(l->Prefix) + "_";
        if (!Column(G::Gen2, t, prefix + "MORREF"))
            continue;
        ++tables;
        for (size_t i = 0; i < std::size(words); ++i) {
            // Must come before the indexing below: a table with fewer than twelve columns would
            // otherwise be read past its end.
            ASSERT_LT(i, l->Columns.size());
            EXPECT_EQ(l->Columns[i].Name, prefix + words[i]) << ODBCTableNames[t];
            EXPECT_EQ(l->Columns[i].Offset, offsets[i]) << ODBCTableNames[t] << " " << words[i];
        }
    }
    // Without this count the test would pass even if no table matched, because the loop skips
    // tables without a MORREF column. A generation 2 table that gains or loses that column changes
    // the number.
    EXPECT_EQ(tables, 20);
}

// Expected rules are written out in full, so the test does not repeat the calculation of
// BindRuleOf.
TEST(RecordLayout, BindRuleFollowsTheFieldSizes) {
    struct Case {
        G gen;
        ODBCTableNo table;
        const char* column;
        TBindRule rule;
    };
    using namespace odbc_code;
    // Every column type occurs at least once. SBH_STDPLANREF is char(18) in SQL but is bound with
    // 19, the terminator included. The timestamp and the date share their SQL type and differ in C
    // type and size, 16 against 6 bytes.
    const Case cases[] = {
        {G::Gen2, M_STDBEHANDLING, "SBH_ID", {CLong, SqlInteger, 4, 4}},
        {G::Gen2, M_STDBEHANDLING, "SBH_STDPLANREF", {CChar, SqlChar, 19, 19}},
        {G::Gen2, M_STDBEHANDLING, "SBH_OPTID", {CTimestamp, SqlTimestamp, 16, 16}},
        {G::Gen2, M_BI_ANDRE, "BIA_MIDDELHANDNAVNTID", {CDate, SqlTimestamp, 6, 6}},
        {G::Gen2, M_BI_ANDRE, "BIA_BIDOS", {CDouble, SqlDouble, 8, 8}},
        {G::Gen2, M_BIMAAL, "BIM_KOMMENTAR", {CChar, SqlLongVarChar, 701, 701}},
        {G::Gen2, M_FOLGESKRIVELSER, "FOS_TEKST", {CChar, SqlLongVarChar, 5001, 5001}},
        {G::Gen2, M_STDPLAN, "SPL_ANVENDT", {CChar, SqlChar, 2, 2}},
    };
    for (const auto& c : cases) {
        const TColumnDesc* d = Column(c.gen, c.table, c.column);
        ASSERT_NE(d, nullptr) << c.column;
        TBindRule r = BindRuleOf(*d);
        // TBindRule has no comparison of its own; checking member by member also shows which part
        // of the rule is off.
        EXPECT_EQ(r.CType, c.rule.CType) << c.column;
        EXPECT_EQ(r.SqlType, c.rule.SqlType) << c.column;
        EXPECT_EQ(r.Precision, c.rule.Precision) << c.column;
        EXPECT_EQ(r.BufferLength, c.rule.BufferLength) << c.column;
    }
}

} // namespace
} // namespace kv
