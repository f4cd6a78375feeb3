// Named values shared by the forms of a module.
#include "framework/controls/kv_global_var.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/controls/guarded_call.h"
#include "framework/controls/host_link.h"
#include "platform/platform_errors.h"

namespace kv {

// Shares a value between labels by messages to the host's main form. Connect registers the label
// and keeps the returned id, which PublishValue puts in each record it sends. Incoming bytes enter
// at ReceiveValue, which stores them, lets ValueReceived decode them and then raises DoNewValue.
// The integer variant asks for permission before it publishes, and its own value changes only when
// a delivery arrives, not in SetValue.
TKvGlobalVar::TKvGlobalVar(QWidget* parent) : TKvLabel(parent) {
    SetVisible(false);
}

TGlobalVarDef TKvGlobalVar::Definition() const {
    TGlobalVarDef def;
    QWidget* parent = parentWidget();
    def.parent = parent;
    def.component = const_cast<TKvGlobalVar*>(this);
    def.componentIndex = parent != nullptr ? static_cast<std::int32_t>(parent->children().indexOf(this)) : -1;
    def.parentName = parent != nullptr ? parent->objectName().toStdString() : std::string();
    def.varName = varName_.toStdString();
    return def;
}

void TKvGlobalVar::Connect(bool active) {
    if (active) {
        received_.clear();
        const TGlobalVarDef def = Definition();
        registering_ = true;
        try {
            varId_ = static_cast<int>(PerformOnHostMainForm(KV_GLOBALREGISTER, 0, ToParam(&def)));
        } catch (...) {
            // Without this reset a failed registration would leave the flag set, and later
            // deliveries would raise no event unless WantInitEvent is on.
            registering_ = false;
            throw;
        }
        registering_ = false;
        connected_ = true;
        if (hasPending_) {
            // connected_ must already be true here, or PublishValue would store the bytes as
            // pending again instead of sending them.
            const std::vector<std::uint8_t> pending = std::move(pending_);
            hasPending_ = false;
            pending_.clear();
            PublishValue(pending.data(), static_cast<int>(pending.size()), false);
        }
    } else {
        if (connected_) {
            const TGlobalVarDef def = Definition();
            PerformOnHostMainForm(KV_GLOBALUNREGISTER, 0, ToParam(&def));
        }
        connected_ = false;
    }
}

void TKvGlobalVar::PublishValue(const void* bytesIn, int size, bool initEvent) {
    // The registry's value field; the publisher hears of an oversized value, not the registry's
    // guarded dispatch.
    if (size > GlobalVarValueSize)
        throw ERangeError("Range check error");
    if (connected_) {
        const TGlobalVarValue value{varId_, bytesIn, size, initEvent};
        PerformOnHostMainForm(KV_GLOBALSET, 0, ToParam(&value));
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(bytesIn);
    // Each call replaces the bytes held before, so only the last value published ahead of the
    // connection is sent. A negative size counts as empty.
    pending_.assign(bytes, bytes + std::max(size, 0));
    hasPending_ = true;
}

void TKvGlobalVar::ReceiveValue(const void* bytesIn, int size, bool initEvent) {
    received_.clear();
    // An empty delivery leaves received_ empty and raises no event.
    if (size <= 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(bytesIn);
    received_.assign(bytes, bytes + size);
    // Decoding comes before the event, so a handler that reads the value sees the new one.
    ValueReceived(received_.data(), size);
    // A value delivered during the component's own registration is an event only when wanted.
    if (!registering_ || wantInitEvent_)
        DoNewValue(initEvent);
}

void TKvGlobalVar::ValueReceived(const std::uint8_t*, int) {}

void TKvGlobalVar::DoNewValue(bool) {
    GuardedEvent(this,
                 {">> TKvGlobalVar.DoNewValue. FOnNewValue", "<< TKvGlobalVar.DoNewValue. FOnNewValue",
                  "***** TKvGlobalVar.DoNewValue. FOnNewValue, Unhandled App Exception: "},
                 OnNewValue, static_cast<QObject*>(this));
}

KvParam TKvGlobalVar::Perform(int msg, KvParam wParam, KvParam lParam) {
    // No part in the layout, and the form's hiding leaves it out: it stays as the program set it.
    if (msg == KV_ISSUITECONTROL || msg == KV_ENDHIDE)
        return 0;
    return TKvLabel::Perform(msg, wParam, lParam);
}

TKvGlobalInteger::TKvGlobalInteger(QWidget* parent) : TKvGlobalVar(parent) {}

void TKvGlobalInteger::ValueReceived(const std::uint8_t* bytesIn, int size) {
    // Bytes of another length leave value_ as it was.
    if (size != 4)
        return;
    std::memcpy(&value_, bytesIn, sizeof value_);
    SetCaption(QString::number(value_));
}

void TKvGlobalInteger::DoNewValue(bool initEvent) {
    // After 5 has been notified, another 5 is silent unless initEvent is set, while 7 raises the
    // event. firstValue_ is needed because lastNotified_ starts at 0, so a first value of 0 would
    // otherwise look unchanged.
    if (!firstValue_ && value_ == lastNotified_ && !initEvent)
        return;
    // Recorded before the handler runs, so the same value delivered again from inside the handler
    // is not notified twice.
    lastNotified_ = value_;
    firstValue_ = false;
    GuardedEvent(this,
                 {">> TKvGlobalInteger.DoNewValue. FOnNewValue", "<< TKvGlobalInteger.DoNewValue. FOnNewValue",
                  "***** TKvGlobalInteger.DoNewValue. FOnNewValue, Unhandled App Exception: "},
                 OnNewValue, static_cast<QObject*>(this));
}

bool TKvGlobalInteger::ChangeAllowed() {
    bool allow = true;
    GuardedEvent(this,
                 {">> TKvGlobalInteger.ChangeAllowed. OnAllowChange", "<< TKvGlobalInteger.ChangeAllowed. OnAllowChange",
                  "***** TKvGlobalInteger.ChangeAllowed. OnAllowChange, Unhandled App Exception: "},
                 OnAllowChange, static_cast<QObject*>(this), allow);
    return allow;
}

bool TKvGlobalInteger::SetValue(std::int32_t newValue) {
    int id = VarId();
    // A reply of 0 ends the call before anything is published. The id travels by address, so it
    // has to be a local that outlives the call.
    if (PerformOnHostMainForm(KV_GLOBALALLOW, 0, ToParam(&id)) == 0)
        return false;
    PublishValue(&newValue, sizeof newValue, false);
    return true;
}

} // namespace kv
