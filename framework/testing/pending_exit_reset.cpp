#include "framework/testing/pending_exit_reset.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kvtest {

bool ExitPending() {
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
    return probe.exec() == -1;
}

PendingExitReset::~PendingExitReset() {
    if (QCoreApplication::instance() == nullptr || !ExitPending())
        return;
    // Only the application's own loop clears the pending end, when it returns.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace kvtest
