/*
 * Runs Endpoint over real Unix sockets. The first tests keep both ends in one process and pump by
 * hand; the PeerTest ones start a second program, because a send needs someone to answer while the
 * sender waits. That peer reacts to fixed message numbers, from which the expected values follow.
 * Two tests write frames on a plain socket instead, to try senders and users an Endpoint would not
 * produce.
 */
#include "platform/ipc/ipc_endpoint.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_test_support.h"

using namespace kv::ipc;

namespace {

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// A post frame written by hand on a new connection to the window, naming any sender.
bool RawPost(WindowId target, WindowId sender, int32_t msg) {
    const std::string path = SocketPath(target).string();
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // The kind sits at offset 4, the sender at 12 and the message number at 16; the other bytes
    // stay zero. This must match the layer's frame layout, or frames would be dropped for their
    // form and the cases expecting a drop would prove nothing.
    char frame[48] = {};
    const uint32_t magic = 0x4B564D31;
    std::memcpy(frame, &magic, 4);
    frame[4] = 1;
    std::memcpy(frame + 12, &sender, 4);
    std::memcpy(frame + 16, &msg, 4);
    // The frame goes out whole or not at all, and stays readable after the close. True does not
    // mean that the window accepted it.
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                      ::send(fd, frame, sizeof frame, 0) == sizeof frame;
    ::close(fd);
    return sent;
}

} // namespace

using EndpointTest = IpcTest;

// Post does not wait for the reader, so 51 frames lie in the socket before the single Pump, which
// is expected to take them all in. From then on the queue alone keeps the descriptor readable.
TEST_F(EndpointTest, PostedMessagesArriveInOrderAndKeepTheWatchedDescriptorReadable) {
    Endpoint a("a", 3001);
    Endpoint b("b", 3002);
    EXPECT_FALSE(Readable(b.WatchFd()));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(a.Post(3002, 1500 + i, i, -i));
    Message data;
    data.msg = 74;
    data.hasData = true;
    data.dwData = 3001;
    // The length is given because the bytes hold zeros: built from the literal alone, the string
    // would end after its first byte.
    data.data = std::string("\x01\0\0\0\x0A\0\0\0", 8);
    ASSERT_TRUE(a.Post(3002, data));

    ASSERT_TRUE(Readable(b.WatchFd()));
    b.Pump();
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(Readable(b.WatchFd())) << "queued messages keep the descriptor readable";
        const auto m = b.TakePosted();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->msg, 1500 + i);
        EXPECT_EQ(m->wParam, i);
        EXPECT_EQ(m->lParam, -i);
        EXPECT_EQ(m->sender, 3001);
        EXPECT_FALSE(m->hasData);
    }
    const auto m = b.TakePosted();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->hasData);
    EXPECT_EQ(m->dwData, 3001u);
    EXPECT_EQ(m->data, data.data);
    EXPECT_FALSE(b.TakePosted());
    EXPECT_FALSE(Readable(b.WatchFd()));
}

TEST_F(EndpointTest, PostingAndSendingToNoWindowFail) {
    Endpoint a("a", 3001);
    EXPECT_FALSE(a.Post(3999, 1, 0, 0));
    EXPECT_EQ(a.Send(3999, Message{}, 1000).status, SendStatus::NoWindow);
    Message big;
    big.hasData = true;
    // One byte over the limit, 65537 in all. The target window is open, so only the size can make
    // the post fail.
    big.data.assign(MaxMessageData + 1, 'x');
    Endpoint b("b", 3002);
    EXPECT_FALSE(a.Post(3002, big));
}

TEST_F(EndpointTest, APeerOfAnotherUserIsRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    Endpoint window("menu", 3001);
    // Both paths are taken before the modes change and before the fork: RuntimeFolder raises when
    // the folder is open to others or belongs to a user other than the caller.
    const std::string folder = RuntimeFolder().string();
    const std::string path = SocketPath(3001).string();
    // The folders keep other users out already; open them so that the peer check itself is tried.
    ::chmod(runtime_.Path().c_str(), 0711);
    ::chmod(folder.c_str(), 0711);
    ::chmod(path.c_str(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, as a process that has given up root may no longer change it.
        // Leaving through _exit skips the destructors, so the child's copy of window does not
        // remove the parent's files.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ::_exit(3);
        // A well-formed post from another user: it must never be delivered.
        char frame[48] = {};
        const uint32_t magic = 0x4B564D31;
        std::memcpy(frame, &magic, 4);
        frame[4] = 1;
        const int32_t msg = 3023;
        std::memcpy(frame + 16, &msg, 4);
        ::_exit(::send(fd, frame, sizeof frame, 0) == sizeof frame ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user's peer could not even connect";
    ::chmod(folder.c_str(), 0700);
    window.Pump();
    EXPECT_FALSE(window.TakePosted());
}

// Gives each test a running peer. self_ opens first because its id goes to the peer on the command
// line; window_ is set only once the peer has reported ready.
class PeerTest : public IpcTest {
protected:
    void SetUp() override {
        IpcTest::SetUp();
        self_ = std::make_unique<Endpoint>("test");
        peer_ = std::make_unique<ChildProcess>(
            KV_IPC_PEER, std::vector<std::string>{"serve", std::to_string(self_->Id())});
        const auto ready = WaitForReady(*self_, *peer_, 30000);
        ASSERT_EQ(ready.result, ReadyResult::Ready);
        EXPECT_EQ(ready.window, peer_->Pid()); // the window is named by its process
        window_ = ready.window;
    }
    void TearDown() override {
        if (peer_ && peer_->Running()) {
            peer_->Kill(SIGKILL);
            peer_->WaitForExit(30000);
        }
        IpcTest::TearDown();
    }
    Message Msg(int32_t msg, int64_t w = 0) {
        Message m;
        m.msg = msg;
        m.wParam = w;
        return m;
    }

    std::unique_ptr<Endpoint> self_;
    std::unique_ptr<ChildProcess> peer_;
    WindowId window_ = 0;
};

// The peer answers 100 with twice wParam, 21 giving 42, and copy data with dwData plus the byte
// count, 1000 + 156 = 1156, so a lost field shows in the reply.
TEST_F(PeerTest, ASendGetsItsAnswerAndCopyDataReachesThePeer) {
    const auto r = self_->Send(window_, Msg(100, 21), 10000);
    ASSERT_EQ(r.status, SendStatus::Ok);
    EXPECT_EQ(r.reply, 42);
    Message data = Msg(74);
    data.hasData = true;
    data.dwData = 1000;
    data.data.assign(156, '\0');
    EXPECT_EQ(self_->Send(window_, data, 10000).reply, 1156);
}

TEST_F(PeerTest, AWaitingSenderAnswersWhatIsSentToItAndQueuesWhatIsPosted) {
    // The peer, while answering 101, sends 102 back to us and first posts nothing; we post 201
    // to it before, so that its echo 202 arrives while we wait.
    ASSERT_TRUE(self_->Post(window_, 201, 7, 8));
    int asked = 0;
    self_->SetSendHandler([&](const Message& m) -> int64_t {
        ++asked;
        return m.msg == 102 ? m.wParam + 5 : 0;
    });
    // The 16 is made of the 10 sent, the 5 the handler adds and 1 from the peer. The handler must
    // therefore run inside this Send, before the peer can answer.
    const auto r = self_->Send(window_, Msg(101, 10), 10000);
    ASSERT_EQ(r.status, SendStatus::Ok);
    EXPECT_EQ(r.reply, 16);
    EXPECT_EQ(asked, 1);
    const auto echo = self_->WaitForPosted([](const Message& m) { return m.msg == 202; }, 10000);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->wParam, 7);
    EXPECT_EQ(echo->lParam, 8);
}

TEST_F(PeerTest, AFrameInTheNameOfAnotherProcessWindowIsDropped) {
    struct Case {
        const char* name;
        WindowId sender;
        bool delivered;
    };
    const Endpoint second("second", 3101); // another window of this process
    const std::vector<Case> cases = {
        {"the peer's window, from this process", window_, false},
        {"no window", 3999, false},
        {"no sender", 0, false},
        {"this process's own window", self_->Id(), true},
        {"this process's second window", second.Id(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RawPost(self_->Id(), c.sender, 300));
        // A dropped frame shows only as silence, so those cases wait out their 300 ms; a delivered
        // one ends the wait early, with 10 seconds as the upper bound.
        const auto m =
            self_->WaitForPosted([](const Message& p) { return p.msg == 300; }, c.delivered ? 10000 : 300);
        ASSERT_EQ(m.has_value(), c.delivered);
        if (m) {
            EXPECT_EQ(m->sender, c.sender);
        }
    }
    // A real post from the peer still names the peer.
    ASSERT_TRUE(self_->Post(window_, 201, 1, 0));
    const auto echo = self_->WaitForPosted([](const Message& m) { return m.msg == 202; }, 10000);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->sender, window_);
}

// Any 202 matches, so each wait takes the oldest echo and its wParam shows whether the order held.
TEST_F(PeerTest, PostsToThePeerArriveInOrder) {
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(self_->Post(window_, 201, i, 0));
    for (int i = 0; i < 40; ++i) {
        const auto echo = self_->WaitForPosted([](const Message& m) { return m.msg == 202; }, 10000);
        ASSERT_TRUE(echo);
        EXPECT_EQ(echo->wParam, i);
    }
}

TEST_F(PeerTest, ASendFailsAfterItsTimeoutAndWhenThePeerHasGone) {
    EXPECT_EQ(self_->Send(window_, Msg(103), 200).status, SendStatus::Timeout);
    // The late answer of the timed-out send is not taken for the next one's.
    const auto r = self_->Send(window_, Msg(100, 4), 10000);
    ASSERT_EQ(r.status, SendStatus::Ok);
    EXPECT_EQ(r.reply, 8);

    // Message 200 makes the peer exit with wParam as its exit code.
    ASSERT_TRUE(self_->Post(window_, 200, 7, 0));
    const auto& status = peer_->WaitForExit(30000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 7);
    EXPECT_FALSE(WindowExists(window_));
    // How the send fails depends on what is noticed first, the missing window or the broken
    // connection. It must neither succeed nor run into the timeout.
    const auto after = self_->Send(window_, Msg(100, 1), 1000).status;
    EXPECT_TRUE(after == SendStatus::NoWindow || after == SendStatus::Lost || after == SendStatus::Refused);
    EXPECT_FALSE(self_->Post(window_, 100, 0, 0));
}
