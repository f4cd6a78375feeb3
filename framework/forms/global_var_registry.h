// The registry of a form's global variables: one block per variable name with its subscribers and
// its current value; only the host main form's registry is used.
#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_global_var.h"

namespace kv {

class TGlobalVarRegistry {
public:
    // KV_GLOBALREGISTER: the variable id. An existing name first delivers its value again to its
    // first subscriber; the new subscriber then receives the value.
    int Register(const TGlobalVarDef& def);
    // KV_GLOBALUNREGISTER: the last subscriber leaving retires the block; its id is never reused.
    void Unregister(const TGlobalVarDef& def);
    // KV_GLOBALSET: stores a value of size above 0 and delivers to every subscriber; size 0
    // delivers the stored value again. A size above the value field raises ERangeError and
    // changes and delivers nothing.
    void Set(const TGlobalVarValue& value);
    // KV_GLOBALALLOW: true when every subscriber allows the change (also for an unknown id).
    bool Allow(int id);

    // Whether the id names a block in use, and its value (tests, the gallery).
    bool InUse(int id) const;
    std::vector<std::uint8_t> Value(int id) const;

private:
    struct TSubscriber {
        // Guarded: a subscriber freed without unregistering gets nothing.
        QPointer<TKvGlobalVar> component;
        QPointer<QWidget> parent;
        std::string varName;
    };
    struct TBlock {
        bool inUse = true;
        std::string name;
        std::array<std::uint8_t, GlobalVarValueSize> value{};
        int size = 0;
        std::vector<TSubscriber> subscribers;
    };

    TBlock* Block(int id);
    const TBlock* Block(int id) const;
    void Deliver(int id, std::size_t index, bool initEvent);

    std::vector<TBlock> blocks_;
};

// The form's side of KV_GLOBALDELIVER and KV_GLOBALCHANGEALLOWED: the subscriber component (wParam),
// when it is still the form's child and a TKvGlobalVar (a TKvGlobalInteger), receives the value (is
// asked).
void DeliverToComponent(QWidget* form, QObject* component, const TGlobalVarValue& value);
bool ComponentAllowsChange(QWidget* form, QObject* component);

} // namespace kv
