// The suite's single-line edit: the framework's control protocol on a line edit, with an undo
// value, a leave veto and a readable overlay while it is disabled.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <functional>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_disabled_window.h"

namespace kv {

class TKvEdit : public QLineEdit, public TKvControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit TKvEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    // Also the overlay's text.
    virtual void SetText(const QString& value);
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }

    // accept is preset true; sender is the control the focus is to go to.
    std::function<void(bool& accept, QObject* sender)> OnCanExit;

    void SaveData() { undoValue_ = Text(); }
    bool Modified() const { return Text() != undoValue_; }
    QString UndoValue() const { return undoValue_; }
    TKvDisabledWindow* Overlay() const { return overlay_; }

    // True refuses leaving the control for target (nullptr: the question before any move).
    virtual bool KvIgnoreKillFocus(QWidget* target);

    // KV_ISSUITECONTROL 1, KV_SAVEDATA, KV_CANUNDO, KV_CANCOPY/CUT/PASTE, KV_CANEXIT,
    // KV_SELECTION, KV_UPDATEDISABLED, KV_REENABLE, KV_SCALED.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

public slots:
    void undo() { SetText(undoValue_); }

protected:
    // The guard texts' class name ("TKvEdit").
    virtual const char* GuardName() const { return "TKvEdit"; }
    // Where the disabled overlay lies.
    virtual QRect OverlayBounds() const { return QRect(0, 0, width() - 2, height() - 2); }
    void UpdateDisabled();
    void focusInEvent(QFocusEvent* event) override;
    // The disabled overlay keeps to the edit when a layout sizes the edit after it was disabled.
    void resizeEvent(QResizeEvent* event) override;

private:
    TFontProperty kvFont_ = kvSmallFont;
    QPointer<TKvDisabledWindow> overlay_;
    QString undoValue_;
    int savedSelStart_ = -1;
    int savedSelLength_ = -1;
    bool autoSelect_ = true;
};

} // namespace kv
