#include "framework/mainform/kv_main_form.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fstream>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/virtual_keys.h"
#include "framework/forms/framework_message_boxes.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/current_records.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/mainform_test_support.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "framework/testing/when_shown.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/win_path.h"

using namespace kv;

namespace {

// These tests see a 1024 by 768 screen; set before the application is made.
const bool screenPinned = [] {
    // The last argument overwrites a platform already set in the environment. setenv returns 0 on
    // success, so screenPinned is true only when the setting took hold; SetUp refuses to run a
    // test otherwise.
    return ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" KV_MAINFORM_SCREEN_CONFIG, 1) == 0;
}();

// Thrown by the fatal-exit hooks where the process would end, carrying the box's text and the exit
// code. It does not derive from std::exception, so a handler for that type lets it through to the
// test.
struct Ended {
    std::string text;
    int code;
};

// A module main form with a module menu, 13 banner pages and a backup that fails on demand.
class TestModuleForm : public TKvMainForm {
public:
    // The menu and the banner pages are attached here because both have to be in place before
    // Start and before the form is first shown.
    TestModuleForm() {
        setObjectName("TestModuleForm");
        auto* menu = new TKvMainMenu(this);
        menu->addMenu(QStringLiteral("&Moduler"));
        SetMenu(menu);
        // The form is the parent and deletes the tabs in its QWidget base destructor. The pages
        // object is a member and goes before that, so it never outlives the tabs it works on.
        tabs = new QTabWidget(this);
        // Thirteen pages have the indices 0 to 12, so the last one has a two-digit number, which
        // the start file's k10, k11 and k12 entries need.
        for (int i = 0; i < 13; ++i)
            tabs->addTab(new QWidget, QString::number(i));
        pages = std::make_unique<TTabBannerPages>(tabs);
        SetBannerPages(pages.get());
    }
    // The menu sees this number in the call that asks for leave to start: 10 arrives there as the
    // byte 0x0A.
    int ModuleNumber() override { return 10; }
    bool UseSetupDatabase() override { return useSetup; }
    // Reads the flag at the moment of the call, so a test can let backups fail and then succeed on
    // the same form.
    bool IntervalBackup() override { return backupSucceeds; }

    QTabWidget* tabs;
    std::unique_ptr<TTabBannerPages> pages;
    bool backupSucceeds = false;
    bool useSetup = false;
};

class MainFormTest : public kvtest::ModuleWorldTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(screenPinned);
        ModuleWorldTest::SetUp();
        // The normal backup interval in milliseconds, which the backup test expects back after a
        // success.
        WriteConfigIni("backupinterval=120000\r\n");
        menu_ = std::make_unique<kvtest::TestMenu>(menuOptions_, "Korvane - MENU", MenuId);
        FrameworkHooks().beep = [this] { ++beeps_; };
        // The hook gets an exception_ptr, whose text can be read only by throwing it again and
        // catching it.
        FrameworkHooks().applicationException = [this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                exceptions_.push_back(x.what());
            }
        };
    }
    // The hooks set in SetUp capture this fixture, so they are reset before it is destroyed. The
    // start modifiers are static and would otherwise carry a held Shift over into the next test.
    void TearDown() override {
        menu_.reset();
        TKvBasisMainForm::SetStartModifiersForTest(std::nullopt);
        ResetFrameworkHooks();
        ModuleWorldTest::TearDown();
    }
    std::string StartFile() const { return (BaseFolder() / "evledger.STR").string(); }
    std::string StopFile() const { return (BaseFolder() / "evledger.STP").string(); }
    // Writes a start file that a module started with /menu accepts. The windowshandle entry names
    // the test menu's id, which is how the form finds its menu. Entries in extra come after the
    // standard ones.
    void WriteStart(std::vector<kvtest::StartFileEntry> extra = {}) {
        std::vector<kvtest::StartFileEntry> entries = {
            {"START", "windowshandle", std::to_string(MenuId)},
            {"BRUGER", "initialer", "ABC"},
            {"BRUGER", "defaultniveau", "E"},
            {"MEDLEM", "medlemnummer", "12345678"},
            {"MEDLEM", "navn", "Grønnegården"},
            {"MODULER", "evledger", "Evledger"},
        };
        entries.insert(entries.end(), extra.begin(), extra.end());
        // Removed first so that no key from an earlier round stays behind in the new file.
        std::filesystem::remove(StartFile());
        // The seal covers the content as written here. A test that edits the file afterwards must
        // call WriteIniSeal, unless it wants the start refused.
        kvtest::WriteSealedStartFile(StartFile(), entries);
    }
    // Start with a hook that turns the end of the process into an exception.
    std::optional<Ended> StartEnds(TestModuleForm& form) {
        // The hook lasts for this call only. A test that expects an end later, such as at the
        // first activation, needs a hook of its own.
        TFatalExitHook hook([](const std::string& text, int code) { throw Ended{text, code}; });
        try {
            form.Start();
        } catch (const Ended& e) {
            return e;
        }
        // Empty means that Start returned normally; the form is then ready for its first
        // activation, not yet started.
        return std::nullopt;
    }
    // Several rounds, because handling one event may post another that a single pass would leave
    // in the queue.
    void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Used both for the menu's window and in the start file; the two have to agree for the form's
    // messages to arrive.
    static constexpr ipc::WindowId MenuId = 4343;
    // Handed over when the menu is made. A test that changes an option therefore resets menu_
    // first and makes a new one with the same id.
    kvtest::TestMenu::Options menuOptions_;
    std::unique_ptr<kvtest::TestMenu> menu_;
    int beeps_ = 0;
    std::vector<std::string> exceptions_;
};

} // namespace

TEST_F(MainFormTest, TheStartChecksRunInOrderAndEachFailureEndsTheProcessWithAnError) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::vector<std::string> arguments;
        std::string fatal; // the fatal-exit box's text; empty: a failed start after a box
    };
    // The first case lacks the start file as well as CONFIG.INI, yet expects the installation
    // text: that shows which check comes first. The later cases repair one condition after another
    // until only the seal is wrong.
    const Case cases[] = {
        {"installation",
         [this] { std::filesystem::remove(BaseFolder() / "CONFIG.INI"); },
         {"/menu"},
         "evledger kan desværre ikke arbejde pga. fejl i installationen i forbindelse med terminalserveren"},
        {"start file", [] {}, {"/menu"}, "evledger kan desværre ikke arbejde da startfilen mangler"},
        {"no menu", [this] { WriteStart(); }, {}, "Fagmodulet evledger SKAL startes fra menuprogrammet"},
        {"seal",
         [this] {
             // The file is sealed correctly and then changed without a new seal, so its content no
             // longer matches the checksum.
             WriteStart();
             TIniFile(StartFile()).WriteString("BRUGER", "defaultniveau", "L");
         },
         {"/menu"},
         ""},
    };
    for (const Case& c : cases) {
        // Puts back the CONFIG.INI that the installation case removed.
        WriteConfigIni();
        std::filesystem::remove(StartFile());
        c.prepare();
        StartAs(c.arguments);
        errors_.clear();
        TestModuleForm form;
        const auto ended = StartEnds(form);
        ASSERT_TRUE(ended) << c.what;
        EXPECT_NE(ended->code, 0) << c.what;
        // In the seal case the reason was already shown in an error box, so the end itself comes
        // with an empty text and a non-zero code.
        EXPECT_EQ(ended->text, c.fatal) << c.what;
        EXPECT_FALSE(form.isVisible());
        if (c.fatal.empty()) {
            EXPECT_EQ(errors_, std::vector<std::string>{"Checksums fejl på startfilen"});
            // The menu hears of the failed start: state 1, then 3.
            EXPECT_TRUE(menu_->WaitForState(KVST_ISVISIBLE, 10000));
            EXPECT_TRUE(menu_->WaitForState(KVST_HASCLOSED, 10000));
        }
    }
}

TEST_F(MainFormTest, TheFirstActivationAsksTheMenuForLeaveToStart) {
    WriteStart();
    {
        TestModuleForm form;
        ASSERT_FALSE(StartEnds(form));
        // Start alone is not enough: the module counts as started once the menu has agreed at the
        // first activation.
        EXPECT_FALSE(form.Started());
        form.Perform(KV_FORMINITIALIZED, 0, 0);
        EXPECT_TRUE(form.Started());
        EXPECT_TRUE(menu_->WaitForState(KVST_ISVISIBLE, 10000));
        ASSERT_EQ(menu_->Calls().size(), 1u);
        // Two 32-bit little-endian numbers, 1 and 10, the second being ModuleNumber(). The length
        // 8 is given explicitly because the string would otherwise end at its first zero byte.
        EXPECT_EQ(menu_->Calls()[0].data, std::string("\x01\0\0\0\x0A\0\0\0", 8));
        // The ready message went to the start file's menu once the event loop ran.
        Settle();
        const auto ready =
            menu_->WaitForPosted([](const ipc::Message& m) { return m.msg == ipc::ReadyMessage; }, 10000);
        ASSERT_TRUE(ready);
        // The ready message carries this process's id and the id of the form's own link, by which
        // the menu can tell who reports.
        EXPECT_EQ(ready->wParam, ::getpid());
        EXPECT_EQ(ready->lParam, form.Link()->Id());
    }

    menu_.reset();
    // This menu answers the request for leave with 0, which the form must take as a refusal.
    menuOptions_.okTilStartReply = 0;
    menu_ = std::make_unique<kvtest::TestMenu>(menuOptions_, "Korvane - MENU", MenuId);
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    // The hook in StartEnds is gone by now, and the refusal comes only at the activation below.
    TFatalExitHook hook([](const std::string& text, int code) { throw Ended{text, code}; });
    try {
        form.Perform(KV_FORMINITIALIZED, 0, 0);
        FAIL() << "a refused start goes on";
    } catch (const Ended& e) {
        EXPECT_EQ(e.text, "Intet menu svar");
        EXPECT_NE(e.code, 0);
    }
    EXPECT_FALSE(form.Started());
}

TEST_F(MainFormTest, TheBannerPagesOpenOnTheMenusChoiceOrTheLastPageAndPagesCanBeDisabled) {
    struct Case {
        const char* menuvalg;
        const char* staContent; // nullptr: no file
        int expected;
    };
    // A number at the end of menuvalg wins over the file, so kontrol3 opens page 3 although the
    // file says 5. Without a number the file decides and gives 5; content that is not a number, or
    // no file at all, gives page 0.
    for (const Case c : {Case{"kontrol3", "5", 3}, Case{"kontrol", "5", 5}, Case{"kontrol", "x5", 0},
                         Case{"kontrol", nullptr, 0}}) {
        // Only k12 disables its page: its value has a capital D after the comma. Dcap has no such
        // part, the d in k10 is lower case, and kasse has no page number.
        WriteStart({{"START", "menuvalg", c.menuvalg},
                    {"FAGMENU_evledger", "k12", "Cap,D"},
                    {"FAGMENU_evledger", "k11", "Dcap"},
                    {"FAGMENU_evledger", "k10", "Cap,d"},
                    {"FAGMENU_evledger", "kasse", "Cap,D"}});
        TestModuleForm form;
        ASSERT_FALSE(StartEnds(form));
        const auto file = ResolvePath(form.BannerPageFile());
        // The round before left a 7 in this file through its own page change, which would spoil
        // the case without a file.
        std::filesystem::remove(file);
        if (c.staContent != nullptr) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << c.staContent;
        }
        form.show();
        Settle();
        EXPECT_EQ(form.tabs->currentIndex(), c.expected)
            << c.menuvalg << " " << (c.staContent ? c.staContent : "-");
        EXPECT_FALSE(form.tabs->isTabEnabled(12));
        EXPECT_TRUE(form.tabs->isTabEnabled(11));
        EXPECT_TRUE(form.tabs->isTabEnabled(10));

        // A page change is saved at once, not when the form closes, so the file can be read
        // straight after it.
        form.tabs->setCurrentIndex(7);
        std::string bytes;
        ASSERT_EQ(ReadWholeFile(file, bytes), 0);
        EXPECT_EQ(bytes, "7"); // digits, no line end
    }
}

TEST_F(MainFormTest, AWindowManagerCloseHandsBackWithAfslutAndTheMenusCloseEndsTheModule) {
    WriteStart();
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    form.Perform(KV_FORMINITIALIZED, 0, 0);
    // Closing from the window manager only asks the menu: the form writes a sealed stop file,
    // reports KVST_CHANGE and keeps running.
    form.SysClose();
    ASSERT_TRUE(menu_->WaitForState(KVST_CHANGE, 10000));
    EXPECT_TRUE(IniSealOk(StopFile()));
    EXPECT_EQ(TIniFile(StopFile()).ReadString("STOP", "aktion", ""), "afslut");
    EXPECT_TRUE(form.isEnabled()) << "the module goes on until the menu closes it";
    // This wait is meant to run out; it gives a wrongly sent closing state 200 ms to arrive.
    EXPECT_FALSE(menu_->WaitForState(KVST_HASCLOSED, 200));

    form.Perform(WM_CLOSE_MSG, 0, 0); // the menu's request 3
    EXPECT_TRUE(menu_->WaitForState(KVST_HASCLOSED, 10000));
    EXPECT_FALSE(form.isEnabled());
    EXPECT_EQ(form.ExitCode(), 0);
}

TEST_F(MainFormTest, ElevenBackupFailuresInARowWarnOnceAndRetryAfterThirtySeconds) {
    // In batch mode the warning box answers at once and writes its line to the batch log.
    StartAs({"/menu", "-C"});
    // Counts the warnings in the whole batch log, read anew at each call, so the result is the
    // total since the test began.
    auto warnings = [this] {
        std::string bytes;
        ReadWholeFile(root_ / "batch.log", bytes);
        std::size_t count = 0;
        for (auto at = bytes.find("Interval-backup"); at != std::string::npos;
             at = bytes.find("Interval-backup", at + 1))
            ++count;
        return count;
    };
    WriteStart();
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    EXPECT_EQ(form.tiBackup.interval(), 120000);
    // Failures 1 to 10 pass silently and the eleventh warns. The short retry interval of 30000 ms
    // applies from the first failure on.
    for (int i = 1; i <= 11; ++i) {
        form.tiBackupTimer();
        EXPECT_EQ(form.tiBackup.interval(), 30000);
        EXPECT_EQ(warnings(), i == 11 ? 1u : 0u) << i;
    }
    std::string log;
    ReadWholeFile(root_ / "batch.log", log);
    // The log is written in code page 1252, so the UTF-8 literal is converted before the search.
    EXPECT_NE(log.find(Utf8ToCp1252(
                  "Interval-backup kan ikke foretages, da databasen er låst. Luk venligst ejendommen, "
                  "så data kan blive gemt.")),
              std::string::npos)
        << log;
    // The warning sets the count back to 0, so the next failure counts as 1 again instead of
    // warning a second time.
    EXPECT_EQ(form.BackupFailures(), 0);
    form.tiBackupTimer();
    EXPECT_EQ(form.BackupFailures(), 1);
    // A single success clears the count and brings the configured interval back.
    form.backupSucceeds = true;
    form.tiBackupTimer();
    EXPECT_EQ(form.BackupFailures(), 0);
    EXPECT_EQ(form.tiBackup.interval(), 120000);
    EXPECT_EQ(warnings(), 1u);
}

TEST_F(MainFormTest, ShiftAtStartOpensASizeableWindowFiftyPixelsInsideTheScreen) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1024);
    WriteStart();
    {
        // Set before the form is made, since the size mode is decided during the start.
        TKvBasisMainForm::SetStartModifiersForTest(Qt::ShiftModifier);
        TestModuleForm form;
        ASSERT_FALSE(StartEnds(form));
        EXPECT_EQ(form.SizeMode(), TKvBasisMainForm::SizeShift);
        // At this position a window 800 wide would reach to 1400, past the screen. The form has to
        // move it so that its right edge lies at 974 and its bottom at 718, which puts the top
        // left corner at 174, 143.
        form.move(600, 400);
        form.show();
        Settle();
        EXPECT_FALSE(form.isMaximized());
        EXPECT_EQ(form.size(), QSize(800, 575));
        // QRect::right() is left + width - 1, hence the added 1; bottom() works the same way.
        EXPECT_EQ(form.geometry().right() + 1, 1024 - 50);
        EXPECT_EQ(form.geometry().bottom() + 1, 768 - 50);
    }

    TKvBasisMainForm::SetStartModifiersForTest(Qt::NoModifier);
    TestModuleForm plain;
    ASSERT_FALSE(StartEnds(plain));
    EXPECT_EQ(plain.SizeMode(), TKvBasisMainForm::SizeMaximized);
    EXPECT_TRUE((plain.windowState() & Qt::WindowMaximized) != 0);
}

TEST_F(MainFormTest, AnUnmergeThatDoesNotMatchTheTopOfTheStackIsReportedAndChangesNothing) {
    WriteStart();
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    TKvMainMenu a;
    TKvMainMenu b;
    TMenuMergeStruct mergeA{&a, "A"};
    TMenuMergeStruct mergeB{&b, "B"};
    // The wParam chooses the direction: 1 merges the menu, 0 takes it off again.
    form.Perform(KV_MERGEMENU, 1, ToParam(&mergeA));
    EXPECT_EQ(form.TopMergedMenu(), &a);
    // B was never merged and A is on top, so this must be reported through the exception hook and
    // leave the stack as it is.
    form.Perform(KV_MERGEMENU, 0, ToParam(&mergeB));
    ASSERT_EQ(exceptions_.size(), 1u);
    EXPECT_EQ(exceptions_[0], "merge / unmerge mismatch. Expected : A got : B");
    EXPECT_EQ(form.MergedMenuCount(), 1);
    EXPECT_EQ(form.TopMergedMenu(), &a);
    form.Perform(KV_MERGEMENU, 0, ToParam(&mergeA));
    EXPECT_EQ(form.MergedMenuCount(), 0);
    // Still the one exception from before: the matching unmerge reported nothing.
    EXPECT_EQ(exceptions_.size(), 1u);
}

TEST_F(MainFormTest, TheAdministrationGoesToTheMenuWithTheFormDisabledAndBeepsWithoutIt) {
    // The menu's dialog stays open a while: the form is looked at meanwhile.
    menu_.reset();
    // Keeps the request open for 300 ms, long enough for the zero timer below to fire while
    // Perform is still waiting.
    menuOptions_.popUpResultDelayMs = 300;
    menu_ = std::make_unique<kvtest::TestMenu>(menuOptions_, "Korvane - MENU", MenuId);
    WriteStart();
    {
        TestModuleForm form;
        ASSERT_FALSE(StartEnds(form));
        bool disabledMeanwhile = false;
        // Runs from the event loop that turns inside Perform, the one moment when the form can be
        // seen disabled.
        QTimer::singleShot(0, [&] { disabledMeanwhile = !form.isEnabled(); });
        EXPECT_EQ(form.Perform(KV_MENUSETUPMEMBER, 0, 0), 1);
        EXPECT_TRUE(disabledMeanwhile);
        EXPECT_TRUE(form.isEnabled());
        const auto calls = menu_->Calls();
        ASSERT_EQ(calls.size(), 1u);
        // Two little-endian numbers, 2 and 3, followed by the path of the response file as a
        // zero-terminated string. Reading from c_str() + 8 stops at that zero.
        EXPECT_EQ(calls[0].data.substr(0, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
        EXPECT_EQ(std::string(calls[0].data.c_str() + 8), (BaseFolder() / "evledger.RSP").string());
        EXPECT_EQ(beeps_, 0);
    }
    // With -C the module may start without /menu, which the start checks refuse otherwise. It then
    // has no menu to ask, so each of the three requests beeps and returns 0.
    StartAs({"-C"});
    TestModuleForm batch;
    ASSERT_FALSE(StartEnds(batch));
    for (const int msg : {int{KV_MENUSETUPUSER}, int{KV_MENUSETUPLEVEL}, int{KV_MENUSETUPMEMBER}})
        EXPECT_EQ(batch.Perform(msg, 0, 0), 0);
    EXPECT_EQ(beeps_, 3);
    EXPECT_EQ(menu_->Calls().size(), 1u);
}

TEST_F(MainFormTest, AMessageBoxKeepsItsAcceleratorsWhileTheMainFormExists) {
    InstallFrameworkMessageBoxes();
    // Set after the boxes are installed, so error texts still end up in errors_ while questions
    // open a real box.
    MessageHooks().error = [this](const std::string& text) { errors_.push_back(text); };
    WriteStart();
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    form.show();
    Settle();
    struct Case {
        Qt::Key key;
        int expected;
    };
    // J and N are the accelerators of the Danish answers Ja and Nej.
    for (const Case c : {Case{Qt::Key_J, mrYes}, Case{Qt::Key_N, mrNo}}) {
        // Arranged before KvQuestion is called, because that call does not return until the box
        // has been answered.
        kvtest::WhenShown("TKvMessageBox", [&](QWidget* box) {
            // The key goes to the focused control inside the box, as a user's would, or to the box
            // itself when focus lies elsewhere.
            QWidget* target =
                QApplication::focusWidget() != nullptr && box->isAncestorOf(QApplication::focusWidget())
                    ? QApplication::focusWidget()
                    : box;
            QTest::keyClick(target, c.key, Qt::AltModifier);
        });
        EXPECT_EQ(KvQuestion("Skal posten slettes?"), c.expected);
    }
}

TEST_F(MainFormTest, KeysNoControlHandledAreRoutedByTheMainForm) {
    WriteStart();
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    QMenu* file = form.Menu()->addMenu(QStringLiteral("&Filer"));
    int ran = 0;
    auto* item = new TKvMenuItem(QStringLiteral("Gem"), file);
    item->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_G));
    item->OnClick = [&](QObject*) { ++ran; };
    file->addAction(item);
    form.show();
    Settle();

    // A menu item's shortcut with exactly its shift state.
    EXPECT_EQ(form.Perform(KV_MAINKEY, 'G', KvShiftCtrl), 1);
    Settle();
    EXPECT_EQ(ran, 1);
    // One shift state too many: Ctrl+Shift+G is not Ctrl+G, so the key is left unhandled and 0
    // comes back.
    EXPECT_EQ(form.Perform(KV_MAINKEY, 'G', KvShiftCtrl | KvShiftShift), 0);
    Settle();
    EXPECT_EQ(ran, 1);

    // A disabled main form swallows every key.
    form.setEnabled(false);
    // The answer is 1 although the item does not run: the key counts as handled, so nobody else
    // acts on it.
    EXPECT_EQ(form.Perform(KV_MAINKEY, 'G', KvShiftCtrl), 1);
    Settle();
    EXPECT_EQ(ran, 1);
    form.setEnabled(true);

    // Alt+F4 on the main form closes the module: under the menu it ends with state 3.
    form.activateWindow();
    form.setFocus();
    Settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The form cannot end in order between its showing and its first activation, so the activation
    // comes before Alt+F4.
    form.Perform(KV_FORMINITIALIZED, 0, 0);
    EXPECT_EQ(form.Perform(KV_MAINKEY, VK_F4, KvShiftAlt), 1);
    EXPECT_TRUE(menu_->WaitForState(KVST_HASCLOSED, 10000));
}

TEST_F(MainFormTest, InHelpContextModeHelpPutsTheContextOnTheClipboard) {
    StartAs({"/menu", "-H"});
    WriteStart();
    {
        TestModuleForm form;
        ASSERT_FALSE(StartEnds(form));
        QApplication::clipboard()->clear();
        ShowHelpContext(4711);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("4711"));
        EXPECT_EQ(HelpWindow(), nullptr);
    }
    // The handler goes away with the form, which is why the form lives in a scope of its own.
    EXPECT_FALSE(HelpContextHandler());
}

TEST_F(MainFormTest, AModuleThatUsesTheSetupDatabaseStartsOnlyWhenItsCheckIsInstalledAndAgrees) {
    WriteStart();
    // Round 0 has no check installed, round 1 one that agrees and round 2 one that throws. The
    // order matters: the check is static and stays installed from one round to the next.
    for (const int round : {0, 1, 2}) {
        if (round == 1)
            TKvMainForm::SetSetupDatabaseCheck([](TKvMainForm&) { return true; });
        if (round == 2)
            TKvMainForm::SetSetupDatabaseCheck(
                [](TKvMainForm&) -> bool { throw std::runtime_error("skadet"); });
        errors_.clear();
        std::optional<Ended> ended;
        {
            TestModuleForm form;
            form.useSetup = true;
            ended = StartEnds(form);
        }
        EXPECT_EQ(ended.has_value(), round != 1) << round;
        EXPECT_EQ(errors_.size(), round == 1 ? 0u : 1u) << round;
        // EXPECT_EQ does not stop the test, so this guards errors_[0] against an empty list.
        if (round == 2 && !errors_.empty()) {
            EXPECT_EQ(errors_[0], "evledger  kan desværre ikke arbejde da brugeropsætningsfilen er skadet.\n"
                                  "Prøv eventuelt at oprette en ny bruger og start fagmodulet igen");
        }
    }
    // Cleared because the static check would otherwise outlive this test.
    TKvMainForm::SetSetupDatabaseCheck(nullptr);
}

TEST_F(MainFormTest, TheMainFormAnswersFromTheStartFileAndReadsItAgainWhenShownAfterHiding) {
    WriteStart({{"START", "foerstegang", "0"}, {"OPTIONER", "option2", "resident æøå"}});
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    EXPECT_EQ(form.Perform(KV_ISRESTART, 0, 0), 1);
    EXPECT_EQ(GetMainFormText(2), "resident æøå");
    EXPECT_EQ(CurrentModuleKey(), "evledger");
    std::string caption;
    form.GetCaptionText(caption);
    EXPECT_EQ(caption, "Grønnegården - 12345678"); // member level
    // Compares addresses: the form hands out the current member record itself, not a copy.
    EXPECT_EQ(reinterpret_cast<TMEMedlem*>(form.Perform(KV_HOSTRECORD, 1, 0)), &CurrentMember());

    // While hidden, the menu changed the member; showing again reads the start file anew.
    form.Hubcall()->MenuMsg(MenuRequestHide);
    // Changing the name breaks the seal, so the file is sealed again before the form reads it at
    // the show request.
    TIniFile(StartFile()).WriteString("MEDLEM", "navn", "Nørregård");
    WriteIniSeal(StartFile());
    form.Hubcall()->MenuMsg(MenuRequestShow);
    form.GetCaptionText(caption);
    EXPECT_EQ(caption, "Nørregård - 12345678");

    // Back to the menu from page 2: the page's index is the menu choice handed back.
    form.show();
    Settle();
    form.tabs->setCurrentIndex(2);
    // Makes the module a started one before it is sent back to the menu.
    form.Perform(KV_FORMINITIALIZED, 0, 0);
    form.Perform(KV_RETURNTOMENU, 0, 0);
    ASSERT_TRUE(menu_->WaitForState(KVST_CHANGE, 10000));
    const TIniFile stop(StopFile());
    EXPECT_EQ(stop.ReadString("STOP", "modulvalg", ""), "evledger");
    EXPECT_EQ(stop.ReadString("STOP", "menuvalg", ""), "2");
    // A return to the menu hands back lukned, where a close from the window manager hands back
    // afslut.
    EXPECT_EQ(stop.ReadString("STOP", "aktion", ""), "lukned");
}

TEST_F(MainFormTest, ALibraryControlsHintShowsBelowItAfterThePauseAndGoesWithNil) {
    WriteStart();
    TestModuleForm form;
    ASSERT_FALSE(StartEnds(form));
    // A form started without Shift is maximized; a normal window gives the tabs a plain position
    // to measure the hint against.
    form.showNormal();
    form.tabs->setGeometry(10, 10, 300, 200);
    Settle();
    THintMouseMessageRecord record{form.tabs, "Vælg en side", 20, 20};
    form.Perform(KV_HINTMOUSE, 0, ToParam(&record));
    EXPECT_EQ(form.LibraryHints().CurrentState(), TLibraryHints::Waiting);
    QElapsedTimer timer;
    timer.start();
    // Waits for the state instead of a fixed time, so the test does not depend on the exact pause;
    // the 10 seconds only bound a failure.
    while (form.LibraryHints().CurrentState() != TLibraryHints::Shown && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(form.LibraryHints().CurrentState(), TLibraryHints::Shown);
    QLabel* hint = form.LibraryHints().Window();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Vælg en side"));
    // Left-aligned with the control and 6 pixels below its bottom edge: for tabs 200 high, that is
    // the point 0, 206 in their own coordinates.
    EXPECT_EQ(hint->pos(), form.tabs->mapToGlobal(QPoint(0, form.tabs->height() + 6)));

    // The same control again changes nothing; nil hides the hint.
    form.Perform(KV_HINTMOUSE, 0, ToParam(&record));
    EXPECT_EQ(form.LibraryHints().CurrentState(), TLibraryHints::Shown);
    // An lParam of 0 stands for no control; it hides the window and returns the state to Idle.
    form.Perform(KV_HINTMOUSE, 0, 0);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(form.LibraryHints().CurrentState(), TLibraryHints::Idle);

    // A hint without text is never shown.
    THintMouseMessageRecord empty{form.tabs, "", 20, 20};
    form.Perform(KV_HINTMOUSE, 0, ToParam(&empty));
    QTest::qWait(50);
    EXPECT_FALSE(hint->isVisible());
}
