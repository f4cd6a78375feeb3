// The suite's masked edit.
#include "framework/controls/kv_basis_mask_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <algorithm>

#include "framework/controls/framework_hooks.h"

namespace kv {

TKvBasisMaskEdit::TKvBasisMaskEdit(QWidget* parent) : TKvEdit(parent) {
    SetAutoSelect(false);
}

void TKvBasisMaskEdit::SetEditMask(const QString& mask) {
    mask_ = mask;
    places_.clear();
    for (int i = mask.startsWith(QLatin1Char('!')) ? 1 : 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size())
            places_.push_back({false, mask.at(++i)});
        else if (c == QLatin1Char('9'))
            places_.push_back({true, QLatin1Char(' ')});
        else
            places_.push_back({false, c});
    }
    setMaxLength(places_.empty() ? 32767 : static_cast<int>(places_.size()));
    ShowText(Blank());
}

QString TKvBasisMaskEdit::Blank() const {
    QString text;
    for (const TPlace& place : places_)
        text += place.digit ? QLatin1Char(' ') : place.literal;
    return text;
}

bool TKvBasisMaskEdit::IsPlace(int position) const {
    return position >= 0 && position < static_cast<int>(places_.size()) && places_[position].digit;
}

int TKvBasisMaskEdit::NextPlace(int from) const {
    for (int i = from; i < static_cast<int>(places_.size()); ++i) {
        if (places_[i].digit)
            return i;
    }
    return -1;
}

int TKvBasisMaskEdit::PreviousPlace(int before) const {
    for (int i = before - 1; i >= 0; --i) {
        if (places_[i].digit)
            return i;
    }
    return -1;
}

int TKvBasisMaskEdit::AfterSeparator(QChar c, int position) const {
    // Typed right after the caret passed the same separator: the caret is where it belongs.
    if (position > 0 && position <= static_cast<int>(places_.size()) && !places_[position - 1].digit &&
        places_[position - 1].literal == c)
        return position;
    for (int i = std::max(position, 0); i < static_cast<int>(places_.size()); ++i) {
        if (!places_[i].digit && places_[i].literal == c) {
            const int next = NextPlace(i + 1);
            return next < 0 ? static_cast<int>(places_.size()) : next;
        }
    }
    return -1;
}

void TKvBasisMaskEdit::Put(QString& text, int& position, QChar c) const {
    const int place = NextPlace(position);
    if (place < 0)
        return;
    text[place] = c;
    position = place + 1;
    // The caret goes on past literals to the next place.
    const int next = NextPlace(position);
    position = next < 0 ? static_cast<int>(places_.size()) : next;
}

void TKvBasisMaskEdit::SetText(const QString& value) {
    if (places_.empty()) {
        TKvEdit::SetText(value);
        return;
    }
    if (value.size() == static_cast<int>(places_.size())) {
        ShowText(value);
        return;
    }
    QString text = Blank();
    int position = 0;
    for (QChar c : value) {
        if (c.isDigit())
            Put(text, position, c);
    }
    ShowText(text);
}

void TKvBasisMaskEdit::ShowText(const QString& text) {
    TKvEdit::SetText(text);
    // A text put in leaves the caret at its start, as the platform's edit did, where the first
    // digit typed fills the first place; at the end every digit would find no place left.
    setCursorPosition(0);
}

void TKvBasisMaskEdit::paste() {
    if (places_.empty()) {
        QLineEdit::paste();
        return;
    }
    QString text = Text();
    int position = cursorPosition();
    for (QChar c : QApplication::clipboard()->text()) {
        if (c.isDigit())
            Put(text, position, c);
    }
    TKvEdit::SetText(text);
    setCursorPosition(position);
}

void TKvBasisMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (places_.empty() || isReadOnly()) {
        TKvEdit::keyPressEvent(event);
        return;
    }
    QString text = Text();
    int position = cursorPosition();
    auto blankSelection = [&]() {
        if (!hasSelectedText())
            return false;
        const int start = selectionStart();
        for (int i = start; i < start + selectedText().size(); ++i) {
            if (IsPlace(i))
                text[i] = QLatin1Char(' ');
        }
        position = start;
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (!blankSelection()) {
            const int place = PreviousPlace(position);
            if (place < 0)
                return;
            text[place] = QLatin1Char(' ');
            position = place;
        }
        break;
    case Qt::Key_Delete:
        if (!blankSelection()) {
            const int place = NextPlace(position);
            if (place < 0)
                return;
            text[place] = QLatin1Char(' ');
        }
        break;
    default: {
        const QString typed = event->text();
        if (typed.size() != 1 || !typed.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            TKvEdit::keyPressEvent(event);
            return;
        }
        // A character typed over a selection goes to its start (a select-all leaves the caret at
        // the end, where no place is left).
        if (hasSelectedText())
            position = selectionStart();
        // A typed separator moves to the section after it, as the user means it, and never fills
        // a place.
        if (const int section = typed.at(0).isDigit() ? -1 : AfterSeparator(typed.at(0), position); section >= 0) {
            setCursorPosition(section);
            return;
        }
        // A place takes a digit or a blank.
        if ((!typed.at(0).isDigit() && typed.at(0) != QLatin1Char(' ')) || NextPlace(position) < 0) {
            MessageBeep();
            return;
        }
        blankSelection();
        Put(text, position, typed.at(0));
    }
    }
    TKvEdit::SetText(text);
    setCursorPosition(position);
}

} // namespace kv
