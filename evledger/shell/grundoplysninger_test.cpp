/*
 * Drives the period rules, period deletion, stock carry-over and member lookup against a real
 * property database made from templates. The fixture wires dialogs, message hooks and recording
 * registration areas to one shared log, so a test can compare messages and area calls together, in
 * the order they came. Periods are typed through Add, which posts to the same client dataset the
 * module opens, while Periods and Scalar read the stored tables with plain SQL. Ids are given in
 * the order rows are stored, and the expected texts depend on that.
 */
#include "evledger/shell/grundoplysninger.h"

#include <gtest/gtest.h>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_template_databases_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

// A registration area that records what the period rules ask of it.
class RecordingArea : public TEvAreaModule {
public:
    // The log is held by reference and belongs to the fixture, so it must outlive the area. The
    // name prefixes what the area logs, which tells the areas apart in a shared list.
    RecordingArea(std::vector<std::string>& log, std::string name, bool stocks)
        : log_(log), name_(std::move(name)), stocks_(stocks) {}
    void SletPeriode(int id) override { log_.push_back(name_ + ".SletPeriode " + std::to_string(id)); }
    // Answers with the constructor's flag. In the expected logs the stock calls come from
    // dmBesaetning and dmEnergiFossil, the two areas built with true.
    bool KeepsStocks() const override { return stocks_; }
    void HentBeholdninger(int id, int prev) override {
        log_.push_back(name_ + ".HentBeholdninger " + std::to_string(id) + " " + std::to_string(prev));
    }
    void SletBeholdningerPeriode(int id) override {
        log_.push_back(name_ + ".SletBeholdningerPeriode " + std::to_string(id));
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool stocks_;
};

// A fresh base folder with the template property database and the norm database of the schema.
class PeriodTest : public ::testing::Test {
protected:
    // The order matters: the error hook is set first so that trouble while opening the databases
    // is logged, the factories are in place before CreateRest, and the module comes last because
    // it takes the open database, the session and the app.
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { log.push_back("fejl: " + text); };
        ASSERT_NO_FATAL_FAILURE(OpenOnTemplateDatabases(base, dm));
        session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        session.Dialogs.Information = [this](const std::string& t) { log.push_back("info: " + t); };
        // Reads answer when the question is asked, so a test can switch between Yes and No after
        // SetUp.
        session.Dialogs.Question = [this](const std::string& t) {
            log.push_back("spørgsmål: " + t);
            return answer;
        };
        session.Dialogs.ProgressStart = [this](const std::string& c, int max) {
            log.push_back("status: '" + c + "' " + std::to_string(max));
        };
        // Steps are counted rather than logged, so a progress run adds a single line to the log.
        session.Dialogs.ProgressStep = [this] { ++steps; };
        for (EvSlot slot : {EvSlot::dmBesaetning, EvSlot::dmEnergiFossil}) {
            app.SetFactory(slot, [this, slot](TEvApplication&) {
                return std::make_unique<RecordingArea>(log, EvSlotName(slot), true);
            });
        }
        // Registered in another order than the deletion test expects: dmAffald stands before
        // dmVandStaldMark here but is deleted after it, so that test shows the module's own order
        // and not the order of registration.
        for (EvSlot slot : {EvSlot::dmSalgMaelk, EvSlot::dmAffald, EvSlot::dmVandStaldMark}) {
            app.SetFactory(slot, [this, slot](TEvApplication&) {
                return std::make_unique<RecordingArea>(log, EvSlotName(slot), false);
            });
        }
        app.CreateRest();
        g = std::make_unique<TdmGrundoplysninger>(*dm, session, &app);
        g->ReadCurrentMember();
    }
    // The hooks live outside the fixture and capture this; left in place they would point at a
    // destroyed object when the next test runs.
    void TearDown() override { ResetMessageHooks(); }

    // Appends a period; the post's refusal text, or "" when stored.
    std::string Add(TDateTime start, TDateTime end) {
        // Opens the dataset on first use and leaves it open, so a test that needs it closed must
        // close it itself.
        TClientDataSet& c = g->cdsPeriode();
        if (!c.Active()) {
            c.Open();
        }
        c.Append();
        c.FieldByName("f_per_periode_start").SetAsDateTime(start);
        c.FieldByName("f_per_periode_slut").SetAsDateTime(end);
        try {
            c.Post();
            return "";
        } catch (const EDatabaseError& e) {
            // Drops the refused row, so the next Append starts from a dataset that is not still
            // inserting.
            c.Cancel();
            // A refusal may carry no text of its own; "<tom>" keeps it apart from the "" that
            // means Post did not throw.
            return e.what()[0] ? e.what() : "<tom>";
        }
    }
    std::string Periods() {
        // Builds one text from the stored rows in id order, joined by ";". The substr calls cut
        // the dates to their first 10 characters, which leaves out any time of day.
        TDAOQuery q;
        q.SetDatabase(&dm->dbEvEjendom);
        q.SetSQL("SELECT group_concat(r, ';') AS alle FROM (SELECT f_per_id || ':' || "
                 "substr(f_per_periode_start, 1, 10)"
                 " || '..' || substr(f_per_periode_slut, 1, 10) || ' forrige ' || "
                 "f_per_forrige_sammenh_periode || "
                 "' ny ' || f_per_ny || ' medlem ' || f_per_med_id AS r FROM tbl_periode ORDER BY f_per_id)");
        q.Open();
        return q.FieldByName("alle").AsString();
    }
    std::string Scalar(const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&dm->dbEvEjendom);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsString();
    }

    kvtest::TempFolder base{"kv_periode_"};
    std::vector<std::string> log;
    bool answer = true;
    int steps = 0;
    std::unique_ptr<TdmEvMain> dm;
    TEvSession session;
    TEvApplication app;
    // Declared last and so destroyed first: the module keeps references to dm and session and a
    // pointer to app.
    std::unique_ptr<TdmGrundoplysninger> g;
};

// With 1 March 2026 as today the made period is 2025. The second call finds it and makes none.
TEST_F(PeriodTest, ANewMemberGetsThePreviousYearOnceAndTheLatestStartIsCurrent) {
    EXPECT_EQ(session.CurrentMemberId, 1);
    EXPECT_TRUE(g->EnsureFirstPeriod(EncodeDate(2026, 3, 1)));
    EXPECT_FALSE(g->EnsureFirstPeriod(EncodeDate(2026, 3, 1)));
    EXPECT_EQ(Periods(), "1:2025-01-01..2025-12-31 forrige 0 ny 1 medlem 1");
    EXPECT_FALSE(g->cdsPeriode().Active());

    // Typed out of order on purpose. 2003..2005 has the latest end of the three and overlaps the
    // first half of 2004, which the rules accept.
    EXPECT_EQ(Add(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31)), "");
    EXPECT_EQ(Add(EncodeDate(2004, 1, 1), EncodeDate(2004, 6, 30)), "");
    EXPECT_EQ(Add(EncodeDate(2003, 1, 1), EncodeDate(2005, 12, 31)), "");
    g->cdsPeriode().Close();
    TDateTime start = 0, end = 0;
    int id = 0;
    g->LatestPeriod(start, end, id);
    EXPECT_EQ(start, EncodeDate(2025, 1, 1));
    // Without the first period the latest start is 2004, whatever the ends.
    session.CurrentPeriodId = 0;
    // Period id 0 matches no stored period, so the refusal to delete the current period does not
    // apply; answer is still true, so the question is answered Yes.
    ASSERT_TRUE(g->DeletePeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)));
    g->LatestPeriod(start, end, id);
    EXPECT_EQ(start, EncodeDate(2004, 1, 1));
    EXPECT_EQ(end, EncodeDate(2004, 6, 30));
    const auto items = g->PeriodItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Caption, "01.01.2002 - 31.12.2002");
    EXPECT_EQ(items[2].Caption, "01.01.2004 - 30.06.2004");
    // The box sorts by start, so its last item here is the period LatestPeriod has just returned.
    EXPECT_EQ(items[2].Id, id);
    EXPECT_EQ(PeriodCaption(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31)), "01.01.2004 - 31.12.2004");
}

// The cases run in sequence against the same table, and those accepted stay for the later ones.
// Refused rows take no id: after period 1 the stored cases become 2 (2006), 3 (2004) and 4 (2007),
// and the 2008 row becomes 5.
TEST_F(PeriodTest, ThePeriodRules) {
    ASSERT_EQ(Add(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)), "");
    const struct {
        TDateTime start, end;
        const char* result;
    } cases[] = {
        {EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31), "Denne periode findes allerede."},
        {EncodeDate(2003, 7, 1), EncodeDate(2003, 12, 31),
         "Der findes allerede en periode med denne slutdato."},
        {EncodeDate(2005, 2, 1), EncodeDate(2005, 1, 31), "<tom>"},
        {EncodeDate(2006, 5, 5), EncodeDate(2006, 5, 5), ""},
        {EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31), ""},
        {EncodeDate(2007, 1, 2), EncodeDate(2007, 12, 31), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Add(c.start, c.end), c.result);
    }
    // A start after the end is shown as a message and refused with an empty exception. The two
    // duplicate refusals carry their text in the exception and log nothing.
    EXPECT_EQ(log, std::vector<std::string>{"fejl: Slutdato skal ligge efter startdato."});
    EXPECT_EQ(Add(EncodeDate(2008, 1, 2), EncodeDate(2008, 12, 31)), "");
    // 2004 follows 2003 at once; 2008 starts on the 2nd and follows nothing.
    EXPECT_EQ(Periods(),
              "1:2003-01-01..2003-12-31 forrige 0 ny 1 medlem 1;2:2006-05-05..2006-05-05 forrige 0 ny 1 "
              "medlem 1;3:2004-01-01..2004-12-31 forrige 1 ny 1 medlem 1;4:2007-01-02..2007-12-31 forrige "
              "0 ny 1 medlem 1;5:2008-01-02..2008-12-31 forrige 0 ny 1 medlem 1");
    // A period whose start alone changes does not meet its own end.
    TClientDataSet& c = g->cdsPeriode();
    ASSERT_TRUE(c.Locate("f_per_id", {Variant::Int(5)}));
    c.Edit();
    c.FieldByName("f_per_periode_start").SetAsDateTime(EncodeDate(2008, 1, 1));
    EXPECT_NO_THROW(c.Post());
    EXPECT_NE(Periods().find("5:2008-01-01..2008-12-31"), std::string::npos) << Periods();
    // Nor may a changed period take another's end.
    ASSERT_TRUE(c.Locate("f_per_id", {Variant::Int(4)}));
    c.Edit();
    c.FieldByName("f_per_periode_slut").SetAsDateTime(EncodeDate(2008, 12, 31));
    // Period 5 already ends on 31 December 2008, so moving the end of period 4 there is refused.
    EXPECT_THROW(c.Post(), EDatabaseError);
    c.Cancel();
}

TEST_F(PeriodTest, ARefusedStoreIsShownAndKeepsTheDialogOpen) {
    // The dates pass the rules, so the refusal comes from the database itself: the trigger aborts
    // the INSERT with its own text.
    dm->dbEvEjendom.Execute(
        "CREATE TRIGGER nej BEFORE INSERT ON tbl_periode BEGIN SELECT RAISE(ABORT, 'disken er fuld'); END");
    // Post does not throw for a database refusal, so Add returns "" although no row was stored.
    // The failure shows in the log and in PeriodPostChecked, which a caller has to read after
    // posting.
    EXPECT_EQ(Add(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)), "");
    EXPECT_FALSE(g->PeriodPostChecked);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("disken er fuld"), std::string::npos) << log[0];
}

TEST_F(PeriodTest, DeletingAPeriodTakesItsRegistrationsAndCutsItsFollowersLoose) {
    ASSERT_EQ(Add(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)), "");
    ASSERT_EQ(Add(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31)), "");
    // One row for each period, to show that deletion takes those of period 1 and leaves those of
    // period 2.
    dm->dbEvEjendom.Execute(
        "INSERT INTO tbl_bedrift_hovedaktivitet (f_hak_per_id, f_hak_tek_hovedaktivitet_id) "
        "VALUES (1, 7), (2, 8)");
    session.CurrentPeriodId = 2;
    session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
    EXPECT_FALSE(g->DeletePeriod(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31)));
    answer = false;
    EXPECT_FALSE(g->DeletePeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)));
    // The current period is refused before any question is asked; the one question comes from the
    // second call, which is answered No.
    EXPECT_EQ(log, (std::vector<std::string>{"fejl: Aktuelle periode kan ikke slettes.",
                                             "spørgsmål: Slet linje ??"}));
    log.clear();
    answer = true;
    ASSERT_TRUE(g->DeletePeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)));
    // The follower, period 2, first loses its carried stock lines in the stock areas; then the
    // areas delete the registrations of period 1. The two ids must not be mixed up.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "spørgsmål: Slet linje ??", "dmBesaetning.SletBeholdningerPeriode 2",
                       "dmEnergiFossil.SletBeholdningerPeriode 2", "dmBesaetning.SletPeriode 1",
                       "dmSalgMaelk.SletPeriode 1", "dmEnergiFossil.SletPeriode 1",
                       "dmVandStaldMark.SletPeriode 1", "dmAffald.SletPeriode 1"}));
    EXPECT_EQ(Periods(), "2:2004-01-01..2004-12-31 forrige 0 ny 1 medlem 1");
    EXPECT_EQ(Scalar("SELECT group_concat(f_hak_per_id) FROM tbl_bedrift_hovedaktivitet"), "2");
}

TEST_F(PeriodTest, StocksComeOnlyFromAConnectedPredecessorAndTheDialogRelinksEveryPeriod) {
    ASSERT_EQ(Add(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31)), "");
    session.CurrentPeriodId = 1;
    session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
    g->TransferStocks();
    EXPECT_EQ(log,
              std::vector<std::string>{"info: Der er ingen beholdninger at overføre, da der ikke findes en "
                                       "tidligere periode, som er sammenhængende med aktuelle periode."});
    // The predecessor typed afterwards is linked when the dialog is confirmed.
    ASSERT_EQ(Add(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)), "");
    EXPECT_NE(Periods().find("1:2004-01-01..2004-12-31 forrige 0"), std::string::npos);
    log.clear();
    g->ConfirmPeriods(EncodeDate(2004, 1, 1), EncodeDate(2004, 12, 31));
    EXPECT_EQ(session.CurrentPeriodId, 1);
    EXPECT_NE(Periods().find("1:2004-01-01..2004-12-31 forrige 2"), std::string::npos) << Periods();
    g->TransferStocks();
    // The first two calls come from ConfirmPeriods: 2003, id 2, has no predecessor, so its carried
    // lines lose their link. TransferStocks then fetches into period 1 from period 2.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "dmBesaetning.SletBeholdningerPeriode 2", "dmEnergiFossil.SletBeholdningerPeriode 2",
                       "status: '       Opdaterer beholdninger' 10", "dmBesaetning.HentBeholdninger 1 2",
                       "dmEnergiFossil.HentBeholdninger 1 2"}));
    // The bar takes all 10 of its announced steps, although just two recorders fetch stocks.
    EXPECT_EQ(steps, 10);
}

TEST_F(PeriodTest, TheMunicipalityOfTheMember) {
    EXPECT_FALSE(g->MemberHasMunicipality());
    TClientDataSet& m = g->cdsMedlem();
    // Needs no Open, because the earlier calls have left the member dataset open on its row.
    m.Edit();
    m.FieldByName("f_med_kom_id").SetAsInteger(101);
    m.Post();
    // Reads the table, which shows that Post has reached the database and not just the client
    // dataset.
    EXPECT_EQ(Scalar("SELECT f_med_kom_id FROM tbl_medlem"), "101");
    EXPECT_TRUE(g->MemberHasMunicipality());
}

} // namespace
} // namespace kv
