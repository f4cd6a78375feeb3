// The end of the user's session (SIGTERM, SIGHUP) or Ctrl-C (SIGINT) as a Qt signal, so that a
// program with windows closes as its user would close it: its locks given back, its log kept.
#pragma once

#include <QObject>

#include "platform/termination_signals.h"

class QSocketNotifier;

namespace kv {

class TSessionEnd : public QObject {
    Q_OBJECT

public:
    // Catches the signals from now on; one object a process.
    explicit TSessionEnd(QObject* parent = nullptr);
    ~TSessionEnd() override;

signals:
    void Ended();

private:
    TTerminationSignals signals_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kv
