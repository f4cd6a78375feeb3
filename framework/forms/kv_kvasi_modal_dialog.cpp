// The quasi-modal dialog.
#include "framework/forms/kv_kvasi_modal_dialog.h"

#include <QScreen>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/forms/kv_message_box.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

// A grid and its in-cell editors stay enabled: they only stop cell editing (KV_DIALOGLOCK).
bool IsGridOrEditor(QWidget* control) {
    // An in-cell editor is recognised by a non-zero answer to KV_GETGRID.
    return IsIdentifier(control, "TKvGrid") || CPerform(control, KV_GETGRID) != 0;
}

} // namespace

TKvKvasiModalDialog::TKvKvasiModalDialog(QWidget* owner) : TKvModelessPopupDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ownerForm_ = kv::OwnerBasisForm(owner);
    if (owner == nullptr) {
        KvShowException("Owner is not a TWinControl", this);
        return;
    }
    // Only records the controls; InitForm disables them. An owner that is not a visible form
    // leaves the list empty.
    if (auto* form = qobject_cast<TKvBasisForm*>(owner);
        form != nullptr && form->HasWindow() && form->isVisible()) {
        for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            DisableOwnerControls(child);
    }
}

void TKvKvasiModalDialog::DisableOwnerControls(QWidget* control) {
    // Returns without descending, so everything inside a skipped control is left alone too.
    if (control->isWindow() || !IsWindowed(control) || IsGridOrEditor(control))
        return;
    // A control that is already disabled is not recorded, so EndKvasiModal will not enable it by
    // mistake.
    if (!control->testAttribute(Qt::WA_Disabled)) {
        if (static_cast<int>(disabled_.size()) >= MaxDisabledControls)
            throw ERangeError("Range check error");
        disabled_.emplace_back(control);
    }
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        DisableOwnerControls(child);
}

bool TKvKvasiModalDialog::UseDefaultBounds(QRect& bounds) {
    QWidget* owner = qobject_cast<QWidget*>(Owner());
    if (position_ != poDesigned && position_ != poScreenCenter && owner != nullptr) {
        bounds = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        return false;
    }
    // Scales about the form's centre: at 80 percent, x 100 and width 500 become x 150 and width
    // 400, and the centre stays at 350.
    const int percent = ScalePercent();
    const QRect g = geometry();
    bounds = QRect(g.x() + (100 - percent) * g.width() / 200, g.y() + (100 - percent) * g.height() / 200,
                   g.width() * percent / 100, g.height() * percent / 100);
    if (position_ == poScreenCenter) {
        const QScreen* screen =
            owner != nullptr && owner->screen() != nullptr ? owner->screen() : this->screen();
        if (screen != nullptr) {
            const QRect area = screen->geometry();
            bounds.moveTo(area.x() + (area.width() - bounds.width()) / 2,
                          area.y() + (area.height() - bounds.height()) / 2);
        }
    }
    return false;
}

bool TKvKvasiModalDialog::AllowClose(QObject* component) {
    closing_ = true;
    // CanCloseForm answers true just while the base class runs its check; the destructor clears
    // the flag on every way out, exceptions included.
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{closing_};
    return TKvModelessPopupDialog::AllowClose(component);
}

void TKvKvasiModalDialog::InitForm() {
    TKvModelessPopupDialog::InitForm();
    if (ownerForm_ != nullptr)
        ownerForm_->SetKvasiModalDialog(this);
    // An entry turns null if its control was deleted after the constructor recorded it.
    for (const QPointer<QWidget>& control : disabled_) {
        if (control == nullptr)
            continue;
        control->setEnabled(false);
        CPerform(control, KV_DIALOGLOCK);
    }
}

bool TKvKvasiModalDialog::EndKvasiModal() {
    if (!AllowClose(this)) {
        MessageBeep();
        return false;
    }
    // Runs backwards, so children come before their parents. A child under a still disabled parent
    // merely loses its own disabling here and becomes enabled together with the parent, so it can
    // receive KV_DIALOGUNLOCK while still disabled.
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) {
        QWidget* control = *it;
        if (control == nullptr || IsDestroying(control))
            continue;
        control->setEnabled(true);
        CPerform(control, KV_DIALOGUNLOCK);
    }
    // Emptied so that a second call does not enable controls that have been disabled for another
    // reason since.
    disabled_.clear();
    if (ownerForm_ != nullptr)
        ownerForm_->SetKvasiModalDialog(nullptr);
    SetKvActive(false);
    return true;
}

} // namespace kv
