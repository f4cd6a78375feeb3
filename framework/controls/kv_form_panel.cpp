// The form panel.
#include "framework/controls/kv_form_panel.h"

#include <QFocusEvent>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_perform.h"

namespace kv {

// Hosts one form in a borderless panel and keeps its bounds in step with the panel. DoCreated asks
// the OnCreated handler for a form, stores it and lays it out; resizes, rectangle changes and
// KV_FORMCREATED later come back to LayoutForm, which does nothing while no form is hosted. Focus
// that lands on the panel is handed to the form as KV_FOCUSFORM.
TKvFormPanel::TKvFormPanel(QWidget* parent) : TKvCustomPanel(parent) {
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    setFocusPolicy(Qt::StrongFocus);
}

TKvFormPanel::~TKvFormPanel() {
    FreePanelForm();
}

void TKvFormPanel::DoCreated() {
    SetFrm(nullptr);
    if (!OnCreated)
        return;
    QWidget* form = nullptr;
    GuardedEvent(this,
                 {">> TKvFormPanel.DoCreated. FOnCreated", "<< TKvFormPanel.DoCreated. FOnCreated",
                  "***** TKvFormPanel.DoCreated. FOnCreated, Unhandled App Exception: "},
                 OnCreated, static_cast<QObject*>(OwnerForm(this)), form, static_cast<QWidget*>(this));
    if (form == nullptr)
        return;
    SetFrm(form);
    LayoutForm();
}

void TKvFormPanel::RecreateForm() {
    // The old form goes first, because DoCreated begins by clearing the stored form pointer.
    FreePanelForm();
    DoCreated();
}

void TKvFormPanel::SetFormRect(int leftPct, int topPct, int rightPct, int bottomPct) {
    leftPct_ = leftPct;
    topPct_ = topPct;
    rightPct_ = rightPct;
    bottomPct_ = bottomPct;
    LayoutForm();
}

void TKvFormPanel::LayoutForm() {
    QWidget* form = Frm();
    if (form == nullptr)
        return;
    const QRect client = contentsRect();
    const int w = client.width();
    const int h = client.height();
    // Multiplying before dividing keeps the integer arithmetic useful: a client 250 wide with a
    // rectangle from 0 to 33 per cent gives 250 * 33 / 100 = 82, where 33 / 100 first would give
    // 0.
    form->setGeometry(client.left() + w * leftPct_ / 100, client.top() + h * topPct_ / 100,
                      w * (rightPct_ - leftPct_) / 100, h * (bottomPct_ - topPct_) / 100);
    form->show();
}

void TKvFormPanel::SetPanelFormsActive(QWidget* control, bool active) {
    if (control == nullptr)
        return;
    if (IsIdentifier(control, "TKvFormPanel")) {
        if (QWidget* form = HostedFormOf(control)) {
            // The walk ends at a hosted form; a panel that hosts none falls through to the search
            // of its children.
            CPerform(form, KV_FORMSETACTIVE, active ? 1 : 0);
            return;
        }
    }
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A form lying directly among the children is stepped over, so it gets the state only
        // through a panel that hosts it.
        if (IsForm(child))
            continue;
        if (IsIdentifier(child, "TKvFormPanel"))
            SetPanelFormsActive(child, active);
        else if (auto* book = qobject_cast<TKvPageBook*>(child); book != nullptr && !active)
            book->SetPagesActive(false);
    }
}

KvParam TKvFormPanel::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_FORMCREATED) {
        LayoutForm();
        return 0;
    }
    return TKvCustomPanel::Perform(msg, wParam, lParam);
}

void TKvFormPanel::resizeEvent(QResizeEvent* event) {
    TKvCustomPanel::resizeEvent(event);
    LayoutForm();
}

void TKvFormPanel::focusInEvent(QFocusEvent* event) {
    if (QWidget* form = Frm()) {
        CPerform(form, KV_FOCUSFORM);
        return;
    }
    TKvCustomPanel::focusInEvent(event);
}

KvParam TKvRubberFormPanel::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return 3;
    return TKvFormPanel::Perform(msg, wParam, lParam);
}

} // namespace kv
