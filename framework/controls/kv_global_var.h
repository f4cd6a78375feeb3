// Named values shared by the forms of a module: labels that register under a variable name with
// the host's main form, publish values to every registered label of that name and receive theirs.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/controls/kv_label.h"

namespace kv {

class TKvGlobalVar;

// The registration record of KV_GLOBALREGISTER and KV_GLOBALUNREGISTER: the component's index
// among its parent's children when it connected (for the trace only: a sibling deleted or raised
// moves it), the component itself, its parent (which the registry delivers to), the parent's name
// and the variable's name.
struct TGlobalVarDef {
    std::int32_t componentIndex = 0;
    TKvGlobalVar* component = nullptr;
    QWidget* parent = nullptr;
    std::string parentName;
    std::string varName;
};

// KV_GLOBALSET's record and KV_GLOBALDELIVER's delivery record.
struct TGlobalVarValue {
    std::int32_t id = 0;
    const void* data = nullptr;
    std::int32_t size = 0;
    bool initEvent = false;
};

// The largest value a variable holds, in bytes.
inline constexpr int GlobalVarValueSize = 251;

// Carries any value as bytes. It is invisible and connected by its form's InitForm.
class TKvGlobalVar : public TKvLabel {
    Q_OBJECT

public:
    explicit TKvGlobalVar(QWidget* parent = nullptr);

    QString KvVarName() const { return varName_; }
    void SetKvVarName(const QString& name) { varName_ = name; }
    bool WantInitEvent() const { return wantInitEvent_; }
    void SetWantInitEvent(bool value) { wantInitEvent_ = value; }
    std::function<void(QObject* sender)> OnNewValue;

    // Registers (true) or unregisters (false) with the host's main form; a value published
    // before the connection is published once connected.
    void Connect(bool active);
    bool Connected() const { return connected_; }
    int VarId() const { return varId_; }

    // To every subscriber of the name; kept until the connection while not connected. A size
    // above GlobalVarValueSize raises ERangeError and publishes nothing.
    void PublishValue(const void* bytesIn, int size, bool initEvent);
    // The registry's delivery (KV_GLOBALDELIVER).
    void ReceiveValue(const void* bytesIn, int size, bool initEvent);
    // The value last received.
    const std::vector<std::uint8_t>& Received() const { return received_; }

    // KV_ISSUITECONTROL 0: no part in the layout.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    virtual void ValueReceived(const std::uint8_t* bytesIn, int size);
    virtual void DoNewValue(bool initEvent);

private:
    TGlobalVarDef Definition() const;

    QString varName_;
    bool wantInitEvent_ = false;
    bool connected_ = false;
    bool registering_ = false;
    int varId_ = 0;
    bool hasPending_ = false;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> received_;
};

// A 32-bit integer shown as its caption. Every subscriber is asked before a change.
class TKvGlobalInteger : public TKvGlobalVar {
    Q_OBJECT

public:
    explicit TKvGlobalInteger(QWidget* parent = nullptr);

    // Publishes the value when every subscriber allows the change; false and nothing changes
    // otherwise.
    virtual bool SetValue(std::int32_t newValue);
    virtual std::int32_t GetValue() const { return value_; }

    std::function<void(QObject* sender, bool& allow)> OnAllowChange;
    // Asked by the registry (KV_GLOBALCHANGEALLOWED).
    bool ChangeAllowed();

protected:
    void ValueReceived(const std::uint8_t* bytesIn, int size) override;
    // The first value always; afterwards only a change or an initialisation.
    void DoNewValue(bool initEvent) override;

private:
    std::int32_t value_ = 0;
    bool firstValue_ = true;
    std::int32_t lastNotified_ = 0;
};

} // namespace kv
