/*
 * Checks a module's traffic with its menu, with both sides living in one process. The fixture
 * gives each test a TestMenu, a link window for the module and a recording main form. A typical
 * test writes a sealed start file, lets the hub read it, sets the main form and then hands back or
 * passes on a menu request. The outcome is read from the stop file on disk, the states the menu
 * received, the messages the form recorded and the user errors collected in errors_. The form must
 * be set before a hand-back, since a hub without one, and without a recorded failure, writes
 * nothing.
 */
#include "framework/mainform/a_hubcall_imp.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <fstream>
#include <thread>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/kv_exceptions.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/forms/menu_builder.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/mainform_test_support.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/message_link.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "platform/ini_file.h"

using namespace kv;

namespace {

// A main form that answers its close method and records what the interface object tells it.
class FakeMainForm : public TKvBasisForm {
public:
    // Records before it answers, so each message is counted whichever branch it takes. The close
    // and hidden messages end here and do not reach the real form's handling.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
        received.emplace_back(msg, wParam);
        if (msg == KV_CLOSEMETHOD)
            return closeMethod;
        if (msg == KV_MENUHIDDEN || msg == WM_CLOSE_MSG)
            return 0;
        return TKvBasisForm::Perform(msg, wParam, lParam);
    }
    int Count(int msg) const {
        int n = 0;
        for (const auto& r : received)
            n += r.first == msg ? 1 : 0;
        return n;
    }
    // What the form answers to KV_CLOSEMETHOD: 0 closes, 1 stays resident, anything else is
    // illegal to HandBack.
    int closeMethod = 0;
    std::vector<std::pair<int, KvParam>> received;
};

// Thrown by the fatal-exit hook to get back into the test, because FatalExit ends the process as
// soon as a hook returns.
struct FatalExitCalled {
    std::string text;
};

class HubcallTest : public kvtest::ModuleWorldTest {
protected:
    std::string StartFile() const { return (BaseFolder() / "evledger.STR").string(); }
    std::string StopFile() const { return (BaseFolder() / "evledger.STP").string(); }

    // Entries in extra follow the defaults and win over them for the same key: the stale-window
    // test replaces the live windowshandle with 999999 in this way.
    void WriteStart(std::vector<kvtest::StartFileEntry> extra = {}) {
        std::vector<kvtest::StartFileEntry> entries = {
            {"START", "windowshandle", std::to_string(menu_ ? menu_->Id() : 0)},
            {"START", "National_Language", "6"},
            {"START", "National_SubLanguage", "1"},
            {"START", "menuvalg", "kontrol3"},
            {"BRUGER", "initialer", "ABC"},
            {"BRUGER", "defaultniveau", "E"},
            {"MEDLEM", "medlemnummer", "12345678"},
            {"MEDLEM", "navn", "Søren Ærø"},
        };
        entries.insert(entries.end(), extra.begin(), extra.end());
        // Starts from an empty file, so a key from an earlier call, such as foerstegang, cannot
        // linger into the next start.
        std::filesystem::remove(StartFile());
        kvtest::WriteSealedStartFile(StartFile(), entries);
    }

    // Messages from the module's window reach the menu's thread; the module's own posted ones
    // need its event loop.
    void ProcessEvents() { QCoreApplication::processEvents(); }

    void SetUp() override {
        ModuleWorldTest::SetUp();
        menu_ = std::make_unique<kvtest::TestMenu>();
        // The set holds the message numbers the link accepts. KV_CLOSEMETHOD is left out, which
        // the last test depends on.
        linkWindow_ = std::make_unique<TKvMessageLink>(
            "kvmodul", nullptr, std::set<int>{KV_MENUMSG, KV_BASISMSG}, ModuleWindowId);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, the link before the menu it talks to.
        linkWindow_.reset();
        menu_.reset();
        ModuleWorldTest::TearDown();
    }

    TKvMessageLink& Link() { return *linkWindow_; }
    // The wParam of the newest KV_MENUHIDDEN: 1 for hidden, 0 for shown again. The -1 for none
    // received cannot be mistaken for either.
    KvParam LastHidden() const {
        for (auto it = form_.received.rbegin(); it != form_.received.rend(); ++it)
            if (it->first == KV_MENUHIDDEN)
                return it->second;
        return -1;
    }

    // The module's window beside the menu's in this one process.
    static constexpr ipc::WindowId ModuleWindowId = 4242;
    std::unique_ptr<kvtest::TestMenu> menu_;
    std::unique_ptr<TKvMessageLink> linkWindow_;
    FakeMainForm form_;
};

} // namespace

TEST_F(HubcallTest, TheStartFileIsReadAsTheMenuWroteIt) {
    WriteStart({{"START", "foerstegang", "0"}, {"START", "MinimumRamAvail", "64"}});
    TAHubcallImp hub("evledger", &Link());
    ASSERT_TRUE(hub.ReadCheckedStartFile());
    EXPECT_TRUE(hub.Restart());
    EXPECT_EQ(hub.PrimaryLanguage(), 6);
    EXPECT_EQ(hub.SubLanguage(), 1);
    EXPECT_EQ(hub.MinimumRamAvail(), 64);
    EXPECT_EQ(hub.MenuChoice(), "kontrol3");
    EXPECT_EQ(hub.StoredMenuWindow(), menu_->Id());
    EXPECT_STREQ(hub.User().initialer, "ABC");
    EXPECT_STREQ(hub.Member().navn, "S\xF8ren \xC6r\xF8"); // Windows-1252 in the record

    WriteStart(); // no foerstegang: a first start
    // The same hub reads a second time, so the true that Restart gave above has to be replaced by
    // the default and not merely left alone.
    ASSERT_TRUE(hub.ReadCheckedStartFile());
    EXPECT_FALSE(hub.Restart());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(HubcallTest, AStaleMenuWindowIsLookedUpByTheMenusCaption) {
    WriteStart({{"START", "windowshandle", "999999"}});
    TAHubcallImp hub("evledger", &Link());
    ASSERT_TRUE(hub.ReadCheckedStartFile());
    // No window has the id 999999, so the stored one becomes 0 and MenuWindow falls back to the
    // caption, which finds the fixture's menu.
    EXPECT_EQ(hub.StoredMenuWindow(), 0);
    EXPECT_EQ(hub.MenuWindow(), menu_->Id());
    hub.NotifyVisible();
    EXPECT_TRUE(menu_->WaitForState(KVST_ISVISIBLE, 10000));

    // A menu found by its caption is not the one that started the module: it is not handed back
    // to, as it would never close the module.
    hub.SetMainForm(&form_);
    EXPECT_FALSE(hub.ExitToMenu()) << "the module ends by itself";
    // A passing test sits out this whole wait, hence 300 ms here against the 10000 allowed where a
    // state is expected.
    EXPECT_FALSE(menu_->WaitForState(KVST_CHANGE, 300));

    // Without any menu no state goes out, but the stop file is still written.
    menu_.reset();
    EXPECT_EQ(hub.MenuWindow(), 0);
    hub.SetMainForm(&form_);
    EXPECT_FALSE(hub.ExitToMenu()) << "nobody to hand back to: the module ends by itself";
    EXPECT_TRUE(IniSealOk(StopFile()));
    EXPECT_EQ(TIniFile(StopFile()).ReadString("STOP", "aktion", ""), "afslut");
}

TEST_F(HubcallTest, AWrongSealFailsTheStartAlsoInBatchModeAndAStartWithoutTheMenuEndsTheProcess) {
    WriteStart();
    // Changing one value from E to L leaves the old checksum in place, so the seal no longer fits
    // the content.
    TIniFile(StartFile()).WriteString("BRUGER", "defaultniveau", "L"); // after the seal
    // Under either argument the check gets as far as the seal and reports through errors_, without
    // ending the process.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/menu"}, {"-C"}}) {
        StartAs(arguments);
        errors_.clear();
        TAHubcallImp hub("evledger", &Link());
        EXPECT_FALSE(hub.ReadCheckedStartFile()) << arguments[0];
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0], "Checksums fejl på startfilen");
        EXPECT_EQ(hub.User().defaultniveau[0], '\0'); // nothing was read
    }

    StartAs({});
    TFatalExitHook hook([](const std::string& text, int code) {
        EXPECT_NE(code, 0);
        throw FatalExitCalled{text};
    });
    // The start file still has its broken seal, yet the expected text is about the menu: a start
    // without the menu is turned away before the seal is reported.
    TAHubcallImp hub("evledger", &Link());
    try {
        hub.ReadCheckedStartFile();
        FAIL() << "no fatal exit";
    } catch (const FatalExitCalled& e) {
        EXPECT_EQ(e.text, "Fagmodulet evledger SKAL startes fra menuprogrammet");
    }
}

TEST_F(HubcallTest, HandingBackWritesASealedStopFileBeforeStateTwo) {
    WriteStart();
    {
        // Plants an older placement, to show below that a maximized hand-back leaves it alone.
        TIniFile old(StopFile());
        old.WriteString("STOP", "vindue", "1,2,3,4");
    }
    TAHubcallImp hub("evledger", &Link());
    ASSERT_TRUE(hub.ReadCheckedStartFile());
    hub.SetMainForm(&form_);
    form_.setGeometry(40, 30, 640, 480);
    form_.showMaximized();
    TPgmMenuItem item("Gødning");
    item.ModuleKey = "mark";
    item.ItemKey = "goedning,4";

    struct Case {
        int closeMethod;
        bool maximized;
        const char* aktion;
    };
    // The maximized case must run first: the second case overwrites vindue, after which the
    // planted 1,2,3,4 could no longer be checked.
    for (const Case c : {Case{0, true, "lukned"}, Case{1, false, "resident"}}) {
        form_.closeMethod = c.closeMethod;
        if (!c.maximized) {
            form_.showNormal();
            form_.setGeometry(40, 30, 640, 480);
        }
        // Makes sure the window really took the state, since the maximized and vindue checks below
        // rest on it.
        ASSERT_EQ(form_.isMaximized(), c.maximized);
        hub.HandBack(item);
        ASSERT_TRUE(menu_->WaitForState(KVST_CHANGE, 10000));
        const auto state = menu_->Posted().back();
        EXPECT_EQ(state.lParam, Link().Id());
        EXPECT_TRUE(IniSealOk(StopFile()));
        TIniFile stop(StopFile());
        // The order shows how the file is updated. vindue leads because it was there before the
        // hub wrote, and the other keys follow in the order WriteStopFile writes them. In the
        // second round vindue gets a new value but keeps its place.
        EXPECT_EQ(stop.ReadSection("STOP"),
                  (std::vector<std::string>{"vindue", "resultat", "resultattekst", "aktion", "modulvalg",
                                            "menuvalg", "maximized"}));
        EXPECT_EQ(stop.ReadString("STOP", "resultat", ""), "1");
        EXPECT_EQ(stop.ReadString("STOP", "resultattekst", ""), "OK");
        EXPECT_EQ(stop.ReadString("STOP", "aktion", ""), c.aktion);
        EXPECT_EQ(stop.ReadString("STOP", "modulvalg", ""), "mark");
        EXPECT_EQ(stop.ReadString("STOP", "menuvalg", ""), "goedning,4");
        EXPECT_EQ(stop.ReadString("STOP", "maximized", ""), c.maximized ? "1" : "0");
        if (c.maximized) {
            EXPECT_EQ(stop.ReadString("STOP", "vindue", ""), "1,2,3,4"); // the older line stays
        } else {
            // Compared with the actual frame and not with fixed numbers, as window borders may
            // widen it. Without borders, 40, 30, 640 and 480 would give 40,30,680,510.
            const QRect r = form_.frameGeometry();
            EXPECT_EQ(stop.ReadString("STOP", "vindue", ""),
                      std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
                          std::to_string(r.left() + r.width()) + "," + std::to_string(r.top() + r.height()));
        }
        EXPECT_EQ(stop.ReadString("MEDLEM", "navn", ""), "Søren Ærø");
        EXPECT_EQ(stop.ReadString("BRUGER", "initialer", ""), "ABC");
        // Checksum stands last because sealing follows the other writes.
        const auto sections = stop.ReadSections();
        EXPECT_EQ(sections, (std::vector<std::string>{"STOP", "MEDLEM", "BRUGER", "Checksum"}));
    }

    // Any other close method: nothing written, no state.
    std::filesystem::remove(StopFile());
    // Takes the default branch in HandBack, which raises before the file is touched. The file from
    // the rounds above was removed first, so its absence proves that nothing was written.
    form_.closeMethod = 2;
    const auto before = menu_->Posted().size();
    EXPECT_THROW(hub.HandBack(item), EKvFatalErr);
    EXPECT_FALSE(std::filesystem::exists(StopFile()));
    EXPECT_EQ(menu_->Posted().size(), before);
}

TEST_F(HubcallTest, ReturnToMenuHandsBackTheOwnKeyInLowerCase) {
    WriteStart();
    TAHubcallImp hub("EvLedger", &Link());
    // WriteStart makes evledger.STR, so the hub needs a copy under its own spelling. The key is
    // lowered for modulvalg but not in the stop file's name, which stays EvLedger.STP.
    std::filesystem::copy_file(StartFile(), BaseFolder() / "EvLedger.STR");
    ASSERT_TRUE(hub.ReadCheckedStartFile());
    hub.SetMainForm(&form_);
    hub.ReturnToMenu("Kontrol3");
    ASSERT_TRUE(menu_->WaitForState(KVST_CHANGE, 10000));
    TIniFile stop((BaseFolder() / "EvLedger.STP").string());
    EXPECT_EQ(stop.ReadString("STOP", "modulvalg", ""), "evledger");
    EXPECT_EQ(stop.ReadString("STOP", "menuvalg", ""), "kontrol3");
    EXPECT_EQ(stop.ReadString("STOP", "aktion", ""), "lukned");
}

TEST_F(HubcallTest, AStopFileThatCannotBeWrittenOrSealedIsReportedAndNoStateFollows) {
    WriteStart();
    TAHubcallImp hub("evledger", &Link());
    ASSERT_TRUE(hub.ReadCheckedStartFile());
    hub.SetMainForm(&form_);
    // Read-only: a write fails. Over 64 KiB: the seal fails.
    for (int round = 0; round < 2; ++round) {
        // Each round needs a fresh file: the read-only one from round 0 must not be what makes
        // round 1 fail.
        std::filesystem::remove(StopFile());
        if (round == 0) {
            std::ofstream(StopFile()) << "[STOP]\r\n";
            ::chmod(StopFile().c_str(), 0444);
        } else {
            // 70000 characters exceed the 65536 that can be sealed, so here the writing succeeds
            // and the sealing fails.
            std::ofstream(StopFile()) << "[GAMMELT]\r\nx=" << std::string(70000, 'x') << "\r\n";
        }
        errors_.clear();
        EXPECT_FALSE(hub.WriteStopFile("", "", "afslut"));
        // Exactly one error per round: a failed write returns before the seal is tried, so the
        // user is not told twice.
        ASSERT_EQ(errors_.size(), 1u) << round;
        EXPECT_NE(errors_[0].find("Stopfilen"), std::string::npos);
        // Meets the same failure again. As the starting menu is alive, the module would stay open
        // for another try, and no state may go out; the wait after the loop checks that for both
        // rounds.
        hub.ExitToMenu();
        ::chmod(StopFile().c_str(), 0644);
    }
    EXPECT_FALSE(menu_->WaitForState(KVST_CHANGE, 300));
}

TEST_F(HubcallTest, TheMenusRequestsHideShowAndCloseTheModule) {
    WriteStart();
    TAHubcallImp hub("evledger", &Link());
    ASSERT_TRUE(hub.ReadCheckedStartFile());
    hub.SetMainForm(&form_);
    form_.show();

    // No hide came before, so the form gets no KV_MENUHIDDEN although the menu still gets its
    // state.
    hub.MenuMsg(MenuRequestShow); // alone: state 1 only
    EXPECT_TRUE(menu_->WaitForState(KVST_ISVISIBLE, 10000));
    EXPECT_EQ(form_.Count(KV_MENUHIDDEN), 0);

    hub.MenuMsg(MenuRequestHide);
    EXPECT_FALSE(form_.isVisible());
    EXPECT_TRUE(hub.Hidden());
    ASSERT_EQ(form_.Count(KV_MENUHIDDEN), 1);
    EXPECT_EQ(LastHidden(), 1);

    hub.MenuMsg(MenuRequestShow);
    EXPECT_TRUE(menu_->WaitForState(KVST_ISVISIBLE, 10000));
    EXPECT_TRUE(form_.isVisible());
    // One message from the hide and one from this show make 2.
    EXPECT_EQ(form_.Count(KV_MENUHIDDEN), 2);
    EXPECT_EQ(LastHidden(), 0);
    EXPECT_FALSE(hub.Hidden());

    hub.MenuMsg(MenuRequestClose);
    EXPECT_EQ(form_.Count(WM_CLOSE_MSG), 0); // posted, not sent
    ProcessEvents();
    EXPECT_EQ(form_.Count(WM_CLOSE_MSG), 1);
    // A number that matches no request falls to the default branch and must leave the form alone,
    // so the close count stays at 1.
    hub.MenuMsg(7);
    ProcessEvents();
    EXPECT_EQ(form_.Count(WM_CLOSE_MSG), 1);
}

TEST_F(HubcallTest, RequestsSentByTheMenuReachTheMainFormThroughTheLink) {
    Link().SetTarget(&form_);
    // Set to 1 so that a KV_CLOSEMETHOD slipping through to the form would be answered 1 and fail
    // the reply check; the link's own refusal gives 0.
    form_.closeMethod = 1;
    // A sent request is answered by the form's Perform from the event loop; a number the link
    // does not accept is answered 0 and never reaches the form.
    for (const int msg : {int{KV_MENUMSG}, int{KV_CLOSEMETHOD}}) {
        // Written by the asking thread and polled by this one, hence atomic.
        std::atomic<bool> done = false;
        ipc::SendResult sent;
        // Send blocks until the reply comes, and the reply is made in this thread's event loop.
        // Asking from the same thread would leave nobody to answer, so the question gets a thread
        // of its own.
        std::thread asker([&] {
            sent = menu_->Send(Link().Id(), msg, 2, 0, 10000);
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        // The time limit keeps a lost reply from hanging the test; Send gives up after the same
        // 10000 ms, so the join below can finish.
        while (!done && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // sent is a plain variable filled by the other thread, so it may be read only after the
        // join.
        asker.join();
        ASSERT_TRUE(sent.Ok()) << msg;
        EXPECT_EQ(sent.reply, 0);
    }
    // Both requests were answered 0, so the form's own record is what tells the delivered one from
    // the refused one.
    EXPECT_EQ(form_.Count(KV_MENUMSG), 1);
    EXPECT_EQ(form_.Count(KV_CLOSEMETHOD), 0);
}
