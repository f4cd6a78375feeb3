// The two dialog bases: the modal dialog (shown with ShowModal) and the free-standing modeless
// window, which asks its controls and the program before it closes.
#pragma once

#include "framework/forms/kv_basis_form.h"

namespace kv {

// How the window's frame looks. The window manager draws the frame and its buttons and decides
// whether the user may size the window; the style only names the kind of window it asks for.
enum TFormBorderStyle : int { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// The window flags asked for a border style.
Qt::WindowFlags WindowFlagsOf(TFormBorderStyle style, bool minimizeButton);

class TKvModalPopupDialog : public TKvBasisForm {
    Q_OBJECT

public:
    explicit TKvModalPopupDialog(QWidget* owner = nullptr);
    ~TKvModalPopupDialog() override;

    // As designed; shown as bsDialog unless sizeable or borderless.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // bsSizeable and bsNone stay; every other style becomes bsDialog.
    static TFormBorderStyle ShownBorderStyle(TFormBorderStyle designed);

    // The nearest owner that is a TKvBasisForm.
    TKvBasisForm* OwnerBasisForm() const;
    // An owner of the dialog, the outermost one left out, is a modal dialog too.
    bool InsideModalDialog() const;

    bool UseOwnerColor() override { return false; }
    bool MergeMenus() override { return false; }
    // KV_ISMODALPOPUP 1.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;
    // Centred on its screen (where its program placed it, when it did), wholly on the screen's
    // free area: a sizeable dialog is made smaller where it would not fit.
    bool UseDefaultBounds(QRect& bounds) override;
    // A dialog that is not sizeable takes a smaller text size where the user's would not fit its
    // screen.
    int FormScalePercent() override;

protected:
    // The first show places the dialog once more with the frame the window manager gave it.
    void showEvent(QShowEvent* event) override;

private:
    bool FixedSize() const;

    TFormBorderStyle borderStyle_ = bsSingle;
    bool centred_ = false;
    bool placedWithFrame_ = false;
};

class TKvModelessPopupDialog : public TKvBasisForm {
    Q_OBJECT

public:
    explicit TKvModelessPopupDialog(QWidget* owner = nullptr);
    ~TKvModelessPopupDialog() override;

    // bsSizeable, bsSingle and bsDialog stay; every other style becomes bsSingle.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    static TFormBorderStyle ShownBorderStyle(TFormBorderStyle designed);

    // The window may close when the form answers KV_CANCLOSE (not asked again while its own
    // close check runs).
    void FormCloseQuery(QObject* sender, bool& canClose) override;
    bool CheckCanClose() override;
    bool UseOwnerColor() override { return false; }
    bool MergeMenus() override { return false; }

private:
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool closeCheckRunning_ = false;
};

} // namespace kv
