// The base form's focus: where the focus goes when the form gets it, and tab moves inside it.
#include <QGuiApplication>

#include "datalayer/general/kv_exceptions.h"
#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/trace_hook.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/forms/kv_message_box.h"

namespace kv {

namespace {

bool IsFocusOneLevelDown(const QWidget* w) {
    return w != nullptr && IsIdentifier(w, "TKvFocusOneLevelDown");
}

bool Placeable(QWidget* control) {
    return CSetFocus(control, false) && TabFocusable(control);
}

// A panel given the focus passes it on to its first child, as if the move entered it.
void EnterPanel(QWidget* panel) {
    const bool focusDone = FocusDone();
    SetFocusDone(false);
    CPerform(panel, KV_FOCUSNEXT, -1);
    SetFocusDone(focusDone);
}

} // namespace

void TKvBasisForm::PlaceFocus() {
    // A control that is not the suite's takes the focus without becoming the current control, and
    // giving the current control the focus again would come back here without end.
    if (busy_ || isMinimized() || placingFocus_)
        return;
    placingFocus_ = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{placingFocus_};
    try {
        focusPending_ = false;
        const bool backwards = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
        QWidget* candidate = nullptr;
        int candidateOrder = 0;
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !IsWindowed(child) || !TabStop(child) || IsFocusOneLevelDown(child) ||
                !Placeable(child))
                continue;
            const int order = TabOrder(child);
            if (candidate == nullptr || (backwards ? order > candidateOrder : order < candidateOrder)) {
                candidate = child;
                candidateOrder = order;
            }
        }
        QWidget* remembered = activeControl_;
        const bool rememberedOk = remembered != nullptr && Placeable(remembered);
        if (isEnabled() && isVisible()) {
            QWidget* given = nullptr;
            if (rememberedOk) {
                given = remembered;
                CSetFocus(remembered, true);
                if (IsIdentifier(given, "TKvCustomPanel") && HostedFormOf(given) != nullptr)
                    given = nullptr;
            } else if (candidate != nullptr) {
                given = candidate;
                CSetFocus(candidate, true);
                CSetFocus(CurrentControl(), true);
            }
            if (given != nullptr && IsIdentifier(given, "TKvCustomPanel"))
                EnterPanel(given);
        }
        if (!rememberedOk && candidate == nullptr && !initialised_ && FocusIntoPage())
            focusPending_ = true;
    } catch (const EKvFatalErr&) {
        throw;
    } catch (const std::exception& e) {
        const std::string line = "(" + objectName().toStdString() + ") Exception in PlaceFocus: " + e.what();
        Trace(line);
        KvShowException(line, this);
    }
}

// KV_FOCUSNEXT: the next control after the tab order, wrapping round to the first.
void TKvBasisForm::FocusNext(int tabOrder) {
    if (FocusDone())
        return;
    int order = tabOrder;
    while (QWidget* next = FindNextTabControl(this, order, true)) {
        if (next->isHidden() || !next->isEnabled())
            continue;
        const KvParam entry = CPerform(next, KV_FOCUSENTRY);
        if (entry == -1)
            continue;
        if (entry == 1) {
            CPerform(next, KV_FOCUSNEXT, -1);
            return;
        }
        if (!TabStop(next))
            continue;
        if (CanLeaveCurrent(next))
            CSetFocus(next, true);
        return;
    }
    if (tabOrder != -1)
        CPerform(this, KV_FOCUSNEXT, -1);
}

// KV_FOCUSPREV: the control before the tab order, wrapping round to the last; a child form's
// move stops at its focus panel, which leaves the form.
void TKvBasisForm::FocusPrev(int tabOrder) {
    if (FocusDone())
        return;
    int order = tabOrder;
    while (QWidget* previous = FindNextTabControl(this, order, false)) {
        if (previous->isHidden() || !previous->isEnabled())
            continue;
        const KvParam entry = CPerform(previous, KV_FOCUSENTRY);
        if (entry == -1)
            continue;
        if (IsIdentifier(previous, "TKvPageBook")) {
            if (QWidget* pageForm = HostedFormOf(previous)) {
                CPerform(pageForm, KV_FOCUSPREV, 9999);
                return;
            }
        }
        if (entry == 1) {
            CPerform(previous, KV_FOCUSPREV, 9999);
            return;
        }
        if (!TabStop(previous))
            continue;
        if (CanLeaveCurrent(previous))
            CSetFocus(previous, true);
        return;
    }
    if (tabOrder == 9999 || IsFocusOneLevelDown(FindTabOrderControl(this, tabOrder)))
        return;
    CPerform(this, KV_FOCUSPREV, 9999);
}

} // namespace kv
