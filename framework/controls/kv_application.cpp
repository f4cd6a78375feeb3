// The suite's application object.
#include "framework/controls/kv_application.h"

#include <QTimer>

#include <algorithm>
#include <utility>

#include "framework/controls/event_loop_guard.h"
#include "framework/controls/trace_hook.h"
#include "platform/qttexts/qt_danish_texts.h"

namespace kv {

namespace {

bool Painting(QEvent::Type type) {
    return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
}

std::string MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

QPointer<QObject>& Sender() {
    static QPointer<QObject> sender;
    return sender;
}

// The handler sees which object's event raised while it runs.
void HandleFrom(QObject* receiver, std::exception_ptr error) {
    const QPointer<QObject> previous = std::exchange(Sender(), QPointer<QObject>(receiver));
    try {
        HandleApplicationException(error);
    } catch (...) {
        Sender() = previous;
        throw;
    }
    Sender() = previous;
}

} // namespace

QObject* TKvApplication::ExceptionSender() {
    return Sender().data();
}

// Qt's own dialogs, buttons and context menus speak Danish in every program of the suite.
TKvApplication::TKvApplication(int& argc, char** argv) : QApplication(argc, argv) {
    InstallQtDanishTexts(*this);
}

bool TKvApplication::notify(QObject* receiver, QEvent* event) {
    const QEvent::Type type = event->type();
    try {
        const bool done = QApplication::notify(receiver, event);
        if (type == QEvent::Paint && !failedPainting_.empty()) {
            // Painted again: its next failure is news. Receivers that are gone leave too.
            std::erase_if(failedPainting_,
                          [receiver](const QPointer<QObject>& p) { return !p || p == receiver; });
        }
        return done;
    } catch (...) {
        Report(std::current_exception(), receiver, event);
        // The event is dropped, as the framework's filter drops one whose handling raised.
        return true;
    }
}

void TKvApplication::Report(std::exception_ptr error, QObject* receiver, const QEvent* event) {
    if (!Painting(event->type())) {
        HandleFrom(receiver, error);
        return;
    }
    if (std::find(failedPainting_.begin(), failedPainting_.end(), receiver) != failedPainting_.end()) {
        if (Tracing()) {
            Trace("*** Fejl igen ved tegning *** " + MessageOf(error));
        }
        return;
    }
    failedPainting_.emplace_back(receiver);
    // A box opened inside a paint would run its loop in the middle of the window's repaint.
    QTimer::singleShot(0, this,
                       [error, sender = QPointer<QObject>(receiver)] { HandleFrom(sender.data(), error); });
}

} // namespace kv
