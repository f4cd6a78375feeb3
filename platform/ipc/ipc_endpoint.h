// The message layer between the suite's programs: one endpoint per receiving window, a Unix
// socket in the runtime folder, to which other programs post messages (never waiting) or send
// them (waiting at most a timeout for the answer). A program waiting for an answer still answers
// the messages sent to it meanwhile, so two programs never wait for each other forever.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ipc/ipc_folder.h"

namespace kv::ipc {

// One message: a number and two parameters, and for a copy-data message its dwData and bytes.
struct Message {
    int32_t msg = 0;
    int64_t wParam = 0;
    int64_t lParam = 0;
    WindowId sender = 0; // filled in by the layer: a window of the connected process
    bool hasData = false;
    uint64_t dwData = 0;
    std::string data;
};

// The most bytes a copy-data message may carry.
inline constexpr std::size_t MaxMessageData = 64 * 1024;

enum class SendStatus {
    Ok,       // answered; reply holds the answer
    NoWindow, // no live window has the id
    Refused,  // the window's socket would not take the connection (or the message)
    Lost,     // the window went away before it answered
    Timeout,  // no answer within the timeout
};

struct SendResult {
    SendStatus status = SendStatus::NoWindow;
    int64_t reply = 0;
    bool Ok() const { return status == SendStatus::Ok; }
};

class Endpoint {
public:
    using SendHandler = std::function<int64_t(const Message&)>;

    // Opens the window: its socket and its caption file. id 0 is the process id. Raises
    // kv::EInOutError when the runtime folder is unusable, a live window already has the id, or
    // the socket cannot be made.
    explicit Endpoint(const std::string& caption, WindowId id = 0);
    // Closes the window: its socket and caption file are removed.
    ~Endpoint();
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    WindowId Id() const { return id_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Readable while frames have arrived or posted messages wait in the queue: what a program's
    // event loop watches before it calls Pump and TakePosted.
    int WatchFd() const { return watchFd_; }

    // Answers the messages sent to this window; without one, they are answered 0.
    void SetSendHandler(SendHandler handler) { handler_ = std::move(handler); }

    // Takes in, without waiting, what has arrived (up to a bound per call): sent messages are
    // answered at once through the handler, posted ones queue in arrival order.
    void Pump();
    bool HasPosted() const { return !posted_.empty(); }
    std::optional<Message> TakePosted();

    // Queues the message at the target and returns at once; false when the target is no live
    // window or its socket cannot take the message now.
    bool Post(WindowId target, Message message);
    bool Post(WindowId target, int32_t msg, int64_t wParam, int64_t lParam);

    // Sends the message and waits at most timeoutMs for the answer, answering messages sent to
    // this window meanwhile and queuing posted ones.
    SendResult Send(WindowId target, Message message, int timeoutMs);

    // Waits at most timeoutMs (negative: without limit) for a posted message that matches, which
    // is taken from the queue; messages sent meanwhile are answered, other posted ones stay
    // queued in order. Gives up (empty) as soon as giveUp answers true; giveUp is asked after each
    // wake-up and at least every 100 ms, and wakeFd (when not -1) becoming readable wakes the wait.
    std::optional<Message> WaitForPosted(const std::function<bool(const Message&)>& match, int timeoutMs,
                                         const std::function<bool()>& giveUp = {}, int wakeFd = -1);

private:
    struct Outgoing {
        int fd = -1;
    };
    // A connection from another window: the process at its end (from the socket's credentials)
    // and the last sender window checked against it.
    struct Incoming {
        int pid = 0;
        WindowId sender = 0;
    };

    int ConnectTo(WindowId target, SendStatus& failure);
    // Writes a frame on the connection to target, reconnecting once when the old one broke.
    bool WriteTo(WindowId target, const std::string& frame, SendStatus& failure, int& fd);
    void DropOutgoing(WindowId target);
    void AcceptAll();
    void ReadConnection(int fd);
    void CloseIncoming(int fd);
    void Queue(Message message);
    void ClearQueueSignal();

    WindowId id_ = 0;
    std::string caption_;
    std::string socketPath_;
    int listenFd_ = -1;
    int epollFd_ = -1; // the listening socket and the connections
    int watchFd_ = -1;
    int queueFd_ = -1; // an eventfd that is readable while posted_ is not empty
    uint32_t serial_ = 0;
    SendHandler handler_;
    std::deque<Message> posted_;
    std::map<int, Incoming> incoming_;
    std::map<WindowId, Outgoing> outgoing_;
};

} // namespace kv::ipc
