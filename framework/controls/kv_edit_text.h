// Edits with a text rule: every change is tested, and a change that breaks the rule is rolled
// back whole to the last valid text. The free-text edit limits length and characters.
#pragma once

#include <QString>

#include <functional>
#include <string>

#include "framework/controls/kv_edit.h"

namespace kv {

class TKvEditText : public TKvEdit {
    Q_OBJECT

public:
    explicit TKvEditText(QWidget* parent = nullptr);

    // The rule. The text the program gave before Loaded is tested there.
    virtual bool IsTextValid() = 0;

    // Runs once (the form's AfterConstruction, else the first show): a text that breaks the
    // rule becomes the empty text, with DoMaxExceed but no second beep.
    void Loaded() override;
    bool Loading() const { return loading_; }

    // Keeps a valid text; rolls an invalid one back with DoMaxExceed and (with beep) a beep,
    // the caret where it stood before the rejected keystroke.
    void CheckText(bool loading, bool beep);
    QString LastValidText() const { return lastValid_; }

    // Without a handler a beep.
    std::function<void(QObject* sender)> OnMaxExceed;

    // The numeric edits' box text for a fraction they cannot hold.
    static std::string TooManyDecimalsText(int decimals);

protected:
    virtual void DoMaxExceed();
    void showEvent(QShowEvent* event) override;
    // A refused keystroke leaves the selection it would have replaced, so the next key still
    // replaces the whole value.
    void keyPressEvent(QKeyEvent* event) override;
    // The numeric edits: a typed point or comma is the decimal separator (the point is the
    // thousand separator, which would otherwise vanish and run the digits together).
    void KeyPressWithDecimalSeparator(QKeyEvent* event);
    // The numeric edits' paste, read as typing the same text is read: the clipboard's text,
    // trimmed, is typed over the whole value a character at a time; a point or comma is the
    // decimal separator, a character the rule refuses is dropped with a beep, and a value the
    // limits refuse stands until the edit is left, where it gets the typed value's box.
    void PasteAsTyped();

private:
    void TextChanged();
    // One key's change of the text: a change the rule rolls back leaves the selection it would
    // have replaced.
    void AsOneKey(const std::function<void()>& key);

    QString lastValid_;
    bool restoring_ = false;
    bool loading_ = true;
    bool rolledBack_ = false;
};

class TKvFreeText : public TKvEditText {
    Q_OBJECT

public:
    using TKvEditText::TKvEditText;

    // 0 at run time: the creator sets it, and until then every text but the empty one breaks
    // the rule.
    int MaxNumberChar() const { return maxNumberChar_; }
    void SetMaxNumberChar(int value) { maxNumberChar_ = value; }
    QString IllegalChars() const { return illegalChars_; }
    void SetIllegalChars(const QString& value) { illegalChars_ = value; }

    bool IsTextValid() override;

private:
    int maxNumberChar_ = 0;
    QString illegalChars_;
};

} // namespace kv
