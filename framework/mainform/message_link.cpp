// The framework's watch on the message layer.
#include "framework/mainform/message_link.h"

#include <unistd.h>

#include <QTimer>

#include <vector>

#include "framework/controls/kv_perform.h"
#include "framework/mainform/menu_protocol.h"
#include "platform/ipc/child_process.h"

namespace kv {

TKvMessageLink::TKvMessageLink(const std::string& caption, QObject* target, std::set<int> accepted,
                               ipc::WindowId id, QObject* parent)
    : QObject(parent), window_(std::make_unique<ipc::Endpoint>(caption, id)), target_(target),
      accepted_(std::move(accepted)) {
    // A sent message needs its result at once, so it goes straight to AnswerSent, while posted
    // ones stay queued in the endpoint until Deliver takes them.
    window_->SetSendHandler([this](const ipc::Message& m) { return AnswerSent(m); });
    notifier_ = std::make_unique<QSocketNotifier>(window_->WatchFd(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TKvMessageLink::Deliver);
}

TKvMessageLink::~TKvMessageLink() = default;

bool TKvMessageLink::Accepted(int msg) const {
    return accepted_.count(msg) != 0;
}

int TKvMessageLink::AddPostedFilter(PostedFilter filter) {
    // Numbers only count up, so a removed filter's id is not given out again, and the map's key
    // order is the order of adding.
    const int id = nextFilter_++;
    filters_[id] = std::move(filter);
    return id;
}

void TKvMessageLink::RemovePostedFilter(int id) {
    filters_.erase(id);
}

bool TKvMessageLink::Post(ipc::WindowId target, int msg, int64_t wParam, int64_t lParam) {
    return window_->Post(target, msg, wParam, lParam);
}

void TKvMessageLink::PostReadyWhenRunning(ipc::WindowId starter) {
    // The zero timer fires only from a running event loop. With this as its context, nothing is
    // posted if the link is destroyed first.
    QTimer::singleShot(0, this, [this, starter] { Post(starter, ipc::ReadyMessage, ::getpid(), Id()); });
}

void TKvMessageLink::PostStillStarting(ipc::WindowId starter) {
    Post(starter, ipc::StillStartingMessage, ::getpid(), Id());
}

void TKvMessageLink::Deliver() {
    window_->Pump();
    while (auto m = window_->TakePosted()) {
        // This comes before the filters, so a filter can wait only for numbers in accepted_.
        if (!Accepted(m->msg))
            continue;
        bool taken = false;
        // A filter may remove itself or others while it runs: each is looked up again.
        std::vector<int> ids;
        for (const auto& [id, filter] : filters_)
            ids.push_back(id);
        // With ids 1, 2 and 3 the order is 3, 2, 1, ending at the first that answers true. A
        // filter added during this round is not in ids and sees the next message first.
        for (auto it = ids.rbegin(); it != ids.rend() && !taken; ++it) {
            const auto found = filters_.find(*it);
            if (found != filters_.end()) {
                // The copy keeps the function alive while it runs, even if it removes its own
                // entry from filters_.
                const PostedFilter filter = found->second;
                taken = filter(*m);
            }
        }
        if (!taken && target_ != nullptr)
            CPost(target_, m->msg, static_cast<KvParam>(m->wParam), static_cast<KvParam>(m->lParam));
    }
}

int64_t TKvMessageLink::AnswerSent(const ipc::Message& message) {
    // Copy-data messages skip both the accepted numbers and the target check, so the handler
    // answers them even when there is no target.
    if (message.hasData)
        return copyData_ ? copyData_(message) : 0;
    if (target_ == nullptr || !Accepted(message.msg))
        return 0;
    return CPerform(target_, message.msg, static_cast<KvParam>(message.wParam),
                    static_cast<KvParam>(message.lParam));
}

} // namespace kv
