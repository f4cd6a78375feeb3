// The framework's message primitives: CPerform sends a framework message, CPost posts one, CFree
// frees a component.
#pragma once

#include <QEvent>
#include <QObject>

#include "framework/controls/framework_messages.h"

namespace kv {

class TKvControl;

// The framework's dispatch of an object; nullptr for an object of no suite class.
TKvControl* AsKvControl(const QObject* object);

// The object, or a control it lies in, has begun its destruction (TKvControl::BeginDestruction).
bool IsDestroying(const QObject* object);

// The answer of the object's dispatch; 0 for nullptr, for an object of no suite class and for one
// being destroyed. An EKvFatalErr and anything that is no std::exception pass unchanged; any
// other exception is traced and answered 0 — or, for the questions whether the focus may leave
// a control (KV_CANEXIT, KV_CANLEAVEGROUP) and whether an edited row may be posted before a close
// (KV_POSTEDIT), with the refusal: a handler that fails has not agreed.
KvParam CPerform(QObject* component, int msg, KvParam wParam = 0, KvParam lParam = 0);

// Posts the message; it is delivered after the current handler returns, in posting order, and
// dropped when the target is destroyed first. True also for nullptr, which posts nothing.
bool CPost(QObject* target, int msg, KvParam wParam = 0, KvParam lParam = 0);

// Frees the component unless it is nullptr or being destroyed.
void CFree(QObject* component);

// The event that carries a posted framework message. Its number is fixed, not registered, so
// that every copy of the framework in a process knows it.
class TKvPostedMessage : public QEvent {
public:
    static constexpr QEvent::Type EventType =
        static_cast<QEvent::Type>(static_cast<int>(QEvent::User) + static_cast<int>(KV_MSGFIRST));

    TKvPostedMessage(int msg, KvParam wParam, KvParam lParam)
        : QEvent(EventType), msg_(msg), wParam_(wParam), lParam_(lParam) {}

    int Msg() const { return msg_; }
    KvParam WParam() const { return wParam_; }
    KvParam LParam() const { return lParam_; }

private:
    int msg_;
    KvParam wParam_;
    KvParam lParam_;
};

// Runs a posted message in its receiver's dispatch, as a window procedure would: exceptions are
// not caught here but at the event loop (the framework's filter calls it).
void DeliverPostedMessage(QObject* receiver, const TKvPostedMessage& message);

} // namespace kv
