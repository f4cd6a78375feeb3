// The group panel.
#include "framework/controls/kv_group_panel.h"

#include "framework/controls/guarded_call.h"

namespace kv {

// Lets the program veto focus leaving a raised panel. Perform routes KV_CANLEAVEGROUP to
// KvKillFocus, which passes moves to nowhere or within the group and puts the others to
// OnLeaveGroupPanel.
TKvGroupPanel::TKvGroupPanel(QWidget* parent) : TKvCustomPanel(parent) {
    SetBevelInner(bvNone);
    SetBevelOuter(bvRaised);
}

bool TKvGroupPanel::KvKillFocus(QWidget* target) {
    if (target == nullptr)
        return false;
    // A direct child, or the first widget inside one (the edit of a spin box), stays in the group.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == target)
            return false;
        const QList<QWidget*> inner = child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // The emptiness test comes first because first() needs a non-empty list.
        if (!inner.isEmpty() && inner.first() == target)
            return false;
    }
    bool accept = true;
    GuardedEvent(this,
                 {">> TKvGroupPanel.KvKillFocus. OnLeaveGroupPanel", "<< TKvGroupPanel.KvKillFocus. OnLeaveGroupPanel",
                  "***** TKvGroupPanel.KvKillFocus. OnLeaveGroupPanel, Unhandled App Exception: "},
                 OnLeaveGroupPanel, static_cast<QObject*>(this), accept);
    // The answer is inverted: accept left true returns false, which Perform sends as 0 and the
    // focus may go; accept set false becomes 1, a refusal.
    return !accept;
}

KvParam TKvGroupPanel::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 1;
    case KV_CANLEAVEGROUP:
        return KvKillFocus(FromParam<QWidget>(wParam)) ? 1 : 0;
    default:
        return TKvCustomPanel::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
