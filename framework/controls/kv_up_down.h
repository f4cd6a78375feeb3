// The suite's up-down arrows and spin box, on the framework's control protocol.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"

namespace kv {

enum TUDBtnType : int { btNext = 0, btPrev = 1 };
enum TUDOrientation : int { udHorizontal = 0, udVertical = 1 };

// Two arrow halves (the symbol font's "u" and "d") that step Position between Min and Max.
// OnChanging may refuse a step; OnClick tells which half was pressed.
class TKvUpDown : public QWidget, public TKvControl {
    Q_OBJECT

public:
    explicit TKvUpDown(QWidget* parent = nullptr);

    int Min() const { return min_; }
    void SetMin(int value) { min_ = value; }
    int Max() const { return max_; }
    void SetMax(int value) { max_ = value; }
    int Position() const { return position_; }
    void SetPosition(int value);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool value) { wrap_ = value; }
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation value);
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    std::function<void(QObject* sender, bool& allowChange)> OnChanging;
    std::function<void(QObject* sender, TUDBtnType button)> OnClick;

    // One step as by a click on a half.
    void Step(TUDBtnType button);

    // KV_ISSUITECONTROL 1.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    virtual void PositionChanged() {}

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    bool wrap_ = false;
    TUDOrientation orientation_ = udVertical;
    TFontProperty kvFont_ = kvSmallFont;
};

// An up-down that shows its Position in the associated widget's "text".
class TKvSpinBox : public TKvUpDown {
    Q_OBJECT

public:
    using TKvUpDown::TKvUpDown;

    QWidget* Associate() const { return associate_; }
    void SetAssociate(QWidget* widget);

protected:
    void PositionChanged() override;

private:
    QPointer<QWidget> associate_;
};

} // namespace kv
