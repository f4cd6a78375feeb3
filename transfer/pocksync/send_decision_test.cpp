// The norm version text and the send decision on member 1234's demo databases and a test handheld.
#include "transfer/pocksync/dtm_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/handheld_device/testing/handheld_fixture.h"
#include "transfer/pocksync/rapi.h"
#include "transfer/pocksync/sync_base_test_support.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

// Runs buildNormVersion and decidePropertySend against real database files and a test handheld.
// SetUp makes a state in which nothing needs sending once Link has added the rows of the last
// send, and each test then changes one thing and looks at the result. Besides the two flags, the
// tests compare the log lines and the message boxes, because these show which path the decision
// took. Decide always asks for property 1234 and handheld 5.
class SendDecision : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        AddProperty();
        // ABC12301 splits into adviser ABC123 and number 1, which is the M_NORMSAET row inserted
        // next. Its versions are closed 12, open 7 and adviser 4.
        Exec(FieldDatabase(), "UPDATE M_ADMEJDDATA SET AED_NORMSAET = 'ABC12301'");
        Exec(NormDatabase(), "INSERT INTO M_ADMNORMDATA (ADN_LNORM_VERS, ADN_AANLA_VERS) VALUES (12, 7);"
                             "INSERT INTO M_NORMSAET (NST_VEJLEDER, NST_VEJL_NR, NST_VNORM_VERS) "
                             "VALUES ('ABC123', 1, 4)");
        // Only the presence of these two files matters to the decision, so their contents are
        // arbitrary.
        device.Put("My Documents/1234.cdb", "db");
        device.Put("My Documents/Norm1234.cdb", "norm");
    }
    // Handheld 5 linked with plan 2, its last send at 2004-05-01 with the version text given; the
    // property changed at changed.
    void Link(const std::string& versionText, const std::string& changed = "2004-04-01 08:00:00.000") const {
        // The arguments are parameter group, parameter number, plan, text and time. In group 14,
        // number 0 names the handheld, 2 holds the time of the send and 3 the version text; the
        // shared plan 2 ties them together.
        AddParameter(14, 0, 2, "5", "2004-01-01 08:00:00.000");
        AddParameter(14, 1, 2, "Normdato", "2004-05-01 08:00:00.000");
        AddParameter(14, 2, 2, "Dyrkningsplandato", "2004-05-01 08:00:00.000");
        AddParameter(14, 3, 2, versionText, "2004-05-01 08:00:00.000");
        AddParameter(11, 2, 0, "", changed);
        // Another handheld's later send must not count for handheld 5.
        AddParameter(14, 0, 3, "6", "2004-01-01 08:00:00.000");
        // This send is later than each change time used in the tests. If it were taken for
        // handheld 5, the case changed after the send would come out as not changed.
        AddParameter(14, 2, 3, "Dyrkningsplandato", "2004-09-01 08:00:00.000");
    }
    bool Decide(bool& sendData, bool& sendNorms) {
        sendData = sendNorms = false;
        return dtm->decidePropertySend("1234", "5", rapi, sendData, sendNorms);
    }
    bool LoggedStart(const std::string& start) const {
        // Matches the start of a line only, since lines such as Lukket norm go on with the
        // versions.
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }

    // Declared before rapi, so the handheld is set up first and taken down last.
    kvtest::HandheldDevice device;
    TRapi rapi{kvtest::HandheldDevice::LibraryFolder()};
};

TEST_F(SendDecision, TheNormVersionTextJoinsTheVersionsOfThePropertysNormSet) {
    EXPECT_EQ(dtm->buildNormVersion("1234"), "12-7-ABC12301/4");
    // Without the norm set row the lookup gives no row, which is an empty text and not an error,
    // so the log stays empty.
    Exec(NormDatabase(), "DELETE FROM M_NORMSAET");
    EXPECT_EQ(dtm->buildNormVersion("1234"), "");
    EXPECT_EQ(log, std::vector<std::string>{});

    EXPECT_EQ(dtm->buildNormVersion("9999"), "");
    ASSERT_EQ(log.size(), 1u) << "the missing field database is logged";
    EXPECT_EQ(dtm->buildNormVersion("../1234"), "") << "a number that leads out of ejendomdir";
}

TEST_F(SendDecision, AHandheldWithoutThePropertyGetsEverythingWithoutADatabaseOpened) {
    // With both databases gone, the decision can only succeed if the check for the property's file
    // on the handheld comes before they are opened.
    fs::remove(FieldDatabase());
    fs::remove(NormDatabase());
    fs::remove(device.Root() / "My Documents" / "1234.cdb");
    bool data = false, norms = false;
    EXPECT_TRUE(Decide(data, norms));
    EXPECT_TRUE(data);
    EXPECT_TRUE(norms);
    EXPECT_EQ(log, (std::vector<std::string>{"Find status for bedrift: 1234",
                                             "Ingen bedrift på PDA, så send bedrift og normer"}));
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(SendDecision, AMissingFieldDatabaseFailsTheDecision) {
    // The property is still on the handheld here, so the database is needed. The failure is shown
    // in a message box and the decision returns false.
    fs::remove(FieldDatabase());
    bool data = false, norms = false;
    EXPECT_FALSE(Decide(data, norms));
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Fejl: Kunne ikke forbinde bedriftens database - markdb.mdb. Bedrift 1234"});
}

// The cases fill these fields by position, so a new field must be added at the same place in each
// case.
struct DecisionCase {
    const char* name;
    std::string versionText;
    std::string changed; // the property's change time (11, 2)
    std::string setup;   // on the field database, then on the norm database, split by "|"
    bool normFileOnHandheld;
    bool sendData;
    bool sendNorms;
    std::string logLine;   // a line that must be logged, if any
    std::string notLogged; // the start of a line that must not be
};

TEST_F(SendDecision, FieldDataAndNormsAreSentWhenTheyChangedSinceTheLastSend) {
    // Link puts the last send at 2004-05-01: with before the field data stays, with after it is
    // sent.
    const std::string before = "2004-04-01 08:00:00.000", after = "2004-06-01 08:00:00.000";
    // Lukket norm is the first line of the version comparison, so where it must not be logged, the
    // norms were decided without looking at the norm database. The cases closed norms older and
    // adviser norms other belong together: 11 against a sent 12 sends nothing, but 3 against a
    // sent 4 does.
    const std::vector<DecisionCase> cases{
        {"nothing changed", "12-7-ABC12301/4", before, "|", true, false, false, "Vejledernorm: 4, Normdb: 4",
         ""},
        {"changed after the send", "12-7-ABC12301/4", after, "|", true, true, false,
         "Er bedriften opdateret? (1=ja) 1", ""},
        {"empty version text", "", before, "|", true, false, true, "Fejl ved stringparse(3), så send normer",
         "Lukket norm"},
        {"no norm set in the text", "12-7", before, "|", true, false, true,
         "Fejl ved stringparse(2), så send normer", ""},
        {"no adviser version", "12-7-ABC12301", before, "|", true, false, true,
         "Fejl ved stringparse(1), så send normer", ""},
        {"open version not a number", "12-x-ABC12301/4", before, "|", true, false, true,
         "Fejl ved konvertering af x", "Lukket norm"},
        {"adviser version not a number", "12-7-ABC12301/y", before, "|", true, false, true,
         "Fejl ved konvertering af y, så send normer", "Lukket norm"},
        {"norm set changed", "12-7-ABC12302/4", before, "|", true, false, true, "", "Lukket norm"},
        {"closed norms newer", "12-7-ABC12301/4", before, "|UPDATE M_ADMNORMDATA SET ADN_LNORM_VERS = 13",
         true, false, true, "Lukket norm: 12, Normdb: 13", ""},
        {"open norms newer", "12-7-ABC12301/4", before, "|UPDATE M_ADMNORMDATA SET ADN_AANLA_VERS = 8", true,
         false, true, "Åben norm: 7, Normdb: 8", ""},
        {"adviser norms other", "12-7-ABC12301/4", before, "|UPDATE M_NORMSAET SET NST_VNORM_VERS = 3", true,
         false, true, "Vejledernorm: 4, Normdb: 3", ""},
        {"closed norms older", "12-7-ABC12301/4", before, "|UPDATE M_ADMNORMDATA SET ADN_LNORM_VERS = 11",
         true, false, false, "Lukket norm: 12, Normdb: 11", ""},
        {"no norm set in the norm database", "12-7-ABC12301/4", before, "|DELETE FROM M_NORMSAET", true,
         false, true, "Ingen data fra normsæt, eller ingen vejleder? (\"ABC123\", 1", ""},
        {"the property's own norms changed", "12-7-ABC12301/4", before,
         "INSERT INTO M_DIVERSEPARAMETRE (DVP_OPTID, DVP_EJENDOM_ID, DVP_PARAMETERGRUPPE, DVP_PARAMETERNR, "
         "DVP_PLANNR) VALUES ('2004-07-01 00:00:00.000', '1234', 11, 10, 0)|",
         true, false, true, "Ejendomsnorm: (1=ændret) 1", ""},
        {"no norm file on the handheld", "12-7-ABC12301/4", after, "|", false, true, true,
         "Ingen norm på PDA, så dan og send norm", "Lukket norm"},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the rows of the case before, including the change time of the property's own
        // norms that one case inserts. Otherwise Link would add a second set and the queries could
        // find the old one.
        Exec(FieldDatabase(), "DELETE FROM M_DIVERSEPARAMETRE");
        Link(c.versionText, c.changed);
        // A setup of just | gives split 0 and size 1, so neither part runs. Text before the bar
        // goes to the field database, text after it to the norm database.
        const size_t split = c.setup.find('|');
        if (split > 0)
            Exec(FieldDatabase(), c.setup.substr(0, split));
        if (split + 1 < c.setup.size())
            Exec(NormDatabase(), c.setup.substr(split + 1));
        if (!c.normFileOnHandheld)
            fs::remove(device.Root() / "My Documents" / "Norm1234.cdb");
        // Cleared after the setup and right before the decision, so that a line from an earlier
        // case cannot satisfy or break the checks below.
        log.clear();
        bool data = false, norms = false;
        EXPECT_TRUE(Decide(data, norms));
        EXPECT_EQ(data, c.sendData);
        EXPECT_EQ(norms, c.sendNorms);
        if (!c.logLine.empty()) {
            EXPECT_TRUE(Logged(c.logLine)) << c.logLine;
        }
        if (!c.notLogged.empty()) {
            EXPECT_FALSE(LoggedStart(c.notLogged)) << c.notLogged;
        }
        EXPECT_EQ(boxes, std::vector<std::string>{});
        // Each case starts from the databases of SetUp.
        Exec(NormDatabase(), "UPDATE M_ADMNORMDATA SET ADN_LNORM_VERS = 12, ADN_AANLA_VERS = 7;"
                             "DELETE FROM M_NORMSAET; INSERT INTO M_NORMSAET (NST_VEJLEDER, NST_VEJL_NR, "
                             "NST_VNORM_VERS) VALUES ('ABC123', 1, 4)");
        // Puts back the file that the last case removes, so that further cases can follow it.
        device.Put("My Documents/Norm1234.cdb", "norm");
    }
}

// Link is not called, so both queries on the field database give no row. For the field data this
// means no change, for the norms it means that they are sent.
TEST_F(SendDecision, AHandheldWithoutLinkRowsGetsItsNorms) {
    bool data = true, norms = false;
    EXPECT_TRUE(Decide(data, norms));
    EXPECT_FALSE(data);
    EXPECT_TRUE(norms);
    EXPECT_TRUE(Logged("Ingen opdateret status at finde for bedrift"));
    EXPECT_TRUE(Logged("Fejl ved stringparse(4), så send normer"));
}

// The two failures are reported differently. A query that fails is only logged, while a norm
// database that cannot be opened gives a message box, so two failed decisions leave one box.
TEST_F(SendDecision, ANormDatabaseThatCannotBeReadFailsTheDecision) {
    Link("12-7-ABC12301/4");
    Exec(NormDatabase(), "DROP TABLE M_ADMNORMDATA");
    bool data = false, norms = false;
    EXPECT_FALSE(Decide(data, norms));
    fs::remove(NormDatabase());
    EXPECT_FALSE(Decide(data, norms));
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Fejl: Kunne ikke forbinde bedriftens normdatabase - m_norm.mdb. Bedrift 1234"});
}

} // namespace
} // namespace kv::pocksync
