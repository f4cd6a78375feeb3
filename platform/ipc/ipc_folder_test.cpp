/*
 * Checks which files in the runtime folder count as a live window, using real endpoints, caption
 * files written by hand and child processes that have ended or still listen. Opening a window and
 * searching by caption both delete the files of dead windows, so the order of the steps within a
 * test matters.
 */
#include "platform/ipc/ipc_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "platform/file_bytes.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/ipc_test_support.h"
#include "platform/platform_errors.h"

using namespace kv::ipc;

using IpcFolderTest = IpcTest;

TEST_F(IpcFolderTest, RuntimeFolderIsPrivateAndAFolderOpenToOthersIsRefused) {
    const auto folder = RuntimeFolder();
    EXPECT_EQ(folder, runtime_.Path() / "korvane");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::chmod(folder.c_str(), 0755);
    // The folder is checked on each call, not only when it is created. Mode 0755 leaves the bits
    // 055 to group and others, and one such bit is enough to raise.
    EXPECT_THROW(RuntimeFolder(), kv::EInOutError);
    EXPECT_THROW(Endpoint("x", 4242), kv::EInOutError);
}

TEST_F(IpcFolderTest, AWindowExistsWhileItsProcessLivesAndIsFoundByItsCaption) {
    {
        Endpoint menu("Korvane - MENU", 5001);
        Endpoint other("Andet vindue æøå", 5002);
        EXPECT_TRUE(WindowExists(5001));
        EXPECT_FALSE(WindowExists(5003));
        EXPECT_EQ(FindWindowByCaption("Korvane - MENU"), 5001);
        EXPECT_EQ(FindWindowByCaption("Andet vindue æøå"), 5002);
        EXPECT_EQ(FindWindowByCaption("Korvane"), 0);
        other.SetCaption("Korvane - MENU");
        EXPECT_EQ(FindWindowByCaption("Korvane - MENU"), 5001); // the lowest id of two
    }
    // Leaving the block has closed both windows, which took their caption files away.
    EXPECT_FALSE(WindowExists(5001));
    EXPECT_EQ(FindWindowByCaption("Korvane - MENU"), 0);
}

TEST_F(IpcFolderTest, ACaptionFileOfAProcessThatHasEndedNamesNoWindow) {
    ChildProcess child(KV_IPC_PEER, {"exit", "0"});
    ASSERT_TRUE(child.WaitForExit(30000));
    CaptionRecord record{"Korvane - MENU", child.Pid(), 12345};
    WriteCaptionFile(7001, record);
    // This check only reads, while the search after it deletes the file; the other way round it
    // would pass merely because the file is missing.
    EXPECT_FALSE(WindowExists(7001));
    EXPECT_EQ(FindWindowByCaption("Korvane - MENU"), 0);
    EXPECT_FALSE(std::filesystem::exists(CaptionPath(7001))); // removed on the way

    // Our own pid with another start time: the pid was reused by another process.
    record.pid = ::getpid();
    WriteCaptionFile(7002, record);
    EXPECT_FALSE(WindowExists(7002));
    record.startTime = *ProcessStartTime(::getpid());
    WriteCaptionFile(7002, record);
    EXPECT_TRUE(WindowExists(7002));
}

TEST_F(IpcFolderTest, ACaptionCountsOnlyWhileItsProcessListensOnTheWindowsSocket) {
    Endpoint menu("Korvane - MENU", 5001);
    // A live process (this one) claims the caption for a lower id: without its socket, and with
    // the socket of a window of another process.
    const CaptionRecord claim{"Korvane - MENU", ::getpid(), *ProcessStartTime(::getpid())};
    // 4001 is below 5001, so this claim would win as the lowest id if a live process with the
    // right start time were enough.
    WriteCaptionFile(4001, claim);
    EXPECT_EQ(FindWindowByCaption("Korvane - MENU"), 5001);
    ChildProcess peer(KV_IPC_PEER, {"silent"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(SocketPath(peer.Pid())) && std::chrono::steady_clock::now() < until)
        ::usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(SocketPath(peer.Pid())));
    // Connecting through the link reaches the peer, whose pid is not the one in the claim. Should
    // the peer not listen yet, the listener counts as 0, which does not match either.
    std::filesystem::create_symlink(SocketPath(peer.Pid()), SocketPath(4001));
    EXPECT_EQ(FindWindowByCaption("Korvane - MENU"), 5001);
    peer.Kill(SIGKILL);
    EXPECT_TRUE(peer.WaitForExit(30000));
}

TEST_F(IpcFolderTest, TheFilesOfWindowsWhoseProcessHasGoneGoWhenAWindowOpens) {
    ChildProcess child(KV_IPC_PEER, {"exit", "0"});
    ASSERT_TRUE(child.WaitForExit(30000));
    WriteCaptionFile(7001, CaptionRecord{"gone", child.Pid(), 12345});
    // Removal goes by name, so an empty ordinary file does for the socket left behind.
    kv::ReplaceFileContents(SocketPath(7001), "");
    const Endpoint window("x", 7100);
    EXPECT_FALSE(std::filesystem::exists(CaptionPath(7001)));
    EXPECT_FALSE(std::filesystem::exists(SocketPath(7001)));
    EXPECT_TRUE(std::filesystem::exists(CaptionPath(7100)));
}

TEST_F(IpcFolderTest, ASecondWindowWithALiveIdIsRefused) {
    Endpoint first("a", 6001);
    EXPECT_THROW(Endpoint("b", 6001), kv::EInOutError);
    EXPECT_THROW(Endpoint("c", -3), kv::EInOutError);
}
