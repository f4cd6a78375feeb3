// The suite's single-line edit.
#include "framework/controls/kv_edit.h"

#include <QFocusEvent>
#include <QResizeEvent>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_perform.h"

namespace kv {

// A line edit that answers the suite's messages through Perform: it saves a text for undo, keeps
// and restores a selection, may refuse to lose the focus, and covers itself with an overlay while
// disabled. KV_UPDATEDISABLED creates or frees that overlay according to isEnabled, and the
// textChanged connection and resizeEvent keep its text and bounds in step meanwhile.
TKvEdit::TKvEdit(QWidget* parent) : QLineEdit(parent), TKvControl(this) {
    SetFontProperty(kvSmallFont, kvFont_, this);
    setFrame(true);
    // A disabled edit shows its text in the overlay, however the text was given.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& value) {
        if (overlay_ != nullptr)
            overlay_->SetText(value);
    });
}

void TKvEdit::SetText(const QString& value) {
    setText(value);
}

bool TKvEdit::KvIgnoreKillFocus(QWidget* target) {
    bool refused = false;
    // Without a target the handler is skipped and the answer rests with the parent alone.
    if (target != nullptr && OnCanExit) {
        bool accept = true;
        const std::string name = GuardName();
        const std::string opening = ">> " + name + ".KvIgnoreKillFocus. FOnCanExit";
        const std::string closing = "<< " + name + ".KvIgnoreKillFocus. FOnCanExit";
        const std::string failure = "***** " + name + ".KvIgnoreKillFocus. FOnCanExit, Unhandled App Exception: ";
        GuardedEvent(this, {opening, closing, failure}, OnCanExit, accept, static_cast<QObject*>(HostFindWinControl(target)));
        refused = !accept;
    }
    // The group is asked when the handler has accepted or was not asked; a refusal by the handler
    // is final.
    if (!refused)
        refused = CPerform(parentWidget(), KV_CANLEAVEGROUP, ToParam(target)) != 0;
    return refused;
}

void TKvEdit::UpdateDisabled() {
    if (!isEnabled() && overlay_ == nullptr) {
        // The font has to be applied first, because the overlay copies its pixel size and family
        // from this edit just below.
        ApplyFontProperty(kvFont_, this, true);
        overlay_ = new TKvDisabledWindow(this);
        overlay_->SetText(Text());
        overlay_->SetFontHeight(-font().pixelSize());
        overlay_->SetFontName(font().family());
        overlay_->setGeometry(OverlayBounds());
        overlay_->show();
    } else if (isEnabled() && overlay_ != nullptr) {
        TKvDisabledWindow* overlay = overlay_;
        // Clearing the member before the overlay is freed means that a text change or resize
        // during the destruction finds no overlay to update.
        overlay_ = nullptr;
        CFree(overlay);
    }
}

void TKvEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    if (overlay_ != nullptr)
        overlay_->setGeometry(OverlayBounds());
}

KvParam TKvEdit::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 1;
    case KV_SAVEDATA:
        SaveData();
        return 1;
    case KV_CANUNDO:
    case KV_CANCOPY:
    case KV_CANCUT:
    case KV_CANPASTE:
        return 1;
    case KV_CANEXIT:
        return KvIgnoreKillFocus(FromParam<QWidget>(wParam)) ? 1 : 0;
    case KV_SELECTION:
        if (wParam == 0) {
            savedSelStart_ = hasSelectedText() ? selectionStart() : cursorPosition();
            savedSelLength_ = static_cast<int>(selectedText().size());
        } else {
            // A start of -1 marks that nothing is saved, so a restore without an earlier save
            // leaves the caret alone. Both fields are reset afterwards, which makes a saved
            // selection good for one restore.
            if (savedSelStart_ != -1 && savedSelLength_ != -1)
                setSelection(savedSelStart_, savedSelLength_);
            else if (savedSelStart_ != -1)
                setCursorPosition(savedSelStart_);
            savedSelStart_ = -1;
            savedSelLength_ = -1;
        }
        return 0;
    case KV_UPDATEDISABLED:
        UpdateDisabled();
        return 0;
    case KV_REENABLE:
        setEnabled(isEnabled());
        return 0;
    case KV_SCALED:
        if (overlay_ != nullptr) {
            // UpdateDisabled builds an overlay when overlay_ reads null, so the old one has to go
            // first for the new one to take the scaled font and bounds.
            CFree(overlay_.data());
            UpdateDisabled();
        }
        return 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void TKvEdit::focusInEvent(QFocusEvent* event) {
    SetFocusWindow(this);
    QLineEdit::focusInEvent(event);
    if (autoSelect_)
        selectAll();
}

} // namespace kv
