// Endpoints of the message layer: SOCK_SEQPACKET sockets, one frame a message.
#include "platform/ipc/ipc_endpoint.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/platform_errors.h"

namespace kv::ipc {

namespace {

constexpr uint32_t FrameMagic = 0x4B564D31; // "KVM1"

// A post gets no answer. A reply carries the serial of the send it answers and comes back on the
// same connection.
enum FrameKind : uint8_t { FramePost = 1, FrameSend = 2, FrameReply = 3 };

// Copied to and from the wire as it lies in memory, in the machine's own byte order, as both ends
// run on one machine. The reserved fields fill the gaps before the aligned ones, so the 48 bytes
// hold no padding.
struct FrameHeader {
    uint32_t magic;
    uint8_t kind;
    uint8_t hasData;
    uint16_t reserved;
    uint32_t serial;
    int32_t sender;
    int32_t msg;
    int32_t reserved2;
    int64_t wParam;
    int64_t lParam;
    uint64_t dwData;
};
static_assert(sizeof(FrameHeader) == 48);

// Data goes out only when hasData is set, right after the header. Its length is not stored: the
// socket keeps message borders, so the receiver takes what follows the 48 bytes.
std::string Frame(FrameKind kind, uint32_t serial, WindowId sender, const Message& m) {
    FrameHeader h{};
    h.magic = FrameMagic;
    h.kind = kind;
    h.hasData = m.hasData ? 1 : 0;
    h.serial = serial;
    h.sender = sender;
    h.msg = m.msg;
    h.wParam = m.wParam;
    h.lParam = m.lParam;
    h.dwData = m.dwData;
    std::string bytes(sizeof h, '\0');
    std::memcpy(bytes.data(), &h, sizeof h);
    if (m.hasData)
        bytes += m.data;
    return bytes;
}

// The size test must come first, or size - sizeof h would wrap round to a huge number. When this
// returns false, h and m may be partly filled and must not be used.
bool ParseFrame(const char* bytes, std::size_t size, FrameHeader& h, Message& m) {
    if (size < sizeof h)
        return false;
    std::memcpy(&h, bytes, sizeof h);
    if (h.magic != FrameMagic || size - sizeof h > MaxMessageData)
        return false;
    m.msg = h.msg;
    m.wParam = h.wParam;
    m.lParam = h.lParam;
    m.sender = h.sender;
    m.hasData = h.hasData != 0;
    m.dwData = h.dwData;
    m.data.assign(bytes + sizeof h, size - sizeof h);
    return true;
}

// Only programs of the same user may talk to a window.
bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// The kernel notes the pid at connect, so it still names that process after it has ended. 0 stands
// for unknown, which WindowBelongsTo refuses.
int PeerPid(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : 0;
}

// A frame names its sender's window; the window must be one the connected process opened, or any
// program could speak for another (a forged "has closed" would free a running module's lock). A
// program's window is named by its process id; a window of another id is known by its caption file.
// The process may have ended since it posted: its own id still names it.
bool WindowBelongsTo(WindowId window, int pid) {
    if (pid <= 0)
        return false;
    if (window == pid)
        return true;
    const auto record = ReadCaptionFile(window);
    // The start time tells the process that wrote the record from a later one that got the same
    // pid. For a process without a known start time the comparison is false.
    return record && record->pid == pid && ProcessStartTime(pid) == record->startTime;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The ending zero byte must fit too: with the 108 bytes of Linux, a path may have at most 107.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The monotonic clock does not jump when the system time is set, so deadlines built on it hold.
int64_t NowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// One byte more than the largest frame: a longer one is cut off by recv, but still comes out above
// MaxMessageData and is refused by ParseFrame instead of passing as whole.
std::vector<char> ReceiveBuffer() {
    return std::vector<char>(sizeof(FrameHeader) + MaxMessageData + 1);
}

} // namespace

// Id 0 stands for the process id. The socket is bound and listens before the caption file is
// written, so whoever finds the window by its caption can already connect.
Endpoint::Endpoint(const std::string& caption, WindowId id)
    : id_(id == 0 ? ::getpid() : id), caption_(caption) {
    if (id_ <= 0)
        throw EInOutError("Ugyldigt vindues-id " + std::to_string(id_), EINVAL);
    const std::filesystem::path socketPath = SocketPath(id_);
    socketPath_ = socketPath.string();
    sockaddr_un addr{};
    if (!FillAddress(socketPath_, addr))
        throw EInOutError("Stien " + socketPath_ + " er for lang til en socket", ENAMETOOLONG);
    // Must come before the unlink below, which would otherwise take the socket path away from a
    // window that still runs.
    if (WindowExists(id_))
        throw EInOutError("Vinduet " + std::to_string(id_) + " findes allerede", EEXIST);
    RemoveDeadWindowFiles();
    ::unlink(socketPath_.c_str()); // left by a program that has gone
    listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    queueFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listenFd_ < 0 || epollFd_ < 0 || queueFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 64) != 0) {
        // Saved first, as the calls below may change errno.
        const int error = errno;
        if (listenFd_ >= 0)
            ::close(listenFd_);
        if (epollFd_ >= 0)
            ::close(epollFd_);
        if (queueFd_ >= 0)
            ::close(queueFd_);
        ::unlink(socketPath_.c_str());
        throw EInOutError("Vinduet " + std::to_string(id_) + " kan ikke åbnes: " + std::strerror(error),
                          error);
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    // The watched set holds the frames' set and the queue signal, so that waits inside the layer
    // can watch for frames alone.
    watchFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    ev.data.fd = epollFd_;
    ::epoll_ctl(watchFd_, EPOLL_CTL_ADD, epollFd_, &ev);
    ev.data.fd = queueFd_;
    ::epoll_ctl(watchFd_, EPOLL_CTL_ADD, queueFd_, &ev);
    try {
        // A throwing constructor runs no destructor, so the descriptors and the socket file are
        // released here by hand.
        SetCaption(caption);
    } catch (...) {
        ::close(listenFd_);
        ::close(epollFd_);
        ::close(watchFd_);
        ::close(queueFd_);
        ::unlink(socketPath_.c_str());
        throw;
    }
}

Endpoint::~Endpoint() {
    for (auto& [target, out] : outgoing_)
        ::close(out.fd);
    for (auto& [fd, unused] : incoming_)
        ::close(fd);
    ::close(listenFd_);
    ::close(epollFd_);
    ::close(watchFd_);
    ::close(queueFd_);
    std::error_code ec;
    // The error code form does not throw on a file that cannot be removed, which a destructor must
    // not do.
    std::filesystem::remove(socketPath_, ec);
    std::filesystem::remove(std::filesystem::path(socketPath_).replace_extension(".caption"), ec);
}

// caption_ changes only after the file is written, so a failed write that throws leaves the old
// caption in place.
void Endpoint::SetCaption(const std::string& caption) {
    CaptionRecord record;
    record.caption = caption;
    record.pid = ::getpid();
    record.startTime = ProcessStartTime(record.pid).value_or(0);
    WriteCaptionFile(id_, record);
    caption_ = caption;
}

void Endpoint::Pump() {
    epoll_event events[32];
    // Bounded, so that a peer that never stops writing cannot hold the program here: what is
    // left keeps the watched descriptor readable for the next round of the event loop.
    for (int round = 0; round < 64; ++round) {
        // A time-out of 0 takes what is there and never waits.
        const int n = ::epoll_wait(epollFd_, events, 32, 0);
        if (n < 0 && errno == EINTR)
            continue;
        bool any = false;
        // A handler run for one event may pump again and close a connection that comes later in
        // this array. ReadConnection then finds no entry for it and reads nothing.
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            any = true;
            if (fd == listenFd_)
                AcceptAll();
            else
                ReadConnection(fd);
        }
        if (!any)
            return;
    }
}

// The listening socket does not block, so the loop ends when accept4 has no more connections to
// give. A peer of another user is closed before it is watched or read.
void Endpoint::AcceptAll() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!PeerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
        // Sender 0 means that no window has been checked on this connection yet.
        incoming_[fd] = Incoming{PeerPid(fd), 0};
    }
}

void Endpoint::ReadConnection(int fd) {
    // Each call has a buffer of its own, as a handler may lead back into this method for another
    // connection.
    std::vector<char> buffer = ReceiveBuffer();
    // A handler may send, and the wait for its answer pumps again: the connection may be gone
    // when the handler returns.
    for (int frames = 0; frames < 256 && incoming_.count(fd) != 0; ++frames) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            CloseIncoming(fd);
            return;
        }
        FrameHeader h{};
        Message m;
        if (!ParseFrame(buffer.data(), static_cast<std::size_t>(n), h, m)) {
            CloseIncoming(fd); // not one of ours
            return;
        }
        Incoming& peer = incoming_[fd];
        // The check may read a caption file, so it runs for the first frame and again only when
        // the sender's id changes.
        if (peer.sender == 0 || m.sender != peer.sender) {
            if (!WindowBelongsTo(m.sender, peer.pid)) {
                CloseIncoming(fd); // a frame in another program's name
                return;
            }
            peer.sender = m.sender;
        }
        if (h.kind == FramePost) {
            Queue(std::move(m));
        } else if (h.kind == FrameSend) {
            // The handler runs right here, while the sender waits in Send. Without a handler the
            // answer is 0.
            const int64_t answer = handler_ ? handler_(m) : 0;
            Message reply;
            reply.lParam = answer;
            const std::string frame = Frame(FrameReply, h.serial, id_, reply);
            // The handler may have outlived the connection. The write does not wait either: a
            // reply that finds the sender's queue full is dropped, and the sender runs into its
            // time-out.
            if (incoming_.count(fd) != 0)
                ::send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
    }
}

void Endpoint::CloseIncoming(int fd) {
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    incoming_.erase(fd);
}

// The write makes the watched descriptor readable, so an event loop wakes for a message that was
// queued while something else was being waited for.
void Endpoint::Queue(Message message) {
    posted_.push_back(std::move(message));
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(queueFd_, &one, sizeof one);
}

// One read sets the counter back to 0 however many writes came before: three posts make it 3, and
// a single read takes all 3. So it may be called only once posted_ is empty, or messages would
// wait unsignalled.
void Endpoint::ClearQueueSignal() {
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(queueFd_, &value, sizeof value);
}

std::optional<Message> Endpoint::TakePosted() {
    if (posted_.empty())
        return std::nullopt;
    Message m = std::move(posted_.front());
    posted_.pop_front();
    if (posted_.empty())
        ClearQueueSignal();
    return m;
}

// The connection is kept for each target and used again, so frames to one window keep their order.
// failure is set only when -1 is returned.
int Endpoint::ConnectTo(WindowId target, SendStatus& failure) {
    if (auto it = outgoing_.find(target); it != outgoing_.end())
        return it->second.fd;
    if (!WindowExists(target)) {
        failure = SendStatus::NoWindow;
        return -1;
    }
    sockaddr_un addr{};
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The check of the user works in this direction too: nothing is written to a socket that
    // another user's program listens on.
    if (fd < 0 || !FillAddress(SocketPath(target).string(), addr) ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !PeerIsSameUser(fd)) {
        if (fd >= 0)
            ::close(fd);
        failure = SendStatus::Refused;
        return -1;
    }
    outgoing_[target].fd = fd;
    return fd;
}

void Endpoint::DropOutgoing(WindowId target) {
    if (auto it = outgoing_.find(target); it != outgoing_.end()) {
        ::close(it->second.fd);
        outgoing_.erase(it);
    }
}

// fd is handed back because Send reads the answer from the same connection.
bool Endpoint::WriteTo(WindowId target, const std::string& frame, SendStatus& failure, int& fd) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        fd = ConnectTo(target, failure);
        if (fd < 0)
            return false;
        const ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(frame.size()))
            return true;
        const int error = errno;
        if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            failure = SendStatus::Refused; // its queue is full; posting never waits
            return false;
        }
        // The window closed the connection (it went away, or another took its id): once more.
        DropOutgoing(target);
        // Holds if the second attempt fails the same way. If the window is gone by then, ConnectTo
        // replaces it with NoWindow.
        failure = SendStatus::Lost;
    }
    return false;
}

// True means that the frame reached the target's socket queue, not that the target has read it.
bool Endpoint::Post(WindowId target, Message message) {
    if (message.hasData && message.data.size() > MaxMessageData)
        return false;
    SendStatus failure = SendStatus::Ok;
    int fd = -1;
    return WriteTo(target, Frame(FramePost, 0, id_, message), failure, fd);
}

bool Endpoint::Post(WindowId target, int32_t msg, int64_t wParam, int64_t lParam) {
    Message m;
    m.msg = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    return Post(target, std::move(m));
}

// While it waits it keeps pumping, so two windows that send to each other at the same time both
// get their answers. The caller's handler may therefore run inside this call, and posts that come
// in are queued.
SendResult Endpoint::Send(WindowId target, Message message, int timeoutMs) {
    SendResult result;
    if (message.hasData && message.data.size() > MaxMessageData) {
        result.status = SendStatus::Refused;
        return result;
    }
    // A fresh number for each send tells its answer from the late one of an earlier send on the
    // same connection.
    const uint32_t serial = ++serial_;
    int fd = -1;
    if (!WriteTo(target, Frame(FrameSend, serial, id_, message), result.status, fd))
        return result;
    const int64_t deadline = NowMs() + timeoutMs;
    std::vector<char> buffer = ReceiveBuffer();
    for (;;) {
        // The answer first: it may have come while a handler ran.
        for (;;) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {
                DropOutgoing(target);
                result.status = SendStatus::Lost;
                return result;
            }
            FrameHeader h{};
            Message reply;
            // Answers of earlier sends that timed out are passed over.
            if (ParseFrame(buffer.data(), static_cast<std::size_t>(n), h, reply) && h.kind == FrameReply &&
                h.serial == serial) {
                result.status = SendStatus::Ok;
                result.reply = reply.lParam;
                return result;
            }
        }
        // Looked at only after the socket was read, so an answer that came while a handler overran
        // the deadline still counts.
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            result.status = SendStatus::Timeout;
            return result;
        }
        // Watches the frames' set and not watchFd_: a message left in posted_ keeps the queue
        // signal readable, and this loop would then spin.
        pollfd fds[2] = {{fd, POLLIN, 0}, {epollFd_, POLLIN, 0}};
        const int r = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(left, 100)));
        if (r < 0 && errno != EINTR) {
            result.status = SendStatus::Lost;
            return result;
        }
        if (r > 0 && (fds[1].revents & POLLIN) != 0)
            Pump();
    }
}

// Messages that do not match stay queued in their order for the event loop. Sends are answered by
// the handler during Pump and never reach match.
std::optional<Message> Endpoint::WaitForPosted(const std::function<bool(const Message&)>& match,
                                               int timeoutMs, const std::function<bool()>& giveUp,
                                               int wakeFd) {
    // A negative time-out means no limit. With 0 there is still one pump and one look at the
    // queue.
    const int64_t deadline = timeoutMs < 0 ? INT64_MAX : NowMs() + timeoutMs;
    std::size_t seen = 0; // queued messages already looked at
    for (;;) {
        Pump();
        for (auto it = posted_.begin() + static_cast<std::ptrdiff_t>(seen); it != posted_.end(); ++it) {
            if (match(*it)) {
                Message m = std::move(*it);
                posted_.erase(it);
                if (posted_.empty())
                    ClearQueueSignal();
                return m;
            }
        }
        seen = posted_.size();
        // Asked after the queue was searched, so a "ready" already taken in wins over the end of
        // the child that posted it.
        if (giveUp && giveUp())
            return std::nullopt;
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return std::nullopt;
        // wakeFd only cuts the pause short; what it means is left to giveUp in the next round.
        // Without it, giveUp is still asked after at most 100 ms of waiting.
        pollfd fds[2] = {{epollFd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        ::poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(std::min<int64_t>(left, 100)));
    }
}

} // namespace kv::ipc
