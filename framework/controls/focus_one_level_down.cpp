// The focus panel that moves the tab focus out of a child form.
#include "framework/controls/focus_one_level_down.h"

#include <QFocusEvent>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/event_loop_guard.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/tab_navigation.h"

namespace kv {

namespace {

// A form's owner as the suite sees it (a page book, a form), else its parent.
QObject* FormOwner(QWidget* form) {
    const TKvControl* control = AsKvControl(form);
    return control != nullptr ? control->Owner() : form->parent();
}

} // namespace

TKvFocusOneLevelDown::TKvFocusOneLevelDown(QWidget* form) : TKvCustomPanel(form) {
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    setFocusPolicy(Qt::TabFocus);
    SetTabOrder(this, 999);
    SetKvExplosion(exOutside);
}

KvParam TKvFocusOneLevelDown::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
    case KV_FOCUSENTRY:
    case KV_GETEXPLOSION:
        return 0;
    default:
        return TKvCustomPanel::Perform(msg, wParam, lParam);
    }
}

void TKvFocusOneLevelDown::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    RunFromEventLoop([this] { PassFocusOn(); });
}

void TKvFocusOneLevelDown::PassFocusOn() {
    QWidget* form = parentWidget();
    if (form == nullptr)
        return;
    // The panel's own focus was no explicit placement: the move goes on from here.
    SetFocusDone(false);
    if (TabForward()) {
        if (IsIdentifier(form, "TKvChildForm")) {
            // The move goes on after the control the child form lies in.
            QWidget* host = form->isWindow() ? nullptr : form->parentWidget();
            if (host != nullptr)
                CPerform(host->parentWidget(), KV_FOCUSNEXT, TabOrder(host));
        } else {
            CPerform(FormOwner(form), KV_FOCUSNEXT, 0);
        }
        // A host that takes no part in tab moves (a plain tab page of a main form) passes nothing
        // on: the move wraps round to the form's first control, as a form's own does at its end.
        if (hasFocus())
            CPerform(form, KV_FOCUSNEXT, -1);
        return;
    }
    QWidget* current = CurrentControl();
    if (current != nullptr && current != this && form->isAncestorOf(current)) {
        if (!form->isWindow() && CPerform(form, KV_FOCUSOUTBACK, -1) != 0)
            return;
        CPerform(FormOwner(form), KV_FOCUSPREV, 9998);
        return;
    }
    CPerform(form, KV_FOCUSPREV, TabOrder(this));
}

} // namespace kv
