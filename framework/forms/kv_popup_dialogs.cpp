// The modal and the modeless dialog bases.
#include "framework/forms/kv_popup_dialogs.h"

#include "framework/modulelink/class_identification.h"

namespace kv {

Qt::WindowFlags WindowFlagsOf(TFormBorderStyle style, bool minimizeButton) {
    if (style == bsNone)
        return Qt::Dialog | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style == bsToolWindow || style == bsSizeToolWin)
        flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (minimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

TKvModalPopupDialog::TKvModalPopupDialog(QWidget* owner) : TKvBasisForm(owner) {
    SetBorderStyle(bsSingle);
}

TKvModalPopupDialog::~TKvModalPopupDialog() {
    // Leaves the framework while still a dialog: the deactivation asks MergeMenus(), which the
    // base form's destructor would answer as a form that merges its menu.
    BeforeDestruction();
    // A dialog inside another modal dialog gives that dialog its menu back.
    if (Owner() != nullptr && InsideModalDialog()) {
        if (TKvBasisForm* form = OwnerBasisForm())
            form->MergeMenu();
    }
}

TFormBorderStyle TKvModalPopupDialog::ShownBorderStyle(TFormBorderStyle designed) {
    return designed == bsSizeable || designed == bsNone ? designed : bsDialog;
}

void TKvModalPopupDialog::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    setWindowFlags(WindowFlagsOf(ShownBorderStyle(style), false));
}

TKvBasisForm* TKvModalPopupDialog::OwnerBasisForm() const {
    return kv::OwnerBasisForm(Owner());
}

bool TKvModalPopupDialog::InsideModalDialog() const {
    // The owner chain ends at the main form, which stands for the last two owners of a form
    // whose chain ends at the application object.
    std::vector<QObject*> chain;
    for (QObject* o = Owner(); o != nullptr; o = OwnerOf(o))
        chain.push_back(o);
    if (!chain.empty())
        chain.pop_back();
    for (QObject* o : chain) {
        if (IsIdentifier(o, "TKvModalPopupDialog"))
            return true;
    }
    return false;
}

KvParam TKvModalPopupDialog::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISMODALPOPUP)
        return 1;
    return TKvBasisForm::Perform(msg, wParam, lParam);
}

TKvModelessPopupDialog::TKvModelessPopupDialog(QWidget* owner) : TKvBasisForm(owner) {
    SetBorderStyle(bsSizeable);
}

// As the modal dialog's: it merged no menu, and takes none back from the main form's stack (the
// base form's destructor would ask MergeMenus() of a form that merges its menu).
TKvModelessPopupDialog::~TKvModelessPopupDialog() {
    BeforeDestruction();
}

TFormBorderStyle TKvModelessPopupDialog::ShownBorderStyle(TFormBorderStyle designed) {
    return designed == bsSizeable || designed == bsSingle || designed == bsDialog ? designed : bsSingle;
}

void TKvModelessPopupDialog::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    const TFormBorderStyle shown = ShownBorderStyle(style);
    setWindowFlags(WindowFlagsOf(shown, shown != bsDialog));
}

void TKvModelessPopupDialog::FormCloseQuery(QObject*, bool& canClose) {
    if (!closeCheckRunning_)
        canClose = AllowClose(this);
}

bool TKvModelessPopupDialog::CheckCanClose() {
    closeCheckRunning_ = true;
    struct TReset {
        bool& flag;
        ~TReset() { flag = false; }
    } reset{closeCheckRunning_};
    return TKvBasisForm::CheckCanClose();
}

} // namespace kv
