// The suite's two-state boxes, drawn by the suite: the check box with a check mark and the radio
// button with a dot, which unchecks its siblings.
#pragma once

#include <QString>

#include <functional>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_custom_control.h"

namespace kv {

// Where the caption stands: taLeftJustify puts the caption left and the mark right.
enum TLeftRight : int { taLeftJustify = 0, taRightJustify = 1 };

// The box owns its checked state, its undo value and its change event; a change of Checked from
// any side (click, space, undo, program) runs DoChange.
class TKvRCBox : public TKvCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool checked READ Checked WRITE SetChecked)

public:
    explicit TKvRCBox(QWidget* parent = nullptr);

    bool Checked() const { return checked_; }
    virtual void SetChecked(bool value);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    TLeftRight Alignment() const { return alignment_; }
    void SetAlignment(TLeftRight value);
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value);

    // A box in a TKvDoubleRadioButton tells the pair instead (KV_CONTROLSTATE).
    std::function<void(QObject* sender)> OnChange;

    // Toggles Checked when enabled, then takes the focus.
    void Click() override;
    // The parent's group check (KV_CANLEAVEGROUP): true when the focus may go to target.
    virtual bool CanLeave(QWidget* target);
    void SaveData() { undoValue_ = checked_; }
    bool Modified() const { return checked_ != undoValue_; }

    // KV_ISSUITECONTROL 1, KV_CANEXIT, KV_SAVEDATA, KV_CANUNDO, KV_UPDATEDISABLED.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

public slots:
    void undo() { SetChecked(undoValue_); }

protected:
    // Stores the state and runs DoChange, without the radio rule.
    void StoreChecked(bool value);
    virtual void DoChange();
    virtual void DrawMark(class QPainter& painter, int x, int y, int size) = 0;
    // Enabled with all its parents.
    bool EnabledWithParents() const;
    QColor BackColor() const;

    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TFontProperty kvFont_ = kvSmallFont;
    TLeftRight alignment_ = taLeftJustify;
    bool checked_ = false;
    QString caption_;
    bool undoValue_ = false;
};

class TKvCheckBox : public TKvRCBox {
    Q_OBJECT

public:
    using TKvRCBox::TKvRCBox;

protected:
    // A sunken square; the check mark's strokes follow the mark's size, so the font height.
    void DrawMark(QPainter& painter, int x, int y, int size) override;
};

class TKvRadioButton : public TKvRCBox {
    Q_OBJECT

public:
    using TKvRCBox::TKvRCBox;

    // False is ignored (a radio button is unchecked only by a sibling); true unchecks every other
    // radio button of the parent first.
    void SetChecked(bool value) override;

protected:
    // A sunken circle on a grid of 12 units, scaled with the screen scaling.
    void DrawMark(QPainter& painter, int x, int y, int size) override;
};

} // namespace kv
