#include "platform/session/session_end.h"

#include <QSocketNotifier>

namespace kv {

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent) {
    if (signals_.WakeFd() < 0)
        return;
    notifier_ = new QSocketNotifier(signals_.WakeFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        signals_.Drain();
        emit Ended();
    });
}

// The notifier goes before the pipe it watches.
TSessionEnd::~TSessionEnd() {
    delete notifier_;
}

} // namespace kv
