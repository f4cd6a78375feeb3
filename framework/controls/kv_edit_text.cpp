// Edits with a text rule, and the free-text edit.
#include "framework/controls/kv_edit_text.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <algorithm>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/guarded_call.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/format_settings.h"

namespace kv {

TKvEditText::TKvEditText(QWidget* parent) : TKvEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

void TKvEditText::TextChanged() {
    if (restoring_ || loading_)
        return;
    CheckText(false, true);
}

void TKvEditText::Loaded() {
    if (!loading_)
        return;
    loading_ = false;
    lastValid_.clear();
    CheckText(true, false);
}

void TKvEditText::showEvent(QShowEvent* event) {
    // A control made after its form was built is loaded when it is first shown.
    Loaded();
    TKvEdit::showEvent(event);
}

void TKvEditText::CheckText(bool loading, bool beep) {
    if (IsTextValid()) {
        lastValid_ = Text();
        return;
    }
    const int caret = cursorPosition();
    DoMaxExceed();
    restoring_ = true;
    if (beep)
        MessageBeep();
    SetText(lastValid_);
    // A new rule (a limit the program set) may refuse the last valid text too: then nothing of
    // it can stand, and the field becomes empty rather than keep a text that breaks the rule.
    if (!IsTextValid()) {
        lastValid_.clear();
        SetText(lastValid_);
    }
    restoring_ = false;
    rolledBack_ = true;
    if (parentWidget() != nullptr) {
        setCursorPosition(std::max(caret - 1, 0));
        if (!loading && !beep)
            CSetFocus(this, true);
    }
}

void TKvEditText::keyPressEvent(QKeyEvent* event) {
    AsOneKey([this, event] { TKvEdit::keyPressEvent(event); });
}

void TKvEditText::AsOneKey(const std::function<void()>& key) {
    const bool selection = hasSelectedText();
    const int start = selectionStart();
    const int length = static_cast<int>(selectedText().size());
    rolledBack_ = false;
    key();
    if (rolledBack_ && selection && Text() == lastValid_)
        setSelection(start, length);
    rolledBack_ = false;
}

void TKvEditText::KeyPressWithDecimalSeparator(QKeyEvent* event) {
    const QString typed = event->text();
    const QChar separator = QChar::fromLatin1(DefaultFormatSettings().decimalSeparator);
    if (typed.size() != 1 || (typed != "." && typed != ",") || typed.at(0) == separator) {
        TKvEditText::keyPressEvent(event);
        return;
    }
    QKeyEvent decimal(event->type(), event->key(), event->modifiers(), QString(separator), event->isAutoRepeat(),
                      static_cast<quint16>(event->count()));
    TKvEditText::keyPressEvent(&decimal);
    event->setAccepted(decimal.isAccepted());
}

void TKvEditText::PasteAsTyped() {
    // A character at a time, each one as its key would put it: what typing the text would leave
    // stands, and a value the limits refuse gets the box typing gives it when the edit is left.
    const QChar separator = QChar::fromLatin1(DefaultFormatSettings().decimalSeparator);
    selectAll();
    for (QChar c : QApplication::clipboard()->text().trimmed()) {
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            c = separator;
        AsOneKey([this, c] { insert(QString(c)); });
    }
}

std::string TKvEditText::TooManyDecimalsText(int decimals) {
    if (decimals == 0)
        return Translate("¤0 Feltet tager kun hele tal");
    if (decimals == 1)
        return Translate("¤0 Feltet tager højst én decimal");
    return Format(Translate("¤0 Feltet tager højst %0:d decimaler"), {decimals});
}

void TKvEditText::DoMaxExceed() {
    if (!OnMaxExceed) {
        MessageBeep();
        return;
    }
    GuardedEvent(this,
                 {">> TKvEditText.DoMaxExceed. FOnMaxExceed", "<< TKvEditText.DoMaxExceed. FOnMaxExceed",
                  "***** TKvEditText.DoMaxExceed. FOnMaxExceed, Unhandled App Exception: "},
                 OnMaxExceed, static_cast<QObject*>(this));
}

bool TKvFreeText::IsTextValid() {
    const QString text = Text();
    if (text.size() > maxNumberChar_)
        return false;
    for (QChar c : illegalChars_) {
        if (text.contains(c))
            return false;
    }
    return true;
}

} // namespace kv
