// The registry of a form's global variables.
#include "framework/forms/global_var_registry.h"

#include <algorithm>
#include <cstring>

#include "framework/controls/kv_perform.h"
#include "platform/platform_errors.h"

namespace kv {

// Keeps blocks of bytes shared by name between forms. A block's id is its index in blocks_ plus
// one, and Block turns an id back into a pointer, or nullptr for an id that is out of range or
// retired. Register and Set pass values on through Deliver, which sends a message to the
// subscriber's parent; DeliverToComponent and ComponentAllowsChange do that parent's part. Allow
// asks the subscribers but stores nothing, and Set does not call it, so a caller that wants
// consent must ask first.
TGlobalVarRegistry::TBlock* TGlobalVarRegistry::Block(int id) {
    if (id < 1 || id > static_cast<int>(blocks_.size()) || !blocks_[id - 1].inUse)
        return nullptr;
    return &blocks_[id - 1];
}

const TGlobalVarRegistry::TBlock* TGlobalVarRegistry::Block(int id) const {
    return const_cast<TGlobalVarRegistry*>(this)->Block(id);
}

void TGlobalVarRegistry::Deliver(int id, std::size_t index, bool initEvent) {
    TBlock* block = Block(id);
    if (block == nullptr || index >= block->subscribers.size())
        return;
    // Copied too, since a handler that registers another variable can reallocate the vectors and
    // leave references into them dangling.
    const TSubscriber subscriber = block->subscribers[index];
    // A copy of the value: a subscriber's handler may publish again while this one is delivered.
    const std::array<std::uint8_t, GlobalVarValueSize> value = block->value;
    const TGlobalVarValue delivery{id, value.data(), block->size, initEvent};
    if (subscriber.component == nullptr)
        return;
    CPerform(subscriber.parent, KV_GLOBALDELIVER, ToParam(subscriber.component.data()), ToParam(&delivery));
}

int TGlobalVarRegistry::Register(const TGlobalVarDef& def) {
    int id = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        // A retired block keeps its name but is passed over, so the name then gets a new block at
        // the end.
        if (blocks_[i].inUse && blocks_[i].name == def.varName) {
            id = static_cast<int>(i) + 1;
            break;
        }
    }
    if (id != 0) {
        Deliver(id, 0, false);
    } else {
        TBlock block;
        block.name = def.varName;
        blocks_.push_back(std::move(block));
        id = static_cast<int>(blocks_.size());
    }
    // Looked up after the delivery and the push_back, as either can move the blocks in memory.
    TBlock* block = Block(id);
    block->subscribers.push_back({def.component, def.parent, def.varName});
    Deliver(id, block->subscribers.size() - 1, false);
    return id;
}

void TGlobalVarRegistry::Unregister(const TGlobalVarDef& def) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        TBlock& block = blocks_[i];
        if (!block.inUse || block.name != def.varName)
            continue;
        const auto subscriber = std::find_if(block.subscribers.begin(), block.subscribers.end(), [&](const TSubscriber& s) {
            // The name and parent are not enough: two variables of one name on one form differ in
            // component alone.
            return s.component == def.component && s.parent == def.parent && s.varName == def.varName;
        });
        if (subscriber == block.subscribers.end())
            return;
        block.subscribers.erase(subscriber);
        if (block.subscribers.empty()) {
            block.inUse = false;
            block.size = 0;
        }
        return;
    }
}

void TGlobalVarRegistry::Set(const TGlobalVarValue& value) {
    TBlock* block = Block(value.id);
    if (block == nullptr)
        return;
    // Tested before anything is written, so an oversized value leaves the stored one whole.
    if (value.size > GlobalVarValueSize)
        throw ERangeError("Range check error");
    if (value.size > 0) {
        block->size = value.size;
        std::memcpy(block->value.data(), value.data, static_cast<std::size_t>(value.size));
    }
    // Subscribers may leave while the value goes round: the count is read each time.
    for (std::size_t i = 0; Block(value.id) != nullptr && i < Block(value.id)->subscribers.size(); ++i)
        Deliver(value.id, i, value.initEvent);
}

bool TGlobalVarRegistry::Allow(int id) {
    TBlock* block = Block(id);
    if (block == nullptr)
        return true;
    // A copy, so that handlers may register or leave while the question goes round.
    const std::vector<TSubscriber> subscribers = block->subscribers;
    for (const TSubscriber& s : subscribers) {
        if (s.parent == nullptr || s.component == nullptr || IsDestroying(s.parent))
            continue;
        // The first refusal ends the round; later subscribers are not asked.
        if (CPerform(s.parent, KV_GLOBALCHANGEALLOWED, ToParam(s.component.data())) == 0)
            return false;
    }
    return true;
}

bool TGlobalVarRegistry::InUse(int id) const {
    return Block(id) != nullptr;
}

std::vector<std::uint8_t> TGlobalVarRegistry::Value(int id) const {
    const TBlock* block = Block(id);
    if (block == nullptr)
        return {};
    return {block->value.begin(), block->value.begin() + block->size};
}

namespace {

// Direct children pass; a component inside a panel on the form gives nullptr, which the casts
// below turn into no variable.
QObject* ChildComponent(QWidget* form, QObject* component) {
    return component != nullptr && component->parent() == form ? component : nullptr;
}

} // namespace

void DeliverToComponent(QWidget* form, QObject* component, const TGlobalVarValue& value) {
    if (auto* var = qobject_cast<TKvGlobalVar*>(ChildComponent(form, component)))
        var->ReceiveValue(value.data, value.size, value.initEvent);
}

bool ComponentAllowsChange(QWidget* form, QObject* component) {
    // A plain TKvGlobalVar fails this cast and so refuses, though DeliverToComponent still hands
    // it values.
    auto* integer = qobject_cast<TKvGlobalInteger*>(ChildComponent(form, component));
    return integer != nullptr && integer->ChangeAllowed();
}

} // namespace kv
