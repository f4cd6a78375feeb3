// The main form in the test's own process, on a fresh base folder, started from our stand-in menu.
#include "evledger/shell/forms/ev_main_form.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QTreeWidget>

#include <set>

#include <fstream>
#include <sstream>

#include <unistd.h>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_about_box.h"
#include "evledger/shell/forms/ev_detail_page.h"
#include "evledger/shell/forms/ev_main_form_test_support.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/forms/period_dialog.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/upgrade_resources.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/test_application.h"
#include "framework/controls/scaling.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/pending_exit_reset.h"
#include "framework/controls/virtual_keys.h"
#include "framework/core/suite_config.h"
#include "framework/forms/help_viewer.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/grid_user.h"
#include "framework/testing/show_active.h"
#include "platform/ini_file.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::EvBaseFolder;

// Runs during static initialization, ahead of main, so the variable is in place before the Qt
// application reads it. The 1 overwrites a value inherited from the shell, since another font size
// would change the rendered pictures; the render test asserts on the result.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// A grid page whose pending row refuses or accepts to post.
class FakePage : public IEvDetailPage {
public:
    // One switch answers both PostRow and SaveDetail, so a test need not know which of the two the
    // main form asks when it wants the pending row posted.
    bool posts = true;
    int saves = 0;
    bool HasDatasetAndGrid() const override { return true; }
    bool PostRow() override { return posts; }
    bool SaveDetail() override { return ++saves, posts; }
    bool DeleteCurrentLine() override { return true; }
    void UndoCurrentRow() override {}
    void NewNormFromCurrentRow() override {}
    void ApplyBasisValue() override {}
    bool OffersBasisValue() const override { return false; }
    void CopyFromPreviousPeriod() override {}
    void SetShowNormSymbols(bool) override {}
    void SetShowUnits(bool) override {}
    void ResetDropDownCache() override {}
    bool CanCutField() override { return false; }
    bool CanCopyField() override { return false; }
    bool CanPasteField() override { return false; }
    void CutField() override {}
    void CopyField() override {}
    void PasteField() override {}
    // Lets a test look at the session at the very moment the main form closes the page's datasets.
    // It may stay empty; CloseDatasets checks it first, because calling an empty std::function
    // throws.
    std::function<void()> onClose;
    void CloseDatasets() override {
        if (onClose) {
            onClose();
        }
    }
    void OpenDatasets() override {}
    // The help test builds its page's file name from this number: 4242 becomes 4242.html.
    std::uint32_t PageHelpContext() const override { return 4242; }
    std::string PageName() const override { return "frmFake"; }
};

// A test prepares the template database, the ini file and the switches below, then calls Start,
// and ShowAndWait if it needs a window in use. The order matters: the program reads all of these
// when it starts, so a later change to the template would not reach its copy. Boxes, period
// refreshes and recorded upgrades end up in one log, so a test can check their order as well as
// their number.
class EvMainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Error boxes get the prefix "fejl: ", which keeps them apart from the "info: ", "periode"
        // and "opgradering" lines in the same log. The hook holds a pointer to this fixture, so it
        // must not outlive the test.
        MessageHooks().error = [this](const std::string& t) { log.push_back("fejl: " + t); };
    }
    void TearDown() override {
        // The program goes first, while the configuration, switches and message hooks it was
        // started with are still in place. The hooks go last, so an error raised while closing
        // still reaches the log.
        app.reset();
        ResetSuiteConfig();
        ResetProgramSwitches();
        ResetMessageHooks();
    }
    // The template every new member's property database is copied from.
    fs::path Template() const { return base.ModuleDir() / "Data" / "ev.mdb"; }
    // The template as version 8 left it: marked 8, without the columns the last step adds.
    void TemplateAtVersion8() {
        EvBaseFolder::Exec(Template(),
                           "UPDATE tbl_diverse SET f_div_vaerdi = '8' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
        // The columns to remove are read from the upgrade script itself, so this helper follows
        // when the script changes. A missing resource throws from value() and fails the test at
        // once.
        const std::vector<std::string> script = LoadUpgradeResource("ResEjd13").value();
        for (const std::string& line : script) {
            std::istringstream words(line);
            std::string alter, table, name, add, column, added;
            // A line such as "ALTER TABLE tbl_x ADD COLUMN f_y INTEGER" gives name tbl_x and added
            // f_y, and so "ALTER TABLE tbl_x DROP COLUMN f_y". Lines of fewer than six words, or
            // with another first or fourth word, are passed over; the comparison is
            // case-sensitive.
            if (words >> alter >> table >> name >> add >> column >> added && alter == "ALTER" && add == "ADD") {
                EvBaseFolder::Exec(Template(), "ALTER TABLE " + name + " DROP COLUMN " + added);
            }
        }
    }

    // Starts a program on the base folder; extra adds section, key and value entries to the start
    // file. It may be called again within a test once app has been reset, and the base folder then
    // keeps what the earlier program left there.
    void Start(const std::vector<kvtest::StartFileEntry>& extra = {}) {
        // The start file must be written before form->Start(), which takes the member, the user
        // and the menu to hand back to from it.
        base.WriteStartFile(startMenu != 0 ? startMenu : menu.Id(), extra);
        // Batch mode: a box is written to the batch log instead of waiting for a user.
        InitProgramSwitches({"/menu", "-C", "evledger"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"/menu", "-C", "evledger"}, false, std::string("tester")});
        app = std::make_unique<TEvApplication>();
        // Stands in for the registration page's refresh. The id is read from the session when the
        // call comes, so a "periode 3" line also shows that the session had already changed by
        // then.
        registries.RefreshRegistreringForPeriode = [this](TfrmEvMain& f) {
            log.push_back("periode " + std::to_string(f.Session.CurrentPeriodId));
        };
        // Cleared on each start because registries lives as long as the fixture. Without a
        // registered upgrade the main form falls back to the database manager's scripts.
        registries.StructureUpgrade = nullptr;
        if (recordUpgrades) {
            // Records the call and leaves the database untouched, so a test can check which
            // upgrades are asked for, and in which order, without running a script.
            registries.StructureUpgrade = [this](TfrmEvMain&, bool norms, int from, int to) {
                log.push_back(std::string("opgradering ") + (norms ? "normer " : "ejendom ") +
                              std::to_string(from) + " " + std::to_string(to));
            };
        }
        // The form is reached through a plain pointer that is valid only until app is reset; a new
        // Start sets it again.
        form = &kvtest::AdoptLoggedMainForm(*app, registries, log, true, 20);
        ASSERT_TRUE(form->Start());
    }
    // As the user finds it: shown, active and through its start work.
    void ShowAndWait() {
        kvtest::ShowAndWaitActive(form);
        QElapsedTimer t;
        t.start();
        // Being active and being through the start work come in no fixed order, so both are
        // awaited together. The 20 seconds are a limit for a slow machine; the loop ends as soon
        // as both hold.
        while (!(form->StartWorkDone() && form->FrameworkActive()) && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // A fatal failure here leaves only this helper, not the test that called it. Tests that
        // must not go on without a ready window wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(form->StartWorkDone() && form->FrameworkActive()) << "the main form never became ready";
        // What the start posted (pages made, focus placed) is done before the test's command, as it
        // is before a user's; a loaded machine leaves more of it in the queue.
        for (int i = 0; i < 5; ++i) {
            // Handling one posted event can post another, hence several rounds instead of one.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    std::string BoxText() const { return form->PeriodBox()->currentText().toStdString(); }

    // Declared first and so destroyed last: the folder outlives the menu and the program that use
    // files in it.
    EvBaseFolder base;
    // The program's own window takes the process id; the menu in the same process another.
    kvtest::TestMenu menu{kvtest::TestMenu::Options{}, "Korvane - MENU", ipc::WindowId(::getpid()) + 1000000};
    TEvRegistries registries;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* form = nullptr;
    std::vector<std::string> log;
    // True records upgrades in the log in place of running them; false lets the real scripts work
    // on the database. Set it before Start, which reads it once.
    bool recordUpgrades = true;
    ipc::WindowId startMenu = 0; // the menu the start file names, when not the fixture's
};

TEST_F(EvMainFormTest, StartValuesDecideTheToolBarThePagesAndTheRoles) {
    // Written before Start, which reads it. The role is given by a value that is neither J nor N,
    // and the empty calculator path must leave the calculator command disabled.
    std::ofstream(base.ModuleDir() / "evledger.ini", std::ios::binary)
        << "[Roller]\r\nnormadministrator=abc\r\n[Programmer]\r\nlommeregner=\r\n";
    // Each entry has its own effect to check: the post code -2147483647 must come out as 0,
    // toolbar N hides the tool bar, defaultniveau becomes the user level, and normsymboler J ticks
    // the menu command.
    Start({{"MEDLEM", "postnr", "-2147483647"},
           {"BRUGER", "toolbar", "N"},
           {"BRUGER", "defaultniveau", "V"},
           {"BRUGER", "normsymboler", "J"}});
    EXPECT_EQ(form->windowTitle().toStdString(), "Korvane - Evledger");
    EXPECT_EQ(form->ModuleNumber(), 10);
    EXPECT_EQ(form->Session.PostCode, 0);
    EXPECT_EQ(form->Session.UserLevel, "V");
    EXPECT_TRUE(form->Session.NormAdministrator);
    // The indexes are 0 Registrering, 1 Tabeller and 2 Ejendom. With these start values only
    // Tabeller can be chosen, and printing is off as well.
    EXPECT_FALSE(form->BannerPages()->isTabEnabled(0));
    EXPECT_TRUE(form->BannerPages()->isTabEnabled(1));
    EXPECT_FALSE(form->BannerPages()->isTabEnabled(2));
    EXPECT_FALSE(form->PrintButton()->isEnabled());
    EXPECT_TRUE(form->Action("actMainVisRefSymb")->isChecked());
    EXPECT_FALSE(form->Action("actMainHovedmenuLommeregner")->isEnabled()) << "no calculator configured";
    ShowAndWait();
    EXPECT_FALSE(form->ToolBarVisible());
    // The first period of a new member: the year before the test clock's.
    EXPECT_EQ(BoxText(), "01.01.2004 - 31.12.2004");
    // The template has no period for this member, so the start itself made one; an id other than 0
    // shows that it is a stored row and not just dates in the box.
    EXPECT_NE(form->Session.CurrentPeriodId, 0);
}

TEST_F(EvMainFormTest, TheLatestStartIsCurrentAndThePeriodCommandsMoveByExactDates) {
    // The rows get ids 1, 2 and 3 in the order written. Period 3 starts before period 2 but ends
    // after it, so ordering by start, by end and by id would each give a different result.
    EvBaseFolder::Exec(Template(),
                       "INSERT INTO tbl_medlem (f_med_kom_id) VALUES (101);"
                       "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut,"
                       " f_per_forrige_sammenh_periode, f_per_ny) VALUES"
                       " (1, '2002-01-01 00:00:00', '2002-12-31 00:00:00', 0, 1),"
                       " (1, '2004-01-01 00:00:00', '2004-06-30 00:00:00', 0, 1),"
                       " (1, '2003-01-01 00:00:00', '2005-12-31 00:00:00', 0, 1)");
    Start();
    // Period 2 has the latest start, 01.01.2004, and wins over period 3 although that one has both
    // a later end and a higher id.
    EXPECT_EQ(form->Session.CurrentPeriodId, 2);
    EXPECT_EQ(BoxText(), "01.01.2004 - 30.06.2004");
    ASSERT_EQ(form->PeriodBox()->count(), 3);
    // By start date the order is 1 (2002), 3 (2003), 2 (2004). Nothing starts after period 2, so
    // the command keeps the period and tells the user, even though period 3 runs on until the end
    // of 2005.
    form->Action("actMainRedVaelgNaestePeriode")->Click();
    EXPECT_EQ(form->Session.CurrentPeriodId, 2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "info: " + TfrmEvMain::PeriodInformation);
    log.clear();
    // Alt+F7 reaches "Forrige periode" through the main key routing.
    form->Perform(KV_MAINKEY, VK_F7, KvShiftAlt);
    EXPECT_EQ(form->Session.CurrentPeriodId, 3);
    EXPECT_EQ(form->Session.CurrentPeriodStart, EncodeDate(2003, 1, 1));
    EXPECT_EQ(BoxText(), "01.01.2003 - 31.12.2005");
    // Exactly one refresh for one move: the box is set to the new period too, and that must not
    // count as a second choice by the user.
    EXPECT_EQ(log, std::vector<std::string>{"periode 3"});
    form->Perform(KV_MAINKEY, VK_F8, KvShiftAlt);
    EXPECT_EQ(form->Session.CurrentPeriodId, 2);

    // The box: the current period again does nothing; a row that refuses to post puts it back.
    log.clear();
    // SetId only moves the box; PeriodChosenInBox is what a user's choice leads to. The tests call
    // the two in turn, so the box already shows the new period when the form has to accept or
    // refuse it.
    form->PeriodBox()->SetId(2);
    form->PeriodChosenInBox();
    EXPECT_TRUE(log.empty());
    FakePage page;
    page.posts = false;
    form->SetActiveDetailForm(&page);
    form->PeriodBox()->SetId(1);
    form->PeriodChosenInBox();
    EXPECT_EQ(form->Session.CurrentPeriodId, 2);
    // After a refusal the box has to return to period 2, or it would show a period other than the
    // one the pages work on.
    EXPECT_EQ(form->PeriodBox()->Id(), 2);
    page.posts = true;
    // The page closes its datasets on the period they were read for, before the period changes.
    page.onClose = [this] { log.push_back("luk " + std::to_string(form->Session.CurrentPeriodId)); };
    log.clear();
    form->PeriodBox()->SetId(1);
    form->PeriodChosenInBox();
    EXPECT_EQ(log, (std::vector<std::string>{"luk 2", "periode 1"}));
    EXPECT_EQ(form->Session.CurrentPeriodId, 1);
    EXPECT_EQ(form->Session.CurrentPeriodEnd, EncodeDate(2002, 12, 31));
    // The form keeps a plain pointer to the active page, and this page is a local that dies before
    // the form does. Clearing it keeps the closing program from calling a page that is gone.
    form->SetActiveDetailForm(nullptr);
}

TEST_F(EvMainFormTest, WithoutAMunicipalityTheProgramOpensOnThePropertyPage) {
    Start({{"START", "menuvalg", "evledger1"}});
    ShowAndWait();
    EXPECT_EQ(form->BannerPages()->currentIndex(), 2);
    log.clear();
    // The tab change is let through by the widget and then taken back by the form, so the index
    // must be 2 again and the user must have been told why, once.
    form->BannerPages()->setCurrentIndex(0);
    EXPECT_EQ(form->BannerPages()->currentIndex(), 2);
    EXPECT_EQ(log, std::vector<std::string>{
                       "info: Fanen Registrering kan ikke vælges før du har registreret en kommune"});
    // With one the registration page opens.
    TdmGrundoplysninger* g = form->dmGrundoplysninger();
    // The municipality is set in the program's own open dataset, not in the file, so the next tab
    // change sees it without a restart.
    g->cdsMedlem().Edit();
    g->cdsMedlem().FieldByName("f_med_kom_id").SetAsInteger(101);
    g->cdsMedlem().Post();
    form->BannerPages()->setCurrentIndex(0);
    EXPECT_EQ(form->BannerPages()->currentIndex(), 0);
}

TEST_F(EvMainFormTest, CurrentVersionsRunNoScriptOnlyTheCounterRecomputeOnce) {
    // A stale counter, planted before the start. If the start work left it alone, or merely
    // counted on from it, the value read at the end would be 7 or 8.
    EvBaseFolder::Exec(base.NormDb(), "UPDATE tbl_norm_diverse SET f_div_vaerdi = '7' "
                                      "WHERE f_div_beskrivelse = 'tbl_norm_aeg_v'");
    Start();
    EXPECT_EQ(form->timerDbKonvertering.interval(), 0) << "it cannot fire before the form shows";
    ShowAndWait();
    EXPECT_TRUE(form->StartWorkDone());
    // The interval goes from 0 to 50 when the window is shown. That the timer is inactive
    // afterwards shows it does not go on firing once the work is done.
    EXPECT_EQ(form->timerDbKonvertering.interval(), 50);
    EXPECT_FALSE(form->timerDbKonvertering.isActive());
    // The recorder is on in this test, so an upgrade asked for by mistake would have left a line
    // here.
    for (const std::string& l : log) {
        EXPECT_EQ(l.find("opgradering"), std::string::npos) << l;
    }
    // Asks through the form's own open connection, so the value is the one the running program
    // works with.
    TDAOQuery q;
    q.SetDatabase(&form->dmEvMain()->dbEvNormer);
    q.SetSQL("SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = 'tbl_norm_aeg_v'");
    q.Open();
    EXPECT_EQ(q.FieldByName("f_div_vaerdi").AsString(), "1000001");
}

TEST_F(EvMainFormTest, OldVersionsAreRaisedAndAFailedCountShowsItsBox) {
    EvBaseFolder::Exec(
        Template(), "UPDATE tbl_diverse SET f_div_vaerdi = '8' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    Start();
    // Closing the norm database after the start lets the version checks have their values while
    // the id count, which needs the database, fails.
    form->dmEvMain()->dbEvNormer.Close();
    // Called directly instead of through the timer, so the window need not be shown and the log
    // holds nothing but what the work itself wrote.
    form->RunStartWork();
    // The upgrade comes before the count, and the failed count costs only a box: the work ends
    // normally and is not tried again by the second call below.
    EXPECT_EQ(log, (std::vector<std::string>{"opgradering ejendom 8 9",
                                             "fejl: Der opstod en fejl under verifikation af ID'er"}));
    // The recorder changed nothing in the database, so the 9 comes from the form taking over the
    // target version once the registered upgrade returns.
    EXPECT_EQ(form->dmEvMain()->PropertyVersion, 9);
    log.clear();
    form->RunStartWork();
    EXPECT_TRUE(log.empty()) << "the start work runs once";
}

// A property database whose structure cannot be raised: the box, then the program hands back to
// the menu with the failure in the stop file and ends non-zero, and nothing goes over the store.
TEST_F(EvMainFormTest, AFailedUpgradeEndsNonZeroWithTheFailureInTheStopFileAndNothingCopiedBack) {
    EvBaseFolder::Exec(
        Template(), "UPDATE tbl_diverse SET f_div_vaerdi = '8' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    recordUpgrades = false;
    Start();
    registries.StructureUpgrade = nullptr;
    // The upgrade asks for its progress display while it runs, so a factory that throws makes it
    // fail midway with an exception. It has to be set between Start, which makes the data module,
    // and ShowAndWait, during which the work runs.
    form->dmEvMain()->UpgradeProgressFactory = [](const std::string&) -> std::unique_ptr<TUpgradeProgress> {
        throw std::runtime_error("disken er fuld");
    };
    // Copied now, because the data module that holds the path is gone after app.reset() further
    // down.
    const fs::path work = form->dmEvMain()->WorkPropertyDbName;
    ASSERT_NO_FATAL_FAILURE(ShowAndWait());
    // Counted rather than compared with the whole log, since what matters is that the user sees
    // this box once, whatever else was logged.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "fejl: Alvorlig fejl: Kan ikke læse strukturversion af ejendomsdatabasen"),
              1);
    // The stop file is read only after the menu has been told of the change; before that it may
    // not have been written yet.
    ASSERT_TRUE(menu.WaitForState(KVST_CHANGE, 10000)) << "handed back to the menu";
    const TIniFile stop(base.StopFile());
    // "0" reports the failure and goes with the text below; the test of the norm upgrade expects
    // "1" here.
    EXPECT_EQ(stop.ReadString("STOP", "resultat", ""), "0");
    EXPECT_EQ(stop.ReadString("STOP", "resultattekst", ""),
              "Alvorlig fejl: Kan ikke læse strukturversion af ejendomsdatabasen");
    EXPECT_EQ(stop.ReadString("STOP", "modulvalg", ""), "menu") << "the menu shows itself, no restart";
    EXPECT_FALSE(form->isEnabled()) << "nothing in the window reaches for the databases";
    EXPECT_EQ(form->ExitCode(), FailedStartExitCode);
    // The work copy and the store are settled when the program closes, so both can be judged only
    // after this.
    app.reset();
    EXPECT_FALSE(fs::exists(work)) << "the work copy is not taken for newer data at the next start";
    EXPECT_FALSE(fs::exists(base.Store())) << "nothing was copied back";
}

TEST_F(EvMainFormTest, WithoutARegisteredUpgradeTheDatabaseManagersScriptsRaiseTheProperty) {
    // The real script runs here and adds its columns, so they must be absent first; marking the
    // template 8 alone would make the script fail, as the next test shows.
    TemplateAtVersion8();
    recordUpgrades = false;
    Start();
    ShowAndWait();
    EXPECT_EQ(form->dmEvMain()->PropertyVersion, 9);
    TDAOQuery q;
    q.SetDatabase(&form->dmEvMain()->dbEvEjendom);
    // The version in memory was checked above; this reads the mark in the database, which is what
    // a later start goes by.
    q.SetSQL("SELECT f_div_vaerdi FROM tbl_diverse WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    q.Open();
    EXPECT_EQ(q.FieldByName("f_div_vaerdi").AsString(), "9");
}

// The template marked 8 already holds the last step's columns: that step fails, the database
// keeps version 8 and the user reads which step stopped it, once.
TEST_F(EvMainFormTest, AFailedUpgradeKeepsTheVersionAndNamesTheStep) {
    EvBaseFolder::Exec(
        Template(), "UPDATE tbl_diverse SET f_div_vaerdi = '8' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    recordUpgrades = false;
    Start();
    form->RunStartWork();
    EXPECT_EQ(form->dmEvMain()->PropertyVersion, 8);
    ASSERT_EQ(log.size(), 1u);
    // rfind with position 0 tests for a prefix only. What follows the step's name is the reason
    // for the failure, whose wording this test leaves open.
    EXPECT_EQ(log[0].rfind("fejl: Konverteringen af ejendomsdatabasen stoppede ved ResEjd13: ", 0), 0u) << log[0];
    TDAOQuery q;
    q.SetDatabase(&form->dmEvMain()->dbEvEjendom);
    q.SetSQL("SELECT f_div_vaerdi FROM tbl_diverse WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    q.Open();
    EXPECT_EQ(q.FieldByName("f_div_vaerdi").AsString(), "8");
}

TEST_F(EvMainFormTest, ACloseRequestWaitsForTheStartWork) {
    TemplateAtVersion8();
    // Starts as true, so the test also fails if the factory is never called and no close was ever
    // asked for.
    bool closeDuringWork = true;
    recordUpgrades = false;
    Start();
    // The upgrade runs; a close asked meanwhile is refused and kept for afterwards.
    form->dmEvMain()->UpgradeProgressFactory = [this, &closeDuringWork](const std::string&) {
        closeDuringWork = form->CanCloseForm();
        return std::unique_ptr<TUpgradeProgress>();
    };
    form->RunStartWork();
    EXPECT_FALSE(closeDuringWork);
    EXPECT_EQ(form->dmEvMain()->PropertyVersion, 9);
}

TEST_F(EvMainFormTest, AltF1StartsTheConfiguredCalculatorOnItsOwn) {
    // The calculator runs as a process of its own and gives no answer back, so the script leaves a
    // file as proof that it ran.
    const fs::path done = base.Root() / "regnet";
    const fs::path script = base.Root() / "regnemaskine.sh";
    std::ofstream(script) << "#!/bin/sh\ntouch '" << done.string() << "'\n";
    // Without execute permission the script could not be started as a program.
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(base.ModuleDir() / "evledger.ini", std::ios::binary)
        << "[Programmer]\r\nlommeregner=" << script.string() << "\r\n";
    Start();
    ASSERT_TRUE(form->Action("actMainHovedmenuLommeregner")->isEnabled());
    form->Perform(KV_MAINKEY, VK_F1, KvShiftAlt);
    QElapsedTimer t;
    t.start();
    // The command returns without waiting for the calculator, so the file may turn up later; the
    // loop ends when it does, or after 20 seconds.
    while (!fs::exists(done) && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(fs::exists(done));
}

TEST_F(EvMainFormTest, TheTreeCommandsActOnTheRegisteredTreeFromItsPopupMenu) {
    Start();
    QMenu* popup = form->TreePopupMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName().toStdString(), "mnuTreeview");
    std::vector<std::string> captions;
    for (QAction* a : popup->actions()) {
        captions.push_back(a->text().toStdString());
        EXPECT_FALSE(a->isEnabled()) << "no tree registered";
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"&Sammenfold linie", "Sa&mmenfold alle linier",
                                                  "&Udfold linie", "U&dfold alle linier"}));
    // The tree is a local that dies before the form, so it is unregistered at the end of the test;
    // the form would otherwise keep a pointer to it.
    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, QStringList{"Næringsstoffer"});
    new QTreeWidgetItem(top, QStringList{"N"});
    form->RegisterTree(&tree);
    EXPECT_TRUE(form->Action("actMainVisUdfoldAlleLinier")->isEnabled());
    form->Action("actMainVisUdfoldAlleLinier")->Click();
    EXPECT_TRUE(top->isExpanded());
    // The one-line commands act on the current item, so one must be chosen first. The command for
    // all lines above needed none.
    tree.setCurrentItem(top);
    form->Action("actMainVisSamfoldEnLinie")->Click();
    EXPECT_FALSE(top->isExpanded());
    form->RegisterTree(nullptr);
    EXPECT_FALSE(form->Action("actMainVisUdfoldEnLinie")->isEnabled());
}

TEST_F(EvMainFormTest, AboutBoxHelpAndHarvestYear) {
    TfrmEvAboutbox about(nullptr, 9, 0);
    EXPECT_EQ(about.PropertyVersionText().toStdString(), "Strukturversion for ejendomsdata: 9");
    // Version 0 stands for not known and is shown as "Ukendt", while 9 above is shown as the
    // number.
    EXPECT_EQ(about.NormVersionText().toStdString(), "Strukturversion for normdata: Ukendt");
    // The two sides of the boundary: month 8 gives 2003 + 1 = 2004, month 7 stays in 2003.
    EXPECT_EQ(HarvestYearOf(EncodeDate(2003, 8, 1)), 2004);
    EXPECT_EQ(HarvestYearOf(EncodeDate(2003, 7, 1)), 2003);

    // The help page is found by folder and number, HELP/EVLEDGER/4242.html under the module
    // folder, so the file must exist there before help is asked for.
    fs::create_directories(base.ModuleDir() / "HELP" / "EVLEDGER");
    std::ofstream(base.ModuleDir() / "HELP" / "EVLEDGER" / "4242.html") << "<p>Siden</p>";
    Start();
    FakePage page;
    // With a grid page active, command 0 leads to that page's own help context, here 4242.
    form->SetActiveDetailForm(&page);
    form->ShowHelp(0);
    ASSERT_TRUE(HelpWindow());
    EXPECT_EQ(HelpWindow()->Page(), base.ModuleDir() / "HELP" / "EVLEDGER" / "4242.html");
    form->SetActiveDetailForm(nullptr);
}

TEST_F(EvMainFormTest, AfslutHandsBackWithASealedStopFileAndTheStoreKeepsThePeriod) {
    Start();
    ShowAndWait();
    form->Perform(KV_MAINKEY, VK_F4, KvShiftAlt);
    ASSERT_TRUE(fs::exists(base.StopFile())) << ::testing::PrintToString(log);
    // The seal is a checksum over the file's content, so this shows the file was finished, not
    // just begun.
    EXPECT_TRUE(IniSealOk(base.StopFile().string()));
    EXPECT_EQ(TIniFile(base.StopFile()).ReadString("STOP", "aktion", ""), "afslut");
    app.reset();
    // The store is read after the program has closed, since the work goes back to it then. The one
    // period is the one the start made for the new member.
    EXPECT_EQ(EvBaseFolder::Scalar(base.Store(), "SELECT count(*) FROM tbl_periode"), "1");
}

// The menu was killed, and another one may have started since: Afslut ends the program by
// itself, and its work goes back to the property.
TEST_F(EvMainFormTest, AfslutWithoutItsMenuEndsTheProgramWhateverMenuRuns) {
    for (const bool anotherMenu : {false, true}) {
        SCOPED_TRACE(anotherMenu ? "another menu runs" : "no menu runs");
        const kvtest::PendingExitReset pendingExit; // the program's end outside its own loop
        // Its window id differs from the fixture's menu and between the two rounds, so a message
        // to a menu that has gone cannot reach another by chance.
        kvtest::TestMenu own{kvtest::TestMenu::Options{}, "Korvane - MENU",
                             ipc::WindowId(::getpid()) + (anotherMenu ? 2000000 : 2500000)};
        startMenu = own.Id();
        Start();
        ASSERT_NO_FATAL_FAILURE(ShowAndWait());
        std::optional<kvtest::TestMenu> other;
        own.Close();
        // The fixture's menu has to go as well, or it would still be a running menu in the round
        // that wants none.
        menu.Close();
        if (anotherMenu)
            other.emplace(kvtest::TestMenu::Options{}, "Korvane - MENU", ipc::WindowId(::getpid()) + 3000000);
        // The other menu was made only after the start, so the program's start file does not name
        // it; the close must go by the menu it was started from, not by whichever one is running.
        form->Perform(KV_MAINKEY, VK_F4, KvShiftAlt);
        EXPECT_FALSE(form->isEnabled()) << "the program is ending";
        EXPECT_TRUE(kvtest::ExitPending());
        if (other) {
            // A wait that is expected to run out: 300 ms give a wrongly sent message time to
            // arrive.
            EXPECT_FALSE(other->WaitForState(KVST_CHANGE, 300))
                << "nothing handed to a menu that does not know it";
        }
        app.reset();
        // Both rounds use the same base folder, so a count of 1 in the second round also shows
        // that no further period was added.
        EXPECT_EQ(EvBaseFolder::Scalar(base.Store(), "SELECT count(*) FROM tbl_periode"), "1");
    }
}

// A norm database raised to the current version restarts the program through the menu once the
// start work is over, the property database raised first; nothing says "afslut", which would end
// the menu too.
TEST_F(EvMainFormTest, ANormUpgradeRestartsThroughTheMenuAfterTheStartWork) {
    // Both databases are set one version back, 12 of 13 and 8 of 9, so the restart asked for by
    // the norm upgrade has the property upgrade still ahead of it.
    EvBaseFolder::Exec(
        base.NormDb(),
        "UPDATE tbl_norm_diverse SET f_div_vaerdi = '12' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    EvBaseFolder::Exec(
        Template(), "UPDATE tbl_diverse SET f_div_vaerdi = '8' WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    Start();
    ASSERT_NO_FATAL_FAILURE(ShowAndWait());
    ASSERT_TRUE(menu.WaitForState(KVST_CHANGE, 10000)) << ::testing::PrintToString(log);
    // Only the first two lines matter, and their order: norms, then property. The min keeps the
    // range inside a shorter log, so a missing upgrade fails the comparison instead of reading
    // past the end.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + std::min<std::size_t>(log.size(), 2)),
              (std::vector<std::string>{"opgradering normer 12 13", "opgradering ejendom 8 9"}));
    const TIniFile stop(base.StopFile());
    // "lukned" ends only this program, and with modulvalg naming it the menu starts it again.
    EXPECT_EQ(stop.ReadString("STOP", "aktion", ""), "lukned");
    EXPECT_EQ(stop.ReadString("STOP", "modulvalg", ""), "evledger") << "the menu starts it again";
    EXPECT_EQ(stop.ReadString("STOP", "resultat", ""), "1");
}

TEST_F(EvMainFormTest, GenstartHandsBackToItselfWithLukned) {
    Start();
    ShowAndWait();
    form->Action("actRestartApplication")->Click();
    ASSERT_TRUE(fs::exists(base.StopFile())) << ::testing::PrintToString(log);
    const TIniFile stop(base.StopFile());
    EXPECT_EQ(stop.ReadString("STOP", "aktion", ""), "lukned");
    EXPECT_NE(stop.ReadString("STOP", "modulvalg", "").find("evledger"), std::string::npos)
        << stop.ReadString("STOP", "modulvalg", "");
}

TEST_F(EvMainFormTest, APagesMenuMergesBetweenTheMainMenusGroups) {
    Start();
    TKvMainMenu pageMenu;
    // The groups 5, 10 and 15 fall between the main menu's 1 and 20, which is what decides where
    // the titles go. The first pair is written out in full to give the list its element type.
    for (const auto& [caption, group] : {std::pair{"&Rediger", 5}, {"&Vis", 10}, {"&Funktioner", 15}}) {
        auto* item = new TKvMenuItem(QString::fromUtf8(caption), &pageMenu);
        item->SetGroupIndex(group);
        item->setMenu(new QMenu(&pageMenu));
        pageMenu.addAction(item);
    }
    form->MainMenu()->Merge(&pageMenu);
    std::vector<std::string> shown;
    for (QAction* a : form->MainMenu()->actions()) {
        // Hidden titles are left out, so the list is what the user sees: one title for each group
        // number, in rising order.
        if (a->isVisible()) {
            shown.push_back(a->text().remove('&').toStdString() + " " + std::to_string(MenuGroupIndex(a)));
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Hovedmenu 1", "Rediger 5", "Vis 10", "Funktioner 15",
                                               "Opsætning 20", "Hjælp 25"}));
    // The page's menu is a local and dies before the form, so its titles must leave the main menu
    // first.
    form->MainMenu()->Unmerge(&pageMenu);
}

TEST_F(EvMainFormTest, OkInThePeriodDialogMakesTheChosenRowCurrentAndRelinks) {
    // The rows are written newest first and without links, so 2004 gets id 1 and 2003 gets id 2.
    // Neither the order of the ids nor an existing link can then give the expected result.
    EvBaseFolder::Exec(Template(),
                       "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut,"
                       " f_per_forrige_sammenh_periode, f_per_ny) VALUES"
                       " (1, '2004-01-01 00:00:00', '2004-12-31 00:00:00', 0, 1),"
                       " (1, '2003-01-01 00:00:00', '2003-12-31 00:00:00', 0, 1)");
    Start();
    EXPECT_EQ(form->Session.CurrentPeriodId, 1);
    {
        TfrmPeriodeBasis dialog(*form, *form->dmGrundoplysninger());
        dialog.show();
        QCoreApplication::processEvents();
        // The list shows the latest end first, so data number 2 is the year 2003. That its id is
        // also 2 is a coincidence of the rows above.
        dialog.Page()->grdChildDetail()->GotoRecord(2);
        ASSERT_EQ(dialog.Page()->grdChildDetail()->CurrentDataNo(), 2);
        dialog.btnOKClick();
        EXPECT_EQ(dialog.ModalResult(), 1);
    }
    EXPECT_EQ(form->Session.CurrentPeriodId, 2);
    EXPECT_EQ(form->Session.CurrentPeriodStart, EncodeDate(2003, 1, 1));
    EXPECT_EQ(BoxText(), "01.01.2003 - 31.12.2003");
    // 2004 now follows 2003.
    TDAOQuery q;
    q.SetDatabase(&form->dmEvMain()->dbEvEjendom);
    q.SetSQL("SELECT f_per_forrige_sammenh_periode FROM tbl_periode WHERE f_per_id = 1");
    q.Open();
    // 2003 ends on 31.12.2003, the day before 2004 starts, so OK links period 1 to period 2 as its
    // predecessor, although only the current period was chosen.
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

TEST_F(EvMainFormTest, ANewPeriodTypedIntoThePeriodDialogsEmptyLineIsMadeByOk) {
    EvBaseFolder::Exec(Template(),
                       "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut,"
                       " f_per_forrige_sammenh_periode, f_per_ny) VALUES"
                       " (1, '2004-01-01 00:00:00', '2004-12-31 00:00:00', 0, 1)");
    Start();
    TfrmPeriodeBasis dialog(*form, *form->dmGrundoplysninger());
    dialog.resize(320, 300);
    dialog.show();
    kvtest::GridUser user(*dialog.Page()->grdChildDetail());
    // The dates typed into the empty line's two cells, as a user types them.
    ASSERT_TRUE(user.Click(0, 1));
    ASSERT_NE(user.Editor(), nullptr);
    // Digits only, as the date editor puts in the separators itself; the end date is checked for
    // this below, where 31122005 reads 31-12-2005.
    user.Type("01012005");
    // On to the end date's cell of the same line with Tab, and typed at once.
    user.Press(Qt::Key_Tab);
    ASSERT_EQ(dialog.Page()->grdChildDetail()->CurrentIdxNo(), 2);
    ASSERT_NE(user.Editor(), nullptr);
    user.Type("31122005");
    EXPECT_EQ(user.EditorText().toStdString(), "31-12-2005");
    // OK is pressed while the end date is still in its editor, so it has to take over the typed
    // text and post the new line before it can make the period current.
    dialog.btnOKClick();
    EXPECT_EQ(dialog.ModalResult(), 1) << (log.empty() ? std::string() : log.back());
    // The row is looked for in the work copy, because the store is not written until the program
    // closes.
    EXPECT_EQ(EvBaseFolder::Scalar(base.WorkCopy(),
                                   "SELECT count(*) FROM tbl_periode WHERE f_per_periode_start"
                                   " = '2005-01-01 00:00:00' AND f_per_periode_slut ="
                                   " '2005-12-31 00:00:00'"),
              "1");
    EXPECT_EQ(form->Session.CurrentPeriodStart, EncodeDate(2005, 1, 1));
    EXPECT_EQ(BoxText(), "01.01.2005 - 31.12.2005");
}

TEST_F(EvMainFormTest, TheListPagesSletDeletesAnotherPeriodButNotTheCurrent) {
    EvBaseFolder::Exec(Template(),
                       "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut,"
                       " f_per_forrige_sammenh_periode, f_per_ny) VALUES"
                       " (1, '2003-01-01 00:00:00', '2003-12-31 00:00:00', 0, 1),"
                       " (1, '2004-01-01 00:00:00', '2004-12-31 00:00:00', 1, 1)");
    Start();
    ASSERT_EQ(form->Session.CurrentPeriodId, 2);
    TfrmPeriodeBasis dialog(*form, *form->dmGrundoplysninger());
    dialog.show();
    QCoreApplication::processEvents();
    TKvPopupMenu* popup = dialog.Page()->grdChildDetail()->PopupMenu();
    ASSERT_TRUE(popup);
    // The command is taken by its place, first in the popup menu, and its shortcut is checked so
    // that another command put before it is noticed.
    auto* slet = qobject_cast<TKvMenuItem*>(popup->actions().value(0));
    ASSERT_TRUE(slet);
    EXPECT_EQ(slet->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    // Data numbers follow the list's query, latest end first: 1 is 2004, the current period.
    dialog.Page()->grdChildDetail()->GotoRecord(1);
    ASSERT_EQ(dialog.Page()->grdChildDetail()->CurrentDataNo(), 1);
    slet->OnClick(slet);
    // The refusal is seen in the log alone; the row must still be there, which the final query
    // confirms.
    EXPECT_EQ(log.back(), "fejl: Aktuelle periode kan ikke slettes.");
    dialog.Page()->grdChildDetail()->GotoRecord(2);
    slet->OnClick(slet);
    EXPECT_EQ(dialog.Page()->RowRecordCount(), 1);
    // Each remaining row as id:predecessor. Period 2 was linked to period 1, so "2:0" shows both
    // that period 1 is gone and that the link to it was cleared.
    EXPECT_EQ(EvBaseFolder::Scalar(base.WorkCopy(), "SELECT group_concat(f_per_id || ':' || "
                                                    "f_per_forrige_sammenh_periode) FROM tbl_periode"),
              "2:0");
}

// Writes a window to the render folder for a person to look at, and runs the layout check on it.
void Render(QWidget& w, const std::string& name) {
    // Layout and painting post further events, so a few rounds are run before the picture is
    // taken.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
    kvtest::SaveCheckedPicture(&w, KV_EV_RENDER_DIR, name, {}, 4);
}

TEST_F(EvMainFormTest, RenderTheMainFormAndThePeriodDialog) {
    // The pictures depend on the font size, so nothing is rendered when the resolution could not
    // be set.
    ASSERT_TRUE(fontDpiPinned);
    EvBaseFolder::Exec(Template(),
                       "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut,"
                       " f_per_forrige_sammenh_periode, f_per_ny) VALUES"
                       " (1, '2003-01-01 00:00:00', '2003-12-31 00:00:00', 0, 1),"
                       " (1, '2004-01-01 00:00:00', '2004-12-31 00:00:00', 1, 1)");
    // The program is made before it knows the user's scaling: it takes it from the user's
    // record, as the menu hands it over, when it starts.
    for (const int percent : {100, 125}) kvtest::AtScale(100, [&] {
        Start({{"BRUGER", "skalering", std::to_string(percent)}});
        ShowAndWait();
        ASSERT_EQ(ScalePercent(), percent);
        // The size an adviser's laptop gives it (the offscreen screen would maximise it smaller).
        form->showNormal();
        form->resize(1024, 768);
        Render(*form, kvtest::PictureAtScale("evledger_main.png", percent));
        // The window must still have the size asked for: contents whose minimum size is larger,
        // most likely at 125 percent, would have forced it to grow.
        EXPECT_EQ(form->size(), QSize(1024, 768));
        {
            TfrmPeriodeBasis dialog(*form, *form->dmGrundoplysninger());
            dialog.show();
            EXPECT_EQ(dialog.Page()->RowRecordCount(), 2);
            Render(dialog, kvtest::PictureAtScale("evledger_periode.png", percent));
        }
        // The next scaling starts the program anew.
        app.reset();
        ResetSuiteConfig();
        ResetProgramSwitches();
    });
}

} // namespace
} // namespace kv
