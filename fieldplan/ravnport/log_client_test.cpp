// The log client against the log server kvlogger, run as a process of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "fieldplan/ravnport/log_client.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_folder.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using ::testing::ElementsAre;

// Runs a TLogClient in the test process against real kvlogger processes and compares what ends up
// in the server's log file. A test either brings a server up with StartServer, gives the client a
// ServerCommand to start one itself, or leaves it without any. Lines reads the log file back, and
// boxes_ collects the texts the client would have shown. SetUp must set the runtime directory
// before any server is started or looked for.
class LogClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_.Path() / "run");
        // The XDG rules want a runtime directory that only its owner can enter; replace drops what
        // the umask left to group and others.
        std::filesystem::permissions(folder_.Path() / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        environment_.Set("XDG_RUNTIME_DIR", (folder_.Path() / "run").string());
        client_.NoServerBox = [this](const std::string& text) { boxes_.push_back(text); };
    }

    void TearDown() override {
        // Holds only the servers from StartServer; one started through ServerCommand is owned by
        // client_. Waiting after the kill lets the process end before folder_ is removed.
        for (auto& server : servers_) {
            server->Kill(SIGKILL);
            server->WaitForExit(10000);
        }
    }

    // A server that is already up when the client first sends.
    void StartServer(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {LogFile().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        servers_.push_back(std::make_unique<ipc::ChildProcess>(KV_KVLOGGER, args));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ipc::FindWindowByCaption(LogServerCaption) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(ipc::FindWindowByCaption(LogServerCaption), 0);
    }

    std::filesystem::path LogFile() const { return folder_.Path() / "zm.log"; }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(LogFile(), std::ios::binary);
        // Drops one trailing carriage return, so "a\t1\r" is read as "a\t1". A log file that does
        // not exist gives an empty list.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.size() - (line.empty() || line.back() != '\r' ? 0 : 1)));
        return lines;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the client, the
    // servers and the environment settings that refer to it.
    kvtest::TempFolder folder_{"kv_logclient_"};
    kvtest::EnvironmentOverrides environment_;
    TLogClient client_;
    std::vector<std::string> boxes_;
    std::vector<std::unique_ptr<ipc::ChildProcess>> servers_;
};

TEST_F(LogClientTest, LevelOneSendsTheStartLineAndLevelTwoTheParametersToo) {
    StartServer();
    client_.SetLogLevel(1);
    client_.LogStart("TntUdbNorm", "Recalculate", std::string("2004"));
    client_.LogLeave("TntUdbNorm", "Recalculate");
    client_.SetLogLevel(2);
    client_.LogStart("TntMarkEff", "Recalculate", std::string("2005; æøå"));
    client_.LogStart("TntMarkEff", "Value");
    // There is no wait before reading, so the test relies on a line being in the file when the
    // client's call returns. The unit separator sent by the client appears as a tab in the file.
    EXPECT_THAT(Lines(), ElementsAre("TntUdbNorm\tStarter Recalculate", "TntUdbNorm\tForlader Recalculate",
                                     "TntMarkEff\tStarter Recalculate", "Parametre\t2005; æøå",
                                     "TntMarkEff\tStarter Value"));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LogClientTest, LevelZeroAndLogOffSendNothing) {
    StartServer();
    // The default level 0 stops this line although logging is on. Below, level 2 would let the
    // lines through and only the switch stops them, LogMsg included, which looks at no level.
    client_.LogStart("TntUdbNorm", "Recalculate", std::string("2004"));
    client_.SetLogLevel(2);
    client_.SetLogOn(false);
    client_.LogStart("TntUdbNorm", "Recalculate", std::string("2004"));
    client_.LogMsg("*** Fejl ***", "tekst");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(LogClientTest, WithoutAServerOneBoxIsShownPerProcessAndNothingIsSent) {
    client_.LogMsg("a", "1");
    client_.LogMsg("b", "2");
    EXPECT_THAT(boxes_, ElementsAre("Kunne ikke starte Logserver. Logging kan ikke udføres"));
    EXPECT_FALSE(std::filesystem::exists(LogFile()));
}

TEST_F(LogClientTest, ALostServerIsStartedOnceMoreAndTheLineSentAgain) {
    // Each server takes one line and goes: the second line needs a fresh server.
    client_.ServerCommand = [this] {
        return std::vector<std::string>{KV_KVLOGGER, LogFile().string(), "--lines", "1"};
    };
    client_.LogMsg("første", "1");
    // The first server has gone once its line is in.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Without this wait the second line could meet a server that is still on its way out.
    while (ipc::FindWindowByCaption(LogServerCaption) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    client_.LogMsg("anden", "2");
    EXPECT_THAT(Lines(), ElementsAre("første\t1", "anden\t2"));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(LogClientTest, AServerThatCannotBeStartedCountsAsNone) {
    client_.ServerCommand = [this] {
        // Whether the start throws or the child just ends, the client is left with server_ at 0.
        // The second line tries again, but the box has already been shown.
        return std::vector<std::string>{(folder_.Path() / "findes_ikke").string()};
    };
    client_.LogMsg("a", "1");
    client_.LogMsg("b", "2");
    EXPECT_THAT(boxes_, ElementsAre("Kunne ikke starte Logserver. Logging kan ikke udføres"));
}

} // namespace
} // namespace kv
