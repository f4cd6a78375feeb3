// The base panel of the suite: a container in the framework's tab protocol that may host a whole
// form, painted in its form's colour with the platform's bevels.
#pragma once

#include <QPointer>
#include <QWidget>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"

namespace kv {

enum TPanelBevel : int { bvNone, bvLowered, bvRaised };

class TKvCustomPanel : public QWidget, public TKvControl {
    Q_OBJECT

public:
    explicit TKvCustomPanel(QWidget* parent = nullptr);

    // The hosted form.
    QWidget* Frm() const { return frm_; }
    void SetFrm(QWidget* form) { frm_ = form; }
    QWidget* HostedForm() const override { return frm_; }
    // Frees the hosted form and forgets it.
    void FreePanelForm();

    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel value);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel value);
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    // The container protocol: KV_FOCUSENTRY, KV_FOCUSNEXT, KV_FOCUSPREV; a move leaves the panel
    // at its end for its parent.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> frm_;
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    TFontProperty kvFont_ = kvSmallFont;
};

} // namespace kv
