// Tab moves through nested containers by the framework's tab order, and the arrow-key walk.
#include "framework/controls/tab_navigation.h"

#include <QVariant>

#include <limits>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/virtual_keys.h"

namespace kv {

namespace {

// Moves the focus by passing messages between containers. FocusNextControl starts a move by
// sending the control's tab order to its container; ContainerFocusNext and ContainerFocusPrev look
// for the next child with FindNextTabControl, offer it the move through OfferChild, and pass the
// move to the parent or wrap around when no child accepts. The orders -1 and 9999 stand for the
// places before the first and after the last child. A new move clears the focus-done flag, and the
// container functions do nothing while it is set. ArrowKeyNavigate works apart from this and sets
// the focus directly.
constexpr char TabOrderProperty[] = "TabOrder";
bool tabForward = true;

// Lists direct children only, leaving out child windows, which have a tab cycle of their own. The
// list keeps Qt's child order, which settles ties between equal tab orders.
QList<QWidget*> WindowedChildren(const QWidget* container) {
    QList<QWidget*> children;
    if (container == nullptr)
        return children;
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (IsWindowed(child) && !child->isWindow())
            children.append(child);
    }
    return children;
}

bool IsRadioButton(const QWidget* control) {
    return control != nullptr && IsIdentifier(control, "TKvRadioButton");
}

bool IsSelected(const QWidget* radio) {
    return radio->property("checked").toBool();
}

// isHidden() is true only for a widget that is itself hidden, so children of a form not yet shown
// still count as shown. isEnabled() also takes in disabled ancestors.
bool ShownAndEnabled(const QWidget* control) {
    return !control->isHidden() && control->isEnabled();
}

// A selected radio button that is hidden or disabled does not count, so the unselected ones then
// remain reachable.
bool HasSelectedRadioTabStop(const QList<QWidget*>& children) {
    for (const QWidget* child : children) {
        if (IsRadioButton(child) && IsSelected(child) && ShownAndEnabled(child) && TabStop(child))
            return true;
    }
    return false;
}

// The move goes on past the container, in its parent.
void LeaveContainer(QWidget* container, int msg) {
    // The container's own tab order tells the parent where to continue its search.
    CPerform(container->parentWidget(), msg, TabOrder(container));
}

// One step of the container protocol: the accepted child N is entered (a container) or focused.
enum class TStep { Rejected, Done };

// Rejected tells the caller's loop to try the next child in order. Done ends the loop, even if the
// focus did not move because the current control may not be left.
TStep OfferChild(QWidget* from, QWidget* next, int msg, int entryOrder) {
    // A move that starts on a radio button passes over the other radio buttons. The starting
    // control may be null, which counts as no radio button.
    if (IsRadioButton(from) && IsRadioButton(next))
        return TStep::Rejected;
    if (!ShownAndEnabled(next))
        return TStep::Rejected;
    // An answer of 0 means a plain control, -1 a container with nothing to enter, and other values
    // a container that takes the move itself.
    const KvParam entry = CPerform(next, KV_FOCUSENTRY);
    if (entry == -1 || (entry == 0 && !TabStop(next)))
        return TStep::Rejected;
    if (entry != 0)
        CPerform(next, msg, entryOrder);
    else if (CanLeaveCurrent(next))
        CSetFocus(next, true);
    return TStep::Done;
}

} // namespace

int TabOrder(const QWidget* control) {
    if (control == nullptr)
        return -1;
    const QVariant order = control->property(TabOrderProperty);
    if (order.isValid())
        return order.toInt();
    const QWidget* parent = control->parentWidget();
    // The fallback index counts all direct child widgets, not only the windowed ones.
    return parent != nullptr
               ? static_cast<int>(parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).indexOf(control))
               : 0;
}

void SetTabOrder(QWidget* control, int tabOrder) {
    control->setProperty(TabOrderProperty, tabOrder);
}

bool TabStop(const QWidget* control) {
    return (control->focusPolicy() & Qt::TabFocus) != 0;
}

bool TabForward() {
    return tabForward;
}

// The flag and the direction are set before the checks, so they change even when the move is then
// refused.
void FocusNextControl(QWidget* control, bool forward) {
    SetFocusDone(false);
    tabForward = forward;
    if (control == nullptr || !CanLeaveCurrent(nullptr))
        return;
    std::int32_t tabOrder = TabOrder(control);
    // The control may write another tab order through the pointer; if it does not, its own order
    // stands.
    CPerform(control, KV_GETTABORDER, 0, ToParam(&tabOrder));
    const int msg = forward ? KV_FOCUSNEXT : KV_FOCUSPREV;
    if (!IsIdentifier(control, "TKvPageBook")) {
        QWidget* container = FromParam<QWidget>(CPerform(control, KV_GETTABPARENT));
        CPerform(container != nullptr ? container : control->parentWidget(), msg, tabOrder);
        return;
    }
    QWidget* pageForm = HostedFormOf(control);
    if (forward) {
        // Going forward, the page's form comes after the book itself, so the move enters the form
        // from its start.
        if (pageForm != nullptr)
            CPerform(pageForm, KV_FOCUSNEXT, -1);
        else
            CPerform(control->parentWidget(), KV_FOCUSNEXT, tabOrder);
        return;
    }
    // Going backward, the parent moves first. Only if the focus then rests on the book does the
    // move go on into the form, from its end. The form is looked up again because the move may
    // have changed it.
    CPerform(control->parentWidget(), KV_FOCUSPREV, tabOrder);
    pageForm = HostedFormOf(control);
    if (control->hasFocus() && pageForm != nullptr)
        CPerform(pageForm, KV_FOCUSPREV, 9999);
}

QWidget* FindNextTabControl(QWidget* container, int& tabOrder, bool forward) {
    const QList<QWidget*> children = WindowedChildren(container);
    const bool radioSelected = HasSelectedRadioTabStop(children);
    QWidget* found = nullptr;
    int foundOrder = forward ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    for (QWidget* child : children) {
        if (!TabStop(child) && CPerform(child, KV_FOCUSENTRY) == 0)
            continue;
        if (radioSelected && IsRadioButton(child) && !IsSelected(child))
            continue;
        const int order = TabOrder(child);
        // Both comparisons are strict, so the first of several equal orders wins. With orders 0,
        // 1, 1, 4 and tabOrder 0, a forward search finds the first child of order 1.
        const bool better =
            forward ? (order > tabOrder && order < foundOrder) : (order < tabOrder && order > foundOrder);
        if (better) {
            found = child;
            foundOrder = order;
        }
    }
    // Each find moves tabOrder strictly onward, which is what makes the callers' loops end.
    if (found != nullptr)
        tabOrder = foundOrder;
    return found;
}

QWidget* FindTabOrderControl(QWidget* container, int tabOrder) {
    for (QWidget* child : WindowedChildren(container)) {
        if (TabOrder(child) == tabOrder)
            return child;
    }
    return nullptr;
}

bool TabFocusable(QWidget* control) {
    if (!IsWindowed(control))
        return false;
    switch (CPerform(control, KV_FOCUSENTRY)) {
    case 1:
        return true;
    case 0:
        // A plain control also depends on its ancestors: the climb ends at a window or a widget
        // without parent, at an ancestor that answers 1, or at one that fails.
        return ShownAndEnabled(control) && (control->isWindow() || control->parentWidget() == nullptr ||
                                            TabFocusable(control->parentWidget()));
    default:
        return false;
    }
}

KvParam ContainerFocusEntry(QWidget* container) {
    if (QWidget* form = HostedFormOf(container))
        return CPerform(form, KV_FOCUSENTRY);
    for (QWidget* child : WindowedChildren(container)) {
        const KvParam entry = CPerform(child, KV_FOCUSENTRY);
        // TabStop is not asked here, so a container may answer 1 though no child accepts a tab
        // move; the move then runs through it and out at the end.
        if (entry == 1 || (entry == 0 && ShownAndEnabled(child)))
            return 1;
    }
    return -1;
}

void ContainerFocusNext(QWidget* container, int tabOrder, TContainerEnd end) {
    if (FocusDone())
        return;
    // A disabled container is skipped by starting a new move from the container itself.
    if (!container->isEnabled()) {
        FocusNextControl(container, true);
        return;
    }
    if (QWidget* form = HostedFormOf(container)) {
        CPerform(form, KV_FOCUSNEXT, -1);
        return;
    }
    // This stays the control where the move began while order advances, so the radio rule holds
    // for the whole walk. It is null when the move enters with -1.
    QWidget* from = FindTabOrderControl(container, tabOrder);
    int order = tabOrder;
    while (QWidget* next = FindNextTabControl(container, order, true)) {
        if (OfferChild(from, next, KV_FOCUSNEXT, -1) == TStep::Done)
            return;
    }
    if (end == TContainerEnd::LeaveToParent)
        LeaveContainer(container, KV_FOCUSNEXT);
    else if (tabOrder != -1)
        CPerform(container, KV_FOCUSNEXT, -1);
}

void ContainerFocusPrev(QWidget* container, int tabOrder, TContainerEnd end) {
    if (FocusDone())
        return;
    if (!container->isEnabled()) {
        FocusNextControl(container, false);
        return;
    }
    // This must come before the hosted form is asked, or the move would go straight back into the
    // form it is leaving.
    if (end == TContainerEnd::LeaveToParent && tabOrder == -1) {
        // The move comes back out of a form this container hosts.
        LeaveContainer(container, KV_FOCUSPREV);
        return;
    }
    if (QWidget* form = HostedFormOf(container)) {
        CPerform(form, KV_FOCUSPREV, 9999);
        return;
    }
    QWidget* from = FindTabOrderControl(container, tabOrder);
    int order = tabOrder;
    while (QWidget* next = FindNextTabControl(container, order, false)) {
        if (OfferChild(from, next, KV_FOCUSPREV, 9999) == TStep::Done)
            return;
    }
    if (end == TContainerEnd::LeaveToParent)
        LeaveContainer(container, KV_FOCUSPREV);
    else if (tabOrder != 9999 && !IsIdentifier(from, "TKvFocusOneLevelDown"))
        CPerform(container, KV_FOCUSPREV, 9999);
}

void ArrowKeyNavigate(int& key, QWidget* control) {
    if (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN)
        return;
    const auto isWalkable = [](const QWidget* w) {
        return IsIdentifier(w, "TKvButton") || IsIdentifier(w, "TKvRCBox");
    };
    if (control == nullptr || !isWalkable(control) || !CanLeaveCurrent(nullptr))
        return;
    const bool backward = key == VK_LEFT || key == VK_UP;
    const int own = TabOrder(control);
    QWidget* nearest = nullptr;  // the closest tab order before (after) the control's
    QWidget* farthest = nullptr; // the largest (smallest) of all, for the cyclic step
    for (QWidget* sibling : WindowedChildren(control->parentWidget())) {
        // With false the call serves as a test of whether the sibling can take the focus.
        if (sibling == control || !isWalkable(sibling) || !CSetFocus(sibling, false))
            continue;
        const int order = TabOrder(sibling);
        if (backward) {
            if (order < own && (nearest == nullptr || order > TabOrder(nearest)))
                nearest = sibling;
            if (farthest == nullptr || order > TabOrder(farthest))
                farthest = sibling;
        } else {
            if (order > own && (nearest == nullptr || order < TabOrder(nearest)))
                nearest = sibling;
            if (farthest == nullptr || order < TabOrder(farthest))
                farthest = sibling;
        }
    }
    // With orders 0, 1, 2 and Right pressed on 2, there is no nearest, so the smallest order, 0,
    // is chosen.
    QWidget* chosen = nearest != nullptr ? nearest : farthest;
    if (chosen != nullptr && CanLeaveCurrent(chosen))
        CSetFocus(chosen, true);
    // The key is used up even when no sibling could take the focus.
    key = 0;
}

} // namespace kv
