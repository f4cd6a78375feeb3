// The whole chain on one property database and its norm database: the libraries ordered by their
// version texts, each run on the property then the norm database, from 15 and 7 to 19 and 9.
#include <gtest/gtest.h>

#include <algorithm>

#include "datalayer/buffers/init_record.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "maintenance/converters/converter_fixture_test_support.h"
#include "maintenance/converters/step_tables_test_support.h"

namespace kv::upg::test {
namespace {

// Plants one row for each data change to be checked in a generation-1 property database and its
// norm database, then runs four converter steps over both. The order of the steps comes from what
// the libraries report about themselves, not from their file names. Afterwards the rows are read
// through generation-6 records, and the layouts are compared with those taken before the first
// step and with new generation-6 databases.
constexpr auto G1 = TSchemaGeneration::Gen1;
constexpr auto G6 = TSchemaGeneration::Gen6;

// The libraries in the order their version texts give (property version, then norm version).
std::vector<int> ChainOrder() {
    // Pairs compare from left to right: property version first, then norm version, and the step
    // number only on a tie.
    std::vector<std::pair<std::pair<int, int>, int>> steps;
    // The steps are listed out of order, so an ascending result has to come from the versions read
    // below.
    for (int step : {18, 16, 15, 17}) {
        const auto info = kvtest::RunChild(KVHOST_PROGRAM, {"upg", ConverterLibrary(step).string(), "info"});
        EXPECT_EQ(info.ExitCode, 0) << info.Err;
        auto value = [&](const std::string& key) {
            const size_t at = info.Out.find("Versionsinfo " + key + ": ");
            // "Versionsinfo " has 13 characters and ": " has 2, hence 15 besides the key; for
            // EjdVers the number starts 22 characters after at. A missing line gives -1, which
            // sorts first.
            return at == std::string::npos ? -1 : std::stoi(info.Out.substr(at + key.size() + 15));
        };
        steps.push_back({{value("EjdVers"), value("NormVers")}, step});
    }
    std::sort(steps.begin(), steps.end());
    std::vector<int> order;
    for (const auto& s : steps)
        order.push_back(s.second);
    return order;
}

class ConverterChain : public ConverterTest {};

TEST_F(ConverterChain, APropertyAt15AndItsNormsAt7EndAt19And9) {
    MakeDatabase("markdb", G1, 15);
    MakeDatabase("m_norm", G1);
    // The first two numbers match SAF_PLD_AFGRNR and SAF_EUARTERNR of the crop planted below; the
    // third is expected in its SAF_DIREKTORATARTNORMNR at the end.
    WriteFile(module_ / "data" / "konvert" / "NyDirAfg.txt", "12;34;56\r\n");
    WriteFile(module_ / "data" / "konvert" / "UdbSlet.txt", "777\r\n");
    SubFieldYear("markdb", 1, "J", 400);
    gen1::TRec_M_MARKFORBRUG use;
    InitRecord(TCatalogueGeneration{G1}, M_MARKFORBRUG, &use);
    use.MFB_ID = 7;
    SetText(use.MFB_EJENDOM_ID, "12345678");
    use.MFB_HOSTAAR = 2002;
    // Expected as 2.5 after the chain, a tenth of the value planted here.
    use.MFB_TID = 25;
    SetText(use.MFB_KOMMENTAR, "Ærø");
    Insert("markdb", G1, M_MARKFORBRUG, use);
    gen1::TRec_M_STDAFGR crop;
    InitRecord(TCatalogueGeneration{G1}, M_STDAFGR, &crop);
    crop.SAF_NORMNR = 10;
    SetText(crop.SAF_NIVEAU, "L");
    SetText(crop.SAF_KILDE, "QV");
    crop.SAF_NORMTID = TDateRec{2000, 1, 1};
    crop.SAF_PLD_AFGRNR = 12;
    crop.SAF_EUARTERNR = 34;
    Insert("m_norm", G1, M_STDAFGR, crop);
    // Taken before any step runs, since the converters change these databases in place. The two
    // assertions make sure that the layouts were really read.
    const TLayouts propertyBefore = Layouts("markdb");
    const TLayouts normBefore = Layouts("m_norm");
    ASSERT_EQ(propertyBefore.count("M_DELMARKAAR"), 1u);
    ASSERT_EQ(normBefore.count("M_STRUKVERS"), 1u);

    const std::vector<int> order = ChainOrder();
    ASSERT_EQ(order, (std::vector<int>{15, 16, 17, 18}));
    for (int step : order) {
        // The property database (2) and then the norms (1) pass through one step before the next
        // begins, eight runs in all. A failed run ends the test, because later steps build on its
        // result.
        for (int32_t dbType : {2, 1}) {
            // The quote in the initials exercises the quoting of the version stamp; the same text
            // is read back below.
            const TUpgRun run = Run(step, dbType, "O'B");
            ASSERT_TRUE(run.Ok) << "upg" << step << " on " << dbType << ": " << run.Text << run.Child.Err;
        }
    }

    const auto adm = Rows<gen6::TRec_M_ADMEJDDATA>("markdb", G6, M_ADMEJDDATA);
    ASSERT_EQ(adm.size(), 1u);
    EXPECT_EQ(adm[0].AED_STRUKTUR_VERS, 19);
    EXPECT_EQ(Text(adm[0].AED_REDIGERETAF), "O'B");
    EXPECT_EQ(Column("m_norm", "select STV_STRUKVERS from M_STRUKVERS"), std::vector<std::string>{"9"});
    const auto years = Rows<gen6::TRec_M_DELMARKAAR>("markdb", G6, M_DELMARKAAR);
    ASSERT_EQ(years.size(), 1u);
    // SubFieldYear planted 400 here, and the chain is expected to leave 2800.
    EXPECT_EQ(years[0].DMA_ORGN2, 2800);
    EXPECT_STREQ(years[0].DMA_OKO_KONV_MARK, "N") << "Upg15 took the mark before Upg16 carried it over";
    const auto uses = Rows<gen6::TRec_M_MARKFORBRUG>("markdb", G6, M_MARKFORBRUG);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_DOUBLE_EQ(uses[0].MFB_TID, 2.5);
    EXPECT_EQ(Text(uses[0].MFB_KOMMENTAR), "Ærø");
    const auto crops = Rows<gen6::TRec_M_STDAFGR>("m_norm", G6, M_STDAFGR);
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_EQ(crops[0].SAF_DIREKTORATARTNORMNR, 56);

    // A table counts as touched when at least one step changes it, so the lists of the steps are
    // joined. Tables in the last list must differ between the old layout and the new one, even
    // those that are also touched.
    ExpectLayouts(propertyBefore, Layouts("markdb"), FreshLayouts("markdb", G6),
                  Joined({{"M_ADMEJDDATA"}, Upg16s, Upg17s, Upg18s}),
                  Joined({NotUpg16s, NotUpg17s, NotUpg18s}));
    ExpectLayouts(normBefore, Layouts("m_norm"), FreshLayouts("m_norm", G6),
                  {"M_STDBEHANDLING", "M_STDMARKFORBRUG", "M_STRUKVERS", "M_STDAFGR", "M_SORTER"},
                  Joined({NotUpg16s, NotUpg18sInTheNorms}));
}

} // namespace
} // namespace kv::upg::test
