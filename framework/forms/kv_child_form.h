// The child form: a borderless form shown inside another widget (a page of a page book, a form
// panel, or any widget the caller names), which passes the keys it does not use to its owner.
#pragma once

#include <QPointer>

#include "framework/forms/kv_basis_form.h"

namespace kv {

class TKvChildForm : public TKvBasisForm {
    Q_OBJECT

public:
    // Shown inside the owner when the owner is a page book, else inside the form panel that
    // parentWindow is, else inside parentWindow.
    TKvChildForm(QWidget* owner, QWidget* parentWindow);

    // The suite control of the parent window when it is one, else the parent window.
    QWidget* PHandle() const;
    QWidget* ParentControl() const { return parentControl_; }
    QWidget* FormPanel() const { return formPanel_; }

    bool WantOneLevelDown() override { return true; }
    void InitForm() override;
    // The nearest owning form is busy, not the child form.
    void SetBusy(bool value) override;
    void Activated(bool active, bool first) override;
    // KV_KEYSTOOWNER 1; KV_FOCUSOUTBACK: a child form in a form panel moves the focus back out
    // of the panel (answer 1).
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    // The menu program's resource check sets it when the free resources run low; the next child
    // form to become active shows a warning once and clears it.
    static void SetLowResources(bool value);
    static bool LowResources();

private:
    QPointer<QWidget> parentWindow_;
    QPointer<QWidget> parentControl_;
    QPointer<QWidget> formPanel_;
};

} // namespace kv
