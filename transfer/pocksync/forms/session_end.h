// The end of the user's session (SIGTERM) as a Qt signal, so that Pocksync closes its window as
// the user would and the run's log is kept.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kv::pocksync {

class TSessionEnd : public QObject {
    Q_OBJECT

public:
    // Catches SIGTERM from now on; one object a process.
    explicit TSessionEnd(QObject* parent = nullptr);
    ~TSessionEnd() override;

signals:
    void Ended();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kv::pocksync
