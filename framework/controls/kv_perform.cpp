// The framework's message primitives: CPerform, CPost, CFree.
#include "framework/controls/kv_perform.h"

#include <QCoreApplication>

#include <string>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/trace_hook.h"

namespace kv {

namespace {

// Sends, posts and frees for objects that may carry a TKvControl dispatch. CPerform and CFree
// first ask IsDestroying, which walks up the parents, so no handler runs inside a form that is
// being torn down. A posted message meets that question only on delivery, since its target may
// change while it waits. CPerform turns most failures into an answer, whereas DeliverPostedMessage
// lets them pass to its caller.
std::string NameOf(const QObject* object) {
    return object->objectName().toStdString();
}

// What a failed handler answers: a refusal for the questions that guard the focus and a close.
KvParam RefusalAnswer(int msg) {
    // For both leave questions 0 means consent, as TKvRCBox::CanLeave tests it, so a refusal there
    // must not be 0.
    switch (msg) {
    case KV_CANEXIT:
    case KV_CANLEAVEGROUP:
        return 1;
    case KV_POSTEDIT:
        return -1;
    default:
        return 0;
    }
}

} // namespace

TKvControl* AsKvControl(const QObject* object) {
    // A cross cast between two bases of one widget, hence dynamic_cast, which yields nullptr for a
    // foreign object.
    return dynamic_cast<TKvControl*>(const_cast<QObject*>(object));
}

bool IsDestroying(const QObject* object) {
    // Starts with the object itself and passes over foreign parents; nullptr gives false.
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (const TKvControl* control = AsKvControl(o); control != nullptr && control->Destroying())
            return true;
    }
    return false;
}

KvParam CPerform(QObject* component, int msg, KvParam wParam, KvParam lParam) {
    if (component == nullptr) {
        Trace(" **** Control = nil in CPerform");
        return 0;
    }
    if (IsDestroying(component)) {
        if (Tracing())
            Trace(" **** CPerform: " + NameOf(component) + " ComponentState = ( csDestroying)");
        return 0;
    }
    TKvControl* control = AsKvControl(component);
    if (control == nullptr)
        return 0;
    try {
        return control->Perform(msg, wParam, lParam);
    } catch (const EKvFatalErr&) {
        // Rethrown ahead of the general handler, which would otherwise turn it into an answer.
        throw;
    } catch (const std::exception& e) {
        if (Tracing())
            Trace("Unhandled Exception in CPerform: " + std::string(e.what()) +
                  "   -   CPerform: " + NameOf(component) + " (" + std::to_string(msg) + ") WM_USER + " +
                  std::to_string(msg - 1024) + " (" + std::to_string(wParam) + "," + std::to_string(lParam) +
                  ")");
        return RefusalAnswer(msg);
    }
}

bool CPost(QObject* target, int msg, KvParam wParam, KvParam lParam) {
    if (target != nullptr)
        QCoreApplication::postEvent(target, new TKvPostedMessage(msg, wParam, lParam));
    return true;
}

void CFree(QObject* component) {
    if (component == nullptr)
        return;
    if (IsDestroying(component)) {
        Trace("Freeing Destroying component (" + NameOf(component) + ")");
        return;
    }
    delete component;
}

void DeliverPostedMessage(QObject* receiver, const TKvPostedMessage& message) {
    if (IsDestroying(receiver))
        return;
    if (TKvControl* control = AsKvControl(receiver))
        control->Perform(message.Msg(), message.WParam(), message.LParam());
}

} // namespace kv
