// What the handheld library makes at its load and frees at its unload.
#include "transfer/pdabridge/pdabridge_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/tid_sonde.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/test_records.h"
#include "framework/core/suite_test_fixture.h"
#include "framework/membertesting/framework_exports_check.h"
#include "testing/library_exports.h"

namespace kv {
namespace {

// The load reads the suite's configuration (the economy library's module folder).
class PdaBridgeLibraryTest : public test::SuiteFolderTest {
protected:
    void SetUp() override {
        SuiteFolderTest::SetUp();
        PointRegistryAtBase();
        // Written before SetUpSuiteConfig, so the configuration finds the module folder that the
        // library's load asks for.
        WriteFile("CONFIG.INI", "[MODULER]\nmark=" + BaseText() + "mark\n");
        SetUpSuiteConfig(Program("pdabridge", {}, std::nullopt, true));
    }
    void TearDown() override {
        // NormEnv is shared by the whole process; the initials and member number set by a test
        // would otherwise reach the next one.
        ResetNormEnv();
        SuiteFolderTest::TearDown();
    }
};

// Keeps the order of the list, so a comparison also notices probes that have changed places.
std::vector<std::string> ProbeNames() {
    std::vector<std::string> names;
    for (int i = 0; i < TidSondeList().Count(); ++i)
        names.push_back(TidSondeList().GetItem(i)->Name());
    return names;
}

TEST_F(PdaBridgeLibraryTest, TheProbesAndTheHostLiveFromLoadToUnload) {
    // The list belongs to the process and may already hold probes, so the test compares with this
    // state and not with an empty list.
    const std::vector<std::string> before = ProbeNames();
    {
        // The inner block ends the library's life before the last comparison.
        TPdaBridgeLibrary library({});
        std::vector<std::string> expected = before;
        // KopiDyrk comes first because the library creates its probes in the order its members are
        // declared.
        expected.push_back("KopiDyrk");
        expected.push_back("MarkOpstart");
        EXPECT_EQ(ProbeNames(), expected);
        EXPECT_TRUE(library.MarkOpstart().Running());
        // The one start made by the load is counted while the probe is still running.
        EXPECT_EQ(library.MarkOpstart().Count(), 1);
        EXPECT_FALSE(library.KopiDyrk().Running());
        EXPECT_EQ(&library.Host(), &library.Engine().Host());
        EXPECT_EQ(library.Host().Aar(), 0);
        EXPECT_EQ(library.TraceLevel(), 0);
        EXPECT_FALSE(library.Engine().LogStart) << "the log client is off: the trace writes nothing";
        EXPECT_FALSE(library.Engine().LogLeave);
    }
    EXPECT_EQ(ProbeNames(), before);
}

// Adds no CONFIG.INI and no base folder to the plain suite folder, which is what makes the load
// fail.
class PdaBridgeLibraryWithoutBaseTest : public test::SuiteFolderTest {};

TEST_F(PdaBridgeLibraryWithoutBaseTest, ALoadThatFailsLeavesNoProbeBehind) {
    // No base folder: the economy library's module folder cannot be read.
    SetUpSuiteConfig(Program("pdabridge", {}, std::nullopt, true));
    const int before = TidSondeList().Count();
    // The exception leaves the constructor after both probes were created. No destructor follows,
    // so the equal count below proves that the constructor's own handler removed them.
    EXPECT_THROW(TPdaBridgeLibrary library({}), EKvFatalErr);
    EXPECT_EQ(TidSondeList().Count(), before);
}

TEST(PdaBridgeTraceLevel, TheTraceLevelComesFromTheHostsFirstNineArguments) {
    // The two long lists fix the limit: "-L5" counts as the ninth argument and is ignored as the
    // tenth. "-Lx" before "-L4" gives 0, because the search stops at the first match even when it
    // holds no number.
    const struct {
        std::vector<std::string> arguments;
        int level;
    } cases[] = {
        {{}, 0},
        {{"-L3"}, 3},
        {{"/l2"}, 2},
        {{"-C", "-L12"}, 12},
        {{"-Lx", "-L4"}, 0},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "-L5"}, 0},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "-L5"}, 5},
        {{"-K2"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceLevelFromArguments(c.arguments), c.level) << testing::PrintToString(c.arguments);
}

TEST_F(PdaBridgeLibraryTest, TheStartAndLeaveTraceFollowsTheLevel) {
    for (int level : {0, 1, 2}) {
        TPdaBridgeLibrary library({"-L" + std::to_string(level)});
        std::vector<std::string> lines;
        // The hooks are set after the load, since the library leaves them off; without them no
        // level would produce a line.
        library.Engine().LogStart = [&](const std::string&, const std::string& what) {
            lines.push_back(what);
        };
        library.Engine().LogLeave = [&](const std::string&, const std::string& what) {
            lines.push_back(what);
        };
        library.Engine().LogMsg = [&](const std::string&, const std::string& text) { lines.push_back(text); };
        // The parameters begin with a blank because LogStart joins them straight onto "Parametre".
        library.LogStart("PDA", "import", " 1234");
        library.LogLeave("PDA", "import");
        // Indexed by the level: 0 gives nothing, 1 the start and leave lines, and 2 adds the
        // parameters between them.
        const std::vector<std::vector<std::string>> expected = {
            {},
            {"Starter import", "Forlader import"},
            {"Starter import", "Parametre 1234", "Forlader import"}};
        EXPECT_EQ(lines, expected[static_cast<size_t>(level)]) << level;
    }
}

TEST_F(PdaBridgeLibraryTest, TheLoadedLibraryStampsTheRowsTheBuffersWrite) {
    NormEnv().UserInitials = "PD1";
    NormEnv().MemberNo = "1234";
    // The hook must be empty at the start, or its absence after the unload would not show that the
    // earlier state came back.
    EXPECT_FALSE(NormEnv().SetOptIdStamp);
    {
        TPdaBridgeLibrary library({});
        ASSERT_TRUE(NormEnv().SetOptIdStamp);
        // Starts from a record without values, so the initials, member number and time found below
        // can only come from the stamp.
        auto r = test::NullRec<fr::TRec_M_BEHANDLING>(M_BEHANDLING);
        NormEnv().SetOptIdStamp(M_BEHANDLING, &r);
        EXPECT_STREQ(r.BHD_REDIGERETAF, "PD1");
        EXPECT_STREQ(r.BHD_EJENDOM_ID, "1234");
        EXPECT_FALSE(IsMissingTimestamp(r.BHD_OPTID));
    }
    EXPECT_FALSE(NormEnv().SetOptIdStamp) << "put back at the unload";
}

TEST(PdaBridgeExports, OnlyItsFourFunctionsAndTheFrameworksThreeAreExported) {
    // The whole list is compared, so an export too many fails the test just like a missing one.
    EXPECT_EQ(kvtest::DefinedExports(KV_PDABRIDGE_LIBRARY),
              (std::vector<std::string>{"AddCallBackLog", "AddCallBackMsg", "AddCallBackSP", "DLLIsIdentifier",
                                        "DLLSetMLR", "DLLUpdateCommandPool", "PDAtoMark"}));
}

TEST(PdaBridgeExports, TheFrameworkExportsAnswerFromTheLibrarysOwnClasses) {
    kvtest::ExpectFrameworkExportsAnswer(KV_PDABRIDGE_LIBRARY);
}

} // namespace
} // namespace kv
