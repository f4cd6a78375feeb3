// The framework's side of every suite control and form.
#include "framework/controls/kv_control.h"

#include <cstdio>

#include "framework/controls/framework_filter.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/menu_execution.h"
#include "framework/controls/number_format.h"

namespace kv {

// Keeps the framework's state beside a widget and answers the messages common to all controls;
// derived classes pass on what they do not handle, and unknown numbers give 0. Between
// KV_BEGINHIDE and KV_ENDHIDE, visible and SetVisible work on a remembered value instead of the
// widget.
TKvControl::TKvControl(QWidget* self) : self_(self) {
    EnsureFrameworkFilter();
}

QObject* TKvControl::Owner() const {
    return self_->parent();
}

KvParam TKvControl::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_BEGINHIDE:
        // Must be read before the framework hides the widget. isHidden ignores hidden parents, so
        // a control on a hidden page still counts as visible.
        logicalVisible_ = !self_->isHidden();
        hiddenByFramework_ = true;
        return 0;
    case KV_ENDHIDE:
        hiddenByFramework_ = false;
        // Nothing is shown here: 1 tells the caller that the control should be visible again,
        // including any SetVisible made meanwhile.
        return logicalVisible_ ? 1 : 0;
    case KV_GETEXPLOSION:
        return explosion_;
    case KV_POPUPMENU:
        if (popupMenu_ == nullptr || !popupMenu_->AutoPopup())
            return 0;
        popupMenu_->SetPopupComponent(FromParam<QObject>(lParam));
        popupMenu_->Popup(UnpackScreenPoint(wParam));
        return 1;
    case KV_SHORTCUT:
        return PopupMenuShortCut(popupMenu_, static_cast<int>(wParam), static_cast<int>(lParam)) ? 1 : 0;
    default:
        return 0;
    }
}

bool TKvControl::visible() const {
    return hiddenByFramework_ ? logicalVisible_ : !self_->isHidden();
}

void TKvControl::SetVisible(bool value) {
    if (hiddenByFramework_)
        logicalVisible_ = value;
    else
        self_->setVisible(value);
}

std::string TKvControl::HelpContextHex() const {
    // Eight digits and the terminating null; 0x1F gives "0000001F".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(helpContext_));
    return digits;
}

void TKvControl::SetHelpContextHex(const std::string& value) {
    helpContext_ = static_cast<std::uint32_t>(HexToInt(value));
}

TKvPopupMenu* TKvControl::PopupMenu() const {
    return popupMenu_;
}

void TKvControl::SetPopupMenu(TKvPopupMenu* menu) {
    popupMenu_ = menu;
}

} // namespace kv
