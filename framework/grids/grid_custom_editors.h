// The in-cell editors that paint themselves: the check box and radio button of Boolean cells and
// the spin editor of spin-integer cells. Keys and clicks go to the grid as the editor protocol asks.
#pragma once

#include <QPointer>

#include <cstdint>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_custom_control.h"
#include "framework/grids/grid_text_editors.h"

namespace kv {

class TKvGridCustomControl : public TKvCustomControl {
    Q_OBJECT

public:
    explicit TKvGridCustomControl(QWidget* parent);

    TGridLink Link;

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    // A press on the control's own button is no click on the cell.
    bool buttonClick_ = false;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The two-pixel sunken border around the control; rect shrinks inside it.
    void DrawSunkenFrame(QPainter& painter, QRect& rect) const;
    static void DrawEditorButton(QPainter& painter, QRect& rect, bool raised);
};

// A Boolean cell as a check box: a change by the user is reported and accepted at once.
class TKvGridCheckBox : public TKvGridCustomControl {
    Q_OBJECT

public:
    explicit TKvGridCheckBox(QWidget* parent) : TKvGridCustomControl(parent) {}

    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    // While false (the pool loading a value) changes are not reported.
    bool Notify = true;
    bool LeftAligned = false;

protected:
    // What Space and a click do.
    virtual void UserToggle() { SetChecked(!checked_); }
    virtual QString Symbol() const { return checked_ ? "i" : "o"; }

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool checked_ = false;
};

// A Boolean cell as a radio button: the user only turns it on.
class TKvGridRadioButton : public TKvGridCheckBox {
    Q_OBJECT

public:
    explicit TKvGridRadioButton(QWidget* parent) : TKvGridCheckBox(parent) {}

protected:
    void UserToggle() override { SetChecked(true); }
    QString Symbol() const override { return Checked() ? "I" : "O"; }
};

// A cell whose value the program's modal dialog edits: its text and a button that opens it.
class TKvGridModalPopup : public TKvGridCustomControl {
    Q_OBJECT

public:
    explicit TKvGridModalPopup(QWidget* parent) : TKvGridCustomControl(parent) {}

    QString Text() const { return text_; }
    void SetText(const QString& text);

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int ButtonWidth() const { return height() - 4; }

    QString text_;
    bool buttonDown_ = false;
    bool captured_ = false;
};

// A spin-integer cell: the value changes by the buttons (and pasting) within Min..Max. A field
// holding the missing marker shows empty and reads back unchanged; a press then starts from 0.
class TKvGridSpinInteger : public TKvGridCustomControl {
    Q_OBJECT

public:
    explicit TKvGridSpinInteger(QWidget* parent) : TKvGridCustomControl(parent) {}

    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t value);
    void SetMissing();
    std::int32_t Step = 0;
    std::int32_t Max = 0;
    std::int32_t Min = 0;

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

public slots:
    // The clipboard's whole number becomes the value; any other text is refused with a beep.
    void paste();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int ButtonWidth() const { return height() - 4; }
    bool InButtonColumn(const QPoint& p) const;

    std::int32_t value_ = 0;
    bool upPressed_ = false;
    bool downPressed_ = false;
    bool capturedUp_ = false;
    bool capturedDown_ = false;
};

} // namespace kv
