// The demo norm set: written whole, then read as the field programs read it.
#include "tools/kvnormdemo/norm_demo.h"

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
#include "datalayer/odbc/connect_string.h"
#include "datalayer/propertybuffers/sub_field_chain.h"
#include "testing/temp_folder.h"
#include "tools/kvnormdemo/demo_rows.h"

namespace kv {
namespace {

// Writes a demo norm set into a temporary folder, then reads it back through the norm buffers and
// checks record counts, versions, names and links. The fixture writes the demo, opens its two
// databases and fills the shared NormEnv; a test that reads buffers then sets a level and calls
// CreateDBBuffers, in that order. Buf finds a table's buffer by its slot and returns it as T, so
// the caller must name the class that belongs to the table. The last test needs no fixture and
// feeds faulty row files to LoadDemoRows.
template <class T> T* Buf(ODBCTableNo table) {
    return BufferOf<T>(SlotOfTable(table));
}

class NormDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A failed ASSERT here skips the test body, but gtest still calls TearDown, where
        // resetting the empty connections pointer does nothing.
        ASSERT_TRUE(WriteNormDemo(temp.Path(), KV_DEMODATA_DIR, error)) << error;
        layer.Catalogue = TCatalogueGeneration{FieldGeneration};
        layer.GetODBCConnectString = [this](const std::string& dsn, const std::string&,
                                            const std::string&) -> std::optional<std::string> {
            return SQLiteConnectString(temp / (dsn + ".mdb"));
        };
        connections = std::make_unique<TBufferConnections>(layer, TODBCLogin{});
        connections->OpenMNorm();
        connections->OpenMarkdb();
        // WriteNormDemo ends by resetting the environment, so nothing of its setup is left and the
        // fixture must supply its own.
        TNormEnv& env = NormEnv();
        env.Layer = &layer;
        env.Notifications = &notifications;
        env.Connections = connections.get();
        env.NormerDir = (temp / "normer").string() + "/";
        env.FieldModuleDir = (temp / "mark").string() + "/";
        env.UserLevel = 'E';
        SetKilde("QV", "ABC03", "1234");
    }
    void TearDown() override {
        // The buffers go first, while their connections are still open, and the environment that
        // points at both layer and connections is cleared last.
        FreeDBBuffers();
        connections.reset();
        ResetNormEnv();
    }

    kvtest::TempFolder temp{"kv_normdemo_"};
    TODBCLayer layer;
    TNotificationSystem notifications;
    // Declared after layer, which its constructor receives, so that it is also destroyed before
    // layer.
    std::unique_ptr<TBufferConnections> connections;
};

TEST_F(NormDemoTest, WritesTheDatabasesAndNormFiles) {
    for (const char* name : {"m_norm.mdb", "markdb.mdb", "normer/mark/m_aanla.bin", "normer/mark/m_aan07.bin",
                             "mark/data/m_lnorm.bin"})
        EXPECT_TRUE(std::filesystem::exists(temp / name)) << name;
    EXPECT_EQ(std::filesystem::exists(temp / "mark/data/m_pcp.bin"), test::ThisGeneration().PCPBlocks > 0);
    std::string error;
    // SetUp has already made the databases, so CreateSchemaDatabase stops at m_norm.mdb. This call
    // also resets NormEnv, so a check that needs buffers cannot follow it without a new setup.
    EXPECT_FALSE(WriteNormDemo(temp.Path(), KV_DEMODATA_DIR, error)) << "an existing database is left alone";
}

TEST_F(NormDemoTest, TheAdviserLevelSeesNationalAndAdviserNorms) {
    SetNiveau('V');
    CreateDBBuffers();
    EXPECT_TRUE(OpenNormBinFileName('V', "ABC03").ends_with("m_aan07.bin"));
    auto* plans = Buf<TDBBStdPlan>(M_STDPLAN);
    ASSERT_EQ(plans->RecCount(), 3);
    int32_t strukVers, normVers;
    ASSERT_TRUE(ReadClosedNormVersion(strukVers, normVers));
    EXPECT_EQ(strukVers, test::ThisGeneration().NormStrukVers);
    EXPECT_EQ(normVers, 1);
    EXPECT_TRUE(ReadOpenNormVersion('V', "ABC03", strukVers));
    if (test::ThisGeneration().PCPBlocks > 0) {
        EXPECT_EQ(Buf<TDBBMiddelAfgr>(M_MIDDELAFGR)->RecCount(), 1);
        EXPECT_EQ(Buf<TDBBAnerkendelser>(M_ANERKENDELSER)->RecCount(), 2);
    } else {
        // A generation without plant-protection blocks is expected to have no buffer at all for
        // these two tables, so the test looks for null pointers instead of counting records.
        EXPECT_EQ(TableToDBB(M_MIDDELAFGR), nullptr);
        EXPECT_EQ(TableToDBB(M_ANERKENDELSER), nullptr);
    }
    TKvStringList machines;
    Buf<TDBBMaskiner>(M_MASKINER)->FillList(machines, 'V', {2004, 6, 1}, false, true);
    // ASSERT, because the two lines below index the list and need both entries.
    ASSERT_EQ(machines.Count(), 2);
    EXPECT_EQ(machines.Strings(0), "Mejetærsker (maskinstation)");
    EXPECT_EQ(machines.Strings(1), "Traktor (egen)");
}

TEST_F(NormDemoTest, TheMembersYearsCarryAFullChain) {
    // WriteNormDemo makes its norm files at levels 'L' and 'V' only; this test reads the demo at a
    // third level.
    SetNiveau('E');
    CreateDBBuffers();
    auto* subFields = Buf<TDBBDelmarkAar>(M_DELMARKAAR);
    EXPECT_EQ(subFields->YearBuffer(2004).SonLinks(1).size(), 2u);
    auto* treatments = Buf<TDBBBehandling>(M_BEHANDLING);
    // MissingInt is the marker for no value: here the treatment asked for has no father in
    // M_MARKAFGR.
    EXPECT_EQ(treatments->GetFather(SlotOfTable(M_MARKAFGR), 2, 2004), MissingInt);
    auto* packages = Buf<TDBBMarkForbrugsPakke>(M_MARKFORBRUGSPAKKE);
    EXPECT_EQ(packages->GetSon(SlotOfTable(M_MARKFORBRUG), 1, 2, 2004), 2);
    EXPECT_EQ(packages->GetSon(SlotOfTable(M_PROBLEM), 1, 1, 2004), 1);
    EXPECT_EQ(subFields->FirstYear(), 2003);
    EXPECT_EQ(subFields->LastYear(), 2004);
}

TEST(DemoRows, ReportTheLineOfABadValue) {
    kvtest::TempFolder temp("kv_demorows_");
    std::ofstream(temp / "bad.txt") << "# a comment\nM_ENHEDER\tENH_ID=1\nM_ENHEDER\tENH_ID=x\n";
    std::vector<TDemoRow> rows;
    std::string error;
    EXPECT_FALSE(LoadDemoRows(temp / "bad.txt", TCatalogueGeneration{FieldGeneration}, rows, error));
    EXPECT_TRUE(error.ends_with("bad.txt:3: ENH_ID: not an integer: x")) << error;
    // The limit named in the error is 30 characters, so 31 is the shortest text that must be
    // refused. The variable error still holds the first failure's text, so the check below also
    // shows that it was replaced.
    std::ofstream(temp / "long.txt") << "M_ENHEDER\tENH_BETEGNELSE=" << std::string(31, 'a') << "\n";
    EXPECT_FALSE(LoadDemoRows(temp / "long.txt", TCatalogueGeneration{FieldGeneration}, rows, error));
    EXPECT_TRUE(error.ends_with("text longer than 30 characters")) << error;
}

} // namespace
} // namespace kv
