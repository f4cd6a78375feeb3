// What every converter library answers: its exports and versions, its last error, the
// from-version check, and a step that fails or is killed half-way leaving the database as it was.
#include <gtest/gtest.h>

#include "datalayer/buffers/init_record.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "maintenance/converters/converter_fixture_test_support.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv::upg::test {
namespace {

constexpr auto G1 = TSchemaGeneration::Gen1;

TEST(ConverterLibraries, ExportTheirThreeFunctionsAndTellTheirVersions) {
    // Two columns are needed because Upg17 answers norm version 0 from GetDLLInfo while its
    // version texts say 8.
    const struct {
        int step;
        const char* info;  // GetDLLInfo's NormVers, EjdVers
        const char* texts; // the version texts' NormVers, EjdVers
    } cases[] = {{15, "0 15", "0 15"}, {16, "7 16", "7 16"}, {17, "0 17", "8 17"}, {18, "8 18", "8 18"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const auto library = ConverterLibrary(c.step);
        // nm sorts by name, hence the alphabetical order expected below. One further exported
        // symbol would fail the comparison.
        const auto symbols =
            kvtest::RunShell("nm -D --defined-only '" + library.string() + "' | awk '{print $3}'");
        EXPECT_EQ(symbols.Out, "GetDLLInfo\nGetLastError\nKonverterStrukVers\n");
        const auto info = kvtest::RunChild(KVHOST_PROGRAM, {"upg", library.string(), "info"});
        ASSERT_EQ(info.ExitCode, 0) << info.Err;
        // Each pair is split at its blank: "7 16" gives "7" and "16".
        const std::string info1 = std::string(c.info).substr(0, std::string(c.info).find(' '));
        const std::string info2 = std::string(c.info).substr(std::string(c.info).find(' ') + 1);
        const std::string text1 = std::string(c.texts).substr(0, std::string(c.texts).find(' '));
        const std::string text2 = std::string(c.texts).substr(std::string(c.texts).find(' ') + 1);
        EXPECT_EQ(info.Out,
                  "GetDLLInfo: 1\nNormVers: " + info1 + "\nEjdVers: " + info2 +
                      "\nVersionsinfo NormVers: " + text1 + "\nVersionsinfo EjdVers: " + text2 +
                      "\nVersionsinfo Comments: Konverterer fra versionerne\nVersionsinfo FileVersion: " +
                      "1.0.0.0\nGetLastError: 0\nFejltekst: \n");
    }
}

// Failure tests around one small database. State() puts the structure version first and then the
// years' values by id, so one comparison with Unchanged() covers both stamp and rows.
class ConverterFailures : public ConverterTest {
protected:
    // A generation-1 property database at 16 with two sub-field years, for Upg16.
    void MakeProperty() {
        MakeDatabase("markdb", G1);
        for (int32_t id : {1, 2})
            SubFieldYear("markdb", id, "J", 500);
        // The fixture lets go of the database before a step is run on it.
        Disconnect();
    }
    std::vector<std::string> Unchanged() { return {"16", "500", "500"}; }
    std::vector<std::string> State() {
        auto values = Column("markdb", "select AED_STRUKTUR_VERS from M_ADMEJDDATA");
        for (const auto& v : Column("markdb", "select DMA_ORGN2 from M_DELMARKAAR order by DMA_DELMARK_ID"))
            values.push_back(v);
        return values;
    }
};

// Covers both ways of being at the wrong version: too new for Upg15, and already converted by
// Upg16.
TEST_F(ConverterFailures, ADatabaseNotAtTheFromVersionIsRefusedUntouched) {
    MakeProperty();
    // The whole file is compared, not just its rows, so a refusal may not rewrite anything.
    const std::string bytes = Bytes("markdb");
    const TUpgRun wrong = Run(15, 2);
    EXPECT_FALSE(wrong.Ok);
    EXPECT_EQ(wrong.Code, 3);
    EXPECT_EQ(wrong.Text,
              "Databasen markdb har strukturversion 16; dette program konverterer fra version 15");
    EXPECT_EQ(Bytes("markdb"), bytes);

    ASSERT_TRUE(Run(16, 2).Ok);
    const std::string converted = Bytes("markdb");
    // Were the version not checked, this run would multiply the values a second time.
    const TUpgRun again = Run(16, 2);
    EXPECT_FALSE(again.Ok);
    EXPECT_EQ(again.Text,
              "Databasen markdb har strukturversion 17; dette program konverterer fra version 16");
    EXPECT_EQ(Bytes("markdb"), converted) << "a second run multiplies nothing again";
}

TEST_F(ConverterFailures, TheLastErrorIsCutToTheCallersLength) {
    MakeProperty();
    // Twelve characters of "Databasen markdb …" are "Databasen ma".
    const TUpgRun cut = Run(15, 2, "ABC", {}, {"--maxlen", "12"});
    EXPECT_EQ(cut.Code, 3);
    EXPECT_EQ(cut.Text, "Databasen ma");
    // Type 4 has no data source, so the name in the message is empty and the text ends in a blank.
    const TUpgRun noType = Run(16, 4);
    EXPECT_FALSE(noType.Ok);
    EXPECT_EQ(noType.Code, 3);
    EXPECT_EQ(noType.Text, "Kunne ikke åbne database ");
}

TEST_F(ConverterFailures, AFailingStatementRollsBackEverythingBeforeIt) {
    MakeProperty();
    // The last table the step changes is gone: every change before it must be undone.
    Sql("markdb", "drop table M_PRODUKTIONSPROFIL");
    const TUpgRun run = Run(16, 2);
    EXPECT_FALSE(run.Ok);
    EXPECT_EQ(run.Code, 3);
    // The table's name in the text shows that the step failed at the dropped table and not at an
    // earlier check.
    EXPECT_NE(run.Text.find("M_PRODUKTIONSPROFIL"), std::string::npos) << run.Text;
    EXPECT_LE(run.Text.size(), 255u);
    EXPECT_EQ(State(), Unchanged());
    // Rows alone would not show a changed column, so the table's layout is also held against a
    // freshly made generation-1 one.
    EXPECT_EQ(Layouts("markdb").at("M_DELMARKAAR"), FreshLayouts("markdb", G1).at("M_DELMARKAAR"));
}

TEST_F(ConverterFailures, ALockedDatabaseFailsWithTheDriversTextAndStaysAsItWas) {
    MakeProperty();
    // A second connection holds the lock for the whole run, so the step meets a database that
    // exists but can't be used.
    SqliteDatabase holder(File("markdb"), SqliteOpenMode::ExistingOnly, 1000);
    holder.Exec("begin exclusive");
    WriteConfig({{"markdb", SQLiteConnectString(File("markdb"), true, 200)}});
    const TUpgRun run = Run(16, 2);
    // The lock must go before State() reads the same file.
    holder.Exec("rollback");
    EXPECT_FALSE(run.Ok);
    EXPECT_EQ(run.Code, 3);
    EXPECT_FALSE(run.Text.empty());
    EXPECT_EQ(State(), Unchanged());
}

TEST_F(ConverterFailures, TheSecondGenerationRefusesAFaultyInstallation) {
    MakeProperty();
    // Without CONFIG.INI the installation check fails. Only Upg17 and Upg18 are tried, since the
    // check is made for second-generation steps alone.
    fs::remove(root_ / "base" / "CONFIG.INI");
    for (int step : {17, 18}) {
        const TUpgRun run = Run(step, 2);
        EXPECT_FALSE(run.Ok);
        EXPECT_EQ(run.Code, 3);
        EXPECT_EQ(run.Text, "Zuzi (Upg" + std::to_string(step) +
                                ".dll) kan desværre ikke konvertere databasen pga. fejl i installationen i "
                                "forbindelse med terminalserveren");
    }
    // Both refusals come before a database is opened, so one look after the loop is enough.
    EXPECT_EQ(State(), Unchanged());
}

// A disk that fills half-way: no write may land past the first 64 KB of any file.
TEST_F(ConverterFailures, AFullDiskFailsWithTheDriversTextAndLeavesTheRowsAsTheyWere) {
    MakeProperty();
    const TLayouts before = Layouts("markdb");
    // The limit counts 512-byte blocks: 128 × 512 = 65536 bytes. Ignoring XFSZ, which exec passes
    // on to the program, makes an oversized write fail with an error instead of ending the
    // process, so the step gets to report it.
    const auto run = kvtest::RunShell("trap '' XFSZ; ulimit -f 128; KORVANE_UPG_PAUSE_MS=0 exec '" +
                                      std::string(KVHOST_PROGRAM) + "' upg '" +
                                      ConverterLibrary(16).string() + "' run 2 ABC");
    // The program is started through the shell here, so its printed output is searched for the
    // answer and the error.
    EXPECT_NE(run.Out.find("KonverterStrukVers: 0"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("GetLastError: 3"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Sqlstate: "), std::string::npos) << "the driver's text: " << run.Out;
    EXPECT_EQ(State(), Unchanged());
    EXPECT_EQ(Layouts("markdb"), before);
}

// A step killed after its Nth statement leaves the old version and rows; the next run converts.
TEST_F(ConverterFailures, AStepKilledHalfWayLeavesTheDatabaseAsItWas) {
    // The counts spread the kill from the first statement to far into the step. Each round makes
    // its database anew, because the previous one ended converted.
    for (int n : {1, 4, 9, 23, 47}) {
        SCOPED_TRACE(n);
        MakeProperty();
        const TLayouts before = Layouts("markdb");
        const TUpgRun killed = Run(16, 2, "ABC", {{"KORVANE_UPG_KILL_AFTER", std::to_string(n)}});
        // -1 is the exit code seen for a killed child; a step that finished before its Nth
        // statement would fail here.
        EXPECT_EQ(killed.Child.ExitCode, -1) << "killed: " << killed.Child.Out;
        EXPECT_EQ(State(), Unchanged());
        EXPECT_EQ(Layouts("markdb"), before);
        // The same step without the kill succeeds only because the version still reads 16.
        const TUpgRun again = Run(16, 2);
        EXPECT_TRUE(again.Ok) << again.Text;
        // Each 500 becomes 3000, six times the old value, exactly once: the killed run left no
        // part of the multiplication behind.
        EXPECT_EQ(State(), (std::vector<std::string>{"17", "3000", "3000"}));
    }
}

} // namespace
} // namespace kv::upg::test
