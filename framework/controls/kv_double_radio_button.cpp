// The compound yes/no choice of two radio buttons.
#include "framework/controls/kv_double_radio_button.h"

#include <QPainter>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/tab_navigation.h"

namespace kv {

// Shows one boolean as two radio buttons, the left one standing for true. Until Loaded creates the
// buttons, value and captions wait in fields; after that Checked reads the left button, and the
// value and caption setters pass their input on. A button's change comes back through Perform as
// KV_CONTROLSTATE and ends in OnChange, unless loading_ is set. Focus that lands on the pair is
// handed to the checked button.
TKvDoubleRadioButton::TKvDoubleRadioButton(QWidget* parent) : TKvCustomControl(parent) {
    resize(70, 17);
    setFocusPolicy(Qt::ClickFocus);
}

TKvRadioButton* TKvDoubleRadioButton::MakeButton(int left, const QString& caption) {
    auto* button = new TKvRadioButton(this);
    // The name suffix follows from left alone, so the left button must be made with offset 0. At
    // the default width of 70 each button is 34 wide, the right one starting at 36, which leaves a
    // gap of two pixels.
    button->setObjectName(objectName() + (left == 0 ? QStringLiteral("_Left") : QStringLiteral("_Right")));
    button->setGeometry(left, 0, width() / 2 - 1, height());
    button->SetCaption(caption);
    button->SetAlignment(alignment_);
    button->SetKvFont(kvFont_);
    button->setFocusPolicy(Qt::StrongFocus);
    button->show();
    return button;
}

void TKvDoubleRadioButton::Loaded() {
    if (left_ != nullptr)
        return;
    // A KV_CONTROLSTATE that arrives while the first button is being checked must not reach
    // OnChange, since the initial value is no switch by the user.
    loading_ = true;
    const bool checked = checked_;
    left_ = MakeButton(0, leftText_);
    right_ = MakeButton(width() / 2 + 1, rightText_);
    (checked ? left_ : right_)->SetChecked(true);
    loading_ = false;
}

bool TKvDoubleRadioButton::Checked() const {
    return left_ != nullptr ? left_->Checked() : checked_;
}

void TKvDoubleRadioButton::SetChecked(bool value) {
    checked_ = value;
    if (loading_ || left_ == nullptr || right_ == nullptr)
        return;
    (value ? left_ : right_)->SetChecked(true);
}

void TKvDoubleRadioButton::SetLeftText(const QString& text) {
    leftText_ = text;
    if (left_ != nullptr)
        left_->SetCaption(text);
    update();
}

void TKvDoubleRadioButton::SetRightText(const QString& text) {
    rightText_ = text;
    if (right_ != nullptr)
        right_->SetCaption(text);
    update();
}

void TKvDoubleRadioButton::ControlState() {
    // The unchecking step of a switch finds neither button checked: one OnChange per switch.
    if (loading_ || left_ == nullptr || right_ == nullptr || (!left_->Checked() && !right_->Checked()))
        return;
    GuardedEvent(this,
                 {">> TKvDoubleRadioButton.ControlState. OnChange", "<< TKvDoubleRadioButton.ControlState. OnChange",
                  "***** TKvDoubleRadioButton.ControlState. OnChange, Unhandled App Exception: "},
                 OnChange, static_cast<QObject*>(this));
}

KvParam TKvDoubleRadioButton::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 1;
    case KV_CONTROLSTATE:
        ControlState();
        return 0;
    case KV_UPDATEDISABLED:
        if (left_ != nullptr)
            left_->setEnabled(isEnabled());
        if (right_ != nullptr)
            right_->setEnabled(isEnabled());
        return 0;
    case KV_FOCUSNEXT:
    case KV_FOCUSPREV:
        // The parent gets the tab order of the pair, not that of the inner button, so the move
        // continues from the pair as a whole.
        if (!FocusDone())
            CPerform(parentWidget(), msg, TabOrder(this));
        return 0;
    case KV_SAVEDATA:
        SaveData();
        return 1;
    case KV_CANUNDO:
        return 1;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void TKvDoubleRadioButton::focusInEvent(QFocusEvent* event) {
    if (!SetFocusWindow(this))
        return;
    TKvCustomControl::focusInEvent(event);
    // Before Loaded both pointers are null and the focus stays on the pair itself.
    if (TKvRadioButton* target = Checked() ? left_ : right_)
        CSetFocus(target, true);
}

void TKvDoubleRadioButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FormColor(this));
}

} // namespace kv
