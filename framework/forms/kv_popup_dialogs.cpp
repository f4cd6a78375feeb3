// The modal and the modeless dialog bases.
#include "framework/forms/kv_popup_dialogs.h"

#include <algorithm>

#include "framework/controls/scaling.h"
#include "framework/forms/screen_placement.h"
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

bool TKvModalPopupDialog::FixedSize() const {
    return minimumSize() == maximumSize();
}

int TKvModalPopupDialog::FormScalePercent() {
    const int percent = TKvBasisForm::FormScalePercent();
    // A sizeable dialog is made smaller instead: its controls stretch with it.
    if (!isWindow() || borderStyle_ == bsSizeable)
        return percent;
    return FittingScalePercent(size(), percent, AvailableArea(this).size().shrunkBy(ExpectedFrame(this)));
}

bool TKvModalPopupDialog::UseDefaultBounds(QRect& bounds) {
    if (!isWindow() || isMaximized())
        return true;
    const int percent = ScalePercent();
    const QRect designed = geometry();
    // A form whose layout scales its controls where they lie has grown to their scaled extent
    // already, when it grew: that extent is not scaled again.
    const auto scaled = [&](int made, int measured) {
        const int size = made * percent / 100;
        return !NoScrollBars() && measured > made ? std::max(size, measured) : measured * percent / 100;
    };
    const QRect area = AvailableArea(this);
    const QMargins frame = ExpectedFrame(this);
    const QSize size = QSize(scaled(MadeSize().width(), designed.width()), scaled(MadeSize().height(), designed.height()))
                           .boundedTo(area.size().shrunkBy(frame));
    // A placed dialog grows round its centre.
    const QRect wanted(designed.x() + (designed.width() - size.width()) / 2,
                       designed.y() + (designed.height() - size.height()) / 2, size.width(), size.height());
    centred_ = !testAttribute(Qt::WA_Moved);
    bounds = PlaceOnScreen(wanted, centred_, area, frame);
    if (FixedSize())
        setFixedSize(bounds.size());
    return false;
}

void TKvModalPopupDialog::showEvent(QShowEvent* event) {
    TKvBasisForm::showEvent(event);
    if (placedWithFrame_ || !isWindow() || isMaximized())
        return;
    placedWithFrame_ = true;
    KeepWhollyOnScreen(this, centred_);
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
