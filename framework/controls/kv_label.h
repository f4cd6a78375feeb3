// The suite's label: its caption's accelerator focuses the label's FocusControl.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"

namespace kv {

// A label takes no focus: as a graphic control of the suite it is not windowed (IsWindowed).
class TKvLabel : public QLabel, public TKvControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE SetFocusControl)

public:
    explicit TKvLabel(QWidget* parent = nullptr);

    // The caption with its "&" accelerator, drawn underlined; Qt's own mnemonics stay off. It is
    // the label's text, so a text given through QLabel::setText is painted as well.
    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control) { focusControl_ = control; }
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    // KV_ISSUITECONTROL 1.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> focusControl_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    TFontProperty kvFont_ = kvSmallFont;
};

} // namespace kv
