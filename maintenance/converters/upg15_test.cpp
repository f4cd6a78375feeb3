// Upg15 run through kvhost on generation-1 databases stamped 15.
#include <gtest/gtest.h>

#include "datalayer/buffers/init_record.h"
#include "datalayer/catalogue/table_records.h"
#include "maintenance/converters/converter_fixture_test_support.h"

namespace kv::upg::test {
namespace {

// Runs the step in a child process and then reads the database back: the norm database must
// succeed without a file, while a property and an exchange database must lose their subsidy marks
// and be stamped 16. The layout is captured before the run, since afterwards there is nothing left
// to compare with.
constexpr auto G1 = TSchemaGeneration::Gen1;

class Upg15 : public ConverterTest {};

TEST_F(Upg15, TheNormDatabaseAnswersTrueWithoutBeingOpened) {
    // m_norm names no file: opening it would fail.
    const TUpgRun run = Run(15, 1);
    EXPECT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;
    EXPECT_EQ(run.Code, 0);
    // The run must not create the file on the way either.
    EXPECT_FALSE(fs::exists(File("m_norm")));
}

TEST_F(Upg15, EverySubFieldYearLosesItsOrganicMarkAndTheDatabaseIsStamped16) {
    for (const char* dsn : {"markdb", "impexp"}) {
        SCOPED_TRACE(dsn);
        // Type 2 is the property database, 3 the exchange database.
        const int32_t dbType = std::string(dsn) == "markdb" ? 2 : 3;
        MakeDatabase(dsn, G1, 15);
        // One row starts as J and one already as N; both must end as N.
        for (int32_t id : {1, 2})
            SubFieldYear(dsn, id, id == 1 ? "J" : "N", 500);
        const TLayouts before = Layouts(dsn);

        // The apostrophe in the user name must survive the SQL that stamps AED_REDIGERETAF.
        const TUpgRun run = Run(15, dbType, "O'B");
        ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;
        EXPECT_EQ(run.Code, 0);
        EXPECT_EQ(run.Text, "");

        const auto rows = Rows<gen1::TRec_M_DELMARKAAR>(dsn, G1, M_DELMARKAAR);
        ASSERT_EQ(rows.size(), 2u);
        for (const auto& row : rows)
            EXPECT_STREQ(row.DMA_OKOTILSKUD, "N") << row.DMA_DELMARK_ID;
        const auto adm = Rows<gen1::TRec_M_ADMEJDDATA>(dsn, G1, M_ADMEJDDATA);
        ASSERT_EQ(adm.size(), 1u);
        EXPECT_EQ(adm[0].AED_STRUKTUR_VERS, 16);
        EXPECT_STREQ(adm[0].AED_REDIGERETAF, "O'B");
        EXPECT_GE(adm[0].AED_OPTID.year, 2024);
        // Version 16 is generation 1's layout: nothing of the structure changes.
        ExpectLayouts(before, Layouts(dsn), FreshLayouts(dsn, G1), {}, {});
    }
}

} // namespace
} // namespace kv::upg::test
