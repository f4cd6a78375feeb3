// Event stoppers.
#include "evledger/shell/event_stopper.h"

#include "platform/platform_errors.h"

namespace kv {

// The field's handler is copied into own_ before it is replaced. The new handler captures this, so
// the item must stay at its address, hence the unique_ptr in items_.
TEventItem::TEventItem(TField& field) : field_(field), own_(field.OnChange) {
    field_.OnChange = [this](TField& f) { Changed(f); };
}

void TEventItem::Changed(TField& field) {
    // With 50 entered and a handler chain writing 51 back, 50 is set again; a notification from
    // that write finds equal values and stops.
    if (running_) {
        // Caused by the handler chain: the value the user gave stands.
        if (!SameValue(field.Value(), kept_)) {
            field.SetValue(kept_);
        }
        return;
    }
    running_ = true;
    kept_ = field.Value();
    try {
        if (own_) {
            own_(field);
        }
    } catch (...) {
        // Left set, running_ would make later user changes revert to the old kept_.
        running_ = false;
        throw;
    }
    running_ = false;
}

TEventStopper::TEventStopper(std::initializer_list<TField*> fields) {
    for (TField* f : fields) {
        // A constructor that throws does not run its own destructor, so the handlers are given
        // back here.
        if (!f) {
            Restore();
            throw Exception("Parameter: Field and Parent must be assigned.");
        }
        items_.push_back(std::make_unique<TEventItem>(*f));
    }
}

TEventStopper::~TEventStopper() { Restore(); }

void TEventStopper::Restore() {
    // Backwards, so that a field listed twice ends with its original handler, not the first item's
    // wrapper.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        (*it)->Field().OnChange = (*it)->OwnHandler();
    }
    items_.clear();
}

} // namespace kv
