// A framework program's window in the message layer: the layer's socket watched by the event
// loop, posted messages delivered as framework messages (in arrival order, through CPost), sent
// ones answered by the target's Perform at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/ipc/ipc_endpoint.h"

namespace kv {

class TKvMessageLink : public QObject {
    Q_OBJECT

public:
    // Opens the window (id 0: the process id) for target, which gets the messages numbered in
    // accepted; others are dropped, as another program's parameters are numbers, never pointers
    // that a handler could follow. Raises kv::EInOutError when the window cannot be opened.
    TKvMessageLink(const std::string& caption, QObject* target, std::set<int> accepted, ipc::WindowId id = 0,
                   QObject* parent = nullptr);
    ~TKvMessageLink() override;

    ipc::Endpoint& Window() { return *window_; }
    ipc::WindowId Id() const { return window_->Id(); }
    void SetTarget(QObject* target) { target_ = target; }
    QObject* Target() const { return target_; }

    // A copy-data message sent to this window is answered by the handler (0 without one).
    void SetCopyDataHandler(std::function<int64_t(const ipc::Message&)> handler) {
        copyData_ = std::move(handler);
    }

    // A posted message is offered to the filters first (the latest first); one that answers true
    // has taken it. Used by waits that look for one message while the program goes on.
    using PostedFilter = std::function<bool(const ipc::Message&)>;
    int AddPostedFilter(PostedFilter filter);
    void RemovePostedFilter(int id);

    bool Post(ipc::WindowId target, int msg, int64_t wParam, int64_t lParam);

    // Posts "ready" to starter once the event loop runs.
    void PostReadyWhenRunning(ipc::WindowId starter);
    // Posts "still starting" to starter now.
    void PostStillStarting(ipc::WindowId starter);

    // Takes in and delivers what has arrived (the notifier does this; tests may call it).
    void Deliver();

private:
    bool Accepted(int msg) const;
    int64_t AnswerSent(const ipc::Message& message);

    std::unique_ptr<ipc::Endpoint> window_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QPointer<QObject> target_;
    std::function<int64_t(const ipc::Message&)> copyData_;
    std::set<int> accepted_;
    std::map<int, PostedFilter> filters_;
    int nextFilter_ = 1;
};

} // namespace kv
