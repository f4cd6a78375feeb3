// The test doubles of framework_test_doubles.h.
#include "framework/controls/framework_test_doubles.h"

#include <QKeyEvent>

#include <algorithm>

#include "framework/controls/accelerators.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/exe_short_cut.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/virtual_keys.h"

namespace kvtest {

using namespace kv;

// Registering itself makes HostMainForm return this form as long as no host link names another
// one, so the framework's flags, focus requests and KV_MAINKEY arrive in Perform.
TestMainForm::TestMainForm() : TKvControl(this) {
    setObjectName("MainForm");
    SetApplicationMainForm(this);
}

// Takes the registration back before the members go, so that a request sent during the rest of the
// destruction does not reach a half-destroyed form.
TestMainForm::~TestMainForm() {
    SetApplicationMainForm(nullptr);
}

KvParam TestMainForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    KvParam result = 0;
    // The services come before the log line, so flag and focus requests are answered without
    // appearing in log.
    if (services.Answer(msg, wParam, lParam, result))
        return result;
    log.received.emplace_back(msg, wParam);
    switch (msg) {
    case KV_MAINKEY:
        mainKeys.emplace_back(wParam, lParam);
        // With Alt held the key is tried as an accelerator in the form of the current control, and
        // 1 tells RouteApplicationKey that it is used up. Without Alt or a current control the
        // answer is 0 and the key goes on to its receiver.
        if ((lParam & KvShiftAlt) != 0 && CurrentControl() != nullptr)
            return HandleAccelKey(HostForm(CurrentControl()), static_cast<int>(wParam)) ? 1 : 0;
        return 0;
    case KV_POPUPITEM:
        popupItems.emplace_back(wParam, lParam);
        return 0;
    case KV_HANDLEMENUITEM:
        return takeMenuItems ? 1 : 0;
    case KV_MENUSETUPLEVEL:
    case KV_MENUSETUPMEMBER:
        return menuSetupAnswer;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

TKvBasisForm::TKvBasisForm(QWidget* parent) : QWidget(parent), TKvControl(this) {
    setObjectName("Form");
}

KvParam TKvBasisForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    log.received.emplace_back(msg, wParam);
    switch (msg) {
    case KV_FOCUSNEXT:
        ContainerFocusNext(this, static_cast<int>(wParam), TContainerEnd::WrapAround);
        return 0;
    case KV_FOCUSPREV:
        ContainerFocusPrev(this, static_cast<int>(wParam), TContainerEnd::WrapAround);
        return 0;
    case KV_FOCUSENTRY:
        return 1;
    case KV_FOCUSFORM:
        // The flag must be cleared before the move, because it would otherwise still tell of an
        // explicit SetFocus from before this move. The start index -1 lets the forward move reach
        // the first control.
        SetFocusDone(false);
        ContainerFocusNext(this, -1, TContainerEnd::WrapAround);
        return 0;
    case KV_CONTROLFOCUSED:
        controlsFocused.push_back(FromParam<QWidget>(lParam));
        return 0;
    case KV_CANCLOSE:
        return canClose ? 1 : 0;
    // The colour goes back through the pointer in lParam, not through the answer, so the sender
    // must pass the address of a 32-bit integer.
    case KV_FORMCOLOR:
        *FromParam<std::int32_t>(lParam) = ColorRefOf(PaletteColor(PalFormBackground));
        return 0;
    // The answer 0 means that the key was used up; any other answer is the key itself, handed back
    // for further handling.
    case KV_FORMKEY: {
        formKeys.push_back(wParam);
        // With VK_RETURN the extended bit marks the keypad's Enter, which is handed back instead
        // of running the default button.
        const bool enter = wParam == VK_RETURN && (lParam & KvKeyDataExtended) == 0;
        if (!enter && wParam != VK_ESCAPE)
            return wParam;
        for (TKvButton* button : findChildren<TKvButton*>()) {
            if (enter ? button->Default() : button->Cancel()) {
                // The first matching button decides. If it is hidden or disabled the key is still
                // used up, and no later button is tried.
                if (button->isVisible() && button->isEnabled())
                    ExeShortCut(button);
                return 0;
            }
        }
        return wParam;
    }
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

TKvCustomPanel::TKvCustomPanel(QWidget* parent) : kv::TKvCustomPanel(parent) {
    setObjectName("Panel");
}

TKvEdit::TKvEdit(QWidget* parent, const QString& name) : kv::TKvEdit(parent) {
    setObjectName(name);
}

KvParam TKvEdit::Perform(int msg, KvParam wParam, KvParam lParam) {
    log.received.emplace_back(msg, wParam);
    switch (msg) {
    case KV_CANEXIT:
        exitTargets.push_back(FromParam<QWidget>(wParam));
        // 1 means refusal here, and an unassigned refuseExit gives 0. The target is recorded
        // either way.
        return refuseExit && refuseExit(FromParam<QWidget>(wParam)) ? 1 : 0;
    case KV_ENTER:
        if (onEnter)
            onEnter();
        return 0;
    case KV_ISSUITECONTROL:
        return 1;
    case KV_CANCUT:
    case KV_CANCOPY:
    case KV_CANPASTE:
        // The list holds message numbers: with {KV_CANCOPY} copy answers 1, cut and paste 0,
        // whatever the edit has selected.
        return std::find(clipboardAbilities.begin(), clipboardAbilities.end(), msg) !=
                       clipboardAbilities.end()
                   ? 1
                   : 0;
    default:
        return kv::TKvEdit::Perform(msg, wParam, lParam);
    }
}

void TKvEdit::keyPressEvent(QKeyEvent* event) {
    // Recorded before the base class handles the key, so keys that it ignores are in the list too.
    keysPressed.push_back(event->key());
    kv::TKvEdit::keyPressEvent(event);
}

TKvRadioButton::TKvRadioButton(QWidget* parent, const QString& name)
    : QRadioButton(parent), TKvControl(this) {
    setObjectName(name);
}

void ShowActive(QWidget* window) {
    ShowAndWaitActive(window);
}

} // namespace kvtest

#include "moc_framework_test_doubles.cpp"
