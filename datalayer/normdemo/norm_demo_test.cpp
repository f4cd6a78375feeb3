// The demo norm set: written whole, then read as the field programs read it.
#include "datalayer/normdemo/norm_demo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/bufferregistry/generation_expectations.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"
#include "datalayer/normbuffers/norm_classes_open.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normdemo/demo_rows.h"
#include "datalayer/normdemo/demo_set_fixture.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// Checks the demo set from both sides: what WriteNormDemo leaves on disk, and what the buffers
// then load from it. Tests on NormDemoTest get a freshly written set with open connections from
// the fixture, and choose a level before creating buffers. The failure test and the row-parsing
// test stand alone with their own temporary folders. Several expectations come from
// ThisGeneration, so the same tests hold for builds with and without plant-protection tables.
template <class T> T* Buf(ODBCTableNo table) {
    return BufferOf<T>(SlotOfTable(table));
}

// Texts of the norm files are Windows-1252 whatever the folder's name is written in.
class NormDemoTest : public test::DemoSetTest {
protected:
    // Æ and ø are not plain path bytes, so these databases are also opened through the
    // percent-encoded file URI of SQLiteConnectString.
    NormDemoTest() : DemoSetTest("Æblehøj") {}
};

TEST_F(NormDemoTest, WritesTheDatabasesAndNormFiles) {
    for (const char* name : {"m_norm.mdb", "markdb.mdb", "normer/mark/m_aanla.bin", "normer/mark/m_aan07.bin",
                             "mark/data/m_lnorm.bin"})
        EXPECT_TRUE(std::filesystem::exists(demo / name)) << name;
    // Compares two truths, so a generation without the blocks must not have the file.
    EXPECT_EQ(std::filesystem::exists(demo / "mark/data/m_pcp.bin"), test::ThisGeneration().PCPBlocks > 0);
    // The databases carry their generation's structure versions, and the member's row is the one
    // row of M_ADMEJDDATA.
    std::vector<int32_t> norm;
    fr::TRec_M_STRUKVERS version{};
    ODBCSTMT versions(*connections->MNormConn);
    // SQLSelect already delivers the first row, so the body runs before the first SQLFetch.
    for (versions.SQLSelect(M_STRUKVERS, &version, ""); versions.Succeeded() && versions.LastReturnCode() != 100;
         versions.SQLFetch())
        norm.push_back(version.STV_STRUKVERS);
    // Comparing whole vectors checks the number of rows along with the value.
    EXPECT_EQ(norm, std::vector<int32_t>{test::ThisGeneration().NormStrukVers});
    std::vector<std::string> members;
    fr::TRec_M_ADMEJDDATA member{};
    ODBCSTMT rows(*connections->MarkdbConn);
    for (rows.SQLSelect(M_ADMEJDDATA, &member, ""); rows.Succeeded() && rows.LastReturnCode() != 100; rows.SQLFetch())
        members.push_back(std::string(member.AED_EJENDOM_ID) + "|" + member.AED_NORMSAET + "|" +
                          std::to_string(member.AED_STRUKTUR_VERS));
    // One entry only: the blank row of the empty database must be gone, and the demo row must
    // carry that database's version.
    EXPECT_EQ(members, std::vector<std::string>{"1234|ABC03|" + std::to_string(test::ThisGeneration().PropertyStrukVers)});

    // Taken before the second call, so that an equal time afterwards shows the database was not
    // rewritten.
    const auto before = std::filesystem::last_write_time(demo / "markdb.mdb");
    std::string error;
    EXPECT_FALSE(WriteNormDemo(demo, KV_DEMODATA_DIR, error)) << "an existing demo is left alone";
    EXPECT_TRUE(error.ends_with("findes allerede")) << error;
    EXPECT_EQ(std::filesystem::last_write_time(demo / "markdb.mdb"), before);
}

// Spoils one input file per case and checks that the output folder holds no file afterwards.
TEST(NormDemoFailure, AFailureHalfWayLeavesNoDatabaseAndNoNormFile) {
    // A row of a table the field database lacks fails after the databases were made and the norm
    // rows went in; a stray row in m_pcp.txt fails after every norm file was written.
    struct TCase {
        const char* File;
        const char* Line;
        bool Applies;
    };
    const TCase cases[] = {
        {"markdb.txt", "OPSDB_VERSION\tVER_BRUGERVERSION=4\n", true},
        {"m_pcp.txt", "M_ENHEDER\tENH_ID=99\n", test::ThisGeneration().PCPBlocks > 0},
    };
    for (const TCase& c : cases) {
        // Without plant-protection blocks m_pcp.txt is not read, so a stray row there could not
        // make the call fail.
        if (!c.Applies)
            continue;
        SCOPED_TRACE(c.File);
        kvtest::TempFolder data("kv_normdemo_data_");
        for (const char* name : {"m_norm.txt", "markdb.txt", "m_pcp.txt"})
            std::filesystem::copy_file(std::filesystem::path(KV_DEMODATA_DIR) / name, data / name);
        // The temporary stream closes at the end of the statement, so the added line is on disk
        // before WriteNormDemo reads the copy.
        std::ofstream(data / c.File, std::ios::app) << c.Line;
        kvtest::TempFolder out("kv_normdemo_out_");
        std::string error;
        EXPECT_FALSE(WriteNormDemo(out.Path(), data.Path(), error));
        EXPECT_FALSE(error.empty());
        // Directories may remain, as the clean-up removes files only. A database left under its
        // temporary name would be caught here too.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out.Path()))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
        ResetNormEnv();
    }
}

TEST_F(NormDemoTest, TheAdviserLevelSeesNationalAndAdviserNorms) {
    // The level is set before the buffers are created, in the same order as when the set was
    // written.
    SetNiveau('V');
    CreateDBBuffers();
    EXPECT_TRUE(OpenNormBinFileName('V', "ABC03").ends_with("m_aan07.bin"));
    auto* plans = Buf<TDBBStdPlan>(M_STDPLAN);
    ASSERT_EQ(plans->RecCount(), 3);
    int32_t strukVers, normVers;
    ASSERT_TRUE(ReadClosedNormVersion(strukVers, normVers));
    // The closed file has a version of its own, put in by WriteClosedNorms, while the open files
    // below must show the norm database's version.
    EXPECT_EQ(strukVers, test::ThisGeneration().ClosedStrukVers);
    EXPECT_EQ(normVers, 1);
    for (char level : {'L', 'V'}) {
        EXPECT_TRUE(ReadOpenNormVersion(level, level == 'L' ? "QV" : "ABC03", strukVers));
        EXPECT_EQ(strukVers, test::ThisGeneration().NormStrukVers) << level;
    }
    if (test::ThisGeneration().PCPBlocks > 0) {
        EXPECT_EQ(Buf<TDBBMiddelAfgr>(M_MIDDELAFGR)->RecCount(), 1);
        EXPECT_EQ(Buf<TDBBAnerkendelser>(M_ANERKENDELSER)->RecCount(), 2);
    } else {
        // In a generation without these tables the lookup gives a null pointer, not an empty
        // buffer.
        EXPECT_EQ(TableToDBB(M_MIDDELAFGR), nullptr);
        EXPECT_EQ(TableToDBB(M_ANERKENDELSER), nullptr);
    }
    TKvStringList machines;
    Buf<TDBBMaskiner>(M_MASKINER)->FillList(machines, 'V', {2004, 6, 1}, false, true);
    // Stops the test here on a wrong count, before the entries are read by index.
    ASSERT_EQ(machines.Count(), 2);
    EXPECT_EQ(machines.Strings(0), "Mejetærsker (maskinstation)");
    EXPECT_EQ(machines.Strings(1), "Traktor (egen)");
}

TEST_F(NormDemoTest, TheMembersYearsCarryAFullChain) {
    SetNiveau('E');
    CreateDBBuffers();
    auto* subFields = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    EXPECT_EQ(subFields->YearBuffer(2004).SonLinks(1).size(), 2u);
    auto* treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    // MissingInt is expected where no father is recorded; the GetSon calls below must find real
    // numbers.
    EXPECT_EQ(treatments->GetFather(SlotOfTable(M_MARKAFGR), 2, 2004), MissingInt);
    auto* packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    EXPECT_EQ(packages->GetSon(SlotOfTable(M_MARKFORBRUG), 1, 2, 2004), 2);
    EXPECT_EQ(packages->GetSon(SlotOfTable(M_PROBLEM), 1, 1, 2004), 1);
    // The demo rows have to span exactly these two years.
    EXPECT_EQ(subFields->FirstYear(), 2003);
    EXPECT_EQ(subFields->LastYear(), 2004);
}

TEST(DemoRows, ReportTheLineOfABadValue) {
    kvtest::TempFolder temp("kv_demorows_");
    std::ofstream(temp / "bad.txt") << "# a comment\nM_ENHEDER\tENH_ID=1\nM_ENHEDER\tENH_ID=x\n";
    std::vector<TDemoRow> rows;
    std::string error;
    EXPECT_FALSE(LoadDemoRows(temp / "bad.txt", TCatalogueGeneration{FieldGeneration}, rows, error));
    EXPECT_TRUE(error.ends_with("bad.txt:3: ENH_ID: ikke et heltal: x")) << error;
    // One character more than the column's width of 30, the smallest text that must be refused.
    std::ofstream(temp / "long.txt") << "M_ENHEDER\tENH_BETEGNELSE=" << std::string(31, 'a') << "\n";
    EXPECT_FALSE(LoadDemoRows(temp / "long.txt", TCatalogueGeneration{FieldGeneration}, rows, error));
    EXPECT_TRUE(error.ends_with("teksten er længere end 30 tegn")) << error;
}

} // namespace
} // namespace kv
