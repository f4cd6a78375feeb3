// The base form's ties to its surroundings: menu merging, Enter and Escape, help and painting.
#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>

#include <cstdio>

#include "datalayer/general/kv_exceptions.h"
#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_messages.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/exe_short_cut.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/controls/suite_palette.h"
#include "framework/controls/virtual_keys.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_basis_form.h"

namespace kv {

namespace {

std::string Hex(std::uint32_t value) {
    // Eight hex digits hold the largest 32-bit value, and the ninth place is for the closing zero.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    return digits;
}

std::uint32_t ContextOf(const QObject* object) {
    // Zero is the answer both for a suite control without a context and for an object that is not
    // a suite control, so HelpRequest climbs past either in the same way.
    if (const TKvControl* control = AsKvControl(object))
        return control->HelpContext();
    return 0;
}

// A control's help context is an offset inside its form's range of 256.
[[noreturn]] void RaiseIllegalContext(const QWidget* control, std::uint32_t context) {
    const QWidget* form = OwnerForm(control);
    throw EKvNonFatalErr("Component " + control->objectName().toStdString() + " in Form " +
                         (form != nullptr ? form->objectName().toStdString() : std::string()) +
                         " has illegal HelpContext: $" + Hex(context));
}

// Goes down through the submenus and adds to each text the number in both notations: an item
// "Print" with context 20 becomes "Print 20 - $14". An item without the property reads as 0.
void AppendContexts(const QList<QAction*>& items) {
    for (QAction* item : items) {
        const std::uint32_t context = item->property("HelpContext").toUInt();
        item->setText(item->text() +
                      QString::fromStdString(" " + std::to_string(context) + " - $" + Hex(context)));
        if (item->menu() != nullptr)
            AppendContexts(item->menu()->actions());
    }
}

} // namespace

// The order of Components() decides between several candidates. Visibility and enabling are not
// looked at, so callers must test them before using the button.
QWidget* TKvBasisForm::FirstButton(bool wantDefault) const {
    for (QWidget* c : Components()) {
        const auto* button = qobject_cast<const TKvButton*>(c);
        if (button != nullptr && IsIdentifier(c, "TKvButton") &&
            (wantDefault ? button->Default() : button->Cancel()))
            return c;
    }
    return nullptr;
}

// An answer of 0 means the key is used up; otherwise the key itself comes back. Enter with the
// extended flag, and Enter or Escape on a form without a matching button, go on to the owner test
// below.
KvParam TKvBasisForm::FormKey(int key, KvParam keyData) {
    if ((key == VK_RETURN && (keyData & KvKeyDataExtended) == 0) || key == VK_ESCAPE) {
        if (QWidget* button = FirstButton(key == VK_RETURN)) {
            // A hidden or disabled button still uses up the key, so it neither runs nor reaches
            // the owner's buttons.
            if (button->isVisible() && button->isEnabled())
                ExeShortCut(button);
            return 0;
        }
    }
    if (key == VK_F1 && (keyData & KvKeyDataExtended) == 0) {
        HelpRequest(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : this);
        return 0;
    }
    // Passing the key upwards needs the answer 1. A page book is not a form, so its owner is
    // addressed instead; any other owner must itself be a base form.
    if (CPerform(this, KV_KEYSTOOWNER) == 1) {
        QObject* owner = owner_;
        QObject* target = nullptr;
        if (owner != nullptr && IsIdentifier(owner, "TKvPageBook"))
            target = OwnerOf(owner);
        else if (qobject_cast<TKvBasisForm*>(owner) != nullptr)
            target = owner;
        if (target != nullptr)
            FormKeyToOwner(target, key, keyData);
    }
    return key;
}

void TKvBasisForm::UpdateDefault() {
    // The form's own default button ends the search even when it is hidden or disabled; only a
    // form with no such button hands the question to the owner of its page book. The cast below
    // holds because FirstButton returns only widgets that passed the cast to TKvButton.
    if (QWidget* button = FirstButton(true)) {
        if (button->isVisible() && button->isEnabled())
            static_cast<TKvButton*>(button)->UpdateDefaultLook();
        return;
    }
    if (owner_ != nullptr && IsIdentifier(owner_, "TKvPageBook"))
        UpdateDefaultButtons(OwnerOf(owner_));
}

void TKvBasisForm::MergeMenu() {
    // The nearest modal pop-up dialog among the owners takes the menu. The return inside the loop
    // applies even if there was nothing to merge, so a form inside such a dialog never touches the
    // main form's menu.
    for (QObject* o = OwnerOf(this); o != nullptr; o = OwnerOf(o)) {
        if (IsIdentifier(o, "TKvModalPopupDialog")) {
            if (auto* dialog = qobject_cast<TKvBasisForm*>(o);
                dialog->Menu() != nullptr && savedMenu_ != nullptr)
                dialog->Menu()->Merge(savedMenu_);
            return;
        }
    }
    if (HostMainForm() == nullptr || HostMainForm() == this)
        return;
    if (MergeMenus()) {
        // The struct lives on this stack frame, so its address is good only until the call
        // returns. WParam 1 merges, 0 in UnmergeMenu takes out again, and 2 is sent by both
        // methods for a form that does not merge its menu.
        TMenuMergeStruct merge{savedMenu_, objectName().toStdString()};
        PerformOnHostMainForm(KV_MERGEMENU, 1, ToParam(&merge));
    } else {
        PerformOnHostMainForm(KV_MERGEMENU, 2);
    }
}

// Searches the owners just as MergeMenu does, so the owner chain and savedMenu_ must be the same
// as at the merge for the menu to leave the place it went to.
void TKvBasisForm::UnmergeMenu() {
    for (QObject* o = OwnerOf(this); o != nullptr; o = OwnerOf(o)) {
        if (IsIdentifier(o, "TKvModalPopupDialog")) {
            if (auto* dialog = qobject_cast<TKvBasisForm*>(o);
                dialog->Menu() != nullptr && savedMenu_ != nullptr)
                dialog->Menu()->Unmerge(savedMenu_);
            return;
        }
    }
    if (HostMainForm() == nullptr || HostMainForm() == this)
        return;
    if (MergeMenus()) {
        TMenuMergeStruct merge{savedMenu_, objectName().toStdString()};
        PerformOnHostMainForm(KV_MERGEMENU, 0, ToParam(&merge));
    } else {
        PerformOnHostMainForm(KV_MERGEMENU, 2);
    }
}

// Only the outermost owner counts: the result is null for a form without an owner, and also when
// the last object in the chain is not a base form, even if forms lie in between.
TKvBasisForm* TKvBasisForm::TopForm() const {
    QObject* top = nullptr;
    for (QObject* o = owner_; o != nullptr; o = OwnerOf(o))
        top = o;
    return qobject_cast<TKvBasisForm*>(top);
}

TKvToolBar* TKvBasisForm::OwnToolBar() const {
    TKvToolBar* last = nullptr;
    for (TKvToolBar* bar : findChildren<TKvToolBar*>(Qt::FindDirectChildrenOnly))
        last = bar;
    return last;
}

TKvToolBar* TKvBasisForm::TopToolBar() const {
    const TKvBasisForm* top = TopForm();
    return top != nullptr ? top->OwnToolBar() : nullptr;
}

void TKvBasisForm::MergeTools() {
    TKvToolBar* own = OwnToolBar();
    TKvToolBar* top = TopToolBar();
    // Without an owner, or when either bar is missing or both are the same one, there is nowhere
    // to move the tools.
    if (owner_ == nullptr || own == nullptr || top == nullptr || top == own)
        return;
    const std::string name = objectName().toStdString();
    for (QWidget* control : own->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        TKvToolBar::MergeTool(top, name, control, false, own);
        // Kept as guarded pointers, so a tool destroyed before UnmergeTools reads as null there
        // and is skipped.
        mergedTools_.emplace_back(control);
    }
    own->hide();
}

void TKvBasisForm::UnmergeTools() {
    TKvToolBar* own = OwnToolBar();
    TKvToolBar* top = TopToolBar();
    const std::string name = objectName().toStdString();
    for (const QPointer<QWidget>& control : mergedTools_) {
        if (control != nullptr && top != nullptr)
            TKvToolBar::UnmergeTool(top, name, control, false, own);
    }
    // Emptied even when there is no top tool bar, so a later call does not take the same tools out
    // twice.
    mergedTools_.clear();
    if (top != nullptr) {
        // The top tool bar lays itself out again.
        const int width = top->width();
        // Qt sends no resize event for a size the widget already has, hence the detour over width
        // 0.
        top->resize(0, top->height());
        top->resize(width, top->height());
    }
}

QWidget* TKvBasisForm::MergedToolControl(QWidget* comboBox) const {
    TKvToolBar* own = OwnToolBar();
    TKvToolBar* top = TopToolBar();
    // The same test as in MergeTools, so null comes back wherever that method would have moved
    // nothing. The lookup uses the object name, which must not change between merge and lookup.
    if (owner_ == nullptr || own == nullptr || top == nullptr || top == own)
        return nullptr;
    return TKvToolBar::FindMergedTool(top, objectName().toStdString(), comboBox);
}

// A context pop-up (forms with the help button) and a help topic both show in the help window.
void TKvBasisForm::ShowHelp() {
    ShowHelpContext(HelpContext(), window()->windowTitle().toStdString());
}

void TKvBasisForm::HelpRequest(QWidget* widget) {
    QWidget* control = widget;
    // Climbs to the nearest control with a context of its own but never past a window; if none is
    // found, no help is shown.
    while (control != nullptr && ContextOf(control) == 0)
        control = control->isWindow() ? nullptr : control->parentWidget();
    if (control == nullptr)
        return;
    std::uint32_t context = ContextOf(control);
    // Forms and page books carry a full context, other controls only an offset. With a form at
    // 4608 ($1200), a control with 5 asks for 4613 ($1205), while 256 would run into the next
    // form's range and raises.
    if (!IsForm(control) && !IsIdentifier(control, "TKvPageBook")) {
        if (context > 255)
            RaiseIllegalContext(control, context);
        context += ContextOf(OwnerForm(control));
    }
    ShowHelpContext(context, TopicOf(control));
}

// A control in words: its caption, or that of the label that leads to it, else its window's.
std::string TKvBasisForm::TopicOf(const QWidget* control) const {
    QString words;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        words = button->text();
    // A button's own text wins; labels are tried only while no words are found, and the first one
    // that leads to the control decides.
    for (const TKvLabel* label : findChildren<TKvLabel*>())
        if (words.isEmpty() && label->FocusControl() == control)
            words = label->Caption();
    // Drops a closing colon with any blanks after it, so "Name: " gives "Name".
    words.remove(QRegularExpression(QStringLiteral(":\\s*$")));
    return words.trimmed().isEmpty() ? control->window()->windowTitle().toStdString() : words.toStdString();
}

// Replaces the tool tips with the context numbers. An illegal offset raises in the middle of the
// loop, leaving the tips set so far in place and the menus untouched.
void TKvBasisForm::SetHelpHints() {
    const std::uint32_t formContext = HelpContext();
    setToolTip(QString::fromStdString(std::to_string(formContext) + " - $" + Hex(formContext)));
    for (QWidget* c : Components()) {
        const std::uint32_t context = ContextOf(c);
        if (IsIdentifier(c, "TKvPageBook")) {
            c->setToolTip(QString::fromStdString(std::to_string(context) + " - $" + Hex(context)));
        } else if (IsWindowed(c) && !IsForm(c)) {
            if (context >= 256)
                RaiseIllegalContext(c, context);
            const std::uint32_t total = context + formContext;
            // With offset 5 in a form at 4608 the tip reads "5 / 4613 - $5 / $1205".
            c->setToolTip(QString::fromStdString(std::to_string(context) + " / " + std::to_string(total) +
                                                 " - $" + Hex(context) + " / $" + Hex(total)));
        }
    }
    if (menu_ != nullptr)
        AppendContexts(menu_->actions());
    if (PopupMenu() != nullptr)
        AppendContexts(PopupMenu()->actions());
}

// The tests go from strongest to weakest: no main form, panel form, owner's colour, standard
// background. The owner's colour comes from the nearest owning form, which may in turn ask its own
// owner; owners that are not forms are passed over.
QColor TKvBasisForm::BackgroundColor() {
    if (HostMainForm() == nullptr)
        return ColorOfRef(ClSilver);
    if (panelForm_)
        return PaletteColor(PalPanelForm);
    if (UseOwnerColor()) {
        for (QObject* o = owner_; o != nullptr; o = OwnerOf(o)) {
            if (auto* form = qobject_cast<TKvBasisForm*>(o))
                return form->BackgroundColor();
        }
    }
    return PaletteColor(PalFormBackground);
}

void TKvBasisForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), BackgroundColor());
}

void TKvBasisForm::wheelEvent(QWheelEvent* event) {
    // The signed delta is cut to 16 bits so that it fits the upper word of the parameter: -120
    // becomes $FF88 there, without sign bits spilling above it.
    const KvParam delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(event->angleDelta().y()));
    // Any answer but 0 means the current control used the wheel; otherwise Qt's default handling
    // follows.
    if (CPerform(CurrentControl(), KV_GRIDWHEEL, delta << 16, 0) != 0) {
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

} // namespace kv
