// Guards the OnChange handlers of a group of mutually computed fields: a user's change runs the
// field's handler once, and a change of the same field that the handlers cause is undone.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/dataset/field.h"

namespace kv {

class TEventItem {
public:
    explicit TEventItem(TField& field);
    TField& Field() const { return field_; }
    const TFieldNotifyEvent& OwnHandler() const { return own_; }

private:
    void Changed(TField& field);
    TField& field_;
    TFieldNotifyEvent own_;
    bool running_ = false;
    Variant kept_;
};

class TEventStopper {
public:
    // Raises Exception "Parameter: Field and Parent must be assigned." for a null field, with
    // every handler already taken given back.
    explicit TEventStopper(std::initializer_list<TField*> fields);
    // Gives every field its own handler back.
    ~TEventStopper();
    TEventStopper(const TEventStopper&) = delete;
    TEventStopper& operator=(const TEventStopper&) = delete;

private:
    void Restore();
    std::vector<std::unique_ptr<TEventItem>> items_;
};

} // namespace kv
