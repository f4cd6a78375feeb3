#include "platform/ipc/child_process.h"

#include "platform/ipc/ipc_test_support.h"
#include "platform/ipc/named_mutex.h"
#include "platform/platform_errors.h"

using namespace kv::ipc;

using ChildProcessTest = IpcTest;

TEST_F(ChildProcessTest, AChildThatEndsBeforeItIsReadyIsReportedWithItsStatus) {
    Endpoint self("starter");
    ChildProcess child(KV_IPC_PEER, {"exit", "3"});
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
    EXPECT_EQ(FindWindowByCaption(caption), child.Pid());
    child.Kill(SIGKILL);
    EXPECT_TRUE(child.WaitForExit(30000));
}

TEST_F(ChildProcessTest, AProgramThatCannotStartRaises) {
    EXPECT_THROW(ChildProcess((runtime_.Path() / "missing").string(), {}), kv::EInOutError);
}

using NamedMutexTest = IpcTest;

TEST_F(NamedMutexTest, OneHolderAtATimeAcrossProcessesAndReleasedWhenTheHolderEnds) {
    NamedMutex mine("KorvaneMenu");
    ASSERT_TRUE(mine.TryLock());
    EXPECT_TRUE(mine.TryLock());
    NamedMutex second("KorvaneMenu");
    EXPECT_FALSE(second.TryLock());
    mine.Unlock();

    Endpoint self("starter");
    ChildProcess holder(KV_IPC_PEER, {"lock", "KorvaneMenu", std::to_string(self.Id())});
    const auto ready = WaitForReady(self, holder, 30000);
    ASSERT_EQ(ready.result, ReadyResult::Ready);
    EXPECT_EQ(ready.window, 1); // the lock peer reports in lParam that it got the mutex
    EXPECT_FALSE(mine.TryLock());
    holder.Kill(SIGKILL);
    ASSERT_TRUE(holder.WaitForExit(30000));
    EXPECT_TRUE(mine.TryLock());
}

TEST_F(NamedMutexTest, ANameThatIsNoPlainFileNameIsRefused) {
    for (const char* name : {"", "../x", "a/b", ".hidden", "a b"})
        EXPECT_THROW(NamedMutex{name}, kv::EInOutError) << name;
}
