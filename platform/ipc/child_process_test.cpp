/*
 * Runs real child processes to check how they are started, awaited, killed and reaped, and how a
 * named mutex behaves between processes. Where a peer program is used, its first argument picks
 * what it does; a peer that is to report "ready" also gets the id of the starter's endpoint, where
 * WaitForReady picks the message up. A test that needs a child's end waits for it before looking
 * at what the child left behind. The descriptor test runs ls through a shell instead and reads the
 * listing from a file.
 */
#include "platform/ipc/child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/ipc/ipc_test_support.h"
#include "platform/ipc/named_mutex.h"
#include "platform/platform_errors.h"

using namespace kv::ipc;

using ChildProcessTest = IpcTest;

TEST_F(ChildProcessTest, AChildThatEndsBeforeItIsReadyIsReportedWithItsStatus) {
    Endpoint self("starter");
    ChildProcess child(KV_IPC_PEER, {"exit", "3"});
    // The 30 seconds are only an upper bound: the child's end wakes the wait through ExitFd.
    const auto outcome = WaitForReady(self, child, 30000);
    EXPECT_EQ(outcome.result, ReadyResult::Exited);
    ASSERT_TRUE(child.Poll());
    EXPECT_TRUE(child.Poll()->exited);
    EXPECT_EQ(child.Poll()->code, 3);
    EXPECT_EQ(child.Poll()->Describe(), "afsluttet med kode 3");
}

TEST_F(ChildProcessTest, TheWaitForReadyIsBounded) {
    Endpoint self("starter");
    ChildProcess child(KV_IPC_PEER, {"silent"});
    EXPECT_EQ(WaitForReady(self, child, 300).result, ReadyResult::Timeout);
    child.Kill(SIGTERM);
    // The reference leads into child, so it holds only while child lives.
    const auto& status = child.WaitForExit(30000);
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->exited);
    EXPECT_EQ(status->signal, SIGTERM);
}

TEST_F(ChildProcessTest, ArgumentsReachTheProgramAsTheyStandWithoutAShell) {
    // A shell would run the second command; the peer sees one odd caption instead.
    Endpoint self("starter");
    const std::string caption = "Korvane; exit 9 'æøå' $(true)";
    ChildProcess child(KV_IPC_PEER, {"serve", std::to_string(self.Id()), caption});
    ASSERT_EQ(WaitForReady(self, child, 30000).result, ReadyResult::Ready);
    // The peer's window carries its process id, which is what an endpoint opened without an id of
    // its own gets.
    EXPECT_EQ(FindWindowByCaption(caption), child.Pid());
    child.Kill(SIGKILL);
    EXPECT_TRUE(child.WaitForExit(30000));
}

// The files a starter holds open (some opened without close-on-exec, as a stream or a library
// opens them) stay its own; the child gets its standard descriptors and those passed.
TEST_F(ChildProcessTest, AChildGetsNoDescriptorItWasNotHanded) {
    const std::filesystem::path held = runtime_.Path() / "held.log";
    const int plain = ::open(held.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(plain, 0);
    std::FILE* stream = std::fopen(held.c_str(), "a");
    ASSERT_NE(stream, nullptr);
    int passed[2];
    ASSERT_EQ(::pipe(passed), 0);
    ::fcntl(passed[1], F_SETFD, FD_CLOEXEC); // handed on all the same
    const std::filesystem::path listing = runtime_.Path() / "fds.txt";
    const auto descriptorsOfChild = [&](const std::vector<int>& handed) {
        // ls reads the folder through one descriptor of its own, the lowest free one.
        ChildProcess child("/bin/sh", {"-c", "exec ls /proc/self/fd > '" + listing.string() + "'"}, handed);
        EXPECT_TRUE(child.WaitForExit(30000));
        std::ifstream in(listing);
        std::set<int> fds;
        for (int fd; in >> fd;)
            fds.insert(fd);
        return fds;
    };
    // 0 to 2 are the standard descriptors and 3 is the one ls opens. With those three open in the
    // test as well, passed[1] is the fourth opened here and so at least 6, which cannot be
    // mistaken for the 3.
    EXPECT_EQ(descriptorsOfChild({}), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(descriptorsOfChild({passed[1]}), (std::set<int>{0, 1, 2, 3, passed[1]}))
        << "the pipe's end at its own number";
    std::fclose(stream);
    ::close(plain);
    ::close(passed[0]);
    ::close(passed[1]);
}

TEST_F(ChildProcessTest, AProgramThatCannotStartRaises) {
    // The constructor itself throws, so no object exists and no destructor runs.
    EXPECT_THROW(ChildProcess((runtime_.Path() / "missing").string(), {}), kv::EInOutError);
}

using NamedMutexTest = IpcTest;

TEST_F(NamedMutexTest, OneHolderAtATimeAcrossProcessesAndReleasedWhenTheHolderEnds) {
    NamedMutex mine("KorvaneMenu");
    ASSERT_TRUE(mine.TryLock());
    // Locking again through the same object succeeds, while a second object in the same process is
    // refused: the lock belongs to the object.
    EXPECT_TRUE(mine.TryLock());
    NamedMutex second("KorvaneMenu");
    EXPECT_FALSE(second.TryLock());
    // Released so that the peer can take it.
    mine.Unlock();

    Endpoint self("starter");
    ChildProcess holder(KV_IPC_PEER, {"lock", "KorvaneMenu", std::to_string(self.Id())});
    const auto ready = WaitForReady(self, holder, 30000);
    ASSERT_EQ(ready.result, ReadyResult::Ready);
    EXPECT_EQ(ready.window, 1); // the lock peer reports in lParam that it got the mutex
    EXPECT_FALSE(mine.TryLock());
    // SIGKILL leaves the holder no chance to unlock, so the release has to come from the end of
    // its process. The wait makes sure that end has come before the next TryLock.
    holder.Kill(SIGKILL);
    ASSERT_TRUE(holder.WaitForExit(30000));
    EXPECT_TRUE(mine.TryLock());
}

TEST_F(NamedMutexTest, ANameThatIsNoPlainFileNameIsRefused) {
    // The refusal comes from the constructor, before any attempt to lock.
    for (const char* name : {"", "../x", "a/b", ".hidden", "a b"})
        EXPECT_THROW(NamedMutex{name}, kv::EInOutError) << name;
}
