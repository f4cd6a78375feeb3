// The protocol between the menu and a module, end to end: our stand-in menu seals a start file in
// a fresh base folder, starts the demonstration module and follows it through its states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "datalayer/general/crc32_seal.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/testmenu/test_menu.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/registry.h"
#include "testing/temp_folder.h"

namespace {

using namespace kv;
namespace fs = std::filesystem;

constexpr int Limit = 30000; // far more than a start needs on a loaded machine

// Gives each test its own home, registry, base and run folder under one temporary root. A test
// calls StartMenu first, then WriteStartFile, which needs the menu's id, and then StartModule,
// which needs the start file. The module is a real child process, so it sees the test's folders
// only through environment variables set before it starts.
class ModuleProtocolEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"home", "base", "run"})
            fs::create_directories(root_ / folder);
        SetEnv("HOME", (root_ / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
        SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
        SetEnv("KORVANE_BATCH_LOG", BatchLog().string());
        // Must come after KORVANE_REGISTRY_DIR is set, so that the value lands in the test's own
        // registry folder and not in the user's.
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", (root_ / "base").string() + "/"));
        std::ofstream(root_ / "base" / "CONFIG.INI") << "[SETUP]\r\nflerbruger=N\r\n";
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT can leave the module running. It is ended here,
        // before the menu it talks to and the folder it works in disappear.
        if (module_ && module_->Running()) {
            module_->Kill(SIGKILL);
            module_->WaitForExit(Limit);
        }
        menu_.reset();
        // Backwards, so that a variable set twice ends with its first value: if it was "a" and was
        // set to "b" and then "c", the saved values are "a" and "b", and "a" is written last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // No value means that the variable was not set, which TearDown restores with unsetenv; an
        // empty string is kept as a value of its own.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    fs::path BatchLog() const { return root_ / "batch.log"; }
    fs::path StartFile() const { return root_ / "base" / "evledger.STR"; }
    fs::path StopFile() const { return root_ / "base" / "evledger.STP"; }

    void StartMenu(kvtest::TestMenu::Options options = {}) {
        menu_ = std::make_unique<kvtest::TestMenu>(options);
    }

    // Requires a running menu, as windowshandle carries the id that the module reports back to.
    // Calling it again writes a newly sealed file, which the batch test relies on for its second
    // start.
    void WriteStartFile(const std::string& option1 = "") {
        std::vector<kvtest::StartFileEntry> entries = {
            {"START", "windowshandle", std::to_string(menu_->Id())},
            {"START", "foerstegang", "1"},
            {"START", "menuvalg", "evledger1"},
            {"BRUGER", "initialer", "ABC"},
            {"BRUGER", "defaultniveau", "E"},
            {"MEDLEM", "medlemnummer", "12345678"},
            {"MEDLEM", "navn", "Grønnegården"},
            {"MODULER", "evledger", "Evledger"},
            {"MODULER", "mark", "Mark"},
            {"FAGMENU_mark", "gødning", "Gødningsplan"},
            {"FAGMENU_evledger", "oversigt0", "Oversigt"},
            {"FAGMENU_evledger", "kontrol1", "Kontrol"},
        };
        // Without an option the section is left out, and the module stays open until the menu
        // closes it.
        if (!option1.empty())
            entries.push_back({"OPTIONER", "option1", option1});
        kvtest::WriteSealedStartFile(StartFile().string(), entries);
    }

    void StartModule(const std::vector<std::string>& args) {
        module_ = std::make_unique<ipc::ChildProcess>(KV_MODULE_PROGRAM, args);
    }

    // The module's "ready": its window, 0 when none came.
    ipc::WindowId WaitForReady() {
        // Compares the process id as well, so that a ready message from another process is not
        // taken for this module's.
        const auto ready = menu_->WaitForPosted(
            [this](const ipc::Message& m) {
                return m.msg == ipc::ReadyMessage && m.wParam == module_->Pid();
            },
            Limit);
        return ready ? static_cast<ipc::WindowId>(ready->lParam) : 0;
    }

    // Gives -1 when the module did not end within the limit, which also fails the test, and when
    // it ended in another way than by a normal exit, such as by a signal.
    int ExitCode() {
        const auto& status = module_->WaitForExit(Limit);
        EXPECT_TRUE(status.has_value()) << "the module did not end";
        return status && status->exited ? status->code : -1;
    }

    std::string BatchLogText() const {
        std::ifstream in(BatchLog(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared first and therefore destroyed last, after the menu and the module that use files in
    // it.
    kvtest::TempFolder root_{"kv_kvmodul_"};
    std::unique_ptr<kvtest::TestMenu> menu_;
    std::unique_ptr<ipc::ChildProcess> module_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ModuleProtocolEndToEnd, TheModuleStartsReportsItsStatesAndObeysTheMenu) {
    StartMenu();
    WriteStartFile();
    StartModule({"/menu", "evledger"});
    const ipc::WindowId window = WaitForReady();
    // A module reports its process id as its window id, and the later Send calls use it as the
    // address.
    ASSERT_EQ(window, module_->Pid());
    ASSERT_TRUE(menu_->WaitForState(KVST_ISVISIBLE, Limit));
    // Function 1 came before the state was taken: OkTilStart for module 10.
    bool asked = false;
    // At most 100 rounds of up to 100 ms, so about ten seconds for the question to turn up among
    // the recorded calls.
    for (int i = 0; i < 100 && !asked; ++i) {
        for (const auto& call : menu_->Calls())
            asked = asked || call.data == std::string("\x01\0\0\0\x0A\0\0\0", 8);
        // The condition accepts no message, so this is only a pause between two looks at the
        // calls.
        if (!asked)
            menu_->WaitForPosted([](const ipc::Message&) { return false; }, 100);
    }
    EXPECT_TRUE(asked);

    ASSERT_TRUE(menu_->Send(window, KV_MENUMSG, MenuRequestHide, 0, 10000).Ok());
    ASSERT_TRUE(menu_->Send(window, KV_MENUMSG, MenuRequestShow, 0, 10000).Ok());
    EXPECT_TRUE(menu_->WaitForState(KVST_ISVISIBLE, Limit));
    ASSERT_TRUE(menu_->Send(window, KV_MENUMSG, MenuRequestClose, 0, 10000).Ok());
    EXPECT_TRUE(menu_->WaitForState(KVST_HASCLOSED, Limit));
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(ModuleProtocolEndToEnd, AModuleThatEndsTheSuiteHandsBackASealedStopFile) {
    StartMenu();
    WriteStartFile("afslut");
    StartModule({"/menu", "evledger"});
    const ipc::WindowId window = WaitForReady();
    ASSERT_NE(window, 0);
    // The stop file is read only after this state has arrived; before that it may not have been
    // written yet.
    ASSERT_TRUE(menu_->WaitForState(KVST_CHANGE, Limit));
    ASSERT_TRUE(IniSealOk(StopFile().string()));
    const TIniFile stop(StopFile());
    EXPECT_EQ(stop.ReadString("STOP", "aktion", ""), "afslut");
    // The default "x" tells an empty modulvalg from a missing one, which would come back as "x".
    EXPECT_EQ(stop.ReadString("STOP", "modulvalg", "x"), "");
    // The member comes from the start file, and its Danish letters must survive the way through
    // the module and back.
    EXPECT_EQ(stop.ReadString("MEDLEM", "navn", ""), "Grønnegården");
    EXPECT_TRUE(module_->Running()) << "the module waits for the menu's close request";
    ASSERT_TRUE(menu_->Send(window, KV_MENUMSG, MenuRequestClose, 0, 10000).Ok());
    EXPECT_TRUE(menu_->WaitForState(KVST_HASCLOSED, Limit));
    EXPECT_EQ(ExitCode(), 0);
}

TEST_F(ModuleProtocolEndToEnd, InBatchModeARefusedStartAndABadSealAreLoggedAndEndTheModuleWithAnError) {
    kvtest::TestMenu::Options refuse;
    refuse.okTilStartReply = 0;
    StartMenu(refuse);
    WriteStartFile();
    StartModule({"/menu", "-C", "evledger"});
    EXPECT_NE(ExitCode(), 0);
    EXPECT_NE(BatchLogText().find("CallFunction - function is already executing"), std::string::npos)
        << BatchLogText();
    EXPECT_NE(BatchLogText().find("Intet menu svar"), std::string::npos) << BatchLogText();

    // Removes the first run's messages, so that the text looked for below can only come from the
    // second run.
    fs::remove(BatchLog());
    WriteStartFile();
    // Changing E to L leaves the checksum of the old contents in the file, so the seal no longer
    // matches.
    TIniFile(StartFile()).WriteString("BRUGER", "defaultniveau", "L"); // after the seal
    StartModule({"-C", "evledger"});
    EXPECT_NE(ExitCode(), 0);
    EXPECT_NE(BatchLogText().find("Checksums fejl"), std::string::npos) << BatchLogText();
}

} // namespace
