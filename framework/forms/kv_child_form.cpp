// The child form.
#include "framework/forms/kv_child_form.h"

#include "datalayer/general/program_switches.h"
#include "framework/modulelink/class_identification.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/kv_perform.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"

namespace kv {

namespace {

// One flag shared by every child form, not one per form: SetLowResources raises it and the first
// child form to get past the checks in Activated clears it.
bool lowResources = false;

} // namespace

TKvChildForm::TKvChildForm(QWidget* owner, QWidget* parentWindow)
    : TKvBasisForm(owner), parentWindow_(parentWindow) {
    // The panel is recorded even when the page book wins as host below, so a form lying in a book
    // can still answer KV_FOCUSOUTBACK through a panel.
    parentControl_ = parentWindow != nullptr ? HostFindWinControl(parentWindow) : nullptr;
    if (parentControl_ != nullptr && IsIdentifier(parentControl_, "TKvFormPanel")) {
        formPanel_ = parentControl_;
        SetHostedInFormPanel(true);
    }
    QWidget* host = parentWindow;
    if (owner != nullptr && IsIdentifier(owner, "TKvPageBook"))
        host = owner;
    else if (formPanel_ != nullptr)
        host = formPanel_;
    // Qt::Widget clears any window flags, which makes this an embedded child instead of a window
    // of its own.
    setParent(host, Qt::Widget);
    resize(427, 273);
}

QWidget* TKvChildForm::PHandle() const {
    return parentControl_ != nullptr ? parentControl_ : parentWindow_;
}

void TKvChildForm::InitForm() {
    // A form panel fits its hosted form to itself.
    CPerform(parentWindow_, KV_FORMCREATED);
    TKvBasisForm::InitForm();
}

void TKvChildForm::SetBusy(bool value) {
    // Stops at the first basis form up the owner chain. If that is itself a child form, its own
    // SetBusy carries the call further up; without one the call has no effect.
    for (QObject* o = Owner(); o != nullptr; o = OwnerOf(o)) {
        if (auto* form = qobject_cast<TKvBasisForm*>(o)) {
            form->SetBusy(value);
            return;
        }
    }
}

void TKvChildForm::Activated(bool active, bool first) {
    TKvBasisForm::Activated(active, first);
    // Returning here leaves the flag set, so the warning is postponed and not lost.
    if (!active || !lowResources || IsBatchMode() || SuiteConfig().Program().insideLibrary)
        return;
    // Cleared before the message box opens, because closing the box can activate this form again
    // and would repeat the warning.
    lowResources = false;
    KvMessageDlg(
        Translate("¤0 Advarsel"),
        Translate(
            "¤0 Der er ikke tilstrækkeligt med systemresourcer til at programmet kan afvikles sikkert.") +
            "\n" + Translate("¤0 Prøv at lukke nogle programmer. Evt. må du genstarte Windows."),
        kbWarning);
}

KvParam TKvChildForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_KEYSTOOWNER:
        return 1;
    case KV_FOCUSOUTBACK:
        if (formPanel_ == nullptr)
            return 0;
        CPerform(formPanel_, KV_FOCUSPREV, -1);
        return 1;
    default:
        return TKvBasisForm::Perform(msg, wParam, lParam);
    }
}

void TKvChildForm::SetLowResources(bool value) {
    lowResources = value;
}

bool TKvChildForm::LowResources() {
    return lowResources;
}

} // namespace kv
