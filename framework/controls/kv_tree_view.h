// The suite's tree view: the framework's focus, visibility, font and layout class on a tree.
#pragma once

#include <QTreeWidget>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"

namespace kv {

class TKvTreeView : public QTreeWidget, public TKvControl {
    Q_OBJECT

public:
    explicit TKvTreeView(QWidget* parent = nullptr);

    // True: it stretches with its form (layout class 3), else it keeps its size (1).
    bool KvRubberControl() const { return rubber_; }
    void SetKvRubberControl(bool value) { rubber_ = value; }
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    // The small font, whatever was set before.
    void Loaded() override;

    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    bool rubber_ = false;
    TFontProperty kvFont_ = kvSmallFont;
};

} // namespace kv
