// The compound yes/no choice: two radio buttons side by side with one Boolean Checked.
#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_custom_control.h"
#include "framework/controls/kv_rc_box.h"

namespace kv {

// Checked is the left button. The pair holds the value itself until Loaded has made the buttons;
// a tab move passes over the pair as one stop, entering at the checked button.
class TKvDoubleRadioButton : public TKvCustomControl {
    Q_OBJECT

public:
    explicit TKvDoubleRadioButton(QWidget* parent = nullptr);

    // Makes the two buttons.
    void Loaded() override;

    bool Checked() const;
    void SetChecked(bool value);
    QString LeftText() const { return leftText_; }
    void SetLeftText(const QString& text);
    QString RightText() const { return rightText_; }
    void SetRightText(const QString& text);
    TLeftRight Alignment() const { return alignment_; }
    void SetAlignment(TLeftRight value) { alignment_ = value; }
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { kvFont_ = value; }
    TKvRadioButton* LeftButton() const { return left_; }
    TKvRadioButton* RightButton() const { return right_; }

    // Once per switch from one side to the other.
    std::function<void(QObject* sender)> OnChange;

    void SaveData() { undoValue_ = Checked(); }
    bool Modified() const { return Checked() != undoValue_; }

    // KV_ISSUITECONTROL 1, KV_CONTROLSTATE, KV_UPDATEDISABLED, KV_FOCUSNEXT and KV_FOCUSPREV,
    // KV_SAVEDATA, KV_CANUNDO.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

public slots:
    void undo() { SetChecked(undoValue_); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TKvRadioButton* MakeButton(int left, const QString& caption);
    void ControlState();

    QPointer<TKvRadioButton> left_;
    QPointer<TKvRadioButton> right_;
    QString leftText_;
    QString rightText_;
    bool checked_ = false;
    TLeftRight alignment_ = taLeftJustify;
    TFontProperty kvFont_ = kvSmallFont;
    bool undoValue_ = false;
    bool loading_ = false;
};

} // namespace kv
