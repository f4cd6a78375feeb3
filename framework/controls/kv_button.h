// The suite's push button: drawn by the suite, with its own Default and Cancel state (the form,
// not Qt, runs the default and cancel buttons on Enter and Escape).
#pragma once

#include <QPushButton>
#include <QString>

#include <functional>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"

namespace kv {

// The modal results of buttons and dialogs.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

class TKvButton : public QPushButton, public TKvControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
    explicit TKvButton(QWidget* parent = nullptr);

    // The caption with its "&" accelerator; the button draws it (Qt's own mnemonics stay off).
    // It is the button's one text: setText and SetCaption set the same thing.
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    void setText(const QString& caption) { SetCaption(caption); }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value) { modalResult_ = value; }
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    // Not guarded: an exception reaches whoever clicked.
    std::function<void(QObject* sender)> OnClick;

    // Focuses the button, sets the form's ModalResult to the button's and runs OnClick; a dialog
    // whose close check refuses (KV_CANCLOSE 0) stays open (its ModalResult mrOk is reset).
    void Click() override;

    // Drawn with the default frame: Default is set, the button is enabled, and no other button
    // of its window is the current control.
    bool DrawnAsDefault() const;
    // Repaints when the default look has changed since the last paint (KV_UPDATEDEFAULT).
    void UpdateDefaultLook();

    // KV_CLICK (posted by ExeShortCut) clicks; KV_ISSUITECONTROL 1.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Swallows a Qt mnemonic left by QAbstractButton::setText called past this class.
    bool event(QEvent* event) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = mrNone;
    bool drawnAsDefault_ = false;
    TFontProperty kvFont_ = kvSmallFontBold;
};

} // namespace kv
