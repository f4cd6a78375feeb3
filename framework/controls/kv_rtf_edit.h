// The suite's multi-line edit: rich text in a fixed-pitch face, with the framework's undo value,
// logical visibility and focus, but no text rule or leave veto.
#pragma once

#include <QString>
#include <QTextEdit>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"

namespace kv {

class TKvRTFEdit : public QTextEdit, public TKvControl {
    Q_OBJECT

public:
    explicit TKvRTFEdit(QWidget* parent = nullptr);

    TFontProperty KvFont() const { return kvFont_; }
    // Height and boldness only: the face is always "Courier New".
    void SetKvFont(TFontProperty value);
    bool FixedPitch() const { return fixedPitch_; }
    void SetFixedPitch(bool value);
    // Enter breaks the line (else the form gets it).
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }

    QString Text() const { return toPlainText(); }
    void SaveData() { undoValue_ = toPlainText(); }
    bool Modified() const { return toPlainText() != undoValue_; }
    // White when enabled, the form's colour when disabled.
    QColor BackColor() const;

    // KV_ISSUITECONTROL 3, KV_SAVEDATA, KV_CANUNDO, KV_SCALED; no shortcut of its own.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

public slots:
    void undo() { setPlainText(undoValue_); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyFont();

    TFontProperty kvFont_ = kvSmallFont;
    bool fixedPitch_ = true;
    bool wantReturns_ = true;
    QString undoValue_;
};

} // namespace kv
