// The bar between two stretching panels of a form panel, which the user drags to move the split,
// and the bar that follows the mouse during the drag.
#pragma once

#include "framework/controls/kv_custom_panel.h"

namespace kv {

// Tells its form of the mouse with KV_SPLITDOWN, KV_SPLITMOVE (also without a button held; the
// form ignores it unless a drag is under way) and KV_SPLITUP (WParam its number, LParam the point
// in its own coordinates, y in the low word and x in the high word, each 16 bits); the form does
// the rest. Right clicks and keys are dropped. It takes no part in the layout and never takes the
// focus.
class TKvSplitBarPanel : public TKvCustomPanel {
    Q_OBJECT

public:
    explicit TKvSplitBarPanel(QWidget* parent);

    int SplitNumber() const { return splitNumber_; }
    void SetSplitNumber(int value) { splitNumber_ = value; }
    // A bar is drawn dark grey, so that it shows against its form; the drag bar is drawn in the
    // text colour, darker still, and ignores the mouse.
    void SetDragBar(bool value);

    // The point of a split message.
    static KvParam PackSplitPoint(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Tell(int msg, QPoint point);

    int splitNumber_ = 0;
    bool dragBar_ = false;
    bool pressed_ = false;
};

} // namespace kv
