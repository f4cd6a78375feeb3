// The quasi-modal dialog: a modeless window that acts as modal for the form that owns it, whose
// controls (but not its grids) it disables while it is open.
#pragma once

#include <QPointer>

#include <vector>

#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

// Where a form is placed when it is created.
enum TFormPosition : int { poDesigned, poDefault, poScreenCenter };

class TKvKvasiModalDialog : public TKvModelessPopupDialog {
    Q_OBJECT

public:
    // At most this many controls of the owner are disabled; one more raises ERangeError.
    static constexpr int MaxDisabledControls = 1001;

    // The owner's enabled controls are recorded when the owner is a form whose window is shown.
    explicit TKvKvasiModalDialog(QWidget* owner);

    // poScreenCenter (the default): centred on the screen at its scaled size; poDesigned: at its
    // designed place; any other: covering the owner's client area exactly.
    TFormPosition Position() const { return position_; }
    void SetPosition(TFormPosition position) { position_ = position; }

    // Ends the quasi-modal state: false, with a beep, when the dialog may not close; otherwise
    // the owner's controls are enabled again and the owner releases the dialog.
    virtual bool EndKvasiModal();

    TKvBasisForm* OwnerForm() const { return ownerForm_; }
    const std::vector<QPointer<QWidget>>& DisabledControls() const { return disabled_; }

    bool UseDefaultBounds(QRect& bounds) override;
    bool AllowClose(QObject* component) override;
    bool CanCloseForm() override { return closing_; }
    void InitForm() override;
    bool MergeMenus() override { return true; }

protected:
    // The window's own close button does nothing: the dialog closes through EndKvasiModal.
    bool SystemClose() override { return false; }

private:
    void DisableOwnerControls(QWidget* control);

    bool closing_ = false;
    std::vector<QPointer<QWidget>> disabled_;
    QPointer<TKvBasisForm> ownerForm_;
    TFormPosition position_ = poScreenCenter;
};

} // namespace kv
