// Trimming and the write preparation of records: the byte forms of the trimmed columns, the
// single-character columns left alone, and fields without a terminator never read past.
#include "datalayer/odbc/record_preparation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datalayer/catalogue/table_records.h"

namespace kv {
namespace {

constexpr TCatalogueGeneration Gen6{TSchemaGeneration::Gen6};

std::string Bytes(const char* field, size_t size) {
    return std::string(field, size);
}

TEST(RecordPreparation, TrimAndPadGiveTheFieldItsFixedByteForm) {
    struct Case {
        std::string before; // the field's bytes
        std::string trimmed;
        std::string prepared;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"AB \0"s, "AB\0\0"s, "AB\0\0"s},              // SBH_REDIGERETAF: A, B, zero, zero
        {"X\0\0\0\0\0"s, "X\0\0\0\0\0"s, "X\0   \0"s}, // blanks from the byte after the terminator
        {"   \0xy"s, "\0  \0xy"s, "\0    \0"s},        // only blanks: the empty text
        {"  a \0z"s, "  a\0\0z"s, "  a\0 \0"s},        // leading blanks stay
        {"a\t \0\0\0"s, "a\t\0\0\0\0"s, "a\t\0  \0"s}, // a tab stays
        {"abcde\0"s, "abcde\0"s, "abcde\0"s},          // filled to its width: unchanged
        {"abcdef"s, "abcdef"s, "abcdef"s},             // no terminator: nothing is written past it
        {"abcd  "s, "abcd\0 "s, "abcd\0\0"s},          // no terminator, but blanks to cut
    };
    for (const Case& c : cases) {
        std::string field = c.before;
        TrimCharField(field.data(), static_cast<int32_t>(field.size()));
        EXPECT_EQ(field, c.trimmed) << c.before;
        field = c.before;
        TrimCharField(field.data(), static_cast<int32_t>(field.size()));
        PadCharField(field.data(), static_cast<int32_t>(field.size()));
        EXPECT_EQ(field, c.prepared) << c.before;
    }
}

TEST(RecordPreparation, BeforeWriteTouchesTheTrimmedColumnsOnly) {
    TRec_M_STDBEHANDLING behandling{};
    std::memset(&behandling, 'q', sizeof behandling);
    std::strcpy(behandling.SBH_STDPLANREF, "X");
    std::strcpy(behandling.SBH_REDIGERETAF, "AB ");
    behandling.SBH_ID = 7;
    BeforeWrite(Gen6, M_STDBEHANDLING, &behandling);
    EXPECT_EQ(Bytes(behandling.SBH_STDPLANREF, 19), std::string("X\0", 2) + std::string(16, ' ') + '\0');
    EXPECT_EQ(Bytes(behandling.SBH_REDIGERETAF, 4), std::string("AB\0\0", 4));
    EXPECT_EQ(behandling.SBH_ID, 7);
    EXPECT_EQ(behandling.SBH_KOMMENTAR[254], 'q')
        << "a field without terminator is left for the write to refuse";

    // SPL_NIVEAU is a one-character text column, SPL_ANVENDT a single-character column.
    TRec_M_STDPLAN plan{};
    std::strcpy(plan.SPL_NIVEAU, " ");
    std::strcpy(plan.SPL_ANVENDT, " ");
    BeforeWrite(Gen6, M_STDPLAN, &plan);
    EXPECT_STREQ(plan.SPL_NIVEAU, "");
    EXPECT_STREQ(plan.SPL_ANVENDT, " ");

    TRec_M_BIMAAL maal{};
    std::strcpy(maal.BIM_KOMMENTAR, "memo  ");
    BeforeWrite(Gen6, M_BIMAAL, &maal);
    EXPECT_EQ(Bytes(maal.BIM_KOMMENTAR, 701), std::string("memo\0", 5) + std::string(695, ' ') + '\0');
}

TEST(RecordPreparation, ANumberOutsideTheGenerationLeavesTheRecordAlone) {
    char bytes[64];
    std::memset(bytes, ' ', sizeof bytes);
    BeforeWrite(Gen6, M_MIDDEL, bytes);
    BeforeWrite(Gen6, ODBCTableNo(432), bytes);
    TrimRecord(Gen6, ODBCTableNo(65535), bytes);
    EXPECT_EQ(std::string(bytes, sizeof bytes), std::string(64, ' '));
}

} // namespace
} // namespace kv
